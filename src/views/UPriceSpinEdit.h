#pragma once
// The spin edit of the trading dialogs: a price or distance typed as text or stepped with the
// up and down buttons. The text is kept as typed (the dialog reads it strictly when the user
// submits); empty means 0. Stepping stays within the minimum and maximum (0 at the lowest).
#include <QAbstractSpinBox>
#include <functional>

#include "views/UDialogInput.h"

class TPriceSpinEdit : public QAbstractSpinBox {
 public:
  explicit TPriceSpinEdit(QWidget* parent = nullptr);

  void SetDigits(int digits);
  int Digits() const { return digits_; }
  void SetIncrement(double increment) { increment_ = increment; }
  double Increment() const { return increment_; }
  // Limits of the buttons; a limit of 0 is none.
  void SetMinimum(double minimum) { minimum_ = minimum; }
  void SetMaximum(double maximum) { maximum_ = maximum; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  // When set (not 0), a step that gives 0 or exactly one increment jumps to this price.
  void SetSnapBound(double bound) { snapBound_ = bound; }

  // Shows the value with the digits; 0 shows an empty field.
  void SetValue(double value);
  // The typed value; 0 when the text is not a number (see Read).
  double Value() const;
  TNumberError Read(double& value) const;
  QString Text() const;
  void SetText(const QString& text);

  // Raised after every change of the text, typed or stepped.
  std::function<void(TPriceSpinEdit* sender)> OnChange;

  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  int digits_ = 4;
  double increment_ = 0.0001;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double snapBound_ = 0.0;
};
