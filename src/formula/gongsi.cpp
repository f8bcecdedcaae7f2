/*
 * Runs compiled formula programs over named input series, writing results into a results list held
 * by each object. Inputs arrive through SetSeries, AddValue or LoadRawData; an object built with a
 * parent shares that parent's inputs and host tables. Run parses CompiledLines into program_ again
 * only when the text or the function table has changed. It then runs each line in order, resolving
 * names through inputs, derived date and time series, results and short aliases. Per-line caches
 * keyed by list versions spare repeated lookups. Planned temporaries may compute into pooled
 * buffers that are lent before their line, and all of these are taken back before Run returns.
 */
#include "formula/gongsi.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <tuple>

#include "core/UDateTime.h"
#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "formula/Builtins.h"
#include "formula/BuiltinsSupport.h"
#include "formula/FormulaLine.h"
#include "formula/FormulaText.h"
#include "formula/RawData.h"

namespace {

// Converted once, on first use, and kept for the rest of the process.
const std::string& OverflowText() {
  static const std::string text = Utf8ToGbk("数据长度大于 15000 溢出!");
  return text;
}

// substr clips at the end of text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A date value YYYYMMDD (or a time value hhnn) as a whole number; absurd values are held
// so that the arithmetic below stays defined.
long long WholeValue(double value) {
  const long long whole = builtins::TruncInt64(value);
  // For example, 1e20 becomes 1000000000000, so the divisions and products in DerivedSeries never
  // overflow.
  return std::clamp(whole, -1000000000000LL, 1000000000000LL);
}

// Names whose series are computed afresh at every request (DerivedSeries).
constexpr std::string_view kDerivedNames[] = {"datetoday", "year", "month", "day", "week", "hour", "minute", "fromopen"};

// Callers use this to keep derived names out of the name caches.
bool IsDerivedName(std::string_view name) {
  return std::find(std::begin(kDerivedNames), std::end(kDerivedNames), name) != std::end(kDerivedNames);
}

// Names that ResolveScalar reads from the host tables, which change without notice.
bool IsHostName(std::string_view name) {
  // Any name beginning with "index" counts, not only the fields ResolveScalar knows.
  return name == "capital" || name == "totalcapital" || name == "advance" || name == "decline" ||
         StartsWith(name, "index");
}

}  // namespace

// A child shares its parent's inputs and host tables, so data set through either one is seen by
// both, while results stay separate for each object. Builtins are registered with this object as
// their owner.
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
  // A negative count or missing values become an empty append, which still creates the series when
  // it is absent.
  if (count < 0 || (count > 0 && values == nullptr)) count = 0;
  // FindSeries also searches results, so a name held only as a result gets its values appended to
  // that result series.
  Tbian* series = FindSeries(key);
  const int existing = series ? series->Count : 0;
  // With 19990 values present, appending 10 gives 20000 > 19999, and the whole append is refused,
  // leaving the series unchanged.
  if (existing + count > kMaxBarCount) {
    LastError = OverflowText();
    return;
  }
  if (!series) {
    inputs_->Add(key, 0).Fill(values, count);
    return;
  }
  // Appends after the existing values; the count is raised only after the copy is done.
  std::copy_n(values, count, series->Values.begin() + existing);
  series->SetCount(existing + count);
}

void TGS::AddValue(const std::string& name, bool newBar, double value) {
  const std::string key = AsciiLowerCase(name);
  // Unlike SetSeries, this looks only among inputs, so a name held only as a result gets a new
  // input series.
  Tbian* series = inputs_->Find(key);
  if (!series) series = &inputs_->Add(key, 0);
  const int n = series->Count;
  if (n >= kMaxBarCount) {
    LastError = OverflowText();
    return;
  }
  // An empty series has no last value to replace, so it appends even when newBar is false.
  if (newBar || n == 0) {
    series->Values[static_cast<std::size_t>(n)] = value;
    series->SetCount(n + 1);
  } else {
    series->Values[static_cast<std::size_t>(n - 1)] = value;
  }
}

// The bar count is the first input's count; other series may be longer or shorter than it.
int TGS::BarCount() const { return inputs_->Count() > 0 ? (*inputs_)[0].Count : 0; }

// ---------------------------------------------------------------- program control

void TGS::Reset() {
  // Drops the program's output and titles but keeps the inputs; Clear below empties the inputs and
  // keeps the compiled program and the constants.
  TFormulaCompiler::Reset();
  stopLine_ = -1;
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
  // Inputs may be shared with a parent or with children, so this empties them for every object
  // that shares them.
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
  stopLine_ = -1;
  lentInLastRun_ = false;
  // -1 means that nothing ran: either nothing is compiled or there are no bars.
  if (CompiledLines.empty() || BarCount() == 0) return -1;
  PrepareProgram();
  DrawList.clear();
  Constants.clear();
  autoColor_ = 0;
  // keepTemporaries_ is set only during ExportText's rerun, which needs every result kept in its
  // own storage so it can be read afterwards.
  const bool share = !keepTemporaries_;
  // Every lent buffer goes back, however the run ends.
  struct TTakeBack {
    TGS& Owner;
    ~TTakeBack() { Owner.TakeBackAllBuffers(); }
  } takeBack{*this};
  const int lineCount = static_cast<int>(program_.size());
  for (int i = 0; i < lineCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Only an Operation line's buffer is passed as fully written; the buffers for other lines are
    // zeroed first.
    if (share && temporaries_.Computes[at] >= 0)
      LendBuffer(temporaries_.Computes[at], program_[at].Kind == TLineKind::Operation);
    const bool ran = RunLine(i);
    // Buffers whose last use was this line go back to the pool, even when the line failed.
    for (int t : temporaries_.FreedAfter[at]) TakeBackBuffer(t);
    // The failing line's index is both returned and kept in stopLine_; a complete run returns the
    // line count instead.
    if (!ran) return stopLine_ = i;
  }
  return lineCount;
}

void TGS::LendBuffer(int t, bool writesEveryBar) {
  const auto at = static_cast<std::size_t>(t);
  // The series exists from the first run on; until then it computes into its own storage.
  TNameCache& cache = temporarySeries_[at];
  // The cached series is looked up again only when either list has changed since the last lookup.
  if (cache.InputsVersion != inputs_->Version() || cache.ResultsVersion != results_.Version()) {
    const std::string& name = temporaries_.Temporaries[at].Name;
    // A temporary whose name is also an input is never lent, so input values are never swapped
    // out.
    cache.Series = inputs_->Find(name) ? nullptr : results_.Find(name);
    cache.InputsVersion = inputs_->Version();
    cache.ResultsVersion = results_.Version();
  }
  Tbian* series = cache.Series;
  // With no series yet (the first run), or one already borrowing, the line computes into the
  // series' own storage.
  if (!series || series->Values.Borrowed()) return;
  double* buffer = TakePooledBuffer();
  // A handler may leave bars unwritten; they read zero, as in a series of its own.
  if (!writesEveryBar) std::fill_n(buffer, std::clamp(std::max(BarCount(), series->Count), 0, kSeriesCapacity), 0.0);
  series->Values.Borrow(buffer);
  // Records the borrower so that TakeBackBuffer can find it by its temporary index.
  borrowers_[at] = series;
  lentInLastRun_ = true;
}

bool TGS::SharesBuffer(std::string_view name) const {
  const auto& all = temporaries_.Temporaries;
  return std::any_of(all.begin(), all.end(), [&](const TSharedTemporary& t) { return t.Name == name; });
}

void TGS::TakeBackBuffer(int t) {
  Tbian*& series = borrowers_[static_cast<std::size_t>(t)];
  if (!series) return;
  // Returns the buffer the series currently views, then points the series back at its own storage,
  // so values computed into the loan do not survive it.
  ReturnPooledBuffer(series->Values.data());
  series->Values.Restore();
  series = nullptr;
}

void TGS::TakeBackAllBuffers() {
  for (std::size_t t = 0; t < borrowers_.size(); ++t) TakeBackBuffer(static_cast<int>(t));
}

void TGS::PrepareProgram() {
  // Compares the whole line vectors on every run; an unchanged program and function table keep
  // program_ and the temporary plan as they are.
  if (programSource_ == CompiledLines && programFunctions_ == FunctionTable.Version()) return;
  program_.clear();
  program_.reserve(CompiledLines.size());
  for (const std::string& text : CompiledLines) {
    program_.push_back(ParseProgramLine(text));
    TProgramLine& line = program_.back();
    // Handlers are looked up once here; a line with too many arguments gets none and reports its
    // error when it runs.
    if (line.Kind == TLineKind::Call && !line.TooManyArgs)
      std::tie(line.Handler, line.HandlerOwner) = FunctionTable.Lookup(line.FuncName);
  }
  programSource_ = CompiledLines;
  programFunctions_ = FunctionTable.Version();
  // The plan is built from program_, so the caches and borrower slots for each temporary are reset
  // to its size.
  temporaries_ = PlanSharedTemporaries(program_, this);
  temporarySeries_.assign(temporaries_.Temporaries.size(), TNameCache{});
  borrowers_.assign(temporaries_.Temporaries.size(), nullptr);
}

std::string TGS::NextAutoColor() { return AutoColor(autoColor_++); }

bool TGS::RunLine(int index) {
  TProgramLine& line = program_[static_cast<std::size_t>(index)];
  switch (line.Kind) {
    case TLineKind::Skip: return true;
    case TLineKind::TechTitle: TechTitle = line.Expression; return true;
    // Any expression other than "true" gives 0.
    case TLineKind::DrawK: DrawK = line.Expression == "true" ? 1 : 0; return true;
    case TLineKind::TechName: TechName = line.Expression; return true;
    default: break;
  }
  if (line.OutputLine) {
    std::string entry = "syline=" + line.Target + "::";
    // A line without a colour of its own takes the next automatic colour, in the order the lines
    // run.
    if (!line.HasColor) entry += NextAutoColor() + ",";
    DrawList.push_back(entry + line.Attributes);
  }
  std::string target = line.Target;
  // A call or operation without a target computes into one named after the line, and the
  // line says so from then on.
  auto ensureTarget = [&] {
    if (!target.empty()) return;
    target = "@TT_" + std::to_string(index);
    CompiledLines[static_cast<std::size_t>(index)] = target + ":=" + line.Line;
  };

  if (line.Kind == TLineKind::Call) {
    if (line.TooManyArgs) {
      AppendError(Utf8ToGbk("函数参数多于19个: ") + line.FuncName);
      return false;
    }
    ensureTarget();
    return RunCall(line, target);
  }
  if (line.Kind == TLineKind::Operation) {
    ensureTarget();
    if (Operate(target, line.Left, line.Right, line.Op, line.ArgCaches, &line.TargetCache)) return true;
    const std::string message = Utf8ToGbk("第") + std::to_string(index + 1) +
                                Utf8ToGbk("行发现错误:") +
                                CompiledLines[static_cast<std::size_t>(index)];
    AppendError(message);
    // The message also goes to ShowMessage, together with the object's name and formula file.
    ShowMessage(Name + ":" + FormulaFile + "\r\n" + message);
    return false;
  }
  return RunOperand(line, target);
}

bool TGS::RunCall(TProgramLine& line, std::string& target) {
  if (!line.Handler) return false;
  // A handler registered by another object runs on that object, with that object's caches set.
  TGS& runner = line.HandlerOwner ? *line.HandlerOwner : *this;
  // The handler's lookups go through this line's caches while it runs.
  struct TCallCaches {
    TGS& Runner;
    // Clears both pointers even when the handler throws, so no later lookup uses this line's
    // caches.
    ~TCallCaches() { Runner.callArgs_ = Runner.callTarget_ = nullptr; }
  } caches{runner};
  runner.callArgs_ = line.ArgCaches;
  runner.callTarget_ = &line.TargetCache;
  return line.Handler(runner, target, line.FuncName, line.Args);
}

bool TGS::RunOperand(TProgramLine& line, const std::string& target) {
  double scalar = 0.0;
  const std::string& expression = line.Expression;
  // A line with no target only draws: a name or number that resolves becomes a draw entry, while
  // unresolved text is skipped and the line still succeeds.
  if (target.empty()) {
    if (ResolveScalar(expression, scalar)) {
      std::string entry = "syline=" + expression + "::";
      if (!line.HasColor) entry += NextAutoColor() + ",";
      DrawList.push_back(entry + line.Attributes);
    }
    return true;
  }
  if (const Tbian* source = ResolveSeriesCached(expression, &line.ArgCaches[0])) {
    const int count = source->Count;
    Tbian* result = ResultSeries(target, count, &line.TargetCache);
    if (!result) return false;
    // When the target resolves to the source itself, only its count is set.
    if (result != source) std::copy_n(source->Values.begin(), count, result->Values.begin());
    return true;
  }
  // Records the expression text rather than the resolved number; later lookups parse that text.
  if (ResolveScalarCached(expression, scalar, &line.ArgCaches[0])) AddConstant(target, expression);
  return true;
}

// ---------------------------------------------------------------- resolution

Tbian* TGS::FindSeries(std::string_view name) const {
  // Inputs are searched first, so an input hides a result of the same name.
  const std::string key = AsciiLowerCase(std::string(name));
  if (Tbian* input = inputs_->Find(key)) return input;
  return results_.Find(key);
}

Tbian* TGS::ResolveSeries(std::string_view name) {
  const std::string key = AsciiLowerCase(std::string(name));
  if (Tbian* input = inputs_->Find(key)) return input;
  // Derived names come before results, so their series are recomputed on every lookup rather than
  // read back as stored.
  if (Tbian* derived = DerivedSeries(key)) return derived;
  if (Tbian* result = results_.Find(key)) return result;
  static const std::pair<const char*, const char*> kAliases[] = {
      {"h", "high"}, {"l", "low"}, {"o", "open"}, {"c", "close"}, {"v", "vol"}};
  std::string full = key;
  for (const auto& [alias, longName] : kAliases)
    if (key == alias) full = longName;
  if (full != key)
    if (Tbian* series = FindSeries(full)) return series;
  // h, l and o (or their full names) with no series of their own fall back to the close series.
  if (full == "high" || full == "low" || full == "open") return FindSeries("close");
  return nullptr;
}

Tbian* TGS::DerivedSeries(const std::string& name) {
  enum class TPart { DateToDay, Year, Month, Day, Week, Hour, Minute, FromOpen };  // as kDerivedNames
  const auto found = std::find(std::begin(kDerivedNames), std::end(kDerivedNames), name);
  if (found == std::end(kDerivedNames)) return nullptr;
  const auto part = static_cast<TPart>(found - std::begin(kDerivedNames));
  const bool fromTime = part == TPart::Hour || part == TPart::Minute || part == TPart::FromOpen;
  const Tbian* source = inputs_->Find(fromTime ? "time" : "date");
  // Without a date input (or a time input, for the time parts) there is no derived series.
  if (!source) return nullptr;
  Tbian* result = results_.Find(name);
  if (!result) {
    // At the result limit the derived name simply does not resolve.
    if (results_.Count() >= kMaxResultSeries) return nullptr;
    result = &results_.Add(name, 0);
  }
  result->SetCount(source->Count);
  static const std::int64_t kDayZero = DaysFromCivil(1990, 12, 19);
  for (int i = 0; i < source->Count; ++i) {
    const long long whole = WholeValue(source->Values[static_cast<std::size_t>(i)]);
    // The value is split by 10000 and 100, so a time such as 1435 gives 14 from whole / 100 and 35
    // from whole % 100.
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
        // The second modulo keeps days before 1970 within range: days = -5 gives (-1 + 7) % 7 + 1
        // = 7.
        value = static_cast<double>(((days + 4) % 7 + 7) % 7 + 1);
        break;
      }
      case TPart::Hour: value = static_cast<double>(whole / 100); break;
      case TPart::Minute: value = static_cast<double>(whole % 100); break;
      case TPart::FromOpen:
        // For example, time 1435 gives 35 + 60 * 14 - 570 = 305, and times before 0930 come out
        // negative.
        value = static_cast<double>(whole % 100 + 60 * (whole / 100) - 570);
        break;
    }
    result->Values[static_cast<std::size_t>(i)] = value;
  }
  return result;
}

bool TGS::ResolveScalar(std::string_view text, double& value) {
  const std::string key = AsciiLowerCase(std::string(text));
  // Host values are read at every call and are never cached.
  const THostTables& host = *host_;
  if (key == "capital") {
    value = host.Finance[7] / 100.0;
    return true;
  }
  if (key == "totalcapital") {
    value = host.Finance[1] / 100.0;
    return true;
  }
  // advance and decline come from the host table only when no series of that name exists.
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
    // A series used as a scalar gives its first stored value.
    value = series->Values[0];
    return true;
  }
  std::string constant;
  // Otherwise a constant's text is used, or else the text itself, parsed as a decimal number.
  return ParseDecimalText(FindConstant(key, constant) ? constant : key, value);
}

Tbian* TGS::ResolveSeriesCached(std::string_view name, TNameCache* cache) {
  // Derived names are recomputed at every lookup, so they never use the cache; a null cache also
  // skips it.
  if (!cache || IsDerivedName(name)) return ResolveSeries(name);
  // A stale cache is refreshed from both lists; a cached null, meaning the name was not found, is
  // also kept until one of the lists changes.
  if (cache->InputsVersion != inputs_->Version() || cache->ResultsVersion != results_.Version()) {
    cache->Series = ResolveSeries(name);
    cache->InputsVersion = inputs_->Version();
    cache->ResultsVersion = results_.Version();
  }
  return cache->Series;
}

bool TGS::ResolveScalarCached(std::string_view text, double& value, TNameCache* cache) {
  // Host names bypass the cache because their values change without any change to the lists'
  // versions.
  if (!cache || IsHostName(text)) return ResolveScalar(text, value);
  if (const Tbian* series = ResolveSeriesCached(text, cache)) {
    value = series->Values[0];
    return true;
  }
  std::string constant;
  return ParseDecimalText(FindConstant(text, constant) ? std::string_view(constant) : text, value);
}

Tbian* TGS::ResultSeries(std::string_view name, int count, TNameCache* cache) {
  const std::string key = AsciiLowerCase(std::string(name));
  // An existing series of that name, inputs included, is reused and resized; otherwise a new
  // result is added, up to kMaxResultSeries.
  if (Tbian* series = ResolveSeriesCached(key, cache)) {
    series->SetCount(count);
    return series;
  }
  if (results_.Count() >= kMaxResultSeries) {
    AppendError(Utf8ToGbk("结果序列过多: ") + key);
    return nullptr;
  }
  return &results_.Add(key, count);
}

bool TGS::Operate(const std::string& target, const std::string& a, const std::string& b, TBinaryOp op,
                  TNameCache* caches, TNameCache* targetCache) {
  builtins::TOperand left, right;
  TNameCache* leftCache = caches ? &caches[0] : nullptr;
  TNameCache* rightCache = caches ? &caches[1] : nullptr;
  // Each side becomes a series when its name resolves to one and a scalar otherwise; if a side is
  // neither, the line fails before any result is created.
  for (auto [text, operand, cache] : {std::tuple{&a, &left, leftCache}, std::tuple{&b, &right, rightCache}}) {
    if (const Tbian* series = ResolveSeriesCached(*text, cache))
      operand->Series = series->Data();
    else if (!ResolveScalarCached(*text, operand->Scalar, cache))
      return false;
  }
  // The result always spans BarCount bars, whatever the counts of the operands.
  const int n = BarCount();
  Tbian* result = ResultSeries(target, n, targetCache);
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
        // Division by zero gives 0 rather than infinity or NaN: 5/0 and 0/0 both give 0.
        return y == 0.0 ? 0.0 : Finite(quotient);
      });
      return true;
    // Comparisons give 1.0 or 0.0.
    case TBinaryOp::Greater: apply([](double x, double y) { return x > y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::GreaterEqual: apply([](double x, double y) { return x >= y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::Less: apply([](double x, double y) { return x < y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::LessEqual: apply([](double x, double y) { return x <= y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::Equal: apply([](double x, double y) { return x == y ? 1.0 : 0.0; }); return true;
    case TBinaryOp::And:
      // And and Or are bitwise on the truncated integers, so 3 And 5 gives 1 and 2.7 Or 1 gives 3.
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
  // Entries are appended, never replaced, so FindConstant's first match is the oldest entry of a
  // name; Run clears the list at its start.
  Constants.push_back(name + "=" + text);
}

bool TGS::FindConstant(std::string_view name, std::string& text) const {
  for (const std::string& entry : Constants) {
    const std::size_t equals = entry.find('=');
    // Compares the part before the first '=' without regard to case; the value itself may contain
    // further '=' signs.
    if (equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), name)) {
      text = entry.substr(equals + 1);
      return true;
    }
  }
  return false;
}

void TGS::AppendError(const std::string& text) {
  // Skips text that LastError already ends with, so the same message appended twice in a row
  // appears once.
  if (LastError.size() >= text.size() &&
      LastError.compare(LastError.size() - text.size(), text.size(), text) == 0)
    return;
  LastError += text;
}

// ---------------------------------------------------------------- colours

std::uint32_t TGS::ColorOf(const std::string& text) const {
  std::string constant;
  // A constant's text, when one of that name exists, is passed along for the colour lookup.
  return ColorOfText(text, FindConstant(text, constant) ? &constant : nullptr);
}

TLineStyle TGS::LineStyleOf(const std::string& attributes) const { return LineStyleOfText(attributes); }

// ---------------------------------------------------------------- files

std::string TGS::ExportText(const std::string& lineEnd) {
  // Values computed into lent buffers were lost when the buffers went back, so the table needs a
  // rerun with every result kept in its own storage.
  if (lentInLastRun_) {
    // The same run again, quietly: its messages were given the first time.
    keepTemporaries_ = true;
    const auto onMessage = std::move(OnMessage);
    OnMessage = nullptr;
    Run();
    OnMessage = onMessage;
    keepTemporaries_ = false;
  }
  auto padded = [](const std::string& text, std::size_t width, bool left) {
    // Text wider than the column is not cut; padding "ab" to 6 on the left gives "ab    |".
    const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
    return (left ? text + pad : pad + text) + "|";
  };
  std::string text;
  for (const std::string& line : CompiledLines) text += line + lineEnd;
  std::string header = padded(Utf8ToGbk("序号"), 6, true);
  std::vector<const Tbian*> columns;
  // Columns list the inputs first, then the results, each in list order.
  for (const TSeriesList* list : {static_cast<const TSeriesList*>(inputs_.get()), static_cast<const TSeriesList*>(&results_)})
    for (int k = 0; k < list->Count(); ++k) {
      columns.push_back(&(*list)[k]);
      header += padded(columns.back()->Name, 20, false);
    }
  // The dashed rule is exactly as wide as the header line.
  text += std::string(header.size(), '-') + lineEnd + header + lineEnd;
  const int bars = BarCount();
  char cell[400];  // "%f" of the largest double takes 316 characters
  for (int i = 0; i < bars; ++i) {
    text += padded(std::to_string(i + 1), 6, true);
    for (const Tbian* series : columns) {
      // Each value is printed right-aligned in 20 characters with six decimals.
      std::snprintf(cell, sizeof cell, "%20.6f|", series->Values[static_cast<std::size_t>(i)]);
      text += cell;
    }
    text += lineEnd;
  }
  return text;
}

bool TGS::ExportTable(const std::string& path) {
  // May rerun the program first, through ExportText.
  return WriteFileAtomically(path, ExportText());
}

bool TGS::SaveRawData(const std::string& path) const {
  // Only the inputs are saved, each cut to its Count, together with the source text and the
  // reference value.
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
  // Reset and Clear together drop the program, the results and the inputs; inputs shared with
  // other objects are emptied for them too.
  Reset();
  Clear();
  for (const auto& [name, values] : data.Series)
    SetSeries(name, values.data(), static_cast<int>(values.size()));
  RefValue = data.RefValue;
  // Compiled only when there is source text; an empty source leaves the program reset.
  if (!data.Source.empty()) Compile(data.Source);
  return true;
}
