#pragma once
// The report of the statements: a layout (an HTML template with Mustache tags, UTF-8) bound to
// named tables and variables, rendered into a text document for preview, printing and PDF.
//
// What a layout sees (names match without regard to case; every value is HTML-escaped):
//   {{startdt}} {{enddt}} and the other variables      text; date-times as yyyy-mm-dd [hh:nn]
//   {{#DBHistoryList}} ... {{/DBHistoryList}}           once per row; {{^T}} when T has none
//     {{Column}}                                        the row's value as plain text
//     {{money.Column}}                                  ##,###,###,##0.00, negatives as (1.00)
//     {{price.Column}}                                  decimals by the row's dUnit; blank for 0
//     {{date.Column}}                                   yyyy-mm-dd of a date-time column
//     {{side}}                                          SellText when itype is 0, else BuyText
//   {{T_count}}  {{T_total.Column}}  {{T_total.money.Column}}   row count and column sums
// Layouts cannot include other files ({{>name}}) or change the tag delimiters.
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/UDateTime.h"

class QPagedPaintDevice;
class QTextDocument;
class TFieldDefs;
class TMemDataSet;

// Limits that keep a damaged or hostile layout from hanging or exhausting the program.
inline constexpr std::size_t kMaxLayoutBytes = 1 << 20;
inline constexpr std::size_t kMaxReportBytes = 64u << 20;
inline constexpr double kMaxRowVisits = 2e6;

// ##,###,###,##0.00 with a negative amount as its absolute value in parentheses.
std::string FormatMoney(double value);
// Decimals of a price by its pip: 4 for 0.0001, 2 for 0.01, 1 for 0.1, otherwise 4.
int PriceDecimalsOfUnit(double dUnit);

// Lays the document out on the device's pages and paints them, numbered at the foot. Cheaper
// than QTextDocument::print, which copies the document first.
void PaintPages(QTextDocument& document, QPagedPaintDevice& device);

class TStatementReport {
 public:
  // The layout in use: the module's built-in one until a file is loaded.
  std::string Layout;
  // The statement's name for window titles (UTF-8).
  std::string Title = "客户报表";
  // What {{side}} shows (UTF-8).
  std::string SellText = "卖";
  std::string BuyText = "买";
  // The file the layout came from; the designer saves there. Empty for the built-in layout.
  std::string LayoutFileName;

  // Loads a layout file; false (layout unchanged) when it cannot be read or is too large.
  bool LoadLayoutFromFile(const std::string& fileName, std::string& error);

  // Tables are not owned; they must outlive the rendering.
  void ClearTables();
  void AddTable(const std::string& name, const TMemDataSet& table);
  void SetDateVariable(const std::string& name, TDateTime value);
  // text: UTF-8.
  void SetTextVariable(const std::string& name, const std::string& text);
  // Names a layout may use though the bound tables lack them (another statement's table): they
  // render as an empty table.
  void KnowTable(const std::string& name, const TFieldDefs& columns);
  // A value of every row of the table: the sum of the named columns, as plain and money text.
  void AddDerivedSum(const std::string& table, const std::string& name, std::vector<std::string> columns);

  // The layout (or the given layout text) filled with the tables; false with a readable error
  // (naming the line) for a layout that is malformed, uses unknown tags or would grow too large.
  bool RenderHtml(std::string& html, std::string& error) const { return RenderHtml(Layout, html, error); }
  bool RenderHtml(const std::string& layout, std::string& html, std::string& error) const;
  // The rendered report in the document, or a page with the error; false on error.
  bool BuildDocument(QTextDocument& document, std::string& error) const;
  bool BuildDocument(const std::string& layout, QTextDocument& document, std::string& error) const;
  // Prints the rendered report on a printer or a PDF writer.
  bool PrintTo(QPagedPaintDevice& device, std::string& error) const;
  bool SavePdf(const QString& fileName, std::string& error) const;

 private:
  struct TNamedTable {
    std::string Name;
    const TMemDataSet* Data;
  };
  struct TVariable {
    std::string Name;
    std::string Text;  // UTF-8
  };
  struct TDerivedSum {
    std::string Table;
    std::string Name;
    std::vector<std::string> Columns;
  };
  friend class TReportModel;

  std::vector<TNamedTable> tables_;
  std::vector<TVariable> variables_;
  std::vector<TDerivedSum> derived_;
  std::vector<std::string> knownTables_;
  std::vector<std::string> knownNames_;
};
