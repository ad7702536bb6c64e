/*
 * Points the program folder at a temporary directory, then creates a data module and publishes it
 * as F_DataModule until the fixture ends.
 */
#include "common/testdb.h"

#include "base/progdir.h"
#include "ledger/schema.h"

TempProgramDir::TempProgramDir() { SetProgramDir(dir_.path()); }
TempProgramDir::~TempProgramDir() = default;

TestDb::TestDb(bool schema) {
  dm_ = std::make_unique<TF_DataModule>();
  F_DataModule = dm_.get();
  if (schema) CreateAllTables();
}

TestDb::~TestDb() {
  // Cleared only if it still points here, so another module set meanwhile stays.
  if (F_DataModule == dm_.get()) F_DataModule = nullptr;
}

int RowCount(const QString& table, const QString& where, const QVariantList& params) {
  QString sql = QStringLiteral("select count(*) from ") + table;
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  return QueryScalar(sql, params).toInt();
}
