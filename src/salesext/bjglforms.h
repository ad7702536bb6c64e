#pragma once
// TF_Bjgl "报价管理": the quotes to customers ("我方报价") and from suppliers ("供货商报价", for
// operators who may see cost prices). The entry dialogs TF_Bjgl_Add / TF_Bjgl_Add2 stage goods
// with prices and save them as quotes; TF_Bjgl_Sele and TF_Bjgl_Modi ask one price;
// TF_Bjgl_Cx narrows the next customer-quote query. The work is in salesext/bjgllogic.h.
#include <QDialog>

#include "document/docwidgets.h"
#include "document/pickerclasspage.h"
#include "salesext/bjgllogic.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TKeyedComboBox;
class TPartnerFilterPanel;
class TPartnerSearchPanel;
class TStatPeriodBar;

class TF_Bjgl_Cx;

// One page of the window: its filter row, toolbar and list.
struct TQuotePage {
  QuoteSide side = QuoteSide::Customer;
  QWidget* page = nullptr;
  TStatPeriodBar* period = nullptr;
  QLineEdit* tPartner = nullptr;
  QPushButton* btnPartner = nullptr;
  QLineEdit* tGoods = nullptr;
  QPushButton *btnSearch = nullptr, *btnAdd = nullptr, *btnModi = nullptr, *btnDel = nullptr, *btnPrint = nullptr,
              *btnExport = nullptr, *btnExit = nullptr;
  TPartnerFilterPanel* panel = nullptr;
  TDataGrid* grid = nullptr;
};

class TF_Bjgl : public QDialog {
public:
  explicit TF_Bjgl(QWidget* owner = nullptr);
  ~TF_Bjgl() override;

  void FormActivate();
  void btnSearch1Click() { search(cust); }   // customer quotes "查询(F2)"
  void btnSearch2Click() { search(supp); }   // supplier quotes
  void btnAddClick();                        // "增加报价"
  void btnModiClick();                       // "修改"
  void btnDelClick();                        // "删除单据"
  void btnCxClick();                         // "高级查询"
  void btnPrintClick();                      // "打印"
  void btnExportClick();                     // "导出"
  TQuotePage& shown();

  QTabWidget* pages;
  TQuotePage cust, supp;
  QPushButton* btnCx;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void buildPage(TQuotePage& p);
  void search(TQuotePage& p);
  void pageChanged(int index);
  bool activating_ = false;
  // The advanced search's staff key and goods text: for the next customer-quote query only.
  QString pendingStaff_, pendingGoods_;
  TF_Bjgl_Cx* cx_ = nullptr;  // kept after a cancel for the next use
};

// "添加报价商品" for customers (TF_Bjgl_Add) or suppliers (TF_Bjgl_Add2).
class TF_Bjgl_Add : public TGoodsPicker {
public:
  explicit TF_Bjgl_Add(QWidget* owner = nullptr) : TF_Bjgl_Add(QuoteSide::Customer, owner) {}
  void btnSeleClick() { pickCurrent(); }  // "加入所选商品"
  void btnDeleClick() { btnDelClick(); }  // "删除(Del)"
  void btnModiClick() { editStaged(); }   // "修改(F9)"
  QuoteSide side() const { return side_; }

  TPickerClassPage classes;
  QLineEdit* tPartner;
  QPushButton* btnPartner;
  TKeyedComboBox* comUser = nullptr;  // customer quotes only
  QLineEdit* tnote;
  TPartnerSearchPanel* panel;

protected:
  TF_Bjgl_Add(QuoteSide side, QWidget* owner);
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString priceCaption() const;
  QuoteSide side_;
};

class TF_Bjgl_Add2 : public TF_Bjgl_Add {
public:
  explicit TF_Bjgl_Add2(QWidget* owner = nullptr) : TF_Bjgl_Add(QuoteSide::Supplier, owner) {}
};

// "报价商品信息": one price for the goods item of PickedGoodsSn; TF_Bjgl_Sele stages a new line,
// TF_Bjgl_Modi changes a staged line or a saved quote (by EditMode).
class TQuotePriceDialog : public QDialog {
public:
  void btnOKClick();
  QLabel *gsn, *gname, *gjj, *gsj, *lPrice;
  TCurrencyEdit* tprice;

protected:
  TQuotePriceDialog(const QString& priceCaption, QWidget* owner);
  void keyPressEvent(QKeyEvent* e) override;
  std::function<void(double)> onOk;
};

class TF_Bjgl_Sele : public TQuotePriceDialog {
public:
  TF_Bjgl_Sele(const QString& priceCaption, QWidget* owner = nullptr);
};

class TF_Bjgl_Modi : public TQuotePriceDialog {
public:
  // EditMode "bjgl_add": the staged line id; "bjgl" / "bjgl2": the quote id.
  TF_Bjgl_Modi(const QString& priceCaption, qint64 id, QWidget* owner = nullptr);
};

// "我方报价高级查询": a customer, a staff member ("所有报价人" = every one) and a goods text.
class TF_Bjgl_Cx : public QDialog {
public:
  explicit TF_Bjgl_Cx(QWidget* owner = nullptr);
  void btnOKClick();
  QString staffKey() const;

  QLineEdit *tPartner, *tGoods;
  QPushButton* btnPartner;
  TKeyedComboBox* comUser;
  TPartnerSearchPanel* panel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

void RegisterQuoteForms();
