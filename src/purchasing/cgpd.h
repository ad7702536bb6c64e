#pragma once
// TF_Cgpd "进货排单": the purchase scheduling window. Page "进货排单" lists the receipts still
// awaiting goods in their order, with moving up and down, the remark dialog and taking a
// receipt off the list; page "历史排单" lists the complete or removed ones, by line or summed,
// and puts a receipt back. purchasing/purchaseplan.h does the work.
#include <QDialog>
#include <memory>

#include "document/scheduleforms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TSupplierFilterPanel;

class TF_Cgpd : public QDialog {
public:
  explicit TF_Cgpd(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void btnSearch2Click();
  void btnRUpClick();
  void btnRDownClick();
  void btn_ModiClick();  // the remark dialog on the current row
  void btn_QxpdClick();  // off the list
  void btn_HfpdClick();  // back on the list
  // A click in the open list: the "上移" and "下移" columns move the receipt.
  void cellClicked(int row, const QString& field);
  void btn_PrinClick();    // "打印" of the open list
  void btn_Prin2Click();   // "打印" of the history (lines or summary)
  void btn_ExportClick();  // "导出" of the open list
  void btn_Export2Click(); // "导出" of the history
  void btn_ChaKanClick();  // "查看单据": the receipt of the open list's row in the preview
  void btn_ChaKan2Click(); // "查看单据" of the history's line list

  QTabWidget* pages;
  TDateEdit* tdate11;
  TDateEdit* tdate12;
  QLineEdit* tsn1;
  TDataGrid* gridOpen;
  QPushButton* btn_Modi;
  QPushButton* btn_Qxpd;
  TDateEdit* tdate21;
  TDateEdit* tdate22;
  QLineEdit* tsn2;
  QCheckBox* rHzb2;  // "汇总表": summed per goods instead of lines
  TDataGrid* gridHistory;
  QLineEdit* tGhsName1;  // "供货商名称：" of each page
  QLineEdit* tGhsName2;
  TSupplierFilterPanel* RzPanel_Ghs;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void viewReceipt(const TDataGrid* grid);
  std::unique_ptr<TScheduleCommands> commands_;
  QString supplier1_, supplier2_;  // the supplier picked for each page
};

// TF_Cgpd_Bz "设置排单-备注": the note of a receipt on the list and the expected arrival date
// of one of its lines.
class TF_Cgpd_Bz : public TScheduleNoteDialog {
public:
  explicit TF_Cgpd_Bz(const TScheduleNoteShown& shown, QWidget* owner = nullptr);
  TDateEdit* tdate;  // "到货日期："
};

void RegisterPurchasePlanForms();
