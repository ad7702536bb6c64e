#pragma once
// Our template editor in place of a report designer: the template text (.qrt) in a
// plain-text editor with a live preview beside it. Variables without a value show their
// own name in brackets and the print data set shows a few sample rows, so that a layout
// can be judged without a document behind it. Saving writes the file in the folder
// "report"; a template that does not exist yet starts from a small skeleton. The caller names
// the right it opened the editor under (the report catalogue's, the barcode window's, the
// couriers' window's): a save asks it of the account as it stands then, and without it writes
// nothing.
#include <QDialog>

#include "base/rights.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

class TF_ReportDesign : public QDialog {
public:
  // templateName as the catalogue or the print routines name it ("txm", "spxs.fr3").
  TF_ReportDesign(const QString& templateName, const TMenuRight& openedUnder, QWidget* owner = nullptr);

  QString filePath() const { return path_; }
  bool modified() const;
  // Lays the text out again and shows the chosen page; false (with the message in
  // lblStatus) when the text is not a valid template.
  bool refreshPreview();
  int previewPageCount() const { return pageCount_; }
  void showPreviewPage(int index);

  void btnSaveClick();
  void btnPrevClick();
  void btnNextClick();
  void btnExitClick();

  QPlainTextEdit* editor;
  QLabel* previewView;
  QLabel* lblStatus;
  QLabel* lblPage;
  QPushButton* btnSave;
  QPushButton* btnPrev;
  QPushButton* btnNext;
  QPushButton* btnExit;

  // The skeleton a new template starts from.
  static QString skeleton(const QString& title);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  bool save();
  bool confirmLeave();
  QString templateName_;
  QString path_;
  TMenuRight openedUnder_;
  QString saved_;
  QTimer* timer_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int page_ = 0;
  int pageCount_ = 0;
  bool leaving_ = false;
};
