// What the workbook readers share: their refusals, a sheet gathered into a table, number formats.
#include "platform/excelsheet.h"
#include "platform/apperror.h"
#include "platform/numfmt.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <QUrl>
#include <QXmlStreamReader>

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <unzip.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>


namespace excelsheet {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

void ThrowCannotOpen(const QString& path) {
  throw AppError(QStringLiteral("无法打开Excel文件：%1").arg(Shown(path)));
}
void ThrowDamaged(const QString& path) {
  throw AppError(QStringLiteral("Excel文件已损坏或格式不正确：%1").arg(Shown(path)));
}
void ThrowTooMuch(const QString& sheet) {
  throw AppError(QStringLiteral("Excel工作表的数据太多，无法读取：%1").arg(sheet));
}
void ThrowPassword(const QString& path) {
  throw AppError(QStringLiteral("Excel文件设有密码保护，无法读取：%1").arg(Shown(path)));
}
void ThrowUnsupported(const QString& path) {
  throw AppError(QStringLiteral("Excel文件含有本程序不支持的内容（例如嵌入的图表），无法读取。"
                                "请用Excel另存为.xlsx文件后再导入：%1")
                     .arg(Shown(path)));
}
void ThrowNoSheet(const QString& sheet) {
  throw AppError(QStringLiteral("Excel文件中没有工作表：%1").arg(sheet));
}

// The sheet held in a grid, row by row as ReadExcelRows hands it out.
void LayoutEach(const CellGrid& g, const QString& sheetName, const ExcelColumnsFn& onColumns,
                const ExcelRowFn& onRow) {
  int minRow = kMaxRow + 1, maxRow = 0, minCol = kMaxCol + 1, maxCol = 0;
  auto extend = [&](int r, int c) {
    minRow = std::min(minRow, r);
    maxRow = std::max(maxRow, r);
    minCol = std::min(minCol, c);
    maxCol = std::max(maxCol, c);
  };
  for (const auto& [r, cells] : g.rows)
    for (const auto& [c, text] : cells) extend(r, c);
  for (const auto& [at, text] : g.scattered) extend(at.first, at.second);
  if (maxRow == 0) {
    onColumns({});
    return;
  }
  const int width = maxCol - minCol + 1;
  if (qint64(maxRow - minRow + 1) * width > ExcelLimits().maxCells) ThrowTooMuch(sheetName);

  auto lineOf = [&](int r) {
    QStringList line;
    line.resize(width);
    auto it = g.rows.find(r);
    if (it != g.rows.end())
      for (const auto& [c, text] : it->second) line[c - minCol] = text;
    if (!g.scattered.empty())
      for (auto s = g.scattered.lower_bound({r, 0}); s != g.scattered.end() && s->first.first == r; ++s)
        line[s->first.second - minCol] = s->second;
    return line;
  };
  QStringList columns = lineOf(minRow);
  for (int i = 0; i < width; ++i)
    if (columns[i].isEmpty()) columns[i] = QStringLiteral("F%1").arg(i + 1);
  onColumns(columns);
  for (int r = minRow + 1; r <= maxRow; ++r)
    if (!onRow(lineOf(r))) return;
}


// ------------------------------------------------------------------ dates


// Built-in number formats (27-36 and 50-58 are the Chinese-locale date and time formats).
NumKind BuiltinKind(int id) {
  if (id == 46) return NumKind::Elapsed;
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47 || id == 55 || id == 56)
    return NumKind::Time;
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58))
    return NumKind::Date;
  return NumKind::Number;
}

// A custom format code: outside quoted text, escapes and bracketed colours or locales, a y or d
// (or an m without an h or s, a month) makes a date; h or s alone a time; [h], [mm], [ss]
// elapsed time. The first section decides.
NumKind FormatCodeKind(const QString& code) {
  bool date = false, time = false, month = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      i = code.indexOf(u'"', i + 1);
      if (i < 0) break;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i + 1);
      if (end < 0) break;
      const QString inner = code.mid(i + 1, end - i - 1).toLower();
      if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's') &&
          inner.count(inner[0]) == inner.size())
        return NumKind::Elapsed;
      i = end;
    } else if (c == u';') {
      break;
    } else {
      const QChar l = c.toLower();
      if (l == u'y' || l == u'd') date = true;
      else if (l == u'h' || l == u's') time = true;
      else if (l == u'm') month = true;
    }
  }
  if (date || (month && !time)) return NumKind::Date;
  if (time) return NumKind::Time;
  return NumKind::Number;
}

// "HH:mm:ss" and "yyyy-MM-dd" written directly: a sheet can hold a date in every row, and
// the locale-aware formatting costs more than the rest of reading such a cell.
QString TimeText(qint64 secs) {
  secs %= 86400;
  const int h = int(secs / 3600), m = int(secs / 60 % 60), sec = int(secs % 60);
  const char16_t t[8] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                         char16_t(u'0' + m % 10), u':', char16_t(u'0' + sec / 10), char16_t(u'0' + sec % 10)};
  return QString(reinterpret_cast<const QChar*>(t), 8);
}

QString DateText(const QDate& d) {
  const int y = d.year(), m = d.month(), day = d.day();
  if (y < 1000 || y > 9999) return d.toString(QStringLiteral("yyyy-MM-dd"));
  const char16_t t[10] = {char16_t(u'0' + y / 1000),    char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                          char16_t(u'0' + y % 10),      u'-',
                          char16_t(u'0' + m / 10),      char16_t(u'0' + m % 10),      u'-',
                          char16_t(u'0' + day / 10),    char16_t(u'0' + day % 10)};
  return QString(reinterpret_cast<const QChar*>(t), 10);
}

QString DateSerialText(double serial, bool date1904) {
  if (!(serial >= 0 && serial < 2958466)) return ExcelNumberText(serial);
  const qint64 secs = std::llround(serial * 86400.0);
  const qint64 days = secs / 86400;
  const int sod = int(secs % 86400);
  if (!date1904 && days == 0) return TimeText(sod);  // a time of day without a date
  QDate base;
  if (date1904)
    base = QDate(1904, 1, 1);
  else  // the 1900 system counts a 29 February 1900 that never was
    base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
  const QString date = DateText(base.addDays(days));
  return sod == 0 ? date : date + u' ' + TimeText(sod);
}

// A number cell as its format shows it.
QString NumberCellText(double v, NumKind kind, bool date1904) {
  switch (kind) {
    case NumKind::Number: return ExcelNumberText(v);
    case NumKind::Date: return DateSerialText(v, date1904);
    case NumKind::Time:
      if (!(v >= 0 && v < 2958466)) return ExcelNumberText(v);
      return TimeText(std::llround(v * 86400.0));
    case NumKind::Elapsed: {
      if (!std::isfinite(v) || std::abs(v) > 1e9) return ExcelNumberText(v);
      const qint64 secs = std::llround(std::abs(v) * 86400.0);
      return QStringLiteral("%1%2:%3:%4")
          .arg(v < 0 ? QStringLiteral("-") : QString())
          .arg(secs / 3600, 2, 10, QChar(u'0'))
          .arg(secs / 60 % 60, 2, 10, QChar(u'0'))
          .arg(secs % 60, 2, 10, QChar(u'0'));
    }
  }
  return ExcelNumberText(v);
}

// An ISO 8601 date cell (t="d") as other dates read: "yyyy-MM-dd", with " HH:mm:ss" when it
// has a time, a time alone as "HH:mm:ss"; what does not parse stays as written.
QString IsoDateText(const QString& raw) {
  const QString v = raw.trimmed();
  if (v.startsWith(u'T')) {
    const QTime t = QTime::fromString(v.mid(1).left(8), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : raw;
  }
  QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
  if (!dt.isValid()) dt = QDateTime::fromString(v, Qt::ISODate);
  if (dt.isValid()) {
    // The wall-clock time written in the cell, whatever zone suffix it carries.
    const QTime t = dt.time();
    const QString date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return t == QTime(0, 0) ? date : date + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
  }
  const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
  if (d.isValid() && v.size() == 10) return d.toString(QStringLiteral("yyyy-MM-dd"));
  const QTime t = QTime::fromString(v.left(8), Qt::ISODate);
  if (t.isValid() && v.size() <= 12) return t.toString(QStringLiteral("HH:mm:ss"));
  return raw;
}


}  // namespace excelsheet
