#pragma once
// The body most small dialogs share: their fields on top, a row of buttons aligned right below.
#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A push button, named so that localization finds it; the default one answers Enter.
QPushButton* NewDialogButton(const QString& name, const QString& text, QWidget* parent, bool isDefault = false);

// Lays out `form` as `fields` above the buttons, which sit at the right edge in the given order.
void LayOutFieldsAndButtons(QWidget* form, QLayout* fields, std::initializer_list<QPushButton*> buttons);

// Row number - 1 of a form's field grid: the caption "Label<number>" beside the edit, which is
// named "Edit<number>" and at least minWidth wide. Returns the caption.
QLabel* AddNumberedField(QGridLayout* grid, int number, const QString& caption, QLineEdit* edit, int minWidth);
