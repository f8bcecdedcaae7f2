/*
 * Gathers the five families' handler tables into a list of names and a lookup by name. Both walk
 * the families in the order Families gives. The map is built once, on the first lookup, and
 * emplace keeps the first handler of a repeated name, while the list keeps every entry.
 */
#include "formula/Builtins.h"

#include <iterator>
#include <unordered_map>

#include "formula/BuiltinsSupport.h"

namespace {

// Returns the static array and writes its length to count; the array is built on the first call.
const builtins::THandlerTable* const* Families(std::size_t& count) {
  static const builtins::THandlerTable* const kFamilies[] = {
      &builtins::SmoothingHandlers(), &builtins::WindowHandlers(), &builtins::ArithmeticHandlers(),
      &builtins::ConditionHandlers(), &builtins::ConstantHandlers()};
  count = std::size(kFamilies);
  return kFamilies;
}

}  // namespace

TStringList BuiltinHandlerNames() {
  TStringList names;
  std::size_t count = 0;
  const builtins::THandlerTable* const* families = Families(count);
  for (std::size_t k = 0; k < count; ++k)
    for (const auto& entry : *families[k]) names.push_back(entry.first);
  return names;
}

TFuncHandler BuiltinHandler(const std::string& name) {
  static const std::unordered_map<std::string, TFuncHandler> kHandlers = [] {
    std::unordered_map<std::string, TFuncHandler> handlers;
    std::size_t count = 0;
    const builtins::THandlerTable* const* families = Families(count);
    for (std::size_t k = 0; k < count; ++k)
      for (const auto& [familyName, handler] : *families[k]) handlers.emplace(familyName, handler);
    return handlers;
  }();
  const auto found = kHandlers.find(name);
  return found == kHandlers.end() ? nullptr : found->second;
}
