#include "views/UDialogLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* NewDialogButton(const QString& name, const QString& text, QWidget* parent, bool isDefault) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setDefault(isDefault);
  return button;
}

void LayOutFieldsAndButtons(QWidget* form, QLayout* fields, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  auto* layout = new QVBoxLayout(form);
  layout->addLayout(fields);
  layout->addLayout(row);
}
