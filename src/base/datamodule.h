#pragma once
// The one place through which both programs reach the database.
//
// Every statement takes its values as bound parameters ('?' placeholders and a
// QVariantList); no value from a user, a file or a peer is ever pasted into SQL text.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class TF_DataModule;
class QObject;
struct sqlite3;
struct sqlite3_stmt;

// A static result set: the rows of one statement, held in memory, read by field name.
class TQuery {
public:
  explicit TQuery(TF_DataModule* owner = nullptr) : owner_(owner) {}

  void setSql(const QString& sql, const QVariantList& params = {});
  const QString& sql() const { return sql_; }
  void setParams(const QVariantList& params) { params_ = params; }
  const QVariantList& params() const { return params_; }

  void open();   // runs the statement and holds its rows; the cursor stands on the first row
  int exec();    // runs a statement that returns no rows; the number of rows it changed
  void close();
  bool active() const { return active_; }

  // Fills the set from rows made elsewhere (an Excel sheet, a computed list).
  void setRows(const QStringList& columns, std::vector<QVariantList> rows);

  bool eof() const { return !active_ || row_ >= int(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }
  void first() { row_ = 0; }
  void next() { ++row_; }
  void last() { row_ = rows_.empty() ? 0 : int(rows_.size()) - 1; }
  int recordCount() const { return int(rows_.size()); }
  int recNo() const { return row_; }
  void setRecNo(int r) { row_ = r; }

  int fieldCount() const { return int(columns_.size()); }
  const QStringList& columns() const { return columns_; }
  QString fieldName(int col) const { return columns_.value(col); }
  int columnIndex(const QString& name) const;  // -1 when absent; letter case is ignored
  bool hasField(const QString& name) const { return columnIndex(name) >= 0; }

  // Values of the current row; an unknown field name raises an error.
  QVariant field(const QString& name) const;
  QVariant value(int col) const;
  QVariant value(int row, int col) const { return rows_.at(row).value(col); }
  QString text(const QString& name) const;
  double num(const QString& name) const;
  int integer(const QString& name) const;
  bool flag(const QString& name) const;  // a yes/no column: anything but 0, empty and NULL is yes

  const std::vector<QVariantList>& rows() const { return rows_; }

private:
  TF_DataModule* dm() const;
  void columnsChanged() { index_.clear(); }
  TF_DataModule* owner_;
  QString sql_;
  QVariantList params_;
  QStringList columns_;
  // Column positions by lower-case name, built once per result on the first lookup (the first
  // column of a name wins, as a scan from the left would).
  mutable QHash<QString, int> index_;
  std::vector<QVariantList> rows_;
  int row_ = 0;
  bool active_ = false;
};

// A forward-only read of one statement: each row is read from SQLite as it is stepped and
// nothing is held, so a read that needs one value, one row or one pass over many rows makes no
// result set. The statement comes from the module's cache and is given back at destruction.
class TCursor {
public:
  TCursor(const QString& sql, const QVariantList& params = {}, TF_DataModule* dm = nullptr);
  ~TCursor();
  TCursor(const TCursor&) = delete;
  TCursor& operator=(const TCursor&) = delete;

  bool next();  // steps to the next row; false after the last
  int columnCount() const;
  bool isNull(int col) const;
  QVariant value(int col) const;  // as TQuery reads it
  double num(int col) const;      // NULL and text that is no number read as 0
  qint64 int64(int col) const;    // as num(), rounded
  QString text(int col) const;    // as VariantText(value(col))
  // The statement itself, for a pass that reads a great many cells as SQLite stores them (the
  // storage class of a number decides how SQLite sums it) or runs one write many times (reset,
  // bind, step). It stays the cursor's: given back to the cache at destruction.
  sqlite3_stmt* statement() const { return st_; }

private:
  TF_DataModule* dm_;
  QString sql_;
  sqlite3_stmt* st_ = nullptr;
  std::vector<QByteArray> texts_;  // the bound texts, alive while the statement runs
  int trace_ = -1;
  int rows_ = 0;
  bool cached_ = true;
  bool done_ = false;
};

// The write-ahead log is folded into the database file when the program idles once it holds
// this many pages (8 MB), and at once, inside the commit, beyond the larger figure (32 MB).
constexpr int kWalFoldWhenIdlePages = 2000;
constexpr int kWalFoldNowPages = 8000;

class TF_DataModule {
public:
  // Opens (creating when missing) data/<fileName> under the program folder.
  // connectionName lets a test open a second connection to the same file.
  explicit TF_DataModule(const QString& fileName = QStringLiteral("tzb.db"),
                         const QString& connectionName = QStringLiteral("ADOConn"));
  ~TF_DataModule();
  TF_DataModule(const TF_DataModule&) = delete;
  TF_DataModule& operator=(const TF_DataModule&) = delete;

  // The database file was made by this open: the caller creates the schema in it.
  bool createdNew() const { return createdNew_; }
  QString databasePath() const { return path_; }
  QString connectionName() const { return connName_; }
  // A number of this process's own for each opening of a database: what is kept about one
  // database's tables is kept under it (with the schema version), never carried to another.
  quint64 connectionSerial() const { return serial_; }
  QSqlDatabase& ADOConn() { return db_; }

  // Runs one statement with bound values. With rows != nullptr the result rows are read.
  int run(const QString& sql, const QVariantList& params, QStringList* columns,
          std::vector<QVariantList>* rows);
  QVariant lastInsertId() const { return lastInsertId_; }

  void ConnectDatabaseFile(const QString& fileName);
  void close();
  // How long a statement waits for another workstation's write lock before it fails.
  void setBusyTimeout(int milliseconds);

  // Transaction state, kept by the Transaction guard.
  int txDepth = 0;
  bool txRollbackOnly = false;

  // Statements run, kept for a benchmark that repeats the same work elsewhere: the text, the
  // values and how many rows were stepped (-1: to the end). nullptr keeps none.
  struct TraceEntry {
    QString sql;
    QVariantList params;
    int rows = -1;
  };
  void setTrace(std::vector<TraceEntry>* trace) { trace_ = trace; }

  TQuery QueryTmp{this};
  TQuery QueryTmp2{this};
  TQuery QuerySelect{this};
  TQuery Q_GoodsPrin{this};
  TQuery Q_Excel{this};

private:
  QString connName_;
  QString path_;
  QSqlDatabase db_;
  bool createdNew_ = false;
  quint64 serial_ = 0;
  QVariant lastInsertId_;
  friend class TCursor;
  sqlite3* handle();              // the connection's SQLite handle, set up on first use
  sqlite3* handle_ = nullptr;
  std::vector<TraceEntry>* trace_ = nullptr;
  static int walCommitted(void* self, sqlite3* db, const char* name, int pages);
  void foldWhenIdle();
  bool foldPending_ = false;
  std::unique_ptr<QObject> foldContext_;
  struct StatementCache;
  std::unique_ptr<StatementCache> cache_;
};

extern TF_DataModule* F_DataModule;

// Query helpers. All take the statement's values as bound parameters.
void SetQuerySql(TQuery& query, const QString& sql, const QVariantList& params = {});
void OpenQuery(TQuery& query, const QString& sql, const QVariantList& params = {});
TQuery& OpenSelect(const QString& sql, const QVariantList& params = {});
// First field of the first row as text; "" with no row and with NULL.
QString QueryScalar(const QString& sql, const QVariantList& params = {});
// First field of the first row as a value (null QVariant with no row).
QVariant QueryValue(const QString& sql, const QVariantList& params = {});
double QueryNumber(const QString& sql, const QVariantList& params = {});
int ExecSql(const QString& sql, const QVariantList& params = {});
QVariant LastInsertId();
void DropTableIfExists(const QString& table);
void DropIndexIfExists(const QString& index, const QString& table);
bool TableExists(const QString& table);
bool ColumnExists(const QString& table, const QString& column);
void ConnectDatabaseFile(const QString& fileName);

// A value as the text a reader of the original database would see: whole numbers without
// decimals, other numbers without trailing zeros, NULL as "".
QString VariantText(const QVariant& v);

// What SQLite said of a failed call, in the system's words where the operator can act on it: a
// database that another workstation (or the till) holds for writing past the busy timeout says
// so and asks to try again; any other failure keeps SQLite's text.
extern const char16_t kDatabaseBusyText[];
QString SqliteErrorText(int code, const QString& sqliteText);

// Groups writes that must stand or fall together. The outermost guard begins an immediate
// transaction; nested guards join it. A guard left without commit() rolls everything back
// (a nested one marks the whole transaction to be rolled back).
class Transaction {
public:
  explicit Transaction(TF_DataModule* dm = nullptr);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

private:
  TF_DataModule* dm_;
  bool done_ = false;
};

// The workbook being imported: rows of a named sheet, read as text, on Q_Excel.
void SetExcelFile(const QString& path);
void CloseExcelFile();
QString CurrentExcelFile();
// Reads the sheet into F_DataModule->Q_Excel: the first row gives the column names.
TQuery& OpenExcelSheet(const QString& sheetName);

// Handler of every exception that reaches the message loop.
void ApplicationEvents1Exception(const std::exception& e);
