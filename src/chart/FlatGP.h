#pragma once
// The program's flat caption panel, used as the button of the formula dialogs and as the
// title bar of the chart's hint window: a background that changes while the mouse is over
// it, an optional picture and gradient, edges, and a caption. A click can close the dialog
// it sits in with its ModalResult.
#include <QImage>
#include <QWidget>

#include "views/UViewColors.h"

enum class TFlatStyle { fsNone, fsColor };
enum class TFlatX { FxTop, FxBottom, FxLeft, FxRight };

class TFlatGP : public QWidget {
  Q_OBJECT
  // Read and written by the form localization.
  Q_PROPERTY(QString caption READ caption WRITE setCaption)

 public:
  struct TEdges {
    bool Left = true, Top = true, Right = true, Bottom = true;
    bool All() const { return Left && Top && Right && Bottom; }
  };

  explicit TFlatGP(QWidget* parent = nullptr);
  TFlatGP(const QString& caption, int modalResult, QWidget* parent = nullptr);

  QImage Glyph;
  bool Stretch = false;
  TEdges EdgeBorders;
  bool Transparent = false;
  TColor ColorShadow = 0x8396A0;  // the background while the mouse is over it
  TColor ColorBorder = 0x008000;
  TColor BeginColor = 0x808080;
  TColor OverColor = 0xFFFFFF;
  TFlatStyle FlatStyle = TFlatStyle::fsNone;
  TFlatX FlatX = TFlatX::FxTop;
  bool MouseFlat = false;
  bool Round = false;
  int ImageWidth = 0, ImageHeight = 0;
  int ModalResult = 0;  // 0: the click leaves the dialog open
  Qt::Alignment Alignment = Qt::AlignHCenter;

  void setCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  bool Hot() const { return hot_; }
  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Click();
  QString caption_;
  bool hot_ = false;
  bool pressed_ = false;
};
