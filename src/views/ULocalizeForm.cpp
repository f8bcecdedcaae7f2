/*
 * Translates a form's captions through TSYSResources and records the captions a form was built
 * with. ReadCaption and WriteCaption map each kind of control to its caption text, KeepsCaption
 * and FollowsAction pick out controls to leave alone, and LocalizeForm walks the form's children
 * while repaints are frozen. TDesignCaptions uses the same reader and writer, so a form can be
 * reset before another language is applied.
 */
#include "views/ULocalizeForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "core/UGbk.h"
#include "model/USYSResources.h"

namespace {

// Captions are the texts a user reads on labels, buttons, group boxes, menus and actions;
// edit fields and lists hold data, not captions.
// A painted control of ours publishes its caption as a string property named "caption".
constexpr const char* kCaptionProperty = "caption";

bool HasCaptionProperty(const QObject* object) {
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(kCaptionProperty);
  // The property must be a writable QString, so WriteCaption can set what ReadCaption read.
  return index >= 0 && meta->property(index).metaType() == QMetaType::fromType<QString>() && meta->property(index).isWritable();
}

bool ReadCaption(QObject* object, QString& caption) {
  // Buttons are tested first; an object matching no case has no caption and callers skip it.
  if (auto* button = qobject_cast<QAbstractButton*>(object)) caption = button->text();
  else if (auto* label = qobject_cast<QLabel*>(object)) caption = label->text();
  else if (auto* group = qobject_cast<QGroupBox*>(object)) caption = group->title();
  else if (auto* menu = qobject_cast<QMenu*>(object)) caption = menu->title();
  else if (auto* action = qobject_cast<QAction*>(object)) caption = action->text();
  else if (HasCaptionProperty(object)) caption = object->property(kCaptionProperty).toString();
  else return false;
  return true;
}

void WriteCaption(QObject* object, const QString& caption) {
  if (auto* button = qobject_cast<QAbstractButton*>(object)) button->setText(caption);
  else if (auto* label = qobject_cast<QLabel*>(object)) label->setText(caption);
  else if (auto* group = qobject_cast<QGroupBox*>(object)) group->setTitle(caption);
  else if (auto* menu = qobject_cast<QMenu*>(object)) menu->setTitle(caption);
  else if (auto* action = qobject_cast<QAction*>(object)) action->setText(caption);
  else if (HasCaptionProperty(object)) object->setProperty(kCaptionProperty, caption);
}

bool KeepsCaption(const QObject* object) {
  const QVariant tag = object->property(kTagProperty);
  // A tag that is missing or does not convert to 99 leaves the caption translatable.
  return tag.isValid() && tag.toInt() == kKeepCaptionTag;
}

// A tool button showing an action takes its caption from the action.
bool FollowsAction(QObject* object) {
  const auto* button = qobject_cast<QToolButton*>(object);
  // Such a button is skipped so the action keeps driving its text.
  return button && button->defaultAction();
}

// Repainting stays frozen while captions change, and is restored however we leave.
class TUpdatesFrozen {
 public:
  explicit TUpdatesFrozen(QWidget* widget) : widget_(widget), wasEnabled_(widget->updatesEnabled()) {
    widget_->setUpdatesEnabled(false);
  }
  ~TUpdatesFrozen() { widget_->setUpdatesEnabled(wasEnabled_); }
  TUpdatesFrozen(const TUpdatesFrozen&) = delete;
  TUpdatesFrozen& operator=(const TUpdatesFrozen&) = delete;

 private:
  QWidget* widget_;
  bool wasEnabled_;
};

}  // namespace

void LocalizeForm(TSYSResources& resources, QWidget* form, const std::string& scope) {
  if (!form) return;
  // The scope is converted to GBK like every key and text handed to the resource table.
  const std::string formScope = scope.empty() ? QStringToGbk(form->objectName()) : scope;
  TUpdatesFrozen frozen(form);

  if (!KeepsCaption(form)) {
    const std::string caption = resources.GetRes(formScope, "Caption", QStringToGbk(form->windowTitle()));
    form->setWindowTitle(GbkToQString(caption));
  }
  for (QObject* child : form->findChildren<QObject*>()) {
    // findChildren searches recursively, so controls nested in group boxes and tabs are reached;
    // unnamed ones have no key.
    if (child->objectName().isEmpty() || FollowsAction(child) || KeepsCaption(child)) continue;
    QString current;
    // Empty captions and "-", a separator's text, are not translated.
    if (!ReadCaption(child, current) || current.isEmpty() || current == QStringLiteral("-")) continue;
    const std::string text =
        resources.GetRes(formScope, QStringToGbk(child->objectName()), QStringToGbk(current));
    // An empty entry leaves the current caption in place.
    if (!text.empty()) WriteCaption(child, GbkToQString(text));
  }
}

TDesignCaptions::TDesignCaptions(QWidget* form) : form_(form) {
  if (!form) return;
  title_ = form->windowTitle();
  for (QObject* child : form->findChildren<QObject*>()) {
    QString caption;
    if (child->objectName().isEmpty() || !ReadCaption(child, caption)) continue;
    // Every named child of a caption kind is kept, even one with an empty caption.
    captions_.emplace_back(child, caption);
  }
}

void TDesignCaptions::Restore() const {
  if (!form_) return;
  form_->setWindowTitle(title_);
  for (const auto& [object, caption] : captions_) {
    // QPointer turns destroyed controls null, so they are passed over; controls tagged 99 keep
    // what they show now, while the window title is always restored.
    if (object && !KeepsCaption(object)) WriteCaption(object, caption);
  }
}
