#pragma once
// Workbook files for tests, written without the code under test:
// - a minimal .xls: a compound file holding one "Workbook" stream with BIFF8 records
//   (BOF, BOUNDSHEET, SST, DIMENSIONS, LABELSST, NUMBER, EOF);
// - a zip archive of stored entries, for .xlsx packages shaped by hand.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct XlsFixtureCell {
  int row;        // 0-based
  int col;        // 0-based
  QVariant value; // a QString becomes a shared-string label, a number a NUMBER record
};

struct XlsFixtureSheet {
  QString name;
  std::vector<XlsFixtureCell> cells;
};

QByteArray MakeXlsWorkbook(const std::vector<XlsFixtureSheet>& sheets);
bool WriteXlsWorkbook(const QString& path, const std::vector<XlsFixtureSheet>& sheets);

using ZipParts = std::vector<std::pair<QString, QByteArray>>;
QByteArray MakeStoredZip(const ZipParts& parts);
bool WriteStoredZip(const QString& path, const ZipParts& parts);
