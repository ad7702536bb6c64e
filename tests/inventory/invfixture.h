#pragma once
// A small stock fixture for the inventory tests: two warehouses (the schema's 100001 and
// 100002), three goods with opening stock in the first, an extra unit "箱" of six G1 with its
// own barcode and prices, and the administrator logged in.
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

inline const QString W1 = QStringLiteral("100001");
inline const QString W2 = QStringLiteral("100002");
inline const QString kDocDay = QStringLiteral("2025-01-10");  // the documents' date

#include <QDir>
#include <QFile>

// Puts a template of the source tree's folder "report" into the test's program folder.
inline bool CopyTemplate(const QString& name) {
  QDir().mkpath(ProgramPath(QStringLiteral("report")));
  const QString target = ProgramPath(QStringLiteral("report/") + name + QStringLiteral(".qrt"));
  QFile::remove(target);
  return QFile::copy(QStringLiteral(QW_SOURCE_DIR "/report/") + name + QStringLiteral(".qrt"), target);
}

class InventoryDb : public PostingDb {
public:
  InventoryDb() {
    TSessionState& s = Session();
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorSn = QStringLiteral("100001");
    s.ExtraUnitsEnabled = QStringLiteral("1");
    addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 2);
    addGoods(QStringLiteral("G2"), QStringLiteral("垫片"), 3);
    addGoods(QStringLiteral("G3"), QStringLiteral("套件"), 4);
    ExecSql("update tzb_goods set g_jj=7, g_sj=10, g_sptm='6901', gc_sn='1000' where g_sn='G1'");
    ExecSql("update tzb_goods set g_jj=2.5, g_sj=5, g_sptm='6902', gc_sn='1000' where g_sn='G2'");
    // G3 in a class of its own, beside the default class.
    ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_jm, gc_key, gc_pid, gc_cid) values ('1001', '套装', 'TZ', 3, 1, 3)");
    ExecSql("update tzb_goods set g_jj=3, g_sj=6, g_sptm='6903', gc_sn='1001' where g_sn='G3'");
    posting::InsertRow("tzb_goodsdw", {{"g_sn", "G1"}, {"dw_name", "箱"}, {"g_sptm", "6906"}, {"g_zhxs", 6},
                                       {"g_jj", 40}, {"g_sj", 55}});
    openingStock(QStringLiteral("G1"), W1, QStringLiteral("2025-01-01"), 100, 2);
    openingStock(QStringLiteral("G2"), W1, QStringLiteral("2025-01-01"), 1, 3);
    openingStock(QStringLiteral("G3"), W1, QStringLiteral("2025-01-01"), 50, 4);
    EnsureMonthStockRows(QStringLiteral("2025-01"));
    for (const QString& w : {W1, W2}) UpdateMonthStockRow(w, QStringLiteral("2025-01"));
  }
};
