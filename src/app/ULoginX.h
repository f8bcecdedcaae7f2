#pragma once
// TfrmLoginX: the first window. Picks the language, takes the account, password, account type
// and optionally a proxy, a network line and a server, then logs in and loads the account
// through the data module with a progress bar. Closes with Accepted only when both succeeded.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TAppDM;
class TShader;
class TDesignCaptions;

// A label that reports clicks (links, the close image).
class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

inline constexpr int kLoginWidth = 522;
inline constexpr int kLoginHeight = 323;
inline constexpr int kNetworkPanelHeight = 108;

class TfrmLoginX : public QDialog {
  Q_OBJECT
 public:
  // Replaces the practice-account registration dialog (tests); true with the new account id
  // when one was made. Unset: the registration dialog runs.
  using TRegistrationDialog = std::function<bool(QWidget* owner, std::string& newCustId)>;
  static TRegistrationDialog& RegistrationDialog();

  explicit TfrmLoginX(TAppDM& dm, QWidget* parent = nullptr);
  ~TfrmLoginX() override;

  // Shows the dialog modally; true when it closed with OK.
  bool Execute();

  // Event handlers, public so that the windows' tests can drive them like a click would.
  void FormCreate();
  void cmblanguageChange();
  void BitBtn4Click();
  void BitBtn1Click();
  void Label4Click();
  void lblHomePageClick();
  void Image2Click();
  // Esc and the close image: a login still under way then ends without opening the terminal.
  void reject() override;
  // The title bar drags: inside Shape1, outside Image2 enlarged by one pixel.
  bool IsCaptionHit(const QPoint& pos) const;

  QLabel* Image1 = nullptr;
  QWidget* Shape1 = nullptr;
  TClickLabel* Image2 = nullptr;
  QLabel* Label14 = nullptr;
  TShader* Shader1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cmblanguage = nullptr;
  QLabel* Label9 = nullptr;
  QComboBox* cmbUser = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* edtPwd = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* cmbtype = nullptr;
  QLabel* Label12 = nullptr;
  QCheckBox* chbRemind = nullptr;
  TClickLabel* Label4 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  TShader* Shader3 = nullptr;
  QLabel* Label5 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cmbNet = nullptr;
  QLabel* Label11 = nullptr;
  QComboBox* cmbServer = nullptr;
  TShader* Shader4 = nullptr;
  TClickLabel* lblHomePage = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildTitle(QWidget* title);
  void BuildMainPanel();
  void BuildNetworkPanel();
  void BuildBottomPanel();
  void FormShow();
  // The proxy port field as a number; false (with a message) when it is not one.
  bool ReadProxyPort(std::int32_t& port);
  void Fail(const std::string& text, QWidget* focus);

  TAppDM& dm_;
  std::unique_ptr<TDesignCaptions> designCaptions_;
  QWidget* title_ = nullptr;
  QPoint dragOffset_;
  bool dragging_ = false;
  bool closed_ = false;
};
