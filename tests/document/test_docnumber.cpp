// Draft numbers: a number somebody else uses is replaced, and every draft row of the
// operator follows it, in every line table of the kind.
#include "common/undoscope.h"
#include "base/numbering.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "ledger/postfixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Draft(const char* table, const QString& no, const QString& op, const QString& goods) {
  ExecSql(QStringLiteral("insert into ") + QString::fromLatin1(table) + QStringLiteral(" (gl_djh, g_sn, a_name) values (?,?,?)"),
          {no, goods, op});
}

class Numbering : public ::testing::Test {
protected:
  PostingDb db;
  TDocSpec xs, jg;
  void SetUp() override {
    FillSpecFromKind(xs, "XS");
    FillSpecFromKind(jg, "JG");  // products and materials: two line tables
    Session().CurOperatorName = "amy";
  }
};

TEST_F(Numbering, EntryNumberComesFromTheHeaderTableSoAnUnsavedDraftReturns) {
  Draft("tzb_lsxssp", "XS25011010001", "amy", "G1");
  EXPECT_EQ(EntryDocNo(xs, "2025-01-10"), "XS25011010001");
  EXPECT_TRUE(LineNumberFree(xs, "XS25011010001"));
  EXPECT_TRUE(SaveNumberFree(xs, "XS25011010001"));
}

TEST_F(Numbering, ClaimMovesEveryDraftRowOfTheOperatorInEveryLineTable) {
  const QString no = "JG25011010001";
  Draft("tzb_scjgdlb", no, "amy", "P1");
  Draft("tzb_scjgdlb", no, "amy", "P2");
  Draft("tzb_scjgdpl", no, "amy", "M1");
  Draft("tzb_scjgdlb", no, "bob", "P9");
  Draft("tzb_scjgdpl", no, "bob", "M9");
  EXPECT_FALSE(LineNumberFree(jg, no));
  const QString fresh = ClaimFreshNumber(jg, no, "2025-01-10");
  EXPECT_EQ(fresh, "JG25011010002");
  EXPECT_EQ(RowCount("tzb_scjgdlb", "gl_djh=? and a_name='amy'", {fresh}), 2);
  EXPECT_EQ(RowCount("tzb_scjgdpl", "gl_djh=? and a_name='amy'", {fresh}), 1);
  // The other operator keeps his number and his rows.
  EXPECT_EQ(RowCount("tzb_scjgdlb", "gl_djh=? and a_name='bob'", {no}), 1);
  EXPECT_EQ(RowCount("tzb_scjgdpl", "gl_djh=? and a_name='bob'", {no}), 1);
  EXPECT_EQ(RowCount("tzb_scjgdlb", "gl_djh=? and a_name='amy'", {no}), 0);
}

TEST_F(Numbering, AddingUnderANumberOthersUseMovesTheOldLinesAlong) {
  const QString no = "XS25011010001";
  Draft("tzb_lsxssp", no, "amy", "G1");
  Draft("tzb_lsxssp", no, "bob", "G2");
  const QString got = AddUnderNumber(xs, no, "2025-01-10", [](const QString& n) { Draft("tzb_lsxssp", n, "amy", "G3"); });
  EXPECT_NE(got, no);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {got}), 2);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {no}), 1);
}

TEST_F(Numbering, TheTillsLinesTakeASalesNumber) {
  const QString no = "XS25011010001";
  ExecSql("insert into tzb_posxssp (gl_djh, g_sn, a_name) values (?, 'G1', 'amy')", {no});
  EXPECT_FALSE(LineNumberFree(xs, no));
  const QString fresh = FreshDocNo(xs, "2025-01-10");
  EXPECT_EQ(fresh, "XS25011010002");
}

TEST_F(Numbering, ASavedHeaderTakesTheNumberAtSave) {
  const QString no = "XS25011010001";
  ExecSql("insert into tzb_lsxsd (gl_djh, a_name, ls_status) values (?, 'bob', 1)", {no});
  EXPECT_FALSE(LineNumberFree(xs, no));
  EXPECT_FALSE(SaveNumberFree(xs, no));
  EXPECT_EQ(EntryDocNo(xs, "2025-01-10"), "XS25011010002");
}

// The lines of a number that has a header are that document's, even when the operator who
// entered them shows the number on his entry tab: no draft routine counts, moves or deletes
// them, and the entry tab moves on to a number of its own. Every kind of the kit alike.
TEST_F(Numbering, LinesUnderANumberWithAHeaderAreNeverADraft) {
  const struct {
    const char* prefix;
    int status;  // pending 0, approved 1
  } kinds[] = {{"CJ", 0}, {"CT", 0}, {"CD", 0}, {"XD", 0}, {"XS", 0}, {"XT", 0}, {"DB", 1}, {"PD", 1}, {"JG", 0}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.prefix);
    TestUndo undo;
    TDocSpec spec;
    FillSpecFromKind(spec, k.prefix);
    const QString no = QString::fromLatin1(k.prefix) + "25011010001";
    ExecSql("insert into " + spec.headerTable + " (" + spec.numberCol + ", a_name, " + spec.statusCol + ", " + spec.dateCol +
                ") values (?, 'amy', ?, '2025-01-10')",
            {no, k.status});
    for (const QString& t : spec.lineTables)
      for (const char* g : {"G1", "G2"})
        ExecSql("insert into " + t + " (" + spec.lineNumberCol + ", g_sn, a_name) values (?, ?, 'amy')", {no, g});
    const auto linesOf = [&](const QString& n) { return RowCount(spec.lineTable(), spec.lineNumberCol + "=?", {n}); };

    EXPECT_EQ(DraftLineCount(spec, no), 0);
    EXPECT_FALSE(LineNumberFree(spec, no));
    EXPECT_FALSE(SaveNumberFree(spec, no));
    // The entry tab showing the number (a pending document moved onto it) takes a new one and
    // carries nothing along.
    const QString shown = RedrawEntryNumber(spec, no, "2025-01-10");
    EXPECT_NE(shown, no);
    EXPECT_EQ(linesOf(shown), 0);
    // A save's claim, a discard on closing and a date change leave the document its lines.
    const QString claimed = ClaimFreshNumber(spec, no, "2025-01-10");
    EXPECT_EQ(linesOf(claimed), 0);
    DeleteDraftRows(spec, no);
    RenumberForDate(spec, no, "2025-01-11");
    // A line added from the entry tab goes under a number of its own.
    const QString added = AddUnderNumber(spec, no, "2025-01-10", [&](const QString& n) {
      ExecSql("insert into " + spec.lineTable() + " (" + spec.lineNumberCol + ", g_sn, a_name) values (?, 'G3', 'amy')", {n});
    });
    EXPECT_NE(added, no);
    EXPECT_EQ(linesOf(added), 1);
    for (const QString& t : spec.lineTables) EXPECT_EQ(RowCount(t, spec.lineNumberCol + "=?", {no}), 2) << t.toStdString();
  }
}

TEST_F(Numbering, ADateChangeMovesTheDraftToTheNewDaysNumber) {
  Draft("tzb_lsxssp", "XS25011010001", "amy", "G1");
  Draft("tzb_lsxssp", "XS25011110001", "bob", "G2");  // the new day's first number is bob's
  const QString n = RenumberForDate(xs, "XS25011010001", "2025-01-11");
  EXPECT_EQ(n, "XS25011110002");
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {n}), 1);
  EXPECT_EQ(DraftLineCount(xs, n), 1);
  DeleteDraftRows(xs, n);
  EXPECT_EQ(DraftLineCount(xs, n), 0);
  EXPECT_EQ(RowCount("tzb_lsxssp", "a_name='bob'"), 1);
}

}  // namespace

// Two entry windows of one operator never show one draft number, whatever the kind: draft lines
// are keyed by number and operator, so a shared number merged the windows' drafts. A window that
// opens later passes over the numbers open windows show (a date change and a fresh claim too),
// resumes no open window's draft, and takes up a draft whose window has gone.
TEST(DraftNumbersOfWindows, NoTwoOpenEntryWindowsShowOneNumber) {
  PostingDb db;
  Session().CurOperatorName = "amy";
  const struct {
    const char* prefix;
    const char* lineTable;
  } kinds[] = {{"XS", "tzb_lsxssp"}, {"CF", "tzb_cfsp"}, {"KB", "tzb_kbsp"}, {"BS", "tzb_bssp"},
               {"JG", "tzb_scjgdlb"}, {"WF", "tzb_wfjgd"}};
  const QString day = "2025-01-10";
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.prefix);
    TDocSpec spec;
    FillSpecFromKind(spec, k.prefix);
    if (QLatin1String(k.prefix) == QLatin1String("WF")) {  // the outsourcing order: rows without a header apart
      spec.rowDocument = true;
      spec.rowLinkCol = "g_sn";
      spec.lineTables = {"tzb_wfjgd", "tzb_wfjgdpl"};
    }
    const auto resumedOrEntry = [&](const QString& own = {}) {
      const QString resumed = ResumeDraftNumber(spec);
      return resumed.isEmpty() ? EntryDocNo(spec, day, own) : resumed;
    };
    auto first = std::make_unique<QObject>();
    QString firstNo = resumedOrEntry();
    ShowsDraftNumber(first.get(), [&] { return firstNo; });
    Draft(k.lineTable, firstNo, "amy", "G1");

    QObject second;
    QString secondNo = resumedOrEntry();
    ShowsDraftNumber(&second, [&] { return secondNo; });
    EXPECT_NE(secondNo, firstNo);
    secondNo = ClaimFreshNumber(spec, secondNo, day);
    EXPECT_NE(secondNo, firstNo);
    secondNo = RenumberForDate(spec, secondNo, day);
    EXPECT_NE(secondNo, firstNo);
    EXPECT_EQ(DraftLineCount(spec, secondNo), 0);
    EXPECT_EQ(RowCount(k.lineTable, "gl_djh=?", {firstNo}), 1);

    // The first window goes away with its draft unsaved: the next window takes it up.
    const QString left = firstNo;
    first.reset();
    QObject third;
    const QString thirdNo = resumedOrEntry();
    ShowsDraftNumber(&third, [&] { return thirdNo; });
    EXPECT_EQ(thirdNo, left);
  }
}

namespace {
// The program another desk runs under the same login: its own opening of the database file.
class OtherDesk {
public:
  OtherDesk() : mine_(F_DataModule), theirs_(QStringLiteral("tzb.db"), QStringLiteral("otherdesk")) {}
  ~OtherDesk() { F_DataModule = mine_; }
  template <class F>
  auto run(F&& f) {
    F_DataModule = &theirs_;
    struct Back {
      TF_DataModule* m;
      ~Back() { F_DataModule = m; }
    } back{mine_};
    return f();
  }

private:
  TF_DataModule* mine_;
  TF_DataModule theirs_;
};
}  // namespace

// Two programs logged in under one name (two desks): the number a window of one shows is held
// in the database, so the other never shows it, never takes it up as its draft and never
// writes lines under it or moves them away; once the window closes (or its program ends or
// died) the draft under it comes back at either desk.
TEST(DraftNumbersOfWindows, TwoDesksUnderOneLoginNeverShareADraft) {
  PostingDb db;
  Session().CurOperatorName = "admin";
  const struct {
    const char* prefix;
    const char* lineTable;
  } kinds[] = {{"BS", "tzb_bssp"}, {"XS", "tzb_lsxssp"}, {"CF", "tzb_cfsp"}, {"JG", "tzb_scjgdlb"}, {"WF", "tzb_wfjgd"}};
  const QString day = "2025-01-10";
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.prefix);
    TDocSpec spec;
    FillSpecFromKind(spec, k.prefix);
    if (QLatin1String(k.prefix) == QLatin1String("WF")) {
      spec.rowDocument = true;
      spec.rowLinkCol = "g_sn";
      spec.lineTables = {"tzb_wfjgd", "tzb_wfjgdpl"};
    }
    const auto resumedOrEntry = [&] {
      const QString resumed = ResumeDraftNumber(spec);
      return resumed.isEmpty() ? EntryDocNo(spec, day) : resumed;
    };
    OtherDesk b;
    auto windowA = std::make_unique<QObject>();
    const QString n = resumedOrEntry();
    ShowsDraftNumber(windowA.get(), [&] { return n; });
    Draft(k.lineTable, n, "admin", "G1");

    b.run([&] {
      EXPECT_TRUE(DraftNumberShownElsewhere(n));
      EXPECT_NE(resumedOrEntry(), n);
      EXPECT_FALSE(LineNumberFree(spec, n));
      // A caller that still names the number (drawn before the claim, or without a window)
      // writes its line under a number of its own and moves none of A's.
      const QString got = AddUnderNumber(spec, n, day, [&](const QString& no) { Draft(k.lineTable, no, "admin", "G2"); });
      EXPECT_NE(got, n);
      EXPECT_EQ(ClaimFreshNumber(spec, n, day) == n, false);
      EXPECT_NE(RenumberForDate(spec, n, "2025-01-11"), n);
    });
    EXPECT_EQ(RowCount(k.lineTable, "gl_djh=?", {n}), 1);
    EXPECT_EQ(RowCount(k.lineTable, "gl_djh=? and g_sn='G1'", {n}), 1);
    ExecSql("delete from " + QString::fromLatin1(k.lineTable) + " where g_sn='G2'");  // B's own draft goes

    // A's window closes with its draft unsaved: the draft comes back at B's desk.
    windowA.reset();
    b.run([&] {
      EXPECT_FALSE(DraftNumberShownElsewhere(n));
      QObject windowB;
      const QString m = resumedOrEntry();
      ShowsDraftNumber(&windowB, [&] { return m; });
      EXPECT_EQ(m, n);
      EXPECT_EQ(DraftLineCount(spec, m), 1);
    });
    ExecSql("delete from " + QString::fromLatin1(k.lineTable));
    if (spec.lineTables.size() > 1) ExecSql("delete from " + spec.lineTables.back());
  }
}

// A claim holds while its program runs: given up when the program ends, at once when its
// process is gone from this workstation, and when a program elsewhere stopped renewing it.
TEST(DraftNumbersOfWindows, ClaimsOfProgramsThatEndedOrDiedHoldNoLonger) {
  PostingDb db;
  Session().CurOperatorName = "admin";
  const QString n = "BS25011010001";
  const auto claimOf = [&](const QString& host, qint64 pid, int minutesAgo) {
    ExecSql("delete from tzb_djhzy");
    ExecSql("insert into tzb_djhzy (gl_djh, zy_inst, zy_host, zy_pid, zy_beat, a_name) values (?,?,?,?,?,?)",
            {n, "elsewhere", host, pid,
             QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString("yyyy-MM-dd hh:mm:ss"), "admin"});
  };
  const QString here = QSysInfo::machineHostName();
  const struct {
    QString host;
    qint64 pid;
    int minutesAgo;
    bool holds;
  } cases[] = {
      {here, QCoreApplication::applicationPid(), 0, true},  // a program of this desk that runs
      {here, 0x7ffffff0, 0, false},                          // its process is gone: it died
      {here, QCoreApplication::applicationPid(), 11, false}, // not renewed either
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host.toStdString() + " " + std::to_string(c.minutesAgo));
    claimOf(c.host, c.pid, c.minutesAgo);
    EXPECT_EQ(DraftNumberClaimedElsewhere(n), c.holds);
    EXPECT_EQ(ClaimDraftNumber(n), !c.holds);
    EXPECT_EQ(RowCount("tzb_djhzy", "gl_djh=?", {n}), 1);  // a claim that no longer holds is given up
  }
  // Elsewhere the clock may be off by more than the lapse, either way: a claim renewed there
  // "11 minutes ago" or "in 20 minutes" by this clock holds while its renewals change, and
  // lapses once this program has seen it unchanged for the lapse.
  for (const int minutesAgo : {11, -20}) {
    SCOPED_TRACE(minutesAgo);
    claimOf("desk-2", 0x7ffffff0, minutesAgo);
    EXPECT_TRUE(DraftNumberClaimedElsewhere(n));
    MoveDraftClaimClockOn(kDraftClaimLapseSeconds - 60);
    EXPECT_FALSE(ClaimDraftNumber(n));
    ExecSql("update tzb_djhzy set zy_beat=? where zy_inst='elsewhere'",
            {QDateTime::currentDateTime().addSecs(-60 * minutesAgo + 60).toString("yyyy-MM-dd hh:mm:ss")});
    MoveDraftClaimClockOn(kDraftClaimLapseSeconds - 60);
    EXPECT_TRUE(DraftNumberClaimedElsewhere(n));  // renewed meanwhile
    MoveDraftClaimClockOn(kDraftClaimLapseSeconds - 1);
    EXPECT_TRUE(DraftNumberClaimedElsewhere(n));
    MoveDraftClaimClockOn(2);
    EXPECT_FALSE(DraftNumberClaimedElsewhere(n));  // not renewed for the lapse
    EXPECT_TRUE(ClaimDraftNumber(n));
    EXPECT_EQ(RowCount("tzb_djhzy", "gl_djh=? and zy_inst<>'elsewhere'", {n}), 1);
  }
  // The program's end gives up all its claims.
  ExecSql("delete from tzb_djhzy");
  ASSERT_TRUE(ClaimDraftNumber(n));
  ASSERT_TRUE(ClaimDraftNumber("XS25011010001"));
  ReleaseDraftClaims();
  EXPECT_EQ(RowCount("tzb_djhzy"), 0);
}

// A pending document moved onto the day of the number the other desk's window shows (held,
// no line under it yet) may take that number, as it takes the entry tab's own; the other
// desk's first line then goes under a number of its own, never into the moved document.
TEST(DraftNumbersOfWindows, ADocumentMovedOntoTheOtherDesksNumberTakesNoneOfItsLines) {
  PostingDb db;
  Session().CurOperatorName = "admin";
  Session().CurRoleSn = "100001";  // redating a pending document is the administrator's here
  TDocSpec bs;
  FillSpecFromKind(bs, "BS");
  ExecSql("insert into tzb_bsd (gl_djh, bs_bsrq, bs_status, a_name) values ('BS25010910001', '2025-01-09', 0, 'admin')");
  ExecSql("insert into tzb_bssp (gl_djh, g_sn, a_name) values ('BS25010910001', 'G1', 'admin')");
  OtherDesk b;
  QString shownAtB;
  auto windowB = std::make_unique<QObject>();
  b.run([&] {
    shownAtB = EntryDocNo(bs, "2025-01-10");
    ShowsDraftNumber(windowB.get(), [&] { return shownAtB; });
    return 0;
  });
  const QString moved = RedatePendingDoc(bs, "BS25010910001", "2025-01-10");
  b.run([&] {
    shownAtB = AddUnderNumber(bs, shownAtB, "2025-01-10", [&](const QString& no) { Draft("tzb_bssp", no, "admin", "G2"); });
    return 0;
  });
  EXPECT_NE(shownAtB, moved);
  EXPECT_EQ(RowCount("tzb_bssp", "gl_djh=?", {moved}), 1);
  EXPECT_EQ(RowCount("tzb_bssp", "gl_djh=? and g_sn='G2'", {shownAtB}), 1);
  b.run([&] {
    windowB.reset();
    return 0;
  });
}
