/*
 * Tests LocalizeForm against a small hand-built dialog. Captions are looked up in the resource
 * section named after the form, or in a given scope, and the scope and control names match
 * regardless of case. Entries are added for captions the table lacks. Tagged, unnamed, empty,
 * edit, separator and action-driven controls are left alone. The form's updates flag ends as it
 * was before the call.
 */
#include "views/ULocalizeForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "model/USYSResources.h"

namespace {

// Creates a child of parent, which then owns it, and gives it a name and caption; group boxes take
// the caption as their title because they have no setText.
template <class T>
T* Named(QWidget* parent, const char* name, const QString& caption = {}) {
  auto* object = new T(parent);
  object->setObjectName(name);
  if constexpr (std::is_same_v<T, QGroupBox>) object->setTitle(caption);
  else object->setText(caption);
  return object;
}

// A dialog named TfrmSmall holding one control for each case LocalizeForm treats differently; the
// raw pointers stay valid as long as the dialog member, which owns the controls.
struct SmallDialog {
  SmallDialog() {
    dialog.setObjectName("TfrmSmall");
    dialog.setWindowTitle("Small");
    auto* layout = new QVBoxLayout(&dialog);
    group = Named<QGroupBox>(&dialog, "grpLogin", "Login");
    layout->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    nameLabel = Named<QLabel>(group, "lblName", "Name");  // nested: still the form's
    inner->addWidget(nameLabel);
    edit = Named<QLineEdit>(group, "edtName", "typed");
    okButton = Named<QPushButton>(&dialog, "btnOk", "OK");
    kept = Named<QPushButton>(&dialog, "btnKept", "Kept");
    // Tagged to keep its caption, so a resource entry must not replace it.
    kept->setProperty(kTagProperty, kKeepCaptionTag);
    unnamed = Named<QLabel>(&dialog, "", "Unnamed");
    empty = Named<QLabel>(&dialog, "lblEmpty", "");
    // A "-" caption, as a menu separator has, which is left untouched.
    separator = new QAction("-", &dialog);
    separator->setObjectName("mnuSeparator");
    action = new QAction("Refresh", &dialog);
    action->setObjectName("actRefresh");
    toolButton = Named<QToolButton>(&dialog, "tbRefresh");
    // The tool button takes its text from the action, so it is localized only through the action.
    toolButton->setDefaultAction(action);
  }

  QDialog dialog;
  QGroupBox* group;
  QLabel* nameLabel;
  QLineEdit* edit;
  QPushButton* okButton;
  QPushButton* kept;
  QLabel* unnamed;
  QLabel* empty;
  QAction* separator;
  QAction* action;
  QToolButton* toolButton;
};

TEST(LocalizeForm, CaptionsComeFromTheFormsScope) {
  TSYSResources resources;
  resources.SetRes("TfrmSmall", "Caption", true, Utf8ToGbk("小窗口"));
  resources.SetRes("TfrmSmall", "lblName", true, Utf8ToGbk("名称"));
  // The form scope and control name are spelled in other cases, and they still match.
  resources.SetRes("tfrmsmall", "BTNOK", true, Utf8ToGbk("确定"));
  resources.SetRes("TfrmSmall", "btnKept", true, "Replaced");
  resources.SetRes("TfrmSmall", "mnuSeparator", true, "Replaced");
  resources.SetRes("TfrmSmall", "tbRefresh", true, "Replaced");
  // An edit's text is user input, not a caption, so it is not replaced.
  resources.SetRes("TfrmSmall", "edtName", true, "Replaced");
  resources.SetRes("TfrmSmall", "grpLogin", true, "");  // an empty text keeps the caption
  SmallDialog small;

  LocalizeForm(resources, &small.dialog);
  EXPECT_EQ(small.dialog.windowTitle(), QString::fromUtf8("小窗口"));
  EXPECT_EQ(small.nameLabel->text(), QString::fromUtf8("名称"));
  EXPECT_EQ(small.okButton->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(small.group->title(), "Login");
  EXPECT_EQ(small.kept->text(), "Kept");
  EXPECT_EQ(small.separator->text(), "-");
  EXPECT_EQ(small.edit->text(), "typed");
  EXPECT_EQ(small.action->text(), "Refresh");  // the action itself has no entry yet
  EXPECT_EQ(small.toolButton->text(), "Refresh");
  // Updates were on before the call and are on after it.
  EXPECT_TRUE(small.dialog.updatesEnabled());
}

TEST(LocalizeForm, MissingEntriesAreAddedWithTheCurrentCaptions) {
  TSYSResources resources;
  // The table may already hold entries, so only its growth is counted.
  const int before = resources.Count();
  SmallDialog small;
  small.dialog.setWindowTitle(QString::fromUtf8("登录"));

  // The explicit scope names the section in place of the form's object name.
  LocalizeForm(resources, &small.dialog, "Scope");
  // Added captions are stored as GBK, as the Utf8ToGbk of the window title shows.
  EXPECT_EQ(resources.GetRes("Scope", "Caption", "?"), Utf8ToGbk("登录"));
  EXPECT_EQ(resources.GetRes("Scope", "grpLogin", "?"), "Login");
  EXPECT_EQ(resources.GetRes("Scope", "lblName", "?"), "Name");
  EXPECT_EQ(resources.GetRes("Scope", "btnOk", "?"), "OK");
  EXPECT_EQ(resources.GetRes("Scope", "actRefresh", "?"), "Refresh");
  // Caption, group, label, button and action: nothing for the kept, unnamed, empty,
  // separator, edit and action-driven controls.
  EXPECT_EQ(resources.Count(), before + 5);
}

TEST(LocalizeForm, AFormTaggedToKeepItsCaptionStillLocalizesItsControls) {
  TSYSResources resources;
  resources.SetRes("TfrmSmall", "Caption", true, "Other");
  resources.SetRes("TfrmSmall", "btnOk", true, "Fine");
  SmallDialog small;
  // The keep tag is on the form itself: its title stays, while its controls are still localized.
  small.dialog.setProperty(kTagProperty, kKeepCaptionTag);
  // Updates are off going in, to show the call restores the previous state rather than simply
  // enabling updates.
  small.dialog.setUpdatesEnabled(false);
  LocalizeForm(resources, &small.dialog);
  EXPECT_EQ(small.dialog.windowTitle(), "Small");
  EXPECT_EQ(small.okButton->text(), "Fine");
  EXPECT_FALSE(small.dialog.updatesEnabled());  // restored as it was
  // A null form is accepted; the test only needs the call to return.
  LocalizeForm(resources, nullptr);
}

}  // namespace
