// Courier companies, their waybill templates, and courier waybills.
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "common/rightslogins.h"
#include "common/testdb.h"
#include "platform/datagrid.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/reportdesign.h"
#include "shell/couriers.h"
#include "shell/couriersform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Checks couriers, their templates and their waybills against a fresh test database with an
// administrator's session and fixed company data. The usual path is a waybill map from NewWaybill,
// changed by the test, stored by SaveWaybill and read back through SQL, a search or a dialog.
// Sale() gives the one sale a waybill can be linked to, while Filled() builds a complete waybill
// without a sale. Dialog tests pass their input through the session's EditMode and DialogArgument,
// so these must be set before the dialog is constructed.
class CourierTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().CurOperatorName = "admin";
    Session().CurRoleSn = kAdministratorRoleSn;
    Session().CompanyName = "泰和商贸";
    Session().CompanyAddress = "北京路1号";
    Session().CompanyTele = "0731-1234";
    QDir().mkpath(db.dir().file("report"));
    // QFile::copy does not create folders, so the report folder has to be made first. A failed
    // copy ends the test here, before its body runs without the shared template.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/kd.qrt", db.dir().file("report/kd.qrt")));
  }
  void TearDown() override { Session().clear(); }
  // Stores a sale with its customer, goods and one line. The waybill tests expect these values
  // back: ls_yf 15 as kd_je, z_name as kd_dest, and the phone 138000 as kd_mobile2.
  static void Sale() {
    ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_lxr, kh_tele, kh_address, z_name, kh_forbid) "
            "values ('K1', '华联超市', '李经理', '138000', '长沙市五一路8号', '湖南', 0)");
    ExecSql("insert into tzb_goods (g_sn, g_name, dw_name) values ('G1', '保温杯', '个')");
    ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, ls_yf) values ('XS26031110001', 'K1', 15)");
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, dw_name) values ('XS26031110001', 'G1', 3, '个')");
  }
  // The sender's address and phone are not set here: NewWaybill must supply them, or the
  // required-field check would refuse the map. The receiver's unit is built from the receiver's
  // name, so different receivers fall into different groups of the summary.
  static QVariantMap Filled(const QString& receiver, const QString& date, const QString& kgSn = "1002") {
    QVariantMap w = NewWaybill({}, QDate::fromString(date, "yyyy-MM-dd"));
    w["kg_sn"] = kgSn;
    w["kd_jjr"] = "王五";
    w["kd_sjr"] = receiver;
    w["kd_address2"] = "上海";
    w["kd_tele2"] = "021-1";
    w["kd_dwmc2"] = receiver + "公司";
    w["kd_je"] = 10.0;
    return w;
  }
  // Returns the receivers in the order the query delivers them, so comparing the lists checks the
  // sorting as well as the filter. A kg of "-1" stands for every company, an empty key sets no
  // text filter, and the final false asks for single waybills instead of the summary.
  static QStringList Receivers(const QDate& from, const QDate& to, const QString& kg = "-1", const QString& key = "") {
    TQuery q;
    SearchWaybills(q, from, to, kg, key, false);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text("kd_sjr");
    return out;
  }
  TestDb db;
  const QDate today{2026, 3, 11};
};

TEST_F(CourierTest, CompanyNamesStayUniqueAndNewOnesTakeTheNextKey) {
  // Id 0 means a new company. The name is compared without its outer spaces, so the padded name
  // still counts as taken.
  EXPECT_EQ(SaveCourier(0, " 顺丰快递 "), "公司名称已经存在！");
  EXPECT_EQ(SaveCourier(0, "  "), "公司名称必须填写！");
  EXPECT_EQ(SaveCourier(0, "极兔速递"), "");
  EXPECT_EQ(QueryScalar("select kg_sn from tzb_kdgs where kg_name='极兔速递'"), "1024");
  const qint64 id1005 = QueryScalar("select id from tzb_kdgs where kg_sn='1005'").toLongLong();
  // The uniqueness check has to leave out the row being changed, or saving a company with its name
  // untouched would be refused.
  EXPECT_EQ(SaveCourier(id1005, "天天快递"), "");  // its own name
  EXPECT_EQ(SaveCourier(id1005, "EMS"), "公司名称不能重复！");
  EXPECT_EQ(SaveCourier(id1005, "天天物流"), "");
  EXPECT_EQ(QueryScalar("select kg_name from tzb_kdgs where kg_sn='1005'"), "天天物流");
}

TEST_F(CourierTest, CompanyTemplatesFallBackToTheSharedWaybill) {
  EXPECT_EQ(CourierTemplateName("1002"), "kd1002");
  // Until the company has a template file of its own, the shared "kd" is used.
  // EnsureCourierTemplate creates that file, after which the same call answers "kd1002".
  EXPECT_EQ(WaybillTemplateFor("1002"), "kd");
  EXPECT_EQ(EnsureCourierTemplate("1002"), "kd1002");
  EXPECT_TRUE(QFile::exists(db.dir().file("report/kd1002.qrt")));
  EXPECT_EQ(WaybillTemplateFor("1002"), "kd1002");
  // A key that would leave the folder never names a file.
  EXPECT_THROW(EnsureCourierTemplate("../x"), AppError);
}

TEST_F(CourierTest, SaleWaybillIsPrefilledLinkedAndReloaded) {
  Sale();
  QVariantMap w = NewWaybill("XS26031110001", today);
  EXPECT_EQ(w["id"].toLongLong(), 0);
  EXPECT_DOUBLE_EQ(w["kd_je"].toDouble(), 15);
  EXPECT_EQ(w["kd_sjr"].toString(), "李经理");
  EXPECT_EQ(w["kd_dest"].toString(), "湖南");
  EXPECT_EQ(w["kd_dwmc2"].toString(), "华联超市");
  EXPECT_EQ(w["kd_mobile2"].toString(), "138000");
  EXPECT_EQ(w["kd_dwmc"].toString(), "泰和商贸");
  EXPECT_EQ(w["kd_rq"].toString(), "2026-03-11");
  EXPECT_EQ(w["kg_sn"].toString(), "1001");
  EXPECT_EQ(SaveWaybill(w), "寄件人必须填写！");
  w["kd_jjr"] = " 王五 ";
  // Saving also writes the new row's id back into w. Later steps rely on this, both to compare the
  // reloaded waybill and, in other tests, to print or load it by id.
  EXPECT_EQ(SaveWaybill(w), "");
  EXPECT_EQ(QueryScalar("select gl_djh || '|' || kd_jjr || '|' || a_name from tzb_kdd"), "XS26031110001|王五|admin");
  // Opening it again for the sale loads that waybill; saving changes it.
  QVariantMap again = NewWaybill("XS26031110001", today);
  EXPECT_EQ(again["id"].toLongLong(), w["id"].toLongLong());
  again["kd_dh"] = "SF100";
  // The link to the sale is fixed once stored: the changed number is ignored without a message,
  // while the new kd_dh is saved to the same row.
  again["gl_djh"] = "XS-other";
  EXPECT_EQ(SaveWaybill(again), "");
  EXPECT_EQ(RowCount("tzb_kdd"), 1);
  EXPECT_EQ(QueryScalar("select kd_dh || '|' || gl_djh from tzb_kdd"), "SF100|XS26031110001");
}

TEST_F(CourierTest, RequiredFieldsInOrder) {
  QVariantMap w = Filled("张三", "2026-03-11");
  struct {
    const char* field;
    const char* message;
  } cases[] = {{"kd_address", "寄件地址必须填写！"}, {"kd_tele", "寄件人联系电话必须填写！"},
               {"kd_sjr", "收件人必须填写！"}, {"kd_address2", "收件人联系地址必须填写！"},
               {"kd_tele2", "收件人联系电话必须填写！"}};
  EXPECT_EQ(MissingWaybillField(w), "");
  for (const auto& c : cases) {
    // Each turn blanks one field in a new copy, so the message can only come from that field. Two
    // spaces must count as empty.
    QVariantMap m = w;
    m[c.field] = "  ";
    EXPECT_EQ(MissingWaybillField(m), QString::fromUtf8(c.message)) << c.field;
  }
}

TEST_F(CourierTest, ListAndSummaryFilterByDaysCompanyAndKey) {
  // The dates test the edges of the May range: 05-01 and 05-31 are both inside, 06-01 is just
  // outside. The fourth waybill lies within the range but belongs to another company.
  for (auto [who, date, kg] : {std::tuple{"甲", "2024-05-01", "1002"}, std::tuple{"乙", "2024-05-31", "1002"},
                               std::tuple{"丙", "2024-06-01", "1002"}, std::tuple{"丁", "2024-05-15", "1003"}}) {
    QVariantMap w = Filled(QString::fromUtf8(who), QString::fromLatin1(date), QString::fromLatin1(kg));
    ASSERT_EQ(SaveWaybill(w), "");
  }
  // A waybill needs a stored company.
  for (const char* kg : {"", "9999"}) {
    QVariantMap none = Filled("无公司", "2024-05-15", QString::fromLatin1(kg));
    EXPECT_EQ(SaveWaybill(none), "快递公司必须选择！") << kg;
  }
  EXPECT_EQ(RowCount("tzb_kdd"), 4);
  // One stored without a company before that check is still listed, under an empty company.
  ExecSql("insert into tzb_kdd (kg_sn, kd_rq, kd_sjr, kd_dwmc2, kd_je) values ('', '2024-05-16', '无公司', '某单位', 5)");
  const QDate from(2024, 5, 1), to(2024, 5, 31);
  // Newest means stored last, not dated last: 丁 of 05-15 comes before 乙 of 05-31 because it was
  // saved later.
  EXPECT_EQ(Receivers(from, to), (QStringList{"无公司", "丁", "乙", "甲"}));  // newest first
  EXPECT_EQ(Receivers(from, to, "1003"), QStringList{"丁"});
  // The key also searches the receiver's phone, which Filled() sets to "021-1". The row inserted
  // directly has no phone and drops out.
  EXPECT_EQ(Receivers(from, to, "-1", "021"), (QStringList{"丁", "乙", "甲"}));
  EXPECT_EQ(Receivers(from, to, "-1", "乙"), QStringList{"乙"});
  // The percent sign is taken as plain text. As an SQL wildcard it would match every waybill in
  // the range.
  EXPECT_TRUE(Receivers(from, to, "-1", "%").isEmpty());
  TQuery q;
  SearchWaybills(q, from, to, "-1", "", true);
  ASSERT_EQ(q.recordCount(), 4);  // per company and receiver's unit
  q.first();
  EXPECT_EQ(q.text("kg_name"), "");
  // The row without a company sorts first and carries its own amount of 5. The next company has
  // two waybills in the range, but for two units, so each group counts 1.
  EXPECT_DOUBLE_EQ(q.num("yfje"), 5);
  q.next();
  EXPECT_EQ(q.text("kg_name"), "顺丰快递");
  EXPECT_EQ(q.integer("djsl"), 1);
  // Deleting a company keeps its waybills, and they stay listed.
  DeleteCourier(QueryScalar("select id from tzb_kdgs where kg_sn='1003'").toLongLong());
  EXPECT_EQ(Receivers(from, to), (QStringList{"无公司", "丁", "乙", "甲"}));
  EXPECT_EQ(Receivers(from, to, "1003"), QStringList{"丁"});
}

TEST_F(CourierTest, WaybillPrintsSenderReceiverAndGoodsToPdf) {
  Sale();
  QVariantMap w = NewWaybill("XS26031110001", today);
  w["kd_jjr"] = "王五";
  w["kg_sn"] = "1002";
  ASSERT_EQ(SaveWaybill(w), "");
  TReport report;
  // Printing starts from the stored row's id, so the waybill must be saved first. The company
  // appears by its name although w holds only its key.
  PrepareWaybillPrint(report, w["id"].toLongLong());
  QStringList printed;
  for (const TPreparedPage& p : report.pages())
    for (const TPreparedItem& i : p.items) printed << i.text;
  const QString all = printed.join('\n');
  for (const char* part : {"顺丰快递", "王五", "北京路1号", "李经理", "长沙市五一路8号", "华联超市", "保温杯"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(part))) << part;
  const QString pdf = db.dir().file("waybill.pdf");
  report.exportPdf(pdf);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  EXPECT_GT(f.size(), 1000);
}

TEST_F(CourierTest, DialogFromASaleSavesAndPrintsOneLinkedWaybill) {
  Sale();
  Session().DialogArgument = "XS26031110001";
  Session().EditMode = "kdddy_add";
  std::vector<QString> printedSenders;
  SetReportPrinter([&](TReport& r) {
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items)
        if (i.text.contains("寄件人：")) printedSenders.push_back(i.text);
  });
  {
    TF_Kdddy_Sele dlg;
    EXPECT_EQ(dlg.edits["kd_sjr"]->text(), "李经理");
    EXPECT_EQ(dlg.tje->value(), 15);
    dlg.edits["kd_jjr"]->setText("王五");
    // Printing saves first: one row exists afterwards although the save button was never clicked.
    dlg.btnPrinClick();
  }
  EXPECT_EQ(RowCount("tzb_kdd"), 1);
  ASSERT_EQ(printedSenders.size(), 1u);
  EXPECT_TRUE(printedSenders[0].contains("王五"));
  // The second opening changes the same waybill.
  Session().EditMode = "kdddy_add";
  {
    TF_Kdddy_Sele dlg;
    // The constructor finds the sale's existing waybill and turns the add mode into a change,
    // which keeps the sale at one waybill.
    EXPECT_EQ(Session().EditMode, "kdddy_modi");
    EXPECT_EQ(dlg.edits["kd_jjr"]->text(), "王五");
    dlg.edits["kd_dh"]->setText("SF200");
    dlg.btnSaveClick();
  }
  // The callback holds printedSenders by reference, so it must be taken out before that vector
  // goes away.
  SetReportPrinter({});
  EXPECT_EQ(RowCount("tzb_kdd"), 1);
  EXPECT_EQ(QueryScalar("select kd_dh || '|' || gl_djh from tzb_kdd"), "SF200|XS26031110001");
}

TEST_F(CourierTest, ListWindowAddsWithoutSaleAndResetsItsFilter) {
  Session().DialogArgument = "left over";
  TF_Kdddy w;
  // The default range is worked out from this day on activation, so it is set first: 2026-03-11
  // gives 2026-02-01, the first day of the month before, up to the day itself.
  w.today = today;
  w.FormActivate();
  EXPECT_EQ(w.tdate1->dateText(), "2026-02-01");
  EXPECT_EQ(w.tdate2->dateText(), "2026-03-11");
  QVariantMap m = Filled("张三", "2026-03-10");
  ASSERT_EQ(SaveWaybill(m), "");
  w.btnSearchClick();
  EXPECT_EQ(w.grid->rowCount(), 1);
  w.tdate1->setDate(QDate(2026, 3, 11));
  w.btnSearchClick();
  EXPECT_EQ(w.grid->rowCount(), 0);
  // Activating again puts the first date back to 2026-02-01 and searches anew, so the waybill of
  // 03-10 returns without a click on search.
  w.FormActivate();
  EXPECT_EQ(w.grid->rowCount(), 1);
  DialogScript script;
  script.answer(MsgResult::Yes);
  w.grid->setCurrentRow(0);
  w.btnDeleClick();
  EXPECT_EQ(script.lastText(), "您确定要删除当前信息吗！");
  EXPECT_EQ(RowCount("tzb_kdd"), 0);
}

}  // namespace

namespace {

TEST_F(CourierTest, NewCompanyEntryOpensTheCompanyListAndTakesItsChoice) {
  Session().EditMode = "kdddy_add";
  TF_Kdddy_Sele dlg;
  EXPECT_EQ(dlg.comKdgs->currentText(), "EMS");
  int pick = 2;  // the third company; -1 leaves with "退出"
  // Takes the place of the modal loop and acts as the user in the company list. It reads pick by
  // reference, so changing pick later changes what the next opening does.
  SetModalRunner([&](QDialog* d) {
    auto* list = dynamic_cast<TF_Kdgs*>(d);
    if (!list) return 0;
    if (pick < 0) {
      list->close();
    } else {
      list->grid->setCurrentRow(pick);
      list->btnOKClick();
    }
    return 0;
  });
  dlg.comKdgs->setCurrentIndex(dlg.comKdgs->count() - 1);  // "增加新公司....."
  EXPECT_EQ(dlg.comKdgs->currentText(), "中通快递");
  pick = -1;
  dlg.comKdgs->setCurrentIndex(dlg.comKdgs->count() - 1);
  SetModalRunner({});
  // Leaving the list without a choice clears the selection, so the entry for adding a company
  // never remains selected as if it were one.
  EXPECT_EQ(dlg.comKdgs->currentIndex(), -1);
  // Without a company the waybill is not saved: the dialog says so and stays open.
  dlg.edits["kd_jjr"]->setText("王五");
  dlg.edits["kd_sjr"]->setText("赵六");
  dlg.edits["kd_address2"]->setText("上海");
  dlg.edits["kd_tele2"]->setText("021-1");
  DialogScript script;
  dlg.btnSaveClick();
  EXPECT_EQ(script.lastText(), "快递公司必须选择！");
  EXPECT_EQ(RowCount("tzb_kdd"), 0);
  dlg.comKdgs->setCurrentIndex(0);
  script.clear();
  dlg.btnSaveClick();
  EXPECT_EQ(script.lastText(), "");
  // The dialog was given no day by the test, so the range is wide enough to find the waybill
  // whatever date it got.
  EXPECT_EQ(Receivers(QDate(2000, 1, 1), QDate(9999, 12, 31)), QStringList{"赵六"});
}

// The couriers' writes ask the right of the window they were reached through, as the account
// stands when they write: the courier window's, or the sales query's for a sale's waybill there.
// The company window's template designer saves under that right too.
TEST_F(CourierTest, EveryCourierWriteAsksTheRightItsWindowWasOpenedUnder) {
  namespace rl = rightslogins;
  rl::Create();
  EnsureCourierTemplate("1002");
  const qint64 company = QueryScalar("select id from tzb_kdgs where kg_sn='1005'").toLongLong();
  const qint64 waybill = [&] {
    QVariantMap w = Filled("赵六", "2026-03-11");
    EXPECT_EQ(SaveWaybill(w), "");
    return w.value("id").toLongLong();
  }();
  // A snapshot of all that the writes below can change: template file names, the text of
  // kd1002.qrt, companies and waybills. The amount is included because the waybill change alters
  // nothing else.
  const auto state = [&] {
    QFile f(db.dir().file("report/kd1002.qrt"));
    f.open(QIODevice::ReadOnly);
    return QDir(db.dir().file("report")).entryList(QDir::Files).join(',') + QString::fromUtf8(f.readAll()) +
           QueryValue("select group_concat(kg_sn||kg_name) from tzb_kdgs").toString() +
           QueryValue("select group_concat(id||kd_sjr||kd_je) from tzb_kdd").toString();
  };
  int n = 0;  // each write writes something of its own, so that every allowed one shows
  for (const TMenuRight* right : {&CourierWindowRight(), &SalesQueryRight()}) {
    SCOPED_TRACE(right->name.toStdString());
    std::vector<rl::RightsWrite> writes = {
        {"SaveCourier (new)", [&] { return SaveCourier(0, QString("速递%1").arg(++n), *right); }},
        {"SaveCourier (rename)", [&] { return SaveCourier(company, QString("物流%1").arg(++n), *right); }},
        {"SaveWaybill (new)", [&] {
           QVariantMap w = Filled(QString("收件人%1").arg(++n), "2026-03-11");
           return SaveWaybill(w, *right);
         }},
        {"SaveWaybill (change)", [&] {
           QVariantMap w = LoadWaybill(waybill);
           w["kd_je"] = 10.0 + ++n;
           return SaveWaybill(w, *right);
         }},
        {"TF_Kdgs designer save", [&] {
           // The designer opens modally inside btn_BdsjClick, so the runner must be in place
           // beforehand. It appends a numbered comment to the template text, which makes each save
           // visible in the file.
           DialogScript script;
           ScopedModalRunner designer([&](QDialog* d) {
             if (auto* e = dynamic_cast<TF_ReportDesign*>(d)) {
               e->editor->setPlainText(e->editor->toPlainText() + QString("<!-- %1 -->").arg(++n));
               e->btnSaveClick();
             }
             return 0;
           });
           TF_Kdgs list(nullptr, *right);
           for (int r = 0; r < list.grid->rowCount(); ++r)
             if (list.grid->value(r, "kg_sn").toString() == "1002") list.grid->setCurrentRow(r);
           list.btn_BdsjClick();
           // The success message becomes an empty string, so this entry reports like SaveCourier
           // and SaveWaybill, where empty means saved and other text is the refusal.
           return script.lastText() == "报表模板已保存。" ? QString() : script.lastText();
         }},
    };
    // These three report a refusal by raising instead of returning a message, so they are wrapped
    // to fit the same list.
    for (auto& w : rl::RaisingWrites({
             {"DeleteCourier", [&] { DeleteCourier(company, *right); }},
             {"DeleteWaybill", [&] { DeleteWaybill(waybill, *right); }},
             {"EnsureCourierTemplate (copies the shared one)",
              [&] { EnsureCourierTemplate(QString::number(3000 + ++n), *right); }},
         }))
      writes.push_back(w);
    rl::ExpectTheRightAskedInsideEachWrite(right->module, right->n, MenuRefusalText(right->name), writes, state);
  }
}

}  // namespace
