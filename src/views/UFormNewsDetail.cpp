#include "UFormNewsDetail.h"

#include <QEvent>
#include <QScreen>
#include <QVBoxLayout>

TNewsTextBrowser::TNewsTextBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

// A news body comes from the network: it may not make the viewer read files or addresses.
QVariant TNewsTextBrowser::loadResource(int, const QUrl&) { return {}; }

TFormNewsDetail::TFormNewsDetail(QWidget* parent) : QWidget(parent, Qt::Window), viewer_(new TNewsTextBrowser(this)) {
  setObjectName(QStringLiteral("FormNewsDetail"));
  setWindowTitle(QStringLiteral("News"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  viewer_->setObjectName(QStringLiteral("HTMLViewer"));
  viewer_->setFrameShape(QFrame::NoFrame);
  QFont font = viewer_->font();
  font.setPointSize(10);
  viewer_->setFont(font);
  viewer_->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(viewer_);
  resize(557, 373);
}

void TFormNewsDetail::ShowNews(const QString& time, const QString& title, const QString& html) {
  setWindowTitle(time + QStringLiteral("  ") + title);
  viewer_->setHtml(html);
  if (!isVisible()) {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = owner ? owner->geometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
  }
  show();
  raise();
}

bool TFormNewsDetail::eventFilter(QObject* watched, QEvent* event) {
  // A double click inside the text closes the window (it is kept for the next item).
  if (watched == viewer_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    hide();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
