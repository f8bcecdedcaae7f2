#pragma once
// The statement preview (print and "Save as PDF") and, in ClientDebug mode, the layout
// designer: a template editor with a live preview that saves the layout file.
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QTextDocument>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class TStatementReport;

class TfrmStatementPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  explicit TfrmStatementPreview(const TStatementReport& report, QWidget* parent = nullptr);
  // Asks for a file name and writes the PDF there; a failure is shown to the user.
  void SaveAsPdf();
  // Writes the PDF without asking; false with the reason.
  bool SavePdfTo(const QString& fileName, std::string& error) const;

 private:
  const TStatementReport& report_;
  QTextDocument document_;
};

class TfrmReportDesigner : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmReportDesigner(TStatementReport& report, QWidget* parent = nullptr);
  // Renders the editor's text now (the editor renders a moment after each change).
  void RefreshPreview();
  // Writes the editor's text to the report's layout file and makes it the report's layout.
  bool SaveLayout(std::string& error);
  QString ErrorText() const;

 private:
  TStatementReport& report_;
  QPlainTextEdit* memLayout_;
  QTextBrowser* brwPreview_;
  QLabel* lblError_;
  QTimer* refreshTimer_;
};
