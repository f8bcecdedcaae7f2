#pragma once
// The price-chart control of a chart tab: ten panes stacked vertically (pane 0 the prices with
// the indicators drawn over them, panes 1 to 9 indicator panes), each one formula object that
// computes and paints itself. The control owns the layout (pane heights, visible bars, bar
// pitch), the input series, mouse and keyboard, the indicator template with its right-click
// menu, and the drawing tools.
//
// A chart tab creates it for a symbol and period, hands it the bars (LoadBars, then ApplyBarTick
// for every quote that changed a bar), binds the indicator library and fills the template.
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/UChartPane.h"
#include "core/ToolsUtils.h"
#include "views/UViewColors.h"

class QMenu;
class QAction;
class TIndicator;
class TIndicators;
class TChartDataContainer;
struct TChartData;
struct TQuoteRecord;
struct TTerminalContext;

enum class TQuanStyle { qsNone, qsBack, qsBefore };
enum class TKStyple { ksBar, ksAmericia };
enum class TWeekStyle { wsMin1, wsMin5, wsMin10, wsMin15, wsMin30, wsH1, wsH4, wsDay, wsWeek, wsMonth, wsFenBi, wsNone };
enum class TBackStyle { wNone, wLeft, wRight, wTop, wBottom, wLeftTop, wLeftBottom, wRightTop, wRightBottom, wCenter };
// Hit regions: wsGS1 + i is pane i, wsKSize a boundary between panes, wsTab the bottom strip.
enum TWeiStyle : int {
  wsNoneRegion = 0, wsFS, wsVol, wsKx, wsGS1, wsGS2, wsGS3, wsGS4, wsGS5, wsGS6, wsGS7, wsGS8,
  wsGS9, wsGS10, wsFSize, wsKSize, wsInfo, wsFenJia, wsBTab, wsBSize, wsTab
};

// The period of a chart in minutes as the control's period style, and the style's name.
TWeekStyle WeekStyleOfPeriod(int minutes);
std::string WeekStyleName(TWeekStyle style);  // 8-bit

class TGP : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPaneCount = 10;
  static constexpr int kAxisWidth = 55;
  static constexpr int kStripHeight = 18;
  static constexpr int kMinPaneHeight = 21;  // a boundary drag never leaves a pane smaller
  static constexpr int kMenuIndicatorLimit = 4;  // panes shown beyond which the menu adds nothing

  // A bare control with the construction defaults.
  explicit TGP(QWidget* parent = nullptr);
  // A control as a chart tab shows it: black panes, one pane until indicators are added, the
  // product's name and digits taken from the context's product list when it has the symbol.
  TGP(const TTerminalContext* context, const std::string& symbol, int periodMinutes,
      QWidget* parent = nullptr);
  ~TGP() override;

  // ---- Bars.
  // Empties the panes' programs and input series (the template and drawings stay).
  void ResetChart();
  // One complete input series ("date", "time", "open", "high", "low", "close"); with refresh
  // the view goes to the newest bars and the control repaints, every shown pane running again
  // before that paint.
  void SetSeries(const std::string& name, const double* values, int count, bool refresh);
  // Appends a value to an input series or replaces its last one.
  void UpdateSeriesValue(const std::string& name, bool append, double value, bool refresh);
  // The whole hand-over after a history load: reset, the six series (at most the newest 1501
  // bars), the indicators rebuilt.
  void LoadBars(TChartDataContainer& data);
  // A quote changed the newest bar or started one.
  void ApplyBarTick(const TQuoteRecord& quote, bool newBar, const TChartData& bar);
  int BarCount() const;
  // The last quote handed over (for the title's price).
  double LastBid() const { return lastBid_; }

  // ---- View.
  void ZoomIn();
  void ZoomOut();
  void Redraw() { update(); }
  void ClearDrawings();
  // Moves every drawing's points to the bars `map` gives for their bar indices (after bars
  // were added or dropped in front of them).
  void MapDrawingBars(const std::function<int(int)>& map);

  // ---- Properties (setters ignore values outside their ranges and repaint).
  int LeftBar() const { return leftBar_; }
  void SetLeftBar(int value);
  int Scale() const { return scale_; }
  void SetScale(int value);
  int TechWindows() const { return techWindows_; }
  void SetTechWindows(int value);
  TQuanStyle QuanStyle() const { return quanStyle_; }
  void SetQuanStyle(TQuanStyle value);
  TKStyple KStyle() const { return kStyle_; }
  void SetKStyle(TKStyple value);
  TWeekStyle ZhouQi() const { return zhouQi_; }
  void SetZhouQi(TWeekStyle value);
  const std::string& Week() const { return week_; }
  bool ShowCursor() const { return showCursor_; }
  void SetShowCursor(bool value);
  bool ShowHint() const { return showHint_; }  // the keyboard crosshair and double click
  void SetShowHint(bool value) { showHint_ = value; }
  bool ShowHighLow() const { return showHighLow_; }
  void SetShowHighLow(bool value);
  bool ShowBar3d() const { return showBar3d_; }
  void SetShowBar3d(bool value);
  bool ShowTop() const { return showTop_; }
  void SetShowTop(bool value);
  bool ShowBottom() const { return showBottom_; }
  void SetShowBottom(bool value);
  bool High() const { return high_; }
  void SetHigh(bool value);
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor value);
  TColor ChartColor() const { return color_; }
  void SetChartColor(TColor value);
  TColor FillColor() const { return fillColor_; }
  TBackStyle FillStyle() const { return fillStyle_; }
  void SetFill(TColor color, TBackStyle style);
  double PrevClose() const { return prevClose_; }
  void SetPrevClose(double value);
  int Digits() const { return digits_; }
  void SetDigits(int value);
  const std::string& FormatStr() const { return formatStr_; }
  void SetFormatStr(const std::string& value) { formatStr_ = value; }
  const std::string& StkName() const { return stkName_; }
  const std::string& StkLabel() const { return stkLabel_; }
  void SetStock(const std::string& name, const std::string& label);
  bool ShowMenu() const { return showMenu_; }
  void SetShowMenu(bool value) { showMenu_ = value; }

  // ---- Panes and what the mouse is over.
  TChartPane& Pane(int index) { return *panes_[static_cast<std::size_t>(index)]; }
  const TChartPane& Pane(int index) const { return *panes_[static_cast<std::size_t>(index)]; }
  int PaneHeight(int index) const { return heights_[static_cast<std::size_t>(index)]; }
  int PaneTop(int index) const;
  int CurrentWindow() const { return currentWindow_; }  // the pane clicked last
  int CurrentPane() const { return currentPane_; }      // under the mouse, -1 for none
  TWeiStyle WeiStyle() const { return weiStyle_; }
  // Bars that fit the width at the current pitch (as the last paint found them).
  int VisibleBars() const { return visibleBars_; }
  // The crosshair is driven by the keyboard at this bar (-1 while the mouse drives it).
  int KeyboardBar() const { return keyboardBar_; }

  // ---- Notifications.
  std::function<void(TGP* sender, double open, double high, double low, double close, const QDateTime& dt)> OnShowKLineEvent;
  std::function<void(TGP* sender, TWeiStyle region)> ONGPDBClick;
  // Bound: the wheel reports here; unbound, the wheel zooms.
  std::function<void(TGP* sender)> ONMouseWheelUp;
  std::function<void(TGP* sender)> ONMouseWheelDown;
  std::function<void(TGP* sender, int date, float price)> OnGPDate;
  // Messages of the panes' programs (compile and run errors, 8-bit). Unbound, they are shown
  // in a message box after the paint that produced them.
  std::function<void(TGP* sender, const std::string& message)> OnMessage;
  // After every rebuild of the indicators (IndicatorProblem() may have changed).
  std::function<void(TGP* sender)> OnIndicatorsRebuilt;

  // ---- Indicator template and menu.
  // Upper-case indicator names in display order; survives ResetChart.
  TStringList ChartIndicators;
  // Binds the library once (a second call does nothing) and builds the indicator submenus.
  void SetIndicatorLibrary(TIndicators* indicators);
  TIndicators* IndicatorLibrary() const { return library_; }
  // Adds the name unless it is there already or the chart shows kMenuIndicatorLimit panes;
  // false when nothing was added.
  bool AddChartIndicator(const std::string& name, bool refresh);
  // Adds every name of a template file ("chartind.dat"; "MA" when it has none) and rebuilds.
  void LoadTemplateFile(const std::string& path);
  // Compiles the template into the panes. An indicator that does not compile or stops leaves
  // the others and the bars in place.
  void RebuildIndicators();
  // The indicators of the template that fail, each named with its reason (8-bit), or "".
  std::string IndicatorProblem() const;
  // The object-list dialog on the template; rebuilds when it changed something.
  bool EditChartIndicators();
  // Writes the template to a file (default: "chartind.dat" in the program folder).
  bool SaveTemplate(const std::string& path = {});
  // The right-click menu (built on first use); ShowMenu decides whether it opens.
  QMenu& Menu();

  // ---- Drawing tools: 2 trend line, 7 arc, 10 golden section, 11 percentage lines,
  // 17 Fibonacci time lines, 19 speed-resistance, 20 Gann angles, 24 text.
  static bool IsDrawingTool(int tool);
  // Arms a tool (colour 0 takes LineColor); the next press and release place it.
  void BeginDrawing(int tool, TColor color);
  bool DrawingMode() const { return drawingMode_; }
  int DrawingTool() const { return tool_; }
  void CancelDrawing();
  // The text tool asks for its text here; unbound, the "添加文字" dialog does. False cancels.
  std::function<bool(TGP* sender, std::string& text, TColor& color, int& fontSize)> OnAskText;

  // ---- Stored drawings as a file of their own (one pane per section).
  bool SaveDrawings(const std::string& path, std::string& error) const;
  // Replaces the drawings of every pane; a file that is not a drawings file changes nothing.
  bool LoadDrawings(const std::string& path, std::string& error);
  std::string DrawingsText() const;
  bool DrawingsFromText(const std::string& text, std::string& error);

  // ---- Pane commands of the menu.
  // The formula editor on a pane's program (true when a new program was compiled).
  bool EditPaneFormula(int pane);
  // The comment editor on a pane's formula comment lines.
  void EditPaneNotes(int pane);

  // The chart as the last paint drew it.
  const QImage& BackBuffer() const { return backBuffer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Init();
  int ChartWidth() const { return width(); }
  int LeftAxis() const;
  int RightAxis() const;
  void ComputeHeights();
  void ScaleHeights(int oldHeight, int newHeight);
  int ChartHeight() const { return height(); }
  void ApplyPaneFlags();
  // Stores a property that every pane shows, hands it to the panes and repaints.
  template <typename T>
  void SetPaneProperty(T& member, T value) {
    member = value;
    ApplyPaneFlags();
    update();
  }
  void RunShownPanes();
  // Visible bars and the left bar for this paint (rules that keep the newest bar in place).
  void Layout(int width);
  void Render();
  void RaiseBarInfo();
  void DeliverMessages();
  void HitTest(const QPoint& point);
  void DragBoundary(int y);
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
  void MoveKeyboardCursor(int step);

  // Drawing tools (GPTools.cpp).
  bool ToolPress(const QPoint& point);
  void ToolMove(const QPoint& point);
  bool ToolRelease(const QPoint& point);
  void CompleteDrawing();
  XXLine DrawingFromPoints(const TChartPane& pane, const QPoint points[3]) const;
  QPoint ClampToPlot(const QPoint& point) const;

  // Menu (GPMenu.cpp).
  void BuildMenu();
  void BuildIndicatorMenus();
  // The price pane's indicators as one program, without those that fail alone.
  void CompileOverlay(const std::vector<const TIndicator*>& indicators);
  void MenuCommand(const QString& caption);

  std::array<std::unique_ptr<TChartPane>, kPaneCount> panes_;
  std::array<int, kPaneCount> heights_{};
  bool heightsSet_ = false;
  int layoutHeight_ = 0;

  TQuanStyle quanStyle_ = TQuanStyle::qsNone;
  TKStyple kStyle_ = TKStyple::ksBar;
  TWeekStyle zhouQi_ = TWeekStyle::wsNone;
  std::string week_;
  int leftBar_ = 0;
  int scale_ = 5;
  int techWindows_ = 3;
  double prevClose_ = kEmptyValue;
  bool high_ = false;
  std::string formatStr_ = "%7.2f";
  std::string stkName_, stkLabel_ = "000001";
  int digits_ = 0;
  bool showCursor_ = false;
  bool showHint_ = false;
  bool showTop_ = true, showBottom_ = true;
  bool showHighLow_ = true;
  bool showMenu_ = true;
  bool showBar3d_ = true;
  TColor lineColor_ = 0x000080;
  TColor fillColor_ = 0xFF0000;
  TBackStyle fillStyle_ = TBackStyle::wNone;
  TColor color_ = 0x000000;
  double lastBid_ = 0.0;

  // Layout kept from the previous paint, so that the newest visible bar stays at the right.
  int prevScale_ = 5, prevWidth_ = 0, prevLeftBar_ = 0;
  int visibleBars_ = 0;

  int currentWindow_ = 1;
  int currentPane_ = -1;
  TWeiStyle weiStyle_ = wsNoneRegion;
  QPoint press_{-1, -1};
  QPoint mouse_{-1, -1};
  int dragBoundary_ = -1;  // the pane above the boundary being dragged
  int keyboardBar_ = -1;

  // Drawing tool.
  bool drawingMode_ = false;
  int tool_ = 0;
  TColor toolColor_ = 0;
  int pointsPlaced_ = 0;
  QPoint points_[3];
  int toolPane_ = 0;

  TIndicators* library_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  std::vector<QMenu*> indicatorMenus_;
  // Price-pane indicators left out of the last rebuild, with their reasons.
  std::vector<std::string> templateFaults_;

  QImage backBuffer_;
  QImage paneImage_;
  bool messageQueued_ = false;
  // The input series changed since the panes last ran: they run before the next paint.
  bool runPending_ = false;
  std::vector<std::string> messages_;
};
