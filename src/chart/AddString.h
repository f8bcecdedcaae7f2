#pragma once
// "添加文字": the text, its colour and its size for a text annotation on a chart.
#include <QDialog>
#include <string>

#include "views/UViewColors.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// Results of the flat buttons, as the dialogs return them from exec().
constexpr int kResultOk = QDialog::Accepted;
constexpr int kResultCancel = 2;
constexpr int kResultYes = 6;

class TAddStr : public QDialog {
  Q_OBJECT

 public:
  explicit TAddStr(QWidget* parent = nullptr);

  // Shows the dialog; on OK the text (8-bit), colour and size; false on Cancel.
  static bool Ask(QWidget* parent, std::string& text, TColor& color, int& fontSize);

  std::string Text() const;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int FontSize() const;

  QPlainTextEdit* Memo1;
  QPushButton* FColor;
  QSpinBox* Edit1;

 private:
  void ChooseColor();
  TColor color_ = kColorSilver;
};
