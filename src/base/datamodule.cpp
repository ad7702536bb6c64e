#include "base/datamodule.h"

#include "base/figures.h"
#include "base/filesystem.h"

#include "base/progdir.h"
#include "base/shiftlog.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/excelread.h"
#include "platform/numfmt.h"
#include "platform/workkey.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QTimer>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <sqlite3.h>
#include <list>

TF_DataModule* F_DataModule = nullptr;

namespace {
QString g_excelPath;

// The failure of the last call on a connection, as the operator is to read it.
QString connectionError(sqlite3* h) {
  return SqliteErrorText(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
}

QString errorText(const QSqlError& e) {
  QString t = e.databaseText();
  if (t.isEmpty()) t = e.driverText();
  return t;
}

void requireIdentifier(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!re.match(name).hasMatch())
    throw AppError(QStringLiteral("无效的数据库对象名：%1").arg(name));
}

TF_DataModule* current() {
  if (!F_DataModule) throw AppError(QStringLiteral("数据库未连接！"));
  return F_DataModule;
}
}  // namespace

// Prepared statements kept per statement text, so that loops of the same statement compile
// it once. Statements run through the SQLite interface of the connection's own handle: the
// values are bound and read back as the Qt SQLite driver binds and reads them, without its
// per-statement record and field objects.
//
// A statement seen once waits in a short "cold" list; only its second run moves it to the
// "hot" list. One-off statements (a list window's ad-hoc query, a report, a scan of every
// table) thus push out only other one-offs, never the statements that approvals and saves run
// again and again: recompiling those cost about as much as the approval's own work.
struct TF_DataModule::StatementCache {
  static constexpr int kCold = 512;
  static constexpr int kHot = 1024;
  struct Entry {
    sqlite3_stmt* st = nullptr;
    std::list<QString>::iterator pos;
    bool hot = false;
    bool busy = false;  // held by a cursor (or a running statement): a second user gets its own
  };
  std::list<QString> cold, hot;  // most recently used first
  QHash<QString, Entry> map;

  static sqlite3_stmt* prepare(sqlite3* db, const QString& sql, unsigned flags) {
    sqlite3_stmt* st = nullptr;
    const void* tail = nullptr;
    if (sqlite3_prepare16_v3(db, sql.utf16(), int(sql.size() * sizeof(QChar)), flags, &st, &tail) != SQLITE_OK) {
      const QString err = connectionError(db);
      sqlite3_finalize(st);
      throw DbError(err, sql);
    }
    if (!st) throw DbError(QStringLiteral("Unable to execute statement"), sql);  // no statement in the text
    if (tail && !QStringView(static_cast<const QChar*>(tail)).trimmed().isEmpty()) {
      sqlite3_finalize(st);
      throw DbError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    }
    return st;
  }

  // The statement of the text, marked busy until release(). *cached is false for a statement
  // made for this use alone (the cached one is busy): release() finalizes it.
  sqlite3_stmt* acquire(sqlite3* db, const QString& sql, bool* cached) {
    auto it = map.find(sql);
    if (it != map.end()) {
      Entry& e = it.value();
      if (e.busy) {
        *cached = false;
        return prepare(db, sql, 0);
      }
      if (e.hot) {
        hot.splice(hot.begin(), hot, e.pos);
      } else {
        hot.splice(hot.begin(), cold, e.pos);
        e.hot = true;
      }
      e.busy = true;
      sqlite3_stmt* st = e.st;
      if (int(hot.size()) > kHot) evictLast(hot);  // never the one just moved to the front
      *cached = true;
      return st;
    }
    sqlite3_stmt* st = prepare(db, sql, SQLITE_PREPARE_PERSISTENT);
    cold.push_front(sql);
    map.insert(sql, Entry{st, cold.begin(), false, true});
    if (int(cold.size()) > kCold) evictLast(cold);
    *cached = true;
    return st;
  }
  void release(const QString& sql, sqlite3_stmt* st, bool cached) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!cached) {
      sqlite3_finalize(st);
      return;
    }
    auto it = map.find(sql);
    if (it != map.end() && it->st == st) it->busy = false;
  }
  void evictLast(std::list<QString>& list) {
    // A busy statement stays (moved to the front); the last idle one goes.
    for (auto pos = std::prev(list.end());; --pos) {
      auto it = map.find(*pos);
      if (!it->busy) {
        sqlite3_finalize(it.value().st);
        map.erase(it);
        list.erase(pos);
        return;
      }
      if (pos == list.begin()) return;
    }
  }
  void clear() {
    for (const auto& e : map) sqlite3_finalize(e.st);
    map.clear();
    cold.clear();
    hot.clear();
  }
  ~StatementCache() { clear(); }
};

namespace {

// A parameter as the Qt SQLite driver binds it: null texts, byte arrays and dates are NULL.
bool isNullParam(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    default: return false;
  }
}

// Texts go in as UTF-8, the database's own encoding (bound as UTF-16, SQLite converts each
// inside). The bytes are kept in `keep` until the statement is reset, so SQLite needs no copy.
int bindText(sqlite3_stmt* st, int i, const QString& t, std::vector<QByteArray>& keep) {
  keep.push_back(t.toUtf8());
  const QByteArray& b = keep.back();
  return sqlite3_bind_text64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC, SQLITE_UTF8);
}

// The net under every writer: a floating-point value that is no real figure (NaN, infinity, a
// magnitude of kLargestFigure or more) is never bound. SQLite would store NaN as NULL (an empty
// amount) and infinity as itself; the statement fails instead and its transaction rolls back.
// Each writer still refuses such a figure first with its own field's message.
QString unrealParamRefusal(const QVariantList& params) {
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) continue;
    if (v.isNull() || IsRealFigure(v.toDouble())) continue;
    return QStringLiteral("第%1个值（%2）不是有效的数值，不能写入数据库！").arg(i + 1).arg(v.toDouble());
  }
  return {};
}

int bindParam(sqlite3_stmt* st, int i, const QVariant& v, std::vector<QByteArray>& keep) {
  if (isNullParam(v)) return sqlite3_bind_null(st, i);
  switch (v.typeId()) {
    case QMetaType::QByteArray: {
      const QByteArray* b = static_cast<const QByteArray*>(v.constData());
      return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime: return bindText(st, i, v.toDateTime().toString(Qt::ISODateWithMs), keep);
    case QMetaType::QTime: return bindText(st, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")), keep);
    case QMetaType::QString: return bindText(st, i, *static_cast<const QString*>(v.constData()), keep);
    default: return bindText(st, i, v.toString(), keep);
  }
}

// The type of a NULL read from a column, by its declared type (as the Qt driver types it).
QMetaType nullType(sqlite3_stmt* st, int col) {
  const char* decl = sqlite3_column_decltype(st, col);
  const QByteArray t = QByteArray(decl ? decl : "").toLower();
  if (t == "integer" || t == "int") return QMetaType(QMetaType::Int);
  if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric")) return QMetaType(QMetaType::Double);
  if (t == "blob") return QMetaType(QMetaType::QByteArray);
  if (t == "boolean" || t == "bool") return QMetaType(QMetaType::Bool);
  return QMetaType(QMetaType::QString);
}

// nullTypes caches each column's NULL type for the statement (an invalid type: not yet known).
// Text is read as the UTF-8 the database keeps: asking for UTF-16 makes SQLite convert and
// store a second copy of every text cell.
QVariant columnValue(sqlite3_stmt* st, int col, std::vector<QMetaType>& nullTypes) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
    case SQLITE_NULL:
      if (!nullTypes[size_t(col)].isValid()) nullTypes[size_t(col)] = nullType(st, col);
      return QVariant(nullTypes[size_t(col)]);
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, col)));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- TQuery

TF_DataModule* TQuery::dm() const { return owner_ ? owner_ : current(); }

void TQuery::setSql(const QString& sql, const QVariantList& params) {
  close();
  sql_ = sql;
  params_ = params;
}

void TQuery::open() {
  columnsChanged();
  columns_.clear();
  rows_.clear();
  row_ = 0;
  active_ = false;
  dm()->run(sql_, params_, &columns_, &rows_);
  active_ = true;
}

int TQuery::exec() {
  close();
  return dm()->run(sql_, params_, nullptr, nullptr);
}

void TQuery::close() {
  active_ = false;
  columnsChanged();
  columns_.clear();
  rows_.clear();
  row_ = 0;
}

void TQuery::setRows(const QStringList& columns, std::vector<QVariantList> rows) {
  columnsChanged();
  columns_ = columns;
  rows_ = std::move(rows);
  row_ = 0;
  active_ = true;
}

int TQuery::columnIndex(const QString& name) const {
  if (columns_.isEmpty()) return -1;
  if (index_.isEmpty()) {
    index_.reserve(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
      const QString key = columns_[i].toLower();
      if (!index_.contains(key)) index_.insert(key, i);
    }
  }
  // Names in code are lower case already: looked up as they are, without a lower-case copy.
  const bool lower = std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); });
  const auto it = index_.constFind(lower ? name : name.toLower());
  return it == index_.cend() ? -1 : *it;
}

QVariant TQuery::value(int col) const {
  if (eof()) return {};
  return rows_[row_].value(col);
}

QVariant TQuery::field(const QString& name) const {
  int c = columnIndex(name);
  if (c < 0) throw AppError(QStringLiteral("字段不存在：%1").arg(name));
  return value(c);
}

QString TQuery::text(const QString& name) const { return VariantText(field(name)); }

double TQuery::num(const QString& name) const {
  QVariant v = field(name);
  if (v.isNull()) return 0.0;
  bool ok = false;
  double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

int TQuery::integer(const QString& name) const { return int(std::llround(num(name))); }

bool TQuery::flag(const QString& name) const {
  QVariant v = field(name);
  if (v.isNull()) return false;
  QString t = VariantText(v).trimmed();
  if (t.isEmpty() || t == QLatin1String("0")) return false;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return true;
}

// ---------------------------------------------------------------- data module

TF_DataModule::TF_DataModule(const QString& fileName, const QString& connectionName)
    : connName_(connectionName), cache_(std::make_unique<StatementCache>()) {
  const bool first = !F_DataModule;
  if (first) F_DataModule = this;
  try {
    ConnectDatabaseFile(fileName);
  } catch (...) {
    // A module that failed to open is never built, so its destructor will not let go of it.
    if (first) F_DataModule = nullptr;
    close();
    throw;
  }
}

TF_DataModule::~TF_DataModule() {
  close();
  if (F_DataModule == this) F_DataModule = nullptr;
}

void TF_DataModule::close() {
  handle_ = nullptr;
  cache_->clear();
  QueryTmp.close();
  QueryTmp2.close();
  QuerySelect.close();
  Q_GoodsPrin.close();
  Q_Excel.close();
  if (db_.isValid()) {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connName_);
  }
}

void TF_DataModule::ConnectDatabaseFile(const QString& fileName) {
  close();
  QDir dataDir(ProgramPath(QStringLiteral("data")));
  // Business data is the owner's alone: a new folder 0700, a new database file 0600 (SQLite
  // gives its journal and log files the database file's permissions).
  if (!MakeOwnerOnlyFolder(dataDir.absolutePath()))
    throw AppError(QStringLiteral("无法创建数据目录 %1").arg(dataDir.absolutePath()));
  path_ = dataDir.filePath(fileName);
  QFileInfo fi(path_);
  createdNew_ = !fi.exists() || fi.size() == 0;  // an empty file is a new database too
  if (!fi.exists()) {
    // An empty file is a valid new database; made here so it never exists with wider rights.
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !MakeOwnerOnlyFile(path_))
      throw AppError(QStringLiteral("无法创建数据库文件 %1").arg(path_));
  } else if (!fi.isWritable()) {
    // A copied-in read-only file is made writable; a failure shows up at the first write.
    QFile::setPermissions(path_, QFile::permissions(path_) | QFile::WriteOwner);
  }
  static std::atomic<quint64> openings{0};
  serial_ = ++openings;
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName_);
  db_.setDatabaseName(path_);
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=8000"));
  auto fail = [&](const QString& why) {
    QString msg = QStringLiteral("无法打开数据库文件 %1：%2").arg(path_, why);
    close();
    throw AppError(msg);
  };
  if (!db_.open()) fail(errorText(db_.lastError()));
  // SQLite opens lazily: a damaged or foreign file only shows at the first read.
  try {
    run(QStringLiteral("select count(*) from sqlite_master"), {}, nullptr, nullptr);
    QStringList cols;
    std::vector<QVariantList> rows;
    // The write-ahead log needs shared memory that NFS and SMB cannot give safely to
    // several machines: there the rollback journal, elsewhere WAL.
    run(QStringLiteral("PRAGMA journal_mode=%1").arg(JournalModeForFolder(dataDir.absolutePath())), {}, &cols, &rows);
    run(QStringLiteral("PRAGMA synchronous=FULL"), {}, nullptr, nullptr);
  } catch (const DbError& e) {
    fail(e.message());
  }
}

namespace {
// qw_wkey(): the key of the window on whose behalf the statement runs (platform/workkey.h); the
// statements of the operator work tables stamp and select their rows by it.
void WorkKeyFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  const QByteArray key = CurrentWorkKey().toUtf8();
  sqlite3_result_text(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}
// qw_round(x, d): x rounded to d decimals as the books round it (RoundHalfAway: halves away
// from zero on either side; SQLite's own round() takes -100.00499… to -100.0). NULL stays NULL.
void RoundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  sqlite3_result_double(ctx, RoundHalfAway(sqlite3_value_double(argv[0]), decimals));
}
}  // namespace

const char16_t kDatabaseBusyText[] = u"另一台工作站正在写入数据库，请稍后再试！";

QString SqliteErrorText(int code, const QString& sqliteText) {
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return QString::fromUtf16(kDatabaseBusyText);
  return sqliteText;
}

void TF_DataModule::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(handle(), milliseconds); }

sqlite3* TF_DataModule::handle() {
  if (!handle_) {
    const QVariant h = db_.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) throw AppError(QStringLiteral("数据库未连接！"));
    handle_ = *static_cast<sqlite3* const*>(h.constData());
    if (!handle_) throw AppError(QStringLiteral("数据库未连接！"));
    // The write-ahead log is folded back into the database file between two operator actions,
    // once it holds kWalFoldWhenIdlePages, so that no approval waits for the fold (it copies
    // every page the log changed and flushes the database file, a cost that grows with the
    // ledger). A long batch that never lets the program idle folds at kWalFoldNowPages, as
    // SQLite's own automatic checkpoint would. Folding after every commit would cost each
    // approval two flushes: the next write restarts the folded log and syncs its header.
    sqlite3_wal_hook(handle_, &TF_DataModule::walCommitted, this);
    // A page cache that holds the indexes a posting walks on a ledger of a million rows (the
    // default of 2 MB makes every approval read them again from the file).
    sqlite3_exec(handle_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle_, "qw_wkey", 0, SQLITE_UTF8, nullptr, &WorkKeyFunction, nullptr, nullptr,
                               nullptr);
    for (int argc : {1, 2})
      sqlite3_create_function_v2(handle_, "qw_round", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &RoundFunction,
                                 nullptr, nullptr, nullptr);
    RegisterShiftFunction(handle_);
  }
  return handle_;
}

int TF_DataModule::walCommitted(void* self, sqlite3* db, const char* name, int pages) {
  if (pages >= kWalFoldNowPages)
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  else if (pages >= kWalFoldWhenIdlePages)
    static_cast<TF_DataModule*>(self)->foldWhenIdle();
  return SQLITE_OK;  // the commit stands whatever the fold does
}

void TF_DataModule::foldWhenIdle() {
  if (foldPending_ || !QCoreApplication::instance()) return;
  if (!foldContext_) foldContext_ = std::make_unique<QObject>();
  foldPending_ = true;
  // Runs when the event loop next turns: after the operator's action has returned. The context
  // object cancels it with the data module.
  QTimer::singleShot(0, foldContext_.get(), [this] {
    foldPending_ = false;
    // An open transaction (a dialog that holds one) lets its own commit ask again.
    if (handle_ && sqlite3_get_autocommit(handle_))
      sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  });
}

int TF_DataModule::run(const QString& sql, const QVariantList& params, QStringList* columns,
                       std::vector<QVariantList>* rows) {
  if (!db_.isOpen()) throw AppError(QStringLiteral("数据库未连接！"));
  sqlite3* h = handle();
  bool cached = true;
  sqlite3_stmt* st = cache_->acquire(h, sql, &cached);
  if (trace_) trace_->push_back({sql, params, -1});
  std::vector<QByteArray> texts;
  auto fail = [&](const QString& why) {
    cache_->release(sql, st, cached);
    throw DbError(why, sql);
  };
  if (params.size() != sqlite3_bind_parameter_count(st)) fail(QStringLiteral("Parameter count mismatch"));
  if (const QString unreal = unrealParamRefusal(params); !unreal.isEmpty()) fail(unreal);
  texts.reserve(size_t(params.size()));
  for (int i = 0; i < params.size(); ++i)
    if (bindParam(st, i + 1, params[i], texts) != SQLITE_OK) fail(connectionError(h));
  // The columns are read after the first step: SQLite compiles a kept statement again inside
  // the step when its tables changed since (a column added, a table made again, another
  // connection's change), and only then does a "select *" name the table's columns as they are.
  int rc = sqlite3_step(st);
  const int n = sqlite3_column_count(st);
  if (rows && columns) {
    columns->clear();
    for (int c = 0; c < n; ++c)
      columns->append(QString(static_cast<const QChar*>(sqlite3_column_name16(st, c))));
  }
  std::vector<QMetaType> nullTypes(size_t(std::max(n, 0)));
  // A text equal to the one above it in its column shares that row's string: long results
  // repeat dates, units, names and warehouses from row to row, and each new string costs an
  // allocation to make and another to free.
  std::vector<std::string> lastText(size_t(std::max(n, 0)));
  std::vector<QVariant> lastValue(size_t(std::max(n, 0)));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    if (!rows) continue;
    QVariantList r;
    r.reserve(n);
    for (int c = 0; c < n; ++c) {
      if (sqlite3_column_type(st, c) != SQLITE_TEXT) {
        r.append(columnValue(st, c, nullTypes));
        continue;
      }
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      const size_t len = size_t(sqlite3_column_bytes(st, c));
      std::string& last = lastText[size_t(c)];
      QVariant& shared = lastValue[size_t(c)];
      if (!shared.isValid() || last.size() != len || std::memcmp(last.data(), text, len) != 0) {
        last.assign(text, len);
        shared = QVariant(QString::fromUtf8(text, qsizetype(len)));
      }
      r.append(shared);
    }
    rows->push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) fail(connectionError(h));
  int affected = 0;
  if (!rows) {
    affected = sqlite3_changes(h);
    const qint64 id = sqlite3_last_insert_rowid(h);
    lastInsertId_ = id ? QVariant(id) : QVariant();
  }
  cache_->release(sql, st, cached);
  return affected;
}

// ---------------------------------------------------------------- cursor

TCursor::TCursor(const QString& sql, const QVariantList& params, TF_DataModule* dm)
    : dm_(dm ? dm : current()), sql_(sql) {
  if (!dm_->db_.isOpen()) throw AppError(QStringLiteral("数据库未连接！"));
  sqlite3* h = dm_->handle();
  st_ = dm_->cache_->acquire(h, sql, &cached_);
  if (dm_->trace_) {
    trace_ = int(dm_->trace_->size());
    dm_->trace_->push_back({sql, params, 0});
  }
  auto fail = [&](const QString& why) {
    dm_->cache_->release(sql, st_, cached_);
    st_ = nullptr;
    throw DbError(why, sql);
  };
  if (params.size() != sqlite3_bind_parameter_count(st_)) fail(QStringLiteral("Parameter count mismatch"));
  if (const QString unreal = unrealParamRefusal(params); !unreal.isEmpty()) fail(unreal);
  texts_.reserve(size_t(params.size()));
  for (int i = 0; i < params.size(); ++i)
    if (bindParam(st_, i + 1, params[i], texts_) != SQLITE_OK) fail(connectionError(h));
}

TCursor::~TCursor() {
  if (!st_) return;
  if (trace_ >= 0 && dm_->trace_ && trace_ < int(dm_->trace_->size())) (*dm_->trace_)[size_t(trace_)].rows = done_ ? -1 : rows_;
  dm_->cache_->release(sql_, st_, cached_);
}

bool TCursor::next() {
  if (done_) return false;
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) {
    ++rows_;
    return true;
  }
  done_ = true;
  if (rc != SQLITE_DONE) throw DbError(connectionError(sqlite3_db_handle(st_)),
                                       QString::fromUtf8(sqlite3_sql(st_)));
  return false;
}

int TCursor::columnCount() const { return sqlite3_column_count(st_); }

bool TCursor::isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

QVariant TCursor::value(int col) const {
  if (sqlite3_column_type(st_, col) == SQLITE_NULL) return QVariant(nullType(st_, col));
  std::vector<QMetaType> unused;  // consulted for NULLs alone
  return columnValue(st_, col, unused);
}

double TCursor::num(int col) const {
  switch (sqlite3_column_type(st_, col)) {
    case SQLITE_NULL: return 0.0;
    case SQLITE_INTEGER: return double(sqlite3_column_int64(st_, col));
    case SQLITE_FLOAT: return sqlite3_column_double(st_, col);
    default: {
      bool ok = false;
      const double d = value(col).toDouble(&ok);
      return ok ? d : 0.0;
    }
  }
}

qint64 TCursor::int64(int col) const {
  if (sqlite3_column_type(st_, col) == SQLITE_INTEGER) return sqlite3_column_int64(st_, col);
  return std::llround(num(col));
}

QString TCursor::text(int col) const {
  if (sqlite3_column_type(st_, col) == SQLITE_TEXT)
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)),
                             sqlite3_column_bytes(st_, col));
  return VariantText(value(col));
}

// ---------------------------------------------------------------- helpers

void SetQuerySql(TQuery& query, const QString& sql, const QVariantList& params) {
  query.setSql(sql, params);
}

void OpenQuery(TQuery& query, const QString& sql, const QVariantList& params) {
  query.setSql(sql, params);
  query.open();
}

TQuery& OpenSelect(const QString& sql, const QVariantList& params) {
  TQuery& q = current()->QuerySelect;
  OpenQuery(q, sql, params);
  return q;
}

QVariant QueryValue(const QString& sql, const QVariantList& params) {
  TCursor c(sql, params);
  if (!c.next() || c.columnCount() == 0) return {};  // stepped once: a statement without rows runs too
  return c.value(0);
}

QString QueryScalar(const QString& sql, const QVariantList& params) {
  return VariantText(QueryValue(sql, params));
}

double QueryNumber(const QString& sql, const QVariantList& params) {
  QVariant v = QueryValue(sql, params);
  bool ok = false;
  double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

int ExecSql(const QString& sql, const QVariantList& params) {
  TQuery& q = current()->QueryTmp;
  q.setSql(sql, params);
  return q.exec();
}

QVariant LastInsertId() { return current()->lastInsertId(); }

void DropTableIfExists(const QString& table) {
  try {
    requireIdentifier(table);
    ExecSql(QStringLiteral("drop table if exists ") + table);
  } catch (const std::exception&) {
    // Dropping never reports: a table that cannot be dropped makes the next create fail.
  }
}

void DropIndexIfExists(const QString& index, const QString& table) {
  Q_UNUSED(table);  // SQLite index names are unique per database
  try {
    requireIdentifier(index);
    ExecSql(QStringLiteral("drop index if exists ") + index);
  } catch (const std::exception&) {
  }
}

bool TableExists(const QString& table) {
  return !QueryScalar(QStringLiteral("select name from sqlite_master where type='table' and name=? collate nocase"),
                      {table})
              .isEmpty();
}

bool ColumnExists(const QString& table, const QString& column) {
  requireIdentifier(table);
  return !QueryScalar(QStringLiteral("select name from pragma_table_info(?) where name=? collate nocase"),
                      {table, column})
              .isEmpty();
}

void ConnectDatabaseFile(const QString& fileName) { current()->ConnectDatabaseFile(fileName); }

QString VariantText(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      // The stored number's own text: a fixed number of decimals hands on a rounding of the
      // binary value, which the capital figures then cut a fen short.
      return StoredNumberText(v.toDouble());
    }
    default:
      return v.toString();
  }
}

// ---------------------------------------------------------------- transactions

Transaction::Transaction(TF_DataModule* dm) : dm_(dm ? dm : current()) {
  if (dm_->txDepth == 0) {
    dm_->run(QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr, nullptr);
    dm_->txRollbackOnly = false;
    NoteWriteLock(true);
  }
  ++dm_->txDepth;
}

Transaction::~Transaction() {
  if (done_) return;
  --dm_->txDepth;
  if (dm_->txDepth == 0) {
    NoteWriteLock(false);
    try {
      dm_->run(QStringLiteral("ROLLBACK"), {}, nullptr, nullptr);
    } catch (...) {
    }
    dm_->txRollbackOnly = false;
  } else {
    dm_->txRollbackOnly = true;
  }
}

void Transaction::commit() {
  if (done_) return;
  done_ = true;
  --dm_->txDepth;
  if (dm_->txDepth > 0) return;
  NoteWriteLock(false);
  if (dm_->txRollbackOnly) {
    dm_->txRollbackOnly = false;
    dm_->run(QStringLiteral("ROLLBACK"), {}, nullptr, nullptr);
    throw AppError(QStringLiteral("操作未能完成，所有改动均已撤销。"));
  }
  try {
    dm_->run(QStringLiteral("COMMIT"), {}, nullptr, nullptr);
  } catch (...) {
    try {
      dm_->run(QStringLiteral("ROLLBACK"), {}, nullptr, nullptr);
    } catch (...) {
    }
    throw;
  }
}

// ---------------------------------------------------------------- Excel

void SetExcelFile(const QString& path) {
  CloseExcelFile();
  g_excelPath = path;  // the file itself is first touched by the first read
}

void CloseExcelFile() {
  g_excelPath.clear();
  if (F_DataModule) F_DataModule->Q_Excel.close();
}

QString CurrentExcelFile() { return g_excelPath; }

TQuery& OpenExcelSheet(const QString& sheetName) {
  TQuery& q = current()->Q_Excel;
  q.close();
  if (g_excelPath.isEmpty()) throw AppError(QStringLiteral("请先选择要导入的Excel文件！"));
  ExcelSheet sheet = ReadExcelSheet(g_excelPath, sheetName);
  std::vector<QVariantList> rows;
  rows.reserve(sheet.rows.size());
  for (const QStringList& r : sheet.rows) {
    QVariantList vr;
    vr.reserve(r.size());
    for (const QString& c : r) vr.append(c);
    rows.push_back(std::move(vr));
  }
  q.setRows(sheet.columns, std::move(rows));
  return q;
}

// ---------------------------------------------------------------- exception handler

void ApplicationEvents1Exception(const std::exception& e) {
  QString msg = ExceptionText(e);
  // Lower-case ASCII letters only, as the user has always seen these messages.
  QString lower = msg;
  for (QChar& c : lower)
    if (c.unicode() < 128) c = c.toLower();
  if (lower.contains(QLatin1String("tzb.db")) || lower.contains(QLatin1String("tzb.mdb"))) {
    ShowMessage(QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"), kCaptionInfo, MsgButtons::Ok);
    EndProgram(1);
  }
  ShowMessage(lower, kCaptionInfo, MsgButtons::Ok);
}
