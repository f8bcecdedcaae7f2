#pragma once
// The detail window of a news item: its HTML body in a text browser. Nothing is loaded from
// outside the text (no pictures, no pages, no scripts); links stay inert.
#include <QTextBrowser>
#include <QWidget>

class TNewsTextBrowser : public QTextBrowser {
 public:
  explicit TNewsTextBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class TFormNewsDetail : public QWidget {
 public:
  explicit TFormNewsDetail(QWidget* parent = nullptr);

  // Caption "<time>  <title>"; shows the window without blocking.
  void ShowNews(const QString& time, const QString& title, const QString& html);
  QTextBrowser& Viewer() const { return *viewer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TNewsTextBrowser* viewer_;
};
