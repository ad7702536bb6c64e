#pragma once
// The dialogs of the split and bundle window: the goods pickers of the lines (TF_Cfkb_Add for
// a split's arriving goods, TF_Cfkb_Add2 for a bundle's leaving goods), the line editors
// (TF_Cfkb_Sele, TF_Cfkb_Sele2), the template dialog TF_Cfkb_Import and the advanced query
// TF_Cfkb_Cx. Their work is in splitbundle.h.
#include <QDialog>

#include "document/docwidgets.h"
#include "inventory/stockgoodspicker.h"
#include "document/goodsfacts.h"
#include "document/pickerclasspage.h"
#include "inventory/splitbundle.h"
#include "inventory/stocklinedialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class TCurrencyEdit;
class TKeyedComboBox;

// Opens the line editor of the kind for the mode (warehouse: the line's, for a staged add the
// picker's); true when it wrote the row.
bool RunSplitBundleLineDialog(QWidget* owner, SplitBundleLineMode mode, const TSplitBundleContext& c,
                              const QString& goods, qint64 rowId, const QString& warehouse);

// "增加商品(拆分商品)": every active goods but the header goods; each staged line arrives in the
// warehouse its editor chooses (a direct add: the split warehouse).
class TF_Cfkb_Add : public TStockGoodsPicker {
public:
  TF_Cfkb_Add(const TSplitBundleContext& c, const QString& splitWarehouse, QWidget* owner = nullptr);
  void quickAdd(int row) override;
  const QString& number() const { return ctx_.number; }
  // The warehouse a new line leaves (bundle) or, for a direct add, arrives in (split).
  QString lineWarehouse() const;

  TKeyedComboBox* comCk = nullptr;  // "出库仓库：" (bundle picker)

protected:
  TF_Cfkb_Add(const TSplitBundleContext& c, const QString& splitWarehouse, bool bundle, QWidget* owner);
  void keyPressEvent(QKeyEvent* e) override;

private:
  TSplitBundleContext ctx_;
  QString splitWarehouse_;
  TPickerClassPage page_;
};

// "增加商品(捆绑商品)": the goods with a stock row in its "出库仓库：", all lines of one opening
// leaving that warehouse.
class TF_Cfkb_Add2 : public TF_Cfkb_Add {
public:
  explicit TF_Cfkb_Add2(const TSplitBundleContext& c, QWidget* owner = nullptr) : TF_Cfkb_Add(c, {}, true, owner) {}
};

// "商品信息(商品拆分)": cost, quantity and arriving warehouse of one line; "商品信息(商品捆绑)"
// (F_Cfkb_Sele2): cost and quantity (within the stock of its warehouse). The stock line dialog
// described for the split and the bundle.
using TF_Cfkb_Sele = TStockLineDialog;
using TF_Cfkb_Sele2 = TStockLineDialog;

// "导入拆分商品信息" / "导入捆绑商品信息": the goods with a template of the kind, the selected
// one's template, and loading it × the quantity as the entry tab's lines.
class TF_Cfkb_Import : public QDialog {
public:
  TF_Cfkb_Import(bool bundle, const QString& number, const QString& date, QWidget* owner = nullptr);
  void btnSearch3Click();
  void setCgsp();      // the selected goods' template
  void btn_OK3Click(); // loads it and closes
  // After "确定": the number the lines carry, the goods and the quantity (empty goods: nothing loaded).
  QString number() const { return number_; }
  QString goods() const { return goods_; }
  double qty() const { return qty_; }

  QLineEdit* tKey3;
  TCurrencyEdit* tsl;
  TDataGrid *cxGridView, *cxGrid1View;
  QLabel* LMsg;
  QPushButton *btnSearch3, *btn_OK3, *btn_Export3, *btn_Exit3;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool bundle_;
  QString number_, date_, goods_;
  double qty_ = 0;
};

// "拆分/捆绑查询": the warehouse and the handler of the query tabs.
class TF_Cfkb_Cx : public QDialog {
public:
  explicit TF_Cfkb_Cx(bool bundle, QWidget* owner = nullptr);
  void btnOKClick();
  TSplitBundleFilter filter() const;

  QLabel* lCk;
  TKeyedComboBox *comCk, *comUser;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};
