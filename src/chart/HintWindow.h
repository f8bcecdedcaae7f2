#pragma once
// The chart's hint window: a small tool window with a flat title bar, a close button and a
// list of lines. The chart keeps it hidden; it is built for completeness.
#include <QWidget>
#include <functional>

class TFlatGP;
class TGPSpeedButton;
class TGListBox;

class THintWin : public QWidget {
  Q_OBJECT

 public:
  explicit THintWin(QWidget* parent = nullptr);

  bool Shown() const { return shown_; }
  void ShowHint();
  // The close button: hides the window; the owning chart switches its crosshair off here.
  std::function<void(THintWin* sender)> OnCloseButton;

  TFlatGP* Title;
  TGPSpeedButton* SPB21;
  TGListBox* Memo1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shown_ = false;
  QPoint dragFrom_{-1, -1};
};
