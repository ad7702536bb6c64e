/*
 * Gives each test a database with three goods classes and helpers that write goods and ledger rows
 * straight into the tables. SetUp first resets the shared session to an administrator who sees
 * both prices, then adds the classes. Goods have to be added before their ledger rows, because
 * addRow copies the name from tzb_goods.
 */
#pragma once
// A seeded stock ledger for the summary window's tests: goods, classes, warehouses and ledger
// rows written directly with the running balances each test needs.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"

#include <QDate>
#include <gtest/gtest.h>

inline const QString kW1 = QStringLiteral("100001");  // 主仓库
inline const QString kW2 = QStringLiteral("100002");  // 配料仓库

// Nothing is calculated from these values: quantity, amount, cost and running balances are stored
// as given, so a test must pass numbers that agree.
struct TzbRow {
  const char* flag;
  const char* djh;
  const char* date;
  const char* goods;
  QString warehouse;
  double sl = 0, je = 0, zcb = 0, kc = 0, kczje = 0;
  double dj = 2, zje = 0, cbj = 1.5;
};

class TzbFixture : public ::testing::Test {
protected:
  TestDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("admin");
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.BindOperatorToWarehouse = QStringLiteral("0");
    s.CanSeeCostPrice = true;
    s.CanSeeSalePrice = true;
    s.StockSummaryShowsDifference = QStringLiteral("1");
    // A goods number picked in an earlier test would otherwise remain in the session.
    s.StockQueryGoodsSn.clear();
    addClass("1001", "五金", 3, 1);
    addClass("100101", "螺丝类", 4, 3);
    addClass("1002", "食品", 5, 1);
  }
  // The tree is linked by key, not by number: 螺丝类 has parent 3, the key of 五金.
  static void addClass(const QString& sn, const QString& name, int key, int parent) {
    ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_key, gc_pid, gc_cid) values (?,?,?,?,?)",
            {sn, name, key, parent, key});
  }
  static void addGoods(const QString& sn, const QString& name, const QString& cls, const QString& jm = {},
                       const QString& spec = {}) {
    ExecSql("insert into tzb_goods (g_sn, g_name, g_jm, gg_name, dw_name, gc_sn, g_sccs, hj_name) "
            "values (?,?,?,?,'个',?,'厂家','A-1')",
            {sn, name, jm, spec, cls});
  }
  static qint64 addRow(const TzbRow& r) {
    // An empty warehouse means the main one.
    const QString wh = r.warehouse.isEmpty() ? kW1 : r.warehouse;
    const QString name = QueryScalar("select g_name from tzb_goods where g_sn=?", {QString::fromUtf8(r.goods)});
    // An unknown warehouse number is kept, and the row gets a placeholder name.
    const QString ckName = QueryScalar("select ck_name from tzb_ckxx where ck_sn=?", {wh});
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, gg_name, dw_name, ck_sn, ck_name, "
            "gl_sl, gl_dj, gl_zje, gl_je, gl_cbj, gl_zcb, gl_kc, gl_kczje, a_name) "
            "values (?,?,?,?,?,'','','个',?,?,?,?,?,?,?,?,?,?,'admin')",
            {QString::fromUtf8(r.flag), QString::fromUtf8(r.djh), QString::fromUtf8(r.date), QString::fromUtf8(r.goods),
             name, wh, ckName.isEmpty() ? QStringLiteral("无此仓库") : ckName, r.sl, r.dj, r.zje, r.je, r.cbj, r.zcb, r.kc,
             r.kczje});
    return LastInsertId().toLongLong();
  }
};
