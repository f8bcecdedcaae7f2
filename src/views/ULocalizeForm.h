#pragma once
// Translating a form's captions through the resource table: the form's own caption under the
// key "Caption", every named control's caption under the control's name, all in the form's
// scope. Missing entries join the table with the current captions as their texts.
#include <QPointer>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class TSYSResources;

// The dynamic property that plays the part of a control's tag; a tag of 99 keeps a caption.
inline constexpr const char* kTagProperty = "tag";
inline constexpr int kKeepCaptionTag = 99;

// The scope is the given one, or the form's object name when empty.
void LocalizeForm(TSYSResources& resources, QWidget* form, const std::string& scope = "");

// The captions a form was built with. A language table lacking a caption takes the current
// one, so a form switched to another language restores these first and does not keep the
// texts of the language before.
class TDesignCaptions {
 public:
  explicit TDesignCaptions(QWidget* form);
  void Restore() const;

 private:
  QPointer<QWidget> form_;
  QString title_;
  std::vector<std::pair<QPointer<QObject>, QString>> captions_;
};
