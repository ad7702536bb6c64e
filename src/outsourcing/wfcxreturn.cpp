#include "outsourcing/wfcxreturn.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// What pending single receipts hold of the order line: their rows name it.
const char* const kWfcxPendingHeld =
    "coalesce((select sum(coalesce(s.ws_sl,0)) from tzb_wfshd s where s.gl_djh2=w.gl_djh and s.g_sn=w.g_sn and "
    "s.id2=w.id2 and s.ws_status=0 and coalesce(s.ws_shbz,0)=0),0)";

// What pending bulk receipts hold of the order line. Their rows name no line: the approval
// spreads each over the processor's open lines of the product, oldest order first, the last
// line taking whatever is left. The line's part of that spread is not the processor's to give
// back either. Returns the quantity and the first such receipt's number.
struct WfcxBulkHold {
  double qty = 0;
  QString receipt;
};

WfcxBulkHold wfcxBulkHeld(qint64 lineId) {
  TQuery w;
  OpenQuery(w, QStringLiteral("select g_sn, ghs_sn from tzb_wfjgd where id=? and wf_status=1"), {lineId});
  if (w.eof()) return {};
  const QVariantList key{w.field(QStringLiteral("g_sn")), w.field(QStringLiteral("ghs_sn"))};
  TQuery b;
  OpenQuery(b,
            QStringLiteral("select coalesce(sum(coalesce(ws_sl,0)),0) as q, (select s2.gl_djh from tzb_wfshd s2 where "
                           "s2.ws_status=0 and coalesce(s2.ws_shbz,0)=1 and s2.g_sn=? and s2.ghs_sn=? and "
                           "coalesce(s2.ws_sl,0)>0 order by s2.id limit 1) as no from tzb_wfshd where ws_status=0 and "
                           "coalesce(ws_shbz,0)=1 and g_sn=? and ghs_sn=? and coalesce(ws_sl,0)>0"),
            key + key);
  double Q = b.num(QStringLiteral("q"));
  if (!posting::QtyExceeds(Q, 0)) return {};
  // The open lines in the order the approval fills them.
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select id, coalesce(wf_sl,0)-coalesce(wf_shsl,0)-coalesce(wf_thsl,0) from tzb_wfjgd where "
                           "g_sn=? and ghs_sn=? and wf_status=1 and coalesce(wf_shsl,0)+coalesce(wf_thsl,0)<coalesce(wf_sl,0) "
                           "order by gl_djh, id"),
            key);
  const std::vector<QVariantList> lines = l.rows();
  const size_t n = lines.size();
  for (size_t i = 0; i < n && posting::QtyExceeds(Q, 0); ++i) {
    const double share = i == n - 1 ? Q : std::min(Q, posting::Num(lines[i][1]));
    if (lines[i][0].toLongLong() == lineId) return {share, b.text(QStringLiteral("no"))};
    Q -= share;
  }
  return {};
}

}  // namespace

double OutsourcingLineRest(qint64 lineId) {
  return QueryNumber(QStringLiteral("select coalesce(w.wf_sl,0)-coalesce(w.wf_shsl,0)-coalesce(w.wf_thsl,0)-") +
                         QString::fromLatin1(kWfcxPendingHeld) +
                         QStringLiteral(" from tzb_wfjgd w where w.id=? and w.wf_status=1"),
                     {lineId}) -
         wfcxBulkHeld(lineId).qty;
}

QString PendingReceiptOfLine(qint64 lineId) {
  const QString single =
      QueryScalar(QStringLiteral("select s.gl_djh from tzb_wfshd s join tzb_wfjgd w on s.gl_djh2=w.gl_djh and "
                                 "s.g_sn=w.g_sn and s.id2=w.id2 where w.id=? and s.ws_status=0 and "
                                 "coalesce(s.ws_shbz,0)=0 order by s.id limit 1"),
                  {lineId});
  if (!single.isEmpty()) return single;
  return wfcxBulkHeld(lineId).receipt;
}

QString RestText(double rest) { return QString::number(rest, 'g', 12); }

namespace {

// Nothing left to give back: received in full, or the rest held by a pending receipt.
QString restRefusal(qint64 lineId) {
  const QString held = PendingReceiptOfLine(lineId);
  if (!held.isEmpty())
    return QStringLiteral("该单据的剩余数量已在未审核的") +
           (wfcxBulkHeld(lineId).receipt == held ? QStringLiteral("集中收货单") : QStringLiteral("外发收货单")) + held +
           QStringLiteral("中，不能退回配料。");
  return QStringLiteral("该单据收货已完成，不能退回配料。");
}

}  // namespace

double ReturnOutsourcingMaterials(qint64 lineId) {
  Transaction tx;
  // The query window's return right (scjg 27), of the account as it stands after the question.
  RefuseWithoutRight(QStringLiteral("scjg"), 27, QStringLiteral("您没有权限进行此操作！"));
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select w.gl_djh, w.g_sn, w.ghs_sn, w.wf_fdrq, coalesce(w.wf_sl,0)-coalesce(w.wf_shsl,0)-"
                           "coalesce(w.wf_thsl,0)-") +
                QString::fromLatin1(kWfcxPendingHeld) +
                QStringLiteral(" as rest, (select u.u_name from tzb_user u where u.u_sn=w.u_sn order by "
                           "u.id limit 1) as clerk_name, (select s.ghs_name from tzb_ghsxx s where s.ghs_sn=w.ghs_sn "
                           "order by s.id limit 1) as ghs_name from tzb_wfjgd w where w.id=? and w.wf_status=1"),
            {lineId});
  if (h.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  // The materials come back at the order's date: an order a settlement kept open (its products
  // still at the processor) dated up to the cut-off would write them into the settled period,
  // beside the carried rows that hold its end. Refused there, as every write dated in it is; a
  // negative adjustment dated after the cut-off takes the material back.
  RefuseCheckInWrite(h.text(QStringLiteral("gl_djh")), h.text(QStringLiteral("wf_fdrq")));
  const double R = h.num(QStringLiteral("rest")) - wfcxBulkHeld(lineId).qty;
  if (R <= 1e-9) throw AppError(restRefusal(lineId));
  const QString no = h.text(QStringLiteral("gl_djh"));
  const QString product = h.text(QStringLiteral("g_sn"));
  const QString dateText = h.text(QStringLiteral("wf_fdrq"));
  const QString month = posting::Date10(dateText).left(7);
  const QString OP = Session().CurOperatorName;

  // What the processor still holds of each material the order sent for this product: the
  // order's lines and its approved adjustments, less earlier returns and what the received
  // products used at the order's rate. The whole open rest takes all of it back, a part its
  // share; a return never brings back more than went out. Not today's bill of materials (which
  // may have changed, or never applied to direct processing).
  TQuery made;
  OpenQuery(made,
            QStringLiteral("select coalesce(sum(coalesce(wf_sl,0)),0) as sl, coalesce(sum(coalesce(wf_shsl,0)),0) as shsl, "
                           "coalesce(sum(coalesce(wf_thsl,0)),0) as thsl from tzb_wfjgd where gl_djh=? and g_sn=? and "
                           "wf_status=1"),
            {no, product});
  const double ordered = made.num(QStringLiteral("sl")), received = made.num(QStringLiteral("shsl"));
  const double open = ordered - received - made.num(QStringLiteral("thsl"));
  // Each material's lines with the running cost of its warehouse at the order's date: the rows
  // come back there, and the stock gains the running cost (a "wp" row does not weigh the
  // average), so the rows, the line and the layer book that, not today's stock cost, which a
  // later purchase may since have moved.
  const QList<QVariantList> src = GetRunningCostsOfRows(
            QStringLiteral(
                "select l.first_id as i, l.pl_gsn as g, l.ck_sn as w, l.sent, coalesce((select -sum(coalesce(r.pl_zsl,0)) from tzb_wfjgdpl r where r.gl_djh=l.gl_djh and "
                "r.g_sn=l.g_sn and r.pl_gsn=l.pl_gsn and r.ck_sn=l.ck_sn and r.pl_note='-99'),0) as returned, case when "
                "l.first_id=(select min(m.id) from tzb_wfjgdpl m where m.gl_djh=l.gl_djh and m.g_sn=l.g_sn and "
                "m.pl_gsn=l.pl_gsn and coalesce(m.pl_note,'')<>'-99') then coalesce((select sum(coalesce(a.pl_zsl,0)) from "
                "tzb_wftzdpl a join tzb_wftzd h on h.gl_djh=a.gl_djh and h.wt_status=1 where a.gl_djh2=l.gl_djh and "
                "a.g_sn=l.g_sn and a.pl_gsn=l.pl_gsn),0) else 0 end as adjusted from (select gl_djh, g_sn, pl_gsn, ck_sn, "
                "min(id) as first_id, sum(coalesce(pl_zsl,0)) as sent from tzb_wfjgdpl where gl_djh=? and g_sn=? and "
                "coalesce(pl_note,'')<>'-99' group by pl_gsn, ck_sn) l"),
            {no, product}, dateText);
  struct Line {
    QString material, warehouse;
    double perUnit, price;
  };
  // One material may have gone out from two warehouses (two lines of it in the product's bill):
  // the processor's holding is per material, and each warehouse gets back no more than went out
  // of it less what the received products and earlier returns took of it, until the holding is
  // used up; what adjustments sent beyond that comes back with the first warehouse's line. Held
  // per line on its own, a take-back beyond one warehouse's share would count as nothing there
  // while the other line still gave back its whole share.
  struct Source {
    QString material, warehouse;
    double own, price;
  };
  QList<Source> sources;
  QHash<QString, double> holding;  // per material, what the processor holds of it
  for (const QVariantList& r : src) {
    const double sent = posting::Num(r.value(3));
    const double used = ordered > 0 ? sent / ordered * received : 0.0;
    const double own = sent - posting::Num(r.value(4)) - used;
    const QString material = VariantText(r.value(1)), warehouse = VariantText(r.value(2));
    sources << Source{material, warehouse, own, posting::Num(r.value(6))};
    holding[material] += own + posting::Num(r.value(5));
  }
  QHash<QString, double> left;
  for (auto it = holding.cbegin(); it != holding.cend(); ++it) left[it.key()] = std::max(0.0, it.value());
  QList<double> shares;
  for (const Source& s : sources) {
    double& rest = left[s.material];
    const double share = std::min(rest, std::max(0.0, s.own));
    rest -= share;
    shares << share;
  }
  for (qsizetype i = 0; i < sources.size(); ++i) {
    double& rest = left[sources[i].material];
    shares[i] += rest;  // the first line of the material takes what adjustments sent beyond the lines
    rest = 0;
  }
  QList<Line> lines;
  QSet<QString> warehouses;
  for (qsizetype i = 0; i < sources.size(); ++i) {
    const Source& s = sources[i];
    Line l{s.material, s.warehouse, open > 1e-9 ? shares[i] / open : 0.0, s.price};
    if (qAbs(l.perUnit) < 1e-12) continue;
    lines << l;
    warehouses << l.warehouse;
  }

  EnsureMonthStockRows(month);
  std::vector<std::unique_ptr<MonthStockChange>> monthRows;
  for (const QString& wh : warehouses)
    // Measured in the ledger: the rows come back at the order's date, where the walk values
    // them at the average it had then, which a later purchase may since have moved.
    monthRows.push_back(std::make_unique<MonthStockChange>(
        wh, QStringLiteral("select pl_gsn as g_sn from tzb_wfjgdpl where gl_djh=? and g_sn=? and ck_sn=?"),
        QVariantList{no, product, wh}, month));

  for (const Line& l : lines) {
    // Stock is kept at the quantity decimals: a share that does not divide evenly comes back
    // cut, so that the return never brings back more than the processor holds.
    const double q = OutsourcingShareQty(l.perUnit * R);
    if (q <= 0) continue;
    const double v = posting::RoundMoney(q * l.price);
    ExecSql(QStringLiteral("insert into tzb_wfjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, "
                           "ck_sn, a_name) values (?,?,?,?,?,?,?,?,'-99',?,?)"),
            QVariantList{no, product, l.material, l.perUnit, l.price, -l.perUnit * l.price, -q, -v, l.warehouse, OP});
    const qint64 plId = qint64(QueryNumber(QStringLiteral("select max(id) from tzb_wfjgdpl")));
    ExecSql(QStringLiteral(
                "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, gg_name, color_name, "
                "gl_dj, gl_sl, gl_zje, gl_lr, gl_dzl, u_name, a_name, ck_sn, ck_name, ghs_sn, ghs_name, gl_sysl, gl_fdmc, "
                "g_xlh, gl_dqkc, gl_kc, gl_kczje, gl_pjjj, gl_checker, gl_chkrq, gl_sqsl, gl_sqje, gl_tax, gl_taxje, "
                "gl_lsj, gl_note, gl_taxdj, gl_je, id2) select 'wp', ?, ?, ?, g.g_name, g.g_jm, g.dw_name, g.gg_name, "
                "g.color_name, ?, ?, ?, 0, 1, ?, ?, ?, (select c.ck_name from tzb_ckxx c where c.ck_sn=? order by c.id "
                "limit 1), ?, ?, ?, '', '', 0, 0, 0, g.g_pjjj, ?, ?, 0, 0, 0, 0, 0, ?, ?, ?, ? from (select 1) one "
                "left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=?)"),
            {no, dateText, l.material, l.price, q, v, h.text(QStringLiteral("clerk_name")), OP, l.warehouse, l.warehouse,
             h.text(QStringLiteral("ghs_sn")), h.text(QStringLiteral("ghs_name")), l.perUnit, OP, posting::TodayText(),
             QStringLiteral("外发单据退回配料"), l.price, v, plId, l.material});
    // The materials come back as a layer of the order (linked by the line's id, as the row),
    // which the order's cancel deletes with the row.
    if (posting::FifoCosting())
      ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,"
                             "id2) values ('wp',?,?,?,?,?,?,?,?,0,?)"),
              {no, posting::Date10(dateText), l.material, l.price, q, v, l.warehouse, q, plId});
    posting::ChangeStock(l.material, l.warehouse, q, q, 0, l.price);
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {q, l.material});
  }
  if (!lines.isEmpty()) RecalcDocumentStock(no, QStringLiteral("0"));
  for (auto& m : monthRows) m->apply(month);  // once the walk valued the rows
  ExecSql(QStringLiteral("update tzb_wfjgd set wf_thsl=coalesce(wf_thsl,0)+? where id=?"), {R, lineId});
  WriteLog(QStringLiteral("外发加工单退回剩余数量：") + no + QStringLiteral("，共") + RestText(R) +
           QStringLiteral("个产品的对应配料数量"));
  tx.commit();
  return R;
}

bool RunMaterialReturn(qint64 lineId) {
  TQuery h;
  OpenQuery(h, QStringLiteral("select gl_djh, g_sn from tzb_wfjgd where id=? and wf_status=1"), {lineId});
  if (h.eof()) return false;
  const double R = OutsourcingLineRest(lineId);
  if (R <= 1e-9) {
    ShowMessage(restRefusal(lineId));
    return false;
  }
  const QString ask = QStringLiteral("您的操作将会退回单据：") + h.text(QStringLiteral("gl_djh")) +
                      QStringLiteral("，产品编号：") + h.text(QStringLiteral("g_sn")) + QStringLiteral(" \n\n") +
                      QStringLiteral("剩余未收货的外发产品的配料，未收货的商品数量：") + RestText(R) +
                      QStringLiteral("，\n\n该产品数量对应的配料将退回。确认吗？");
  if (!AskYesNo(ask)) return false;
  try {
    ReturnOutsourcingMaterials(lineId);
  } catch (const WriteRefusal& e) {
    ShowMessage(e.message());  // refused before anything was written
    return false;
  } catch (const AppError& e) {
    ShowMessage(QStringLiteral("退回配料失败，所有更改已撤销：") + e.message());
    return false;
  }
  return true;
}
