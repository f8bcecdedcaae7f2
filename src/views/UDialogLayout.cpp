/*
 * Builds the shared body of small dialogs: named buttons, numbered field rows and the
 * fields-over-buttons layout.
 */
#include "views/UDialogLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/UBaseDlgEx.h"

QPushButton* NewDialogButton(const QString& name, const QString& text, QWidget* parent, bool isDefault) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setDefault(isDefault);
  return button;
}

void LayOutFieldsAndButtons(QWidget* form, QLayout* fields, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  // The leading stretch pushes the buttons to the right edge.
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  // Constructing the layout with form installs it on form; Qt does so only when form has no layout
  // yet.
  auto* layout = new QVBoxLayout(form);
  layout->addLayout(fields);
  layout->addLayout(row);
}

QLabel* AddNumberedField(QGridLayout* grid, int number, const QString& caption, QLineEdit* edit, int minWidth) {
  // The caption takes the edit's parent, so the edit needs one already; number 1 lands in grid row
  // 0.
  QLabel* label = NewCaption(QStringLiteral("Label%1").arg(number), caption, edit->parentWidget());
  edit->setObjectName(QStringLiteral("Edit%1").arg(number));
  edit->setMinimumWidth(minWidth);
  grid->addWidget(label, number - 1, 0);
  grid->addWidget(edit, number - 1, 1);
  return label;
}
