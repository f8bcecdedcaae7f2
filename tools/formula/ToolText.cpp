/*
 * Holds process-wide encoding settings in file-scope variables that the setters change and every
 * write reads. WriteText sends GBK engine bytes unchanged when raw output is set or the locale's
 * codeset is a GB family, and converts them to UTF-8 otherwise. The locale is queried once and
 * cached. SourceToGbk turns formula text into GBK by the chosen source encoding, or under Auto by
 * checking whether the bytes are valid UTF-8 with non-ASCII characters.
 */
#include "ToolText.h"

#include <langinfo.h>

#include <clocale>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/USafeFile.h"

namespace {

bool rawGbk = false;
bool localeChecked = false;
bool localeIsGbk = false;
TSourceEncoding sourceEncoding = TSourceEncoding::Auto;
constexpr std::uintmax_t kMaxFormulaFileSize = 16u * 1024u * 1024u;

// A terminal set up for GBK or GB18030 takes the engine's bytes as they are.
bool LocaleIsGbk() {
  if (!localeChecked) {
    localeChecked = true;
    // Adopts the environment's locale so nl_langinfo reports its codeset; this runs once, guarded
    // by localeChecked.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = UpperCase(nl_langinfo(CODESET));
    localeIsGbk = codeset == "GBK" || codeset == "GB18030" || codeset == "GB2312" || codeset == "CP936";
  }
  return localeIsGbk;
}

bool IsUtf8WithNonAscii(const std::string& bytes) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the number of continuation bytes; an invalid lead byte gives -1.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Lead bytes 0xC0 and 0xC1 are rejected, and so is a sequence cut off at the end: "\xE4\xB8"
    // gives extra 2 at i 0, and 0 + 2 >= 2.
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + static_cast<std::size_t>(extra) >= bytes.size())
      return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    nonAscii = nonAscii || extra > 0;
    i += static_cast<std::size_t>(extra) + 1;
  }
  // Pure ASCII returns false and is taken as GBK, which leaves those bytes the same.
  return nonAscii;
}

}  // namespace

void SetRawGbkOutput(bool raw) { rawGbk = raw; }

void WriteText(std::FILE* stream, const std::string& gbk) {
  const std::string bytes = rawGbk || LocaleIsGbk() ? gbk : GbkToUtf8(gbk);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

void WriteLine(std::FILE* stream, const std::string& gbk) {
  WriteText(stream, gbk);
  std::fputc('\n', stream);
}

void SetSourceEncoding(TSourceEncoding encoding) { sourceEncoding = encoding; }

std::string SourceToGbk(const std::string& bytes) {
  const bool utf8 = sourceEncoding == TSourceEncoding::Utf8 ||
                    (sourceEncoding == TSourceEncoding::Auto && IsUtf8WithNonAscii(bytes));
  return utf8 ? Utf8ToGbk(bytes) : bytes;
}

bool ReadFormulaFile(const std::string& path, std::string& gbk) {
  std::string bytes;
  if (ReadFileBounded(path, kMaxFormulaFileSize, bytes) != TFileRead::Ok) return false;
  gbk = SourceToGbk(bytes);
  return true;
}
