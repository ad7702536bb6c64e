#include "masterdata/goodslistsource.h"

#include "base/datamodule.h"
#include "platform/apperror.h"

#include <QSqlDriver>
#include <cstring>
#include <sqlite3.h>

namespace {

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
  ~GoodsListStatement() { sqlite3_finalize(st); }
};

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
      if (t.isNull()) return sqlite3_bind_null(st, i);
      const QByteArray u = t.toUtf8();
      return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
  }
}

// What a NULL of the column reads as, by its declared type (as the data module reads it).
QMetaType GoodsListNullType(sqlite3_stmt* st, int col) {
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
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) {
      Column& col = out->columns_[size_t(c)];
      const int type = sqlite3_column_type(s.st, c);
      if (col.tick) {
        // A yes/no column: anything but 0 (and a text that is no number) is yes.
        bool yes = false;
        if (type == SQLITE_INTEGER) yes = sqlite3_column_int64(s.st, c) != 0;
        else if (type == SQLITE_FLOAT) yes = int(sqlite3_column_double(s.st, c)) != 0;
        else if (type == SQLITE_TEXT)
          yes = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, c)),
                                  sqlite3_column_bytes(s.st, c)).toInt() != 0;
        col.kind.push_back(yes ? Tick : NoTick);
        col.cell.push_back(0);
        continue;
      }
      switch (type) {
        case SQLITE_NULL:
          col.kind.push_back(Null);
          col.cell.push_back(0);
          break;
        case SQLITE_INTEGER:
          col.kind.push_back(Integer);
          col.cell.push_back(sqlite3_column_int64(s.st, c));
          break;
        case SQLITE_FLOAT: {
          const double d = sqlite3_column_double(s.st, c);
          std::int64_t bits;
          std::memcpy(&bits, &d, sizeof bits);
          col.kind.push_back(Float);
          col.cell.push_back(bits);
          break;
        }
        default: {
          const bool blob = type == SQLITE_BLOB;
          const char* p = blob ? static_cast<const char*>(sqlite3_column_blob(s.st, c))
                               : reinterpret_cast<const char*>(sqlite3_column_text(s.st, c));
          const std::int64_t len = sqlite3_column_bytes(s.st, c);
          const std::int64_t at = std::int64_t(col.bytes.size());
          if (len > 0) col.bytes.append(p, size_t(len));
          col.kind.push_back(blob ? Blob : Text);
          col.cell.push_back(at << 32 | len);
        }
      }
    }
    ++out->rows_;
  }
  if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
  return out;
}

QVariant TCompactRowsSource::value(int row, int field) const {
  if (row < 0 || row >= rows_ || field < 0 || field >= int(columns_.size())) return {};
  const Column& col = columns_[size_t(field)];
  const std::int64_t cell = col.cell[size_t(row)];
  switch (col.kind[size_t(row)]) {
    case Null: return QVariant(col.nullType);
    case Integer: return QVariant(qlonglong(cell));
    case Float: {
      double d;
      std::memcpy(&d, &cell, sizeof d);
      return QVariant(d);
    }
    case Tick: return QVariant(QStringLiteral("√"));
    case NoTick: return QVariant(QString());
    case Blob: return QVariant(QByteArray(col.bytes.data() + (cell >> 32), qsizetype(cell & 0xffffffff)));
    case Text: break;
  }
  if (col.texts.empty()) col.texts.resize(size_t(rows_));
  QString& t = col.texts[size_t(row)];
  if (t.isNull()) {
    t = QString::fromUtf8(col.bytes.data() + (cell >> 32), qsizetype(cell & 0xffffffff));
    ++converted_;
  }
  return QVariant(t);
}

std::shared_ptr<TCompactRowsSource> LoadGoodsListSource(const GoodsListFilter& f) {
  QVariantList p;
  const QString sql = GoodsListSql(f, &p);
  return TCompactRowsSource::Read(sql, p, {QStringLiteral("g_jy"), QStringLiteral("g_iszp"), QStringLiteral("g_gdcbj")});
}
