/*
 * Supplies the data and decisions behind the shared picker dialogs: which staff to list, how to
 * refill a handler list, how remarks are stored and what number a redated document would get. An
 * opener's code leads to a list kind, and the kind to a flag column. A number's two-letter prefix
 * leads to the table and column in which its series is counted. The functions keep no state of
 * their own; what they need comes from the arguments, the session and the database.
 */
#include "forms/pickerlogic.h"

#include "base/lookups.h"
#include "base/numbering.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/sqlname.h"

void OpenStaffForPicker(TQuery& q) {
  // The same restriction as the handler lists of the document forms: by the party-binding
  // switch, so that the picker never offers staff the list it refills would not hold.
  if (PartiesRestrictedToWarehouse()) {
    // Staff whose ck_sn is '-1' are listed whatever the operator's warehouses are. The condition
    // put in for %1 uses the single bound value, the operator's number. A null u_jy counts as 0,
    // so such staff stay in the list.
    OpenQuery(q,
              QStringLiteral("select * from tzb_user where coalesce(u_jy, 0) = 0 and (ck_sn = '-1' or ck_sn in "
                             "(select ck_sn from tzb_ckxx where %1)) order by id").arg(WarehouseOperatorCond()),
              {Session().CurOperatorSn});
    return;
  }
  OpenQuery(q, QStringLiteral("select * from tzb_user where coalesce(u_jy, 0) = 0 order by id"));
}

bool StaffMatches(const QString& name, const QString& code, const QString& duty, const QString& phone,
                  const QString& address, const QString& search) {
  const QString key = search.trimmed();
  if (key.isEmpty()) return true;
  // Each field is tested alone, so a text that runs from the name into the phone matches nothing.
  // Case is ignored.
  for (const QString* f : {&name, &code, &duty, &phone, &address})
    if (f->contains(key, Qt::CaseInsensitive)) return true;
  return false;
}

HandlerListKind HandlerListFor(const QString& code) {
  static const QStringList sales{QStringLiteral("xs"), QStringLiteral("xsth"), QStringLiteral("spdd"),
                                 QStringLiteral("spck")};
  static const QStringList stock{QStringLiteral("kcdb"), QStringLiteral("bsby"), QStringLiteral("kcpd")};
  static const QStringList all{QStringLiteral("bmly"), QStringLiteral("bmth")};
  if (sales.contains(code)) return HandlerListKind::Sales;
  if (stock.contains(code)) return HandlerListKind::Stock;
  if (all.contains(code)) return HandlerListKind::AllStaff;
  // A code in none of the three lists, an empty one included, gets the purchasing list; a new
  // document kind that needs another list has to be added above.
  return HandlerListKind::Purchasing;
}

QString HandlerFlagColumn(HandlerListKind kind) {
  switch (kind) {
    case HandlerListKind::Purchasing: return QStringLiteral("u_cg");
    case HandlerListKind::Sales: return QStringLiteral("u_xs");
    case HandlerListKind::Stock: return QStringLiteral("u_kc");
    case HandlerListKind::AllStaff: break;
  }
  // AllStaff breaks out of the switch and returns an empty name, meaning no flag to filter by.
  return {};
}

QString SaveRemark(const QString& typed, const QString& editingSn) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return QStringLiteral("备注信息必须填写！");
  // The duplicate check and the write both use the sanitized text; comparing the typed text could
  // miss a stored twin.
  const QString stored = SanitizeText(text);
  // Looked at with the write's lock held: another workstation may save the same text meanwhile.
  Transaction tx;
  // When editing, the remark's own row is left out, so saving it unchanged is not refused as a
  // duplicate.
  const bool dup = editingSn.isEmpty()
                       ? !QueryScalar(QStringLiteral("select id from tzb_djbz where dj_name=? limit 1"), {stored}).isEmpty()
                       : !QueryScalar(QStringLiteral("select id from tzb_djbz where dj_name=? and dj_sn<>? limit 1"),
                                      {stored, editingSn})
                              .isEmpty();
  if (dup) return QStringLiteral("备注信息不能重复！");
  if (editingSn.isEmpty())
    ExecSql(QStringLiteral("insert into tzb_djbz (dj_sn, dj_name, dj_pl) values (?, ?, 0)"),
            {NextSerial(QStringLiteral("tzb_djbz"), QStringLiteral("dj_sn")), stored});
  else
    ExecSql(QStringLiteral("update tzb_djbz set dj_name=? where dj_sn=?"), {stored, editingSn});
  tx.commit();
  return {};
}

void DeleteRemark(const QString& sn) { ExecSql(QStringLiteral("delete from tzb_djbz where dj_sn=?"), {sn}); }

QStringList RemarkHistory() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select j_note from tzb_jhd where j_note<>'' order by id limit 10"));
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("j_note"));
  return out;
}

// The outputs are written only when the prefix is known. SC and ST share a table, as do LY and LT,
// so a count there also has to go by the prefix. Only CJ numbers are in j_sn; the others are in
// gl_djh.
bool RedateNumberSource(const QString& prefix, QString* table, QString* column) {
  static const QHash<QString, QString> tables{
      {QStringLiteral("CJ"), QStringLiteral("tzb_jhsp")},   {QStringLiteral("CT"), QStringLiteral("tzb_thsp")},
      {QStringLiteral("XS"), QStringLiteral("tzb_lsxssp")}, {QStringLiteral("XT"), QStringLiteral("tzb_xsthsp")},
      {QStringLiteral("CF"), QStringLiteral("tzb_cfsp")},   {QStringLiteral("KB"), QStringLiteral("tzb_kbsp")},
      {QStringLiteral("BS"), QStringLiteral("tzb_bssp")},   {QStringLiteral("BY"), QStringLiteral("tzb_bysp")},
      {QStringLiteral("DB"), QStringLiteral("tzb_dbsp")},   {QStringLiteral("PD"), QStringLiteral("tzb_kcpdsp")},
      {QStringLiteral("JG"), QStringLiteral("tzb_scjgdlb")}, {QStringLiteral("SC"), QStringLiteral("tzb_scrksp")},
      {QStringLiteral("ST"), QStringLiteral("tzb_scrksp")}, {QStringLiteral("LY"), QStringLiteral("tzb_bmlysp")},
      {QStringLiteral("LT"), QStringLiteral("tzb_bmlysp")}, {QStringLiteral("WF"), QStringLiteral("tzb_wfjgd")},
      {QStringLiteral("WS"), QStringLiteral("tzb_wfshd")},  {QStringLiteral("WT"), QStringLiteral("tzb_wftzd")},
      {QStringLiteral("JH"), QStringLiteral("tzb_khjhsp")}, {QStringLiteral("JR"), QStringLiteral("tzb_jgrksp")},
  };
  auto it = tables.constFind(prefix);
  if (it == tables.constEnd()) return false;
  *table = *it;
  *column = prefix == QLatin1String("CJ") ? QStringLiteral("j_sn") : QStringLiteral("gl_djh");
  return true;
}

QString ProposedNumber(const QString& shownNumber, const QString& shownDate, const QString& newDate) {
  // Going back to the original date gives the original number again instead of drawing a new one.
  // For another date, a number starting with "XS" is counted in tzb_lsxssp.gl_djh for that date,
  // while an unknown prefix keeps its number.
  if (newDate == shownDate) return shownNumber;
  const QString prefix = shownNumber.left(2);
  QString table, column;
  if (!RedateNumberSource(prefix, &table, &column)) return shownNumber;
  return NextDocNo(table, column, prefix, newDate);
}
