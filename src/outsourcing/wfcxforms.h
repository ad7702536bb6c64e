#pragma once
// TF_Wfcx "外发加工查询": approved outsourcing orders, receipts and material adjustments, what is
// pending, and the statistics by department and processor, each tab the kit's query tab over
// the statements of outsourcing/wfcxquery.h, with viewing, export, cancelling approvals and the
// material return of outsourcing/wfcxreturn.h.
#include <QDate>
#include <QDialog>

#include "outsourcing/wfcxquery.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDocQueryTab;
class TSupplierFilterPanel;

class TF_Wfcx : public QDialog {
public:
  explicit TF_Wfcx(QWidget* owner = nullptr);
  void FormActivate();
  void search(int tab);           // the tab's view shown, with the lists under it
  TWfcxFilter filterOf(int tab) const;
  void btn_ChaKanClick(int tab);  // "查看单据"
  void btn_UnChkClick(int tab);   // "取消审核"
  void btn_BackClick();           // "退回配料"
  void btn_ExportClick(int tab);  // "导出"
  void btn_PrinClick(int tab);    // "打印": the list of the view shown in its template
  bool FormKeyDown(int key);

  QTabWidget* cxPage;
  TDocQueryTab* tabs[5] = {};
  QLineEdit* tghs[5] = {};
  QString pickedSupplier[5];  // the supplier each tab's field holds (picked there)
  QComboBox* comDept;
  QComboBox* comDept2;
  QLineEdit* tjgdh1;
  QLineEdit* tjgdh2;
  QCheckBox* chkAllWf;
  QPushButton* btn_UnChk[3] = {};
  QPushButton* btn_Back;
  QPushButton* btn_Prin[5] = {};
  TSupplierFilterPanel* supplierPanel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TDataGrid;
// A list on display in its template: the grid's rows as the data set of that name, the company
// variables (comNote only when withNote) and the range as date1 and date2, in the preview.
void PrintOutsourcingList(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                          bool withNote, QWidget* owner);

void RegisterOutsourcingQueryForms();
