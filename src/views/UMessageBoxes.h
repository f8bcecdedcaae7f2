#pragma once
// Message boxes and the "open an address" helper of the user interface.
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
