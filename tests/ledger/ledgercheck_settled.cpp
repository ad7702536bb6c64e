// Settled books: the year-end settlement folds every stock-ledger row up to its cut-off into one
// carried opening row per goods and warehouse (no number, dated the cut-off). What the check
// holds of them, on its own terms:
// - an approved document dated up to the cut-off that stays (open business) has no ledger rows
//   of its own: its goods are in the carried rows, and rows of it beside them would count twice;
// - what the matches of settled documents took, their folded leaving rows took (see
//   SettledMatches).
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
  return QueryScalar(QStringLiteral("select max(gl_kdrq) from tzb_goodslist where gl_flag='qc' and coalesce(gl_djh,'')='' "
                                    "and gl_note=?"),
                     {kCarriedNote});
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

QHash<QString, double> SettledMatches() {
  // A match whose document has no stock-ledger row of that goods left, of a goods that carries a
  // settled opening row: the document was settled, and its leaving row, folded into the carried
  // row, took what the match took.
  QHash<QString, double> out;
  if (SettledCutoff().isEmpty()) return out;
  TQuery m;
  OpenQuery(m, QStringLiteral("select m.g_sn, sum(m.gl_sl) from tzb_cklist m where coalesce(m.gl_djh,'')<>'' and not exists "
                              "(select 1 from tzb_goodslist g where g.gl_djh=m.gl_djh and g.g_sn=m.g_sn) and exists (select 1 "
                              "from tzb_goodslist c where c.g_sn=m.g_sn and c.gl_flag='qc' and coalesce(c.gl_djh,'')='' and "
                              "c.gl_note=?) group by m.g_sn"),
            {kCarriedNote});
  for (const QVariantList& r : m.rows()) out[r[0].toString()] += r[1].toDouble();
  return out;
}

void CheckSettledBooks(QStringList& issues, const LedgerCheckOptions& o) {
  const QString cutoff = SettledCutoff();
  if (cutoff.isEmpty()) return;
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
