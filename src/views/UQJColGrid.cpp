/*
 * Implements a table view over a flat model of text and picture cells. Callers address cells in
 * data coordinates, which the grid shifts by FixedCols() into model columns, and the 0 or 1 fixed
 * row is shown as the horizontal header. The model stores cells row-major and reports changes, and
 * the delegate paints each cell from the grid's CellLook and then calls PaintCell. Subclasses hook
 * in through virtuals such as GetCellColor, GetRowTrend, PrepareCells, DataCellDblClick and
 * DataRowSelected. Bulk updates and InvalidateOncePerPaint hold back repaint requests, so frequent
 * writes cost at most one viewport update per paint.
 */
#include "UQJColGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "core/UGbk.h"
#include "model/USYSResources.h"
#include "views/UViewPictures.h"

namespace {

constexpr int kInitialColumns = 12;
// A shared empty string that Text and Picture return by reference for out-of-range cells, so they
// never hand out a dangling reference.
const QString kNoText;

}  // namespace

// ---------------------------------------------------------------- model

TQJGridModel::TQJGridModel(TQJColGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

int TQJGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TQJGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

// Cells are stored row-major: with 3 columns, row 2 column 1 sits at 2*3+1 = 7. Any index outside
// the current size gives nullptr.
const TQJGridModel::TCell* TQJGridModel::Cell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return nullptr;
  return &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(col)];
}

TQJGridModel::TCell* TQJGridModel::Cell(int row, int col) {
  return const_cast<TCell*>(static_cast<const TQJGridModel*>(this)->Cell(row, col));
}

QVariant TQJGridModel::data(const QModelIndex& index, int role) const {
  const TCell* cell = Cell(index.row(), index.column());
  if (cell == nullptr) return {};
  // The fixed rows and columns are added back so that CellLook and Column see the same coordinates
  // the delegate passes.
  const int gridRow = index.row() + grid_.FixedRows();
  const int gridCol = index.column() + grid_.FixedCols();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return grid_.DataCellText(gridCol - grid_.FixedCols(), index.row());
    case Qt::DecorationRole:
      if (cell->Picture.isEmpty()) return {};
      return ViewPicture(cell->Picture, grid_.PictureSize(cell->Picture), grid_.devicePixelRatioF());
    case Qt::BackgroundRole:
      return grid_.CellLook(gridRow, gridCol, false).Background;
    case Qt::ForegroundRole:
      return grid_.CellLook(gridRow, gridCol, false).Text;
    case Qt::FontRole: {
      QFont font = grid_.Column(gridCol).Font;
      font.setBold(grid_.CellLook(gridRow, gridCol, false).Bold);
      return font;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(grid_.Column(gridCol).Alignment | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TQJGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= grid_.ColCount()) return {};
  const TGridColumnItemEx& column = grid_.Column(section);
  switch (role) {
    case Qt::DisplayRole: return column.Header;
    case Qt::FontRole: return column.HeaderFont;
    case Qt::ForegroundRole: return column.HeaderColor;
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.HeaderAlignment | Qt::AlignVCenter);
    default: return {};
  }
}

Qt::ItemFlags TQJGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (!grid_.ReadOnly()) flags |= Qt::ItemIsEditable;
  return flags;
}

// Returns true even when the text was unchanged, and emits no dataChanged, because SetText only
// stores the text.
bool TQJGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || grid_.ReadOnly()) return false;
  SetText(index.row(), index.column(), value.toString());
  return true;
}

// Negative sizes become 0. Only a changed column count needs a reset. A row-only change keeps
// every existing cell at its index, so insert and remove notifications let the view keep its
// state.
void TQJGridModel::Resize(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  if (columns != columns_) {
    // A new column layout moves every cell: rebuild.
    beginResetModel();
    std::vector<TCell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    // The overlapping top-left block survives: going from 5x3 to 4x2 keeps rows 0 to 3 and columns
    // 0 and 1.
    for (int r = 0; r < std::min(rows, rows_); ++r) {
      for (int c = 0; c < std::min(columns, columns_); ++c) {
        cells[static_cast<std::size_t>(r * columns + c)] = std::move(*Cell(r, c));
      }
    }
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    endResetModel();
    return;
  }
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    // Because storage is row-major, the cells appended at the end are exactly the new rows, and
    // shrinking drops the last rows.
    cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_));
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows({}, rows, rows_ - 1);
    cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_));
    rows_ = rows;
    endRemoveRows();
  }
}

const QString& TQJGridModel::Text(int row, int col) const {
  const TCell* cell = Cell(row, col);
  return cell ? cell->Text : kNoText;
}

// Reports whether the text changed but never notifies the view; the caller decides whether to
// repaint.
bool TQJGridModel::SetText(int row, int col, const QString& text) {
  TCell* cell = Cell(row, col);
  if (cell == nullptr || cell->Text == text) return false;
  cell->Text = text;
  return true;
}

const QString& TQJGridModel::Picture(int row, int col) const {
  const TCell* cell = Cell(row, col);
  return cell ? cell->Picture : kNoText;
}

// Unlike SetText, a changed picture emits dataChanged at once.
void TQJGridModel::SetPicture(int row, int col, const QString& picture) {
  TCell* cell = Cell(row, col);
  if (cell == nullptr || cell->Picture == picture) return;
  cell->Picture = picture;
  CellsChanged(row, col, col);
}

void TQJGridModel::ClearRow(int row) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < columns_; ++c) *Cell(row, c) = TCell{};
  CellsChanged(row, 0, columns_ - 1);
}

// The columns are clamped into range, and lastCol is kept at or after firstCol: with 4 columns,
// -1..10 becomes 0..3.
void TQJGridModel::CellsChanged(int row, int firstCol, int lastCol) {
  if (row < 0 || row >= rows_ || columns_ == 0) return;
  firstCol = std::clamp(firstCol, 0, columns_ - 1);
  lastCol = std::clamp(lastCol, firstCol, columns_ - 1);
  emit dataChanged(index(row, firstCol), index(row, lastCol), {Qt::DisplayRole});
}

// ---------------------------------------------------------------- delegate

TQJGridDelegate::TQJGridDelegate(TQJColGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

// Paints the background, an optional picture and the text. It then draws the right and bottom grid
// lines itself, since setShowGrid(false) turns off the view's grid. Last, it calls the PaintCell
// hook with the restored painter.
void TQJGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row() + grid_.FixedRows();
  const int col = index.column() + grid_.FixedCols();
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const TCellLook look = grid_.CellLook(row, col, selected);
  const QRect rect = option.rect;
  painter->save();
  painter->fillRect(rect, look.Background);
  // The text keeps 3 pixels off each side, and a picture placed before the text pushes its left
  // edge further.
  QRect textRect = rect.adjusted(3, 0, -3, 0);
  const QString& pictureName = grid_.Model().Picture(index.row(), index.column());
  const QString& text = grid_.Model().Text(index.row(), index.column());
  if (!pictureName.isEmpty()) {
    const QSize size = grid_.PictureSize(pictureName);
    // The pixmap is made at the paint device's pixel ratio, so it stays sharp on high-density
    // screens.
    const QPixmap picture = ViewPicture(pictureName, size, painter->device()->devicePixelRatioF());
    const int top = rect.top() + (rect.height() - size.height()) / 2;
    // Alone the picture is centred; with a text it stands before it.
    const int left = text.isEmpty() ? rect.left() + (rect.width() - size.width()) / 2 : textRect.left();
    painter->drawPixmap(QPoint(left, top), picture);
    if (!text.isEmpty()) textRect.setLeft(left + size.width() + 3);
  }
  if (!text.isEmpty()) {
    QFont font = grid_.Column(col).Font;
    font.setBold(look.Bold);
    painter->setFont(font);
    painter->setPen(look.Text);
    painter->drawText(textRect, static_cast<int>(grid_.Column(col).Alignment | Qt::AlignVCenter), text);
  }
  painter->setPen(ColorFromTColor(grid_.GridLineColor));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->restore();
  grid_.PaintCell(*painter, rect, row, col);
}

// ---------------------------------------------------------------- grid

TQJColGrid::TQJColGrid(const char* className, QWidget* parent)
    : QTableView(parent), ResSection(className), model_(new TQJGridModel(*this)) {
  // The model and the delegate are both created with the grid as their Qt parent.
  setModel(model_);
  setItemDelegate(new TQJGridDelegate(*this));
  // Whole-row selection, column sizing, no editing, no moving.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setStretchLastSection(false);
  // The grid starts with 12 columns in Arial 8 until SetDataColCount sets the real count.
  columns_.resize(kInitialColumns);
  const QFont arial(QStringLiteral("Arial"), 8);
  setFont(arial);
  for (TGridColumnItemEx& column : columns_) {
    column.Font = arial;
    column.HeaderFont = arial;
    column.HeaderColor = palette().color(QPalette::WindowText);
  }
  ResizeModel();
  SetDefaultRowHeight(19);
  SetFixedRowHeight(19);
  // Double clicks arrive in model coordinates and are shifted to grid coordinates for
  // GridDblClickCell.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    GridDblClickCell(this, index.row() + fixedRows_, index.column() + FixedCols());
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            // quietRowChange_ lets SelectFirstRowQuietly move the current row without reaching
            // DataRowSelected.
            if (quietRowChange_ || !current.isValid()) return;
            RowUpdate(previous.isValid() ? previous.row() + fixedRows_ : -1, current.row() + fixedRows_);
          });
}

TQJColGrid::~TQJColGrid() = default;

void TQJColGrid::SetReadOnly(bool value) {
  readOnly_ = value;
  setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void TQJColGrid::SetDataRowCount(int value) {
  dataRowCount_ = value;
  ResizeModel();
}

// The column count is at least one data column plus the fixed ones. New columns copy the look of
// the last existing column, with the header cleared and flicker off. For example, 0 data columns
// with no fixed columns still gives 1 column.
void TQJColGrid::SetDataColCount(int value) {
  dataColCount_ = value;
  const int count = std::max(value, 1) + FixedCols();
  TGridColumnItemEx pattern = columns_.empty() ? TGridColumnItemEx{} : columns_.back();
  pattern.Header.clear();
  pattern.IsFlicker = false;
  columns_.resize(static_cast<std::size_t>(count), pattern);
  ResizeModel();
  ApplyColumnLook();
}

void TQJColGrid::SetFixedRows(int value) {
  // There are only ever 0 or 1 fixed rows. The fixed row is the horizontal header, so the header
  // shows only when the value is 1.
  fixedRows_ = std::clamp(value, 0, 1);
  horizontalHeader()->setVisible(fixedRows_ > 0);
}

// Zero data rows still give the model one row, the same single empty row that ClearData keeps.
void TQJColGrid::ResizeModel() { model_->Resize(std::max(dataRowCount_, 1), ColCount()); }

void TQJColGrid::SetFontSize(int size) {
  for (TGridColumnItemEx& column : columns_) column.Font.setPointSize(size);
  viewport()->update();
}

void TQJColGrid::SetFontStyles(bool bold, bool italic) {
  for (TGridColumnItemEx& column : columns_) {
    column.Font.setBold(bold);
    column.Font.setItalic(italic);
  }
  viewport()->update();
}

void TQJColGrid::SetDefaultRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }

void TQJColGrid::SetFixedRowHeight(int height) { horizontalHeader()->setFixedHeight(height); }

// Sets each header section to its column width, sums the widths with extra into gridWidth_, and
// resizes the widget to that width. The account grid's 105 and 110 with extra 2 give 217.
void TQJColGrid::ApplyColumnWidths(int extra) {
  gridWidth_ = extra;
  for (int c = 0; c < ColCount(); ++c) {
    horizontalHeader()->resizeSection(c, Column(c).Width);
    gridWidth_ += Column(c).Width;
  }
  resize(gridWidth_, height());
}

namespace {
// Room around a cell's text and between a picture and the text.
constexpr int kCellPadding = 8;
constexpr int kPictureGap = 3;
}  // namespace

// Only ever widens a column. Example: text 50 pixels wide needs 58, so a column of 55 grows to 58
// and gridWidth_ grows by 3, while a column of 60 stays as it is.
void TQJColGrid::FitColumnTo(int dataCol, const QString& text) {
  const int col = dataCol + FixedCols();
  if (col < 0 || col >= ColCount() || text.isEmpty()) return;
  QFont font = Column(col).Font;
  font.setBold(true);  // bold rows (summary, account labels) must fit too
  const int needed = QFontMetrics(font).horizontalAdvance(text) + kCellPadding;
  TGridColumnItemEx& column = Column(col);
  if (needed <= column.Width) return;
  gridWidth_ += needed - column.Width;
  column.Width = needed;
  horizontalHeader()->resizeSection(col, needed);
}

// For each column, takes the widest of the header text and every unspanned cell's text plus
// picture, padded, and only widens. Spanned cells are skipped because their text spreads over
// several columns. It reads the model directly, so values still pending in PrepareCells are not
// measured.
void TQJColGrid::FitColumnsToContents() {
  for (int col = 0; col < ColCount(); ++col) {
    int needed = QFontMetrics(Column(col).HeaderFont).horizontalAdvance(Column(col).Header) + kCellPadding;
    QFont font = Column(col).Font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    for (int row = 0; row < model_->rowCount(); ++row) {
      if (columnSpan(row, col) > 1) continue;
      const QString& text = model_->Text(row, col);
      const QString& picture = model_->Picture(row, col);
      int width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + kCellPadding;
      if (!picture.isEmpty()) width += PictureSize(picture).width() + kPictureGap;
      needed = std::max(needed, width);
    }
    if (needed > Column(col).Width) {
      gridWidth_ += needed - Column(col).Width;
      Column(col).Width = needed;
      horizontalHeader()->resizeSection(col, needed);
    }
  }
}

void TQJColGrid::ApplyColumnLook() {
  model_->HeaderChanged();
  viewport()->update();
}

void TQJColGrid::SetDataCell(int dataCol, int dataRow, const std::string& text) {
  SetDataCellText(dataCol, dataRow, GbkToQString(text));
}

std::string TQJColGrid::GetDataCell(int dataCol, int dataRow) const {
  return QStringToGbk(DataCellText(dataCol, dataRow));
}

void TQJColGrid::SetDataCellText(int dataCol, int dataRow, const QString& text) {
  // Repaints only when the text really changed and no bulk update is open; EndUpdate repaints
  // everything afterwards.
  if (model_->SetText(dataRow, dataCol + FixedCols(), text) && bulkDepth_ == 0) InvalidateDataCells(dataRow, dataCol, dataCol);
}

// Stores the text without any invalidation, for writes made while painting or during a bulk
// update.
void TQJColGrid::WriteCellQuietly(int dataCol, int dataRow, const QString& text) {
  model_->SetText(dataRow, dataCol + FixedCols(), text);
}

// Runs PrepareCells first so that pending values are formatted before they are read. PrepareCells
// is not const, hence the cast.
QString TQJColGrid::DataCellText(int dataCol, int dataRow) const {
  const_cast<TQJColGrid*>(this)->PrepareCells();
  return model_->Text(dataRow, dataCol + FixedCols());
}

void TQJColGrid::paintEvent(QPaintEvent* event) {
  PrepareCells();
  QTableView::paintEvent(event);
  // The counter advances after each paint and skips 0, so a request marker left at 0, the value
  // repaintAsked_ starts with, never matches once a paint has happened.
  if (++paintNumber_ == 0) paintNumber_ = 1;
}

// asked holds the paint number of the caller's last request. If it equals paintNumber_, a repaint
// is already pending, so a burst of quotes between two paints costs one update. The rectangle
// spans from the first to the last cell given.
void TQJColGrid::InvalidateOncePerPaint(unsigned& asked, int dataRow, int firstCol, int lastRow, int lastCol) {
  if (asked == paintNumber_ || bulkDepth_ > 0 || !isVisible()) return;
  asked = paintNumber_;
  const QRect first = visualRect(model_->index(dataRow, firstCol + FixedCols()));
  const QRect last = visualRect(model_->index(lastRow, lastCol + FixedCols()));
  viewport()->update(first.united(last));
}

void TQJColGrid::EndUpdate() {
  // Only the outermost EndUpdate repaints, and a call with no open bulk update does nothing.
  if (bulkDepth_ > 0 && --bulkDepth_ == 0) viewport()->update();
}

void TQJColGrid::SetColumnTitle(int dataCol, const std::string& text) {
  const int col = dataCol + FixedCols();
  if (col < 0 || col >= ColCount()) return;
  Column(col).Header = GbkToQString(text);
  model_->HeaderChanged();
}

QString TQJColGrid::ColumnTitle(int dataCol) const {
  const int col = dataCol + FixedCols();
  return col >= 0 && col < ColCount() ? Column(col).Header : QString();
}

void TQJColGrid::SetColumnFlicker(int dataCol, bool flag) {
  const int col = dataCol + FixedCols();
  if (col >= 0 && col < ColCount()) Column(col).IsFlicker = flag;
}

bool TQJColGrid::GetColumnFlicker(int dataCol) const {
  const int col = dataCol + FixedCols();
  return col >= 0 && col < ColCount() && Column(col).IsFlicker;
}

void TQJColGrid::SetDataCellPicture(int dataCol, int dataRow, const QString& picture) {
  model_->SetPicture(dataRow, dataCol + FixedCols(), picture);
}

QString TQJColGrid::DataCellPicture(int dataCol, int dataRow) const {
  return model_->Picture(dataRow, dataCol + FixedCols());
}

// Spans are clamped to the grid: at column 3 of 5, colSpan 4 becomes 2. A 1x1 result sets no span.
void TQJColGrid::MergeDataCells(int dataCol, int dataRow, int colSpan, int rowSpan) {
  const int col = dataCol + FixedCols();
  if (dataRow < 0 || dataRow >= model_->rowCount() || col < 0 || col >= ColCount()) return;
  colSpan = std::clamp(colSpan, 1, ColCount() - col);
  rowSpan = std::clamp(rowSpan, 1, model_->rowCount() - dataRow);
  if (colSpan > 1 || rowSpan > 1) setSpan(dataRow, col, rowSpan, colSpan);
}

void TQJColGrid::SplitAllCells() { clearSpans(); }

void TQJColGrid::InvalidateDataCells(int dataRow, int firstCol, int lastCol) {
  // Skipped during a bulk update, where EndUpdate repaints the whole viewport, and while the grid
  // is hidden.
  if (bulkDepth_ > 0 || !isVisible()) return;
  const QRect first = visualRect(model_->index(dataRow, firstCol + FixedCols()));
  const QRect last = visualRect(model_->index(dataRow, lastCol + FixedCols()));
  viewport()->update(first.united(last));
}

void TQJColGrid::InvalidateDataRow(int dataRow) { InvalidateDataCells(dataRow, 0, ColCount() - 1 - FixedCols()); }

// ResText looks the key up in the empty section, and ClassResText in the grid's own section. Both
// return the default when there is no section name or no Resources.
std::string TQJColGrid::ResText(const std::string& key, const std::string& defaultText) const {
  if (ResSection.empty() || Resources == nullptr) return defaultText;
  return Resources->GetRes("", key, defaultText);
}

std::string TQJColGrid::ClassResText(const std::string& key, const std::string& defaultText) const {
  if (ResSection.empty() || Resources == nullptr) return defaultText;
  return Resources->GetRes(ResSection, key, defaultText);
}

// For section TQJAccountInfoGrid and index 3, the key is TQJAccountInfoGrid_GridTitle(3).
std::string TQJColGrid::TitleKey(int index) const {
  char number[16];
  std::snprintf(number, sizeof number, "%d", index);
  return ResSection + "_GridTitle(" + number + ")";
}

// Title i goes to data column i under key TitleKey(i), counting from 0.
void TQJColGrid::LoadColumnTitles(const std::vector<const char*>& defaultTitles) {
  for (std::size_t i = 0; i < defaultTitles.size(); ++i) {
    const int index = static_cast<int>(i);
    SetColumnTitle(index, ClassResText(TitleKey(index), Utf8ToGbk(defaultTitles[i])));
  }
}

// The base trend of 0 leaves flicker columns in the normal text colour.
std::int16_t TQJColGrid::GetRowTrend(int) const { return 0; }

void TQJColGrid::GridDblClickCell(QObject*, int aRow, int aCol) {
  // With no fixed columns the first data column never reacts.
  if (aCol > FixedCols() && aRow >= fixedRows_) DataCellDblClick(aRow - fixedRows_, aCol - FixedCols());
}

void TQJColGrid::DataCellDblClick(int, int) {}
void TQJColGrid::DataRowSelected(int) {}

// Converts the grid row back to a data row and ignores rows beyond dataRowCount_, such as the
// single empty row left when there is no data.
void TQJColGrid::RowUpdate(int, int newRow) {
  const int dataRow = newRow - fixedRows_;
  if (dataRow >= 0 && dataRow < dataRowCount_) DataRowSelected(dataRow);
}

void TQJColGrid::SelectFirstRowQuietly() {
  quietRowChange_ = true;
  setCurrentIndex(model_->index(0, 0));
  quietRowChange_ = false;
}

// The model keeps one cleared row while dataRowCount_ is 0, so RowUpdate never reports that row.
void TQJColGrid::ClearData() {
  dataRowCount_ = 0;
  model_->Resize(1, ColCount());
  model_->ClearRow(0);
}

// Switches to a banded style with its own colours, row heights and fonts for every column, then
// refreshes the headers and the viewport.
void TQJColGrid::ApplyLook() {
  SelectionColor = 0xF2EEDF;
  FixedGridLineColor = kColorGray;
  GridLineColor = kColorSilver;
  SetDefaultRowHeight(21);
  SetFixedRowHeight(18);
  BandsActive = true;
  BandPrimaryColor = 0xFFFFFF;
  BandSecondaryColor = 0xF5F2EE;
  FlickerUpColor = kColorRed;
  FlickerDownColor = kColorGreen;
  const QColor windowText = palette().color(QPalette::WindowText);
  for (TGridColumnItemEx& column : columns_) {
    column.Font = QFont(QStringLiteral("Arial"), 11);
    column.HeaderFont.setPointSize(9);
    column.HeaderColor = windowText;
  }
  QFont gridFont = font();
  gridFont.setPointSize(11);
  setFont(gridFont);
  QFont fixedFont = horizontalHeader()->font();
  fixedFont.setFamily(QStringLiteral("Arial"));
  horizontalHeader()->setFont(fixedFont);
  ApplyColumnLook();
}

void TQJColGrid::LoadTitles() {}

void TQJColGrid::GetCellColor(int col, int row, bool selected, TCellLook& look) const {
  // Bands alternate by grid row parity: even rows get the secondary colour and odd rows the
  // primary. With one fixed row, grid row 1, the first data row, is left out and keeps the base
  // colour.
  if (BandsActive && !selected && (row > fixedRows_ || fixedRows_ == 0)) {
    look.Background = ColorFromTColor(row % 2 == 0 ? BandSecondaryColor : BandPrimaryColor);
  }
  if (FlickerActive && col >= 0 && col < ColCount() && Column(col).IsFlicker && row >= fixedRows_) {
    // Trend -1 uses the down colour, 1 the up colour and 100 the inactive text colour; any other
    // value changes nothing.
    switch (GetRowTrend(row - fixedRows_)) {
      case -1: look.Text = ColorFromTColor(FlickerDownColor); break;
      case 1: look.Text = ColorFromTColor(FlickerUpColor); break;
      case 100: look.Text = ColorFromTColor(kColorInactiveText); break;
      default: break;
    }
  }
}

void TQJColGrid::PaintCell(QPainter&, const QRect&, int, int) const {}

// Starts from the selection or base background, the palette's text colour and the column font's
// boldness, then lets GetCellColor adjust the result.
TCellLook TQJColGrid::CellLook(int row, int col, bool selected) const {
  TCellLook look;
  look.Background = selected ? ColorFromTColor(SelectionColor) : palette().color(QPalette::Base);
  look.Text = palette().color(QPalette::Text);
  look.Bold = col >= 0 && col < ColCount() && Column(col).Font.bold();
  GetCellColor(col, row, selected, look);
  return look;
}

// Every picture is sized 16 by 16 unless a subclass overrides this.
QSize TQJColGrid::PictureSize(const QString&) const { return {16, 16}; }
