/*
 * Renders a layout template against the report's bound tables and variables. TReportModel gathers
 * every name a layout may use (fixed keys, variables, derived sums, known tables and columns,
 * bound tables with their _count and _total names) into a case-insensitive dictionary, and only
 * later builds the Mustache data from the tables. NormalizeLayout checks each tag against that
 * dictionary, rewrites names in their canonical spelling, rejects partials and delimiter changes,
 * and bounds how often nested sections repeat. Only then is the normalized text rendered with
 * kainjow mustache, with the output capped at kMaxReportBytes. The HTML goes into a QTextDocument,
 * which PaintPages cuts into numbered pages for printers and the PDF writer.
 */
#include "app/UStatementReport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <cmath>
#include <kainjow/mustache.hpp>
#include <unordered_map>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/UMemDataSet.h"

namespace mstch = kainjow::mustache;

namespace {

// Reserved keys of each row; a table T also exposes T_count and T_total through the suffixes
// below.
constexpr const char* kMoneyKey = "money";
constexpr const char* kPriceKey = "price";
constexpr const char* kDateKey = "date";
constexpr const char* kSideKey = "side";
constexpr const char* kCountSuffix = "_count";
constexpr const char* kTotalSuffix = "_total";

// Qt escapes &, <, > and the double quote; the single quote is added so a value cannot end a
// single-quoted attribute either.
std::string EscapeHtml(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .toHtmlEscaped()
      .replace(QLatin1Char('\''), QLatin1String("&#39;"))
      .toStdString();
}

// Only A to Z change; other bytes pass through, so case-insensitive matching covers ASCII letters
// only.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string DateText(TDateTime value, bool withTime) {
  // A zero date-time stands for no value and gives empty text.
  if (value == 0.0) return {};
  return FormatDateTime(withTime ? "yyyy-mm-dd hh:nn:ss" : "yyyy-mm-dd", value);
}

bool IsNumeric(TFieldType type) { return type == TFieldType::Integer || type == TFieldType::Float; }

// The plain text of the current row's value.
std::string PlainText(const TField& field) {
  if (field.IsNull()) return {};
  switch (field.DataType()) {
    case TFieldType::Integer: return std::to_string(field.AsInteger());
    case TFieldType::Float: return FormatShortestDecimal(field.AsFloat());
    case TFieldType::DateTime: return DateText(field.AsDateTime(), true);
    case TFieldType::Boolean: return field.AsBoolean() ? "True" : "False";
    // String fields are converted from GBK to UTF-8, the encoding of the layout and the document.
    case TFieldType::String: return GbkToUtf8(field.AsString());
  }
  return {};
}

// Thrown from the render callback to stop rendering once the output passes the cap.
class TReportTooLarge {};

constexpr qreal kPageMarginMm = 12.0;
constexpr qreal kFooterInches = 0.3;

}  // namespace

// Negatives in parentheses: -1234.5 gives "(1,234.50)", but -0.001 rounds to "0.00" and stays
// unsigned; NaN and infinities give empty text.
std::string FormatMoney(double value) {
  if (!std::isfinite(value)) return {};
  const std::string digits = FormatAmount(2, false, "", std::fabs(value));
  // A value that rounds to zero is no negative amount.
  if (value < 0.0 && digits != "0.00") return "(" + digits + ")";
  return digits;
}

// A unit of 0.0001, any other unit and a missing dUnit (passed as 0) all give 4 decimals.
int PriceDecimalsOfUnit(double dUnit) {
  if (SamePrice(dUnit, 0.01)) return 2;
  if (SamePrice(dUnit, 0.1)) return 1;
  return 4;
}

// The data a layout sees and the dictionary of its names.
class TReportModel {
 public:
  // Construction only gathers names, variables and row counts; the variables are escaped here,
  // once, as they enter the data.
  explicit TReportModel(const TStatementReport& report) : report_(report) {
    for (const char* word : {kMoneyKey, kPriceKey, kDateKey, kSideKey}) Know(word);
    for (const auto& variable : report.variables_) {
      Know(variable.Name);
      root_.set(variable.Name, EscapeHtml(variable.Text));
    }
    for (const auto& derived : report.derived_) Know(derived.Name);
    for (const std::string& name : report.knownNames_) Know(name);
    for (const std::string& table : report.knownTables_) KnowTableNames(table);
    for (const auto& table : report.tables_) {
      KnowTableNames(table.Name);
      for (int i = 0; i < table.Data->FieldCount(); ++i) Know(table.Data->Fields(i).FieldName());
      // Row counts keyed in lower case, for Multiplier's case-insensitive lookup.
      rows_[LowerAscii(table.Name)] = table.Data->RecordCount();
    }
  }

  // The canonical spelling of a name, or "" when the layout may not use it.
  std::string Canonical(std::string_view word) const {
    const auto found = names_.find(LowerAscii(word));
    return found == names_.end() ? std::string() : found->second;
  }
  // Rows of the table of that canonical name; 1 for anything else.
  double Multiplier(const std::string& name) const {
    const auto found = rows_.find(LowerAscii(name));
    // An empty table counts as 1, so a section over it still counts as one visit; names that are
    // not bound tables also give 1.
    return found == rows_.end() ? 1.0 : std::max(1, found->second);
  }

  // Fills the data; the tables are read here, not at construction.
  const mstch::data& Data() {
    for (const auto& table : report_.tables_) AddTable(table.Name, *table.Data);
    return root_;
  }

 private:
  // emplace keeps the first spelling registered, so the reserved keys, then variables, then
  // derived names win over a later name differing only in case.
  void Know(const std::string& name) { names_.emplace(LowerAscii(name), name); }
  void KnowTableNames(const std::string& table) {
    Know(table);
    Know(table + kCountSuffix);
    Know(table + kTotalSuffix);
  }

  void AddTable(const std::string& name, const TMemDataSet& constTable) {
    // Reading moves the table's cursor; the rows themselves stay as they are.
    auto& table = const_cast<TMemDataSet&>(constTable);
    const int savedRow = table.RecNo();
    mstch::data rows{mstch::data::type::list};
    std::vector<double> sums(static_cast<std::size_t>(table.FieldCount()), 0.0);
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back(Row(name, table, sums));
    }
    if (savedRow >= 0) table.MoveTo(savedRow);
    root_.set(name, rows);
    root_.set(name + kCountSuffix, std::to_string(table.RecordCount()));
    mstch::data total;
    mstch::data money;
    // Totals exist only for Integer and Float columns, from the sums Row accumulated over non-null
    // values; money totals nest under the money key, giving T_total.money.Column.
    for (int i = 0; i < table.FieldCount(); ++i) {
      const TField& field = table.Fields(i);
      if (!IsNumeric(field.DataType())) continue;
      const double sum = sums[static_cast<std::size_t>(i)];
      total.set(field.FieldName(), FormatShortestDecimal(sum));
      money.set(field.FieldName(), FormatMoney(sum));
    }
    total.set(kMoneyKey, money);
    root_.set(name + kTotalSuffix, total);
  }

  mstch::data Row(const std::string& tableName, const TMemDataSet& table, std::vector<double>& sums) const {
    mstch::data row;
    mstch::data money;
    mstch::data price;
    mstch::data date;
    // dUnit is read per row, so price decimals can differ from row to row.
    const TField* unit = table.FindField("dUnit");
    const int priceDecimals = PriceDecimalsOfUnit(unit ? unit->AsFloat() : 0.0);
    for (int i = 0; i < table.FieldCount(); ++i) {
      const TField& field = table.Fields(i);
      const std::string& key = field.FieldName();
      // Every column, of any type, is also given as escaped plain text.
      row.set(key, EscapeHtml(PlainText(field)));
      // Null numeric values add nothing to the sums and get no money entry.
      if (IsNumeric(field.DataType()) && !field.IsNull()) {
        const double value = field.AsFloat();
        sums[static_cast<std::size_t>(i)] += value;
        money.set(key, FormatMoney(value));
        // A price of 0 is one not set (no stop, no quote yet): left blank.
        if (field.DataType() == TFieldType::Float) price.set(key, FormatPrice(priceDecimals, true, "", value));
      } else if (field.DataType() == TFieldType::DateTime && !field.IsNull()) {
        date.set(key, DateText(field.AsDateTime(), false));
      }
    }
    // A derived sum adds the listed columns the table has and skips the missing ones; columns 2
    // and 3.5 give "5.5" and "5.50". It is not part of the table totals.
    for (const auto& derived : report_.derived_) {
      if (!SameText(derived.Table, tableName)) continue;
      double sum = 0.0;
      for (const std::string& column : derived.Columns) {
        if (const TField* field = table.FindField(column)) sum += field->AsFloat();
      }
      row.set(derived.Name, FormatShortestDecimal(sum));
      money.set(derived.Name, FormatMoney(sum));
    }
    // An itype of 0 shows SellText, any other value BuyText; a table without itype gets no side
    // key.
    if (const TField* side = table.FindField("itype")) row.set(kSideKey, side->AsInteger() == 0 ? report_.SellText : report_.BuyText);
    row.set(kMoneyKey, money);
    row.set(kPriceKey, price);
    row.set(kDateKey, date);
    return row;
  }

  const TStatementReport& report_;
  std::unordered_map<std::string, std::string> names_;
  std::unordered_map<std::string, int> rows_;
  mstch::data root_;
};

namespace {

// The line is 1 plus the newlines before the tag's offset.
std::string LineError(std::string_view layout, std::size_t at, const std::string& what) {
  const auto line = 1 + std::count(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return "Line " + std::to_string(line) + ": " + what;
}

// Checks every tag of the layout against the model and writes the layout with each name in
// its canonical spelling. Also bounds how often sections repeat their contents.
bool NormalizeLayout(const std::string& layout, const TReportModel& model, std::string& out, std::string& error) {
  struct TOpen {
    std::string Name;
    // The most times this section's contents can be rendered: the enclosing section's visits times
    // this table's rows.
    double Visits;
  };
  std::vector<TOpen> open;
  double totalVisits = 0.0;
  out.clear();
  out.reserve(layout.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t start = layout.find("{{", pos);
    if (start == std::string::npos) break;
    out.append(layout, pos, start - pos);
    // Triple braces are tested first, so {{{x}}} is closed by "}}}" and not by the first "}}".
    const bool triple = layout.compare(start, 3, "{{{") == 0;
    const std::string closer = triple ? "}}}" : "}}";
    const std::size_t bodyStart = start + (triple ? 3 : 2);
    const std::size_t end = layout.find(closer, bodyStart);
    if (end == std::string::npos) {
      error = LineError(layout, start, "a tag is not closed");
      return false;
    }
    // The body is trimmed, so "{{ # DBCustomer }}" gives kind '#' and body "DBCustomer".
    std::string body = Trim(layout.substr(bodyStart, end - bodyStart));
    pos = end + closer.size();
    char kind = triple ? '{' : (body.empty() ? ' ' : body[0]);
    if (!triple && std::string_view("#^/!>=&").find(kind) != std::string_view::npos) {
      body = Trim(body.substr(1));
    } else if (!triple) {
      // Any other first character makes a plain variable tag; an empty body then fails the name
      // lookup as an unknown tag.
      kind = ' ';
    }
    if (kind == '!') continue;  // comments leave nothing
    if (kind == '>') {
      error = LineError(layout, start, "layouts cannot include other files ({{>" + body + "}})");
      return false;
    }
    if (kind == '=') {
      error = LineError(layout, start, "layouts cannot change the tag delimiters");
      return false;
    }
    std::string name;
    // "." is the current list item and passes unchanged.
    if (body == ".") {
      name = body;
    } else {
      // Each dotted segment is looked up on its own in the one dictionary, so "Money.amount"
      // becomes "money.Amount" when the column is spelled Amount.
      std::size_t from = 0;
      while (true) {
        const std::size_t dot = body.find('.', from);
        const std::string word = body.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        const std::string canonical = model.Canonical(word);
        if (canonical.empty()) {
          error = LineError(layout, start, "unknown tag {{" + body + "}}");
          return false;
        }
        name += canonical;
        if (dot == std::string::npos) break;
        name += '.';
        from = dot + 1;
      }
    }
    if (kind == '#' || kind == '^') {
      const double outer = open.empty() ? 1.0 : open.back().Visits;
      // Inverted sections multiply by 1. A 200-row table nested in a 10-row one gives 10 and then
      // 2000, and the running total of every section is held to kMaxRowVisits.
      const double visits = outer * (kind == '#' ? model.Multiplier(name) : 1.0);
      totalVisits += visits;
      if (totalVisits > kMaxRowVisits) {
        error = LineError(layout, start, "sections repeat inside each other too often ({{#" + name + "}})");
        return false;
      }
      open.push_back({name, visits});
    } else if (kind == '/') {
      // Both names are canonical, so {{/dbcustomer}} closes {{#DBCustomer}}.
      if (open.empty() || open.back().Name != name) {
        error = LineError(layout, start,
                          "{{/" + name + "}} closes " + (open.empty() ? "no section" : "{{#" + open.back().Name + "}}"));
        return false;
      }
      open.pop_back();
    }
    out += triple ? "{{{" : "{{";
    // The sigil is written back, so & and section marks survive; plain and triple tags carry none.
    if (kind != ' ' && kind != '{') out += kind;
    out += name;
    out += closer;
  }
  if (!open.empty()) {
    // The unclosed section's error names no line.
    error = "The section {{#" + open.back().Name + "}} is not closed";
    return false;
  }
  // Copies the text after the last tag.
  out.append(layout, pos, std::string::npos);
  return true;
}

std::string ErrorPage(const std::string& error) {
  return "<html><body><h3>The statement layout cannot be shown</h3><p>" + EscapeHtml(error) +
         "</p></body></html>";
}

}  // namespace

// Errors leave Layout and LayoutFileName unchanged.
bool TStatementReport::LoadLayoutFromFile(const std::string& fileName, std::string& error) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    error = "Cannot read the layout " + fileName;
    return false;
  }
  if (static_cast<std::size_t>(file.size()) > kMaxLayoutBytes) {
    error = "The layout " + fileName + " is larger than 1 MB";
    return false;
  }
  // Reading at most one byte past the limit also catches a file that reports a smaller size than
  // it gives.
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxLayoutBytes) + 1);
  if (static_cast<std::size_t>(bytes.size()) > kMaxLayoutBytes) {
    error = "The layout " + fileName + " is larger than 1 MB";
    return false;
  }
  Layout = bytes.toStdString();
  LayoutFileName = fileName;
  return true;
}

void TStatementReport::ClearTables() { tables_.clear(); }

// Only the pointer is kept; the table must outlive every render.
void TStatementReport::AddTable(const std::string& name, const TMemDataSet& table) { tables_.push_back({name, &table}); }

void TStatementReport::SetDateVariable(const std::string& name, TDateTime value) {
  // Under half a second past midnight counts as a date alone: a value of 45000.0 shows yyyy-mm-dd,
  // and 45000.5 also shows hh:nn. Zero gives empty text.
  const bool midnight = std::fabs(value - std::floor(value)) * kSecondsPerDay < 0.5;
  SetTextVariable(name, value == 0.0 ? std::string() : FormatDateTime(midnight ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn", value));
}

void TStatementReport::SetTextVariable(const std::string& name, const std::string& text) {
  for (TVariable& variable : variables_) {
    // Names match without regard to case; a match replaces the text and keeps the first spelling.
    if (SameText(variable.Name, name)) {
      variable.Text = text;
      return;
    }
  }
  variables_.push_back({name, text});
}

// Registers the names only; such a table has no data, so its section finds nothing to render.
void TStatementReport::KnowTable(const std::string& name, const TFieldDefs& columns) {
  knownTables_.push_back(name);
  for (const TFieldDef& column : columns) knownNames_.push_back(column.Name);
}

void TStatementReport::AddDerivedSum(const std::string& table, const std::string& name,
                                     std::vector<std::string> columns) {
  derived_.push_back({table, name, std::move(columns)});
}

bool TStatementReport::RenderHtml(const std::string& layout, std::string& html, std::string& error) const {
  html.clear();
  // The size is checked before any parsing.
  if (layout.size() > kMaxLayoutBytes) {
    error = "The layout is larger than 1 MB";
    return false;
  }
  // A model built per render reflects the tables and variables as they are now.
  TReportModel model(*this);
  std::string normalized;
  if (!NormalizeLayout(layout, model, normalized, error)) return false;
  mstch::mustache tmpl{normalized};
  if (!tmpl.is_valid()) {
    error = tmpl.error_message();
    return false;
  }
  // Values are escaped as they enter the data, so {{{x}}} cannot bring markup in either.
  tmpl.set_custom_escape([](const std::string& text) { return text; });
  try {
    // Data() reads the tables here, during rendering.
    tmpl.render(model.Data(), [&html](const std::string& piece) {
      if (html.size() + piece.size() > kMaxReportBytes) throw TReportTooLarge();
      html += piece;
    });
  } catch (const TReportTooLarge&) {
    // The partial output is dropped, so a failure never leaves half a report.
    html.clear();
    error = "The statement would be larger than 64 MB";
    return false;
  }
  // Checked again because the library also reports errors found while rendering.
  if (!tmpl.is_valid()) {
    html.clear();
    error = tmpl.error_message();
    return false;
  }
  return true;
}

bool TStatementReport::BuildDocument(QTextDocument& document, std::string& error) const {
  return BuildDocument(Layout, document, error);
}

bool TStatementReport::BuildDocument(const std::string& layout, QTextDocument& document, std::string& error) const {
  std::string html;
  const bool ok = RenderHtml(layout, html, error);
  // Nobody edits a statement: recording its construction for undo only costs time.
  document.setUndoRedoEnabled(false);
  // On failure the document holds the error page, so callers never show a blank one.
  document.setHtml(QString::fromUtf8(ok ? html : ErrorPage(error)));
  return ok;
}

// The body is the device page less a footer strip of 0.3 inch, e.g. 90 units at 300 dpi. Each page
// shifts the painter up by page times the body height, clips to that slice and draws "n / N" in
// the strip.
void PaintPages(QTextDocument& document, QPagedPaintDevice& device) {
  QPainter painter(&device);
  // A painter that did not start leaves the device unpainted.
  if (!painter.isActive()) return;
  // The layout is set to the device before the page size, so pageCount is counted at the device's
  // resolution.
  document.documentLayout()->setPaintDevice(&device);
  const qreal footer = device.logicalDpiY() * kFooterInches;
  const QSizeF body(device.width(), device.height() - footer);
  document.setPageSize(body);
  const int pages = document.pageCount();
  painter.setFont(QFont(QStringLiteral("Arial"), 7));
  for (int page = 0; page < pages; ++page) {
    // New pages go between pages, never before the first.
    if (page > 0) device.newPage();
    painter.save();
    const QRectF clip(0, page * body.height(), body.width(), body.height());
    painter.translate(0, -clip.top());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
  }
}

bool TStatementReport::PrintTo(QPagedPaintDevice& device, std::string& error) const {
  QTextDocument document;
  const bool ok = BuildDocument(document, error);
  // An error page is still painted; the result tells the caller it is one.
  PaintPages(document, device);
  return ok;
}

bool TStatementReport::SavePdf(const QString& fileName, std::string& error) const {
  // QSaveFile writes aside; cancelWriting keeps an existing file untouched, and commit puts the
  // finished PDF in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    error = "Cannot write " + fileName.toStdString();
    return false;
  }
  bool ok = false;
  {
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                          QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Statement"));
    ok = PrintTo(writer, error);
  }
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    error = "Cannot write " + fileName.toStdString();
    return false;
  }
  return true;
}
