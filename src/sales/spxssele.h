#pragma once
// "商品信息(商品销售)" (or "(商品赠送)" for a gift line, quantity and note only): one goods line of a sales document quantified and priced, with the
// goods' recent sales and the customer's quotations as a price reference. The fields follow
// each other through the shared line arithmetic; confirming checks discount, stock, purchase
// and cost price and writes the line once.
#include "document/lineeditfields.h"
#include "sales/spxsselelogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;

class TF_Spxs_Sele : public QDialog {
public:
  explicit TF_Spxs_Sele(const TSalesLineContext& ctx, QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void btnSpsjClick();
  void btnPicClick();  // "查看图片(F4)"
  void comDwChange();
  void historyDoubleClick(int row);
  void quotationDoubleClick(int row);
  const TLineEditCalc& calc() const { return calc_; }

  QLabel *gsn, *gname, *ggname, *dwname, *gsccs, *colorname, *gbz, *gkc, *lzhj;
  QLineEdit *tsl, *tgsj, *tdzl, *tzje, *ttax, *ttaxdj, *tlsj, *tddh, *tbz, *tcbj, *tbz2;
  QLabel* lcbj;
  // Captions that are hidden together with their fields.
  QLabel *lgsj, *LLsj, *LTax, *LPercent, *LTaxPrice, *Ldzl, *Lzhj2, *lDw, *lZzdh, *lbz2, *lzje;
  QComboBox* comDw;
  QPushButton *btnSpsj, *btnPic, *btnOK, *btnCancel;
  QTabWidget* tabs;
  TDataGrid* cxGridView;   // "客户消费该商品记录"
  TDataGrid* cxGrid1View;  // "报价记录"

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void selectBaseUnit();
  void storeGift();  // a gift line: quantity and note only

  TSalesLineContext ctx_;
  TLineEditCalc calc_;
  TLineEditFields fields_{calc_};
  TSalesLineStart start_;
};

// Opens the editor for the line; returns whether a line was stored.
bool RunSalesLineEditor(QWidget* owner, const TSalesLineContext& ctx);
