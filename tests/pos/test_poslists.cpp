// The till's lists: the sale list a return is taken from and the return window's goods
// filter, the history of shift handovers with their receipts, and the cashier detail.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "pos/poshb.h"
#include "pos/poshbhistory.h"
#include "pos/poshbpage.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"
#include "pos/possyy.h"
#include "pos/possyymx.h"
#include "pos/posth.h"
#include "pos/posthimport.h"
#include "pos/posthlist.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Templates come from the report folder beside the test program and go into the report folder of
// the test's own database directory. QFile::copy does not overwrite, so naming a template twice in
// one test fails. The assertion leaves this helper alone on failure; the calling SetUp carries on.
void CopyTemplates(const TestDb& db, std::initializer_list<const char*> names) {
  // QFile::copy creates no directories, so the target folder has to exist first.
  QDir().mkpath(db.dir().file(QStringLiteral("report")));
  for (const char* t : names)
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QString::fromLatin1(t),
                            db.dir().file(QStringLiteral("report/") + QString::fromLatin1(t))))
        << t;
}

// Pictures go beside the test program, not into the database directory. A screenshots folder that
// already exists is fine, since mkpath succeeds on it.
QString Shot(const QString& name) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath(QStringLiteral("screenshots"));
  return dir.filePath(QStringLiteral("screenshots/") + name);
}

// Reads one field through shownRows(), so the result follows the order on screen and leaves out
// rows a filter hides. Tests of sorting and of filtering both depend on this.
QStringList Column(const TDataGrid* g, const char* field) {
  QStringList out;
  for (int r : g->shownRows()) out << g->value(r, QString::fromLatin1(field)).toString();
  return out;
}

// Writes a bare sale header with no goods lines. The cashier (amy) and the amounts (10, all in
// cash) are the same for each, so tests can tell the sales apart by number, time, clerk,
// warehouse, member and note alone.
void Header(const char* number, const QString& when, const char* clerk, const char* warehouse, const char* member,
            const char* note = "") {
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, u_sn, ck_sn, hy_sn, a_name, pos_yfje, pos_sfje, pos_xj,"
                         " pos_note) values (?,?,?,?,?,'amy',10,10,10,?)"),
          {QString::fromLatin1(number), when, QString::fromLatin1(clerk), QString::fromLatin1(warehouse),
           QString::fromLatin1(member), QString::fromLatin1(note)});
}
}  // namespace

class PosSaleListTest : public ::testing::Test {
protected:
  PosDb db;
  void SetUp() override {
    db.addWarehouse(QStringLiteral("W2"), QStringLiteral("二号仓"));
    // Puts operator 100009 on W2's operator list. XS002 is the one sale from W2, so it is all that
    // the bound operator's case may find.
    ExecSql(QStringLiteral("update tzb_ckxx set ck_asn='100009,' where ck_sn='W2'"));
    ExecSql(QStringLiteral("insert into tzb_hyxx (hy_sn, hy_bh, hy_name) values ('H1', 'VIP88', '李四')"));
    Header("XS001", Today() + QStringLiteral(" 09:00:00"), "100001", "100001", "");
    Header("XS002", Today() + QStringLiteral(" 10:00:00"), "100001", "W2", "H1");
    Header("XS003", Today() + QStringLiteral(" 11:00:00"), "U9", "100001", "");           // unknown handler
    Header("XS004", QStringLiteral("2001-05-01 09:00:00"), "100001", "100001", "");      // outside the range
    // This date has no time of day, which makes it the earliest of today's sales. It is still
    // expected second, after XS006, which shows that the list is ordered by number and not by
    // time.
    Header("XS005", Today(), "100001", "100001", "", "gd");                              // suspended: listed
    // An upper bound that stopped at 23:59:00 would lose this sale.
    Header("XS006", Today() + QStringLiteral(" 23:59:30"), "100001", "100001", "");     // in the day's last minute
  }
  // Runs the list query with today as both first and last day and returns the sale numbers in
  // query order, so the cases check selection and sorting together.
  static QStringList listed(const QString& key) {
    TQuery q;
    OpenPosSaleList(q, Today(), Today(), key);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text(QStringLiteral("gl_djh"));
    return out;
  }
};

// XS003 and XS004 are missing from each expected list: the first has a clerk without an operator
// record, the second lies outside the dates. The "S00_" case would match them all if the
// underscore reached the database as a single-character wildcard.
TEST_F(PosSaleListTest, RangeKeyAndWarehouses) {
  struct Case {
    const char* key;
    const char* bind;
    const char* role;
    QStringList expected;
  } cases[] = {
      {"", "0", "100002", {"XS006", "XS005", "XS002", "XS001"}},
      {" 李四 ", "0", "100002", {"XS002"}},   // member name
      {"VIP8", "0", "100002", {"XS002"}},     // card number
      {"H1", "0", "100002", {"XS002"}},       // member key
      {"S00_", "0", "100002", {}},            // typed text is no pattern
      {"", "1", "100002", {"XS002"}},         // bound operator: his warehouses only
      {"", "1", "100001", {"XS006", "XS005", "XS002", "XS001"}},  // the administrators are not bound
  };
  // Binding, role and operator are read from the session and not passed to the query, so they must
  // be set before each call.
  for (const Case& c : cases) {
    Session().BindOperatorToWarehouse = QString::fromLatin1(c.bind);
    Session().CurRoleSn = QString::fromLatin1(c.role);
    Session().CurOperatorSn = QStringLiteral("100009");
    EXPECT_EQ(listed(QString::fromUtf8(c.key)), c.expected) << c.key << " " << c.bind << " " << c.role;
  }
  // Later tests should not inherit the binding or the restricted role of the cases above.
  Session().BindOperatorToWarehouse.clear();
  Session().CurRoleSn = QStringLiteral("100001");
}

// A blank filter hides nothing, case is ignored ("lsd" finds LSD) and part of a field is enough
// ("M6" finds M6×20). 螺母 shares just its first character with 螺丝钉, so the whole text has to occur.
TEST(PosReturnFilter, MatchesCodeNameShortCodeOrSpecification) {
  struct Case {
    const char* filter;
    bool shown;
  } cases[] = {{"", true}, {"  ", true}, {"lsd", true}, {"螺丝", true}, {"g1", true}, {"M6", true}, {"螺母", false}};
  for (const Case& c : cases)
    EXPECT_EQ(PosReturnLineMatches(QString::fromUtf8(c.filter), QStringLiteral("LSD"), QStringLiteral("螺丝钉"),
                                   QStringLiteral("G1"), QStringLiteral("M6×20")),
              c.shown)
        << c.filter;
}

// A till sale of 3 × G1 and 1 × G2 of which a first return took 2 × G1 back.
class PosReturnListTest : public ::testing::Test {
protected:
  PosDb db;
  QString sale, firstReturn;
  void SetUp() override {
    RegisterPosListForms();
    QString n = NewPosSaleNumber();
    // add returns the number the line really went under, which can differ from the one passed in,
    // so each call continues with the result of the last. Three at 10 and one at 3 make the 33
    // paid below.
    for (const char* code : {"6901", "6901", "6901", "6902"}) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment pay;
    pay.cash = 33;
    sale = PosCheckout(PosDb::sale(n, 33, pay));
    firstReturn = InitPosReturn();
    // The lookup stages the sale's lines under the return number and may replace firstReturn if
    // that number is taken. The statements below must therefore use the variable after this call.
    const TPosReturnSale s = PosLookUpSale(firstReturn, sale);
    const int g1 = int(QueryNumber(QStringLiteral("select id from tzb_xsthsp where gl_djh=? and g_sn='G1'"), {firstReturn}));
    // An empty text means the quantity was accepted; otherwise it would hold the refusal.
    ASSERT_EQ(SetPosReturnQty(firstReturn, g1, 2), QString());
    // Without its G2 line the return covers 2 × G1 alone, which is the refund of 20, and G2 stays
    // fully returnable.
    ExecSql(QStringLiteral("delete from tzb_xsthsp where gl_djh=? and g_sn='G2'"), {firstReturn});
    TPosRefund refund;
    refund.cash = 20;
    ConsentedPosReturn(firstReturn, s, 20, refund);
  }
};

TEST_F(PosReturnListTest, SalePickedFromTheListOffersWhatIsLeft) {
  Session().CanSeeSalePrice = true;
  DialogScript script;
  TF_Posxs_Th w;
  w.init();
  bool listShown = false;
  // The runner takes the place of the modal loop: it works the list while the F8 call is still
  // waiting, and what it returns is the dialog's result. Other dialogs get 0, which is a
  // rejection.
  ScopedModalRunner runner([&](QDialog* d) {
    auto* list = dynamic_cast<TF_Posxs_ThImport*>(d);
    if (!list) return 0;
    listShown = true;
    list->FormShow();
    // The sale and the first return, highest number first.
    EXPECT_EQ(Column(list->cxGrid1, "gl_djh"), (QStringList{firstReturn, sale}));
    // Row 1 is the original sale, below the return. Selecting it fills the number field and the
    // goods grid.
    list->cxGrid1->setCurrentRow(1);
    EXPECT_EQ(list->ghsname->text(), sale);
    EXPECT_EQ(Column(list->cxGrid2, "g_sn"), (QStringList{"G1", "G2"}));
    EXPECT_EQ(list->cxGrid2->footerText(QStringLiteral("pos_zje")).remove(QLatin1Char(',')).toDouble(), 33);
    list->resize(1000, 700);
    list->grab().save(Shot(QStringLiteral("till_return_list.png")));
    list->FormKeyDown(Qt::Key_F5);
    return list->result();
  });
  w.FormKeyDown(Qt::Key_F8);
  // If the list had not opened, the checks inside the runner would have been skipped silently.
  ASSERT_TRUE(listShown);
  EXPECT_EQ(w.txsdh->text(), sale);
  // One G1 is left of the three, and the G2 nobody returned yet.
  ASSERT_EQ(Column(w.cxGrid1, "g_sn"), (QStringList{"G1", "G2"}));
  EXPECT_EQ(Column(w.cxGrid1, "th_sl"), (QStringList{"1", "1"}));

  // The goods filter narrows the lines; the shown line is the one deleted.
  w.FormKeyDown(Qt::Key_F2);
  w.tspbh->setText(QStringLiteral("螺母"));
  // G2 is now the first shown row but the second of the underlying rows. A deletion that mixed up
  // the two positions would remove G1, which the check after clearing the filter would reveal.
  EXPECT_EQ(Column(w.cxGrid1, "g_sn"), QStringList{"G2"});
  w.grab().save(Shot(QStringLiteral("till_return_filtered.png")));
  // Answers are queued ahead of the key that raises the question, because the key call does not
  // return until the question is answered.
  script.answer(MsgResult::Yes);  // 您确定要删除该商品信息吗！
  w.FormKeyDown(Qt::Key_F3);
  w.tspbh->clear();
  EXPECT_EQ(Column(w.cxGrid1, "g_sn"), QStringList{"G1"});
  // Raising the one G1 left is refused as the returns refuse it.
  w.cxGrid1->setCurrentRow(0);
  w.FormKeyDown(Qt::Key_F4);
  // Three were sold and two came back, so 1 is the most this line can take.
  w.txsl->setText(QStringLiteral("2"));
  w.FormKeyDown(Qt::Key_F7);
  EXPECT_EQ(script.lastText(), QStringLiteral("退货数量不能大于销售数量！"));
  script.answer(MsgResult::No);  // 列表中有退货商品，是否退货？
  w.reject();
}

// The list fills in the return window that opened it. Run by name without one it is refused with a
// message, unlike the cashier detail, which opens from the same kind of call.
TEST_F(PosReturnListTest, ListOnlyServesAReturnWindow) {
  DialogScript script;
  EXPECT_FALSE(RunRegisteredForm(QStringLiteral("TF_Posxs_ThImport"), nullptr));
  EXPECT_EQ(script.lastText(), QStringLiteral("该功能尚未包含在本版本中。"));
}

// Sales of 200 (150 in cash, 50 by WeChat Pay) and a return of 50 with their lines, cash in
// 100 and out 30, a suspended sale with lines, and another cashier's sale of the same goods.
class PosShiftListsTest : public ::testing::Test {
protected:
  PosDb db;
  void SetUp() override {
    RegisterPosListForms();
    CopyTemplates(db, {"jbxp.qrt", "jbxp58.qrt", "possyymx.qrt", "possyymx58.qrt"});
    // XS9 is paid 150 + 50 = 200, and the return XT9 carries negative amounts. The lines inserted
    // next add up to these headers: 170 + 30 = 200, -5 × 10 = -50 and 3 × 10 = 30.
    ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_xj, pos_wxje, pos_note)"
                           " values ('XS9', ?, 'amy', 200, 200, 150, 50, ''), ('XT9', ?, 'amy', -50, -50, -50, 0, ''),"
                           " ('XS8', ?, 'bob', 30, 30, 30, 0, '')"),
            {Now(), Now(), Now()});
    ExecSql(QStringLiteral("insert into tzb_posxssp (gl_djh, g_sn, a_name, pos_dj, pos_sl, pos_zje) values"
                           " ('XS9','G1','amy',10,17,170), ('XS9','G2','amy',3,10,30), ('XT9','G1','amy',10,-5,-50),"
                           " ('XS8','G1','bob',10,3,30)"));
    ConsentedPosCash(true, 100, NextPosCashNumber(true));
    ConsentedPosCash(false, 30, NextPosCashNumber(false));
    QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    n = PosDb::add(n, QStringLiteral("6902"));
    // The suspended sale holds 10 + 3 = 13. It must show up neither in the shift's figures nor in
    // the cashier detail.
    PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 13});
  }
  // Midnight of the day before, so the shift begins ahead of all the rows SetUp writes, even when
  // the test runs just after midnight.
  static QString start() { return QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00"; }
};

TEST_F(PosShiftListsTest, CashierDetailLeavesSuspendedSalesOutAsTheHandoverDoes) {
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), start(), Now());
  // 200 sold - 50 returned + 100 paid in - 30 paid out = 220. The 50 paid by WeChat Pay is part of
  // it; cash alone would give 170.
  ASSERT_DOUBLE_EQ(f.due(), 220);

  TF_Posxs_Syymx w;
  w.FormShow();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("打印当前收银员“amy”明细"));
  // Highest code first; a sale of 17 less a return of 5; neither bob's G1 nor the suspended
  // sale's goods count.
  EXPECT_EQ(Column(w.cxGrid1, "g_sn"), (QStringList{"G2", "G1"}));
  // G2 sold 10 with no return; G1 is 17 - 5 = 12.
  EXPECT_EQ(Column(w.cxGrid1, "sl"), (QStringList{"10", "12"}));
  EXPECT_EQ(Column(w.cxGrid1, "gname"), (QStringList{"螺母", "螺丝"}));
  // The detail's amounts are the handover's sales less its returns.
  EXPECT_DOUBLE_EQ(w.cxGrid1->summaryValue(QStringLiteral("zje")).toDouble(), f.sales + f.returns);
  w.resize(760, 480);
  w.grab().save(Shot(QStringLiteral("till_cashier_detail.png")));

  // F3: the list in the preview, on the 58 mm template of the settings.
  ExecSql(QStringLiteral("update tzb_posprint set pp_kd=0"));
  Session().CompanyName = QStringLiteral("本店");
  int previews = 0;
  // The viewer receives the finished report instead of a preview window. The counter proves that
  // it ran, since its checks would otherwise pass unnoticed.
  SetReportViewer([&](TReport& r) {
    ++previews;
    EXPECT_TRUE(r.fileName().endsWith(QStringLiteral("possyymx58.qrt")));
    EXPECT_EQ(r.variable("title"), QStringLiteral("当前收银员“amy”明细"));
    EXPECT_EQ(r.variable("date2"), Today() + QStringLiteral(" 23:59:59"));
    EXPECT_EQ(r.variable("comName"), QStringLiteral("本店"));
    EXPECT_FALSE(r.exportPng(Shot(QStringLiteral("till_cashier_detail_print.png"))).isEmpty());
  });
  w.FormKeyDown(Qt::Key_F3);
  // The viewer refers to local variables of this test, so it has to be removed before they go out
  // of scope.
  SetReportViewer(nullptr);
  EXPECT_EQ(previews, 1);
}

TEST_F(PosShiftListsTest, CashierDetailOpensFromTheRegistry) {
  bool shown = false;
  ScopedModalRunner runner([&](QDialog* d) {
    shown = dynamic_cast<TF_Posxs_Syymx*>(d) != nullptr;
    return 0;
  });
  // The result says that the form was found and run, not that it was accepted: the runner answers
  // 0 and the call still returns true.
  EXPECT_TRUE(RunRegisteredForm(QStringLiteral("TF_Posxs_Syymx"), nullptr));
  EXPECT_TRUE(shown);
}

TEST_F(PosShiftListsTest, HandoverHistoryListsAndReprints) {
  // A handover saved through the window with its receipt ticked (F4) prints that handover.
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=0, pp_kd=0"));
  QStringList printed;
  // Each print is written to its own numbered PDF, whose size rules out an empty page, and its
  // main figures are joined into one text so that two prints can be compared whole.
  SetReportPrinter([&](TReport& r) {
    EXPECT_TRUE(r.fileName().endsWith(QStringLiteral("jbxp58.qrt")));
    const QString pdf = db.dir().file(QStringLiteral("handover%1.pdf").arg(printed.size()));
    r.exportPdf(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    printed << r.variable("aname") + QLatin1Char('|') + r.variable("yjje") + QLatin1Char('|') + r.variable("sjje") +
                   QLatin1Char('|') + r.variable("stime");
  });
  DialogScript script;
  {
    TF_Posxs_Hb hb;
    // The start has to be set before activation, which counts the shift from it.
    hb.setStart(start());
    hb.FormActivate();
    EXPECT_FALSE(hb.chkPrin->isChecked());
    // Two less than the 220 due, so the receipt must carry the expected and the handed-over amount
    // separately.
    hb.tsjje->setText(QStringLiteral("218"));
    hb.FormKeyDown(Qt::Key_F4);
    script.answer(MsgResult::Yes);  // 您确认要换班吗？
    hb.FormKeyDown(Qt::Key_F5);
  }
  ASSERT_EQ(printed, QStringList{QStringLiteral("amy|220|218|") + start()});
  // Saved with the figures its window would show: the save counts them again.
  const QString bobEnd = Now();
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                         "values ('100012','bob','100001','',0,0,0)"));
  Session().CurOperatorName = QStringLiteral("bob");  // at his own till
  SavePosHandover(QStringLiteral("bob"), start(), bobEnd, CountPosShift(QStringLiteral("bob"), start(), bobEnd), 0, {});
  Session().CurOperatorName = QStringLiteral("amy");
  // A second handover of amy's from 2001, outside the range searched first. It appears in the last
  // query of this test, which reaches back to 2000.
  SavePosHandover(QStringLiteral("amy"), QStringLiteral("2001-01-01 08:00:00"), QStringLiteral("2001-01-01 18:00:00"), {},
                  0, {});

  TF_Posxs_Hb hb;
  hb.setStart(start());
  hb.FormActivate();
  hb.FormKeyDown(Qt::Key_F2);
  ASSERT_EQ(hb.cxPageControl->currentWidget(), hb.history);
  TPosHandoverHistory* h = hb.history;
  // The administrator may choose every operator; the current one is chosen.
  EXPECT_EQ(h->comAdmin->itemText(0), kAllPosOperators);
  EXPECT_EQ(h->comAdmin->currentText(), QStringLiteral("amy"));
  // From the day before: the shift started then, so the range must cover its start.
  h->tdate1->setDate(QDate::currentDate().addDays(-1));
  // The first F2 opened the history page; this one searches again with the new start date.
  hb.FormKeyDown(Qt::Key_F2);
  EXPECT_EQ(Column(h->cxGrid1, "a_name"), QStringList{"amy"});
  h->comAdmin->setCurrentIndex(0);
  h->btnSearch1Click();
  EXPECT_EQ(Column(h->cxGrid1, "a_name"), (QStringList{"amy", "bob"}));
  hb.resize(1000, 520);
  hb.grab().save(Shot(QStringLiteral("till_handover_history.png")));

  // "查看单据" prints the selected handover again.
  h->cxGrid1->setCurrentRow(0);
  EXPECT_GT(h->btnChaKanClick(), 0);
  ASSERT_EQ(printed.size(), 2);
  // The same text, 218 included, shows that the reprint comes from the stored handover.
  EXPECT_EQ(printed[1], printed[0]);
  SetReportPrinter(nullptr);

  // Anyone else sees their own handovers only, whatever is asked for.
  Session().CurRoleSn = QStringLiteral("100002");
  EXPECT_EQ(PosHandoverOperators(), QStringList{"amy"});
  TQuery q;
  OpenPosHandovers(q, QStringLiteral("2000-01-01"), Today(), kAllPosOperators);
  QStringList names;
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("a_name"));
  EXPECT_EQ(names, (QStringList{"amy", "amy"}));
  Session().CurRoleSn = QStringLiteral("100001");
}

TEST_F(PosShiftListsTest, HandoverReceiptWithoutSettingsIsTheWideOne) {
  // With no settings row there is no paper width to read, and the receipt falls back to the wide
  // template.
  ExecSql(QStringLiteral("delete from tzb_posprint"));
  const qint64 id = SavePosHandover(QStringLiteral("amy"), start(), Now(), CountPosShift(QStringLiteral("amy"), start(), Now()),
                                    220, QStringLiteral("正常"));
  TReport r;
  PreparePosHandoverReceipt(r, id);
  EXPECT_TRUE(r.fileName().endsWith(QStringLiteral("/jbxp.qrt")));
  EXPECT_EQ(r.variable("xsje"), QStringLiteral("200"));
  // The return amount keeps its minus sign on the receipt.
  EXPECT_EQ(r.variable("thje"), QStringLiteral("-50"));
  EXPECT_EQ(r.variable("rkje"), QStringLiteral("100"));
  EXPECT_EQ(r.variable("note"), QStringLiteral("正常"));
  EXPECT_FALSE(r.exportPng(Shot(QStringLiteral("till_handover_receipt.png"))).isEmpty());
  int printedDirect = 0;
  SetReportPrinter([&](TReport&) { ++printedDirect; });
  PrintPosHandoverReceipt(id);
  SetReportPrinter(nullptr);
  EXPECT_EQ(printedDirect, 1);
  // A handover that does not exist raises an error instead of giving a receipt with empty fields.
  EXPECT_THROW(PreparePosHandoverReceipt(r, id + 100), AppError);
}
