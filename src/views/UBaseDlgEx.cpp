/*
 * Gives dialogs localized texts from the context's resources and a delayed subscription to the
 * quote store bound to a TObserverRegistration; TfrmTradeBaseDlg adds a product picker, two
 * quantity pages and a bid/ask caption. FormCreate localizes and fills the controls, then
 * StartQuotes arms a one-second timer whose timeout subscribes once. Each quote calls
 * QuoteArrived, which in the trade dialog redraws the caption from the selected product.
 * StopQuotes, called from done and the destructor, clears the handler and drops the registration.
 */
#include "views/UBaseDlgEx.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/USYSResources.h"
#include "views/UDialogInput.h"
#include "views/ULocalizeForm.h"

namespace {
// Delay between StartQuotes and the subscription; the timer fires once because Subscribe stops it.
constexpr int kQuoteDelayMs = 1000;
}  // namespace

// ---------------------------------------------------------------- TfrmBaseDlgEx

TfrmBaseDlgEx::TfrmBaseDlgEx(TTerminalContext& context, const QString& formName, QWidget* parent)
    : QDialog(parent), context_(context), timer1_(new QTimer(this)) {
  setObjectName(formName);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(kQuoteDelayMs);
  connect(timer1_, &QTimer::timeout, this, [this] { Subscribe(); });
}

TfrmBaseDlgEx::~TfrmBaseDlgEx() { StopQuotes(); }

std::string TfrmBaseDlgEx::Res(std::string_view key, std::string_view defaultText) const {
  // The UTF-8 default is converted to GBK so it matches what the resource table returns.
  const std::string fallback = Utf8ToGbk(defaultText);
  return context_.Resources ? context_.Resources->GetRes("", key, fallback) : fallback;
}

QString TfrmBaseDlgEx::ResText(std::string_view key, std::string_view defaultText) const {
  return GbkToQString(Res(key, defaultText));
}

QString TfrmBaseDlgEx::FormText(std::string_view key, std::string_view defaultText) const {
  const std::string fallback = Utf8ToGbk(defaultText);
  // Looks the key up under this form's object name, while Res uses the empty section.
  return GbkToQString(context_.Resources ? context_.Resources->GetRes(QStringToGbk(objectName()), key, fallback) : fallback);
}

double TfrmBaseDlgEx::UnitLots() const { return context_.Customer ? context_.Customer->UnitLots() : 1.0; }

TStringList TfrmBaseDlgEx::QtyList(int maximum) const {
  return DialogQtyList(context_.Company ? context_.Company->QtyList : "", UnitLots(), maximum);
}

void TfrmBaseDlgEx::FormCreate() {
  if (context_.Resources) LocalizeForm(*context_.Resources, this);
  InitControls();
  subscribed_ = false;
}

void TfrmBaseDlgEx::StartQuotes() { timer1_->start(); }

void TfrmBaseDlgEx::Subscribe() {
  timer1_->stop();
  // Already subscribed or no quote store: nothing happens, and the stopped timer is not restarted,
  // so without a store this dialog gets no quotes.
  if (subscribed_ || !context_.Ticks) return;
  // The handler is set before registering so the first fanned-out quote already reaches
  // QuoteArrived.
  observer_.OnTickUpdate = [this](TTickUpdateObserver*, const TQuoteRecord& quote) { QuoteArrived(quote); };
  // Move-assigning drops any earlier registration before taking the new one.
  registration_ = TObserverRegistration(*context_.Ticks, observer_);
  subscribed_ = true;
}

void TfrmBaseDlgEx::StopQuotes() {
  timer1_->stop();
  if (!subscribed_) return;
  // The handler is cleared before the registration is dropped, as the observer's header asks.
  observer_.OnTickUpdate = nullptr;
  registration_.Reset();
  subscribed_ = false;
}

void TfrmBaseDlgEx::done(int result) {
  // Quotes stop whatever result closes the dialog, before QDialog::done runs.
  StopQuotes();
  QDialog::done(result);
}

// ---------------------------------------------------------------- TfrmTradeBaseDlg

QString TickCaption(int digit, double bid, double ask) {
  // Gives " <bid> / <ask>", each formatted with the product's digit count.
  return QString::fromStdString(" " + FormatPrice(digit, false, "", bid) + " / " + FormatPrice(digit, false, "", ask));
}

QLineEdit* NewReadOnlyEdit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  // Read-only amount fields take the window colour so they look like captions, right-aligned like
  // numbers.
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
  return edit;
}

QLabel* NewCaption(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

TfrmTradeBaseDlg::TfrmTradeBaseDlg(TTerminalContext& context, const QString& formName, QWidget* parent)
    : TfrmBaseDlgEx(context, formName, parent),
      cmbPro(new QComboBox(this)),
      cmbType(new QComboBox(this)),
      lblTickCaption(new QLabel(this)),
      PageControl1(new QTabWidget(this)),
      TabSheet1(new QWidget),
      GroupBox1(new QGroupBox(TabSheet1)),
      group1Layout(new QGridLayout(GroupBox1)),
      cmbQty(new QComboBox(GroupBox1)),
      edtAmount(NewReadOnlyEdit(QStringLiteral("edtAmount"), GroupBox1)),
      TabSheet2(new QWidget),
      GroupBox2(new QGroupBox(TabSheet2)),
      cmbQty2(new QComboBox(GroupBox2)),
      edtAmount2(NewReadOnlyEdit(QStringLiteral("edtAmount2"), GroupBox2)) {
  cmbPro->setObjectName(QStringLiteral("cmbPro"));
  cmbType->setObjectName(QStringLiteral("cmbType"));
  lblTickCaption->setObjectName(QStringLiteral("lblTickCaption"));
  lblTickCaption->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
  lblTickCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  cmbQty->setObjectName(QStringLiteral("cmbQty"));
  cmbQty2->setObjectName(QStringLiteral("cmbQty2"));
  // Editable, so a quantity outside the list can be typed.
  for (QComboBox* qty : {cmbQty, cmbQty2}) qty->setEditable(true);

  group1Layout->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("手数："), GroupBox1), 0, 0);
  group1Layout->addWidget(cmbQty, 0, 1);
  group1Layout->addWidget(NewCaption(QStringLiteral("Label3"), QStringLiteral("交易量："), GroupBox1), 0, 2);
  group1Layout->addWidget(edtAmount, 0, 3);
  (new QVBoxLayout(TabSheet1))->addWidget(GroupBox1);

  auto* group2Layout = new QGridLayout(GroupBox2);
  group2Layout->addWidget(NewCaption(QStringLiteral("Label12"), QStringLiteral("手数："), GroupBox2), 0, 0);
  group2Layout->addWidget(cmbQty2, 0, 1);
  group2Layout->addWidget(NewCaption(QStringLiteral("Label13"), QStringLiteral("交易量："), GroupBox2), 0, 2);
  group2Layout->addWidget(edtAmount2, 0, 3);
  (new QVBoxLayout(TabSheet2))->addWidget(GroupBox2);
  PageControl1->addTab(TabSheet1, QString());
  PageControl1->addTab(TabSheet2, QString());

  auto* top = new QHBoxLayout;
  top->addWidget(cmbPro, 1);
  top->addWidget(cmbType, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(lblTickCaption);
  layout->addWidget(PageControl1, 1);

  // Each index change outside a signal blocker reaches ProductSelected, which ignores -1 and
  // out-of-range indexes.
  connect(cmbPro, &QComboBox::currentIndexChanged, this, [this](int index) { ProductSelected(index); });
}

void TfrmTradeBaseDlg::FormCreate() {
  TfrmBaseDlgEx::FormCreate();
  // The tab bar is hidden, so only code can switch between the two pages.
  PageControl1->tabBar()->hide();
  PageControl1->setCurrentIndex(0);
  // Blocks currentIndexChanged while the list is rebuilt, so filling it selects no product.
  QSignalBlocker quiet(cmbPro);
  cmbPro->clear();
  symbols_.clear();
  if (TProducts* products = Products()) {
    TCollectionLock lock(*products);
    for (int i = 0; i < products->Count(); ++i) {
      const TProductItem& product = *products->Items(i);
      // Only products whose State is 1 are listed; symbols_ keeps their symbols at the same
      // indexes as the combo box.
      if (product.State != 1) continue;
      cmbPro->addItem(GbkToQString(product.sName));
      symbols_.push_back(product.Symbol);
    }
  }
  cmbPro->setCurrentIndex(-1);
  StartQuotes();
}

void TfrmTradeBaseDlg::SelectSymbol(const std::string& symbol) {
  for (std::size_t i = 0; i < symbols_.size(); ++i) {
    if (!SameText(symbols_[i], symbol)) continue;
    // Picking the current index again emits no signal, so ProductSelected is called directly to
    // refresh.
    if (cmbPro->currentIndex() == static_cast<int>(i)) ProductSelected(static_cast<int>(i));
    else cmbPro->setCurrentIndex(static_cast<int>(i));
    return;
  }
}

void TfrmTradeBaseDlg::ProductSelected(int index) {
  if (index < 0 || index >= static_cast<int>(symbols_.size())) return;
  // A product that has left the products list since FormCreate is not selected.
  if (!Products() || !Products()->ProductBySymbol(symbols_[index])) return;
  symbol_ = symbols_[index];
  ProductChanged();
}

TProductItem* TfrmTradeBaseDlg::SelectedProduct() const {
  return symbol_.empty() || !Products() ? nullptr : Products()->ProductBySymbol(symbol_);
}

TCompParamItem* TfrmTradeBaseDlg::SelectedCompParam() const {
  TCompParamItem* row = nullptr;
  // Needs a selected symbol, the company parameters and a customer, whose CompId picks the row.
  if (symbol_.empty() || !Context().CompParams || !Customer()) return nullptr;
  return Context().CompParams->FindCompParam(Customer()->CompId, symbol_, row) ? row : nullptr;
}

void TfrmTradeBaseDlg::ProductChanged() { ShowTickCaption(); }

void TfrmTradeBaseDlg::QuoteArrived(const TQuoteRecord&) { ShowTickCaption(); }

void TfrmTradeBaseDlg::ShowTickCaption() {
  if (const TProductItem* product = SelectedProduct()) {
    // Reads bid and ask from the product item, not from the quote just received.
    lblTickCaption->setText(TickCaption(product->Digit, product->Bid, product->Ask));
  }
}
