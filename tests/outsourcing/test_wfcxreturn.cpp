// The material return of an order line's rest: its rows, stock and month rows, the returned
// quantity, a second product that does not repeat the first, refusals, and the order's cancel
// taking all of it back.
#include "common/rightslogins.h"
#include "ledger/unpost.h"
#include "outsourcing/wfcxreturn.h"
#include "platform/apperror.h"
#include "wfjgfixture.h"

namespace {

QString WfcxBooks() {
  QString out;
  for (const char* sql : {"select g_sn||':'||ck_sn||':'||round(kc_sl,6)||':'||round(kc_zsl,6) from tzb_kcsp order by id",
                          "select g_sn||':'||round(g_kc,6) from tzb_goods order by id",
                          "select js_rq||':'||ck_sn||':'||round(js_sl,6)||':'||round(js_zje,6) from tzb_kcjs order by id"}) {
    TQuery q;
    OpenQuery(q, QString::fromLatin1(sql));
    for (const QVariantList& r : q.rows()) out += r.value(0).toString() + ";";
    out += "\n";
  }
  return out;
}

class WfcxReturnTest : public ::testing::TestWithParam<bool> {
protected:
  bool fifo = GetParam();
  OutsourcingDb db{fifo};
  QString no;
  QString before;
  void SetUp() override {
    OutsourcingDb::stage("P1", 5, 4);
    OutsourcingDb::stage("P2", 4, 2.5, "100001");  // direct processing: the product is its own material
    const QString shown = OutsourcingDb::commit("WF250310001");
    before = WfcxBooks();
    const TSaveResult saved = OutsourcingDb::save(shown);
    ASSERT_TRUE(saved.saved);
    no = saved.number;
    ASSERT_EQ(OutsourcingDb::approve(no), ApproveOutcome::Approved);
  }
  qint64 line(const char* product) {
    return qint64(Num("select id from tzb_wfjgd where gl_djh=? and g_sn=?", {no, QString::fromLatin1(product)}));
  }
};

// The return writes stock: it asks the window's return right (scjg 27) of the account as it
// stands after its question, and a refused one leaves the books as they were.
TEST_P(WfcxReturnTest, TheReturnAsksItsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  const qint64 l = line("P1");
  rl::ExpectTheRightAskedInsideEachWrite("scjg", 27, "您没有权限进行此操作！",
                                        rl::RaisingWrites({{"ReturnOutsourcingMaterials", [l] { ReturnOutsourcingMaterials(l); }}}),
                                        [] { return DatabaseSnapshot(); });
  ExpectWfClean(fifo);
}

TEST_P(WfcxReturnTest, ReturnsTheRestOfEachProductOnceAndTheCancelTakesItAllBack) {
  ExecSql("update tzb_wfjgd set wf_shsl=2.5 where gl_djh=? and g_sn='P1'", {no});  // 2.5 left of 5
  const double m1 = Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'");
  const double js2 = Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100002'");
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    ASSERT_TRUE(RunMaterialReturn(line("P1"))) << script.texts().join('|').toStdString();
    EXPECT_TRUE(script.texts().join('|').contains("未收货的商品数量：2.5，"));
  }
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl||':'||pl_zsl||':'||pl_zcb||':'||ck_sn, ' ') from tzb_wfjgdpl "
                 "where gl_djh=? and pl_note='-99'", {no}),
            "M1:2:-5:-50:100002 M2:1:-2.5:-2.5:100001");
  EXPECT_EQ(Text("select group_concat(gl_flag||':'||g_sn||':'||gl_sl||':'||gl_zje||':'||gl_kdrq, ' ') from tzb_goodslist "
                 "where gl_djh=? and gl_note='外发单据退回配料'", {no}),
            "wp:M1:5:50:2025-03-10 wp:M2:2.5:2.5:2025-03-10");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), m1 + 5);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100002'"), js2 + 5);
  EXPECT_DOUBLE_EQ(Num("select wf_thsl from tzb_wfjgd where id=?", {line("P1")}), 2.5);
  EXPECT_DOUBLE_EQ(OutsourcingLineRest(line("P1")), 0);
  EXPECT_EQ(Text("select count(*) from tzb_log where log_note like '外发加工单退回剩余数量：%共2.5个%'"), "1");
  ExpectWfClean(fifo);

  // The second product returns its own material (the product itself), not M1 and M2 again.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    ASSERT_TRUE(RunMaterialReturn(line("P2")));
  }
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), m1 + 5);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P2' and ck_sn='100001'"), 30);
  EXPECT_DOUBLE_EQ(Num("select wf_thsl from tzb_wfjgd where id=?", {line("P2")}), 4);
  ExpectWfClean(fifo);

  // Nothing left: refused with nothing asked or written.
  {
    DialogScript script;
    EXPECT_FALSE(RunMaterialReturn(line("P1")));
    EXPECT_EQ(script.lastText(), "该单据收货已完成，不能退回配料。");
  }
  EXPECT_THROW(ReturnOutsourcingMaterials(line("P1")), AppError);
  EXPECT_EQ(Text("select count(*) from tzb_wfjgdpl where gl_djh=? and pl_note='-99'", {no}), "3");

  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostOutsourcingOrder(no);
  ASSERT_EQ(Session().UnpostResult, "ok") << script.texts().join('|').toStdString();
  ExpectWfClean(fifo);
  EXPECT_EQ(Text("select count(*) from tzb_wfjgdpl where gl_djh=? and pl_note='-99'", {no}), "0");
  EXPECT_EQ(WfcxBooks().toStdString(), before.toStdString());
}

TEST_P(WfcxReturnTest, AnsweringNoWritesNothing) {
  const QString books = WfcxBooks();
  DialogScript script;
  script.answer(MsgResult::No);
  EXPECT_FALSE(RunMaterialReturn(line("P1")));
  EXPECT_EQ(WfcxBooks(), books);
  EXPECT_DOUBLE_EQ(Num("select wf_thsl from tzb_wfjgd where id=?", {line("P1")}), 0);
}

INSTANTIATE_TEST_SUITE_P(CostMethods, WfcxReturnTest, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Fifo" : "Moving"; });

}  // namespace
