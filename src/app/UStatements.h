#pragma once
// The two statements of a period, as the data module prints them: fetch the tables, pick the
// layout, bind tables and variables, and show the preview (or, in ClientDebug mode, the
// layout designer).
#include <functional>
#include <string>

#include "app/UStatementData.h"
#include "app/UStatementReport.h"
#include "core/UDateTime.h"

class QWidget;
struct TTerminalContext;

inline constexpr const char* kAccountLayoutFile = "zor_RptCustSingle_cs.dat";
inline constexpr const char* kActivityLayoutFile = "zor_RptCustTrade_cs.dat";

// The account statement layout compiled into the program.
const char* BuiltInStatementLayout();

class TStatements {
 public:
  explicit TStatements(TTerminalContext& context, QWidget* parent = nullptr);

  void PrintAccountStatement(TDateTime start, TDateTime end);
  void PrintActivityStatement(TDateTime start, TDateTime end);

  // Holds the built-in account statement layout until a layout file is loaded; a statement
  // without its file keeps whatever layout the report holds then.
  TStatementReport& Report() { return report_; }
  // Shows the bound report: the preview, or the designer when designer is set. Tests and the
  // screenshots replace it; by default the preview or designer window runs modally.
  std::function<void(TStatementReport& report, bool designer)> OnShow;

 private:
  // title: UTF-8.
  void Print(TStatementKind kind, const char* layoutFile, const std::string& title, TDateTime start, TDateTime end);

  TTerminalContext& context_;
  QWidget* parent_;
  TStatementReport report_;
};
