// Running balances of the partner, invoice and cash ledgers, and the FIFO cost layers.
#include "base/session.h"
#include "base/shiftlog.h"
#include "ledger/balances.h"
#include "ledger/fifo.h"
#include "ledger/ledgercheck.h"
#include "ledger/moneyrows.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include "platform/apperror.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

qint64 partnerRow(const QString& partner, const QString& date, double due, double paid, double opening = 0,
                  const QString& type = QStringLiteral("kh")) {
  return posting::InsertRow("tzb_ysyfk", {{"k_ghskh", partner},
                                          {"k_type", type},
                                          {"k_rq", date},
                                          {"k_yfje", due},
                                          {"k_sfje", paid},
                                          {"k_qcje", opening},
                                          {"k_yhje", 5}});
}

double balanceOf(qint64 id) { return Num("select k_ljje from tzb_ysyfk where id=?", {id}); }

}  // namespace

TEST(PartnerLedger, RunningBalancesFromADate) {
  PostingDb db;
  db.addCustomer("K1", "甲");
  const qint64 a = partnerRow("K1", "2025-01-01", 100, 0, 10);
  const qint64 b = partnerRow("K1", "2025-01-05", 0, 30);
  const qint64 c = partnerRow("K1", "2025-01-05", 50, 0);  // same date: chained in id order
  partnerRow("K1", "2025-01-03", 999, 0, 0, "ghs");       // another type: not part of the customer's chain
  RecalcPartnerBalances("K1", "kh", "2025-01-01");
  EXPECT_DOUBLE_EQ(balanceOf(a), 110);
  EXPECT_DOUBLE_EQ(balanceOf(b), 80);
  EXPECT_DOUBLE_EQ(balanceOf(c), 130);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='K1'"), 130);

  // A back-dated row takes the balance of the last earlier row; later rows shift by its amount.
  const qint64 d = partnerRow("K1", "2025-01-02", 20, 0);
  RecalcPartnerBalances("K1", "kh", "2025-01-02");
  EXPECT_DOUBLE_EQ(balanceOf(a), 110);
  EXPECT_DOUBLE_EQ(balanceOf(d), 130);
  EXPECT_DOUBLE_EQ(balanceOf(b), 100);
  EXPECT_DOUBLE_EQ(balanceOf(c), 150);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='K1'"), 150);

  EXPECT_EQ(GetPartnerBalance("K1", "kh", "0", "2025-01-04"), "130");
  EXPECT_EQ(GetPartnerBalance("K1", "kh", QString::number(c), "2025-01-05"), "100");  // just before row c
  EXPECT_EQ(GetPartnerBalance("K1", "kh", "", "2024-12-31"), "0");
  EXPECT_EQ(GetPartnerBalanceNow("K1", "kh"), "150");
  EXPECT_EQ(GetPartnerBalanceNow("K9", "kh"), "0");
}

TEST(PartnerLedger, NoEarlierRowStartsFromZeroNotFromTheStoredBalance) {
  PostingDb db;
  db.addSupplier("S1", "乙");
  ExecSql("update tzb_ghsxx set ghs_lwje=500 where ghs_sn='S1'");
  const qint64 a = partnerRow("S1", "2025-02-01", 40, 15, 0, "ghs");
  RecalcPartnerBalances("S1", "ghs", "2025-02-01");
  EXPECT_DOUBLE_EQ(balanceOf(a), 25);
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 25);
  // No row from the date on: the stored balance becomes the start balance.
  RecalcPartnerBalances("S1", "ghs", "2025-03-01");
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 25);
}

TEST(InvoiceAndCashLedgers, OnlyApprovedRowsCount) {
  PostingDb db;
  auto inv = [](const char* date, double due, double invoiced, int checked) {
    return posting::InsertRow("tzb_fpdjb", {{"fp_ghskh", "K1"},
                                            {"fp_type", "kh"},
                                            {"fp_rq", date},
                                            {"fp_yfje", due},
                                            {"fp_kpje", invoiced},
                                            {"fp_qcje", 0},
                                            {"fp_sfje", 77},
                                            {"fp_check", checked}});
  };
  const qint64 i1 = inv("2025-01-01", 100, 0, 1);
  const qint64 i2 = inv("2025-01-02", 0, 60, 0);
  const qint64 i3 = inv("2025-01-03", 20, 30, 1);
  RecalcInvoiceBalances("K1", "kh", "2025-01-01");
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where id=?", {i1}), 100);
  EXPECT_TRUE(Text("select fp_ljje from tzb_fpdjb where id=?", {i2}).isEmpty());
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where id=?", {i3}), 90);
  EXPECT_EQ(GetInvoiceBalance("K1", "kh", "0", "2025-01-02"), "100");

  const QString today = posting::TodayText();
  auto cash = [](const QString& date, double amount, const char* chk) {
    return posting::InsertRow("tzb_xjyh", {{"xj_kmmc", "现金"}, {"xj_rq", date}, {"xj_je", amount}, {"xj_chk", chk}});
  };
  const qint64 x1 = cash(today, 50, "1");
  const qint64 x2 = cash(today, 70, "0");
  const qint64 x3 = cash(today, -20, "1");
  RecalcAccountBalances("现金", today);
  EXPECT_DOUBLE_EQ(Num("select xj_ljje from tzb_xjyh where id=?", {x1}), 50);  // after the opening row of 0
  EXPECT_TRUE(Text("select xj_ljje from tzb_xjyh where id=?", {x2}).isEmpty());
  EXPECT_DOUBLE_EQ(Num("select xj_ljje from tzb_xjyh where id=?", {x3}), 30);
  EXPECT_EQ(GetAccountBalance("现金"), "30");
  EXPECT_EQ(GetAccountBalance("工行帐号"), "0");
}

// A back-dated cash row moves the balances of the rows after it by its amount; a later row
// that never had a balance (an old row, an unapproved one approved later) makes it a full
// walk, so every later row ends right whether or not it had one.
TEST(InvoiceAndCashLedgers, BackDatedCashRowMovesTheLaterRows) {
  struct Case {
    const char* name;
    bool laterWithoutBalance;
    double amount;
  };
  for (const Case& c : {Case{"later rows in step", false, 25}, Case{"a later row without balance", true, 25},
                        Case{"a row that moves nothing", true, 0}, Case{"nothing moved, all in step", false, 0}}) {
    SCOPED_TRACE(c.name);
    PostingDb db;
    auto cash = [](const char* date, double amount) {
      posting::CashRow r;
      r.date = date;
      r.amount = amount;
      r.account = "现金";
      r.docNo = "X";
      Transaction tx;  // as in every approval: the row's account is looked for inside it
      posting::WriteCashRow(r);
      const qint64 id = LastInsertId().toLongLong();
      tx.commit();
      return id;
    };
    const qint64 a = cash("2025-01-01", 100);
    const qint64 b = cash("2025-01-03", -30);
    const qint64 d = cash("2025-01-04", 5);
    if (c.laterWithoutBalance) ExecSql("update tzb_xjyh set xj_ljje=NULL where id=?", {d});
    const qint64 x = cash("2025-01-02", c.amount);
    ASSERT_GT(x, d);
    const double want[][2] = {{double(a), 100}, {double(x), 100 + c.amount}, {double(b), 70 + c.amount},
                              {double(d), 75 + c.amount}};
    for (const auto& w : want)
      EXPECT_DOUBLE_EQ(Num("select xj_ljje from tzb_xjyh where id=?", {qint64(w[0])}), w[1]) << "row " << w[0];
    EXPECT_EQ(GetAccountBalance("现金"), VariantText(75 + c.amount));
  }
}

// A back-dated row in each ledger with a running balance: a later row whose balance is no
// number (the empty text) or stale is not shifted by the new row's amount but rewritten from
// its predecessor, and so is every row after it.
TEST(RunningLedgers, BackDatedRowRepairsLaterRowsThatAreOutOfStep) {
  struct Ledger {
    const char* name;
    const char* table;
    const char* balance;
    qint64 (*write)(const char* date, double amount);
  };
  const Ledger ledgers[] = {
      {"cash", "tzb_xjyh", "xj_ljje",
       [](const char* date, double amount) {
         posting::CashRow r;
         r.date = date;
         r.amount = amount;
         r.account = "现金";
         r.docNo = "X";
         Transaction tx;  // as in every approval: the row's account is looked for inside it
         posting::WriteCashRow(r);
         const qint64 id = LastInsertId().toLongLong();
         tx.commit();
         return id;
       }},
      {"partner", "tzb_ysyfk", "k_ljje",
       [](const char* date, double amount) {
         posting::PartnerRow r;
         r.partner = "K1";
         r.type = "kh";
         r.due = amount;
         r.date = date;
         r.docNo = "X";
         posting::WritePartnerLedgerRow(r);
         return LastInsertId().toLongLong();
       }},
      {"invoice", "tzb_fpdjb", "fp_ljje",
       [](const char* date, double amount) {
         posting::InvoiceRow r;
         r.partner = "K1";
         r.type = "kh";
         r.due = amount;
         r.date = date;
         r.docNo = "X";
         posting::WriteInvoiceRow(r);
         return LastInsertId().toLongLong();
       }},
  };
  const struct {
    const char* name;
    QVariant stored;  // what the later row holds before the back-dated row comes
  } faults[] = {{"empty text", QString("")}, {"stale", 999.0}, {"a text that is no number", QString("x")}};
  for (const Ledger& l : ledgers)
    for (const auto& f : faults)
      for (const bool last : {false, true}) {  // the faulty row in the middle, or the last one
        SCOPED_TRACE(std::string(l.name) + ", " + f.name + (last ? ", last row" : ""));
        PostingDb db;
        db.addCustomer("K1", "甲");
        const qint64 a = l.write("2025-01-01", 100);
        const qint64 b = l.write("2025-01-03", -30);
        const qint64 d = l.write("2025-01-04", 5);
        const qint64 faulty = last ? d : b;
        ExecSql(QStringLiteral("update %1 set %2=? where id=?").arg(l.table, l.balance), {f.stored, faulty});
        const qint64 x = l.write("2025-01-02", 25);
        const auto balance = [&](qint64 id) {
          return QueryValue(QStringLiteral("select %1 from %2 where id=?").arg(l.balance, l.table), {id});
        };
        EXPECT_EQ(balance(a).toDouble(), 100);
        EXPECT_EQ(balance(x).toDouble(), 125);
        EXPECT_EQ(balance(b).toDouble(), 95);
        EXPECT_EQ(QueryScalar(QStringLiteral("select typeof(%1) from %2 where id=?").arg(l.balance, l.table), {faulty}),
                  "integer");
        EXPECT_EQ(balance(d).toDouble(), 100);
        EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
      }
}

// A ledger whose balance runs to tens of billions is as much in step as a small one: the sums
// of its amounts differ from one order of adding to another by the rounding of such figures
// (micro-yuan at 1e10), which is no fault of the balances, so a back-dated row moves the later
// rows by its amount instead of rewriting them all, every time.
TEST(RunningLedgers, LargeBalancesInStepAreShiftedNotWalked) {
  PostingDb db;
  auto cash = [](const char* date, double amount) {
    posting::CashRow r;
    r.date = date;
    r.amount = amount;
    r.account = "现金";
    r.docNo = "X";
    Transaction tx;
    posting::WriteCashRow(r);
    const qint64 id = LastInsertId().toLongLong();
    tx.commit();
    return id;
  };
  for (const double opening : {3e10, 4e12}) {
    SCOPED_TRACE(opening);
    ExecSql("delete from tzb_xjyh");
    cash("2025-01-01", opening + 0.37);
    for (int i = 0; i < 40; ++i) cash("2025-01-05", (i * 37 % 101) * 1.13 - 50.01);
    RecalcAccountBalances("现金", "2025-01-05");  // the balances as a full walk from a date leaves them
    cash("2025-01-02", 12.34);
    EXPECT_TRUE(LastShiftProof().holds()) << "the later rows were walked again";
    LedgerCheckOptions o;
    o.tolerance = opening * 1e-14;  // the rounding of the check's own sums at this size
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join('\n').toStdString();
  }
}

// A ledger row without a date would come first in the ledger's order, where no walk from a date
// sees it: the later rows would never count its amount. Such a row is refused before it is
// written, and the books stay as they were.
TEST(RunningLedgers, ARowWithoutADateIsRefused) {
  const struct {
    const char* name;
    const char* table;
    std::function<void(const QString& date)> write;
  } ledgers[] = {
      {"cash", "tzb_xjyh",
       [](const QString& date) {
         posting::CashRow r;
         r.date = date;
         r.amount = 25;
         r.account = "现金";
         r.docNo = "X9";
         Transaction tx;
         posting::WriteCashRow(r);
         tx.commit();
       }},
      {"partner", "tzb_ysyfk",
       [](const QString& date) {
         posting::PartnerRow r;
         r.partner = "K1";
         r.type = "kh";
         r.due = 25;
         r.date = date;
         r.docNo = "X9";
         Transaction tx;
         posting::WritePartnerLedgerRow(r);
         tx.commit();
       }},
      {"invoice", "tzb_fpdjb",
       [](const QString& date) {
         posting::InvoiceRow r;
         r.partner = "K1";
         r.type = "kh";
         r.due = 25;
         r.date = date;
         r.docNo = "X9";
         Transaction tx;
         posting::WriteInvoiceRow(r);
         tx.commit();
       }},
  };
  for (const auto& l : ledgers)
    for (const QString& date : {QString(), QString("")}) {
      SCOPED_TRACE(std::string(l.name) + (date.isNull() ? ", no date" : ", an empty date"));
      PostingDb db;
      db.addCustomer("K1", "甲");
      l.write("2025-01-01");
      l.write("2025-01-03");
      const QString before = Text(QStringLiteral("select group_concat(id) from %1").arg(l.table));
      try {
        l.write(date);
        ADD_FAILURE() << "written";
      } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("单据X9的日期“”无效，不能审核！"));
      }
      EXPECT_EQ(Text(QStringLiteral("select group_concat(id) from %1").arg(l.table)), before);
      EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
    }
}

// The running costs of a document's lines read together are what GetRunningCost reads for each
// line alone: the place's last average up to the date text (a row later the same day, or one
// without an average, does not count), else the goods' own average at the money decimals, and 0
// for goods that are gone.
TEST(RunningCosts, ReadTogetherAsEachAlone) {
  PostingDb db;
  db.addGoods("G1", "螺丝", 9.87654);
  db.addGoods("G2", "垫片", 1.23456);
  const auto row = [](const QString& wh, const QString& date, const QVariant& average) {
    posting::InsertRow("tzb_goodslist", {{"gl_flag", "cj"}, {"gl_djh", "CJ1"}, {"gl_kdrq", date}, {"g_sn", "G1"},
                                         {"ck_sn", wh}, {"gl_sl", 1}, {"gl_pjjj", average}});
  };
  row("100001", "2025-01-01 09:00:00", 4.5);
  row("100001", "2025-01-02 10:00:00", 5.25);
  row("100001", "2025-01-02 11:00:00", QVariant());
  row("100001", "2025-01-02 15:00:00", 6.0);
  row("100002", "2025-01-01 08:00:00", 8.0);
  const QString at = "2025-01-02 12:00:00";
  const QList<QVariantList> costs = GetRunningCostsOfRows(
      "select column1 as i, column2 as g, column3 as w from (values (6,'G1','100003'),(1,'G1','100001'),"
      "(2,'g1','100001'),(3,'G1','100002'),(4,'G2','100001'),(5,'G9','100001'))",
      {}, at);
  ASSERT_EQ(costs.size(), 6);
  const double want[] = {5.25, 5.25, 8.0, posting::RoundMoney(1.23456), 0.0, posting::RoundMoney(9.87654)};
  for (int i = 0; i < 6; ++i) {
    const QVariantList& c = costs[i];
    EXPECT_EQ(c[0].toInt(), i + 1);  // in id order
    EXPECT_DOUBLE_EQ(c[3].toDouble(), want[i]) << "line " << i + 1;
    EXPECT_EQ(c[3].toDouble(), GetRunningCost(c[1].toString(), c[2].toString(), at)) << "line " << i + 1;
  }
  EXPECT_NE(want[3], 1.23456);  // the goods' average is rounded
}

// Lines written together move the stock as lines written one after the other, also where two
// lines name one goods in different letter case (the codes compare without it).
TEST(LineWrites, OneGoodsInTwoLetterCasesMovesOneStockByBothLines) {
  PostingDb db;
  db.addGoods("G1", "螺丝");
  posting::ChangeStocks({{"G1", "100001", 2, 2, 0, 5.0}, {"g1", "100001", 3, 3, 0, 6.0}, {"G1", "100002", 1, 1, 0, 7.0}});
  posting::ChangeGoodsStocks({{"G1", 2}, {"g1", 3}});
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn='G1' and ck_sn='100001'"), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 5);
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 5);  // the first line's
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100002'"), 1);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G1'"), 5);
}

class Fifo : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CostMethod = "1";
    db.addGoods("G1", "螺丝");
  }
  void layer(const QString& doc, const QString& date, const QString& wh, double qty, double price, qint64 link,
             const QString& code = QStringLiteral("cj")) {
    posting::InsertRow("tzb_rklist", {{"gl_flag", code},
                                      {"gl_djh", doc},
                                      {"gl_kdrq", date},
                                      {"g_sn", "G1"},
                                      {"ck_sn", wh},
                                      {"gl_dj", price},
                                      {"gl_sl", qty},
                                      {"gl_zje", qty * price},
                                      {"gl_sysl", qty},
                                      {"gl_dqkc", 0},
                                      {"id2", link}});
  }
  qint64 saleLine(double qty, double cost) {
    const qint64 id = posting::InsertRow("tzb_lsxssp", {{"gl_djh", "XS1"}, {"g_sn", "G1"}, {"ls_zsl", qty}, {"ls_cbj", cost}});
    ExecSql("update tzb_lsxssp set id2=id where id=?", {id});
    return id;
  }
  double open(const QString& doc) { return Num("select gl_sysl from tzb_rklist where gl_djh=?", {doc}); }
};

TEST_F(Fifo, SaleTakesTheOldestLayersFirst) {
  layer("CJ2", "2025-01-02", "100001", 10, 3.0, 7);
  layer("CJ1", "2025-01-01", "100001", 5, 2.0, 7);  // same link, other document: independent layer
  const qint64 line = saleLine(8, 0);
  ConsumeFifoLots("XS1", "G1", "100001", 8, "xs", line, "2025-01-03 09:00:00");
  EXPECT_DOUBLE_EQ(open("CJ1"), 0);
  EXPECT_DOUBLE_EQ(open("CJ2"), 7);
  TQuery m;
  OpenQuery(m, "select * from tzb_cklist where gl_djh='XS1' order by id");
  ASSERT_EQ(m.recordCount(), 2);
  EXPECT_EQ(m.text("gl_djh2"), "CJ1");
  EXPECT_DOUBLE_EQ(m.num("gl_sl"), 5);
  EXPECT_DOUBLE_EQ(m.num("gl_zcb"), 10);
  EXPECT_EQ(m.text("gl_kdrq"), "2025-01-03");
  EXPECT_EQ(m.integer("ckid"), line);
  m.next();
  EXPECT_EQ(m.text("gl_djh2"), "CJ2");
  EXPECT_DOUBLE_EQ(m.num("gl_sl"), 3);
  EXPECT_DOUBLE_EQ(m.num("gl_cbj"), 3);
  EXPECT_DOUBLE_EQ(m.num("gl_zcb"), 19);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where id=?", {line}), 19);
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where id=?", {line}), 19.0 / 8);

  // Cancelling gives 5 and 3 back and deletes the matches.
  ReleaseFifoLots("XS1");
  EXPECT_DOUBLE_EQ(open("CJ1"), 5);
  EXPECT_DOUBLE_EQ(open("CJ2"), 10);
  EXPECT_EQ(RowCount("tzb_cklist"), 0);
}

TEST_F(Fifo, OwnWarehouseFirstThenAnyAndAShortageAtTheLineCost) {
  layer("CJ1", "2025-01-01", "100001", 5, 2.0, 1);
  layer("CJ2", "2025-01-01", "100002", 10, 3.0, 2);
  const qint64 a = saleLine(8, 0);
  ConsumeFifoLots("XS1", "G1", "100001", 8, "xs", a, "2025-01-03");
  EXPECT_DOUBLE_EQ(open("CJ2"), 7);
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where id=?", {a}), 19);

  ExecSql("update tzb_rklist set gl_sysl=0 where gl_djh='CJ2'");
  ExecSql("delete from tzb_cklist");
  ExecSql("update tzb_rklist set gl_sysl=5 where gl_djh='CJ1'");
  const qint64 b = saleLine(8, 4);
  ConsumeFifoLots("XS1", "G1", "100001", 8, "xs", b, "2025-01-03");
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where id=?", {b}), 22);  // 10 + 3 × 4
  EXPECT_DOUBLE_EQ(open("CJ1"), 0);  // never below 0

  const qint64 zero = saleLine(0, 5);
  ConsumeFifoLots("XS1", "G1", "100001", 0, "xs", zero, "2025-01-03");
  EXPECT_DOUBLE_EQ(Num("select ls_zcb from tzb_lsxssp where id=?", {zero}), 0);
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where id=?", {zero}), 0);
}

// A document's lines matched together take what matching them one after the other takes:
// two lines of one goods, a layer emptied midway, two warehouses, a line of goods without
// layers, and the return variants mixed in.
TEST_F(Fifo, ADocumentsLinesTogetherTakeWhatTheyTakeOneAfterTheOther) {
  db.addGoods("G2", "垫片");
  layer("CJ1", "2025-01-01", "100001", 2, 10.0, 1);
  layer("CJ2", "2025-01-02", "100001", 3, 12.0, 2);
  layer("CJ3", "2025-01-01", "100002", 5, 20.0, 3);
  layer("SC1", "2025-01-03", "100002", 1, 7.0, 4, "sc");
  const QList<FifoTake> takes{
      {"G1", "100001", 4, "pl", 21, "2025-01-05 08:00:00"},  // CJ1 and 2 of CJ2
      {"G1", "100002", 6, "pl", 22, "2025-01-05"},           // CJ3, then SC1 of its warehouse
      {"G2", "100001", 3, "pl", 23, "2025-01-05"},           // no layer: stays unmatched
      {"g1", "100001", 2, "st", 24, "2025-01-05", FifoTake::First::ProductionLayers},  // SC1 is gone: 1 of CJ2
      {"G1", "100001", 1, "ct", 25, "2025-01-05", FifoTake::First::Receipt, "CJ2"},    // nothing left
  };
  const auto state = [] {
    QStringList rows;
    TQuery m;
    OpenQuery(m, "select gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_cbj, gl_zcb, gl_djh2, rkid, ckid from tzb_cklist "
                 "order by id");
    for (const QVariantList& r : m.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      rows << cells.join('|');
    }
    OpenQuery(m, "select gl_djh, gl_sysl from tzb_rklist order by id");
    for (const QVariantList& r : m.rows()) rows << r[0].toString() + "=" + r[1].toString();
    return rows;
  };
  ConsumeFifoLotsOfLines("PL1", takes);
  const QStringList together = state();

  ReleaseFifoLots("PL1");
  for (const FifoTake& t : takes) {
    if (t.first == FifoTake::First::Receipt)
      ConsumeFifoLotsForPurchaseReturn("PL1", t.goods, t.warehouse, t.quantity, t.sourceReceipt, t.link, t.date);
    else if (t.first == FifoTake::First::ProductionLayers)
      ConsumeFifoLotsForProductionReturn("PL1", t.goods, t.warehouse, t.quantity, t.code, t.link, t.date);
    else
      ConsumeFifoLots("PL1", t.goods, t.warehouse, t.quantity, t.code, t.link, t.date);
  }
  EXPECT_EQ(state(), together);
  EXPECT_EQ(together.mid(0, 5),
            (QStringList{"pl|PL1|2025-01-05|G1|2|10|20|CJ1|1|21", "pl|PL1|2025-01-05|G1|2|12|44|CJ2|2|21",
                         "pl|PL1|2025-01-05|G1|5|20|100|CJ3|3|22", "pl|PL1|2025-01-05|G1|1|7|107|SC1|4|22",
                         "st|PL1|2025-01-05|g1|1|12|12|CJ2|2|24"}));
  EXPECT_DOUBLE_EQ(open("CJ2"), 0);
  EXPECT_DOUBLE_EQ(open("CJ3"), 0);
  EXPECT_EQ(RowCount("tzb_cklist"), 5);
}

TEST_F(Fifo, ReturnVariantsAndReleaseCap) {
  layer("CJ1", "2025-01-01", "100001", 4, 2.0, 1);
  layer("CJ2", "2025-01-02", "100001", 4, 5.0, 2);
  layer("SC1", "2025-01-03", "100002", 4, 9.0, 3, "sc");
  // A purchase return against CJ2 takes CJ2 first, then the oldest others.
  ConsumeFifoLotsForPurchaseReturn("CT1", "G1", "100001", 6, "CJ2", 11, "2025-01-05");
  EXPECT_DOUBLE_EQ(open("CJ2"), 0);
  EXPECT_DOUBLE_EQ(open("CJ1"), 2);
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh='CT1' and gl_flag='ct'"), 2);
  // The rest taken from the other layers is a matching of its own: its cost restarts at 0.
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_cklist where gl_djh='CT1' and gl_djh2='CJ2'"), 20);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_cklist where gl_djh='CT1' and gl_djh2='CJ1'"), 4);
  // A production return takes production layers first, in any warehouse.
  ConsumeFifoLotsForProductionReturn("ST1", "G1", "100001", 5, "st", 12, "2025-01-05");
  EXPECT_DOUBLE_EQ(open("SC1"), 0);
  EXPECT_DOUBLE_EQ(open("CJ1"), 1);
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh='ST1' and gl_flag='st'"), 2);
  EXPECT_DOUBLE_EQ(Num("select gl_zcb from tzb_cklist where gl_djh='ST1' and gl_djh2='CJ1'"), 2);
  // A shortage on other kinds stays unmatched.
  ConsumeFifoLots("LY1", "G1", "100001", 50, "ly", 13, "2025-01-06");
  EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh='LY1'"), 1);
  // Giving back never raises a layer above what it received.
  ExecSql("update tzb_rklist set gl_sysl=3 where gl_djh='CJ2'");
  ReleaseFifoLots("CT1");
  EXPECT_DOUBLE_EQ(open("CJ2"), 4);
  EXPECT_EQ(RowCount("tzb_cklist", "gl_djh='CT1'"), 0);
}
