/*
 * Builds the queries behind the sale list and the text match for return lines. The receipt query
 * grows by optional conditions, and its values are bound in the order of their placeholders:
 * dates, operator, then the key four times.
 */
#include "pos/posthlist.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/sqlname.h"

void OpenPosSaleList(TQuery& q, const QString& from, const QString& to, const QString& key) {
  // The left join keeps receipts without a member; the inner joins require an existing user and
  // warehouse.
  QString sql = QStringLiteral(
      "select d.id, d.pos_xsrq, d.gl_djh, d.pos_sfje, d.pos_xj, d.pos_yhk, d.pos_wxje, d.pos_zfbje, d.pos_note,"
      " u.u_name, c.ck_name, h.hy_bh, h.hy_name from tzb_posxsd d join tzb_user u on u.u_sn=d.u_sn"
      " join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_hyxx h on h.hy_sn=d.hy_sn"
      " where d.pos_xsrq>=? and d.pos_xsrq<=?");
  QVariantList p{from, DayEndText(to)};
  const TSessionState& s = Session();
  if (OperatorBoundToWarehouses()) {
    sql += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
    p << s.CurOperatorSn;
  }
  const QString k = SanitizeText(key.trimmed());
  if (!k.isEmpty()) {
    // Plain containment: the typed text is never a pattern.
    sql += QStringLiteral(" and (instr(d.gl_djh, ?)>0 or instr(coalesce(h.hy_name,''), ?)>0 or"
                          " instr(coalesce(h.hy_bh,''), ?)>0 or instr(coalesce(d.hy_sn,''), ?)>0)");
    p << k << k << k << k;
  }
  OpenQuery(q, sql + QStringLiteral(" order by d.gl_djh desc, d.id desc"), p);
}

QString PosSaleListLinesSql() {
  // Joining text with null gives null in SQL, so both name parts are coalesced; a line whose goods
  // record is missing is still listed.
  return QStringLiteral(
      "select p.id, p.gl_djh, p.g_sn, coalesce(g.g_name,'')||coalesce(p.t_zp,'') as g_name, p.pos_dj, p.pos_sl, p.pos_zje,"
      " p.dw_name, g.gg_name, g.color_name from tzb_posxssp p left join tzb_goods g on g.g_sn=p.g_sn where p.gl_djh=?"
      " order by p.id");
}

bool PosReturnLineMatches(const QString& filter, const QString& shortCode, const QString& name, const QString& code,
                          const QString& spec) {
  // Both sides are upper-cased: " ab " becomes "AB" and matches the code "xAb12".
  const QString t = filter.trimmed().toUpper();
  if (t.isEmpty()) return true;
  for (const QString* field : {&shortCode, &name, &code, &spec})
    if (field->toUpper().contains(t)) return true;
  return false;
}
