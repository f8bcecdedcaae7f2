#pragma once
// The password change: the old password, the new one twice.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "views/UBaseDlgEx.h"

class TfrmAccountPwd : public TfrmBaseDlgEx {
 public:
  explicit TfrmAccountPwd(TTerminalContext& context, QWidget* parent = nullptr);

  // Button1: checks the entries, marking the labels of refused ones, then sends the change;
  // closes with OK once the server took it.
  void Button1Click();

 private:
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QPushButton* Button2;
};

void ShowChangePassword(TTerminalContext& context, QWidget* parent = nullptr);
