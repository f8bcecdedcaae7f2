/*
 * Builds and runs a small modal receipt. The constructor lays out a seven-row, two-column grid
 * whose last three rows span both columns. Fill writes the first four rows and sizes the grid to
 * its texts again. exec centres the window and starts a one-second timer whose ticks count the
 * close button down from two and accept the dialog at zero. ShowOrderReceipt runs that sequence on
 * a stack object, so the window is freed as soon as exec returns.
 */
#include "views/UOrderReceipt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "views/UWindowTexts.h"

namespace {
QString Text(const char* key, const char* defaultText) { return WindowText("frmOrderReceipt", key, defaultText); }
// Four rows are filled by Fill, then come three spanning rows: the fifth left empty and the last
// two holding fixed messages.
constexpr int kRows = 7;
// Ticks before the window closes itself; with the 1000 ms interval that is about two seconds after
// the countdown starts.
constexpr int kStartCount = 2;
}  // namespace

TfrmOrderReceipt::TfrmOrderReceipt(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("您提交的操作信息如下:"), this)),
      grdInfo(new QTableWidget(kRows, 2, this)),
      btnSubmit(new QPushButton(QStringLiteral("关闭"), this)),
      timer1_(new QTimer(this)) {
  setObjectName(QStringLiteral("frmOrderReceipt"));
  setWindowTitle(QStringLiteral("操作提交信息"));
  Label1->setObjectName(QStringLiteral("Label1"));
  grdInfo->setObjectName(QStringLiteral("grdInfo"));
  btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1000);
  btnSubmit->setDefault(true);

  grdInfo->horizontalHeader()->hide();
  grdInfo->verticalHeader()->hide();
  grdInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdInfo->setSelectionMode(QAbstractItemView::NoSelection);
  grdInfo->setFocusPolicy(Qt::NoFocus);
  grdInfo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grdInfo->horizontalHeader()->setStretchLastSection(true);
  grdInfo->verticalHeader()->setDefaultSectionSize(22);
  // Spanning rows are measured by FitToTexts as whole rows, not per column.
  for (int row = 4; row < kRows; ++row) grdInfo->setSpan(row, 0, 1, 2);
  for (int row = 0; row < kRows; ++row) {
    // Every cell gets an item up front because item() returns null for a cell without one, and
    // Fill and FitToTexts dereference it directly.
    for (int col = 0; col < 2; ++col) grdInfo->setItem(row, col, new QTableWidgetItem);
  }
  grdInfo->item(5, 0)->setText(Text("Submitted", "已成功提交,请等待系统反馈刷新"));
  grdInfo->item(6, 0)->setText(Text("RefreshHint", "如系统未能自动刷新,请手工刷新."));
  // Exactly seven 22-pixel rows plus the frame; with a frame width of 1 that is 7 * 22 + 2 = 156.
  // Since both scroll bars are off, the grid never scrolls.
  grdInfo->setFixedHeight(kRows * 22 + 2 * grdInfo->frameWidth());
  grdInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grdInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSubmit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(grdInfo);
  layout->addLayout(buttons);
  resize(340, 250);
  LocalizeWindow(this);
  // Measured here for the fixed message rows; Fill measures again once the first four rows hold
  // text.
  FitToTexts();

  connect(btnSubmit, &QPushButton::clicked, this, &QDialog::accept);
  connect(timer1_, &QTimer::timeout, this, [this] { Tick(); });
}

void TfrmOrderReceipt::Fill(const std::string& title, const std::string& billId, std::int32_t qty, double price) {
  const QString rows[4][2] = {
      {Text("RowKind", "操作类型"), GbkToQString(title)},
      {Text("RowBill", "单号"), GbkToQString(billId)},
      {Text("RowQty", "数量"), QString::number(qty)},
      {Text("RowPrice", "提交价格"), QString::fromStdString(FormatShortestDecimal(price)) + Text("PriceNote", "(以确认为准)")},
  };
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) grdInfo->item(row, col)->setText(rows[row][col]);
  }
  FitToTexts();
}

void TfrmOrderReceipt::FitToTexts() {
  const QFontMetrics metrics(grdInfo->font());
  // Text margins of a cell and its grid line.
  const int padding = 2 * (grdInfo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdInfo) + 1) + 4;
  // For example, a focus margin of 1 gives a padding of 2 * (1 + 1) + 4 = 8 pixels on top of the
  // text width.
  const auto width = [&](int row, int col) { return metrics.horizontalAdvance(grdInfo->item(row, col)->text()) + padding; };
  int first = 0, second = 0, whole = 0;
  for (int row = 0; row < kRows; ++row) {
    // Spanning rows only bound the total width; the other rows decide the width of each column.
    if (grdInfo->columnSpan(row, 0) > 1) {
      whole = std::max(whole, width(row, 0));
    } else {
      first = std::max(first, width(row, 0));
      second = std::max(second, width(row, 1));
    }
  }
  // Fixed mode replaces the ResizeToContents set in the constructor, so the computed width stands,
  // and the stretched last column takes the rest.
  grdInfo->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  grdInfo->setColumnWidth(0, first);
  // The wider of both columns together and the widest spanning row: first 80 and second 150
  // against a whole row of 200 gives 230 plus the frames. Because this is a minimum, the window
  // widens with it.
  grdInfo->setMinimumWidth(std::max(first + second, whole) + 2 * grdInfo->frameWidth());
}

void TfrmOrderReceipt::StartCountdown() {
  // Reset on each start, so starting again counts from two once more.
  countdown_ = kStartCount;
  timer1_->start();
}

int TfrmOrderReceipt::exec() {
  // Centres on the parent's top-level window; with no parent the position Qt chooses is kept.
  if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
    move(owner->geometry().center() - rect().center());
  }
  StartCountdown();
  return QDialog::exec();
}

void TfrmOrderReceipt::Tick() {
  // The first tick shows "(1)" on the button; the second reaches 0, stops the timer before
  // accepting, and so no further tick runs.
  --countdown_;
  btnSubmit->setText(Text("CloseCountdown", "关闭(%1)").arg(countdown_));
  if (countdown_ <= 0) {
    timer1_->stop();
    accept();
  }
}

void ShowOrderReceipt(QWidget* owner, const std::string& title, const std::string& billId, std::int32_t qty,
                      double price) {
  TfrmOrderReceipt receipt(owner);
  receipt.Fill(title, billId, qty, price);
  receipt.exec();
}
