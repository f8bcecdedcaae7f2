#include "formula/Builtins.h"

#include <unordered_map>

#include "formula/BuiltinsSupport.h"

TFuncHandler BuiltinHandler(const std::string& name) {
  static const std::unordered_map<std::string, TFuncHandler> kHandlers = [] {
    std::unordered_map<std::string, TFuncHandler> handlers;
    for (const auto* family :
         {&builtins::SmoothingHandlers(), &builtins::WindowHandlers(),
          &builtins::ArithmeticHandlers(), &builtins::ConditionHandlers(),
          &builtins::ConstantHandlers()})
      for (const auto& [familyName, handler] : *family) handlers.emplace(familyName, handler);
    return handlers;
  }();
  const auto found = kHandlers.find(name);
  return found == kHandlers.end() ? nullptr : found->second;
}
