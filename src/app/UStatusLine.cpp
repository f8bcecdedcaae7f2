#include "app/UStatusLine.h"

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UCustomers.h"

namespace {

QString Amount(double value) { return QString::fromStdString(FormatAmount(2, false, "", value)); }

}  // namespace

bool StatusLineIsRed(double marginLevel, double forceSell) {
  return marginLevel != 0.0 && marginLevel < forceSell + kStatusLineWarnMargin;
}

QString DefaultStatusLineFormat() {
  return QStringLiteral("账户 %1    余额 %2    净值 %3    浮动盈亏 %4    可用预付款 %5    已用预付款 %6    风险率 %7");
}

QString StatusLineText(const TCustomerItem& customer, const QString& format) {
  return QString(format).arg(GbkToQString(customer.CustId), Amount(customer.Balance), Amount(customer.Equity),
           Amount(customer.MTMpl), Amount(customer.usblMrg), Amount(customer.usedMrg),
           Amount(customer.MarginLevel()) + QStringLiteral("%"));
}

QString StatusLineMarkup(const TCustomerItem& customer, double forceSell, const QString& format) {
  // The account number comes from the server: it must not turn into markup.
  QString line = StatusLineText(customer, format).toHtmlEscaped();
  // Rich text folds runs of spaces: the gaps a language file puts between the figures stay.
  line.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
  if (StatusLineIsRed(customer.MarginLevel(), forceSell)) {
    return QStringLiteral("<font color=\"#FF0000\">") + line + QStringLiteral("</font>");
  }
  return line;
}
