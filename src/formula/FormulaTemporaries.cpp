#include "formula/FormulaTemporaries.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "formula/Builtins.h"

namespace {

bool Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "@_<line>_<count>" or "l_<line>_<count>", lower-cased as the evaluator reads them.
bool CompilerTemporaryName(std::string_view name) {
  if (name.size() < 5 || (name[0] != '@' && name[0] != 'l') || name[1] != '_') return false;
  const std::string_view rest = name.substr(2);
  const std::size_t cut = rest.find('_');
  return cut != std::string_view::npos && Digits(rest.substr(0, cut)) && Digits(rest.substr(cut + 1));
}

// The names a line reads while it runs.
std::vector<std::string_view> ReadNames(const TProgramLine& line) {
  switch (line.Kind) {
    case TLineKind::Call:
      return {line.Args.begin(), line.Args.begin() + line.ArgCount};
    case TLineKind::Operation: return {line.Left, line.Right};
    case TLineKind::Operand: return {line.Expression};
    default: return {};
  }
}

// A line whose reads must outlive the run, or that a handler of another object runs.
bool ReadsOutlastTheRun(const TProgramLine& line, const TGS* self) {
  if (line.Kind == TLineKind::Operand) return line.Target.empty();  // drawn as a level line
  if (line.Kind != TLineKind::Call) return false;
  if (line.Target.empty() || (line.HandlerOwner && line.HandlerOwner != self)) return true;
  return line.Handler != BuiltinHandler(line.FuncName) || DrawsForThePainter(line.Handler);
}

// Buffers lent to temporaries, one pool per thread: a thread's runs only nest, and a nested run
// takes other buffers. The most recently returned buffer goes out first, as it is the one
// most likely still in the cache.
struct TBufferPool {
  std::vector<std::unique_ptr<TSeriesValues>> Buffers;
  std::vector<double*> Free;
};

TBufferPool& ThreadPool() {
  thread_local TBufferPool pool;
  return pool;
}

}  // namespace

double* TakePooledBuffer() {
  TBufferPool& pool = ThreadPool();
  if (pool.Free.empty()) {
    pool.Buffers.push_back(std::make_unique<TSeriesValues>());
    pool.Free.push_back(pool.Buffers.back()->data());
  }
  double* buffer = pool.Free.back();
  pool.Free.pop_back();
  return buffer;
}

void ReturnPooledBuffer(double* buffer) { ThreadPool().Free.push_back(buffer); }

TTemporaryPlan PlanSharedTemporaries(const std::vector<TProgramLine>& lines, const TGS* self) {
  struct TUse {
    int FirstDefinition = -1, LastDefinition = -1, FirstRead = -1, LastRead = -1;
    bool Kept = false;
  };
  std::unordered_map<std::string_view, TUse> uses;
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i < count; ++i) {
    const TProgramLine& line = lines[static_cast<std::size_t>(i)];
    const bool outlasts = ReadsOutlastTheRun(line, self);
    for (std::string_view name : ReadNames(line)) {
      if (!CompilerTemporaryName(name)) continue;
      TUse& use = uses[name];
      if (use.FirstRead < 0) use.FirstRead = i;
      use.LastRead = i;
      use.Kept = use.Kept || outlasts;
    }
    const bool computes = line.Kind == TLineKind::Call || line.Kind == TLineKind::Operation ||
                          line.Kind == TLineKind::Operand;
    if (!computes || line.Target.empty() || !CompilerTemporaryName(line.Target)) continue;
    TUse& use = uses[line.Target];
    if (use.FirstDefinition < 0) use.FirstDefinition = i;
    use.LastDefinition = i;
    use.Kept = use.Kept || line.OutputLine ||
               (line.Kind == TLineKind::Call && line.HandlerOwner && line.HandlerOwner != self);
  }

  TTemporaryPlan plan;
  plan.Computes.assign(lines.size(), -1);
  plan.FreedAfter.resize(lines.size());
  for (int i = 0; i < count; ++i) {
    const std::string& target = lines[static_cast<std::size_t>(i)].Target;
    const auto found = uses.find(target);
    if (found == uses.end()) continue;
    const TUse& use = found->second;
    if (use.Kept || use.FirstDefinition != i || (use.FirstRead >= 0 && use.FirstRead <= i)) continue;
    const int index = static_cast<int>(plan.Temporaries.size());
    const int last = std::max(use.LastRead, use.LastDefinition);
    plan.Temporaries.push_back({target, i, last});
    plan.Computes[static_cast<std::size_t>(i)] = index;
    plan.FreedAfter[static_cast<std::size_t>(last)].push_back(index);
  }
  return plan;
}
