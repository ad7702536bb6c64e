// Two tills of one cashier on one database file, restarts and clocks: every till sale is handed
// over exactly once, and the till's lines cost what the ledger booked. The book check states
// the sound outcome after each case.
#include "posfixture.h"

#include "base/progdir.h"
#include "base/rights.h"
#include "base/writecheck.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "ledger/purchasepost.h"
#include "ledger/tzbsync.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"
#include "platform/apperror.h"
#include "pos/posedit.h"
#include "pos/posreturn.h"
#include "pos/possuspend.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

#define EXPECT_SOUND_BOOKS()                                  \
  do {                                                        \
    const QStringList issues_ = CheckLedgers();               \
    EXPECT_TRUE(issues_.isEmpty()) << issues_.join(QLatin1Char('\n')).toStdString(); \
  } while (0)

namespace {
QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A paid till sale of the goods scanned, as the cashier rings it up.
QString Sell(const char* barcode, int times = 1) {
  QString n = NewPosSaleNumber();
  for (int i = 0; i < times; ++i) n = PosDb::add(n, QString::fromLatin1(barcode));
  const double due = PosTotalText(n).toDouble();
  TPosPayment pay;
  pay.cash = due;
  return PosCheckout(PosDb::sale(n, due, pay));
}

// A receipt as a till of another program wrote it.
void Receipt(const QString& number, const QString& when, const char* cashier, double due) {
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_xj, pos_wxje, pos_yhk,"
                         " pos_mlje, pos_zlje, pos_note) values (?,?,?,?,?,?,0,0,0,0,'')"),
          {number, when, QString::fromLatin1(cashier), due, due, due});
}

// The handover the till's window saves: from the shift's start to now, with the figures it shows.
qint64 HandOver(const QString& cashier = QStringLiteral("amy")) {
  const QDateTime now = QDateTime::currentDateTime();
  const QString end = Stamp(now);
  const QString start = PosHandoverFrom(cashier, PosShiftStart(cashier, now), end);
  const TPosShiftFigures f = CountPosShift(cashier, start, end);
  return SavePosHandover(cashier, start, end, f, f.due(), QString());
}

double HandedOverSales(const char* cashier) {
  return QueryNumber(QStringLiteral("select coalesce(sum(jb_xsje),0) from tzb_poshb where a_name=?"), {QString::fromLatin1(cashier)});
}

// A second connection to the database file: another till's program.
class OtherTill {
public:
  explicit OtherTill(const QString& name) : name_(name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(ProgramDir() + QStringLiteral("/data/tzb.db"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery(db).exec(QStringLiteral("pragma busy_timeout=10000"));
  }
  ~OtherTill() { QSqlDatabase::removeDatabase(name_); }
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
  QString name_;
};
}  // namespace

// amy sells 100 on till 1, bob 50 on till 2, amy 30 on till 1; then amy's till restarts. Her
// handover counts the 130 of the day, and the next one nothing of them again.
TEST(PosTwoTills, ARestartKeepsTheDaysEarlierTakingsInTheShift) {
  PosDb db;
  const QDateTime now = QDateTime::currentDateTime().addSecs(-30);
  Receipt(QStringLiteral("XS1"), Stamp(now.addSecs(-20)), "amy", 100);
  Receipt(QStringLiteral("XS2"), Stamp(now.addSecs(-10)), "bob", 50);
  Receipt(QStringLiteral("XS3"), Stamp(now), "amy", 30);
  // The restart: the shift is computed again from what the database holds.
  if (now.date() == now.addSecs(-20).date()) EXPECT_EQ(PosShiftStart(QStringLiteral("amy"), QDateTime::currentDateTime()).toStdString(), Stamp(now.addSecs(-20)).toStdString());
  ASSERT_NE(HandOver(), 0);
  EXPECT_DOUBLE_EQ(HandedOverSales("amy"), 130);
  QThread::msleep(1100);
  ASSERT_NE(HandOver(), 0);  // nothing left to hand over but the empty rest of the shift
  EXPECT_DOUBLE_EQ(HandedOverSales("amy"), 130);
  EXPECT_SOUND_BOOKS();
}

// Another till of amy saves her handover while this till's checkout waits for the write lock:
// the sale is stamped inside its write, after the span handed over, and counted by the next.
TEST(PosTwoTills, ASaleWaitingForTheLockLandsAfterAHandoverSavedMeanwhile) {
  PosDb db;
  const QString first = Sell("6902");
  QThread::msleep(1100);
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const QString begin = QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where gl_djh=?"), {first});
  std::atomic<bool> locked{false};
  std::thread other([&] {
    OtherTill till(QStringLiteral("till2"));
    QSqlQuery q(till.db());
    q.exec(QStringLiteral("begin immediate"));
    locked = true;
    QThread::msleep(1500);  // this till's checkout is asked meanwhile and waits
    q.prepare(QStringLiteral("insert into tzb_poshb (jb_begintime, jb_endtime, a_name, jb_xsje, jb_xjje, jb_yjje, jb_sjje,"
                             " jb_thje, jb_rkje, jb_ckje, jb_yhkje, jb_wxje, jb_zfbje, jb_czkje, jb_djqje, jb_mlje, jb_zlje)"
                             " values (?, ?, 'amy', 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    q.addBindValue(begin);
    q.addBindValue(Stamp(QDateTime::currentDateTime()));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    q.exec(QStringLiteral("commit"));
  });
  while (!locked) QThread::msleep(5);
  TPosPayment pay;
  pay.cash = 10;
  const QString stored = PosCheckout(PosDb::sale(n, 10, pay));
  other.join();
  const QString handedTo = QueryScalar(QStringLiteral("select max(jb_endtime) from tzb_poshb where a_name='amy'"));
  EXPECT_GT(QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where gl_djh=?"), {stored}), handedTo);
  QThread::msleep(1100);
  ASSERT_NE(HandOver(), 0);
  EXPECT_DOUBLE_EQ(HandedOverSales("amy"), 13);
  EXPECT_SOUND_BOOKS();
}

// A till whose clock is behind the one that saved the handover: its sales, returns and cash
// movements are stamped after the span handed over, never inside it.
TEST(PosTwoTills, MovementsOfATillWithASlowClockLandAfterTheHandedOverSpan) {
  PosDb db;
  Sell("6902");
  // Till 2, whose clock is ten minutes ahead, handed over up to its now.
  const QString ahead = Stamp(QDateTime::currentDateTime().addSecs(600));
  ExecSql(QStringLiteral("insert into tzb_poshb (jb_begintime, jb_endtime, a_name, jb_xsje, jb_xjje, jb_yjje, jb_sjje, jb_thje,"
                         " jb_rkje, jb_ckje, jb_yhkje, jb_wxje, jb_zfbje, jb_czkje, jb_djqje, jb_mlje, jb_zlje) values"
                         " ((select min(pos_xsrq) from tzb_posxsd), ?, 'amy', 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
          {ahead});
  const QString sold = Sell("6901");
  ConsentedPosCash(true, 5, NextPosCashNumber(true));
  EXPECT_GT(QueryScalar(QStringLiteral("select pos_xsrq from tzb_posxsd where gl_djh=?"), {sold}), ahead);
  EXPECT_GT(QueryScalar(QStringLiteral("select max(crk_rq) from tzb_crk")), ahead);
  EXPECT_SOUND_BOOKS();
}

// The end boxes are free text: an end after the moment of saving is taken as now, so that a
// sale a minute later is counted by the next handover, which is not refused.
TEST(PosTwoTills, AHandoverNeverEndsInTheFuture) {
  PosDb db;
  Sell("6901");
  const QDateTime now = QDateTime::currentDateTime();
  const QString start = PosShiftStart(QStringLiteral("amy"), now);
  const QString later = Stamp(now.addSecs(3600));
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), start, later);
  const qint64 id = SavePosHandover(QStringLiteral("amy"), start, later, f, f.due(), QString());
  ASSERT_NE(id, 0);
  EXPECT_LE(QueryScalar(QStringLiteral("select jb_endtime from tzb_poshb where id=?"), {id}), Stamp(QDateTime::currentDateTime()));
  QThread::msleep(1100);
  Sell("6902");
  QThread::msleep(1100);
  ASSERT_NE(HandOver(), 0);
  EXPECT_DOUBLE_EQ(HandedOverSales("amy"), 13);
  EXPECT_SOUND_BOOKS();
}

// Sales re-costed at approval: the till's lines, and with them the cashier's takings, carry
// the cost the ledger booked, as the POS ranking reads it.
TEST(PosTwoTills, TheTillsLinesCostWhatTheLedgerBooked) {
  PosDb db;
  Session().SyncCostOnSalesApproval = QStringLiteral("1");
  db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  // While the sale is on screen the back office receives dearer goods: the average moves.
  DocHead r;
  r.no = QStringLiteral("CJ1");
  r.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  r.partner = QStringLiteral("S1");
  r.due = r.paid = 330;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 30, 11}}), QStringLiteral("admin"));
  TPosPayment pay;
  pay.cash = 10;
  const QString stored = PosCheckout(PosDb::sale(n, 10, pay));
  const double booked = QueryNumber(QStringLiteral("select sum(gl_zcb) from tzb_goodslist where gl_djh=? and gl_flag='xs'"), {stored});
  EXPECT_NEAR(QueryNumber(QStringLiteral("select sum(pos_zcb) from tzb_posxssp where gl_djh=?"), {stored}), booked, 0.005);
  EXPECT_GT(booked, 5.5);
  EXPECT_SOUND_BOOKS();
}

// A cashier whose role lost the till's right on another workstation rings up nothing more:
// checkout, return, suspend and cash movements ask the right inside their write; the handover
// of the takings already made stays possible.
TEST(PosTwoTills, TheTillsRightIsAskedInsideEachWrite) {
  PosDb db;
  ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '收银员', ?)"),
          {QString(60, QLatin1Char('1'))});
  ExecSql(QStringLiteral("update tzb_admin set r_sn='100002' where a_name='amy'"));
  TSessionState& s = Session();
  s.CurRoleSn = QStringLiteral("100002");
  s.CurAccountId = QueryScalar(QStringLiteral("select id from tzb_admin where a_name='amy'"));
  const QString sold = Sell("6901");
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6902"));
  QString withdrawn(60, QLatin1Char('1'));
  withdrawn[22] = QLatin1Char('0');
  ExecSql(QStringLiteral("update tzb_role set xsgl=? where r_sn='100002'"), {withdrawn});  // another desk
  const QString before = DatabaseSnapshot();
  const QString text = QStringLiteral("您没有使用POS系统的权限，系统将退出！");
  const auto refused = [&](const std::function<void()>& write) {
    try {
      write();
    } catch (const AppError& e) {
      return e.message() == text;
    }
    return false;
  };
  TPosPayment pay;
  pay.cash = 3;
  EXPECT_TRUE(refused([&] { PosCheckout(PosDb::sale(n, 3, pay)); }));
  EXPECT_TRUE(refused([&] { PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), 3}); }));
  EXPECT_TRUE(refused([&] { ConsentedPosCash(true, 5, NextPosCashNumber(true)); }));
  EXPECT_TRUE(refused([&] { ConsentedPosCash(false, 5, NextPosCashNumber(false)); }));
  EXPECT_EQ(DatabaseSnapshot(), before);
  QString ret = InitPosReturn();
  const TPosReturnSale sale = PosLookUpSale(ret, sold);
  const QString beforeReturn = DatabaseSnapshot();
  TPosRefund refund;
  refund.cash = PosReturnRefund(ret, sale.sale);
  EXPECT_TRUE(refused([&] { ConsentedPosReturn(ret, sale, refund.cash, refund); }));
  EXPECT_EQ(DatabaseSnapshot(), beforeReturn);
  DeletePosReturnLines(ret);
  DeletePosLines(n);
  QThread::msleep(1100);
  EXPECT_NE(HandOver(), 0);  // the takings already made are handed over
  s.CurAccountId.clear();
  s.CurRoleSn = QStringLiteral("100001");
  EXPECT_SOUND_BOOKS();
}

// The line panel refuses a list price below zero, as its dialog does.
TEST(PosTwoTills, TheLinePanelRefusesAListPriceBelowZero) {
  PosDb db;
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosLineEdit e;
  e.number = n;
  e.lineId = qint64(QueryNumber(QStringLiteral("select min(id) from tzb_lsxssp where gl_djh=?"), {n}));
  e.listPrice = -1;
  e.qty = 1;
  e.rate = 1;
  e.unitPrice = 1;
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ConsentedPosLineEdit(e), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// A scale code whose amount buys a weight finer than the shop's two quantity decimals (0.01 at
// 3 is 0.003 kg): the till keeps the weight it added through the checkout, the return and the
// handover. A weight that keeps to 0 even at the stock's decimals is refused when scanned, and
// nothing is written.
TEST(PosTwoTills, AScaleWeightFinerThanTheQuantityDecimalsIsSoldAsAdded) {
  PosDb db;
  ExecSql(QStringLiteral("update tzb_goods set g_sj=3 where g_sn='G3'"));
  TScaleLayout amount;
  amount.layout = 2;
  const double stockBefore = QueryNumber(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'"));
  const TPosScaleResult r = PosAddScaleLine(NewPosSaleNumber(), PosDb::wh(), QStringLiteral("2412345000019"), amount);
  ASSERT_TRUE(r.added);
  TPosPayment pay;
  pay.cash = 0.01;
  const QString sold = PosCheckout(PosDb::sale(r.number, 0.01, pay));
  EXPECT_NEAR(stockBefore - QueryNumber(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'")), 0.003, 1e-9);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select pos_sl from tzb_posxssp where gl_djh=?"), {sold}), 0.003, 1e-9);
  EXPECT_SOUND_BOOKS();
  // Taken back at the till, the weight comes back as it went.
  QString ret = InitPosReturn();
  const TPosReturnSale sale = PosLookUpSale(ret, sold);
  TPosRefund refund;
  refund.cash = PosReturnRefund(ret, sale.sale);
  ConsentedPosReturn(ret, sale, refund.cash, refund);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select kc_sl from tzb_kcsp where g_sn='G3'")), stockBefore, 1e-9);
  EXPECT_SOUND_BOOKS();

  struct Case {
    int layout, qtyDecimals;
    const char* code;
    double price;
  } refused[] = {
      {2, 2, "2412345000019", 30},  // 0.01 at 30 buys 0.0003 kg
      {1, 4, "2412345000049", 3},   // a scale weighing to 0.0004 kg
  };
  for (const Case& c : refused) {
    ExecSql(QStringLiteral("update tzb_goods set g_sj=? where g_sn='G3'"), {c.price});
    TScaleLayout l;
    l.layout = c.layout;
    l.qtyDecimals = c.qtyDecimals;
    const QString before = DatabaseSnapshot();
    const TPosScaleResult z = PosAddScaleLine(NewPosSaleNumber(), PosDb::wh(), QString::fromLatin1(c.code), l);
    EXPECT_FALSE(z.added) << c.code;
    EXPECT_FALSE(z.notFound) << c.code;
    EXPECT_EQ(z.refusal, QStringLiteral("数量必须大于0，请重新输入！")) << c.code;
    EXPECT_EQ(DatabaseSnapshot(), before) << c.code;
  }
}

// Takings left after the last handover of an earlier day (the till was closed without handing
// over, or the cashier never handed over before) open the next shift: today's first handover
// counts them, and none of them lies outside every handover.
TEST(PosTwoTills, TakingsAfterAnEarlierDaysLastHandoverOpenTheNextShift) {
  for (const bool handedOverBefore : {true, false}) {
    SCOPED_TRACE(handedOverBefore ? "handed over the day before" : "never handed over");
    PosDb db;
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    if (handedOverBefore)
      ExecSql(QStringLiteral("insert into tzb_poshb (jb_begintime, jb_endtime, a_name, jb_xsje, jb_xjje, jb_yjje, jb_sjje,"
                             " jb_thje, jb_rkje, jb_ckje, jb_yhkje, jb_wxje, jb_zfbje, jb_czkje, jb_djqje, jb_mlje, jb_zlje)"
                             " values (?, ?, 'amy', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
              {Stamp(yesterday.addSecs(-7200)), Stamp(yesterday.addSecs(-3600))});
    Receipt(QStringLiteral("XS1"), Stamp(yesterday), "amy", 100);
    ExecSql(QStringLiteral("insert into tzb_crk (gl_djh, crk_rq, crk_flag, crk_je, a_name) values ('RK1', ?, 'r', 7, 'amy')"),
            {Stamp(yesterday.addSecs(60))});
    EXPECT_EQ(PosShiftStart(QStringLiteral("amy"), QDateTime::currentDateTime()).toStdString(), Stamp(yesterday).toStdString());
    Sell("6901");
    QThread::msleep(1100);
    ASSERT_NE(HandOver(), 0);
    EXPECT_DOUBLE_EQ(HandedOverSales("amy"), 110);
    EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_rkje) from tzb_poshb")), 7);
    EXPECT_SOUND_BOOKS();
  }
}

// Two units of one goods on one receipt, re-costed at approval, re-priced later by a back-dated
// receipt, part of it taken back, and an un-handed-over return cancelled in the back office: at
// every step each till line costs its share, by base quantity, of what the ledger booked.
TEST(PosTwoTills, TwoUnitsOfOneGoodsCostTheirShareOfWhatTheLedgerBooked) {
  PosDb db;
  Session().SyncCostOnSalesApproval = QStringLiteral("1");
  db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
  ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_sj, g_lsj) values ('G1','盒','69010',10,95,110)"));
  QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("69010"));
  n = PosDb::add(n, QStringLiteral("6901"));
  n = PosDb::add(n, QStringLiteral("6901"));
  const auto receive = [&](const char* no, const QString& date, double price) {
    DocHead r;
    r.no = QString::fromLatin1(no);
    r.date = date;
    r.partner = QStringLiteral("S1");
    r.due = r.paid = 30 * price;
    ApprovePurchaseReceipt(db.saveReceipt(r, {{"G1", 30, price}}), QStringLiteral("admin"));
  };
  receive("CJ1", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 11);
  const double due = PosTotalText(n).toDouble();
  TPosPayment pay;
  pay.cash = due;
  const QString sold = PosCheckout(PosDb::sale(n, due, pay));
  const auto lineCosts = [&](const QString& no) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select sum(case when g_zhxs=10 then pos_zcb else 0 end), sum(case when g_zhxs=10 then 0 else"
                                " pos_zcb end) from tzb_posxssp where gl_djh=? and g_sn='G1'"),
              {no});
    return std::pair<double, double>{q.value(0).toDouble(), q.value(1).toDouble()};
  };
  const auto [box, pieces] = lineCosts(sold);
  EXPECT_NEAR(box, 5 * pieces, 0.01);  // ten base units against two
  EXPECT_SOUND_BOOKS();
  // A receipt dated before the sale at a much lower price; the cost sync re-prices the sale.
  const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  receive("CJ2", yesterday, 1);
  RunCostSync({{QStringLiteral("G1"), PosDb::wh()}}, true, yesterday);
  EXPECT_LT(lineCosts(sold).first, box - 0.01);
  EXPECT_SOUND_BOOKS();
  QString ret = InitPosReturn();
  const TPosReturnSale sale = PosLookUpSale(ret, sold);
  TPosRefund refund;
  refund.cash = PosReturnRefund(ret, sale.sale);
  ConsentedPosReturn(ret, sale, refund.cash, refund);
  EXPECT_SOUND_BOOKS();
  DialogScript d;
  for (int i = 0; i < 4; ++i) d.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostDocument(ret);
  EXPECT_EQ(Session().UnpostResult, QStringLiteral("ok")) << d.lastText().toStdString();
  EXPECT_SOUND_BOOKS();
}
