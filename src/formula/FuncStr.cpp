/*
 * Reads and writes the indicator library and its text forms. TIndicator::FromText sorts editor
 * text line by line into header fields, parameters, remark and program, and ToFullText and
 * ToProgramText build it again. The library file is XML written by WriteItem and WriteCollection,
 * driven by each class's PropertyOrder and field table. ReadItem and ReadCollection read it back
 * into a separate collection, which replaces the library only when the whole document parses.
 * Files are read through a size-bounded reader and written by atomic replacement.
 */
#include "formula/FuncStr.h"

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <filesystem>

#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "formula/FormulaText.h"

namespace {

// Largest indicator file read (library, template, formula); real ones hold kilobytes.
constexpr std::uintmax_t kMaxIndicatorFileSize = 16u * 1024u * 1024u;

// Any result other than Ok, whatever its cause, counts as a failed read.
bool ReadSmallFile(const std::string& path, std::string& bytes) {
  return ReadFileBounded(path, kMaxIndicatorFileSize, bytes) == TFileRead::Ok;
}

// The value of a header line: the text after the first ":=" up to the next ";", trimmed;
// empty without either.
std::string HeaderValue(const std::string& line) {
  // For "TECHNAME:= MACD ;" the value is "MACD"; for "TECHNAME:=MACD" there is no ';' after the
  // ":=", so the value is empty.
  const std::size_t assign = line.find(":=");
  if (assign == std::string::npos) return {};
  const std::string rest = line.substr(assign + 2);
  const std::size_t end = rest.find(';');
  if (end == std::string::npos) return {};
  return Trim(rest.substr(0, end));
}

std::string HeaderLine(const char* name, const std::string& value) {
  // HeaderLine("TECHWIN", "0") gives "TECHWIN:=0;", which HeaderValue reads back as "0".
  return std::string(name) + ":=" + value + ";";
}

// ---- XML. The document is built and parsed as Latin-1 text, one character per byte, so the
// 8-bit values go in and come out unchanged whatever the declaration says.

QString BytesToXmlText(std::string_view bytes) {
  // fromLatin1 maps each byte 0x00 to 0xFF to the code point of the same value, so XmlTextToBytes
  // recovers the bytes exactly.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters above 0xFF can only come from character references; they become GBK bytes.
std::string XmlTextToBytes(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c <= 0xFF) {
      bytes += static_cast<char>(c);
    } else {
      // A high surrogate with a unit after it is converted together with that unit as one code
      // point; any other character is converted alone.
      const qsizetype length = QChar::isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
      bytes += QStringToGbk(text.mid(i, length).toString());
      // Steps over the low surrogate consumed with the pair.
      i += length - 1;
    }
  }
  return bytes;
}

constexpr const char* kRootElement = "StyleSheets";
constexpr const char* kLibraryElement = "ChartIndicators";

void WriteItem(QXmlStreamWriter& writer, const TIndItem& item);

void WriteCollection(QXmlStreamWriter& writer, const TCollectionEx& collection) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + name + ")" at -O2.
  std::string label = "(";
  label += collection.ClassName();
  label += ')';
  // The parenthesized class name goes out as character data ahead of the item elements;
  // ReadCollection moves only from start element to start element, so it passes over this text.
  writer.writeCharacters(BytesToXmlText(label));
  for (int i = 0; i < collection.Count(); ++i) {
    WriteItem(writer, static_cast<const TIndItem&>(*collection.Items(i)));
  }
}

// One element per published property in declaration order: strings when not empty (line
// breaks as LF), Booleans always, owned collections with their items.
void WriteItem(QXmlStreamWriter& writer, const TIndItem& item) {
  writer.writeStartElement(BytesToXmlText(item.ClassName()));
  const TFieldTable& table = *item.FieldTable();
  for (std::string_view name : item.PropertyOrder()) {
    const TFieldInfo* field = table.Find(name);
    const QString elementName = BytesToXmlText(name);
    // The ordinal is written as True when nonzero and False otherwise, and is written even when
    // false, unlike empty strings.
    if (field->Kind == TFieldKind::Enumeration) {
      writer.writeTextElement(elementName, field->GetOrd(item) != 0 ? "True" : "False");
    } else if (field->IsText()) {
      const std::string value = GetFieldText(*field, item);
      if (value.empty()) continue;
      // CR LF is replaced first and then a lone CR, both by LF: "a\r\nb\rc" becomes "a\nb\nc".
      // ReadItem turns every LF back into CR LF.
      const std::string text = ReplaceAllText(ReplaceAllText(value, "\r\n", "\n", false), "\r", "\n", false);
      writer.writeTextElement(elementName, BytesToXmlText(text));
    } else if (const TCollectionEx* collection = item.OwnedCollection(name)) {
      writer.writeStartElement(elementName);
      WriteCollection(writer, *collection);
      writer.writeEndElement();
    }
  }
  writer.writeEndElement();
}

void ReadItem(QXmlStreamReader& reader, TIndItem& item);

// One item per child element, whatever its name.
void ReadCollection(QXmlStreamReader& reader, TCollectionEx& collection) {
  while (reader.readNextStartElement()) {
    // Each child element adds an item before it is filled, so an element with no known properties
    // still leaves an item with empty fields; FromXml later drops such parameters and series by
    // their empty SName.
    ReadItem(reader, static_cast<TIndItem&>(*collection.Add()));
  }
}

// Properties from the child elements of the same name; others are skipped.
void ReadItem(QXmlStreamReader& reader, TIndItem& item) {
  const TFieldTable& table = *item.FieldTable();
  while (reader.readNextStartElement()) {
    const std::string name = XmlTextToBytes(reader.name());
    const TFieldInfo* field = table.Find(name);
    // An element fills a field only when its name equals that field's Name byte for byte; any
    // other element is skipped with its contents.
    if (!field || field->Name != name) {
      reader.skipCurrentElement();
    } else if (field->Kind == TFieldKind::Enumeration) {
      // Only "True" or "False", in any case and with surrounding space ignored, change the value;
      // any other text leaves the field as it was.
      const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
      if (text.compare("True", Qt::CaseInsensitive) == 0) field->SetOrd(item, 1);
      if (text.compare("False", Qt::CaseInsensitive) == 0) field->SetOrd(item, 0);
    } else if (field->IsText()) {
      const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
      // The characters are turned back into bytes first, then every LF becomes CR LF, which
      // reverses the conversion in WriteItem.
      SetFieldText(*field, item, ReplaceAllText(XmlTextToBytes(text), "\n", "\r\n", false));
    } else if (TCollectionEx* collection = item.OwnedCollection(name)) {
      ReadCollection(reader, *collection);
    } else {
      reader.skipCurrentElement();
    }
  }
}

// Drops the entries without a name, as a library load does.
template <class Collection>
void DropUnnamed(Collection& collection) {
  // The loop walks backwards, so deleting item i leaves the indices still to be visited unchanged.
  for (int i = collection.Count() - 1; i >= 0; --i) {
    if (collection.Items(i)->SName.empty()) collection.Delete(i);
  }
}

}  // namespace

// ---- TIndPara

const TFieldTable& TIndPara::ClassFields() {
  // A function-local static, built on the first call and shared by every TIndPara. Every name in
  // PropertyOrder must be found here, because WriteItem uses the lookup result without a null
  // check.
  static const TFieldTable table{
      Field<&TIndPara::SName>("SName"),       Field<&TIndPara::STitle>("STitle"),
      Field<&TIndPara::VRangeS>("VRangeS"),   Field<&TIndPara::VRangeE>("VRangeE"),
      Field<&TIndPara::Value>("Value"),       Field<&TIndPara::VDefault>("VDefault"),
      Field<&TIndPara::Remark>("Remark"),
  };
  return table;
}

const std::vector<std::string_view>& TIndPara::PropertyOrder() const {
  static const std::vector<std::string_view> order{"SName", "STitle",   "VRangeS", "VRangeE",
                                                   "Value", "VDefault", "Remark"};
  return order;
}

std::string TIndPara::ToInputLine() const {
  // With SName "N", range "1" to "100", default "12" and value "20", the result is
  // "N:=INPUT(1,100,12,20);". The default comes before the current value.
  return SName + ":=INPUT(" + VRangeS + "," + VRangeE + "," + VDefault + "," + Value + ");";
}

void TIndPara::FromInputLine(const std::string& line) {
  const std::size_t assign = line.find(":=");
  // Without ":=" the name is empty, and the whole line is searched for the parenthesized values.
  SName = assign == std::string::npos ? std::string() : Trim(line.substr(0, assign));
  STitle = SName;
  const std::string rest = Trim(assign == std::string::npos ? line : line.substr(assign + 2));
  const std::size_t open = rest.find('(');
  std::string inner;
  if (open != std::string::npos) {
    const std::size_t close = rest.find(')', open + 1);
    // With no ')', npos is passed as the length, so the inner text runs to the end of the line.
    inner = rest.substr(open + 1, close == std::string::npos ? close : close - open - 1);
  }
  std::string* const values[] = {&VRangeS, &VRangeE, &VDefault, &Value};
  std::size_t start = 0;
  for (std::string* value : values) {
    // For "N:=INPUT(1,100,12);" the inner text is "1,100,12", giving VRangeS "1", VRangeE "100"
    // and VDefault "12". Taking "12" moves start to 9, past the size of 8, so Value is cleared.
    if (start > inner.size()) {
      value->clear();
      continue;
    }
    std::size_t end = inner.find(',', start);
    if (end == std::string::npos) end = inner.size();
    *value = Trim(inner.substr(start, end - start));
    start = end + 1;
  }
}

TIndPara* TIndParas::FindParam(std::string_view name) const {
  for (TIndPara& parameter : *this) {
    // Linear scan in which the first match wins, so a later parameter with the same name is never
    // returned.
    if (SameText(parameter.SName, name)) return &parameter;
  }
  return nullptr;
}

// ---- TIndSerie

const TFieldTable& TIndSerie::ClassFields() {
  static const TFieldTable table{
      Field<&TIndSerie::SName>("SName"),
      Field<&TIndSerie::STitle>("STitle"),
      Field<&TIndSerie::SProgram>("SProgram"),
      Field<&TIndSerie::Remark>("Remark"),
  };
  return table;
}

const std::vector<std::string_view>& TIndSerie::PropertyOrder() const {
  static const std::vector<std::string_view> order{"SName", "STitle", "SProgram", "Remark"};
  return order;
}

// ---- TIndicator

const TFieldTable& TIndicator::ClassFields() {
  static const TFieldTable table{
      Field<&TIndicator::GroupName>("GroupName"), Field<&TIndicator::SName>("SName"),
      Field<&TIndicator::STitle>("STitle"),       Field<&TIndicator::MainWin>("MainWin"),
      Field<&TIndicator::SProgram>("SProgram"),   Field<&TIndicator::Remark>("Remark"),
      Field<&TIndicator::Parameters>("Parameters"), Field<&TIndicator::Serieses>("Serieses"),
  };
  return table;
}

const std::vector<std::string_view>& TIndicator::PropertyOrder() const {
  static const std::vector<std::string_view> order{"GroupName", "SName",  "STitle",
                                                   "MainWin",   "SProgram", "Remark",
                                                   "Parameters", "Serieses"};
  return order;
}

TCollectionEx* TIndicator::OwnedCollection(std::string_view name) {
  // These names must equal the PropertyOrder entries exactly, because WriteItem and ReadItem pass
  // the element name straight through here.
  if (name == "Parameters") return &Parameters;
  if (name == "Serieses") return &Serieses;
  return nullptr;
}

void TIndicator::AssignTo(TPersistent& destination) const {
  // The base class copies the published fields; the two collections are copied only when the
  // destination is also a TIndicator.
  TIndItem::AssignTo(destination);
  if (auto* indicator = dynamic_cast<TIndicator*>(&destination)) {
    indicator->Parameters.Assign(Parameters);
    indicator->Serieses.Assign(Serieses);
  }
}

std::string TIndicator::ToProgramText() const {
  // Unlike ToFullText, this leaves out the group and window lines and the remark.
  std::string text = HeaderLine("TECHNAME", SName) + "\r\n" + HeaderLine("TECHTITLE", STitle) + "\r\n";
  for (const TIndPara& parameter : Parameters) text += parameter.ToInputLine() + "\r\n";
  return text + SProgram + "\r\n";
}

std::string TIndicator::ToFullText() const {
  // MainWin true is written as TECHWIN 0, which FromText reads back as the price window; FromText
  // treats an unparsable value the same way, because StrToIntDef falls back to 0.
  std::string text = HeaderLine("TECHNAME", SName) + "\r\n" + HeaderLine("TECHTITLE", STitle) +
                     "\r\n" + HeaderLine("TECHGROUP", GroupName) + "\r\n" +
                     HeaderLine("TECHWIN", MainWin ? "0" : "1") + "\r\n";
  for (const TIndPara& parameter : Parameters) text += parameter.ToInputLine() + "\r\n";
  return text + SProgram + "\r\n" + Remark + "\r\n";
}

void TIndicator::FromText(const std::string& text) {
  // The collections, remark and program are cleared, so they come only from the text. GroupName,
  // SName and STitle are not cleared and keep their values unless a header line sets them.
  Parameters.Clear();
  Serieses.Clear();
  Remark.clear();
  SProgram.clear();
  // A text without a TECHWIN line describes an indicator over the price window.
  MainWin = true;
  for (const std::string& rawLine : SplitTextLines(text)) {
    const std::string line = Trim(rawLine);
    if (line.empty()) continue;
    const auto contains = [&line](const char* word) { return line.find(word) != std::string::npos; };
    // Each keyword is matched as a substring anywhere in the trimmed line, in this order. So any
    // line containing TECHNAME becomes the name header, and any other line containing INPUT
    // becomes a parameter.
    if (contains("TECHGROUP")) {
      GroupName = HeaderValue(line);
    } else if (contains("TECHNAME")) {
      SName = HeaderValue(line);
    } else if (contains("TECHTITLE")) {
      STitle = HeaderValue(line);
    } else if (contains("TECHWIN")) {
      MainWin = StrToIntDef(HeaderValue(line), 0) == 0;
    } else if (line[0] == '*') {
      Remark += line + "\r\n";
    } else if (!contains("INPUT")) {
      SProgram += line + "\r\n";
    } else {
      Parameters.Add()->FromInputLine(line);
    }
  }
}

// ---- TIndicators

int TIndicators::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Items(i)->SName, name)) return i;
  }
  return -1;
}

TIndicator* TIndicators::FindIndicator(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : Items(index);
}

TIndicator* TIndicators::AddIndicator(const std::string& name, const std::string& text) {
  TIndicator* indicator = Add();
  indicator->SName = name;
  indicator->FromText(text);
  return indicator;
}

std::string TIndicators::ToXml() const {
  // The writer appends to this string after the declaration, so the document is built in memory;
  // XmlTextToBytes then turns each character back into its byte.
  QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  QXmlStreamWriter writer(&document);
  writer.setAutoFormatting(true);
  writer.writeStartElement(kRootElement);
  writer.writeStartElement(kLibraryElement);
  for (const TIndicator& indicator : *this) WriteItem(writer, indicator);
  writer.writeEndElement();
  writer.writeEndElement();
  writer.writeEndDocument();
  return XmlTextToBytes(document);
}

bool TIndicators::FromXml(const std::string& document) {
  std::string_view bytes = document;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  QXmlStreamReader reader(BytesToXmlText(bytes));
  // The document is parsed into a separate collection, so the library itself is touched only after
  // the whole document has been read without error.
  TIndicators loaded;
  bool found = false;
  // The root element is entered rather than skipped, other elements are skipped with their
  // contents, and the first ChartIndicators element found is read. Any later one is only checked
  // for well-formedness.
  while (!found && reader.readNextStartElement()) {
    if (reader.name() == QLatin1String(kLibraryElement)) {
      ReadCollection(reader, loaded);
      found = true;
    } else if (reader.name() != QLatin1String(kRootElement)) {
      reader.skipCurrentElement();
    }
  }
  // The rest of the document must be well-formed as well.
  while (found && !reader.atEnd()) reader.readNext();
  if (reader.hasError() || !found) {
    LastError = reader.hasError()
                    ? "XML error at line " + std::to_string(reader.lineNumber()) + ": " +
                          reader.errorString().toStdString()
                    : std::string("no ") + kLibraryElement + " element";
    return false;
  }
  for (TIndicator& indicator : loaded) {
    DropUnnamed(indicator.Parameters);
    DropUnnamed(indicator.Serieses);
  }
  Assign(loaded);
  return true;
}

bool TIndicators::LoadLibrary(const std::string& path) {
  if (!path.empty()) LibraryFile = path;
  LastError.clear();
  std::error_code error;
  // When the existence check fails with an error it also returns false, so that case returns true
  // just like a missing file.
  if (!std::filesystem::exists(std::filesystem::path(LibraryFile), error)) return true;
  std::string document;
  if (!ReadSmallFile(LibraryFile, document)) {
    LastError = "cannot read " + LibraryFile;
    return false;
  }
  if (!FromXml(document)) {
    // The file name is put in front of the reason FromXml stored.
    LastError = LibraryFile + ": " + LastError;
    return false;
  }
  return true;
}

bool TIndicators::SaveLibrary(const std::string& path) {
  if (!path.empty()) LibraryFile = path;
  LastError.clear();
  if (WriteFileAtomically(LibraryFile, ToXml())) return true;
  LastError = "cannot write " + LibraryFile;
  return false;
}

// ---- Files

TStringList LoadChartTemplate(const std::string& path) {
  std::string text;
  TStringList names;
  if (ReadSmallFile(path, text)) {
    for (const std::string& line : SplitTextLines(text)) {
      // Lines are trimmed, and blank lines are dropped; duplicate names are kept in file order.
      if (!Trim(line).empty()) names.push_back(Trim(line));
    }
  }
  // The fallback also covers a file that could not be read at all.
  if (names.empty()) names.push_back("MA");
  return names;
}

bool SaveChartTemplate(const std::string& path, const TStringList& names) {
  // JoinTextLines ends every name with CR LF, which SplitTextLines reads back without an empty
  // last line.
  return WriteFileAtomically(path, JoinTextLines(names));
}

bool LoadFormulaFile(const std::string& path, std::string& text) { return ReadSmallFile(path, text); }

bool SaveFormulaFile(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, text);
}
