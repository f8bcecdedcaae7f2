/*
 * Wraps QAbstractSpinBox so that its line edit holds free text. validate accepts anything and
 * fixup does nothing, Value and Read parse that text with digits_, and stepBy computes a new
 * value, clamps it and writes it back through SetValue.
 */
#include "views/UPriceSpinEdit.h"

#include <QLineEdit>
#include <algorithm>

#include "core/ToolsUtils.h"
#include "core/URounding.h"

TPriceSpinEdit::TPriceSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setAccelerated(true);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  // SetValue and SetText also change the line edit, so OnChange fires for changes made in code as
  // well.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

void TPriceSpinEdit::SetDigits(int digits) { digits_ = std::clamp(digits, 0, 7); }

void TPriceSpinEdit::SetValue(double value) {
  lineEdit()->setText(QString::fromStdString(FormatPrice(digits_, true, "", value)));
}

TNumberError TPriceSpinEdit::Read(double& value) const { return ReadDecimal(Text(), digits_, value); }

double TPriceSpinEdit::Value() const {
  double value = 0.0;
  return Read(value) == TNumberError::None ? value : 0.0;
}

QString TPriceSpinEdit::Text() const { return lineEdit()->text(); }

void TPriceSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

void TPriceSpinEdit::stepBy(int steps) {
  if (isReadOnly() || !isEnabled()) return;
  // Text that is no number steps from 0.
  double value = Value();
  // Example with 4 digits and increment 0.0001: text 1.2345 stepped by 3 gives 1.2348. maximum_
  // caps the value only when it is above 0, and the floor is never below 0.
  value = RoundTo(value + steps * increment_, -digits_);
  const double lowest = std::max(0.0, minimum_);
  if (maximum_ > 0.0) value = std::min(value, maximum_);
  value = std::max(value, lowest);
  if (snapBound_ != 0.0 && (SamePrice(value, 0.0) || SamePrice(value, increment_))) value = snapBound_;
  SetValue(value);
}

// Both arrows stay enabled even at the limits, because stepBy does the clamping.
QAbstractSpinBox::StepEnabled TPriceSpinEdit::stepEnabled() const {
  return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

// Anything may be typed; the dialog refuses what is not a price when the user submits.
QValidator::State TPriceSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void TPriceSpinEdit::fixup(QString&) const {}
