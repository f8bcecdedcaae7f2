#include "app/UStatements.h"

#include <QFileInfo>

#include "app/UStatementPreview.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "core/UUserFiles.h"
#include "model/USYSParams.h"
#include "net/UTerminalContext.h"

namespace {

constexpr const char* kReportStatement =
    "This statement is prepared from the dealer's records at the time of printing. Figures of open "
    "positions change with the market. Please report any difference to the dealer within seven days.";

}  // namespace

TStatements::TStatements(TTerminalContext& context, QWidget* parent) : context_(context), parent_(parent) {
  report_.Layout = BuiltInStatementLayout();
  // A layout may name the tables of either statement.
  for (const TStatementTableDef& def : StatementTableDefs()) {
    TFieldDefs columns;
    def.DefineColumns(columns);
    report_.KnowTable(def.Name, columns);
  }
  report_.AddDerivedSum("DBFundSummary", "Amount_Moves",
                        {"Amount_DP", "Amount_WH", "Amount_FC", "Amount_AD", "Amount_DV"});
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
  Print(TStatementKind::Account, kAccountLayoutFile, "客户报表", start, end);
}

void TStatements::PrintActivityStatement(TDateTime start, TDateTime end) {
  Print(TStatementKind::Activity, kActivityLayoutFile, "活动报表", start, end);
}

void TStatements::Print(TStatementKind kind, const char* layoutFile, const char* title, TDateTime start,
                        TDateTime end) {
  report_.Title = title;
  const TStatementTables tables = BuildStatementTables(kind, context_, start, end);
  const std::string fileName = ReadableFilePath(layoutFile);
  if (QFileInfo::exists(QString::fromStdString(fileName))) {
    std::string error;
    if (!report_.LoadLayoutFromFile(fileName, error)) WriteLogFmt("Statement: %s", error.c_str());
  }
  // The designer saves where this statement looks for its layout.
  report_.LayoutFileName = UserFilePath(layoutFile);
  report_.ClearTables();
  for (const TStatementTable& table : tables) report_.AddTable(table.Name, *table.Data);
  report_.SetDateVariable("startdt", start);
  report_.SetDateVariable("enddt", end);
  // The period is in server time, so is the date of the report.
  report_.SetDateVariable("ReportDate", context_.SysParams ? context_.SysParams->ServerNow() : Now());
  report_.SetTextVariable("ReportStatement", kReportStatement);
  if (OnShow) OnShow(report_, context_.ClientDebug);
  // The tables end here; the report must not keep them.
  report_.ClearTables();
}
