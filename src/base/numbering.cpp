#include "base/numbering.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <signal.h>
#include <sys/types.h>

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "platform/apperror.h"

namespace {

// Upper bound of a prefix range: every text that begins with the stem sorts below it.
QString RangeEnd(const QString& stem) { return stem + QChar(0xFFFF); }

// The greatest value of table.column that begins with stem, "" when none. The range
// condition lets an index on the column answer it without reading the table.
QString MaxWithStem(const QString& table, const QString& column, const QString& stem) {
  const QString t = SqlName(table), c = SqlName(column);
  return QueryScalar(QStringLiteral("select %2 from %1 where %2 >= ? and %2 < ? and %2 like ? escape '\\' "
                                    "order by %2 desc limit 1")
                         .arg(t, c),
                     {stem, RangeEnd(stem), LikeStartsWith(stem)});
}

bool Exists(const QString& sql, const QVariantList& params) { return !QueryValue(sql, params).isNull(); }

QString DayStem(const QString& prefix, const QString& dateText) {
  const QDate d = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) throw AppError(QStringLiteral("“%1”不是有效的日期").arg(dateText));
  return prefix + d.toString(QStringLiteral("yyMMdd"));
}

// The fallback goods code of a prefix: its first seven characters, padded with "0" to
// seven, then "1".
QString FallbackGoodsSn(const QString& prefix) {
  QString p = prefix.left(7);
  p += QString(7 - p.size(), QLatin1Char('0'));
  return p + QLatin1Char('1');
}

// The greatest all-digit goods code beginning with prefix and exactly len characters long.
QString MaxNumericGoodsSn(const QString& prefix, int len) {
  return QueryScalar(
      QStringLiteral("select g_sn from tzb_goods where g_sn >= ? and g_sn < ? and g_sn like ? escape '\\' "
                     "and length(g_sn) = ? and g_sn not glob '*[^0-9]*' "
                     "order by g_sn desc limit 1"),
      {prefix, RangeEnd(prefix), LikeStartsWith(prefix), len});
}

}  // namespace

QString NextSerial(const QString& table, const QString& column) {
  const QString t = SqlName(table), c = SqlName(column);
  // Longest first, then greatest: the numeric maximum also past six digits.
  const QString best = QueryScalar(
      QStringLiteral("select %2 from %1 where %2 is not null and %2 <> '' "
                     "order by length(%2) desc, %2 desc limit 1")
          .arg(t, c));
  if (best.isEmpty()) return QStringLiteral("100001");
  bool ok = false;
  const qlonglong v = best.trimmed().toLongLong(&ok);
  if (!ok) throw AppError(QStringLiteral("%1 中的编号“%2”不是数字").arg(table, best));
  return QString::number(v + 1);
}

QString NextDocNo(const QString& table, const QString& column, const QString& prefix,
                  const QString& dateText) {
  const QString stem = DayStem(prefix, dateText);
  QString best = MaxWithStem(table, column, stem);
  auto consider = [&](const QString& t) {
    const QString v = MaxWithStem(t, QStringLiteral("gl_djh"), stem);
    if (!v.isEmpty() && QString::compare(v, best, Qt::CaseSensitive) > 0) best = v;
  };
  if (prefix == QLatin1String("XS") || prefix == QLatin1String("XT")) {
    // The till's stored rows and the open sales and returns it recorded.
    consider(QStringLiteral("tzb_posxssp"));
    consider(QStringLiteral("tzb_lsxssptemp"));
  } else if (prefix == QLatin1String("YF") || prefix == QLatin1String("FK") ||
             prefix == QLatin1String("YS") || prefix == QLatin1String("SK")) {
    consider(QStringLiteral("tzb_ysyfk_dj"));
  }
  if (best.size() <= 12) return stem + QStringLiteral("10001");
  bool ok = false;
  int counter = best.mid(8, 5).toInt(&ok);
  if (!ok) throw AppError(QStringLiteral("单据编号“%1”的序号不是数字").arg(best));
  if (counter < 10000) counter = 10000;
  if (counter >= 99999)
    throw AppError(QStringLiteral("%1 当天的单据编号已用完").arg(stem));
  return stem + QString::number(counter + 1);
}

QString NextDocNoToday(const QString& table, const QString& column, const QString& prefix) {
  return NextDocNo(table, column, prefix, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

bool IsDocNoTaken(const QString& table, const QString& column, const QString& number) {
  const QString t = SqlName(table), c = SqlName(column);
  const QString op = Session().CurOperatorName;
  if (Exists(QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(t, c), {number})) {
    // Without an operator column the rows cannot be told apart: somebody holds the number.
    if (!ColumnExists(table, QStringLiteral("a_name"))) return true;
    if (!Exists(QStringLiteral("select 1 from %1 where %2 = ? and a_name = ? limit 1").arg(t, c),
                {number, op}))
      return true;
    // A row without an operator is not this operator's either.
    if (Exists(QStringLiteral("select 1 from %1 where %2 = ? and coalesce(a_name, '') <> ? limit 1")
                   .arg(t, c),
               {number, op}))
      return true;
  }
  if (number.startsWith(QLatin1String("XS")) || number.startsWith(QLatin1String("XT"))) {
    if (Exists(QStringLiteral("select 1 from tzb_lsxssptemp where gl_djh = ? limit 1"), {number}) ||
        Exists(QStringLiteral("select 1 from tzb_posxssp where gl_djh = ? limit 1"), {number}))
      return true;
  }
  return false;
}

QString ReserveDocNo(const QString& table, const QString& column, const QString& prefix,
                     const QString& dateText, const std::function<void(const QString&)>& write) {
  Transaction tx;  // BEGIN IMMEDIATE: no other program draws and writes until we commit
  const QString number = NextDocNo(table, column, prefix, dateText);
  if (write) write(number);
  tx.commit();
  return number;
}

QString EnsureDocNoFree(const QString& table, const QString& column, const QString& number,
                        const QString& dateText, const QString& headerTable,
                        const QString& headerColumn) {
  const QString t = SqlName(table), c = SqlName(column);
  Transaction tx;
  if (!IsDocNoTaken(table, column, number)) {
    // Only this operator's rows carry the number. When a saved document already stands
    // under it (another program logged in under the same name), its lines and ours cannot
    // be told apart: refuse rather than mix them.
    if (!headerTable.isEmpty() &&
        Exists(QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(SqlName(headerTable), SqlName(headerColumn)),
               {number}))
      throw AppError(QStringLiteral("单据号%1已被另一张已保存的单据使用，请关闭本单据后重新开单。").arg(number));
    tx.commit();
    return number;
  }
  const QString prefix = number.left(2);
  QString next = NextDocNo(table, column, prefix, dateText);
  if (!headerTable.isEmpty()) {
    const QString h = NextDocNo(headerTable, headerColumn, prefix, dateText);
    if (QString::compare(h, next, Qt::CaseSensitive) > 0) next = h;
  }
  if (ColumnExists(table, QStringLiteral("a_name")))
    ExecSql(QStringLiteral("update %1 set %2 = ? where %2 = ? and a_name = ?").arg(t, c),
            {next, number, Session().CurOperatorName});
  tx.commit();
  return next;
}

namespace {
// The claimant of this program: its workstation and process, and the opening of the database.
struct TClaimant {
  QString instance, host;
  qint64 pid = 0;
};
const TClaimant& ThisClaimant() {
  static const QString host = QSysInfo::machineHostName();
  static const qint64 pid = QCoreApplication::applicationPid();
  static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
  static QHash<quint64, TClaimant> bySerial;
  const quint64 serial = F_DataModule ? F_DataModule->connectionSerial() : 0;
  auto it = bySerial.find(serial);
  if (it == bySerial.end())
    it = bySerial.insert(serial, {QStringLiteral("%1/%2/%3/%4").arg(host).arg(pid).arg(run).arg(serial), host, pid});
  return *it;
}

QString ClaimTime(qint64 secondsBack = 0) {
  return QDateTime::currentDateTime().addSecs(-secondsBack).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool ProcessAlive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// This program's steady clock, in seconds (moved on by tests).
qint64& ClockShift() {
  static qint64 shift = 0;
  return shift;
}
qint64 SteadySeconds() {
  static QElapsedTimer started;
  if (!started.isValid()) started.start();
  return started.elapsed() / 1000 + ClockShift();
}

// The renewal each claim of another workstation last showed, and since when (steady clock).
struct TSeenBeat {
  QString beat;
  qint64 since = 0;
};
QHash<QString, TSeenBeat>& SeenBeats() {
  static QHash<QString, TSeenBeat> seen;
  return seen;
}

// A claim of another program holds while it is renewed and, on this workstation, while its
// process runs (a process id taken over by another program still lapses with the renewals).
// Another workstation's clock may be off by more than the lapse either way: its renewals are
// not compared with this clock, a claim holds until this program has seen it unchanged for the
// lapse.
bool ClaimHolds(qint64 id, const QString& host, qint64 pid, const QString& beat) {
  if (host == ThisClaimant().host)
    return QString::compare(beat, ClaimTime(kDraftClaimLapseSeconds)) >= 0 && ProcessAlive(pid);
  const QString key = QString::number(F_DataModule ? F_DataModule->connectionSerial() : 0) + u':' + QString::number(id);
  TSeenBeat& seen = SeenBeats()[key];
  const qint64 now = SteadySeconds();
  if (seen.since == 0 || seen.beat != beat) {
    seen = {beat, now ? now : 1};
    return true;
  }
  return now - seen.since < kDraftClaimLapseSeconds;
}

// The claims of other programs on the number: the ids of those that no longer hold, and
// whether one holds.
bool OtherClaimHolds(const QString& number, QVariantList* lapsed) {
  const TClaimant& me = ThisClaimant();
  bool holds = false;
  TCursor c(QStringLiteral("select id, zy_host, zy_pid, zy_beat from tzb_djhzy where gl_djh = ? and zy_inst <> ?"),
            {number, me.instance});
  while (c.next()) {
    if (ClaimHolds(c.int64(0), c.text(1), c.int64(2), c.text(3))) holds = true;
    else if (lapsed) lapsed->push_back(c.int64(0));
  }
  return holds;
}

// Claims are kept where the schema has their table (a database not yet upgraded has none).
bool ClaimsKept() { return TableExists(QStringLiteral("tzb_djhzy")); }
}  // namespace

bool DraftNumberClaimedElsewhere(const QString& number) {
  if (number.isEmpty() || !ClaimsKept()) return false;
  return OtherClaimHolds(number, nullptr);
}

bool ClaimDraftNumber(const QString& number) {
  if (number.isEmpty() || !ClaimsKept()) return true;
  const TClaimant& me = ThisClaimant();
  QVariantList lapsed;
  if (OtherClaimHolds(number, &lapsed)) return false;
  for (const QVariant& id : lapsed) ExecSql(QStringLiteral("delete from tzb_djhzy where id = ?"), {id});
  // One statement: between the look above and this insert another program may have claimed it.
  ExecSql(QStringLiteral("insert into tzb_djhzy (gl_djh, zy_inst, zy_host, zy_pid, zy_beat, a_name) "
                         "select ?, ?, ?, ?, ?, ? where not exists (select 1 from tzb_djhzy where gl_djh = ?)"),
          {number, me.instance, me.host, me.pid, ClaimTime(), Session().CurOperatorName, number});
  return !QueryValue(QStringLiteral("select 1 from tzb_djhzy where gl_djh = ? and zy_inst = ? limit 1"),
                     {number, me.instance})
              .isNull();
}

void KeepDraftClaims(const QStringList& numbers) {
  if (!ClaimsKept()) return;
  const TClaimant& me = ThisClaimant();
  QStringList held;
  TCursor c(QStringLiteral("select gl_djh from tzb_djhzy where zy_inst = ?"), {me.instance});
  while (c.next()) held << c.text(0);
  for (const QString& n : held)
    if (!numbers.contains(n))
      ExecSql(QStringLiteral("delete from tzb_djhzy where zy_inst = ? and gl_djh = ?"), {me.instance, n});
  for (const QString& n : numbers)
    if (!n.isEmpty() && !held.contains(n)) ClaimDraftNumber(n);
  RenewDraftClaims();
}

void RenewDraftClaims() {
  if (!ClaimsKept()) return;
  // Renewed once a minute at most: a look at a number costs no write. A renewal ahead of the
  // clock (set back since) is renewed too: other workstations see a claim live by its change.
  const QString now = ClaimTime();
  ExecSql(QStringLiteral("update tzb_djhzy set zy_beat = ? where zy_inst = ? and (zy_beat < ? or zy_beat > ?)"),
          {now, ThisClaimant().instance, ClaimTime(60), now});
}

void MoveDraftClaimClockOn(int seconds) { ClockShift() += seconds; }

void ReleaseDraftClaims() {
  if (!ClaimsKept()) return;
  ExecSql(QStringLiteral("delete from tzb_djhzy where zy_inst = ?"), {ThisClaimant().instance});
}

bool ValueExists(const QString& table, const QString& column, const QVariant& value) {
  return Exists(QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(SqlName(table), SqlName(column)),
                {value});
}

QString FirstIdWhere(const QString& table, const QString& column, const QVariant& value) {
  return QueryScalar(QStringLiteral("select id from %1 where %2 = ? order by id limit 1")
                         .arg(SqlName(table), SqlName(column)),
                     {value});
}

bool RecordExists(const QString& table, const QString& column, const QString& where,
                  const QVariantList& params) {
  return !QueryScalar(QStringLiteral("select %2 from %1 %3 limit 1").arg(SqlName(table), SqlName(column), where),
                      params)
              .isEmpty();
}

QString GetImportFieldId(const QString& column, const QString& table) {
  return QueryScalar(QStringLiteral("select i_fieldid from tzb_import where i_tablename = ? and "
                                    "i_fieldname = ? order by id limit 1"),
                     {table, column});
}

QString NextGoodsClassSn(int nodeKey) {
  const QVariant parentV =
      QueryValue(QStringLiteral("select gc_pid from tzb_goodsclass where gc_key = ? order by id limit 1"), {nodeKey});
  if (parentV.isNull()) throw AppError(QStringLiteral("商品类别不存在"));
  const QString parent = VariantText(parentV);
  if (parent == QLatin1String("1")) {
    const QString best = QueryScalar(QStringLiteral(
        "select max(gc_sn) from tzb_goodsclass where length(gc_sn) = 4 and gc_sn not glob '*[^0-9]*'"));
    if (best.isEmpty()) return QStringLiteral("1000");
    const int next = best.toInt() + 1;
    if (next > 9999) throw AppError(QStringLiteral("一级商品类别已满，不能再增加"));
    return QString::number(next);
  }
  const QString parentCode = QueryScalar(
      QStringLiteral("select gc_sn from tzb_goodsclass where gc_key = ? order by id limit 1"), {parent});
  if (parentCode.isEmpty()) throw AppError(QStringLiteral("上级商品类别不存在"));
  const QString best = QueryScalar(
      QStringLiteral("select gc_sn from tzb_goodsclass where gc_sn >= ? and gc_sn < ? and gc_sn like ? escape '\\' "
                     "and length(gc_sn) = ? order by gc_sn desc limit 1"),
      {parentCode, RangeEnd(parentCode), LikeStartsWith(parentCode), parentCode.size() + 3});
  if (best.isEmpty()) return parentCode + QStringLiteral("100");
  bool ok = false;
  const int last = best.right(3).toInt(&ok);
  if (!ok) throw AppError(QStringLiteral("商品类别编号“%1”不是数字").arg(best));
  if (last >= 999) throw AppError(QStringLiteral("该类别下的子类别已满，不能再增加"));
  return best.left(best.size() - 3) + QString::number(last + 1);
}

QString CompleteNewGoodsClass(qint64 classId) {
  Transaction tx;
  TQuery q;
  OpenQuery(q, QStringLiteral("select gc_name, gc_key from tzb_goodsclass where id = ?"), {classId});
  if (q.eof()) throw AppError(QStringLiteral("商品类别不存在"));
  const int key = q.integer(QStringLiteral("gc_key"));
  const QString code = NextGoodsClassSn(key);
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_jm = ?, gc_sn = ?, gc_cid = ? where id = ?"),
          {GetPinyinCode(q.text(QStringLiteral("gc_name"))), code, key, classId});
  tx.commit();
  return code;
}

void RenameGoodsClass(qint64 classId, const QString& newName) {
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_name = ?, gc_jm = ? where id = ?"),
          {newName, GetPinyinCode(newName), classId});
}

QString NextGoodsSn(const QString& prefixIn) {
  QString prefix = prefixIn;
  if (prefix.size() == 1) prefix += QStringLiteral("00");
  else if (prefix.size() == 2) prefix += QLatin1Char('0');

  const QString last = QueryScalar(
      QStringLiteral("select g_sn from tzb_goods where g_sn >= ? and g_sn < ? and g_sn like ? escape '\\' "
                     "and g_sn not glob '*[^0-9]*' order by id desc limit 1"),
      {prefix, RangeEnd(prefix), LikeStartsWith(prefix)});
  if (last.isEmpty()) return FallbackGoodsSn(prefix);

  const int len = qMin(int(last.size()), 8);
  const QString best = MaxNumericGoodsSn(prefix, len);
  bool ok = false;
  const int value = best.toInt(&ok);
  if (best.isEmpty() || !ok || value == 0) return FallbackGoodsSn(prefix);
  const QString next = QString::number(qint64(value) + 1);
  if (next.startsWith(prefix)) return next;

  // The counter ran into the next prefix: continue that prefix's eight-digit codes.
  const QString p2 = next.left(prefix.size());
  const QString best2 = MaxNumericGoodsSn(p2, 8);
  const int value2 = best2.toInt(&ok);
  if (best2.isEmpty() || !ok) return FallbackGoodsSn(p2);
  return QString::number(qint64(value2) + 1);
}

void EnsureSecondUnit(const QString& goodsSn) {
  Transaction tx;
  bool found = false;
  try {
    TQuery q;
    OpenQuery(q, QStringLiteral("select dw_name, g_zhxs from tzb_goodsdw where g_sn = ? and g_zhxs > 0 "
                                "order by id limit 1"),
              {goodsSn});
    if (!q.eof()) {
      QString factor = q.text(QStringLiteral("g_zhxs"));
      if (factor.isEmpty()) factor = QStringLiteral("1");
      ExecSql(QStringLiteral("update tzb_goods set g_zhxs = ?, dw_name2 = ? where g_sn = ?"),
              {factor.toDouble(), q.text(QStringLiteral("dw_name")), goodsSn});
      found = true;
    }
  } catch (const std::exception&) {
    found = false;
  }
  if (!found)
    ExecSql(QStringLiteral("update tzb_goods set dw_name2 = dw_name, g_zhxs = 1 where g_sn = ?"), {goodsSn});
  tx.commit();
}
