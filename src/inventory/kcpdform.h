#pragma once
// TF_Kcpd "库存盘点": the stock document window described for the stocktaking, with its hooks
// (one warehouse, the totals of the draft, save through SaveStocktaking, lines through the
// stocktaking picker, count dialog and workbook import, "审核全部" with the guard's texts in
// one box, a query of documents and details, "取消盘点之后的全部单据", prints).
#include "inventory/kcpddialogs.h"
#include "inventory/stockdocwindow.h"
#include "inventory/stocktaking.h"

class QLineEdit;

class TF_Kcpd : public TStockDocWindow {
public:
  explicit TF_Kcpd(QWidget* owner = nullptr);
  TCountContext entryContext() const;

  void btnInOutClick();     // "盘点数据导入"
  void btnDelGoodsClick();  // "删除": every row of the goods in the operator's draft
  void approveAllClick();   // "审核全部"
  void btnUnChkAllClick();  // "取消盘点之后的全部单据"

  QPushButton* btnInOut = nullptr;
  QPushButton* btnUnChkAll = nullptr;
  QLineEdit* tkcsl = nullptr;  // "库存数量："
  QLineEdit* tpdsl = nullptr;  // "盘点数量："

protected:
  TSaveResult saveDocument() override;
  void addGoods(bool pending, const QString& number) override;
  void editLine(bool pending, const QString& number, qint64 lineId) override;
  TScan scanLine(const QString&) override { return {shownNumber(), false, false, 0}; }
  void prepareDraftPrint(TReport& report) override;
  void prepareSavedPrint(TReport& report, const QString& number) override;
  void applyRights() override;
  void applyPriceColumns() override;
  void linesShown() override;
  // A new document drops the operator's draft left under the number it draws.
  void startDocument() override;
  // A refused save keeps the window open with its draft.
  bool saveDraft() override { return btnOKClick(); }
  // Coming to the query tab clears its search text.
  bool clearQueryKeys() override;

private:
  TCountContext pendingContext(const QString& number) const;
};

// Registers TF_Kcpd and its dialogs.
void RegisterStocktakingForms();
