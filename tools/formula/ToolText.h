#pragma once
// Text at the edges of vorant-formula: the engine works in 8-bit GBK bytes; the terminal gets
// the locale's encoding (UTF-8 here) unless raw GBK bytes are asked for, and formula files may
// come in either encoding.
#include <cstdio>
#include <string>

enum class TSourceEncoding { Auto, Utf8, Gbk };

// Output as raw GBK bytes (--gbk) rather than in the locale's encoding.
void SetRawGbkOutput(bool raw);
// Writes engine bytes and a line end to the stream, in the output encoding.
void WriteLine(std::FILE* stream, const std::string& gbk);
void WriteText(std::FILE* stream, const std::string& gbk);

// Formula text as the engine reads it: UTF-8 becomes GBK. Auto takes text that is valid UTF-8
// with non-ASCII characters for UTF-8, anything else for GBK.
void SetSourceEncoding(TSourceEncoding encoding);
std::string SourceToGbk(const std::string& bytes);
// Reads a formula file in the source encoding; false when it cannot be read.
bool ReadFormulaFile(const std::string& path, std::string& gbk);
