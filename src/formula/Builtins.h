#pragma once
// The built-in functions of the formula language, looked up by name when a formula object
// fills its function table.
#include <string>

#include "formula/Funclist.h"

// Handler of a built-in (lower-case name), or null for a reserved or unknown name.
TFuncHandler BuiltinHandler(const std::string& name);
// Every name of the handler tables (the Builtins*.cpp families), in table order. They must be
// exactly the names the function table registers with a handler (Funclist.cpp); a test ties
// the two lists.
TStringList BuiltinHandlerNames();
// True for the handler of the drawing functions, whose arguments the painter reads after the run.
bool DrawsForThePainter(TFuncHandler handler);
