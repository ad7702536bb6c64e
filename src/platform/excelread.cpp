#include "platform/excelread.h"
#include "platform/apperror.h"
#include "platform/numfmt.h"
#include "platform/zipread.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <QUrl>
#include <QXmlStreamReader>

#include <freexl.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

// More cells than this in one sheet's used range is refused rather than exhausting memory
// (a damaged or hostile file can claim a cell at the far corner of the sheet).
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void ThrowCannotOpen(const QString& path) {
  throw AppError(QStringLiteral("无法打开Excel文件：%1").arg(Shown(path)));
}
[[noreturn]] void ThrowDamaged(const QString& path) {
  throw AppError(QStringLiteral("Excel文件已损坏或格式不正确：%1").arg(Shown(path)));
}
[[noreturn]] void ThrowNoSheet(const QString& sheet) {
  throw AppError(QStringLiteral("Excel文件中没有工作表：%1").arg(sheet));
}

// ------------------------------------------------------------------ cells into a table

// Non-empty cells of one sheet by 1-based row and column.
struct CellGrid {
  std::map<int, std::vector<std::pair<int, QString>>> rows;
  void set(int row, int col, const QString& text) {
    if (!text.isEmpty()) rows[row].emplace_back(col, text);
  }
};

ExcelSheet Layout(const CellGrid& g, const QString& sheetName) {
  ExcelSheet out;
  if (g.rows.empty()) return out;
  const int minRow = g.rows.begin()->first;
  const int maxRow = g.rows.rbegin()->first;
  int minCol = kMaxCol, maxCol = 1;
  for (const auto& [r, cells] : g.rows)
    for (const auto& [c, text] : cells) {
      minCol = std::min(minCol, c);
      maxCol = std::max(maxCol, c);
    }
  const int width = maxCol - minCol + 1;
  if (qint64(maxRow - minRow + 1) * width > ExcelLimits().maxCells)
    throw AppError(QStringLiteral("Excel工作表的数据太多，无法读取：%1").arg(sheetName));

  auto lineOf = [&](int r) {
    QStringList line;
    line.resize(width);
    auto it = g.rows.find(r);
    if (it != g.rows.end())
      for (const auto& [c, text] : it->second) line[c - minCol] = text;
    return line;
  };
  out.columns = lineOf(minRow);
  for (int i = 0; i < width; ++i)
    if (out.columns[i].isEmpty()) out.columns[i] = QStringLiteral("F%1").arg(i + 1);
  out.rows.reserve(size_t(maxRow - minRow));
  for (int r = minRow + 1; r <= maxRow; ++r) out.rows.push_back(lineOf(r));
  return out;
}

template <class Named>
const Named* FindSheet(const std::vector<Named>& sheets, const QString& wanted) {
  auto find = [&](const QString& name) -> const Named* {
    for (const Named& s : sheets)
      if (s.name == name) return &s;
    for (const Named& s : sheets)
      if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  };
  if (const Named* s = find(wanted)) return s;
  if (wanted.endsWith(u'$') && wanted.size() > 1) return find(wanted.chopped(1));
  return nullptr;
}

// ------------------------------------------------------------------ dates

// Built-in number formats that show dates or times (27-36 and 50-58 are the
// Chinese-locale date formats).
bool IsBuiltinDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// A custom format code shows a date or time when, outside quoted text, escapes and
// bracketed colours or locales, it holds a y, m, d, h or s.
bool IsDateFormatCode(const QString& code) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      i = code.indexOf(u'"', i + 1);
      if (i < 0) return false;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      qsizetype end = code.indexOf(u']', i + 1);
      if (end < 0) return false;
      const QString inner = code.mid(i + 1, end - i - 1).toLower();
      if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's') &&
          inner.count(inner[0]) == inner.size())
        return true;  // elapsed time: [h], [mm], [ss]
      i = end;
    } else if (c == u';') {
      return false;  // the first section decides
    } else {
      const QChar l = c.toLower();
      if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') return true;
    }
  }
  return false;
}

QString DateSerialText(double serial, bool date1904) {
  if (!(serial >= 0 && serial < 2958466)) return ExcelNumberText(serial);
  const qint64 secs = std::llround(serial * 86400.0);
  const qint64 days = secs / 86400;
  const int sod = int(secs % 86400);
  const QString time = QTime(0, 0).addSecs(sod).toString(QStringLiteral("HH:mm:ss"));
  if (!date1904 && days == 0) return time;  // a time of day without a date
  QDate base;
  if (date1904)
    base = QDate(1904, 1, 1);
  else  // the 1900 system counts a 29 February 1900 that never was
    base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
  const QString date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
  return sod == 0 ? date : date + u' ' + time;
}

// ------------------------------------------------------------------ .xlsx

// Control characters in OOXML strings are written as _xHHHH_.
QString DecodeEscapes(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(char16_t(code));
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

QString Attr(const QXmlStreamReader& x, QStringView name) {
  for (const QXmlStreamAttribute& a : x.attributes())
    if (a.namespaceUri().isEmpty() && a.name() == name) return a.value().toString();
  return {};
}

// The relationship id of a <sheet>: the "id" attribute in the relationships namespace,
// whatever its prefix.
QString RelIdAttr(const QXmlStreamReader& x) {
  for (const QXmlStreamAttribute& a : x.attributes())
    if (!a.namespaceUri().isEmpty() && a.name() == u"id") return a.value().toString();
  return {};
}

// Text of a rich or plain string element (<si>, <is>): its <t> parts, without phonetic runs.
QString ReadStringItem(QXmlStreamReader& x, QStringView endName) {
  QString out;
  int phonetic = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == u"rPh")
        ++phonetic;
      else if (x.name() == u"t") {
        const QString t = x.readElementText();
        if (!phonetic) out += t;
      }
    } else if (x.isEndElement()) {
      if (x.name() == u"rPh")
        --phonetic;
      else if (x.name() == endName)
        break;
    }
  }
  return DecodeEscapes(out);
}

// "AB12" → column 28, row 12.
bool ParseCellRef(QStringView ref, int& row, int& col) {
  qsizetype i = 0;
  col = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (col > kMaxCol) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  row = ref.mid(i).toInt(&ok);
  return ok && row >= 1 && row <= kMaxRow;
}

struct Relationship {
  QString id, type, target;
};

struct XlsxSheetRef {
  QString name;
  QString part;
};

class XlsxPackage {
public:
  explicit XlsxPackage(const QString& path) : path_(path), zip_(path) {
    if (zip_.openFailed()) ThrowCannotOpen(path_);
    if (!zip_.isValid() || zip_.entryNames().isEmpty()) ThrowDamaged(path_);
    readWorkbook();
  }

  const std::vector<XlsxSheetRef>& sheets() const { return sheets_; }

  ExcelSheet readSheet(const XlsxSheetRef& sheet) {
    loadSharedStrings();
    loadStyles();
    CellGrid grid;
    parse(sheet.part, [&](QXmlStreamReader& x) {
      int row = 0, col = 0;
      bool inData = false;  // cells live in <sheetData> only
      while (!x.atEnd()) {
        x.readNext();
        if (x.name() == u"sheetData") inData = x.isStartElement();
        if (!inData || !x.isStartElement()) continue;
        if (x.name() == u"row") {
          const QString r = Attr(x, u"r");
          if (r.isEmpty()) {
            ++row;
          } else {
            bool ok = false;
            row = r.toInt(&ok);
            if (!ok || row < 1 || row > kMaxRow) ThrowDamaged(path_);
          }
          col = 0;
        } else if (x.name() == u"c") {
          readCell(x, row, col, grid);
        }
      }
    });
    return Layout(grid, sheet.name);
  }

private:
  void readCell(QXmlStreamReader& x, int& row, int& col, CellGrid& grid) {
    const QString ref = Attr(x, u"r");
    if (ref.isEmpty()) {
      if (row == 0) row = 1;
      if (++col > kMaxCol) ThrowDamaged(path_);
    } else if (!ParseCellRef(ref, row, col)) {
      ThrowDamaged(path_);
    }
    const QString type = Attr(x, u"t");
    const int style = Attr(x, u"s").toInt();
    QString value, inlineText;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == u"c") break;
      if (!x.isStartElement()) continue;
      if (x.name() == u"v")
        value = x.readElementText();
      else if (x.name() == u"is")
        inlineText = ReadStringItem(x, u"is");
    }
    if (x.hasError()) return;  // reported by parse()
    grid.set(row, col, cellText(type, style, value, inlineText));
  }

  QString cellText(const QString& type, int style, const QString& value, const QString& inlineText) {
    if (type == u"s") {
      bool ok = false;
      const int i = value.trimmed().toInt(&ok);
      if (!ok || i < 0 || i >= int(strings_.size())) ThrowDamaged(path_);
      return strings_[size_t(i)];
    }
    if (type == u"inlineStr") return inlineText;
    if (type == u"str") return DecodeEscapes(value);
    if (type == u"b") {
      const QString v = value.trimmed();
      return (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0) ? QStringLiteral("TRUE")
                                                                           : QStringLiteral("FALSE");
    }
    if (type == u"e" || type == u"d") return value;
    // a number
    if (value.isEmpty()) return {};
    bool ok = false;
    const double d = value.trimmed().toDouble(&ok);
    if (!ok) return value;
    if (style >= 0 && style < int(dateStyles_.size()) && dateStyles_[size_t(style)])
      return DateSerialText(d, date1904_);
    return ExcelNumberText(d);
  }

  bool has(const QString& part) const { return zip_.contains(part); }

  // Runs fn over the part's XML; a missing or broken zip entry or broken XML is a damaged
  // workbook.
  template <class Fn>
  void parse(const QString& part, Fn&& fn) {
    const std::optional<QByteArray> data = zip_.read(part);
    if (!data) ThrowDamaged(path_);
    QXmlStreamReader x(*data);
    fn(x);
    if (x.hasError()) ThrowDamaged(path_);
  }

  static QString DirOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
  }

  static QString Resolve(const QString& baseDir, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(u'\\', u'/');
    QString full = t.startsWith(u'/') ? t.mid(1) : (baseDir.isEmpty() ? t : baseDir + u'/' + t);
    full = QDir::cleanPath(full);
    if (full.startsWith(u'/')) full.remove(0, 1);
    return full;
  }

  // Relationships of a part (none when it has no relationships part).
  std::vector<Relationship> relationshipsOf(const QString& part) {
    const QString dir = DirOf(part);
    const QString fileName = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    const QString relsPart =
        (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + fileName + QStringLiteral(".rels");
    std::vector<Relationship> rels;
    if (!has(relsPart)) return rels;
    parse(relsPart, [&](QXmlStreamReader& x) {
      while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"Relationship") continue;
        if (Attr(x, u"TargetMode").compare(u"External", Qt::CaseInsensitive) == 0) continue;
        rels.push_back({Attr(x, u"Id"), Attr(x, u"Type"),
                        Resolve(dir, Attr(x, u"Target"))});
      }
    });
    return rels;
  }

  static QString PartOfType(const std::vector<Relationship>& rels, QStringView typeSuffix) {
    for (const Relationship& r : rels)
      if (r.type.endsWith(typeSuffix)) return r.target;
    return {};
  }

  void readWorkbook() {
    QString workbook = PartOfType(relationshipsOf(QString()), u"/officeDocument");
    if (workbook.isEmpty()) workbook = QStringLiteral("xl/workbook.xml");
    if (!has(workbook)) ThrowDamaged(path_);

    std::vector<std::pair<QString, QString>> listed;  // name, relationship id
    parse(workbook, [&](QXmlStreamReader& x) {
      while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"workbookPr") {
          const QString v = Attr(x, u"date1904");
          date1904_ = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (x.name() == u"sheet") {
          listed.emplace_back(Attr(x, u"name"), RelIdAttr(x));
        }
      }
    });

    const std::vector<Relationship> rels = relationshipsOf(workbook);
    sharedStringsPart_ = PartOfType(rels, u"/sharedStrings");
    stylesPart_ = PartOfType(rels, u"/styles");
    for (const auto& [name, id] : listed) {
      const Relationship* rel = nullptr;
      for (const Relationship& r : rels)
        if (r.id == id) rel = &r;
      if (!rel) ThrowDamaged(path_);
      if (!rel->type.endsWith(u"/worksheet")) continue;  // chart sheets hold no cells
      sheets_.push_back({name, rel->target});
    }
  }

  void loadSharedStrings() {
    if (stringsLoaded_) return;
    stringsLoaded_ = true;
    if (sharedStringsPart_.isEmpty() || !has(sharedStringsPart_)) return;
    parse(sharedStringsPart_, [&](QXmlStreamReader& x) {
      while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si") strings_.push_back(ReadStringItem(x, u"si"));
      }
    });
  }

  void loadStyles() {
    if (stylesLoaded_) return;
    stylesLoaded_ = true;
    if (stylesPart_.isEmpty() || !has(stylesPart_)) return;
    QHash<int, bool> customDate;
    std::vector<int> xfFormats;
    parse(stylesPart_, [&](QXmlStreamReader& x) {
      bool inCellXfs = false;
      while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
          if (x.name() == u"numFmt")
            customDate.insert(Attr(x, u"numFmtId").toInt(),
                              IsDateFormatCode(Attr(x, u"formatCode")));
          else if (x.name() == u"cellXfs")
            inCellXfs = true;
          else if (inCellXfs && x.name() == u"xf")
            xfFormats.push_back(Attr(x, u"numFmtId").toInt());
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
          inCellXfs = false;
        }
      }
    });
    dateStyles_.reserve(xfFormats.size());
    for (int id : xfFormats)
      dateStyles_.push_back(customDate.contains(id) ? customDate.value(id) : IsBuiltinDateFormat(id));
  }

  QString path_;
  ZipReader zip_;
  std::vector<XlsxSheetRef> sheets_;
  QString sharedStringsPart_, stylesPart_;
  bool date1904_ = false;
  bool stringsLoaded_ = false, stylesLoaded_ = false;
  std::vector<QString> strings_;
  std::vector<bool> dateStyles_;  // per cell style: shows a date or time
};

// ------------------------------------------------------------------ .xls

class XlsBook {
public:
  explicit XlsBook(const QString& path) : path_(path) {
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_.h);
    if (rc == FREEXL_FILE_NOT_FOUND) ThrowCannotOpen(path);
    if (rc != FREEXL_OK) ThrowDamaged(path);
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
      throw AppError(QStringLiteral("Excel文件设有密码保护，无法读取：%1").arg(Shown(path)));
    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) ThrowDamaged(path);
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK)
        ThrowDamaged(path);
      sheets_.push_back({QString::fromUtf8(name ? name : ""), i});
    }
  }
  XlsBook(const XlsBook&) = delete;
  XlsBook& operator=(const XlsBook&) = delete;

  struct Sheet {
    QString name;
    unsigned int index;
  };
  const std::vector<Sheet>& sheets() const { return sheets_; }

  ExcelSheet read(const Sheet& sheet) {
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(sheet.index)) != FREEXL_OK)
      ThrowDamaged(path_);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) ThrowDamaged(path_);
    if (rows > unsigned(kMaxRow) || qint64(rows) * cols > ExcelLimits().maxCells * 4) ThrowDamaged(path_);
    CellGrid grid;
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) ThrowDamaged(path_);
        grid.set(int(r) + 1, int(c) + 1, cellText(v));
      }
    return Layout(grid, sheet.name);
  }

private:
  static QString cellText(const FreeXL_CellValue& v) {
    switch (v.type) {
      case FREEXL_CELL_INT: return QString::number(v.value.int_value);
      case FREEXL_CELL_DOUBLE: return ExcelNumberText(v.value.double_value);
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME: return QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
      default: return {};
    }
  }

  // Closed also when opening failed half-way, as freexl asks.
  struct Handle {
    const void* h = nullptr;
    ~Handle() {
      if (h) freexl_close(h);
    }
    operator const void*() const { return h; }
  };

  QString path_;
  Handle handle_;
  std::vector<Sheet> sheets_;
};

// ------------------------------------------------------------------ which reader

enum class BookKind { Xls, Xlsx };

// Decided by the file's first bytes, so that a workbook saved under the other extension
// (an .xlsx renamed to .xls and the other way round, which users do) still reads.
BookKind KindOf(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) ThrowCannotOpen(path);
  const QByteArray head = f.read(8);
  static const QByteArray kOle2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head == kOle2) return BookKind::Xls;
  if (head.startsWith("PK")) return BookKind::Xlsx;
  ThrowDamaged(path);
}

}  // namespace

QString ExcelNumberText(double value) { return PlainNumberText(value); }

ExcelReadLimits& ExcelLimits() {
  static ExcelReadLimits limits;
  return limits;
}

QStringList ExcelSheetNames(const QString& path) {
  QStringList names;
  if (KindOf(path) == BookKind::Xls) {
    XlsBook book(path);
    for (const auto& s : book.sheets()) names << s.name;
  } else {
    XlsxPackage book(path);
    for (const auto& s : book.sheets()) names << s.name;
  }
  return names;
}

ExcelSheet ReadExcelSheet(const QString& path, const QString& sheetName) {
  if (KindOf(path) == BookKind::Xls) {
    XlsBook book(path);
    const auto* sheet = FindSheet(book.sheets(), sheetName);
    if (!sheet) ThrowNoSheet(sheetName);
    return book.read(*sheet);
  }
  XlsxPackage book(path);
  const auto* sheet = FindSheet(book.sheets(), sheetName);
  if (!sheet) ThrowNoSheet(sheetName);
  return book.readSheet(*sheet);
}
