#pragma once
// The built-in functions of the formula language, looked up by name when a formula object
// fills its function table.
#include <string>

#include "formula/Funclist.h"

// Handler of a built-in (lower-case name), or null for a reserved or unknown name.
TFuncHandler BuiltinHandler(const std::string& name);
