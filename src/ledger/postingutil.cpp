/*
 * Gives document postings their shared steps: rounding at the session's decimals, checks that
 * refuse a bad document before it is written, row inserts, and stock and average cost updates.
 * Single-row calls go through InsertRow or ChangeStock; lists go through ExecWithRows,
 * SelectWithRows or ExecByKeyRounds, which cut them into chunks and feed each chunk to one
 * statement as a table v. Statement texts, numeric column lists and the checkpoint hook are kept
 * in function-local statics shared by the callers. The stock, batch and freight writers open no
 * transaction here, so a caller that needs several writes to stand or fall together must hold one.
 * Stock rows have to be changed before averages are read from them.
 */
#include "ledger/postingutil.h"
#include "base/formats.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/workkey.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace posting {

namespace {
// A function-local static is built on first use, so the hook can be set whatever order other
// statics are initialised in.
CheckpointHook& hook() {
  static CheckpointHook h;
  return h;
}
}  // namespace

double RoundTo(double value, int decimals) { return RoundHalfAway(value, decimals); }

// The decimals are read from the session at each call, so a changed setting counts from the next
// rounding on.
double RoundMoney(double value) { return RoundTo(value, Session().MoneyDecimals); }
double RoundQty(double value) { return RoundTo(value, Session().QtyDecimals); }

// The setting is text: when it is empty or no whole number, the money decimals take its place.
int TotalsDecimals() {
  bool ok = false;
  const int d = Session().TotalsDecimals.toInt(&ok);
  return ok ? d : Session().MoneyDecimals;
}

// With the switch off the value comes back unrounded, whereas RoundTotals rounds regardless of the
// switch.
double RoundTotalsIfOn(double value) {
  return IsTrueText(Session().TotalsDecimalsOn) ? RoundTo(value, TotalsDecimals()) : value;
}

double RoundTotals(double value) { return RoundTo(value, TotalsDecimals()); }

// Both arguments are pasted in as SQL expressions, not bound; the parentheses keep a sum such as
// a+b whole before the product is taken. The decimals become part of the text.
QString PerUnitQtySql(const QString& perUnit, const QString& units) {
  return QStringLiteral("qw_round((%1)*(%2), %3)").arg(perUnit, units).arg(Session().QtyDecimals);
}

// Stock quantities keep at least three decimals: a setting of 2 gives 3, a setting of 4 stays 4.
// The SQL form below uses the same count, so both sides round alike.
int StockQtyDecimals() { return std::max(int(Session().QtyDecimals), 3); }

double PerUnitStockQty(double perUnit, double units) { return RoundTo(perUnit * units, StockQtyDecimals()); }

QString PerUnitStockQtySql(const QString& perUnit, const QString& units) {
  return QStringLiteral("qw_round((%1)*(%2), %3)").arg(perUnit, units).arg(StockQtyDecimals());
}

// Rounds the listed columns of one document in a single update; negative decimals mean the
// session's quantity decimals. The table and column names are pasted into the SQL, so they must
// come from code, and qtyCols needs at least one name or the set clause is empty.
void KeepLineQuantities(const QString& table, const QStringList& qtyCols, const QString& docNo, int decimals,
                        const QString& numberCol) {
  QStringList sets;
  const QString d = QString::number(decimals < 0 ? int(Session().QtyDecimals) : decimals);
  // A figure of 1e15 or more is written back as it stands, and so is NULL, because a comparison
  // with NULL sends the case to its else branch.
  for (const QString& c : qtyCols)
    sets << c + QStringLiteral("=case when abs(") + c + QStringLiteral(")<1e15 then qw_round(") + c + QStringLiteral(",") + d +
                QStringLiteral(") else ") + c + QStringLiteral(" end");
  ExecSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
              QStringLiteral(" where ") + numberCol + QStringLiteral("=?"),
          {docNo});
}

// Eight decimals instead of the money decimals keep the fraction of a weighed quantity: 1.255 at
// 3.333 stays 4.182915.
double OpeningWeighedValue(double qty, double price) { return RoundTo(qty * price, 8); }

QString TodayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A bare ten-character date is taken to the end of its day; text of another length, such as one
// that already has a time, is returned unchanged.
QString EndOfDay(const QString& date) {
  return date.size() == 10 ? DayEndText(date) : date;
}

bool FifoCosting() { return Session().CostMethod == QLatin1String("1"); }

// NULL and text that is no number both count as 0, so a caller that must tell them from a real
// zero has to look at the variant itself.
double Num(const QVariant& v) {
  if (v.isNull()) return 0.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

// The parse checks the calendar as well as the shape, so 2023-02-30 is refused. The message quotes
// the date as it was stored, not the shortened text.
QString InvalidDocumentDateRefusal(const QString& docNo, const QString& date) {
  if (QDate::fromString(Date10(date), QStringLiteral("yyyy-MM-dd")).isValid()) return {};
  return QStringLiteral("单据%1的日期“%2”无效，不能审核！").arg(docNo, date);
}

QString UnknownWarehouseRefusal(const QString& docNo, const QString& warehouse) {
  if (!QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull()) return {};
  return QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(docNo, warehouse);
}

// The date is proved valid before it is handed to the settlement check; either refusal leaves by
// exception.
void RequireDocumentDate(const QString& docNo, const QString& date) {
  if (const QString r = InvalidDocumentDateRefusal(docNo, date); !r.isEmpty()) throw AppError(r);
  // A settlement may have run since the window offered the approval.
  RefuseCheckInWrite(docNo, date);
}

namespace {

// The numeric columns of the tables in the database in use, as of one schema version of one
// connection: after a restore, a reconnect or an upgrade a table may have others.
struct NumberColumns {
  // Column names by table name, as spelled by the caller.
  QHash<QString, QStringList> byTable;
  // The connection and schema version below hold for the whole map, so a change of either empties
  // it for every table.
  quint64 serial = 0;
  // -1 until a version has been read.
  qint64 version = -1;
};
NumberColumns& numberColumnsCache() {
  static NumberColumns c;
  return c;
}

// SQLite changes this number whenever the schema changes, which is what makes it usable as the
// cache's stamp.
qint64 schemaVersion() { return QueryValue(QStringLiteral("PRAGMA schema_version")).toLongLong(); }

// The table's numeric columns, read afresh when the connection or the schema version (when
// given) differs from the one they were read under.
const QStringList& numberColumns(const QString& table, qint64 version = -1) {
  NumberColumns& c = numberColumnsCache();
  const quint64 serial = F_DataModule ? F_DataModule->connectionSerial() : 0;
  // Without a version (-1) only a new connection empties the cache; an upgrade on the same
  // connection is then noticed by the caller, from the version its rows bring along.
  if (serial != c.serial || (version >= 0 && version != c.version)) {
    c.byTable.clear();
    c.serial = serial;
    c.version = version >= 0 ? version : schemaVersion();
  }
  auto it = c.byTable.find(table);
  if (it != c.byTable.end()) return *it;
  QStringList cols;
  TQuery q;
  // Columns are picked by the start of their declared type, so a new figure column is checked only
  // when its type begins with NUM, INT, REAL or DOUBLE.
  OpenQuery(q,
            QStringLiteral("select name from pragma_table_info(?) where upper(type) like 'NUM%' or "
                           "upper(type) like 'INT%' or upper(type) like 'REAL%' or upper(type) like 'DOUBLE%'"),
            {table});
  for (; !q.eof(); q.next()) cols << q.text(QStringLiteral("name"));
  // The reference points into the cache and is good until the cache changes; RequireFiniteNumbers
  // copies the list before it alters it.
  return *c.byTable.insert(table, cols);
}
}  // namespace

// Reads the numeric columns of the rows that match where and throws at the first figure
// IsRealFigure refuses. The first pass trusts the cached column list; if that proves stale, a
// second pass asks for the schema version and rereads the list. With no matching row there is
// nothing to refuse.
void RequireFiniteNumbers(const QString& table, const QString& where, const QVariantList& params,
                          const QString& docNo, const QStringList& rewritten) {
  // The rows come with the schema version they were read under, so that no statement of its
  // own asks for it: a column list kept from another version is read again, and so is one
  // whose read fails (a column it names may be gone).
  for (int attempt = 0; attempt < 2; ++attempt) {
    QStringList cols = attempt == 0 ? numberColumns(table) : numberColumns(table, schemaVersion());
    // Columns named in rewritten are left out of the check, whatever they hold.
    for (const QString& c : rewritten) cols.removeAll(c);
    if (cols.isEmpty()) return;
    const int n = int(cols.size());
    bool stale = false;
    try {
      // The schema version is selected last, so it sits at index n, just behind the n checked
      // columns.
      TCursor q(QStringLiteral("select ") + cols.join(QLatin1Char(',')) +
                    QStringLiteral(", (select schema_version from pragma_schema_version) from ") + table +
                    QStringLiteral(" where ") + where,
                params);
      while (q.next()) {
        // Compared before any figure of the row is judged; the second pass skips this, having just
        // read the version.
        if (attempt == 0 && q.int64(n) != numberColumnsCache().version) {
          stale = true;
          break;
        }
        for (int i = 0; i < n; ++i) {
          // An empty column is no bad figure and passes.
          if (q.isNull(i)) continue;
          const QVariant v = q.value(i);
          bool ok = false;
          const double d = v.toDouble(&ok);
          // Text that does not convert to a number passes too; the refusal is for values that
          // convert but are not real figures.
          if (ok && !IsRealFigure(d))
            throw AppError(QStringLiteral("单据%1中的数值%2（%3）无效，不能审核！").arg(docNo, cols[i], v.toString()));
        }
      }
    } catch (const DbError&) {
      // The list was fresh on this pass, so the failure has another cause and goes to the caller.
      if (attempt == 1) throw;
      stale = true;
    }
    if (!stale) return;
  }
}

// The first refusal wins: the quantity as a figure, then the other figures, then the quantity's
// sign. The sign is tested after rounding, so 0.004 at two quantity decimals becomes 0 and is
// refused.
QString LineFiguresRefusal(double qty, const QString& qtyCaption, const QList<FigureField>& others,
                           const QString& qtyRefusal) {
  if (const QString r = RealFigureRefusal(qty, qtyCaption); !r.isEmpty()) return r;
  if (const QString r = FiguresRefusal(others); !r.isEmpty()) return r;
  return RoundQty(qty) > 0 ? QString() : qtyRefusal;
}

QString NonPositiveQuantityRefusal(const QString& table, const QString& qtyCol, const QString& where,
                                   const QVariantList& params, const QString& refusal) {
  // The condition is put in parentheses so that an "or" inside it cannot escape the quantity test.
  // A NULL quantity counts as 0 and is therefore bad.
  const bool bad = !QueryValue(QStringLiteral("select 1 from ") + table + QStringLiteral(" where (") + where +
                                   QStringLiteral(") and not coalesce(") + qtyCol + QStringLiteral(",0)>0 limit 1"),
                               params)
                        .isNull();
  return bad ? refusal : QString();
}

void RequirePositiveQuantities(const QString& table, const QString& qtyCol, const QString& where,
                               const QVariantList& params, const QString& refusal) {
  const QString why = NonPositiveQuantityRefusal(table, qtyCol, where, params, refusal);
  if (!why.isEmpty()) throw AppError(why);
}

// An empty hook, which is also the initial state, turns Checkpoint into a no-op.
void SetCheckpointHook(CheckpointHook h) { hook() = std::move(h); }

void Checkpoint(const char* step) {
  if (hook()) hook()(step);
}

}  // namespace posting

namespace posting {

// This list decides both which inserts are stamped with a window key and which tables are cleared
// of earlier runs, so a table added here must have a w_key column.
const std::vector<const char*>& WorkTables() {
  static const std::vector<const char*> tables{"tzb_tempspxf", "tzb_tempspxf2", "tzb_scjgdpltmp",
                                               "tzb_plxxtmp",  "tzb_gdzctmp",   "tzb_cfsptmp",
                                               "tzb_goodstmp", "tzb_goodsdwtmp", "tzb_khjhsptmp"};
  return tables;
}

// Takes one bound value, the id. A row without a key counts as having an empty one, so it matches
// only where qw_wkey() is empty too.
QString OwnWorkRowById() { return QStringLiteral("id=? and coalesce(w_key,'')=qw_wkey()"); }

// Deletes the work rows whose key starts with this station's prefix but not with this run's, in
// one transaction, and returns how many went. Rows of other stations and rows with a NULL key
// stay.
int ClearEarlierRunsWorkRows() {
  const QString station = WorkStationKeyPrefix(), run = WorkRunKeyPrefix();
  // An empty station prefix would equal the zero-length start of every key and so reach other
  // stations' rows.
  if (station.isEmpty() || run.isEmpty()) return 0;
  int deleted = 0;
  Transaction tx;
  for (const char* t : WorkTables())
    deleted += ExecSql(QStringLiteral("delete from ") + QLatin1String(t) +
                           QStringLiteral(" where substr(w_key,1,?)=? and substr(w_key,1,?)<>?"),
                       {station.size(), station, run.size(), run});
  tx.commit();
  return deleted;
}

namespace {
bool IsWorkTable(const char* table) {
  for (const char* t : WorkTables())
    if (qstrcmp(table, t) == 0) return true;
  return false;
}

// The column list and one row's value marks ("(?,?,..)") of an insert of fields into table. A
// work row, inserted alone or with others, is stamped with the current window's key
// (platform/workkey.h): without it no window would find the rows it staged, and a window of no
// key would take another's.
void insertColumns(const char* table, const Fields& fields, QString* cols, QString* marks) {
  // For a work table, fields a and b give "w_key,a,b" and "(qw_wkey(),?,?)". The key is computed
  // inside the SQL and takes no bound value, so the parameters still match the fields one to one.
  const bool work = IsWorkTable(table);
  *cols = work ? QStringLiteral("w_key") : QString();
  *marks = QStringLiteral("(") + (work ? QStringLiteral("qw_wkey()") : QString());
  for (const auto& f : fields) {
    if (!cols->isEmpty()) {
      *cols += QLatin1Char(',');
      *marks += QLatin1Char(',');
    }
    *cols += QLatin1String(f.first);
    *marks += QLatin1Char('?');
  }
  *marks += QLatin1Char(')');
}
}  // namespace

// Table and column names go into the SQL unescaped and must be constants of the code; the values
// are bound in field order. Returns the new row's id, read directly after the insert so that no
// other insert comes between.
qint64 InsertRow(const char* table, const Fields& fields) {
  // The statement text of each table and column list is made once: postings insert the same
  // rows again and again, and the text is the key of the data module's kept statement.
  static QHash<QByteArray, QString> texts;
  // The key lists the columns in their given order, so the same columns in another order make a
  // second text, as their values are bound in that order.
  QByteArray key(table);
  for (const auto& f : fields) {
    key += ',';
    key += f.first;
  }
  auto it = texts.constFind(key);
  if (it == texts.cend()) {
    QString cols, marks;
    insertColumns(table, fields, &cols, &marks);
    it = texts.insert(key, QStringLiteral("insert into ") + QLatin1String(table) + QStringLiteral(" (") + cols +
                               QStringLiteral(") values ") + marks);
  }
  QVariantList values;
  values.reserve(fields.size());
  for (const auto& f : fields) values << f.second;
  ExecSql(*it, values);
  return LastInsertId().toLongLong();
}

QString Cut(const QString& text, int length) { return text.size() > length ? text.left(length) : text; }

}  // namespace posting

namespace posting {

// A missing factor (zero) counts as 1, so callers can divide by the result; a negative factor is
// kept.
double UnitFactor(double f) { return std::fabs(f) < 1e-12 ? 1.0 : f; }

// Normally total over base quantity: 120 for 24 pieces is 5 each. With no base quantity the
// entered unit's cost is broken down instead: 60 per box of 12 is also 5.
double BaseUnitCost(double totalCost, double baseQty, double unitCost, double factor) {
  if (IsZeroQty(baseQty)) return unitCost / UnitFactor(factor);
  return totalCost / baseQty;
}

// The d values are changes, added to what the row holds. newCost is written only when the goods
// have no row in the warehouse yet; an existing row keeps its kc_cbj.
void ChangeStock(const QString& goods, const QString& warehouse, double dSl, double dZsl, double dXssl,
                 double newCost) {
  const int n = ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=coalesce(kc_sl,0)+?, kc_zsl=coalesce(kc_zsl,0)+?, "
                                       "kc_xssl=coalesce(kc_xssl,0)+? where g_sn=? and ck_sn=?"),
                        {dSl, dZsl, dXssl, goods, warehouse});
  if (n == 0)
    InsertRow("tzb_kcsp", {{"g_sn", goods},
                           {"ck_sn", warehouse},
                           {"kc_sl", dSl},
                           {"kc_cbj", newCost},
                           {"kc_xssl", dXssl},
                           {"kc_zsl", dZsl}});
}

// Weighted over all warehouses: 10 at 2 and 30 at 4 give 140 / 40 = 3.5. An aggregate yields a row
// even for goods without stock, so it is the zero quantity test that returns false there, with
// *average untouched.
bool GoodsBookAverage(const QString& goods, double* average) {
  TCursor q(QStringLiteral("select coalesce(sum(kc_zsl),0) as z, coalesce(sum(kc_cbj*kc_zsl),0) as v from tzb_kcsp "
                           "where g_sn=?"),
            {goods});
  if (!q.next()) return false;
  const double z = q.num(0);
  if (IsZeroQty(z)) return false;
  *average = RoundMoney(std::fabs(q.num(1) / z));
  return true;
}

QString GoodsColumnsSql() {
  return QStringLiteral("g.g_name as goods_name, g.g_jm as goods_jm, g.dw_name as goods_dw, g.gg_name as goods_gg, "
                        "g.color_name as goods_color, g.g_pjjj as goods_pjjj");
}

// The query's line table must have the alias l. Taking the smallest id keeps a line from being
// doubled when several goods rows share its code, and the left join keeps lines whose goods are
// gone.
QString GoodsJoinSql() {
  return QStringLiteral(" left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) ");
}

void AddProductionPlanRow(const QString& docNo, const QString& expected, const QString& op) {
  InsertRow("tzb_planpd", {{"gl_djh", docNo},
                           {"g_sn", QString()},
                           {"plan_yqrq", expected},
                           {"plan_jhrq", QString()},
                           {"plan_sort", 0},
                           {"plan_note", QString()},
                           {"id2", 0},
                           {"a_name", op},
                           {"plan_down", QStringLiteral("下移")},
                           {"plan_up", QStringLiteral("上移")},
                           {"plan_flag", 0}});
}

// Each cost above zero is written twice with a negative sign, as an expense row and as a cash
// journal row: freight 30 gives -30 in both.
void PostFreightAndPacking(const QString& docNo, const QString& date, const QString& op, const QString& clerkSn,
                           const QString& clerkName, const QString& docText, const QString& partnerSn,
                           const QString& partnerName, const QString& account, double freight, double packing) {
  const struct {
    double amount;
    const char* type;
    const char* what;
  } costs[] = {{freight, "运费", "产生的运费"}, {packing, "包装费", "产生的包装费"}};
  for (const auto& c : costs) {
    // Written as a negated comparison so that a value that is not a number is skipped as well.
    if (!(c.amount > 0)) continue;
    const QString note = docText + docNo + QString::fromUtf8(c.what);
    // Asked only once a cost is to be booked, so a document without costs needs no account, and
    // before the first row is written.
    RefuseMissingAccount(account);
    InsertRow("tzb_yyfy", {{"gl_djh", docNo},
                           {"fy_rq", date},
                           {"fy_lx", QString::fromUtf8(c.type)},
                           {"fy_je", -c.amount},
                           {"u_sn", clerkSn},
                           {"fy_note", note},
                           {"a_name", op},
                           {"fy_sc", QStringLiteral("费用")},
                           {"de_sn", QStringLiteral("100001")},
                           {"fy_kmmc", QStringLiteral("现金")},
                           {"fy_chk", QStringLiteral("1")},
                           {"fy_flag", QStringLiteral("1")}});
    InsertRow("tzb_xjyh", {{"gl_djh", docNo},
                           {"ghs_sn", partnerSn},
                           {"ghs_name", partnerName},
                           {"xj_rq", date},
                           {"xj_dlx", QStringLiteral("费用付款")},
                           {"u_name", clerkName},
                           {"xj_je", -c.amount},
                           {"xj_kmmc", account},
                           {"xj_note", note},
                           {"a_name", op},
                           {"xj_chk", QStringLiteral("1")},
                           {"xj_ljje", 0}});
  }
  // One recalculation after the loop covers both journal rows.
  RecalcAccountBalances(account, date);
}

}  // namespace posting


namespace posting {

namespace {

// Chunk sizes of the row lists: a long list goes by chunks of 128 rows, then of 16, and the rest
// as one chunk of its own size. No chunk is padded (padding rows cost their binding and a sort
// to skip them), and a statement has at most 17 texts, each prepared once.
constexpr int kSmallChunk = 16;
constexpr int kLargeChunk = 128;

// 300 rows go as 128, 128, 16, 16 and 12.
qsizetype chunkSize(qsizetype left) {
  return left >= kLargeChunk ? kLargeChunk : left >= kSmallChunk ? kSmallChunk : left;
}

// "with v(k,<names>) as (values (?,..),..) <body>" for chunks of `chunk` rows, made once.
const QString& withRowsText(const QString& names, const QString& body, int columns, int chunk) {
  // Two rows with names "g,q" give "with v(k,g,q) as (values (?,?,?),(?,?,?))" and then the body.
  // The texts are kept for good, so a body should be fixed text, with changing values passed as
  // rows or extra.
  static QHash<QString, QString> texts;
  const QString key = QString::number(chunk) + QLatin1Char('|') + names + QLatin1Char('|') + body;
  auto it = texts.constFind(key);
  if (it != texts.cend()) return *it;
  QString row = QStringLiteral("(?");
  for (int c = 0; c < columns; ++c) row += QStringLiteral(",?");
  row += QLatin1Char(')');
  QString text = QStringLiteral("with v(k,") + names + QStringLiteral(") as (values ");
  text.reserve(text.size() + chunk * (row.size() + 1) + body.size() + 2);
  for (int r = 0; r < chunk; ++r) {
    if (r) text += QLatin1Char(',');
    text += row;
  }
  text += QStringLiteral(") ") + body;
  return *texts.insert(key, text);
}

// Calls run(text, params) once per chunk of rows.
template <typename Run>
void forEachChunk(const QString& names, const QString& body, const QList<QVariantList>& rows, const QVariantList& extra,
                  Run run) {
  // The column count comes from the commas in names, so each row must hold as many values as there
  // are names; k is added here and not counted.
  const int columns = int(names.count(QLatin1Char(','))) + 1;
  for (qsizetype at = 0; at < rows.size();) {
    const qsizetype take = chunkSize(rows.size() - at);
    QVariantList params;
    params.reserve(take * (columns + 1) + extra.size());
    for (qsizetype i = at; i < at + take; ++i) {
      const QVariantList& r = rows[i];
      if (r.size() != columns) throw AppError(QStringLiteral("内部错误：批量写入的列数不符"));
      // k is the row's place in the whole list, not in its chunk, so ordering by it follows the
      // caller's order.
      params << QVariant(qint64(i));
      params += r;
    }
    // The extra values come after the rows because the body stands behind the values list; they
    // are bound again for every chunk.
    params += extra;
    run(withRowsText(names, body, columns, int(take)), params);
    at += take;
  }
}

}  // namespace

int ExecWithRows(const QString& names, const QString& body, const QList<QVariantList>& rows, const QVariantList& extra) {
  int changed = 0;
  forEachChunk(names, body, rows, extra,
               [&](const QString& sql, const QVariantList& params) { changed += ExecSql(sql, params); });
  return changed;
}

std::vector<QVariantList> SelectWithRows(const QString& names, const QString& body, const QList<QVariantList>& rows,
                                         const QVariantList& extra) {
  std::vector<QVariantList> out;
  forEachChunk(names, body, rows, extra, [&](const QString& sql, const QVariantList& params) {
    TQuery q;
    OpenQuery(q, sql, params);
    for (const QVariantList& r : q.rows()) out.push_back(r);
  });
  return out;
}

// An update joined to v applies just one of several v rows that hit the same target, so rows with
// equal keys are spread over rounds. Keys A, B, A put rows 0 and 1 in the first round and row 2 in
// the second. keys runs parallel to rows.
void ExecByKeyRounds(const QString& names, const QStringList& bodies, const QStringList& keys,
                     const QList<QVariantList>& rows) {
  QList<QList<QVariantList>> rounds;
  QHash<QString, int> seen;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // n is how often the key came before; it grows by one at a time, so it is at most one past the
    // last round.
    const int n = seen[keys[i]]++;
    if (n == rounds.size()) rounds.append(QList<QVariantList>());
    rounds[n].append(rows[i]);
  }
  // All bodies finish a round before the next begins, so a later round sees the rows an earlier
  // one inserted.
  for (const auto& round : rounds)
    for (const QString& body : bodies) ExecWithRows(names, body, round);
}

// The first row sets the columns; the others must have the same ones in the same order, or an
// AppError is thrown. Chunks sent before the faulty row are already written by then and need the
// caller's transaction to undo them.
void InsertRows(const char* table, const QList<Fields>& rows) {
  if (rows.isEmpty()) return;
  const Fields& first = rows.first();
  QString cols, row;
  insertColumns(table, first, &cols, &row);
  // A plain multi-row insert: its rows go in in the order of its VALUES, so ids follow the lines.
  static QHash<QString, QString> texts;
  for (qsizetype at = 0; at < rows.size();) {
    const qsizetype take = chunkSize(rows.size() - at);
    // cols includes w_key for a work table, and take fixes the number of value groups, so one key
    // stands for one exact text.
    const QString key = QString::number(take) + QLatin1Char('|') + QLatin1String(table) + QLatin1Char('|') + cols;
    auto it = texts.constFind(key);
    if (it == texts.cend()) {
      QString text = QStringLiteral("insert into ") + QLatin1String(table) + QStringLiteral(" (") + cols +
                     QStringLiteral(") values ");
      for (qsizetype r = 0; r < take; ++r) text += (r ? QStringLiteral(",") : QString()) + row;
      it = texts.insert(key, text);
    }
    QVariantList params;
    params.reserve(take * first.size());
    for (qsizetype i = at; i < at + take; ++i) {
      const Fields& f = rows[i];
      if (f.size() != first.size()) throw AppError(QStringLiteral("内部错误：批量写入的列数不符"));
      for (qsizetype c = 0; c < f.size(); ++c) {
        if (qstrcmp(f[c].first, first[c].first) != 0) throw AppError(QStringLiteral("内部错误：批量写入的列不符"));
        params << f[c].second;
      }
    }
    ExecSql(*it, params);
    at += take;
  }
}

// Two changes of +5 and -2 to a stock row that does not exist yet take two rounds: the first
// inserts 5, the second updates it to 3.
void ChangeStocks(const QList<StockChange>& changes) {
  QList<QVariantList> rows;
  QStringList keys;
  rows.reserve(changes.size());
  keys.reserve(changes.size());
  for (const StockChange& c : changes) {
    // The values must stay in the order of the names g,w,sl,zsl,xssl,cb passed below.
    rows << QVariantList{c.goods, c.warehouse, c.dSl, c.dZsl, c.dXssl, c.newCost};
    // Codes that compare equal (without letter case) reach one stock row: they share their rounds.
    keys << CodeKey(c.goods, c.warehouse);
  }
  // Each round as ChangeStock does it: the update, then the row where the update found none.
  ExecByKeyRounds(QStringLiteral("g,w,sl,zsl,xssl,cb"),
                  {QStringLiteral("update tzb_kcsp set kc_sl=coalesce(kc_sl,0)+v.sl, kc_zsl=coalesce(kc_zsl,0)+v.zsl, "
                                  "kc_xssl=coalesce(kc_xssl,0)+v.xssl from v where tzb_kcsp.g_sn=v.g and "
                                  "tzb_kcsp.ck_sn=v.w"),
                   QStringLiteral("insert into tzb_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl,kc_zsl) select g,w,sl,cb,xssl,zsl "
                                  "from v where not exists (select 1 from tzb_kcsp s where s.g_sn=v.g "
                                  "and s.ck_sn=v.w) order by k")},
                  keys, rows);
}

// Adds to the goods' own stock figure; a code without a goods row changes nothing, as there is no
// insert here.
void ChangeGoodsStocks(const QList<std::pair<QString, double>>& changes) {
  QList<QVariantList> rows;
  QStringList keys;
  for (const auto& [goods, q] : changes) {
    rows << QVariantList{goods, q};
    keys << CodeKey(goods);
  }
  ExecByKeyRounds(QStringLiteral("g,q"),
                  {QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+v.q from v where tzb_goods.g_sn=v.g")}, keys,
                  rows);
}

// Call after the stock rows have changed, because the averages are computed from them. The second
// value of a pair is the fallback price, stored when the goods' quantities sum to zero; if goods
// come twice, the later pair is written last and stands.
void RefreshGoodsAverages(const QList<std::pair<QString, double>>& moved) {
  QStringList goods, keys;
  for (const auto& m : moved)
    if (!goods.contains(m.first)) goods << m.first;
  const QHash<QString, double> averages = GoodsBookAverages(goods);
  QList<QVariantList> rows;
  for (const auto& [g, price] : moved) {
    rows << QVariantList{g, averages.value(g, price)};
    keys << CodeKey(g);
  }
  ExecByKeyRounds(QStringLiteral("g,a"), {QStringLiteral("update tzb_goods set g_pjjj=v.a from v where tzb_goods.g_sn=v.g")},
                  keys, rows);
}

// Goods whose quantities sum to zero are missing from the result, so a caller must supply its own
// value for them, as RefreshGoodsAverages does.
QHash<QString, double> GoodsBookAverages(const QStringList& goods) {
  QList<QVariantList> rows;
  for (const QString& g : goods) rows << QVariantList{g};
  // Two sums read by one goods each, as GoodsBookAverage reads them (the same rows, in the same
  // order): a join grouped by goods could add them in another order.
  const std::vector<QVariantList> sums = SelectWithRows(
      QStringLiteral("g"),
      QStringLiteral("select v.g, (select coalesce(sum(kc_zsl),0) from tzb_kcsp where g_sn=v.g), (select "
                     "coalesce(sum(kc_cbj*kc_zsl),0) from tzb_kcsp where g_sn=v.g) from v "
                     "order by v.k"),
      rows);
  QHash<QString, double> out;
  for (const QVariantList& r : sums) {
    const double z = Num(r[1]);
    if (IsZeroQty(z)) continue;
    out.insert(VariantText(r[0]), RoundMoney(std::fabs(Num(r[2]) / z)));
  }
  return out;
}

}  // namespace posting
