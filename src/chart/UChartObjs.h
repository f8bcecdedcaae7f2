#pragma once
// "对象列表": the chart's indicators with a check box each; unchecked rows leave the chart.
#include <QDialog>

#include "core/ToolsUtils.h"

class QTreeWidget;
class QLabel;
class QPushButton;
class TIndicators;

class TfrmChartObjs : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmChartObjs(QWidget* parent = nullptr);

  void SetLibrary(const TIndicators* library) { library_ = library; }
  // Fills the rows from the template (all checked) without showing the dialog.
  void Fill(const TStringList& names);
  // Shows the dialog on the template; on OK removes the unchecked names and tells whether
  // any was removed.
  bool EditList(TStringList& names);
  // Removes the names whose rows are unchecked; true when one was removed.
  bool ApplyTo(TStringList& names) const;

  QTreeWidget* lvItems;
  QLabel* lblHint;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 private:
  const TIndicators* library_ = nullptr;
};
