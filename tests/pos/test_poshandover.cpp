// The shift handover's figures and its saved row.
#include "posfixture.h"

#include "ledger/poshandover.h"
#include "platform/apperror.h"

#include <limits>

namespace {
void Receipt(const char* number, const char* when, const char* cashier, double due, double cash, double wechat) {
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_xj, pos_wxje, pos_yhk,"
                         " pos_mlje, pos_zlje, pos_note) values (?,?,?,?,?,?,?,0,0,0,'')"),
          {QString::fromLatin1(number), QString::fromLatin1(when), QString::fromLatin1(cashier), due, due, cash, wechat});
}
}  // namespace

TEST(PosHandover, SalesLessReturnsPlusCashInLessCashOut) {
  PosDb db;
  const QString start = QStringLiteral("2026-03-01 08:00:00"), end = QStringLiteral("2026-03-01 20:00:00");
  Receipt("XS1", "2026-03-01 09:00:00", "amy", 120, 120, 0);
  Receipt("XS2", "2026-03-01 10:00:00", "amy", 80, 30, 50);
  Receipt("XT1", "2026-03-01 11:00:00", "amy", -50, -50, 0);
  Receipt("XS3", "2026-03-01 11:30:00", "bob", 999, 999, 0);   // another cashier
  Receipt("XS4", "2026-03-01 21:00:00", "amy", 999, 999, 0);   // after the shift
  // A suspended sale of the shift's day: not takings.
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_sfje, pos_note)"
                         " values ('XS5', '2026-03-01 12:00:00', 'amy', 77, 0, 'gd')"));
  ExecSql(QStringLiteral("insert into tzb_crk (gl_djh, crk_rq, crk_flag, crk_je, a_name) values"
                         " ('RK1','2026-03-01 08:30:00','r',100,'amy'), ('CK1','2026-03-01 15:00:00','c',30,'amy'),"
                         " ('CK2','2026-03-01 15:00:00','c',500,'bob')"));

  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), start, end);
  EXPECT_DOUBLE_EQ(f.sales, 200);
  EXPECT_DOUBLE_EQ(f.cash, 150);
  EXPECT_DOUBLE_EQ(f.wechat, 50);
  EXPECT_DOUBLE_EQ(f.returns, -50);
  EXPECT_DOUBLE_EQ(f.cashIn, 100);
  EXPECT_DOUBLE_EQ(f.cashOut, 30);
  EXPECT_DOUBLE_EQ(f.due(), 220);

  // The amount handed over is kept as money is kept: 214.995 typed is 215.00.
  const qint64 id = SavePosHandover(QStringLiteral("amy"), start, end, f, 214.995, QStringLiteral(" 少5元 "));
  TQuery q;
  OpenQuery(q, QStringLiteral("select jb_yjje, jb_sjje, jb_xsje, jb_thje, jb_note, jb_begintime from tzb_poshb where id=?"), {id});
  ASSERT_FALSE(q.eof());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 220);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 215);
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 200);
  EXPECT_DOUBLE_EQ(q.value(3).toDouble(), -50);
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("少5元"));
  EXPECT_EQ(q.value(5).toString(), start);

  // Nothing in the window: every figure 0.
  const TPosShiftFigures none = CountPosShift(QStringLiteral("amy"), QStringLiteral("2026-04-01 00:00:00"),
                                              QStringLiteral("2026-04-01 23:59:59"));
  EXPECT_DOUBLE_EQ(none.due(), 0);
  EXPECT_DOUBLE_EQ(none.sales, 0);
}

TEST(PosHandover, AfterARestartTheShiftStartsAfterTheLastHandover) {
  PosDb db;
  // Yesterday, so that every moment of the day lies before the saves (no handover ends later).
  const QDateTime now(QDate::currentDate().addDays(-1), QTime(23, 59, 59));
  const QString day = now.toString(QStringLiteral("yyyy-MM-dd"));
  const auto at = [&](const char* time) { return day + QLatin1Char(' ') + QString::fromLatin1(time); };
  // The first shift: two sales, handed over at 12:00:00.
  Receipt("XS1", at("09:00:00").toLatin1().constData(), "amy", 100, 100, 0);
  Receipt("XS2", at("11:00:00").toLatin1().constData(), "amy", 50, 50, 0);
  const QString firstStart = PosShiftStart(QStringLiteral("amy"), now);
  EXPECT_EQ(firstStart, at("09:00:00"));
  const TPosShiftFigures first = CountPosShift(QStringLiteral("amy"), firstStart, at("12:00:00"));
  SavePosHandover(QStringLiteral("amy"), firstStart, at("12:00:00"), first, first.due(), QString());
  // Another cashier's handover and yesterday's own one do not move amy's start.
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                         "values ('100012','bob','100001','',0,0,0)"));
  Session().CurOperatorName = QStringLiteral("bob");  // at his own till
  SavePosHandover(QStringLiteral("bob"), at("08:00:00"), at("23:59:58"), {}, 0, QString());
  Session().CurOperatorName = QStringLiteral("amy");
  SavePosHandover(QStringLiteral("amy"), QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2000-01-01 23:00:00"), {}, 0,
                  QString());

  // The till restarts: the next shift starts right after the handover, and a cash in at 12:30
  // before the shift's first sale belongs to it.
  Receipt("XS3", at("13:00:00").toLatin1().constData(), "amy", 30, 30, 0);
  ExecSql(QStringLiteral("insert into tzb_crk (gl_djh, crk_rq, crk_flag, crk_je, a_name) values ('RK1', ?, 'r', 20, 'amy')"),
          {at("12:30:00")});
  const QString second = PosShiftStart(QStringLiteral("amy"), now);
  EXPECT_EQ(second, at("12:00:01"));
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), second, at("23:59:59"));
  EXPECT_DOUBLE_EQ(f.sales, 30);
  EXPECT_DOUBLE_EQ(f.cashIn, 20);
  EXPECT_DOUBLE_EQ(f.due(), 50);
}

TEST(PosHandover, ACashInBeforeTheFirstSaleOpensTheShiftAfterARestart) {
  PosDb db;
  // Yesterday, so that every moment of the day lies before the saves (no handover ends later).
  const QDateTime now(QDate::currentDate().addDays(-1), QTime(23, 59, 59));
  const QString day = now.toString(QStringLiteral("yyyy-MM-dd"));
  const auto at = [&](const char* time) { return day + QLatin1Char(' ') + QString::fromLatin1(time); };
  // Change money put in at 08:00:10, the first sale at 08:05; then the till restarts.
  ExecSql(QStringLiteral("insert into tzb_crk (gl_djh, crk_rq, crk_flag, crk_je, a_name) values ('RK1', ?, 'r', 200, 'amy')"),
          {at("08:00:10")});
  Receipt("XS1", at("08:05:00").toLatin1().constData(), "amy", 10, 10, 0);
  const QString start = PosShiftStart(QStringLiteral("amy"), now);
  EXPECT_EQ(start, at("08:00:10"));
  const TPosShiftFigures f = CountPosShift(QStringLiteral("amy"), start, at("23:59:59"));
  EXPECT_DOUBLE_EQ(f.due(), 210);
  // After a handover the next shift starts right after it, however early the day's first
  // movement was.
  SavePosHandover(QStringLiteral("amy"), start, at("09:00:00"), f, 210, QString());
  EXPECT_EQ(PosShiftStart(QStringLiteral("amy"), now), at("09:00:01"));
}

TEST(PosHandover, AHandedOverAmountBelowZeroIsRefused) {
  PosDb db;
  const TPosShiftFigures f;
  for (double bad : {-0.01, -100.0, std::numeric_limits<double>::quiet_NaN(), 1e300})
    EXPECT_THROW(SavePosHandover(QStringLiteral("amy"), QStringLiteral("2026-03-01 08:00:00"),
                                 QStringLiteral("2026-03-01 20:00:00"), f, bad, QString()),
                 AppError)
        << bad;
  EXPECT_EQ(PosHandedOverRefusal(-5), QStringLiteral("实交款额不能为负数，请重新输入！"));
  EXPECT_EQ(PosHandedOverRefusal(0), QString());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_poshb")), 0);
}

// Two tills of one cashier: each window opened over the same shift. The first handover takes
// the takings; the second finds at its save (inside its transaction) that the span was handed
// over and that another sale came in meanwhile, writes nothing and shows what is left, which
// the cashier then hands over. The takings are handed over once; the next shift starts right
// after the span saved, so a sale stored while a window was open belongs to it.
TEST(PosHandover, TwoTillsOfOneCashierNeverHandOverTheSameTakings) {
  PosDb db;
  // Yesterday, so that every moment of the day lies before the saves (no handover ends later).
  const QDateTime now(QDate::currentDate().addDays(-1), QTime(23, 59, 59));
  const QString day = now.toString(QStringLiteral("yyyy-MM-dd"));
  const auto at = [&](const char* time) { return day + QLatin1Char(' ') + QString::fromLatin1(time); };
  Receipt("XS1", at("09:00:00").toLatin1().constData(), "amy", 10, 10, 0);  // till 1
  Receipt("XS2", at("09:10:00").toLatin1().constData(), "amy", 3, 3, 0);    // till 2
  const QString start = PosShiftStart(QStringLiteral("amy"), now);
  const TPosShiftFigures one = CountPosShift(QStringLiteral("amy"), start, at("10:00:00"));
  const TPosShiftFigures two = CountPosShift(QStringLiteral("amy"), start, at("10:05:00"));
  ASSERT_DOUBLE_EQ(one.sales, 13);
  ASSERT_DOUBLE_EQ(two.sales, 13);
  // While both windows are open, till 1 sells once more and takes cash out.
  Receipt("XS3", at("10:02:00").toLatin1().constData(), "amy", 4, 4, 0);
  ExecSql(QStringLiteral("insert into tzb_crk (gl_djh, crk_rq, crk_flag, crk_je, a_name) values ('CK1', ?, 'c', 1, 'amy')"),
          {at("10:03:00")});
  EXPECT_NE(SavePosHandover(QStringLiteral("amy"), start, at("10:00:00"), one, 13, QString()), 0);
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(SavePosHandover(QStringLiteral("amy"), start, at("10:05:00"), two, 13, QString()), 0);
  EXPECT_EQ(DatabaseSnapshot(), before);
  // The window shows the span again: from one second after the saved handover.
  const QString rest = PosHandoverFrom(QStringLiteral("amy"), start, at("10:05:00"));
  EXPECT_EQ(rest, at("10:00:01"));
  const TPosShiftFigures again = CountPosShift(QStringLiteral("amy"), rest, at("10:05:00"));
  EXPECT_DOUBLE_EQ(again.sales, 4);
  EXPECT_DOUBLE_EQ(again.cashOut, 1);
  EXPECT_NE(SavePosHandover(QStringLiteral("amy"), rest, at("10:05:00"), again, 3, QString()), 0);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_xsje) from tzb_poshb where a_name='amy'")), 17);
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select sum(jb_ckje) from tzb_poshb where a_name='amy'")), 1);
  // A span handed over already is refused, also when shown with its own figures.
  EXPECT_THROW(SavePosHandover(QStringLiteral("amy"), start, at("09:30:00"), {}, 0, QString()), AppError);
  // The next shift starts after the last saved end.
  EXPECT_EQ(PosHandoverFrom(QStringLiteral("amy"), at("10:05:00"), at("10:05:00")), at("10:05:01"));
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The figures a caller hands the save are compared with a fresh count over the span shown; one
// that is not a number compares with nothing and is never stored as the count.
TEST(PosHandover, FiguresThatAreNotRealAreCountedAgainNotStored) {
  PosDb db;
  const QString start = QStringLiteral("2026-03-01 08:00:00"), end = QStringLiteral("2026-03-01 20:00:00");
  Receipt("XS1", "2026-03-01 09:00:00", "amy", 120, 120, 0);
  const TPosShiftFigures counted = CountPosShift(QStringLiteral("amy"), start, end);
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300}) {
    TPosShiftFigures f = counted;
    f.cash = bad;
    EXPECT_EQ(SavePosHandover(QStringLiteral("amy"), start, end, f, 120, QString()), 0) << bad;
    f = counted;
    f.returns = bad;
    EXPECT_EQ(SavePosHandover(QStringLiteral("amy"), start, end, f, 120, QString()), 0) << bad;
  }
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_poshb")), 0);
  EXPECT_NE(SavePosHandover(QStringLiteral("amy"), start, end, counted, 120, QString()), 0);
}
