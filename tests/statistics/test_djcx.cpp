// The cross-document query: every kind listed under its own text in kind order, an exchange as
// a sale with its ledger rows as lines, the search in number, original number and note, the
// warehouse binding of the kinds that have it, and the window offscreen with rows.
#include "base/session.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "statistics/djcx.h"
#include "statistics/djcxlogic.h"
#include "statistics/statwidgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using posting::InsertRow;

// Each test starts from the same ledger: one document of every kind the query lists, all dated
// 2025-03-05, plus one pending receipt that must stay out. The tests read it through RunDjcxList,
// RunDjcxLines or the window, and their expected totals of 18 count these documents, so adding a
// kind here changes them. Session is shared by all tests; SetUp resets the operator, role and
// binding that a test may have changed.
class Djcx : public ::testing::Test {
protected:
  PostingDb db;
  // Lies inside the period that march() asks for; a date outside March would empty the lists.
  const QString day = QStringLiteral("2025-03-05");
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = "100001";
    s.CurOperatorSn = "100001";
    s.BindOperatorToWarehouse = "0";
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    // The default warehouses: 100001 主仓库 and 100002 配料仓库.
    ExecSql("update tzb_ckxx set ck_asn='100007' where ck_sn='100002'");
    db.addCustomer("K1", "顾客甲");
    db.addSupplier("S1", "供货商甲");
    db.addGoods("G1", "螺丝");
    db.addGoods("G2", "垫片");
    // The department stands where other kinds have a supplier or customer: the production and
    // department documents below carry de_sn instead.
    InsertRow("tzb_dept", {{"de_sn", QStringLiteral("D1")}, {"de_name", QStringLiteral("装配部")}});
    const QString u = QStringLiteral("100001");
    const QString w = QStringLiteral("100002");  // a warehouse the bound operator may not see
    auto add = [](const char* table, posting::Fields f) { InsertRow(table, f); };
    add("tzb_jhd", {{"j_sn", "CJ250305001"}, {"j_jhrq", day}, {"j_status", 1}, {"ghs_sn", "S1"}, {"u_sn", u},
                    {"ck_sn", w}, {"j_sn2", "YS778"}, {"j_note", "首批"}, {"j_yfje", 80}, {"j_sfje", 50}});
    // Status 0 makes this the pending receipt. It matches CJ250305001 in date, supplier and
    // warehouse, so only the status can keep it out of the list.
    add("tzb_jhd", {{"j_sn", "CJ250305002"}, {"j_jhrq", day}, {"j_status", 0}, {"ghs_sn", "S1"}, {"u_sn", u},
                    {"ck_sn", w}});
    add("tzb_thd", {{"gl_djh", "CT250305001"}, {"th_thrq", day}, {"th_status", 1}, {"ghs_sn", "S1"}, {"u_sn", u},
                    {"ck_sn", w}});
    // The only document date with a time of day, so the period is also tested against a value
    // longer than a plain date. KH9 in gl_djh2 is what the search test looks for.
    add("tzb_lsxsd", {{"gl_djh", "XS250305001"}, {"ls_xsrq", day + " 10:00:00"}, {"ls_status", 1}, {"kh_sn", "K1"},
                      {"u_sn", u}, {"ck_sn", w}, {"gl_djh2", "KH9"}});
    // An exchange sits in the sales table and differs from a sale only by its XH number, which is
    // why the list is expected to show it as 商品销售单.
    add("tzb_lsxsd", {{"gl_djh", "XH250305001"}, {"ls_xsrq", day}, {"ls_status", 1}, {"kh_sn", "K1"}, {"u_sn", u},
                      {"ck_sn", w}});
    add("tzb_xsthd", {{"gl_djh", "XT250305001"}, {"th_xsrq", day}, {"th_status", 1}, {"kh_sn", "K1"}, {"u_sn", u},
                      {"ck_sn", w}});
    // A transfer has no ck_sn; its warehouse is ck_out, and the binding test expects the transfer
    // to be hidden through that column.
    add("tzb_kcdbd", {{"gl_djh", "DB250305001"}, {"db_dbrq", day}, {"db_status", 1}, {"u_sn", u}, {"ck_out", w}});
    add("tzb_bsd", {{"gl_djh", "BS250305001"}, {"bs_bsrq", day}, {"bs_status", 1}, {"u_sn", u}, {"ck_sn", w}});
    add("tzb_byd", {{"gl_djh", "BY250305001"}, {"by_byrq", day}, {"by_status", 1}, {"u_sn", u}, {"ck_sn", w}});
    add("tzb_cfd", {{"gl_djh", "CF250305001"}, {"cf_cfrq", day}, {"cf_status", 1}, {"u_sn", u}, {"ck_sn", w}});
    add("tzb_kbd", {{"gl_djh", "KB250305001"}, {"kb_kbrq", day}, {"kb_status", 1}, {"u_sn", u}, {"ck_sn", w}});
    // This kind is stored without a status or an operator here and must be listed all the same.
    add("tzb_dhd", {{"gl_djh", "DH250305001"}, {"dh_dhrq", day}, {"ck_sn", w}});
    add("tzb_scjgd", {{"gl_djh", "JG250305001"}, {"jg_scrq", day}, {"jg_status", 1}, {"u_sn", u}, {"ck_sn", w}});
    // An outsourced order has one row per goods under the same number: two rows here, which must
    // give one entry in the list but two lines in the detail.
    for (const char* g : {"G1", "G2"})
      add("tzb_wfjgd", {{"gl_djh", "WF250305001"}, {"wf_fdrq", day}, {"wf_status", 1}, {"ghs_sn", "S1"}, {"u_sn", u},
                        {"g_sn", QString::fromLatin1(g)}, {"wf_sl", 3}});
    // Receipts into and returns from production share one table; sc_flag is 1 for the first and -1
    // for the second.
    add("tzb_scrkd", {{"gl_djh", "SC250305001"}, {"sc_rq", day}, {"sc_flag", 1}, {"sc_status", 1}, {"de_sn", "D1"},
                      {"u_sn", u}, {"ck_sn", w}});
    add("tzb_scrkd", {{"gl_djh", "ST250305001"}, {"sc_rq", day}, {"sc_flag", -1}, {"sc_status", 1}, {"de_sn", "D1"},
                      {"u_sn", u}, {"ck_sn", w}});
    // The three department kinds share a table and are seeded with identical fields, so the
    // number's prefix is all that can give each its own text.
    for (const char* no : {"LY250305001", "LF250305001", "LT250305001"})
      add("tzb_bmlyd", {{"gl_djh", QString::fromLatin1(no)}, {"ly_rq", day}, {"ly_status", 1}, {"de_sn", "D1"},
                        {"u_sn", u}, {"ck_sn", w}});
    // The exchange's ledger rows: one goods given, another taken back.
    add("tzb_goodslist", {{"gl_flag", "xs"}, {"gl_djh", "XH250305001"}, {"gl_kdrq", day}, {"g_sn", "G1"},
                          {"ck_sn", w}, {"gl_sl", 2}, {"dw_name", "盒"}});
    add("tzb_goodslist", {{"gl_flag", "xs"}, {"gl_djh", "XH250305001"}, {"gl_kdrq", day}, {"g_sn", "G2"},
                          {"ck_sn", w}, {"gl_sl", -1}, {"dw_name", "个"}});
  }
  // The whole of March 2025; without a text the list is not narrowed by a search.
  static TDjcxFilter march(const QString& text = {}) { return {QDate(2025, 3, 1), QDate(2025, 3, 31), text}; }
  // Maps each number to its kind text. A repeated number collapses into one key, so duplicates
  // need a separate row count, and keys() come back sorted by number, not in list order.
  static QMap<QString, QString> kindsOf(const TQuery& q) {
    QMap<QString, QString> m;
    for (const QVariantList& r : q.rows()) m[r[q.columnIndex("djh")].toString()] = r[q.columnIndex("zflx")].toString();
    return m;
  }
};

TEST_F(Djcx, ListsEveryKindUnderItsTextInKindOrder) {
  TQuery q;
  RunDjcxList(q, march());
  const QMap<QString, QString> expected = {
      {"CJ250305001", "采购进货单"}, {"CT250305001", "采购退货单"}, {"XS250305001", "商品销售单"},
      {"XH250305001", "商品销售单"}, {"XT250305001", "顾客退货单"}, {"DB250305001", "库存调拨单"},
      {"BS250305001", "商品报损单"}, {"BY250305001", "商品报溢单"}, {"CF250305001", "商品拆分单"},
      {"KB250305001", "商品捆绑单"}, {"DH250305001", "赠品兑换单"}, {"JG250305001", "生产加工单"},
      {"WF250305001", "外发加工单"}, {"SC250305001", "生产入库单"}, {"ST250305001", "生产退库单"},
      {"LY250305001", "部门领用单"}, {"LF250305001", "部门报废单"}, {"LT250305001", "部门退回单"},
  };
  EXPECT_EQ(kindsOf(q), expected);  // the pending receipt is not listed, the order once
  // Catches what the map hides: if the outsourced order came twice, the map would still hold 18
  // keys but the query 19 rows.
  EXPECT_EQ(q.recordCount(), expected.size());
  int last = 0;
  // Equal neighbours are allowed because several documents can share a kind; only a step back in
  // dsort fails.
  for (q.first(); !q.eof(); q.next()) {
    EXPECT_GE(q.integer("dsort"), last);
    last = q.integer("dsort");
  }
  q.first();
  EXPECT_EQ(q.text("djh"), "CJ250305001");
  EXPECT_EQ(q.text("ghskh"), "供货商甲");
  EXPECT_EQ(q.text("ck_name"), "配料仓库");
  EXPECT_EQ(q.text("djh2"), "YS778");
  EXPECT_DOUBLE_EQ(q.num("yfje"), 80);
  // Nothing outside the period.
  RunDjcxList(q, {QDate(2025, 4, 1), QDate(2025, 4, 30), {}});
  EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(Djcx, SearchFindsNumberOriginalNumberAndNoteAsPlainText) {
  TQuery q;
  struct Case {
    const char* text;
    QStringList found;
  } cases[] = {
      {"YS778", {"CJ250305001"}},  // a purchase by its original number
      {"KH9", {"XS250305001"}},    // a sale by its gl_djh2
      {"首批", {"CJ250305001"}},
      {"LF2503", {"LF250305001"}},
      {"%", {}},  // a wildcard is a plain character
  };
  // The % case is the telling one: passed on as a wildcard it would match all 18 documents instead
  // of none.
  for (const Case& c : cases) {
    RunDjcxList(q, march(QString::fromUtf8(c.text)));
    EXPECT_EQ(kindsOf(q).keys(), c.found) << c.text;
  }
}

// The operator is first absent from the warehouse's ck_asn and then listed in it. The documents
// belong to 100001, so neither run can gain access through being their operator.
TEST_F(Djcx, BoundOperatorKeepsOnlyHisWarehousesInTheKindsThatHaveThem) {
  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "200001";
  s.CurOperatorSn = "100009";
  TQuery q;
  RunDjcxList(q, march());
  // Eleven of the 18 kinds disappear. The seven left stay although all but the outsourced order
  // carry the same hidden ck_sn: the binding does not apply to these kinds. The expected numbers
  // are in sorted order, as keys() returns them.
  EXPECT_EQ(kindsOf(q).keys(), (QStringList{"JG250305001", "LF250305001", "LT250305001", "LY250305001",
                                            "SC250305001", "ST250305001", "WF250305001"}));
  s.CurOperatorSn = "100007";  // listed on the warehouse: sees it all
  RunDjcxList(q, march());
  EXPECT_EQ(q.recordCount(), 18);
}

// The number's prefix alone decides where the lines are read. The unit comes from the line when it
// has one and otherwise from the goods master: the loss line is inserted without dw_name to show
// the second case.
TEST_F(Djcx, LinesByPrefixWithAnExchangeFromTheLedger) {
  InsertRow("tzb_jhsp", {{"j_sn", QStringLiteral("CJ250305001")}, {"g_sn", QStringLiteral("G1")}, {"jh_sl", 5},
                         {"dw_name", QStringLiteral("箱")}});
  InsertRow("tzb_bssp", {{"gl_djh", QStringLiteral("BS250305001")}, {"g_sn", QStringLiteral("G2")}, {"bs_sl", 1}});
  TQuery q;
  ASSERT_TRUE(RunDjcxLines(q, "XH250305001"));
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.text("g_sn"), "G1");
  EXPECT_DOUBLE_EQ(q.num("sl"), 2);
  EXPECT_EQ(q.text("dw_name"), "盒");  // the ledger row's unit
  q.next();
  EXPECT_DOUBLE_EQ(q.num("sl"), -1);
  ASSERT_TRUE(RunDjcxLines(q, "CJ250305001"));
  EXPECT_EQ(q.text("dw_name"), "箱");
  ASSERT_TRUE(RunDjcxLines(q, "BS250305001"));
  EXPECT_EQ(q.text("dw_name"), "个");  // the goods master's unit
  ASSERT_TRUE(RunDjcxLines(q, "WF250305001"));
  EXPECT_EQ(q.recordCount(), 2);
  // A prefix without lines is answered with false rather than an empty result.
  for (const char* none : {"PD250305001", "ZZ1"}) EXPECT_FALSE(RunDjcxLines(q, none)) << none;
  // Every prefix with lines reads a table and columns the schema has.
  for (const char* p : {"CT", "XS", "XT", "DB", "BY", "SC", "ST", "LY", "LT", "LF", "CF", "KB", "JG", "DH"})
    EXPECT_TRUE(RunDjcxLines(q, QString::fromLatin1(p) + "1")) << p;
}

// The till row shares its number with the sale of SetUp, so the list still has 18 entries while
// the preview is expected to use the till form's title.
TEST_F(Djcx, WindowListsRendersAndPreviewsATillReceiptOnTheTillForm) {
  ExecSql("insert into tzb_posxsd (gl_djh, pos_xsrq, ck_sn, a_name, pos_yfje, pos_sfje) values "
          "('XS250305001','2025-03-05 10:00:00','100002','admin',10,10)");
  TF_Djcx w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.period->from().day(), 1);
  w.period->setRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
  w.tname->setText("XS2503");
  w.btnSearch3Click();
  // XS2503 matches the sale but not the exchange, whose number starts with XH. The detail caption
  // already names the found document without a row being chosen.
  ASSERT_EQ(w.cxGrid1->rowCount(), 1);
  EXPECT_EQ(w.xxnr->text(), "单据XS250305001的详细内容：");
  EXPECT_EQ(w.cxGrid1->footerText("djh"), "单据合计：");
  w.tname->clear();
  w.btnSearch3Click();
  EXPECT_EQ(w.cxGrid1->rowCount(), 18);
  // Moving to the exchange shows its ledger lines.
  for (int r = 0; r < w.cxGrid1->rowCount(); ++r)
    if (w.cxGrid1->value(r, "djh").toString() == "XH250305001") w.cxGrid1->setCurrentRow(r);
  // Loads the lines of the current row, so the exchange has to be selected first; its two ledger
  // rows are expected.
  w.setDjDetail();
  EXPECT_EQ(w.cxGrid2->rowCount(), 2);
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(dir + "/djcx.png"));

  // The folder must exist before the copy, since QFile::copy creates no directories.
  QDir().mkpath(db.dir().file("report"));
  QFile::copy(QCoreApplication::applicationDirPath() + "/report/posxsd.qrt", db.dir().file("report/posxsd.qrt"));
  QString title;
  // The viewer receives the report in place of a preview window and keeps its title. It holds a
  // reference to the local title, so it has to be taken out again before the test ends.
  SetReportViewer([&](TReport& r) { title = r.variable("sTitle"); });
  for (int r = 0; r < w.cxGrid1->rowCount(); ++r)
    if (w.cxGrid1->value(r, "djh").toString() == "XS250305001") w.cxGrid1->setCurrentRow(r);
  w.btnChakan2Click();
  SetReportViewer({});
  EXPECT_EQ(title, "POS销售单");
}

}  // namespace
