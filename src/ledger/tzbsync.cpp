#include "ledger/tzbsync.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/poshandover.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Where a code's document line keeps its price: the line table, the goods column, the price
// column, the amount column and the quantity it multiplies.
struct TSyncLine {
  const char* code;
  const char* table;
  const char* goodsCol;
  const char* priceCol;
  const char* amountCol;
  const char* qtyCol;
  // The line's unit factor where its price is per line unit and its quantity in base units.
  const char* factorCol = nullptr;
};

// Sales and returns keep the cost per base unit with the total over the base quantity, as the
// sales posting writes them when it synchronises costs.
const TSyncLine kSyncLines[] = {
    {"bs", "tzb_bssp", "g_sn", "bs_dj", "bs_zje", "bs_sl"},
    {"by", "tzb_bysp", "g_sn", "by_dj", "by_zje", "by_sl"},
    {"jh", "tzb_khjhsp", "g_sn", "jh_dj", "jh_zje", "jh_sl"},
    // A loan return is worth what came back, not what was lent.
    {"hh", "tzb_khjhsp", "g_sn", "jh_dj", "jh_zje", "jh_hhsl"},
    // A requisition line prices its own unit (a box of 12) and counts base units in ly_zsl.
    {"ly", "tzb_bmlysp", "g_sn", "ly_dj", "ly_zje", "ly_zsl", "g_zhxs"},
    {"lt", "tzb_bmlysp", "g_sn", "ly_dj", "ly_zje", "ly_zsl", "g_zhxs"},
    {"pl", "tzb_scjgdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"wp", "tzb_wfjgdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"wt", "tzb_wftzdpl", "pl_gsn", "pl_dj", "pl_zcb", "pl_zsl"},
    {"xs", "tzb_lsxssp", "g_sn", "ls_cbj", "ls_zcb", "ls_zsl"},
    {"xt", "tzb_xsthsp", "g_sn", "th_cbj", "th_zcb", "th_zsl"},
};

const TSyncLine* syncLineOf(const QString& code) {
  for (const TSyncLine& l : kSyncLines)
    if (code == QLatin1String(l.code)) return &l;
  return nullptr;  // dh: no line
}

QString quotedList(const QStringList& codes) {
  QStringList quoted;
  for (const QString& c : codes) quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
  return quoted.join(QLatin1Char(','));
}

// The codes whose leaving rows (negative quantity) take goods out at cost.
const QStringList& leavingCodes() {
  static const QStringList codes = [] {
    QStringList c;
    for (const MovementCode& m : MovementCodes())
      if (m.leavesAtCost) c << QString::fromLatin1(m.code);
    return c;
  }();
  return codes;
}

// The ledger rows taking part: every row of the codes valued at cost, and the leaving rows of
// transfers, splits, bundles and counts; sales and sales returns only when their costs follow.
QString takingPart(bool sales = true) {
  auto make = [](bool withSales) {
    QStringList codes = CostSyncCodes();
    if (!withSales) codes.removeIf([](const QString& c) { return c == QLatin1String("xs") || c == QLatin1String("xt"); });
    return QStringLiteral("(gl_flag in (") + quotedList(codes) + QStringLiteral(") or (gl_flag in (") +
           quotedList(leavingCodes()) + QStringLiteral(") and gl_sl<0))");
  };
  static const QString all = make(true), withoutSales = make(false);
  return sales ? all : withoutSales;
}

bool isLeavingCode(const QString& code) { return leavingCodes().contains(code); }

bool samePrice(double a, double b) { return std::fabs(a - b) < 0.0000005; }

// Whether the walk weighs a row's booked value into the average after it: goods taken out of
// positive stock at cost keep the average, but out of stock at or below nothing they weigh in
// as any row whose code weighs the average does.
bool weighsAverage(const QString& code, double q, double stockBefore) {
  const WalkWeighing how = WalkWeighingOf(FindMovementCode(code), q, stockBefore);
  return how == WalkWeighing::Weighs || how == WalkWeighing::TakesBookedValue;
}

// Under FIFO a row that took its goods from layers costs what those layers cost: the pieces its
// document matched of the goods under the row's code, spread over the document's leaving
// quantity of the goods (a rest no layer covered at the running cost c). Empty when the
// document matched nothing, so that the row keeps the running cost.
std::optional<double> layersCost(const QString& code, const QString& docNo, const QString& goods, double sl, double c) {
  TQuery m;
  OpenQuery(m, QStringLiteral("select coalesce(sum(gl_sl),0), coalesce(sum(gl_sl*gl_cbj),0), count(*) from tzb_cklist "
                              "where gl_djh=? and g_sn=? and gl_flag=?"),
            {docNo, goods, code});
  if (m.eof() || posting::Num(m.value(2)) <= 0) return std::nullopt;
  // The leaving quantity: the document's rows of the goods with the sign of this one.
  const double total = QueryNumber(QStringLiteral("select coalesce(sum(abs(gl_sl)),0) from tzb_goodslist where gl_djh=? "
                                                  "and g_sn=? and gl_flag=? and gl_sl*?>0"),
                                   {docNo, goods, code, sl < 0 ? -1 : 1});
  if (posting::IsZeroQty(total)) return std::nullopt;
  const double matched = posting::Num(m.value(0));
  const double rest = std::max(0.0, total - matched);
  return (posting::Num(m.value(1)) + rest * c) / total;
}

// Whether a row of the code brings goods into its warehouse.
bool bringsIn(const QString& code, double sl) {
  const MovementCode* m = FindMovementCode(code);
  if (!m) return false;
  return m->group == StockGroup::In ? sl > 0 : sl < 0;
}

// The layer a row bringing goods in opened (its document's of the goods under its code in its
// warehouse) takes the row's new unit cost.
void followLayer(const QString& code, const QString& docNo, const QString& goods, const QString& warehouse, double c) {
  ExecSql(QStringLiteral("update tzb_rklist set gl_dj=?, gl_zje=qw_round(coalesce(gl_sl,0)*?,?) where gl_djh=? and g_sn=? "
                         "and lower(gl_flag)=? and ck_sn=?"),
          {c, c, posting::TotalsDecimals(), docNo, goods, code.toLower(), warehouse});
}

// Under FIFO a row whose document opened a layer of the goods keeps its price: the layer, and
// what later documents took from it, carry that price.
bool opensLayer(const QString& docNo, const QString& goods) {
  return !QueryValue(QStringLiteral("select 1 from tzb_rklist where gl_djh=? and g_sn=? limit 1"), {docNo, goods}).isNull();
}

// The document lines and headers of the leaving kinds, priced as their approvals price them.
void rewriteLeavingLine(const QString& code, const QString& docNo, const QString& goods, const QString& warehouse,
                        double c) {
  const int md = Session().MoneyDecimals;
  if (code == QLatin1String("pd")) {
    TQuery l;
    OpenQuery(l, QStringLiteral("select id, coalesce(pd_sl,0)-coalesce(kc_sl,0) from tzb_kcpdsp where gl_djh=? and g_sn=? "
                                "and coalesce(pd_sl,0)<coalesce(kc_sl,0) order by id"),
              {docNo, goods});
    for (const QVariantList& r : l.rows())
      ExecSql(QStringLiteral("update tzb_kcpdsp set pd_dj=?, pd_zje=? where id=?"),
              {c, posting::RoundTotals(c * posting::Num(r.value(1))), r.value(0)});
  } else if (code == QLatin1String("db")) {
    // As the approval shows it: the selling-price basis keeps the line, the purchase-price
    // basis only its price.
    const QString basis = Session().TransferPriceBasis;
    if (basis == QLatin1String("2")) return;
    const QString amount = basis == QLatin1String("1") ? QString()
                                                       : QStringLiteral(", db_zje=qw_round(coalesce(db_zsl,0)*?,?)");
    QVariantList p{c, md};
    if (!amount.isEmpty()) p << c << md;
    p << docNo << goods;
    ExecSql(QStringLiteral("update tzb_dbsp set db_dj=qw_round(case when coalesce(db_sl,0)=0 then ? else "
                           "?*coalesce(db_zsl,0)/db_sl end,?)") + amount +
                QStringLiteral(" where gl_djh=? and g_sn=?"),
            QVariantList{c} + p);
  } else if (code == QLatin1String("cf")) {
    ExecSql(QStringLiteral("update tzb_cfd set cf_cbj=? where gl_djh=? and g_sn=?"), {c, docNo, goods});
  } else if (code == QLatin1String("kb")) {
    ExecSql(QStringLiteral("update tzb_kbsp set kb_dj=?, kb_zje=qw_round(coalesce(kb_sl,0)*?,?) "
                           "where gl_djh=? and g_sn=? and ck_sn=?"),
            {c, c, md, docNo, goods, warehouse});
  }
}

void rewriteLine(const TSyncLine& l, const QString& docNo, const QString& goods, double c) {
  const QString t = QString::fromLatin1(l.table);
  const QString price = QString::fromLatin1(l.priceCol);
  const QString factor = l.factorCol ? QStringLiteral("*(case when abs(coalesce(") + QString::fromLatin1(l.factorCol) +
                                           QStringLiteral(",0))<1e-12 then 1 else ") + QString::fromLatin1(l.factorCol) +
                                           QStringLiteral(" end)")
                                     : QString();
  ExecSql(QStringLiteral("update ") + t + QStringLiteral(" set ") + price + QStringLiteral("=?") + factor +
              QStringLiteral(", ") + QString::fromLatin1(l.amountCol) + QStringLiteral("=qw_round(coalesce(") +
              QString::fromLatin1(l.qtyCol) + QStringLiteral(",0)*?,?) where gl_djh=? and ") +
              QString::fromLatin1(l.goodsCol) + QStringLiteral("=?"),
          {c, c, Session().MoneyDecimals, docNo, goods});
  const QString code = QString::fromLatin1(l.code);
  // A return's header is the negated sum of its lines, as its save and approval write it.
  if (code == QLatin1String("ly") || code == QLatin1String("lt"))
    ExecSql(QStringLiteral("update tzb_bmlyd set ly_zje=?*(select coalesce(sum(ly_zje),0) from tzb_bmlysp where gl_djh=?) "
                           "where gl_djh=?"),
            {code == QLatin1String("lt") ? -1 : 1, docNo, docNo});
}

// A sale's or sales return's profit in its header is the sum of its ledger rows' profits (as
// its posting made it), so the document lists that read the header agree with the statistics
// that read the ledger once the rows' cost was rewritten.
void syncHeaderProfit(const QString& code, const QString& docNo) {
  const bool sale = code == QLatin1String("xs");
  if (!sale && code != QLatin1String("xt")) return;
  ExecSql(QStringLiteral("update %1 set %2=(select coalesce(sum(gl_lr),0) from tzb_goodslist where gl_djh=? and gl_flag=?) "
                         "where gl_djh=?")
              .arg(sale ? QStringLiteral("tzb_lsxsd") : QStringLiteral("tzb_xsthd"),
                   sale ? QStringLiteral("ls_lr") : QStringLiteral("th_lr")),
          {docNo, code, docNo});
}

// The expense or income row of a document whose value is the sum of its ledger rows: a loss, an
// overflow, a count, a split or a bundle. It books what the rows book after they were
// re-priced; a value of nothing has no row, as the approval writes none.
struct TValueRowKind {
  const char* code;
  const char* header;
  const char* dateCol;
  const char* name;  // fy_note: name + number + "成本差额"
  int kind;          // -1 expense, +1 income, 0 by the value's sign
};
const TValueRowKind kValueRowKinds[] = {
    {"bs", "tzb_bsd", "bs_bsrq", "报损单", -1},   {"by", "tzb_byd", "by_byrq", "报溢单", +1},
    {"pd", "tzb_kcpd", "pd_rq", "商品盘点单", 0}, {"cf", "tzb_cfd", "cf_cfrq", "拆分单", -1},
    {"kb", "tzb_kbd", "kb_kbrq", "捆绑单", -1},
};

void syncValueRow(const QString& code, const QString& docNo) {
  const TValueRowKind* k = nullptr;
  for (const TValueRowKind& v : kValueRowKinds)
    if (code == QLatin1String(v.code)) k = &v;
  if (!k) return;
  const double sum =
      QueryNumber(QStringLiteral("select coalesce(sum(gl_zje),0) from tzb_goodslist where gl_djh=? and gl_flag=?"),
                  {docNo, code});
  // As the approvals round it: a count to the totals' decimals, the others to the columns' 8.
  const double value = code == QLatin1String("pd") ? posting::RoundTotals(sum) : posting::RoundTo(sum, 8);
  if (std::fabs(value) < 0.5e-8) {
    ExecSql(QStringLiteral("delete from tzb_yyfy where gl_djh=?"), {docNo});
    return;
  }
  const int sign = k->kind != 0 ? k->kind : (value < 0 ? -1 : +1);
  const QString kind = sign < 0 ? QStringLiteral("费用") : QStringLiteral("收入");
  const QString flag = sign < 0 ? QStringLiteral("1") : QStringLiteral("2");
  if (ExecSql(QStringLiteral("update tzb_yyfy set fy_je=?, fy_lx=?, fy_sc=?, fy_flag=? where gl_djh=?"),
              {value, kind, kind, flag, docNo}) > 0)
    return;
  TQuery h;
  OpenQuery(h, QStringLiteral("select u_sn, substr(%1,1,10) as rq from %2 where gl_djh=? order by id desc limit 1")
                   .arg(QLatin1String(k->dateCol), QLatin1String(k->header)),
            {docNo});
  posting::InsertRow("tzb_yyfy", {{"gl_djh", docNo},
                                  {"fy_rq", h.text(QStringLiteral("rq"))},
                                  {"fy_lx", kind},
                                  {"fy_je", value},
                                  {"u_sn", h.field(QStringLiteral("u_sn"))},
                                  {"fy_note", QString::fromUtf8(k->name) + docNo + QStringLiteral("成本差额")},
                                  {"a_name", Session().CurOperatorName},
                                  {"fy_sc", kind},
                                  {"fy_flag", flag},
                                  {"de_sn", QStringLiteral("100001")},
                                  {"fy_kmmc", QStringLiteral("现金")},
                                  {"fy_chk", QStringLiteral("1")}});
}

// What a re-priced leaving row carries on: a transfer's receiving rows take the value its
// source rows now book, a bundle's goods the total of its re-priced components. Each run whose
// rows changed is walked again and reported, so that its own leaving rows are synchronised
// after it.
void carryLeavingValue(const QString& code, const QString& docNo, const QString& goods, QList<TCostSyncPair>* moved) {
  TQuery in;
  if (code == QLatin1String("db")) {
    OpenQuery(in, QStringLiteral("select id, g_sn, ck_sn, gl_kdrq, gl_sl from tzb_goodslist where gl_djh=? and "
                                 "gl_flag='db' and g_sn=? and gl_sl>0 order by id"),
              {docNo, goods});
    TQuery out;
    OpenQuery(out, QStringLiteral("select gl_dj, gl_zje from tzb_goodslist where gl_djh=? and gl_flag='db' and g_sn=? "
                                  "and gl_sl<0 order by id"),
              {docNo, goods});
    const auto outs = out.rows();
    size_t i = 0;
    for (const QVariantList& r : in.rows()) {
      if (i >= outs.size()) break;
      const QVariantList& o = outs[i++];
      const double amount = -posting::Num(o.value(1));
      if (ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_zje=?, gl_je=? where id=? and "
                                 "(gl_dj is not ? or gl_zje is not ?)"),
                  {o.value(0), amount, amount, r.value(0), o.value(0), amount}) > 0) {
        RecalcStockRun(VariantText(r.value(1)), VariantText(r.value(2)), VariantText(r.value(3)), {}, true);
        if (moved) moved->append({VariantText(r.value(1)), VariantText(r.value(2))});
      }
    }
  } else if (code == QLatin1String("pl")) {
    // A processing order's product is worth what its material lines book (and its labour fee
    // where the setting puts it into the cost): a re-priced material carries to its products.
    const bool labourIn = IsTrueText(Session().LabourCostIntoCost);
    OpenQuery(in, QStringLiteral("select r.id, r.g_sn, r.ck_sn, r.gl_kdrq, r.gl_sl, l.id as line, coalesce(l.jg_zrgf,0) as "
                                 "labour, coalesce(l.jg_rgf,0) as rate, (select coalesce(-sum(m.gl_je),0) from tzb_goodslist m "
                                 "join tzb_scjgdpl d on d.id=m.id2 where m.gl_djh=r.gl_djh and m.gl_flag='pl' and "
                                 "d.gl_djh=r.gl_djh and d.g_sn=r.g_sn) as materials from tzb_goodslist r join tzb_scjgdlb l "
                                 "on l.id=r.id2 and l.gl_djh=r.gl_djh where r.gl_djh=? and r.gl_flag='jg' and exists (select 1 "
                                 "from tzb_scjgdpl d where d.gl_djh=r.gl_djh and d.g_sn=r.g_sn and d.pl_gsn=?) order by r.id"),
              {docNo, goods});
    for (const QVariantList& r : in.rows()) {
      const double qty = posting::Num(r.value(4));
      if (posting::IsZeroQty(qty)) continue;
      const double materials = posting::RoundTo(posting::Num(r.value(8)), 8);
      const double unit = posting::RoundTo(materials / qty, 8);
      const double price = unit + (labourIn ? posting::Num(r.value(7)) : 0.0);
      const double total = materials + (labourIn ? posting::Num(r.value(6)) : 0.0);
      if (ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_taxdj=?, gl_zje=?, gl_je=? where id=? and "
                                 "(gl_dj is not ? or gl_je is not ?)"),
                  {price, price, total, total, r.value(0), price, total}) == 0)
        continue;
      ExecSql(QStringLiteral("update tzb_scjgdlb set jg_zcb=?, jg_cb=? where id=?"), {materials, unit, r.value(5)});
      // Under FIFO the product's layer carries the material cost, as the approval opened it.
      if (posting::FifoCosting())
        ExecSql(QStringLiteral("update tzb_rklist set gl_dj=?, gl_zje=? where gl_djh=? and id2=?"),
                {unit, materials, docNo, r.value(5)});
      RecalcStockRun(VariantText(r.value(1)), VariantText(r.value(2)), VariantText(r.value(3)), {}, true);
      if (moved) moved->append({VariantText(r.value(1)), VariantText(r.value(2))});
    }
  } else if (code == QLatin1String("kb")) {
    const double total = -QueryNumber(
        QStringLiteral("select coalesce(sum(gl_zje),0) from tzb_goodslist where gl_djh=? and gl_flag='kb' and gl_sl<0"),
        {docNo});
    OpenQuery(in, QStringLiteral("select id, g_sn, ck_sn, gl_kdrq, gl_sl from tzb_goodslist where gl_djh=? and "
                                 "gl_flag='kb' and gl_sl>0 order by id limit 1"),
              {docNo});
    if (in.eof()) return;
    const double qty = in.num(QStringLiteral("gl_sl"));
    const double price = posting::IsZeroQty(qty) ? 0.0 : posting::RoundTo(total / qty, 8);
    if (ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_zje=?, gl_je=? where id=? and "
                               "(gl_dj is not ? or gl_zje is not ?)"),
                {price, total, total, in.field(QStringLiteral("id")), price, total}) > 0) {
      // Under FIFO the bundle goods' layer (linked by the row's id) is worth what the row books.
      if (posting::FifoCosting())
        ExecSql(QStringLiteral("update tzb_rklist set gl_dj=?, gl_zje=? where gl_djh=? and id2=?"),
                {price, total, docNo, in.field(QStringLiteral("id"))});
      RecalcStockRun(in.text(QStringLiteral("g_sn")), in.text(QStringLiteral("ck_sn")), in.text(QStringLiteral("gl_kdrq")),
                     {}, true);
      if (moved) moved->append({in.text(QStringLiteral("g_sn")), in.text(QStringLiteral("ck_sn"))});
    }
  }
}

}  // namespace

const QStringList& CostSyncCodes() {
  static const QStringList codes = {"bs", "by", "pl", "wp", "wt", "hh", "xt", "lt", "xs", "ly", "dh", "jh"};
  return codes;
}

QList<TCostSyncPair> CostSyncPairs(const QString& start, const QString& warehouse) {
  QString sql = QStringLiteral("select distinct g_sn, ck_sn from tzb_goodslist where g_sn<>? and ") + takingPart() +
                QStringLiteral(" and gl_kdrq>=?");
  QVariantList p{kPseudoGoodsSn, start};
  if (warehouse != QLatin1String("-1")) {
    sql += QStringLiteral(" and ck_sn=?");
    p << warehouse;
  }
  TQuery q;
  OpenQuery(q, sql + QStringLiteral(" order by g_sn, ck_sn"), p);
  QList<TCostSyncPair> pairs;
  for (; !q.eof(); q.next()) pairs.append({q.text(QStringLiteral("g_sn")), q.text(QStringLiteral("ck_sn"))});
  return pairs;
}

int SyncGoodsCost(const QString& goods, const QString& warehouse, bool rewriteLines, const QString& start,
                  QList<TCostSyncPair>* moved, bool sales) {
  if (goods == kPseudoGoodsSn) return 0;
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select id, gl_flag, gl_djh, gl_kdrq, gl_sl, gl_dj, gl_cbj, gl_je, gl_sqsl from tzb_goodslist "
                           "where g_sn=? and ck_sn=? and ") +
                takingPart(sales) + QStringLiteral(" and gl_kdrq>=? order by gl_kdrq, id"),
            {goods, warehouse, start});
  int changed = 0;
  const bool fifo = posting::FifoCosting();
  QSet<QString> touched;  // code and number of the sales and returns rewritten
  QSet<QString> valued;   // code and number of the documents whose value rows follow their rows
  for (; !rows.eof(); rows.next()) {
    const QString id = rows.text(QStringLiteral("id"));
    const QString code = rows.text(QStringLiteral("gl_flag"));
    const QString docNo = rows.text(QStringLiteral("gl_djh"));
    const bool atCost = code == QLatin1String("xs") || code == QLatin1String("xt");
    // Each row reads the ledger as the rows before it left it. A goods' fixed cost is its sales
    // cost: the other rows move stock and leave at the running cost, or their amounts would
    // make or lose value that the walk never moves.
    const QString date = rows.text(QStringLiteral("gl_kdrq"));
    double c = atCost ? GetCostPriceBefore(goods, warehouse, date, id) : GetRunningCostBefore(goods, warehouse, date, id);
    const double sl = rows.num(QStringLiteral("gl_sl"));
    // Under FIFO a sale's cost of goods is what the layers it took cost. Every other row moves
    // its goods at the running cost, as the walk takes them out or brings them in: booking the
    // layers a loss, a material or a transfer matched would book a value the stock never lost.
    if (fifo && atCost) {
      if (const std::optional<double> layers = layersCost(code, docNo, goods, sl, c))
        c = *layers;
      else if (opensLayer(docNo, goods))
        continue;
    }
    if (atCost) {
      if (!samePrice(rows.num(QStringLiteral("gl_cbj")), c)) {
        const double zcb = posting::RoundMoney(sl * c);
        // Profit is the amount without tax less the cost, as the sales posting defines it.
        ExecSql(QStringLiteral("update tzb_goodslist set gl_cbj=?, gl_zcb=?, gl_lr=? where id=?"),
                {c, zcb, posting::RoundMoney(rows.num(QStringLiteral("gl_je")) - zcb), id});
        ++changed;
        touched.insert(code + QLatin1Char('|') + docNo);
      }
    } else if (!samePrice(rows.num(QStringLiteral("gl_dj")), c)) {
      const double amount = posting::RoundMoney(sl * c);
      ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_zje=?, gl_je=? where id=?"), {c, amount, amount, id});
      // A row bringing goods in at the running cost (an overflow, material back from a
      // processor, a department return) opened its layer at the price it booked: the layer
      // follows it, so that what later takes from it costs what the stock holds.
      if (fifo && bringsIn(code, sl)) followLayer(code, docNo, goods, warehouse, c);
      ++changed;
      valued.insert(code + QLatin1Char('|') + docNo);
      if (isLeavingCode(code) || code == QLatin1String("pl")) carryLeavingValue(code, docNo, goods, moved);
      // The rows after one whose new value the average weighs are priced from the average it
      // now leaves: the run is walked again from it before the next row reads the ledger.
      if (weighsAverage(code, sl, rows.num(QStringLiteral("gl_sqsl"))))
        RecalcStockRun(goods, warehouse, rows.text(QStringLiteral("gl_kdrq")), {}, true);
    }
    if (rewriteLines) {
      if (const TSyncLine* l = syncLineOf(code)) rewriteLine(*l, docNo, goods, c);
      if (isLeavingCode(code)) rewriteLeavingLine(code, docNo, goods, warehouse, c);
      if (code == QLatin1String("kb")) {
        // The bundle goods' cost follows its components.
        ExecSql(QStringLiteral("update tzb_kbd set kb_cbj=(select qw_round(coalesce(sum(l.kb_zje),0)/tzb_kbd.kb_sl,8) from "
                               "tzb_kbsp l where l.gl_djh=tzb_kbd.gl_djh) where gl_djh=? and coalesce(kb_sl,0)<>0"),
                {docNo});
      }
    }
  }
  for (const QString& t : touched) {
    syncHeaderProfit(t.section(QLatin1Char('|'), 0, 0), t.section(QLatin1Char('|'), 1));
    SetPosLinesPostedCost(t.section(QLatin1Char('|'), 1));  // a till receipt's lines say what the ledger says
  }
  for (const QString& t : valued) syncValueRow(t.section(QLatin1Char('|'), 0, 0), t.section(QLatin1Char('|'), 1));
  return changed;
}

int RunCostSync(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                const TCostSyncProgress& progress, bool sales) {
  Transaction tx;
  int changed = 0;
  int done = 0;
  // A re-priced transfer or bundle moves the value of another run (the receiving warehouse, the
  // bundle goods); that run is synchronised again after it, until no run moves. Each run is
  // taken up again a bounded number of times, so that a cycle of transfers cannot loop.
  QList<TCostSyncPair> queue = pairs;
  QHash<QString, int> rounds;
  int total = int(pairs.size());
  QSet<QString> walkedRuns;
  for (int i = 0; i < queue.size(); ++i) {
    const TCostSyncPair p = queue[i];
    QList<TCostSyncPair> moved;
    const int n = SyncGoodsCost(p.goods, p.warehouse, rewriteLines, start, &moved, sales);
    changed += n;
    // The walk keeps the running figures and the stock's cost price in step with the ledger.
    if (n > 0) {
      RecalcStockRun(p.goods, p.warehouse, start, {}, true);
      walkedRuns.insert(p.warehouse);
    }
    for (const TCostSyncPair& m : moved) {
      walkedRuns.insert(m.warehouse);
      // A run already waiting is synchronised after this one anyway; the bound counts the times
      // a run is taken up again, not the rows that moved it (a transfer of two lines, or a
      // bundle of many components, moves one run several times at once).
      if (queue.mid(i + 1).contains(m)) continue;
      const QString key = m.goods + QLatin1Char('\x1f') + m.warehouse;
      if (++rounds[key] > 8) continue;
      queue.append(m);
      ++total;
    }
    posting::Checkpoint("costsync.pair");
    if (progress) progress(++done, total);
  }
  // The month rows of the warehouses whose stock value changed follow the ledger.
  for (const QString& wh : walkedRuns) RebuildMonthStockFigures(wh, start.left(7));
  tx.commit();
  return changed;
}

void RepriceAfterRemoval(const QList<TCostSyncRun>& runs) {
  // Under FIFO too: a row that took layers keeps what they cost (the matches stay), but a rest
  // no layer covered, and a row that took none, leave at the running cost, which the removal
  // changed.
  if (runs.isEmpty()) return;
  // A sale keeps the cost entered with its lines unless costs follow the stock at its approval.
  const bool sales = IsTrueText(Session().SyncCostOnSalesApproval);
  QMap<QString, QList<TCostSyncPair>> byStart;
  for (const TCostSyncRun& r : runs) {
    if (r.goods == kPseudoGoodsSn || r.from.isEmpty()) continue;
    QList<TCostSyncPair>& pairs = byStart[r.from];
    const TCostSyncPair p{r.goods, r.warehouse};
    if (!pairs.contains(p)) pairs.append(p);
  }
  for (auto it = byStart.cbegin(); it != byStart.cend(); ++it) RunCostSync(it.value(), true, it.key(), {}, sales);
}

QList<TCostSyncRun> CostSyncRunsOf(const QString& where, const QVariantList& params) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select g_sn, ck_sn, min(gl_kdrq) from tzb_goodslist where g_sn<>? and (") + where +
                QStringLiteral(") group by g_sn, ck_sn order by g_sn, ck_sn"),
            QVariantList{kPseudoGoodsSn} + params);
  QList<TCostSyncRun> runs;
  for (const QVariantList& r : q.rows())
    runs.append({VariantText(r.value(0)), VariantText(r.value(1)), VariantText(r.value(2))});
  return runs;
}

QStringList CostSyncWarehouses(const QString& warehouse) {
  if (warehouse != QLatin1String("-1")) return {warehouse};
  QStringList all;
  TQuery q;
  OpenQuery(q, QStringLiteral("select ck_sn from tzb_ckxx order by id"));
  for (; !q.eof(); q.next()) all << q.text(QStringLiteral("ck_sn"));
  return all;
}

QList<TCostSyncPair> DifferencePairs(const QList<TDifferenceRow>& rows, const QStringList& warehouses) {
  QList<TCostSyncPair> pairs;
  for (const QString& wh : warehouses)
    for (const TDifferenceRow& r : rows)
      if (std::fabs(r.ceje) - 1 > 0.0000005 && r.goods != kPseudoGoodsSn) pairs.append({r.goods, wh});
  return pairs;
}
