// Times the goods import on a workbook of new goods with opening stock: reading the sheet,
// binding and listing its rows, and the import run in one transaction.
// Target: 10,000 rows staged and imported in under 5 s.
//
//   bench_goods_import [rows]     default: 10000
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "imports/goodsimport.h"
#include "ledger/schema.h"

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Writes a workbook of generated goods into the temporary program folder, then reads it back and
// takes it through binding, listing and import, timing each stage. The sheet that was read feeds
// all the later stages, and the same options serve listing and import. Making the workbook is not
// timed. The exit code is 0 only when as many goods were imported as rows were asked for; the time
// target affects just the printed verdict.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
  TSessionState& s = BenchSession();

  TBenchDatabase db;

  const QString path = db.folder() + QStringLiteral("/goods.xlsx");
  {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sh = workbook_add_worksheet(book, "Sheet1");
    const char* heads[] = {"商品名称", "单位", "规格型号", "颜色", "商品条码", "预设进价", "预设售价", "零售价", "期初库存", "备注"};
    for (int c = 0; c < 10; ++c) worksheet_write_string(sh, 0, lxw_col_t(c), heads[c], nullptr);
    const char* units[] = {"个", "盒", "箱", "瓶"};
    // Row 0 holds the headings, so goods start at row 1 and r serves as both sheet row and goods
    // number.
    for (int r = 1; r <= rows; ++r) {
      worksheet_write_string(sh, lxw_row_t(r), 0, QStringLiteral("测试商品%1").arg(r).toUtf8().constData(), nullptr);
      worksheet_write_string(sh, lxw_row_t(r), 1, units[r % 4], nullptr);
      worksheet_write_string(sh, lxw_row_t(r), 2, QStringLiteral("%1ml").arg(100 + r % 50).toUtf8().constData(), nullptr);
      worksheet_write_string(sh, lxw_row_t(r), 3, r % 2 ? "红色" : "蓝色", nullptr);
      // Adding r keeps each barcode distinct, as the uniqueBarcode option set below calls for. The
      // sum is too large for 32 bits, hence the LL, and it is stored as text.
      worksheet_write_string(sh, lxw_row_t(r), 4, QString::number(6900000000000LL + r).toUtf8().constData(), nullptr);
      worksheet_write_number(sh, lxw_row_t(r), 5, 1.5 + r % 7, nullptr);
      worksheet_write_number(sh, lxw_row_t(r), 6, 3 + r % 7, nullptr);
      worksheet_write_number(sh, lxw_row_t(r), 7, 4 + r % 7, nullptr);
      worksheet_write_number(sh, lxw_row_t(r), 8, r % 20, nullptr);
      worksheet_write_string(sh, lxw_row_t(r), 9, "备注", nullptr);
    }
    // The file is written out and the workbook freed here, so this has to come before the sheet is
    // read.
    workbook_close(book);
  }

  TGoodsImportOptions opt;
  opt.classSn = QStringLiteral("1000");
  opt.classKey = 2;
  opt.uniqueBarcode = true;
  opt.warehouseSn = QStringLiteral("100001");
  QElapsedTimer all;
  // This timer runs across all the stages, while t is restarted for each one.
  all.start();
  QElapsedTimer t;
  t.start();
  const ExcelSheet sheet = ReadImportSheet(path);
  const double readMs = t.elapsed();
  t.restart();
  // Any earlier binding is dropped before the sheet's own columns are bound, and both steps count
  // towards the listing time.
  ClearImportBinding();
  BindImportColumns(QStringLiteral("tzb_goods"), sheet.columns);
  const int listed = ListGoodsRows(sheet, opt, true);
  const double listMs = t.elapsed();
  t.restart();
  const TImportCount n = ImportGoods(sheet, opt);
  const double importMs = t.elapsed();
  const double total = all.elapsed() / 1000.0;
  std::printf("Goods import of %d rows: read %.0f ms, bound and listed %d rows in %.0f ms, imported %d in %.0f ms\n",
              rows, readMs, listed, listMs, n.imported, importMs);
  std::printf("Total %.2f s (target under 5 s): %s\n", total, total < 5 ? "met" : "NOT MET");
  return n.imported == rows ? 0 : 1;
}
