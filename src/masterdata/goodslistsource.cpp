/*
 * Reads a whole query result straight through the SQLite C API into compact column blocks, then
 * serves cells to a grid on demand. While stepping, each cell becomes one 64-bit slot plus a kind:
 * integers and doubles sit in the slot itself, while text and blob slots hold the address of
 * length-prefixed bytes owned by the source. Reading back switches on the kind, and QStrings are
 * built only when a text cell is asked for. Rows are appended strictly in order, and rows_ is both
 * the count and the index being filled.
 */
#include "masterdata/goodslistsource.h"

#include "base/datamodule.h"
#include "platform/apperror.h"

#include <QSqlDriver>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

// Borrows the raw handle from the Qt connection, which keeps ownership, so it must not be closed
// here. The type name is compared before the cast because the driver's QVariant could hold another
// database's handle.
sqlite3* GoodsListHandle() {
  if (!F_DataModule || !F_DataModule->ADOConn().isOpen()) throw AppError(QStringLiteral("数据库未连接！"));
  const QVariant h = F_DataModule->ADOConn().driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) throw AppError(QStringLiteral("数据库未连接！"));
  sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
  if (!db) throw AppError(QStringLiteral("数据库未连接！"));
  return db;
}

// The statement, finalized however the read ends.
struct GoodsListStatement {
  sqlite3_stmt* st = nullptr;
  // Finalizing a null statement does nothing, so a failed prepare is covered too.
  ~GoodsListStatement() { sqlite3_finalize(st); }
};

// The index i counts from 1, as SQLite does. Booleans and integers share the 64-bit binding; types
// without a case of their own are bound as their text.
int BindGoodsListValue(sqlite3_stmt* st, int i, const QVariant& v) {
  if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, i);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    default: {
      const QString t = v.toString();
      // In Qt 6 a QVariant holding a null QString does not itself report null, so the string is
      // tested again to bind NULL instead of ''.
      if (t.isNull()) return sqlite3_bind_null(st, i);
      const QByteArray u = t.toUtf8();
      // The UTF-8 buffer dies on return, so SQLite is told to take its own copy.
      return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
  }
}

// What a NULL of the column reads as, by its declared type (as the data module reads it).
QMetaType GoodsListNullType(sqlite3_stmt* st, int col) {
  // SQLite gives no declared type for an expression column, so that falls through to QString. Only
  // numeric is matched by prefix: "NUMERIC(18,2)" gives Double, while "varchar(20)" gives QString.
  const char* decl = sqlite3_column_decltype(st, col);
  const QByteArray t = QByteArray(decl ? decl : "").toLower();
  if (t == "integer" || t == "int") return QMetaType(QMetaType::Int);
  if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric")) return QMetaType(QMetaType::Double);
  if (t == "blob") return QMetaType(QMetaType::QByteArray);
  if (t == "boolean" || t == "bool") return QMetaType(QMetaType::Bool);
  return QMetaType(QMetaType::QString);
}

}  // namespace

std::shared_ptr<TCompactRowsSource> TCompactRowsSource::Read(const QString& sql, const QVariantList& params,
                                                             const QStringList& tickFields) {
  sqlite3* db = GoodsListHandle();
  GoodsListStatement s;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
  // SQLite would silently treat an unbound parameter as NULL, so a differing count is refused
  // before any row is read.
  if (params.size() != sqlite3_bind_parameter_count(s.st)) throw DbError(QStringLiteral("Parameter count mismatch"), sql);
  for (int i = 0; i < params.size(); ++i)
    if (BindGoodsListValue(s.st, i + 1, params[i]) != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);

  auto out = std::shared_ptr<TCompactRowsSource>(new TCompactRowsSource);
  const int n = sqlite3_column_count(s.st);
  out->columns_.resize(size_t(n));
  for (int c = 0; c < n; ++c) {
    out->fields_ << QString::fromUtf8(sqlite3_column_name(s.st, c));
    Column& col = out->columns_[size_t(c)];
    col.nullType = GoodsListNullType(s.st, c);
    col.tick = tickFields.contains(out->fields_.back(), Qt::CaseInsensitive);
  }
  int rc;
  TCompactRowsSource& o = *out;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) {
      // One call per cell that takes the connection's lock; the value's own readers do not
      // (the value is read here, on the thread that stepped the statement, and nowhere else).
      sqlite3_value* v = sqlite3_column_value(s.st, c);
      // The type is taken before any text or blob accessor runs, since a conversion can leave the
      // reported type undefined.
      const int type = sqlite3_value_type(v);
      if (out->columns_[size_t(c)].tick) {
        // A yes/no column: anything but 0 (and a text that is no number) is yes.
        bool yes = false;
        // NULL and blob cells match no branch and stay no. A float is truncated first, so 1.5 is
        // yes but 0.5 is no.
        if (type == SQLITE_INTEGER) yes = sqlite3_value_int64(v) != 0;
        else if (type == SQLITE_FLOAT) yes = int(sqlite3_value_double(v)) != 0;
        else if (type == SQLITE_TEXT)
          yes = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).toInt() != 0;
        o.addCell(c, 0, yes ? Tick : NoTick);
        continue;
      }
      switch (type) {
        case SQLITE_NULL: o.addCell(c, 0, Null); break;
        case SQLITE_INTEGER: o.addCell(c, sqlite3_value_int64(v), Integer); break;
        case SQLITE_FLOAT: {
          const double d = sqlite3_value_double(v);
          // The double's bit pattern is copied, not its numeric value, so it fits the integer slot
          // and comes back exactly.
          std::int64_t bits;
          std::memcpy(&bits, &d, sizeof bits);
          o.addCell(c, bits, Float);
          break;
        }
        default: {
          const bool blob = type == SQLITE_BLOB;
          const char* p = blob ? static_cast<const char*>(sqlite3_value_blob(v))
                               : reinterpret_cast<const char*>(sqlite3_value_text(v));
          // Asked after the pointer was fetched, so the length is that of the representation p
          // points to.
          const int len = sqlite3_value_bytes(v);
          o.addCell(c, o.keepBytes(c, p, size_t(len)), blob ? Blob : Text);
        }
      }
    }
    // Advanced only once every column has its cell, because addCell derives the slot from rows_.
    ++out->rows_;
  }
  // Any other ending, such as a busy or interrupted database, throws, so a partial list is never
  // returned.
  if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
  return out;
}

QVariant TCompactRowsSource::value(int row, int field) const {
  if (row < 0 || row >= rows_ || field < 0 || field >= int(columns_.size())) return {};
  const Column& col = columns_[size_t(field)];
  const std::int64_t bits = valueAt(row, field);
  switch (kindAt(row, field)) {
    // A null of the column's type, unlike the invalid QVariant returned for an index out of range.
    case Null: return QVariant(col.nullType);
    case Integer: return QVariant(qlonglong(bits));
    case Float: {
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return QVariant(d);
    }
    case Tick: return QVariant(QStringLiteral("√"));
    case NoTick: return QVariant(QString());
    case Blob: return QVariant(keptBytes(bits).toByteArray());
    case Text: break;
  }
  // The row's high bits choose the block and its low bits the slot. Text blocks are allocated when
  // first touched, so rows nobody views cost no QStrings.
  const size_t block = size_t(row) >> kBlockShift;
  if (col.texts.size() <= block) col.texts.resize(size_t(rows_ >> kBlockShift) + 1);
  if (!col.texts[block]) col.texts[block] = std::make_unique<QString[]>(size_t(1) << kBlockShift);
  QString& t = col.texts[block][size_t(row) & kBlockMask];
  // A null string marks a slot not yet converted; later reads of a non-empty text share the stored
  // QString.
  if (t.isNull()) {
    const QByteArrayView b = keptBytes(bits);
    t = QString::fromUtf8(b.data(), b.size());
    ++converted_;
  }
  return QVariant(t);
}

// Gives the number without building a QVariant for numeric cells. Returns false for NULL, infinity
// and NaN, leaving *out untouched in those cases.
bool TCompactRowsSource::number(int row, int field, double* out) const {
  if (row < 0 || row >= rows_ || field < 0 || field >= int(columns_.size())) return false;
  const std::int64_t bits = valueAt(row, field);
  switch (kindAt(row, field)) {
    case Null: return false;
    case Integer: *out = double(bits); return true;
    case Float: {
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) return false;
      *out = d;
      return true;
    }
    default: return TGridSource::number(row, field, out);  // a text that may read as a number
  }
}

// The cell of the row being read (rows_) in the column.
void TCompactRowsSource::addCell(int column, std::int64_t value, Kind kind) {
  Column& col = columns_[size_t(column)];
  const size_t at = size_t(rows_) & kBlockMask;
  // The first row of each block allocates storage for this column, so every column needs exactly
  // one call per row. The arrays start uninitialized, hence the readers' check against rows_.
  if (at == 0) {
    col.fillValues = col.values.emplace_back(std::make_unique_for_overwrite<std::int64_t[]>(size_t(1) << kBlockShift)).get();
    col.fillKinds = col.kinds.emplace_back(std::make_unique_for_overwrite<Kind[]>(size_t(1) << kBlockShift)).get();
  }
  col.fillValues[at] = value;
  col.fillKinds[at] = kind;
}

// Decodes the prefix written by keepBytes: seven length bits per byte, lowest first, with the high
// bit meaning more follow. Address 0 stands for empty. The view points into the source's blocks
// and is valid only while the source lives.
QByteArrayView TCompactRowsSource::keptBytes(std::int64_t at) {
  if (at == 0) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(std::intptr_t(at));
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *p++;
    n |= size_t(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  return QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(n));
}

std::int64_t TCompactRowsSource::keepBytes(int column, const char* p, size_t n) {
  if (n == 0) return 0;
  Column& col = columns_[size_t(column)];
  // Only the column's previous kept value is compared, so runs of equal texts share one copy
  // without a lookup table.
  if (col.lastKept && keptBytes(col.lastKept) == QByteArrayView(p, qsizetype(n))) return col.lastKept;
  unsigned char length[10];
  size_t prefix = 0;
  // A length of 300 becomes 0xAC 0x02: the low seven bits, 44, with the continue bit, then 2,
  // which reads back as 44 + 2 * 128.
  for (size_t rest = n;; rest >>= 7) {
    length[prefix++] = static_cast<unsigned char>((rest & 0x7f) | (rest >= 0x80 ? 0x80 : 0));
    if (rest < 0x80) break;
  }
  const size_t total = prefix + n;
  char* at;
  if (total > kByteBlock / 4) {
    // A long text has a block of its own, placed before the block being filled.
    auto own = std::make_unique_for_overwrite<char[]>(total);
    at = own.get();
    // The last block must stay the one being filled, since byteFree_ describes back(). Moving the
    // owning pointers does not move the bytes, so stored addresses hold.
    byteBlocks_.insert(byteBlocks_.end() - (byteBlocks_.empty() ? 0 : 1), std::move(own));
  } else {
    // The remainder of the old block is abandoned; it is under a quarter block, because larger
    // entries took the other branch.
    if (total > byteFree_) {
      byteBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kByteBlock));
      byteFree_ = kByteBlock;
    }
    at = byteBlocks_.back().get() + (kByteBlock - byteFree_);
    byteFree_ -= total;
  }
  std::memcpy(at, length, prefix);
  std::memcpy(at + prefix, p, n);
  col.lastKept = std::int64_t(reinterpret_cast<std::intptr_t>(at));
  return col.lastKept;
}

// Converts a column's texts ahead of use by calling value() for its effect on the cache. The name
// must match exactly; an unknown one does nothing.
void TCompactRowsSource::makeTexts(const QString& field) const {
  const int f = int(fields_.indexOf(field));
  if (f < 0) return;
  for (int r = 0; r < rows_; ++r) value(r, f);
}

std::shared_ptr<TCompactRowsSource> LoadGoodsListSource(const GoodsListFilter& f) {
  QVariantList p;
  const QString sql = GoodsListSql(f, &p);
  // The three named columns are stored as ticks, so they read as "√" or an empty string instead of
  // their database values.
  return TCompactRowsSource::Read(sql, p, {QStringLiteral("g_jy"), QStringLiteral("g_iszp"), QStringLiteral("g_gdcbj")});
}
