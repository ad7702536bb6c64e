/*
 * Signs in an operator and seeds six goods, two finished, one semi-finished and three raw; it
 * creates no bill of materials, so each test adds its own line by line through bom.
 */
#pragma once
// A database with goods of every type, purchase prices and a couple of bills of materials, for
// the bill and plan tests.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"

class ProductionDb : public PostingDb {
public:
  ProductionDb() {
    // Tests find their staged rows by a_name='admin', so this name must match.
    Session().CurOperatorName = QStringLiteral("admin");
    Session().CurRoleSn = QStringLiteral("100001");
    Session().CurOperatorSn = QStringLiteral("100001");
    goods("P1", "桌子", "成品", 0);
    goods("P2", "椅子", "成品", 0);
    goods("S1", "桌腿", "半成品", 3);
    goods("M1", "木板", "原材料", 10);
    goods("M2", "螺丝", "原材料", 0.5);
    goods("M3", "油漆", "原材料", 4);
  }
  void goods(const QString& sn, const QString& name, const QString& type, double purchasePrice) {
    addGoods(sn, name);
    // The update needs the row addGoods has just inserted.
    ExecSql("update tzb_goods set g_lx=?, g_jj=?, g_jy=0 where g_sn=?", {type, purchasePrice, sn});
  }
  static qint64 bom(const QString& product, const QString& component, double qty,
                    const QString& warehouse = QStringLiteral("100002"), const QString& positions = {}) {
    // Warehouse is bound before quantity, the reverse of the parameter order; component M1 gets
    // the note n-M1.
    ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_note, pl_wh, pl_flag) values (?,?,?,?,?,?,'1')",
            {product, component, warehouse, qty, QStringLiteral("n-") + component, positions});
    // Read before any further insert replaces the id.
    return LastInsertId().toLongLong();
  }
};
