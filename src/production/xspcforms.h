#pragma once
// TF_Xspd "销售排单": the sales scheduling window. Page "销售排单" lists the open lines of the
// scheduled sales documents in their order, with moving up and down, the note dialog
// (TF_Xspd_Bz), taking a document off and closing a single line; page "历史排单" lists the closed
// lines, by line or summed, and puts a document back. production/xspclogic.h does the work.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TPartnerFilterPanel;

class TF_Xspd_Bz : public QDialog {
public:
  TF_Xspd_Bz(const QString& number, qint64 lineId, const QString& orderNo, const QString& orderCode,
             const QString& note, const QString& requested, QWidget* owner = nullptr);
  void btnOKClick();
  QLineEdit *tfdmc, *tddbh, *tnote;
  TDateEdit* tdate1;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, shownOrderNo_;
  qint64 line_;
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
  void move(bool up);
  bool mayEdit(bool say);
  QString customer1_, customer2_;
};

void RegisterSalesPlanForms();
