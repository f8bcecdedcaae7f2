#include "formula/gongsi.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "formula/Builtins.h"
#include "formula/BuiltinsSupport.h"
#include "formula/FormulaText.h"
#include "formula/RawData.h"

namespace {

const std::string& OverflowText() {
  static const std::string text = Utf8ToGbk("数据长度大于 15000 溢出!");
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Days from 1970-01-01 of a proleptic Gregorian date; months outside 1…12 roll over.
long long DaysFromCivil(long long year, long long month, long long day) {
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (month <= 0) {
    month += 12;
    --year;
  }
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// A date value YYYYMMDD (or a time value hhnn) as a whole number; absurd values are held
// so that the arithmetic below stays defined.
long long WholeValue(double value) {
  const long long whole = builtins::TruncInt64(value);
  return std::clamp(whole, -1000000000000LL, 1000000000000LL);
}

bool ParseDecimal(std::string_view text, double& value) {
  if (text.empty()) return false;
  for (char c : text)
    if (c != '-' && c != '.' && (c < '0' || c > '9')) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == end;
}

struct TNamedColor {
  const char* Name;
  std::uint32_t Value;
};
constexpr TNamedColor kColors[] = {
    {"COLORBLACK", 0x000000},        {"COLORBLUE", 0xFF0000},        {"COLORGREEN", 0x00FF00},
    {"COLORCYAN", 0xFFFF00},         {"COLORRED", 0x0000FF},         {"COLORMAGENTA", 0xFF00FF},
    {"COLORBROWN", 0x000080},        {"COLORLIGHTGRAY", 0xC0C0C0},   {"COLORGRAY", 0x808080},
    {"COLORLIGHTBLUE", 0x800000},    {"COLORLIGHTGREEN", 0x008000},  {"COLORLIGHTCYAN", 0x808000},
    {"COLORLIGHTRED", 0x000080},     {"COLORLIGHTMAGENTA", 0x800080}, {"COLORYELLOW", 0x00FFFF},
    {"COLORWHITE", 0xFFFFFF}};
constexpr std::uint32_t kWhite = 0xFFFFFF;

const char* const kAutoColors[] = {"colorwhite", "coloryellow", "colormagenta",
                                   "colorgreen", "colorgray",   "colorblue"};

// Operators of an operation line, in the order they are looked for.
const char* const kOperators[] = {">=", "<=", "+", "*", "/", "<", ">", "=", "|", "&", "-"};

}  // namespace

TGS::TGS(TGS* parent)
    : SharedInputs(parent != nullptr),
      inputs_(parent ? parent->inputs_ : std::make_shared<TSeriesList>()),
      host_(parent ? parent->host_ : std::make_shared<THostTables>()) {
  RegisterBuiltinNames(FunctionTable, BuiltinHandler, this);
}

TGS::~TGS() = default;

// ---------------------------------------------------------------- data feed

void TGS::SetSeries(const std::string& name, const double* values, int count) {
  const std::string key = AsciiLowerCase(name);
  if (count < 0 || (count > 0 && values == nullptr)) count = 0;
  Tbian* series = FindSeries(key);
  const int existing = series ? series->Count : 0;
  if (existing + count > kMaxBarCount) {
    LastError = OverflowText();
    return;
  }
  if (!series) {
    inputs_->Add(key, 0).Fill(values, count);
    return;
  }
  std::copy_n(values, count, series->Values.begin() + existing);
  series->SetCount(existing + count);
}

void TGS::AddValue(const std::string& name, bool newBar, double value) {
  const std::string key = AsciiLowerCase(name);
  Tbian* series = inputs_->Find(key);
  if (!series) series = &inputs_->Add(key, 0);
  const int n = series->Count;
  if (n >= kMaxBarCount) {
    LastError = OverflowText();
    return;
  }
  if (newBar || n == 0) {
    series->Values[static_cast<std::size_t>(n)] = value;
    series->SetCount(n + 1);
  } else {
    series->Values[static_cast<std::size_t>(n - 1)] = value;
  }
}

int TGS::BarCount() const { return inputs_->Count() > 0 ? (*inputs_)[0].Count : 0; }

// ---------------------------------------------------------------- program control

void TGS::Reset() {
  TFormulaCompiler::Reset();
  DrawList.clear();
  results_.Clear();
  Constants.clear();
  TechName.clear();
  TechTitle.clear();
  Name.clear();
  Symbol.clear();
  PeriodName.clear();
  DrawK = -1;
}

void TGS::Clear() {
  inputs_->Clear();
  results_.Clear();
  DrawList.clear();
  DrawK = -1;
  TechName.clear();
  TechTitle.clear();
  Name.clear();
  Symbol.clear();
  PeriodName.clear();
}

int TGS::Run() {
  if (CompiledLines.empty() || BarCount() == 0) return -1;
  DrawList.clear();
  Constants.clear();
  autoColor_ = 0;
  const int lineCount = static_cast<int>(CompiledLines.size());
  for (int i = 0; i < lineCount; ++i)
    if (!RunLine(i)) return i;
  return lineCount;
}

std::string TGS::NextAutoColor() {
  const std::string color = kAutoColors[autoColor_];
  autoColor_ = (autoColor_ + 1) % static_cast<int>(std::size(kAutoColors));
  return color;
}

bool TGS::RunLine(int index) {
  std::string line = AsciiLowerCase(Trim(CompiledLines[static_cast<std::size_t>(index)]));
  if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '{') return true;

  // Target: ":=", else ":", else "=" (not the "=" of "<=" or ">=").
  std::string target, expression;
  bool outputLine = false;
  std::size_t op = line.find(":=");
  std::size_t opLength = 2;
  if (op == std::string::npos) {
    op = line.find(':');
    opLength = 1;
    outputLine = op != std::string::npos;
  }
  if (op == std::string::npos) {
    op = line.find('=');
    if (op != std::string::npos && op > 0 && (line[op - 1] == '<' || line[op - 1] == '>'))
      op = std::string::npos;
  }
  if (op != std::string::npos) {
    target = line.substr(0, op);
    expression = line.substr(op + opLength);
  } else {
    expression = line;
  }

  // Attributes: from the first "," after the last ")".
  std::string attributes;
  const std::size_t lastClose = expression.rfind(')');
  const std::size_t comma =
      expression.find(',', lastClose == std::string::npos ? 0 : lastClose + 1);
  if (comma != std::string::npos) {
    attributes = expression.substr(comma + 1);
    expression.erase(comma);
  }

  if (target == "techtitle") {
    TechTitle = expression;
    return true;
  }
  if (target == "drawk") {
    DrawK = expression == "true" ? 1 : 0;
    return true;
  }
  if (target == "techname") {
    TechName = expression;
    return true;
  }

  const bool hasColor = attributes.find("color") != std::string::npos;
  if (outputLine) {
    if (!hasColor) attributes = NextAutoColor() + "," + attributes;
    DrawList.push_back("syline=" + target + "::" + attributes);
  }
  auto ensureTarget = [&] {
    if (!target.empty()) return;
    target = "@TT_" + std::to_string(index);
    CompiledLines[static_cast<std::size_t>(index)] = target + ":=" + line;
  };

  // A call.
  const std::size_t open = expression.find('(');
  const std::size_t close =
      open == std::string::npos ? std::string::npos : expression.find(')', open + 1);
  if (close != std::string::npos) {
    const std::string funcName = expression.substr(0, open);
    const TStringList fields =
        SplitFields(expression.substr(open + 1, close - open - 1), ',');
    TFuncArgs args;
    if (fields.size() > args.size() - 1) {
      AppendError(Utf8ToGbk("函数参数多于19个: ") + funcName);
      return false;
    }
    std::copy(fields.begin(), fields.end(), args.begin());
    ensureTarget();
    const auto [handler, owner] = FunctionTable.Lookup(funcName);
    return handler && handler(owner ? *owner : *this, target, funcName, args);
  }

  // An operation: the first operator of the list that occurs (a "-" that only signs a
  // number is no operator).
  for (const char* opText : kOperators) {
    const std::string_view opView(opText);
    std::size_t at = expression.find(opView, opView == "-" ? 1 : 0);
    if (at == std::string::npos && opView == "-" && !expression.empty() && expression[0] == '-') {
      double number = 0.0;
      if (!ParseDecimal(expression, number)) at = 0;
    }
    if (at == std::string::npos) continue;
    ensureTarget();
    if (Operate(target, expression.substr(0, at), expression.substr(at + opView.size()),
                std::string(opView)))
      return true;
    const std::string message = Utf8ToGbk("第") + std::to_string(index + 1) +
                                Utf8ToGbk("行发现错误:") +
                                CompiledLines[static_cast<std::size_t>(index)];
    AppendError(message);
    ShowMessage(Name + ":" + FormulaFile + "\r\n" + message);
    return false;
  }

  // A single operand.
  double scalar = 0.0;
  if (target.empty()) {
    if (ResolveScalar(expression, scalar)) {
      if (!hasColor) attributes = NextAutoColor() + "," + attributes;
      DrawList.push_back("syline=" + expression + "::" + attributes);
    }
    return true;
  }
  if (const Tbian* source = ResolveSeries(expression)) {
    const int count = source->Count;
    Tbian* result = ResultSeries(target, count);
    if (!result) return false;
    if (result != source) std::copy_n(source->Values.begin(), count, result->Values.begin());
    return true;
  }
  if (ResolveScalar(expression, scalar)) AddConstant(target, expression);
  return true;
}

// ---------------------------------------------------------------- resolution

Tbian* TGS::FindSeries(std::string_view name) const {
  const std::string key = AsciiLowerCase(std::string(name));
  if (Tbian* input = inputs_->Find(key)) return input;
  return results_.Find(key);
}

Tbian* TGS::ResolveSeries(std::string_view name) {
  const std::string key = AsciiLowerCase(std::string(name));
  if (Tbian* input = inputs_->Find(key)) return input;
  if (Tbian* derived = DerivedSeries(key)) return derived;
  if (Tbian* result = results_.Find(key)) return result;
  static const std::pair<const char*, const char*> kAliases[] = {
      {"h", "high"}, {"l", "low"}, {"o", "open"}, {"c", "close"}, {"v", "vol"}};
  std::string full = key;
  for (const auto& [alias, longName] : kAliases)
    if (key == alias) full = longName;
  if (full != key)
    if (Tbian* series = FindSeries(full)) return series;
  if (full == "high" || full == "low" || full == "open") return FindSeries("close");
  return nullptr;
}

Tbian* TGS::DerivedSeries(const std::string& name) {
  enum class TPart { DateToDay, Year, Month, Day, Week, Hour, Minute, FromOpen };
  static const std::pair<const char*, TPart> kDerived[] = {
      {"datetoday", TPart::DateToDay}, {"year", TPart::Year},     {"month", TPart::Month},
      {"day", TPart::Day},             {"week", TPart::Week},     {"hour", TPart::Hour},
      {"minute", TPart::Minute},       {"fromopen", TPart::FromOpen}};
  const auto found = std::find_if(std::begin(kDerived), std::end(kDerived),
                                  [&](const auto& entry) { return name == entry.first; });
  if (found == std::end(kDerived)) return nullptr;
  const TPart part = found->second;
  const bool fromTime = part == TPart::Hour || part == TPart::Minute || part == TPart::FromOpen;
  const Tbian* source = inputs_->Find(fromTime ? "time" : "date");
  if (!source) return nullptr;
  Tbian* result = results_.Find(name);
  if (!result) {
    if (results_.Count() >= kMaxResultSeries) return nullptr;
    result = &results_.Add(name, 0);
  }
  result->SetCount(source->Count);
  static const long long kDayZero = DaysFromCivil(1990, 12, 19);
  for (int i = 0; i < source->Count; ++i) {
    const long long whole = WholeValue(source->Values[static_cast<std::size_t>(i)]);
    const long long year = whole / 10000, month = whole / 100 % 100, day = whole % 100;
    double value = 0.0;
    switch (part) {
      case TPart::DateToDay:
        value = static_cast<double>(DaysFromCivil(year, month, day) - kDayZero);
        break;
      case TPart::Year: value = static_cast<double>(year); break;
      case TPart::Month: value = static_cast<double>(month); break;
      case TPart::Day: value = static_cast<double>(day); break;
      case TPart::Week: {
        // 1970-01-01 was a Thursday (5 counting Sunday as 1).
        const long long days = DaysFromCivil(year, month, day);
        value = static_cast<double>(((days + 4) % 7 + 7) % 7 + 1);
        break;
      }
      case TPart::Hour: value = static_cast<double>(whole / 100); break;
      case TPart::Minute: value = static_cast<double>(whole % 100); break;
      case TPart::FromOpen:
        value = static_cast<double>(whole % 100 + 60 * (whole / 100) - 570);
        break;
    }
    result->Values[static_cast<std::size_t>(i)] = value;
  }
  return result;
}

bool TGS::ResolveScalar(std::string_view text, double& value) {
  const std::string key = AsciiLowerCase(std::string(text));
  const THostTables& host = *host_;
  if (key == "capital") {
    value = host.Finance[7] / 100.0;
    return true;
  }
  if (key == "totalcapital") {
    value = host.Finance[1] / 100.0;
    return true;
  }
  if ((key == "advance" || key == "decline") && !FindSeries(key)) {
    value = host.Breadth[key == "advance" ? 1 : 2];
    return true;
  }
  if (StartsWith(key, "index")) {
    static const char* const kIndexFields[] = {"indexa", "indexadv", "indexdec", "indexc",
                                               "indexh", "indexl",   "indexo",   "indexv"};
    for (std::size_t field = 0; field < std::size(kIndexFields); ++field)
      if (key == kIndexFields[field] && host.Breadth[field] != 0.0f) {
        value = host.Breadth[field];
        return true;
      }
  }
  if (const Tbian* series = ResolveSeries(key)) {
    value = series->Values[0];
    return true;
  }
  std::string constant;
  return ParseDecimal(FindConstant(key, constant) ? constant : key, value);
}

Tbian* TGS::ResultSeries(std::string_view name, int count) {
  const std::string key = AsciiLowerCase(std::string(name));
  if (Tbian* series = ResolveSeries(key)) {
    series->SetCount(count);
    return series;
  }
  if (results_.Count() >= kMaxResultSeries) {
    AppendError(Utf8ToGbk("结果序列过多: ") + key);
    return nullptr;
  }
  return &results_.Add(key, count);
}

bool TGS::Operate(const std::string& target, const std::string& a, const std::string& b,
                  const std::string& op) {
  builtins::TOperand left, right;
  for (auto [text, operand] : {std::pair{&a, &left}, std::pair{&b, &right}}) {
    if (const Tbian* series = ResolveSeries(*text))
      operand->Series = series->Data();
    else if (!ResolveScalar(*text, operand->Scalar))
      return false;
  }
  const int n = BarCount();
  Tbian* result = ResultSeries(target, n);
  if (!result) return false;
  double* r = result->Data();
  auto apply = [&](auto f) { builtins::ForEachBar(n, r, left, right, f); };
  using builtins::Finite;
  using builtins::TruncInt64;
  if (op == "+") apply([](double x, double y) { return Finite(x + y); });
  else if (op == "-") apply([](double x, double y) { return Finite(x - y); });
  else if (op == "*") apply([](double x, double y) { return Finite(x * y); });
  else if (op == "/")
    apply([](double x, double y) {
      const double quotient = x / y;  // divided unconditionally, so the loop vectorizes
      return y == 0.0 ? 0.0 : Finite(quotient);
    });
  else if (op == ">") apply([](double x, double y) { return x > y ? 1.0 : 0.0; });
  else if (op == ">=") apply([](double x, double y) { return x >= y ? 1.0 : 0.0; });
  else if (op == "<") apply([](double x, double y) { return x < y ? 1.0 : 0.0; });
  else if (op == "<=") apply([](double x, double y) { return x <= y ? 1.0 : 0.0; });
  else if (op == "=") apply([](double x, double y) { return x == y ? 1.0 : 0.0; });
  else if (op == "&")
    apply([](double x, double y) { return static_cast<double>(TruncInt64(x) & TruncInt64(y)); });
  else if (op == "|")
    apply([](double x, double y) { return static_cast<double>(TruncInt64(x) | TruncInt64(y)); });
  else return false;
  return true;
}

// ---------------------------------------------------------------- constants, errors

void TGS::AddConstant(const std::string& name, const std::string& text) {
  Constants.push_back(name + "=" + text);
}

bool TGS::FindConstant(std::string_view name, std::string& text) const {
  for (const std::string& entry : Constants) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), name)) {
      text = entry.substr(equals + 1);
      return true;
    }
  }
  return false;
}

void TGS::AppendError(const std::string& text) {
  if (LastError.size() >= text.size() &&
      LastError.compare(LastError.size() - text.size(), text.size(), text) == 0)
    return;
  LastError += text;
}

// ---------------------------------------------------------------- colours

std::uint32_t TGS::ColorOf(const std::string& text) const {
  std::string name = UpperCase(text);
  if (name.find("COLOR") == std::string::npos) {
    std::string constant;
    name = FindConstant(text, constant) ? UpperCase(constant) : std::string();
  }
  if (name.empty()) return kWhite;
  for (const TNamedColor& color : kColors)
    if (name == color.Name) return color.Value;
  if (name.size() == 11 && StartsWith(name, "COLOR")) {
    std::uint32_t value = 0;
    const char* digits = name.data() + 5;
    const auto result = std::from_chars(digits, digits + 6, value, 16);
    if (result.ec == std::errc() && result.ptr == digits + 6) return value;
  }
  return kWhite;
}

TLineStyle TGS::LineStyleOf(const std::string& attributes) const {
  TLineStyle style;
  const std::string lower = AsciiLowerCase(attributes);
  style.Stick = lower.find("stick,") != std::string::npos;
  for (const std::string& item : SplitFields(lower, ',')) {
    if (StartsWith(item, "linedash")) style.Pen = TPenStyle::Dash;
    if (StartsWith(item, "linedot")) style.Pen = TPenStyle::Dot;
    if (StartsWith(item, "linedashdot")) style.Pen = TPenStyle::DashDot;
    if (StartsWith(item, "linedashdotdot")) style.Pen = TPenStyle::DashDotDot;
    if (StartsWith(item, "color")) style.Color = ColorOf(item);
    if (StartsWith(item, "linethick") && item.size() > 9 && item[9] >= '1' && item[9] <= '9')
      style.Width = item[9] - '0';
  }
  return style;
}

// ---------------------------------------------------------------- files

std::string TGS::ExportText(const std::string& lineEnd) const {
  auto padded = [](const std::string& text, std::size_t width, bool left) {
    const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
    return (left ? text + pad : pad + text) + "|";
  };
  std::string text;
  for (const std::string& line : CompiledLines) text += line + lineEnd;
  std::string header = padded(Utf8ToGbk("序号"), 6, true);
  std::vector<const Tbian*> columns;
  for (const TSeriesList* list : {static_cast<const TSeriesList*>(inputs_.get()), &results_})
    for (int k = 0; k < list->Count(); ++k) {
      columns.push_back(&(*list)[k]);
      header += padded(columns.back()->Name, 20, false);
    }
  text += std::string(header.size(), '-') + lineEnd + header + lineEnd;
  const int bars = BarCount();
  char cell[400];  // "%f" of the largest double takes 316 characters
  for (int i = 0; i < bars; ++i) {
    text += padded(std::to_string(i + 1), 6, true);
    for (const Tbian* series : columns) {
      std::snprintf(cell, sizeof cell, "%20.6f|", series->Values[static_cast<std::size_t>(i)]);
      text += cell;
    }
    text += lineEnd;
  }
  return text;
}

bool TGS::ExportTable(const std::string& path) const {
  return WriteFileAtomically(path, ExportText());
}

bool TGS::SaveRawData(const std::string& path) const {
  if (inputs_->Count() == 0) return false;
  TRawData data;
  data.Source = SourceText();
  for (int k = 0; k < inputs_->Count(); ++k) {
    const Tbian& series = (*inputs_)[k];
    data.Series.emplace_back(series.Name, std::vector<double>(series.Values.begin(),
                                                              series.Values.begin() + series.Count));
  }
  data.RefValue = RefValue;
  return WriteFileAtomically(path, FormatRawData(data));
}

bool TGS::LoadRawData(const std::string& path) {
  TRawData data;
  std::string error;
  if (!ReadRawDataFile(path, data, error)) {
    LastError = error;
    return false;
  }
  Reset();
  Clear();
  for (const auto& [name, values] : data.Series)
    SetSeries(name, values.data(), static_cast<int>(values.size()));
  RefValue = data.RefValue;
  if (!data.Source.empty()) Compile(data.Source);
  return true;
}
