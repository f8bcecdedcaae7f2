/*
 * A modal dialog that asks for the period of a customer statement. It shows the account id and
 * name read-only, and two date pickers set up in InitControls. AskStatementPeriod runs it and
 * returns both dates only when the user confirms. ToQDateTime and FromQDateTime convert between
 * the record date-time and Qt's, field by field, to the millisecond.
 */
#include "app/UAccountRpt.h"

#include <QGridLayout>
#include <cmath>

#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "model/USYSParams.h"
#include "views/UDialogLayout.h"

QDateTime ToQDateTime(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // A value that DecodeDateTime rejects becomes a default, invalid QDateTime.
  if (!DecodeDateTime(value, year, month, day, hour, minute, second, ms)) return {};
  // UTC: a naive value never falls into a daylight-saving gap.
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// The fields are read as they stand, with no time-spec conversion. Because the pickers and
// ToQDateTime both use UTC, a value taken through both functions comes back with the same fields.
TDateTime FromQDateTime(const QDateTime& value) {
  const QDate date = value.date();
  const QTime time = value.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                        time.msec());
}

TfrmAccountRpt::TfrmAccountRpt(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmAccountRpt"), parent),
      edtAccount(NewReadOnlyEdit(QStringLiteral("edtAccount"), this)),
      edtName(NewReadOnlyEdit(QStringLiteral("edtName"), this)),
      DateTimePicker1(new QDateTimeEdit(this)),
      DateTimePicker2(new QDateTimeEdit(this)),
      Button1(new QPushButton(QStringLiteral("确定"), this)),
      Button2(new QPushButton(QStringLiteral("取消"), this)) {
  setWindowTitle(QStringLiteral("客户报表"));
  for (QLineEdit* text : {edtAccount, edtName}) text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
  for (QDateTimeEdit* picker : {DateTimePicker1, DateTimePicker2}) {
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    // Matching ToQDateTime's UTC keeps the picker from shifting the fields it was given.
    picker->setTimeSpec(Qt::UTC);
    picker->setMinimumWidth(160);
  }
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TfrmAccountRpt::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label1"), QStringLiteral("账户："), this), 0, 0);
  grid->addWidget(edtAccount, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("客户名称："), this), 1, 0);
  grid->addWidget(edtName, 1, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label3"), QStringLiteral("起始日期："), this), 2, 0);
  grid->addWidget(DateTimePicker1, 2, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label4"), QStringLiteral("截止日期："), this), 3, 0);
  grid->addWidget(DateTimePicker2, 3, 1);
  LayOutFieldsAndButtons(this, grid, {Button1, Button2});
  FormCreate();
}

void TfrmAccountRpt::InitControls() {
  if (const TCustomerItem* customer = Customer()) {
    edtAccount->setText(GbkToQString(customer->CustId));
    edtName->setText(GbkToQString(customer->FirstName));
  }
  // Server time is used once the system parameters exist; before that, the local clock.
  const TDateTime now = Context().SysParams ? Context().SysParams->ServerNow() : Now();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDateTime(now, year, month, day, hour, minute, second, ms);
  // The start becomes day 1 of the current month with no time part. For example, the 17th of a
  // month at 14:30 gives the 1st of that month at 00:00.
  DateTimePicker1->setDateTime(ToQDateTime(EncodeDateTime(year, month, 1)));
  // The end keeps the current time of day, although the display format shows only the date.
  DateTimePicker2->setDateTime(ToQDateTime(now));
}

void TfrmAccountRpt::Button1Click() {
  // A period that ends before it starts leaves the dialog open without a message. Equal values are
  // accepted.
  if (EndDate() < StartDate()) return;
  accept();
}

TDateTime TfrmAccountRpt::StartDate() const { return FromQDateTime(DateTimePicker1->dateTime()); }

TDateTime TfrmAccountRpt::EndDate() const { return FromQDateTime(DateTimePicker2->dateTime()); }

bool AskStatementPeriod(TTerminalContext& context, TDateTime& start, TDateTime& end, QWidget* parent) {
  TfrmAccountRpt frm(context, parent);
  // On cancel, start and end are left as the caller passed them.
  if (frm.exec() != QDialog::Accepted) return false;
  start = frm.StartDate();
  end = frm.EndDate();
  return true;
}
