#pragma once
// 8-bit texts in tests: the GBK bytes of a UTF-8 literal, as they travel in records and sit in
// formula sources.
#include <string>

#include "core/UGbk.h"

namespace testsupport {

inline std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

}  // namespace testsupport
