#pragma once
// The purchase goods picker: goods chosen from a flat list or a list by class, staged with
// price, quantity, tax rate and discount, corrected in the line editor (or in place), and
// turned into lines of the document on OK. The lists' statements are in
// purchasing/purchasepicker.h, the staging in purchasing/purchasestaging.h. Each purchase
// kind is a configuration of it:
//   TF_Cgjh_Add "增加商品(采购进货)"  receipts: warehouse and supplier boxes, default quantity
//   TF_Cgth_Add "增加商品(采购退货)"  returns: the warehouse's stock (and the supplier's goods,
//              by ReturnOnlySupplierGoods), quantity 1, no duplicate check, no new goods
//   TF_Cgd_Add  "增加商品(采购订单)"  orders: the supplier's goods are those of its orders
#include <QDialog>

#include "base/rights.h"
#include <QString>

#include "purchasing/purchaseline.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TGoodsClassTree;
enum class PickerListShape;

// The receipt the goods go to: the one being entered (its number may still change) or a
// pending one.
struct TPurchasePickerTarget {
  QString number;
  bool pending = false;
  QString date;  // yyyy-MM-dd
  QString warehouseSn, supplierSn;
  PurchaseKind kind = PurchaseKind::Receipt;
};

// The right the main window opens the window of a purchase kind under (the receipt "采购进货"
// cggl 1, 6 or 10; the return "采购退货" cggl 2, 7 or 11; the order "采购订单" cggl 13, 14 or 15):
// the picker's class tree and the query it opens write under it.
const TMenuRight& PurchaseWindowRight(PurchaseKind kind);

class TF_Cgjh_Add : public QDialog {
public:
  explicit TF_Cgjh_Add(const TPurchasePickerTarget& target, QWidget* owner = nullptr);

  void FormActivate();
  void cxPageChange();     // queries the list of the current tab
  void btnSeleClick();     // "加入所选商品", F8
  void AutoSelect();       // double click with DoubleClickPicks
  void btnModiClick();     // "修改(F9)"
  void btnDelClick();      // "删除(Del)"
  void btnRDelAllClick();  // "删除全部(&Z)"
  void btnOKClick();       // "确定(F5)"
  void btnAddClick();      // "添加新商品"
  void stagedCellEdited(int row, const QString& field, const QVariant& value);
  // Esc, "取消(Esc)" and the close box: asks about staged rows. Whether the dialog may close.
  bool FormClose();
  void reject() override;
  bool FormKeyDown(int key);
  // The number the receipt's lines carry after a transfer.
  QString resultNumber() const { return target_.number; }
  PickerListShape listShape() const { return shape_; }
  TDataGrid* currentList() const;

  QLabel* Label5;
  QLineEdit* tkey;
  QPushButton* btnSele;
  QPushButton* btnAdd;
  QCheckBox* chkCk;
  QCheckBox* chkGhs;
  QLineEdit* tsl;
  QTabWidget* cxPage;
  TDataGrid* cxGridView;        // "商品清单"
  TGoodsClassTree* DBTreeView;  // "商品列表": classes
  TDataGrid* cxGridGoods2View;  // "商品列表": goods of the class
  TDataGrid* cxGrid1View;       // "所选商品"
  // The chosen goods' group: a receipt's or an order's is 509 pixels wide up to a 1300-pixel
  // picker and half the picker less 100 beyond; a return's follows the splitter.
  QGroupBox* selectionBox = nullptr;
  QPushButton* btnModi;
  QPushButton* btnDel;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void reloadStaged(qint64 keepId = 0);
  double defaultQty() const;
  void openEditor(PurchaseLineMode mode, const QString& goods, qint64 rowId);
  bool isReturn() const { return target_.kind == PurchaseKind::Return; }
  void stageReturnRows(const std::vector<int>& rows);

  TPurchasePickerTarget target_;
  PickerListShape shape_;
  bool closing_ = false;
  bool transferred_ = false;
  QList<QWidget*> receiptOnly_;  // the steps, boxes and default quantity a return has not
  QList<QWidget*> returnOnly_;   // its two instruction lines
};

// Opens the kind's registered picker for the target; returns the number the document's lines
// carry afterwards.
QString RunPurchasePicker(QWidget* owner, const TPurchasePickerTarget& target);
QString PurchasePickerClass(PurchaseKind kind);
// Registers TF_Cgjh_Add, TF_Cgth_Add and TF_Cgd_Add (and the three line editors); each picker
// is created only for an opener that hands its target over through RunPurchasePicker.
void RegisterPurchasePickers();
