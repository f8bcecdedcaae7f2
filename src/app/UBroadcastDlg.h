#pragma once
// The reader of the dealer's broadcasts: one message at a time, newest first, with "<<" and
// ">>" to step through the list. HTML content is shown without scripts or loads of any kind.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

#include "views/UBaseDlgEx.h"

// Shows HTML as text and pictures it already holds: nothing is fetched, local or remote.
class TSafeHtmlViewer : public QTextBrowser {
 public:
  explicit TSafeHtmlViewer(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class TfrmBroadcastDlg : public TfrmBaseDlgEx {
 public:
  explicit TfrmBroadcastDlg(TTerminalContext& context, QWidget* parent = nullptr);

  // Shows the newest broadcast and the window (not modal).
  void ShowBroadcasts();
  // Shows the broadcast at index (clamped to the list).
  void ShowIndex(int index);
  int Index() const { return index_; }

 private:
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPlainTextEdit* Memo2;
  TSafeHtmlViewer* HTMLViewer1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  int index_ = -1;
};
