#include "ledger/restreturn.h"

#include "base/datamodule.h"
#include "ledger/linecount.h"
#include "ledger/stockpost.h"

#include <QStringList>
#include <algorithm>

namespace {
struct Source {
  const char* returnLines;
  const char* returnHeader;
  const char* lines;
  const char* lineNo;
  const char* qty;
  const char* done;
  const char* cancelled;
  const char* header;
  const char* headerNo;
  const char* closed;
  const char* status;   // the source header's approval mark
  const char* flag;     // the return's stock-ledger flag
  linecount::TLineUnits units;        // the source lines' quantity columns
  linecount::TLineUnits returnUnits;  // the return lines'
};

const Source* sourceOf(const QString& kind) {
  static const Source xt{"tzb_xsthsp", "tzb_xsthd", "tzb_lsxssp", "gl_djh", "ls_sl", "ls_cksl", "ls_qxsl",
                         "tzb_lsxsd", "gl_djh", "ls_crk", "ls_status", "xt", linecount::kSaleLine,
                         linecount::kSaleReturnLine};
  static const Source ct{"tzb_thsp", "tzb_thd", "tzb_jhsp", "j_sn", "jh_sl", "jh_rksl", "jh_qxsl", "tzb_jhd", "j_sn", "j_crk", "j_status", "ct",
                         linecount::kReceiptLine, linecount::kPurchaseReturnLine};
  if (kind == QLatin1String("XT")) return &xt;
  if (kind == QLatin1String("CT")) return &ct;
  return nullptr;
}

QString L(const char* s) { return QString::fromLatin1(s); }

// True (SQL) when a source line of the source table `alias` still has something to move.
QString restOpen(const Source* s, const QString& alias) {
  return linecount::RestOpenSql(QStringLiteral("coalesce(%1.%2,0)-coalesce(%1.%3,0)-coalesce(%1.%4,0)")
                                    .arg(alias, L(s->qty), L(s->done), L(s->cancelled)),
                                linecount::FactorSql(alias, s->units));
}

// Takes back from the source line (number, key, goods) a cancelled quantity given in base
// units, read in the source line's own unit (never below nothing).
void giveBackCancelled(const Source* s, double base, const QString& source, const QVariant& key, const QString& goods) {
  const QString T = L(s->lines), qx = L(s->cancelled);
  const QString left = QStringLiteral("coalesce(%1,0)-%2").arg(qx, linecount::InUnitSql(QStringLiteral("?"), T, s->units));
  ExecSql(QStringLiteral("update %1 set %2=case when %3 then %4 else 0 end where %5=? and id2=? and g_sn=?")
              .arg(T, qx, linecount::RestOpenSql(left, linecount::FactorSql(T, s->units)), left, L(s->lineNo)),
          {base, base, source, key, goods});
}
}  // namespace

void RecountReturnedRests(const QString& kind, const QString& sourceNo, const QString& exceptReturn) {
  const Source* s = sourceOf(kind);
  if (!s || sourceNo.isEmpty()) return;
  const QString T = L(s->lines), no = L(s->lineNo);
  // Each line of the source: what it still has to move when the approved returns into its
  // warehouse are counted against what never moved first, in base units, against what its
  // cancelled quantity says they took.
  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.id, l.id2, l.g_sn, h.ck_sn, %1 as f, %2 as base, coalesce(l.%3,0) as done, "
                           "coalesce(l.%4,0) as qx, coalesce((select sum(%5) from %6 r join %7 rh on rh.gl_djh=r.gl_djh "
                           "and rh.th_status=1 and rh.ck_sn=h.ck_sn where r.gl_djh2=l.%8 and r.id2=l.id2 and "
                           "r.g_sn=l.g_sn and r.gl_djh<>coalesce(?,'')),0) as returned from %9 l join %10 h on h.%11=l.%8 and h.%12=1 where l.%8=? "
                           "order by l.id")
                .arg(linecount::FactorSql(QStringLiteral("l"), s->units),
                     linecount::BaseSql(QStringLiteral("l"), s->units), L(s->done), L(s->cancelled),
                     linecount::BaseSql(QStringLiteral("r"), s->returnUnits), L(s->returnLines), L(s->returnHeader), no, T)
                .arg(L(s->header), L(s->headerNo), L(s->status)),
            {exceptReturn, sourceNo});
  struct Want {
    qint64 id;
    QVariant key;
    QString goods, warehouse;
    double f, more;  // more: base units the returns take of the rest beyond what they hold
  };
  QList<Want> wants;
  const double tol = linecount::RestTolerance();
  for (; !lines.eof(); lines.next()) {
    const double f = lines.num(QStringLiteral("f"));
    const double unmoved = std::max(0.0, lines.num(QStringLiteral("base")) - lines.num(QStringLiteral("done")) * f);
    const double taken = std::min(unmoved, lines.num(QStringLiteral("returned")));
    const double more = taken - lines.num(QStringLiteral("qx")) * f;
    if (more > tol)
      wants.append({lines.field(QStringLiteral("id")).toLongLong(), lines.field(QStringLiteral("id2")),
                    lines.text(QStringLiteral("g_sn")), lines.text(QStringLiteral("ck_sn")), f, more});
  }
  if (wants.isEmpty()) return;
  // The returns' ledger rows whose goods came through the door (beyond the rest they took):
  // that part now stands for the rest reopened, and never came into (or left) the current stock.
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select g.id, g.id2, g.g_sn, abs(coalesce(g.gl_sysl,0))-coalesce(g.gl_qxsl,0) as real, case when "
                           "coalesce(g.gl_sysl,0)<>0 then abs(1.0*g.gl_sl/g.gl_sysl) else 1 end as f from tzb_goodslist g "
                           "join %1 rh on rh.gl_djh=g.gl_djh and rh.th_status=1 and rh.ck_sn=g.ck_sn where g.gl_flag=? and "
                           "g.gl_djh<>coalesce(?,'') and exists (select 1 from %2 l where l.gl_djh=g.gl_djh and l.id2=g.id2 and l.g_sn=g.g_sn and "
                           "l.gl_djh2=? and coalesce(l.th_bz,'')<>?) order by g.id")
                .arg(L(s->returnHeader), L(s->returnLines)),
            {L(s->flag), exceptReturn, sourceNo, RestReturnRemark(kind)});
  const std::vector<QVariantList> returnRows = rows.rows();
  // A sale's rest lives in the current stock (goods out: less), a receipt's outside it.
  const double sign = kind == QLatin1String("XT") ? -1.0 : 1.0;
  for (Want& w : wants) {
    double moved = 0;
    for (const QVariantList& r : returnRows) {
      if (w.more - moved <= tol) break;
      if (r[1] != w.key || r[2].toString() != w.goods || r[3].toDouble() <= posting::kQtyTolerance) continue;
      const double rf = r[4].toDouble() > 0 ? r[4].toDouble() : 1.0;
      const double part = std::min(w.more - moved, r[3].toDouble() * rf);
      ExecSql(QStringLiteral("update tzb_goodslist set gl_qxsl=coalesce(gl_qxsl,0)+? where id=?"),
              {part / rf, r[0]});
      moved += part;
    }
    if (moved <= tol) continue;
    ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id=?").arg(T, L(s->cancelled)),
            {linecount::InUnit(moved, w.f), w.id});
    ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=coalesce(kc_sl,0)+? where ck_sn=? and g_sn=?"),
            {sign * moved, w.warehouse, w.goods});
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {sign * moved, w.goods});
  }
  MarkSourceMoveState(kind, sourceNo);
}

QString RestReturnRemark(const QString& kind) {
  return kind == QLatin1String("CT") ? QStringLiteral("取消入库") : QStringLiteral("取消出库");
}

bool IsRestReturnLine(const QString& kind, const QString& remark, const QString& source) {
  return sourceOf(kind) && !source.isEmpty() && remark == RestReturnRemark(kind);
}

bool IsRestReturn(const QString& kind, const QString& docNo) {
  const Source* s = sourceOf(kind);
  if (!s) return false;
  return !QueryScalar(QStringLiteral("select 1 from ") + L(s->returnLines) +
                          QStringLiteral(" where gl_djh=? and th_bz=? and coalesce(gl_djh2,'')<>'' limit 1"),
                      {docNo, RestReturnRemark(kind)})
              .isEmpty();
}

QString ReopenedRestStockRows(const QString& kind, const QString& docNo, QVariantList& params) {
  if (kind != QLatin1String("XT")) return {};
  const Source* s = sourceOf(kind);
  const QString ret = L(s->returnLines), head = L(s->returnHeader), flag = L(s->flag), remark = RestReturnRemark(kind);
  // What a line reopens: a rest line its base quantity, another line the rest its ledger row
  // took (gl_qxsl, in the line's unit as gl_sysl).
  const QString reopened =
      QStringLiteral("case when coalesce(l.th_bz,'')=? then %1 else coalesce((select sum(case when coalesce(x.gl_sysl,0)<>0 "
                     "then x.gl_qxsl*abs(1.0*x.gl_sl/x.gl_sysl) else x.gl_qxsl end) from tzb_goodslist x where "
                     "x.gl_djh=l.gl_djh and x.id2=l.id2 and x.g_sn=l.g_sn and x.gl_flag=? and coalesce(x.gl_qxsl,0)>0),0) end")
          .arg(linecount::BaseSql(QStringLiteral("l"), s->returnUnits));
  // What the other approved returns of the line brought through the door.
  const QString others = QStringLiteral(
      "coalesce((select sum((abs(coalesce(g.gl_sysl,0))-coalesce(g.gl_qxsl,0))*case when coalesce(g.gl_sysl,0)<>0 then "
      "abs(1.0*g.gl_sl/g.gl_sysl) else 1 end) from tzb_goodslist g join %1 rh on rh.gl_djh=g.gl_djh and rh.th_status=1 and "
      "rh.ck_sn=h.ck_sn where g.gl_flag=? and g.gl_djh<>l.gl_djh and g.id2=l.id2 and g.g_sn=l.g_sn and exists (select 1 "
      "from %2 r where r.gl_djh=g.gl_djh and r.id2=g.id2 and r.g_sn=g.g_sn and r.gl_djh2=l.gl_djh2 and "
      "coalesce(r.th_bz,'')<>?)),0)")
                           .arg(head, ret);
  params << remark << flag << flag << remark << docNo;
  return QStringLiteral("select l.g_sn as g, h.ck_sn as c, min(%1, %2) as s from %3 l join %4 h on h.gl_djh=l.gl_djh and "
                        "h.th_status=1 where l.gl_djh=? and coalesce(l.gl_djh2,'')<>'' and coalesce(l.id2,0)<>0")
      .arg(reopened, others, ret, head);
}

void ReopenRestSources(const QString& kind, const QString& docNo) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  const QString src = L(s->lines), no = L(s->lineNo), qx = L(s->cancelled);
  // A rest line may be in another unit of the goods than its source line: its base quantity
  // is what the source gets back.
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select gl_djh2, id2, g_sn, %1 as base from %2 l where gl_djh=? and th_bz=? and "
                           "coalesce(gl_djh2,'')<>'' order by id")
                .arg(linecount::BaseSql(QStringLiteral("l"), s->returnUnits), L(s->returnLines)),
            {docNo, RestReturnRemark(kind)});
  QStringList sources;
  for (; !r.eof(); r.next()) {
    giveBackCancelled(s, r.num(QStringLiteral("base")), r.text(QStringLiteral("gl_djh2")), r.field(QStringLiteral("id2")),
                      r.text(QStringLiteral("g_sn")));
    if (!sources.contains(r.text(QStringLiteral("gl_djh2")))) sources << r.text(QStringLiteral("gl_djh2"));
  }
  for (const QString& d : sources)
    ExecSql(QStringLiteral("update %1 set %2=0 where %3=? and exists (select 1 from %4 l where l.%5=? and %6)")
                .arg(L(s->header), L(s->closed), L(s->headerNo), L(s->lines), L(s->lineNo), restOpen(s, QStringLiteral("l"))),
            {d, d});
  // The rest is open again and may still be moved: the pending return no longer stands for
  // it. Approved again, it is an ordinary return whose goods come into the current stock;
  // kept as a rest return it would close nothing and the same units would count twice.
  ExecSql(QStringLiteral("update ") + L(s->returnLines) +
              QStringLiteral(" set th_bz='', gl_djh2='', id2=0 where gl_djh=? and th_bz=? and coalesce(gl_djh2,'')<>''"),
          {docNo, RestReturnRemark(kind)});
  if (!sources.isEmpty())
    ExecSql(QStringLiteral("update ") + L(s->returnHeader) + QStringLiteral(" set th_note='' where gl_djh=?"), {docNo});
  // Later returns against the lines take the reopened rest first.
  for (const QString& d : sources) RecountReturnedRests(kind, d);
}

double TakeUnmovedRest(const QString& kind, const QString& source, const QVariant& lineKey, const QString& goods,
                       double qty, double baseQty, const QString& warehouse) {
  const Source* s = sourceOf(kind);
  if (!s || source.isEmpty() || lineKey.isNull() || qty <= 0) return 0;
  // Only the source's own warehouse holds its unmoved goods: a return into another warehouse
  // moves real goods there, and the rest stays open where it waits.
  TQuery src;
  OpenQuery(src,
            QStringLiteral("select l.id, coalesce(l.%1,0)-coalesce(l.%2,0)-coalesce(l.%3,0) as rest, %9 as factor from %4 l "
                           "join %5 h on h.%6=l.%7 and h.%8=1 and h.ck_sn=? where l.%7=? and l.id2=? and l.g_sn=? order by "
                           "l.id limit 1")
                .arg(L(s->qty), L(s->done), L(s->cancelled), L(s->lines), L(s->header), L(s->headerNo), L(s->lineNo),
                     L(s->status), linecount::FactorSql(QStringLiteral("l"), s->units)),
            {warehouse, source, lineKey, goods});
  if (src.eof()) return 0;
  // The two lines may be in different units of the goods: the rest is taken in base units.
  const double rest = src.num(QStringLiteral("rest"));
  const double sourceFactor = src.num(QStringLiteral("factor"));
  if (!linecount::RestOpen(rest, sourceFactor)) return 0;
  const double returnFactor = linecount::Factor(qty, baseQty, 1);
  const double restBase = linecount::RestBase(rest, sourceFactor);
  const double wanted = qty * returnFactor;
  // Taking the whole rest (within what the stock keeps) closes it exactly and takes all the
  // return line asks for: a rest of 0.99999999 pieces read back from a third of a box is the
  // one piece the return brings; a part is read in the source line's unit.
  const double tolerance = linecount::RestTolerance();
  if (wanted < restBase - tolerance) {
    ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id=?").arg(L(s->lines), L(s->cancelled)),
            {linecount::InUnit(wanted, sourceFactor), src.field(QStringLiteral("id"))});
    return qty;
  }
  if (restBase <= posting::kQtyTolerance) return 0;
  ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id=?").arg(L(s->lines), L(s->cancelled)),
          {rest, src.field(QStringLiteral("id"))});
  return wanted <= restBase + tolerance ? qty : restBase / returnFactor;
}

void MarkSourceMoveState(const QString& kind, const QString& source) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  ExecSql(QStringLiteral("update %1 set %2=case when exists (select 1 from %3 l where l.%4=? and %5) then 0 else 1 end "
                         "where %6=?")
              .arg(L(s->header), L(s->closed), L(s->lines), L(s->lineNo), restOpen(s, QStringLiteral("l")), L(s->headerNo)),
          {source, source});
}

void ReopenUnmovedRests(const QString& kind, const QString& returnNo) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  // The row's cancelled part is in the return line's unit (as its entered quantity gl_sysl);
  // its base quantity over that quantity gives it in base units.
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select case when coalesce(g.gl_sysl,0)<>0 then g.gl_qxsl*abs(1.0*g.gl_sl/g.gl_sysl) else g.gl_qxsl "
                           "end as base, l.gl_djh2, l.id2, l.g_sn from tzb_goodslist g join %1 l on l.gl_djh=g.gl_djh and "
                           "l.id2=g.id2 and l.g_sn=g.g_sn where g.gl_djh=? and g.gl_flag=? and coalesce(g.gl_qxsl,0)>0 and "
                           "coalesce(l.gl_djh2,'')<>'' order by g.id")
                .arg(L(s->returnLines)),
            {returnNo, L(s->flag)});
  QStringList sources;
  for (; !r.eof(); r.next()) {
    const QString source = r.text(QStringLiteral("gl_djh2"));
    giveBackCancelled(s, r.num(QStringLiteral("base")), source, r.field(QStringLiteral("id2")), r.text(QStringLiteral("g_sn")));
    if (!sources.contains(source)) sources << source;
  }
  for (const QString& source : sources) MarkSourceMoveState(kind, source);
  // The other returns against those lines take what this one gave back first.
  for (const QString& source : sources) RecountReturnedRests(kind, source, returnNo);
}
