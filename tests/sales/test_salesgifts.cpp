// Gift lines of a sale: only gift goods are offered, the stock rules of the zero-stock switch,
// "(赠品)" lines with price and amounts 0 and their cost, delivered quantity with goods
// issue, pending edits that keep the document's operator, and the books of the approved sale.
#include "document/docflow.h"
#include "document/docnumber.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "sales/salesfixture.h"
#include "sales/salespicking.h"
#include "sales/spxsadd.h"
#include "sales/spxssele.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class SalesGifts : public ::testing::Test {
protected:
  SalesDb db;
  TSalesPickContext ctx;
  void SetUp() override {
    db.prepareWindow();
    Session().MoneyDecimals = 2;
    // G1 (30 in stock at cost 5) is a gift; G2 is not. G3 is a gift whose stock ran out,
    // G4 a gift never stocked in the warehouse.
    db.addGoods("G3", "赠品杯");
    db.addGoods("G4", "赠品笔");
    ExecSql("update tzb_goods set g_jy=0, g_sj=8 where g_sn in ('G3','G4')");
    db.openingStock("G3", "100001", "2025-01-01", 0, 0);
    ExecSql("update tzb_goods set g_iszp=1 where g_sn in ('G1','G3','G4')");
    ctx.kind = SalesPickKind::Gift;
    ctx.number = EntryDocNo(SalesDocSpec(), "2025-01-10");
    ctx.warehouseSn = "100001";
    ctx.customerSn = "K1";
    ctx.date = "2025-01-10";
  }
  QStringList listed() const {
    QVariantList p;
    TQuery q;
    OpenQuery(q, SalesPickListSql(ctx, {}, &p), p);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("g_sn");
    out.sort();
    return out;
  }
  TSalesLineContext lineCtx(SalesLineMode mode, const QString& goods, qint64 id = 0) const {
    TSalesLineContext c;
    c.mode = mode;
    c.kind = SalesLineKind::Gift;
    c.goodsSn = goods;
    c.warehouseSn = ctx.warehouseSn;
    c.customerSn = ctx.customerSn;
    c.date = ctx.date;
    c.lineId = id;
    return c;
  }
  // Stages qty of the goods through the gift editor's write and moves it onto the document.
  QString addGift(const QString& goods, double qty, const QString& number) {
    TSalesLineTexts t;
    t.unit = QueryScalar("select dw_name from tzb_goods where g_sn=?", {goods});
    t.remark = "样品";
    EXPECT_TRUE(StoreSalesLine(lineCtx(SalesLineMode::StagedAdd, goods), GiftLineValues(lineCtx(SalesLineMode::StagedAdd, goods), qty), t, nullptr));
    TSalesPickContext c = ctx;
    c.number = number;
    return TransferSalesStaging(c);
  }
};

TEST_F(SalesGifts, OnlyGiftGoodsWithAStockRowAreOffered) {
  Session().AllowZeroStockOut = "0";
  EXPECT_EQ(listed(), QStringList({"G1"}));
  Session().AllowZeroStockOut = "1";
  EXPECT_EQ(listed(), QStringList({"G1", "G3"}));  // G2 is no gift, G4 has no stock row
}

TEST_F(SalesGifts, DirectPickFollowsTheStockRuleAndStagesAZeroPricedGift) {
  TPickAnswers a;
  {
    Session().AllowZeroStockOut = "0";
    DialogScript d;
    EXPECT_FALSE(StageSalesGoods(ctx, "G3", 0, 1, &a));
    EXPECT_EQ(d.lastText(), "库存数量小于出库数量，不能出库！");
  }
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::No);
    EXPECT_FALSE(StageSalesGoods(ctx, "G3", 0, 1, &a));
    EXPECT_EQ(d.lastText(), kPickAskNegativeStock);
  }
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
  {
    DialogScript d;  // in stock: no question, and a gift staged twice is no repeat to ask about
    EXPECT_TRUE(StageSalesGoods(ctx, "G1", 30, 5, &a));
    EXPECT_TRUE(StageSalesGoods(ctx, "G1", 30, 5, &a));
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  }
  TQuery q;
  OpenQuery(q, "select * from tzb_tempspxf2 where a_name='amy' order by id", {});
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("t_zp"), "(赠品)");
  EXPECT_EQ(q.num("ts_sl"), 1);  // one unit whatever the default quantity
  EXPECT_EQ(q.num("ts_zsl"), 1);
  for (const char* zero : {"ts_dj", "ts_zje", "ts_je", "ts_tax", "ts_taxdj", "ts_taxje", "ts_lsj"})
    EXPECT_EQ(q.num(zero), 0) << zero;
  EXPECT_EQ(q.num("ts_dzl"), 1);
  EXPECT_EQ(q.num("ts_zhdj"), 1);
  EXPECT_NEAR(q.num("ts_cbj"), 5, 1e-9);
  EXPECT_NEAR(q.num("ts_cbj2"), 5, 1e-9);
  EXPECT_NEAR(q.num("ts_zcb"), 5, 1e-9);
  EXPECT_EQ(q.text("g_sptm"), "6901");
}

TEST_F(SalesGifts, QuantityChecksAgainstTheShownStock) {
  struct Case {
    const char* zeroStockOut;
    double qty;
    int checks;
    TLineCheck::Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"0", 0, 1, TLineCheck::Refuse, "数量不能为0或负数，重新输入！"},
      {"1", -1, 1, TLineCheck::Refuse, "数量不能为0或负数，重新输入！"},
      {"0", 30, 0, TLineCheck::Refuse, ""},
      {"0", 31, 1, TLineCheck::Refuse, "库存数量小于出库数量，不能出库！"},
      {"1", 31, 1, TLineCheck::Ask, "库存数量小于销售数量，销售后将产生负库存，继续销售吗?"},
  };
  for (const Case& c : cases) {
    Session().AllowZeroStockOut = c.zeroStockOut;
    const QList<TLineCheck> got = GiftLineChecks(c.qty, 30);
    ASSERT_EQ(got.size(), c.checks) << c.qty;
    if (c.checks) {
      EXPECT_EQ(got.front().kind, c.kind) << c.qty;
      EXPECT_EQ(got.front().text, QString::fromUtf8(c.text));
    }
  }
}

TEST_F(SalesGifts, TransferredGiftKeepsItsCostAndDeliversPerGoodsIssue) {
  for (const char* issue : {"0", "1"}) {
    Session().GoodsIssueEnabled = issue;
    const QString no = addGift("G1", 3, EntryDocNo(SalesDocSpec(), "2025-01-10"));
    ASSERT_FALSE(no.isEmpty());
    TQuery q;
    OpenQuery(q, "select * from tzb_lsxssp where gl_djh=? and g_sn='G1'", {no});
    ASSERT_FALSE(q.eof()) << issue;
    EXPECT_EQ(q.text("t_zp"), "(赠品)");
    EXPECT_EQ(q.num("ls_sl"), 3);
    EXPECT_EQ(q.num("ls_cksl"), QString(issue) == "1" ? 0 : 3) << issue;
    for (const char* zero : {"ls_dj", "ls_zje", "ls_zhje", "ls_je", "ls_taxje"}) EXPECT_EQ(q.num(zero), 0) << zero;
    EXPECT_NEAR(q.num("ls_cbj"), 5, 1e-9);
    EXPECT_NEAR(q.num("ls_zcb"), 15, 1e-9);
    EXPECT_EQ(q.text("ls_bz"), "样品");
    EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
    ExecSql("delete from tzb_lsxssp where gl_djh=?", {no});
  }
}

// A sale of one G2 with two G1 given away: only G2 is due, both leave the stock, and the
// approved books pass the ledger walk.
TEST_F(SalesGifts, ApprovedSaleWithAGiftKeepsTheBooksSound) {
  const QString no = db.scan(ctx.number, "6902");
  ASSERT_EQ(addGift("G1", 2, no), no);
  TSalesHeaderInput in = SalesDb::input(no);
  EXPECT_NEAR(in.due, 3, 1e-9);
  const TSaveResult r = SalesDb::save(in);
  ASSERT_TRUE(r.saved) << r.message.toStdString();
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_EQ(ApproveSalesNumber(r.number), ApproveOutcome::Approved) << d.lastText().toStdString();
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 28);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 4);
  EXPECT_NEAR(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {r.number}), 3, 1e-9);
  const QStringList problems = CheckLedgers();
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Another operator changing a gift of a pending sale: the line stays the document's, its
// price and amounts stay 0, quantity, note and cost follow.
TEST_F(SalesGifts, PendingGiftEditKeepsTheDocumentsOperator) {
  const QString no = db.scan(ctx.number, "6902");
  addGift("G1", 2, no);
  ASSERT_TRUE(SalesDb::save(SalesDb::input(no)).saved);
  const qint64 id = qint64(Num("select id from tzb_lsxssp where gl_djh=? and g_sn='G1'", {no}));
  Session().CurOperatorName = "bob";
  TSalesLineContext c = lineCtx(SalesLineMode::Pending, "G1", id);
  c.pendingNumber = no;
  TSalesLineTexts t;
  t.unit = QueryScalar("select dw_name from tzb_goods where g_sn='G1'");
  t.remark = "换货";
  QString message;
  ASSERT_TRUE(StoreSalesLine(c, GiftLineValues(c, 4), t, &message)) << message.toStdString();
  TQuery q;
  OpenQuery(q, "select * from tzb_lsxssp where id=?", {id});
  EXPECT_EQ(q.text("a_name"), "amy");
  EXPECT_EQ(q.num("ls_sl"), 4);
  EXPECT_EQ(q.num("ls_dj"), 0);
  EXPECT_EQ(q.num("ls_zje"), 0);
  EXPECT_NEAR(q.num("ls_zcb"), 20, 1e-9);
  EXPECT_EQ(q.text("ls_bz"), "换货");
  EXPECT_NEAR(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {no}), 3, 1e-9);
}

// The gift editor offscreen: quantity and note only, the stock refusal keeps the dialog
// open, a confirmed gift is staged; the picker lists gifts only. Pictures of both.
TEST_F(SalesGifts, EditorAndPickerOffscreen) {
  Session().AllowZeroStockOut = "0";
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  {
    TF_Spxs_Sele e(lineCtx(SalesLineMode::StagedAdd, "G1"));
    e.show();
    EXPECT_EQ(e.windowTitle(), "商品信息(商品赠送)");
    EXPECT_TRUE(e.tgsj->isHidden());
    EXPECT_TRUE(e.tzje->isHidden());
    EXPECT_TRUE(e.tsl->isVisible());
    EXPECT_TRUE(e.tbz->isVisible());
    e.tsl->setText("31");
    {
      DialogScript d;
      e.btnOKClick();
      EXPECT_EQ(d.lastText(), "库存数量小于出库数量，不能出库！");
    }
    EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
    e.tsl->setText("30");
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.grab().save(dir + "/spxs_sele2.png"));
    DialogScript d;
    e.btnOKClick();
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(Num("select ts_sl from tzb_tempspxf2 where a_name='amy' and t_zp='(赠品)'"), 30);
  }
  ExecSql("delete from tzb_tempspxf2");
  TSalesGoodsPicker p(ctx);
  p.show();
  EXPECT_EQ(p.windowTitle(), "增加商品(商品赠送)");
  ASSERT_EQ(p.gridGoods->rowCount(), 1);
  EXPECT_EQ(p.gridGoods->value(0, "g_sn").toString(), "G1");
  TPickAnswers a;
  StageSalesGoods(ctx, "G1", 30, 1, &a);
  p.reloadStaged();
  QCoreApplication::processEvents();
  EXPECT_TRUE(p.grab().save(dir + "/spxs_add2.png"));
  p.btnOKClick();
  EXPECT_TRUE(p.transferred());
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp where gl_djh=? and t_zp='(赠品)'", {p.number()}), 1);
  p.hide();
}

}  // namespace
