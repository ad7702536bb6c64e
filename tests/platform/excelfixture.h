#pragma once
// Workbook files for tests, written without the code under test:
// - a minimal .xls: a compound file holding one "Workbook" stream with BIFF8 records
//   (BOF, XF, BOUNDSHEET, SST, DIMENSIONS, LABELSST, NUMBER, BOOLERR, FORMULA with its
//   cached result and STRING, EOF), optionally with a FILEPASS record or an embedded chart;
// - a zip archive of stored or deflated entries, for .xlsx packages shaped by hand.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct XlsFixtureCell {
  int row;        // 0-based
  int col;        // 0-based
  // Plain: a QString becomes a shared-string label, a number a NUMBER record, a bool a
  // BOOLERR record. Formula: a FORMULA record whose cached result is the value (a QString
  // also writes the STRING record that follows; an empty QString is the empty-text result).
  // Error: the value is an error code (0x07 = #DIV/0!), as a BOOLERR or, with formula, as a
  // formula's result.
  QVariant value;
  enum class Kind { Plain, Formula, Error, FormulaError } kind = Kind::Plain;
  int xf = 0;     // 1 = a date format (built-in format 14)
};

struct XlsFixtureSheet {
  QString name;
  std::vector<XlsFixtureCell> cells;
  bool embeddedChart = false;  // a chart substream inside the sheet, as an office suite saves one
};

struct XlsFixtureOptions {
  bool encrypted = false;  // a FILEPASS record: the rest would be encrypted
};

QByteArray MakeXlsWorkbook(const std::vector<XlsFixtureSheet>& sheets, const XlsFixtureOptions& options = {});
bool WriteXlsWorkbook(const QString& path, const std::vector<XlsFixtureSheet>& sheets,
                      const XlsFixtureOptions& options = {});

using ZipParts = std::vector<std::pair<QString, QByteArray>>;
QByteArray MakeStoredZip(const ZipParts& parts);
bool WriteStoredZip(const QString& path, const ZipParts& parts);
// One entry of a zip archive through minizip (empty when missing or unreadable).
QByteArray ReadZipEntry(const QString& path, const QString& name);
// Deflated entries, through minizip's zip writer.
bool WriteDeflatedZip(const QString& path, const ZipParts& parts);
