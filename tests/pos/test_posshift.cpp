// The handover window on the cashier screen and the reprint of any receipt.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "ledger/poscash.h"
#include "pos/posdyxp.h"
#include "pos/poshb.h"
#include "pos/posmainform.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {
QString ShiftNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Sales of 200 (150 in cash, 50 by WeChat Pay), a return of 50, cash in 100 and out 30, and a
// suspended sale of 13 that is no takings.
void ShiftOfTheExample() {
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_xj, pos_wxje, pos_note)"
                         " values ('XS9', ?, 'amy', 200, 200, 150, 50, ''), ('XT9', ?, 'amy', -50, -50, -50, 0, '')"),
          {ShiftNow(), ShiftNow()});
  ConsentedPosCash(true, 100, NextPosCashNumber(true));
  ConsentedPosCash(false, 30, NextPosCashNumber(false));
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6902"));
  PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 13});
  // Suspended sales carry the day only; the shift window of this test starts the day before.
  ExecSql(QStringLiteral("update tzb_posxsd set pos_xsrq=? where pos_note='gd'"), {ShiftNow()});
}
}  // namespace

TEST(PosShift, HandoverWindowShowsTheAmountDueAndSaves) {
  PosDb db;
  ResetApplicationTerminated();
  ShiftOfTheExample();
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  DialogScript script;
  script.answer(MsgResult::Yes);  // 您确认要换班吗？
  script.answer(MsgResult::No);   // 是否要退出POS系统？
  bool shown = false;
  ScopedModalRunner runner([&](QDialog* d) {
    auto* hb = dynamic_cast<TF_Posxs_Hb*>(d);
    if (!hb) return 0;
    shown = true;
    hb->setStart(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    hb->FormActivate();
    EXPECT_EQ(hb->xsje->text(), QStringLiteral("200.00"));
    EXPECT_EQ(hb->xj->text(), QStringLiteral("150.00"));
    EXPECT_EQ(hb->wx->text(), QStringLiteral("50.00"));
    EXPECT_EQ(hb->thje->text(), QStringLiteral("-50.00"));
    EXPECT_EQ(hb->yjje->text(), QStringLiteral("220.00"));
    EXPECT_EQ(hb->tsjje->text(), QStringLiteral("220.00"));
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    hb->grab().save(dir.filePath(QStringLiteral("screenshots/till_handover.png")));
    hb->FormKeyDown(Qt::Key_F5);
    return hb->result();
  });
  f.shiftHandover();
  EXPECT_TRUE(shown);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select jb_yjje from tzb_poshb")), 220);
  EXPECT_TRUE(script.texts().contains(QStringLiteral("是否要退出POS系统？")));
  ResetApplicationTerminated();
}

TEST(PosShift, AnyReceiptIsPrintedAgain) {
  PosDb db;
  QDir().mkpath(db.dir().file(QStringLiteral("report")));
  for (const char* t : {"posxp.qrt", "posxp58.qrt"})
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QString::fromLatin1(t),
                db.dir().file(QStringLiteral("report/") + QString::fromLatin1(t)));
  // A sale, its return, a suspended sale and another cashier's sale.
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment pay;
  pay.cash = 10;
  const QString sale = PosCheckout(PosDb::sale(n, 10, pay));
  QString ret = InitPosReturn();
  const TPosReturnSale s = PosLookUpSale(ret, sale);
  TPosRefund refund;
  refund.cash = 10;
  ConsentedPosReturn(ret, s, 10, refund);
  n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
  PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 3});
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje) values ('XSB', ?, 'bob', 5)"), {ShiftNow()});
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=0"));

  QStringList printed;
  int prints = 0;
  SetReportPrinter([&](TReport&) { ++prints; });
  TF_Posxs_Dyxp w;
  w.FormActivate();
  ASSERT_EQ(w.cxGrid1->rowCount(), 4);
  EXPECT_EQ(w.cxGrid1->value(0, QStringLiteral("gl_djh")).toString(), QStringLiteral("XSB"));  // newest first
  for (int r = 0; r < w.cxGrid1->rowCount(); ++r) {
    w.cxGrid1->setCurrentRow(r);
    EXPECT_TRUE(w.Label1->text().contains(w.cxGrid1->value(r, QStringLiteral("gl_djh")).toString()));
    printed << w.btnPrinClick();
  }
  SetReportPrinter(nullptr);
  EXPECT_EQ(prints, 4);
  EXPECT_TRUE(printed.contains(ret));
  EXPECT_TRUE(printed.contains(n));
  EXPECT_TRUE(printed.contains(sale));
  w.cxGrid1->setCurrentRow(printed.indexOf(ret));
  EXPECT_DOUBLE_EQ(w.cxGrid2->value(0, QStringLiteral("pos_sl")).toDouble(), -1);
}

// Another till of the cashier stores a sale while the handover window is open: the save finds
// other figures than the window shows, writes nothing, shows the figures again and says so;
// the cashier confirms once more and the handover holds the sale as well.
TEST(PosShift, HandoverWindowAsksAgainWhenTheFiguresChangedMeanwhile) {
  PosDb db;
  ResetApplicationTerminated();
  ShiftOfTheExample();
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  DialogScript script;
  script.answer(MsgResult::Yes);  // 您确认要换班吗？ (the figures changed meanwhile)
  script.answer(MsgResult::Yes);  // 您确认要换班吗？ (asked again over the new figures)
  script.answer(MsgResult::No);   // 是否要退出POS系统？
  bool shown = false;
  ScopedModalRunner runner([&](QDialog* d) {
    auto* hb = dynamic_cast<TF_Posxs_Hb*>(d);
    if (!hb) return 0;
    shown = true;
    hb->setStart(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    hb->FormActivate();
    EXPECT_EQ(hb->tsjje->text(), QStringLiteral("220.00"));
    // The other till's sale of 7 in cash, stored within the span the window shows.
    ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_xj, pos_wxje,"
                           " pos_note) values ('XS10', ?, 'amy', 7, 7, 7, 0, '')"),
            {hb->tedate->text() + QLatin1Char(' ') + hb->tetime->text()});
    hb->FormKeyDown(Qt::Key_F5);
    EXPECT_EQ(script.lastText(), kPosShiftChanged);
    EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_poshb")), 0);
    EXPECT_EQ(hb->xsje->text(), QStringLiteral("207.00"));
    EXPECT_EQ(hb->tsjje->text(), QStringLiteral("227.00"));
    hb->FormKeyDown(Qt::Key_F5);
    return hb->result();
  });
  f.shiftHandover();
  EXPECT_TRUE(shown);
  EXPECT_EQ(script.texts().count(QStringLiteral("您确认要换班吗？")), 2);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_poshb")), 1);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select jb_xsje from tzb_poshb")), 207);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select jb_yjje from tzb_poshb")), 227);
  EXPECT_EQ(CheckLedgers(), QStringList());
  ResetApplicationTerminated();
}

// Two tills of one cashier open the handover window at once over the same shift; the second
// saves first. The first window's save never hands the same takings over again: it is refused
// or asked again over what is left, and the takings handed over in all are what was sold, also
// when the tills are two workstations on the same database.
TEST(PosShift, TwoHandoverWindowsOfOneCashierHandTheShiftOverOnce) {
  PosDb db;
  ResetApplicationTerminated();
  ShiftOfTheExample();
  const QString dayBefore = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00";
  TF_DataModule other{"tzb.db", "second"};
  TF_DataModule* const mine = F_DataModule;
  TF_Posxs_Hb first, second;
  for (TF_Posxs_Hb* w : {&first, &second}) {
    w->setStart(dayBefore);
    w->FormActivate();
    EXPECT_EQ(w->tsjje->text(), QStringLiteral("220.00"));
  }
  // The second till (the other workstation) saves first, a second later.
  second.tetime->setText(QTime::fromString(second.tetime->text(), "HH:mm:ss").addSecs(1).toString("HH:mm:ss"));
  F_DataModule = &other;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(second.btnOKClick());
  }
  F_DataModule = mine;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    first.FormKeyDown(Qt::Key_F5);
    EXPECT_TRUE(d.lastText() == kPosShiftHandedOver || d.lastText() == kPosShiftChanged) << d.lastText().toStdString();
  }
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_poshb")), 1);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_xsje) from tzb_poshb")), 200);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_yjje) from tzb_poshb")), 220);
  // The next shift of either till starts after the saved handover.
  EXPECT_GT(PosShiftStart(QStringLiteral("amy"), QDateTime::currentDateTime()), second.savedEnd());
  EXPECT_EQ(CheckLedgers(), QStringList());
  ResetApplicationTerminated();
}

// amy's other till, whose clock is ten minutes ahead, handed her shift over up to its now; this
// till's sales are stamped after that span. Her handover here counts them at once rather than
// refusing them as handed over until this clock has caught up.
TEST(PosShift, AHandoverAfterATillWithAClockAheadCountsTheSalesStampedAfterIt) {
  PosDb db;
  ResetApplicationTerminated();
  const QString ahead = QDateTime::currentDateTime().addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ExecSql(QStringLiteral("insert into tzb_poshb (jb_begintime, jb_endtime, a_name, jb_xsje, jb_xjje, jb_yjje, jb_sjje, jb_thje,"
                         " jb_rkje, jb_ckje, jb_yhkje, jb_wxje, jb_zfbje, jb_czkje, jb_djqje, jb_mlje, jb_zlje) values"
                         " (?, ?, 'amy', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
          {ShiftNow(), ahead});
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment pay;
  pay.cash = 10;
  PosCheckout(PosDb::sale(n, 10, pay));
  ConsentedPosCash(true, 5, NextPosCashNumber(true));
  TF_Posxs_Hb hb;
  hb.setStart(PosShiftStart(QStringLiteral("amy"), QDateTime::currentDateTime()));
  hb.FormActivate();
  EXPECT_EQ(hb.yjje->text(), QStringLiteral("15.00"));
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(hb.btnOKClick()) << d.lastText().toStdString();
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_xsje) from tzb_poshb")), 10);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_rkje) from tzb_poshb")), 5);
  // What this till sells next lands after the span just handed over.
  n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
  pay.cash = 3;
  const QString next = PosCheckout(PosDb::sale(n, 3, pay));
  EXPECT_GT(QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where gl_djh=?"), {next}), hb.savedEnd());
  EXPECT_EQ(CheckLedgers(), QStringList());
  ResetApplicationTerminated();
}
