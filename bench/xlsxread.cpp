// Reading a large .xlsx sheet: 100,000 rows x 10 columns of numbers, texts and dates, as an
// import reads it (sheet names, then the sheet), kept whole (ReadExcelSheet) and handed out row
// by row (ReadExcelRows). Each reading runs in a process of its own, so that its peak memory
// (maxrss from wait4) is its own. Targets for the streamed reading of 100,000 rows: under 2 s
// and under 60 MB.
#include "platform/excelread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// One reading in this process: prints its time, returns its row count.
long ReadOnce(const QString& path, bool stream, double* secs) {
  QElapsedTimer t;
  t.start();
  const QString sheet = ExcelSheetNames(path).value(0);
  long rows = 0;
  if (stream) {
    qint64 width = 0;
    ReadExcelRows(
        path, sheet, [&](const QStringList& columns) { width = columns.size(); },
        [&](const QStringList& row) {
          rows += row.size() == width ? 1 : 0;
          return true;
        });
  } else {
    rows = long(ReadExcelSheet(path, sheet).rows.size());
  }
  *secs = t.elapsed() / 1000.0;
  return rows;
}

struct ChildRun {
  bool ok = false;
  double secs = 0;
  long maxrssKb = 0;
};

// Runs this program as "--stream|--whole <file> <rows>" and takes the child's peak memory.
ChildRun RunChild(const char* self, const char* mode, const QString& path, int rows) {
  ChildRun out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  const QByteArray file = QFile::encodeName(path), count = QByteArray::number(rows);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    execl(self, self, mode, file.constData(), count.constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[64] = {};
  const ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return out;
  out.ok = n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.secs = std::atof(buf);
  out.maxrssKb = ru.ru_maxrss;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // "--stream|--whole <file> <rows>": one reading, its seconds on stdout; fails on a wrong count.
  if (argc == 4 && (std::strcmp(argv[1], "--stream") == 0 || std::strcmp(argv[1], "--whole") == 0)) {
    double secs = 0;
    const long rows = ReadOnce(QString::fromLocal8Bit(argv[2]), argv[1][2] == 's', &secs);
    std::printf("%.3f\n", secs);
    return rows == std::atol(argv[3]) ? 0 : 1;
  }
  // With a file name: only stream that workbook's first sheet (for profiling).
  if (argc == 2) {
    double secs = 0;
    const long rows = ReadOnce(QString::fromLocal8Bit(argv[1]), true, &secs);
    std::printf("xlsx read %7ld rows: %6.2f s\n", rows, secs);
    return 0;
  }
  QTemporaryDir dir;
  bool met = true;
  for (int rows : {10000, 100000}) {
    const QString path = dir.filePath(QStringLiteral("b%1.xlsx").arg(rows));
    // Written in a child, so that the writer's memory is not inherited by the readings.
    const pid_t writer = fork();
    if (writer == 0) _exit(WriteBook(path, rows) ? 0 : 1);
    int status = 0;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    const ChildRun whole = RunChild(argv[0], "--whole", path, rows);
    const ChildRun stream = RunChild(argv[0], "--stream", path, rows);
    if (!whole.ok || !stream.ok) {
      std::fprintf(stderr, "reading %s failed or gave a wrong row count\n", qPrintable(path));
      return 1;
    }
    std::printf("xlsx read %6d rows x 10: whole sheet %5.2f s %6.1f MB | streamed %5.2f s %6.1f MB"
                " (%.2fx the time, %.2fx the memory)",
                rows, whole.secs, whole.maxrssKb / 1024.0, stream.secs, stream.maxrssKb / 1024.0,
                stream.secs / whole.secs, double(stream.maxrssKb) / double(whole.maxrssKb));
    if (rows == 100000) {
      const bool ok = stream.secs < 2 && stream.maxrssKb < 60 * 1024;
      met = met && ok;
      std::printf("  (streamed target < 2 s, < 60 MB: %s)", ok ? "met" : "MISSED");
    }
    std::printf("\n");
    // QW_BENCH_KEEP=<file>: keep the largest workbook for profiling its reading alone.
    if (qEnvironmentVariableIsSet("QW_BENCH_KEEP")) {
      const QString keep = QString::fromLocal8Bit(qgetenv("QW_BENCH_KEEP"));
      QFile::remove(keep);
      QFile::copy(path, keep);
    }
  }
  return met ? 0 : 2;
}
