// The line gate and the due computed from the lines, on the sales side: a line id from a stale
// grid or another window never reaches a saved document, and a save stores the due its lines
// make, refusing the one the window showed when they moved behind its back.
#include "document/docflow.h"
#include "document/linegate.h"
#include "ledger/ledgercheck.h"
#include "platform/dialogs.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/salesfixture.h"
#include "sales/salesheader.h"
#include "sales/spxsselelogic.h"

namespace {

class SalesGate : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override { Session().ApproveOnSave = "0"; }
  bool saveTwoLineSale(const QString& number) { return db.saveTwoLineSale(number); }
  QString scan(const QString& number, const QString& code) { return db.scan(number, code); }
  static TSalesHeaderInput input(const QString& number) { return SalesDb::input(number); }
  static QString date() { return SalesDb::date(); }
  qint64 lineOf(const QString& number, const char* goods) {
    return qint64(Num("select id from tzb_lsxssp where gl_djh=? and g_sn=?", {number, QString::fromLatin1(goods)}));
  }
  double qtyOf(qint64 line) { return Num("select ls_sl from tzb_lsxssp where id=?", {line}); }
  // A sale of one G1 and one G2 (13), saved and approved.
  QString approvedSale(const QString& number) {
    EXPECT_TRUE(saveTwoLineSale(number));
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(ApproveSalesNumber(number), ApproveOutcome::Approved);
    return number;
  }
};

// A stale entry tab's typed quantity, and a pending tab handed the line id of an approved
// sale, reach nothing: the approved line, its header and the books stay as posted.
TEST_F(SalesGate, StaleEntryTabAndPendingTabNeverChangeAnApprovedLine) {
  const QString sold = approvedSale(QStringLiteral("XS250110001"));
  const qint64 line = lineOf(sold, "G1");
  // A pending sale P for the pending tab's number.
  ASSERT_TRUE(saveTwoLineSale(QStringLiteral("XS250110002")));
  struct Case {
    bool pending;
    QString number;
  } cases[] = {{false, QString()}, {true, QStringLiteral("XS250110002")}, {true, sold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    DialogScript d;
    EXPECT_FALSE(EditSalesLine(line, QStringLiteral("sl"), QStringLiteral("7"), c.pending, c.number));
    EXPECT_DOUBLE_EQ(qtyOf(line), 1);
  }
  // The sales line editor, in draft and pending mode.
  TSalesLineContext ctx;
  ctx.goodsSn = QStringLiteral("G1");
  ctx.warehouseSn = QStringLiteral("100001");
  ctx.customerSn = QStringLiteral("K1");
  ctx.date = date().left(10);
  ctx.lineId = line;
  TLineStored v;
  v.qty = v.baseQty = 7;
  v.price = v.taxPrice = 10;
  v.amount = v.total = 70;
  v.discount = v.factor = 1;
  for (SalesLineMode mode : {SalesLineMode::Draft, SalesLineMode::Pending}) {
    ctx.mode = mode;
    ctx.pendingNumber = QStringLiteral("XS250110002");
    DialogScript d;
    QString message;
    EXPECT_FALSE(StoreSalesLine(ctx, v, {}, &message));
    EXPECT_DOUBLE_EQ(qtyOf(line), 1);
  }
  // The pending document's own line still changes, and its header follows.
  const qint64 own = lineOf(QStringLiteral("XS250110002"), "G1");
  EXPECT_TRUE(EditSalesLine(own, QStringLiteral("sl"), QStringLiteral("2"), true, QStringLiteral("XS250110002")));
  EXPECT_DOUBLE_EQ(qtyOf(own), 2);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh='XS250110002'"), 23);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The operator's second window adds a line after the first showed its due: the first's save
// is refused with the checkout's words, nothing is written; saved with the due the lines
// make, the header stores it.
TEST_F(SalesGate, SaveRefusesADueTheLinesNoLongerMake) {
  const QString n = QStringLiteral("XS250110001");
  scan(n, QStringLiteral("6901"));
  scan(n, QStringLiteral("6902"));
  TSalesHeaderInput in = input(n);  // 13 shown
  scan(n, QStringLiteral("6901"));   // the other window: 23
  const QString before = DatabaseSnapshot();
  DialogScript d;
  d.answer(MsgResult::Yes);
  const TSaveResult r = SaveSalesDoc(in);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, DueChangedText());
  EXPECT_EQ(DatabaseSnapshot(), before);
  in.due = in.paid = 23;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveSalesDoc(in).saved);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {n}), 23);
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveSalesNumber(n), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A pending sale's date changed to a day whose number, drawn when the date was picked, the
// operator used meanwhile for another sale: the change draws a fresh number inside its write,
// the two sales stay apart, and both post whole.
TEST_F(SalesGate, HeaderDateChangeRedrawsANumberUsedMeanwhile) {
  const QString p = QStringLiteral("XS250110001");
  ASSERT_TRUE(saveTwoLineSale(p));
  THeaderChange c = LoadHeaderChange(p);
  ASSERT_FALSE(c.kind.isEmpty());
  c.date = QStringLiteral("2025-01-12");
  HeaderDateChanged(c, QStringLiteral("2025-12-31"));
  const QString drawn = c.number;
  // The other window saves and approves a sale under the drawn number.
  approvedSale(drawn);
  QString moved;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    moved = SaveHeaderChange(c);
  }
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_NE(moved, drawn);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=?", {drawn}), 2);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=?", {moved}), 2);
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveSalesNumber(moved), ApproveOutcome::Approved);
  EXPECT_EQ(Num("select count(*) from tzb_lsxsd where gl_djh in (?,?) and ls_status=1", {drawn, moved}), 2);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A customer return and an exchange share the header change: a number drawn at the date pick
// that the operator's other window used meanwhile for a draft is drawn again inside the write,
// and the draft and the moved document stay apart.
TEST_F(SalesGate, ReturnAndExchangeHeaderChangesRedrawANumberUsedMeanwhile) {
  DocHead h;
  h.no = QStringLiteral("XT250110001");
  h.date = QStringLiteral("2025-01-10");
  h.partner = QStringLiteral("K1");
  h.due = h.paid = -30;
  db.saveSalesReturn(h, {{"G1", 3, 10}});
  ExecSql("insert into tzb_xshhsp (gl_djh, g_sn, ls_sl, ls_dj, ls_je, ls_zje, a_name) "
          "values ('XH250110001', 'G1', 1, 10, 10, 10, 'admin')");
  ExecSql("insert into tzb_xshhd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, a_name, ls_status) "
          "values ('XH250110001', 'K1', '100001', '2025-01-10', 10, 10, '100001', 'admin', 0)");
  const struct {
    const char* number;
    const char* header;
    const char* lines;
    const char* qty;
  } kinds[] = {{"XT250110001", "tzb_xsthd", "tzb_xsthsp", "th_sl"}, {"XH250110001", "tzb_xshhd", "tzb_xshhsp", "ls_sl"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.number);
    THeaderChange c = LoadHeaderChange(QString::fromLatin1(k.number));
    ASSERT_FALSE(c.kind.isEmpty());
    c.date = QStringLiteral("2025-01-12");
    HeaderDateChanged(c, QStringLiteral("2025-12-31"));
    const QString drawn = c.number;
    ExecSql(QStringLiteral("insert into %1 (gl_djh, g_sn, %2, a_name) values (?, 'G2', 1, 'admin')").arg(k.lines, k.qty),
            {drawn});
    QString moved;
    {
      DialogScript d;
      d.answer(MsgResult::Yes);
      moved = SaveHeaderChange(c);
    }
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_NE(moved, drawn);
    const auto count = [](const char* table, const QString& number) {
      return Num(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(QString::fromLatin1(table)), {number});
    };
    EXPECT_EQ(count(k.header, drawn), 0);
    EXPECT_EQ(count(k.lines, drawn), 1);
    EXPECT_EQ(count(k.header, moved), 1);
    EXPECT_EQ(Text(QStringLiteral("select group_concat(g_sn) from %1 where gl_djh=?").arg(k.lines), {moved}), "G1");
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
