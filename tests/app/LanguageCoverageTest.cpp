// Every text the windows ask the resource table for is in every shipped language file, in
// English no window keeps a Chinese caption, and in no language a window cuts a caption off:
// the login dialog, the main window with a chart and its menu, the account, registration and
// order dialogs, the order receipt, the chart's and the formula dialogs and the statement
// windows run over the data module's table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTcpServer>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QAbstractScrollArea>
#include <QTreeView>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include "core/UGbk.h"
#include <string>
#include <utility>

#include "ExplorerTestSupport.h"
#include "HistoryServer.h"
#include "MarketPrices.h"
#include "TestSupport.h"
#include "app/UAbout.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountPwd.h"
#include "app/UAccountRpt.h"
#include "app/UBroadcastDlg.h"
#include "app/UCustFundInOut.h"
#include "app/UCustRegister.h"
#include "app/UExplorerChartArea.h"
#include "app/ULoginX.h"
#include "app/UStatementPreview.h"
#include "app/UStatementReport.h"
#include "app/UStatements.h"
#include "app/UfrmExplorer.h"
#include "chart/AddString.h"
#include "chart/EditFunc.h"
#include "chart/GP.h"
#include "chart/UChartObjs.h"
#include "chart/UChartXMng.h"
#include "chart/UIndContent.h"
#include "chart/UIndicatorsCfg.h"
#include "chart/note.h"
#include "core/UDateTime.h"
#include "core/USerializer.h"
#include "formula/FuncStr.h"
#include "core/UClientConfig.h"
#include "model/UProducts.h"
#include "model/UCustomers.h"
#include "model/USYSResources.h"
#include "views/UMessageBoxes.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UOrderReceipt.h"
#include "views/UOrderSellDlgEx.h"
#include "views/UTradePendDlg.h"

namespace {

using TKey = std::pair<std::string, std::string>;  // scope, key; both lower case
using TLook = std::function<void(QWidget&)>;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::set<TKey> Keys(const TSYSResources& table) {
  std::set<TKey> keys;
  for (const TResItem& item : table) keys.insert({Lower(item.ClassId), Lower(item.ResID)});
  return keys;
}

std::set<TKey> LanguageFileKeys(const std::string& language) {
  TSYSResources table;
  table.Clear();
  TSerializerCollection serializer;
  EXPECT_TRUE(serializer.LoadCollectionFromFile(table, LanguageFileName(VORANT_BIN_DIR, language))) << language;
  return Keys(table);
}

// The reasons a chart gives in the hint line for missing drawings or bars: drawings that cannot
// be read, a chart-data server that never answers and one that cannot be reached.
void LookAtChartProblems(explorertest::TExplorerRig& rig, TfrmExplorer& window, const TLook& look) {
  TQJChartXMng& charts = window.ChartArea().Manager();
  TProductItem* product = nullptr;
  ASSERT_TRUE(rig.dm.Products->FindBySymbol("EURUSD", product));
  const auto open = [&](int period, bool loads) {
    ASSERT_TRUE(charts.OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, period));
    const TfrmStockChart* chart = charts.ActiveChart();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return chart->Loaded() == loads && !chart->Problem().empty(); }))
        << period << ": " << chart->Problem();
    look(window);
  };
  const std::int32_t port = rig.dm.Config->TickCenter_Port;
  const int timeout = charts.HistoryTimeoutMs;
  TMarketPrices prices(*rig.dm.Products, 1);
  THistoryServer server(prices);
  std::string error;
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, error)) << error;
  rig.dm.Config->TickCenter_Port = server.Port();
  charts.DrawingStore().Put(product->Symbol, 60, "not drawings");
  open(60, true);

  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  rig.dm.Config->TickCenter_Port = silent.serverPort();
  charts.HistoryTimeoutMs = 50;
  open(240, false);
  silent.close();
  open(1440, false);
  rig.dm.Config->TickCenter_Port = port;
  charts.HistoryTimeoutMs = timeout;
}

void LookAtMainWindow(explorertest::TExplorerRig& rig, const TLook& look) {
  ASSERT_TRUE(rig.OpenPosition("EURUSD", kSideBuy, 1));
  TfrmExplorer& window = rig.OpenWindow();
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  window.ChartArea().OpenSymbolChart("EURUSD");
  window.ChartArea().ShowBarInfo(1.1, 1.2, 1.0, 1.15, QDateTime::currentDateTime());
  window.grab();  // the grids write their summary rows while they paint
  look(window);
  if (TGP* chart = window.findChild<TGP*>()) {
    QMenu& menu = chart->Menu();
    look(menu);
    for (QMenu* sub : menu.findChildren<QMenu*>()) look(*sub);
  }
  LookAtChartProblems(rig, window, look);
  window.hide();
  rig.CloseWindow();
}

void LookAtChartDialogs(const TLook& look) {
  TIndicators library;
  library.LoadLibrary(std::string(VORANT_BIN_DIR) + "/Chart.ind");
  {
    TfrmIndicatorsCfg dialog;
    dialog.Load(library, true);
    look(dialog);
  }
  {
    TEditFunc1 editor;
    editor.SetFormula("X:C;", "X.WFC");
    editor.show();
    editor.TestCompile();
    look(editor);
  }
  {
    TfrmChartObjs dialog;
    dialog.SetLibrary(&library);
    dialog.Fill({"MA"});
    look(dialog);
  }
  { TNotes dialog; look(dialog); }
  { TAddStr dialog; look(dialog); }
  {
    TfrmIndContent dialog;
    dialog.TestCompile();
    look(dialog);
  }
}

void LookAtStatements(TTerminalContext& context, const TLook& look) {
  TStatements statements(context);
  statements.OnShow = [&](TStatementReport& report, bool) {
    { TfrmStatementPreview preview(report); look(preview); }
    { TfrmReportDesigner designer(report); look(designer); }
    // The statement's own text, read as a caption.
    std::string html, error;
    ASSERT_TRUE(report.RenderHtml(html, error)) << error;
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    QLabel text(document.toPlainText());
    text.setObjectName(QStringLiteral("statementText"));
    look(text);
  };
  const TDateTime end = Now();
  statements.PrintAccountStatement(end - 30, end);
  statements.PrintActivityStatement(end - 30, end);
}

// Builds every window once over the data module's table and lets look() see each while it stands.
void LookAtEveryWindow(explorertest::TExplorerRig& rig, const TLook& look) {
  TScopedMessageBoxHooks quiet({[](QWidget*, const std::string&) {}, [](QWidget*, const std::string&) { return false; },
                                [](const std::string&) {}});
  { TfrmLoginX login(rig.dm); look(login); }
  LookAtMainWindow(rig, look);
  TTerminalContext& context = rig.dm.Context();
  { TfrmAccountPwd dialog(context); look(dialog); }
  { TfrmCustFundInOut dialog(context); look(dialog); }
  { TfrmAccountRpt dialog(context); look(dialog); }
  { TfrmAccountDlgX dialog(context); look(dialog); }
  { TfrmAbout dialog(context); look(dialog); }
  { TfrmBroadcastDlg dialog(context); look(dialog); }
  { TfrmCustRegister dialog(context, *rig.dm.Trading, [](std::string&) { return false; }); look(dialog); }
  {
    TfrmOrderNewDlgEx dialog(context);
    dialog.OpenMarketOrder("EURUSD");
    look(dialog);
    dialog.OpenPendingOrder("EURUSD");
    look(dialog);
  }
  { TfrmOrderSellDlgEx dialog(context); look(dialog); }
  { TfrmTradePendDlg dialog(context); look(dialog); }
  {
    TfrmOrderReceipt receipt;
    receipt.Fill("#", "100001", 1, 1.2345);
    look(receipt);
  }
  LookAtChartDialogs(look);
  LookAtStatements(context, look);
}

// The language as chosen at the last login: the login dialog takes the configured language and
// reads it from the program folder, the other windows the table it loaded.
void UseLanguage(explorertest::TExplorerRig& rig, const std::string& language) {
  rig.dm.Config->SYSResourceFile = language;
  const std::string file = LanguageFileName(rig.FolderPath(), language);
  if (!QFile::exists(QString::fromStdString(file))) {
    ASSERT_TRUE(QFile::copy(QString::fromStdString(LanguageFileName(VORANT_BIN_DIR, language)), QString::fromStdString(file)));
  }
  rig.dm.Resources->FileName = file;
  rig.dm.Resources->Reload();
}

bool HasChinese(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF; });
}

// The captions a user reads in the window: titles, labels, buttons, group and tab titles,
// column titles, menus and actions. Cells, edit fields and lists hold data and are left out,
// as are the chart tabs, which carry the product's name from the dealer.
QStringList Captions(QWidget& window) {
  QStringList captions{window.windowTitle()};
  QList<QObject*> objects{&window};
  objects += window.findChildren<QObject*>();
  for (QObject* object : objects) {
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isHidden() && widget != &window) continue;
    if (auto* label = qobject_cast<QLabel*>(object)) captions << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) captions << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(object)) captions << group->title();
    if (auto* menu = qobject_cast<QMenu*>(object)) captions << menu->title();
    if (auto* action = qobject_cast<QAction*>(object); action && action->isVisible()) captions << action->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && edit->isReadOnly()) captions << edit->text();
    if (auto* tabs = qobject_cast<QTabWidget*>(object); tabs && !dynamic_cast<TQJChartXMng*>(object))
      for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    if (auto* header = qobject_cast<QHeaderView*>(object); header && header->model() && !header->isHidden())
      for (int i = 0; i < header->count(); ++i)
        captions << header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
    if (QVariant caption = object->property("caption"); caption.typeId() == QMetaType::QString)
      captions << caption.toString();
  }
  return captions;
}

TEST(LanguageCoverageTest, EveryLanguageFileHoldsEveryTextTheWindowsLookUp) {
  explorertest::TExplorerRig rig;
  std::string error;
  ASSERT_TRUE(rig.LogIn(explorertest::kPractice, explorertest::kPracticePassword, error)) << error;
  // The recording table: nothing but what the windows add while they are built.
  rig.dm.Resources->Clear();
  LookAtEveryWindow(rig, [](QWidget&) {});
  const std::set<TKey> asked = Keys(*rig.dm.Resources);
  ASSERT_FALSE(asked.empty());
  // The chart area, the chart's menu, the formula dialogs, the receipt and the statements
  // were among them.
  for (const TKey& key : {TKey{"frmexplorer", "chartbarhint"}, TKey{"frmexplorer", "actchart_linetrend"},
                          TKey{"gp", "menucommonindicators"}, TKey{"frmindicatorscfg", "label1"},
                          TKey{"editfunc1", "compileok"}, TKey{"frmorderreceipt", "rowprice"},
                          TKey{"tqjordergrids", "summaryline"}, TKey{"frmstockchart", "drawingsnotrestored"},
                          TKey{"frmstockchart", "nodatasilent"}, TKey{"frmstockchart", "nodataunreachable"}}) {
    EXPECT_TRUE(asked.count(key)) << key.first << " " << key.second;
  }

  for (const char* language : {"Simplified", "Traditional", "English"}) {
    const std::set<TKey> held = LanguageFileKeys(language);
    for (const TKey& key : asked) {
      EXPECT_TRUE(held.count(key)) << language << ".lng lacks scope '" << key.first << "' key '" << key.second << "'";
    }
  }
}

TEST(LanguageCoverageTest, InEnglishNoWindowShowsAChineseCaption) {
  explorertest::TExplorerRig rig;
  std::string error;
  ASSERT_TRUE(rig.LogIn(explorertest::kPractice, explorertest::kPracticePassword, error)) << error;
  UseLanguage(rig, "English");
  // Names from the dealer and the indicator library are data, not captions.
  QStringList data{GbkToQString(rig.dm.Customer->FirstName), GbkToQString(rig.dm.Customer->LastName)};
  for (int i = 0; i < rig.dm.Products->Count(); ++i) data << GbkToQString(rig.dm.Products->Items(i)->sName);
  TIndicators library;
  library.LoadLibrary(std::string(VORANT_BIN_DIR) + "/Chart.ind");
  for (int i = 0; i < library.Count(); ++i) data << GbkToQString(library.Items(i)->STitle);
  data.removeAll(QString());
  LookAtEveryWindow(rig, [&](QWidget& window) {
    for (QString caption : Captions(window)) {
      for (const QString& name : data) caption.remove(name);
      EXPECT_FALSE(HasChinese(caption)) << window.objectName().toStdString() << ": " << caption.toStdString();
    }
  });
}

// Captions cut off where the user reads them: a label, button or caption-painting control
// narrower than its text, or reaching past the right edge of the control that holds it.
QStringList ClippedCaptions(QWidget& window) {
  QStringList clipped;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&window) || widget->window() != &window) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->wordWrap() || !label->pixmap().isNull()) continue;
      text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (qobject_cast<QToolButton*>(widget)) continue;  // toolbars elide and fold their own
      text = button->text();
    } else if (QVariant caption = widget->property("caption"); caption.typeId() == QMetaType::QString) {
      text = caption.toString();
    } else {
      continue;
    }
    if (text.trimmed().isEmpty()) continue;
    const QString what = widget->objectName() + QStringLiteral(" '") + text + QStringLiteral("'");
    QWidget* holder = widget->parentWidget();
    if (widget->width() < widget->sizeHint().width()) {
      clipped << what + QStringLiteral(" is %1 px wide, needs %2").arg(widget->width()).arg(widget->sizeHint().width());
    } else if (holder && !qobject_cast<QAbstractScrollArea*>(holder->parentWidget()) &&
               widget->geometry().right() > holder->rect().right()) {
      clipped << what + QStringLiteral(" ends at %1 in %2 px").arg(widget->geometry().right() + 1).arg(holder->width());
    }
  }
  return clipped;
}

TEST(LanguageCoverageTest, NoWindowCutsOffACaptionInAnyLanguage) {
  explorertest::TExplorerRig rig;
  std::string error;
  ASSERT_TRUE(rig.LogIn(explorertest::kPractice, explorertest::kPracticePassword, error)) << error;
  for (const char* language : {"Simplified", "Traditional", "English"}) {
    UseLanguage(rig, language);
    LookAtEveryWindow(rig, [&](QWidget& window) {
      if (qobject_cast<QMenu*>(&window)) return;  // menus size themselves to their entries
      const bool shown = window.isVisible();
      if (!shown) window.show();
      QApplication::processEvents();
      for (const QString& clipped : ClippedCaptions(window)) {
        ADD_FAILURE() << language << ": " << window.objectName().toStdString() << ": " << clipped.toStdString();
      }
      if (!shown) window.hide();
    });
  }
}

}  // namespace
