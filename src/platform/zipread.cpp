/*
 * Finds entries through the archive's own directory and unpacks them on demand. The constructor
 * opens the file and reads the directory once, from its end record near the end of the file, into
 * a list of entries and an index from normalised name to list position. Reading an entry looks it
 * up there, then goes back to the same open file for the local header and the packed bytes. Header
 * numbers all pass through a bounds-checked view, so a truncated block ends in failure instead of
 * a stray read.
 */
#include "platform/zipread.h"

#include <QtEndian>
#include <climits>
#include <zlib.h>

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64End = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;

// Little-endian fields of a byte block; a read past its end yields 0 and marks the block bad.
class Fields {
public:
  explicit Fields(const QByteArray& b) : b_(b) {}
  quint16 u16(qsizetype at) { return get<quint16>(at); }
  quint32 u32(qsizetype at) { return get<quint32>(at); }
  quint64 u64(qsizetype at) { return get<quint64>(at); }
  bool ok() const { return ok_; }

private:
  template <class T>
  T get(qsizetype at) {
    if (at < 0 || at + qsizetype(sizeof(T)) > b_.size()) {
      ok_ = false;
      return 0;
    }
    return qFromLittleEndian<T>(b_.constData() + at);
  }
  // Held by reference: the byte block must outlive this view. ok_ never returns to true, so one
  // check after several reads covers them all.
  const QByteArray& b_;
  bool ok_ = true;
};

}  // namespace

ZipReader::ZipReader(const QString& path) : file_(path) {
  if (!file_.open(QIODevice::ReadOnly)) {
    openFailed_ = true;
    return;
  }
  valid_ = readDirectory();
}

QString ZipReader::Key(const QString& name) {
  QString k = name;
  k.replace(u'\\', u'/');
  while (k.startsWith(u'/')) k.remove(0, 1);
  return k.toLower();
}

int ZipReader::find(const QString& name) const { return index_.value(Key(name), -1); }

QStringList ZipReader::entryNames() const {
  QStringList names;
  for (const Entry& e : entries_) names << e.name;
  return names;
}

bool ZipReader::readDirectory() {
  const qint64 size = file_.size();
  if (size < 22) return false;
  // The end record is 22 bytes plus a comment of at most 65535, so it must start within this tail.
  // The scan runs backwards to meet the last signature first. A bare 22-byte record with zero
  // counts passes as an empty archive.
  const qint64 tailSize = std::min<qint64>(size, 22 + 0xFFFF);
  if (!file_.seek(size - tailSize)) return false;
  const QByteArray tail = file_.read(tailSize);
  if (tail.size() != tailSize) return false;
  Fields t(tail);
  qsizetype end = -1;
  for (qsizetype i = tail.size() - 22; i >= 0; --i)
    if (t.u32(i) == kEndOfDirectory) {
      end = i;
      break;
    }
  if (end < 0) return false;
  quint64 count = t.u16(end + 10);
  quint64 dirSize = t.u32(end + 12);
  quint64 dirOffset = t.u32(end + 16);
  // A field filled with ones means the real value is in the Zip64 end record. Its 20-byte locator
  // sits right before the ordinary end record, whose file position is size - tailSize + end.
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
    const qint64 locatorAt = size - tailSize + end - 20;
    if (locatorAt < 0 || !file_.seek(locatorAt)) return false;
    const QByteArray locator = file_.read(20);
    Fields l(locator);
    if (l.u32(0) != kZip64Locator) return false;
    const quint64 endAt = l.u64(8);
    if (!l.ok() || endAt > quint64(size) || !file_.seek(qint64(endAt))) return false;
    const QByteArray end64 = file_.read(56);
    Fields e(end64);
    if (e.u32(0) != kZip64End) return false;
    count = e.u64(32);
    dirSize = e.u64(40);
    dirOffset = e.u64(48);
    if (!e.ok()) return false;
  }
  // Comparing with size - dirOffset avoids a 64-bit sum that could wrap. A central header takes at
  // least 46 bytes, which bounds a believable count before the loop starts.
  if (dirOffset > quint64(size) || dirSize > quint64(size) - dirOffset || count > dirSize / 46 + 1)
    return false;
  if (!file_.seek(qint64(dirOffset))) return false;
  const QByteArray dir = file_.read(qint64(dirSize));
  if (dir.size() != qsizetype(dirSize)) return false;

  Fields d(dir);
  qsizetype at = 0;
  for (quint64 i = 0; i < count; ++i) {
    if (d.u32(at) != kCentralHeader) return false;
    Entry e;
    e.flags = d.u16(at + 8);
    e.method = d.u16(at + 10);
    e.crc = d.u32(at + 16);
    e.packedSize = d.u32(at + 20);
    e.size = d.u32(at + 24);
    const int nameLen = d.u16(at + 28), extraLen = d.u16(at + 30), commentLen = d.u16(at + 32);
    e.localOffset = d.u32(at + 42);
    if (!d.ok() || at + 46 + nameLen + extraLen + commentLen > dir.size()) return false;
    e.name = QString::fromUtf8(dir.constData() + at + 46, nameLen);
    // Zip64: the sizes and offset that do not fit 32 bits follow in an extra field.
    for (qsizetype x = at + 46 + nameLen; x + 4 <= at + 46 + nameLen + extraLen;) {
      const quint16 id = d.u16(x), len = d.u16(x + 2);
      if (id == 0x0001) {
        qsizetype p = x + 4;
        // Only fields that are saturated in the header are present here, in this fixed order, so p
        // advances just past those taken.
        if (e.size == 0xFFFFFFFF) e.size = d.u64(p), p += 8;
        if (e.packedSize == 0xFFFFFFFF) e.packedSize = d.u64(p), p += 8;
        if (e.localOffset == 0xFFFFFFFF) e.localOffset = d.u64(p);
        if (!d.ok()) return false;
      }
      x += 4 + len;
    }
    at += 46 + nameLen + extraLen + commentLen;
    // With duplicate names the later entry wins the lookup, while entryNames() lists both.
    index_.insert(Key(e.name), int(entries_.size()));
    entries_.push_back(std::move(e));
  }
  return true;
}

std::optional<QByteArray> ZipReader::read(const QString& name, qint64 maxSize) const {
  const int i = find(name);
  if (!valid_ || i < 0) return std::nullopt;
  const Entry& e = entries_[size_t(i)];
  if ((e.flags & 1) || (e.method != 0 && e.method != 8)) return std::nullopt;  // encrypted, unknown
  // Checked before anything is allocated, as the sizes come from the file. The packed size must
  // also fit zlib's 32-bit input count.
  if (e.size > quint64(maxSize) || e.packedSize > quint64(INT_MAX)) return std::nullopt;

  if (!file_.seek(qint64(e.localOffset))) return std::nullopt;
  const QByteArray header = file_.read(30);
  Fields h(header);
  if (h.u32(0) != kLocalHeader) return std::nullopt;
  // The lengths come from the local header because its extra field may differ from the
  // directory's. At offset 100 with an 11-byte name and no extra field, the data starts at 141.
  const qint64 dataAt = qint64(e.localOffset) + 30 + h.u16(26) + h.u16(28);
  if (!h.ok() || !file_.seek(dataAt)) return std::nullopt;
  const QByteArray packed = file_.read(qint64(e.packedSize));
  if (packed.size() != qsizetype(e.packedSize)) return std::nullopt;

  QByteArray data;
  if (e.method == 0) {
    if (e.packedSize != e.size) return std::nullopt;
    data = packed;
  } else {
    data.resize(qsizetype(e.size) + 1);  // room for one more byte shows an overlong stream
    z_stream z{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = uInt(data.size());
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != e.size) return std::nullopt;
    data.truncate(qsizetype(e.size));
  }
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
  if (crc != e.crc) return std::nullopt;
  return data;
}
