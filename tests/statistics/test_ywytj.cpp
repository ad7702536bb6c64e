// The salesman sales and purchase statements against a small February: which documents and
// ledger rows each filter keeps, and the sums per goods item and salesman.
#include "statistics/ywycgtjlogic.h"
#include "statistics/ywyxstjlogic.h"
#include "ywyfixture.h"

#include <functional>

namespace {

// Reads one column top to bottom as text, so comparing it with a list checks the row order as well
// as the content.
QStringList YwyColumn(const TQuery& q, const char* field) {
  QStringList out;
  const int c = q.columnIndex(QLatin1String(field));
  for (const QVariantList& r : q.rows()) out << r.value(c).toString();
  return out;
}

// Needs an existing row, since at() does no range handling. Tests that take the row from indexOf()
// rely on the document being in the result.
QVariant YwyValue(const TQuery& q, int row, const char* field) {
  return q.rows().at(row).value(q.columnIndex(QLatin1String(field)));
}

// The operator is bound to his warehouses and the second warehouse no longer lists him.
void YwyBindToFirstWarehouse() {
  // The binding sits in the session, but the update changes the database. The case loops run only
  // resetSession() between cases, and both tables keep the case that calls this last, so no later
  // case in the loop meets the changed warehouse row.
  Session().BindOperatorToWarehouse = QStringLiteral("1");
  Session().CurRoleSn = QStringLiteral("2");
  ExecSql("update tzb_ckxx set ck_asn='' where ck_sn=?", {kYwyW2});
}

struct YwyxsCase {
  const char* name;
  // Receives a filter already set to February and all staff, so a case names only what differs. It
  // runs before the queries and may also change the session or the database.
  std::function<void(TYwyxsFilter&)> set;
  QStringList docs;     // document list, in order
  int detailRows;       // rows of the detail list
};

class YwyxsLogic : public YwyFixture {
protected:
  static TYwyxsFilter feb() {
    TYwyxsFilter f;
    f.from = kYwyFrom;
    f.to = kYwyTo;
    f.salesman = kYwyxsAllStaff;
    return f;
  }
};

TEST_F(YwyxsLogic, EachFilterNarrowsTheDocumentsAndTheDetailList) {
  // Newest date first, and on 10 February the higher number first. The six documents make seven
  // detail rows because the exchange XH2502060001 has two ledger lines; so the second warehouse,
  // which holds only that document, gives 2 rows and the bound operator 7 - 2 = 5.
  const QStringList all{"XS2502280001", "XS2502100003", "XS2502100002", "XH2502060001", "XT2502050001", "XS2502030001"};
  // The kind 销售单 keeps the exchange with the sales and drops only the return, hence 6 of 7 detail
  // rows. Goods text must match with blanks around it and as a lower-case short code.
  const std::vector<YwyxsCase> cases{
      {"all; the last-minute sale in, the draft and March out", [](TYwyxsFilter&) {}, all, 7},
      {"salesman", [](TYwyxsFilter& f) { f.salesman = "张三"; }, {"XS2502280001", "XT2502050001", "XS2502030001"}, 3},
      {"returns", [](TYwyxsFilter& f) { f.docKind = "退货单"; }, {"XT2502050001"}, 1},
      {"sales", [](TYwyxsFilter& f) { f.docKind = "销售单"; },
       {"XS2502280001", "XS2502100003", "XS2502100002", "XH2502060001", "XS2502030001"}, 6},
      {"customer", [](TYwyxsFilter& f) { f.customerSn = "K2"; }, {"XS2502280001", "XH2502060001"}, 3},
      {"warehouse", [](TYwyxsFilter& f) { f.warehouse = kYwyW2; }, {"XH2502060001"}, 2},
      {"goods text only narrows the detail", [](TYwyxsFilter& f) { f.key = " 螺丝 "; }, all, 3},
      {"goods text matches the short code", [](TYwyxsFilter& f) { f.key = "pdp"; }, all, 2},
      {"salesman and customer", [](TYwyxsFilter& f) { f.salesman = "李四"; f.customerSn = "K2"; },
       {"XH2502060001"}, 2},
      {"bound operator", [](TYwyxsFilter&) { YwyBindToFirstWarehouse(); },
       {"XS2502280001", "XS2502100003", "XS2502100002", "XT2502050001", "XS2502030001"}, 5},
  };
  for (const YwyxsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before c.set(): a case may write to the session, and a reset afterwards would
    // undo that.
    resetSession();
    TYwyxsFilter f = feb();
    c.set(f);
    TQuery docs, detail;
    RunYwyxsDocs(docs, f);
    EXPECT_EQ(YwyColumn(docs, "djh"), c.docs);
    RunYwyxsDetail(detail, f);
    EXPECT_EQ(detail.rows().size(), c.detailRows);
  }
}

TEST_F(YwyxsLogic, DocumentFieldsKeepTillSalesWithoutAClerk) {
  TQuery q;
  RunYwyxsDocs(q, feb());
  const QStringList djh = YwyColumn(q, "djh");
  const int sale = djh.indexOf("XS2502030001"), ret = djh.indexOf("XT2502050001"), till = djh.indexOf("XS2502100002");
  EXPECT_EQ(YwyValue(q, sale, "fktype").toString(), "销售付款");
  EXPECT_EQ(YwyValue(q, sale, "dsort").toString(), "1");
  EXPECT_NEAR(YwyValue(q, sale, "wfje").toDouble(), 10, 1e-9);  // 113 - 100 - 3 discount
  EXPECT_EQ(YwyValue(q, sale, "khname").toString(), "华联超市");
  EXPECT_EQ(YwyValue(q, sale, "kh_tele").toString(), "0571-1");
  EXPECT_EQ(YwyValue(q, sale, "uname").toString(), "张三");
  EXPECT_EQ(YwyValue(q, sale, "ckname").toString(), "主仓库");
  EXPECT_EQ(YwyValue(q, ret, "fktype").toString(), "退货支出");
  EXPECT_EQ(YwyValue(q, ret, "dsort").toString(), "2");
  // Returns carry negative amounts, so plain sums net them off: 113 - 22.6 = 90.4 is the A/张三
  // total in the goods test below.
  EXPECT_NEAR(YwyValue(q, ret, "yfje").toDouble(), -22.6, 1e-9);
  EXPECT_NEAR(YwyValue(q, ret, "lr").toDouble(), -8, 1e-9);
  // The till sale has neither clerk nor customer, yet stays listed with both names empty; a join
  // that demands a matching staff or customer row would lose it.
  EXPECT_EQ(YwyValue(q, till, "uname").toString(), "");
  EXPECT_EQ(YwyValue(q, till, "khname").toString(), "");
  // A salesman whose staff row is gone: his documents stay under "所有员工".
  ExecSql("delete from tzb_user where u_sn='U2'");
  RunYwyxsDocs(q, feb());
  EXPECT_EQ(q.rows().size(), 6);
}

TEST_F(YwyxsLogic, GoodsTotalsPerGoodsAndSalesmanIgnoreTheDialogFilters) {
  TYwyxsFilter f = feb();
  f.docKind = "退货单";
  f.customerSn = "K1";
  f.warehouse = kYwyW1;
  f.key = "饼干";
  TQuery q;
  RunYwyxsGoods(q, f);
  // Ordered by goods code, then salesman. The empty name of the till sale sorts first, and 张
  // (U+5F20) comes before 李 (U+674E) by code point. The till's B stays a row of its own beside
  // 李四's.
  const QStringList keys{"A/张三", "A/李四", "B/", "B/李四", "C/张三", "C/李四"};
  QStringList got;
  for (int i = 0; i < q.rows().size(); ++i)
    got << YwyValue(q, i, "g_sn").toString() + "/" + YwyValue(q, i, "u_name").toString();
  EXPECT_EQ(got, keys);
  struct Sum { double sl, zje, lr; };
  // Entry i belongs to keys[i]. A/李四 is negative because his only A line is the piece taken back
  // in the exchange. The first profit is 40 from the sale less 8 from the return.
  const Sum expect[] = {{8, 90.4, 32}, {-1, -10, -4}, {1, 8, 3}, {3, 30, 15}, {4, 45.2, 16}, {2, 16, 6}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(keys[i].toStdString());
    EXPECT_NEAR(YwyValue(q, i, "sl").toDouble(), expect[i].sl, 1e-9);
    EXPECT_NEAR(YwyValue(q, i, "zje").toDouble(), expect[i].zje, 1e-9);
    EXPECT_NEAR(YwyValue(q, i, "lr").toDouble(), expect[i].lr, 1e-9);
  }
  EXPECT_EQ(YwyValue(q, 0, "g_name").toString(), "不锈钢螺丝 M4×20");
  EXPECT_NEAR(YwyValue(q, 0, "g_kc").toDouble(), 100, 1e-9);

  // A code written in another letter case is the same goods item: one total, not a second row.
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, u_name, ck_sn, gl_sl, gl_zje, gl_lr) "
          "select gl_flag, gl_djh, gl_kdrq, 'a', g_name, u_name, ck_sn, 5, 50, 20 from tzb_goodslist "
          "where g_sn='A' and u_name='张三' and gl_flag='xs' order by id limit 1");
  RunYwyxsGoods(q, f);
  got.clear();
  for (int i = 0; i < q.rows().size(); ++i)
    got << YwyValue(q, i, "g_sn").toString().toUpper() + "/" + YwyValue(q, i, "u_name").toString();
  EXPECT_EQ(got, keys);
  EXPECT_NEAR(YwyValue(q, 0, "sl").toDouble(), 13, 1e-9);
  EXPECT_NEAR(YwyValue(q, 0, "lr").toDouble(), 52, 1e-9);
  // The binary collation makes the match exact: the added row goes, and the rows coded A remain
  // for the ledger line checks that follow.
  ExecSql("delete from tzb_goodslist where g_sn='a' collate binary");

  // The ledger lines of a total follow the window's salesman, not the total's.
  TQuery lines;
  // The expected order follows the document number, not the date: the exchange of 6 February
  // stands before the sale of the 3rd.
  RunYwyxsGoodsLines(lines, feb(), "A");
  EXPECT_EQ(YwyColumn(lines, "gl_djh"), QStringList({"XH2502060001", "XS2502030001", "XT2502050001"}));
  f = feb();
  f.salesman = "张三";
  RunYwyxsGoodsLines(lines, f, "A");
  EXPECT_EQ(YwyColumn(lines, "gl_djh"), QStringList({"XS2502030001", "XT2502050001"}));
}

// Over a long period the goods totals come in goods and salesman order from the ledger's index
// by those two, which holds every column summed: the year's rows are never sorted, and the
// ledger table itself is not read. A code held in two letter cases shows its first spelling as
// written, whatever the order of the rows.
TEST_F(YwyxsLogic, GoodsTotalsOfALongPeriodAreSummedInIndexOrderWithoutASort) {
  TYwyxsFilter f = feb();
  f.from = kYwyFrom.addYears(-1);
  std::vector<TF_DataModule::TraceEntry> trace;
  // The trace writes into this local vector, so it must be switched off before the vector goes out
  // of scope. It is also off before the explain query, which keeps the vector to the statement
  // under test.
  F_DataModule->setTrace(&trace);
  TQuery q;
  RunYwyxsGoods(q, f);
  F_DataModule->setTrace(nullptr);
  ASSERT_EQ(trace.size(), 1u);
  TQuery plan;
  // Explains the statement the program really ran, with its own parameters, so the check follows
  // later changes to the query.
  OpenQuery(plan, "explain query plan " + trace.front().sql, trace.front().params);
  const QString steps = YwyColumn(plan, "detail").join(" | ");
  // COVERING is SQLite's word for answering from the index alone; TEMP B-TREE FOR GROUP BY is how
  // its plan reports a sort made for the grouping.
  EXPECT_TRUE(steps.contains("USING COVERING INDEX ix_goodslist_salesman")) << steps.toStdString();
  EXPECT_FALSE(steps.contains("TEMP B-TREE FOR GROUP BY")) << steps.toStdString();

  // The first pass leaves the lower-case row dated 2024-06-01, ahead of the A rows; the second
  // moves it to 2025-02-27, behind them. Both dates lie in the lengthened period, and A must be
  // shown each time because it was written first.
  for (const char* spelling : {"a", "A"}) {
    SCOPED_TRACE(spelling);
    // Clears the row of the pass before; with it still there the second sum would be 8 + 5 + 5 =
    // 18 instead of 13.
    ExecSql("delete from tzb_goodslist where g_sn='a' collate binary");
    // The other spelling written after the first, dated before it, then after it.
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, u_name, ck_sn, gl_sl, gl_zje, gl_lr) "
            "select gl_flag, gl_djh, '2024-06-01', 'a', g_name, u_name, ck_sn, 5, 50, 20 from tzb_goodslist "
            "where g_sn='A' collate binary and u_name='张三' and gl_flag='xs' order by id limit 1");
    if (QString(spelling) == "A")
      ExecSql("update tzb_goodslist set gl_kdrq='2025-02-27' where g_sn='a' collate binary");
    RunYwyxsGoods(q, f);
    EXPECT_EQ(YwyValue(q, 0, "g_sn").toString(), "A");
    EXPECT_EQ(YwyValue(q, 0, "u_name").toString(), "张三");
    EXPECT_NEAR(YwyValue(q, 0, "sl").toDouble(), 13, 1e-9);
  }
}

TEST_F(YwyxsLogic, DetailMarginAndDocumentLines) {
  TQuery q;
  RunYwyxsDetail(q, feb());
  EXPECT_EQ(YwyValue(q, 0, "gl_djh").toString(), "XS2502280001");  // newest first
  const QStringList djh = YwyColumn(q, "gl_djh");
  // The margin is the profit in percent of gl_je, not of the full 113: 40 on a base of 100 gives
  // 40, whereas 40 / 113 would give 35.4.
  EXPECT_NEAR(YwyValue(q, djh.indexOf("XS2502030001"), "lrl").toDouble(), 40, 1e-9);
  // The exchange has two detail rows, and lastIndexOf picks the A piece taken back, where the two
  // minus signs cancel to a positive margin.
  EXPECT_NEAR(YwyValue(q, djh.lastIndexOf("XH2502060001"), "lrl").toDouble(), 40, 1e-9);  // -4 on -10
  // With gl_je at zero there is nothing to divide by; the row must still be listed and its margin
  // read as 0.
  ExecSql("update tzb_goodslist set gl_je=0 where gl_djh='XS2502100002'");
  RunYwyxsDetail(q, feb());
  EXPECT_EQ(YwyValue(q, YwyColumn(q, "gl_djh").indexOf("XS2502100002"), "lrl").toDouble(), 0);

  RunYwyxsDocLines(q, "XH2502060001");
  EXPECT_EQ(YwyColumn(q, "g_sn"), QStringList({"B", "A"}));  // as written
  EXPECT_NEAR(YwyValue(q, 1, "sl").toDouble(), -1, 1e-9);
  EXPECT_EQ(YwyValue(q, 0, "gg_name").toString(), "标准");
}

// ------------------------------------------------------------------ purchases

struct YwycgCase {
  const char* name;
  std::function<void(TYwycgFilter&)> set;
  QStringList docs;
  QStringList ledger;  // document numbers of the ledger lines, in order
  int goodsRows;
};

TEST_F(YwyxsLogic, PurchaseFiltersNarrowDocumentsLinesAndTotals) {
  const QStringList allLedger{"CJ2502040001", "CJ2502040001", "CJ2502200001", "CT2502280001"};
  // S9 is the missing supplier: no document, but one ledger line and one total. Where window and
  // dialog name different salesmen, both conditions apply, so nothing is left; neither overrides
  // the other.
  const std::vector<YwycgCase> cases{
      {"all; end day in, missing supplier out of the documents only", [](TYwycgFilter&) {},
       {"CT2502280001", "CJ2502040001"}, allLedger, 4},
      {"receipts", [](TYwycgFilter& f) { f.docKind = "进货单"; }, {"CJ2502040001"},
       {"CJ2502040001", "CJ2502040001", "CJ2502200001"}, 3},
      {"returns", [](TYwycgFilter& f) { f.docKind = "退货单"; }, {"CT2502280001"}, {"CT2502280001"}, 1},
      {"window salesman", [](TYwycgFilter& f) { f.salesman = "王五"; }, {"CT2502280001"}, {"CT2502280001"}, 1},
      {"dialog and window disagree", [](TYwycgFilter& f) { f.salesman = "王五"; f.dlgSalesman = "张三"; }, {}, {}, 0},
      {"supplier", [](TYwycgFilter& f) { f.supplierSn = "S9"; }, {}, {"CJ2502200001"}, 1},
      {"warehouse", [](TYwycgFilter& f) { f.warehouse = kYwyW2; }, {"CT2502280001"}, {"CT2502280001"}, 1},
      {"bound operator", [](TYwycgFilter&) { YwyBindToFirstWarehouse(); }, {"CJ2502040001"},
       {"CJ2502040001", "CJ2502040001", "CJ2502200001"}, 3},
  };
  for (const YwycgCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetSession();
    TYwycgFilter f;
    f.from = kYwyFrom;
    f.to = kYwyTo;
    f.salesman = kYwycgAllStaff;
    c.set(f);
    TQuery q;
    RunYwycgDocs(q, f);
    EXPECT_EQ(YwyColumn(q, "djh"), c.docs);
    RunYwycgLedger(q, f);
    EXPECT_EQ(YwyColumn(q, "gl_djh"), c.ledger);
    RunYwycgGoods(q, f);
    EXPECT_EQ(q.rows().size(), c.goodsRows);
  }
}

TEST_F(YwyxsLogic, PurchaseDocumentFieldsTotalsAndLines) {
  TYwycgFilter f;
  f.from = kYwyFrom;
  f.to = kYwyTo;
  TQuery q;
  RunYwycgDocs(q, f);
  ASSERT_EQ(q.rows().size(), 2);
  EXPECT_EQ(YwyValue(q, 0, "zflx").toString(), "采购退货");
  EXPECT_EQ(YwyValue(q, 0, "u_name").toString(), "王五");
  EXPECT_EQ(YwyValue(q, 0, "ck_name").toString(), "配料仓库");
  EXPECT_EQ(YwyValue(q, 0, "dnote").toString(), "坏货");
  EXPECT_EQ(YwyValue(q, 1, "zflx").toString(), "采购进货");
  EXPECT_NEAR(YwyValue(q, 1, "sfje").toDouble(), 200, 1e-9);
  EXPECT_EQ(YwyValue(q, 1, "ghs_jm").toString(), "HTWJ");

  RunYwycgGoods(q, f);
  QStringList got;
  for (int i = 0; i < q.rows().size(); ++i)
    got << YwyValue(q, i, "g_sn").toString() + "/" + YwyValue(q, i, "u_name").toString() + "/" +
               QString::number(YwyValue(q, i, "sl").toDouble());
  // C/李四/16 comes from CJ2502200001, the receipt with the missing supplier: the totals keep it
  // although the document list does not. Returned pieces count as minus, hence 王五's -6.
  EXPECT_EQ(got, QStringList({"A/张三/40", "B/张三/10", "B/王五/-6", "C/李四/16"}));
  EXPECT_EQ(YwyValue(q, 0, "ghsname").toString(), "恒通五金");

  // The last pair is a sales number, which must give no lines: the lookup covers purchase
  // documents only.
  const std::vector<std::pair<QString, QStringList>> lines{
      {"CJ2502040001", {"A", "B"}}, {"CT2502280001", {"B"}}, {"XS2502030001", {}}};
  for (const auto& [number, goods] : lines) {
    RunYwycgDocLines(q, number);
    EXPECT_EQ(YwyColumn(q, "g_sn"), goods) << number.toStdString();
  }
  RunYwycgDocLines(q, "CT2502280001");
  EXPECT_NEAR(YwyValue(q, 0, "zje").toDouble(), -30, 1e-9);
  EXPECT_EQ(YwyValue(q, 0, "g_name").toString(), "平垫片 8mm");
}

}  // namespace
