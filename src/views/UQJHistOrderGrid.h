#pragma once
// Closed trades, each with an arrow telling profit (up) or loss (down).
#include "views/UQJColGrid.h"

class TCustHistorys;
class TCustHistoryItem;
class TProducts;

class TQJHistOrderGrid : public TQJColGrid {
 public:
  explicit TQJHistOrderGrid(QWidget* parent = nullptr);

  TProducts* Products = nullptr;

  void BindHistory(TCustHistorys& historys);
  void Refresh();
  void LoadTitles() override;
  QSize PictureSize(const QString& picture) const override;

 private:
  void FillRow(int index, const TCustHistoryItem& item);

  TCustHistorys* historys_ = nullptr;
};
