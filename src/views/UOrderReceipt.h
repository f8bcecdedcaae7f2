#pragma once
// The small confirmation shown after a pending order was modified or cancelled: what was
// submitted, in a two-column grid; it closes itself two seconds after it opened.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <string>

class TfrmOrderReceipt : public QDialog {
 public:
  explicit TfrmOrderReceipt(QWidget* parent = nullptr);

  // title and billId are GBK.
  void Fill(const std::string& title, const std::string& billId, std::int32_t qty, double price);
  // Centres the window on its owner's window, starts the countdown and runs modally.
  int exec() override;
  // Shows the window and starts the countdown without waiting (tests, screenshots).
  void StartCountdown();

  QTimer& Timer1() const { return *timer1_; }
  int Countdown() const { return countdown_; }

 private:
  void Tick();
  // Widens the grid, and with it the window, until every row reads whole.
  void FitToTexts();

  QLabel* Label1;
  QTableWidget* grdInfo;
  QPushButton* btnSubmit;
  QTimer* timer1_;
  int countdown_ = 2;
};

// Creates the receipt, fills it, runs it modally and frees it.
void ShowOrderReceipt(QWidget* owner, const std::string& title, const std::string& billId, std::int32_t qty,
                      double price);
