#pragma once
// A database for the outsourcing tests: the production goods with their bills (table P1 from
// M1 ×2 in the material store and M2 ×1 in the main store), opening stock of the materials, a
// processor, and helpers that enter an order the way the window does (line dialog, picker OK,
// save).
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/stockpost.h"
#include "outsourcing/wfjglogic.h"
#include "outsourcing/wfshlogic.h"
#include "platform/dialogs.h"
#include "production/prodfixture.h"

#include <gtest/gtest.h>

inline const QString kWfDay = QStringLiteral("2025-03-10");

// The header the entry window saves a goods receipt with: main store, default handler, the account.
inline TWfshInput ReceiptHeader(const QString& no, const QString& account = QStringLiteral("现金"),
                                const QString& note = {}) {
  TWfshInput in;
  in.number = no;
  in.date = kWfDay;
  in.warehouseSn = QStringLiteral("100001");
  in.warehouseText = QStringLiteral("主仓库");
  in.handlerSn = QStringLiteral("100001");
  in.handlerText = QStringLiteral("默认员工");
  in.account = account;
  in.note = note;
  return in;
}

class OutsourcingDb : public ProductionDb {
public:
  explicit OutsourcingDb(bool fifo = false) {
    TSessionState& s = Session();
    s.CostMethod = fifo ? "1" : "0";
    s.AllowZeroStockOut = "0";
    s.ApproveOnSave = "0";
    s.CanSeeCostPrice = true;
    addSupplier("G1", "加工厂甲");
    bom("P1", "M1", 2, "100002");
    bom("P1", "M2", 1, "100001");
    openingStock("M1", "100002", "2025-01-01", 100, 10);
    openingStock("M2", "100001", "2025-01-01", 50, 1);
    openingStock("P2", "100001", "2025-01-01", 30, 6);
    for (const auto& [g, p] : {std::pair{"M1", 10.0}, std::pair{"M2", 1.0}, std::pair{"P2", 6.0}})
      ExecSql("update tzb_goods set g_pjjj=? where g_sn=?", {p, g});
    EnsureMonthStockRows("2025-03");
  }

  // Stages one product through the line dialog (picker mode).
  static void stage(const QString& product, double qty, double price, const QString& warehouse = {}) {
    TWfjgLineInput in;
    in.mode = WfjgLineMode::StageAdd;
    in.product = product;
    in.qty = qty;
    in.price = price;
    in.finishDate = QStringLiteral("2025-04-09");
    in.warehouse = warehouse;
    ASSERT_EQ(SetOutsourcingLine(in), QString());
  }
  // The picker's OK under the shown number; returns the number the rows carry.
  static QString commit(const QString& shown, const QString& date = kWfDay) { return CommitStagedOutsourcing(shown, date); }
  // Saves the operator's draft as pending (the confirmation answered Yes).
  static TSaveResult save(const QString& number, const QString& dept = "100002", const QString& handler = "100001",
                          const QString& date = kWfDay) {
    DialogScript script;
    script.answer(MsgResult::Yes);
    TWfjgInput in;
    in.number = number;
    in.date = date;
    in.supplier = "G1";
    in.deptSn = dept;
    in.deptText = "生产部";
    in.handlerSn = handler;
    in.handlerText = "默认员工";
    in.note = "外发";
    return SaveOutsourcingOrder(in);
  }
  static ApproveOutcome approve(const QString& number) {
    DialogScript script;
    return ApproveOne(OutsourcingOrderSpec(), number);
  }
};

inline void ExpectWfClean(bool fifo) {
  LedgerCheckOptions o;
  o.fifo = fifo;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
}
