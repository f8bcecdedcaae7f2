/*
 * Builds a frameless, modal About dialog showing the product name, company title image, statement
 * and homepage taken from the context's distribution. The constructor creates, names and lays out
 * the labels inside a boxed frame, and InitControls fills them when a distribution exists. The
 * three mouse handlers share dragging_ and dragOffset_ to move the window when it is pressed on
 * its face. An event filter turns a left-button release on the close image into close(), and a
 * release on the link label into opening the homepage.
 */
#include "app/UAbout.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "model/USoftDistribution.h"
#include "views/ULocalizeForm.h"
#include "views/UMessageBoxes.h"

namespace {

constexpr int kCloseSize = 16;
constexpr const char* kShortNameTag = "<CompShortName>";

// Draws at physical resolution: the size is scaled by ratio and then marked with that ratio, so
// the image shows at 16 logical pixels. With ratio 2 it is 32×32 pixels, and the cross runs from
// (4,4) to (12,12) in logical units.
QPixmap ClosePicture(qreal ratio) {
  QPixmap picture(QSize(kCloseSize, kCloseSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
  painter.drawLine(QPointF(4, 4), QPointF(kCloseSize - 4, kCloseSize - 4));
  painter.drawLine(QPointF(kCloseSize - 4, 4), QPointF(4, kCloseSize - 4));
  return picture;
}

}  // namespace

// Copies the statement byte by byte. Wherever enough text remains for the tag and SameText matches
// it, the short name is appended and the tag is skipped. For example, "by <CompShortName>." with
// "Ab" gives "by Ab.". An empty statement gives an empty result.
std::string AboutStatement(const std::string& statement, const std::string& shortName) {
  const std::string_view tag(kShortNameTag);
  std::string out;
  std::size_t pos = 0;
  while (pos < statement.size()) {
    if (statement.size() - pos >= tag.size() && SameText(std::string_view(statement).substr(pos, tag.size()), tag)) {
      out += shortName;
      pos += tag.size();
    } else {
      out += statement[pos++];
    }
  }
  return out;
}

// The labels are children of Shape1, so they sit on the framed face and are deleted along with it.
TfrmAbout::TfrmAbout(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmAbout"), parent),
      Shape1(new QFrame(this)),
      Image1(new QLabel(Shape1)),
      Label14(new QLabel(Shape1)),
      Label2(new QLabel(Shape1)),
      Label1(new QLabel(Shape1)),
      Image2(new QLabel(Shape1)) {
  // With no title bar, the dialog relies on the drag handlers and Image2 to be moved and closed.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Image1->setObjectName(QStringLiteral("Image1"));
  Label14->setObjectName(QStringLiteral("Label14"));
  Label2->setObjectName(QStringLiteral("Label2"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Image2->setObjectName(QStringLiteral("Image2"));
  // Texts of the distribution are never translated.
  for (QLabel* text : {Label14, Label2, Label1}) text->setProperty(kTagProperty, kKeepCaptionTag);
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setStyleSheet(QStringLiteral("#Shape1 { background: #f4f6fa; border: 1px solid #8090a8; }"));
  Label14->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  Label2->setWordWrap(true);
  Label1->setCursor(Qt::PointingHandCursor);
  Label1->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
  // Label1 and Image2 emit no click signals, so eventFilter watches their releases instead.
  Label1->installEventFilter(this);
  // Uses the device pixel ratio known at construction.
  Image2->setPixmap(ClosePicture(devicePixelRatioF()));
  Image2->setFixedSize(kCloseSize, kCloseSize);
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);
  Image1->setAlignment(Qt::AlignCenter);

  auto* face = new QVBoxLayout(Shape1);
  face->setContentsMargins(16, 8, 8, 16);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(Image2);
  face->addLayout(top);
  face->addWidget(Image1);
  face->addWidget(Label14);
  face->addWidget(Label2);
  face->addStretch(1);
  face->addWidget(Label1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Shape1);
  resize(420, 280);
  FormCreate();
}

void TfrmAbout::InitControls() {
  const TSoftDistribution* distribution = Context().Distribution;
  // With no distribution, every label stays empty.
  if (!distribution) return;
  Label14->setText(GbkToQString(distribution->SoftName));
  const TTitleImage& title = distribution->CompTitleImage;
  // The bytes are decoded only when FormatName names a format; if decoding fails, Image1 is left
  // blank.
  if (const char* format = title.FormatName()) {
    QPixmap picture;
    if (picture.loadFromData(reinterpret_cast<const uchar*>(title.Bytes.data()), static_cast<uint>(title.Bytes.size()),
                             format)) {
      Image1->setPixmap(picture);
    }
  }
  Label2->setText(GbkToQString(AboutStatement(distribution->SoftStatement, distribution->CompShortName)));
  // Without a homepage, the label shows a space followed by the short name, and clicking it opens
  // nothing.
  Label1->setText(GbkToQString(distribution->CompHomepage.empty() ? " " + distribution->CompShortName
                                                                   : distribution->CompHomepage));
}

// The excluded area is Image2's rectangle in form coordinates, grown by one pixel on each side.
// For example, Image2 at (396,8) with size 16 excludes (395,7) to (412,24).
bool TfrmAbout::IsDragPoint(const QPoint& point) const {
  const QRect close(Image2->mapTo(this, QPoint(0, 0)), Image2->size());
  return Shape1->geometry().contains(point) && !close.adjusted(-1, -1, 1, 1).contains(point);
}

void TfrmAbout::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && IsDragPoint(event->position().toPoint())) {
    dragging_ = true;
    // Keeping the offset between the cursor and the window's corner lets the window follow the
    // cursor without jumping.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  TfrmBaseDlgEx::mousePressEvent(event);
}

void TfrmAbout::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
  TfrmBaseDlgEx::mouseMoveEvent(event);
}

void TfrmAbout::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared on any button release, not only the left one.
  dragging_ = false;
  TfrmBaseDlgEx::mouseReleaseEvent(event);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the release; every other event goes to the base filter.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Image2) {
      close();
      return true;
    }
    // The distribution is checked again at click time, since the label may show only the short
    // name.
    if (watched == Label1 && Context().Distribution && !Context().Distribution->CompHomepage.empty()) {
      OpenURL(Context().Distribution->CompHomepage);
      return true;
    }
  }
  return TfrmBaseDlgEx::eventFilter(watched, event);
}

// The dialog lives on the stack until exec returns.
void ShowAbout(TTerminalContext& context, QWidget* parent) {
  TfrmAbout frm(context, parent);
  frm.exec();
}
