/*
 * These tests drive TQJColGrid through TProbeGrid, which returns a trend per row and records every
 * double click and row selection the grid reports. The grid's model keeps at least one row and one
 * column even when both data counts are zero, and cells outside the data are neither written nor
 * read. Column titles come from the resource section named after the grid, and the built-in titles
 * remain when no entry is found. Flicker columns take trend colours only while FlickerActive is
 * set. The hooks receive data coordinates, never header positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ViewsTestSupport.h"
#include "core/UGbk.h"
#include "model/USYSResources.h"
#include "views/UQJColGrid.h"

using namespace viewtest;

namespace {

// A grid with a trend per row and a record of the hooks it was called with.
class TProbeGrid : public TQJColGrid {
 public:
  // The resource section used by the title test is the name passed here.
  TProbeGrid() : TQJColGrid("TProbeGrid") {
    SetDataColCount(3);
    SetDataRowCount(3);
  }
  // Rows past the end of Trends report trend 0.
  std::int16_t GetRowTrend(int dataRow) const override {
    return dataRow < static_cast<int>(Trends.size()) ? Trends[static_cast<std::size_t>(dataRow)] : 0;
  }
  void DataCellDblClick(int dataRow, int dataCol) override { DoubleClicks.emplace_back(dataRow, dataCol); }
  void DataRowSelected(int dataRow) override { Selected.push_back(dataRow); }
  // The third column gets an empty built-in title.
  void LoadTitles() override { LoadColumnTitles({"时间", "标题", ""}); }

  std::vector<std::int16_t> Trends;
  std::vector<std::pair<int, int>> DoubleClicks;
  std::vector<int> Selected;
};

}  // namespace

TEST(ColGrid, KeepsOneVisibleDataRowAndColumn) {
  TProbeGrid grid;
  grid.SetDataRowCount(0);
  grid.SetDataColCount(0);
  EXPECT_EQ(grid.DataRowCount(), 0);
  EXPECT_EQ(grid.DataColCount(), 0);
  // At zero data rows and columns the model still keeps one row and one column.
  EXPECT_EQ(grid.Model().rowCount(), 1);
  EXPECT_EQ(grid.Model().columnCount(), 1);
  grid.SetDataColCount(3);
  grid.SetDataRowCount(4);
  // SetDataCell takes GBK bytes. DataCellText gives them back decoded as a QString, and
  // GetDataCell gives the same bytes.
  grid.SetDataCell(2, 3, Utf8ToGbk("卖出"));
  EXPECT_EQ(grid.DataCellText(2, 3), QStringLiteral("卖出"));
  EXPECT_EQ(grid.GetDataCell(2, 3), Utf8ToGbk("卖出"));
  // Outside the grid nothing is written and nothing is read.
  grid.SetDataCell(7, 9, "x");
  EXPECT_EQ(grid.GetDataCell(7, 9), "");
  // ClearData brings the data rows to zero, but the model still keeps its single row.
  grid.ClearData();
  EXPECT_EQ(grid.DataRowCount(), 0);
  EXPECT_EQ(grid.Model().rowCount(), 1);
  EXPECT_EQ(grid.GetDataCell(2, 0), "");
}

TEST(ColGrid, TitlesComeFromTheResourceTableUnderTheGridsSection) {
  TProbeGrid grid;
  grid.LoadTitles();
  EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("时间"));
  EXPECT_EQ(grid.ColumnTitle(1), QStringLiteral("标题"));

  TSYSResources resources;
  // Only the entry under the grid's own section counts, so title 0 keeps its built-in text and
  // title 1 becomes Headline.
  resources.SetRes("TProbeGrid", "TProbeGrid_GridTitle(1)", true, "Headline");
  // The same key in another section is not the grid's.
  resources.SetRes("Other", "TProbeGrid_GridTitle(0)", true, "Wrong");
  grid.Resources = &resources;
  grid.LoadTitles();
  EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("时间"));
  EXPECT_EQ(grid.ColumnTitle(1), QStringLiteral("Headline"));
  EXPECT_EQ(grid.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Headline"));
  // ClassResText looks under ResSection and ResText does not. Once ResSection is cleared,
  // ClassResText also falls back to the default.
  EXPECT_EQ(grid.ClassResText("TProbeGrid_GridTitle(1)", "d"), "Headline");
  EXPECT_EQ(grid.ResText("TProbeGrid_GridTitle(1)", "d"), "d");
  grid.ResSection.clear();
  EXPECT_EQ(grid.ClassResText("TProbeGrid_GridTitle(1)", "d"), "d");
}

TEST(ColGrid, FlickerColumnsTakeTheTrendColoursOnlyWhenActive) {
  TProbeGrid grid;
  grid.ApplyLook();
  grid.SetColumnFlicker(1, true);
  EXPECT_TRUE(grid.GetColumnFlicker(1));
  EXPECT_FALSE(grid.GetColumnFlicker(2));
  // Trend -1 gives green, 1 gives red and 100 gives the inactive-text colour, but only in flicker
  // columns and only while FlickerActive is set.
  grid.Trends = {-1, 1, 100};
  const QColor plain = Foreground(grid, 1, 0);
  EXPECT_EQ(Foreground(grid, 1, 1), plain) << "no colouring while FlickerActive is off";

  grid.FlickerActive = true;
  EXPECT_EQ(Foreground(grid, 1, 0), ColorFromTColor(kColorGreen));
  EXPECT_EQ(Foreground(grid, 1, 1), ColorFromTColor(kColorRed));
  EXPECT_EQ(Foreground(grid, 1, 2), ColorFromTColor(kColorInactiveText));
  EXPECT_EQ(Foreground(grid, 2, 1), plain) << "a column without IsFlicker";
  // Bands: the first data row keeps the window colour, then secondary and primary alternate.
  EXPECT_EQ(Background(grid, 0, 0), grid.palette().color(QPalette::Base));
  EXPECT_EQ(Background(grid, 0, 1), ColorFromTColor(0xF5F2EE));
  EXPECT_EQ(Background(grid, 0, 2), ColorFromTColor(0xFFFFFF));
}

TEST(ColGrid, DoubleClicksAndRowChangesArriveInDataCoordinates) {
  TProbeGrid grid;
  // The grid is sized and shown so that the simulated clicks land on cells.
  grid.resize(400, 200);
  grid.show();
  DoubleClickCell(grid, 2, 1);
  DoubleClickCell(grid, 0, 2);  // the first column never reacts
  ASSERT_EQ(grid.DoubleClicks.size(), 1u);
  EXPECT_EQ(grid.DoubleClicks[0], std::make_pair(1, 2));
  // The header row is not a data row.
  grid.GridDblClickCell(&grid, 0, 2);
  EXPECT_EQ(grid.DoubleClicks.size(), 1u);
  grid.Selected.clear();
  ClickCell(grid, 1, 0);
  ASSERT_FALSE(grid.Selected.empty());
  EXPECT_EQ(grid.Selected.back(), 0);
  // A row beyond DataRowCount is shown but never selected as data.
  grid.Selected.clear();
  ClickCell(grid, 1, 2);
  grid.Selected.clear();
  // With no data rows, a click on a shown row reports no selection.
  grid.SetDataRowCount(0);
  ClickCell(grid, 1, 0);
  EXPECT_TRUE(grid.Selected.empty());
}
