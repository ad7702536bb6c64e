/*
 * Builds Excel workbooks and zip archives byte by byte for tests, and reads zip entries back. A
 * legacy workbook passes through two layers: WorkbookStream turns the sheets into one run of BIFF8
 * records, and CompoundFile wraps that run in sectors with an allocation table and a directory.
 * Both layers, and the stored zip, are made of the little-endian Put helpers, so field order and
 * width are the format itself. Offsets are known only once earlier bytes are laid down, so each is
 * patched in or noted as the output grows. The deflated writer and the entry reader go through
 * minizip instead.
 */
#include "platform/excelfixture.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

namespace {

// The bytes are put in little-endian order whatever the host's order is. The append names its
// length because a zero byte would otherwise end the text: 0x0005 is stored as 05 00.
void Put16(QByteArray& b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
void Put32(QByteArray& b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
// The bit pattern is copied rather than converted, so the stored number is exactly the double that
// was given.
void PutDouble(QByteArray& b, double v) {
  quint64 bits;
  std::memcpy(&bits, &v, 8);
  char c[8];
  qToLittleEndian(bits, c);
  b.append(c, 8);
}
// Writes UTF-16 code units, not characters. This agrees with the length fields, which take
// QString::size(): a character outside the basic plane counts as two in both.
void PutUtf16(QByteArray& b, const QString& s) {
  for (QChar ch : s) Put16(b, ch.unicode());
}

// A record is a type, a 16-bit body length and the body, so the body starts 4 bytes in. Long
// bodies are not split into continuation records, which means a body has to stay within the length
// one record may have.
QByteArray Record(quint16 type, const QByteArray& body) {
  QByteArray r;
  Put16(r, type);
  Put16(r, quint16(body.size()));
  return r + body;
}

// Opens a substream, which runs until the matching Eof(). WorkbookStream also calls this with
// 0x0020 for an embedded chart.
QByteArray Bof(quint16 kind) {  // 0x0005 workbook globals, 0x0010 worksheet
  QByteArray b;
  Put16(b, 0x0600);  // BIFF8
  Put16(b, kind);
  Put16(b, 0x0DBB);
  Put16(b, 0x07CC);
  Put32(b, 0);
  Put32(b, 0x06);
  return Record(0x0809, b);
}

QByteArray Eof() { return Record(0x000A, {}); }

// The BIFF8 records of the workbook.
QByteArray CellHead(const XlsFixtureCell& c) {
  // The 6 bytes that start each cell record here: row, column and the index of an XF record. The
  // value part is appended after them by the caller.
  QByteArray b;
  Put16(b, quint16(c.row));
  Put16(b, quint16(c.col));
  Put16(b, quint16(c.xf));
  return b;
}

// The cached result takes 8 bytes. A number fills them with its double; any other result puts its
// kind in byte 0 (0 text, 1 bool, 2 error, 3 empty text), its value in byte 2 and FF FF at the
// end. An error 0x07 thus becomes 02 00 07 00 00 00 FF FF. Text does not fit, so it follows in a
// STRING record of its own.
QByteArray FormulaRecord(const XlsFixtureCell& c) {
  QByteArray b = CellHead(c);
  QByteArray result(8, '\0');
  const bool text = c.value.typeId() == QMetaType::QString;
  if (c.kind == XlsFixtureCell::Kind::FormulaError) {
    result[0] = 2;
    result[2] = char(c.value.toInt());
  } else if (c.value.typeId() == QMetaType::Bool) {
    result[0] = 1;
    result[2] = char(c.value.toBool() ? 1 : 0);
  } else if (text) {
    result[0] = char(c.value.toString().isEmpty() ? 3 : 0);
  } else {
    result.clear();
    PutDouble(result, c.value.toDouble());
  }
  if (result.size() == 8 && (c.kind == XlsFixtureCell::Kind::FormulaError || c.value.typeId() == QMetaType::Bool || text)) {
    // FF FF in the last two bytes is what tells a reader that the 8 bytes are not a double.
    result[6] = char(0xFF);
    result[7] = char(0xFF);
  }
  b += result;
  Put16(b, 0);  // flags
  Put32(b, 0);
  // The 3 is the byte length of the expression that follows: one token byte and a 16-bit operand.
  // Change them together.
  Put16(b, 3);  // the formula: the integer 1
  b.append(char(0x1E));
  Put16(b, 1);
  QByteArray out = Record(0x0006, b);
  if (text && !c.value.toString().isEmpty()) {
    QByteArray str;
    Put16(str, quint16(c.value.toString().size()));
    str.append(char(1));
    PutUtf16(str, c.value.toString());
    out += Record(0x0207, str);
  }
  return out;
}

QByteArray WorkbookStream(const std::vector<XlsFixtureSheet>& sheets, const XlsFixtureOptions& options) {
  // The shared strings are collected before anything is written, because the table stands in the
  // globals, ahead of the sheets, and label cells refer to it by index. Repeated texts share one
  // entry; formula texts stay out, as they carry their own STRING record.
  QStringList sst;
  for (const auto& s : sheets)
    for (const auto& c : s.cells)
      if (c.kind == XlsFixtureCell::Kind::Plain && c.value.typeId() == QMetaType::QString &&
          !sst.contains(c.value.toString()))
        sst << c.value.toString();

  QByteArray globals = Bof(0x0005);
  // Only the FILEPASS record is added. The records after it are still written in plain form.
  if (options.encrypted) {
    QByteArray fp;
    Put16(fp, 1);  // RC4
    Put16(fp, 1);
    Put16(fp, 1);
    fp.append(QByteArray(48, '\x5A'));
    globals += Record(0x002F, fp);
  }
  QByteArray cp;
  Put16(cp, 1200);  // texts are UTF-16
  globals += Record(0x0042, cp);
  QByteArray dm;
  Put16(dm, 0);  // 1900 date system
  globals += Record(0x0022, dm);
  // A cell's xf is the position of one of these records, so their order matters and 0 and 1 are
  // the only indexes that exist.
  for (quint16 fmt : {quint16(0), quint16(14)}) {  // XF 0 general, XF 1 a date
    QByteArray xf;
    Put16(xf, 0);
    Put16(xf, fmt);
    Put16(xf, 0x0001);
    xf.append(QByteArray(14, '\0'));
    globals += Record(0x00E0, xf);
  }
  std::vector<qsizetype> offsetAt;  // where each BOUNDSHEET's stream offset goes
  for (const auto& s : sheets) {
    QByteArray b;
    Put32(b, 0);
    Put16(b, 0);  // visible worksheet
    b.append(char(s.name.size()));
    b.append(char(1));  // uncompressed UTF-16
    PutUtf16(b, s.name);
    // The offset is the first field of the body, just past the 4-byte record header. It is left
    // zero for now because the sheets come after the globals.
    offsetAt.push_back(globals.size() + 4);
    globals += Record(0x0085, b);
  }
  QByteArray strings;
  Put32(strings, quint32(sst.size()));
  Put32(strings, quint32(sst.size()));
  for (const QString& s : sst) {
    Put16(strings, quint16(s.size()));
    strings.append(char(1));
    PutUtf16(strings, s);
  }
  globals += Record(0x00FC, strings);
  globals += Eof();

  QByteArray stream = globals;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // Has to run before the sheet's BOF is appended: the stream's present size is then exactly
    // where that BOF will stand.
    qToLittleEndian(quint32(stream.size()), stream.data() + offsetAt[i]);
    int rows = 0, cols = 0;
    for (const auto& c : sheets[i].cells) {
      // DIMENSIONS wants one past the last used index: a last cell at row 4, column 2 gives 5 and
      // 3. A sheet without cells gives 0 and 0.
      rows = std::max(rows, c.row + 1);
      cols = std::max(cols, c.col + 1);
    }
    stream += Bof(0x0010);
    QByteArray dim;
    Put32(dim, 0);
    Put32(dim, quint32(rows));
    Put16(dim, 0);
    Put16(dim, quint16(cols));
    Put16(dim, 0);
    stream += Record(0x0200, dim);
    for (const auto& c : sheets[i].cells) {
      QByteArray b = CellHead(c);
      // Formula and error cells finish their record here and continue with the next cell. Plain
      // cells leave the switch and are written below by the type of their value.
      switch (c.kind) {
        case XlsFixtureCell::Kind::Formula:
        case XlsFixtureCell::Kind::FormulaError:
          stream += FormulaRecord(c);
          continue;
        case XlsFixtureCell::Kind::Error:
          b.append(char(c.value.toInt()));
          // The second byte tells the two uses of BOOLERR apart: 1 for an error code, 0 for a
          // boolean.
          b.append(char(1));
          stream += Record(0x0205, b);
          continue;
        case XlsFixtureCell::Kind::Plain:
          break;
      }
      if (c.value.typeId() == QMetaType::QString) {
        Put32(b, quint32(sst.indexOf(c.value.toString())));
        stream += Record(0x00FD, b);
      } else if (c.value.typeId() == QMetaType::Bool) {
        b.append(char(c.value.toBool() ? 1 : 0));
        b.append(char(0));
        stream += Record(0x0205, b);
      } else {
        PutDouble(b, c.value.toDouble());
        stream += Record(0x0203, b);
      }
    }
    // The chart is a complete BOF to EOF pair nested before the sheet's own EOF, so a reader has
    // to match the pairs to find the sheet's end.
    if (sheets[i].embeddedChart) {
      stream += Bof(0x0020);
      QByteArray units;
      Put16(units, 0);
      stream += Record(0x1001, units);
      stream += Eof();
    }
    stream += Eof();
  }
  return stream;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Makes one directory entry of 128 bytes, four to a sector. The name field is fixed at 64 bytes
// including its terminator, so a name can have at most 31 units; the stored length counts the
// terminator too, which makes "Workbook" 18. Type 0 is an unused entry.
QByteArray DirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
  QByteArray e;
  PutUtf16(e, name);
  e.append(QByteArray(64 - e.size(), '\0'));
  Put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
  e.append(char(type));
  e.append(char(type ? 1 : 0));  // black
  Put32(e, kNoStream);
  Put32(e, kNoStream);
  Put32(e, child);
  e.append(QByteArray(16 + 4 + 16, '\0'));  // class id, state, times
  Put32(e, start);
  Put32(e, size);
  Put32(e, 0);
  return e;
}

// A compound file (512-byte sectors): sector 0 the allocation table, sector 1 the
// directory, then the stream. Streams under 4096 bytes would belong in the mini stream,
// so the stream is padded past that size with zero bytes after its last record.
QByteArray CompoundFile(QByteArray stream) {
  if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
  // Rounds up to whole sectors: 5000 bytes take 10.
  const quint32 sectors = quint32((stream.size() + 511) / 512);
  QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header.append(QByteArray(16, '\0'));
  Put16(header, 0x003E);
  Put16(header, 0x0003);
  // Byte-order mark, then the sector sizes as powers of two: 2^9 = 512 and 2^6 = 64 for the mini
  // stream.
  Put16(header, 0xFFFE);
  Put16(header, 9);
  Put16(header, 6);
  header.append(QByteArray(6, '\0'));
  Put32(header, 0);            // directory sectors (version 3)
  Put32(header, 1);            // allocation table sectors
  Put32(header, 1);            // first directory sector
  Put32(header, 0);
  Put32(header, 4096);         // mini stream cut-off
  Put32(header, kEndOfChain);  // no mini allocation table
  Put32(header, 0);
  Put32(header, kEndOfChain);  // no extra allocation-table index
  Put32(header, 0);
  Put32(header, 0);            // the allocation table is sector 0
  // Fills the other 108 of the 109 table slots, which brings the header to exactly 512 bytes.
  // Sector 0 starts right after it.
  for (int i = 1; i < 109; ++i) Put32(header, kFreeSect);

  QByteArray fat;
  Put32(fat, kFatSect);
  Put32(fat, kEndOfChain);
  // Stream sector i is file sector 2 + i and points to the next one; the last ends the chain. With
  // 3 sectors the entries are 3, 4, end. The single table sector has 128 entries, two already
  // used, so the stream may take at most 126 sectors.
  for (quint32 i = 0; i < sectors; ++i) Put32(fat, i + 1 < sectors ? 2 + i + 1 : kEndOfChain);
  while (fat.size() < 512) Put32(fat, kFreeSect);

  // The root's child 1 is the index of the Workbook entry, whose stream starts at sector 2. The
  // size recorded is the one before the final padding to a whole sector.
  QByteArray dir = DirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0) +
                   DirEntry(QStringLiteral("Workbook"), 2, kNoStream, 2, quint32(stream.size()));
  while (dir.size() < 512) dir += DirEntry(QString(), 0, kNoStream, 0, 0);

  stream.append(QByteArray(int(sectors * 512) - stream.size(), '\0'));
  return header + fat + dir + stream;
}

}  // namespace

QByteArray MakeXlsWorkbook(const std::vector<XlsFixtureSheet>& sheets, const XlsFixtureOptions& options) {
  return CompoundFile(WorkbookStream(sheets, options));
}

// Returns false when the file cannot be opened or takes fewer bytes than were built. An existing
// file is replaced.
bool WriteXlsWorkbook(const QString& path, const std::vector<XlsFixtureSheet>& sheets,
                      const XlsFixtureOptions& options) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray data = MakeXlsWorkbook(sheets, options);
  return f.write(data) == data.size();
}

// Each part is written as a local header, its name and its data, while a matching directory entry
// collects in dir, which goes after the last part. Sizes and offsets are 32-bit and the part count
// 16-bit. No parts gives a valid empty archive of 22 bytes.
QByteArray MakeStoredZip(const ZipParts& parts) {
  QByteArray out, dir;
  for (const auto& [name, data] : parts) {
    const QByteArray n = name.toUtf8();
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    // Taken before the local header is appended, since the directory entry must point at that
    // header. After a first part named "a" with 3 bytes the next one starts at 30 + 1 + 3 = 34.
    const quint32 at = quint32(out.size());
    // The run of fields that the local header and the directory entry have in common, in the same
    // order, so the two cannot disagree.
    auto common = [&](QByteArray& b) {
      Put16(b, 20);      // version needed
      Put16(b, 0x0800);  // UTF-8 names
      Put16(b, 0);       // stored
      Put16(b, 0);
      Put16(b, 0x21);    // 1980-01-01
      Put32(b, crc);
      Put32(b, quint32(data.size()));
      Put32(b, quint32(data.size()));
      Put16(b, quint16(n.size()));
      Put16(b, 0);
    };
    Put32(out, 0x04034b50);
    common(out);
    out += n + data;
    Put32(dir, 0x02014b50);
    Put16(dir, 20);
    common(dir);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, 0);
    Put32(dir, at);
    dir += n;
  }
  const quint32 dirAt = quint32(out.size());
  out += dir;
  Put32(out, 0x06054b50);
  Put32(out, 0);
  Put16(out, quint16(parts.size()));
  Put16(out, quint16(parts.size()));
  Put32(out, quint32(dir.size()));
  Put32(out, dirAt);
  Put16(out, 0);
  return out;
}

bool WriteStoredZip(const QString& path, const ZipParts& parts) {
  QFile f(path);
  const QByteArray data = MakeStoredZip(parts);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Once a step fails, ok keeps the later minizip calls from running, but the loop still ends
// normally so that the archive gets closed.
bool WriteDeflatedZip(const QString& path, const ZipParts& parts) {
  zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (!z) return false;
  bool ok = true;
  for (const auto& [name, data] : parts) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, data.size() > 0xFFFFFFF ? 1 : 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(z, data.constData(), unsigned(data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(z) == ZIP_OK;
  }
  // zipClose stands first so that it runs, and releases the handle, even when ok is already false.
  return zipClose(z, nullptr) == ZIP_OK && ok;
}

// The name is matched with case. An entry that exists but is empty gives the same result as a
// missing one.
QByteArray ReadZipEntry(const QString& path, const QString& name) {
  unzFile z = unzOpen64(QFile::encodeName(path).constData());
  if (!z) return {};
  QByteArray out;
  if (unzLocateFile(z, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char buf[65536];
    for (int n; (n = unzReadCurrentFile(z, buf, sizeof buf)) > 0;) out.append(buf, n);
    // minizip reports a checksum mismatch only when the entry is closed, so the bytes read so far
    // are dropped then.
    if (unzCloseCurrentFile(z) != UNZ_OK) out.clear();
  }
  unzClose(z);
  return out;
}
