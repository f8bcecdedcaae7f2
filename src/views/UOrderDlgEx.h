#pragma once
// What the new-order and close dialogs share: order pages and result pages in one page
// control (never shown together), the waiting page while a posted order's result is on its
// way, success and failure pages, and the active-dialog registration through which the
// trading operations deliver that result.
//
// While the waiting page shows, the window cannot be closed (its close command and Escape are
// ignored); "取消操作" is the way out. The waiting page tells the user when the connection
// drops or no result arrives in time; nothing is sent again.
#include <QPushButton>
#include <QStackedWidget>
#include <optional>

#include "views/UBaseDlgEx.h"

// Object names of the result pages' controls, which differ between the dialogs.
struct TResultPageNames {
  const char* WaitTitle;    // "请等待,订单正在处理..."
  const char* WaitNote;     // what the user waits for
  const char* CancelWait;   // "取消操作"
  const char* OkText;       // the success text
  const char* OkButton;     // closes with OK
  const char* FailedText;   // the failure text
  const char* FailedButton; // back to the order page
};

class TfrmOrderDlgEx : public TfrmBaseDlgEx {
 public:
  // The waiting page's watch: how often it looks at the connection and how long it waits for a
  // result before telling the user (tests shorten both).
  void SetWaitWatch(int checkMs, int resultTimeoutMs);
  // True while the waiting page waits for the posted order's result.
  bool Waiting() const;
  // The page the user sees: an order page or a result page.
  QWidget* CurrentPage() const;

  void OrderResult(const TOrderResult& result) override;
  void reject() override;

 protected:
  TfrmOrderDlgEx(TTerminalContext& context, const QString& formName, const TResultPageNames& names,
                 QWidget* parent = nullptr);

  void AddOrderPage(QWidget* page, const QString& caption);
  // Shows the order pages' tabs with that page; the result pages go.
  void ShowOrderPage(QWidget* page);
  // From now until the dialog is destroyed the trading operations deliver results here.
  void RegisterActiveDialog();
  // After a posted order: the waiting page.
  void ShowWaiting();
  // Posts the bill through the trading operation, then waits for its result on the waiting
  // page; the failure page when it could not be sent. True when sent.
  using TPostOrder = bool (TClientTrading::*)(const TCustBillItem& bill, std::string& errorText);
  bool PostAndWait(TPostOrder post, const TCustBillItem& bill);
  void ShowSuccess(const QString& text);
  void ShowFailure(const QString& text);
  // The failure page's button: back to the page the order came from.
  virtual void BackToOrderPage() = 0;
  // The order this dialog waits for was done (a refusal shows the failure page).
  virtual void OrderDone(const TOrderResult& result) = 0;
  // The text of a refusal's error code.
  QString ErrorCodeText(std::uint16_t code) const;

  void closeEvent(QCloseEvent* event) override;

  // The product's name and its price above the pages.
  QLabel* Label1;
  QLabel* lblTickCaption;
  // The order pages in tabs; the result pages on a stack of their own that takes the tabs'
  // place (switching tabs would lay the tab bar out again on every order).
  QTabWidget* PageControl1;
  QStackedWidget* resultPages_;
  QWidget* tbsWaiting;
  QWidget* tbsOK;
  QWidget* tbsFailed;
  QLabel* waitTitle_;
  QLabel* waitNote_;
  QLabel* okText_;
  QLabel* failedText_;

 private:
  // Shows only that result page in place of the order pages.
  void ShowResultPage(QWidget* page);
  void CheckWaiting();
  void CancelWaiting();

  bool resultShown_ = false;
  // From the posted order until its result arrives or the user leaves the waiting page.
  bool waiting_ = false;
  QTimer* waitWatch_;
  int resultTimeoutMs_ = 30000;
  int waitedMs_ = 0;
  std::optional<TActiveDialogScope> activeScope_;
};

// A button of the dialogs' own look ("glow button").
QPushButton* NewGlowButton(const char* name, const QString& text, QWidget* parent);
