#pragma once
// Message boxes and the "open an address" helper of the user interface.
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

// Stands in for the boxes while it lives (tests): every box is handed to the hook instead of
// being shown, and a question takes the hook's answer. The hook before it returns at the end.
enum class TMessageKind { Info, Question };
using TMessageBoxHook = std::function<bool(TMessageKind kind, const std::string& text)>;
class TMessageBoxScope {
 public:
  explicit TMessageBoxScope(TMessageBoxHook hook);
  ~TMessageBoxScope();
  TMessageBoxScope(const TMessageBoxScope&) = delete;
  TMessageBoxScope& operator=(const TMessageBoxScope&) = delete;

 private:
  TMessageBoxHook previous_;
};
