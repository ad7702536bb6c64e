#pragma once
// TF_Kcdb "库存调拨": the stock document window described for the transfer, with its hooks
// (save through SaveTransfer, lines through the transfer picker, line dialog and barcode
// entry, prints, the advanced query).
#include <memory>

#include "inventory/kcdbdialogs.h"
#include "inventory/stockdocwindow.h"
#include "inventory/transfer.h"
#include "inventory/transferlines.h"

class TF_Kcdb : public TStockDocWindow {
public:
  explicit TF_Kcdb(QWidget* owner = nullptr);
  // The entry tab's draft as the line entry sees it.
  TTransferContext entryContext() const;
  // The query tab's filter: its dates and the advanced query's keys.
  TTransferFilter queryFilter() const;

protected:
  TSaveResult saveDocument() override;
  void addGoods(bool pending, const QString& number) override;
  void editLine(bool pending, const QString& number, qint64 lineId) override;
  TScan scanLine(const QString& text) override;
  bool mayPrintDraft() override;
  void prepareDraftPrint(TReport& report) override;
  void prepareSavedPrint(TReport& report, const QString& number) override;
  bool advancedQuery() override;
  bool clearQueryKeys() override;
  void applyPriceColumns() override;

private:
  TTransferContext pendingContext(const QString& number) const;
  TTransferFilter keys_;
  std::unique_ptr<TF_Kcdb_Cx> cx_;  // kept for the next use unless a query was confirmed
};
