// The sales document query: its views and filters over approved sales, exchanges and
// returns, its actions (cancel approval, whole-document return, collection check, print)
// and its daily chart.
#include "sales/salesfixture.h"

#include "document/docwidgets.h"
#include "ledger/salespost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "base/rights.h"
#include "platform/widgets.h"
#include "forms/formhost.h"
#include "print/printdoc.h"
#include "sales/saleschart.h"
#include "sales/xsdjcx.h"
#include "sales/xsdjcxlogic.h"
#include "sales/xsth.h"
#include "sales/spxs.h"
#include "sales/xsthsearch.h"
#include "shell/couriersform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Approved documents of January 2025 (and one pending, one of February), entered by amy
// unless said otherwise:
//   XS25011010001  01-10  甲公司 K1  主仓库 100001  G1 x2 at 10, due 20 paid 12 (8 open)
//   XS25013110001  01-31 23:59:30  乙公司 K2  二仓 200002  G2 x3 at 3, entered by bob, paid in full
//   XH25011510001  01-15  甲公司 exchange (its own header, and the sales copy its approval writes)
//   XT25012010001  01-20  甲公司  return of one G1, -10 due, -4 refunded (6 still to refund)
//   XS25011210001  01-12  pending
//   XS25020110001  02-01  approved, outside the month
class QueryDb : public SalesDb {
public:
  QueryDb() {
    addCustomer("K2", "乙公司");
    addWarehouse("200002", "二仓");
    openingStock("G2", "200002", "2025-01-01", 20, 2);
    ExecSql("update tzb_goods set gc_sn='0101' where g_sn='G1'");
    ExecSql("update tzb_goods set gc_sn='02' where g_sn='G2'");
    ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_key, gc_pid) values ('0101', '五金', 11, 0), ('02', '配件', 12, 0)");
    sale("XS25011010001", "2025-01-10", "K1", "100001", {{"G1", 2, 10, 1, 5}}, 20, 12);
    sale("XS25013110001", "2025-01-31", "K2", "200002", {{"G2", 3, 3, 1, 2}}, 9, 9, "bob");
    ExecSql("update tzb_lsxsd set ls_xsrq='2025-01-31 23:59:30' where gl_djh='XS25013110001'");
    ExecSql("update tzb_goodslist set gl_kdrq='2025-01-31 23:59:30' where gl_djh='XS25013110001'");
    sale("XH25011510001", "2025-01-15", "K1", "100001", {{"G2", 1, 3, 1, 2}}, 3, 3);
    ExecSql("insert into tzb_xshhd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, a_name, ls_status, ls_checker, "
            "ls_chkrq) select gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, a_name, 1, ls_checker, ls_chkrq "
            "from tzb_lsxsd where gl_djh='XH25011510001'");
    DocHead r{"XT25012010001", "2025-01-20", "K1"};
    r.due = -10;
    r.paid = -4;
    r.op = "amy";
    ApproveSalesReturn(saveSalesReturn(r, {{"G1", 1, 10, 1, 5}}), "amy");
    DocHead p{"XS25011210001", "2025-01-12", "K1"};
    p.op = "amy";
    saveSale(p, {{"G1", 1, 10, 1, 5}});
    sale("XS25020110001", "2025-02-01", "K1", "100001", {{"G1", 1, 10, 1, 5}}, 10, 10);
  }

  void sale(const QString& no, const QString& date, const QString& customer, const QString& wh,
            const QList<DocLine>& lines, double due, double paid, const QString& op = "amy") {
    DocHead h{no, date, customer, wh};
    h.due = due;
    h.paid = paid;
    h.op = op;
    ApproveSalesDoc(saveSale(h, lines), "amy");
  }

  static TSalesQueryFilter january() {
    TSalesQueryFilter f;
    f.from = QDate(2025, 1, 1);
    f.to = QDate(2025, 1, 31);
    return f;
  }
};

// The values of one column of a statement's rows, in order.
QStringList Column(const TQueryStatement& st, const QString& field) {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text(field);
  return out;
}

TEST(SalesQueryViews, DocumentListFollowsEveryFilter) {
  QueryDb db;
  struct Case {
    const char* name;
    std::function<void(TSalesQueryFilter&)> set;
    QStringList expected;  // newest first
  } cases[] = {
      {"all approved of the range, end day whole", [](TSalesQueryFilter&) {},
       {"XS25013110001", "XT25012010001", "XH25011510001", "XS25011010001"}},
      {"sales and exchanges", [](TSalesQueryFilter& f) { f.kind = "xs"; },
       {"XS25013110001", "XH25011510001", "XS25011010001"}},
      {"returns", [](TSalesQueryFilter& f) { f.kind = "xt"; }, {"XT25012010001"}},
      {"open balance only (a return owing a refund is not)", [](TSalesQueryFilter& f) { f.kind = "qk"; },
       {"XS25011010001"}},
      {"customer text", [](TSalesQueryFilter& f) { f.key = "乙公"; }, {"XS25013110001"}},
      {"warehouse", [](TSalesQueryFilter& f) { f.warehouse = "200002"; }, {"XS25013110001"}},
      {"operator", [](TSalesQueryFilter& f) { f.operatorName = "bob"; }, {"XS25013110001"}},
      {"oldest first", [](TSalesQueryFilter& f) { f.ascending = true; },
       {"XS25011010001", "XH25011510001", "XT25012010001", "XS25013110001"}},
      {"first day alone", [](TSalesQueryFilter& f) { f.to = f.from.addDays(9); }, {"XS25011010001"}},
  };
  for (const Case& c : cases) {
    TSalesQueryFilter f = QueryDb::january();
    c.set(f);
    EXPECT_EQ(Column(SalesDocListSql(f), "gl_djh").join(','), c.expected.join(',')) << c.name;
  }
  // The approval date basis: every document was approved today, none in January.
  // A sale settled in amounts that leave a binary remainder owes nothing.
  ExecSql("update tzb_lsxsd set ls_yfje=0.4, ls_sfje=0.1, ls_yhje=0.3 where gl_djh='XS25013110001'");
  TSalesQueryFilter owing = QueryDb::january();
  owing.kind = "qk";
  EXPECT_EQ(Column(SalesDocListSql(owing), "gl_djh").join(','), "XS25011010001");
  ExecSql("update tzb_lsxsd set ls_yfje=9, ls_sfje=9, ls_yhje=0 where gl_djh='XS25013110001'");
  TSalesQueryFilter f = QueryDb::january();
  f.byApproval = true;
  EXPECT_TRUE(Column(SalesDocListSql(f), "gl_djh").isEmpty());
  f.from = f.to = QDate::currentDate();
  EXPECT_EQ(Column(SalesDocListSql(f), "gl_djh").size(), 5);
  // Amounts and kinds as listed.
  TQuery q;
  const TQueryStatement st = SalesDocListSql(QueryDb::january());
  OpenQuery(q, st.sql, st.params);
  QMap<QString, QStringList> rows;
  for (; !q.eof(); q.next())
    rows[q.text("gl_djh")] = {q.text("gtype"), QString::number(q.num("wfje")), q.text("kh_name"), q.text("ck_name")};
  EXPECT_EQ(rows["XS25011010001"], QStringList({"商品销售", "8", "甲公司", "主仓库"}));
  EXPECT_EQ(rows["XH25011510001"].first(), "商品销售");
  EXPECT_EQ(rows["XT25012010001"], QStringList({"顾客退货", "-6", "甲公司", "主仓库"}));
}

// The daily mail's list: a till sale without a clerk and a document whose customer was removed
// are still listed (names empty), so the list adds up to the period's sales.
TEST(SalesQueryViews, DocumentListKeepsDocumentsWithoutClerkOrCustomer) {
  QueryDb db;
  ExecSql("update tzb_lsxsd set u_sn='' where gl_djh='XS25013110001'");
  ExecSql("delete from tzb_khxx where kh_sn='K2'");
  ExecSql("update tzb_xsthd set u_sn='999' where gl_djh='XT25012010001'");
  TQuery q;
  const TQueryStatement st = SalesDocListSql(QueryDb::january());
  OpenQuery(q, st.sql, st.params);
  QStringList numbers;
  double due = 0;
  for (; !q.eof(); q.next()) {
    numbers << q.text("gl_djh");
    due += q.num("yfje");
    if (q.text("gl_djh") == "XS25013110001") {
      EXPECT_EQ(q.text("kh_name"), "");
      EXPECT_EQ(q.text("u_name"), "");
    }
  }
  EXPECT_EQ(numbers.join(','), "XS25013110001,XT25012010001,XH25011510001,XS25011010001");
  EXPECT_DOUBLE_EQ(due, 20 + 9 + 3 - 10);
}

TEST(SalesQueryViews, GoodsViewsFollowKindWarehouseAndClass) {
  QueryDb db;
  auto summary = [](TSalesQueryFilter f) {
    QMap<QString, double> out;
    TQuery q;
    const TQueryStatement st = SalesGoodsSummarySql(f);
    OpenQuery(q, st.sql, st.params);
    for (; !q.eof(); q.next()) out[q.text("g_sn")] = q.num("sl");
    return out;
  };
  TSalesQueryFilter f = QueryDb::january();
  // G1: 2 sold, 1 returned (ledger rows keep their own signs); G2: 3 + 1 exchanged.
  const QMap<QString, double> all = summary(f);
  ASSERT_EQ(all.keys(), QStringList({"G1", "G2"}));
  f.kind = "xt";
  EXPECT_EQ(summary(f).keys(), QStringList({"G1"}));
  f.kind = "qk";
  EXPECT_TRUE(summary(f).isEmpty());
  f.kind.clear();
  f.goodsClass = "01";
  EXPECT_EQ(summary(f).keys(), QStringList({"G1"}));
  const QStringList classGoods = Column(SalesDetailSql(f), "g_sn");
  EXPECT_EQ(QSet<QString>(classGoods.begin(), classGoods.end()), QSet<QString>({"G1"}));
  f.goodsClass.clear();
  f.warehouse = "200002";
  EXPECT_EQ(Column(SalesDetailSql(f), "gl_djh").join(','), "XS25013110001");
  EXPECT_EQ(Column(SalesGoodsRowsSql(QueryDb::january(), "G2"), "gl_djh").join(','), "XS25013110001,XH25011510001");
  EXPECT_EQ(Column(SalesDocLinesSql("XS25011010001"), "g_sn").join(','), "G1");
}

// The summary adds up each goods item's rows of the period once, whatever the goods table
// holds: a row without a known customer stays out as in the detail, a goods code entered
// twice is not added twice, and the customer text, approval date and kind narrow the sums.
TEST(SalesQueryViews, GoodsSummaryAddsEachRowOfThePeriodOnce) {
  QueryDb db;
  auto summary = [](TSalesQueryFilter f) {
    QStringList out;
    TQuery q;
    const TQueryStatement st = SalesGoodsSummarySql(f);
    OpenQuery(q, st.sql, st.params);
    for (; !q.eof(); q.next())
      out << q.text("g_sn") + ":" + QString::number(q.num("sl")) + "/" + QString::number(q.num("zje")) + "/" +
                 q.text("g_name");
    return out.join(' ');
  };
  // A ledger row of a customer no longer on file, a purchase row and a sale of February.
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ghs_sn, ck_sn, gl_sl, gl_zje) "
          "values ('xs', 'XS25011110009', '2025-01-11', 'G1', 'GONE', '100001', 5, 50), "
          "('jh', 'JH25011110009', '2025-01-11', 'G1', 'K1', '100001', 7, 70)");
  const QString detail = Column(SalesDetailSql(QueryDb::january()), "gl_djh").join(',');
  EXPECT_FALSE(detail.contains("XS25011110009"));
  TSalesQueryFilter f = QueryDb::january();
  const QString all = summary(f);
  EXPECT_EQ(all, "G1:1/10/螺丝 G2:4/12/螺母");
  // The same goods code on a second goods row (an older database, which has no unique code
  // index): both rows show the sums, added once.
  ExecSql("drop index ux_goods_gsn");
  ExecSql("insert into tzb_goods (g_sn, g_name, gc_sn) values ('G2', '螺母二', '02')");
  EXPECT_EQ(summary(f), "G1:1/10/螺丝 G2:4/12/螺母 G2:4/12/螺母二");
  f.key = "乙公";
  EXPECT_EQ(summary(f), "G2:3/9/螺母 G2:3/9/螺母二");
  f.key.clear();
  f.kind = "xs";
  EXPECT_EQ(summary(f), "G1:2/20/螺丝 G2:4/12/螺母 G2:4/12/螺母二");
  f.kind.clear();
  f.byApproval = true;
  EXPECT_EQ(summary(f), "");
  f.from = f.to = QDate::currentDate();
  EXPECT_TRUE(summary(f).startsWith("G1:2/20/螺丝 "));  // the February sale was approved today too
}

TEST(SalesQueryViews, DailyChartFiguresOfASeededWeek) {
  QueryDb db;
  TSalesQueryFilter f;
  f.from = QDate(2025, 1, 9);
  f.to = QDate(2025, 1, 15);
  f.kind = "xt";  // the kind filter does not narrow the chart
  const QList<TSalesDay> days = SalesChartDays(f);
  ASSERT_EQ(days.size(), 2);
  EXPECT_EQ(days[0].day, "2025-01-10");
  EXPECT_EQ(days[0].qty, 2);
  EXPECT_EQ(days[0].amount, 20);
  EXPECT_EQ(days[1].day, "2025-01-15");
  EXPECT_EQ(days[1].qty, 1);
  // Per goods: approved sales only (the pending one of the 12th is left out), and a sale
  // stamped late on the last day counts.
  ExecSql("update tzb_goods set g_jj=2 where g_sn='G2'");
  const QList<TSalesDay> g2 = SalesGoodsChartDays(QDate(2025, 1, 1), QDate(2025, 1, 31), "G2");
  ASSERT_EQ(g2.size(), 2);
  EXPECT_EQ(g2[0].day, "2025-01-15");  // the exchange's sales copy
  EXPECT_EQ(g2[1].day, "2025-01-31");
  EXPECT_EQ(g2[1].qty, 3);
  EXPECT_EQ(g2[1].profit, 3);  // 9 taken less 3 at the preset purchase price 2
  EXPECT_TRUE(SalesGoodsChartDays(QDate(2025, 1, 12), QDate(2025, 1, 12), "G1").isEmpty());
  // The chart draws the content chosen.
  TSalesChart chart;
  chart.setDays(days, TSalesChart::Amount, true, "销售总金额");
  EXPECT_EQ(chart.values(), QList<double>({20, 3}));
  chart.setDays(days, TSalesChart::Quantity, false, "销售总数量");
  EXPECT_EQ(chart.values(), QList<double>({2, 1}));
}

TEST(SalesQueryActions, CollectionIsOfferedOnlyWhileMoneyIsOpen) {
  const struct {
    const char* no;
    double due, paid, discount, collected;
    bool needed;
  } cases[] = {
      {"XS1", 100, 60, 40, 0, false},  {"XS1", 100, 60, 0, 0, true},     {"XS1", 100, 60, 0, 40, false},
      {"XT1", -100, -100, 0, 0, false}, {"XT1", -100, -40, 0, 0, true}, {"XH1", 100, 0, 0, 0, false},
      {"XS1", 0.8, 0.1, 0.7, 0, false},  // settled to the cent, whatever the binary remainder
      {"XT1", -0.8, -0.7, 0, -0.1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SalesDocNeedsCollection(c.no, c.due, c.paid, c.discount, c.collected), c.needed)
        << c.no << " " << c.due << " " << c.paid;
}

TEST(SalesQueryActions, WholeReturnCopiesTheLinesOnceAndRefusesOtherKinds) {
  QueryDb db;
  EXPECT_EQ(WholeReturnRefusal("XT25012010001"), "单据XT25012010001不能退货，只有“XS”开头的单据才能退货！");
  EXPECT_EQ(WholeReturnRefusal("XH25011510001"), "单据XH25011510001不能退货，只有“XS”开头的单据才能退货！");
  EXPECT_EQ(WholeReturnRefusal("XS25011010001"), "");
  EXPECT_EQ(CopySaleLinesToReturn("XS25011010001", "XT25011710009"), 1);
  EXPECT_EQ(CopySaleLinesToReturn("XS25011010001", "XT25011710009"), 1);
  EXPECT_EQ(Text("select count(*) || '|' || th_sl || '|' || th_zje || '|' || gl_djh2 || '|' || a_name from tzb_xsthsp "
                 "where gl_djh='XT25011710009'"),
            "1|2|20|XS25011010001|amy");
  ExecSql("update tzb_lsxsd set ls_th=1 where gl_djh='XS25011010001'");
  EXPECT_EQ(WholeReturnRefusal("XS25011010001"), "该单据已经进行过整单退货，不能重复退货！");
  TWholeReturnSource src;
  ASSERT_TRUE(ReadWholeReturnSource("XS25011010001", src));
  EXPECT_EQ(src.customerName, "甲公司");
  EXPECT_EQ(src.due, 20);
}

class QueryWindow : public ::testing::Test {
protected:
  QueryDb db;
  void SetUp() override {
    Session().CanSeeSalePrice = Session().CanSeeCostPrice = true;
    Session().SalesTemplate = "spxs.fr3";
    Session().SalesReturnTemplate = "xsth.fr3";
  }
  // The window on January.
  void january(TF_Xsdjcx& w) {
    w.tab->setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
    w.btnSearch2Click();
  }
};

TEST_F(QueryWindow, CancelAllCountsAndLeavesARefusedDocumentApproved) {
  // An operator whose role may cancel, but not documents approved by someone without that right.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('200001', '销售', '111111111111111111111111111111')");
  ExecSql("update tzb_lsxsd set ls_checker='carl' where gl_djh='XS25013110001'");
  Session().CurRoleSn = "200001";
  TF_Xsdjcx w;
  w.FormActivate();
  january(w);
  ASSERT_EQ(w.tab->gridDocuments->rowCount(), 4);
  DialogScript d;
  d.answer(MsgResult::Yes);
  w.btn_UnChkAllClick();
  EXPECT_TRUE(d.texts().join("\n").contains("不允许其他人取消审核")) << d.texts().join("\n").toStdString();
  EXPECT_EQ(d.lastText(),
            "取消审核完成，共 4 个单据，\r\n\r\n取消审核 3 个单据，\r\n\r\n如果有未取消审核的单据，\r\n\r\n请单独取消审核！");
  EXPECT_EQ(Text("select ls_status from tzb_lsxsd where gl_djh='XS25013110001'"), "1");
  EXPECT_EQ(Text("select ls_status from tzb_lsxsd where gl_djh='XS25011010001'"), "0");
  EXPECT_EQ(Text("select th_status from tzb_xsthd where gl_djh='XT25012010001'"), "0");
  EXPECT_EQ(Session().CallerModule, "");
  EXPECT_EQ(w.tab->gridDocuments->rowCount(), 1);  // the list read again
}

TEST_F(QueryWindow, CancelOneOnlyInTheDocumentList) {
  TF_Xsdjcx w;
  w.FormActivate();
  january(w);
  w.tab->views->setCurrentIndex(2);
  DialogScript d;
  w.btn_UnChkClick();
  EXPECT_EQ(d.lastText(), "取消审核操作只能在“单据表”进行。");
  w.tab->views->setCurrentIndex(0);
  ASSERT_EQ(w.tab->selectedNumber(), "XS25013110001");
  d.answer(MsgResult::Yes);
  w.btn_UnChkClick();
  EXPECT_EQ(Text("select ls_status from tzb_lsxsd where gl_djh='XS25013110001'"), "0");
  EXPECT_EQ(w.tab->gridDocuments->rowCount(), 3);
}

TEST_F(QueryWindow, AdvancedFilterNarrowsTheListAndEscAppliesNothing) {
  TF_Xsdjcx w;
  w.FormActivate();
  SetModalRunner([](QDialog* dlg) {
    auto* s = dynamic_cast<TF_Xsth_Search*>(dlg);
    if (!s) return int(QDialog::Rejected);
    s->FormActivate();
    s->tdate1->setDate(QDate(2025, 1, 1));
    s->tdate2->setDate(QDate(2025, 1, 31));
    s->comCk->setCurrentIndex(s->comCk->findText("二仓"));
    s->btnOKClick();
    return int(QDialog::Accepted);
  });
  w.btn_ChaZhaoClick();
  SetModalRunner({});
  EXPECT_EQ(w.filter().warehouse, "200002");
  ASSERT_EQ(w.tab->gridDocuments->rowCount(), 1);
  EXPECT_EQ(w.tab->gridDocuments->value(0, "gl_djh").toString(), "XS25013110001");
  EXPECT_EQ(Session().CallerModule, "");
  SetModalRunner([](QDialog*) { return int(QDialog::Rejected); });
  w.btn_ChaZhaoClick();
  SetModalRunner({});
  EXPECT_EQ(w.filter().warehouse, "200002");
  // The customer picked from the dialog's list becomes the search text.
  db.prepareWindow();
  ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K2'");
  TF_Xsth_Search dlg;
  dlg.FormActivate();
  SetModalRunner([](QDialog* d) {
    auto* pick = dynamic_cast<TF_Xsth_Search_KhSele*>(d);
    if (!pick) return int(QDialog::Rejected);
    pick->tkey->setText("乙");
    pick->filter("乙");
    if (pick->cxGridKh->shownRows().size() != 1) return int(QDialog::Rejected);
    pick->cxGridKh->setCurrentRow(pick->cxGridKh->shownRows().front());
    pick->btnKhOKClick();
    return int(QDialog::Accepted);
  });
  dlg.btnGhsClick();
  SetModalRunner({});
  EXPECT_EQ(dlg.tkh->text(), "乙公司");
}

QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The templates come with the program, in its folder "report": installed for one test and
// taken away after it, so that the other tests find the folder as they left it.
class InstalledTemplates {
public:
  InstalledTemplates() {
    folder = QDir(ReportTemplatePath("spxs")).absolutePath().section('/', 0, -2);
    QDir().mkpath(folder);
    const QDir src(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report"));
    for (const QString& f : src.entryList({"*.qrt"}, QDir::Files))
      if (QFile::copy(src.filePath(f), folder + '/' + f)) copied_ << folder + '/' + f;
  }
  ~InstalledTemplates() {
    for (const QString& f : copied_) QFile::remove(f);
  }
  QString folder;

private:
  QStringList copied_;
};

QString ArtifactPath(const QString& name) {
  const QString out = QCoreApplication::applicationDirPath() + "/../artifacts";
  QDir().mkpath(out);
  QFile::remove(out + '/' + name);
  return out + '/' + name;
}

TEST_F(QueryWindow, ViewedSalePrintsNumberCustomerLinesAndAmountInCapitals) {
  InstalledTemplates templates;
  const QString target = templates.folder;
  const QString pdf = ArtifactPath("print_sales_query_xs.pdf");
  QFile::remove(pdf);
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  TF_Xsdjcx w;
  w.FormActivate();
  january(w);
  w.tab->gridDocuments->setCurrentRow(3);
  ASSERT_EQ(w.tab->selectedNumber(), "XS25011010001");
  {
    DialogScript none;
    w.btn_ChaKanClick();
    EXPECT_EQ(none.lastText(), "");
  }
  SetReportViewer({});
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("XS25011010001")) << text.toStdString();
  EXPECT_TRUE(text.contains("甲公司")) << text.toStdString();
  EXPECT_TRUE(text.contains("螺丝")) << text.toStdString();
  EXPECT_TRUE(text.contains("贰拾元整")) << text.toStdString();
  // Without the sale price right the layout without prices is printed.
  Session().CanSeeSalePrice = false;
  const QString bare = ArtifactPath("print_sales_query_xs_noprice.pdf");
  SetReportViewer([&](TReport& r) { r.exportPdf(bare); });
  w.btn_ChaKanClick();
  SetReportViewer({});
  const QString bareText = PdfText(bare);
  EXPECT_TRUE(bareText.contains("螺丝")) << bareText.toStdString();
  EXPECT_FALSE(bareText.contains("贰拾元整")) << bareText.toStdString();
  EXPECT_FALSE(bareText.contains("20.00")) << bareText.toStdString();
  Session().CanSeeSalePrice = true;
  // A missing template is reported and nothing is shown in its place.
  QFile::remove(target + "/xsth.qrt");
  bool shown = false;
  SetReportViewer([&](TReport&) { shown = true; });
  DialogScript d;
  w.tab->gridDocuments->setCurrentRow(1);
  ASSERT_EQ(w.tab->selectedNumber(), "XT25012010001");
  w.btn_ChaKanClick();
  SetReportViewer({});
  EXPECT_FALSE(shown);
  EXPECT_FALSE(d.lastText().isEmpty());
}

TEST_F(QueryWindow, PendingListPrintsTheListedDocuments) {
  InstalledTemplates templates;
  db.prepareWindow();
  const QString pdf = ArtifactPath("print_sales_pending_list.pdf");
  TF_Spxs f;
  f.show();
  const QString no = SaveScanned(f, {"6901", "6902"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);  // with the fixture's pending sale
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  f.btn_PrinClick();
  SetReportViewer({});
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("待审核销售单")) << text.toStdString();
  EXPECT_TRUE(text.contains(no)) << text.toStdString();
  EXPECT_TRUE(text.contains("XS25011210001")) << text.toStdString();
  EXPECT_TRUE(text.contains("甲公司")) << text.toStdString();
}

// Selects the sale on the documents list of the query on January.
void SelectSale(TF_Xsdjcx& w, const QString& no) {
  w.tab->setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
  w.btnSearch2Click();
  const TDataGrid* g = w.tab->gridDocuments;
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->value(r, "gl_djh").toString() == no) w.tab->gridDocuments->setCurrentRow(r);
  ASSERT_EQ(w.tab->selectedNumber(), no);
}

// "整单退货" from the query opens the return window with the sale's lines and customer, and
// the save stores them as the return of that sale; nothing is left behind as a draft.
TEST_F(QueryWindow, WholeReturnFromTheQueryShowsTheSaleAndSavesItsReturn) {
  db.prepareWindow();
  RegisterSalesForms();
  Session().ApproveOnSave = "0";
  TF_Xsdjcx w;
  w.FormActivate();
  SelectSale(w, "XS25011010001");
  QString customer, number;
  int lines = -1;
  bool saved = false;
  DialogScript d;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* f = dynamic_cast<TF_Xsth*>(dlg);
      if (!f) return 0;
      f->show();
      customer = f->tkh->text();
      lines = f->cxGridView->rowCount();
      number = f->shownNumber();
      d.answer(MsgResult::Yes);
      saved = f->btnOKClick();
      return 0;
    });
    w.btn_ZdthClick();
  }
  EXPECT_EQ(customer, "甲公司");
  EXPECT_EQ(lines, 1);
  ASSERT_TRUE(saved) << d.texts().join("|").toStdString();
  EXPECT_EQ(Text("select kh_sn from tzb_xsthd where gl_djh=?", {number}), "K1");
  EXPECT_EQ(Text("select ls_th||'|'||ls_fdmc from tzb_lsxsd where gl_djh='XS25011010001'"), "1|" + number);
  EXPECT_EQ(Text("select count(*) from tzb_xsthsp where gl_djh2='XS25011010001'"), "1");
  EXPECT_EQ(Text("select count(*) from tzb_xsthsp where gl_djh not in (select gl_djh from tzb_xsthd)"), "0");
  EXPECT_TRUE(Session().PickedSalesDocNo.isEmpty());
  // From the main window without the return form in the build nothing is copied.
  UnregisterForm("TF_Xsth");
  TF_Xsdjcx main;
  main.FormActivate();
  SelectSale(main, "XS25013110001");
  main.btn_ZdthClick();
  EXPECT_EQ(d.lastText(), "该功能尚未包含在本版本中。");
  EXPECT_EQ(Text("select count(*) from tzb_xsthsp where gl_djh2='XS25013110001'"), "0");
}

// "整单退货(F7)" of the return window fills its draft from the sale chosen in the query; closing
// the window with "No" drops the copy and forgets the sale, so no later return marks it.
TEST_F(QueryWindow, WholeReturnKeyFillsTheReturnWindowAndClosingForgetsTheSale) {
  db.prepareWindow();
  RegisterSalesForms();
  TF_Xsth f;
  f.show();
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* q = dynamic_cast<TF_Xsdjcx*>(dlg);
      if (!q) return 0;
      q->FormActivate();
      SelectSale(*q, "XS25011010001");
      q->btn_ZdthClick();
      return q->result();
    });
    f.btnAllClick();
  }
  const QString number = f.shownNumber();
  EXPECT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(f.tkh->text(), "甲公司");
  EXPECT_EQ(Session().PickedSalesDocNo, "XS25011010001");
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_xsthsp where gl_djh=? and gl_djh2='XS25011010001'", {number}), "G1");
  DialogScript d;
  d.answer(MsgResult::No);
  f.reject();
  EXPECT_EQ(d.lastText(), "当前单据还未保存，是否保存？");
  EXPECT_TRUE(Session().PickedSalesDocNo.isEmpty());
  EXPECT_EQ(Text("select count(*) from tzb_xsthsp where gl_djh2='XS25011010001'"), "0");
  EXPECT_EQ(WholeReturnRefusal("XS25011010001"), "");
}

TEST_F(QueryWindow, RightsAndSwitchesDecideButtonsAndColumns) {
  auto shown = [](const TDataGrid* g, const char* field) { return g->columnByField(field)->visible(); };
  {
    TF_Xsdjcx w;
    w.FormActivate();
    EXPECT_TRUE(w.btn_UnChkAll->isEnabled());
    EXPECT_TRUE(w.btn_Prin->isEnabled());
    EXPECT_FALSE(w.btnKdd->isVisibleTo(&w));
    EXPECT_FALSE(shown(w.tab->gridDocuments, "ls_yf"));
    EXPECT_TRUE(shown(w.tab->gridDocuments, "ls_lr"));
  }
  // Cancelling sales only, no cost price right, couriers on.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('200001', '销售', '0000000000100000000000000000')");
  Session().CurRoleSn = "200001";
  Session().CanSeeCostPrice = false;
  Session().CourierPrintEnabled = "1";
  TF_Xsdjcx w;
  w.FormActivate();
  EXPECT_TRUE(w.btn_UnChk->isEnabled());
  EXPECT_FALSE(w.btn_UnChkAll->isEnabled());
  EXPECT_FALSE(w.btn_Zdth->isEnabled());
  EXPECT_FALSE(w.btn_Prin->isEnabled());
  EXPECT_TRUE(w.btnKdd->isVisibleTo(&w));
  EXPECT_TRUE(shown(w.tab->gridDocuments, "ls_yf"));
  EXPECT_FALSE(shown(w.tab->gridDocuments, "ls_lr"));
  EXPECT_TRUE(shown(w.tab->gridDocuments, "yfje"));
  EXPECT_FALSE(shown(w.tab->gridDetails, "gl_zcb"));
  // A whole-document return without the return right does nothing.
  january(w);
  DialogScript d;
  w.btn_ZdthClick();
  EXPECT_TRUE(d.shown().empty());
}

TEST_F(QueryWindow, CollectionAndCourierGoThroughTheirDialogs) {
  Session().DocCollectionEnabled = "1";
  TF_Xsdjcx w;
  w.FormActivate();
  january(w);
  ASSERT_TRUE(w.btn_Fukuan->isVisibleTo(&w));
  DialogScript d;
  w.tab->gridDocuments->setCurrentRow(0);  // XS25013110001, paid in full
  w.btn_FukuanClick();
  EXPECT_EQ(d.lastText(), "该单据不需要收款！");
  // A sale with money open goes to the collection dialog with its number.
  QString handed;
  RegisterForm("TF_Yskgl_Sk", [&](QWidget*) -> QDialog* {
    handed = Session().PassedDocNo;
    Session().AuxDialogMode = "add";  // a collection was saved
    return nullptr;
  });
  w.tab->gridDocuments->setCurrentRow(3);
  w.btn_FukuanClick();
  UnregisterForm("TF_Yskgl_Sk");
  EXPECT_EQ(handed, "XS25011010001");
  EXPECT_EQ(Session().AuxDialogMode, "");
  EXPECT_EQ(Session().PassedDocNo, "");
  // The courier slip: the number of the selected row, the mode cleared afterwards.
  w.tab->gridDocuments->setCurrentRow(3);  // the list was read again after the collection
  QString mode, number;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      if (dynamic_cast<TF_Kdddy_Sele*>(dlg)) {
        mode = Session().EditMode;
        number = Session().DialogArgument;
      }
      return 0;
    });
    w.btnKddClick();
  }
  EXPECT_EQ(mode, "kdddy_add");
  EXPECT_EQ(number, "XS25011010001");
  EXPECT_EQ(Session().EditMode, "");
}

// The waybill of a sale is written under the right the query was opened under: the main
// window's (xsgl 4), or the customer return window's (xsgl 2, 8 or 12) when that window opened
// the query to pick a whole-document return, which it still does after the waybill.
TEST_F(QueryWindow, TheWaybillAsksTheRightTheQueryWasOpenedUnder) {
  QString xsgl(64, u'0');
  xsgl[1] = u'1';  // only the customer return's entry right
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('200003', '退货员', ?)", {xsgl});
  Session().CurRoleSn = "200003";
  Session().CourierPrintEnabled = "1";
  const auto waybill = [&](const QString& openedBy) {
    Session().EditMode = openedBy;
    TF_Xsdjcx w;
    w.FormActivate();
    january(w);
    w.tab->gridDocuments->setCurrentRow(3);
    QString said;
    ScopedModalRunner run([&](QDialog* dlg) {
      if (auto* d = dynamic_cast<TF_Kdddy_Sele*>(dlg)) {
        d->comKdgs->setCurrentIndex(0);
        for (const char* f : {"kd_jjr", "kd_address", "kd_tele", "kd_sjr", "kd_address2", "kd_tele2"}) d->edits[f]->setText("王五");
        DialogScript script;
        d->btnSaveClick();
        said = script.lastText();
      }
      return 0;
    });
    w.btnKddClick();
    EXPECT_EQ(Session().EditMode, openedBy);
    Session().EditMode.clear();
    return said;
  };
  EXPECT_EQ(waybill(""), MenuRefusalText("销售退货查询！"));
  EXPECT_EQ(Text("select count(*) from tzb_kdd"), "0");
  EXPECT_EQ(waybill("xsth"), "");
  EXPECT_EQ(Text("select count(*) from tzb_kdd"), "1");
}

TEST_F(QueryWindow, RendersWithDataToAPicture) {
  TF_Xsdjcx w;
  w.show();
  january(w);
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(w.grab().save(dir + "/xsdjcx.png"));
  w.tab->views->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(dir + "/xsdjcx_summary.png"));
  w.tab->views->setCurrentIndex(3);
  w.comNr->setCurrentIndex(0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(dir + "/xsdjcx_chart.png"));
  EXPECT_EQ(w.chart->labels().size(), 4);
  TF_Xsth_Search s;
  s.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(s.grab().save(dir + "/xsth_search.png"));
  EXPECT_EQ(s.comCk->itemText(0), "所有仓库");
}

}  // namespace
