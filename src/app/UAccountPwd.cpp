/*
 * A modal dialog for changing the customer's own password. It has three masked edits: the old
 * password, the new one, and the new one again. Button1Click checks the old entry against the
 * credential stored on the customer and checks that the two new entries match. It then asks the
 * trading component to make the change, and closes with OK only when that succeeds.
 * ShowChangePassword builds the dialog on the stack and runs it.
 */
#include "app/UAccountPwd.h"

#include <QGridLayout>

#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "views/UDialogInput.h"
#include "views/UDialogLayout.h"
#include "views/UMessageBoxes.h"

namespace {

// The account kind of a customer's own password.
constexpr std::uint8_t kCustomerPasswordKind = 0;

}  // namespace

TfrmAccountPwd::TfrmAccountPwd(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmAccountPwd"), parent) {
  setWindowTitle(QStringLiteral("设置密码"));
  auto* grid = new QGridLayout;
  // A small table lets one loop create the three masked edits and their numbered labels. The
  // labels are kept so that Button1Click can mark the rows it refuses.
  const struct {
    QLabel** Label;
    QLineEdit** Edit;
    int Number;
    const char* Caption;
  } rows[] = {{&Label1, &Edit1, 1, "旧密码："}, {&Label2, &Edit2, 2, "新密码："}, {&Label3, &Edit3, 3, "确认密码："}};
  for (const auto& row : rows) {
    *row.Edit = new QLineEdit(this);
    (*row.Edit)->setEchoMode(QLineEdit::Password);
    (*row.Edit)->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    *row.Label = AddNumberedField(grid, row.Number, QString::fromUtf8(row.Caption), *row.Edit, 180);
  }
  Button1 = NewDialogButton(QStringLiteral("Button1"), QStringLiteral("确定"), this, true);
  Button2 = NewDialogButton(QStringLiteral("Button2"), QStringLiteral("取消"), this);
  connect(Button1, &QPushButton::clicked, this, &TfrmAccountPwd::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  LayOutFieldsAndButtons(this, grid, {Button1, Button2});
  FormCreate();
}

void TfrmAccountPwd::Button1Click() {
  // Marks left from a previous attempt are cleared first, so only the current refusals show.
  for (QLabel* label : {Label1, Label2, Label3}) MarkField(label, false);
  TCustomerItem* customer = Customer();
  // The entry is turned into its credential form before it is compared, without regard to case,
  // with the stored password. A missing customer counts as a wrong old password.
  if (!customer || !SameText(PasswordCredential(QStringToGbk(Edit1->text())), customer->password)) {
    MarkField(Label1, true);
    return;
  }
  const std::string password = Trim(QStringToGbk(Edit2->text()));
  // Both new entries are trimmed before they are compared, so "abc " and "abc" match. An entry
  // that is empty after trimming marks both new-password rows.
  if (password.empty() || password != Trim(QStringToGbk(Edit3->text()))) {
    MarkField(Label2, true);
    MarkField(Label3, true);
    return;
  }
  std::string error;
  // The customer's id is copied: the request's wait may run a push that replaces the record.
  const std::string custId = customer->CustId;
  // A missing trading component and a refused change take the same path: the error text is shown
  // and the dialog stays open.
  if (!Trading() || !Trading()->ChangePassword(custId, kCustomerPasswordKind, PasswordCredential(password), error)) {
    ShowInfo(this, error);
    return;
  }
  ShowInfo(this, Res("ChangePasswordSucc", "修改密码成功。"));
  accept();
}

void ShowChangePassword(TTerminalContext& context, QWidget* parent) {
  TfrmAccountPwd frm(context, parent);
  frm.exec();
}
