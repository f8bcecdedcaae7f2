// The indicator template, its limits, the right-click menu and the object-list dialog.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "chart/GListBox.h"
#include "chart/GPSpeedButton.h"
#include "chart/HintWindow.h"
#include "chart/UChartObjs.h"
#include "core/UGbk.h"

using charttest::ChartFixture;

namespace {

class MenuFixture : public ChartFixture {
 public:
  MenuFixture() : ChartFixture(300) {
    chart->SetIndicatorLibrary(&charttest::ShippedLibrary());
    chart->SetTechWindows(1);
    Shot();
    // The mouse over the price pane, as when the menu opens there.
    Press(QPoint(100, 100), Qt::RightButton);
    Release(QPoint(100, 100), Qt::RightButton);
  }

  // The menu item with that caption, searched through the submenus.
  static QAction* Find(QMenu& menu, const char* caption) {
    for (QAction* action : menu.actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
      if (action->menu())
        if (QAction* inner = Find(*action->menu(), caption)) return inner;
    }
    return nullptr;
  }

  QAction* Item(const char* caption) {
    QMenu& menu = chart->Menu();
    emit menu.aboutToShow();
    return Find(menu, caption);
  }
};

}  // namespace

TEST(ChartTemplate, MenuAddsIndicatorsUntilThreePanesAndNoFurther) {
  MenuFixture f;
  ASSERT_GT(charttest::ShippedLibrary().Count(), 10);
  const struct {
    const char* Name;
    bool Added;
    int Panes;
  } steps[] = {
      {"MACD", true, 2},
      {"macd", false, 2},  // already there: nothing changes
      {"BOLL", true, 2},   // over the prices: no pane of its own
      {"KDJ", true, 3},
      {"NOSUCH", true, 3},  // kept in the template, skipped when rebuilding
      {"RSI", true, 4},
      {"BBI", false, 4},   // four panes shown: not even an overlay is added
      {"CCI", false, 4},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(f.chart->AddChartIndicator(s.Name, true), s.Added) << s.Name;
    EXPECT_EQ(f.chart->TechWindows(), s.Panes) << s.Name;
  }
  EXPECT_EQ(f.chart->ChartIndicators, (TStringList{"MACD", "BOLL", "KDJ", "NOSUCH", "RSI"}));
  EXPECT_EQ(UpperCase(f.chart->Pane(1).Formula().TechName), "MACD");
  EXPECT_EQ(UpperCase(f.chart->Pane(2).Formula().TechName), "KDJ");
  EXPECT_EQ(UpperCase(f.chart->Pane(3).Formula().TechName), "RSI");
  // The overlay runs in the price pane.
  EXPECT_NE(f.chart->Pane(0).Formula().FindSeries("mid"), nullptr);
  f.Shot();
  EXPECT_TRUE(f.messages.empty()) << f.messages.front();
}

TEST(ChartTemplate, TemplateFilesAddWithoutTheLimitAndBadOnesStayBounded) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("chartind.dat")).toStdString();
  const struct {
    std::string Text;
    int Panes;
  } cases[] = {
      {"MACD\nKDJ\nRSI\nCCI\nDMI\n", 6},     // five own panes: six panes in all
      {"", 1},                               // no names: "MA" alone, over the prices
      {"ma\r\n\r\n  boll  \r\nMA\n", 1},
      {"NOSUCH\n\x01\x02garbage\xff\n", 1},
      {[] {
         std::string many;
         for (int i = 0; i < 5000; ++i) many += (i % 3 ? "X" + std::to_string(i) : std::string("MACD")) + "\n";
         return many;
       }(),
       2},
      {"MACD\nKDJ\nRSI\nCCI\nDMI\nROC\nPSY\nCR\nBIAS\nW&R\nTRIX\nDMA\n", 10},  // panes end at nine
  };
  for (const auto& c : cases) {
    testsupport::WriteFileBytes(path, c.Text);
    ChartFixture f(200);
    f.chart->SetIndicatorLibrary(&charttest::ShippedLibrary());
    f.chart->SetTechWindows(1);
    f.chart->LoadTemplateFile(path);
    EXPECT_EQ(f.chart->TechWindows(), c.Panes) << c.Text.substr(0, 40);
    f.Shot();
  }
}

TEST(ChartTemplate, SavedTemplateReadsBack) {
  MenuFixture f;
  for (const char* name : {"MACD", "BOLL", "KDJ"}) f.chart->AddChartIndicator(name, true);
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("chartind.dat")).toStdString();
  ASSERT_TRUE(f.chart->SaveTemplate(path));
  EXPECT_EQ(LoadChartTemplate(path), f.chart->ChartIndicators);
  ChartFixture g(100);
  g.chart->SetIndicatorLibrary(&charttest::ShippedLibrary());
  g.chart->SetTechWindows(1);
  g.chart->LoadTemplateFile(path);
  EXPECT_EQ(g.chart->ChartIndicators, f.chart->ChartIndicators);
  EXPECT_EQ(g.chart->TechWindows(), 3);
  EXPECT_FALSE(f.chart->SaveTemplate("/nonexistent/dir/chartind.dat"));
}

TEST(ChartMenu, ItemsActOnThePaneUnderTheMouse) {
  MenuFixture f;
  QMenu& menu = f.chart->Menu();
  emit menu.aboutToShow();
  QStringList top;
  for (QAction* a : menu.actions()) top << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(top.join(QLatin1Char('|')),
            QString::fromUtf8("删除指标|删除画线|-|缩进|-|放大|缩小|-|蜡烛图|美国线|-|画线|-|常用指标|趋向类指标|"
                              "反趋向类指标|能量类指标|压力支撑指标|其他指标|-|修改指标公式|指标用法注释|-|保存模板"));
  // The common list holds the library's names in the list's order, captioned with the title.
  QMenu* common = f.Item("常用指标")->menu();
  ASSERT_NE(common, nullptr);
  ASSERT_FALSE(common->actions().isEmpty());
  EXPECT_TRUE(common->actions().front()->text().startsWith(QStringLiteral("BOLL ")));
  EXPECT_TRUE(f.Item("趋向类指标")->menu()->actions().front()->text().startsWith(QStringLiteral("MACD ")));

  // An indicator chosen from a submenu is added and the chart rebuilt at once.
  QAction* macd = nullptr;
  for (QAction* a : common->actions())
    if (a->text().startsWith(QStringLiteral("MACD "))) macd = a;
  ASSERT_NE(macd, nullptr);
  macd->trigger();
  EXPECT_EQ(f.chart->TechWindows(), 2);
  // Bar style carries the check mark of the current style.
  f.Item("美国线")->trigger();
  EXPECT_EQ(f.chart->KStyle(), TKStyple::ksAmericia);
  EXPECT_TRUE(f.Item("美国线")->isChecked());
  EXPECT_FALSE(f.Item("蜡烛图")->isChecked());
  // A drawing tool from the menu.
  f.Item("黄金分割线")->trigger();
  EXPECT_TRUE(f.chart->DrawingMode());
  EXPECT_EQ(f.chart->DrawingTool(), 10);
  f.chart->CancelDrawing();

  // With the mouse over no pane only zoom and bar style act.
  f.Press(QPoint(100, f.chart->height() - 3), Qt::RightButton);  // the bottom strip
  f.Release(QPoint(100, f.chart->height() - 3), Qt::RightButton);
  ASSERT_EQ(f.chart->CurrentPane(), -1);
  for (QAction* a : f.Item("常用指标")->menu()->actions()) a->trigger();
  EXPECT_EQ(f.chart->TechWindows(), 2);
  f.Item("趋势线")->trigger();
  EXPECT_FALSE(f.chart->DrawingMode());
  f.chart->Pane(0).AddDrawing(XXLine());
  f.Item("删除画线")->trigger();
  EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
  const int scale = f.chart->Scale();
  f.Item("放大")->trigger();
  EXPECT_EQ(f.chart->Scale(), scale * 2);
  f.Item("蜡烛图")->trigger();
  EXPECT_EQ(f.chart->KStyle(), TKStyple::ksBar);
}

TEST(ChartObjectList, UncheckedRowsLeaveTheChart) {
  const struct {
    std::vector<int> Uncheck;
    bool Accept;
    bool Changed;
    TStringList Left;
    int Panes;
  } cases[] = {
      {{}, true, false, {"MACD", "BOLL", "KDJ"}, 3},        // OK without unchecking: unchanged
      {{0, 2}, false, false, {"MACD", "BOLL", "KDJ"}, 3},   // Cancel: unchanged
      {{1}, true, true, {"MACD", "KDJ"}, 3},
      {{0, 1, 2}, true, true, {}, 1},                       // everything: the price pane alone
  };
  for (const auto& c : cases) {
    MenuFixture f;
    for (const char* name : {"MACD", "BOLL", "KDJ"}) f.chart->AddChartIndicator(name, true);
    charttest::OnNextModal([&c](QWidget* modal) {
      auto* dialog = qobject_cast<TfrmChartObjs*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("对象列表"));
      ASSERT_EQ(dialog->lvItems->topLevelItemCount(), 3);
      EXPECT_EQ(dialog->lvItems->topLevelItem(0)->text(2), QStringLiteral("指标"));
      EXPECT_FALSE(dialog->lvItems->topLevelItem(0)->text(1).isEmpty());
      for (int row : c.Uncheck) dialog->lvItems->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
      QTest::mouseClick(c.Accept ? dialog->btnOK : dialog->btnCancel, Qt::LeftButton);
    });
    f.Item("删除指标")->trigger();
    EXPECT_EQ(f.chart->ChartIndicators, c.Left);
    EXPECT_EQ(f.chart->TechWindows(), c.Panes);
  }
  // An empty template and a library without the names still fill the dialog.
  TfrmChartObjs dialog;
  dialog.Fill({"NOSUCH"});
  EXPECT_EQ(dialog.lvItems->topLevelItem(0)->text(1), QString());
  TStringList none;
  EXPECT_FALSE(dialog.ApplyTo(none));
}

TEST(ChartHintWindow, CloseButtonHidesItAndTellsTheChart) {
  THintWin hint;
  int closed = 0;
  hint.OnCloseButton = [&](THintWin*) { ++closed; };
  hint.ShowHint();
  EXPECT_TRUE(hint.Shown());
  EXPECT_EQ(hint.size(), QSize(135, 215));
  hint.SPB21->click();
  EXPECT_FALSE(hint.Shown());
  EXPECT_FALSE(hint.isVisible());
  EXPECT_EQ(closed, 1);
  // The window's own close hides it the same way, without the chart's callback.
  hint.ShowHint();
  hint.close();
  EXPECT_FALSE(hint.Shown());
  EXPECT_EQ(closed, 1);
  int scrolls = 0;
  hint.Memo1->OnScroll = [&](TGListBox*) { ++scrolls; };
  for (int i = 0; i < 200; ++i) hint.Memo1->addItem(QString::number(i));
  hint.ShowHint();
  hint.Memo1->scrollToBottom();
  EXPECT_GT(scrolls, 0);
}
