#include "ledger/restreturn.h"

#include "base/datamodule.h"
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
};

const Source* sourceOf(const QString& kind) {
  static const Source xt{"tzb_xsthsp", "tzb_xsthd", "tzb_lsxssp", "gl_djh", "ls_sl", "ls_cksl", "ls_qxsl",
                         "tzb_lsxsd", "gl_djh", "ls_crk"};
  static const Source ct{"tzb_thsp", "tzb_thd", "tzb_jhsp", "j_sn", "jh_sl", "jh_rksl", "jh_qxsl", "tzb_jhd", "j_sn", "j_crk"};
  if (kind == QLatin1String("XT")) return &xt;
  if (kind == QLatin1String("CT")) return &ct;
  return nullptr;
}

QString L(const char* s) { return QString::fromLatin1(s); }
}  // namespace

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

void ReopenRestSources(const QString& kind, const QString& docNo) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  const QString src = L(s->lines), no = L(s->lineNo), qx = L(s->cancelled);
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select gl_djh2, id2, g_sn, th_sl from ") + L(s->returnLines) +
                QStringLiteral(" where gl_djh=? and th_bz=? and coalesce(gl_djh2,'')<>'' order by id"),
            {docNo, RestReturnRemark(kind)});
  QStringList sources;
  for (; !r.eof(); r.next()) {
    ExecSql(QStringLiteral("update ") + src + QStringLiteral(" set ") + qx + QStringLiteral("=max(coalesce(") + qx +
                QStringLiteral(",0)-?,0) where ") + no + QStringLiteral("=? and id2=? and g_sn=?"),
            {r.num(QStringLiteral("th_sl")), r.text(QStringLiteral("gl_djh2")), r.field(QStringLiteral("id2")),
             r.text(QStringLiteral("g_sn"))});
    if (!sources.contains(r.text(QStringLiteral("gl_djh2")))) sources << r.text(QStringLiteral("gl_djh2"));
  }
  for (const QString& d : sources)
    ExecSql(QStringLiteral("update ") + L(s->header) + QStringLiteral(" set ") + L(s->closed) + QStringLiteral("=0 where ") +
                L(s->headerNo) + QStringLiteral("=? and exists (select 1 from ") + src + QStringLiteral(" where ") + no +
                QStringLiteral("=? and coalesce(") + L(s->qty) + QStringLiteral(",0)>coalesce(") + L(s->done) +
                QStringLiteral(",0)+coalesce(") + qx + QStringLiteral(",0)+0.000000001)"),
            {d, d});
  // The rest is open again and may still be moved: the pending return no longer stands for
  // it. Approved again, it is an ordinary return whose goods come into the current stock;
  // kept as a rest return it would close nothing and the same units would count twice.
  ExecSql(QStringLiteral("update ") + L(s->returnLines) +
              QStringLiteral(" set th_bz='', gl_djh2='', id2=0 where gl_djh=? and th_bz=? and coalesce(gl_djh2,'')<>''"),
          {docNo, RestReturnRemark(kind)});
  if (!sources.isEmpty())
    ExecSql(QStringLiteral("update ") + L(s->returnHeader) + QStringLiteral(" set th_note='' where gl_djh=?"), {docNo});
}

void FollowRestSourcesInMonths(const QString& kind, const QString& docNo, const QString& warehouse) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  const QString from = VariantText(QueryValue(
      QStringLiteral("select min(g.gl_kdrq) from tzb_goodslist g where g.ck_sn=? and g.gl_djh in (select r.gl_djh2 from ") +
          L(s->returnLines) + QStringLiteral(" r where r.gl_djh=? and r.th_bz=? and coalesce(r.gl_djh2,'')<>'')"),
      {warehouse, docNo, RestReturnRemark(kind)}));
  if (!from.isEmpty()) RebuildMonthStockFigures(warehouse, from.left(7));
}

double TakeUnissuedRest(const QString& sale, const QVariant& lineKey, const QString& goods, double qty,
                        const QString& warehouse) {
  if (sale.isEmpty() || lineKey.isNull() || qty <= 0) return 0;
  // Only the sale's own warehouse holds its unissued goods: a return into another warehouse
  // brings real goods there, and the rest stays open where it waits.
  TQuery src;
  OpenQuery(src,
            QStringLiteral("select l.id, coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0)-coalesce(l.ls_qxsl,0) as rest from "
                           "tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh and h.ls_status=1 and h.ck_sn=? where "
                           "l.gl_djh=? and l.id2=? and l.g_sn=? order by l.id limit 1"),
            {warehouse, sale, lineKey, goods});
  if (src.eof()) return 0;
  const double u = std::min(qty, src.num(QStringLiteral("rest")));
  if (u <= 0.000000001) return 0;
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_qxsl=coalesce(ls_qxsl,0)+? where id=?"), {u, src.field(QStringLiteral("id"))});
  return u;
}

void MarkSaleIssueState(const QString& sale) {
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_crk=case when exists (select 1 from tzb_lsxssp l where l.gl_djh=? and "
                         "coalesce(l.ls_sl,0)>coalesce(l.ls_cksl,0)+coalesce(l.ls_qxsl,0)+0.000000001) then 0 else 1 end "
                         "where gl_djh=?"),
          {sale, sale});
}

void ReopenUnissuedRests(const QString& returnNo) {
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select g.gl_qxsl, l.gl_djh2, l.id2, l.g_sn from tzb_goodslist g join tzb_xsthsp l on "
                           "l.gl_djh=g.gl_djh and l.id2=g.id2 and l.g_sn=g.g_sn where g.gl_djh=? and g.gl_flag='xt' and "
                           "coalesce(g.gl_qxsl,0)>0 and coalesce(l.gl_djh2,'')<>'' order by g.id"),
            {returnNo});
  QStringList sales;
  for (; !r.eof(); r.next()) {
    const QString sale = r.text(QStringLiteral("gl_djh2"));
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_qxsl=max(coalesce(ls_qxsl,0)-?,0) where gl_djh=? and id2=? and g_sn=?"),
            {r.num(QStringLiteral("gl_qxsl")), sale, r.field(QStringLiteral("id2")), r.text(QStringLiteral("g_sn"))});
    if (!sales.contains(sale)) sales << sale;
  }
  for (const QString& sale : sales) MarkSaleIssueState(sale);
}
