#pragma once
// Test fixtures: a program folder in a temporary directory with its own database.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "base/datamodule.h"
#include "platform/dialogs.h"

// A temporary program folder, made the program folder for the test's lifetime.
class TempProgramDir {
public:
  TempProgramDir();
  ~TempProgramDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& rel) const { return dir_.filePath(rel); }

private:
  QTemporaryDir dir_;
};

// A fresh database in a temporary program folder; with schema=true every table is created.
class TestDb {
public:
  explicit TestDb(bool schema = true);
  ~TestDb();
  TF_DataModule& dm() { return *dm_; }
  const TempProgramDir& dir() const { return dir_; }

private:
  TempProgramDir dir_;
  std::unique_ptr<TF_DataModule> dm_;
};

// Number of rows of a table (or of a where clause on it).
int RowCount(const QString& table, const QString& where = {}, const QVariantList& params = {});
