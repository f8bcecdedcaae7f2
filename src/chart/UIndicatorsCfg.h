#pragma once
// The indicator library dialog: the definitions with their parameters and description.
// Parameter values can always be changed; names, titles, groups, whole texts, additions and
// deletions only when the dialog is editable (the configuration's debug switch).
#include <QDialog>

#include "formula/FuncStr.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TfrmIndicatorsCfg : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmIndicatorsCfg(QWidget* parent = nullptr);

  // Works on a copy of the library; on OK copies it back and returns true.
  bool Execute(TIndicators& library, bool editable);
  // Fills the dialog from a library without showing it (Execute does this first).
  void Load(const TIndicators& library, bool editable);
  const TIndicators& Copy() const { return copy_; }
  // Shows the definition named in column 0 of a data row.
  void ShowRow(int row);
  // "增加" with the name the user gave; "删除" of the current row after the question.
  void AddDefinition(const std::string& name);
  void DeleteCurrent();
  // A double click on a data row: the full text in its own dialog.
  void EditRowText(int row);

  QTableWidget* grdInds;
  QTableWidget* grdParms;
  QPlainTextEdit* mmRemark;
  QPushButton* Button3;  // 增加
  QPushButton* Button1;  // 删除
  QPushButton* Button5;  // 确定
  QPushButton* Button6;  // 取消

 private:
  void FillGrid();
  void IndsCellChanged(int row, int column);
  void ParmsCellChanged(int row, int column);
  void AskAdd();
  TIndicator* RowDefinition(int row) const;

  TIndicators copy_;
  bool editable_ = false;
  TIndicator* shown_ = nullptr;
  bool filling_ = false;
};
