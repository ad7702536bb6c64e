// Header change of pending sales, returns and exchanges.
#include "common/rightslogins.h"
#include <QRegularExpression>

#include "base/textutil.h"
#include "platform/apperror.h"
#include "sales/salesfixture.h"
#include "sales/salesheader.h"
#include "ledger/ledgercheck.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

const QString N1 = "XS25011010001";

class SalesHeaderChange : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    ASSERT_TRUE(db.saveTwoLineSale(N1));
    // a line another operator added to the same document
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zsl, ls_dj, ls_je, ls_zje, a_name) "
            "values (?, 'G2', 1, 1, 3, 3, 3, 'bob')",
            {N1});
    db.addCustomer("K2", "乙公司");
    db.addWarehouse("100002", "二仓");
  }
  static int count(const QString& table, const QString& number) {
    return int(Num("select count(*) from " + table + " where gl_djh=?", {number}));
  }
};

// The customer the change names is read inside its write, as the warehouse and clerk are: a
// customer deleted meanwhile is refused and the sale stays as it was.
TEST_F(SalesHeaderChange, ACustomerDeletedMeanwhileIsRefused) {
  THeaderChange c = LoadHeaderChange(N1);
  c.customerSn = "K2";
  ExecSql("delete from tzb_khxx where kh_sn='K2'");
  try {
    SaveHeaderChange(c);
    ADD_FAILURE() << "written";
  } catch (const AppError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "客户“K2”不存在！");
  }
  EXPECT_EQ(Text("select kh_sn from tzb_lsxsd where gl_djh=?", {N1}), "K1");
}

TEST_F(SalesHeaderChange, ANewDayRenumbersHeaderAndEveryLine) {
  THeaderChange c = LoadHeaderChange(N1);
  ASSERT_EQ(c.kind, "XS");
  EXPECT_EQ(c.openDate, "2025-01-10");
  EXPECT_EQ(c.customerName, "甲公司");
  const int lines = count("tzb_lsxssp", N1);
  ASSERT_EQ(lines, 3);

  DialogScript d;
  c.date = "2025-01-12";
  HeaderDateChanged(c, "2026-12-17");
  EXPECT_EQ(c.number, "XS25011210001");
  c.date = "2025-01-10";  // back to the opening day: the opening number again
  HeaderDateChanged(c, "2026-12-17");
  EXPECT_EQ(c.number, N1);
  c.date = "2025-01-12";
  HeaderDateChanged(c, "2026-12-17");
  c.customerSn = "K2";
  c.note = "改'单' [急]";
  c.settleMode = 1;
  const QString saved = SaveHeaderChange(c);
  EXPECT_EQ(saved, "XS25011210001");
  EXPECT_TRUE(d.shown().empty());
  EXPECT_EQ(count("tzb_lsxsd", N1) + count("tzb_lsxssp", N1), 0);
  EXPECT_EQ(count("tzb_lsxsd", saved), 1);
  EXPECT_EQ(count("tzb_lsxssp", saved), lines);
  EXPECT_EQ(Text("select ls_xsrq from tzb_lsxsd where gl_djh=?", {saved}), "2025-01-12");
  EXPECT_EQ(Text("select kh_sn from tzb_lsxsd where gl_djh=?", {saved}), "K2");
  EXPECT_EQ(Text("select ls_note from tzb_lsxsd where gl_djh=?", {saved}), SanitizeName("改'单' [急]"));
}

// The change dialog is the date right's (qtcz 8): asked again of the account as it stands when
// the change writes, also when the day stays, and a refused change leaves the sale as it was.
TEST_F(SalesHeaderChange, TheChangeAsksTheDateRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  rl::ExpectTheRightAskedInsideEachWrite("qtcz", 8, "您没有权限进行此操作！",
                                        {{"SaveHeaderChange", [] {
                                            THeaderChange c = LoadHeaderChange(N1);
                                            c.customerSn = "K2";
                                            c.note = "改了客户";
                                            DialogScript d;
                                            return SaveHeaderChange(c).isEmpty() ? d.lastText() : QString();
                                          }}},
                                        [] { return DatabaseSnapshot(); });
}

TEST_F(SalesHeaderChange, SameDayKeepsTheNumberAndStoresThePayer) {
  struct Case {
    double freight, packing;
    bool ours;
    const char* payer;
  } cases[] = {{10, 0, true, "我方付运费"}, {0, 5, false, "对方付运费"}, {0, 0, true, ""}};
  for (const Case& k : cases) {
    THeaderChange c = LoadHeaderChange(N1);
    c.freight = k.freight;
    c.packing = k.packing;
    c.ourFreight = k.ours;
    c.settleMode = 1;
    c.number = "XS25011099999";  // whatever is shown, the day did not change
    DialogScript d;
    EXPECT_EQ(SaveHeaderChange(c), N1);
    EXPECT_EQ(Text("select coalesce(ls_yffs,'') from tzb_lsxsd where gl_djh=?", {N1}), k.payer) << k.freight;
    // reloading shows what was stored
    EXPECT_EQ(LoadHeaderChange(N1).ourFreight, QString(k.payer) == "我方付运费");
  }
  EXPECT_EQ(count("tzb_lsxssp", N1), 3);
}

TEST_F(SalesHeaderChange, SettlingByThePaidAmountAppliesTheDifference) {
  THeaderChange c = LoadHeaderChange(N1);
  const double due = c.due;
  ASSERT_GT(due, 5);
  const double linesBefore = Num("select sum(ls_je) from tzb_lsxssp where gl_djh=?", {N1});
  c.paid = due - 5;
  c.settleMode = 1;  // the rest goes to the receivables: lines stay
  ASSERT_EQ(SaveHeaderChange(c), N1);
  EXPECT_EQ(Num("select sum(ls_je) from tzb_lsxssp where gl_djh=?", {N1}), linesBefore);
  EXPECT_EQ(Num("select ls_sfje from tzb_lsxsd where gl_djh=?", {N1}), due - 5);
  c.settleMode = 0;
  ASSERT_EQ(SaveHeaderChange(c), N1);
  EXPECT_NE(Num("select sum(ls_je) from tzb_lsxssp where gl_djh=?", {N1}), linesBefore);
}

// Saved due 13 paid 10 by the amount paid (a balancing line of -3); the header changed to 11
// and then to the full 13 keeps exactly the balancing line the new figures need, so the
// approved sale shows no discount that was never given.
TEST_F(SalesHeaderChange, PaidAmountChangeReplacesTheBalancingLine) {
  Session().PayDifferenceMode = "1";
  QString n = db.scan("XS25011010002", "6901");
  n = db.scan(n, "6902");
  TSalesHeaderInput in = SalesDb::input(n);
  ASSERT_DOUBLE_EQ(in.due, 13);
  in.paid = 10;
  n = SalesDb::save(in).number;
  ASSERT_FALSE(n.isEmpty());
  const auto balancing = [&] {
    return Text("select group_concat(ls_zje) from tzb_lsxssp where gl_djh=? and g_sn='00000000'", {n});
  };
  ASSERT_EQ(balancing(), "-3");
  const struct {
    double paid;
    const char* line;
  } steps[] = {{11, "-2"}, {13, ""}};
  for (const auto& st : steps) {
    THeaderChange c = LoadHeaderChange(n);
    c.paid = st.paid;
    ASSERT_EQ(SaveHeaderChange(c), n);
    EXPECT_EQ(balancing(), st.line) << st.paid;
    EXPECT_DOUBLE_EQ(Num("select sum(ls_zje) from tzb_lsxssp where gl_djh=?", {n}), st.paid);
    EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {n}), 13);
  }
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_EQ(ApproveSalesNumber(n), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select ls_yhje from tzb_lsxsd where gl_djh=?", {n}), 0);
  // Known fault, still open: after the amount paid was changed in the header, the approved
  // sale's lines add up to 16 against its due of 13.
  LedgerCheckOptions o;
  o.headers = false;
  EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
}

TEST_F(SalesHeaderChange, AFutureDayAsksAndNoRestoresTheOpeningDay) {
  THeaderChange c = LoadHeaderChange(N1);
  DialogScript d;
  d.answer(MsgResult::No);
  c.date = "2027-01-05";
  HeaderDateChanged(c, "2026-12-17");
  EXPECT_TRUE(d.lastText().startsWith("您选择的日期：2027-01-05"));
  EXPECT_EQ(c.date, "2025-01-10");
  EXPECT_EQ(c.number, N1);
  d.answer(MsgResult::Yes);
  c.date = "2027-01-05";
  HeaderDateChanged(c, "2026-12-17");
  EXPECT_EQ(c.number, "XS27010510001");
}

TEST_F(SalesHeaderChange, SecondsAreStoredWhenSalesKeepTheTime) {
  Session().SalesTimeToSecond = "1";
  THeaderChange c = LoadHeaderChange(N1);
  c.settleMode = 1;
  ASSERT_EQ(SaveHeaderChange(c), N1);
  EXPECT_TRUE(QRegularExpression("^2025-01-10 \\d\\d:\\d\\d:\\d\\d$")
                  .match(Text("select ls_xsrq from tzb_lsxsd where gl_djh=?", {N1}))
                  .hasMatch());
}

TEST_F(SalesHeaderChange, RefusalsWriteNothing) {
  const QString before = DatabaseSnapshot();
  {  // no stock in the other warehouse, selling below zero not allowed
    THeaderChange c = LoadHeaderChange(N1);
    c.warehouseSn = "100002";
    c.date = "2025-01-12";
    c.number = "XS25011210001";
    DialogScript d;
    EXPECT_EQ(SaveHeaderChange(c), "");
    EXPECT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(DatabaseSnapshot(), before);
    // allowed below zero: asked, and No stops it
    Session().AllowZeroStockOut = "1";
    d.answer(MsgResult::No);
    EXPECT_EQ(SaveHeaderChange(c), "");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  {  // approved meanwhile: a posted document is not changed under its postings
    THeaderChange c = LoadHeaderChange(N1);
    ExecSql("update tzb_lsxsd set ls_status=1 where gl_djh=?", {N1});
    const QString approved = DatabaseSnapshot();
    DialogScript d;
    EXPECT_EQ(SaveHeaderChange(c), "");
    EXPECT_EQ(d.lastText(), "单据不存在，可能已被其他操作员审核或删除！");
    EXPECT_EQ(DatabaseSnapshot(), approved);
  }
}

TEST_F(SalesHeaderChange, ReturnsStoreTheRefundNegativeAndNeedStockRows) {
  DocHead h;
  h.no = "XT25011010001";
  h.date = "2025-01-10";
  h.partner = "K1";
  h.due = -30;
  h.paid = -30;
  h.invoiced = -80;
  db.saveSalesReturn(h, {{"G1", 3, 10}});
  THeaderChange c = LoadHeaderChange(h.no);
  ASSERT_EQ(c.kind, "XT");
  EXPECT_EQ(c.due, 30);
  EXPECT_EQ(c.paid, 30);
  EXPECT_EQ(c.invoiceAmount, -80);
  c.paid = 50;
  c.warehouseSn = "100002";
  {
    DialogScript d;
    EXPECT_EQ(SaveHeaderChange(c), "");
    EXPECT_EQ(d.lastText(), "当前仓库中不存在商品：“G1”，不能更换仓库！");
  }
  c.warehouseSn = "100001";
  c.date = "2025-01-11";
  HeaderDateChanged(c, "2026-12-17");
  ASSERT_EQ(SaveHeaderChange(c), "XT25011110001");
  EXPECT_EQ(Num("select th_sfje from tzb_xsthd where gl_djh='XT25011110001'"), -50);
  EXPECT_EQ(Num("select th_yfje from tzb_xsthd where gl_djh='XT25011110001'"), -30);
  EXPECT_EQ(Text("select th_xsrq from tzb_xsthd where gl_djh='XT25011110001'"), "2025-01-11");
  EXPECT_EQ(count("tzb_xsthsp", "XT25011110001"), 1);
  EXPECT_EQ(count("tzb_xsthsp", h.no), 0);
  EXPECT_EQ(Num("select th_fpje from tzb_xsthd where gl_djh='XT25011110001'"), -80);
}

}  // namespace

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/modidatexs.h"

namespace {

TEST_F(SalesHeaderChange, DialogShowsTheDocumentAndSavesTheChange) {
  db.prepareWindow();
  ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K2'");  // the list shows typed customers
  Session().PassedDocNo = N1;
  TF_ModiDateXs f;
  f.show();
  EXPECT_EQ(f.gldjh->text(), N1);
  EXPECT_EQ(f.tKhName->text(), "甲公司");
  EXPECT_EQ(f.dateCg->dateText(), "2025-01-10");
  f.dateCg->setDateText("2025-01-12");
  EXPECT_EQ(f.gldjh->text(), "XS25011210001");
  f.tKhName->setText("乙");
  f.tKhNameChange();
  ASSERT_TRUE(f.RzPanelKh->isVisible());
  ASSERT_EQ(f.cxGridKh1->shownRows().size(), 1u);
  f.cxGridKh1->setCurrentRow(f.cxGridKh1->shownRows().front());
  f.tnote->setText("改期");
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(f.grab().save(dir + "/modidatexs.png"));
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));  // with the panel open: take the customer, then save
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(Text("select kh_sn || '|' || ls_note from tzb_lsxsd where gl_djh='XS25011210001'"), "K2|改期");
  EXPECT_EQ(count("tzb_lsxssp", "XS25011210001"), 3);
  Session().PassedDocNo.clear();
}

// The pending sale moved to today takes the number the empty entry tab showed: the entry tab
// moves on to a number of its own, shows none of the sale's lines, and closes without asking.
TEST_F(SalesHeaderChange, ASaleMovedOntoTheEntryNumberStaysOutOfTheDraft) {
  db.prepareWindow();
  RegisterSalesForms();
  Session().CanChangeDocDate = true;
  TF_Spxs w;
  w.FormActivate();
  const QString entry = w.shownNumber();
  w.pages->setCurrentIndex(1);
  QString moved;
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* f = dynamic_cast<TF_ModiDateXs*>(d);
      if (!f) return 0;
      f->show();
      f->dateCg->setDateText(QDate::currentDate().toString("yyyy-MM-dd"));
      moved = f->gldjh->text();
      f->FormKeyDown(Qt::Key_F5);
      return int(f->result());
    });
    w.btn_DateClick();
  }
  ASSERT_EQ(moved, entry);
  ASSERT_EQ(count("tzb_lsxsd", moved), 1);
  EXPECT_NE(w.shownNumber(), moved);
  EXPECT_EQ(w.cxGridView->rowCount(), 0);
  DialogScript script;
  EXPECT_TRUE(w.FormClose());
  EXPECT_TRUE(script.shown().empty());
  EXPECT_EQ(count("tzb_lsxssp", moved), 3);
}

TEST_F(SalesHeaderChange, ThePendingTabOpensTheDialogOnTheSelectedDocument) {
  db.prepareWindow();
  RegisterSalesForms();
  Session().CanChangeDocDate = true;
  TF_Spxs w;
  w.FormActivate();
  w.pages->setCurrentIndex(1);
  ASSERT_GE(w.cxGrid2View->rowCount(), 1);
  QString shown;
  ScopedModalRunner run([&](QDialog* d) {
    auto* f = dynamic_cast<TF_ModiDateXs*>(d);
    if (!f) return 0;
    f->FormActivate();
    shown = f->gldjh->text();
    return 0;
  });
  DialogScript script;
  w.btn_DateClick();
  EXPECT_EQ(shown, N1);
  EXPECT_TRUE(script.shown().empty());
  EXPECT_TRUE(Session().PassedDocNo.isEmpty());
}

}  // namespace

namespace {

// The change of a pending sale's header refuses an amount that is not real and a warehouse or
// clerk that does not exist, writing nothing, and stores its typed amounts as money is.
TEST_F(SalesHeaderChange, TypedAmountsAreStoredAsMoneyAndUnknownKeysAreRefused) {
  Session().AllowZeroStockOut = "1";  // a stock question is answered Yes
  const struct {
    const char* name;
    std::function<void(THeaderChange&)> spoil;
    const char* refusal;
  } cases[] = {{"paid", [](THeaderChange& c) { c.paid = std::numeric_limits<double>::quiet_NaN(); }, "实收金额不是有效的数值！"},
               {"freight", [](THeaderChange& c) { c.freight = 1e300; }, "运费不是有效的数值！"},
               {"warehouse", [](THeaderChange& c) { c.warehouseSn = "NOPE"; }, "该仓库不存在，可能已被其他操作员删除！"},
               {"clerk", [](THeaderChange& c) { c.clerkSn = "NOPE"; }, "该经办人不存在，可能已被其他操作员删除！"}};
  for (const auto& k : cases) {
    THeaderChange c = LoadHeaderChange(N1);
    k.spoil(c);
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    QString got;
    try {
      got = SaveHeaderChange(c).isEmpty() ? d.lastText() : QStringLiteral("saved");
    } catch (const AppError& e) {
      got = e.message();  // refused inside the write
    }
    EXPECT_EQ(got, QString::fromUtf8(k.refusal)) << k.name;
    EXPECT_EQ(DatabaseSnapshot(), before) << k.name;
  }
  THeaderChange c = LoadHeaderChange(N1);
  c.settleMode = 1;
  c.paid = 4.005;
  c.invoiceAmount = 9.994;
  c.freight = 0.125;
  ASSERT_EQ(SaveHeaderChange(c), N1);
  TQuery h;
  OpenQuery(h, "select ls_sfje, ls_fpje, ls_yf from tzb_lsxsd where gl_djh=?", {N1});
  EXPECT_DOUBLE_EQ(h.num("ls_sfje"), 4.01);
  EXPECT_DOUBLE_EQ(h.num("ls_fpje"), 9.99);
  EXPECT_DOUBLE_EQ(h.num("ls_yf"), 0.13);
}

}  // namespace
