/*
 * Runs the registration of a practice account. The dialog reads seven GBK fields,
 * FirstRefusedField checks them, the prepare callback sets up a server connection, and the trading
 * component registers the customer. On success the returned customer id fills both result fields
 * and the dialog closes. ShowRegistration reads that id after exec returns, so an empty id means
 * nothing was registered. TRegistrationLink installs this flow as the login dialog's registration
 * handler for as long as it lives.
 */
#include "app/UCustRegister.h"

#include <QGridLayout>

#include "app/UAppDM.h"
#include "app/ULoginX.h"
#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "views/UBusyCursor.h"
#include "views/UDialogInput.h"
#include "views/UDialogLayout.h"
#include "views/UMessageBoxes.h"

namespace {

// The account kind of a practice account.
constexpr std::int32_t kPracticeAccount = 0;

}  // namespace

// Example: "a %s b %s" with the one argument "x" gives "a x b %s", because a "%s" with no argument
// left stays as it is; surplus arguments are ignored.
std::string FormatResText(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

TRegistrationField FirstRefusedField(const TRegistrationInput& input) {
  using F = TRegistrationField;
  // Fields are checked in the enum's order, not the form's, so Area comes before IDCard. Tel and
  // Mobile must both be phone numbers, while Email only needs to be non-empty.
  if (Trim(input.Name).empty()) return F::Name;
  if (Trim(input.Area).empty()) return F::Area;
  if (!IsIDCardNumber(Trim(input.IDCard))) return F::IDCard;
  if (Trim(input.Email).empty()) return F::Email;
  if (Trim(input.Address).empty()) return F::Address;
  if (!IsPhoneNumber(Trim(input.Tel))) return F::Tel;
  if (!IsPhoneNumber(Trim(input.Mobile))) return F::Mobile;
  return F::None;
}

TfrmCustRegister::TfrmCustRegister(TTerminalContext& context, TClientTrading& trading, TPrepareRegistration prepare,
                                   QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmCustRegister"), parent),
      trading_(trading),
      prepare_(std::move(prepare)) {
  setWindowTitle(QStringLiteral("Customer Register"));
  auto* grid = new QGridLayout;
  const struct {
    QLabel** Label;
    QLineEdit** Edit;
    int Number;
    const char* Caption;
    int MaxLength;  // 0: read-only result
  } rows[] = {
      {&Label1, &Edit1, 1, "名称:", 15},     {&Label2, &Edit2, 2, "身份证号:", 18}, {&Label3, &Edit3, 3, "地区:", 20},
      {&Label4, &Edit4, 4, "电话:", 20},     {&Label5, &Edit5, 5, "手机：", 20},    {&Label6, &Edit6, 6, "E-mail:", 30},
      {&Label7, &Edit7, 7, "地址:", 100},    {nullptr, &Edit8, 8, "帐号ID", 0},     {nullptr, &Edit9, 9, "密码", 0},
  };
  // Rows with a length limit take typed input. The two without one (account id and password) are
  // read-only results and keep no label.
  for (const auto& row : rows) {
    if (row.MaxLength > 0) {
      *row.Edit = new QLineEdit(this);
      (*row.Edit)->setMaxLength(row.MaxLength);
    } else {
      *row.Edit = NewReadOnlyEdit(QString(), this);
      (*row.Edit)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    QLabel* label = AddNumberedField(grid, row.Number, QString::fromUtf8(row.Caption), *row.Edit, 240);
    if (row.Label) *row.Label = label;
  }
  AdvGlowButton1 = NewDialogButton(QStringLiteral("AdvGlowButton1"), QStringLiteral("提交"), this, true);
  AdvGlowButton2 = NewDialogButton(QStringLiteral("AdvGlowButton2"), QStringLiteral("关闭"), this);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmCustRegister::SubmitClick);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &QDialog::accept);
  LayOutFieldsAndButtons(this, grid, {AdvGlowButton1, AdvGlowButton2});
  FormCreate();
}

TRegistrationInput TfrmCustRegister::Input() const {
  // The braces follow TRegistrationInput's member order (Name, IDCard, Area, Tel, Mobile, Email,
  // Address), which matches Edit1 to Edit7; reordering the struct would swap fields without any
  // error.
  return {QStringToGbk(Edit1->text()), QStringToGbk(Edit2->text()), QStringToGbk(Edit3->text()),
          QStringToGbk(Edit4->text()), QStringToGbk(Edit5->text()), QStringToGbk(Edit6->text()),
          QStringToGbk(Edit7->text())};
}

// None has no label. SubmitClick calls this and EditOf only for a refused field, so the null
// result is never used.
QLabel* TfrmCustRegister::LabelOf(TRegistrationField field) const {
  using F = TRegistrationField;
  switch (field) {
    case F::Name: return Label1;
    case F::IDCard: return Label2;
    case F::Area: return Label3;
    case F::Tel: return Label4;
    case F::Mobile: return Label5;
    case F::Email: return Label6;
    case F::Address: return Label7;
    case F::None: break;
  }
  return nullptr;
}

QLineEdit* TfrmCustRegister::EditOf(TRegistrationField field) const {
  using F = TRegistrationField;
  switch (field) {
    case F::Name: return Edit1;
    case F::IDCard: return Edit2;
    case F::Area: return Edit3;
    case F::Tel: return Edit4;
    case F::Mobile: return Edit5;
    case F::Email: return Edit6;
    case F::Address: return Edit7;
    case F::None: break;
  }
  return nullptr;
}

void TfrmCustRegister::SubmitClick() {
  // Clearing every mark first leaves only the field refused now marked.
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7}) MarkField(label, false);
  const TRegistrationInput input = Input();
  const TRegistrationField refused = FirstRefusedField(input);
  if (refused != TRegistrationField::None) {
    MarkField(LabelOf(refused), true);
    EditOf(refused)->setFocus();
    return;
  }
  std::string error;
  bool prepared = false;
  {
    TBusyCursor busy;
    // An empty prepare callback counts as success. The busy cursor is scoped so that it ends
    // before any message box.
    prepared = !prepare_ || prepare_(error);
  }
  if (!prepared) {
    ShowInfo(this, error);
    return;
  }
  TCustomerItem customer;
  // Only the name is stored trimmed; the other fields go as typed.
  customer.FirstName = Trim(input.Name);
  customer.itype = kPracticeAccount;
  customer.IDCard = input.IDCard;
  customer.Area = input.Area;
  customer.Address = input.Address;
  customer.Tel = input.Tel;
  customer.Mobile = input.Mobile;
  customer.Email = input.Email;
  bool registered = false;
  {
    TBusyCursor busy;
    // The trading component is activated before the registration call.
    trading_.SetActive(true);
    registered = trading_.RegisterCustomer(customer, error);
  }
  // A reported success without a customer id counts as a failure. The message shown is the
  // resource text, not the error string.
  if (!registered || customer.CustId.empty()) {
    ShowInfo(this, Res("RegistCustFailed", "注册账户失败,请稍后再试."));
    return;
  }
  Edit8->setText(GbkToQString(customer.CustId));
  // The password field shows the account id, which is the new account's first password.
  Edit9->setText(GbkToQString(customer.CustId));
  ShowInfo(this, FormatResText(Res("RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s"),
                               {customer.CustId, customer.CustId}));
  AdvGlowButton1->setEnabled(false);
  // Closing with the id still in Edit8 lets ShowRegistration read it after exec.
  accept();
}

std::string TfrmCustRegister::AccountNo() const { return QStringToGbk(Edit8->text()); }

bool ShowRegistration(TTerminalContext& context, TClientTrading& trading, const TPrepareRegistration& prepare,
                      std::string& accountNo, QWidget* parent) {
  TfrmCustRegister frm(context, trading, prepare, parent);
  frm.exec();
  accountNo = frm.AccountNo();
  // The close button also accepts, but Edit8 is then empty and the result is false.
  return !accountNo.empty();
}

TRegistrationLink::TRegistrationLink(TAppDM& dm) {
  // The handler keeps a reference to dm, so the data module must outlive this object; each call
  // dereferences dm.Trading.
  TfrmLoginX::RegistrationDialog() = [&dm](QWidget* owner, std::string& newCustId) {
    return ShowRegistration(
        dm.Context(), *dm.Trading, [&dm](std::string& error) { return dm.PrepareRegistration(error); }, newCustId,
        owner);
  };
}

// Clearing the slot stops the login dialog from calling a handler that refers to a destroyed data
// module.
TRegistrationLink::~TRegistrationLink() { TfrmLoginX::RegistrationDialog() = nullptr; }
