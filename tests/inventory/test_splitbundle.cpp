// Splits and bundles without a screen: what the approval posts (both sides, the lines' goods
// averages, the cost-difference row), the bundle's unit cost, templates saved and loaded, values
// with apostrophes, and the cancellation, with the ledgers walked after each step.
#include "base/datamodule.h"
#include "base/rights.h"
#include "document/docnumber.h"
#include "document/staging.h"
#include "inventory/invfixture.h"
#include "inventory/splitbundle.h"
#include "inventory/lossoverflow.h"
#include "platform/apperror.h"
#include "ledger/ledgercheck.h"
#include "ledger/splitpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "platform/workkey.h"

#include <functional>

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

struct SbInjected {};

struct SbLine {
  QString goods;
  double qty, cost;
  QString warehouse;
};

class SplitBundleDoc : public ::testing::Test {
protected:
  InventoryDb db;

  void SetUp() override {
    Session().ApproveOnSave = "";
    db.addGoods("S", "整箱", 10);
    db.addGoods("A", "配件A", 0);
    db.addGoods("B'1", "配件B", 2);
    db.addGoods("C", "配件C", 5);
    db.openingStock("S", W1, "2025-01-01", 5, 10);
    db.openingStock("B'1", W1, "2025-01-01", 10, 2);
    db.openingStock("C", W2, "2025-01-01", 10, 5);
    for (const QString& w : {W1, W2}) UpdateMonthStockRow(w, "2025-01");
  }

  static TSplitBundleContext entry(bool bundle, const QString& header) {
    TSplitBundleContext c;
    c.bundle = bundle;
    c.number = EntryDocNo(SplitBundleSpec(bundle), kDocDay);
    c.date = kDocDay;
    c.headerGoods = header;
    return c;
  }
  // Lines staged through the editor and taken by the picker's OK.
  static QString pick(const TSplitBundleContext& c, const QList<SbLine>& lines) {
    ClearStaging();
    for (const SbLine& l : lines) {
      TSplitBundleLine v = SplitBundleLineStart(SplitBundleLineMode::StagedAdd, c, l.goods, 0, l.warehouse);
      v.qty = l.qty;
      v.cost = l.cost;
      EXPECT_TRUE(SaveSplitBundleLine(SplitBundleLineMode::StagedAdd, c, v));
    }
    return TakeSplitBundleStaging(c);
  }
  static TSaveResult save(bool bundle, const QString& goods, double qty, double cost, const QList<SbLine>& lines,
                          bool asTemplate = false) {
    TSplitBundleInput in;
    in.bundle = bundle;
    in.number = pick(entry(bundle, goods), lines);
    in.date = kDocDay;
    in.warehouseSn = W1;
    in.warehouseText = "主仓库";
    in.goods = goods;
    in.cost = cost;
    in.qty = qty;
    in.clerkSn = "100001";
    in.clerkText = "默认员工";
    in.asTemplate = asTemplate;
    DialogScript s;
    s.answer(MsgResult::Yes);
    const TSaveResult r = SaveSplitBundle(in);
    EXPECT_TRUE(r.saved) << r.message.toStdString();
    return r;
  }
  static QString rows(const QString& n) {
    return Text("select group_concat(x, ' ') from (select g_sn||'@'||ck_sn||':'||gl_sl||'/'||gl_zje as x from "
                "tzb_goodslist where gl_djh=? order by id)",
                {n});
  }
  static void expectClean() {
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

TEST_F(SplitBundleDoc, SplitPostsBothSidesTheLineAveragesAndTheDifference) {
  const TSaveResult r = save(false, "S", 2, 10, {{"A", 1, 12, W2}, {"B'1", 3, 3, W2}});
  ASSERT_TRUE(r.approved);
  EXPECT_EQ(rows(r.number), QStringLiteral("S@100001:-2/-20 A@100002:1/12 B'1@100002:3/9"));
  EXPECT_EQ(Text("select log_note from tzb_log where log_note like '增加已审核%' order by id desc limit 1"),
            QStringLiteral("增加已审核商品拆分单%1，共3种商品").arg(r.number));
  EXPECT_EQ(Text("select fy_je||'/'||fy_note||'/'||fy_flag||'/'||fy_sc from tzb_yyfy where gl_djh=?", {r.number}),
            QStringLiteral("1/拆分单%1成本差额/1/费用").arg(r.number));
  // A arrives where it had no stock row: one at the line's cost; B's average weighs both warehouses.
  EXPECT_EQ(Text("select kc_sl||'/'||kc_zsl||'/'||kc_cbj from tzb_kcsp where g_sn='A' and ck_sn=?", {W2}), "1/1/12");
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='A'"), 12);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='B''1'"), 2.23);  // (10 × 2 + 3 × 3) / 13
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='S'"), 10);  // the split goods keeps its own
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='S'"), 3);
  expectClean();
  // Lines worth exactly what leaves book no difference.
  const TSaveResult even = save(false, "S", 1, 10, {{"A", 1, 4, W1}, {"C", 2, 3, W1}});
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {even.number}), 0);
  expectClean();
}

TEST_F(SplitBundleDoc, BundleCostIsTheLinesTotalOverItsQuantity) {
  const struct {
    double qty;
    double cost;
    double residue;  // the expense row, 0: none
  } cases[] = {{4, 2.25, 0}, {7, 1.28571429, 0.00000003}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty);
    // C was entered at 6 but leaves at its warehouse's running cost, 5: the lines take 9 away and show it.
    const TSaveResult r = save(true, "A", c.qty, 0, {{"B'1", 2, 2, W1}, {"C", 1, 6, W2}});
    ASSERT_TRUE(r.approved);
    EXPECT_NEAR(Num("select kb_cbj from tzb_kbd where gl_djh=?", {r.number}), c.cost, 1e-12);
    EXPECT_EQ(rows(r.number).section(' ', 1), QStringLiteral("B'1@100001:-2/-4 C@100002:-1/-5"));
    EXPECT_EQ(Text("select group_concat(kb_dj||'/'||kb_zje, ' ') from tzb_kbsp where gl_djh=?", {r.number}), "2/4 5/5");
    if (c.residue == 0)
      EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {r.number}), 0);
    else
      EXPECT_NEAR(Num("select fy_je from tzb_yyfy where gl_djh=?", {r.number}), c.residue, 1e-12);
    expectClean();
  }
  EXPECT_DOUBLE_EQ(BundleUnitCost(10, 0), 10);  // no quantity counts as one
  // A pending bundle keeps its cost current as its lines change.
  Session().ApproveOnSave = "0";
  const TSaveResult p = save(true, "A", 2, 0, {{"C", 1, 6, W2}});
  const TSplitBundleContext pc = PendingSplitBundleContext(p.number);
  EXPECT_DOUBLE_EQ(Num("select kb_cbj from tzb_kbd where gl_djh=?", {p.number}), 3);
  TSplitBundleLine v = SplitBundleLineStart(SplitBundleLineMode::Pending, pc, {},
                                            qint64(Num("select id from tzb_kbsp where gl_djh=?", {p.number})), {});
  v.qty = 2;
  EXPECT_TRUE(SaveSplitBundleLine(SplitBundleLineMode::Pending, pc, v));
  EXPECT_DOUBLE_EQ(Num("select kb_cbj from tzb_kbd where gl_djh=?", {p.number}), 6);
  // A bundle line above its warehouse's stock is refused.
  v.qty = 11;
  DialogScript s;
  EXPECT_FALSE(SaveSplitBundleLine(SplitBundleLineMode::Pending, pc, v));
  EXPECT_EQ(s.lastText(), "被捆绑商品的数量不能大于库存数量！");
  // Quantities and costs that are no real figure are refused with their field and change nothing.
  const QString before = DatabaseSnapshot();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double qty, cost;
    const char* refusal;
  } bad[] = {{std::nan(""), 1, "数量不是有效的数值！"}, {inf, 1, "数量不是有效的数值！"},
             {1, std::nan(""), "成本价不是有效的数值！"}, {1, inf, "成本价不是有效的数值！"},
             {1, 1e300, "成本价不是有效的数值！"}, {1e-12, 1, "数量不能为0或负数，重新输入！"}};
  for (const auto& b : bad) {
    v.qty = b.qty;
    v.cost = b.cost;
    EXPECT_FALSE(SaveSplitBundleLine(SplitBundleLineMode::Pending, pc, v)) << b.refusal;
    EXPECT_EQ(s.lastText(), QString::fromUtf8(b.refusal));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(SplitBundleDoc, TemplatesAreReplacedPerKindAndLoadedTimesTheQuantity) {
  Session().CurOperatorName = "O'Neil";  // values with apostrophes are bound throughout
  Session().ApproveOnSave = "0";
  ExecSql("update tzb_goods set g_pjjj=2.5 where g_sn='B''1'");
  save(false, "S", 1, 10, {{"B'1", 2, 2, W1}, {"C", 3, 5, W2}}, true);
  save(true, "S", 1, 0, {{"C", 1, 5, W2}}, true);
  EXPECT_EQ(RowCount("tzb_cfkbmb", "g_sn='S' and pl_flag='cf'"), 2);
  // A template needs the quantity 1.
  {
    TSplitBundleInput in;
    in.number = pick(entry(false, "S"), {{"A", 1, 1, W1}});
    in.date = kDocDay;
    in.warehouseSn = W1;
    in.warehouseText = "主仓库";
    in.goods = "S";
    in.qty = 2;
    in.clerkText = "默认员工";
    in.asTemplate = true;
    DialogScript s;
    EXPECT_FALSE(SaveSplitBundle(in).saved);
    EXPECT_EQ(s.lastText(), "被拆分的商品拆分数量必须等于 1 才能作为模板！");
    DeleteDraftRows(SplitDocSpec(), in.number);
    EXPECT_EQ(RowCount("tzb_cfsp", "a_name='O''Neil' and gl_djh=?", {in.number}), 0);
  }

  // Another operator's line holds the entry number: the template goes under a fresh one.
  const TSplitBundleContext c = entry(false, "S");
  ExecSql("insert into tzb_cfsp (gl_djh, g_sn, cf_sl, cf_dj, cf_zje, ck_sn, a_name) values (?, 'A', 1, 1, 1, ?, '王五')",
          {c.number, W1});
  const QString n = LoadSplitBundleTemplate(false, c.number, kDocDay, "S", 4);
  EXPECT_NE(n, c.number);
  EXPECT_EQ(Text("select group_concat(x, ' ') from (select g_sn||'@'||ck_sn||':'||cf_sl||'x'||cf_dj||'='||cf_zje as x "
                 "from tzb_cfsp where gl_djh=? order by id)",
                 {n}),
            "B'1@100001:8x2.5=20 C@100002:12x5=60");
  EXPECT_EQ(RowCount("tzb_cfsp", "gl_djh=? and a_name='王五'", {c.number}), 1);
  // Loading again replaces the operator's lines rather than adding to them.
  EXPECT_EQ(LoadSplitBundleTemplate(false, n, kDocDay, "S", 1), n);
  EXPECT_EQ(RowCount("tzb_cfsp", "gl_djh=?", {n}), 2);

  // A second split template of S replaces the first; its bundle template stays.
  save(false, "S", 1, 10, {{"A", 1, 3, W2}}, true);
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_flag) from (select * from tzb_cfkbmb where g_sn='S' order by id)"),
            "C:kb,A:cf");
  // Approval and cancellation with the operator's apostrophe.
  const QString pending = Text("select gl_djh from tzb_cfd where cf_status=0 order by id limit 1");
  EXPECT_EQ(ApproveSplitBundleNumber(pending), ApproveOutcome::Approved);
  expectClean();
}

TEST_F(SplitBundleDoc, CancelRestoresTheBooksAndAFailureLeavesNothing) {
  const auto books = [] {
    return Text("select group_concat(x, '|') from (select g_sn||':'||ck_sn||':'||kc_sl||':'||kc_zsl as x from tzb_kcsp "
                "where kc_sl<>0 or kc_zsl<>0 order by id)") +
           Text("select group_concat(x, '|') from (select g_sn||':'||g_kc as x from tzb_goods order by id)") +
           Text("select group_concat(x, '|') from (select ck_sn||':'||round(js_sl,6)||':'||round(js_zje,6) as x from "
                "tzb_kcjs order by id)");
  };
  for (const bool bundle : {false, true}) {
    SCOPED_TRACE(bundle ? "bundle" : "split");
    const QString before = books();
    const TSaveResult r = save(bundle, "S", 1, 10, {{"B'1", 1, 4, W1}, {"C", 2, 4, W2}});
    ASSERT_TRUE(r.approved);
    EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {r.number}), bundle ? 0 : 1);  // a bundle's cost is its lines' total
    expectClean();
    Session().UnpostResult.clear();
    {
      DialogScript s;
      s.answer(MsgResult::Yes);
      bundle ? UnpostBundleDoc(r.number) : UnpostSplitDoc(r.number);
    }
    EXPECT_EQ(Session().UnpostResult, "ok");
    EXPECT_EQ(books(), before);
    EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {r.number}), 0);
    expectClean();

    const qint64 id = Num(QStringLiteral("select id from %1 where gl_djh=?").arg(bundle ? "tzb_kbd" : "tzb_cfd"), {r.number});
    const QString snapshot = DatabaseSnapshot();
    for (const char* step : {"approved", "splitbundle.ledger", "splitbundle.stock", "splitbundle.walk", "splitbundle.value"}) {
      SCOPED_TRACE(step);
      bool reached = false;
      posting::SetCheckpointHook([&](const char* at) {
        if (QLatin1String(step) == QLatin1String(at)) {
          reached = true;
          throw SbInjected();
        }
      });
      EXPECT_THROW(ApproveSplitBundle(bundle ? "KB" : "CF", id, "admin"), SbInjected);
      posting::SetCheckpointHook({});
      EXPECT_TRUE(reached);
      EXPECT_EQ(DatabaseSnapshot(), snapshot);
    }
    // A line whose warehouse is gone refuses the approval instead of posting fewer rows.
    ExecSql(QStringLiteral("update %1 set ck_sn='999' where gl_djh=? and g_sn='C'").arg(bundle ? "tzb_kbsp" : "tzb_cfsp"),
            {r.number});
    EXPECT_THROW(ApproveSplitBundle(bundle ? "KB" : "CF", id, "admin"), std::exception);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {r.number}), 0);
  }
}

TEST_F(SplitBundleDoc, PickersLeaveOutTheHeaderGoodsAndBundlesNeedStock) {
  TQuery q;
  OpenQuery(q, SplitBundlePickerGoodsSql(false, false), {"S"});
  QStringList split;
  for (; !q.eof(); q.next()) split << q.text("g_sn");
  EXPECT_FALSE(split.contains("S"));
  EXPECT_TRUE(split.contains("A"));  // every active goods, stock or not
  OpenQuery(q, SplitBundlePickerGoodsSql(true, false, "kc_sl", true), {W1, "S"});
  QStringList bundle;
  for (; !q.eof(); q.next()) bundle << q.text("g_sn");
  EXPECT_FALSE(bundle.contains("S"));
  EXPECT_FALSE(bundle.contains("A"));  // no stock row in the bundle's warehouse
  EXPECT_EQ(bundle.first(), "G1");     // the most stock first
  EXPECT_EQ(SplitBundlePickerGoodsSql(true, false, "kc_sl) --"), SplitBundlePickerGoodsSql(true, false));

  const TSplitBundleContext c = entry(true, "S");
  ClearStaging();
  {
    DialogScript s;
    EXPECT_FALSE(DirectAddSplitBundle(c, "G2", W1, 0.4));
    EXPECT_EQ(s.lastText(), "被捆绑商品的数量不不足，不能添加！");
  }
  EXPECT_TRUE(DirectAddSplitBundle(c, "G2", W1, 1));
  EXPECT_EQ(Text("select ts_sl||'/'||ts_dj||'/'||ghs_sn from tzb_tempspxf2"), "1/3/100001");
  // The editor takes 0.4 where the direct add does not; the amount rounds only with totals decimals on.
  Session().TotalsDecimalsOn = "1";
  Session().TotalsDecimals = "2";
  EXPECT_DOUBLE_EQ(SplitBundleAmount(2.01, 0.5), 1.01);
  Session().TotalsDecimalsOn = "0";
  EXPECT_DOUBLE_EQ(SplitBundleAmount(2.01, 0.5), 1.005);
}

TEST_F(SplitBundleDoc, StepChecksAndThePreviewOfBothKinds) {
  TSplitBundleInput in;
  in.warehouseSn = W1;
  in.warehouseText = "主仓库";
  in.goods = "S";
  in.qty = 2;
  in.cost = 10;
  const struct {
    const char* name;
    std::function<void(TSplitBundleInput&)> arrange;
    const char* text;
  } refusals[] = {
      {"no warehouse", [](TSplitBundleInput& i) { i.warehouseText.clear(); }, "请添加仓库信息！"},
      {"no goods", [](TSplitBundleInput& i) { i.goods = "NONE"; }, "被拆分商品不存在，请选择被拆分商品！"},
      {"bundle, no goods", [](TSplitBundleInput& i) { i.bundle = true, i.goods.clear(); }, "捆绑成的商品不存在，请选择捆绑成的商品！"},
      {"no quantity", [](TSplitBundleInput& i) { i.qty = 0; }, "拆分数量必须大于0！"},
      {"more than in stock", [](TSplitBundleInput& i) { i.qty = 6; }, "拆分数量不允许大于库存数量！"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    TSplitBundleInput i = in;
    r.arrange(i);
    DialogScript s;
    EXPECT_FALSE(CheckSplitBundleStep(i));
    EXPECT_EQ(s.lastText(), QString::fromUtf8(r.text));
  }
  TSplitBundleInput bundle = in;
  bundle.bundle = true;
  bundle.qty = 6;  // a bundle's quantity is not held against stock
  EXPECT_TRUE(CheckSplitBundleStep(bundle));

  const struct {
    bool bundle;
    const char* rows;
  } previews[] = {
      {false, "S:2/20/0/0/5/3 B'1:0/0/3/12/10/13"},
      {true, "S:0/0/2/12/5/7 B'1:3/12/0/0/10/7"},
  };
  for (const auto& p : previews) {
    SCOPED_TRACE(p.bundle ? "bundle" : "split");
    TSplitBundleInput i = in;
    i.bundle = p.bundle;
    i.number = pick(entry(p.bundle, "S"), {{"B'1", 3, 4, W1}});
    WriteSplitBundlePreview(i);
    EXPECT_EQ(Text("select group_concat(x, ' ') from (select g_sn||':'||tmp_cksl||'/'||tmp_ckje||'/'||tmp_rksl||'/'||"
                   "tmp_rkje||'/'||tmp_currkc||'/'||tmp_kc as x from tzb_cfsptmp where a_name='admin' order by id)"),
              QString::fromUtf8(p.rows));
  }
}

namespace {

// A loss approved at once: the goods leave the warehouse.
void SbLose(const QString& goods, double qty, const QString& warehouse) {
  Session().ApproveOnSave = "";
  TLossContext c;
  c.number = EntryDocNo(LossDocSpec(), kDocDay);
  c.warehouse = warehouse;
  c.date = kDocDay;
  ClearOperatorTemp();
  StageLossGoods(goods, qty, QStringLiteral("破损"));
  TLossOverflowInput in{false, TakeLossStaging(c), kDocDay, warehouse, "仓库", "100001", "默认员工", {}};
  DialogScript s;
  s.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveLossOverflow(in).approved) << s.lastText().toStdString();
}

}  // namespace

// What a split, bundle or overflow brought in and what left again since: their cancels take it
// out a second time. Checked inside the cancel as a sale's goods are: refused where negative
// stock is forbidden, asked where it is allowed (No writes nothing).
TEST_F(SplitBundleDoc, ACancelTakingOutWhatLeftSinceIsCheckedAsASale) {
  struct Case {
    const char* name;
    std::function<QString()> make;  // approves the document, then takes its arrival away
    void (*cancel)(const QString&);
  };
  const Case cases[] = {
      {"split", [] {
         const QString n = save(false, "S", 1, 10, {{"A", 2, 5, W1}}).number;
         SbLose("A", 2, W1);
         return n;
       }, UnpostSplitDoc},
      {"bundle", [] {
         const QString n = save(true, "S", 1, 10, {{"B'1", 1, 4, W1}}).number;
         SbLose("S", 6, W1);
         return n;
       }, UnpostBundleDoc},
      {"overflow", [] {
         Session().ApproveOnSave = "";
         TLossContext c;
         c.overflow = true;
         c.number = EntryDocNo(OverflowDocSpec(), kDocDay);
         c.warehouse = W1;
         c.date = kDocDay;
         ClearOperatorTemp();
         StageLossGoods("B'1", 3, QStringLiteral("盘盈"));
         TLossOverflowInput in{true, TakeLossStaging(c), kDocDay, W1, "主仓库", "100001", "默认员工", {}};
         DialogScript s;
         s.answer(MsgResult::Yes);
         const QString n = SaveLossOverflow(in).number;
         SbLose("B'1", Num("select kc_sl from tzb_kcsp where g_sn='B''1' and ck_sn=?", {W1}), W1);
         return n;
       }, UnpostOverflowDoc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().AllowZeroStockOut = "1";
    const QString n = c.make();
    ASSERT_FALSE(n.isEmpty());
    const QString before = DatabaseSnapshot();
    for (const bool allowed : {false, true}) {
      Session().AllowZeroStockOut = allowed ? "1" : "0";
      DialogScript s;
      s.answer(MsgResult::Yes);           // the cancel's question
      if (allowed) s.answer(MsgResult::No);  // the shortage's question
      Session().UnpostResult.clear();
      c.cancel(n);
      EXPECT_NE(Session().UnpostResult, "ok");
      EXPECT_TRUE(s.lastText().contains(allowed ? "是否继续" : "不能出库")) << s.lastText().toStdString();
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
    expectClean();
  }
}

// A pending bundle whose lines left their warehouses since it was saved: its approval is checked
// as a sale's goods are.
TEST_F(SplitBundleDoc, APendingBundleIsApprovedOnlyOverTheStockOfItsLines) {
  Session().ApproveOnSave = "0";
  const QString n = save(true, "S", 1, 10, {{"C", 4, 5, W2}}).number;
  Session().AllowZeroStockOut = "1";
  SbLose("C", 8, W2);
  const QString before = DatabaseSnapshot();
  Session().AllowZeroStockOut = "0";
  {
    DialogScript s;
    EXPECT_EQ(ApproveSplitBundleNumber(n), ApproveOutcome::Declined);
    EXPECT_TRUE(s.lastText().contains("不能出库")) << s.lastText().toStdString();
  }
  EXPECT_THROW(ApproveSplitBundle("KB", qint64(Num("select id from tzb_kbd where gl_djh=?", {n})), "admin"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  expectClean();
}

// Two split windows of one operator: each step writes the window's own preview, and neither
// replaces nor shows the other's.
TEST_F(SplitBundleDoc, TwoWindowsOfOneOperatorKeepTheirOwnPreview) {
  const QString first = NewWorkKey(), second = NewWorkKey();
  const auto step = [](const QString& window, double qty) {
    TWorkKeyScope key(window);
    TSplitBundleInput in;
    in.warehouseSn = W1;
    in.warehouseText = "主仓库";
    in.goods = "S";
    in.qty = qty;
    in.cost = 10;
    in.number = "CF-NONE";  // no draft lines: the preview is the header goods alone
    WriteSplitBundlePreview(in);
  };
  const auto preview = [](const QString& window) {
    TWorkKeyScope key(window);
    TQuery q;
    OpenQuery(q, SplitBundlePreviewSql(), {Session().CurOperatorName});
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.text("g_sn") + ":" + QString::number(q.num("tmp_cksl") + q.num("tmp_rksl"));
    return rows.join(' ');
  };
  step(first, 2);
  step(second, 3);
  EXPECT_EQ(preview(first), "S:2");
  EXPECT_EQ(preview(second), "S:3");
  step(first, 1);  // the first window steps again: the second's preview stays
  EXPECT_EQ(preview(second), "S:3");
  EXPECT_EQ(preview(first), "S:1");
}

TEST_F(SplitBundleDoc, AStaleTabNeverChangesAnApprovedSplitsLine) {
  TSplitBundleContext c = entry(false, "S");
  c.number = pick(c, {{"A", 5, 2, W1}});
  const qint64 line = qint64(Num("select id from tzb_cfsp where gl_djh=?", {c.number}));
  // The first window's line editor opened on the draft; the operator's other window saves it.
  TSplitBundleLine v = SplitBundleLineStart(SplitBundleLineMode::Entry, c, {}, line, W1);
  TSplitBundleInput in;
  in.number = c.number;
  in.date = kDocDay;
  in.warehouseSn = W1;
  in.warehouseText = "主仓库";
  in.goods = "S";
  in.cost = 10;
  in.qty = 1;
  in.clerkSn = "100001";
  in.clerkText = "默认员工";
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveSplitBundle(in).approved);
  }
  v.qty = 50;
  const QString before = DatabaseSnapshot();
  for (const SplitBundleLineMode mode : {SplitBundleLineMode::Entry, SplitBundleLineMode::Pending}) {
    TSplitBundleContext stale = c;
    stale.pending = mode == SplitBundleLineMode::Pending;
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveSplitBundleLine(mode, stale, v));
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(rows(c.number), QStringLiteral("S@100001:-1/-10 A@100001:5/10"));
  expectClean();
}
