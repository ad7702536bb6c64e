// Customer returns: lines from the return picker, a save that stores the header amounts
// negated, approval through the kit into "xt" ledger rows the ledger check accepts, and the
// whole-return mark of a sale kept and released; the window offscreen with a picture.
#include "base/progdir.h"
#include "base/textutil.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/linecalc.h"
#include "document/linegate.h"
#include "ledger/returnlimit.h"
#include "forms/formhost.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "sales/returndoc.h"
#include "sales/salesfixture.h"
#include "sales/salespicking.h"
#include "sales/spxsadd.h"
#include "sales/salesheader.h"
#include "sales/xsdjcxlogic.h"
#include "sales/xsth.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <limits>
#include <gtest/gtest.h>

namespace {

class SalesReturns : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    db.prepareWindow();
    Session().MoneyDecimals = 2;
    Session().ApproveOnSave = "0";
  }
  TSalesPickContext pick(const QString& number) const {
    TSalesPickContext c;
    c.kind = SalesPickKind::Return;
    c.number = number;
    c.warehouseSn = "100001";
    c.customerSn = "K1";
    c.date = "2025-01-10";
    return c;
  }
  // Stages the goods with the return defaults and hands them over; returns the number.
  QString addLines(const QString& number, QStringList goods) {
    const TSalesPickContext c = pick(number);
    TPickAnswers a;
    for (const QString& g : goods) EXPECT_TRUE(StageSalesGoods(c, g, 0, 1, &a));
    return TransferSalesStaging(c);
  }
  static TReturnHeaderInput input(const QString& number, double paid) {
    TReturnHeaderInput in;
    in.number = number;
    in.customerText = "甲公司";
    in.customerSn = "K1";
    in.warehouseText = "主仓库";
    in.warehouseSn = "100001";
    in.clerkText = "张三";
    in.clerkSn = "100001";
    in.date = "2025-01-10";
    in.due = ReturnDueOfNumber(number);
    in.paid = paid;
    in.account = "现金";
    return in;
  }
  static TSaveResult save(const TReturnHeaderInput& in) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    return SaveSalesReturn(in);
  }
  // An approved sale of two lines (empty when it could not be saved), and a pending return
  // copied whole from a sale.
  QString approvedTwoLineSale() {
    Session().ApproveOnSave = "1";
    const QString sale = EntryDocNo(SalesDocSpec(), "2025-01-10");
    const bool saved = db.saveTwoLineSale(sale);
    Session().ApproveOnSave = "0";
    return saved ? sale : QString();
  }
  static TSaveResult pendingReturnOf(const QString& sale) {
    const QString no = EntryDocNo(SalesReturnDocSpec(), "2025-01-10");
    if (CopySaleLinesToReturn(sale, no) != 2) return {};
    TReturnHeaderInput in = input(no, 13);
    in.sourceSale = sale;
    return save(in);
  }
};

// Counts the messages shown while this workstation's connection holds a write transaction, and
// runs `other` on a second workstation the moment this one begins its first write.
class WriteLockWatch {
public:
  WriteLockWatch(TF_DataModule& mine, TF_DataModule& theirs, std::function<void()> other)
      : mine_(mine), theirs_(theirs), other_(std::move(other)) {
    sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, &WriteLockWatch::traced, this);
  }
  ~WriteLockWatch() { sqlite3_trace_v2(handle(), 0, nullptr, nullptr); }
  int shownInside() const { return inside_; }
  bool fired() const { return fired_; }

private:
  sqlite3* handle() { return *static_cast<sqlite3* const*>(mine_.ADOConn().driver()->handle().constData()); }
  static int shown() { return DialogScript::active() ? int(DialogScript::active()->shown().size()) : 0; }
  static int traced(unsigned, void* self, void* stmt, void*) {
    auto* me = static_cast<WriteLockWatch*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (qstrncmp(sql, "BEGIN", 5) == 0) {
      if (!me->fired_ && me->other_) {
        me->fired_ = true;
        F_DataModule = &me->theirs_;
        me->other_();
        F_DataModule = &me->mine_;
      }
      me->atBegin_ = shown();
    } else if (qstrncmp(sql, "COMMIT", 6) == 0 || qstrncmp(sql, "ROLLBACK", 8) == 0) {
      me->inside_ += shown() - me->atBegin_;
    }
    return 0;
  }
  TF_DataModule& mine_;
  TF_DataModule& theirs_;
  std::function<void()> other_;
  bool fired_ = false;
  int atBegin_ = 0;
  int inside_ = 0;
};

// The check dialog's refund handed in past its edit: a figure that is no real amount approves
// nothing and writes nothing (the data module would store NaN as an empty refund).
TEST_F(SalesReturns, ACheckedApprovalRefusesARefundThatIsNotReal) {
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1"});
  ASSERT_TRUE(save(input(no, 0)).saved);
  for (const double refund : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1e300}) {
    SCOPED_TRACE(refund);
    const QString before = DatabaseSnapshot();
    DialogScript d;
    EXPECT_EQ(ApproveCheckedReturn(no, refund, "退", "现金"), ApproveOutcome::Declined);
    EXPECT_EQ(d.lastText(), QStringLiteral("实付金额不是有效的数值！"));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveCheckedReturn(no, 4, "退", "现金"), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The check dialog's approval of a whole return refused because another return of the sale
// was approved: found before the transaction, or inside it when the other approval came
// between the check and the write. Either way the refusal is shown with no write lock held,
// and the dialog's refund and note are not written.
TEST_F(SalesReturns, ACheckedApprovalShowsItsRefusalOutsideTheTransaction) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  const double stock = Num("select kc_sl from tzb_kcsp where g_sn='G1'");
  QStringList numbers;
  for (const char* op : {"amy", "bob"}) {
    Session().CurOperatorName = op;
    const QString no = EntryDocNo(SalesReturnDocSpec(), "2025-01-10");
    ASSERT_EQ(CopySaleLinesToReturn(sale, no), 2);
    TReturnHeaderInput in = input(no, 13);
    in.sourceSale = sale;
    const TSaveResult r = save(in);
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    numbers << r.number;
    ExecSql("update tzb_lsxsd set ls_th=0 where gl_djh=?", {sale});  // both saved, as a race leaves them
  }
  const QString bobs = numbers[1];
  const auto bobsHeader = [&] { return Text("select th_status||'/'||th_sfje||'/'||th_note from tzb_xsthd where gl_djh=?", {bobs}); };
  const QString untouched = bobsHeader();
  TF_DataModule second{"tzb.db", "second"};
  for (const bool race : {true, false}) {
    SCOPED_TRACE(race ? "approved between check and write" : "approved before");
    DialogScript d;
    WriteLockWatch watch(db.dm(), second, [&] {
      if (!race) return;
      Session().CurOperatorName = "amy";
      EXPECT_EQ(ApproveOne(SalesReturnDocSpec(), numbers[0]), ApproveOutcome::Approved);
      Session().CurOperatorName = "bob";
    });
    EXPECT_EQ(ApproveCheckedReturn(bobs, 20, "退两件", "现金"), ApproveOutcome::Declined);
    EXPECT_EQ(d.lastText(), kSaleReturnedWhole);
    EXPECT_EQ(watch.shownInside(), 0);
    EXPECT_EQ(watch.fired(), race);
    EXPECT_EQ(bobsHeader(), untouched);
  }
  EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {numbers[0]}), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), stock + 1);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

// An approved whole return took the sale's goods back and marked it returned: the sale's
// approval is not cancelled under it, also when the return was approved on another
// workstation between the cancel's question and its write. Once the return is cancelled,
// the sale may be.
TEST_F(SalesReturns, ASaleReturnedWholeKeepsItsApprovalWhileTheReturnStands) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  const TSaveResult r = pendingReturnOf(sale);
  ASSERT_TRUE(r.saved);
  const QString refusal = "该单据已有审核的退货单" + r.number + "，不能取消审核！\r\n\r\n请先取消审核退货单" + r.number + "！";
  TF_DataModule second{"tzb.db", "second"};
  {
    // The return is approved on another workstation the moment the cancel begins to write.
    DialogScript d;
    d.answer(MsgResult::Yes);
    WriteLockWatch watch(db.dm(), second, [&] {
      EXPECT_EQ(ApproveOne(SalesReturnDocSpec(), r.number), ApproveOutcome::Approved);
    });
    UnpostDocument(sale);
    EXPECT_TRUE(watch.fired());
    EXPECT_EQ(d.lastText(), refusal);
  }
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    UnpostDocument(sale);  // refused before its question
    EXPECT_EQ(d.lastText(), refusal);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {sale}), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    UnpostDocument(r.number);
    ASSERT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {r.number}), 0) << d.lastText().toStdString();
    d.answer(MsgResult::Yes);
    UnpostDocument(sale);
    EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {sale}), 0) << d.lastText().toStdString();
  }
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

TEST_F(SalesReturns, PickedLinesTakeTheCustomerPriceWithoutTax) {
  Session().DefaultTaxRate = "13";
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1", "G2"});
  TQuery q;
  OpenQuery(q, "select g_sn, th_dj, th_sl, th_tax, th_zje, th_zhje, th_cbj, a_name from tzb_xsthsp where gl_djh=? order by id",
            {no});
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("g_sn"), "G1");
  EXPECT_NEAR(q.num("th_dj"), 10, 1e-9);
  EXPECT_EQ(q.num("th_tax"), 0);
  EXPECT_NEAR(q.num("th_zje"), 10, 1e-9);
  EXPECT_NEAR(q.num("th_zhje"), 10, 1e-9);
  EXPECT_NEAR(q.num("th_cbj"), 5, 1e-9);
  EXPECT_EQ(q.text("a_name"), "amy");
  EXPECT_NEAR(ReturnDueOfNumber(no), 13, 1e-9);
}

TEST_F(SalesReturns, OnlySoldGoodsAreOfferedWhenReturnsKeepToSales) {
  Session().ApproveOnSave = "1";
  ASSERT_TRUE(db.saveTwoLineSale(EntryDocNo(SalesDocSpec(), "2025-01-10")));
  db.addGoods("G3", "垫片", 1);
  ExecSql("update tzb_goods set g_jy=0, g_kc=7 where g_sn='G3'");
  const TSalesPickContext c = pick("XT1");
  auto listed = [&] {
    QVariantList p;
    TQuery q;
    OpenQuery(q, SalesPickListSql(c, {}, &p), p);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("g_sn") + "=" + QString::number(q.num("kc_sl"));
    out.sort();
    return out;
  };
  EXPECT_EQ(listed(), QStringList({"G1=29", "G2=4", "G3=7"}));  // every goods item with its total stock
  Session().ReturnOnlySoldGoods = "1";
  EXPECT_EQ(listed(), QStringList({"G1=29", "G2=4"}));
}

TEST_F(SalesReturns, SavedHeaderHoldsTheAmountsNegatedAndApprovalPostsThem) {
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1", "G2"});
  TReturnHeaderInput in = input(no, 10);
  in.invoiceAmount = 13;
  const TSaveResult r = save(in);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  TQuery h;
  OpenQuery(h, "select th_yfje, th_sfje, th_fpje, th_status, th_jsfs from tzb_xsthd where gl_djh=?", {r.number});
  ASSERT_FALSE(h.eof());
  EXPECT_NEAR(h.num("th_yfje"), -13, 1e-9);
  EXPECT_NEAR(h.num("th_sfje"), -10, 1e-9);
  EXPECT_NEAR(h.num("th_fpje"), -13, 1e-9);
  EXPECT_EQ(h.num("th_status"), 0);
  EXPECT_EQ(h.num("th_jsfs"), 1);
  EXPECT_GT(RowCount("tzb_log", "instr(log_note, ?)>0", {"增加未审核销售退货单" + r.number}) +
                RowCount("tzb_xsthd", "gl_djh=?", {r.number}),
            0);

  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveOne(SalesReturnDocSpec(), r.number), ApproveOutcome::Approved) << d.lastText().toStdString();
  EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {r.number}), 1);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 31);  // the goods came back
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='xt'", {r.number}), 2);
  const QStringList problems = CheckLedgers();
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(SalesReturns, SaveRefusalsWriteNothing) {
  const QString empty = EntryDocNo(SalesReturnDocSpec(), "2025-01-10");
  const QString before = DatabaseSnapshot();
  DialogScript d;
  EXPECT_FALSE(SaveSalesReturn(input(empty, 0)).saved);
  EXPECT_EQ(d.lastText(), "单据中没有业务发生，不能保存！");
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(SalesReturns, AWholeReturnMarksItsSaleUntilThePendingReturnIsDeleted) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  for (const bool lastLine : {false, true}) {
    SCOPED_TRACE(lastLine ? "its last line deleted" : "the return deleted");
    const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1"});
    TReturnHeaderInput in = input(no, 0);
    in.sourceSale = sale;
    const TSaveResult r = save(in);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(Num("select ls_th from tzb_lsxsd where gl_djh=?", {sale}), 1);
    EXPECT_EQ(QueryScalar("select ls_fdmc from tzb_lsxsd where gl_djh=?", {sale}), r.number);
    DialogScript d;
    d.answer(MsgResult::Yes);
    if (lastLine)
      ASSERT_TRUE(DeletePendingLine(SalesReturnDocSpec(), r.number,
                                    qint64(Num("select id from tzb_xsthsp where gl_djh=?", {r.number}))));
    else
      ASSERT_TRUE(DeletePendingDoc(SalesReturnDocSpec(), r.number));
    EXPECT_EQ(RowCount("tzb_xsthd", "gl_djh=?", {r.number}), 0);
    EXPECT_EQ(Num("select ls_th from tzb_lsxsd where gl_djh=?", {sale}), 0);
    EXPECT_EQ(QueryScalar("select ls_fdmc from tzb_lsxsd where gl_djh=?", {sale}), "");
  }
}

// A sale of 13 settled at 10 (the difference on a pseudo-goods line) returned whole: the
// return's due counts the copied pseudo line, so refund and credit come to the 10 charged.
TEST_F(SalesReturns, AWholeReturnGivesBackWhatWasCharged) {
  Session().PayDifferenceMode = "1";
  Session().ApproveOnSave = "1";
  const QString sale = EntryDocNo(SalesDocSpec(), "2025-01-10");
  db.scan(sale, "6901");
  db.scan(sale, "6902");
  TSalesHeaderInput sin = SalesDb::input(sale);
  sin.paid = 10;
  ASSERT_TRUE(SalesDb::save(sin).approved);
  ASSERT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=? and g_sn='00000000'", {sale}), 1);
  Session().ApproveOnSave = "0";
  const QString no = EntryDocNo(SalesReturnDocSpec(), "2025-01-10");
  ASSERT_EQ(CopySaleLinesToReturn(sale, no), 3);
  EXPECT_DOUBLE_EQ(ReturnDueOfNumber(no), 10);
  TReturnHeaderInput in = input(no, 10);
  in.sourceSale = sale;
  const TSaveResult r = save(in);
  ASSERT_TRUE(r.saved);
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_xsthd where gl_djh=?", {r.number}), -10);
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveOne(SalesReturnDocSpec(), r.number), ApproveOutcome::Approved) << d.lastText().toStdString();
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_xsthd where gl_djh=?", {r.number}), -10);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

// The whole-return copy handed the number of a return saved meanwhile (the operator's other
// window saved it, pending or approved) rewrites none of its lines: refused, the return and the
// books as they were. The operator's draft under a fresh number still takes the copy.
TEST_F(SalesReturns, AWholeReturnCopyNeverRewritesASavedReturn) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  const QString no = EntryDocNo(SalesReturnDocSpec(), "2025-01-10");
  ASSERT_EQ(CopySaleLinesToReturn(sale, no), 2);
  // A partial return: one of the two copied lines kept, at one piece.
  ExecSql("delete from tzb_xsthsp where id=(select max(id) from tzb_xsthsp where gl_djh=?)", {no});
  ExecSql("update tzb_xsthsp set th_sl=1, th_zsl=1, th_zje=th_dj, th_je=th_dj, th_taxje=0 where gl_djh=?", {no});
  TReturnHeaderInput in = input(no, 0);
  in.paid = Num("select sum(th_zje) from tzb_xsthsp where gl_djh=?", {no});
  const TSaveResult r = save(in);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  for (const bool approved : {false, true}) {
    SCOPED_TRACE(approved ? "approved" : "pending");
    if (approved) {
      DialogScript d;
      d.answer(MsgResult::Yes);
      ASSERT_EQ(ApproveOne(SalesReturnDocSpec(), r.number), ApproveOutcome::Approved) << d.lastText().toStdString();
    }
    const QString before = DatabaseSnapshot();
    try {
      CopySaleLinesToReturn(sale, r.number);
      ADD_FAILURE() << "the copy into a saved return was not refused";
    } catch (const AppError& e) {
      EXPECT_EQ(ExceptionText(e), LineGateRefusedText());
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
  }
  const QString fresh = AddUnderNumber(SalesReturnDocSpec(), r.number, "2025-01-10",
                                       [&](const QString& n) { EXPECT_EQ(CopySaleLinesToReturn(sale, n), 2); });
  EXPECT_NE(fresh, r.number);
}

// The close box closes the window as Escape does: answered "No", the draft goes and the sale
// picked for a whole return is forgotten.
TEST_F(SalesReturns, TheCloseBoxForgetsTheSalePicked) {
  TF_Xsth f;
  f.show();
  addLines(f.shownNumber(), {"G1"});
  Session().PickedSalesDocNo = "XS9";
  DialogScript d;
  d.answer(MsgResult::Cancel);
  f.close();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Session().PickedSalesDocNo, "XS9");
  d.answer(MsgResult::No);
  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(Session().PickedSalesDocNo.isEmpty());
}

// Two operators copy the same approved sale into returns. The second save is refused; and
// when both were saved anyway (before the mark, or in a race), the second approval is refused
// inside its transaction: the customer is credited and the goods taken back once.
TEST_F(SalesReturns, ASaleIsReturnedWholeOnceAtSaveAndAtApproval) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  const double stock = Num("select kc_sl from tzb_kcsp where g_sn='G1'");
  const auto copied = [&](const char* op, const QString& number) {
    Session().CurOperatorName = op;
    EXPECT_EQ(CopySaleLinesToReturn(sale, number), 2);
    TReturnHeaderInput in = input(number, 13);
    in.sourceSale = sale;
    return in;
  };
  const TReturnHeaderInput a = copied("amy", "XT25011010001");
  const TReturnHeaderInput b = copied("bob", "XT25011010002");
  Session().CurOperatorName = "amy";
  ASSERT_TRUE(save(a).saved);
  // Moved to another day, the return still holds the sale under its new number.
  THeaderChange moved = LoadHeaderChange(a.number);
  moved.date = "2025-01-11";
  HeaderDateChanged(moved, "2026-12-17");
  const QString aNo = SaveHeaderChange(moved);
  ASSERT_NE(aNo, a.number);
  EXPECT_EQ(Text("select ls_fdmc from tzb_lsxsd where gl_djh=?", {sale}), aNo);
  Session().CurOperatorName = "bob";
  {
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveSalesReturn(b).saved);
    EXPECT_EQ(d.lastText(), kSaleReturnedWhole);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // Both saved: the sale's mark released by hand, as a race between the two saves leaves it.
  ExecSql("update tzb_lsxsd set ls_th=0 where gl_djh=?", {sale});
  ASSERT_TRUE(save(b).saved);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_EQ(ApproveOne(SalesReturnDocSpec(), aNo), ApproveOutcome::Approved);
  }
  const QString once = DatabaseSnapshot();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(ApproveOne(SalesReturnDocSpec(), "XT25011010002"), ApproveOutcome::Declined);
    EXPECT_EQ(d.lastText(), kSaleReturnedWhole);
  }
  EXPECT_THROW(ApproveSalesReturn(qint64(Num("select id from tzb_xsthd where gl_djh='XT25011010002'")), "bob"),
               AppError);
  EXPECT_EQ(DatabaseSnapshot(), once);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), stock + 1);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

// A whole return stands on an approved sale: when the sale's approval is taken back after its
// lines were copied (or after the return was saved pending), neither the save nor the return's
// approval takes the goods back or credits the customer for a sale the books no longer hold.
TEST_F(SalesReturns, AWholeReturnOfASaleNoLongerApprovedIsRefused) {
  Session().ApproveOnSave = "1";
  const QString sale = EntryDocNo(SalesDocSpec(), "2025-01-10");
  ASSERT_TRUE(db.saveTwoLineSale(sale));
  const auto cancelSale = [&] {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(UnpostDocument(sale)) << d.lastText().toStdString();
  };
  const auto copied = [&](const QString& number) {
    EXPECT_EQ(CopySaleLinesToReturn(sale, number), 2);
    TReturnHeaderInput in = input(number, 13);
    in.sourceSale = sale;
    return in;
  };
  // Copied, then the sale's approval cancelled, then saved (approved on save, or pending).
  for (const char* approveOnSave : {"1", "0"}) {
    SCOPED_TRACE(approveOnSave);
    const TReturnHeaderInput in = copied(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"));
    cancelSale();
    Session().ApproveOnSave = approveOnSave;
    const QString before = DatabaseSnapshot();
    EXPECT_FALSE(save(in).saved);
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_EQ(WholeReturnRefusal(sale), kSaleNotApprovedForReturn);
    DeleteDraftRows(SalesReturnDocSpec(), in.number);
    Session().ApproveOnSave = "1";
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_EQ(ApproveOne(SalesDocSpec(), sale), ApproveOutcome::Approved);
  }
  // Saved pending while the sale stood, then the sale cancelled: the approval is refused.
  Session().ApproveOnSave = "0";
  const TSaveResult r = save(copied(EntryDocNo(SalesReturnDocSpec(), "2025-01-10")));
  ASSERT_TRUE(r.saved);
  cancelSale();
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_NE(ApproveOne(SalesReturnDocSpec(), r.number), ApproveOutcome::Approved);
  }
  {
    Transaction tx;
    EXPECT_THROW(SalesReturnDocSpec().approve(qint64(Num("select id from tzb_xsthd where gl_djh=?", {r.number})), "admin"),
                 AppError);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

TEST_F(SalesReturns, PendingLinesAddedChangeTheNegatedAmounts) {
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1"});
  ASSERT_TRUE(save(input(no, 10)).saved);
  TSalesPickContext c = pick(no);
  c.pending = true;
  TPickAnswers a;
  ASSERT_TRUE(StageSalesGoods(c, "G2", 0, 1, &a));
  EXPECT_EQ(TransferSalesStaging(c), no);
  EXPECT_NEAR(Num("select th_yfje from tzb_xsthd where gl_djh=?", {no}), -13, 1e-9);
  EXPECT_NEAR(Num("select th_sfje from tzb_xsthd where gl_djh=?", {no}), -13, 1e-9);  // the refund follows
}

// The window: goods added through the picker, saved pending, approved on the pending tab.
TEST_F(SalesReturns, WindowEntersSavesAndApprovesAReturn) {
  Session().FontSize = 10;
  Session().ApproveOnSave = "0";
  TF_Xsth f;
  f.show();
  const QString no = f.shownNumber();
  EXPECT_TRUE(no.startsWith("XT"));
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* p = dynamic_cast<TSalesGoodsPicker*>(d);
      if (!p) return 0;
      p->show();
      p->gridGoods->selectRows({0, 1});
      p->pickCurrent();
      p->btnOKClick();
      p->hide();
      return int(p->result());
    });
    f.btnAddOldClick();
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 13);
  EXPECT_FALSE(f.comCk->isEnabled());  // fixed while the return has lines
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(dir + "/xsth.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  EXPECT_NEAR(Num("select th_yfje from tzb_xsthd where gl_djh=?", {no}), -13, 1e-9);
  EXPECT_EQ(f.cxGridView->rowCount(), 0);
  EXPECT_TRUE(f.comCk->isEnabled());
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(dir + "/xsth_pending.png"));
  {
    // The check dialog takes a corrected refund and note with the approval.
    ScopedModalRunner run([](QDialog* d) {
      auto* c = dynamic_cast<TF_Xsth_Check*>(d);
      if (!c) return 0;
      EXPECT_EQ(c->lYfje->text(), "13.00");  // in the money format, as every amount
      c->tssje->setValue(8);
      c->tnote->setText(" 部分退款 ");
      c->btnOKClick();
      return int(c->result());
    });
    f.btnCheckClick();
  }
  EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {no}), 1);
  EXPECT_NEAR(Num("select th_sfje from tzb_xsthd where gl_djh=?", {no}), -8, 1e-9);
  EXPECT_EQ(QueryScalar("select th_note from tzb_xsthd where gl_djh=?", {no}), "部分退款");
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  f.hide();
}

// The approval right counts as it stands when the command runs: taken away after the window
// opened (or while the check dialog is open), the return stays pending.
TEST_F(SalesReturns, ApprovalChecksTheRightWhenTheCommandRuns) {
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1"});
  ASSERT_TRUE(save(input(no, 10)).saved);
  const auto takeRight = [] {
    ExecSql("update tzb_role set xsgl=substr(xsgl,1,7)||'0'||substr(xsgl,9) where r_sn='100001'");
  };
  const auto giveRight = [] {
    ExecSql("update tzb_role set xsgl=substr(xsgl,1,7)||'1'||substr(xsgl,9) where r_sn='100001'");
  };
  giveRight();
  TF_Xsth f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  ASSERT_TRUE(f.btnRCheck->isEnabled());
  const struct {
    const char* name;
    bool beforeCommand;  // taken before the command, or while its dialog is open
  } cases[] = {{"before the command", true}, {"in the dialog", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    giveRight();
    if (c.beforeCommand) takeRight();
    ScopedModalRunner run([&](QDialog* d) {
      auto* check = dynamic_cast<TF_Xsth_Check*>(d);
      if (!check) return 0;
      takeRight();
      check->btnOKClick();
      return int(check->result());
    });
    f.btnCheckClick();
    EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {no}), 0);
  }
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {no}), 0);
  f.hide();
}

// The customer and warehouse stay fixed while the return has lines; the closing question's
// No drops the operator's draft lines only.
TEST_F(SalesReturns, WindowLocksTheHeaderWhileLinesExistAndDropsDraftsOnNo) {
  TF_Xsth f;
  f.show();
  const QString no = f.shownNumber();
  addLines(no, {"G1", "G2"});
  f.openGridViewData(no);
  f.updateBottomJe();
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_FALSE(f.comCk->isEnabled());
  EXPECT_FALSE(f.tkh->isEnabled());
  for (int i = 0; i < 2; ++i) {
    f.cxGridView->setCurrentRow(0);
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnDelClick();
  }
  EXPECT_EQ(f.cxGridView->rowCount(), 0);
  EXPECT_TRUE(f.comCk->isEnabled());
  EXPECT_TRUE(f.tkh->isEnabled());
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 0);

  ASSERT_EQ(addLines(no, {"G2"}), no);
  ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, a_name, th_sl) values (?, 'G1', 'bob', 1)", {no});
  f.openGridViewData(no);
  DialogScript d;
  d.answer(MsgResult::No);
  f.close();
  EXPECT_EQ(d.lastText(), "当前单据还未保存，是否保存？");
  EXPECT_EQ(RowCount("tzb_xsthsp", "gl_djh=? and a_name='amy'", {no}), 0);
  EXPECT_EQ(RowCount("tzb_xsthsp", "gl_djh=? and a_name='bob'", {no}), 1);
}

TEST_F(SalesReturns, PendingReturnPreviewShowsItsLines) {
  Session().SalesReturnTemplate = "xsth.fr3";
  QDir().mkpath(ProgramPath("report"));
  QFile::remove(ProgramPath("report/xsth.qrt"));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/xsth.qrt"),
                          ProgramPath("report/xsth.qrt")));
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1", "G2"});
  ASSERT_TRUE(save(input(no, 13)).saved);
  TF_Xsth f;
  f.show();
  f.pages->setCurrentIndex(1);
  int lines = -1;
  SetReportViewer([&](TReport&) { lines = F_DataModule->Q_GoodsPrin.recordCount(); });
  DialogScript d;
  f.btn_ChaKanClick();
  SetReportViewer({});
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(lines, 2);
  f.hide();
}

// The return being entered previews with its customer's balance now and after the refund.
TEST_F(SalesReturns, EntryPreviewShowsTheReturnBeforeItIsSaved) {
  Session().SalesReturnTemplate = "xsth.fr3";
  QDir().mkpath(ProgramPath("report"));
  QFile::remove(ProgramPath("report/xsth.qrt"));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/xsth.qrt"),
                          ProgramPath("report/xsth.qrt")));
  TF_Xsth f;
  f.show();
  addLines(f.shownNumber(), {"G1", "G2"});
  f.openGridViewData(f.shownNumber());
  f.updateBottomJe();
  f.tssje->setValue(10);
  QHash<QString, QVariant> vars;
  int lines = -1;
  SetReportViewer([&](TReport& r) {
    lines = F_DataModule->Q_GoodsPrin.recordCount();
    for (const QString& n : r.variableNames()) vars.insert(n.toLower(), r.variable(n));
  });
  DialogScript d;
  f.btnPrin_XClick();
  SetReportViewer({});
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(vars.value("khname").toString(), "甲公司");
  EXPECT_EQ(vars.value("khqk").toString(), "0");
  EXPECT_EQ(vars.value("ljqkje").toString(), "-3");  // 0 − 13 due + 10 refunded
  EXPECT_EQ(vars.value("yf").toString(), MoneyToChineseUpper("13.00"));
  EXPECT_EQ(RowCount("tzb_xsthd"), 0);  // nothing saved
  f.hide();
}

// "更改" hands the chosen return to the header-change dialog; "导出" writes the list.
TEST_F(SalesReturns, PendingListChangeAndExport) {
  const QString no = addLines(EntryDocNo(SalesReturnDocSpec(), "2025-01-10"), {"G1"});
  ASSERT_TRUE(save(input(no, 10)).saved);
  Session().CanChangeDocDate = true;
  RegisterSalesForms();
  TF_Xsth f;
  f.show();
  f.pages->setCurrentIndex(1);
  QString passed;
  {
    ScopedModalRunner run([&](QDialog*) {
      passed = Session().PassedDocNo;
      return int(QDialog::Rejected);
    });
    f.btn_DateClick();
  }
  EXPECT_EQ(passed, no);
  EXPECT_TRUE(Session().PassedDocNo.isEmpty());
  const QString path = QDir::temp().filePath("xsth_pending_export.xlsx");
  QFile::remove(path);
  DialogScript d;
  d.choose(path);
  f.btn_ExportClick();
  EXPECT_TRUE(QFileInfo(path).size() > 0) << d.lastText().toStdString();
  QFile::remove(path);
  f.hide();
}

// "整单退货(F7)" refuses a return that has lines, and says the sales query is not in this build.
TEST_F(SalesReturns, WholeReturnKeyRefusesLinesAndOpensTheQueryByName) {
  UnregisterForm("TF_Xsdjcx");  // the query window stands for a window this test does not show
  TF_Xsth f;
  f.show();
  {
    DialogScript d;
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &f7);
    EXPECT_EQ(d.lastText(), "该功能尚未包含在本版本中。");
    EXPECT_TRUE(Session().EditMode.isEmpty());
  }
  addLines(f.shownNumber(), {"G1"});
  f.openGridViewData(f.shownNumber());
  DialogScript d;
  f.btnAllClick();
  EXPECT_EQ(d.lastText(), "请先保存本次的退货单据！");
  f.hide();
}

// "修改(F9)" of the customer panel hands the chosen customer to the customer dialog.
TEST_F(SalesReturns, CustomerPanelEditsTheChosenCustomer) {
  TF_Xsth f;
  f.show();
  f.btnSeleGhs->click();
  ASSERT_TRUE(f.RzPanelKh->isVisible());
  for (int r = 0; r < f.gridKh->rowCount(); ++r)
    if (f.gridKh->value(r, "kh_sn").toString() == "K1") f.gridKh->setCurrentRow(r);
  QString handed;
  RegisterForm("TF_Khgl_Modi", [](QWidget* o) -> QDialog* { return new QDialog(o); });
  {
    ScopedModalRunner run([&](QDialog*) {
      handed = Session().DialogArgument;
      return int(QDialog::Accepted);
    });
    Session().DialogArgument = "HT1";
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &f9);
  }
  UnregisterForm("TF_Khgl_Modi");
  EXPECT_EQ(handed, "K1");
  EXPECT_EQ(Session().DialogArgument, "HT1");  // what waited there comes back
  Session().DialogArgument.clear();
  f.hide();
}

TEST_F(SalesReturns, TheMainWindowOpensTheReturnWindowByName) {
  RegisterSalesForms();
  QDialog* d = CreateRegisteredForm("TF_Xsth", nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(dynamic_cast<TF_Xsth*>(d), nullptr);
  delete d;
}

}  // namespace

namespace {

// The pending tab's approval of a return copied from a sale whose G1 line was raised past
// what was sold: the window refuses it with the return limit's message, before and without
// the check dialog's write, and the return stays pending with the books untouched.
TEST_F(SalesReturns, TheWindowRefusesAReturnBeyondItsSale) {
  const QString sale = approvedTwoLineSale();
  ASSERT_FALSE(sale.isEmpty());
  const TSaveResult r = pendingReturnOf(sale);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  const qint64 line = qint64(Num("select id from tzb_xsthsp where gl_djh=? and g_sn='G1'", {r.number}));
  ASSERT_TRUE(ChangePendingLine(SalesReturnDocSpec(), r.number, line, LineField::Qty, 3));
  ASSERT_DOUBLE_EQ(Num("select th_sl from tzb_xsthsp where id=?", {line}), 3);
  const double stock = Num("select kc_sl from tzb_kcsp where g_sn='G1'");
  TF_Xsth f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  DialogScript d;
  ScopedModalRunner run([](QDialog* dlg) {
    auto* check = dynamic_cast<TF_Xsth_Check*>(dlg);
    if (!check) return 0;
    check->btnOKClick();
    return int(check->result());
  });
  f.btnCheckClick();
  EXPECT_TRUE(d.texts().contains(kReturnBeyondSale)) << d.texts().join('|').toStdString();
  EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh=?", {r.number}), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {r.number}), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), stock);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
  f.hide();
}

}  // namespace
