#pragma once
// TF_Cgjh_Sele "商品信息(采购进货)": one goods line of a purchase receipt priced and counted,
// with the goods' stock, its last purchases and the supplier's quotes for reference. Five
// callers: a line being entered, a new goods item's line, a new or an existing staging row of
// the goods picker, and a line of a pending receipt. The fields follow each other through the
// kit's line arithmetic; confirming writes through purchasing/purchaseline.h.
#include "document/lineeditcalc.h"
#include "purchasing/purchaseline.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;

struct TPurchaseLineContext {
  PurchaseLineMode mode = PurchaseLineMode::EntryLine;
  QString goods;
  qint64 rowId = 0;      // the line or staging row edited
  QString number, date;  // the receipt's number and date
  QString warehouseSn, supplierSn;
};

class TF_Cgjh_Sele : public QDialog {
public:
  explicit TF_Cgjh_Sele(const TPurchaseLineContext& ctx, QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void comDwChange();
  void quoteDoubleClick(int row);
  const TLineEditCalc& calc() const { return calc_; }
  // The number the receipt's lines carry after OK (a new line may have drawn a fresh one).
  QString resultNumber() const { return result_; }

  QLabel *gsn, *gname, *ggname, *dwname, *colorname, *gbz, *gsccs, *gkc, *gscjj, *lzhj;
  QLineEdit *tgpjjj, *tsl, *ttax, *ttaxdj, *tdzl, *tzje, *tnote, *tbz2;
  QComboBox* comDw;
  QPushButton *btnOK, *btnCancel;
  QTabWidget* cxPage;
  TDataGrid* gridHistory;  // "该商品进货记录"
  TDataGrid* gridQuotes;   // "报价记录"

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void fieldEdited(QLineEdit* field);
  void show_(QLineEdit* except = nullptr);
  bool readNumber(QLineEdit* e, double* v) const;

  TPurchaseLineContext ctx_;
  TLineEditCalc calc_;
  QString result_;
  bool syncing_ = false;
  QHash<QWidget*, QLabel*> labels_;
  QLabel* lDzlHint = nullptr;
};

// Opens the editor; returns the number the lines carry after a confirmed edit, or an empty
// text when the operator left without writing.
QString RunPurchaseLineEditor(QWidget* owner, const TPurchaseLineContext& ctx);
