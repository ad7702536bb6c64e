// The resume dialog's date menu and its two printed lists.
#include "posfixture.h"

#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "pos/posjg.h"
#include "pos/possuspend.h"
#include "print/printdoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

namespace {
QString PosjgDay(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// Gathers the text items of all prepared pages in page order. The '|' between them keeps
// neighbouring items from running together, so a contains() check cannot match across two of them.
QString PageText(TReport& r) {
  QStringList out;
  for (const TPreparedPage& p : r.pages())
    for (const TPreparedItem& i : p.items)
      if (i.kind == TPreparedItem::Kind::Text) out << i.text;
  return out.join(u'|');
}

class PosJgTest : public ::testing::Test {
protected:
  void SetUp() override {
    // QFile::copy creates no folders, so the report folder must exist before the two templates are
    // copied into the database's directory.
    QDir().mkpath(db.dir().file(QStringLiteral("report")));
    for (const char* t : {"posjghzb.qrt", "posjgmxb.qrt"})
      ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QString::fromLatin1(t),
                              db.dir().file(QStringLiteral("report/") + QString::fromLatin1(t))));
    Session().CompanyName = QStringLiteral("好邻居便利店");
    // Two suspended sales: one of yesterday (2 lines, 16), one of 40 days ago (10).
    yesterday = suspend({"6901", "6902", "6902"}, PosjgDay(-1));
    older = suspend({"6901"}, PosjgDay(-40));
  }
  void TearDown() override { SetReportViewer(nullptr); }
  // Scans the codes into a new sale, suspends it with its own total and then writes the wanted
  // date over the stored one, as PosSuspend is given no date. Each add returns the number that the
  // next one uses.
  QString suspend(std::initializer_list<const char*> codes, const QString& date) {
    QString n = NewPosSaleNumber();
    for (const char* c : codes) n = PosDb::add(n, QString::fromLatin1(c));
    PosSuspend({n, PosDb::wh(), QStringLiteral("K1"), QString(), PosTotalText(n).toDouble()});
    ExecSql(QStringLiteral("update tzb_posxsd set pos_xsrq=? where gl_djh=?"), {date, n});
    return n;
  }
  // The text must match exactly, with its "(&U)" style mnemonic. Callers trigger the result at
  // once, so it has to be found.
  QAction* item(QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  }
  PosDb db;
  // The numbers of the two suspended sales, looked for later in the printed summary.
  QString yesterday, older;
};
}  // namespace

TEST_F(PosJgTest, DateMenuSetsTheRangeAndSearches) {
  TF_Posxs_Jg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.cxGrid1->rowCount(), 0);  // today: nothing
  // The sales lie 1 and 40 days back: the seven-day range finds only the first, all time finds
  // both. Today comes last, so its empty list must replace a list of two.
  const struct {
    const char* item;
    QString from, to;
    int found;
  } cases[] = {
      {"昨天(&U)", PosjgDay(-1), PosjgDay(-1), 1},
      {"前天(&V)", PosjgDay(-2), PosjgDay(-2), 0},
      {"最近七天(&W)", PosjgDay(-7), PosjgDay(0), 1},
      {"所有时间(&A)", QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31"), 2},
      {"今天(&T)", PosjgDay(0), PosjgDay(0), 0},
  };
  for (const auto& c : cases) {
    item(dlg.dateMenu, QString::fromUtf8(c.item))->trigger();
    EXPECT_EQ(dlg.tdate1->text(), c.from) << c.item;
    EXPECT_EQ(dlg.tdate2->text(), c.to) << c.item;
    EXPECT_EQ(dlg.cxGrid1->rowCount(), c.found) << c.item;
  }
  // Five of the actions are run above; QMenu also counts separators as actions.
  EXPECT_EQ(dlg.dateMenu->actions().size(), 8);
}

TEST_F(PosJgTest, SummaryAndDetailListsPrintWhatTheDialogShows) {
  TF_Posxs_Jg dlg;
  dlg.FormActivate();
  item(dlg.dateMenu, QStringLiteral("所有时间(&A)"))->trigger();
  ASSERT_EQ(dlg.cxGrid1->rowCount(), 2);
  dlg.cxGrid1->setCurrentRow(0);  // yesterday's, suspended first
  // Three scans gave two lines, because the second 6902 raised the quantity of the first.
  ASSERT_EQ(dlg.cxGrid2->rowCount(), 2);
  QStringList names, texts;
  QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("screenshots"));
  // Takes each report in place of a preview. It captures this test's locals by reference, so
  // TearDown has to remove it.
  SetReportViewer([&](TReport& r) {
    names << r.reportName();
    texts << PageText(r);
    // The name was added just before, so the files are numbered from 1.
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots/posjg_%1.png").arg(names.size()));
    r.exportPng(png);
  });
  item(dlg.printMenu, QStringLiteral("汇总表(&Y)"))->trigger();
  item(dlg.printMenu, QStringLiteral("明细表(&Z)"))->trigger();
  // Also makes sure that both entries of texts exist before they are indexed below: 0 is the
  // summary, 1 the detail.
  ASSERT_EQ(names, (QStringList{QStringLiteral("解挂单据汇总表"), QStringLiteral("解挂单据明细表")}));
  for (const QString& t : texts) {
    EXPECT_TRUE(t.contains(QStringLiteral("好邻居便利店")));
    EXPECT_TRUE(t.contains(QStringLiteral("日期：2000-01-01 至 9999-12-31"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("打印日期："))) << t.toStdString();
  }
  // The summary: both sales and the sum of what they owe.
  EXPECT_TRUE(texts[0].contains(yesterday));
  EXPECT_TRUE(texts[0].contains(older));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("记录数：2")));
  // 16 of yesterday's sale and 10 of the older one.
  EXPECT_TRUE(texts[0].contains(QStringLiteral("26.00"))) << texts[0].toStdString();
  // The detail: the selected sale's two lines, 10 + 2 × 3.
  EXPECT_TRUE(texts[1].contains(QStringLiteral("G1")));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("G2")));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("记录数：2")));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("金额合计：16.00"))) << texts[1].toStdString();
}
