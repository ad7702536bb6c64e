#include "ledger/productscrap.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

namespace productscrap {

struct Line {
  bool found = false;
  QString no, goods, warehouse, dept, date, flag;
  double qty = 0, scrap = 0, cost = 0;
};

Line readLine(qint64 lineId) {
  Line l;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.gl_djh, l.g_sn, l.jg_sl, coalesce(l.jg_bfsl,0) as bfsl, l.jg_cb, l.pl_flag, h.ck_sn, "
                           "h.de_sn, h.jg_scrq from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh where l.id=? and "
                           "h.jg_status=1"),
            {lineId});
  if (q.eof()) return l;
  l.found = true;
  l.no = q.text(QStringLiteral("gl_djh"));
  l.goods = q.text(QStringLiteral("g_sn"));
  l.qty = q.num(QStringLiteral("jg_sl"));
  l.scrap = q.num(QStringLiteral("bfsl"));
  l.cost = q.num(QStringLiteral("jg_cb"));
  l.flag = q.text(QStringLiteral("pl_flag"));
  l.warehouse = q.text(QStringLiteral("ck_sn"));
  l.dept = q.text(QStringLiteral("de_sn"));
  l.date = q.text(QStringLiteral("jg_scrq"));
  return l;
}

// Moves the stock of one goods in one warehouse by dq at the unit cost, with its month row
// and goods total.
void moveStock(const Line& l, double dq) {
  MonthStockChange month(l.warehouse, QStringLiteral("select ?"), {l.goods});
  posting::ChangeStock(l.goods, l.warehouse, dq, dq, 0, l.cost);
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {dq, l.goods});
  month.apply(l.date.left(7));
}

}  // namespace productscrap

QString PostProductScrap(qint64 lineId, double qty) {
  using namespace productscrap;
  Transaction tx;
  const Line l = readLine(lineId);
  if (!l.found) return QStringLiteral("只能报废已审核加工单的产品！");
  // A negative scrap would raise the stock; nothing to scrap is no scrap.
  if (!(qty > 0)) return QStringLiteral("报废数量必须大于0！");
  if (qty > l.qty + 1e-9) return QStringLiteral("报废数量不能大于生产数量！");
  // A second scrap would leave rows the deletion never finds.
  if (l.scrap > 0) return QStringLiteral("该产品已有报废记录，请先删除报废！");
  if (l.flag == QLatin1String("2")) return QStringLiteral("分解加工的产品不能报废！");
  ExecSql(QStringLiteral("update tzb_scjgdlb set jg_bfsl=? where id=?"), {qty, lineId});
  const qint64 row = posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("bf")},
                                                          {"gl_djh", l.no},
                                                          {"gl_kdrq", l.date},
                                                          {"g_sn", l.goods},
                                                          {"gl_dj", l.cost},
                                                          {"gl_sl", -qty},
                                                          {"gl_zje", -qty * l.cost},
                                                          {"gl_je", -qty * l.cost},
                                                          {"gl_dzl", 1},
                                                          {"ck_sn", l.warehouse},
                                                          {"ghs_sn", l.dept},
                                                          {"a_name", Session().CurOperatorName},
                                                          {"gl_checker", Session().CurOperatorName},
                                                          {"gl_note", QStringLiteral("产品报废")},
                                                          {"id2", lineId}});
  moveStock(l, -qty);
  RecalcMovingCost(QString::number(row), QStringLiteral("0"));
  if (posting::FifoCosting())
    ConsumeFifoLots(l.no, l.goods, l.warehouse, qty, QStringLiteral("bf"), lineId, l.date.left(10));
  WriteLog(QStringLiteral("增加报废产品") + l.no + QStringLiteral(" ") + l.goods);
  tx.commit();
  return {};
}

QString DeleteProductScrap(qint64 lineId) {
  using namespace productscrap;
  Transaction tx;
  const Line l = readLine(lineId);
  if (!l.found || !(l.scrap > 0)) return QStringLiteral("该产品没有报废记录！");
  const double qty = l.scrap;
  ExecSql(QStringLiteral("delete from tzb_goodslist where gl_flag='bf' and gl_djh=? and id2=?"), {l.no, lineId});
  moveStock(l, qty);
  RecalcStockRun(l.goods, l.warehouse, l.date);
  if (posting::FifoCosting()) {
    // Only this line's scrap matches go back to their layers; the order's own stay.
    TQuery m;
    OpenQuery(m, QStringLiteral("select id, gl_djh2, rkid, gl_sl from tzb_cklist where gl_djh=? and gl_flag='bf' and ckid=?"),
              {l.no, lineId});
    for (; !m.eof(); m.next()) {
      ExecSql(QStringLiteral("update tzb_rklist set gl_sysl=min(gl_sl, coalesce(gl_sysl,0)+?) where gl_djh=? and id2=?"),
              {m.num(QStringLiteral("gl_sl")), m.field(QStringLiteral("gl_djh2")), m.field(QStringLiteral("rkid"))});
      ExecSql(QStringLiteral("delete from tzb_cklist where id=?"), {m.field(QStringLiteral("id"))});
    }
  }
  ExecSql(QStringLiteral("update tzb_scjgdlb set jg_bfsl=0 where id=?"), {lineId});
  WriteLog(QStringLiteral("删除报废产品") + l.no + QStringLiteral(" ") + l.goods);
  tx.commit();
  return {};
}
