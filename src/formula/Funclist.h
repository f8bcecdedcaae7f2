#pragma once
// The table of names a formula may call: every built-in function with its handler, and the
// reserved names (input series, header words) that may be used as operands but not called.
#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ToolsUtils.h"
#include "formula/FormulaText.h"

class TGS;

// Call arguments, lower case, exactly as written in the compiled line.
using TFuncArgs = std::array<std::string, 20>;
// A built-in: formula object, target name (may be rewritten), function name, arguments.
using TFuncHandler = bool (*)(TGS& owner, std::string& target, const std::string& funcName,
                              const TFuncArgs& args);

class TFunclist {
 public:
  // Slots for handlers; names beyond kMaxNames are ignored.
  static constexpr int kSlotCount = 400;
  static constexpr int kMaxNames = 396;

  // Messages that are shown to the user ("函数表已存在:" + name), as 8-bit text.
  std::function<void(const std::string& message)> OnMessage;

  // Lower-cases the name; a name already present is reported and left unchanged.
  void Register(const std::string& name, void* data, TFuncHandler handler, TGS* owner);
  // (handler, owner) of the name, any case; {nullptr, nullptr} when unknown or empty.
  // A reserved name gives a null handler.
  std::pair<TFuncHandler, TGS*> Lookup(const std::string& name) const;
  // Index of the lower-cased name, or -1.
  int IndexOf(const std::string& name) const;
  // All names, in registration order.
  void GetNames(TStringList& names) const;
  int Count() const { return static_cast<int>(Names.size()); }
  void Clear();
  // Changes with every Register and Clear.
  unsigned Version() const { return version_; }

 private:
  struct TSlot {
    TFuncHandler Handler = nullptr;
    TGS* Owner = nullptr;
  };
  TStringList Names;
  std::vector<void*> Data;
  std::vector<TSlot> Slots;
  std::unordered_map<std::string, int> indexOf_;
  unsigned version_ = 0;
};

// The built-ins in registration order (the formula editor lists them in this order): every
// name with whether it has a handler. Reserved names have none.
struct TBuiltinName {
  const char* Name;
  bool HasHandler;
};
const std::vector<TBuiltinName>& BuiltinRegistrationList();

// Registers every built-in of the list in order; names with a handler get handlerOf(name)
// (lower case), reserved names none.
void RegisterBuiltinNames(TFunclist& table,
                          const std::function<TFuncHandler(const std::string& name)>& handlerOf,
                          TGS* owner);

// Registers every built-in name for translating only: names with a handler get one that
// refuses to run (the compiler only asks whether a handler exists).
void RegisterCompileOnlyBuiltins(TFunclist& table);
