#pragma once
// The column grid every tabular view of the main window derives from: a QTableView over a
// table model of ours, addressed in data coordinates (rows below the fixed header row, columns
// right of the fixed columns), read-only by default, with localized titles, up/down colouring
// of flicker columns and a few virtual hooks for clicks and row changes. It never fetches data
// itself; descendants fill it from the domain collections.
#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cstdint>
#include <string>
#include <vector>

#include "views/UViewColors.h"

class TSYSResources;
class TQJColGrid;

// One column of the grid: its title, look and whether it takes part in up/down colouring.
struct TGridColumnItemEx {
  QString Header;
  bool IsFlicker = false;
  QFont Font;
  QFont HeaderFont;
  QColor HeaderColor;
  Qt::Alignment Alignment = Qt::AlignLeft;
  Qt::Alignment HeaderAlignment = Qt::AlignLeft;
  int Width = 64;
};

// The colours and weight one cell is drawn with.
struct TCellLook {
  QColor Background;
  QColor Text;
  bool Bold = false;
};

// Cells of the grid in data coordinates; row count at least one, as the grid shows it.
class TQJGridModel : public QAbstractTableModel {
 public:
  explicit TQJGridModel(TQJColGrid& grid);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void Resize(int rows, int columns);
  const QString& Text(int row, int col) const;
  // False when the cell is outside the grid or already holds the text. No signal: the grid
  // asks for the repaint of what it changed.
  bool SetText(int row, int col, const QString& text);
  const QString& Picture(int row, int col) const;
  void SetPicture(int row, int col, const QString& picture);
  void ClearRow(int row);
  // Tells the view that cells changed, without touching them.
  void CellsChanged(int row, int firstCol, int lastCol);
  void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columns_ - 1)); }

 private:
  struct TCell {
    QString Text;
    QString Picture;
  };
  const TCell* Cell(int row, int col) const;
  TCell* Cell(int row, int col);

  TQJColGrid& grid_;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<TCell> cells_;
};

// Paints a cell with the look the grid asks for, its picture, its text and the grid lines,
// then lets the grid draw over it.
class TQJGridDelegate : public QStyledItemDelegate {
 public:
  explicit TQJGridDelegate(TQJColGrid& grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TQJColGrid& grid_;
};

class TQJColGrid : public QTableView {
 public:
  // className is the grid's resource section.
  TQJColGrid(const char* className, QWidget* parent = nullptr);
  ~TQJColGrid() override;

  // Published properties.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  int DataRowCount() const { return dataRowCount_; }
  void SetDataRowCount(int value);
  int DataColCount() const { return dataColCount_; }
  void SetDataColCount(int value);
  bool FlickerActive = false;
  TColor FlickerUpColor = kColorBlue;
  TColor FlickerDownColor = kColorRed;
  void SetFontSize(int size);
  void SetFontStyles(bool bold, bool italic);

  // Unpublished: resource section and the resource table (not owned).
  std::string ResSection;
  TSYSResources* Resources = nullptr;

  // The grid pack's own settings the look uses.
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value);
  int FixedCols() const { return 0; }
  int ColCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return model_->rowCount() + fixedRows_; }
  TGridColumnItemEx& Column(int col) { return columns_.at(static_cast<std::size_t>(col)); }
  const TGridColumnItemEx& Column(int col) const { return columns_.at(static_cast<std::size_t>(col)); }
  bool BandsActive = false;
  TColor BandPrimaryColor = 0xFFFFFF;
  TColor BandSecondaryColor = 0xF5F2EE;
  TColor SelectionColor = 0xF2EEDF;
  TColor GridLineColor = kColorSilver;
  TColor FixedGridLineColor = kColorGray;
  void SetDefaultRowHeight(int height);
  void SetFixedRowHeight(int height);
  // Applies each column's Width and records the sum (+ extra) as the grid's width.
  void ApplyColumnWidths(int extra);
  int GridWidth() const { return gridWidth_; }
  // Widens (never narrows) every column whose title or cells do not fit in its width; merged
  // cells are left out. The fonts installed may be wider than the ones the widths were made for.
  void FitColumnsToContents();
  // Widens one column so that the text fits.
  void FitColumnTo(int dataCol, const QString& text);

  // Cells in data coordinates; texts are 8-bit (GBK) as everywhere in the system.
  void SetDataCell(int dataCol, int dataRow, const std::string& text);
  std::string GetDataCell(int dataCol, int dataRow) const;
  // The same as the user reads it.
  void SetDataCellText(int dataCol, int dataRow, const QString& text);
  QString DataCellText(int dataCol, int dataRow) const;
  void SetColumnTitle(int dataCol, const std::string& text);
  QString ColumnTitle(int dataCol) const;
  void SetColumnFlicker(int dataCol, bool flag);
  bool GetColumnFlicker(int dataCol) const;
  // A picture of ours drawn in the cell, before its text; "" removes it.
  void SetDataCellPicture(int dataCol, int dataRow, const QString& picture);
  QString DataCellPicture(int dataCol, int dataRow) const;
  // Merges cells of a data row; SplitAllCells undoes every merge.
  void MergeDataCells(int dataCol, int dataRow, int colSpan, int rowSpan);
  void SplitAllCells();
  // Schedules a repaint of cells or a whole data row (never painted synchronously).
  void InvalidateDataCells(int dataRow, int firstCol, int lastCol);
  void InvalidateDataRow(int dataRow);
  // Between the two, cell changes ask for no repaint of their own; the end repaints the grid.
  void BeginUpdate() { ++bulkDepth_; }
  void EndUpdate();
  // Asks once per paint for the repaint of a range of cells: `asked` remembers the paint it
  // was last asked for. Quotes arrive far more often than frames are painted.
  void InvalidateOncePerPaint(unsigned& asked, int dataRow, int firstCol, int lastRow, int lastCol);

  std::string ResText(const std::string& key, const std::string& defaultText) const;
  std::string ClassResText(const std::string& key, const std::string& defaultText) const;
  // "<ResSection>_GridTitle(<index>)".
  std::string TitleKey(int index) const;

  // Virtual hooks, in slot order.
  virtual std::int16_t GetRowTrend(int dataRow) const;
  void GridDblClickCell(QObject* sender, int aRow, int aCol);
  virtual void DataCellDblClick(int dataRow, int dataCol);
  virtual void DataRowSelected(int dataRow);
  virtual void ClearData();
  virtual void ApplyLook();
  virtual void LoadTitles();

  // The per-cell colour query, in grid coordinates.
  virtual void GetCellColor(int col, int row, bool selected, TCellLook& look) const;
  // Drawn after the cell's own painting, in grid coordinates.
  virtual void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const;
  // The look the model reports and the delegate paints, in grid coordinates.
  TCellLook CellLook(int row, int col, bool selected) const;
  // The pixel size of a picture drawn in a cell.
  virtual QSize PictureSize(const QString& picture) const;

  TQJGridModel& Model() const { return *model_; }

 protected:
  // Titles of the data columns from the resource table, with built-in UTF-8 defaults.
  void LoadColumnTitles(const std::vector<const char*>& defaultTitles);
  // Brings cell texts that a descendant keeps up to date only for painting (the live figures
  // of quotes) into the cells; runs before every paint and every read of a cell.
  virtual void PrepareCells() {}
  // Writes a cell without asking for a repaint (the caller already did, or is painting).
  void WriteCellQuietly(int dataCol, int dataRow, const QString& text);
  void paintEvent(QPaintEvent* event) override;
  // Makes data row 0 current without raising the row event.
  void SelectFirstRowQuietly();
  // The row handler of the grid's row-change event.
  void RowUpdate(int oldRow, int newRow);

 private:
  void ResizeModel();
  void ApplyColumnLook();

  TQJGridModel* model_;
  std::vector<TGridColumnItemEx> columns_;
  bool readOnly_ = true;
  int dataRowCount_ = 0;
  int dataColCount_ = 0;
  int fixedRows_ = 1;
  int gridWidth_ = 0;
  bool quietRowChange_ = false;
  int bulkDepth_ = 0;
  // Counts paints; 0 is never a paint's number.
  unsigned paintNumber_ = 1;
};
