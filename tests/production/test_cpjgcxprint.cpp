// The list templates of the production query, fed the rows of the window's own lists: every
// view's template prints its list's columns under the same captions, every field it names is
// one the list carries, its rows and the range; one preview of each kind saved as a picture.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "prodfixture.h"
#include "production/cpjgcx.h"
#include "production/prodlistprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace cpjgcxprinttest {

// What the viewer took from one report. It is reset before each print, so an empty templ means
// that no report arrived and nothing can be left over from the view before.
struct PrintedList {
  QString templ;
  int pages = 0;
  QStringList warnings, headers, texts;
  QString date1, date2;
};

// The captions in the shaded header row of the first page, left to right.
QStringList HeaderCaptions(const TPreparedPage& page) {
  // Pointers into the page's own items avoid copying them; they hold as long as the page passed in
  // is not changed.
  std::vector<const TPreparedItem*> cells;
  for (const TPreparedItem& i : page.items)
    if (i.kind == TPreparedItem::Kind::Text && i.fill.isValid()) cells.push_back(&i);
  // Items need not be stored in reading order, so the position on the page decides.
  std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->rect.x() < b->rect.x(); });
  QStringList out;
  for (const TPreparedItem* c : cells) out << c->text;
  return out;
}

// Seeds at least one row for every visible view, because the test over all views requires each
// list to be filled. The orders also carry a note and a plan number (夜班, ZZ-01), which the second
// test looks for on paper.
class CpjgcxPrint : public ::testing::Test {
protected:
  ProductionDb db;
  QString today = QDate::currentDate().toString("yyyy-MM-dd");
  void SetUp() override {
    // The switched tabs must be on before a window is built, or their templates would never be
    // printed.
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.ProductionReceiptEnabled = "1";
    s.LabourCostEnabled = "1";
    s.ProductionPlanEnabled = "1";
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name, jg_note) values "
            "('JG2603001','100001','100002',?,1,'100001','admin','夜班'), "
            "('JG2603002','100001','100003',?,1,'100001','admin','')",
            {today, today});
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_bfsl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, pl_flag, jg_zzdh) "
            "values ('JG2603001','P1',10,2,25,250,1.5,15,'1','ZZ-01'), ('JG2603002','P2',4,0,12,48,2,8,'1','')");
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_dj, pl_zcb, pl_flag, ck_sn, pl_note) "
            "values ('JG2603001','P1','M1',2,20,10,200,'1','100002','板'), "
            "('JG2603001','P1','M2',10,100,0.5,50,'1','100002','')");
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('P1','100001',8), ('P2','100001',4), "
            "('M1','100002',80), ('M2','100002',400)");
    ExecSql("insert into tzb_scrkd (gl_djh, sc_rq, sc_flag, sc_status, de_sn, ck_sn, sc_sfje, u_sn, a_name) values "
            "('SC2603001',?,1,1,'100002','100001',100,'100001','admin'), "
            "('ST2603001',?,-1,1,'100003','100001',15,'100001','admin')",
            {today, today});
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag) values "
            "('SC2603001','P1',10,10,100,1), ('ST2603001','P1',3,5,15,-1)");
    ExecSql("insert into tzb_bmlyd (gl_djh, ly_rq, ly_flag, ly_status, de_sn, ck_sn, ly_zje, u_sn, a_name) values "
            "('LY2603001',?,1,1,'100002','100002',48,'100001','admin')",
            {today});
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_zsl, ly_dj, ly_zje, ly_flag, dw_name) values "
            "('LY2603001','M1',2,24,2,48,1,'箱')");
    // The stock ledger holds signed quantities, unlike the document lines: the return is -3 at 5,
    // or -15, and the requisition -24 at 2, or -48. The detail views of receipts and requisitions
    // need these rows.
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_dj, gl_sl, gl_zje, ck_sn, ghs_sn, ghs_name, "
            "u_name, a_name) values ('sc','SC2603001',?,'P1',10,10,100,'100001','100002','生产部','张三','admin'), "
            "('st','ST2603001',?,'P1',5,-3,-15,'100001','100003','设备部','张三','admin'), "
            "('ly','LY2603001',?,'M1',2,-24,-48,'100002','100002','生产部','张三','admin')",
            {today, today, today});
    // QFile::copy does not create folders, so the target has to exist before copyTemplate runs.
    QDir().mkpath(ProgramPath("report"));
  }
  // Removes the target first, because QFile::copy refuses to overwrite and would leave an older
  // template in use. Returns false if the source is missing.
  static bool copyTemplate(const QString& name) {
    const QString to = ProgramPath(QStringLiteral("report/%1.qrt").arg(name));
    QFile::remove(to);
    return QFile::copy(
        QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../report/%1.qrt").arg(name)),
        to);
  }
};

// Goes through the views as the window offers them, not through the table of templates. A visible
// view without an entry therefore fails the test, and a template that differs from its list in
// columns, order or captions is reported under its own name.
TEST_F(CpjgcxPrint, EveryViewPrintsItsListUnderTheListsCaptions) {
  // The template of each view, by tab and view caption.
  const std::map<std::pair<int, QString>, QString> templates = {
      {{TF_Cpjgcx::Orders, "单据表"}, "cpjgdjb"},          {{TF_Cpjgcx::Orders, "汇总表"}, "cpjghzb"},
      {{TF_Cpjgcx::Orders, "报废表"}, "cpjgdjb"},          {{TF_Cpjgcx::Materials, "汇总表"}, "cpjgplhz"},
      {{TF_Cpjgcx::Materials, "明细表"}, "cpjgplmx"},      {{TF_Cpjgcx::DeptStats, "生产统计"}, "cpjgbmsc"},
      {{TF_Cpjgcx::DeptStats, "产品统计"}, "cpjgbmcp"},    {{TF_Cpjgcx::DeptStats, "材料统计"}, "cpjgbmcl"},
      {{TF_Cpjgcx::Receipts, "单据表"}, "scrkdjb"},        {{TF_Cpjgcx::Receipts, "汇总表"}, "scrkhzb"},
      {{TF_Cpjgcx::Receipts, "明细表"}, "scrkmxb"},        {{TF_Cpjgcx::Requisitions, "单据表"}, "bmlydjb"},
      {{TF_Cpjgcx::Requisitions, "汇总表"}, "bmlyhzb"},    {{TF_Cpjgcx::Requisitions, "明细表"}, "bmlymxb"},
      {{TF_Cpjgcx::Wages, "明细表"}, "cpjggzmxb"},         {{TF_Cpjgcx::Wages, "汇总表"}, "cpjggzhzb"}};
  // Every template has to be there. The one shared by two Orders views is copied twice, which
  // works because the old copy is removed first.
  for (const auto& [view, name] : templates) ASSERT_TRUE(copyTemplate(name)) << name.toStdString();

  const QString shots = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(shots);
  PrintedList last;
  SetReportViewer([&](TReport& r) {
    last.templ = QFileInfo(r.fileName()).baseName();
    last.pages = r.pageCount();
    last.warnings = r.warnings();
    last.date1 = r.variable("date1");
    last.date2 = r.variable("date2");
    // Guards the access to the first page when a report comes out empty.
    if (last.pages > 0) last.headers = HeaderCaptions(r.pages()[0]);
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) last.texts << i.text;
    // A list with few columns and the widest two, to look at.
    if (last.templ == "cpjgdjb" || last.templ == "scrkmxb" || last.templ == "cpjgbmsc")
      r.pageImage(0, 100).save(shots + "/cpjgcx_print_" + last.templ + ".png");
  });

  TF_Cpjgcx f;
  QStringList printedTemplates;
  for (int tab = 0; tab < TF_Cpjgcx::TabCount; ++tab) {
    f.cxPage->setCurrentIndex(tab);
    TDocQueryTab* t = f.tabs[tab];
    for (int v = 0; v < t->views->count(); ++v) {
      // Some tabs hide a view they do not use; its index is still counted, which is why the table
      // goes by caption.
      if (!t->views->isTabVisible(v)) continue;
      t->views->setCurrentIndex(v);
      f.search(tab);
      const QString caption = t->views->tabText(v);
      const auto it = templates.find({tab, caption});
      ASSERT_NE(it, templates.end()) << tab << caption.toStdString();
      const TDataGrid* grid = f.shownGrid(tab);
      SCOPED_TRACE(it->second.toStdString() + " " + caption.toStdString());
      ASSERT_GT(grid->rowCount(), 0);
      // Without this a print that never reaches the viewer would be compared with the previous
      // view's report.
      last = {};
      const QString from = t->dateFrom->date().toString("yyyy-MM-dd"), to = t->dateTo->date().toString("yyyy-MM-dd");
      // The grid is handed to the print function directly, so the test does not depend on the
      // print button's own choice of template.
      PrintProductionList(it->second, grid, &f, from, to);
      ASSERT_EQ(last.templ, it->second);
      printedTemplates << last.templ;
      EXPECT_EQ(last.pages, 1);
      EXPECT_TRUE(last.warnings.isEmpty()) << last.warnings.join('\n').toStdString();
      EXPECT_EQ(last.date1, from);
      EXPECT_EQ(last.date2, to);
      // The printed columns are the shown list's, in its order and under its captions.
      QStringList shown;
      for (const TGridColumn* c : grid->visibleColumns()) shown << c->caption();
      // Compares whole lists, so a missing, extra or swapped column fails as well as a changed
      // caption.
      EXPECT_EQ(last.headers, shown);
      // Every row is there: the count, and the first column of the first and last rows.
      EXPECT_TRUE(last.texts.contains(QStringLiteral("记录数：%1").arg(grid->rowCount())))
          << last.texts.join('|').toStdString();
      const QString first = grid->visibleColumns().front()->fieldName();
      // With a single row both indexes are 0 and the same row is checked twice.
      for (int row : {0, grid->rowCount() - 1})
        EXPECT_TRUE(last.texts.contains(grid->value(row, first).toString()))
            << first.toStdString() << " " << grid->value(row, first).toString().toStdString();
    }
  }
  SetReportViewer({});
  // One print for each of the 16 views, with 15 different templates among them.
  EXPECT_EQ(printedTemplates.size(), 16);  // the scrap view prints with the document template
}

TEST_F(CpjgcxPrint, SumsAndCompanyFactsOnTheDocumentList) {
  Session().CompanyName = "华丰木器厂";
  Session().CompanyAddress = "东莞市长安镇";
  ASSERT_TRUE(copyTemplate("cpjgdjb"));
  QStringList texts;
  SetReportViewer([&](TReport& r) {
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) texts << i.text;
  });
  TF_Cpjgcx f;
  // The window has already filled its first tab when it is built, so no search is needed.
  const TDataGrid* grid = f.shownGrid(TF_Cpjgcx::Orders);
  ASSERT_EQ(grid->rowCount(), 2);
  // The range is only text for the heading here: the rows come from the grid as it stands,
  // whatever their dates.
  PrintProductionList("cpjgdjb", grid, &f, "2026-03-01", "2026-03-31");
  SetReportViewer({});
  // 生产数量 10 + 4, 生产总成本 250 + 48, 总人工费 15 + 8.
  for (const char* t : {"14.00", "298.00", "23.00", "华丰木器厂", "ZZ-01", "夜班"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  // The address and the range are looked for inside longer texts, whereas the values above must
  // each be a whole printed item.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains("东莞市长安镇"); }));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains("2026-03-01 至 2026-03-31"); }));
}

}  // namespace cpjgcxprinttest
