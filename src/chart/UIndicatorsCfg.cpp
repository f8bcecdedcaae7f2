/*
 * Edits a working copy of an indicator library in a dialog. A three-column grid lists each
 * definition's name, title and group, and clicking a row fills the parameter grid and the
 * read-only description from that definition. Execute loads the copy through Load and FillGrid,
 * and only an accepted dialog writes the copy back into the caller's library. Cell edits go
 * straight into the copy through the cellChanged handlers, which the filling_ flag mutes while the
 * code rewrites the grids itself. Rows are matched to definitions by the name in column 0, and
 * shown_ points at the copy's definition whose parameters are on screen.
 */
#include "chart/UIndicatorsCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/UIndContent.h"
#include "core/UGbk.h"
#include "views/UBaseDlgEx.h"
#include "views/UMessageBoxes.h"
#include "views/UWindowTexts.h"

namespace {

// Looks up a localized text in this dialog's section, with the given default as the fallback.
QString Text(const char* key, const char* defaultText) { return WindowText("frmIndicatorsCfg", key, defaultText); }

// Builds a grid cell from 8-bit text; a read-only cell loses only the editable flag and keeps
// every other default flag.
QTableWidgetItem* Cell(const std::string& gbk, bool editable) {
  auto* item = new QTableWidgetItem(GbkToQString(gbk));
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Returns the cell's text converted back to 8-bit, or an empty string when the cell has no item,
// so callers can read any row without a null check.
std::string CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? QStringToGbk(item->text()) : std::string();
}

}  // namespace

TfrmIndicatorsCfg::TfrmIndicatorsCfg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmIndicatorsCfg"));
  // The grid starts with no rows; FillGrid sets the row count from the library.
  grdInds = new QTableWidget(0, 3, this);
  grdInds->setObjectName(QStringLiteral("grdInds"));
  grdInds->setHorizontalHeaderLabels({Text("ColName", "名称"), Text("ColTitle", "标题"), Text("ColGroup", "分类")});
  grdInds->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdInds->setSelectionMode(QAbstractItemView::SingleSelection);
  grdInds->verticalHeader()->hide();
  grdInds->horizontalHeader()->setStretchLastSection(true);
  // A double click opens the whole text; cells are edited by typing.
  grdInds->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
  grdInds->setColumnWidth(0, 80);
  grdInds->setColumnWidth(1, 150);
  grdParms = new QTableWidget(0, 2, this);
  grdParms->setObjectName(QStringLiteral("grdParms"));
  grdParms->setHorizontalHeaderLabels({Text("ColParam", "参数"), Text("ColValue", "值")});
  grdParms->verticalHeader()->hide();
  grdParms->horizontalHeader()->setStretchLastSection(true);
  mmRemark = new QPlainTextEdit(this);
  mmRemark->setObjectName(QStringLiteral("mmRemark"));
  // Display only: ShowRow fills it from the shown definition's remark.
  mmRemark->setReadOnly(true);
  Button3 = new QPushButton(QStringLiteral("增加"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button1 = new QPushButton(QStringLiteral("删除"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button5 = new QPushButton(QStringLiteral("确定"), this);
  Button5->setObjectName(QStringLiteral("Button5"));
  // OK is the only default button; the other buttons turn auto-default off, so Enter while one of
  // them has focus still goes to OK instead of adding, deleting or cancelling.
  Button5->setDefault(true);
  Button6 = new QPushButton(QStringLiteral("取消"), this);
  Button6->setObjectName(QStringLiteral("Button6"));
  for (QPushButton* b : {Button3, Button1, Button6}) b->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(NewCaption(QStringLiteral("Label1"), QStringLiteral("技术指标"), this));
  left->addWidget(grdInds, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("参数"), this));
  right->addWidget(grdParms, 1);
  right->addWidget(NewCaption(QStringLiteral("Label3"), QStringLiteral("说明"), this));
  right->addWidget(mmRemark, 1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 3);
  columns->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button3);
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(Button5);
  buttons->addWidget(Button6);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
  resize(640, 420);
  LocalizeWindow(this);

  connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, &TfrmIndicatorsCfg::AskAdd);
  connect(Button1, &QPushButton::clicked, this, &TfrmIndicatorsCfg::DeleteCurrent);
  // A single click shows that row's definition in the parameter grid and the description.
  connect(grdInds, &QTableWidget::cellClicked, this, [this](int row, int) { ShowRow(row); });
  connect(grdInds, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditRowText(row); });
  // Typed edits arrive through cellChanged; both handlers ignore changes raised while filling_ is
  // set.
  connect(grdInds, &QTableWidget::cellChanged, this, &TfrmIndicatorsCfg::IndsCellChanged);
  connect(grdParms, &QTableWidget::cellChanged, this, &TfrmIndicatorsCfg::ParmsCellChanged);
}

// On cancel the library is untouched; every change made in the dialog lives only in copy_ until
// this point.
bool TfrmIndicatorsCfg::Execute(TIndicators& library, bool editable) {
  Load(library, editable);
  if (exec() != QDialog::Accepted) return false;
  library.Assign(copy_);
  return true;
}

void TfrmIndicatorsCfg::Load(const TIndicators& library, bool editable) {
  copy_.Assign(library);
  editable_ = editable;
  // Adding and deleting are hidden, not just disabled, when the dialog is read-only.
  Button3->setVisible(editable);
  Button1->setVisible(editable);
  FillGrid();
}

void TfrmIndicatorsCfg::FillGrid() {
  // setItem raises cellChanged for each cell written, so filling_ keeps IndsCellChanged from
  // writing the new cells back into definitions.
  filling_ = true;
  grdInds->clearContents();
  const int count = copy_.Count();
  // An empty library keeps one empty data row.
  grdInds->setRowCount(std::max(count, 1));
  for (int i = 0; i < count; ++i) {
    const TIndicator& d = *copy_.Items(i);
    // Column 0 is never editable because it is the key RowDefinition uses to find the definition;
    // changing it would cut the row off from its definition.
    grdInds->setItem(i, 0, Cell(d.SName, false));
    grdInds->setItem(i, 1, Cell(d.STitle, editable_));
    grdInds->setItem(i, 2, Cell(d.GroupName, editable_));
  }
  if (count == 0)
    for (int c = 0; c < 3; ++c) grdInds->setItem(0, c, Cell({}, false));
  filling_ = false;
  // Called after filling_ is cleared, since ShowRow sets and clears the flag itself; -1 for an
  // empty library makes RowDefinition return null and leaves the parameter grid and description
  // blank.
  ShowRow(count > 0 ? 0 : -1);
  // Makes the first row current, so DeleteCurrent has a target without a click.
  if (count > 0) grdInds->setCurrentCell(0, 0);
}

// Rows outside the grid give null; otherwise the definition is found in copy_ by the name in
// column 0.
TIndicator* TfrmIndicatorsCfg::RowDefinition(int row) const {
  if (row < 0 || row >= grdInds->rowCount()) return nullptr;
  return copy_.FindIndicator(CellText(grdInds, row, 0));
}

void TfrmIndicatorsCfg::ShowRow(int row) {
  // Muted while rebuilding so ParmsCellChanged does not write the new cells back into shown_.
  filling_ = true;
  setWindowTitle(QString());
  mmRemark->clear();
  grdParms->clearContents();
  // Starts with one blank row; a definition with parameters grows it below.
  grdParms->setRowCount(1);
  shown_ = RowDefinition(row);
  if (shown_) {
    mmRemark->setPlainText(GbkToQString(shown_->Remark));
    const int params = shown_->Parameters.Count();
    grdParms->setRowCount(std::max(params, 1));
    for (int i = 0; i < params; ++i) {
      const TIndPara& p = *shown_->Parameters.Items(i);
      QTableWidgetItem* name = Cell(p.STitle, false);
      // The visible text is the parameter's title; its name goes into the user-role data for the
      // lookup in ParmsCellChanged.
      name->setData(Qt::UserRole, GbkToQString(p.SName));
      grdParms->setItem(i, 0, name);
      grdParms->setItem(i, 1, Cell(p.Value, true));
    }
    // The window title names the shown definition as name, dash, title; it stays blank when no
    // definition matches the row.
    setWindowTitle(GbkToQString(shown_->SName + " - " + shown_->STitle));
  }
  filling_ = false;
}

void TfrmIndicatorsCfg::IndsCellChanged(int row, int column) {
  // Changes in a read-only dialog are ignored; only columns 1 and 2 are written back.
  if (filling_ || !editable_) return;
  TIndicator* d = RowDefinition(row);
  if (!d) return;
  if (column == 1) d->STitle = CellText(grdInds, row, 1);
  if (column == 2) d->GroupName = CellText(grdInds, row, 2);
}

void TfrmIndicatorsCfg::ParmsCellChanged(int row, int column) {
  // Only the value column is written back; editable_ is not checked, so parameter values change
  // even in a read-only dialog.
  if (filling_ || column != 1 || !shown_) return;
  const QTableWidgetItem* name = grdParms->item(row, 0);
  if (!name) return;
  // The row keeps the parameter's own name: a title that differs from it still finds it.
  if (TIndPara* p = shown_->Parameters.FindParam(QStringToGbk(name->data(Qt::UserRole).toString())))
    p->Value = CellText(grdParms, row, 1);
}

void TfrmIndicatorsCfg::EditRowText(int row) {
  // A double click in a read-only dialog does nothing.
  if (!editable_) return;
  TIndicator* d = RowDefinition(row);
  if (!d) return;
  // The definition goes out as full text, is edited in TfrmIndContent, and is parsed back with
  // FromText only when that dialog returns true.
  std::string text = d->ToFullText();
  TfrmIndContent content(this);
  if (!content.Execute(d->SName, text)) return;
  d->FromText(text);
  // The text may have changed the title and group, so both cells are rewritten with filling_ set
  // to keep IndsCellChanged from copying them straight back.
  filling_ = true;
  grdInds->setItem(row, 1, Cell(d->STitle, true));
  grdInds->setItem(row, 2, Cell(d->GroupName, true));
  filling_ = false;
  // Refreshes the parameter grid, description and window title from the parsed definition.
  ShowRow(row);
}

void TfrmIndicatorsCfg::AskAdd() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, Text("AddCaption", "指标"), Text("AddPrompt", "请输入名称:"),
                                             QLineEdit::Normal, QString(), &ok);
  // Cancelling the input dialog adds nothing; the trimmed name goes on as 8-bit text.
  if (ok) AddDefinition(QStringToGbk(name.trimmed()));
}

void TfrmIndicatorsCfg::AddDefinition(const std::string& name) {
  if (!editable_ || Trim(name).empty()) return;  // a definition without a name cannot be found
  // The new definition starts with an empty text, and the grid is rebuilt from copy_.
  copy_.AddIndicator(Trim(name), "");
  FillGrid();
  // The last row is made current and its definition shown.
  grdInds->setCurrentCell(copy_.Count() - 1, 0);
  ShowRow(copy_.Count() - 1);
}

void TfrmIndicatorsCfg::DeleteCurrent() {
  if (!editable_) return;
  const int row = grdInds->currentRow();
  // Grid rows follow copy_ indices one to one, so the current row is also the index to delete; the
  // placeholder row of an empty library is out of range and deletes nothing.
  if (row < 0 || row >= copy_.Count()) return;
  if (!AskYesNo(this, QStringToGbk(Text("ConfirmDelete", "是否确定要删除该指标？")))) return;
  copy_.Delete(row);
  // Rebuilding makes the first row current again.
  FillGrid();
}
