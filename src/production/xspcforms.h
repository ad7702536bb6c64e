#pragma once
// TF_Xspd "销售排单": the sales scheduling window. Page "销售排单" lists the open lines of the
// scheduled sales documents in their order, with moving up and down, the note dialog
// (TF_Xspd_Bz), taking a document off and closing a single line; page "历史排单" lists the closed
// lines, by line or summed, and puts a document back. production/xspclogic.h does the work.
#include <QDialog>
#include <memory>

#include "document/scheduleforms.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TPartnerFilterPanel;

// "设置排单-备注" of a sales line: the shared note dialog with the manufacturing number and the
// customer's order code.
class TF_Xspd_Bz : public TScheduleNoteDialog {
public:
  explicit TF_Xspd_Bz(const TScheduleNoteShown& shown, QWidget* owner = nullptr);
};

class TF_Xspd : public QDialog {
public:
  explicit TF_Xspd(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void btnSearch2Click();
  void btnRUpClick();
  void btnRDownClick();
  void btn_ModiClick();  // note dialog
  void btn_QxpdClick();  // "取消排序": the document off the schedule
  void btn_QxspClick();  // "取消商品": one line closed
  void btn_HfpdClick();  // "恢复排单"
  void cellClicked(int row, const QString& field);
  void btn_PrinClick();
  void btn_Prin2Click();

  QTabWidget* cxPage;
  TDateEdit *tdate1, *tdate2, *tdate3, *tdate4;
  QLineEdit *tKey1, *tKey2, *tKhName1, *tKhName2;
  TDataGrid *gridPlan, *gridHistory;
  QRadioButton *rHzb2, *rMxb2;
  QPushButton *btn_Modi, *btn_Qxpd, *btn_Qxsp, *btn_Hfpd;
  TPartnerFilterPanel* RzPanelKh;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  std::unique_ptr<TScheduleCommands> commands_;
  QString customer1_, customer2_;
};

void RegisterSalesPlanForms();
