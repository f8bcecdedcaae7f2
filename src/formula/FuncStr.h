#pragma once
// Indicator definitions: the library of named formula programs with their adjustable
// parameters, their text form (what the editors show and the compiler consumes), the XML
// library file "Chart.ind", the chart template "chartind.dat" and formula files "*.WFC".
//
// Text is 8-bit (GBK) throughout and is never converted: "Chart.ind" declares utf-8 but holds
// the program's bytes, and is read back byte for byte.
#include <string>
#include <string_view>
#include <vector>

#include "core/ToolsUtils.h"
#include "core/UCollectionEx.h"

// An item stored in the indicator library: its published properties in declaration order
// (the order of the XML elements) and the collections it owns.
class TIndItem : public TCollectionItemEx {
 public:
  virtual const std::vector<std::string_view>& PropertyOrder() const = 0;
  // The owned collection published under that name, or null.
  virtual TCollectionEx* OwnedCollection(std::string_view /*name*/) { return nullptr; }
  const TCollectionEx* OwnedCollection(std::string_view name) const {
    return const_cast<TIndItem*>(this)->OwnedCollection(name);
  }
};

// One adjustable parameter of an indicator; all values are text.
class TIndPara : public TIndItem {
 public:
  std::string SName;
  std::string STitle;
  std::string VRangeS;
  std::string VRangeE;
  std::string Value;
  std::string VDefault;
  std::string Remark;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
  const std::vector<std::string_view>& PropertyOrder() const override;

  // "N:=INPUT(lowest,highest,default,value);"
  std::string ToInputLine() const;
  // Name and title from before the first ":=", the four values from inside the parentheses.
  void FromInputLine(const std::string& line);
};

class TIndParas : public TCollectionOf<TIndPara> {
 public:
  // The first parameter of that name (ASCII case-insensitive), or null.
  TIndPara* FindParam(std::string_view name) const;
};

// An output-series description: kept and stored, used by no computation.
class TIndSerie : public TIndItem {
 public:
  std::string SName;
  std::string STitle;
  std::string SProgram;
  std::string Remark;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
  const std::vector<std::string_view>& PropertyOrder() const override;
};

class TIndSeries : public TCollectionOf<TIndSerie> {};

// One indicator definition.
class TIndicator : public TIndItem {
 public:
  std::string GroupName;  // display group, e.g. "常用指标" (GBK)
  std::string SName;      // key in the library
  std::string STitle;
  bool MainWin = false;   // drawn over the price window
  std::string SProgram;   // program lines (CR LF), without header and INPUT lines
  std::string Remark;     // description lines, each beginning with "*"
  TIndParas Parameters;
  TIndSeries Serieses;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
  const std::vector<std::string_view>& PropertyOrder() const override;
  TCollectionEx* OwnedCollection(std::string_view name) override;
  // Copies the published fields, then both collections item by item.
  void AssignTo(TPersistent& destination) const override;

  // Header lines (name, title, group, window), INPUT lines, program and remark.
  std::string ToFullText() const;
  // Name and title lines, INPUT lines and program: what the compiler is given.
  std::string ToProgramText() const;
  // Replaces the program, remark, parameters and series from a text form; header lines set
  // name, title, group and window (over the price window unless TECHWIN says 1).
  void FromText(const std::string& text);
};

// The indicator library.
class TIndicators : public TCollectionOf<TIndicator> {
 public:
  // The path last loaded or saved through LoadLibrary/SaveLibrary.
  std::string LibraryFile;
  // Why the last LoadLibrary/SaveLibrary failed.
  std::string LastError;

  // Index of the first indicator of that name (ASCII case-insensitive), or -1.
  int IndexOf(std::string_view name) const;
  TIndicator* FindIndicator(std::string_view name) const;
  // Appends a definition named `name` filled from a text form (a TECHNAME line overrides it).
  TIndicator* AddIndicator(const std::string& name, const std::string& text);

  // Reads "Chart.ind"; an empty path means LibraryFile, a non-empty one is stored there. A
  // missing file changes nothing and is no error; a file that is not a library leaves the
  // collection unchanged, sets LastError and gives false.
  bool LoadLibrary(const std::string& path = {});
  // Writes the whole library, replacing the file (empty path: LibraryFile).
  bool SaveLibrary(const std::string& path = {});
  // The XML document of the library, and the library from one (the collection is unchanged
  // when the document is not a library).
  std::string ToXml() const;
  bool FromXml(const std::string& document);
};

// The chart template "chartind.dat": one indicator name per line. Reading gives the names in
// file order, or "MA" alone when the file is missing or has no names.
TStringList LoadChartTemplate(const std::string& path);
bool SaveChartTemplate(const std::string& path, const TStringList& names);

// Formula files "*.WFC": plain formula text.
bool LoadFormulaFile(const std::string& path, std::string& text);
bool SaveFormulaFile(const std::string& path, const std::string& text);
