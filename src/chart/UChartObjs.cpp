/*
 * Lets the user choose which of a chart's indicators to keep. EditList fills one checked row per
 * name, taking each title from library_, runs the dialog modally and, when it is accepted, erases
 * every name whose row was unchecked. Rows and names are matched only by position, so the list
 * must stay unchanged between Fill and ApplyTo.
 */
#include "chart/UChartObjs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "formula/FuncStr.h"
#include "views/UWindowTexts.h"

namespace {
// Texts are looked up under this window's key, with the built-in text as the fallback.
QString Text(const char* key, const char* defaultText) { return WindowText("frmChartObjs", key, defaultText); }
}  // namespace

TfrmChartObjs::TfrmChartObjs(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmChartObjs"));
  setWindowTitle(QStringLiteral("对象列表"));
  lvItems = new QTreeWidget(this);
  lvItems->setObjectName(QStringLiteral("lvItems"));
  lvItems->setRootIsDecorated(false);
  lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvItems->setHeaderLabels({Text("ColName", "名称"), Text("ColTitle", "标题"), Text("ColKind", "类别")});
  lvItems->header()->setSectionsClickable(false);
  lvItems->setColumnWidth(0, 80);
  lvItems->setColumnWidth(1, 160);
  lvItems->setColumnWidth(2, 80);
  lblHint = new QLabel(QStringLiteral("勾选表示保留指标, 非勾选表示删除图表指标."), this);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->setStyleSheet(QStringLiteral("color: navy;"));
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblHint, 1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvItems, 1);
  layout->addLayout(buttons);
  resize(429, 307);
  LocalizeWindow(this);
}

void TfrmChartObjs::Fill(const TStringList& names) {
  lvItems->clear();
  for (const std::string& name : names) {
    // Without a library, or for a name it does not know, the title stays empty.
    const TIndicator* indicator = library_ ? library_->FindIndicator(name) : nullptr;
    auto* row = new QTreeWidgetItem(lvItems, {GbkToQString(name), indicator ? GbkToQString(indicator->STitle) : QString(),
                                              Text("KindIndicator", "指标")});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
  }
}

bool TfrmChartObjs::ApplyTo(TStringList& names) const {
  bool removed = false;
  // Only the shorter of the row count and the name count is considered.
  const int rows = std::min(lvItems->topLevelItemCount(), static_cast<int>(names.size()));
  // Walking backwards means an erase never shifts an index still to be visited.
  for (int i = rows - 1; i >= 0; --i) {
    if (lvItems->topLevelItem(i)->checkState(0) == Qt::Checked) continue;
    names.erase(names.begin() + i);
    removed = true;
  }
  return removed;
}

bool TfrmChartObjs::EditList(TStringList& names) {
  Fill(names);
  // A cancel leaves names unchanged. The result is true only when at least one name was removed.
  if (exec() != QDialog::Accepted) return false;
  return ApplyTo(names);
}
