/*
 * Builds a modal dialog that collects a text, a colour and a font size for a chart text
 * annotation. Ask seeds the colour, runs the dialog and copies the three values back only when it
 * ends with OK. The colour button shows the current colour as its background and opens the colour
 * picker; SetColor writes color_ and repaints that swatch together, so the two stay in step.
 */
#include "chart/AddString.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "chart/FlatGP.h"
#include "core/UGbk.h"
#include "views/UBaseDlgEx.h"
#include "views/UWindowTexts.h"

TAddStr::TAddStr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AddStr"));
  setWindowTitle(QStringLiteral("添加文字"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  FColor = new QPushButton(this);
  FColor->setObjectName(QStringLiteral("FColor"));
  FColor->setFixedSize(48, 22);
  Edit1 = new QSpinBox(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // Sizes outside 4 to 72 cannot be entered; a new dialog starts at 8.
  Edit1->setRange(4, 72);
  Edit1->setValue(8);
  auto* ok = new TFlatGP(QStringLiteral("确定"), kResultOk, this);
  ok->setObjectName(QStringLiteral("btnOK"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(Memo1, 0, 0, 1, 5);
  grid->addWidget(NewCaption(QStringLiteral("Label1"), QStringLiteral("颜色"), this), 1, 0);
  grid->addWidget(FColor, 1, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("大小"), this), 1, 2);
  grid->addWidget(Edit1, 1, 3);
  grid->addWidget(ok, 1, 4);
  grid->setColumnStretch(4, 1);
  // Must follow FColor's creation, since SetColor styles that button.
  SetColor(kColorSilver);
  resize(320, 180);
  LocalizeWindow(this);
  connect(FColor, &QPushButton::clicked, this, &TAddStr::ChooseColor);
}

void TAddStr::SetColor(TColor color) {
  // Keeps only the low 24 bits, the three colour bytes with red lowest, as ChooseColor packs them:
  // 0x12345678 becomes 0x345678.
  color_ = color & 0xFFFFFF;
  FColor->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(ColorFromTColor(color_).name()));
}

void TAddStr::ChooseColor() {
  const QColor chosen = QColorDialog::getColor(ColorFromTColor(color_), this, WindowText("AddStr", "Label1", "颜色"));
  // A cancelled picker returns an invalid colour, so the previous colour stays.
  if (!chosen.isValid()) return;
  // Red goes in the low byte, green in the next, blue above: red 255, green 0, blue 128 gives
  // 0x8000FF.
  SetColor(static_cast<TColor>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
}

std::string TAddStr::Text() const { return QStringToGbk(Memo1->toPlainText()); }

int TAddStr::FontSize() const { return Edit1->value(); }

bool TAddStr::Ask(QWidget* parent, std::string& text, TColor& color, int& fontSize) {
  TAddStr dialog(parent);
  dialog.SetColor(color);
  // Any result but OK, closing the window included, leaves text, color and fontSize as the caller
  // passed them.
  if (dialog.exec() != kResultOk) return false;
  text = dialog.Text();
  color = dialog.Color();
  fontSize = dialog.FontSize();
  return true;
}
