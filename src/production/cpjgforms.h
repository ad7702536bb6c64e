#pragma once
// The processing order window (TF_Cpjg): the kit's document window with the processing order's
// description (entry tab with warehouse, department and handler; pending documents with their
// product lines), the product line dialog (TF_Cpjg_Sele) and the plan import (TF_Cpjg_Import).
// Their writes are processinglogic's.
#include <QDialog>
#include <QString>

#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "document/pickerclasspage.h"
#include "production/processinglogic.h"

class QComboBox;
class QLineEdit;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TDeptSearchPanel;
class TKeyedComboBox;

// The product line dialog: a new product (code typed), or a draft, staged or pending line.
class TF_Cpjg_Sele : public QDialog {
public:
  TF_Cpjg_Sele(const TProcessingLineInput& in, QWidget* owner = nullptr);
  bool btnOKClick();
  QLineEdit* tgsn;
  TCurrencyEdit *tsl, *trgf;
  QLineEdit* tzzdh;
  TKeyedComboBox* comCk;
  TDataGrid* gridBom;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void showBom();
  TProcessingLineInput in_;
};

// The product picker "添加加工产品": goods with a bill of materials, staged with their material
// lines through the line dialog; OK writes them into the draft or the pending document.
class TF_Cpjg_Add : public TGoodsPicker {
public:
  // pendingDoc: number is the selected pending document's, else the window's draft number.
  TF_Cpjg_Add(const QString& number, const QString& date, const QString& warehouse, bool pendingDoc,
              QWidget* owner = nullptr);
  const QString& number() const { return number_; }
  QComboBox* comType;
  QPushButton* btnSele;
  QPushButton* btnModi;
  TDataGrid* gridBom = nullptr;  // the bill of the goods under the cursor

private:
  void addGoods(const QString& goods);
  void showBom();
  QString number_, date_, warehouse_;
  bool pendingDoc_;
  TPickerClassPage page_;
};

// The plan import: approved plans with something left, copied into the draft.
class TF_Cpjg_Import : public QDialog {
public:
  TF_Cpjg_Import(const QString& number, const QString& date, QWidget* owner = nullptr);
  void search();
  bool btnImportClick();  // "单据导出"
  TDateEdit *from, *to;
  QLineEdit* tkey;
  TDataGrid *list, *materials;
  TPlanImportResult imported;

private:
  QString number_, date_;
};

class TF_Cpjg : public TDocWindow {
public:
  explicit TF_Cpjg(QWidget* owner = nullptr);
  void btnAddOldClick();    // "加工产品添加(F2)"
  void btnImportPlanClick();
  void btnDeptClick();
  void btnModiProductClick();
  void btnAddProductClick();  // "新增商品": products added to the selected pending document
  void btnChaKanClick();  // "查看单据": preview of the selected pending document
  void btn_PrinClick();   // "打印": the pending list
  void btn_DateClick();   // "更改": the header of the selected pending document
  QLineEdit* tBmmc = nullptr;
  TDeptSearchPanel* deptPanel = nullptr;
  QPushButton* btnImportPlan = nullptr;

protected:
  const TDocSpec& docSpec() const override;
  TSaveResult saveDocument() override;
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void startDocument() override;
  void modifyLine() override;
  void prepareDraftPrint(TReport& report) override;
  bool kindKey(int key) override;
  void linesShown() override;

private:
  QString deptSn_;
};

void RegisterCpjgForms();
