#include "formula/gongsi.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "core/UDateTime.h"
#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "formula/Builtins.h"
#include "formula/BuiltinsSupport.h"
#include "formula/FormulaLine.h"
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

std::string TGS::NextAutoColor() { return AutoColor(autoColor_++); }

bool TGS::RunLine(int index) {
  std::string line = AsciiLowerCase(Trim(CompiledLines[static_cast<std::size_t>(index)]));
  if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '{') return true;

  std::string target, expression;
  std::size_t opLength = 0;
  const std::size_t op = FindAssignment(line, opLength);
  const bool outputLine = op != std::string::npos && line[op] == ':' && opLength == 1;
  if (op != std::string::npos) {
    target = line.substr(0, op);
    expression = line.substr(op + opLength);
  } else {
    expression = line;
  }

  std::string attributes;
  const std::size_t comma = FindAttributes(expression);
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
  for (const auto& [opView, kind] : kEvaluationOrder) {
    std::size_t at = expression.find(opView, opView == "-" ? 1 : 0);
    if (at == std::string::npos && opView == "-" && !expression.empty() && expression[0] == '-') {
      double number = 0.0;
      if (!ParseDecimal(expression, number)) at = 0;
    }
    if (at == std::string::npos) continue;
    ensureTarget();
    if (Operate(target, expression.substr(0, at), expression.substr(at + opView.size()), kind))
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
  static const std::int64_t kDayZero = DaysFromCivil(1990, 12, 19);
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

bool TGS::Operate(const std::string& target, const std::string& a, const std::string& b, TBinaryOp op) {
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
  switch (op) {
    case TBinaryOp::Add: apply([](double x, double y) { return Finite(x + y); }); return true;
    case TBinaryOp::Subtract: apply([](double x, double y) { return Finite(x - y); }); return true;
    case TBinaryOp::Multiply: apply([](double x, double y) { return Finite(x * y); }); return true;
    case TBinaryOp::Divide:
      apply([](double x, double y) {
        const double quotient = x / y;  // divided unconditionally, so the loop vectorizes
        return y == 0.0 ? 0.0 : Finite(quotient);
      });
      return true;
    case TBinaryOp::Greater: apply([](double x, double y) { return x > y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::GreaterEqual: apply([](double x, double y) { return x >= y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::Less: apply([](double x, double y) { return x < y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::LessEqual: apply([](double x, double y) { return x <= y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::Equal: apply([](double x, double y) { return x == y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::And:
      apply([](double x, double y) { return static_cast<double>(TruncInt64(x) & TruncInt64(y)); });
      return true;
    case TBinaryOp::Or:
      apply([](double x, double y) { return static_cast<double>(TruncInt64(x) | TruncInt64(y)); });
      return true;
    case TBinaryOp::Power: return false;  // compiled, never evaluated
  }
  return false;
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
  std::string constant;
  return ColorOfText(text, FindConstant(text, constant) ? &constant : nullptr);
}

TLineStyle TGS::LineStyleOf(const std::string& attributes) const { return LineStyleOfText(attributes); }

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
