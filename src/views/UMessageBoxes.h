#pragma once
// Message boxes and the "open an address" helper of the user interface. Every box and every
// browser start goes through replaceable hooks, so tests and screenshot programs record them
// instead of blocking on a modal box or starting a browser.
#include <functional>
#include <string>

class QWidget;

// Information box captioned "信息" with an OK button; text is 8-bit (GBK) bytes.
void ShowInfo(QWidget* owner, const std::string& text);
// Question box captioned "询问" with Yes and No; true for Yes.
bool AskYesNo(QWidget* owner, const std::string& text);
// Opens an address in the desktop's browser; "http://" is put in front unless it contains "http".
void OpenURL(const std::string& address);
// The address OpenURL opens, or "" for an empty one.
std::string NormalizeURL(const std::string& address);

// What ShowInfo, AskYesNo and OpenURL do; an empty hook does what the desktop does.
struct TMessageBoxHooks {
  std::function<void(QWidget* owner, const std::string& text)> Info;
  std::function<bool(QWidget* owner, const std::string& text)> Ask;
  // Receives the normalized address.
  std::function<void(const std::string& url)> Open;
};

// The hooks in force; replaced for the lifetime of a TScopedMessageBoxHooks.
const TMessageBoxHooks& MessageBoxHooks();

class TScopedMessageBoxHooks {
 public:
  explicit TScopedMessageBoxHooks(TMessageBoxHooks hooks);
  ~TScopedMessageBoxHooks();
  TScopedMessageBoxHooks(const TScopedMessageBoxHooks&) = delete;
  TScopedMessageBoxHooks& operator=(const TScopedMessageBoxHooks&) = delete;

 private:
  TMessageBoxHooks previous_;
};

// The boxes alone, by kind, while it lives (tests): every box is handed to the hook instead of
// being shown, and a question takes the hook's answer. The hooks before it return at the end.
enum class TMessageKind { Info, Question };
using TMessageBoxHook = std::function<bool(TMessageKind kind, const std::string& text)>;
class TMessageBoxScope {
 public:
  explicit TMessageBoxScope(TMessageBoxHook hook);
  ~TMessageBoxScope();
  TMessageBoxScope(const TMessageBoxScope&) = delete;
  TMessageBoxScope& operator=(const TMessageBoxScope&) = delete;

 private:
  TMessageBoxHooks previous_;
};
