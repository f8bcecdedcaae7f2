/*
 * Prints the account and activity statements through one TStatementReport that lives as long as
 * this object. The constructor loads the built-in layout, registers the columns of every statement
 * table so either layout can refer to them, and installs a default OnShow that runs the preview or
 * the designer modally. Print fetches the period's tables and loads the layout file when it
 * exists. It then binds the tables, dates and label texts, calls OnShow, and clears the tables
 * again. When no layout file exists, the report keeps whatever layout it held before, which is the
 * built-in one on the first print.
 */
#include "app/UStatements.h"

#include <QFileInfo>

#include "app/UStatementPreview.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "core/UUserFiles.h"
#include "model/USYSParams.h"
#include "net/UTerminalContext.h"
#include "views/UWindowTexts.h"

namespace {

// Fallback for the "ReportStatement" text variable when the resource table has no entry under that
// key.
constexpr const char* kReportStatement =
    "This statement is prepared from the dealer's records at the time of printing. Figures of open "
    "positions change with the market. Please report any difference to the dealer within seven days.";

// The layouts' fixed texts, {{L_<key>}}, in the statements' scope of the resource table.
struct TStatementLabel {
  const char* Key;
  const char* DefaultText;
};
// Print turns each entry into the text variable "L_" + Key, so {"Summary", ...} becomes L_Summary
// and falls back to its DefaultText.
constexpr TStatementLabel kStatementLabels[] = {
    {"AccountTitle", "客户报表"},
    {"ActivityTitle", "活动报表"},
    {"Account", "账户："},
    {"ReportDate", "报表日期："},
    {"Name", "客户名称："},
    {"Period", "期间："},
    {"Address", "地址："},
    {"Phone", "电话："},
    {"Email", "E-mail："},
    {"Summary", "期间汇总"},
    {"BalanceStart", "期初余额"},
    {"ClosedPL", "平仓盈亏"},
    {"Commission", "加工费"},
    {"Swap", "隔夜费"},
    {"Moves", "出入金及调整"},
    {"BalanceEnd", "期末余额"},
    {"AccountNow", "账户现状"},
    {"Balance", "余额"},
    {"Equity", "净值"},
    {"UsedMargin", "已用保证金"},
    {"FloatingPL", "浮动盈/亏"},
    {"UsedMarginPct", "已用保证金%"},
    {"FreeMarginPct", "可用保证金%"},
    {"ClosedTrades", "平仓交易"},
    {"Order", "订单号"},
    {"Symbol", "商品"},
    {"Side", "买/卖"},
    {"Lots", "手数"},
    {"OpenTime", "开仓时间"},
    {"OpenPrice", "开仓价"},
    {"CloseTime", "平仓时间"},
    {"ClosePrice", "平仓价"},
    {"Profit", "盈亏"},
    {"Total", "合计"},
    {"Positions", "持仓"},
    {"Stop", "止损"},
    {"MarketPrice", "市价"},
    {"FloatingProfit", "浮动盈亏"},
    {"Deposit", "入金"},
    {"Withdrawal", "出金"},
    {"Adjustment", "调整"},
    {"FundDetails", "资金明细"},
    {"Time", "时间"},
    {"Kind", "类别"},
    {"Description", "说明"},
    {"Before", "变动前"},
    {"Amount", "金额"},
    {"After", "变动后"},
    {"PreparedBy", "Prepared by:"},
};

// Looks the key up in the "Statements" scope and returns the text as UTF-8, which is what the
// report's title and variables take.
std::string StatementText(const char* key, const char* defaultText) {
  return WindowText("Statements", key, defaultText).toStdString();
}

}  // namespace

TStatements::TStatements(TTerminalContext& context, QWidget* parent) : context_(context), parent_(parent) {
  report_.Layout = BuiltInStatementLayout();
  // A layout may name the tables of either statement.
  for (const TStatementTableDef& def : StatementTableDefs()) {
    TFieldDefs columns;
    def.DefineColumns(columns);
    report_.KnowTable(def.Name, columns);
  }
  // Registers Amount_Moves of DBFundSummary as derived from the five listed amount columns, so a
  // layout can use it like a fetched column.
  report_.AddDerivedSum("DBFundSummary", "Amount_Moves",
                        {"Amount_DP", "Amount_WH", "Amount_FC", "Amount_AD", "Amount_DV"});
  // Print passes context_.ClientDebug as designer, so only debug clients reach the layout
  // designer.
  OnShow = [this](TStatementReport& report, bool designer) {
    if (designer) {
      TfrmReportDesigner frm(report, parent_);
      frm.exec();
    } else {
      TfrmStatementPreview frm(report, parent_);
      frm.exec();
    }
  };
}

void TStatements::PrintAccountStatement(TDateTime start, TDateTime end) {
  Print(TStatementKind::Account, kAccountLayoutFile, StatementText("AccountTitle", "客户报表"), start, end);
}

void TStatements::PrintActivityStatement(TDateTime start, TDateTime end) {
  Print(TStatementKind::Activity, kActivityLayoutFile, StatementText("ActivityTitle", "活动报表"), start, end);
}

void TStatements::Print(TStatementKind kind, const char* layoutFile, const std::string& title, TDateTime start,
                        TDateTime end) {
  report_.Title = title;
  const TStatementTables tables = BuildStatementTables(kind, context_, start, end);
  const std::string fileName = ReadableFilePath(layoutFile);
  // A missing file is not an error, and a file that fails to load is only logged; in both cases
  // printing goes on with the layout already held.
  if (QFileInfo::exists(QString::fromStdString(fileName))) {
    std::string error;
    if (!report_.LoadLayoutFromFile(fileName, error)) WriteLogFmt("Statement: %s", error.c_str());
  }
  // The designer saves where this statement looks for its layout.
  report_.LayoutFileName = UserFilePath(layoutFile);
  // Drops any tables left bound from an earlier print before the new ones are added.
  report_.ClearTables();
  for (const TStatementTable& table : tables) report_.AddTable(table.Name, *table.Data);
  report_.SetDateVariable("startdt", start);
  report_.SetDateVariable("enddt", end);
  // The period is in server time, so is the date of the report.
  report_.SetDateVariable("ReportDate", context_.SysParams ? context_.SysParams->ServerNow() : Now());
  report_.SetTextVariable("ReportStatement", StatementText("ReportStatement", kReportStatement));
  for (const TStatementLabel& label : kStatementLabels)
    report_.SetTextVariable(std::string("L_") + label.Key, StatementText(label.Key, label.DefaultText));
  report_.SellText = StatementText("SideSell", "卖");
  report_.BuyText = StatementText("SideBuy", "买");
  // With OnShow unset nothing is shown, but the tables are still cleared below.
  if (OnShow) OnShow(report_, context_.ClientDebug);
  // The tables end here; the report must not keep them.
  report_.ClearTables();
}
