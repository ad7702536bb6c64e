#include "statistics/spxstjlogic.h"

#include "base/datamodule.h"
#include "statistics/statfilter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

QString SpxsMarginSql(const QString& profit, const QString& amount) {
  return QStringLiteral("case when abs(coalesce(%2,0))<0.000001 then 0 else round((%1)*100.0/(%2),2) end")
      .arg(profit, amount);
}

namespace {

// The conditions on the ledger rows l. The class is matched through the set of goods codes of
// the class, so the rows need no join with the goods before they are summed.
QString SpxsRowsWhere(const TSpxsFilter& f, QVariantList& params) {
  TStatWhere w;
  AddLedgerRowsCond(w, QStringLiteral("l"), {QStringLiteral("xs"), QStringLiteral("xt")}, f.from, f.to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), f.warehouse, f.operatorBinding);
  if (f.docKind == QStringLiteral("销售单"))
    w.add(QStringLiteral("l.gl_flag='xs'"));
  else if (f.docKind == QStringLiteral("退货单"))
    w.add(QStringLiteral("l.gl_flag='xt'"));
  if (!f.handler.isEmpty() && f.handler != QStringLiteral("所有员工")) w.add(QStringLiteral("l.u_name=?"), {f.handler});
  if (!f.customerSn.isEmpty()) w.add(QStringLiteral("l.ghs_sn=?"), {f.customerSn});
  AddKeyCond(w, {QStringLiteral("l.g_sn"), QStringLiteral("l.g_jm"), QStringLiteral("l.g_name"), QStringLiteral("l.gg_name")},
             StatSearchText(f.key), false);
  TStatWhere cls;
  AddClassCond(cls, QStringLiteral("g.gc_sn"), f.classSn);
  if (!cls.sql.isEmpty())
    w.add(QStringLiteral("l.g_sn in (select g.g_sn from tzb_goods g where 1=1") + cls.sql + QStringLiteral(")"),
          cls.params);
  params = w.params;
  return QStringLiteral(" where 1=1") + w.sql;
}

// The first goods row of a code (goods entered twice under one code must not double a line).
const QString kSpxsGoodsOf = QStringLiteral("g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=%1)");

const QString kSpxsSums = QStringLiteral(
    "coalesce(sum(l.gl_sl),0) as sl, coalesce(sum(l.gl_zcb),0) as zcb, coalesce(sum(l.gl_zje),0) as zje, "
    "coalesce(sum(l.gl_lr),0) as lr, coalesce(sum(l.gl_je),0) as je, coalesce(sum(l.gl_taxje),0) as taxje, ");

}  // namespace

double SpxsMargin(double profit, double amount) {
  if (std::abs(amount) < 0.000001) return 0;
  return StatRatio(profit, amount, true);
}

namespace {

// One character as SQLite's NOCASE collation sees it: ASCII letters folded, and UTF-16 units
// moved into code point order (so that comparing them orders as the stored UTF-8 bytes do).
inline char16_t SpxsNocaseUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + (u'a' - u'A'));
  if (c >= 0xE000) return char16_t(c - 0x800);
  if (c >= 0xD800) return char16_t(c + 0x2000);
  return c;
}

// The order of two texts under NOCASE: <0, 0 or >0.
int SpxsNocaseCompare(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = SpxsNocaseUnit(a[i].unicode()), y = SpxsNocaseUnit(b[i].unicode());
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The key of a goods code under NOCASE (ASCII letters folded only).
QString SpxsNocaseKey(const QString& s) {
  QString k = s;
  for (QChar& c : k)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
  return k;
}

// Sorts the rows newest first: date text descending under NOCASE, then row key descending.
// The distinct date texts (a few thousand in a year) are ranked once, so that the rows are
// sorted by two numbers rather than by comparing texts.
void SpxsSortNewestFirst(std::vector<QVariantList>& rows, int dateCol, int idCol) {
  struct Key {
    int rank;  // first the position of the row's date text in dates, then that text's rank
    qint64 id;
    size_t at;
  };
  std::vector<Key> keys;
  keys.reserve(rows.size());
  QHash<QString, int> dateAt;
  std::vector<QString> dates;
  QString last;
  int lastAt = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QVariantList& r = rows[i];
    QString d = r.at(dateCol).toString();
    if (lastAt < 0 || d != last) {
      auto it = dateAt.constFind(d);
      if (it == dateAt.cend()) {
        it = dateAt.insert(d, int(dates.size()));
        dates.push_back(d);
      }
      lastAt = *it;
      last = std::move(d);
    }
    keys.push_back({lastAt, r.at(idCol).toLongLong(), i});
  }
  std::vector<int> order(dates.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return SpxsNocaseCompare(dates[size_t(a)], dates[size_t(b)]) < 0; });
  // Texts equal under NOCASE share a rank, so that their rows fall back to the row key.
  std::vector<int> rank(dates.size());
  for (size_t i = 0; i < order.size(); ++i)
    rank[size_t(order[i])] =
        i > 0 && SpxsNocaseCompare(dates[size_t(order[i - 1])], dates[size_t(order[i])]) == 0
            ? rank[size_t(order[i - 1])]
            : int(i);
  for (Key& k : keys) k.rank = rank[size_t(k.rank)];
  std::sort(keys.begin(), keys.end(),
            [](const Key& a, const Key& b) { return a.rank != b.rank ? a.rank > b.rank : a.id > b.id; });
  std::vector<QVariantList> sorted;
  sorted.reserve(rows.size());
  for (const Key& k : keys) sorted.push_back(std::move(rows[k.at]));
  rows = std::move(sorted);
}

// Fills the maker column from the first goods row of each row's code, asking once per code
// that occurs (bound as one JSON list) rather than once per row.
void SpxsFillMakers(std::vector<QVariantList>& rows, int goodsCol, int makerCol) {
  // The codes as they occur; codes differing only in letter case are asked for once.
  QHash<QString, QVariant> byCode;
  QSet<QString> keys;
  QJsonArray codes;
  QString last;
  for (const QVariantList& r : rows) {
    const QVariant& v = r.at(goodsCol);
    if (v.isNull()) continue;
    QString code = v.toString();
    if (code == last) continue;
    last = code;
    if (byCode.contains(code)) continue;
    byCode.insert(code, QVariant());
    const QString key = SpxsNocaseKey(code);
    if (keys.contains(key)) continue;
    keys.insert(key);
    codes.append(code);
  }
  if (codes.isEmpty()) return;
  TQuery m;
  OpenQuery(m,
            QStringLiteral("select j.value, (select g.g_sccs from tzb_goods g where g.g_sn=j.value collate nocase "
                           "order by g.id limit 1) from json_each(?) j"),
            {QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact))});
  QHash<QString, QVariant> byKey;
  for (m.first(); !m.eof(); m.next())
    if (!m.value(1).isNull()) byKey.insert(SpxsNocaseKey(m.value(0).toString()), m.value(1));
  if (byKey.isEmpty()) return;  // the column stays NULL throughout
  for (auto it = byCode.begin(); it != byCode.end(); ++it) it.value() = byKey.value(SpxsNocaseKey(it.key()));
  last.clear();
  QVariant lastMaker;
  for (QVariantList& r : rows) {
    const QVariant& v = r.at(goodsCol);
    if (v.isNull()) continue;
    const QString code = v.toString();
    if (code != last || last.isNull()) {
      last = code;
      lastMaker = byCode.value(code);
    }
    if (!lastMaker.isNull()) r[makerCol] = lastMaker;
  }
}

}  // namespace

void RunSpxsDetail(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  // A year holds a large share of the ledger: the rows are read in one pass over the table and
  // sorted here, and the maker is looked up once per goods code. Sorted by SQLite, the wide rows
  // overflow the sorter's memory into temporary files; read per row, the maker costs an index
  // search on every row.
  const QString from = QStringLiteral(" from tzb_goodslist l") + SpxsRowsWhere(f, params);
  q.close();  // the previous result is freed before the next is read
  TQuery raw;
  OpenQuery(raw,
            QStringLiteral("select l.id, l.g_sn, l.g_name, l.gl_djh, l.gl_kdrq, l.dw_name, l.gl_dj, l.gl_sl, l.gl_zje, "
                           "l.gl_tax, l.gl_taxdj, l.gl_je, l.gl_taxje, l.gl_lr, l.gg_name, l.color_name, l.ghs_name, "
                           "l.u_name, l.ck_name, l.g_jm, l.gl_cbj, l.gl_zcb, l.gl_bz, ") +
                SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) +
                QStringLiteral(" as lrl, null as g_sccs") + from,
            params);
  const QStringList columns = raw.columns();
  std::vector<QVariantList> rows = raw.rows();
  raw.close();  // the rows are ours alone now: filling the maker does not copy them
  // The makers first: in the table's order a goods code mostly repeats from row to row.
  SpxsFillMakers(rows, 1, int(columns.size()) - 1);
  SpxsSortNewestFirst(rows, 4, 0);
  q.setSql(QString(), {});  // the rows are not those of a statement to run again
  q.setRows(columns, std::move(rows));
}

// Sums per goods code over the matching rows.
static QString SpxsPerGoodsSql(const TSpxsFilter& f, QVariantList& params) {
  return QStringLiteral("select l.g_sn, max(l.g_name) as gname, ") + kSpxsSums +
         QStringLiteral("0 as unused from tzb_goodslist l") + SpxsRowsWhere(f, params) + QStringLiteral(" group by l.g_sn");
}

void RunSpxsGoods(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  const QString per = SpxsPerGoodsSql(f, params);
  OpenQuery(q,
            QStringLiteral("select x.g_sn, x.gname, coalesce((select s.ghs_name from tzb_ghsxx s where s.ghs_sn=g.ghs_sn "
                           "order by s.id limit 1),'') as ghsname, x.sl, x.zcb, x.zje, x.lr, x.je, x.taxje, ") +
                SpxsMarginSql(QStringLiteral("x.lr"), QStringLiteral("x.je")) + QStringLiteral(" as lrl from (") + per +
                QStringLiteral(") x left join tzb_goods g on ") + kSpxsGoodsOf.arg(QStringLiteral("x.g_sn")) +
                QStringLiteral(" order by x.g_sn"),
            params);
}

void RunSpxsClasses(TQuery& q, const TSpxsFilter& f) {
  QVariantList params;
  const QString per = SpxsPerGoodsSql(f, params);
  OpenQuery(q,
            QStringLiteral("select coalesce(g.gc_sn,'') as gc_sn, "
                           "coalesce((select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn "
                           "order by c.id limit 1),'') as gcname, sum(x.sl) as sl, sum(x.zje) as zje, sum(x.je) as je, "
                           "sum(x.taxje) as taxje, sum(x.lr) as lr, sum(x.zcb) as zcb, ") +
                SpxsMarginSql(QStringLiteral("sum(x.lr)"), QStringLiteral("sum(x.je)")) + QStringLiteral(" as lrl from (") +
                per + QStringLiteral(") x left join tzb_goods g on ") + kSpxsGoodsOf.arg(QStringLiteral("x.g_sn")) +
                QStringLiteral(" group by coalesce(g.gc_sn,'') order by coalesce(g.gc_sn,'')"),
            params);
}

void RunSpxsDayGoods(TQuery& q, const QDate& day) {
  TSpxsFilter f;
  f.from = f.to = day;
  f.operatorBinding = false;
  RunSpxsGoods(q, f);
}

void RunSpxsDayClasses(TQuery& q, const QDate& day) {
  TSpxsFilter f;
  f.from = f.to = day;
  f.operatorBinding = false;
  RunSpxsClasses(q, f);
}

const std::vector<TSpxsColumn>& SpxsGoodsColumns() {
  using K = SpxsColumnKind;
  static const std::vector<TSpxsColumn> columns{
      {"g_sn", "商品编号"},        {"gname", "商品名称"},     {"ghsname", "最近供货商名称"},
      {"sl", "销售数量", K::Qty}, {"je", "金额", K::Money},   {"taxje", "税额", K::Money},
      {"zcb", "总成本", K::Money}, {"zje", "总销售额", K::Money}, {"lr", "毛利", K::Money},
      {"lrl", "毛利率(%)", K::Margin}};
  return columns;
}

const std::vector<TSpxsColumn>& SpxsClassColumns() {
  using K = SpxsColumnKind;
  static const std::vector<TSpxsColumn> columns{
      {"gc_sn", "gc_sn", K::Text, true}, {"gcname", "类别名称"},     {"sl", "销售数量", K::Qty},
      {"je", "金额", K::Money},          {"taxje", "税额", K::Money}, {"zcb", "总成本", K::Money},
      {"zje", "总销售额", K::Money},     {"lr", "毛利", K::Money},    {"lrl", "毛利率(%)", K::Margin}};
  return columns;
}
