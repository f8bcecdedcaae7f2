#pragma once
// The formula object: the data series of one chart pane, a compiled indicator program, the
// series that running it produces and the list of things the pane draws. The compiler part
// lives in the base class; this adds the series store, the data feed, the evaluator, the
// name resolution used by the built-ins and the painter, and the raw-data and table files.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaColors.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaLine.h"
#include "formula/FormulaProgram.h"
#include "formula/FormulaTemporaries.h"
#include "formula/bian.h"

// Tables the chart supplies for stock-market functions; this system's chart leaves them zero.
struct THostTables {
  std::array<float, 65> DynaInfo{};  // indexed 1 … 64
  std::array<float, 65> Finance{};   // 1 total capital, 7 circulating capital, in hundredths
  // Index amount, advancing count, declining count, and the index's close, high, low, open
  // and volume.
  std::array<float, 8> Breadth{};
};

class TGS : public TFormulaCompiler {
 public:
  // Without a parent the object owns its inputs; with one it shares the parent's inputs
  // and host tables.
  explicit TGS(TGS* parent = nullptr);
  ~TGS() override;

  // ---- Data feed ("date", "time", "open", "high", "low", "close").
  // Creates an input series with the values, or appends them to the input or result series
  // of that name; a series never grows beyond kMaxBarCount values.
  void SetSeries(const std::string& name, const double* values, int count);
  // Appends a value (new bar, or an empty series) or replaces the last one (a tick).
  void AddValue(const std::string& name, bool newBar, double value);
  // Count of the first input series; every run computes over this many bars.
  int BarCount() const;

  // ---- Program control (Compile, CompileFile, SourceText: see the base class).
  // Runs the program over all bars: -1 without compiled lines or bars, else the index of the
  // line where the run stopped, or the number of lines when it reached the end. The compiled
  // lines are taken apart at the first run and again only when they or the function table
  // change; names are looked up again only when a series list changed.
  int Run() override;
  // The line where the last run stopped short of the end, -1 when it ran through (or did not
  // run). A stop may leave no message: a call the function table cannot serve stops silently.
  int StopLine() const { return stopLine_; }
  // Discards the program, its results, drawing list, constants and names.
  void Reset() override;
  // Frees the input series (a child empties its parent's list) and the results; the program
  // stays.
  void Clear();

  // The raw-data file: the source text with the input series and the reference value.
  bool SaveRawData(const std::string& path) const;
  // Replaces program and inputs from a raw-data file and compiles; a file that is not in the
  // format (bad magic, truncated or oversized fields, names over 2000 bytes) changes nothing.
  bool LoadRawData(const std::string& path);
  // The compiled lines and a table of every input and result series, bar by bar. When the
  // last run let temporaries share buffers, the program runs once more with each in its own.
  std::string ExportText(const std::string& lineEnd = "\r\n");
  bool ExportTable(const std::string& path);

  // ---- Name resolution (built-ins and painter).
  // Input series, then result series, of the lower-cased name.
  Tbian* FindSeries(std::string_view name) const;
  // FindSeries with the short aliases (h, l, o, c, v), close standing in for a missing high,
  // low or open, and the series derived from "date" and "time" (datetoday, year, month,
  // day, week, hour, minute, fromopen), recomputed at every request.
  Tbian* ResolveSeries(std::string_view name);
  // A host-table name, the first value of a series, a constant's text or the text itself as
  // a decimal number ("-", "." and digits only).
  bool ResolveScalar(std::string_view text, double& value);
  // The series that receives a result: an existing one of that name (any resolvable one,
  // inputs included) with its count set, or a new zero-filled result. Null, with a message
  // in LastError, when the object already holds kMaxResultSeries results.
  Tbian* ResultSeries(std::string_view name, int count, TNameCache* cache = nullptr);
  // ResolveSeries and ResolveScalar through a line's cache of the name (null: no cache).
  Tbian* ResolveSeriesCached(std::string_view name, TNameCache* cache);
  bool ResolveScalarCached(std::string_view text, double& value, TNameCache* cache);
  // The caches of the call being run, for argument k and for the target; null when none.
  TNameCache* ArgumentCache(int k) const { return callArgs_ ? &callArgs_[k] : nullptr; }
  TNameCache* TargetCache() const { return callTarget_; }
  // target := a op b over all bars; false when an operand resolves neither way.
  bool Operate(const std::string& target, const std::string& a, const std::string& b, TBinaryOp op,
               TNameCache* caches = nullptr, TNameCache* targetCache = nullptr);

  // ---- Constants ("name=text") and errors.
  void AddConstant(const std::string& name, const std::string& text);
  // The text of the first constant of that name (any case); false when there is none.
  bool FindConstant(std::string_view name, std::string& text) const;
  // Appends a failure text to LastError, unless LastError already ends with it (a pane that
  // fails on every quote must not grow it without bound).
  void AppendError(const std::string& text);

  // ---- Colours and line styles (formula/FormulaColors), with this program's constants.
  // $00BBGGRR of a colour name, a COLORbbggrr text or a constant made by RGB; white otherwise.
  std::uint32_t ColorOf(const std::string& text) const;
  // Pen style, width, colour and stick flag of an attribute text ("colorred,linethick2").
  TLineStyle LineStyleOf(const std::string& attributes) const;

  // A hidden temporary that, from the second run on, computes into a buffer it shares with
  // others: after a run its series holds nothing worth reading (ExportText runs again).
  bool SharesBuffer(std::string_view name) const;

  const TSeriesList& Inputs() const { return *inputs_; }
  const TSeriesList& Results() const { return results_; }
  THostTables& HostTables() { return *host_; }

  // Largest number of result series one object holds (each is 160 KB).
  static constexpr int kMaxResultSeries = 512;

  TStringList Constants;  // "name=text"
  TStringList DrawList;   // entries for the painter: kind "=" arguments ["::" attributes]
  std::string TechName, TechTitle;
  int DrawK = -1;  // -1 not set by the program, else whether price bars are drawn
  double RefValue = kEmptyValue;
  const bool SharedInputs;
  // Title parts handed over by the chart (only the main pane gets them).
  std::string Name, Symbol, PeriodName;

 private:
  // Computes a derived date or time series into a result of that name; null when the name
  // is not derived or its source is missing.
  Tbian* DerivedSeries(const std::string& name);
  // Takes the compiled lines apart unless they are as last taken apart.
  void PrepareProgram();
  // Runs one compiled line; false stops the run there.
  bool RunLine(int index);
  bool RunCall(TProgramLine& line, std::string& target);
  bool RunOperand(TProgramLine& line, const std::string& target);
  // Lends temporary t a pooled buffer for the lines that use it, and takes it back.
  void LendBuffer(int t, bool writesEveryBar);
  void TakeBackBuffer(int t);
  void TakeBackAllBuffers();
  std::string NextAutoColor();

  std::shared_ptr<TSeriesList> inputs_;
  std::shared_ptr<THostTables> host_;
  TSeriesList results_;
  int autoColor_ = 0;
  int stopLine_ = -1;
  // The compiled lines taken apart, what they were taken apart from (lines and function
  // table version), and the caches of the call being run.
  std::vector<TProgramLine> program_;
  TStringList programSource_;
  unsigned programFunctions_ = 0;
  TNameCache* callArgs_ = nullptr;
  TNameCache* callTarget_ = nullptr;
  // Temporaries that share buffers (planned with the lines), their series (by name, through
  // a cache) and those that hold a pooled buffer in this run.
  TTemporaryPlan temporaries_;
  std::vector<TNameCache> temporarySeries_;
  std::vector<Tbian*> borrowers_;
  bool keepTemporaries_ = false;  // every series in its own storage (for export)
  bool lentInLastRun_ = false;
};
