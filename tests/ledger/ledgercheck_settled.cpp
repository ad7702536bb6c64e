// Settled books: the year-end settlement folds every stock-ledger row up to its cut-off into one
// carried opening row per goods and warehouse (no number, dated the cut-off). What the check
// holds of them, on its own terms:
// - an approved document dated up to the cut-off that stays (open business) has no ledger rows
//   of its own: its goods are in the carried rows, and rows of it beside them would count twice;
// - what the folded rows left unmatched is what their layers opened less the stock carried and
//   what their matches took (see SettledUnmatchedTerm);
// - a warehouse where settled business opened layers has its carried row: the carried stock
//   stands in those layers, and a place without it would hold layers for stock it no longer has.
#include "base/datamodule.h"
#include "ledger/ledgercheck.h"

#include <QHash>
#include <QSet>

namespace {

const QString kCarriedNote = QStringLiteral("数据结算结转");

// Header, number and date columns of every kind that posts stock rows.
struct Kind {
  const char* table;
  const char* number;
  const char* date;
  const char* status;
};
const Kind kKinds[] = {
    {"tzb_lsxsd", "gl_djh", "ls_xsrq", "ls_status"}, {"tzb_xsthd", "gl_djh", "th_xsrq", "th_status"},
    {"tzb_jhd", "j_sn", "j_jhrq", "j_status"},       {"tzb_thd", "gl_djh", "th_thrq", "th_status"},
    {"tzb_rkd", "gl_djh", "rk_rq", "rk_status"},     {"tzb_ckd", "gl_djh", "ck_rq", "ck_status"},
    {"tzb_kcdbd", "gl_djh", "db_dbrq", "db_status"}, {"tzb_kcpd", "gl_djh", "pd_rq", "pd_status"},
    {"tzb_bsd", "gl_djh", "bs_bsrq", "bs_status"},   {"tzb_byd", "gl_djh", "by_byrq", "by_status"},
    {"tzb_cfd", "gl_djh", "cf_cfrq", "cf_status"},   {"tzb_kbd", "gl_djh", "kb_kbrq", "kb_status"},
    {"tzb_scjgd", "gl_djh", "jg_scrq", "jg_status"}, {"tzb_scrkd", "gl_djh", "sc_rq", "sc_status"},
    {"tzb_bmlyd", "gl_djh", "ly_rq", "ly_status"},   {"tzb_wfjgd", "gl_djh", "wf_fdrq", "wf_status"},
    {"tzb_wfshd", "gl_djh", "ws_shrq", "ws_status"}, {"tzb_wftzd", "gl_djh", "wt_rq", "wt_status"},
    {"tzb_khjh", "gl_djh", "jh_rq", "jh_status"},    {"tzb_xshhd", "gl_djh", "ls_xsrq", "ls_status"},
};

}  // namespace

QString SettledCutoff() {
  // The carried rows are dated the cut-off; books whose carried rows are all gone were still
  // settled, as the summary says (its date is a day: up to its end).
  const QString carried = QueryScalar(QStringLiteral("select max(gl_kdrq) from tzb_goodslist where gl_flag='qc' and "
                                                     "coalesce(gl_djh,'')='' and gl_note=?"),
                                      {kCarriedNote});
  const QString summary = QueryScalar(QStringLiteral("select max(nj_year) from tzb_nj"));
  if (carried.left(10) >= summary) return carried;
  return summary + QStringLiteral(" 23:59:59");
}

QSet<QString> SettledDocuments() {
  QSet<QString> out;
  const QString cutoff = SettledCutoff();
  if (cutoff.isEmpty()) return out;
  for (const Kind& k : kKinds) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select distinct %1 from %2 where coalesce(%4,0)=1 and %3<=?")
                     .arg(QLatin1String(k.number), QLatin1String(k.table), QLatin1String(k.date), QLatin1String(k.status)),
              {cutoff});
    for (const QVariantList& r : q.rows()) out.insert(r[0].toString());
  }
  return out;
}

namespace {

// The layers settled business opened: those of a document with no stock-ledger row of that goods
// left, and an opening entry's whose row is gone (the settlement leaves them naming none), dated
// up to the cut-off.
QString SettledLayersSql() {
  return QStringLiteral(
      "from tzb_rklist r where r.gl_kdrq<=?1 and r.g_sn<>'00000000' and ((coalesce(r.gl_djh,'')<>'' and not exists "
      "(select 1 from tzb_goodslist g where g.gl_djh=r.gl_djh and g.g_sn=r.g_sn)) or (coalesce(r.gl_djh,'')='' and not "
      "exists (select 1 from tzb_goodslist g where g.id=r.id2)))");
}

}  // namespace

bool IsCarriedRow(const QString& flag, const QString& number, const QString& note) {
  return flag.compare(QLatin1String("qc"), Qt::CaseInsensitive) == 0 && number.isEmpty() && note == kCarriedNote;
}

QHash<QString, double> SettledUnmatchedTerm() {
  // What the folded rows left unmatched, per goods: the layers they opened less the stock they
  // left, carried, less what their matches took. Every leaving row that took no layer (lent,
  // sold beyond the stock) left its quantity unmatched; the folded rows are gone, but what they
  // opened, carried and matched is not. What the matches took is counted by every match in the
  // identity already, so the term adds the settled layers less the carried stock (the carried
  // rows themselves are no leaving rows).
  QHash<QString, double> out;
  const QString cutoff = SettledCutoff();
  if (cutoff.isEmpty()) return out;
  TQuery l;
  OpenQuery(l, QStringLiteral("select r.g_sn, sum(r.gl_sl) ") + SettledLayersSql() + QStringLiteral(" group by r.g_sn"),
            {cutoff});
  for (const QVariantList& r : l.rows()) out[r[0].toString()] += r[1].toDouble();
  TQuery c;
  OpenQuery(c, QStringLiteral("select g_sn, sum(gl_sl) from tzb_goodslist where gl_flag='qc' and coalesce(gl_djh,'')='' "
                              "and gl_note=? and g_sn<>'00000000' group by g_sn"),
            {kCarriedNote});
  for (const QVariantList& r : c.rows()) out[r[0].toString()] -= r[1].toDouble();
  return out;
}

void CheckSettledBooks(QStringList& issues, const LedgerCheckOptions& o) {
  const QString cutoff = SettledCutoff();
  if (cutoff.isEmpty()) return;
  if (o.layers) {
    TQuery w;
    OpenQuery(w, QStringLiteral("select distinct r.g_sn, r.ck_sn ") + SettledLayersSql() +
                     QStringLiteral(" and not exists (select 1 from tzb_goodslist c where c.g_sn=r.g_sn and c.ck_sn=r.ck_sn "
                                    "and c.gl_flag='qc' and coalesce(c.gl_djh,'')='' and c.gl_note=?2) order by r.g_sn, r.ck_sn"),
              {cutoff, kCarriedNote});
    for (const QVariantList& r : w.rows())
      issues << QStringLiteral("goods %1 in %2: settled FIFO layers, yet no carried row").arg(r[0].toString(), r[1].toString());
  }
  if (o.documents) {
    const QSet<QString> settled = SettledDocuments();
    TQuery q;
    OpenQuery(q, QStringLiteral("select distinct gl_djh from tzb_goodslist where coalesce(gl_djh,'')<>'' and gl_kdrq<=? "
                                "order by gl_djh"),
              {cutoff});
    for (const QVariantList& r : q.rows())
      if (settled.contains(r[0].toString()))
        issues << QStringLiteral("document %1: dated in settled books, yet ledger rows of its own beside the carried rows")
                      .arg(r[0].toString());
  }
}
