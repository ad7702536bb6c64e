#pragma once
// One approved source document of 10 × G1 waiting for its goods to move: the sale XS1 to K1
// (goods issue) or the receipt CJ1 from S1 (stock-in), with the operator admin of the
// administrator role, both switches on and G1 in the main warehouse.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/stockmove.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "document/stockmoveprint.h"
#include "print/printdoc.h"

#include <QDir>
#include <QFile>

// Returns the source number. factor: base units per line unit; opening: G1's opening stock
// (none when 0).
inline QString SeedAwaitingSource(PostingDb& db, const TStockMoveSide& side, const QString& date, double factor = 1,
                                  double opening = 0) {
  TSessionState& ss = Session();
  ss.CurOperatorName = QStringLiteral("admin");
  ss.CurRoleSn = QStringLiteral("100001");
  ss.GoodsIssueEnabled = QStringLiteral("1");
  ss.GoodsReceiptEnabled = QStringLiteral("1");
  ss.AllowZeroStockOut = QStringLiteral("0");
  db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
  db.addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
  db.addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
  ExecSql(QStringLiteral("update tzb_user set u_name='张三', u_xs=1, u_cg=1, u_jy=0 where u_sn='100001'"));
  if (opening > 0) db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), opening, 5);
  const bool issue = side.direction < 0;
  DocHead h;
  h.no = issue ? QStringLiteral("XS1") : QStringLiteral("CJ1");
  h.date = date;
  h.partner = issue ? QStringLiteral("K1") : QStringLiteral("S1");
  h.due = 10 * 8;
  const DocLine line{QStringLiteral("G1"), 10, 8, factor, 5, {}, 0};
  if (issue)
    ApproveSalesDoc(db.saveSale(h, {line}), QStringLiteral("admin"));
  else
    ApprovePurchaseReceipt(db.saveReceipt(h, {line}), QStringLiteral("admin"));
  return h.no;
}

#ifdef QW_SOURCE_DIR
// The side's templates copied from the source tree to where the print routines look; false
// when a copy failed.
inline bool InstallStockMoveTemplates(const TStockMoveSide& side) {
  const QString target = QDir(ReportTemplatePath(StockMoveTemplateName(side))).absolutePath().section('/', 0, -2);
  QDir().mkpath(target);
  const QDir src(QStringLiteral(QW_SOURCE_DIR "/report"));
  for (const QString& file : src.entryList({StockMoveTemplateName(side) + "*.qrt"}, QDir::Files)) {
    QFile::remove(target + '/' + file);
    if (!QFile::copy(src.filePath(file), target + '/' + file)) return false;
  }
  return true;
}
#endif
