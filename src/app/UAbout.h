#pragma once
// The About box: product name, the company's title image, the statement and the home page
// link; frameless, dragged by its face, closed by its close image.
#include <QLabel>
#include <QPoint>
#include <string>

#include "views/UBaseDlgEx.h"

class QFrame;

class TfrmAbout : public TfrmBaseDlgEx {
 public:
  explicit TfrmAbout(TTerminalContext& context, QWidget* parent = nullptr);

  void InitControls() override;
  // Whether a press at that point (form coordinates) starts a drag: inside Shape1, outside the
  // close image and the pixel around it.
  bool IsDragPoint(const QPoint& point) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFrame* Shape1;
  QLabel* Image1;
  QLabel* Label14;
  QLabel* Label2;
  QLabel* Label1;
  QLabel* Image2;
  bool dragging_ = false;
  QPoint dragOffset_;
};

// The statement with every "<CompShortName>" (any case) replaced by the short name.
std::string AboutStatement(const std::string& statement, const std::string& shortName);

void ShowAbout(TTerminalContext& context, QWidget* parent = nullptr);
