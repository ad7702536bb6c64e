#pragma once
// TF_Cgjh_Add "增加商品(采购进货)": goods for a purchase receipt chosen from a flat list or a
// list by class, staged with price, quantity, tax rate and discount, corrected in place or in
// the line editor, and turned into lines of the receipt on OK. The lists' statements are in
// purchasing/purchasepicker.h, the staging in purchasing/purchasestaging.h.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TGoodsClassTree;
enum class PickerListShape;
enum class PurchaseLineMode;

// The receipt the goods go to: the one being entered (its number may still change) or a
// pending one.
struct TPurchasePickerTarget {
  QString number;
  bool pending = false;
  QString date;  // yyyy-MM-dd
  QString warehouseSn, supplierSn;
};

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
  QPushButton* btnModi;
  QPushButton* btnDel;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void reloadStaged(qint64 keepId = 0);
  double defaultQty() const;
  void openEditor(PurchaseLineMode mode, const QString& goods, qint64 rowId);

  TPurchasePickerTarget target_;
  PickerListShape shape_;
  bool closing_ = false;
  bool transferred_ = false;
};

// Opens the picker for the target; returns the number the receipt's lines carry afterwards.
QString RunPurchasePicker(QWidget* owner, const TPurchasePickerTarget& target);
