// Times filling the data grid from a query result of growing size (12 fields a row, as a
// document list has), and what the fill adds to the process's memory: the query handed
// over (read in place), the query shown and kept by the form (the grid shares its rows),
// and the rows copied into plain grid rows. Then a sort, a filter and a full read of the
// shown cells.
//
//   bench_grid_fill [sizes...]      default: 10000 100000 300000
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/gridquery.h"
#include "platform/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Resident memory of the process in MB.
double ResidentMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

TQuery MakeResult(int rows) {
  QStringList fields;
  for (const char* f : {"id", "gl_djh", "gl_date", "kh_name", "ck_name", "u_name", "gl_je", "gl_yhje", "gl_ssje",
                        "gl_note", "a_name", "gl_flag"})
    fields << QString::fromLatin1(f);
  std::vector<QVariantList> data;
  data.reserve(rows);
  for (int r = 0; r < rows; ++r)
    data.push_back({r + 1, QStringLiteral("XS2601%1").arg(r % 100000, 5, 10, QLatin1Char('0')),
                    QStringLiteral("2026-01-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')),
                    QStringLiteral("客户%1").arg(r % 500), QStringLiteral("总仓"), QStringLiteral("经办人%1").arg(r % 20),
                    (r % 997) * 1.25, 0.0, (r % 997) * 1.25, QString(), QStringLiteral("admin"), 0});
  TQuery q;
  q.setRows(fields, std::move(data));
  return q;
}

void Design(TDataGrid& g) {
  g.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单号"), 120);
  g.addColumn(QStringLiteral("gl_date"), QStringLiteral("日期"), 90);
  g.addColumn(QStringLiteral("kh_name"), QStringLiteral("客户"), 120);
  g.addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 80);
  TGridColumn& je = g.addColumn(QStringLiteral("gl_je"), QStringLiteral("金额"), 90);
  je.useNumberEditor(2);
  je.summary().setKind(SummaryKind::Sum);
  g.addColumn(QStringLiteral("gl_note"), QStringLiteral("备注"), 120);
}

void Run(int rows) {
  QElapsedTimer t;
  std::printf("rows %d\n", rows);
  {
    TQuery q = MakeResult(rows);
    TDataGrid g;
    Design(g);
    const double before = ResidentMb();
    t.start();
    ShowQueryInGrid(&g, std::move(q));
    std::printf("  handed over      %8.1f ms  %+7.1f MB\n", t.nsecsElapsed() / 1e6, ResidentMb() - before);
    t.start();
    g.sortBy(QStringLiteral("gl_je"), Qt::DescendingOrder);
    std::printf("  sort by amount   %8.1f ms\n", t.nsecsElapsed() / 1e6);
    t.start();
    g.setFilter([&g](int r) { return g.value(r, 3).toString().endsWith(QLatin1Char('7')); });
    std::printf("  filter           %8.1f ms  (%zu rows shown)\n", t.nsecsElapsed() / 1e6, g.shownRows().size());
    g.setFilter(nullptr);
    t.start();
    qint64 chars = 0;
    for (int v = 0; v < g.viewRowCount(); ++v)
      for (int c = 0; c < g.columnCount(); ++c) chars += g.viewText(v, c).size();
    std::printf("  read every cell  %8.1f ms  (%lld chars)\n", t.nsecsElapsed() / 1e6, static_cast<long long>(chars));
  }
  {
    const TQuery q = MakeResult(rows);
    TDataGrid g;
    Design(g);
    const double before = ResidentMb();
    t.start();
    ShowQueryInGrid(&g, q);
    std::printf("  shown, kept      %8.1f ms  %+7.1f MB\n", t.nsecsElapsed() / 1e6, ResidentMb() - before);
  }
  {
    const TQuery q = MakeResult(rows);
    TDataGrid g;
    Design(g);
    const double before = ResidentMb();
    t.start();
    g.setData(q.columns(), q.rows());
    std::printf("  copied rows      %8.1f ms  %+7.1f MB\n", t.nsecsElapsed() / 1e6, ResidentMb() - before);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000, 300000};
  for (int n : sizes) Run(n);
  return 0;
}
