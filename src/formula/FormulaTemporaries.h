#pragma once
// Which temporaries of a compiled program may share buffers while it runs. The compiler's
// hidden temporaries are read only by later lines of the same run, so once the last of those
// lines has run their buffer can serve another temporary. Working through a few buffers
// instead of one per temporary keeps a run's values in the cache.
#include <string>
#include <vector>

#include "formula/FormulaProgram.h"
#include "formula/bian.h"

struct TSharedTemporary {
  std::string Name;
  int DefinedAt = -1;  // the first line that computes it
  int LastUsedAt = -1;  // the last line that computes or reads it
};

struct TTemporaryPlan {
  std::vector<TSharedTemporary> Temporaries;
  // Per line: the temporary it computes (-1: none that shares), and those whose buffers go
  // back to the pool once it has run.
  std::vector<int> Computes;
  std::vector<std::vector<int>> FreedAfter;
};

// A temporary shares, from the first line that computes it to the last that computes or reads
// it, when the compiler named it, no line reads it before it is computed, it is not drawn, and
// only built-ins that do not draw read it: whatever is read after the run (output lines,
// drawing calls, text lines) keeps its own storage. `self` is the formula object the plan is
// for; lines run by another object's handler neither share nor let what they read share.
TTemporaryPlan PlanSharedTemporaries(const std::vector<TProgramLine>& lines, const TGS* self);

// A buffer of kSeriesCapacity values from this thread's pool (its values are whatever the last
// borrower left), and its return.
double* TakePooledBuffer();
void ReturnPooledBuffer(double* buffer);
