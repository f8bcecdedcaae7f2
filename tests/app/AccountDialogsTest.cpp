// The account windows: their rules as the user meets them, against the dealer where the server
// has a say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include "AppTestDealer.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UAbout.h"
#include "app/UAppDM.h"
#include "app/ULoginX.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountPwd.h"
#include "app/UAccountRpt.h"
#include "app/UBroadcastDlg.h"
#include "app/UCustFundInOut.h"
#include "app/UCustRegister.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/USYSParams.h"
#include "model/USoftDistribution.h"
#include "model/UQuoteRecord.h"
#include "views/UDialogInput.h"
#include "views/UMessageBoxes.h"

using apptest::kPractice;
using apptest::kPracticePassword;
using testsupport::WaitUntil;

namespace {

// A missing child records a test failure that names it, and null is returned.
template <class T>
T* Child(QWidget& form, const char* name) {
  T* child = form.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Sets the text at once instead of typing it key by key.
void Type(QWidget& form, const char* edit, const QString& text) { Child<QLineEdit>(form, edit)->setText(text); }

void Click(QWidget& form, const char* button) { Child<QPushButton>(form, button)->click(); }

// Returns one entry per label, in the order given, true where FieldMarked reports that label as
// marked.
std::vector<bool> Marks(QWidget& form, std::initializer_list<const char*> labels) {
  std::vector<bool> marks;
  for (const char* label : labels) marks.push_back(FieldMarked(Child<QLabel>(form, label)));
  return marks;
}

// Message boxes answered at once, their texts kept as UTF-8.
struct TBoxes {
  std::vector<std::string> Texts;
  // Texts is declared before Scope, so it exists before Scope's callback can run and outlives it
  // on destruction. While the scope lives, each message box is answered true at once, and its GBK
  // text is stored as UTF-8 so tests can compare it with UTF-8 literals.
  TMessageBoxScope Scope{[this](TMessageKind, const std::string& text) {
    Texts.push_back(GbkToUtf8(text));
    return true;
  }};
};

// Each test starts logged in to the dealer; a failed login stops the test and shows the error.
// Being a member, boxes catches every message box the test raises.
class AccountDialogsDealerTest : public ::testing::Test, protected apptest::TDealerSession {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LogIn(error)) << error;
  }
  TBoxes boxes;
};

TEST_F(AccountDialogsDealerTest, PasswordChangeChecksThenSends) {
  const struct {
    const char* Old;
    const char* New;
    const char* Confirm;
    std::vector<bool> Marked;  // Label1..Label3
  } refused[] = {
      {"wrong", "new1", "new1", {true, false, false}},
      {kPracticePassword, "   ", "   ", {false, true, true}},
      {kPracticePassword, "new1", "new2", {false, true, true}},
      {kPracticePassword, "", "", {false, true, true}},
  };
  // One dialog serves all four refused cases, so each check also shows that marks from the
  // previous attempt are cleared.
  TfrmAccountPwd frm(context);
  for (const auto& c : refused) {
    Type(frm, "Edit1", QString::fromLatin1(c.Old));
    Type(frm, "Edit2", QString::fromLatin1(c.New));
    Type(frm, "Edit3", QString::fromLatin1(c.Confirm));
    Click(frm, "Button1");
    EXPECT_EQ(Marks(frm, {"Label1", "Label2", "Label3"}), c.Marked) << c.Old << "/" << c.New;
    EXPECT_NE(frm.result(), QDialog::Accepted);
  }
  // Refusals found on the client raise no message box at all.
  EXPECT_TRUE(boxes.Texts.empty());

  // The old password is compared as typed at login: trimmed and without regard to case.
  Type(frm, "Edit1", QStringLiteral("  DEMO123 "));
  // The new password, with blanks around it, matches its trimmed confirmation, and the stored
  // credential is that of "fresh9".
  Type(frm, "Edit2", QStringLiteral(" fresh9 "));
  Type(frm, "Edit3", QStringLiteral("fresh9"));
  Click(frm, "Button1");
  EXPECT_EQ(Marks(frm, {"Label1", "Label2", "Label3"}), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"修改密码成功。"});
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_EQ(customer.password, PasswordCredential("fresh9"));

  // The server's refusal (another customer's password) shows its text; the window stays open.
  TfrmAccountPwd again(context);
  // With CustId changed, the server refuses the change; only the fact that its text, the second
  // box, is non-empty is checked.
  customer.CustId = "800002";
  Type(again, "Edit1", QStringLiteral("fresh9"));
  Type(again, "Edit2", QStringLiteral("other"));
  Type(again, "Edit3", QStringLiteral("other"));
  Click(again, "Button1");
  ASSERT_EQ(boxes.Texts.size(), 2u);
  EXPECT_FALSE(boxes.Texts[1].empty());
  EXPECT_NE(again.result(), QDialog::Accepted);
}

TEST(Registration, FieldsAreCheckedInOrder) {
  using F = TRegistrationField;
  // Each case changes one copy of this valid input. The last two cases break two fields each and
  // expect the one checked first.
  const TRegistrationInput valid{"Li Lei", "11010519491231002x", "Beijing", "010-12345678", "13800138000",
                                 "li@example.com", "1 Road"};
  const struct {
    const char* What;
    std::function<void(TRegistrationInput&)> Change;
    F Refused;
  } cases[] = {
      {"valid", [](TRegistrationInput&) {}, F::None},
      {"name of blanks", [](TRegistrationInput& i) { i.Name = "   "; }, F::Name},
      {"area empty", [](TRegistrationInput& i) { i.Area = ""; }, F::Area},
      {"identity of 17", [](TRegistrationInput& i) { i.IDCard = "11010519491231002"; }, F::IDCard},
      {"identity with Y", [](TRegistrationInput& i) { i.IDCard = "11010519491231002Y"; }, F::IDCard},
      {"identity with blanks around", [](TRegistrationInput& i) { i.IDCard = " 11010519491231002X "; }, F::None},
      {"e-mail empty", [](TRegistrationInput& i) { i.Email = " "; }, F::Email},
      {"address empty", [](TRegistrationInput& i) { i.Address = ""; }, F::Address},
      {"telephone of 6 digits", [](TRegistrationInput& i) { i.Tel = "123456"; }, F::Tel},
      {"telephone of 12 with a hyphen", [](TRegistrationInput& i) { i.Tel = "0755-1234567"; }, F::None},
      {"telephone with a letter", [](TRegistrationInput& i) { i.Tel = "0755-123456a"; }, F::Tel},
      {"mobile of 6", [](TRegistrationInput& i) { i.Mobile = "138001"; }, F::Mobile},
      {"name before telephone", [](TRegistrationInput& i) { i.Name = ""; i.Tel = "1"; }, F::Name},
      {"area before identity", [](TRegistrationInput& i) { i.Area = ""; i.IDCard = ""; }, F::Area},
  };
  for (const auto& c : cases) {
    TRegistrationInput input = valid;
    c.Change(input);
    EXPECT_EQ(FirstRefusedField(input), c.Refused) << c.What;
  }
}

// Each %s takes the next argument in turn. Once the arguments run out, %s stays as written, and
// %n, %d and a trailing % are copied unchanged: "%s %n %d %s %s" with a and b gives "a %n %d b
// %s".
TEST(Registration, ResourceTextsAreFilledWithoutPrintf) {
  EXPECT_EQ(FormatResText("name: %s  password: %s", {"8001", "8001"}), "name: 8001  password: 8001");
  EXPECT_EQ(FormatResText("%s %n %d %s %s", {"a", "b"}), "a %n %d b %s");
  EXPECT_EQ(FormatResText("100%", {"x"}), "100%");
}

class RegistrationDealerTest : public ::testing::Test, protected apptest::TDealerSession {
 protected:
  // Fill types valid values into Edit1 to Edit7. prepare counts its calls and always succeeds,
  // which shows whether submission got past the field checks.
  void Fill(QWidget& frm) {
    Type(frm, "Edit1", QStringLiteral("李雷"));
    Type(frm, "Edit2", QStringLiteral("11010519491231002X"));
    Type(frm, "Edit3", QStringLiteral("北京"));
    Type(frm, "Edit4", QStringLiteral("010-12345678"));
    Type(frm, "Edit5", QStringLiteral("13800138000"));
    Type(frm, "Edit6", QStringLiteral("li@example.com"));
    Type(frm, "Edit7", QStringLiteral("1 Road"));
  }
  TBoxes boxes;
  int prepared = 0;
  TPrepareRegistration prepare = [this](std::string&) {
    ++prepared;
    return true;
  };
};

TEST_F(RegistrationDealerTest, ANewPracticeAccountLogsInWithItsNumber) {
  TfrmCustRegister frm(context, trading, prepare);
  frm.show();
  Fill(frm);
  // An identity ending in Y is refused: only Label2 is marked, focus goes to Edit2 and prepare is
  // never called. WaitUntil polls because the focus change may arrive after the click.
  Type(frm, "Edit2", QStringLiteral("11010519491231002Y"));
  Click(frm, "AdvGlowButton1");
  EXPECT_EQ(Marks(frm, {"Label1", "Label2", "Label3", "Label4"}), (std::vector<bool>{false, true, false, false}));
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Child<QLineEdit>(frm, "Edit2"); }, 1000));
  EXPECT_EQ(prepared, 0) << "nothing is sent before the fields pass";

  Type(frm, "Edit2", QStringLiteral("11010519491231002X"));
  Click(frm, "AdvGlowButton1");
  EXPECT_FALSE(FieldMarked(Child<QLabel>(frm, "Label2")));
  EXPECT_EQ(prepared, 1);
  // The new number appears in Edit9 and in the success box as both login name and password, and
  // the submit button is then disabled.
  const std::string account = frm.AccountNo();
  ASSERT_FALSE(account.empty()) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
  EXPECT_EQ(Child<QLineEdit>(frm, "Edit9")->text().toStdString(), account);
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"注册账户成功, 登录名: " + account + "  密码: " + account});
  EXPECT_FALSE(Child<QPushButton>(frm, "AdvGlowButton1")->isEnabled());
  EXPECT_EQ(frm.result(), QDialog::Accepted);

  // The new account's first password is its number.
  trading.SetActive(false);
  customer.CustId = account;
  customer.password = PasswordCredential(account);
  trading.SetActive(true);
  std::int32_t code = 0;
  EXPECT_TRUE(trading.Login(code)) << code;
}

TEST_F(RegistrationDealerTest, FailuresKeepTheWindowOpen) {
  // The preparation fails: its text, and nothing sent.
  TfrmCustRegister refused(context, trading, [](std::string& error) {
    error = "no server takes registrations";
    return false;
  });
  Fill(refused);
  Click(refused, "AdvGlowButton1");
  EXPECT_EQ(boxes.Texts, std::vector<std::string>{"no server takes registrations"});
  EXPECT_TRUE(refused.AccountNo().empty());
  EXPECT_NE(refused.result(), QDialog::Accepted);

  // The server cannot be reached: the fixed text, not the operation's own.
  config.Trade_Port = 1;
  TfrmCustRegister unreachable(context, trading, prepare);
  Fill(unreachable);
  Click(unreachable, "AdvGlowButton1");
  ASSERT_EQ(boxes.Texts.size(), 2u);
  EXPECT_EQ(boxes.Texts[1], "注册账户失败,请稍后再试.");
  EXPECT_TRUE(Child<QPushButton>(unreachable, "AdvGlowButton1")->isEnabled());
  EXPECT_NE(unreachable.result(), QDialog::Accepted);
}

TEST_F(AccountDialogsDealerTest, BroadcastsFromTheDealerReachTheReaderNewestFirst) {
  TfrmBroadcastDlg reader(context);
  std::string answer;
  for (const char* subject : {"One", "Two", "Three"}) {
    // Each broadcast's content carries a script and a remote image, so the test can check that
    // neither runs nor loads.
    ASSERT_TRUE(dealer.RunScenario("broadcast",
                                   {{"cust", kPractice},
                                    {"subject", subject},
                                    {"content", std::string("<p>") + subject +
                                                    "<script>document.title='x'</script>"
                                                    "<img src=\"http://127.0.0.1:9/t.png\"></p>"}},
                                   answer))
        << answer;
  }
  ASSERT_TRUE(WaitUntil([&] { return mails.Count() == 3; }));
  reader.ShowBroadcasts();
  EXPECT_TRUE(reader.isVisible());
  // The reader opens on the newest of the three broadcasts, index 2, with Button2 disabled and
  // Button1 enabled.
  EXPECT_EQ(reader.Index(), 2);
  EXPECT_EQ(Child<QLineEdit>(reader, "Edit1")->text(), QStringLiteral("Three"));
  EXPECT_EQ(Child<QLineEdit>(reader, "Edit2")->text(), QStringLiteral("Dealer"));
  EXPECT_FALSE(Child<QPushButton>(reader, "Button2")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(reader, "Button1")->isEnabled());
  auto* html = Child<QTextBrowser>(reader, "HTMLViewer1");
  EXPECT_TRUE(html->isVisible());
  EXPECT_FALSE(Child<QPlainTextEdit>(reader, "Memo2")->isVisible());
  EXPECT_TRUE(html->toPlainText().startsWith(QStringLiteral("Three")));
  EXPECT_FALSE(html->toPlainText().contains(QStringLiteral("document.title")));
  // loadResource returns null for remote, file and relative addresses alike, so the viewer fetches
  // no images.
  for (const char* address : {"http://127.0.0.1:9/t.png", "file:///etc/hostname", "t.png"}) {
    EXPECT_TRUE(html->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(address))).isNull())
        << address;
  }

  // Two clicks on Button1 step from index 2 down to 0, after which Button1 is disabled and Button2
  // enabled.
  Click(reader, "Button1");
  Click(reader, "Button1");
  EXPECT_EQ(reader.Index(), 0);
  EXPECT_EQ(Child<QLineEdit>(reader, "Edit1")->text(), QStringLiteral("One"));
  EXPECT_FALSE(Child<QPushButton>(reader, "Button1")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(reader, "Button2")->isEnabled());

  // Plain content goes to the text box, line by line, markup and all.
  mails.Items(0)->cType = 1;
  mails.Items(0)->content = "line 1\r\n<b>line 2</b>";
  reader.ShowIndex(0);
  EXPECT_TRUE(Child<QPlainTextEdit>(reader, "Memo2")->isVisible());
  EXPECT_FALSE(html->isVisible());
  EXPECT_TRUE(Child<QPlainTextEdit>(reader, "Memo2")->toPlainText().contains(QStringLiteral("<b>line 2</b>")));
  // Button3 hides the reader.
  Click(reader, "Button3");
  EXPECT_FALSE(reader.isVisible());
}

// This fixture works against the local trading rig, without the dealer.
class AccountDialogsTest : public ::testing::Test, protected TTradingRig {};

// The customer's values are set before the window is built. The expected texts show the
// formatting: thousands separators, two decimals, 17.625 shown as 17.62, and −60 as "-60.00".
TEST_F(AccountDialogsTest, AccountSummaryFollowsRecalculations) {
  customer.CustId = kPractice;
  customer.FirstName = Utf8ToGbk("演示一");
  customer.Balance = 12400.5;
  customer.Comm = 0.0;
  customer.MTMpl = -60.0;
  customer.OpenTrades = 1234;
  customer.usedMrgScale = 17.625;
  TfrmAccountDlgX frm(context);
  const auto text = [&](const char* edit) { return Child<QLineEdit>(frm, edit)->text().toStdString(); };
  EXPECT_EQ(text("edtAccount"), kPractice);
  EXPECT_EQ(text("edtName"), "演示一");
  EXPECT_EQ(text("edtBalance"), "12,400.50");
  EXPECT_EQ(text("edtComm"), "") << "the four results are empty at 0";
  EXPECT_EQ(text("edtPrm"), "");
  EXPECT_EQ(text("edtMt"), "-60.00");
  EXPECT_EQ(text("edtTrades"), "1,234");
  EXPECT_EQ(text("edtusedMrgScale"), "17.62");
  EXPECT_EQ(text("edtMC"), "0.00");

  customer.Balance = 1.0;
  customer.Recalculated = false;
  // QuoteArrived refreshes the window only while customer.Recalculated is set, so Balance 1.0
  // appears only after the flag turns true.
  frm.QuoteArrived(TQuoteRecord{});
  EXPECT_EQ(text("edtBalance"), "12,400.50") << "no recalculation, no change";
  customer.Recalculated = true;
  frm.QuoteArrived(TQuoteRecord{});
  EXPECT_EQ(text("edtBalance"), "1.00");
}

TEST_F(AccountDialogsTest, StatementPeriodCannotEndBeforeItStarts) {
  customer.CustId = kPractice;
  TfrmAccountRpt frm(context);
  const TDateTime now = sysParams.ServerNow();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDateTime(now, year, month, day, hour, minute, second, ms);
  // By default the period starts on the first day of the server's current month and ends within
  // five seconds of the server's current time.
  EXPECT_DOUBLE_EQ(frm.StartDate(), EncodeDateTime(year, month, 1));
  EXPECT_NEAR(frm.EndDate(), now, 5.0 / kSecondsPerDay);
  EXPECT_EQ(Child<QLineEdit>(frm, "edtAccount")->text().toStdString(), kPractice);

  auto* start = Child<QDateTimeEdit>(frm, "DateTimePicker1");
  auto* end = Child<QDateTimeEdit>(frm, "DateTimePicker2");
  start->setDateTime(ToQDateTime(EncodeDateTime(2026, 3, 10)));
  // An end one day before the start is refused. An end equal to the start is accepted, and
  // StartDate then returns the picked day.
  end->setDateTime(ToQDateTime(EncodeDateTime(2026, 3, 9)));
  Click(frm, "Button1");
  EXPECT_NE(frm.result(), QDialog::Accepted);
  end->setDateTime(ToQDateTime(EncodeDateTime(2026, 3, 10)));
  Click(frm, "Button1");
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(frm.StartDate(), EncodeDateTime(2026, 3, 10));
}

TEST_F(AccountDialogsTest, AboutBoxTextsLinkAndDragArea) {
  const struct {
    const char* Statement;
    const char* Expected;
  } statements[] = {{"By <CompShortName>.", "By Vorant."},
                    {"<compshortname>/<COMPSHORTNAME>", "Vorant/Vorant"},
                    {"<CompShortName", "<CompShortName"},
                    {"", ""}};
  // AboutStatement replaces <CompShortName> in any letter case with the short name. An unclosed
  // tag and an empty statement stay as they are.
  for (const auto& c : statements) EXPECT_EQ(AboutStatement(c.Statement, "Vorant"), c.Expected);

  TSoftDistribution distribution;
  distribution.SoftName = "Vorant Trade System";
  distribution.CompShortName = "Vorant";
  distribution.SoftStatement = "(c) <CompShortName>";
  context.Distribution = &distribution;
  {
    TfrmAbout frm(context);
    EXPECT_EQ(Child<QLabel>(frm, "Label1")->text(), QStringLiteral(" Vorant")) << "no home page: the short name";
  }
  distribution.CompHomepage = "www.vorant.test";
  TfrmAbout frm(context);
  frm.show();
  EXPECT_EQ(Child<QLabel>(frm, "Label14")->text(), QStringLiteral("Vorant Trade System"));
  EXPECT_EQ(Child<QLabel>(frm, "Label2")->text(), QStringLiteral("(c) Vorant"));
  auto* link = Child<QLabel>(frm, "Label1");
  EXPECT_EQ(link->text(), QStringLiteral("www.vorant.test"));
  apptest::TUrlCatcher urls;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QApplication::sendEvent(link, &release);
  EXPECT_EQ(urls.Urls, std::vector<QString>{QStringLiteral("http://www.vorant.test")});

  auto* close = Child<QLabel>(frm, "Image2");
  // The window can be dragged from any point except the close image and the one pixel around it; a
  // point two pixels away counts as a drag point again. A release on the close image hides the
  // window.
  const QRect closeRect(close->mapTo(&frm, QPoint(0, 0)), close->size());
  EXPECT_TRUE(frm.IsDragPoint(QPoint(5, frm.height() - 5)));
  EXPECT_FALSE(frm.IsDragPoint(closeRect.center()));
  EXPECT_FALSE(frm.IsDragPoint(closeRect.topLeft() - QPoint(1, 1))) << "one pixel around the close image";
  EXPECT_TRUE(frm.IsDragPoint(closeRect.topLeft() - QPoint(2, 2)));
  QApplication::sendEvent(close, &release);
  EXPECT_FALSE(frm.isVisible());
}

TEST_F(AccountDialogsTest, PaymentPage) {
  if (!PaymentBrowserAvailable()) {
    apptest::TUrlCatcher urls;
    ShowPaymentPage(context, "pay.vorant.test/in.asp?c=1");
    EXPECT_EQ(urls.Urls, std::vector<QString>{QStringLiteral("http://pay.vorant.test/in.asp?c=1")});
  }
  TfrmCustFundInOut frm(context);
  EXPECT_NE(frm.Browser(), nullptr);
  const QSize before = frm.size();
  // Loading step1.asp leaves the size unchanged. SendData.asp resizes the window to 990×650 and
  // centres it on the primary screen to within 2 pixels.
  frm.PageLoaded(QUrl(QStringLiteral("http://pay.vorant.test/step1.asp")));
  EXPECT_EQ(frm.size(), before);
  frm.PageLoaded(QUrl(QStringLiteral("http://pay.vorant.test/SendData.asp?id=7")));
  EXPECT_EQ(frm.size(), QSize(990, 650));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((frm.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

}  // namespace

namespace {

// The login dialog's registration link, as the program wires it, against the dealer.
class RegistrationLinkTest : public apptest::TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    // Before each test, the dealer's distribution file is written into the program folder.
    ASSERT_TRUE(dealer_.WriteDistribution(Path(kDistributionFileName)));
  }
  apptest::TAppTestDealer dealer_;
  std::vector<std::string> infos_;
  // The first hook keeps each info text as UTF-8, the second answers true, and the third ignores
  // its text.
  TScopedMessageBoxHooks hooks_{{[this](QWidget*, const std::string& text) { infos_.push_back(GbkToUtf8(text)); },
                                 [](QWidget*, const std::string&) { return true; }, [](const std::string&) {}}};
};

TEST_F(RegistrationLinkTest, TheNewAccountReachesTheLoginDialog) {
  TAppDM& dm = CreateDM();
  const TRegistrationLink link(dm);
  TfrmLoginX login(dm);
  login.show();
  // The registration window runs modally: fill it in and submit once it is up.
  bool submitted = false;
  // Label4Click opens the registration window modally, so this zero-delay timer runs inside that
  // modal loop. It finds the visible TfrmCustRegister among the top-level widgets, fills it in and
  // submits.
  QTimer::singleShot(0, &login, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* frm = dynamic_cast<TfrmCustRegister*>(widget);
      if (!frm || !frm->isVisible()) continue;
      const char* values[][2] = {{"Edit1", "Han Meimei"}, {"Edit2", "11010519491231002X"}, {"Edit3", "Shanghai"},
                                 {"Edit4", "021-12345678"}, {"Edit5", "13900139000"}, {"Edit6", "han@example.com"},
                                 {"Edit7", "2 Road"}};
      for (const auto& value : values) Type(*frm, value[0], QString::fromLatin1(value[1]));
      frm->SubmitClick();
      submitted = true;
    }
  });
  login.Label4Click();
  ASSERT_TRUE(submitted);
  ASSERT_EQ(infos_.size(), 1u);
  // After registration, the login dialog holds the new number as the user name and as the
  // password, with the first type selected.
  const QString account = login.cmbUser->currentText();
  ASSERT_FALSE(account.isEmpty());
  EXPECT_EQ(infos_[0], "注册账户成功, 登录名: " + account.toStdString() + "  密码: " + account.toStdString());
  EXPECT_EQ(login.edtPwd->text(), account) << "a new account's first password is its number";
  EXPECT_EQ(login.cmbtype->currentIndex(), 0);
}

}  // namespace
