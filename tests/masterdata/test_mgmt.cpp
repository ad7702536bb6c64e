// The customer, supplier and salesman management windows: document unions, lines, amounts,
// balances, remarks, dated records and document previews against seeded documents.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "masterdata/mgmtforms.h"
#include "masterdata/mgmtlogic.h"
#include "masterdata/partnerfixture.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

const QString kClerk = "100002";  // 张三, the salesman of every seeded document

// Writes one document header into any of the document tables. They share a layout but not column
// names, so the status and amount columns are put together from the prefix: "ls" gives ls_status,
// ls_yfje and ls_sfje. Status 1 is approved and 0 pending.
void Header(const char* table, const char* numberCol, const QString& number, const char* partnerCol,
            const QString& partner, const char* prefix, int status, double yf, double sf,
            const QString& clerk = kClerk, const QString& wh = "100001") {
  const QString p = QString::fromLatin1(prefix);
  // The pointer into the temporary byte array stays valid until the whole InsertRow call has
  // ended, which is why these names may be built in place.
  posting::InsertRow(table, {{numberCol, number},
                             {partnerCol, partner},
                             {(p + "_status").toLatin1().constData(), status},
                             {(p + "_yfje").toLatin1().constData(), yf},
                             {(p + "_sfje").toLatin1().constData(), sf},
                             {"u_sn", clerk},
                             {"ck_sn", wh}});
}

// The seed gives each filter something to leave out: pending documents, another warehouse, a
// handler without a user row. The sums the tests expect come from these figures, so changing an
// amount here changes them too.
class MgmtTest : public ::testing::Test {
public:
  PartnerDb db;
  MgmtTest() {
    ExecSql("insert into tzb_user (u_sn, u_name, u_duty, u_tele, u_address, u_jy) values "
            "('100002', '张三', '销售经理', '13800000000', '长沙', 0), ('100003', '李四', '采购', '', '', 0)");
    // The warehouse keeps its operators as a comma-separated list. Operator 100003 is in it, which
    // later decides what he sees once operators are bound to warehouses.
    ExecSql("update tzb_ckxx set ck_asn = '100001,100003,' where ck_sn = '100001'");
    posting::InsertRow("tzb_goods", {{"g_sn", "10000001"}, {"g_name", "矿泉水"}, {"dw_name", "瓶"}});
    posting::InsertRow("tzb_khxx", {{"kh_sn", "200001"}, {"kh_name", "华联超市"}, {"kh_jm", "HLCS"}, {"kh_lxr", "李经理"},
                                    {"kh_tele", "0731-1"}, {"kh_address", "五一大道"}, {"kt_sn", "1000"}, {"kh_forbid", 0}});
    // This customer gets no documents or ledger rows and serves the empty case.
    posting::InsertRow("tzb_khxx", {{"kh_sn", "200002"}, {"kh_name", "步步高"}, {"kh_jm", "BBG"}, {"kt_sn", "1000"}, {"kh_forbid", 0}});
    posting::InsertRow("tzb_ghsxx", {{"ghs_sn", "300001"}, {"ghs_name", "娃哈哈"}, {"ghs_jm", "WHH"}});
    // Sales: approved, pending, a return, one in the other warehouse, one whose handler is gone.
    Header("tzb_lsxsd", "gl_djh", "XS001", "kh_sn", "200001", "ls", 1, 1234.5, 1000);
    Header("tzb_lsxsd", "gl_djh", "XS002", "kh_sn", "200001", "ls", 0, 50, 0);
    // Returns are stored with negative amounts, so a plain sum over the documents is already net
    // of them.
    Header("tzb_xsthd", "gl_djh", "XT001", "kh_sn", "200001", "th", 1, -200, -200);
    Header("tzb_lsxsd", "gl_djh", "XS003", "kh_sn", "200001", "ls", 1, 100, 0, kClerk, "100002");
    // No user 999999 exists. The customer window neither lists this document nor counts its 70.
    Header("tzb_lsxsd", "gl_djh", "XS004", "kh_sn", "200001", "ls", 1, 70, 0, "999999");
    // Two lines at 1.5 each: 2 gives 3 and 3 gives 4.5, the 7.5 expected in the footer of the
    // lines grid.
    for (double sl : {2.0, 3.0})
      posting::InsertRow("tzb_goodslist", {{"gl_djh", "XS001"}, {"g_sn", "10000001"}, {"gl_sl", sl}, {"gl_dj", 1.5},
                                           {"gl_zje", sl * 1.5}, {"gl_tax", 0.13}, {"gl_taxje", 0}});
    // The later balance is inserted first, so the order of entry and the order of dates disagree.
    // The expected 734.50 can only come from choosing the row by its date, not the one entered
    // last.
    posting::InsertRow("tzb_ysyfk", {{"k_type", "kh"}, {"k_ghskh", "200001"}, {"k_rq", "2026-12-02"}, {"k_ljje", 734.5}});
    posting::InsertRow("tzb_ysyfk", {{"k_type", "kh"}, {"k_ghskh", "200001"}, {"k_rq", "2026-12-01"}, {"k_ljje", 500}});
    // Purchases: an approved receipt of 300 and return of 100, a pending receipt.
    Header("tzb_jhd", "j_sn", "CJ001", "ghs_sn", "300001", "j", 1, 300, 300);
    Header("tzb_thd", "gl_djh", "CT001", "ghs_sn", "300001", "th", 1, -100, -100);
    Header("tzb_jhd", "j_sn", "CJ002", "ghs_sn", "300001", "j", 0, 40, 0);
    posting::InsertRow("tzb_jhsp", {{"j_sn", "CJ001"}, {"g_sn", "10000001"}, {"jh_sl", 100}, {"jh_dj", 3}, {"jh_zje", 300}});
    // The line of the return holds a positive 100 while its header holds -100, so the sign belongs
    // to the header alone.
    posting::InsertRow("tzb_thsp", {{"gl_djh", "CT001"}, {"g_sn", "10000001"}, {"th_sl", 10}, {"th_dj", 10}, {"th_zje", 100}});
    // Both price rights start out granted; the tests that need one missing take it away
    // themselves.
    Session().CanSeeSalePrice = true;
    Session().CanSeeCostPrice = true;
  }

  // Reads a column as the user sees it, from the shown rows in their order. Values are compared as
  // text, so a quantity of 2.0 reads "2".
  static QStringList Column(const TDataGrid* g, const QString& field) {
    QStringList out;
    for (int r : g->shownRows()) out << g->value(r, field).toString();
    return out;
  }
  // Finds the first matching row, or gives -1, which as a current row means that nothing is
  // chosen.
  static int RowOf(const TDataGrid* g, const QString& field, const QString& value) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->value(r, field).toString() == value) return r;
    return -1;
  }
  // Chooses a party the way a user does: mark its row in the picker, then confirm. The window
  // loads its documents on the confirmation, so calling this again also refreshes them after the
  // session has changed.
  static void Take(TF_PartyMgmt& w, const QString& sn) {
    w.pickerGrid->setCurrentRow(RowOf(w.pickerGrid, w.config().partyKey, sn));
    w.btnPickOKClick();
  }
};

// The money format comes from the session, so it is set here first. The values cover grouping of
// thousands, an amount that rounds to zero, and a negative one, where the sign stands before the
// currency symbol.
TEST(MgmtAmounts, LabelsUseTheMoneyFormat) {
  Session().MoneyDecimals = 2;
  Session().CurrencySymbol = QStringLiteral("￥");
  const std::pair<double, const char*> cases[] = {
      {1234.5, "￥1,234.50"}, {225, "￥225.00"}, {0, "￥0.00"}, {0.001, "￥0.00"}, {-200, "-￥200.00"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(MgmtAmountText(v), QString::fromUtf8(text)) << v;
}

// Customers need the sale price right, suppliers the cost price right, and salesmen both, since
// their list mixes sales and purchases. The tax columns also need the prices to be shown and the
// setting to be exactly "1"; an empty setting and "0" both hide them.
TEST_F(MgmtTest, PriceColumnsFollowTheRightsOfEachKind) {
  struct Case {
    MgmtKind kind;
    bool cost, sale;
    QString tax;
    bool prices, taxCols;
  } cases[] = {
      {MgmtKind::Customer, false, true, "1", true, true},    {MgmtKind::Customer, true, false, "1", false, false},
      {MgmtKind::Customer, true, true, "", true, false},     {MgmtKind::Supplier, true, false, "1", true, true},
      {MgmtKind::Supplier, false, true, "1", false, false},  {MgmtKind::Salesman, true, false, "1", false, false},
      {MgmtKind::Salesman, true, true, "0", true, false},    {MgmtKind::Salesman, true, true, "1", true, true},
  };
  for (const Case& c : cases) {
    Session().CanSeeCostPrice = c.cost;
    Session().CanSeeSalePrice = c.sale;
    Session().TaxInclusiveEnabled = c.tax;
    const TMgmtPriceColumns pc = MgmtPriceColumns(c.kind);
    EXPECT_EQ(pc.prices, c.prices) << int(c.kind) << c.cost << c.sale;
    EXPECT_EQ(pc.tax, c.taxCols) << int(c.kind) << c.cost << c.sale << c.tax.toStdString();
  }
  // The window reads the session the loop left behind, so the case with everything granted has to
  // stay last in the table.
  TF_PartyMgmt w(MgmtKind::Salesman);  // the last case: every column shown, not fitted
  EXPECT_TRUE(w.cxGrid12->columnByField("taxje")->visible());
  EXPECT_FALSE(w.cxGrid12->autoColumnWidth());
}

TEST_F(MgmtTest, CustomerWindowListsApprovedDocumentsWithAmountsAndBalance) {
  TF_PartyMgmt w(MgmtKind::Customer);
  Take(w, "200001");
  EXPECT_EQ(Session().PickedCustomerSn, "200001");
  EXPECT_EQ(w.shownName(), "华联超市");
  // XS002 is missing because it is pending, XS004 because its handler has no user row.
  EXPECT_EQ(Column(w.cxGrid11, "djh"), QStringList({"XS001", "XS003", "XT001"}));
  EXPECT_EQ(Column(w.cxGrid11, "fktype"), QStringList({"销售单", "销售单", "退货单"}));
  EXPECT_EQ(w.cxGrid11->footerText("djh"), "记录数：3");
  // 1234.5 + 100 - 200, the first amounts of the three listed documents. The second figure is 1000
  // + 0 - 200.
  EXPECT_EQ(w.amountText(0), "1,134.50");
  EXPECT_EQ(w.amountText(1), "800.00");
  // The balance is the latest ledger row, not the difference of the two sums above, which would be
  // 334.50.
  EXPECT_EQ(w.amountText(2), "734.50");
  // The first document's goods, from the stock ledger.
  EXPECT_EQ(Column(w.cxGrid12, "sl"), QStringList({"2", "3"}));
  EXPECT_EQ(w.cxGrid12->summaryValue("zje").toDouble(), 7.5);
  w.cxGrid11->setCurrentRow(2);  // the return has no ledger rows here
  EXPECT_EQ(w.cxGrid12->rowCount(), 0);

  // Bound to warehouses, an operator sees his warehouses' documents; the balance stays whole.
  Session().BindOperatorToWarehouse = "1";
  // He is listed for warehouse 100001, so XS003 of warehouse 100002 drops out of his list.
  Session().CurOperatorSn = "100003";
  Session().CurRoleSn = "100002";
  Take(w, "200001");
  EXPECT_EQ(Column(w.cxGrid11, "djh"), QStringList({"XS001", "XT001"}));
  EXPECT_EQ(w.amountText(2), "734.50");

  // A customer without documents: three zeros, no goods.
  Take(w, "200002");
  EXPECT_EQ(w.cxGrid11->rowCount(), 0);
  EXPECT_EQ(w.cxGrid12->rowCount(), 0);
  // With no rows to add up the amounts must read as zero and not stay blank or keep the figures of
  // the customer shown before.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.amountText(i), "0.00");
}

TEST_F(MgmtTest, SupplierWindowLinesByNumberPrefix) {
  TF_PartyMgmt w(MgmtKind::Supplier);
  EXPECT_EQ(w.windowTitle(), "供货商管理");
  Take(w, "300001");
  EXPECT_EQ(Column(w.cxGrid11, "djh"), QStringList({"CJ001", "CT001"}));
  EXPECT_EQ(Column(w.cxGrid11, "zflx"), QStringList({"进货单", "退货单"}));
  // 300 - 100; the pending CJ002 with its 40 is left out, unlike in the salesman's totals.
  EXPECT_EQ(w.amountText(0), "200.00");
  EXPECT_EQ(w.amountText(2), "0.00");  // no partner-ledger row
  EXPECT_EQ(Column(w.cxGrid12, "sl"), QStringList({"100"}));
  // Moving to another document reloads the lines. Receipts and returns keep theirs in different
  // tables, and the start of the number, CJ or CT, decides which is read.
  w.cxGrid11->setCurrentRow(1);
  EXPECT_EQ(Column(w.cxGrid12, "zje"), QStringList({"100"}));

  // A number of another kind shows no lines rather than failing.
  QString sql;
  QVariantList p;
  EXPECT_FALSE(MgmtLinesSql(MgmtKind::Supplier, "QC001", &sql, &p));
  // Without the cost right neither prices nor amounts show.
  Session().CanSeeCostPrice = false;
  Session().TaxInclusiveEnabled = "1";
  // Activating the window again applies the changed rights to the open grid. The tax columns stay
  // hidden although the tax setting is on, because they depend on the prices being shown.
  w.FormActivate();
  for (const char* f : {"dj", "zje", "je", "taxje"}) EXPECT_FALSE(w.cxGrid12->columnByField(f)->visible()) << f;
}

TEST_F(MgmtTest, SalesmanWindowUnionAndTotals) {
  TF_PartyMgmt w(MgmtKind::Salesman);
  Take(w, kClerk);
  // The salesman's number is kept in the session field PickedGoodsSn, whatever that name suggests;
  // the customer window uses PickedCustomerSn.
  EXPECT_EQ(Session().PickedGoodsSn, kClerk);
  EXPECT_EQ(Column(w.cxGrid11, "djh"), QStringList({"CJ001", "CT001", "XS001", "XS003", "XT001"}));
  EXPECT_EQ(Column(w.cxGrid11, "zflx"), QStringList({"采购进货", "采购退货", "商品销售", "商品销售", "销售退货"}));
  // Totals count every document of his, pending ones too, net of returns.
  EXPECT_EQ(w.amountText(0), "240.00");
  // 1234.5 + 50 - 200 + 100, so the pending XS002 counts here although the list leaves it out.
  // Likewise the purchases above are 300 - 100 + 40. XS004 belongs to another number and is in
  // neither.
  EXPECT_EQ(w.amountText(1), "1,184.50");
  EXPECT_EQ(w.infoValues[1]->text(), "销售经理");

  // Journal on the second page: empty text refused, entries listed, deleted after the question.
  w.cxPage->setCurrentIndex(1);
  DialogScript script;
  TF_DatedNoteEdit dlg(w.config(), 0, w.shownSn());
  // A journal entry belongs to the salesman being shown, so this dialog has no handler to choose.
  // The contact dialog of the customer window does.
  EXPECT_EQ(dlg.comUser, nullptr);
  dlg.btnOkClick();
  EXPECT_EQ(script.lastText(), "日志内容必须填写！");
  // The blanks around the text are cut off on saving, as the list shows further down; the remark
  // is treated the same way.
  dlg.tnote->setPlainText(" 拜访华联 ");
  dlg.btnOkClick();
  ASSERT_TRUE(dlg.saved());
  // The page is already the current one, so the change handler is called directly to load the new
  // entry.
  w.cxPageChange(1);
  EXPECT_EQ(Column(w.cxGrid21, "rz_note"), QStringList({"拜访华联"}));
  EXPECT_EQ(QueryScalar("select u_sn from tzb_ywyrz"), kClerk);
  w.tnote->setPlainText(" 重点客户 ");
  w.btnSaveClick();
  EXPECT_EQ(QueryScalar("select u_note from tzb_user where u_sn = ?", {kClerk}), "重点客户");
  // The answer has to be waiting before the click, because the question comes up inside it.
  script.answer(MsgResult::Yes);
  w.btnDeleClick();
  EXPECT_EQ(script.texts().last(), "您确定要删除该日志信息吗！");
  EXPECT_EQ(w.cxGrid21->rowCount(), 0);

  w.cxPage->setCurrentIndex(0);
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QCoreApplication::applicationDirPath() + "/ywygl.png"));

  // Esc hides the open picker first, then closes the window.
  w.btnSearchClick();
  // Visibility is asked relative to the window, so the result does not depend on whether the
  // window itself is on screen.
  EXPECT_TRUE(w.pickerPanel->isVisibleTo(&w));
  EXPECT_TRUE(w.FormKeyDown(Qt::Key_Escape));
  EXPECT_FALSE(w.pickerPanel->isVisibleTo(&w));
}

TEST_F(MgmtTest, ContactRecordsNeedTextAndHandler) {
  TF_PartyMgmt w(MgmtKind::Customer);
  Take(w, "200001");
  DialogScript script;
  {
    TF_DatedNoteEdit dlg(w.config(), 0, w.shownSn());
    EXPECT_EQ(dlg.comUser->currentText(), "默认员工");
    dlg.btnOkClick();
    EXPECT_EQ(script.lastText(), "联系内容必须填写！");
    dlg.tnote->setPlainText("电话回访");
    // Index -1 takes the preset handler away. The text is filled in by now, so the refusal that
    // follows is about the handler; the first attempt was stopped by the missing text.
    dlg.comUser->setCurrentIndex(-1);
    dlg.btnOkClick();
    EXPECT_EQ(script.lastText(), "请选择经办人！");
    EXPECT_FALSE(dlg.saved());
    dlg.comUser->setCurrentKey("100003");
    dlg.tdate->setDateText("2026-12-10");
    dlg.btnOkClick();
    ASSERT_TRUE(dlg.saved());
  }
  // Switching pages loads the contact list, so the record saved by the dialog above shows without
  // a further call.
  w.cxPage->setCurrentIndex(1);
  EXPECT_EQ(Column(w.cxGrid21, "u_name"), QStringList({"李四"}));
  EXPECT_EQ(Column(w.cxGrid21, "lx_rq"), QStringList({"2026-12-10"}));
  const qint64 id = QueryScalar("select id from tzb_khlx").toLongLong();
  // A handler no longer offered (disabled) leaves the list without a choice.
  ExecSql("update tzb_user set u_jy = 1 where u_sn = '100003'");
  {
    // A nonzero id opens the stored record for editing instead of a new one.
    TF_DatedNoteEdit dlg(w.config(), id, w.shownSn());
    EXPECT_EQ(dlg.tnote->toPlainText(), "电话回访");
    EXPECT_EQ(dlg.comUser->currentIndex(), -1);
  }
  // A record whose handler's row is gone (older data: the staff delete now refuses) stays listed.
  ExecSql("delete from tzb_user where u_sn = '100003'");
  // The list must not depend on finding the handler's user row, or older contacts would vanish
  // along with the person.
  w.cxPageChange(1);
  EXPECT_EQ(Column(w.cxGrid21, "lx_rq"), QStringList({"2026-12-10"}));

  // An over-long remark is refused by the database with a message; nothing is stored.
  w.tnote->setPlainText(QString(201, QChar(u'备')));
  w.btnSaveClick();
  EXPECT_FALSE(script.lastText().isEmpty());
  EXPECT_EQ(QueryScalar("select kh_note from tzb_khxx where kh_sn = '200001'"), "");
}

TEST_F(MgmtTest, ViewingDocumentsPreviewsTheirTemplates) {
  // Templates are looked for in the report folder of the test's own directory, so the two that are
  // needed are copied there. The session and the results name them with .fr3 while the files end
  // in .qrt.
  QDir().mkpath(db.dir().file("report"));
  for (const char* t : {"spxs", "cgth2"})
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + t + ".qrt",
                            db.dir().file(QString("report/") + t + ".qrt")));
  Session().SalesTemplate = "spxs.fr3";
  QStringList previewed;
  // A viewer of the test's own takes the place of the preview window and notes each call. It
  // refers to the local list, so it has to be removed before the test ends.
  SetReportViewer([&](TReport&) { previewed << F_DataModule->Q_GoodsPrin.sql(); });
  TF_PartyMgmt c(MgmtKind::Customer);
  Take(c, "200001");
  c.btnChaKanClick();
  EXPECT_EQ(previewed.size(), 1);
  // Only the documents of the first page preview, and only kinds the window knows.
  EXPECT_EQ(MgmtDocView(MgmtKind::Customer, "CJ001").kind, "");
  // The kind is read from the number alone: no document XH001 is seeded, yet its template is
  // found.
  EXPECT_EQ(MgmtDocView(MgmtKind::Salesman, "XH001").templateName, "xshh.fr3");
  // The right is withdrawn before the supplier window opens. The purchase return is then previewed
  // with cgth2, one of the two templates copied above.
  Session().CanSeeCostPrice = false;
  TF_PartyMgmt s(MgmtKind::Supplier);
  Take(s, "300001");
  s.cxGrid11->setCurrentRow(1);
  s.btnChaKanClick();
  EXPECT_EQ(previewed.size(), 2);
  EXPECT_EQ(MgmtDocView(MgmtKind::Supplier, "CT001").templateName, "cgth2.fr3");
  SetReportViewer({});

  // Checks that the shown window fits a screen of 1366 by 768: its contents could force it to be
  // larger than the size asked for.
  c.resize(1100, 680);
  c.show();
  QApplication::processEvents();
  EXPECT_LE(c.width(), 1366);
  EXPECT_LE(c.height(), 768);
  EXPECT_TRUE(c.grab().save(QCoreApplication::applicationDirPath() + "/khzhgl.png"));
}

}  // namespace

#include "forms/formhost.h"
#include "masterdata/goodsforms_register.h"
#include "masterdata/partnerforms_register.h"

namespace {

// Works without a database, as it only asks whether the names are known. The two register calls
// must come first, since they enter the windows under these names.
TEST(MasterDataRegistry, TheNewWindowsOpenByName) {
  RegisterPartnerForms();
  RegisterGoodsForms();
  for (const char* name : {"TF_Khzhgl", "TF_GhsZhgl", "TF_Ywygl", "TF_Dept", "TF_Spxxgl_Move", "TF_Spxxgl_Class",
                           "TF_Spxxgl_Dele", "TF_Spxxgl_Zdkc", "TF_Spxxgl_Pfj", "TF_Spxxgl_JmModi"})
    EXPECT_TRUE(IsFormRegistered(name)) << name;
  // The goods-list dialogs need the goods list as their opener.
  EXPECT_EQ(CreateRegisteredForm("TF_Spxxgl_Dele", nullptr), nullptr);
}

}  // namespace
