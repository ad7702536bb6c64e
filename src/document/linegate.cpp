/*
 * Builds the SQL condition that ties a row to one document and splices it into updates, deletes
 * and lookups, so check and write are one statement. LineGateCond picks its form from the scope:
 * till first, then draft, then pending. It appends its values in placeholder order, so callers add
 * their own before or after the call to match the text. A row outside the scope simply fails to
 * match, which shows as a count of 0 or false; GatedLinesUpdate reports nothing. NumberInGate
 * serves inserts, where no row exists yet to test.
 */
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "ledger/postingutil.h"

QString LineGateCond(const TDocSpec& spec, const QString& table, const TLineScope& scope, QVariantList& params) {
  const QString numberCol = table + QStringLiteral(".") + spec.lineNumberCol;
  if (!scope.tillWorkstation.isEmpty()) {
    // Number and operator are bound for the line itself, the workstation for the gate_r row, which
    // must share the line's number and operator.
    params << scope.draftNumber << Session().CurOperatorName << scope.tillWorkstation;
    return QStringLiteral("(") + numberCol + QStringLiteral("=? and ") + table +
           QStringLiteral(".a_name=? and exists (select 1 from tzb_lsxssptemp gate_r where gate_r.gl_djh=") + numberCol +
           QStringLiteral(" and gate_r.a_name=") + table + QStringLiteral(".a_name and coalesce(gate_r.ls_bz,'')=?)") +
           QStringLiteral(" and not exists (select 1 from ") + spec.headerTable + QStringLiteral(" gate_h where gate_h.") +
           spec.numberCol + QStringLiteral("=") + numberCol + QStringLiteral("))");
  }
  if (!scope.pending()) {
    QString cond = spec.draftCond(table);
    params << Session().CurOperatorName;
    // Without a number the condition covers the operator's drafts under whatever number they
    // stand.
    if (!scope.draftNumber.isEmpty()) {
      cond += QStringLiteral(" and ") + numberCol + QStringLiteral("=?");
      params << scope.draftNumber;
    }
    return QStringLiteral("(") + cond + QStringLiteral(")");
  }
  // The number is the only bound value of the three pending forms below; the statuses are written
  // into the text.
  params << scope.pendingNumber;
  if (spec.rowDocument) {
    // A row document's row is pending by its own status; a further row by the pending row
    // of its number that carries its link.
    if (table == spec.headerTable)
      return QStringLiteral("(") + numberCol + QStringLiteral("=? and ") + spec.pendingCond() + QStringLiteral(")");
    return QStringLiteral("(") + numberCol + QStringLiteral("=? and exists (select 1 from ") + spec.headerTable +
           QStringLiteral(" gate_h where gate_h.") + spec.numberCol + QStringLiteral("=") + numberCol +
           QStringLiteral(" and gate_h.") + spec.rowLinkCol + QStringLiteral("=") + table + QStringLiteral(".") +
           spec.rowLinkCol + QStringLiteral(" and gate_h.") + spec.statusCol + QStringLiteral("=0))");
  }
  // A null status counts as pending. The second subquery also rejects a number that has one header
  // row at 0 and another at 1.
  return QStringLiteral("(") + numberCol + QStringLiteral("=? and exists (select 1 from ") + spec.headerTable +
         QStringLiteral(" gate_h where gate_h.") + spec.numberCol + QStringLiteral("=") + numberCol +
         QStringLiteral(" and coalesce(gate_h.") + spec.statusCol + QStringLiteral(",0)=0) and not exists (select 1 from ") +
         spec.headerTable + QStringLiteral(" gate_a where gate_a.") + spec.numberCol + QStringLiteral("=") + numberCol +
         QStringLiteral(" and gate_a.") + spec.statusCol + QStringLiteral("=1))");
}

int GatedLineUpdate(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId,
                    const QString& setSql, QVariantList setParams, const QString& alsoWhere,
                    const QVariantList& alsoParams) {
  // Binding follows the text: the set values, the id, the gate's values, then those of alsoWhere.
  setParams << lineId;
  const QString cond = LineGateCond(spec, table, scope, setParams);
  setParams << alsoParams;
  return ExecSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + setSql + QStringLiteral(" where id=? and ") +
                     cond + (alsoWhere.isEmpty() ? QString() : QStringLiteral(" and ") + alsoWhere),
                 setParams);
}

void GatedLinesUpdate(const TDocSpec& spec, const QString& table, const TLineScope& scope, const QString& names,
                      const QString& setSql, const QList<QVariantList>& rows) {
  // The gate's values are collected apart from the rows because they are the same for each line,
  // while v supplies the id and the new figures.
  QVariantList gate;
  const QString cond = LineGateCond(spec, table, scope, gate);
  posting::ExecWithRows(names,
                        QStringLiteral("update ") + table + QStringLiteral(" set ") + setSql + QStringLiteral(" from v where ") +
                            table + QStringLiteral(".id=v.i and ") + cond,
                        rows, gate);
}

int GatedLineDelete(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId) {
  QVariantList p{lineId};
  const QString cond = LineGateCond(spec, table, scope, p);
  return ExecSql(QStringLiteral("delete from ") + table + QStringLiteral(" where id=? and ") + cond, p);
}

int GatedGoodsRowsDelete(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId,
                         const QString& goodsCol) {
  const QString lines = spec.lineTable();
  // The order is the line id, the gate on the line, the id again if the tables are the same, and
  // the gate on the rows to delete.
  QVariantList p{lineId};
  const QString lineCond = LineGateCond(spec, lines, scope, p);
  // Within the line table the chosen line would match its own key, so it is excluded by id.
  const bool sameTable = table == lines;
  if (sameTable) p << lineId;
  const QString rowCond = LineGateCond(spec, table, scope, p);
  // The rows of the line's own document and goods.
  const QString key = QStringLiteral("(") + goodsCol + QStringLiteral(", ") + spec.lineNumberCol + QStringLiteral(")");
  // The key without its brackets serves as the select list: "(g_sn, gl_djh)" becomes "g_sn,
  // gl_djh". If the line fails its gate the subquery yields no row, the comparison is null and
  // nothing is deleted.
  return ExecSql(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + key + QStringLiteral("=(select ") +
                     key.mid(1, key.size() - 2) + QStringLiteral(" from ") + lines + QStringLiteral(" where id=? and ") + lineCond +
                     (sameTable ? QStringLiteral(") and id<>? and ") : QStringLiteral(") and ")) + rowCond,
                 p);
}

bool LineInGate(const TDocSpec& spec, const QString& table, const TLineScope& scope, qint64 lineId) {
  QVariantList p{lineId};
  const QString cond = LineGateCond(spec, table, scope, p);
  return QueryValue(QStringLiteral("select 1 from ") + table + QStringLiteral(" where id=? and ") + cond, p).isValid();
}

bool NumberInGate(const TDocSpec& spec, const TLineScope& scope, const QString& number) {
  // For a pending scope the number must be the very one named. Otherwise only the lack of a header
  // counts; the scope's own draft number is not compared.
  if (scope.pending()) return number == scope.pendingNumber && PendingDocHeld(spec, number);
  return !NumberHasHeader(spec, number);
}

QString LineGateRefusedText() { return QStringLiteral("单据不存在，可能已被其他操作员审核或删除！"); }
