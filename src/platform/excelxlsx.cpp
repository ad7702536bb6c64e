// The .xlsx reader: the zip package, its workbook, styles and shared strings, and a sheet's XML
// read twice (its extent, then its rows) without holding the sheet.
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

// Reading the element's attribute list once and looking in it (instead of asking the reader
// for its list on every attribute) matters for sheets of millions of cells.
QStringView AttrOf(const QXmlStreamAttributes& attrs, QStringView name) {
  for (const QXmlStreamAttribute& a : attrs)
    if (a.name() == name && a.namespaceUri().isEmpty()) return a.value();
  return {};
}

QString Attr(const QXmlStreamReader& x, QStringView name) {
  const QXmlStreamAttributes attrs = x.attributes();
  return AttrOf(attrs, name).toString();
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

// A number as writers usually store it ("12", "-3.25") that already reads as ExcelNumberText
// would write it: no exponent, no leading or trailing zeros, at most 15 digits (a double keeps
// 15 significant digits exactly). Most number cells take this way and skip the conversion.
bool IsShortPlainDecimal(QStringView v) {
  qsizetype i = v.startsWith(u'-') ? 1 : 0;
  const qsizetype start = i;
  int digits = 0;
  qsizetype dot = -1;
  for (; i < v.size(); ++i) {
    const char16_t c = v[i].unicode();
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.' && dot < 0) {
      dot = i;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15) return false;
  const qsizetype intDigits = (dot < 0 ? v.size() : dot) - start;
  if (intDigits == 0) return false;                                   // ".5"
  if (intDigits > 1 && v[start] == u'0') return false;                // "0012"
  if (dot >= 0 && (dot == v.size() - 1 || v.back() == u'0')) return false;  // "1." "1.50"
  if (start == 1 && digits == 1 && v[1] == u'0') return false;        // "-0"
  return true;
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

// ------------------------------------------------------------------ zip package

// The parts of an .xlsx package through minizip. Names are compared ignoring letter case,
// "\\" taken as "/" and a leading "/" ignored.
class ZipPackage {
public:
  explicit ZipPackage(const QString& path) : path_(path) {
    zip_ = unzOpen64(QFile::encodeName(path).constData());
    if (!zip_) ThrowDamaged(path_);
    int rc = unzGoToFirstFile(zip_);
    while (rc == UNZ_OK) {
      unz_file_info64 info;
      char name[1024];
      if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        ThrowDamaged(path_);
      unz64_file_pos pos;
      if (unzGetFilePos64(zip_, &pos) != UNZ_OK) ThrowDamaged(path_);
      const QString n = (info.flag & 0x800) ? QString::fromUtf8(name) : QString::fromLatin1(name);
      index_.insert(Key(n), pos);
      rc = unzGoToNextFile(zip_);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE || index_.isEmpty()) ThrowDamaged(path_);
  }
  ~ZipPackage() { unzClose(zip_); }
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool contains(const QString& name) const { return index_.contains(Key(name)); }

  // Reading one part at a time, unpacked as it is read: a sheet's XML is parsed as it comes
  // off the package and never held whole.
  class PartDevice : public QIODevice {
  public:
    enum class Failure { None, Damaged, TooBig };
    // A small part may claim to unpack to gigabytes, so the bound holds whatever its header says.
    PartDevice(ZipPackage& zip, const QString& name, qint64 maxBytes) : zip_(zip.zip_), max_(maxBytes) {
      qint64 declared = 0;
      if (!zip.open(name, declared)) {
        failure_ = Failure::Damaged;
        return;
      }
      partOpen_ = true;
      QIODevice::open(QIODevice::ReadOnly);
    }
    ~PartDevice() override {
      if (partOpen_) unzCloseCurrentFile(zip_);
    }
    bool isSequential() const override { return true; }
    // Damaged: missing, encrypted, bad data or a wrong checksum. Reads what the parser left
    // unread, so that the checksum of the whole part is checked.
    Failure finish() {
      if (failure_ == Failure::None && partOpen_) {
        char buf[1 << 14];
        while (readData(buf, sizeof buf) > 0) {
        }
      }
      return failure_;
    }
    Failure failure() const { return failure_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
      if (failure_ != Failure::None) return -1;
      if (!partOpen_ || maxSize <= 0) return 0;  // a read of nothing is no end of the part
      const int n = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
      if (n < 0) {
        failure_ = Failure::Damaged;
        return -1;
      }
      if (n == 0) {
        partOpen_ = false;
        if (unzCloseCurrentFile(zip_) != UNZ_OK) failure_ = Failure::Damaged;
        return failure_ == Failure::None ? 0 : -1;
      }
      total_ += n;
      if (total_ > max_) {
        failure_ = Failure::TooBig;
        return -1;
      }
      return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    unzFile zip_;
    qint64 max_;
    qint64 total_ = 0;
    bool partOpen_ = false;
    Failure failure_ = Failure::None;
  };

private:
  // Opens the part for reading; false when it is missing, encrypted or cannot be unpacked.
  bool open(const QString& name, qint64& declaredSize) {
    auto it = index_.constFind(Key(name));
    if (it == index_.constEnd()) return false;
    unz64_file_pos pos = *it;
    unz_file_info64 info;
    if (unzGoToFilePos64(zip_, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || (info.flag & 1))
      return false;
    declaredSize = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(1) << 40));
    return unzOpenCurrentFile(zip_) == UNZ_OK;
  }
  static QString Key(QString name) {
    name.replace(u'\\', u'/');
    while (name.startsWith(u'/')) name.remove(0, 1);
    return name.toLower();
  }
  QString path_;
  unzFile zip_ = nullptr;
  QHash<QString, unz64_file_pos> index_;
};

// ------------------------------------------------------------------ worksheet XML, fast

// A reader for the XML of worksheets as writers put them (UTF-8, no document type), several
// times faster than QXmlStreamReader on the millions of small elements of a large sheet. What it
// does not take, or finds malformed, makes it throw Fallback: the sheet is then read with
// QXmlStreamReader, which also words any error.
class FastXml {
public:
  struct Fallback {};
  enum class Tok { Start, End, Text, Eof };

  explicit FastXml(QIODevice& in) : in_(in) { buf_.reserve(kChunk * 2); }

  Tok next() {
    if (selfClosed_) {
      selfClosed_ = false;
      local_ = localOf(stack_[size_t(depth_ - 1)]);
      popName();
      return Tok::End;
    }
    for (;;) {
      if (pos_ == end() && !fill()) {
        if (depth_ != 0 || !sawRoot_) throw Fallback{};
        return Tok::Eof;
      }
      if (buf_[pos_] != '<') {
        const qsizetype lt = find(0, "<");
        const qsizetype n = lt < 0 ? end() - pos_ : lt;
        text_ = QByteArrayView(buf_.constData() + pos_, n);
        cdata_ = false;
        pos_ += n;
        if (depth_ == 0) {
          if (!IsBlank(text_)) throw Fallback{};
          continue;
        }
        return Tok::Text;
      }
      if (!need(2)) throw Fallback{};
      const char c = buf_[pos_ + 1];
      if (c == '?') {  // a processing instruction or the XML declaration
        const qsizetype close = find(2, "?>");
        if (close < 0) throw Fallback{};
        checkDeclaration(QByteArrayView(buf_.constData() + pos_ + 2, close - 2));
        pos_ += close + 2;
        continue;
      }
      if (c == '!') {
        if (!need(4)) throw Fallback{};
        if (std::memcmp(buf_.constData() + pos_, "<!--", 4) == 0) {
          const qsizetype close = find(4, "-->");
          if (close < 0) throw Fallback{};
          pos_ += close + 3;
          continue;
        }
        if (depth_ > 0 && need(9) && std::memcmp(buf_.constData() + pos_, "<![CDATA[", 9) == 0) {
          const qsizetype close = find(9, "]]>");
          if (close < 0) throw Fallback{};
          text_ = QByteArrayView(buf_.constData() + pos_ + 9, close - 9);
          cdata_ = true;
          pos_ += close + 3;
          return Tok::Text;
        }
        throw Fallback{};  // a document type, or CDATA outside the root
      }
      const qsizetype close = tagEnd();
      const QByteArrayView tag(buf_.constData() + pos_ + 1, close - 1);
      pos_ += close + 1;
      if (c == '/') {
        const QByteArrayView name = Trimmed(tag.sliced(1));
        if (depth_ == 0 || name != QByteArrayView(stack_[size_t(depth_ - 1)])) throw Fallback{};
        local_ = localOf(stack_[size_t(depth_ - 1)]);
        popName();
        return Tok::End;
      }
      if (depth_ == 0 && sawRoot_) throw Fallback{};
      sawRoot_ = true;
      startTag(tag);
      return Tok::Start;
    }
  }

  // The element's name without its prefix (of a Start or End).
  QByteArrayView name() const { return local_; }
  // An unprefixed attribute's value as written (of a Start); a value with a reference in it
  // is not taken.
  QByteArrayView attr(QByteArrayView name) const {
    for (const auto& [n, v] : attrs_)
      if (n == name) {
        if (v.contains('&')) throw Fallback{};
        return v;
      }
    return {};
  }
  // Appends the text (of a Text) with its references resolved and line ends as XML reads them.
  void appendText(QString& out) const {
    if (cdata_ || (!text_.contains('&') && !text_.contains('\r'))) {
      if (cdata_ && text_.contains('\r')) {
        appendDecoded(out);
        return;
      }
      out += QString::fromUtf8(text_);
      return;
    }
    appendDecoded(out);
  }
  bool textEmpty() const { return text_.isEmpty(); }
  // The text as a whole number of up to nine digits, blanks around it allowed.
  bool textDigits(int* value) const {
    if (cdata_) return false;
    const QByteArrayView t = Trimmed(text_);
    if (t.isEmpty() || t.size() > 9) return false;
    int v = 0;
    for (char c : t) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
  }
  // An element name as the parser keeps it, checked against the ones the caller asks about.
  static bool Is(QByteArrayView name, const char* what) { return name == QByteArrayView(what); }

private:
  static constexpr qsizetype kChunk = qsizetype(1) << 20;
  static constexpr int kMaxDepth = 256;

  qsizetype end() const { return buf_.size(); }

  // Reads more of the part, keeping what is not yet taken; false at its end.
  bool fill() {
    if (eof_) return false;
    if (pos_ > 0) {
      buf_.remove(0, pos_);
      pos_ = 0;
    }
    const qsizetype have = buf_.size();
    buf_.resize(have + kChunk);
    const qint64 n = in_.read(buf_.data() + have, kChunk);
    buf_.resize(have + std::max<qint64>(n, 0));
    if (n <= 0) eof_ = true;
    return n > 0;
  }
  bool need(qsizetype n) {
    while (end() - pos_ < n)
      if (!fill()) return false;
    return true;
  }
  // Offset from pos_ of the first `what` at or after offset `from`, reading on as needed.
  qsizetype find(qsizetype from, const char* what) {
    const qsizetype len = qsizetype(std::strlen(what));
    for (;;) {
      const QByteArrayView rest(buf_.constData() + pos_ + from, end() - pos_ - from);
      const qsizetype at = rest.indexOf(QByteArrayView(what, len));
      if (at >= 0) return from + at;
      from = std::max(from, end() - pos_ - len + 1);
      if (!fill()) return -1;
    }
  }
  // Offset from pos_ of the '>' that ends the tag at pos_ (quotes respected).
  qsizetype tagEnd() {
    qsizetype i = 1;
    char quote = 0;
    for (;;) {
      if (pos_ + i >= end() && !fill()) throw Fallback{};
      const char c = buf_[pos_ + i];
      if (quote) {
        if (c == quote) quote = 0;
        else if (c == '<') throw Fallback{};
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      } else if (c == '<') {
        throw Fallback{};
      }
      ++i;
    }
  }
  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool IsBlank(QByteArrayView v) {
    for (char c : v)
      if (!Blank(c)) return false;
    return true;
  }
  static QByteArrayView Trimmed(QByteArrayView v) {
    while (!v.isEmpty() && IsBlank(v.first(1))) v = v.sliced(1);
    while (!v.isEmpty() && IsBlank(v.last(1))) v = v.chopped(1);
    return v;
  }
  static bool NameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (uchar(c) & 0x80);
  }
  static QByteArrayView localOf(const std::string& qname) {
    const QByteArrayView v(qname);
    const qsizetype colon = v.indexOf(':');
    return colon < 0 ? v : v.sliced(colon + 1);
  }
  void popName() { --depth_; }

  void checkDeclaration(QByteArrayView pi) {
    if (!pi.startsWith("xml") || (pi.size() > 3 && !Blank(pi[3]))) return;
    if (sawRoot_ || sawDeclaration_) throw Fallback{};
    sawDeclaration_ = true;
    const qsizetype at = pi.indexOf("encoding");
    if (at < 0) return;
    QByteArray enc = pi.sliced(at + 8).toByteArray().toLower();
    enc.replace(' ', "").replace('\'', '"');
    if (!enc.startsWith("=\"utf-8\"")) throw Fallback{};
  }

  void startTag(QByteArrayView tag) {
    bool selfClosing = tag.endsWith('/');
    if (selfClosing) tag = tag.chopped(1);
    qsizetype i = 0;
    while (i < tag.size() && !Blank(tag[i])) ++i;
    const QByteArrayView qname = tag.first(i);
    if (qname.isEmpty() || !NameStart(qname[0]) || qname.contains('/') || qname.contains('=')) throw Fallback{};
    if (depth_ >= kMaxDepth) throw Fallback{};
    if (size_t(depth_) == stack_.size()) stack_.emplace_back();
    stack_[size_t(depth_)].assign(qname.data(), size_t(qname.size()));
    ++depth_;
    local_ = localOf(stack_[size_t(depth_ - 1)]);
    attrs_.clear();
    for (;;) {
      while (i < tag.size() && Blank(tag[i])) ++i;
      if (i >= tag.size()) break;
      const qsizetype nameAt = i;
      while (i < tag.size() && tag[i] != '=' && !Blank(tag[i])) ++i;
      const QByteArrayView an = tag.sliced(nameAt, i - nameAt);
      while (i < tag.size() && Blank(tag[i])) ++i;
      if (an.isEmpty() || !NameStart(an[0]) || i >= tag.size() || tag[i] != '=') throw Fallback{};
      ++i;
      while (i < tag.size() && Blank(tag[i])) ++i;
      if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) throw Fallback{};
      const char q = tag[i++];
      const qsizetype valueAt = i;
      while (i < tag.size() && tag[i] != q) ++i;
      if (i >= tag.size()) throw Fallback{};
      attrs_.emplace_back(an, tag.sliced(valueAt, i - valueAt));
      ++i;
      if (i < tag.size() && !Blank(tag[i])) throw Fallback{};
    }
    selfClosed_ = selfClosing;
  }

  void appendDecoded(QString& out) const {
    QByteArray plain;
    plain.reserve(text_.size());
    for (qsizetype i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\r') {
        plain += '\n';
        if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
      } else if (c == '&' && !cdata_) {
        const qsizetype semi = text_.indexOf(';', i);
        if (semi < 0) throw Fallback{};
        const QByteArrayView ref = text_.sliced(i + 1, semi - i - 1);
        if (ref == "lt") plain += '<';
        else if (ref == "gt") plain += '>';
        else if (ref == "amp") plain += '&';
        else if (ref == "quot") plain += '"';
        else if (ref == "apos") plain += '\'';
        else if (ref.startsWith('#')) {
          bool ok = false;
          const uint code = ref.startsWith("#x") ? ref.sliced(2).toByteArray().toUInt(&ok, 16)
                                                 : ref.sliced(1).toByteArray().toUInt(&ok, 10);
          if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) throw Fallback{};
          const char32_t cp = char32_t(code);
          plain += QString::fromUcs4(&cp, 1).toUtf8();
        } else {
          throw Fallback{};
        }
        i = semi;
      } else {
        plain += c;
      }
    }
    out += QString::fromUtf8(plain);
  }

  QIODevice& in_;
  QByteArray buf_;
  qsizetype pos_ = 0;
  bool eof_ = false;
  bool sawRoot_ = false, sawDeclaration_ = false;
  bool selfClosed_ = false;
  bool cdata_ = false;
  int depth_ = 0;
  std::vector<std::string> stack_;
  QByteArrayView local_, text_;
  std::vector<std::pair<QByteArrayView, QByteArrayView>> attrs_;
};

struct Relationship {
  QString id, type, target;
};

struct XlsxSheetRef {
  QString name;
  QString part;
};

class XlsxPackage {
public:
  explicit XlsxPackage(const QString& path) : path_(path), zip_(path) { readWorkbook(); }

  const std::vector<XlsxSheetRef>& sheets() const { return sheets_; }

  // The sheet in two readings of its XML: the first checks all of it and finds its extent,
  // the second hands the rows out. Neither keeps more than a row.
  void readRows(const XlsxSheetRef& sheet, const ExcelColumnsFn& onColumns, const ExcelRowFn& onRow) {
    loadSharedStrings(sheet.name);
    loadStyles(sheet.name);
    SheetExtent extent(sheet.name);
    bool fast = true;
    try {
      try {
        fastScan(sheet, extent);
      } catch (const FastXml::Fallback&) {
        fast = false;
        extent = SheetExtent(sheet.name);
        scan(sheet, extent);
      }
    } catch (const SheetExtent::Scattered&) {
      CellGrid grid(sheet.name);
      scan(sheet, grid);
      LayoutEach(grid, sheet.name, onColumns, onRow);
      return;
    }
    extent.finish();
    if (extent.maxRow == 0) {
      onColumns({});
      return;
    }
    RowEmitter rows(extent, onColumns, onRow);
    try {
      if (fast) {
        try {
          fastScan(sheet, rows);
        } catch (const FastXml::Fallback&) {
          ThrowDamaged(path_);  // the part changed between the two readings
        }
      } else {
        scan(sheet, rows);
      }
      rows.finish();
    } catch (const RowEmitter::Stop&) {
    }
  }

private:
  // Every cell of the sheet, in the order the XML holds them, to sink.set(row, col, text).
  template <class Sink>
  void scan(const XlsxSheetRef& sheet, Sink& sink) {
    parse(sheet.part, sheet.name, [&](QXmlStreamReader& x) {
      int row = 0, col = 0;
      bool inData = false;  // cells live in <sheetData> only
      while (!x.atEnd()) {
        const QXmlStreamReader::TokenType tt = x.readNext();
        if (tt != QXmlStreamReader::StartElement) {
          if (tt == QXmlStreamReader::EndElement && x.name() == u"sheetData") inData = false;
          continue;
        }
        const QStringView name = x.name();
        if (!inData) {
          inData = name == u"sheetData";
          continue;
        }
        if (name == u"c") {
          readCell(x, row, col, sink);
        } else if (name == u"row") {
          const QXmlStreamAttributes attrs = x.attributes();
          const QStringView r = AttrOf(attrs, u"r");
          if (r.isEmpty()) {
            ++row;
          } else {
            bool ok = false;
            row = r.toInt(&ok);
            if (!ok || row < 1 || row > kMaxRow) ThrowDamaged(path_);
          }
          col = 0;
        }
      }
    });
  }

  // The cell's text to a sink that keeps it, or only whether it has one to a sink that asks
  // no more (the first reading).
  template <class Sink>
  static constexpr bool kMarksOnly = requires(Sink& s) { s.mark(1, 1, true); };

  // Every cell of the sheet through FastXml; FastXml::Fallback when its XML is not for it.
  template <class Sink>
  void fastScan(const XlsxSheetRef& sheet, Sink& sink) {
    ZipPackage::PartDevice data(zip_, sheet.part, ExcelLimits().maxPartBytes);
    if (data.failure() != ZipPackage::PartDevice::Failure::None) ThrowDamaged(path_);
    auto packageFailure = [&](ZipPackage::PartDevice::Failure f) {
      if (f == ZipPackage::PartDevice::Failure::TooBig) ThrowTooMuch(sheet.name);
      if (f == ZipPackage::PartDevice::Failure::Damaged) ThrowDamaged(path_);
    };
    try {
      FastXml x(data);
      int row = 0, col = 0;
      bool inData = false;  // cells live in <sheetData> only
      for (;;) {
        const FastXml::Tok tt = x.next();
        if (tt == FastXml::Tok::Eof) break;
        if (tt != FastXml::Tok::Start) {
          if (tt == FastXml::Tok::End && x.name() == "sheetData") inData = false;
          continue;
        }
        const QByteArrayView name = x.name();
        if (!inData) {
          inData = name == "sheetData";
          continue;
        }
        if (name == "c") {
          fastCell(x, row, col, sink);
        } else if (name == "row") {
          const QByteArrayView r = x.attr("r");
          if (r.isEmpty()) {
            ++row;
          } else {
            row = DigitsValue(r);
            if (row < 1 || row > kMaxRow) throw FastXml::Fallback{};
          }
          col = 0;
        }
      }
    } catch (const FastXml::Fallback&) {
      packageFailure(data.failure());  // a part cut off by its bound or by damage says so
      throw;
    }
    packageFailure(data.finish());
  }

  // Up to nine digits as a number; -1 for anything else.
  static int DigitsValue(QByteArrayView v) {
    if (v.isEmpty() || v.size() > 9) return -1;
    int n = 0;
    for (char c : v) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n;
  }

  // "AB12" → column 28, row 12; false for anything else.
  static bool CellRefValue(QByteArrayView ref, int& row, int& col) {
    qsizetype i = 0;
    int c = 0;
    for (; i < ref.size(); ++i) {
      char ch = ref[i];
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
      if (ch < 'A' || ch > 'Z') break;
      c = c * 26 + (ch - 'A' + 1);
      if (c > kMaxCol) return false;
    }
    if (i == 0) return false;
    const int r = DigitsValue(ref.sliced(i));
    if (r < 1 || r > kMaxRow) return false;
    row = r;
    col = c;
    return true;
  }

  static QStringView TypeName(QByteArrayView t, QString& other) {
    if (t.isEmpty()) return {};
    if (t == "s") return u"s";
    if (t == "n") return u"n";
    if (t == "str") return u"str";
    if (t == "inlineStr") return u"inlineStr";
    if (t == "b") return u"b";
    if (t == "e") return u"e";
    if (t == "d") return u"d";
    other = QString::fromUtf8(t);
    return other;
  }

  template <class Sink>
  void fastCell(FastXml& x, int& row, int& col, Sink& sink) {
    const QByteArrayView ref = x.attr("r");
    if (ref.isEmpty()) {
      if (row == 0) row = 1;
      if (++col > kMaxCol) ThrowDamaged(path_);
    } else if (!CellRefValue(ref, row, col)) {
      throw FastXml::Fallback{};
    }
    QString otherType;
    const QStringView type = TypeName(x.attr("t"), otherType);
    const QByteArrayView styleText = x.attr("s");
    const int style = styleText.isEmpty() ? 0 : DigitsValue(styleText);
    if (style < 0) throw FastXml::Fallback{};
    const bool shared = type == u"s";
    QString value, inlineText;
    bool valueText = false;  // the value has a text (a marking sink does not keep it)
    int sharedIndex = -1;
    for (;;) {
      const FastXml::Tok tt = x.next();
      if (tt == FastXml::Tok::Eof) throw FastXml::Fallback{};
      if (tt == FastXml::Tok::End && x.name() == "c") break;
      if (tt != FastXml::Tok::Start) continue;
      if (x.name() == "v") {
        for (;;) {
          const FastXml::Tok vt = x.next();
          if (vt == FastXml::Tok::Text) {
            if (shared && !valueText && sharedIndex < 0 && x.textDigits(&sharedIndex)) continue;
            if (x.textEmpty()) continue;
            valueText = true;
            if (!kMarksOnly<Sink> || shared) x.appendText(value);
          } else if (vt == FastXml::Tok::End) {
            break;
          } else if (vt == FastXml::Tok::Start) {
            ThrowDamaged(path_);
          } else {
            throw FastXml::Fallback{};
          }
        }
      } else if (x.name() == "is") {
        inlineText = fastStringItem(x, "is");
      }
    }
    if (shared) {
      if (valueText || sharedIndex < 0 || sharedIndex >= int(strings_.size())) ThrowDamaged(path_);
      if constexpr (kMarksOnly<Sink>)
        sink.mark(row, col, !strings_[size_t(sharedIndex)].isEmpty());
      else
        sink.set(row, col, strings_[size_t(sharedIndex)]);
      return;
    }
    if constexpr (kMarksOnly<Sink>) {
      // What cellText makes of a cell is empty exactly when this is.
      sink.mark(row, col, type == u"b" || (type == u"inlineStr" ? !inlineText.isEmpty() : valueText));
    } else {
      sink.set(row, col, cellText(type, style, value, inlineText));
    }
  }

  // Text of a rich or plain string element (<si>, <is>): its <t> parts, without phonetic runs.
  static QString fastStringItem(FastXml& x, const char* endName) {
    QString out;
    int phonetic = 0;
    for (;;) {
      const FastXml::Tok tt = x.next();
      if (tt == FastXml::Tok::Eof) throw FastXml::Fallback{};
      if (tt == FastXml::Tok::Start) {
        if (x.name() == "rPh") {
          ++phonetic;
        } else if (x.name() == "t") {
          QString t;
          for (;;) {
            const FastXml::Tok ct = x.next();
            if (ct == FastXml::Tok::Text) x.appendText(t);
            else if (ct == FastXml::Tok::End) break;
            else throw FastXml::Fallback{};
          }
          if (!phonetic) out += t;
        }
      } else if (tt == FastXml::Tok::End) {
        if (x.name() == "rPh") --phonetic;
        else if (x.name() == endName) break;
      }
    }
    return DecodeEscapes(out);
  }

  template <class Sink>
  void readCell(QXmlStreamReader& x, int& row, int& col, Sink& grid) {
    const QXmlStreamAttributes attrs = x.attributes();
    const QStringView ref = AttrOf(attrs, u"r");
    if (ref.isEmpty()) {
      if (row == 0) row = 1;
      if (++col > kMaxCol) ThrowDamaged(path_);
    } else if (!ParseCellRef(ref, row, col)) {
      ThrowDamaged(path_);
    }
    const QStringView type = AttrOf(attrs, u"t");
    const QStringView styleText = AttrOf(attrs, u"s");
    const int style = styleText.isEmpty() ? 0 : styleText.toInt();
    const bool shared = type == u"s";
    QString value, inlineText;
    int sharedIndex = -1;
    while (!x.atEnd()) {
      const QXmlStreamReader::TokenType tt = x.readNext();
      if (tt == QXmlStreamReader::EndElement && x.name() == u"c") break;
      if (tt != QXmlStreamReader::StartElement) continue;
      if (x.name() == u"v") {
        // The value's text straight from the reader's buffer: a shared-string index needs no
        // copy of its own (most cells of most sheets).
        while (!x.atEnd()) {
          const QXmlStreamReader::TokenType vt = x.readNext();
          if (vt == QXmlStreamReader::Characters) {
            if (shared && value.isEmpty() && sharedIndex < 0) {
              bool ok = false;
              sharedIndex = x.text().trimmed().toInt(&ok);
              if (ok) continue;
              sharedIndex = -1;
            }
            value += x.text();
          } else if (vt == QXmlStreamReader::EndElement) {
            break;
          } else if (vt == QXmlStreamReader::StartElement) {
            ThrowDamaged(path_);
          }
        }
      } else if (x.name() == u"is") {
        inlineText = ReadStringItem(x, u"is");
      }
    }
    if (x.hasError()) return;  // reported by parse()
    if (shared) {
      if (!value.isEmpty() || sharedIndex < 0 || sharedIndex >= int(strings_.size())) ThrowDamaged(path_);
      grid.set(row, col, strings_[size_t(sharedIndex)]);
      return;
    }
    grid.set(row, col, cellText(type, style, value, inlineText));
  }

  QString cellText(QStringView type, int style, const QString& value, const QString& inlineText) {
    if (type == u"inlineStr") return inlineText;
    if (type == u"str") return DecodeEscapes(value);
    if (type == u"b") {
      const QString v = value.trimmed();
      return (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0) ? QStringLiteral("TRUE")
                                                                           : QStringLiteral("FALSE");
    }
    if (type == u"e") return value;
    if (type == u"d") return IsoDateText(value);
    // a number
    if (value.isEmpty()) return {};
    const NumKind kind = kindOf(style);
    if (kind == NumKind::Number && IsShortPlainDecimal(value)) return value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
      const double t = value.trimmed().toDouble(&ok);
      if (!ok) return value;
      return NumberCellText(t, kind, date1904_);
    }
    return NumberCellText(d, kind, date1904_);
  }

  NumKind kindOf(int style) const {
    return style >= 0 && style < int(styleKinds_.size()) ? styleKinds_[size_t(style)] : NumKind::Number;
  }

  bool has(const QString& part) const { return zip_.contains(part); }

  // Runs fn over the part's XML; a missing or broken zip entry or broken XML is a damaged
  // workbook, a part that unpacks beyond the bound too much data for `sheet`.
  template <class Fn>
  void parse(const QString& part, const QString& sheet, Fn&& fn) {
    ZipPackage::PartDevice data(zip_, part, ExcelLimits().maxPartBytes);
    if (data.failure() != ZipPackage::PartDevice::Failure::None) ThrowDamaged(path_);
    QXmlStreamReader x(&data);
    fn(x);
    // What the package says of the part comes first: an XML error there is the result of
    // unpacking being cut off.
    switch (data.finish()) {
      case ZipPackage::PartDevice::Failure::TooBig: ThrowTooMuch(sheet);
      case ZipPackage::PartDevice::Failure::Damaged: ThrowDamaged(path_);
      case ZipPackage::PartDevice::Failure::None: break;
    }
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
    parse(relsPart, QString(), [&](QXmlStreamReader& x) {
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
    parse(workbook, QString(), [&](QXmlStreamReader& x) {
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

  void loadSharedStrings(const QString& sheet) {
    if (stringsLoaded_) return;
    stringsLoaded_ = true;
    if (sharedStringsPart_.isEmpty() || !has(sharedStringsPart_)) return;
    parse(sharedStringsPart_, sheet, [&](QXmlStreamReader& x) {
      while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"si") continue;
        // A sheet cannot use more strings than it may hold cells.
        if (qint64(strings_.size()) >= ExcelLimits().maxCells) ThrowTooMuch(sheet);
        strings_.push_back(ReadStringItem(x, u"si"));
      }
    });
  }

  void loadStyles(const QString& sheet) {
    if (stylesLoaded_) return;
    stylesLoaded_ = true;
    if (stylesPart_.isEmpty() || !has(stylesPart_)) return;
    QHash<int, NumKind> custom;
    std::vector<int> xfFormats;
    parse(stylesPart_, sheet, [&](QXmlStreamReader& x) {
      bool inCellXfs = false;
      while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
          if (x.name() == u"numFmt")
            custom.insert(Attr(x, u"numFmtId").toInt(), FormatCodeKind(Attr(x, u"formatCode")));
          else if (x.name() == u"cellXfs")
            inCellXfs = true;
          else if (inCellXfs && x.name() == u"xf")
            xfFormats.push_back(Attr(x, u"numFmtId").toInt());
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
          inCellXfs = false;
        }
      }
    });
    styleKinds_.reserve(xfFormats.size());
    for (int id : xfFormats) styleKinds_.push_back(custom.contains(id) ? custom.value(id) : BuiltinKind(id));
  }

  QString path_;
  ZipPackage zip_;
  std::vector<XlsxSheetRef> sheets_;
  QString sharedStringsPart_, stylesPart_;
  bool date1904_ = false;
  bool stringsLoaded_ = false, stylesLoaded_ = false;
  std::vector<QString> strings_;
  std::vector<NumKind> styleKinds_;  // per cell style: what its number format shows
};


}  // namespace

QStringList XlsxSheetNames(const QString& path) { return SheetNamesOf<XlsxPackage>(path); }

void ReadXlsxRows(const QString& path, const QString& sheetName, const ExcelColumnsFn& onColumns,
                  const ExcelRowFn& onRow) {
  ReadRowsOf<XlsxPackage>(path, sheetName, onColumns, onRow);
}

}  // namespace excelsheet
