// Settled FIFO books whose goods left before the cut-off without taking a layer: lent to a
// customer, or sold beyond the stock with negative stock allowed. The settlement folds those
// leaving rows into the carried rows while the layers stay open beside them; the books are sound,
// the check holds on them before and after the settlement, and business after it (the loan
// given back, the shortfall bought in, more sold) goes on as without it.
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "salesext/loanfixture.h"
#include "salesext/loansettle.h"
#include "shell/settle.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

QString CheckFifo() {
  LedgerCheckOptions o;
  o.fifo = true;
  return CheckLedgers(o).join('\n');
}

TEST(SettledFifoBooks, GoodsThatLeftUnmatchedBeforeTheCutoffStayUnmatched) {
  for (const bool lent : {true, false}) {
    SCOPED_TRACE(lent ? "lent out" : "sold beyond the stock");
    LoanDb db;
    Session().CostMethod = QStringLiteral("1");
    Session().AllowZeroStockOut = lent ? QStringLiteral("0") : QStringLiteral("1");
    // The fixture's opening entries open their layers, as an entry under FIFO does.
    TQuery entries;
    OpenQuery(entries, "select id from tzb_goodslist where gl_flag='qc' order by id");
    for (const QVariantList& r : entries.rows()) SyncOpeningLayer(r[0].toLongLong());
    QString loan;
    if (lent) {
      loan = LoanDb::add(QStringLiteral("JH25011010001"), QStringLiteral("G1"), 4);
      DialogScript d;
      d.answer(MsgResult::Yes);
      const TSaveResult r = SaveLoan(LoanDb::input(loan));
      ASSERT_TRUE(r.approved) << d.texts().join('|').toStdString();
      loan = r.number;
    } else {
      DocHead xs{QStringLiteral("XS1"), QStringLiteral("2025-02-01"), QStringLiteral("K1")};
      xs.due = xs.paid = 130;
      DialogScript d;
      d.answer(MsgResult::Yes);
      ASSERT_EQ(ApproveSalesDoc(db.saveSale(xs, {{"G1", 13, 10, 1, 5}}), "admin"), "XS1");
      // Bought in again before the cut-off: the 3 sold short stay unmatched under a stock of 2.
      db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
      DocHead cj{QStringLiteral("CJ1"), QStringLiteral("2025-03-01"), QStringLiteral("S1")};
      cj.due = cj.paid = 35;
      ASSERT_EQ(ApprovePurchaseReceipt(db.saveReceipt(cj, {{"G1", 5, 7}}), "admin"), "CJ1");
    }
    ASSERT_EQ(CheckFifo().toStdString(), "");

    RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1));
    EXPECT_EQ(CheckFifo().toStdString(), "");

    if (lent) {
      StageLoanReturn(QStringLiteral("HH"), OpenLoanLines(loan), QDateTime::currentDateTime());
      DialogScript d;
      d.answer(MsgResult::Yes);
      ASSERT_FALSE(SaveLoanReturn({QDate::currentDate().toString("yyyy-MM-dd"), "100001", "还货"}).isEmpty())
          << d.texts().join('|').toStdString();
      EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 10);
    } else {
      DocHead cj{QStringLiteral("CJ2"), QStringLiteral("2025-07-02"), QStringLiteral("S1")};
      cj.due = cj.paid = 40;
      ASSERT_EQ(ApprovePurchaseReceipt(db.saveReceipt(cj, {{"G1", 5, 8}}), "admin"), "CJ2");
    }
    EXPECT_EQ(CheckFifo().toStdString(), "");
    DocHead xs{QStringLiteral("XS2"), QStringLiteral("2025-07-03"), QStringLiteral("K1")};
    xs.due = xs.paid = 10;
    ASSERT_EQ(ApproveSalesDoc(db.saveSale(xs, {{"G1", 1, 10, 1, 5}}), "admin"), "XS2");
    EXPECT_EQ(CheckFifo().toStdString(), "");
  }
}

}  // namespace
