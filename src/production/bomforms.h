#pragma once
// The bill-of-materials windows: the window of products and their bills (TF_Cppl), the editor
// of one product's bill (TF_Cppl_Add2) and the one-line dialog (TF_Cppl_Sele). Their writes are
// bomlogic's.
#include <QDialog>
#include <QString>

#include "production/bomlogic.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TCurrencyEdit;
class TDataGrid;
class TKeyedComboBox;

// What the one-line dialog shows and writes.
struct TBomLineDialogInput {
  BomLineMode mode = BomLineMode::EditorAdd;
  qint64 lineId = 0;
  QString product;        // EditorAdd
  QString component;
  QString warehouseName;  // the line's warehouse (modes other than EditorAdd)
  double qty = 1;
  QString note, positions;
  QString kind = QStringLiteral("1");  // "2": a line of a raw material's bill
  TMenuRight right = BomWindowRight();  // the opening window's right, asked inside the write
};

class TF_Cppl_Sele : public QDialog {
public:
  TF_Cppl_Sele(const TBomLineDialogInput& in, QWidget* owner = nullptr);
  void btnOKClick();  // "确定(F5)"
  qint64 writtenId() const { return written_; }

  QLabel *lCk, *lSl, *lTip;
  TKeyedComboBox* comCk;
  TCurrencyEdit* tsl;
  QLineEdit *tnote, *twh;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TBomLineDialogInput in_;
  qint64 written_ = 0;
};

// Runs the one-line dialog; true when it wrote.
bool RunBomLineDialog(const TBomLineDialogInput& in, QWidget* owner, qint64* written = nullptr);
// The processing dialogs' double click on a component: the one-line dialog on that bill line
// (quantity per unit, warehouse), which later explosions use. True when it wrote.
bool EditBillLineFromProcessing(qint64 bomLineId, QWidget* owner);

class TF_Cppl_Add2 : public QDialog {
public:
  TF_Cppl_Add2(const QString& product, QWidget* owner = nullptr);
  void setProduct(const QString& product);  // the product switch
  void reloadAll();                          // candidates of both tabs and the lines
  void btnAddClick();                        // "加入所选商品(F8)"
  void candidateDoubleClicked();             // double click / drop on the right
  void btnModiClick();                       // "修改(F9)"
  void btnDelClick();                        // "删除(Del)"
  void filterCandidates(const QString& text);
  void pickProduct();                        // the product picker's "确定(F5)"
  // Drag and drop: a candidate dropped on the lines is added (through the dialog, or at once
  // with DoubleClickPicks); a line dropped back on the candidates is deleted after the question.
  void dropCandidate(const QString& component);
  void dropLine(qint64 lineId);
  QString product() const { return product_; }

  QLineEdit *tspbh, *tkey;
  QLabel *lName, *lGg, *lDw, *lNote;
  QGroupBox *groupCandidates, *groupLines;
  QTabWidget* tabs;
  TDataGrid *gridCandidates, *gridClass, *gridLines, *gridProducts;
  QTreeWidget* classTree;
  QWidget* productPanel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TDataGrid* currentCandidates() const;
  void addComponent(const QString& component, bool atOnce);
  QString product_, productType_;
};

class TF_Cppl : public QDialog {
public:
  explicit TF_Cppl(QWidget* owner = nullptr);
  void FormActivate();
  void btnCx1Click();          // list the products
  void showBom();              // the focused product's lines
  void btnAddClick();          // the editor
  void btnTab2ModiClick();     // the one-line dialog on the focused line
  void btnDeleClick();
  void btnDeleAllClick();
  void copyBom();              // "复制该商品的配料(&W)"
  void pasteBom();             // "粘贴商品配料(&Z)"
  bool pastePending() const { return !copied_.isEmpty(); }
  void btnExportClick();       // the product grid
  void btnExport2Click();      // every line of every product
  void exportLines();          // the line grid
  void btnPrinClick();
  void reject() override;

  QRadioButton *rAll, *rCp, *rBcp;
  QLineEdit* tkey;
  QLabel* lBom;
  TDataGrid *gridProducts, *gridLines;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString focusedProduct() const;
  QString copied_;
};

void RegisterBomForms();

// The "商品信息" group of the production line dialogs: code, name, model, unit, maker, colour,
// current stock and remark of the goods, two to a row.
class QGroupBox;
QGroupBox* ProductionGoodsInfo(const QString& goodsSn, QWidget* parent);
