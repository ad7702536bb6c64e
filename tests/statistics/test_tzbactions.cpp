// The summary window's document actions: the preview table per number prefix, the till check,
// the format choice before a sale's preview, cancelling an approval from a detail line, and the
// two price-check dialogs run from the window.
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "document/docwidgets.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "statistics/docpreview.h"
#include "statistics/tzbtj.h"
#include "statistics/tzbtjsync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Accepts a template name with or without its old suffix: "spxs.fr3" and "spxs" both lead to
// report/spxs.qrt beside the program.
QString builtTemplate(const QString& name) {
  QString base = name;
  if (base.endsWith(".fr3")) base.chop(4);
  return QCoreApplication::applicationDirPath() + "/report/" + base + ".qrt";
}

QString screenFile(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir + "/" + name;
}

// Due and paid are the same amount, so the document is settled in full.
DocHead actionHead(const QString& no, const QString& date, const QString& partner, double amount) {
  DocHead h;
  h.no = no;
  h.date = date;
  h.partner = partner;
  h.due = amount;
  h.paid = amount;
  return h;
}

// A posted sale before a back-dated purchase receipt (its cost stale by 1.5 a piece) and a
// till receipt, with an operator who may see every price.
class TzbActions : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = "100001";
    s.CurOperatorSn = "100001";
    s.BindOperatorToWarehouse = "0";
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    s.StockSummaryShowsDifference = "1";
    s.SalesTemplate = "spxs.fr3";
    s.SalesReturnTemplate = "xsth.fr3";
    s.PurchaseTemplate = "cgjh.fr3";
    s.TransferTemplate = "kcdbd.fr3";
    db.addWarehouse("100001", "主仓库");
    db.addCustomer("K1", "顾客甲");
    db.addSupplier("S1", "供货商甲");
    db.addGoods("G1", "螺丝", 5);
    db.openingStock("G1", "100001", "2025-01-01", 10, 5);
    // Four pieces at 10, the 40 given in the head.
    DocLine sale{"G1", 4, 10};
    sale.cost = 5;
    ApproveSalesDoc(db.saveSale(actionHead("XS2501200001", "2025-01-20", "K1", 40), {sale}), "admin");
    // Approved after the sale though dated ten days before it; this order makes the stale cost.
    // The average from the 10th on is (10 × 5 + 10 × 8) / 20 = 6.5, while the sale keeps the 5 it
    // was posted with. Approving the receipt first would leave nothing for the price checks to
    // correct.
    ApprovePurchaseReceipt(db.saveReceipt(actionHead("CJ2501100001", "2025-01-10", "S1", 80), {{"G1", 10, 8}}), "admin");
  }
  // The viewers set by the tests refer to their local variables, so none may outlive its test.
  void TearDown() override { SetReportViewer({}); }
  // Expects the bare name without a suffix. A template not copied stays unknown to the preview,
  // which one test uses on purpose.
  void copyTemplate(const QString& name) {
    QDir().mkpath(db.dir().file("report"));
    QFile::copy(builtTemplate(name), db.dir().file("report/" + name + ".qrt"));
  }
  // The window on the detail of January 2025, its rows read.
  void openOnJanuary(TF_Tzbtj& w) {
    w.show();
    w.period->setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
    w.btnSearch1Click();
  }
  // Gives the first matching row, or -1 when there is none; a document with several lines is found
  // by its first.
  static int rowOf(TDataGrid* g, const QString& field, const QString& value) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->value(r, field).toString() == value) return r;
    return -1;
  }
};

TEST_F(TzbActions, EveryPrefixNamesItsTemplatesVariablesAndLines) {
  struct Case {
    const char* prefix;
    const char* withCost;
    const char* withoutCost;
    const char* vars;
    const char* lines;
  };
  // Kinds may share a template and still differ in their variables: BS and BY print on the same
  // form, but with spbs and spby. Others share everything but the template, such as SC and ST.
  const Case cases[] = {
      {"XS", "spxs.fr3", "spxs.fr3", "spxs", "XS"},     {"XT", "xsth.fr3", "xsth.fr3", "xsth", "XT"},
      {"XH", "xshh.fr3", "xshh.fr3", "xshh", "XH"},     {"CJ", "cgjh.fr3", "cgjh.fr3", "cgjh", "CJ"},
      {"CT", "cgth.fr3", "cgth2.fr3", "cgth", "CT"},    {"DB", "kcdbd.fr3", "kcdbd.fr3", "kcdb", "DB"},
      {"BS", "bsby.fr3", "bsby2.fr3", "spbs", "BS"},    {"BY", "bsby.fr3", "bsby2.fr3", "spby", "BY"},
      {"CF", "cfd.fr3", "cfd2.fr3", "spcf", "CF"},      {"KB", "kbd.fr3", "kbd2.fr3", "spkb", "KB"},
      {"PD", "kcpdd.fr3", "kcpdd.fr3", "kcpd", "PD"},   {"JH", "khjh.fr3", "khjh.fr3", "khjh", "khjh"},
      {"HH", "khjh.fr3", "khjh.fr3", "khjh", "khjh"},   {"JG", "cpjgd.fr3", "cpjgd2.fr3", "JG", "JG"},
      {"SC", "scrkd.fr3", "scrkd2.fr3", "SC", "SC"},    {"ST", "sctkd.fr3", "sctkd2.fr3", "SC", "SC"},
      {"LY", "bmlyd.fr3", "bmlyd2.fr3", "LY", "LY"},    {"LT", "bmthd.fr3", "bmthd2.fr3", "LY", "LY"},
      {"LF", "bmbfd.fr3", "bmbfd2.fr3", "LY", "LY"},    {"WF", "wfjgd.fr3", "wfjgd2.fr3", "WF", "WF"},
      {"WS", "wfshd.fr3", "wfshd2.fr3", "WS", "WS"},    {"WT", "wftzd.fr3", "wftzd2.fr3", "WT", "WT"},
  };
  // A kind added to the program without a row in this table fails here.
  EXPECT_EQ(PreviewKinds().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const QString no = QString::fromLatin1(c.prefix) + "2501010001";
    for (bool cost : {true, false}) {
      Session().CanSeeCostPrice = cost;
      const TPreviewPlan p = PlanPreview(no, true);
      ASSERT_TRUE(p.found);
      // The till check is switched on, but no till receipt carries these made-up numbers, so even
      // XS stays an ordinary sale.
      EXPECT_FALSE(p.till);
      // Without the cost right many kinds change to a second form; those with the same name in
      // both columns do not depend on it.
      EXPECT_EQ(p.templ, QString::fromLatin1(cost ? c.withCost : c.withoutCost));
      EXPECT_EQ(p.vars, QString::fromLatin1(c.vars));
      EXPECT_EQ(p.lines, QString::fromLatin1(c.lines));
      EXPECT_TRUE(QFile::exists(builtTemplate(p.templ))) << p.templ.toStdString();
    }
  }
  // An order number without a preview, an unknown prefix, an empty number and one shorter than a
  // prefix all give a plan that is not found.
  for (const char* none : {"DH2501010001", "ZZ1", "", "X"}) EXPECT_FALSE(PlanPreview(none, true).found) << none;
}

TEST_F(TzbActions, TillReceiptPreviewsOnTheTillFormOnlyWithTheCheck) {
  // A row with the sale's number in this table is what turns the sale into a till receipt.
  ExecSql("insert into tzb_posxsd (gl_djh, pos_xsrq, ck_sn, a_name, pos_yfje, pos_sfje) values "
          "('XS2501200001','2025-01-20 10:00:00','100001','admin',40,40)");
  EXPECT_TRUE(PlanPreview("XS2501200001", true).till);
  const TPreviewPlan plain = PlanPreview("XS2501200001", false);
  EXPECT_FALSE(plain.till);
  EXPECT_EQ(plain.templ, "spxs.fr3");
  // The check alone is not enough: a purchase number has no till row.
  EXPECT_FALSE(PlanPreview("CJ2501100001", true).till);

  copyTemplate("posxsd");
  copyTemplate("spxs");
  QStringList titles;
  int lines = -1;
  SetReportViewer([&](TReport& r) {
    titles << r.variable("sTitle");
    // Counted inside the viewer, because the lines are open only while the preview runs; the test
    // confirms below that they are closed afterwards.
    lines = int(F_DataModule->Q_GoodsPrin.recordCount());
  });
  // The same document twice, with and without the check, so that only the check can explain the
  // different titles.
  PreviewDocument("XS2501200001", true);
  PreviewDocument("XS2501200001", false);
  ASSERT_EQ(titles.size(), 2);
  EXPECT_EQ(titles[0], "POS销售单");
  EXPECT_NE(titles[1], "POS销售单");
  EXPECT_EQ(lines, 1);  // the sale's one line
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
  // A kind without a preview shows nothing.
  PreviewDocument("DH2501010001", true);
  // Still two, so the viewer was not called again.
  EXPECT_EQ(titles.size(), 2);
}

TEST_F(TzbActions, SalesFormatChoiceComesFirstAndItsTemplateIsRead) {
  // The session names spxs.fr3 at first, which is not in the folder. A preview that read the
  // template name before the choice would find no form to show.
  copyTemplate("spxs2");
  Session().ChooseSalesPrintFormat = "1";
  QString kindDuringChoice;
  ScopedModalRunner runner([&](QDialog* d) {
    // The kind is set only while the dialog is open, so it has to be noted here; afterwards it is
    // empty again.
    kindDuringChoice = Session().PrintChoiceKind;
    EXPECT_NE(dynamic_cast<TF_PrinSele*>(d), nullptr);
    Session().SalesTemplate = "spxs2.fr3";  // the operator's choice
    return 1;
  });
  int shown = 0;
  SetReportViewer([&](TReport&) { ++shown; });
  PreviewDocument("XS2501200001", false);
  EXPECT_EQ(kindDuringChoice, "spxs");
  EXPECT_TRUE(Session().PrintChoiceKind.isEmpty());
  EXPECT_EQ(shown, 1);  // spxs2 is the only sales template in the folder
}

TEST_F(TzbActions, CancellingFromTheDetailRefreshesOnlyWhenTheRoutineSaysOk) {
  TF_Tzbtj w;
  openOnJanuary(w);
  const int row = rowOf(w.cxGrid1, "gl_djh", "XS2501200001");
  // Stops the test if the sale is not listed, since -1 is no row to select.
  ASSERT_GE(row, 0);
  const int before = w.cxGrid1->rowCount();
  w.cxGrid1->setCurrentRow(row);
  {
    DialogScript script;
    // The answer is laid down before the click, because the question comes up during it.
    script.answer(MsgResult::No);  // the routine's own question, declined
    w.btn_UnChkClick();
    EXPECT_EQ(w.cxGrid1->rowCount(), before);
    EXPECT_EQ(Session().UnpostResult, "");
  }
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    w.cxGrid1->setCurrentRow(rowOf(w.cxGrid1, "gl_djh", "XS2501200001"));
    w.btn_UnChkClick();
    EXPECT_EQ(Session().UnpostResult, "ok");
    // The sale has a single line, so exactly one row disappears.
    EXPECT_EQ(w.cxGrid1->rowCount(), before - 1);
    EXPECT_EQ(rowOf(w.cxGrid1, "gl_djh", "XS2501200001"), -1);
    EXPECT_TRUE(w.rMxb->isChecked());
  }
  // Taking the sale back has to leave the ledgers consistent, not just remove the row from the
  // grid.
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(TzbActions, SummaryRefusesCancellingAndPriceCheckOutsideCostMode) {
  TF_Tzbtj w;
  openOnJanuary(w);
  // A redemption line has no un-posting: nothing is called, nothing asked.
  posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("dh")}, {"gl_djh", QStringLiteral("DH2501210001")},
                                       {"gl_kdrq", QStringLiteral("2025-01-21")}, {"g_sn", QStringLiteral("G1")},
                                       {"ck_sn", QStringLiteral("100001")}, {"gl_sl", 0}});
  // The row was written straight into the table, so the window has to search again before it can
  // be selected.
  w.btnSearch1Click();
  {
    DialogScript script;
    w.cxGrid1->setCurrentRow(rowOf(w.cxGrid1, "gl_djh", "DH2501210001"));
    const int before = w.cxGrid1->rowCount();
    w.btn_UnChkClick();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(w.cxGrid1->rowCount(), before);
  }
  // Switches to the summary with the cost mode left off. With it on, the same price button starts
  // the difference check instead of refusing.
  w.rHzbClick();
  DialogScript script;
  w.btn_UnChkClick();
  EXPECT_EQ(script.lastText(), "取消审核操作只能在“明细表”进行。");
  w.btn_JgtbClick();
  EXPECT_EQ(script.lastText(), "价格同步作只能在“明细表”进行。");
}

TEST_F(TzbActions, SynchronisationFromTheDetailRewritesAndReopensTheRows) {
  TF_Tzbtj w;
  openOnJanuary(w);
  int shown = 0;
  ScopedModalRunner runner([&](QDialog* d) {
    auto* tb = dynamic_cast<TF_Tzbtj_Tb*>(d);
    EXPECT_NE(tb, nullptr);
    if (!tb) return 0;
    ++shown;
    tb->FormActivate();
    EXPECT_TRUE(tb->grab().save(screenFile("tzbtj_tb.png")));
    EXPECT_EQ(tb->comCk->currentKey(), "-1");
    // Starts before the sale of the 20th, so that it falls into the range to be rewritten.
    tb->tdate1->setDate(QDate(2025, 1, 1));
    tb->chkJg->setChecked(true);
    tb->btnSaveClick();
    // Hands the result set by the save back to the window, as the modal loop would have done.
    return tb->result();
  });
  DialogScript script;
  // The save inside the dialog asks for confirmation. The script has to exist before the button is
  // clicked, although it stands after the runner.
  script.answer(MsgResult::Yes);
  w.btn_JgtbClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(script.lastText(), "单价同步完成！");
  // The average of the opening stock and the receipt, (50 + 80) / 20. The ledger row and the
  // document's own line must both receive it, or the two would disagree.
  EXPECT_DOUBLE_EQ(Num("select gl_cbj from tzb_goodslist where gl_djh='XS2501200001'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select ls_cbj from tzb_lsxssp where gl_djh='XS2501200001'"), 6.5);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
  // Without the cost right the rewrite is not offered.
  Session().CanSeeCostPrice = false;
  w.btn_JgtbClick();
  // The counter stays at 1, so no second dialog was opened.
  EXPECT_EQ(shown, 1);
}

TEST_F(TzbActions, DifferenceCheckCorrectsTheSeededDifferenceAndSaysSo) {
  TF_Tzbtj w;
  openOnJanuary(w);
  w.rHzbClick();
  w.chkCbj->setChecked(true);
  // Setting the box is followed by the click handler called by hand, so that the grid shows the
  // difference column before it is read.
  w.chkBqClick();
  const int row = rowOf(w.cxGrid2, "g_sn", "G1");
  ASSERT_GE(row, 0);
  // Issues at the stale cost 5 instead of 6.5: 4 × 1.5 short.
  ASSERT_NEAR(w.cxGrid2->value(row, "ceje").toDouble(), 6, 1e-9);
  // The dialog works on the goods of the current row, so the selection decides what is corrected.
  w.cxGrid2->setCurrentRow(row);
  QString msg;
  ScopedModalRunner runner([&](QDialog* d) {
    auto* c = dynamic_cast<TF_Tzbtj_Cehd*>(d);
    EXPECT_NE(c, nullptr);
    if (!c) return 0;
    c->FormActivate();
    EXPECT_TRUE(c->grab().save(screenFile("tzbtj_cehd.png")));
    // Kept for the check below, because the dialog is gone once the button returns.
    msg = c->tmsg->text();
    // The start of the window's period is taken over as the first day of the correction.
    EXPECT_EQ(c->tdate1->date(), QDate(2025, 1, 1));
    c->btnSaveClick();
    return c->result();
  });
  DialogScript script;
  script.answer(MsgResult::Yes);
  w.btn_JgtbClick();
  EXPECT_EQ(msg, "当前商品：G1  螺丝，差额：6");
  EXPECT_EQ(script.lastText(), "单价同步完成！");
  // The window searched again: the difference is gone.
  const int after = rowOf(w.cxGrid2, "g_sn", "G1");
  ASSERT_GE(after, 0);
  EXPECT_NEAR(w.cxGrid2->value(after, "ceje").toDouble(), 0, 1e-9);
}

}  // namespace
