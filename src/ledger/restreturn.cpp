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
  const char* status;   // the source header's approval mark
  const char* flag;     // the return's stock-ledger flag
};

const Source* sourceOf(const QString& kind) {
  static const Source xt{"tzb_xsthsp", "tzb_xsthd", "tzb_lsxssp", "gl_djh", "ls_sl", "ls_cksl", "ls_qxsl",
                         "tzb_lsxsd", "gl_djh", "ls_crk", "ls_status", "xt"};
  static const Source ct{"tzb_thsp", "tzb_thd", "tzb_jhsp", "j_sn", "jh_sl", "jh_rksl", "jh_qxsl", "tzb_jhd", "j_sn", "j_crk", "j_status", "ct"};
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

double TakeUnmovedRest(const QString& kind, const QString& source, const QVariant& lineKey, const QString& goods,
                       double qty, const QString& warehouse) {
  const Source* s = sourceOf(kind);
  if (!s || source.isEmpty() || lineKey.isNull() || qty <= 0) return 0;
  // Only the source's own warehouse holds its unmoved goods: a return into another warehouse
  // moves real goods there, and the rest stays open where it waits.
  TQuery src;
  OpenQuery(src,
            QStringLiteral("select l.id, coalesce(l.%1,0)-coalesce(l.%2,0)-coalesce(l.%3,0) as rest from %4 l join %5 h on "
                           "h.%6=l.%7 and h.%8=1 and h.ck_sn=? where l.%7=? and l.id2=? and l.g_sn=? order by l.id limit 1")
                .arg(L(s->qty), L(s->done), L(s->cancelled), L(s->lines), L(s->header), L(s->headerNo), L(s->lineNo),
                     L(s->status)),
            {warehouse, source, lineKey, goods});
  if (src.eof()) return 0;
  const double u = std::min(qty, src.num(QStringLiteral("rest")));
  if (u <= 0.000000001) return 0;
  ExecSql(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where id=?").arg(L(s->lines), L(s->cancelled)),
          {u, src.field(QStringLiteral("id"))});
  return u;
}

void MarkSourceMoveState(const QString& kind, const QString& source) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  ExecSql(QStringLiteral("update %1 set %2=case when exists (select 1 from %3 l where l.%4=? and coalesce(l.%5,0)>coalesce(l.%6,0)"
                         "+coalesce(l.%7,0)+0.000000001) then 0 else 1 end where %8=?")
              .arg(L(s->header), L(s->closed), L(s->lines), L(s->lineNo), L(s->qty), L(s->done), L(s->cancelled),
                   L(s->headerNo)),
          {source, source});
}

void ReopenUnmovedRests(const QString& kind, const QString& returnNo) {
  const Source* s = sourceOf(kind);
  if (!s) return;
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select g.gl_qxsl, l.gl_djh2, l.id2, l.g_sn from tzb_goodslist g join %1 l on l.gl_djh=g.gl_djh and "
                           "l.id2=g.id2 and l.g_sn=g.g_sn where g.gl_djh=? and g.gl_flag=? and coalesce(g.gl_qxsl,0)>0 and "
                           "coalesce(l.gl_djh2,'')<>'' order by g.id")
                .arg(L(s->returnLines)),
            {returnNo, L(s->flag)});
  QStringList sources;
  for (; !r.eof(); r.next()) {
    const QString source = r.text(QStringLiteral("gl_djh2"));
    ExecSql(QStringLiteral("update %1 set %2=max(coalesce(%2,0)-?,0) where %3=? and id2=? and g_sn=?")
                .arg(L(s->lines), L(s->cancelled), L(s->lineNo)),
            {r.num(QStringLiteral("gl_qxsl")), source, r.field(QStringLiteral("id2")), r.text(QStringLiteral("g_sn"))});
    if (!sources.contains(source)) sources << source;
  }
  for (const QString& source : sources) MarkSourceMoveState(kind, source);
}
