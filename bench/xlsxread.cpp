// Reading a large .xlsx sheet: 100,000 rows x 10 columns of numbers, texts and dates, as an
// import reads it (sheet names, then the sheet). Target: under 3 s.
#include "platform/excelread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

bool WriteBook(const QString& path, int rows) {
  lxw_workbook_options opt{};
  opt.constant_memory = LXW_FALSE;  // shared strings, as office suites write them
  lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &opt);
  if (!wb) return false;
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
  const char* head[] = {"编码", "名称", "规格", "单位", "数量", "单价", "金额", "日期", "备注", "条码"};
  for (int c = 0; c < 10; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
  for (int r = 1; r <= rows; ++r) {
    const QByteArray code = QByteArray("G") + QByteArray::number(r);
    worksheet_write_string(ws, lxw_row_t(r), 0, code.constData(), nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 1, QString("商品%1").arg(r % 5000).toUtf8().constData(), nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 2, "500ml", nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 3, "瓶", nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 4, r % 97, nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 5, 1.25 + r % 13, nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 6, (r % 97) * (1.25 + r % 13), nullptr);
    lxw_datetime d = {2024, 1 + r % 12, 1 + r % 28, 0, 0, 0};
    worksheet_write_datetime(ws, lxw_row_t(r), 7, &d, date);
    worksheet_write_string(ws, lxw_row_t(r), 8, r % 3 ? "" : "备注文字", nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 9, 6901234500000.0 + r, nullptr);
  }
  return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // With a file name: only read that workbook's first sheet (for profiling).
  if (argc > 1) {
    QElapsedTimer t;
    t.start();
    const QString path = QString::fromLocal8Bit(argv[1]);
    const ExcelSheet s = ReadExcelSheet(path, ExcelSheetNames(path).value(0));
    std::printf("xlsx read %7d rows x %zu columns: %6.2f s\n", int(s.rows.size()), size_t(s.columns.size()),
                t.elapsed() / 1000.0);
    return 0;
  }
  QTemporaryDir dir;
  for (int rows : {10000, 100000}) {
    const QString path = dir.filePath(QStringLiteral("b%1.xlsx").arg(rows));
    if (!WriteBook(path, rows)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    QElapsedTimer t;
    t.start();
    const QStringList names = ExcelSheetNames(path);
    const ExcelSheet s = ReadExcelSheet(path, names.value(0));
    const double secs = t.elapsed() / 1000.0;
    std::printf("xlsx read %7d rows x %zu columns: %6.2f s%s\n", int(s.rows.size()), size_t(s.columns.size()), secs,
                rows == 100000 ? (secs < 3 ? "  (target < 3 s: met)" : "  (target < 3 s: MISSED)") : "");
    if (int(s.rows.size()) != rows) return 1;
    // QW_BENCH_KEEP=<file>: keep the largest workbook for profiling its reading alone.
    if (qEnvironmentVariableIsSet("QW_BENCH_KEEP")) {
      const QString keep = QString::fromLocal8Bit(qgetenv("QW_BENCH_KEEP"));
      QFile::remove(keep);
      QFile::copy(path, keep);
    }
  }
  return 0;
}
