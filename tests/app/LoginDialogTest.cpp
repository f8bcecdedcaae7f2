/*
 * Drives the login dialog TfrmLoginX through its widgets and click handlers, with a dealer served
 * by the fixture and a program folder holding the dealer's distribution file. Each test first
 * writes user.cfg or edits the distribution, then calls Open, which builds a new data module and
 * form so both read those files again. Information boxes and browser launches go through scoped
 * hooks that record their text and addresses, so nothing is shown. The tests check what the user
 * would have seen and how the dialog ends: accepted, rejected, or still open with the login button
 * enabled.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppTestDealer.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/ULoginX.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "core/UIniFile.h"
#include "model/UCustomers.h"
#include "model/USoftDistribution.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "views/UMessageBoxes.h"
#include "views/UShader.h"

using testsupport::WriteFileBytes;

namespace {

// The dialog over a program folder served by the dealer; boxes and browser are recorded.
class LoginDialogTest : public apptest::TProgramFolderTest {
 protected:
  // Every test starts from the dealer's own distribution file. Cases that edit or damage it do so
  // after this point and before Open.
  void SetUp() override {
    TProgramFolderTest::SetUp();
    ASSERT_TRUE(dealer_.WriteDistribution(Path(kDistributionFileName)));
  }

  // The form is built over *dm_, so the old form is destroyed before CreateDM builds a new module.
  // The new form reads the configuration and distribution as they are now. The returned reference
  // stays valid until the next Open or TearDown.
  TfrmLoginX& Open() {
    form_.reset();
    CreateDM();
    form_ = std::make_unique<TfrmLoginX>(*dm_);
    form_->show();
    return *form_;
  }
  // Releases the form ahead of the base class's teardown, the reverse of the order in which SetUp
  // and Open build things.
  void TearDown() override {
    form_.reset();
    TProgramFolderTest::TearDown();
  }
  // The text is written as raw bytes, so callers pass INI text with CRLF line ends and values
  // already converted to GBK.
  void WriteUserConfig(const std::string& text) { WriteFileBytes(Path("user.cfg"), text); }

  // The dealer the dialog logs in against; the relay in the failure test forwards to its trade
  // port.
  apptest::TAppTestDealer dealer_;
  // Text of each information box, converted from the GBK the dialog passes to the hook into UTF-8
  // so it can be compared with literals.
  std::vector<std::string> infos_;
  // Each address the dialog asked the browser to open, in order.
  std::vector<std::string> opened_;
  // Installed for the fixture's lifetime: the first hook records information boxes, the second
  // returns true for every confirmation, and the third records browser addresses.
  TScopedMessageBoxHooks hooks_{{[this](QWidget*, const std::string& text) { infos_.push_back(GbkToUtf8(text)); },
                                 [](QWidget*, const std::string&) { return true; },
                                 [this](const std::string& url) { opened_.push_back(url); }}};
  // Null until the first Open; owned here so TearDown controls when it goes.
  std::unique_ptr<TfrmLoginX> form_;
};

// Each case rewrites user.cfg and reopens the dialog. Both the GBK-coded table names and the short
// names select a language index; an empty name gives index 1, the same as the first case.
// LastServer=1 selects server entry 1, while 0, 5 and -1 all end on entry 0.
TEST_F(LoginDialogTest, FormCreateFillsTheFieldsFromConfigurationAndDistribution) {
  struct Case {
    // Written to the file after conversion to GBK.
    std::string language;  // SYSResourceFile, UTF-8
    int languageIndex;
    int lastServer;
    int serverIndex;
  };
  const std::vector<Case> cases = {{"简体中文", 1, 1, 1},  {"Simplified", 1, 0, 0}, {"English", 0, 5, 0},
                                   {"繁體中文", 2, -1, 0}, {"", 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // lastuser names the second of the two [userlisg] entries, which becomes the combo's current
    // text. The [NetSetting] host and port should appear in Edit1 and Edit2 as written.
    WriteUserConfig("[userConfig]\r\nSYSResourceFile=" + Utf8ToGbk(c.language) +
                    "\r\nlastuser=800002\r\nLastUserType=0\r\nLastServer=" + std::to_string(c.lastServer) +
                    "\r\n[userlisg]\r\n800001=800001\r\n800002=800002\r\n[NetSetting]\r\nFirewallTypes=0\r\n"
                    "FirewallHost=proxy.local\r\nFirewallPort=3128\r\n");
    TfrmLoginX& form = Open();
    EXPECT_EQ(form.cmblanguage->currentIndex(), c.languageIndex);
    EXPECT_EQ(form.cmbServer->currentIndex(), c.serverIndex);
    // Entry 0 holds the same fixed text in every case, whatever language the file names.
    EXPECT_EQ(form.cmbServer->itemText(0), QStringLiteral("自动选择"));
    EXPECT_EQ(form.cmbtype->currentIndex(), 0);
    EXPECT_EQ(form.cmbUser->count(), 2);
    EXPECT_EQ(form.cmbUser->currentText(), QStringLiteral("800002"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("proxy.local"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("3128"));
    // Label14 shows the distribution's SoftName converted from GBK, not a text from the language
    // table.
    EXPECT_EQ(form.Label14->text(), GbkToQString(dm_->Distribution->SoftName));
    EXPECT_EQ(form.cmbNet->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    // The form opens at the compact size, with the progress bar hidden until a login starts.
    EXPECT_EQ(form.size(), QSize(kLoginWidth, kLoginHeight));
    EXPECT_TRUE(form.ProgressBar1->isHidden());
  }
}

// An empty lastuser leaves the editable combo blank, but the one remembered user is still listed.
TEST_F(LoginDialogTest, AForgottenLastUserLeavesTheUserEmptyAndTheListIntact) {
  WriteUserConfig("[userConfig]\r\nlastuser=\r\n[userlisg]\r\n800001=800001\r\n");
  TfrmLoginX& form = Open();
  EXPECT_EQ(form.cmbUser->count(), 1);
  EXPECT_TRUE(form.cmbUser->currentText().isEmpty());
}

TEST_F(LoginDialogTest, RegistrationLinkFollowsTheRegistrationType) {
  struct Case {
    int regType;
    bool visible;
    bool opensPage;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}}) {
    SCOPED_TRACE(c.regType);
    EditDistribution([&](TSoftDistribution& d) {
      d.UserRegType = c.regType;
      d.UserRegUrl = "127.0.0.1:1/register";
    });
    TfrmLoginX& form = Open();
    EXPECT_EQ(form.Label4->isVisible(), c.visible);
    opened_.clear();
    // The static hook stands in for the registration form and reports id 800123. It is set back to
    // null right after the click, so no later case or test sees it.
    TfrmLoginX::RegistrationDialog() = [](QWidget*, std::string& id) {
      id = "800123";
      return true;
    };
    form.Label4Click();
    TfrmLoginX::RegistrationDialog() = nullptr;
    if (c.opensPage) {
      EXPECT_EQ(opened_, std::vector<std::string>{"http://127.0.0.1:1/register"});
    } else {
      EXPECT_TRUE(opened_.empty());
      EXPECT_EQ(form.cmbUser->currentText(), QStringLiteral("800123"));
      EXPECT_EQ(form.edtPwd->text(), QStringLiteral("800123"));
      EXPECT_EQ(form.cmbtype->currentIndex(), 0);
    }
  }
}

TEST_F(LoginDialogTest, HomePageOpensInTheBrowser) {
  EditDistribution([](TSoftDistribution& d) { d.CompHomepage = "www.dealer.example"; });
  TfrmLoginX& form = Open();
  EXPECT_EQ(form.lblHomePage->text(), QStringLiteral("www.dealer.example"));
  form.lblHomePageClick();
  EXPECT_EQ(opened_, std::vector<std::string>{"http://www.dealer.example"});
}

// BitBtn1 toggles the Shader3 panel. The first click grows the form by kNetworkPanelHeight; the
// second click returns it to kLoginHeight.
TEST_F(LoginDialogTest, SettingsButtonTogglesTheNetworkPanel) {
  TfrmLoginX& form = Open();
  EXPECT_FALSE(form.Shader3->isVisible());
  form.BitBtn1->click();
  EXPECT_EQ(form.height(), kLoginHeight + kNetworkPanelHeight);
  EXPECT_TRUE(form.Shader3->isVisible());
  form.BitBtn1->click();
  EXPECT_EQ(form.height(), kLoginHeight);
  EXPECT_FALSE(form.Shader3->isVisible());
}

// IsCaptionHit decides which points of the form act as a draggable title bar. The close image and
// a one-pixel margin to its left are excluded, but three pixels to the left counts as title bar
// again. A point at y 120 lies in the main panel.
TEST_F(LoginDialogTest, TitleBarDragsExceptOnTheCloseImage) {
  TfrmLoginX& form = Open();
  // Image2's rectangle in form coordinates, so the cases can be placed relative to the close
  // image.
  const QRect close(form.Image2->mapTo(&form, QPoint(0, 0)), form.Image2->size());
  struct Case {
    QPoint pos;
    bool caption;
  };
  const std::vector<Case> cases = {
      {QPoint(20, 20), true},
      {close.center(), false},
      {close.topLeft() - QPoint(1, 0), false},  // the close image's one-pixel margin
      {close.topLeft() - QPoint(3, 0), true},
      {QPoint(20, 120), false},  // the main panel
  };
  for (const Case& c : cases) EXPECT_EQ(form.IsCaptionHit(c.pos), c.caption) << c.pos.x() << "," << c.pos.y();
  // Clicking the close image rejects the dialog and hides it.
  form.Image2Click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

// The zero-delay timer can only run while BitBtn4's handler processes events, that is, while the
// login waits for the dealer. It records that the button was disabled at that moment and then
// closes the dialog. The login must then end as rejected, with no box shown.
TEST_F(LoginDialogTest, ClosingWhileTheLoginRunsDoesNotOpenTheTerminal) {
  TfrmLoginX& form = Open();
  form.cmbUser->setEditText(QStringLiteral("800001"));
  form.edtPwd->setText(QStringLiteral("demo123"));
  form.cmbtype->setCurrentIndex(0);
  bool closedDuringLoad = false;
  // The close image is clicked while the requests wait for their answers.
  QTimer::singleShot(0, &form, [&] {
    closedDuringLoad = !form.BitBtn4->isEnabled();
    form.Image2Click();
  });
  form.BitBtn4->click();
  EXPECT_TRUE(closedDuringLoad);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(infos_.empty());
}

TEST_F(LoginDialogTest, LanguageSwitchReloadsTheTableAndRetitlesTheForm) {
  // Only the English and Traditional tables are copied beside the program. For Simplified the
  // built-in texts serve, though FileName still names Simplified.lng.
  for (const char* language : {"English", "Traditional"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORANT_BIN_DIR "/%1.lng").arg(QLatin1String(language)),
                            QString::fromStdString(Path(std::string(language) + ".lng"))));
  }
  TfrmLoginX& form = Open();
  // Type 1 is chosen before switching, to check that reloading the texts keeps the selection.
  form.cmbtype->setCurrentIndex(1);
  struct Case {
    int index;
    const char* file;
    QString label;
    QString practice;
  };
  const std::vector<Case> cases = {
      {0, "English.lng", QStringLiteral("Language"), QStringLiteral("Practice account")},
      {2, "Traditional.lng", QStringLiteral("選擇語言"), QStringLiteral("模擬帳戶")},
      {1, "Simplified.lng", QStringLiteral("选择语言"), QStringLiteral("模拟账户")},  // built-in texts
  };
  for (const Case& c : cases) {
    form.cmblanguage->setCurrentIndex(c.index);
    // Setting the index does not reload the table by itself in the test, so the change handler is
    // called directly.
    form.cmblanguageChange();
    EXPECT_NE(dm_->Resources->FileName.find(c.file), std::string::npos);
    EXPECT_EQ(form.Label2->text(), c.label);
    EXPECT_EQ(form.cmbtype->itemText(0), c.practice);
    EXPECT_EQ(form.cmbtype->currentIndex(), 1);
    EXPECT_EQ(form.Label14->text(), GbkToQString(dm_->Distribution->SoftName));  // a name, not a caption
  }
}

// A blank or spaces-only password moves focus to edtPwd without a box. A port that isn't a number,
// or one as large as 70000, shows one box and moves focus to Edit2. In no case does the dialog
// connect or close, and the login button stays enabled.
TEST_F(LoginDialogTest, InputErrorsStayInTheDialog) {
  struct Case {
    QString password;
    QString proxyPort;
    bool message;
    const char* focus;
  };
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("0"), false, "edtPwd"},
      {QStringLiteral("   "), QStringLiteral("0"), false, "edtPwd"},
      {QStringLiteral("demo123"), QStringLiteral("80x"), true, "Edit2"},
      {QStringLiteral("demo123"), QStringLiteral("70000"), true, "Edit2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxyPort.toStdString());
    TfrmLoginX& form = Open();
    // The window is activated so that focusWidget reports where the dialog put the focus.
    form.activateWindow();
    infos_.clear();
    form.cmbUser->setEditText(QStringLiteral("800001"));
    form.edtPwd->setText(c.password);
    form.Edit2->setText(c.proxyPort);
    form.BitBtn4->click();
    EXPECT_EQ(infos_.size(), c.message ? 1u : 0u);
    // An empty name stands for no focused widget at all.
    EXPECT_EQ(form.focusWidget() ? form.focusWidget()->objectName().toStdString() : "", c.focus);
    EXPECT_TRUE(form.BitBtn4->isEnabled());
    EXPECT_FALSE(dm_->Trading->Connected());
    // The result is still at its initial value of 0, so the dialog has not closed.
    EXPECT_EQ(form.result(), 0);
  }
}

// A full login and loading run against the dealer accepts the dialog and stores the choices in
// user.cfg. The id is typed with surrounding spaces and arrives at the customer trimmed. lastuser
// is written as the id only when chbRemind is checked, and as empty otherwise. The English
// language, type 0, and the server and net entries actually used (both 1) are saved. The earlier
// [userlisg] entry survives.
TEST_F(LoginDialogTest, LoginAndLoadingCloseWithOkAndRememberTheChoices) {
  struct Case {
    bool remember;
    std::string expectedLastUser;
  };
  for (const Case& c : {Case{true, "800001"}, Case{false, ""}}) {
    SCOPED_TRACE(c.remember);
    WriteUserConfig("[userlisg]\r\n800002=800002\r\n");
    TfrmLoginX& form = Open();
    form.cmbUser->setEditText(QStringLiteral(" 800001 "));
    form.edtPwd->setText(QStringLiteral("demo123"));
    form.cmbtype->setCurrentIndex(0);
    form.chbRemind->setChecked(c.remember);
    form.cmblanguage->setCurrentIndex(0);
    // The language is switched before the click so the saved SYSResourceFile can be checked as
    // English.
    form.cmblanguageChange();
    form.BitBtn4->click();
    // infos_.front() is only evaluated when the assertion fails, so the list is never empty at
    // that point.
    ASSERT_TRUE(infos_.empty()) << infos_.front();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.ProgressBar1->isHidden());
    EXPECT_EQ(form.ProgressBar1->maximum(), 9);
    EXPECT_EQ(form.cmbNet->currentIndex(), 1);
    EXPECT_EQ(dm_->Customer->CustId, "800001");
    // Server entry 1 is the one the connection ended on; its text becomes CurrentServerName in
    // GBK.
    EXPECT_EQ(dm_->CurrentServerName, QStringToGbk(form.cmbServer->itemText(1)));
    const TIniFile saved(Path("user.cfg"));
    EXPECT_EQ(saved.ReadString("userConfig", "lastuser", "?"), c.expectedLastUser);
    EXPECT_EQ(saved.ReadString("userConfig", "SYSResourceFile", ""), "English");
    EXPECT_EQ(saved.ReadInteger("userConfig", "LastUserType", -1), 0);
    EXPECT_EQ(saved.ReadInteger("userConfig", "LastServer", -1), 1);
    EXPECT_EQ(saved.ReadInteger("userConfig", "LastNet", -1), 1);
    EXPECT_TRUE(saved.ValueExists("userlisg", "800002"));
  }
}

// Five failures, each checked the same way: exactly one box containing the expected text, a result
// still 0, the login button enabled, the dialog visible and the progress bar hidden again.
TEST_F(LoginDialogTest, FailuresShowTheirTextAndLeaveTheDialogUsable) {
  // Forwards to the dealer's trade port and can drop answers to a chosen request code. Only the
  // two dealer-silent cases point the distribution at it.
  apptest::TDroppingRelay relay(dealer_.TradePort());
  struct Case {
    std::string name;
    // Runs before Open, so the data module reads what it leaves in the folder.
    std::function<void()> arrangeFolder;            // before the data module reads it
    std::function<void(TfrmLoginX&)> arrangeForm;   // what the user types
    std::string expectedText;                       // part of the message, UTF-8
  };
  const auto nothing = [] {};
  const auto asIs = [](TfrmLoginX&) {};
  const std::vector<Case> cases = {
      {"wrong password", nothing, [](TfrmLoginX& form) { form.edtPwd->setText(QStringLiteral("wrong")); }, "密码错误"},
      {"damaged distribution", [this] { WriteFileBytes(Path(kDistributionFileName), "garbage"); }, asIs,
       "Distribution.dst"},
      {"refusing proxy", nothing,
       [](TfrmLoginX& form) {
         // The proxy choice at index 3, aimed at a local port where nothing listens.
         form.ComboBox1->setCurrentIndex(3);
         form.Edit1->setText(QStringLiteral("127.0.0.1"));
         form.Edit2->setText(QString::number(apptest::ClosedPort()));
       },
       "网络连接无效"},
      {"dealer silent from the products on",
       [&] {
         // The distribution is edited before Open so the data module connects through the relay.
         EditDistribution([&](TSoftDistribution& d) { d.TradePort = relay.Port(); });
         relay.Drop(tradingcode::kProducts, 3);
       },
       asIs, "网络连接无效"},
      {"dealer silent at the open positions",
       [&] {
         EditDistribution([&](TSoftDistribution& d) { d.TradePort = relay.Port(); });
         relay.Drop(tradingcode::kQueryBills, 3);
       },
       asIs, "网络连接无效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distribution is rewritten each round, which undoes the damage and port edits left by
    // earlier cases before arrangeFolder runs.
    ASSERT_TRUE(dealer_.WriteDistribution(Path(kDistributionFileName)));
    c.arrangeFolder();
    TfrmLoginX& form = Open();
    form.cmbUser->setEditText(QStringLiteral("800001"));
    form.edtPwd->setText(QStringLiteral("demo123"));
    form.cmbtype->setCurrentIndex(0);
    c.arrangeForm(form);
    // Cleared after Open, so only boxes shown by the login click are counted.
    infos_.clear();
    form.BitBtn4->click();
    ASSERT_EQ(infos_.size(), 1u);
    EXPECT_NE(infos_[0].find(c.expectedText), std::string::npos) << infos_[0];
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.BitBtn4->isEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.ProgressBar1->isHidden());
  }
}

}  // namespace
