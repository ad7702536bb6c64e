#include "statistics/spxstjlogic.h"

#include "base/datamodule.h"
#include "masterdata/goodslistsource.h"
#include "statistics/statfilter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

QString SpxsMarginSql(const QString& profit, const QString& amount) {
  return QStringLiteral("case when abs(coalesce(%2,0))<0.000001 then 0 else qw_round((%1)*100.0/(%2),2) end")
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

// A text as SQLite's NOCASE collation compares it: the UTF-8 bytes with ASCII letters folded.
inline unsigned char SpxsFold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

int SpxsNocaseCompare(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = SpxsFold(a[i]), y = SpxsFold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QByteArray SpxsNocaseKey(QByteArrayView s) {
  QByteArray k(s.data(), s.size());
  for (char& c : k) c = char(SpxsFold(c));
  return k;
}

// The detail rows as read (in the table's order), shown newest first: the grid asks for the
// cells of the rows it paints, and only those become values. The maker column is read from the
// first goods row of each row's code, looked up once per code that occurs.
class TSpxsDetailRows : public TGridSource {
public:
  TSpxsDetailRows(std::shared_ptr<TCompactRowsSource> raw, int goodsCol, int dateCol, int idCol, int makerCol)
      : raw_(std::move(raw)), goodsCol_(goodsCol), makerCol_(makerCol) {
    fillMakers();
    sortNewestFirst(dateCol, idCol);
  }
  const QStringList& fields() const override { return raw_->fields(); }
  int rowCount() const override { return int(order_.size()); }
  QVariant value(int row, int field) const override {
    if (row < 0 || row >= int(order_.size())) return {};
    const int at = order_[size_t(row)];
    if (field == makerCol_ && !makers_.isEmpty() && !raw_->isNull(at, goodsCol_)) {
      const QByteArrayView code = raw_->textBytes(at, goodsCol_);
      const auto it = makers_.constFind(QByteArray::fromRawData(code.data(), code.size()));
      if (it != makers_.cend()) return *it;
    }
    return raw_->value(at, field);
  }
  bool number(int row, int field, double* out) const override {
    if (row < 0 || row >= int(order_.size())) return false;
    if (field == makerCol_) return TGridSource::number(row, field, out);
    return raw_->number(order_[size_t(row)], field, out);
  }

private:
  // Sorts the rows newest first: date text descending under NOCASE, then row key descending.
  // The distinct date texts (a few thousand in a year) are ranked once, so that the rows are
  // sorted by two numbers rather than by comparing texts.
  void sortNewestFirst(int dateCol, int idCol) {
    struct Key {
      int rank;  // first the position of the row's date text in dates, then that text's rank
      int at;
      qint64 id;
    };
    const int n = raw_->rowCount();
    std::vector<Key> keys;
    keys.reserve(size_t(n));
    QHash<QByteArray, int> dateAt;
    std::vector<QByteArray> dates;
    QByteArray last;
    int lastAt = -1;
    for (int i = 0; i < n; ++i) {
      const QByteArrayView d = raw_->textBytes(i, dateCol);  // NULL sorts as an empty text
      if (lastAt < 0 || d != QByteArrayView(last)) {
        last = d.toByteArray();
        auto it = dateAt.constFind(last);
        if (it == dateAt.cend()) {
          it = dateAt.insert(last, int(dates.size()));
          dates.push_back(last);
        }
        lastAt = *it;
      }
      keys.push_back({lastAt, i, raw_->integer(i, idCol)});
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
    order_.reserve(keys.size());
    for (const Key& k : keys) order_.push_back(k.at);
  }

  // The maker of each code that occurs, from the first goods row of the code whatever its
  // letter case, asked for once per code (bound as one JSON list) rather than once per row.
  // A code whose goods row has no maker keeps the column as read (NULL).
  void fillMakers() {
    QSet<QByteArray> codes, keys;
    QJsonArray asked;
    QByteArrayView last;
    bool any = false;
    for (int i = 0; i < raw_->rowCount(); ++i) {
      if (raw_->isNull(i, goodsCol_)) continue;
      const QByteArrayView code = raw_->textBytes(i, goodsCol_);
      if (any && code == last) continue;  // in the table's order a code mostly repeats
      any = true;
      last = code;
      const QByteArray c = code.toByteArray();
      if (codes.contains(c)) continue;
      codes.insert(c);
      const QByteArray key = SpxsNocaseKey(code);
      if (keys.contains(key)) continue;
      keys.insert(key);
      asked.append(QString::fromUtf8(c));
    }
    if (asked.isEmpty()) return;
    TQuery m;
    OpenQuery(m,
              QStringLiteral("select j.value, (select g.g_sccs from tzb_goods g where g.g_sn=j.value collate nocase "
                             "order by g.id limit 1) from json_each(?) j"),
              {QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact))});
    QHash<QByteArray, QVariant> byKey;
    for (m.first(); !m.eof(); m.next())
      if (!m.value(1).isNull()) byKey.insert(SpxsNocaseKey(m.value(0).toString().toUtf8()), m.value(1));
    for (const QByteArray& c : std::as_const(codes)) {
      const auto it = byKey.constFind(SpxsNocaseKey(c));
      if (it != byKey.cend()) makers_.insert(c, *it);
    }
  }

  std::shared_ptr<TCompactRowsSource> raw_;
  int goodsCol_, makerCol_;
  std::vector<int> order_;             // raw row of each row shown
  QHash<QByteArray, QVariant> makers_;  // by code as on the rows; codes with a maker only
};

}  // namespace

std::shared_ptr<const TGridSource> LoadSpxsDetail(const TSpxsFilter& f) {
  QVariantList params;
  // A year holds a large share of the ledger: the rows are read in one pass over the table into
  // a compact store and ordered here by a list of row numbers. Sorted by SQLite, the wide rows
  // overflow the sorter's memory into temporary files; held as values, a year's rows took
  // several hundred megabytes; read per row, the maker costs an index search on every row.
  const QString from = QStringLiteral(" from tzb_goodslist l") + SpxsRowsWhere(f, params);
  auto raw = TCompactRowsSource::Read(
      QStringLiteral("select l.id, l.g_sn, l.g_name, l.gl_djh, l.gl_kdrq, l.dw_name, l.gl_dj, l.gl_sl, l.gl_zje, "
                     "l.gl_tax, l.gl_taxdj, l.gl_je, l.gl_taxje, l.gl_lr, l.gg_name, l.color_name, l.ghs_name, "
                     "l.u_name, l.ck_name, l.g_jm, l.gl_cbj, l.gl_zcb, l.gl_bz, l.gl_dzl, ") +
          SpxsMarginSql(QStringLiteral("l.gl_lr"), QStringLiteral("l.gl_je")) + QStringLiteral(" as lrl, null as g_sccs") +
          from,
      params);
  const int makerCol = int(raw->fields().size()) - 1;
  return std::make_shared<TSpxsDetailRows>(std::move(raw), 1, 4, 0, makerCol);
}

void RunSpxsDetail(TQuery& q, const TSpxsFilter& f) {
  q.close();  // the previous result is freed before the next is read
  const std::shared_ptr<const TGridSource> src = LoadSpxsDetail(f);
  const int n = src->rowCount(), fields = int(src->fields().size());
  std::vector<QVariantList> rows;
  rows.reserve(size_t(n));
  for (int r = 0; r < n; ++r) {
    QVariantList row;
    row.reserve(fields);
    for (int c = 0; c < fields; ++c) row.append(src->value(r, c));
    rows.push_back(std::move(row));
  }
  q.setSql(QString(), {});  // the rows are not those of a statement to run again
  q.setRows(src->fields(), std::move(rows));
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
