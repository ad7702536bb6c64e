#pragma once
// TF_Cpzz "单据追踪": read-only. Page "销售订单" lists approved sales documents with a
// manufacturing number and the lines of the current one; page "制造单查询" lists every document
// line tied to the matching sales documents, grouped by manufacturing number.
// production/djgzlogic.h gives the statements.
#include <QDialog>

class QLabel;
class QLineEdit;
class QTabWidget;
class TDataGrid;
class TDateEdit;

class TF_Cpzz : public QDialog {
public:
  explicit TF_Cpzz(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void setShspList();
  void btn_CkmxClick();  // "查看明细": the current document's number tracked on page 2
  void btnSearch2Click();

  QTabWidget* cxPage;
  TDateEdit *tdate11, *tdate12, *tdate21, *tdate22;
  QLineEdit *tKey, *tkey2;
  TDataGrid *gridSales, *gridLines, *gridTrack;
  QLabel* LabelDjh;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
};

void RegisterTrackingForms();
