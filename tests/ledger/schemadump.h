#pragma once
// Helpers of the schema and upgrade tests: what the database holds (tables, columns, indexes,
// rows) and a way to give a table an older layout.
#include "base/datamodule.h"
#include "ledger/schema.h"
#include "platform/apperror.h"

#include <QMap>
#include <QStringList>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The tzb_ tables of the database, in name order.
inline QStringList DatabaseTables() {
  QStringList out;
  TQuery& q = OpenSelect(QStringLiteral(
      "select name from sqlite_master where type='table' and name like 'tzb\\_%' escape '\\' order by name"));
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("name"));
  return out;
}

// "name type" of every column of a table, in table order; the type as the database declares it.
inline QStringList DatabaseColumns(const QString& table, bool withType = false) {
  QStringList out;
  TQuery& q = OpenSelect(QStringLiteral("select name, type from pragma_table_info(?) order by cid"), {table});
  for (; !q.eof(); q.next())
    out << (withType ? q.text(QStringLiteral("name")) + QLatin1Char(' ') + q.text(QStringLiteral("type"))
                     : q.text(QStringLiteral("name")));
  return out;
}

// The columns of an index, in index order; empty when the index does not exist on the table.
inline QStringList IndexColumns(const QString& table, const QString& index) {
  if (QueryScalar(QStringLiteral("select tbl_name from sqlite_master where type='index' and name=?"), {index})
          .compare(table, Qt::CaseInsensitive) != 0)
    return {};
  QStringList out;
  TQuery& q = OpenSelect(QStringLiteral("select name from pragma_index_info(?) order by seqno"), {index});
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("name"));
  return out;
}

// Every row of every tzb_ table as text (values separated by '|', NULL as <null>), with the table's columns as
// the first line, by table name.
inline QMap<QString, QStringList> DumpAllTables() {
  QMap<QString, QStringList> out;
  for (const QString& t : DatabaseTables()) {
    QStringList rows{DatabaseColumns(t, true).join(QLatin1Char(','))};
    TQuery& q = OpenSelect(QStringLiteral("select * from %1 order by id").arg(t));
    for (; !q.eof(); q.next()) {
      QStringList vals;
      for (int c = 0; c < q.fieldCount(); ++c)
        vals << (q.value(c).isNull() ? QStringLiteral("<null>") : VariantText(q.value(c)));
      rows << vals.join(QLatin1Char('|'));
    }
    out.insert(t, rows);
  }
  return out;
}

// Rebuilds a table without the named columns, keeping its rows and the values of the other
// columns; extraColumns (column definitions) are appended, as columns of an older layout that
// the current one no longer has. The indexes of the table are gone afterwards, as in a database
// made before there were any.
inline void RebuildWithout(const QString& table, const QStringList& drop, const QStringList& extraColumns = {}) {
  const TableDesc* desc = FindTableDesc(table);
  const QStringList have = DatabaseColumns(table);
  for (const QString& d : drop)
    if (!have.contains(d)) throw AppError(QStringLiteral("%1 has no column %2").arg(table, d));
  QStringList keep, defs;
  for (const QString& c : have) {
    if (drop.contains(c)) continue;
    keep << c;
    const ColumnDesc* cd = desc ? desc->column(c) : nullptr;
    defs << (cd ? ColumnSql(*cd) : QStringLiteral("\"%1\"").arg(c));
  }
  ExecSql(QStringLiteral("alter table %1 rename to old_layout").arg(table));
  ExecSql(QStringLiteral("create table %1 (%2)").arg(table, (defs + extraColumns).join(QStringLiteral(", "))));
  ExecSql(QStringLiteral("insert into %1 (%2) select %2 from old_layout").arg(table, keep.join(QLatin1Char(','))));
  ExecSql(QStringLiteral("drop table old_layout"));
}
