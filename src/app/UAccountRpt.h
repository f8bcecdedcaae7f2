#pragma once
// The period of a statement: from the first day of the month to now, in server time.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include "core/UDateTime.h"
#include "views/UBaseDlgEx.h"

class TfrmAccountRpt : public TfrmBaseDlgEx {
 public:
  explicit TfrmAccountRpt(TTerminalContext& context, QWidget* parent = nullptr);

  void InitControls() override;
  // Button1: accepts when the end is not before the start.
  void Button1Click();
  TDateTime StartDate() const;
  TDateTime EndDate() const;

 private:
  QLineEdit* edtAccount;
  QLineEdit* edtName;
  QDateTimeEdit* DateTimePicker1;
  QDateTimeEdit* DateTimePicker2;
  QPushButton* Button1;
  QPushButton* Button2;
};

// True with the period when the user confirmed it.
bool AskStatementPeriod(TTerminalContext& context, TDateTime& start, TDateTime& end, QWidget* parent = nullptr);

// Date-times between the record form and Qt's, to the millisecond.
QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDateTime(const QDateTime& value);
