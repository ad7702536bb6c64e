// Times the goods window on 100,000 goods in 500 classes: opening and filling it, a search by
// code, name and pinyin initials in both search modes, and a click on a class.
// Targets: opening under 1 s, a search or a class click under 200 ms, the root under 150 ms; the reload of a search on
// Enter under 150 ms, timed in the same rounds beside the earlier way of filling the grid (every
// cell of every row made into a value before the grid was given the rows).
//
//   bench_goods_list [goods] [classes]     default: 100000 500
//   QW_BENCH_DEBUG=1 also times the class tree, the statement alone and a read of every column.
//   QW_BENCH_WARM=1 runs the statement once before anything is timed (the file's pages cached).
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodslistsource.h"
#include "masterdata/spxxglform.h"
#include "masterdata/spxxgllogic.h"
#include "platform/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

const char* const kWords[] = {"扳手", "螺丝刀", "钳子", "卷尺", "胶带", "锤子", "电钻", "砂纸", "锯条", "水平仪",
                              "手套", "口罩", "插座", "灯泡", "开关", "电线", "水管", "阀门", "油漆", "刷子"};

// 500 classes: 20 top-level classes with 24 subclasses each (key order as the tree makes them).
std::vector<GoodsClassNode> makeClasses(int count) {
  std::vector<GoodsClassNode> leaves;
  const int tops = 20;
  std::vector<GoodsClassNode> topNodes;
  for (int t = 0; t < tops && int(topNodes.size()) < count; ++t) {
    GoodsClassNode n = CreateGoodsClass(1);
    RenameGoodsClassByKey(n.key, QStringLiteral("%1类").arg(QString::fromUtf8(kWords[t])));
    topNodes.push_back(n);
  }
  int made = int(topNodes.size());
  for (int i = 0; made < count; ++i, ++made) {
    GoodsClassNode n = CreateGoodsClass(topNodes[i % tops].key);
    leaves.push_back(n);
  }
  return leaves;
}

void makeGoods(int count, const std::vector<GoodsClassNode>& classes, std::mt19937& rng) {
  Transaction tx;
  std::uniform_int_distribution<int> word(0, 19);
  for (int i = 0; i < count; ++i) {
    const GoodsClassNode& c = classes[i % classes.size()];
    const QString name = QStringLiteral("%1%2型%3").arg(QString::fromUtf8(kWords[word(rng)]), QString::fromUtf8(kWords[word(rng)])).arg(i % 97);
    posting::InsertRow("tzb_goods", {{"g_sn", QStringLiteral("%1").arg(10000000 + i)},
                                     {"g_name", name},
                                     {"g_jm", QStringLiteral("SP%1").arg(i)},
                                     {"gc_sn", c.sn},
                                     {"gc_cid", c.key},
                                     {"dw_name", QStringLiteral("个")},
                                     {"dw_name2", QStringLiteral("个")},
                                     {"g_zhxs", 1},
                                     {"gg_name", QStringLiteral("规格%1").arg(i % 13)},
                                     {"g_sptm", QStringLiteral("69%1").arg(10000000 + i)},
                                     {"g_jj", 5 + i % 50},
                                     {"g_sj", 9 + i % 50},
                                     {"g_kc", i % 200},
                                     {"g_jy", i % 50 == 0 ? 1 : 0},
                                     {"g_lx", QStringLiteral("成品")}});
  }
  tx.commit();
}

double timeMs(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

// The goods window's reload as it was: every cell read into a value, the yes/no columns
// turned into ticks, the rows handed to the grid.
void EarlierReload(TF_Spxxgl& form) {
  GoodsListFilter f;
  f.showForbidden = form.chkDisp->isChecked();
  f.search = form.tkey->text();
  for (const TGridColumn* c : form.grid->visibleColumns()) f.fields << c->fieldName();
  GoodsListRows rows = LoadGoodsList(f);
  for (const char* flag : {"g_jy", "g_iszp", "g_gdcbj"}) {
    const int c = rows.fields.indexOf(QString::fromLatin1(flag));
    if (c < 0) continue;
    for (QVariantList& r : rows.rows) r[c] = r[c].toInt() != 0 ? QStringLiteral("√") : QString();
  }
  form.grid->setFilter({});
  form.grid->setData(rows.fields, std::move(rows.rows));
}

void report(const char* what, double ms, double target, int rows) {
  // (rows is read by the caller after the timed step)
  std::printf("  %-46s %8.1f ms  (%d rows shown)  %s\n", what, ms, rows, ms < target ? "ok" : "OVER TARGET");
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  const int classes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;

  TSessionState& s = BenchSession();
  s.CanSeeCostPrice = true;
  s.CanSeeSalePrice = true;

  TBenchDatabase db;
  std::mt19937 rng(7);
  QElapsedTimer build;
  build.start();
  const std::vector<GoodsClassNode> leaves = makeClasses(classes);
  makeGoods(goods, leaves, rng);
  SettleDatabase();
  std::printf("Goods window: %d goods in %d classes (built in %.1f s)\n", goods, classes, build.elapsed() / 1000.0);
  // QW_BENCH_KEEP=<file> keeps a copy of the seeded database for a look at the plans by hand.
  if (qEnvironmentVariableIsSet("QW_BENCH_KEEP"))
    ExecSql(QStringLiteral("vacuum into ?"), {qEnvironmentVariable("QW_BENCH_KEEP")});
  {
    // In the program the main window is up before the goods window opens: the fonts and the
    // style are loaded by then, so they are loaded here before anything is timed.
    QLabel warm(QStringLiteral("商品信息管理 Quarrow"));
    const double ms = timeMs([&] { warm.grab(); });
    std::printf("  (fonts and style loaded first: %.0f ms)\n", ms);
  }
  if (qEnvironmentVariableIsSet("QW_BENCH_WARM")) {
    GoodsListFilter f;
    QVariantList p;
    const QString sql = GoodsListSql(f, &p);
    std::printf("  (statement run once first: %.0f ms)\n", timeMs([&] { QueryScalar("select count(*) from (" + sql + ")", p); }));
  }

  if (qEnvironmentVariableIsSet("QW_BENCH_DEBUG")) {
    TGoodsClassTree t(TGoodsClassTree::Variant::List, GoodsListRight());
    std::printf("  first class tree: %.1f ms\n", timeMs([&] { t.reload(); }));
    std::printf("  second class tree: %.1f ms\n", timeMs([&] { t.reload(); }));
    GoodsListFilter f;
    GoodsListRows rows;
    QVariantList p;
    const QString sql = GoodsListSql(f, &p);
    TQuery plan;
    OpenQuery(plan, "explain query plan " + sql, p);
    for (plan.first(); !plan.eof(); plan.next()) std::printf("  plan: %s\n", qPrintable(plan.text("detail")));
    std::printf("  sqlite alone: %.1f ms\n", timeMs([&] { QueryScalar("select count(*) from (" + sql + ")", p); }));
    std::printf("  statement: %s\n", qPrintable(sql));
    std::printf("  every column read: %.1f ms\n", timeMs([&] { rows = LoadGoodsList(f); }));
    TDataGrid g;
    for (const QString& fld : rows.fields) g.addColumn(fld, fld, 60);
    std::printf("  grid fill alone: %.1f ms\n", timeMs([&] { g.setData(rows.fields, std::move(rows.rows)); }));
  }
  for (const char* mode : {"0", "1"}) {
    s.EnterStartsSearch = QString::fromLatin1(mode);
    const bool enter = s.EnterStartsSearch == QLatin1String("1");
    std::printf("%s\n", enter ? "search on Enter (reload)" : "search as you type (filter the loaded rows)");
    TF_Spxxgl form;
    form.resize(1340, 700);
    const double open = timeMs([&] { form.FormActivate(); });
    report("open and fill", open, 1000, int(form.grid->shownRows().size()));
    const struct {
      const char* label;
      const char* text;
    } searches[] = {{"search by code 10054321", "10054321"}, {"search by name 螺丝刀", "螺丝刀"}, {"search by pinyin SP4321", "SP4321"}};
    for (const auto& q : searches) {
      const double ms = timeMs([&] {
        form.tkey->setText(QString::fromUtf8(q.text));
        if (enter) form.tkeyEnter();
        else form.tkeyChange();
      });
      report(q.label, ms, 200, int(form.grid->shownRows().size()));
    }
    const GoodsClassNode& leaf = leaves[leaves.size() / 2];
    const double click = timeMs([&] { form.tree->selectKey(leaf.key); });
    report("click on a class", click, 200, int(form.grid->shownRows().size()));
    // The root after a search and a class, five times (on Enter each reads every goods item
    // again, the window holding only the search's rows).
    std::vector<double> roots;
    for (int r = 0; r < 5; ++r) {
      if (r > 0) {
        form.tkey->setText(QStringLiteral("SP4321"));
        if (enter) form.tkeyEnter();
        else form.tkeyChange();
        form.tree->selectKey(leaf.key);
      }
      roots.push_back(timeMs([&] { form.tree->expandAndSelectRoot(); }));
    }
    report("click on the root (median of 5)", Median(roots), 150, int(form.grid->shownRows().size()));
  }

  // Reload on Enter: the grid's compact model beside the earlier fill, rounds interleaved. Each
  // way has a window of its own, so that each reload lets go of rows of its own kind.
  std::printf("reload on Enter, rounds interleaved with the earlier fill (median of 7)\n");
  s.EnterStartsSearch = QStringLiteral("1");
  TF_Spxxgl formNow, formBefore;
  for (TF_Spxxgl* f : {&formNow, &formBefore}) {
    f->resize(1340, 700);
    f->FormActivate();
  }
  for (const char* text : {"", "螺丝刀", "10054321"}) {
    std::vector<double> now, before;
    for (int r = 0; r < 7; ++r) {
      formNow.tkey->setText(QString::fromUtf8(text));
      formBefore.tkey->setText(QString::fromUtf8(text));
      now.push_back(timeMs([&] { formNow.tkeyEnter(); }));
      before.push_back(timeMs([&] { EarlierReload(formBefore); }));
    }
    const double a = Median(now), b = Median(before);
    std::printf("  %-12s %6d rows: %7.1f ms (target 150)%s   earlier fill %6d rows: %7.1f ms   %.2fx faster\n",
                *text ? text : "(all goods)", int(formNow.grid->shownRows().size()), a, a < 150 ? "" : " OVER TARGET",
                int(formBefore.grid->shownRows().size()), b, b / a);
  }
  if (qEnvironmentVariableIsSet("QW_BENCH_DEBUG")) {
    GoodsListFilter f;
    for (const TGridColumn* c : formNow.grid->visibleColumns()) f.fields << c->fieldName();
    QVariantList p;
    const QString sql = GoodsListSql(f, &p);
    std::shared_ptr<TCompactRowsSource> src;
    GoodsListFilter unordered = f;
    unordered.defaultOrder = false;
    QVariantList up;
    const QString usql = GoodsListSql(unordered, &up);
    std::vector<double> stepped, steppedUnordered, read;
    for (int r = 0; r < 7; ++r) {
      stepped.push_back(timeMs([&] { F_DataModule->run(sql, p, nullptr, nullptr); }));
      steppedUnordered.push_back(timeMs([&] { F_DataModule->run(usql, up, nullptr, nullptr); }));
      read.push_back(timeMs([&] { src = LoadGoodsListSource(f); }));
    }
    std::printf("  medians: statement stepped alone %.1f ms in code order, %.1f ms as stored; "
                "compact read %.1f ms\n",
                Median(stepped), Median(steppedUnordered), Median(read));
    std::printf("  grid given the compact rows: %.1f ms (%lld texts made)\n",
                timeMs([&] { formNow.grid->setSource(src); }), (long long)src->convertedTexts());
    std::printf("  every name made into a string: %.1f ms\n", timeMs([&] { src->makeTexts(QStringLiteral("g_name")); }));
    std::printf("  every code made into a string: %.1f ms\n", timeMs([&] { src->makeTexts(QStringLiteral("g_sn")); }));
  }
  return 0;
}
