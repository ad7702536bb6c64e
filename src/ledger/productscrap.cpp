#include "ledger/productscrap.h"

#include <vector>

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/stockshort.h"
#include "ledger/tzbsync.h"

#include <algorithm>
#include <functional>

namespace productscrap {

struct Line {
  bool found = false;
  QString no, goods, warehouse, warehouseName, dept, deptName, clerkName, lineOperator, note, date;
  double qty = 0, scrap = 0, received = 0, cost = 0;
};

Line readLine(qint64 lineId) {
  Line l;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.gl_djh, l.g_sn, l.jg_sl, coalesce(l.jg_bfsl,0) as bfsl, coalesce(l.jg_rksl,0) as rksl, "
                           "l.jg_cb, l.a_name, "
                           "h.ck_sn, h.de_sn, h.jg_scrq, h.jg_note, (select c.ck_name from tzb_ckxx c where c.ck_sn=h.ck_sn "
                           "order by c.id limit 1) as wh_name, (select t.de_name from tzb_dept t where t.de_sn=h.de_sn "
                           "order by t.id limit 1) as dept_name, (select u.u_name from tzb_user u where u.u_sn=h.u_sn "
                           "order by u.id limit 1) as clerk_name from tzb_scjgdlb l join tzb_scjgd h on "
                           "h.gl_djh=l.gl_djh where l.id=? and h.jg_status=1"),
            {lineId});
  if (q.eof()) return l;
  l.found = true;
  l.no = q.text(QStringLiteral("gl_djh"));
  l.goods = q.text(QStringLiteral("g_sn"));
  l.qty = q.num(QStringLiteral("jg_sl"));
  l.scrap = q.num(QStringLiteral("bfsl"));
  // What the order's approval and its receipts brought into the current stock, as the line
  // records it (everything at once when the order was approved without the finished-goods
  // receipt): the switch may have changed since, the line's products did not move with it.
  l.received = q.num(QStringLiteral("rksl"));
  l.cost = q.num(QStringLiteral("jg_cb"));
  l.lineOperator = q.text(QStringLiteral("a_name"));
  l.warehouse = q.text(QStringLiteral("ck_sn"));
  l.warehouseName = q.text(QStringLiteral("wh_name"));
  l.dept = q.text(QStringLiteral("de_sn"));
  l.deptName = q.text(QStringLiteral("dept_name"));
  l.clerkName = q.text(QStringLiteral("clerk_name"));
  l.note = q.text(QStringLiteral("jg_note"));
  l.date = q.text(QStringLiteral("jg_scrq"));
  return l;
}

// One goods leaving one warehouse through the scrap: qty leaves the book stock, current of it
// the current stock.
struct Out {
  QString goods, warehouse;
  double qty = 0, cost = 0, current = 0;
};

// With the finished-goods receipt on, the products enter the current stock only as they are
// received, and a scrapped quantity is never received: a scrap first takes what is still to
// be received (the book stock alone) and only the rest from the current stock.
double currentPart(const Line& l, double qty) {
  const double open = std::max(0.0, l.qty - l.received);
  return std::max(0.0, qty - open);
}

// What a scrap of qty takes out of stock: the line's own goods from the order's warehouse, and
// nothing else. Whatever the line's kind, the order's approval brought the line's goods in and
// took every one of its material lines out: the materials left stock already.
QList<Out> scrapOuts(const Line& l, double qty) { return {{l.goods, l.warehouse, qty, l.cost, currentPart(l, qty)}}; }

// What is scrapped leaves at the warehouse's running cost, not at what the order made it for:
// the row's amount is what the stock loses. The costs of all the outs are read by one statement,
// before any row is written.
void costOuts(QList<Out>& outs, const QString& date) {
  QStringList rows;
  QVariantList params;
  for (qsizetype i = 0; i < outs.size(); ++i) {
    rows << QStringLiteral("select ? as i, ? as g, ? as w");
    params << qint64(i) << outs[i].goods << outs[i].warehouse;
  }
  for (const QVariantList& r : GetRunningCostsOfRows(rows.join(QStringLiteral(" union all ")), params, date))
    outs[r.value(0).toInt()].cost = posting::Num(r.value(3));
}

// The month row of one goods in one warehouse, measured in the ledger before the scrap's rows
// are written or deleted.
MonthStockChange monthChange(const QString& goods, const QString& warehouse, const QString& month) {
  return MonthStockChange(warehouse, QStringLiteral("select ?"), {goods}, month);
}

// Moves the current stock of one goods in one warehouse by dCurrent and its book stock by
// dBook, with its month row (the order's month, change made before the ledger rows moved) and
// goods total. The walk of the ledger runs before the month rows take their figures: a
// back-dated scrap's later months are made from the ledger, which holds the right running
// figures only once it was walked.
void moveStock(MonthStockChange& change, const QString& goods, const QString& warehouse, double dCurrent, double dBook,
               double cost, const QString& month, const std::function<void()>& walk) {
  posting::ChangeStock(goods, warehouse, dCurrent, dBook, 0, cost);
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {dCurrent, goods});
  walk();
  change.apply(month);
}

qint64 writeRow(const Line& l, qint64 lineId, const Out& o) {
  TQuery g;
  OpenQuery(g,
            QStringLiteral("select g_name, g_jm, dw_name, gg_name, color_name, coalesce(g_pjjj,0) as pjjj from tzb_goods "
                           "where g_sn=? order by id limit 1"),
            {o.goods});
  const QString whName =
      o.warehouse == l.warehouse
          ? l.warehouseName
          : QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {o.warehouse});
  const double value = posting::RoundMoney(o.qty * o.cost);
  // id2 names the scrapped line: the deletion finds exactly these rows by it.
  return posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("bf")},
                                              {"gl_djh", l.no},
                                              {"gl_kdrq", l.date},
                                              {"g_sn", o.goods},
                                              {"g_name", g.text(QStringLiteral("g_name"))},
                                              {"g_jm", g.text(QStringLiteral("g_jm"))},
                                              {"dw_name", g.text(QStringLiteral("dw_name"))},
                                              {"gg_name", g.text(QStringLiteral("gg_name"))},
                                              {"color_name", g.text(QStringLiteral("color_name"))},
                                              {"gl_dj", o.cost},
                                              {"gl_sl", -o.qty},
                                              {"gl_zje", -value},
                                              {"gl_je", -value},
                                              {"gl_lr", 0},
                                              {"gl_dzl", 1},
                                              {"u_name", l.clerkName},
                                              {"a_name", l.lineOperator},
                                              {"ck_sn", o.warehouse},
                                              {"ck_name", whName},
                                              {"ghs_sn", l.dept},
                                              {"ghs_name", l.deptName},
                                              {"gl_sysl", o.qty},
                                              {"gl_fdmc", QString()},
                                              {"gl_dqkc", 0},
                                              {"gl_kc", 0},
                                              {"gl_kczje", 0},
                                              {"gl_pjjj", g.num(QStringLiteral("pjjj"))},
                                              {"gl_checker", Session().CurOperatorName},
                                              {"gl_chkrq", posting::TodayText()},
                                              {"gl_sqsl", 0},
                                              {"gl_sqje", 0},
                                              {"gl_tax", 0},
                                              {"gl_taxje", 0},
                                              {"gl_lsj", 0},
                                              {"gl_taxdj", o.cost},
                                              {"gl_note", l.note},
                                              {"id2", lineId}});
}

QString logText(const QString& head, const Line& l) {
  return head + l.no + QStringLiteral("(") + l.goods + QStringLiteral(")");
}

}  // namespace productscrap

namespace productscrap {

QString refusalOf(const Line& l, double qty) {
  if (!l.found) return QStringLiteral("只能报废已审核加工单的产品！");
  if (const QString r = RealFigureRefusal(qty, QStringLiteral("报废数量")); !r.isEmpty()) return r;
  if (posting::IsZeroQty(qty)) return QStringLiteral("报废数量不能为0！");
  // A negative scrap would raise the stock.
  if (!(qty > 0)) return QStringLiteral("报废数量必须大于0！");
  if (qty > l.qty + 1e-9) return QStringLiteral("报废数量不能大于加工数量！");
  // A second scrap would leave rows the deletion never finds.
  if (l.scrap > 0) return QStringLiteral("该产品已有报废记录，请先删除报废！");
  return {};
}

}  // namespace productscrap

namespace productscrap {
// What the scrap takes out of the current stock, as the shared stock check reads it.
QString shortageOf(const Line& l, double qty) {
  QStringList rows;
  QVariantList params;
  for (const Out& o : scrapOuts(l, qty)) {
    rows << QStringLiteral("select ? as g, ? as c, ? as s");
    params << o.goods << o.warehouse << o.current;
  }
  return CheckRowsStock(rows.join(QStringLiteral(" union all ")), params);
}
}  // namespace productscrap

QString ProductScrapShortage(qint64 lineId, double qty) {
  const productscrap::Line l = productscrap::readLine(lineId);
  return l.found ? productscrap::shortageOf(l, qty) : QString();
}

QString ProductScrapRefusal(qint64 lineId, double qty) {
  return productscrap::refusalOf(productscrap::readLine(lineId), qty);
}

QString PostProductScrap(qint64 lineId, double qty) {
  using namespace productscrap;
  Transaction tx;
  const Line l = readLine(lineId);
  if (const QString why = refusalOf(l, qty); !why.isEmpty()) return why;
  if (const QString can = CanCheckDoc(l.no, l.date); can != QLatin1String("ok")) return can;
  // Products that left stock are not scrapped out of it again: as a sale, asked before (where
  // negative stock is allowed) and refused here where it is forbidden.
  if (!IsTrueText(Session().AllowZeroStockOut))
    if (const QString shortage = shortageOf(l, qty); !shortage.isEmpty()) return shortage;
  ExecSql(QStringLiteral("update tzb_scjgdlb set jg_bfsl=? where id=?"), {qty, lineId});
  const QString month = l.date.left(7);
  QList<Out> outs = scrapOuts(l, qty);
  costOuts(outs, l.date);
  QList<FifoTake> takes;
  for (const Out& o : outs) {
    MonthStockChange change = monthChange(o.goods, o.warehouse, month);
    const qint64 row = writeRow(l, lineId, o);
    moveStock(change, o.goods, o.warehouse, -o.current, -o.qty, o.cost, month,
              [row] { RecalcMovingCost(QString::number(row), QStringLiteral("0")); });
    takes.append(FifoTake{o.goods, o.warehouse, o.qty, QStringLiteral("bf"), lineId, posting::Date10(l.date)});
  }
  if (posting::FifoCosting()) ConsumeFifoLotsOfLines(l.no, takes);
  WriteLog(logText(QStringLiteral("增加报废产品"), l));
  tx.commit();
  return {};
}

QString DeleteProductScrap(qint64 lineId) {
  using namespace productscrap;
  Transaction tx;
  const Line l = readLine(lineId);
  if (!l.found || !(l.scrap > 0)) return QStringLiteral("该产品没有报废记录！");
  const QString allowed = CanUncheckDoc(l.no);
  if (allowed != QLatin1String("ok")) return allowed;
  // The rows this scrap wrote carry what it took: each goes back where it came from.
  QList<Out> taken;
  {
    TQuery r;
    OpenQuery(r,
              QStringLiteral("select g_sn, ck_sn, gl_sl, gl_dj from tzb_goodslist where gl_flag='bf' and gl_djh=? and "
                             "id2=? order by id"),
              {l.no, lineId});
    for (; !r.eof(); r.next()) {
      const double q = -r.num(QStringLiteral("gl_sl"));
      // The first row is the product's (the scrap writes it first); what the line received
      // since then decides how much of it comes back into the current stock. Rows after it are
      // goods a scrap stored earlier took with the line: each comes back as it left.
      const bool product = taken.isEmpty();
      taken.append({r.text(QStringLiteral("g_sn")), r.text(QStringLiteral("ck_sn")), q, r.num(QStringLiteral("gl_dj")),
                    product ? currentPart(l, q) : q});
    }
  }
  // Later leaving rows of those goods left at a running cost the scrap's rows were part of.
  const QList<TCostSyncRun> runs =
      CostSyncRunsOf(QStringLiteral("gl_flag='bf' and gl_djh=? and id2=?"), {l.no, lineId});
  const QString month = l.date.left(7);
  std::vector<MonthStockChange> changes;
  for (const Out& t : taken) changes.push_back(monthChange(t.goods, t.warehouse, month));
  ExecSql(QStringLiteral("delete from tzb_goodslist where gl_flag='bf' and gl_djh=? and id2=?"), {l.no, lineId});
  for (qsizetype i = 0; i < taken.size(); ++i) {
    const Out& t = taken[i];
    moveStock(changes[size_t(i)], t.goods, t.warehouse, t.current, t.qty, t.cost, month,
              [&] { RecalcStockRun(t.goods, t.warehouse, l.date); });
  }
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
  RepriceAfterRemoval(runs);
  ExecSql(QStringLiteral("update tzb_scjgdlb set jg_bfsl=0 where id=?"), {lineId});
  WriteLog(logText(QStringLiteral("删除报废产品"), l));
  tx.commit();
  return {};
}
