// Quotations: saving staged quotes, the lists' filters, and the window with its dialogs offscreen.
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "document/partnerpanel.h"
#include "salesext/bjglforms.h"
#include "salesext/bjgllogic.h"
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "platform/apperror.h"
#include "statistics/statwidgets.h"

#include <QCoreApplication>
#include <functional>
#include <limits>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The text form matches how quote dates are stored and compared, so tests can use it both as an
// expected value and as a filter bound.
QString BjglToday() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// Seeds two customers, a supplier, two goods and two staff members on top of the posting database.
// The tests tell rows apart by these keys, so a change to a seeded name, price or model shifts the
// counts they expect.
class QuoteDb : public PostingDb {
public:
  // Session() hands out shared state, so the rights and operator name set here are what the
  // quotation code reads later. The partner type update has to follow the partners it fills in.
  QuoteDb() {
    TSessionState& s = Session();
    s.CurOperatorName = "amy";
    s.CurRoleSn = "100001";
    s.MoneyDecimals = 2;
    s.CanSeeSalePrice = true;
    s.CanSeeCostPrice = true;
    addCustomer("K1", "甲公司");
    // The parentheses and hyphen are deliberate: the filter test types this name whole and expects
    // it to match literally.
    addCustomer("K2", "乙(上海)-分公司");
    addSupplier("S1", "丙供应");
    // The partner lists show partners of a known type.
    ExecSql("update tzb_khxx set kt_sn=(select kt_sn from tzb_khtype order by id limit 1)");
    addGoods("G1", "投影仪");
    addGoods("G2", "音箱");
    // No where clause, so G1 and G2 share model X-1 and price 120. A search on the model therefore
    // finds both goods, and a test that needs different prices changes one of them itself.
    ExecSql("update tzb_goods set g_jy=0, g_jj=80, g_sj=120, dw_name='台', gg_name='X-1'");
    // G1 gets a short code of its own, so a search for it separates the two goods that the shared
    // model cannot.
    ExecSql("update tzb_goods set g_jm='TYY' where g_sn='G1'");
    // An update, not an insert: it relies on user 100001 being in the database already, whereas
    // 100002 is added below.
    ExecSql("update tzb_user set u_name='张三', u_jy=0 where u_sn='100001'");
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('100002', '李四', 0)");
  }
  // A quote as the entry dialog stores it, with its own date and staff member.
  static void quote(const QString& cust, const QString& goods, double price, const QString& date,
                    const QString& staff = "100001") {
    // Writes the table directly, bypassing staging and its checks, so a test can choose any date
    // and even a partner key that has no partner row.
    ExecSql("insert into tzb_khbj (g_sn, kb_bj, kh_sn, kb_bjrq, u_sn, a_name, kb_note) values (?,?,?,?,?,'amy','')",
            {goods, price, cust, date, staff});
  }
  // Runs the list statement with its own parameters and returns the row count, so the filter is
  // tested through the SQL it really produces.
  static int listed(const TQuoteFilter& f) {
    const TQueryStatement st = QuoteListStatement(f);
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    return q.recordCount();
  }
};

// GoogleTest builds a new fixture object for each test, so db is constructed, and the seed data
// laid down, before each test body starts.
class QuoteLogic : public ::testing::Test {
protected:
  QuoteDb db;
};

// Two prices for G1 stay two rows; staging does not merge them. The save keeps staging order,
// which is why 95.5, entered after 100, becomes the customer's price.
TEST_F(QuoteLogic, StagedLinesSaveInOrderAndTheLaterPriceIsTheCustomerPrice) {
  StageQuoteLine("G1", 100);
  StageQuoteLine("G1", 95.5);
  StageQuoteLine("G2", 0);  // a zero price is taken as it is
  // The fields are side, typed partner text, picked key, staff and note. The blanks around the
  // name must not cause a refusal, and those around the note must be gone from the stored row.
  EXPECT_EQ(SaveStagedQuotes({QuoteSide::Customer, " 甲公司 ", "K1", "100002", " 年底 (促销) "}), "");
  EXPECT_EQ(Num("select count(*) from tzb_khbj"), 3);
  // The inner select fixes the id order before the prices are joined, so the expected text also
  // proves the order of saving.
  EXPECT_EQ(Text("select group_concat(kb_bj, '|') from (select kb_bj from tzb_khbj order by id)"), "100|95.5|0");
  EXPECT_EQ(Text("select kb_bjrq||'/'||kh_sn||'/'||u_sn||'/'||a_name||'/'||kb_note from tzb_khbj limit 1"),
            BjglToday() + "/K1/100002/amy/年底 (促销)");
  EXPECT_EQ(GetCustomerPrice("K1", "G1"), "95.5");
  EXPECT_EQ(StagedQuoteCount(), 0);

  // Supplier quotes always name the default staff member.
  StageQuoteLine("G2", 60);
  // Staff 100002 is passed in on purpose; the stored row must still carry 100001.
  EXPECT_EQ(SaveStagedQuotes({QuoteSide::Supplier, "丙供应", "S1", "100002", ""}), "");
  EXPECT_EQ(Text("select ghs_sn||'/'||u_sn||'/'||gb_bj from tzb_ghsbj"), "S1/100001/60");
}

// Blank text and text without a picked key are separate refusals on both sides. Spaces count as
// blank, and a partial name such as 甲公 is not resolved to a customer by the save.
TEST_F(QuoteLogic, SaveRefusesAMissingOrUnpickedPartnerAndKeepsTheStagedLines) {
  struct Case {
    QuoteSide side;
    QString text, sn, refusal;
  };
  const Case cases[] = {
      {QuoteSide::Customer, "  ", "", "客户名称必须填写！"},
      {QuoteSide::Customer, "甲公", "", "客户名称不正确，重新填写！"},
      {QuoteSide::Supplier, "", "", "供货商名称必须填写！"},
      {QuoteSide::Supplier, "丙", "", "供货商名称不正确，重新填写！"},
  };
  StageQuoteLine("G1", 10);
  for (const Case& c : cases) {
    EXPECT_EQ(SaveStagedQuotes({c.side, c.text, c.sn, "100001", ""}), c.refusal);
    // Checked after each refusal, because the next case needs the same staged line to still be
    // there.
    EXPECT_EQ(StagedQuoteCount(), 1);
  }
  // Adds up both quote tables, so a row written to the wrong side would show too.
  EXPECT_EQ(Num("select (select count(*) from tzb_khbj)+(select count(*) from tzb_ghsbj)"), 0);
  // An empty staging list saves nothing and is no refusal.
  ClearOperatorTemp();
  EXPECT_EQ(SaveStagedQuotes({QuoteSide::Customer, "甲公司", "K1", "100001", ""}), "");
  EXPECT_EQ(Num("select count(*) from tzb_khbj"), 0);
}

// Five quotes are stored and three are in reach: prices 10, 11 and 13. The quote of 11 lies on the
// end date itself, so the upper bound must be inclusive.
TEST_F(QuoteLogic, ListFiltersByDatesPartnerGoodsAndStaff) {
  const QString end = "2026-03-31";
  QuoteDb::quote("K1", "G1", 10, "2026-03-01");
  QuoteDb::quote("K1", "G2", 11, end, "100002");
  QuoteDb::quote("K1", "G1", 12, "2026-04-01");  // the day after the range
  QuoteDb::quote("K2", "G2", 13, "2026-03-15");
  QuoteDb::quote("K9", "G2", 14, "2026-03-15");  // partner gone: not listed
  // The partner text 全部客户 stands for no partner filter; taken as a name it would match neither
  // customer.
  TQuoteFilter f{QuoteSide::Customer, "2026-03-01", end, "全部客户", "", ""};
  EXPECT_EQ(QuoteDb::listed(f), 3);
  // Oldest entry first.
  {
    // Order follows entry, not date: the quote of 13 from 03-15 was entered after the quote of 11
    // from 03-31, so it comes last. Sorting by date would put 甲公司 at the end.
    const TQueryStatement st = QuoteListStatement(f);
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.text("kb_bj"), "10");
    q.last();
    EXPECT_EQ(q.text("kh_name"), "乙(上海)-分公司");
  }
  struct Case {
    QString partner, goods, staff;
    int rows;
  };
  // Counts refer to the three rows in range. For example 甲 finds 10 and 11, the short code finds
  // just the G1 quote of 10, and staff 100002 entered just the 11.
  const Case cases[] = {
      {"乙(上海)-分公司", "", "", 1},  // a picked name with parentheses and a hyphen
      {"甲", "", "", 2},
      {"k1", "", "", 2},               // the key, without case
      {"", "tyy", "", 1},              // the goods' short code
      {"", "x", "", 3},                // the model (规格型号), without case
      {"", "", "100002", 1},
      {"", "", "-1", 3},               // every staff member
      {"丁", "", "", 0},
  };
  for (const Case& c : cases) {
    // The filter object is reused, so all three fields are overwritten in each round; a field left
    // out would carry over from the case before.
    f.partnerText = c.partner;
    f.goodsText = c.goods;
    f.staffSn = c.staff;
    EXPECT_EQ(QuoteDb::listed(f), c.rows) << c.partner.toStdString() << "/" << c.goods.toStdString();
  }
}

// The supplier save stores staff 100001 although none is given. Deleting that user must not drop
// the quote, so the list cannot require a matching staff row.
TEST_F(QuoteLogic, QuotesStayListedWhenTheirStaffRowIsGone) {
  StageQuoteLine("G1", 50);
  ASSERT_EQ(SaveStagedQuotes({QuoteSide::Supplier, "丙供应", "S1", "", ""}), "");
  ExecSql("delete from tzb_user where u_sn='100001'");
  EXPECT_EQ(QuoteDb::listed({QuoteSide::Supplier, BjglToday(), BjglToday(), "", "", ""}), 1);
}

// The sort column is a name placed in SQL, which a bound parameter cannot carry, so a name outside
// the known columns must fall back to the goods code.
TEST_F(QuoteLogic, GoodsListOrdersOnlyByListedColumns) {
  ExecSql("update tzb_goods set g_sj=200 where g_sn='G1'");
  const double goodsRows = Num("select count(*) from tzb_goods");
  // Returns the first goods code, or the row count as text when there are not two rows, so a wrong
  // count is readable in the failure message.
  const auto first = [](const QString& order, bool desc) {
    const TQueryStatement st = QuoteGoodsStatement(false, "", order, desc);
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    return q.recordCount() == 2 ? q.text("g_sn") : QString("rows:%1").arg(q.recordCount());
  };
  // G1 now sells at 200 and G2 still at 120, so descending starts with G1 and ascending with G2.
  EXPECT_EQ(first("g_sj", true), "G1");
  EXPECT_EQ(first("g_sj", false), "G2");
  EXPECT_EQ(first("g_name; drop table tzb_goods", false), "G1");  // not a listed column: by code
  EXPECT_EQ(Num("select count(*) from tzb_goods"), goodsRows);
}

// Both quotes share customer, goods and date, so the id alone tells them apart: the first goes
// from 12.5 to 13.25 and the 30 stays.
TEST_F(QuoteLogic, PriceChangeWritesTheQuoteById) {
  QuoteDb::quote("K1", "G1", 12.5, BjglToday());
  QuoteDb::quote("K1", "G1", 30, BjglToday());
  const qint64 first = qint64(Num("select min(id) from tzb_khbj"));
  SetQuotePrice(QuoteSide::Customer, first, 13.25);
  EXPECT_EQ(Text("select group_concat(kb_bj, '|') from (select kb_bj from tzb_khbj order by id)"), "13.25|30");
  // Blank partner text, spaces included, gives the title for all customers; otherwise the text
  // itself goes in the parentheses.
  EXPECT_EQ(QuotePrintTitle(QuoteSide::Customer, "  "), "(全部客户)报价表");
  EXPECT_EQ(QuotePrintTitle(QuoteSide::Supplier, "丙供应"), "(丙供应)报价表");
}

// ================================================================================ the forms

class QuoteForm : public QuoteLogic {
protected:
  // Images and the exported PDF go to a folder beside the binary's directory; it is created on
  // demand because saving into a missing folder fails.
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // Leaves the current row as it was when nothing matches, and ends on the last match when several
  // rows do, so callers pass a value that is unique in the grid.
  static void pickRow(TDataGrid* grid, const QString& field, const QString& value) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->value(r, field).toString() == value) grid->setCurrentRow(r);
  }
  // Stages a goods item through the price dialog with the given price.
  static void stage(TF_Bjgl_Add& dlg, const QString& goods, double price) {
    // The runner takes the place of the modal loop, which would otherwise wait for a user. It must
    // exist before the click that opens the dialog. An unexpected dialog is rejected, so nothing
    // gets staged and the caller's row count fails.
    ScopedModalRunner run([price](QDialog* d) {
      auto* sele = dynamic_cast<TF_Bjgl_Sele*>(d);
      if (!sele) return int(QDialog::Rejected);
      sele->tprice->setValue(price);
      sele->btnOKClick();
      return sele->result();
    });
    // The price dialog opens for the grid's current row, so the goods must be selected before the
    // click.
    pickRow(dlg.gridGoods, "g_sn", goods);
    dlg.btnSeleClick();
  }
};

TEST_F(QuoteForm, EntryDialogSavesPickedCustomerAndRendersWithRows) {
  TF_Bjgl_Add dlg;
  dlg.show();
  ASSERT_EQ(dlg.gridGoods->rowCount(), 2);
  stage(dlg, "G1", 99);
  stage(dlg, "G1", 88.8);
  ASSERT_EQ(dlg.gridStaged->rowCount(), 2);
  EXPECT_EQ(dlg.comUser->currentText(), "张三");
  dlg.tPartner->setText("甲");
  // Qt's setText does not emit textEdited, so the signal is sent by hand to open the partner panel
  // as typing would.
  Q_EMIT dlg.tPartner->textEdited("甲");
  ASSERT_TRUE(dlg.panel->isVisible());
  QCoreApplication::processEvents();
  ASSERT_TRUE(dlg.grab().save(screens() + "/bjgl_add.png"));
  pickRow(dlg.panel->grid, "kh_sn", "K1");
  // Picking fills in the full name and supplies the customer key; without that key the save below
  // would be refused.
  ASSERT_TRUE(dlg.panel->pick());
  EXPECT_EQ(dlg.tPartner->text(), "甲公司");
  dlg.comUser->setCurrentIndex(dlg.comUser->findKey("100002"));
  DialogScript d;
  dlg.btnOKClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted) << d.texts().join("|").toStdString();
  // Each part is the price followed directly by the staff key: 99 and 100002 make 99100002. It
  // shows that the staff member chosen after staging applies to both lines.
  EXPECT_EQ(Text("select group_concat(kb_bj||u_sn, '|') from (select * from tzb_khbj order by id)"),
            "99100002|88.8100002");
  EXPECT_EQ(GetCustomerPrice("K1", "G1"), "88.8");
}

TEST_F(QuoteForm, CloseWithYesAfterARefusedSaveKeepsTheDialogAndItsLines) {
  TF_Bjgl_Add dlg;
  dlg.show();
  stage(dlg, "G1", 10);
  stage(dlg, "G2", 20);
  dlg.tPartner->setText("甲公司");
  Q_EMIT dlg.tPartner->textEdited("甲公司");  // typed, not picked
  DialogScript d;
  d.answer(MsgResult::Yes);  // "所选商品还未保存，是否保存？"
  dlg.reject();
  // The order matters: first the question about unsaved lines, then the refusal from the save that
  // Yes started. Closing must stop there, or the operator would lose the lines.
  EXPECT_EQ(d.texts().join("|"), "所选商品还未保存，是否保存？|客户名称不正确，重新填写！");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.gridStaged->rowCount(), 2);
  EXPECT_EQ(StagedQuoteCount(), 2);
  EXPECT_EQ(Num("select count(*) from tzb_khbj"), 0);
  // No drops them and closes.
  d.answer(MsgResult::No);
  dlg.reject();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(StagedQuoteCount(), 0);
}

// Pressing OK without touching the price must write back the same figure, so 12.5 may not be
// altered by the trip through the edit field.
TEST_F(QuoteForm, PriceDialogShowsTheQuoteAndKeepsItUnchanged) {
  QuoteDb::quote("K1", "G1", 12.5, BjglToday());
  TF_Bjgl f;
  f.show();
  ASSERT_EQ(f.cust.grid->rowCount(), 1);
  ScopedModalRunner run([](QDialog* d) {
    auto* m = dynamic_cast<TF_Bjgl_Modi*>(d);
    if (!m) return int(QDialog::Rejected);
    EXPECT_NEAR(m->tprice->value(), 12.5, 1e-9);
    EXPECT_EQ(m->lPrice->text(), "我方报价：");
    EXPECT_EQ(m->gname->text(), "投影仪");
    m->btnOKClick();
    return m->result();
  });
  f.btnModiClick();
  EXPECT_NEAR(Num("select kb_bj from tzb_khbj"), 12.5, 1e-9);
  f.hide();
}

TEST_F(QuoteForm, AdvancedSearchStaffAppliesToOneQueryOnly) {
  QuoteDb::quote("K1", "G1", 10, BjglToday(), "100001");
  QuoteDb::quote("K1", "G2", 11, BjglToday(), "100002");
  QuoteDb::quote("K2", "G2", 12, BjglToday(), "100002");
  TF_Bjgl f;
  f.show();
  ASSERT_EQ(f.cust.grid->rowCount(), 3);
  // A cancelled search changes nothing and the dialog is kept.
  {
    // Cancelling straight away must leave the three rows listed, which shows that opening the
    // search does not itself change the filter.
    ScopedModalRunner run([](QDialog*) { return int(QDialog::Rejected); });
    f.btnCxClick();
  }
  EXPECT_EQ(f.cust.grid->rowCount(), 3);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* cx = dynamic_cast<TF_Bjgl_Cx*>(d);
      if (!cx) return int(QDialog::Rejected);
      cx->tPartner->setText("甲公司");
      cx->comUser->setCurrentIndex(cx->comUser->findKey("100002"));
      cx->btnOKClick();
      return cx->result();
    });
    f.btnCxClick();
  }
  // The customer text is carried over to the page's own box, while the staff choice is not. That
  // is why the next plain search finds both of K1's quotes, not just the one by 100002.
  EXPECT_EQ(f.cust.tPartner->text(), "甲公司");
  ASSERT_EQ(f.cust.grid->rowCount(), 1);
  EXPECT_EQ(f.cust.grid->value(0, "g_sn").toString(), "G2");
  f.btnSearch1Click();  // F2 again: every staff member for the same customer text
  EXPECT_EQ(f.cust.grid->rowCount(), 2);
  f.hide();
}

TEST_F(QuoteForm, SupplierPageOnlyWithTheCostRight) {
  TF_Bjgl f;
  f.show();
  EXPECT_TRUE(f.pages->isTabVisible(1));
  // The supplier page is left open before the right is taken away, so showing the same window
  // again has to move to the customer page as well as hide the tab.
  f.pages->setCurrentIndex(1);
  f.hide();
  Session().CanSeeCostPrice = false;
  f.show();
  EXPECT_EQ(f.pages->currentIndex(), 0);
  EXPECT_FALSE(f.pages->isTabVisible(1));
  // The purchase price column on the customer page depends on the same right, so hiding the
  // supplier tab alone is not enough.
  EXPECT_FALSE(f.cust.grid->columnByField("g_jj")->visible());
  f.hide();
}

TEST_F(QuoteForm, WindowRendersAndPrintsTheEmptyCustomerTitle) {
  QuoteDb::quote("K1", "G1", 10, BjglToday());
  QuoteDb::quote("K2", "G2", 12.5, BjglToday());
  ExecSql("insert into tzb_ghsbj (g_sn, gb_bj, ghs_sn, gb_bjrq, u_sn, a_name) values ('G1', 70, 'S1', ?, '100001', 'amy')",
          {BjglToday()});
  TF_Bjgl f;
  f.show();
  ASSERT_EQ(f.cust.grid->rowCount(), 2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(screens() + "/bjgl.png"));
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.supp.grid->rowCount(), 1);
  EXPECT_EQ(f.supp.grid->value(0, "ghs_name").toString(), "丙供应");
  f.pages->setCurrentIndex(0);

  // Cuts the file name off the template path, leaving the folder the report is loaded from.
  const QString folder = QDir(ReportTemplatePath("bjglkh")).absolutePath().section('/', 0, -2);
  QDir().mkpath(folder);
  const QString src = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/bjglkh.qrt");
  // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
  QFile::remove(folder + "/bjglkh.qrt");
  ASSERT_TRUE(QFile::copy(src, folder + "/bjglkh.qrt"));
  const QString pdf = screens() + "/bjglkh.pdf";
  // Removes the result of an earlier run, so the text checked below can come only from this print.
  QFile::remove(pdf);
  // Exports the report in place of showing it. The lambda holds a reference to the local pdf path,
  // so the viewer must be reset before this test returns.
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  f.btnPrintClick();
  SetReportViewer({});
  QFile::remove(folder + "/bjglkh.qrt");
  QProcess p;
  // Needs the pdftotext program on the path; if it cannot start, waitForFinished returns false and
  // the test stops there.
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  // All whitespace is dropped because the layout may put gaps or line breaks inside a title or
  // name.
  const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression("\\s+"));
  EXPECT_TRUE(text.contains("(全部客户)报价表")) << text.toStdString();
  EXPECT_TRUE(text.contains("乙(上海)-分公司")) << text.toStdString();
  f.hide();
}

}  // namespace

namespace {

// A quote price handed in without the grid (a second workstation, a stale row) that is no real
// figure is refused with its field's message; nothing is staged or changed.
TEST_F(QuoteLogic, PricesThatAreNotRealAreRefused) {
  QuoteDb::quote("K1", "G1", 30, BjglToday());
  const qint64 quote = qint64(Num("select min(id) from tzb_khbj"));
  StageQuoteLine("G1", 10);
  const qint64 staged = qint64(Num("select min(id) from tzb_tempspxf"));
  // The three ways a price gets in: staging a line, changing a staged line, and changing a saved
  // quote. Each is tried with NaN, infinity and 1e300, nine attempts in all.
  const std::function<void(double)> writers[] = {
      [](double v) { StageQuoteLine("G2", v); },
      [&](double v) { SetStagedQuotePrice(staged, v); },
      [&](double v) { SetQuotePrice(QuoteSide::Customer, quote, v); },
  };
  for (const auto& write : writers)
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
      // Taken anew for each attempt, so a difference points to the one write that caused it.
      const QString before = DatabaseSnapshot();
      // The empty string returned after the write means no refusal, so a price that gets through
      // fails the comparison with the message.
      EXPECT_EQ(RefusalOf([&] {
                  write(v);
                  return QString();
                }),
                QStringLiteral("报价不是有效的数值！"))
          << v;
      EXPECT_EQ(DatabaseSnapshot(), before) << v;
    }
}

// The quotation writes ask the quotations window's right (rcgl 6) of the account as it stands
// when they write: without it, with the account disabled, or with the right withdrawn after the
// window let him in, the operator is refused with the main window's text and nothing is
// written; the administrator and an operator holding it do all of them.
TEST_F(QuoteLogic, EveryQuoteWriteAsksTheWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  QuoteDb::quote("K1", "G1", 100, BjglToday());
  const qint64 id = QueryValue("select max(id) from tzb_khbj").toLongLong();
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"SaveStagedQuotes",
       [] {
         StageQuoteLine("G2", 60);  // the operator's own staging row needs no right
         // The save reports a refusal as returned text; raising it as an AppError lets the shared
         // check treat it like the writes that return nothing.
         if (const QString r = SaveStagedQuotes({QuoteSide::Customer, "甲公司", "K1", "100001", ""}); !r.isEmpty())
           throw AppError(r);
       }},
      {"SetQuotePrice", [id] { SetQuotePrice(QuoteSide::Customer, id, 88); }},
      {"DeleteQuote", [id] { DeleteQuote(QuoteSide::Customer, id); }},
  };
  // Ids with prices reveal each of the three writes: a save adds an entry, a price change alters
  // one, and a delete removes one.
  const QString quotes = "select group_concat(id||':'||kb_bj) from tzb_khbj";
  rl::ExpectTheRightAskedInsideEachWrite(QStringLiteral("rcgl"), 6, MenuRefusalText(QStringLiteral("报价管理！")),
                                        rl::RaisingWrites(writes), [&] { return QueryValue(quotes).toString(); });
}

}  // namespace
