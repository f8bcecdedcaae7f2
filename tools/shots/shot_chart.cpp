// The chart control as a trader sees it: candles and open-high-low-close bars with three
// indicator panes and the crosshair, every drawing tool's figure, the right-click menu open,
// and the chart's dialogs (object list, formula editor, comment editor, text, indicator
// library and full text).
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>
#include <random>

#include "ShotSupport.h"
#include "chart/AddString.h"
#include "chart/EditFunc.h"
#include "chart/GP.h"
#include "chart/UChartData.h"
#include "chart/UChartObjs.h"
#include "chart/UIndContent.h"
#include "chart/UIndicatorsCfg.h"
#include "chart/note.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"
#include "views/UWindowTexts.h"

namespace {

// EURUSD hourly bars from the simulator, or a random walk when it is not running.
std::array<std::vector<double>, 6> Bars(const TDealerPorts& ports) {
  // History is requested only when the simulator's history port is known.
  if (ports.History) {
    TChartDataContainer data;
    data.Host = "127.0.0.1";
    data.Port = ports.History;
    data.Symbol = "EURUSD";
    THistoryRecord request;
    request.Symbol = "EURUSD";
    request.Period = 60;
    request.Digits = 4;
    data.SetRequest(request);
    bool loaded = false;
    // The callback only sets the flag. The loop below waits for it for at most 100 × 50 ms, that
    // is 5 seconds.
    data.OnHistoryLoaded = [&](TChartDataContainer*) { loaded = true; };
    if (data.RequestHistory())
      for (int i = 0; i < 100 && !loaded; ++i) TShotSession::Settle(50);
    // Falls through to the random walk when no bars arrived, even with the port known.
    if (data.BarCount() > 0) return ChartHandOverSeries(data);
  }
  // Six series in the order date, time, open, high, low, close, matching kChartSeriesNames as Feed
  // uses them.
  std::array<std::vector<double>, 6> series;
  // A fixed seed of 11 makes every run draw the same bars.
  std::mt19937 random(11);
  std::normal_distribution<double> step(0.0, 0.0009);
  double price = 1.0850;
  for (int i = 0; i < 600; ++i) {
    // close is open plus a normal step (standard deviation 0.0009) plus a drift of at most 0.00012
    // that follows sin(i/40), a cycle of about 251 bars.
    const double open = price, close = open + step(random) + 0.00012 * std::sin(i / 40.0);
    // Every 24 bars share one day offset, and time is i % 24 × 100 in hhmm. For example, i = 30
    // gives day offset 1 at time 600.
    series[0].push_back(20240301 + (i / 24) % 28);
    series[1].push_back(i % 24 * 100);
    series[2].push_back(open);
    // High and low extend beyond the larger and smaller of open and close by half the absolute
    // value of a fresh step.
    series[3].push_back(std::max(open, close) + std::fabs(step(random)) / 2);
    series[4].push_back(std::min(open, close) - std::fabs(step(random)) / 2);
    series[5].push_back(close);
    price = close;
  }
  return series;
}

void Feed(TGP& chart, const std::array<std::vector<double>, 6>& series) {
  for (std::size_t k = 0; k < series.size(); ++k)
    chart.SetSeries(kChartSeriesNames[k], series[k].data(), static_cast<int>(series[k].size()), k + 1 == series.size());
}

void Key(TGP& chart, int key, int times) {
  for (int i = 0; i < times; ++i) {
    // Only key presses are sent, with no releases.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&chart, &press);
  }
}

TGP* NewChart(TIndicators& library, const std::array<std::vector<double>, 6>& series, QWidget* parent = nullptr) {
  // With no parent the caller owns the chart and must delete it; with a parent, Qt's parent
  // deletes it.
  auto* chart = new TGP(nullptr, "EURUSD", 60, parent);
  chart->SetStock("EURUSD", "EURUSD");
  chart->SetDigits(4);
  chart->SetIndicatorLibrary(&library);
  Feed(*chart, series);
  return chart;
}

// A figure from two points given as fractions of the price pane's plot.
void Figure(TGP& chart, int tool, QPointF a, QPointF b, const QString& text) {
  // The repaint comes first so the pane's plot rectangle and scales match the chart's current size
  // before the fractions are converted.
  chart.repaint();
  TChartPane& pane = chart.Pane(0);
  const QRect plot = pane.PlotRect();
  XXLine line;
  line.ToolType = tool;
  line.Color = kColorSilver;
  line.Text = QStringToGbk(text);
  const QPointF points[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    // Fractions map into the plot rectangle. For example, with plot.left() at 50 and a width of
    // 500, x = 0.25 gives 50 + 125 = 175.
    const QPoint p(plot.left() + static_cast<int>(points[k].x() * plot.width()),
                   plot.top() + static_cast<int>(points[k].y() * plot.height()));
    // Each point is stored as a bar index and a price, not as pixels.
    line.Bars[k] = pane.BarAtX(p.x());
    line.Prices[k] = static_cast<float>(pane.ValueAtY(p.y()));
  }
  pane.AddDrawing(line);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TShotSession session(argc, argv);
  TIndicators library;
  library.LoadLibrary(JoinPath({ProgramFolder(), "Chart.ind"}));
  const auto series = Bars(session.Dealer());

  // Candles and bars, each with the moving averages over the prices, three indicator panes and
  // the crosshair driven by the keyboard.
  for (bool american : {false, true}) {
    // The false pass is saved as chart_candles and the true pass, zoomed in, as chart_bars.
    TGP* chart = NewChart(library, series);
    chart->resize(1200, 760);
    for (const char* name : {"MA", "MACD", "KDJ", "RSI"}) chart->AddChartIndicator(name, false);
    chart->RebuildIndicators();
    chart->SetKStyle(american ? TKStyple::ksAmericia : TKStyple::ksBar);
    if (american) chart->ZoomIn();
    chart->show();
    TShotSession::Settle(50);
    Key(*chart, Qt::Key_Left, 25);
    session.Save(*chart, american ? QStringLiteral("chart_bars") : QStringLiteral("chart_candles"));
    // The chart has no parent, so it is deleted here.
    delete chart;
  }

  // Every drawing tool's figure, one chart each.
  QWidget tools;
  tools.setObjectName(QStringLiteral("chartTools"));
  auto* grid = new QGridLayout(&tools);
  grid->setSpacing(4);
  const struct {
    int Tool;
    QPointF A, B;
    const char* Text;
  } figures[] = {
      {2, {0.25, 0.75}, {0.6, 0.35}, ""},  {7, {0.35, 0.3}, {0.6, 0.7}, ""},
      {10, {0.3, 0.85}, {0.7, 0.3}, ""},   {11, {0.3, 0.85}, {0.7, 0.2}, ""},
      {17, {0.1, 0.5}, {0.15, 0.5}, ""},   {19, {0.2, 0.85}, {0.55, 0.25}, ""},
      {20, {0.25, 0.8}, {0.45, 0.5}, ""},  {24, {0.4, 0.3}, {0, 0}, nullptr},
  };
  // Eight figures are laid out two per row: figure i goes to row i/2, column i%2.
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    TGP* chart = NewChart(library, series, &tools);
    chart->setFixedSize(590, 300);
    chart->SetTechWindows(1);
    grid->addWidget(chart, static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  tools.show();
  // Settling after show gives each chart its laid-out size, which Figure relies on when it
  // converts fractions.
  TShotSession::Settle(50);
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    // Grid items are kept in insertion order, so item i is the chart made for figures[i].
    auto* chart = qobject_cast<TGP*>(grid->itemAt(static_cast<int>(i))->widget());
    // A null Text means a label picked in the session's language. An empty string means no text at
    // all.
    const QString text = figures[i].Text ? QString::fromUtf8(figures[i].Text)
                                         : session.Pick("突破上轨", "突破上軌", "Upper band broken");
    Figure(*chart, figures[i].Tool, figures[i].A, figures[i].B, text);
  }
  session.Save(tools, QStringLiteral("chart_tools"));

  // The right-click menu open over the chart, with the common indicators unfolded.
  {
    TGP* chart = NewChart(library, series);
    chart->resize(900, 560);
    chart->AddChartIndicator("MACD", true);
    chart->show();
    TShotSession::Settle(50);
    QMenu& menu = chart->Menu();
    // Emitting aboutToShow lets the menu fill in its actions without being opened. The common
    // indicators submenu is then found by its window text.
    emit menu.aboutToShow();
    menu.adjustSize();
    QMenu* common = nullptr;
    for (QAction* action : menu.actions())
      if (action->menu() && action->text() == WindowText("GP", "MenuCommonIndicators", "常用指标")) common = action->menu();
    menu.setActiveAction(common ? common->menuAction() : nullptr);
    common->adjustSize();
    // The menu is painted into a still picture at (260, 60). The submenu goes to its right,
    // overlapping it by 4 pixels and level with its item.
    QImage picture = chart->grab().toImage();
    QPainter painter(&picture);
    const QPoint at(260, 60);
    painter.drawPixmap(at, menu.grab());
    const QRect item = menu.actionGeometry(common->menuAction());
    painter.drawPixmap(at + QPoint(menu.width() - 4, item.top()), common->grab());
    painter.end();
    QLabel label;
    label.setObjectName(QStringLiteral("chartMenu"));
    label.setPixmap(QPixmap::fromImage(picture));
    label.setFixedSize(picture.size());
    session.Save(label, QStringLiteral("chart_menu"));
    delete chart;
  }

  // The dialogs.
  {
    TfrmChartObjs objects;
    objects.SetLibrary(&library);
    objects.Fill({"MA", "MACD", "KDJ", "RSI"});
    // The third item is unchecked, so the list shows both states.
    objects.lvItems->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    session.Save(objects, QStringLiteral("chart_objects"));

    TEditFunc1 editor;
    const TIndicator* macd = library.FindIndicator("MACD");
    // The MACD program text is upper-cased. "X:C;" is used when the library has no MACD.
    editor.SetFormula(macd ? UpperCase(macd->ToProgramText()) : std::string("X:C;"), "MACD.WFC");
    editor.TestCompile();
    session.Save(editor, QStringLiteral("formula_editor"));
    for (int i = 0; i < editor.Funclist->count(); ++i)
      if (editor.Funclist->item(i)->text() == QStringLiteral("EMA")) editor.Funclist->setCurrentRow(i);
    editor.ShowHelp(QStringLiteral("EMA"));
    session.Save(editor, QStringLiteral("formula_editor_help"));
    // The text is replaced and compiled again, and that result is saved as the error shot.
    editor.Memo1->setPlainText(QStringLiteral("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMAX(DIF,9);\n"));
    editor.TestCompile();
    session.Save(editor, QStringLiteral("formula_editor_error"));

    TNotes notes;
    notes.setWindowTitle(QStringLiteral("MACD.WFC") + WindowText("Notes", "Caption", "指标用法"));
    notes.Memo1->setPlainText(session.Pick("DIF 上穿 DEA 为买入信号, 下穿为卖出信号.\nMACD 柱由绿翻红表示动能转强.",
                                           "DIF 上穿 DEA 為買入信號, 下穿為賣出信號.\nMACD 柱由綠翻紅表示動能轉強.",
                                           "DIF crossing above DEA signals a buy, crossing below a sell.\n"
                                           "MACD bars turning from green to red show momentum gaining."));
    session.Save(notes, QStringLiteral("formula_notes"));

    TAddStr text;
    text.Memo1->setPlainText(session.Pick("突破上轨", "突破上軌", "Upper band broken"));
    session.Save(text, QStringLiteral("formula_text"));

    TfrmIndicatorsCfg config;
    config.Load(library, true);
    session.Save(config, QStringLiteral("indicators_cfg"));

    TfrmIndContent content;
    content.setWindowTitle(QStringLiteral("MACD"));
    // Full text is converted from GBK; it is empty when the library has no MACD.
    content.mmConent->setPlainText(GbkToQString(macd ? macd->ToFullText() : std::string()));
    session.Save(content, QStringLiteral("indicator_content"));
  }
  // 1 when any Save failed.
  return session.Result();
}
