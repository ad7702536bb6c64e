#pragma once
// The purchase line editor: one goods line priced and counted, with the goods' stock, its
// last purchases (or orders) and the supplier's quotes for reference. Five callers: a line
// being entered, a new goods item's line, a new or an existing staging row of the goods
// picker, and a line of a pending document. The fields follow each other through the kit's
// line arithmetic; confirming writes through purchasing/purchaseline.h. Each purchase kind
// is a configuration of it:
//   TF_Cgjh_Sele "商品信息(采购进货)"  receipts: total, extra remark
//   TF_Cgth_Sele "商品信息(采购退货)"  returns: the stock limits the quantity, no total
//   TF_Cgd_Sele  "商品信息(采购订单)"  orders: the arrival date
#include "document/lineeditcalc.h"
#include "document/lineeditfields.h"
#include "purchasing/purchaseline.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;

struct TPurchaseLineContext {
  PurchaseLineMode mode = PurchaseLineMode::EntryLine;
  QString goods;
  qint64 rowId = 0;      // the line or staging row edited
  QString number, date;  // the receipt's number and date
  QString warehouseSn, supplierSn;
  PurchaseKind kind = PurchaseKind::Receipt;
};

class TF_Cgjh_Sele : public QDialog {
public:
  explicit TF_Cgjh_Sele(const TPurchaseLineContext& ctx, QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void comDwChange();
  void quoteDoubleClick(int row);
  void historyDoubleClick(int row);  // returns: the purchase's price and quantity
  const TLineEditCalc& calc() const { return calc_; }
  // The number the receipt's lines carry after OK (a new line may have drawn a fresh one).
  QString resultNumber() const { return result_; }

  QLabel *gsn, *gname, *ggname, *dwname, *colorname, *gbz, *gsccs, *gkc, *gscjj, *lzhj;
  QLineEdit *tgpjjj, *tsl, *ttax, *ttaxdj, *tdzl, *tzje, *tnote, *tbz2;
  QComboBox* comDw;
  TDateEdit* dateJh;  // "到货日期" (orders)
  QPushButton *btnOK, *btnCancel;
  QTabWidget* cxPage;
  TDataGrid* gridHistory;  // "该商品进货记录"
  TDataGrid* gridQuotes;   // "报价记录"

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void takeReference(double price, const QVariant& qty);  // qty invalid: kept

  TPurchaseLineContext ctx_;
  TLineEditCalc calc_;
  TLineEditFields fields_{calc_};
  double stock_ = 0;  // the stock shown, which a return's quantity may not exceed
  QString result_;
  QHash<QWidget*, QLabel*> labels_;
  QLabel* lDzlHint = nullptr;
};

// Opens the kind's registered editor with EditMode and PickedGoodsSn set for it (cleared
// afterwards); returns the number the lines carry after a confirmed edit, or an empty text
// when the operator left without writing.
QString RunPurchaseLineEditor(QWidget* owner, const TPurchaseLineContext& ctx);
// The editor on the current line of a pending document's line list; the document's warehouse
// and supplier come from the current row of its header list (ck_sn, ghs_sn). DocFormKind
// tells the pending tab ("cgthsh", "cgjhsh") while it runs.
void RunPendingPurchaseLineEditor(QWidget* owner, PurchaseKind kind, const QString& number, const TDataGrid* headers,
                                  const TDataGrid* lines);
// The class names of the three editors and the EditMode each caller is told ("cgth_add").
QString PurchaseLineEditorClass(PurchaseKind kind);
QString PurchaseEditModeText(PurchaseKind kind, PurchaseLineMode mode);
// Registers TF_Cgjh_Sele, TF_Cgth_Sele and TF_Cgd_Sele; each is created only for an opener
// that hands its line over through RunPurchaseLineEditor.
void RegisterPurchaseLineEditors();
