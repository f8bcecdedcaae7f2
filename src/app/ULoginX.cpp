/*
 * Builds and drives the frameless login dialog. Its parts are a gradient title with a close glyph;
 * the language, user, password and account-type fields; a network panel that starts hidden; and a
 * bottom line with the home-page link and a progress bar. FormCreate fills the fields from the
 * distribution and the saved client config. Each language change reloads the resource file and
 * localizes the form again. The login button checks the input and stores the proxy settings, then
 * calls LoginUser and LoadAccountData with progress callbacks, and accepts only when both succeed.
 * Dragging the title moves the window, by the system move where available.
 */
#include "app/ULoginX.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include "app/UAppDM.h"
#include "app/UCustRegister.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "core/USysDebugLog.h"
#include "core/UUserFiles.h"
#include "model/USYSResources.h"
#include "model/USoftDistribution.h"
#include "views/ULocalizeForm.h"
#include "views/UMessageBoxes.h"
#include "views/UShader.h"

namespace {

constexpr int kTitleHeight = 56;
constexpr int kBottomHeight = 30;
// Indexed like cmblanguage's items; cmblanguageChange maps any other index to the first entry.
constexpr const char* kLanguageFiles[] = {"English", "Simplified", "Traditional"};

// Panel colours ($00BBGGRR): a dark blue title, light blue panels.
constexpr TColor kTitleFrom = 0x00783C14;
constexpr TColor kTitleTo = 0x00B4782D;
constexpr TColor kPanelFrom = 0x00FFF5EB;
constexpr TColor kPanelTo = 0x00F0D7BE;
constexpr TColor kBottomFrom = 0x00E6C8AA;
constexpr TColor kBottomTo = 0x00F5E6D7;

// Every text from the distribution and the config is GBK and is converted through this.
QString Gbk(const std::string& text) { return GbkToQString(text); }

// Sets the object name and returns the widget with its own type, so creating and naming fit in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

TShader* Panel(QWidget* parent, const char* name, TColor from, TColor to) {
  auto* panel = Named(new TShader(parent), name);
  panel->FromColor = from;
  panel->ToColor = to;
  panel->Direction = true;
  return panel;
}

// The close image: a white cross in a rounded square, drawn at the screen's scale.
QPixmap CloseGlyph(qreal ratio) {
  // 18 logical pixels square. The pixmap holds side times ratio physical pixels (36x36 at ratio
  // 2), so it stays sharp on dense screens.
  const int side = 18;
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.setBrush(QColor(200, 60, 50));
  p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 3, 3);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.5, 5.5), QPointF(side - 5.5, side - 5.5));
  p.drawLine(QPointF(side - 5.5, 5.5), QPointF(5.5, side - 5.5));
  return pixmap;
}

}  // namespace

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Emits only when the left button is released inside the label, so pressing and then dragging
  // out cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

TfrmLoginX::TRegistrationDialog& TfrmLoginX::RegistrationDialog() {
  // One hook shared by every login dialog; when set, Label4Click calls it instead of
  // ShowRegistration.
  static TRegistrationDialog dialog;
  return dialog;
}

TfrmLoginX::TfrmLoginX(TAppDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmLoginX"));
  // Frameless, so the dialog draws its own title and moves itself in the mouse handlers.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  QFont formFont(QStringLiteral("宋体"));
  formFont.setPixelSize(15);
  setFont(formFont);
  // Fixed size; BitBtn1Click changes the height to show or hide the network panel.
  setFixedSize(kLoginWidth, kLoginHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  title_ = Panel(this, "Title", kTitleFrom, kTitleTo);
  title_->setFixedHeight(kTitleHeight);
  BuildTitle(title_);
  layout->addWidget(title_);
  BuildMainPanel();
  // Only the main panel stretches; the title, the bottom line and the network panel keep fixed
  // heights.
  layout->addWidget(Shader1, 1);
  BuildBottomPanel();
  layout->addWidget(Shader4);
  // The network panel goes last, below the bottom line, and starts hidden.
  BuildNetworkPanel();
  layout->addWidget(Shader3);
  Shader3->hide();

  connect(cmblanguage, &QComboBox::activated, this, [this] { cmblanguageChange(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Label4, &TClickLabel::clicked, this, [this] { Label4Click(); });
  connect(lblHomePage, &TClickLabel::clicked, this, [this] { lblHomePageClick(); });
  connect(Image2, &TClickLabel::clicked, this, [this] { Image2Click(); });
  // Created after every widget exists and before FormCreate, because cmblanguageChange calls its
  // Restore.
  designCaptions_ = std::make_unique<TDesignCaptions>(this);
  FormCreate();
}

TfrmLoginX::~TfrmLoginX() = default;

void TfrmLoginX::BuildTitle(QWidget* title) {
  auto* grid = new QGridLayout(title);
  grid->setContentsMargins(8, 0, 6, 0);
  // Shape1 spans all three columns beneath the others and lets the mouse through; IsCaptionHit
  // uses its rectangle as the draggable title area.
  Shape1 = Named(new QWidget(title), "Shape1");
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
  grid->addWidget(Shape1, 0, 0, 1, 3);
  Image1 = Named(new QLabel(title), "Image1");
  grid->addWidget(Image1, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  Label14 = Named(new QLabel(title), "Label14");
  Label14->setProperty(kTagProperty, kKeepCaptionTag);
  QFont big = font();
  big.setPixelSize(20);
  big.setBold(true);
  Label14->setFont(big);
  Label14->setStyleSheet(QStringLiteral("color: white;"));
  grid->addWidget(Label14, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->setColumnStretch(1, 1);
  Image2 = Named(new TClickLabel(title), "Image2");
  Image2->setPixmap(CloseGlyph(devicePixelRatioF()));
  Image2->setCursor(Qt::PointingHandCursor);
  grid->addWidget(Image2, 0, 2, Qt::AlignRight | Qt::AlignTop);
  // Replaces the margins set above, adding a top margin of 6 so that the close glyph sits below
  // the edge.
  grid->setContentsMargins(8, 6, 6, 0);
}

void TfrmLoginX::BuildMainPanel() {
  Shader1 = Panel(this, "Shader1", kPanelFrom, kPanelTo);
  auto* grid = new QGridLayout(Shader1);
  grid->setContentsMargins(56, 14, 56, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  Label2 = Caption(Shader1, "Label2", QStringLiteral("选择语言"));
  cmblanguage = Named(new QComboBox(Shader1), "cmblanguage");
  cmblanguage->addItems({QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("繁體中文")});
  // Simplified is preselected until FormCreate finds the saved language.
  cmblanguage->setCurrentIndex(1);
  Label9 = Caption(Shader1, "Label9", QStringLiteral("用户名"));
  cmbUser = Named(new QComboBox(Shader1), "cmbUser");
  cmbUser->setEditable(true);
  // Typed names are not added to the list.
  cmbUser->setInsertPolicy(QComboBox::NoInsert);
  Label10 = Caption(Shader1, "Label10", QStringLiteral("密码"));
  edtPwd = Named(new QLineEdit(Shader1), "edtPwd");
  edtPwd->setEchoMode(QLineEdit::Password);
  edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
  Label3 = Caption(Shader1, "Label3", QStringLiteral("帐号类型"));
  cmbtype = Named(new QComboBox(Shader1), "cmbtype");
  cmbtype->addItems({QStringLiteral("模拟帐号"), QStringLiteral("真实帐号")});
  // A live account is the default type until the config says otherwise.
  cmbtype->setCurrentIndex(1);
  const std::pair<QLabel*, QWidget*> rows[] = {
      {Label2, cmblanguage}, {Label9, cmbUser}, {Label10, edtPwd}, {Label3, cmbtype}};
  int row = 0;
  for (const auto& [label, field] : rows) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  }

  auto* remember = new QHBoxLayout();
  chbRemind = Named(new QCheckBox(Shader1), "chbRemind");
  Label12 = Named(new QLabel(QStringLiteral("记住我?"), Shader1), "Label12");
  Label12->setBuddy(chbRemind);
  Label4 = Named(new TClickLabel(QStringLiteral("注册模拟帐号"), Shader1), "Label4");
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
  remember->addWidget(chbRemind);
  remember->addWidget(Label12);
  remember->addStretch(1);
  remember->addSpacing(8);
  remember->addWidget(Label4);
  grid->addLayout(remember, row++, 1);

  auto* buttons = new QHBoxLayout();
  BitBtn1 = Named(new QPushButton(QStringLiteral("设置"), Shader1), "BitBtn1");
  BitBtn4 = Named(new QPushButton(QStringLiteral("登录"), Shader1), "BitBtn4");
  // Default button, so Enter in the dialog starts the login.
  BitBtn4->setDefault(true);
  for (QPushButton* button : {BitBtn1, BitBtn4}) button->setMinimumWidth(86);
  buttons->addWidget(BitBtn1);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn4);
  grid->addLayout(buttons, row, 1);
  grid->setColumnStretch(1, 1);
}

void TfrmLoginX::BuildNetworkPanel() {
  // Its colours are swapped relative to the main panel, so its gradient runs the other way.
  Shader3 = Panel(this, "Shader3", kPanelTo, kPanelFrom);
  Shader3->setFixedHeight(kNetworkPanelHeight);
  auto* grid = new QGridLayout(Shader3);
  grid->setContentsMargins(16, 8, 16, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  Label5 = Caption(Shader3, "Label5", QStringLiteral("代理类型"));
  ComboBox1 = Named(new QComboBox(Shader3), "ComboBox1");
  ComboBox1->addItems({QStringLiteral("None"), QStringLiteral("HTTP"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5")});
  Label6 = Caption(Shader3, "Label6", QStringLiteral("主机名称"));
  Edit1 = Named(new QLineEdit(Shader3), "Edit1");
  Edit2 = Named(new QLineEdit(Shader3), "Edit2");
  // Edit2 holds the proxy port, beside the host in one row; ReadProxyPort checks it.
  Edit2->setMaximumWidth(60);
  Label7 = Caption(Shader3, "Label7", QStringLiteral("用户名称"));
  Edit3 = Named(new QLineEdit(Shader3), "Edit3");
  Label8 = Caption(Shader3, "Label8", QStringLiteral("用户密码"));
  Edit4 = Named(new QLineEdit(Shader3), "Edit4");
  Edit4->setEchoMode(QLineEdit::Password);
  Label1 = Caption(Shader3, "Label1", QStringLiteral("网络线路"));
  cmbNet = Named(new QComboBox(Shader3), "cmbNet");
  cmbNet->addItems({QStringLiteral("自动选择"), QStringLiteral("电信线路"), QStringLiteral("联通线路")});
  Label11 = Caption(Shader3, "Label11", QStringLiteral("服务器"));
  // Filled in FormCreate: the automatic entry first, then the distribution's host names.
  cmbServer = Named(new QComboBox(Shader3), "cmbServer");

  auto* host = new QHBoxLayout();
  host->addWidget(Edit1, 1);
  host->addWidget(Edit2);
  grid->addWidget(Label5, 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(Label1, 0, 2);
  grid->addWidget(cmbNet, 0, 3);
  grid->addWidget(Label6, 1, 0);
  grid->addLayout(host, 1, 1);
  grid->addWidget(Label11, 1, 2);
  grid->addWidget(cmbServer, 1, 3);
  grid->addWidget(Label7, 2, 0);
  grid->addWidget(Edit3, 2, 1);
  grid->addWidget(Label8, 2, 2);
  grid->addWidget(Edit4, 2, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
}

void TfrmLoginX::BuildBottomPanel() {
  Shader4 = Panel(this, "Shader4", kBottomFrom, kBottomTo);
  Shader4->setFixedHeight(kBottomHeight);
  auto* row = new QHBoxLayout(Shader4);
  row->setContentsMargins(10, 2, 10, 2);
  lblHomePage = Named(new TClickLabel(QStringLiteral("公司网址"), Shader4), "lblHomePage");
  lblHomePage->setCursor(Qt::PointingHandCursor);
  lblHomePage->setStyleSheet(QStringLiteral("color: #0645ad;"));
  ProgressBar1 = Named(new QProgressBar(Shader4), "ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedHeight(14);
  ProgressBar1->hide();
  row->addWidget(lblHomePage);
  row->addSpacing(16);
  row->addWidget(ProgressBar1, 1);
}

bool TfrmLoginX::Execute() { return exec() == QDialog::Accepted; }

void TfrmLoginX::FormCreate() {
  const TSoftDistribution& d = *dm_.Distribution;
  const TClientConfig& config = *dm_.Config;
  // The registration link is hidden only when UserRegType is 2.
  Label4->setVisible(d.UserRegType != 2);
  QImage picture;
  // The title picture appears only when its format is known and the bytes decode. It is scaled to
  // 44 pixels high, which is the title height less 12.
  if (const char* format = d.SoftTitleImage.FormatName();
      format && picture.loadFromData(reinterpret_cast<const uchar*>(d.SoftTitleImage.Bytes.data()),
                                     static_cast<int>(d.SoftTitleImage.Bytes.size()), format)) {
    Image1->setPixmap(QPixmap::fromImage(picture.scaledToHeight(kTitleHeight - 12, Qt::SmoothTransformation)));
  }
  const QString softName = Gbk(d.SoftName);
  // An empty software name falls back to a fixed application name; the window title and caption
  // stay empty then.
  QApplication::setApplicationName(softName.isEmpty() ? QStringLiteral("Vorant Trade System") : softName);
  setWindowTitle(softName);
  Label14->setText(softName);
  lblHomePage->setText(Gbk(d.CompHomepage));
  lblHomePage->setProperty(kTagProperty, kKeepCaptionTag);
  lblHomePage->setToolTip(Gbk(d.CompHomepage));

  cmbServer->clear();
  cmbServer->addItem(QStringLiteral("自动选择"));
  // Empty host names are skipped, so the list holds only named hosts after the automatic entry,
  // and a saved index counts positions in this list.
  for (const std::string* name : {&d.TradeHostName, &d.TradeHostName2, &d.TradeHostName3, &d.TradeHostName4,
                                  &d.TradeHostName5}) {
    if (!name->empty()) cmbServer->addItem(Gbk(*name));
  }
  cmbServer->setCurrentIndex(0);
  // A LastServer outside the list leaves the automatic choice.
  if (config.LastServer >= 0 && config.LastServer < cmbServer->count()) cmbServer->setCurrentIndex(config.LastServer);

  // The config stores the language as its combo text (set at a successful login). An unknown text
  // falls back to Simplified.
  const int language = cmblanguage->findText(Gbk(config.SYSResourceFile), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  cmblanguage->setCurrentIndex(language >= 0 ? language : 1);
  // Called directly because setCurrentIndex does not emit activated, the only signal connected.
  cmblanguageChange();
  // The saved account type is applied after the language change has renamed both items.
  if (config.LastUserType >= 0 && config.LastUserType < cmbtype->count()) cmbtype->setCurrentIndex(config.LastUserType);

  cmbUser->clear();
  for (const std::string& user : config.UserList) cmbUser->addItem(Gbk(user));
  Edit1->setText(Gbk(config.ProxyHost));
  Edit2->setText(QString::number(config.ProxyPort));
  Edit3->setText(Gbk(config.ProxyUser));
  Edit4->setText(Gbk(config.ProxyPassword));
  if (!config.UserList.empty()) {
    // lastuser is stored only when the remember box was checked. A user not in the list, or no
    // user, leaves the field blank.
    const int last = config.lastuser.empty() ? -1 : cmbUser->findText(Gbk(config.lastuser), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (last >= 0) {
      cmbUser->setCurrentIndex(last);
    } else {
      cmbUser->setCurrentIndex(-1);
      cmbUser->setEditText(QString());
    }
  }
}

void TfrmLoginX::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmLoginX::FormShow() {
  // With a user already shown, typing starts in the password field.
  if (!cmbUser->currentText().isEmpty()) edtPwd->setFocus();
}

void TfrmLoginX::cmblanguageChange() {
  const int index = cmblanguage->currentIndex();
  // Any index other than 1 or 2, including -1, loads the English file.
  const char* language = kLanguageFiles[index == 1 || index == 2 ? index : 0];
  TSYSResources& resources = *dm_.Resources;
  // The resource file is named after the language, such as "Simplified.lng".
  resources.FileName = ReadableFilePath(std::string(language) + ".lng");
  resources.Reload();
  // The design captions are restored before LocalizeForm runs on this form.
  designCaptions_->Restore();
  LocalizeForm(resources, this);
  // The selected account type is kept while both item texts are replaced.
  const int type = cmbtype->currentIndex();
  cmbtype->setItemText(0, Gbk(resources.GetRes("", "PRACTICE", Utf8ToGbk("模拟账户"))));
  cmbtype->setItemText(1, Gbk(resources.GetRes("", "LIVE", Utf8ToGbk("真实帐号"))));
  cmbtype->setCurrentIndex(type);
  // The network lines and the automatic server choice read in the same language.
  const std::string scope = objectName().toStdString();
  const char* lines[][2] = {{"NetAuto", "自动选择"}, {"NetLine1", "电信线路"}, {"NetLine2", "联通线路"}};
  // At most three lines are renamed, matching the three keys here.
  for (int i = 0; i < cmbNet->count() && i < 3; ++i) {
    cmbNet->setItemText(i, Gbk(resources.GetRes(scope, lines[i][0], Utf8ToGbk(lines[i][1]))));
  }
  // The server list's automatic entry reuses the network list's automatic text.
  if (cmbServer->count() > 0) cmbServer->setItemText(0, cmbNet->itemText(0));
}

void TfrmLoginX::Fail(const std::string& text, QWidget* focus) {
  ShowInfo(this, text);
  if (focus) focus->setFocus();
}

// Empty means port 0; otherwise the text must be a whole number from 0 to 65535. For example,
// "8080" passes, while "70000" or "80a" fails.
bool TfrmLoginX::ReadProxyPort(std::int32_t& port) {
  const QString text = Edit2->text().trimmed();
  if (text.isEmpty()) {
    port = 0;
    return true;
  }
  bool ok = false;
  const int value = text.toInt(&ok);
  if (ok && value >= 0 && value <= 65535) {
    port = value;
    return true;
  }
  if (Shader3->isHidden()) BitBtn1Click();  // the field must be visible to be corrected
  Fail(dm_.Resources->GetRes(objectName().toStdString(), "BadProxyPort",
                             Utf8ToGbk("代理端口必须是 0 到 65535 之间的数字.")),
       Edit2);
  return false;
}

void TfrmLoginX::BitBtn4Click() {
  // The password is trimmed first; an empty one only moves the focus to its field.
  const std::string password = Trim(QStringToGbk(edtPwd->text()));
  if (password.empty()) {
    edtPwd->setFocus();
    return;
  }
  // In debug mode, an unreadable distribution does not block the login.
  if (!DebugMode && !dm_.DistributionError.empty()) {
    Fail(dm_.Resources->GetRes(objectName().toStdString(), "BadDistribution",
                               Utf8ToGbk("服务器列表文件 Distribution.dst 无法读取: ")) +
             dm_.DistributionError,
         nullptr);
    return;
  }
  std::int32_t proxyPort = 0;
  if (!ReadProxyPort(proxyPort)) return;
  TClientConfig& config = *dm_.Config;
  // The proxy settings are kept in the config even if the login then fails; the values saved after
  // LoginUser are kept only on success.
  config.ProxyIs = ComboBox1->currentIndex();
  config.ProxyHost = QStringToGbk(Edit1->text());
  config.ProxyPort = proxyPort;
  config.ProxyUser = QStringToGbk(Edit3->text());
  config.ProxyPassword = QStringToGbk(Edit4->text());

  BitBtn4->setEnabled(false);
  // The button is disabled for the whole attempt, and the guard enables it again on every return,
  // failures included.
  const auto enableAgain = qScopeGuard([this] { BitBtn4->setEnabled(true); });
  const std::string user = Trim(QStringToGbk(cmbUser->currentText()));
  std::int32_t line = cmbNet->currentIndex();
  std::int32_t serverIndex = cmbServer->currentIndex();
  std::string error;
  // Reset here; reject sets it, so a close during the calls below can be detected after they
  // return.
  closed_ = false;
  const bool loggedIn = dm_.LoginUser(user, password, static_cast<std::uint8_t>(cmbtype->currentIndex()), line,
                                      serverIndex, error);
  // line is shown again in cmbNet, with whatever value LoginUser left in it, when it is in range.
  if (line >= 0 && line < cmbNet->count()) cmbNet->setCurrentIndex(line);
  if (!loggedIn) {
    Fail(error, edtPwd);
    return;
  }
  config.SYSResourceFile = QStringToGbk(cmblanguage->currentText());
  config.LastUserType = cmbtype->currentIndex();
  // With the remember box unchecked, the saved user is cleared.
  config.lastuser = chbRemind->isChecked() ? user : std::string();
  config.LastServer = serverIndex;
  config.LastNet = line;
  if (!config.Save()) WriteLog("TfrmLoginX: user.cfg could not be written");
  // An out-of-range server index leaves the name empty; index 0 stores the automatic entry's text.
  dm_.CurrentServerName =
      serverIndex >= 0 && serverIndex < cmbServer->count() ? QStringToGbk(cmbServer->itemText(serverIndex)) : "";

  // Progress callbacks: the start sets the range and shows the bar, each step sets the value, and
  // the end hides it.
  const bool loaded = dm_.LoadAccountData(
      error,
      [this](TAppDM*, int steps) {
        ProgressBar1->setRange(0, steps);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
      },
      [this](TAppDM*, int step) { ProgressBar1->setValue(step); },
      [this](TAppDM*) { ProgressBar1->hide(); });
  if (closed_) return;  // closed while the login ran
  if (loaded) {
    accept();
    return;
  }
  // The bar is hidden again on failure, whatever the callbacks did.
  ProgressBar1->hide();
  Fail(error, nullptr);
}

void TfrmLoginX::BitBtn1Click() {
  // The height tells the state: at kLoginHeight the panel is closed, so this click opens it and
  // adds its height.
  const bool open = height() == kLoginHeight;
  Shader3->setVisible(open);
  setFixedSize(kLoginWidth, open ? kLoginHeight + kNetworkPanelHeight : kLoginHeight);
}

void TfrmLoginX::Label4Click() {
  const TSoftDistribution& d = *dm_.Distribution;
  // Type 1 registers on the web page, and nothing else is done.
  if (d.UserRegType == 1) {
    OpenURL(d.UserRegUrl);
    return;
  }
  std::string custId;
  // The hook, when set, replaces the built-in registration dialog.
  const bool created =
      RegistrationDialog()
          ? RegistrationDialog()(this, custId)
          : ShowRegistration(dm_.Context(), *dm_.Trading,
                             [this](std::string& errorText) { return dm_.PrepareRegistration(errorText); }, custId, this);
  if (created) {
    cmbtype->setCurrentIndex(0);
    edtPwd->setText(Gbk(custId));  // a new account's first password is its id
  }
  // Any id returned goes into the user field, even when creation did not succeed.
  if (!custId.empty()) cmbUser->setEditText(Gbk(custId));
}

void TfrmLoginX::lblHomePageClick() { OpenURL(dm_.Distribution->CompHomepage); }

void TfrmLoginX::Image2Click() { reject(); }

// Also reached by Escape and the close glyph; closed_ tells BitBtn4Click to stop once its calls
// return.
void TfrmLoginX::reject() {
  closed_ = true;
  QDialog::reject();
}

bool TfrmLoginX::IsCaptionHit(const QPoint& pos) const {
  const QRect bar(Shape1->mapTo(this, QPoint(0, 0)), Shape1->size());
  // The close glyph, widened by one pixel all round, is excluded, so clicking it never starts a
  // drag.
  const QRect close = QRect(Image2->mapTo(this, QPoint(0, 0)), Image2->size()).adjusted(-1, -1, 1, 1);
  return bar.contains(pos) && !close.contains(pos);
}

void TfrmLoginX::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton && IsCaptionHit(pos)) {
    // The system move is preferred. Only when there is no window handle, or the move is refused,
    // does the dialog drag itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // The cursor's offset from the frame's corner, kept so that the window follows the cursor
    // without jumping.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  QDialog::mousePressEvent(event);
}

void TfrmLoginX::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPosition().toPoint() - dragOffset_);
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void TfrmLoginX::mouseReleaseEvent(QMouseEvent* event) {
  // Any release ends a manual drag.
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}
