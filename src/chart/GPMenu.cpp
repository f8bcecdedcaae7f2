// The chart's indicator template, its right-click menu and the pane commands behind it.
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "chart/EditFunc.h"
#include "chart/GP.h"
#include "chart/UChartObjs.h"
#include "chart/note.h"
#include "core/UGbk.h"
#include "core/UUserFiles.h"
#include "formula/FormulaText.h"
#include "formula/FuncStr.h"
#include "views/UWindowTexts.h"

namespace {

// Looked up by name in this order to fill the first submenu; a name the library lacks is skipped,
// so the submenu can hold fewer than twelve items.
const char* const kCommonIndicators[] = {"BOLL", "DMI", "KDJ", "W&R", "BIAS", "MACD",
                                         "CCI",  "CR",  "MA",  "RSI", "ROC",  "PSY"};
// The position fixes the submenu: group g goes to indicatorMenus_[g + 1], because index 0 is the
// common submenu. Each name is compared with an indicator's GroupName after conversion to GBK.
const char* const kGroupMenus[] = {"趋向类指标", "反趋向类指标", "能量类指标", "压力支撑指标", "其他指标"};
// The width of the left strip that holds the tick. Both drawing and sizing use it, so text and
// width stay aligned.
constexpr int kGutter = 20;

// The menu's own look: a button-face gutter, white items, the highlighted item framed in blue,
// a red tick for the checked item.
class TChartMenuStyle : public QProxyStyle {
 public:
  // Only menu items are drawn here; every other element, and any option that is not a menu item,
  // falls through to the base style.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect r = item->rect;
    painter->save();
    painter->fillRect(r, Qt::white);
    painter->fillRect(QRect(r.left(), r.top(), kGutter, r.height()), option->palette.color(QPalette::Button));
    // A separator is a grey line that starts after the gutter, and nothing else is drawn for it.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
      painter->setPen(QColor(160, 160, 160));
      painter->drawLine(r.left() + kGutter, r.center().y(), r.right(), r.center().y());
      painter->restore();
      return;
    }
    const bool enabled = item->state & State_Enabled;
    // The highlight needs both selected and enabled, so a disabled item under the mouse stays
    // white.
    if ((item->state & State_Selected) && enabled) {
      // Shrinking by one pixel keeps the right and bottom edges of the frame inside the item's
      // rect.
      painter->fillRect(r.adjusted(0, 0, -1, -1), QColor(198, 211, 239));
      painter->setPen(QColor(49, 105, 198));
      painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The tick is two red segments inside the gutter, spanning x from left + 5 to left + 14.
    if (item->checked) {
      painter->setPen(QPen(Qt::red, 2));
      const int cy = r.center().y();
      painter->drawLine(r.left() + 5, cy, r.left() + 8, cy + 3);
      painter->drawLine(r.left() + 8, cy + 3, r.left() + 14, cy - 4);
    }
    painter->setPen(enabled ? Qt::black : QColor(128, 128, 128));
    painter->setFont(item->font);
    // Only the part before the first tab is drawn, so any shortcut text after a tab is not shown.
    const QString text = item->text.section(QLatin1Char('\t'), 0, 0);
    // The text starts 3 px past the gutter and keeps 16 px free at the right for the submenu
    // arrow.
    painter->drawText(r.adjusted(kGutter + 3, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
      const int cx = r.right() - 8, cy = r.center().y();
      painter->setBrush(Qt::black);
      painter->setPen(Qt::NoPen);
      painter->drawPolygon(QPolygon({QPoint(cx - 3, cy - 4), QPoint(cx + 1, cy), QPoint(cx - 3, cy + 4)}));
    }
    painter->restore();
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // For a non-separator item, the width grows to at least gutter + 3 + text + 24, and the height
    // becomes one font line plus 5 px.
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator) {
      const int text = item->fontMetrics.horizontalAdvance(item->text);
      s.setWidth(std::max(s.width(), kGutter + 3 + text + 24));
      s.setHeight(item->fontMetrics.height() + 5);
    }
    return s;
  }
};

// The menu's texts, in the chart's scope of the resource table.
QString Q(const char* key, const char* utf8) { return WindowText("GP", key, utf8); }

}  // namespace

// ------------------------------------------------------------------ template

void TGP::SetIndicatorLibrary(TIndicators* indicators) {
  // A null library is ignored, and so is any library after the first, even a different one.
  if (library_ || !indicators) return;
  library_ = indicators;
  // A menu built before the library existed gets its submenus filled now; otherwise BuildMenu
  // fills them later.
  if (menu_) BuildIndicatorMenus();
}

bool TGP::AddChartIndicator(const std::string& name, bool refresh) {
  // Names are stored trimmed and in upper case, and the duplicate test ignores case, so " macd"
  // and "MACD" count as one entry.
  const std::string upper = UpperCase(Trim(name));
  if (upper.empty()) return false;
  if (std::any_of(ChartIndicators.begin(), ChartIndicators.end(),
                  [&](const std::string& n) { return SameText(n, upper); }))
    return false;
  // The limit counts panes as of the last rebuild, not the names in the template. With
  // techWindows_ at 3 a name is added; at 4 it is refused.
  if (techWindows_ >= kMenuIndicatorLimit) return false;
  ChartIndicators.push_back(upper);
  if (refresh) RebuildIndicators();
  return true;
}

void TGP::LoadTemplateFile(const std::string& path) {
  // Each name is added without a rebuild, so the panes are compiled once at the end. techWindows_
  // does not change during the loop, so the limit gives the same answer for every name.
  for (const std::string& name : LoadChartTemplate(path)) AddChartIndicator(name, false);
  RebuildIndicators();
}

void TGP::RebuildIndicators() {
  std::vector<const TIndicator*> found;
  int ownPanes = 0;
  for (const std::string& name : ChartIndicators) {
    const TIndicator* indicator = library_ ? library_->FindIndicator(name) : nullptr;
    if (!indicator) continue;  // names the library lacks are skipped
    found.push_back(indicator);
    // Only indicators without MainWin need a pane of their own. For MA (MainWin), MACD and KDJ,
    // ownPanes is 2 and the chart shows 3 panes.
    if (!indicator->MainWin) ++ownPanes;
  }
  // Pane 9 is the last: indicators beyond it are not shown.
  SetTechWindows(std::min(1 + ownPanes, kPaneCount));
  // CompileOverlay refills this list, so faults from an earlier rebuild do not linger.
  templateFaults_.clear();
  std::vector<const TIndicator*> overlay;
  // Own-pane indicators take panes 1, 2 and so on in template order. Overlay indicators all go to
  // pane 0 whatever their position.
  int pane = 1;
  for (const TIndicator* indicator : found) {
    if (indicator->MainWin) {
      overlay.push_back(indicator);
    } else if (pane < kPaneCount) {
      // A program that fails leaves its pane empty rather than showing the one before.
      Pane(pane).Formula().Reset();
      Pane(pane).Label = UpperCase(indicator->SName);
      Pane(pane++).Compile(indicator->ToProgramText());
    }
  }
  // Panes past the last own-pane indicator are emptied, so an indicator removed from the template
  // leaves no stale program or label.
  for (; pane < kPaneCount; ++pane) {
    Pane(pane).Formula().Reset();
    Pane(pane).Label.clear();
  }
  CompileOverlay(overlay);
  // Every shown pane has just run over the current bars.
  runPending_ = false;
  update();
  // The callback runs after the repaint is queued, so a handler that reads IndicatorProblem sees
  // this rebuild's faults.
  if (OnIndicatorsRebuilt) OnIndicatorsRebuilt(this);
}

void TGP::CompileOverlay(const std::vector<const TIndicator*>& indicators) {
  TChartPane& main = Pane(0);
  // The indicators' program texts are concatenated in list order, and the label joins their names
  // with commas. An empty list leaves pane 0 reset with no label and compiles nothing.
  auto compile = [&main](const std::vector<const TIndicator*>& list) {
    std::string text, label;
    for (const TIndicator* indicator : list) {
      text += indicator->ToProgramText();
      if (!label.empty()) label += ',';
      label += UpperCase(indicator->SName);
    }
    main.Formula().Reset();
    main.ForgetReports();
    main.Label = label;
    if (!text.empty()) main.Compile(text);
  };
  compile(indicators);
  // There is nothing to isolate with fewer than two indicators, or when the combined program runs
  // without fault.
  if (indicators.size() < 2 || main.Fault().empty()) return;
  // The price pane runs one program made of all its indicators: one that fails must not take
  // the others with it. Each is tried alone over the same bars; the failing ones are left out.
  std::vector<const TIndicator*> sound;
  for (const TIndicator* indicator : indicators) {
    // Each probe is a temporary pane built from the price pane and discarded at the end of the
    // iteration, so the price pane keeps the combined program.
    TChartPane probe(&main);
    if (probe.Compile(indicator->ToProgramText()) && probe.Fault().empty())
      sound.push_back(indicator);
    else
      templateFaults_.push_back(UpperCase(indicator->SName) + ": " + probe.Fault());
  }
  // If every indicator runs alone, the per-indicator list is dropped and only the pane's own fault
  // reports the problem.
  if (sound.size() == indicators.size()) {
    // Each runs alone: they fail only together, and the pane names them all.
    templateFaults_.clear();
    return;
  }
  // Only the sound indicators are recompiled. If none is sound, the list is empty and pane 0 is
  // left without a program.
  compile(sound);
}

std::string TGP::IndicatorProblem() const {
  std::string problem;
  // Line breaks become spaces and parts are joined with "; ". For example, "KDJ: bad\ntoken" reads
  // "KDJ: bad token".
  auto add = [&problem](const std::string& part) {
    std::string line = part;
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    if (!problem.empty()) problem += "; ";
    problem += Trim(line);
  };
  for (const std::string& fault : templateFaults_) add(fault);
  // Only shown panes are checked; the rest were emptied by the last rebuild.
  for (int i = 0; i < techWindows_; ++i) {
    const TChartPane& pane = Pane(i);
    if (!pane.Fault().empty()) add((pane.Label.empty() ? std::string() : pane.Label + ": ") + pane.Fault());
  }
  return problem;
}

bool TGP::EditChartIndicators() {
  TfrmChartObjs dialog(this);
  dialog.SetLibrary(library_);
  // The template is rebuilt only when the dialog reports a change.
  if (!dialog.EditList(ChartIndicators)) return false;
  RebuildIndicators();
  return true;
}

bool TGP::SaveTemplate(const std::string& path) {
  return SaveChartTemplate(path.empty() ? UserFilePath("chartind.dat") : path, ChartIndicators);
}

// ------------------------------------------------------------------ menu

QMenu& TGP::Menu() {
  if (!menu_) BuildMenu();
  return *menu_;
}

void TGP::BuildMenu() {
  // Created once and never freed; every menu and submenu of every chart points to this one
  // instance.
  static TChartMenuStyle* style = new TChartMenuStyle;  // shared by every chart's menus
  menu_ = std::make_unique<QMenu>(this);
  menu_->setObjectName(QStringLiteral("ChartMenu"));
  menu_->setStyle(style);
  // Commands that act on a pane do nothing when the mouse was over none.
  auto onPane = [this](auto command) {
    return [this, command] {
      if (currentPane_ >= 0) command();
    };
  };
  menu_->addAction(Q("MenuDeleteIndicators", "删除指标"), this, onPane([this] { EditChartIndicators(); }));
  menu_->addAction(Q("MenuDeleteDrawings", "删除画线"), this, onPane([this] { ClearDrawings(); }));
  menu_->addSeparator();
  menu_->addAction(Q("MenuShift", "缩进"));
  menu_->addSeparator();
  menu_->addAction(Q("MenuZoomIn", "放大"), this, [this] { ZoomIn(); });
  menu_->addAction(Q("MenuZoomOut", "缩小"), this, [this] { ZoomOut(); });
  menu_->addSeparator();
  // The two ticks are not grouped; aboutToShow sets them from kStyle_ each time the menu opens.
  QAction* candles = menu_->addAction(Q("MenuCandles", "蜡烛图"), this, [this] { SetKStyle(TKStyple::ksBar); });
  QAction* bars = menu_->addAction(Q("MenuBars", "美国线"), this, [this] { SetKStyle(TKStyple::ksAmericia); });
  candles->setCheckable(true);
  bars->setCheckable(true);
  menu_->addSeparator();
  QMenu* drawing = menu_->addMenu(Q("MenuDrawing", "画线"));
  drawing->setStyle(style);
  const struct {
    const char* Key;
    const char* Caption;
    int Tool;
  } tools[] = {{"ToolTrendLine", "趋势线", 2},
               {"ToolSpeedLines", "阻速线", 19},
               {"ToolGannFan", "江恩角度线", 20},
               {"ToolGoldenSection", "黄金分割线", 10},
               {"ToolText", "文字", 24}};
  for (const auto& tool : tools) {
    const int number = tool.Tool;
    drawing->addAction(Q(tool.Key, tool.Caption), this, onPane([this, number] { BeginDrawing(number, kColorSilver); }));
  }
  menu_->addSeparator();
  // Index 0 is the common submenu, and indices 1 to 5 follow the group order of kGroupMenus.
  indicatorMenus_.clear();
  indicatorMenus_.push_back(menu_->addMenu(Q("MenuCommonIndicators", "常用指标")));
  indicatorMenus_.front()->setObjectName(QStringLiteral("mnuCommonIndicators"));
  // The groups are matched by their Chinese names in the library; only the captions translate.
  for (std::size_t g = 0; g < std::size(kGroupMenus); ++g)
    indicatorMenus_.push_back(menu_->addMenu(Q(("MenuGroup" + std::to_string(g + 1)).c_str(), kGroupMenus[g])));
  for (QMenu* sub : indicatorMenus_) sub->setStyle(style);
  menu_->addSeparator();
  menu_->addAction(Q("MenuEditFormula", "修改指标公式"), this, [this] {
    if (currentPane_ >= 0) EditPaneFormula(currentPane_);
  });
  // The notes act on the pane clicked last, while the formula command above acts on the pane under
  // the mouse.
  menu_->addAction(Q("MenuNotes", "指标用法注释"), this, onPane([this] { EditPaneNotes(currentWindow_); }));
  menu_->addSeparator();
  menu_->addAction(Q("MenuSaveTemplate", "保存模板"), this, onPane([this] { SaveTemplate(); }));
  // Each opening refreshes the ticks and rebuilds every indicator submenu from the library.
  connect(menu_.get(), &QMenu::aboutToShow, this, [this, candles, bars] {
    candles->setChecked(kStyle_ == TKStyple::ksBar);
    bars->setChecked(kStyle_ == TKStyple::ksAmericia);
    BuildIndicatorMenus();  // the library may have changed in its dialog
  });
  BuildIndicatorMenus();
}

void TGP::BuildIndicatorMenus() {
  // Submenus are emptied before the library test, so without a library they show no items.
  for (QMenu* sub : indicatorMenus_) sub->clear();
  if (!library_ || indicatorMenus_.empty()) return;
  auto addItem = [this](QMenu* sub, const TIndicator& indicator) {
    const std::string name = indicator.SName;
    // The name is copied into the action, which adds it to the template and rebuilds only if the
    // mouse is over a pane when it fires.
    sub->addAction(GbkToQString(indicator.SName + " " + indicator.STitle), this, [this, name] {
      if (currentPane_ >= 0) AddChartIndicator(name, true);
    });
  };
  for (const char* name : kCommonIndicators)
    if (const TIndicator* indicator = library_->FindIndicator(name)) addItem(indicatorMenus_[0], *indicator);
  // Every library item lands in exactly one group submenu, so an item of the common list appears
  // twice.
  for (int i = 0; i < library_->Count(); ++i) {
    const TIndicator& indicator = *library_->Items(i);
    std::size_t menu = std::size(kGroupMenus);  // a group of its own lands under the last, "其他指标"
    for (std::size_t g = 0; g < std::size(kGroupMenus); ++g)
      if (indicator.GroupName == Utf8ToGbk(kGroupMenus[g])) menu = g + 1;
    addItem(indicatorMenus_[menu], indicator);
  }
}

// ------------------------------------------------------------------ pane commands

bool TGP::EditPaneFormula(int pane) {
  // Only shown panes, 0 to techWindows_ - 1, can be edited.
  if (pane < 0 || pane >= techWindows_) return false;
  TChartPane& target = Pane(pane);
  TEditFunc1 editor(this);
  editor.SetFormula(UpperCase(target.Formula().SourceText()), target.Formula().FormulaFile);
  // OK compiles into the pane; a text that does not compile keeps the editor open with the
  // reason, so nothing typed is lost.
  editor.OnAccept = [&target](const std::string& text, std::string& error) {
    if (target.Compile(text)) return true;
    error = target.Formula().LastError;
    return false;
  };
  if (editor.exec() != QDialog::Accepted) return false;
  update();
  return true;
}

void TGP::EditPaneNotes(int pane) {
  if (pane < 0 || pane >= techWindows_) return;
  TChartPane& target = Pane(pane);
  TNotes notes(this);
  notes.Prepare(target.Formula());
  // Only the save result stores the notes; any other result leaves the pane as it was.
  if (notes.exec() != TNotes::kSave) return;
  notes.Store(target);
  update();
}
