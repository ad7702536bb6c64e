#pragma once
// The outsourcing order window (TF_Wfjg): the kit's document window with the outsourcing order's
// description (entry tab with processor, department and handler; pending tab listing one row
// per product with its material lines below), the product picker (TF_Wfjg_Add), the product
// line dialog (TF_Wfjg_Sele), the material dialog (TF_Wfjg_Add2) and the material quantity
// dialog (TF_Wfjg_Modi). Their writes are wfjglogic's.
#include <QDialog>
#include <QString>

#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "outsourcing/wfwindow.h"
#include "document/pickerclasspage.h"
#include "outsourcing/wfjglogic.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;
class TPartnerSearchPanel;

// "添加产品" ("修改产品" for a row already there): one product row (quantity, processing price,
// completion date, manufacturing number, remark) with its components' need and stock in view.
class TF_Wfjg_Sele : public QDialog {
public:
  TF_Wfjg_Sele(const TWfjgLineInput& in, QWidget* owner = nullptr);
  bool btnOKClick();
  void setPlxx();  // the component grid for the quantity
  QLabel *lgsn, *lgname, *lggxh, *ldw, *lsccs, *lcolor, *lkc, *lbz;
  TCurrencyEdit *tsl, *tdj;
  TDateEdit* twcrq;
  QLineEdit *tzzdh, *tbz;
  QLabel *lck, *lckNote;
  TKeyedComboBox* comCk;
  QTabWidget* pages;
  QWidget* cxPage = nullptr;
  TDataGrid* cxGrid1;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TWfjgLineInput in_;
  bool bill_ = true;
};

// "添加加工产品": products with their bill in view, staged per operator through TF_Wfjg_Sele;
// OK writes them into the draft.
class TF_Wfjg_Add : public TGoodsPicker {
public:
  TF_Wfjg_Add(const QString& number, const QString& date, QWidget* owner = nullptr);
  const QString& number() const { return number_; }
  QRadioButton *rAll, *rCp, *rBcp, *rNone;
  QPushButton *btnSele, *btnModi;
  TDataGrid* cxGrid2 = nullptr;  // the bill of the goods under the cursor

private:
  int kind() const;
  void addGoods(const QString& goods);
  void showBom();
  QString number_, date_;
  TPickerClassPage page_;
};

// "添加配料信息": a material by hand for a product of a pending order.
class TF_Wfjg_Add2 : public QDialog {
public:
  TF_Wfjg_Add2(const QString& number, const QString& product, QWidget* owner = nullptr);
  bool btnAddClick();  // "加入所选配料(F8)"
  void search();
  TKeyedComboBox* comCk;
  QLineEdit *tkey, *tnote;
  TCurrencyEdit* tsl;
  TDataGrid* grid;
  QLabel* lchosen;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, product_;
};

// "材料信息": the total quantity of one material line of a pending order.
class TF_Wfjg_Modi : public QDialog {
public:
  TF_Wfjg_Modi(const QString& number, qint64 lineId, QWidget* owner = nullptr);
  bool btnOKClick();
  TCurrencyEdit* tsl;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_;
  qint64 lineId_;
};

class TF_Wfjg : public TOutsourcingDocWindow {
public:
  explicit TF_Wfjg(QWidget* owner = nullptr);
  void btnAddOldClick();      // "加工产品添加(F2)"
  void btnChaKanClick();      // "查看单据"
  void btn_PrinClick();       // "打印": the pending list
  void btnModiProductClick(); // "修改商品(&W)"
  void btnDeleProductClick(); // "删除商品(&X)"
  void btnAddPlClick();       // "新增配料"
  void btnModiPlClick();      // "修改配料"
  void btnDelePlClick();      // "删除配料"
  void btn_DateClick();       // "更改日期"
  TKeyedComboBox* comDept = nullptr;

protected:
  const TDocSpec& docSpec() const override;
  TSaveResult saveDocument() override;
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void modifyLine() override;
  void prepareDraftPrint(TReport& report) override;

private:
  void fillDepts(const QString& select = {});
  QString selectedProduct() const;
};

void RegisterOutsourcingForms();
