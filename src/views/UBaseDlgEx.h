#pragma once
// The bases of the trading dialogs. TfrmBaseDlgEx gives a dialog its localization, the data
// module's objects and a quote subscription that starts one timer tick after the dialog opens
// and ends when it closes; TfrmTradeBaseDlg adds the product selector with the live bid/ask
// caption and the quantity widgets.
//
// Building order: a dialog's constructors build its controls; the most derived constructor
// then calls FormCreate() once, which localizes the finished form and runs InitControls().
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <string>
#include <string_view>

#include "core/ToolsUtils.h"
#include "net/UClientTrading.h"
#include "net/UTerminalContext.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

class TCompParamItem;
class TCustomerItem;
class TProductItem;
class TProducts;
class TSYSResources;

class TfrmBaseDlgEx : public QDialog, public TOrderResultReceiver {
 public:
  TfrmBaseDlgEx(TTerminalContext& context, const QString& formName, QWidget* parent = nullptr);
  ~TfrmBaseDlgEx() override;

  // The text of the key without scope (GBK), or the default (UTF-8 source text) without a table.
  std::string Res(std::string_view key, std::string_view defaultText) const;
  QString ResText(std::string_view key, std::string_view defaultText) const;
  // A text in the form's own scope, where LocalizeForm keeps its captions.
  QString FormText(std::string_view key, std::string_view defaultText) const;

  TTerminalContext& Context() const { return context_; }
  TSYSResources* Resources() const { return context_.Resources; }
  TProducts* Products() const { return context_.Products; }
  TCustomerItem* Customer() const { return context_.Customer; }
  TClientTrading* Trading() const { return context_.Trading; }

  // Contract unit of the customer in lots (1 without a customer).
  double UnitLots() const;
  // The company's quantity list for the order dialogs, cut at maximum (0: none), in lots.
  TStringList QtyList(int maximum) const;

  // Enables Timer1; its first tick subscribes the dialog to the quote store.
  void StartQuotes();
  // Ends the subscription (also on closing).
  void StopQuotes();
  bool Subscribed() const { return subscribed_; }
  // Disabled at creation, 1000 ms; tests shorten it.
  QTimer& Timer1() const { return *timer1_; }

  virtual void InitControls() {}
  virtual void QuoteArrived(const TQuoteRecord& quote) { (void)quote; }
  void OrderResult(const TOrderResult& result) override { (void)result; }

 protected:
  // Localizes the form (scope: its object name) and runs InitControls; once, from the most
  // derived constructor.
  virtual void FormCreate();
  void done(int result) override;

 private:
  void Subscribe();

  TTerminalContext& context_;
  QTimer* timer1_;
  TTickUpdateObserver observer_;
  TObserverRegistration registration_;
  bool subscribed_ = false;
};

class TfrmTradeBaseDlg : public TfrmBaseDlgEx {
 public:
  TfrmTradeBaseDlg(TTerminalContext& context, const QString& formName, QWidget* parent = nullptr);

  // Selects that product in cmbPro when it is listed, and runs the selection change.
  void SelectSymbol(const std::string& symbol);
  // Shows the product's prices in lblTickCaption.
  virtual void ProductChanged();
  void QuoteArrived(const TQuoteRecord& quote) override;

  // The selected product's symbol ("" for none); the product and the company parameter row
  // are looked up again on every use, as pushes may replace them.
  const std::string& SelectedSymbol() const { return symbol_; }
  TProductItem* SelectedProduct() const;
  TCompParamItem* SelectedCompParam() const;

 protected:
  // Hides the page tabs, lists the tradable products and starts the quotes.
  void FormCreate() override;
  void ShowTickCaption();

  QComboBox* cmbPro;
  QComboBox* cmbType;
  QLabel* lblTickCaption;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QGroupBox* GroupBox1;
  QGridLayout* group1Layout;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  QWidget* TabSheet2;
  QGroupBox* GroupBox2;
  QComboBox* cmbQty2;
  QLineEdit* edtAmount2;

 private:
  void ProductSelected(int index);

  // Parallel to cmbPro's items.
  TStringList symbols_;
  std::string symbol_;
};

// Caption of the bid and ask: " %s / %s", each with the product's digits.
QString TickCaption(int digit, double bid, double ask);
// A read-only edit for values the dialog computes.
QLineEdit* NewReadOnlyEdit(const QString& name, QWidget* parent);
// A label of a caption, named so that localization finds it.
QLabel* NewCaption(const QString& name, const QString& text, QWidget* parent);
