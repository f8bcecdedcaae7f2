#pragma once
// Translating a form's captions through the resource table: the form's own caption under the
// key "Caption", every named control's caption under the control's name, all in the form's
// scope. Missing entries join the table with the current captions as their texts.
#include <string>

class QWidget;
class TSYSResources;

// The dynamic property that plays the part of a control's tag; a tag of 99 keeps a caption.
inline constexpr const char* kTagProperty = "tag";
inline constexpr int kKeepCaptionTag = 99;

// The scope is the given one, or the form's object name when empty.
void LocalizeForm(TSYSResources& resources, QWidget* form, const std::string& scope = "");
