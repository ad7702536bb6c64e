// Document lines from a workbook: staging with a reason per row, the amounts, and the lines
// written to each kind's draft table; and the purchase receipt window importing through it.
#include <QCoreApplication>
#include <cmath>

#include "common/testdb.h"
#include "common/screens.h"
#include "document/lineimport.h"
#include "imports/importfixture.h"
#include "imports/importkit.h"
#include "imports/importforms.h"
#include "imports/lineimportform.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "purchasing/cgjh.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchasefixture.h"
#include "base/prices.h"
#include "sales/salesfixture.h"
#include "sales/spxs.h"
#include "sales/xsdd.h"

namespace {

// Follows document lines from a workbook into a draft. StageImportLines checks each row and puts
// it in tzb_tempspxf2 with a status and a reason, then ImportStagedLines writes the passing rows
// to the draft table of the chosen kind and reports how many it wrote. The target carries the
// document number, warehouse and date for both steps, and the number may be replaced when it is
// already held. The fixture seeds goods, stock and session settings that the expected amounts
// depend on. The window tests at the end run the same path through the dialogs with their own
// databases.
class LineImportTest : public ImportTest {
protected:
  LineImportTest() {
    // G1 and the two "同名" are stocked in warehouse 100001, G2 is not.
    for (const char* sn : {"G1", "G2", "T1", "T2"})
      ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_sptm, g_sj, g_lsj, g_jj) values (?,?,?,?,8,9,5)",
              {sn, QString(sn) == "G1" ? "铅笔" : QString(sn) == "G2" ? "橡皮" : "同名", "支", QString(sn) + "TM"});
    for (const char* sn : {"G1", "T1", "T2"})
      ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_cbj) values (?, '100001', 10, 5)", {sn});
    // The rate is a percentage held as text: with 13 a sales price of 100 becomes 113 with tax.
    Session().DefaultTaxRate = "13";
    Session().TotalsDecimalsOn = "0";
    target.number = "XS26121710001";
    target.warehouse = "100001";
    target.date = "2026-12-17";
  }
  // Puts the seven-column sales heading above the given rows and reads the result back from a real
  // workbook. Cells count by position, so a row may stop early but must not skip a column.
  ExcelSheet sheet(const std::vector<QVariantList>& rows) {
    std::vector<QVariantList> all = {{"编号", "名称", "单价", "折扣", "数量", "备注", "订单"}};
    all.insert(all.end(), rows.begin(), rows.end());
    return ReadImportSheet(book("lines.xlsx", all));
  }
  // Gives each staged row as status:goods code:reason, in the order of staging. Status 0 marks a
  // row that can be imported and 2 a refused one; the code is blank when no goods were found.
  static QStringList notes() {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select ghs_sn, g_sn, ts_note from tzb_tempspxf2 where a_name='admin' order by id");
    for (; !q.eof(); q.next()) out << q.text("ghs_sn") + ":" + q.text("g_sn") + ":" + q.text("ts_note");
    return out;
  }
  TLineImportTarget target;
};

}  // namespace

TEST_F(LineImportTest, SalesLinesAreCheckedPricedAndWritten) {
  Session().GoodsIssueEnabled = "1";
  // Ten rows, each aimed at one rule. Rows 1, 2, 7 and 9 pass and the other six are refused, which
  // gives the counts below.
  const TLineImportCount n = StageImportLines(LineImportKind::Sales,
                                              sheet({{"G1", "", 100.0, 0.9, 2.0, "急", "DD1"},
                                                     {"XX", "铅笔", "", "", 1.0, "", ""},    // by name, list price
                                                     {"G2", "橡皮", 1.0, 1.0, 1.0, "", ""},  // not stocked here
                                                     {"G1", "", 1.0, 1.0, "", "", ""},
                                                     {"G1", "", 1.0, 1.0, 0.0, "", ""},
                                                     {"G1", "", -1.0, 1.0, 1.0, "", ""},
                                                     {"G1", "", 10.005, "九折", 3.0, "", ""},
                                                     {"G1", "", 1.0, 1.0, "两个", "", ""},
                                                     {"ZZ", "同名", 1.0, 0.0, 1.0, "", ""},
                                                     {"NO", "没有", 1.0, 1.0, "", "", ""}}),
                                              target);
  EXPECT_EQ(n.read, 10);
  EXPECT_EQ(n.failed, 6);
  // The order of the checks shows here: the last row has both an unknown goods and a blank
  // quantity, and the quantity is what gets reported. Row 9 matches two goods named 同名 and takes
  // the first, T1.
  EXPECT_EQ(notes(), QStringList({"0:G1:可顺利导入", "0:G1:可顺利导入", "2::商品不存在", "2:G1:数量不能为空",
                                  "2:G1:数量不能为零或负数", "2:G1:单价不能为负数", "0:G1:可顺利导入",
                                  "2:G1:数量必须为数字", "0:T1:可顺利导入", "2::数量不能为空"}));
  TQuery q;
  OpenQuery(q, "select * from tzb_tempspxf2 where a_name='admin' order by id");
  // First row: 100 × 0.9 × 2 = 180 before tax, 13% of it is 23.4, together 203.4. The cost 5 comes
  // from the stock row of the warehouse.
  EXPECT_DOUBLE_EQ(q.num("ts_dj"), 100);
  EXPECT_DOUBLE_EQ(q.num("ts_taxdj"), 113);
  EXPECT_DOUBLE_EQ(q.num("ts_zje"), 203.4);
  EXPECT_DOUBLE_EQ(q.num("ts_je"), 180);
  EXPECT_DOUBLE_EQ(q.num("ts_taxje"), 23.4);
  EXPECT_DOUBLE_EQ(q.num("ts_cbj"), 5);
  q.next();
  EXPECT_DOUBLE_EQ(q.num("ts_dj"), 8);  // a price of 0 takes the customer's price
  EXPECT_DOUBLE_EQ(q.num("ts_dzl"), 1);
  // Five steps lead from row 2 to row 7, whose price 10.005 is rounded to 10.01 and whose discount
  // 九折 is no number and counts as 1.
  for (int i = 0; i < 5; ++i) q.next();
  EXPECT_DOUBLE_EQ(q.num("ts_dj"), 10.01);
  EXPECT_DOUBLE_EQ(q.num("ts_dzl"), 1);

  // Ten rows less six refused leaves four. The refused rows are not kept for a second try: the
  // staging table is empty afterwards.
  EXPECT_EQ(ImportStagedLines(LineImportKind::Sales, target), 4);
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='admin' and ls_cksl=0", {target.number}), 4);
  // The remark and the order number travel with the line into the draft, next to the total worked
  // out at staging.
  EXPECT_EQ(RowCount("tzb_lsxssp", "g_sn='G1' and ls_zje=203.4 and ls_bz='急' and t_ddh='DD1'"), 1);
}

TEST_F(LineImportTest, SalesOrderLinesNeedAPrice) {
  StageImportLines(LineImportKind::SalesOrder,
                   sheet({{"G1", "", "", 1.0, 1.0}, {"G1", "", 0.0, 1.0, 1.0}, {"G1", "", 4.0, 0.5, 2.0, "备"}}),
                   target);
  // An order does not fall back to the customer's price as a sale does. A blank price and a price
  // of 0 are both refused, each with its own reason.
  EXPECT_EQ(notes(), QStringList({"2:G1:单价不能为空", "2:G1:单价不能为零或负数", "0:G1:可顺利导入"}));
  EXPECT_EQ(ImportStagedLines(LineImportKind::SalesOrder, target), 1);
  // 4 × 0.5 × 2 = 4. Although the session has a tax rate of 13, the order line carries no tax, so
  // its price with tax stays 4.
  EXPECT_EQ(RowCount("tzb_xssp", "gl_djh=? and ls_dj=4 and ls_zje=4 and ls_tax=0 and ls_taxdj=4 and ls_cksl=2 and "
                                 "ls_bz='备'",
                     {target.number}),
            1);
}

TEST_F(LineImportTest, SalesRowsPassTheLineEditorsChecks) {
  // The limit itself is allowed: 0.8 passes, 0.5 is below it, and -0.5 gets a different reason
  // because it is no valid discount at all.
  Session().MinSaleDiscount = "0.8";
  ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_jy) values ('F1', '停售', '支', 1)");
  // Both goods need stock in the warehouse, otherwise they would be refused as unknown goods
  // before their own reasons could show.
  for (const char* sn : {"F1", "00000000"})  // the pseudo goods is a default row of every database
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_cbj) values (?, '100001', 10, 5)", {sn});
  for (LineImportKind kind : {LineImportKind::Sales, LineImportKind::SalesOrder}) {
    const TLineImportCount n = StageImportLines(kind,
                                                sheet({{"G1", "", 5.0, -0.5, 1.0},
                                                       {"G1", "", 5.0, 0.5, 1.0},
                                                       {"G1", "", 5.0, 0.8, 1.0},
                                                       {"F1", "", 5.0, 1.0, 1.0},
                                                       {"00000000", "", 5.0, 1.0, 1.0}}),
                                                target);
    EXPECT_EQ(n.failed, 4);
    // The second kind must give the same five notes, which also shows that staging starts afresh
    // and does not add to the rows of the previous round.
    EXPECT_EQ(notes(), QStringList({"2:G1:打折率错误", "2:G1:打折率不能低于最低折扣", "0:G1:可顺利导入",
                                    "2:F1:商品已禁用", "2:00000000:系统内置商品不能导入"}));
    EXPECT_EQ(ImportStagedLines(kind, target), 1);
  }
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and ls_dzl=0.8", {target.number}), 1);
  EXPECT_EQ(RowCount("tzb_xssp", "gl_djh=? and ls_dzl=0.8", {target.number}), 1);
}

TEST_F(LineImportTest, PurchaseLinesByPositionInBothTables) {
  // With this setting on, the receipt lines are written with a received quantity jh_rksl of 0, as
  // checked at the end.
  Session().GoodsReceiptEnabled = "1";
  // Purchases have no discount column: the quantity is in the fourth column and the fifth ends up
  // in the line's remark, see jh_bz='B1' below.
  const ExcelSheet s = ReadImportSheet(book("p.xlsx", {{"编号", "名称", "单价", "数量", "批号"},
                                                       {"G2", "", 10.005, 3.0, "B1"},  // any goods, stocked or not
                                                       {"XX", "铅笔", 2.0, 1.0, ""},
                                                       {"NO", "没有", 1.0, "", ""},
                                                       {"G1", "", 1.0, -1.0, ""}}));
  // The same sheet is staged twice, since each import uses up its staged rows. Both kinds must
  // judge it alike.
  for (LineImportKind kind : {LineImportKind::PurchaseReceipt, LineImportKind::PurchaseOrder}) {
    const TLineImportCount n = StageImportLines(kind, s, target);
    EXPECT_EQ(n.failed, 2);
    EXPECT_EQ(notes(), QStringList({"0:G2:可顺利导入", "0:G1:可顺利导入", "2::数量不能为空", "2:G1:数量不能为零或负数"}));
    // The price keeps its three decimals here, unlike a sales price.
    EXPECT_DOUBLE_EQ(QueryNumber("select ts_dj from tzb_tempspxf2 where g_sn='G2'"), 10.005);
    // The total is built from the price rounded to two decimals: 10.01 × 3 = 30.03. Multiplying
    // first would give 30.015 and so 30.02.
    EXPECT_DOUBLE_EQ(QueryNumber("select ts_zje from tzb_tempspxf2 where g_sn='G2'"), 30.03);
    EXPECT_EQ(ImportStagedLines(kind, target), 2);
  }
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and jh_rksl=0 and jh_dzl=1 and jh_tax=0", {target.number}), 2);
  EXPECT_EQ(RowCount("tzb_jhsp", "g_sn='G2' and jh_zje=30.03 and jh_bz='B1' and jh_zsl=3"), 1);
  // The order lines must also come with a date in t_scrq, though the workbook has no column for
  // it.
  EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and coalesce(t_scrq,'')<>''", {target.number}), 2);
}

// The kinds whose imported lines are a trade document's draft: where their lines and headers
// live, and a row of the workbook that imports one line of G1.
struct TradeImportKind {
  const char* name;
  LineImportKind kind;
  // Leading letters of the document number, which a fresh number must keep.
  const char* prefix;
  const char* header;
  const char* lines;
  const char* number;  // the number column of both
  // Laid out by the kind's own column positions: sales rows have a discount before the quantity,
  // purchase rows do not.
  QVariantList row;
};
const TradeImportKind kTradeImportKinds[] = {
    {"sales", LineImportKind::Sales, "XS", "tzb_lsxsd", "tzb_lsxssp", "gl_djh", {"G1", "", 5.0, 1.0, 2.0, "", ""}},
    {"sales order", LineImportKind::SalesOrder, "XD", "tzb_xsd", "tzb_xssp", "gl_djh", {"G1", "", 5.0, 1.0, 2.0, "", ""}},
    {"purchase receipt", LineImportKind::PurchaseReceipt, "CJ", "tzb_jhd", "tzb_jhsp", "j_sn", {"G1", "", 5.0, 2.0, ""}},
    {"purchase order", LineImportKind::PurchaseOrder, "CD", "tzb_cgd", "tzb_cgsp", "gl_djh", {"G1", "", 5.0, 2.0, ""}},
};

// The window's number is held by another operator's lines, or a saved document (of this very
// operator, from another workstation) carries it: the imported lines go under a fresh number,
// with the operator's own draft lines of the shown number, and nothing is added to the others.
TEST_F(LineImportTest, LinesGoUnderAFreshNumberWhenTheShownOneIsHeld) {
  for (const TradeImportKind& k : kTradeImportKinds) {
    // Two ways in which a number can be held. The expected results differ in one point: whether an
    // existing G2 line of this operator moves along.
    for (const bool saved : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (saved ? ", saved document" : ", another operator's lines"));
      const QString shown = QString::fromLatin1(k.prefix) + "26121710001";
      const QString line = QStringLiteral("insert into %1 (%2, g_sn, a_name) values (?, 'G2', ?)").arg(k.lines, k.number);
      // Here the G2 line is part of a saved document, as the header row shows, so it must stay
      // under the shown number even though it has the importing operator's name.
      if (saved) {
        ExecSql(QStringLiteral("insert into %1 (%2, a_name) values (?, 'admin')").arg(k.header, k.number), {shown});
        ExecSql(line, {shown, "admin"});
      } else {
        ExecSql(line, {shown, "li"});
        ExecSql(line, {shown, "admin"});  // the operator's own draft line
      }
      // The sales heading is used for the purchase kinds too. That works because their cells are
      // taken by position, not by caption.
      std::vector<QVariantList> rows = {{"编号", "名称", "单价", "折扣", "数量", "备注", "订单"}, k.row};
      TLineImportTarget t = target;
      t.number = shown;
      ASSERT_EQ(StageImportLines(k.kind, ReadImportSheet(book("k.xlsx", rows)), t).failed, 0);
      QString number;
      // The third argument receives the number that the lines really went under. A caller that
      // goes on using the shown number would look at another document.
      EXPECT_EQ(ImportStagedLines(k.kind, t, &number), 1);
      EXPECT_NE(number, shown);
      EXPECT_TRUE(number.startsWith(k.prefix)) << number.toStdString();
      const QString under = QStringLiteral("%1=? and a_name=?").arg(k.number);
      EXPECT_EQ(RowCount(k.lines, under + " and g_sn='G1'", {number, "admin"}), 1);
      // The operator's own draft line moves to the fresh number, so the draft stays in one piece.
      // With a saved document there is no draft line to move, hence 0.
      EXPECT_EQ(RowCount(k.lines, under + " and g_sn='G2'", {number, "admin"}), saved ? 0 : 1);
      // Exactly one line remains under the shown number: li's line in one case, the saved
      // document's line in the other.
      EXPECT_EQ(RowCount(k.lines, QStringLiteral("%1=?").arg(k.number), {shown}), 1);  // the other's line alone
      EXPECT_EQ(RowCount(k.lines, QStringLiteral("%1=? and g_sn='G1'").arg(k.number), {shown}), 0);
      // Lines and headers are removed so that the next round starts with the shown number held by
      // nothing but its own rows.
      ExecSql(QStringLiteral("delete from %1").arg(k.lines));
      ExecSql(QStringLiteral("delete from %1").arg(k.header));
    }
    // A number of the operator's own draft stays.
    TLineImportTarget t = target;
    t.number = QString::fromLatin1(k.prefix) + "26121710005";
    std::vector<QVariantList> rows = {{"编号", "名称", "单价", "折扣", "数量", "备注", "订单"}, k.row};
    ASSERT_EQ(StageImportLines(k.kind, ReadImportSheet(book("k.xlsx", rows)), t).failed, 0);
    QString number;
    EXPECT_EQ(ImportStagedLines(k.kind, t, &number), 1);
    // No line or header holds this number, so it comes back unchanged.
    EXPECT_EQ(number, t.number);
  }
}

// Figures that no line editor takes: refused when staged from the workbook, and again by the
// import itself when a staged row was changed since (or never went through the dialog), with
// nothing written and the staged rows kept.
TEST_F(LineImportTest, FiguresNoEditorTakesAreRefusedAtStagingAndAtImport) {
  // The third row has a price and a quantity that pass on their own, but their product 1e16 is
  // refused as an amount. Each of the three reasons names the figure at fault.
  const TLineImportCount n = StageImportLines(
      LineImportKind::Sales,
      sheet({{"G1", "", 5.0, 1.0, "1e300"}, {"G1", "", "1e300", 1.0, 1.0}, {"G1", "", 1e8, 1.0, 1e8}, {"G1", "", 5.0, 1.0, 2.0}}),
      target);
  EXPECT_EQ(n.failed, 3);
  EXPECT_EQ(notes(), QStringList({"2:G1:数量不是有效的数值", "2:G1:单价不是有效的数值", "2:G1:金额不是有效的数值",
                                  "0:G1:可顺利导入"}));

  // The values are spliced into the update statement as they stand, so text has to bring its own
  // quotes and NULL takes the place of NaN.
  const struct {
    const char* name;
    const char* qty;  // as SQL text: the data module binds no figure that is not real
  } cases[] = {{"zero", "0"}, {"below zero", "-3"}, {"NaN", "NULL"}, {"1e300", "1e300"}, {"text", "'abc'"}};
  for (const TradeImportKind& k : kTradeImportKinds) {
    std::vector<QVariantList> rows = {{"编号", "名称", "单价", "折扣", "数量", "备注", "订单"}, k.row};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ", " + c.name);
      // Each case stages its row again, and that replaces the row left behind by the refused
      // import before it. Without this the count of 1 below would not hold.
      ASSERT_EQ(StageImportLines(k.kind, ReadImportSheet(book("k.xlsx", rows)), target).failed, 0);
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_sl=%1 where a_name='admin'").arg(QLatin1String(c.qty)));
      // The import must not rely on the status set at staging: the row still says it passed, but
      // its quantity has changed since.
      EXPECT_THROW(ImportStagedLines(k.kind, target), AppError);
      // The draft table is checked as a whole, so a line written under some other number would be
      // noticed as well.
      EXPECT_EQ(RowCount(k.lines), 0);
      EXPECT_EQ(RowCount("tzb_tempspxf2", "a_name='admin'"), 1);
    }
  }
  // A count of 0 is a count; below 0 it is refused.
  TLineImportTarget count = target;
  count.number = "PD26121710001";
  // The refused -3 comes first and must leave nothing behind, so that the single line found at the
  // end is the one from the count of 0.
  for (const double qty : {-3.0, 0.0}) {
    // A stocktaking sheet has the quantity first and the goods code second, the reverse of the
    // other kinds.
    ASSERT_EQ(StageImportLines(LineImportKind::Stocktaking, ReadImportSheet(book("c.xlsx", {{"数量", "编号"}, {4.0, "G1"}})),
                               count)
                  .failed,
              0);
    ExecSql("update tzb_tempspxf2 set ts_sl=? where a_name='admin'", {qty});
    if (qty < 0) EXPECT_THROW(ImportStagedLines(LineImportKind::Stocktaking, count), AppError);
    else EXPECT_EQ(ImportStagedLines(LineImportKind::Stocktaking, count), 1);
  }
  EXPECT_EQ(RowCount("tzb_kcpdsp", "gl_djh='PD26121710001' and pd_sl=0"), 1);
}

// A pending order approved while another operator's draft lines stand under its number (begun
// under the number before the order was saved) takes its own lines alone; the other's draft
// lives on, whole, under a number of its own.
TEST_F(LineImportTest, AnOrdersApprovalTakesItsOwnLinesAlone) {
  // Names the tables and columns in which the two order kinds differ, so that one test body serves
  // both.
  struct Order {
    const char* name;
    const char* header;
    const char* lines;
    const char* status;
    const char* date;
    // The approval function of the kind; it takes the order number and tells the outcome.
    ApproveOutcome (*approve)(const QString&);
  };
  const Order orders[] = {
      {"purchase order", "tzb_cgd", "tzb_cgsp", "j_status", "j_jhrq", ApprovePurchaseOrderNumber},
      {"sales order", "tzb_xsd", "tzb_xssp", "ls_status", "ls_xsrq", ApproveSalesOrderNumber},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.name);
    const QString no = QString(o.header) == "tzb_cgd" ? "CD26121710001" : "XD26121710001";
    // The order belongs to li and has status 0, which means pending; approval turns it into 1.
    ExecSql(QStringLiteral("insert into %1 (gl_djh, a_name, %2, %3, ck_sn) values (?, 'li', 0, '2026-12-17', '100001')")
                .arg(o.header, o.status, o.date),
            {no});
    const QString line = QStringLiteral("insert into %1 (gl_djh, g_sn, a_name) values (?, ?, ?)").arg(o.lines);
    // One line belongs to the order. The two that follow are a draft by wang that happens to stand
    // under the same number.
    ExecSql(line, {no, "G1", "li"});
    ExecSql(line, {no, "G2", "wang"});
    ExecSql(line, {no, "T1", "wang"});
    EXPECT_EQ(o.approve(no), ApproveOutcome::Approved);
    EXPECT_EQ(RowCount(o.header, QStringLiteral("gl_djh=? and %1=1").arg(o.status), {no}), 1);
    EXPECT_EQ(RowCount(o.lines, "gl_djh=?", {no}), 1);
    // Approval sets id2 to the line's own id. The draft lines below must still have 0 or nothing
    // there, which shows that approval passed them by.
    EXPECT_EQ(RowCount(o.lines, "gl_djh=? and g_sn='G1' and id2=id", {no}), 1);
    const QString other = QueryScalar(QStringLiteral("select gl_djh from %1 where a_name='wang'").arg(o.lines));
    EXPECT_NE(other, no);
    // Both draft lines are expected under the one new number. Had each been given its own, the
    // draft would be torn apart and the count would be 1.
    EXPECT_EQ(RowCount(o.lines, "gl_djh=? and a_name='wang' and coalesce(id2,0)=0", {other}), 2);
  }
}

// ---------------------------------------------------------------- through the receipt window

TEST(LineImportWindowTest, ReceiptWindowTakesTheImportedLines) {
  // Brings its own database with amy as the operator, which is why the lines are looked up under
  // that name further down.
  PurchaseDb db;
  Session().CanSeeCostPrice = true;
  Session().DocDateDefault = "0";
  // The dialogs have to be registered before the window's import button is used.
  RegisterImportForms();
  QTemporaryDir tmp;
  const QString path = WriteWorkbook(tmp.filePath("r.xlsx"), {{"编号", "名称", "单价", "数量"},
                                                              {"G1", "", 6.0, 4.0},
                                                              {"G9", "无", 1.0, 1.0}});
  DialogScript script;
  TF_Cgjh f;
  f.show();
  {
    // The runner takes over the modal dialog: the lambda acts as the user and its return value
    // stands for the dialog's result. The button click after it does not return until the lambda
    // is done.
    ScopedModalRunner run([&](QDialog* d) {
      auto* imp = dynamic_cast<TF_Cgjh_Import*>(d);
      EXPECT_NE(imp, nullptr);
      // An ASSERT cannot be used in a lambda that returns a value, so a wrong dialog is reported
      // by the EXPECT and then left by hand.
      if (!imp) return int(QDialog::Rejected);
      imp->btnImportClick();  // nothing read yet
      // The file to be picked is set before the open button is clicked, since the click asks for
      // it at once.
      script.choose(path);
      imp->btnOpenClick();
      imp->btnNext3Click();
      // The list shows refused rows too: G9 is unknown but still has its line here.
      EXPECT_EQ(imp->cxGrid4View->rowCount(), 2);
      imp->grab().save(ScreenFile("cgjh_import.png"));
      imp->btnImportClick();
      return imp->result();
    });
    f.btnImportClick();
  }
  EXPECT_EQ(script.texts().value(0), kImportNoData);
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条");
  // The window has reloaded its grid after the import and shows the one line that passed, 4 × 6 =
  // 24.
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and g_sn='G1' and jh_sl=4 and jh_zje=24 and a_name='amy'", {f.shownNumber()}), 1);
  f.hide();
}

// Another operator's line holds the number the receipt window shows: the imported line goes
// under a fresh number, and the window shows that number with the line.
TEST(LineImportWindowTest, ReceiptWindowShowsTheFreshNumberItsLinesWentUnder) {
  PurchaseDb db;
  Session().DocDateDefault = "0";
  RegisterImportForms();
  QTemporaryDir tmp;
  const QString path = WriteWorkbook(tmp.filePath("r.xlsx"), {{"编号", "名称", "单价", "数量"}, {"G1", "", 6.0, 4.0}});
  DialogScript script;
  TF_Cgjh f;
  f.show();
  const QString shown = f.shownNumber();
  // The line is added after the window has taken its number, so the window cannot know that the
  // number is held. The clash comes to light at the import.
  ExecSql("insert into tzb_jhsp (j_sn, g_sn, a_name, jh_sl) values (?, 'G1', 'li', 1)", {shown});
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* imp = dynamic_cast<TF_Cgjh_Import*>(d);
      if (!imp) return int(QDialog::Rejected);
      script.choose(path);
      imp->btnOpenClick();
      imp->btnImportClick();
      return imp->result();
    });
    f.btnImportClick();
  }
  // The window must adopt the number reported by the import. Otherwise its grid would stay on the
  // number that li's line holds.
  EXPECT_NE(f.shownNumber(), shown);
  EXPECT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and g_sn='G1' and jh_sl=4 and a_name='amy'", {f.shownNumber()}), 1);
  // li's line is still alone under the old number.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {shown}), 1);
  f.hide();
}

TEST(LineImportWindowTest, SalesWindowTakesLinesInItsWarehouseAtTheCustomersPrice) {
  SalesDb db;
  db.prepareWindow();
  RegisterImportForms();
  QTemporaryDir tmp;
  // The first row leaves price and discount blank, so the customer's price applies. The second has
  // no code and is found by its name as G2, keeping its own price and discount.
  const QString path = WriteWorkbook(tmp.filePath("s.xlsx"), {{"编号", "名称", "单价", "折扣", "数量"},
                                                              {"G1", "", "", "", 3.0},
                                                              {"", "螺母", 4.0, 0.5, 2.0}});
  DialogScript script;
  TF_Spxs f;
  f.show();
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* imp = dynamic_cast<TF_Spxs_Import*>(d);
      EXPECT_NE(imp, nullptr);
      if (!imp) return int(QDialog::Rejected);
      // The dialog takes its target from the window that opened it, so both must agree on the
      // number before anything is read.
      EXPECT_EQ(imp->target().number, f.shownNumber());
      script.choose(path);
      imp->btnOpenClick();
      imp->btnImportClick();
      return imp->result();
    });
    f.btnImportClick();
  }
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条");
  EXPECT_EQ(f.cxGridView->rowCount(), 2);
  // The expected price is asked for with the customer picked in the session, not written down as a
  // figure. The comparison allows 0.001 because the stored price is a floating-point value.
  const double customerPrice = GetCustomerPrice(Session().PickedCustomerSn, "G1").toDouble();
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and g_sn='G1' and ls_sl=3 and abs(ls_dj-?)<0.001", {f.shownNumber(), customerPrice}),
            1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and g_sn='G2' and ls_dj=4 and ls_dzl=0.5", {f.shownNumber()}), 1);
  f.hide();
}
