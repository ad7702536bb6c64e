// The till's open sale on a database it shares with the back office (logged in under the same
// name) and with the cashier's other till: each program keeps its own lines, and a sale stored
// by one is never moved, paid, shown or deleted by another.
#include "posfixture.h"

#include "document/docnumber.h"
#include "platform/apperror.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/xsdjcxlogic.h"

namespace {

QString OpenSaleDay() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

class PosOpenSale : public ::testing::Test {
protected:
  PosOpenSale() {
    Session().ApproveOnSave = QStringLiteral("1");
    Session().GoodsIssueEnabled = QStringLiteral("0");
    Session().DefaultTaxRate = QStringLiteral("0");
    till(1);
  }
  ~PosOpenSale() override { SetPosWorkstation(was_); }
  // Work as the till on workstation i from now on.
  static void till(int i) { SetPosWorkstation(QStringLiteral("till-%1").arg(i)); }
  static TPosPayment cash(double v) {
    TPosPayment p;
    p.cash = v;
    return p;
  }
  static int linesOf(const QString& n) { return RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh=?"), {n}); }
  // The back office, logged in as the cashier, saves and approves the sale it shows.
  static bool saveBackOffice(const QString& n) {
    TSalesHeaderInput in = SalesDb::input(n);
    in.date = OpenSaleDay();
    DialogScript d;
    for (int i = 0; i < 6; ++i) d.answer(MsgResult::Yes);
    return SaveSalesDoc(in).saved;
  }
  const QString was_ = PosWorkstation();
  PosDb db;
};

TEST_F(PosOpenSale, TheBackOfficeUnderTheSameLoginNeverJoinsTheTillsSale) {
  // Both programs drew the same number; the till scanned first.
  const QString shown = EntryDocNo(SalesDocSpec(), OpenSaleDay());
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  ASSERT_EQ(n, shown);
  // The back office now sees the number as taken and counts none of the till's lines as its
  // draft: its line goes under a fresh number, the till's sale stays 10.
  EXPECT_NE(EntryDocNo(SalesDocSpec(), OpenSaleDay()), n);
  EXPECT_EQ(DraftLineCount(SalesDocSpec(), n), 0);
  const QString office = ScanSalesBarcode(QStringLiteral("6902"), shown, PosDb::wh(), OpenSaleDay(), false).number;
  EXPECT_NE(office, n);
  EXPECT_EQ(PosTotalText(n), QStringLiteral("10"));
  EXPECT_EQ(linesOf(n), 1);
  // Discarding the back office's window leaves the till's sale alone.
  DeleteDraftRows(SalesDocSpec(), n);
  EXPECT_EQ(linesOf(n), 1);
  ASSERT_TRUE(saveBackOffice(office));
  EXPECT_EQ(PosCheckout(PosDb::sale(n, 10, cash(10))), n);
  EXPECT_EQ(linesOf(n), 1);
  EXPECT_EQ(linesOf(office), 1);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select ls_yfje from tzb_lsxsd where gl_djh=?"), {n}), 10);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select ls_yfje from tzb_lsxsd where gl_djh=?"), {office}), 3);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssptemp")), 0);  // the stored sale is nobody's open sale

  // The other way round: the back office's draft came first under the number the till shows.
  const QString draft = EntryDocNo(SalesDocSpec(), OpenSaleDay());
  const QString tillShows = NewPosSaleNumber();
  ASSERT_EQ(tillShows, draft);
  ASSERT_EQ(ScanSalesBarcode(QStringLiteral("6902"), draft, PosDb::wh(), OpenSaleDay(), false).number, draft);
  EXPECT_NE(NewPosSaleNumber(), draft);  // a new sale no longer shows it
  EXPECT_EQ(PosLineCount(draft), 0);     // nor does the till list the draft as its sale
  const QString m = PosDb::add(tillShows, QStringLiteral("6901"));
  EXPECT_NE(m, draft);
  EXPECT_EQ(PosTotalText(m), QStringLiteral("10"));
  DeletePosLines(draft);  // the till closing on the old number
  EXPECT_EQ(linesOf(draft), 1);
  EXPECT_EQ(DraftLineCount(SalesDocSpec(), draft), 1);
  EXPECT_EQ(PosCheckout(PosDb::sale(m, 10, cash(10))), m);
  ASSERT_TRUE(saveBackOffice(draft));
  EXPECT_EQ(linesOf(draft), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosOpenSale, TwoTillsOfOneCashierKeepTheirSalesApart) {
  // Both tills show the same number. The second scans and stores it; the first scans later.
  const QString shown = NewPosSaleNumber();
  till(2);
  ASSERT_EQ(PosCheckout(PosDb::sale(PosDb::add(shown, QStringLiteral("6901")), 10, cash(10))), shown);
  till(1);
  EXPECT_EQ(PosLineCount(shown), 0);  // the stored sale is not this till's list
  const QString mine = PosDb::add(shown, QStringLiteral("6902"));
  EXPECT_NE(mine, shown);
  EXPECT_EQ(linesOf(shown), 1);  // the stored sale keeps its line
  EXPECT_EQ(PosTotalText(mine), QStringLiteral("3"));
  DeletePosLines(shown);  // emptying or closing on the old number deletes nothing of it
  EXPECT_EQ(linesOf(shown), 1);
  EXPECT_THROW(PosSuspend(TPosSuspendInput{shown, PosDb::wh(), QStringLiteral("K1"), QString(), 10}), AppError);
  EXPECT_EQ(PosCheckout(PosDb::sale(mine, 3, cash(3))), mine);

  // Both show the next number and both scan before either stores: the second goes elsewhere.
  const QString next = NewPosSaleNumber();
  const QString a = PosDb::add(next, QStringLiteral("6901"));
  till(2);
  const QString b = PosDb::add(next, QStringLiteral("6902"));
  EXPECT_EQ(a, next);
  EXPECT_NE(b, next);
  EXPECT_EQ(PosTotalText(b), QStringLiteral("3"));
  EXPECT_EQ(PosCheckout(PosDb::sale(b, 3, cash(3))), b);
  till(1);
  EXPECT_EQ(PosTotalText(a), QStringLiteral("10"));
  EXPECT_EQ(PosCheckout(PosDb::sale(a, 10, cash(10))), a);
  EXPECT_EQ(Num(QStringLiteral("select sum(gl_sl) from tzb_goodslist where gl_flag='xs'")), 4);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 4);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosOpenSale, ARestartedTillTakesBackTheSaleItLeftOpen) {
  // Killed with a line on screen: nothing else draws the number meanwhile, and the restarted
  // till shows the sale again (the other till of the cashier does not take it).
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  EXPECT_NE(NewPosSaleNumber(), n);
  EXPECT_NE(EntryDocNo(SalesDocSpec(), OpenSaleDay()), n);
  till(2);
  EXPECT_EQ(PosOpenSaleNumber(), QString());
  till(1);
  EXPECT_EQ(PosOpenSaleNumber(), n);
  EXPECT_EQ(PosTotalText(n), QStringLiteral("10"));
  EXPECT_EQ(PosCheckout(PosDb::sale(n, 10, cash(10))), n);
  EXPECT_EQ(PosOpenSaleNumber(), QString());

  // Its last line deleted, then killed: the empty sale's number comes back, blocking nothing.
  const QString e = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
  ExecSql(QStringLiteral("delete from tzb_lsxssp where gl_djh=?"), {e});
  EXPECT_EQ(PosOpenSaleNumber(), e);
  EXPECT_EQ(PosDb::add(e, QStringLiteral("6902")), e);
  DeletePosLines(e);
  EXPECT_EQ(PosOpenSaleNumber(), QString());

  // A sale left open on an earlier day comes back under a number of today.
  const QString old = QStringLiteral("XS20010110001");
  RecordPosOpenSale(old);
  posting::InsertRow("tzb_lsxssp", {{"gl_djh", old}, {"g_sn", QStringLiteral("G1")}, {"ls_dj", 10}, {"ls_sl", 1},
                                    {"ls_zje", 10}, {"ls_je", 10}, {"ls_cbj", 5}, {"ls_dzl", 1}, {"g_zhxs", 1},
                                    {"a_name", QStringLiteral("amy")}});
  const QString back = PosOpenSaleNumber();
  EXPECT_TRUE(back.startsWith(QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
  EXPECT_EQ(PosTotalText(back), QStringLiteral("10"));
  EXPECT_EQ(linesOf(old), 0);
  EXPECT_EQ(PosCheckout(PosDb::sale(back, 10, cash(10))), back);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssptemp")), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The till's open return ("XT") on the same shared database: the back office under the same
// login never joins, moves or discards its staged lines, and the cashier's other till that
// drew the same number looks its sale up under a number of its own.
TEST_F(PosOpenSale, TillReturnsKeepTheirStagedLinesToThemselves) {
  const TDocSpec& xt = SalesReturnDocSpec();
  const auto staged = [](const QString& n) { return RowCount(QStringLiteral("tzb_xsthsp"), QStringLiteral("gl_djh=?"), {n}); };
  const auto write = [](const QString& n, const TPosReturnSale& s) {
    TPosRefund pay;
    pay.cash = PosReturnRefund(n, s.sale);
    ConsentedPosReturn(n, s, pay.cash, pay);
  };
  const QString sale = PosCheckout(PosDb::sale(PosDb::add(NewPosSaleNumber(), QStringLiteral("6901")), 10, cash(10)));

  // The back office and the till drew the same number; the till looked the sale up first.
  const QString office = EntryDocNo(xt, OpenSaleDay());
  QString r = InitPosReturn();
  ASSERT_EQ(r, office);
  const TPosReturnSale s = PosLookUpSale(r, sale);
  ASSERT_EQ(r, office);
  ASSERT_EQ(staged(r), 1);
  EXPECT_EQ(PosOpenSaleNumber(), QString());  // an open return is no open sale
  EXPECT_NE(EntryDocNo(xt, OpenSaleDay()), r);
  EXPECT_EQ(DraftLineCount(xt, r), 0);
  // Its whole return of the same sale goes under a fresh number and copies nothing over the
  // till's lines; closing it on the old number deletes none of them.
  const QString officeNo =
      AddUnderNumber(xt, office, OpenSaleDay(), [&](const QString& n) { CopySaleLinesToReturn(sale, n); });
  EXPECT_NE(officeNo, r);
  EXPECT_EQ(staged(r), 1);
  DeleteDraftRows(xt, r);
  EXPECT_EQ(staged(r), 1);
  DeleteDraftRows(xt, officeNo);
  write(r, s);
  EXPECT_EQ(staged(r), 1);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select th_yfje from tzb_xsthd where gl_djh=?"), {r}), -10);

  // Two tills of the cashier show the same number; both look a sale up.
  const double g2 = Num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G2'"));
  const QString other = PosCheckout(PosDb::sale(PosDb::add(NewPosSaleNumber(), QStringLiteral("6902")), 3, cash(3)));
  QString one = InitPosReturn();
  till(2);
  QString two = InitPosReturn();
  ASSERT_EQ(two, one);
  till(1);
  const TPosReturnSale s1 = PosLookUpSale(one, other);
  till(2);
  const TPosReturnSale s2 = PosLookUpSale(two, other);
  EXPECT_NE(two, one);
  EXPECT_EQ(staged(one), 1);
  EXPECT_EQ(staged(two), 1);
  DeletePosReturnLines(one);  // the second till emptied on the number it showed first
  EXPECT_EQ(staged(one), 1);
  DeletePosReturnLines(two);
  EXPECT_EQ(staged(two), 0);
  EXPECT_THROW(write(one, s2), AppError);  // nor does it write the first till's return
  // The first till, restarted with its return open, drops it; the other till's is kept.
  PosLookUpSale(two, other);
  till(1);
  one = InitPosReturn();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xsthsp"), QStringLiteral("gl_djh not in (select gl_djh from tzb_xsthd)")), 1);
  EXPECT_EQ(PosLookUpSale(one, other).sale, other);
  write(one, s1);
  EXPECT_EQ(staged(one), 1);
  till(2);
  EXPECT_THROW(write(two, s2), AppError);  // the sale's goods are back already
  DeletePosReturnLines(two);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssptemp")), 0);
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G2'")), g2);  // sold once, back once
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
