// The .xls reader: freexl for the cells it reads, the compound file's BIFF records through libgsf
// for what it leaves out (formula results, booleans, errors, encryption).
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
namespace {

// ------------------------------------------------------------------ .xls

// What freexl leaves out of an .xls workbook, read from its "Workbook" stream (BIFF8 records)
// in the compound file through libgsf: the cached results of formula cells (number, text,
// boolean, error), boolean and error cells, and whether the workbook is encrypted.
class BiffStream {
public:
  enum class State { Unreadable, NoWorkbook, Encrypted, Ok };

  explicit BiffStream(const QString& path) {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!file) return;
    GsfInfile* ole = gsf_infile_msole_new(file, nullptr);
    g_object_unref(file);
    if (!ole) return;
    state_ = State::NoWorkbook;
    // An encrypted workbook of the newer format lives in an "EncryptedPackage" stream.
    if (GsfInput* enc = gsf_infile_child_by_name(ole, "EncryptedPackage")) {
      g_object_unref(enc);
      state_ = State::Encrypted;
    } else if (GsfInput* wb = gsf_infile_child_by_name(ole, "Workbook")) {
      const gsf_off_t size = gsf_input_size(wb);
      if (size > 0 && size <= ExcelLimits().maxPartBytes) {
        data_.resize(qsizetype(size));
        if (gsf_input_read(wb, size_t(size), reinterpret_cast<guint8*>(data_.data()))) readGlobals();
      }
      g_object_unref(wb);
    }
    g_object_unref(ole);
  }

  State state() const { return state_; }

  struct Cell {
    int row, col;  // 0-based
    QString text;
  };
  // The cells freexl cannot read of the named worksheet.
  std::vector<Cell> cellsOf(const QString& sheet) const {
    std::vector<Cell> out;
    for (const auto& [name, offset] : sheets_)
      if (name == sheet) readSheet(offset, out);
    return out;
  }

private:
  State state_ = State::Unreadable;
  QByteArray data_;
  bool date1904_ = false;
  std::vector<int> xfFormat_;      // number format of each XF record
  QHash<int, NumKind> formats_;    // custom number formats
  std::vector<std::pair<QString, quint32>> sheets_;  // worksheets and their stream offsets

  struct Record {
    quint16 type = 0;
    const uchar* body = nullptr;
    int size = 0;
  };
  // The record at pos; false past the end or when it runs over the stream.
  bool recordAt(qsizetype pos, Record& r) const {
    if (pos < 0 || pos + 4 > data_.size()) return false;
    const auto* p = reinterpret_cast<const uchar*>(data_.constData()) + pos;
    r.type = quint16(p[0] | p[1] << 8);
    r.size = p[2] | p[3] << 8;
    r.body = p + 4;
    return pos + 4 + r.size <= data_.size();
  }
  static quint16 U16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
  static quint32 U32(const uchar* p) { return quint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24); }

  // A BIFF8 string of `chars` characters at p (flags byte first) inside size bytes.
  static QString Chars(const uchar* p, int size, int chars) {
    if (size < 1) return {};
    const quint8 flags = p[0];
    int at = 1;
    if (flags & 0x08) at += 2;  // rich text: run count
    if (flags & 0x04) at += 4;  // phonetic block size
    if (flags & 0x01) {
      const int n = std::min(chars, std::max(0, (size - at) / 2));
      QString s(n, Qt::Uninitialized);
      for (int i = 0; i < n; ++i) s[i] = QChar(char16_t(U16(p + at + 2 * i)));
      return s;
    }
    const int n = std::min(chars, std::max(0, size - at));
    return QString::fromLatin1(reinterpret_cast<const char*>(p + at), n);
  }

  NumKind kindOfXf(int xf) const {
    if (xf < 0 || xf >= int(xfFormat_.size())) return NumKind::Number;
    const int id = xfFormat_[size_t(xf)];
    return formats_.contains(id) ? formats_.value(id) : BuiltinKind(id);
  }

  void readGlobals() {
    Record r;
    if (!recordAt(0, r) || r.type != 0x0809 || r.size < 4 || U16(r.body) != 0x0600) return;  // BIFF8 only
    state_ = State::Ok;
    for (qsizetype pos = 0; recordAt(pos, r); pos += 4 + r.size) {
      switch (r.type) {
        case 0x002F: state_ = State::Encrypted; return;  // FILEPASS
        case 0x0022: if (r.size >= 2) date1904_ = U16(r.body) == 1; break;  // DATEMODE
        case 0x041E:  // FORMAT
          if (r.size >= 5) formats_.insert(U16(r.body), FormatCodeKind(Chars(r.body + 4, r.size - 4, U16(r.body + 2))));
          break;
        case 0x00E0:  // XF
          if (r.size >= 4) xfFormat_.push_back(U16(r.body + 2));
          break;
        case 0x0085:  // BOUNDSHEET: worksheets only
          if (r.size >= 8 && r.body[5] == 0) sheets_.emplace_back(Chars(r.body + 7, r.size - 7, r.body[6]), U32(r.body));
          break;
        case 0x000A: return;  // EOF of the globals
        default: break;
      }
    }
  }

  static QString ErrorText(quint8 code) {
    switch (code) {
      case 0x00: return QStringLiteral("#NULL!");
      case 0x07: return QStringLiteral("#DIV/0!");
      case 0x0F: return QStringLiteral("#VALUE!");
      case 0x17: return QStringLiteral("#REF!");
      case 0x1D: return QStringLiteral("#NAME?");
      case 0x24: return QStringLiteral("#NUM!");
      case 0x2A: return QStringLiteral("#N/A");
      default: return QStringLiteral("#N/A");
    }
  }

  void readSheet(quint32 offset, std::vector<Cell>& out) const {
    Record r;
    int depth = 0;
    int pendingRow = -1, pendingCol = -1;  // a formula whose text result follows
    QString pendingText;
    int pendingLeft = 0;  // characters of that text still in CONTINUE records
    for (qsizetype pos = offset; recordAt(pos, r); pos += 4 + r.size) {
      if (r.type == 0x0809) {  // BOF: the sheet, or an embedded chart inside it
        ++depth;
        continue;
      }
      if (r.type == 0x000A) {  // EOF
        if (--depth <= 0) break;
        continue;
      }
      if (depth != 1) continue;
      switch (r.type) {
        case 0x0006: {  // FORMULA with its cached result
          if (r.size < 20) break;
          const int row = U16(r.body), col = U16(r.body + 2), xf = U16(r.body + 4);
          const uchar* v = r.body + 6;
          if (U16(v + 6) != 0xFFFF) {
            double d;
            std::memcpy(&d, v, 8);
            if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
              quint64 bits;
              std::memcpy(&bits, v, 8);
              bits = qFromLittleEndian(bits);
              std::memcpy(&d, &bits, 8);
            }
            out.push_back({row, col, NumberCellText(d, kindOfXf(xf), date1904_)});
          } else if (v[0] == 0) {
            pendingRow = row;
            pendingCol = col;
          } else if (v[0] == 1) {
            out.push_back({row, col, v[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
          } else if (v[0] == 2) {
            out.push_back({row, col, ErrorText(v[2])});
          } else {
            out.push_back({row, col, QString()});
          }
          break;
        }
        case 0x0207:  // STRING: the text result of the formula before it
          if (pendingRow >= 0 && r.size >= 3) {
            const int chars = U16(r.body);
            pendingText = Chars(r.body + 2, r.size - 2, chars);
            pendingLeft = chars - int(pendingText.size());
            if (pendingLeft <= 0) {
              out.push_back({pendingRow, pendingCol, pendingText});
              pendingRow = -1;
            }
          }
          break;
        case 0x003C:  // CONTINUE of a long text result
          if (pendingRow >= 0 && pendingLeft > 0 && r.size >= 1) {
            const QString more = Chars(r.body, r.size, pendingLeft);
            pendingText += more;
            pendingLeft -= int(more.size());
            if (pendingLeft <= 0 || more.isEmpty()) {
              out.push_back({pendingRow, pendingCol, pendingText});
              pendingRow = -1;
            }
          }
          break;
        case 0x0205:  // BOOLERR
          if (r.size >= 8)
            out.push_back({U16(r.body), U16(r.body + 2),
                           r.body[7] ? ErrorText(r.body[6]) : (r.body[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))});
          break;
        default:
          break;
      }
    }
  }
};

class XlsBook {
public:
  explicit XlsBook(const QString& path) : path_(path), biff_(path) {
    if (biff_.state() == BiffStream::State::Encrypted) ThrowPassword(path);
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_.h);
    if (rc == FREEXL_FILE_NOT_FOUND) ThrowCannotOpen(path);
    if (rc != FREEXL_OK || !handle_.h) {
      // A sound workbook that freexl does not take (an embedded chart, for one) is not damaged.
      if (biff_.state() == BiffStream::State::Ok) ThrowUnsupported(path);
      ThrowDamaged(path);
    }
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
      ThrowPassword(path);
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

  void readRows(const Sheet& sheet, const ExcelColumnsFn& onColumns, const ExcelRowFn& onRow) {
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(sheet.index)) != FREEXL_OK)
      ThrowDamaged(path_);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) ThrowDamaged(path_);
    if (rows > unsigned(kMaxRow) || qint64(rows) * cols > ExcelLimits().maxCells * 4) ThrowDamaged(path_);
    CellGrid grid(sheet.name);
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) ThrowDamaged(path_);
        if (v.type == FREEXL_CELL_NULL) continue;
        grid.set(int(r) + 1, int(c) + 1, cellText(v));
      }
    // Formula results, booleans and errors as an office suite shows them, over what freexl
    // made of them (nothing, or 1 and 0).
    for (BiffStream::Cell& c : biff_.cellsOf(sheet.name)) grid.set(c.row + 1, c.col + 1, std::move(c.text));
    LayoutEach(grid, sheet.name, onColumns, onRow);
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
  BiffStream biff_;
  Handle handle_;
  std::vector<Sheet> sheets_;
};


}  // namespace

QStringList XlsSheetNames(const QString& path) { return SheetNamesOf<XlsBook>(path); }

void ReadXlsRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                 const ExcelRowFn& onRow) {
  ReadRowsOf<XlsBook>(path, sheetName, onColumns, onRow);
}

}  // namespace excelsheet
