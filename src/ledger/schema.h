#pragma once
// The database schema, built from one description per table (src/ledger/schema/tables.txt):
// names, declared types and lengths, indexes and default rows. The create statements are
// made from the descriptions; every table has a creation routine that drops it, creates it
// and writes its default rows.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class ColKind { Counter, Integer, Numeric, Text };

struct ColumnDesc {
  QString name;
  QString declared;  // the declared type as the original schema wrote it, e.g. "varchar (32)"
  ColKind kind = ColKind::Text;
  int length = 0;    // the declared text length; 0 = unlimited
};

struct IndexDesc {
  QString name;
  QStringList columns;
};

struct TableDesc {
  QString name;                  // tzb_goods
  QList<ColumnDesc> columns;     // id first
  QList<IndexDesc> indexes;
  QStringList defaultColumns;    // the columns the default rows fill
  QList<QStringList> defaultRows;  // value tokens, see schema.cpp
  const ColumnDesc* column(const QString& name) const;
};

// Every described table, in the order of the description file.
const QList<TableDesc>& SchemaTables();
const TableDesc* FindTableDesc(const QString& table);
// Parses a description text (exposed for tests of the description format).
QList<TableDesc> ParseSchemaText(const QString& text);

ColumnDesc MakeColumn(const QString& name, const QString& declared);
QString ColumnSql(const ColumnDesc& c);  // one column definition of a create statement
QString CreateTableSql(const TableDesc& t);
// The value a default-row token stands for in a column of this kind.
QVariant DefaultTokenValue(const QString& token, const ColumnDesc& col);

// The creation routine of one table: drop it, create it with its indexes, write its default rows.
void CreateTableFromDesc(const QString& table);

void CreateAllTables();
void ResetBusinessTables();
void ClearBusinessData();

// The tables in the order CreateAllTables creates them, and the ones ResetBusinessTables keeps.
const QStringList& AllTablesInOrder();
const QStringList& TablesKeptByReset();

// Named creation routines, one per table.
#define QW_SCHEMA_ROUTINE(Routine, table) void Routine();
#include "ledger/schema_routines.inc"
#undef QW_SCHEMA_ROUTINE
