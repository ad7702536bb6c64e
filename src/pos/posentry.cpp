#include "pos/posentry.h"
#include "platform/numfmt.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/linecalc.h"
#include "document/linegate.h"
#include "ledger/goodsfind.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "sales/salesdoc.h"
#include "base/sqlname.h"

#include <QDate>
#include <QDateTime>
#include <QSysInfo>
#include <functional>

namespace {
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

const QString kGoodsCols = QStringLiteral(
    "g.g_sn, g.g_name, g.g_sj, g.g_lsj, coalesce(g.gg_name,'') as gg_name, coalesce(g.color_name,'') as color_name, "
    "coalesce(g.g_sccs,'') as g_sccs, k.kc_sl");

QString StockCondition() {
  return QStringLiteral(" and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'") +
         (IsTrueText(Session().AllowZeroStockOut) ? QString() : QStringLiteral(" and k.kc_sl>0"));
}

QList<TPosGoodsRow> Rows(TQuery& q, const QString& unitCol, const QString& codeCol) {
  QList<TPosGoodsRow> out;
  for (q.first(); !q.eof(); q.next()) {
    TPosGoodsRow r;
    r.goods = q.text(QStringLiteral("g_sn"));
    r.name = q.text(QStringLiteral("g_name"));
    r.unit = q.text(unitCol);
    r.barcode = q.text(codeCol);
    r.spec = q.text(QStringLiteral("gg_name"));
    r.color = q.text(QStringLiteral("color_name"));
    r.maker = q.text(QStringLiteral("g_sccs"));
    r.price = q.num(QStringLiteral("g_sj"));
    r.retail = q.num(QStringLiteral("g_lsj"));
    r.stock = q.num(QStringLiteral("kc_sl"));
    out << r;
  }
  return out;
}

double CostPrice(const QString& goods, const QString& warehouse) { return GetCostPrice(goods, warehouse, Today()); }

QString& WorkstationName() {
  static QString name = QSysInfo::machineHostName();
  return name;
}

bool Stands(const char* sql, const QString& number) { return !QueryValue(QString::fromLatin1(sql), {number}).isNull(); }
bool StoredOrSuspended(const QString& number) {
  return Stands("select 1 from tzb_lsxsd where gl_djh=? limit 1", number) ||
         Stands("select 1 from tzb_posxsd where gl_djh=? limit 1", number) ||
         Stands("select 1 from tzb_posxssp where gl_djh=? limit 1", number);
}

// Whether the number is recorded as the open sale of this till (cashier and workstation).
bool OwnRecord(const QString& number) {
  return !QueryValue(QStringLiteral("select 1 from tzb_lsxssptemp where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"
                                    " limit 1"),
                     {number, Op(), WorkstationName()})
              .isNull();
}

// Whether the till may write lines under the number: nothing is stored or suspended under it,
// no other till or cashier has recorded or used it, and whatever lines of the cashier it
// carries are this till's own open sale (the back office under the same login has no claim on
// a number the till recorded, nor the till on the back office's draft).
bool TillNumberFree(const QString& number) {
  if (StoredOrSuspended(number)) return false;
  if (!QueryValue(QStringLiteral("select 1 from tzb_lsxssptemp where gl_djh=? and (coalesce(a_name,'')<>? or"
                                 " coalesce(ls_bz,'')<>?) limit 1"),
                  {number, Op(), WorkstationName()})
           .isNull())
    return false;
  if (!QueryValue(QStringLiteral("select 1 from tzb_lsxssp where gl_djh=? and coalesce(a_name,'')<>? limit 1"),
                  {number, Op()})
           .isNull())
    return false;
  return OwnRecord(number) || !Stands("select 1 from tzb_lsxssp where gl_djh=? limit 1", number);
}

// Moves the till's open sale to a fresh number of the day: its lines and its record when the
// old number is this till's recorded open sale without a header; nothing otherwise, since the
// lines under it then belong to somebody else. Inside the caller's transaction.
QString ClaimTillNumber(const QString& old, const QString& date) {
  const QString fresh = FreshDocNo(SalesDocSpec(), date);
  if (OwnRecord(old)) {
    if (!Stands("select 1 from tzb_lsxsd where gl_djh=? limit 1", old))
      ExecSql(QStringLiteral("update tzb_lsxssp set gl_djh=? where gl_djh=? and a_name=?"), {fresh, old, Op()});
    ExecSql(QStringLiteral("update tzb_lsxssptemp set gl_djh=? where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"),
            {fresh, old, Op(), WorkstationName()});
  }
  return fresh;
}

// Records the number as this till's open sale, once. The till has one open sale at a time:
// a record of another number it left without lines (its last line deleted, then a suspended
// sale resumed) goes.
void RecordOpenSale(const QString& number) {
  if (OwnRecord(number)) return;
  ExecSql(QStringLiteral("delete from tzb_lsxssptemp where a_name=? and coalesce(ls_bz,'')=? and gl_djh<>? and gl_djh like 'XS%'"
                         " and not exists"
                         " (select 1 from tzb_lsxssp l where l.gl_djh=tzb_lsxssptemp.gl_djh and l.a_name=tzb_lsxssptemp.a_name)"),
          {Op(), WorkstationName(), number});
  posting::InsertRow("tzb_lsxssptemp",
                     {{"gl_djh", number},
                      {"a_name", Op()},
                      {"ls_bz", WorkstationName()},
                      {"ls_xsrq", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
}

// Every write of the till's lines: in one write transaction, the number is checked (and the
// open sale moved to a fresh one when it is not the till's), the lines written and the number
// recorded as the till's open sale.
QString AddUnderTillNumber(const QString& shown, const std::function<void(const QString&)>& write) {
  Transaction tx;
  QString n = shown;
  if (!TillNumberFree(n)) n = ClaimTillNumber(n, Today());
  write(n);
  RecordOpenSale(n);
  tx.commit();
  return n;
}

// A new draft line of the cashier: quantity qty of the unit (factor base units each) at price,
// amount `amount`, cost per base unit `cost`.
struct TNewLine {
  QString goods, unit, barcode, note;
  double qty = 1, price = 0, amount = 0, factor = 1, retail = 0, cost = 0;
};
void InsertLine(const QString& number, const TNewLine& l) {
  posting::InsertRow("tzb_lsxssp", {{"gl_djh", number},     {"g_sn", l.goods},         {"ls_dj", l.price},
                                    {"ls_dhdj", l.price},   {"ls_taxdj", l.price},     {"ls_sl", l.qty},
                                    {"ls_cksl", l.qty},     {"ls_zsl", posting::PerUnitStockQty(l.factor, l.qty)},
                                    {"ls_zje", l.amount},   {"ls_je", l.amount},       {"ls_zhje", l.amount},
                                    {"ls_dzl", 1},          {"ls_tax", 0},             {"ls_taxje", 0},
                                    {"ls_lsj", l.retail},   {"ls_cbj2", l.cost},       {"ls_cbj", l.factor * l.cost},
                                    {"ls_zcb", l.qty * l.factor * l.cost},
                                    {"g_zhxs", l.factor},   {"dw_name", l.unit},       {"g_sptm", l.barcode},
                                    {"g_tmbz", l.note},     {"t_zp", QString()},       {"t_ph", QString()},
                                    {"a_name", Op()}});
}
}  // namespace

const QString kPosLineAmount = QStringLiteral("qw_round(ls_zje,2)");

TPosSettings LoadPosSettings() {
  TPosSettings s;
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_poscs order by id limit 1"));
  if (q.eof()) return s;
  s.drawerPort = q.integer(QStringLiteral("pos_qxjk"));
  s.drawerCommand = q.integer(QStringLiteral("pos_jkzl"));
  s.displayPort = q.integer(QStringLiteral("pos_kxjk"));
  s.drawerBeforePay = q.flag(QStringLiteral("pos_dkqx"));
  s.scale.layout = q.integer(QStringLiteral("pos_tmlx"));
  const QString jz = q.text(QStringLiteral("pos_jzqz")).trimmed(), js = q.text(QStringLiteral("pos_jsqz")).trimmed();
  if (!jz.isEmpty()) s.scale.weighPrefix = jz;
  if (!js.isEmpty()) s.scale.countPrefix = js;
  const auto dec = [&q](const char* col) {
    const QVariant v = q.field(QString::fromLatin1(col));
    return v.isNull() ? 2 : v.toInt();
  };
  s.scale.amountDecimals = dec("pos_jews");
  s.scale.priceDecimals = dec("pos_djws");
  s.scale.qtyDecimals = dec("pos_zlws");
  return s;
}

QString PosFilterTyped(const QString& typed) {
  static const QString dropped = QStringLiteral("!\"%&',=?@[\\]^");
  QString out;
  for (QChar c : typed) {
    if (dropped.contains(c)) continue;
    out += (c >= u'a' && c <= u'z') ? c.toUpper() : c;
  }
  return out;
}

QString PosLookupText(const QString& entered) {
  QString t = entered.trimmed();
  const int comma = t.indexOf(QStringLiteral("，"));
  if (comma >= 0) t = t.left(comma);
  return t;
}

QString NewPosSaleNumber() { return FreshDocNo(SalesDocSpec(), Today()); }

QString PosWorkstation() { return WorkstationName(); }
void SetPosWorkstation(const QString& name) { WorkstationName() = name; }

bool PosNumberFree(const QString& number) { return TillNumberFree(number); }
QString PosClaimFreshNumber(const QString& number) { return ClaimTillNumber(number, Today()); }
void RecordPosOpenSale(const QString& number) { RecordOpenSale(number); }

void EndPosOpenSale(const QString& number) {
  ExecSql(QStringLiteral("delete from tzb_lsxssptemp where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"),
          {number, Op(), WorkstationName()});
}

QString PosOpenSaleNumber() {
  Transaction tx;
  // The till's open return is recorded beside it under an "XT" number: not a sale.
  QString n = QueryScalar(QStringLiteral("select gl_djh from tzb_lsxssptemp where a_name=? and coalesce(ls_bz,'')=?"
                                         " and gl_djh like 'XS%' order by id desc limit 1"),
                          {Op(), WorkstationName()});
  if (n.isEmpty()) {
  } else if (StoredOrSuspended(n)) {
    // A leftover record: the lines under the number are that sale's, not an open one.
    EndPosOpenSale(n);
    n.clear();
  } else if (!TillNumberFree(n) || n.mid(2, 6) != QDate::currentDate().toString(QStringLiteral("yyMMdd"))) {
    // Somebody else's lines under it, or a number of an earlier day (a sale is stored under a
    // number of its own day): the open sale moves to a fresh number.
    n = ClaimTillNumber(n, Today());
  }
  tx.commit();
  return n;
}

QList<TPosGoodsRow> PosFindGoods(const QString& text, const QString& warehouse) {
  const QString from = QStringLiteral(" from tzb_goods g join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=?");
  TQuery q;
  if (IsTrueText(Session().ExtraUnitsEnabled)) {
    OpenQuery(q,
              QStringLiteral("select ") + kGoodsCols + QStringLiteral(", d.dw_name as unit, d.g_sptm as code") + from +
                  QStringLiteral(" join tzb_goodsdw d on d.g_sn=g.g_sn and d.g_sptm=? where 1=1") + StockCondition() +
                  QStringLiteral(" order by g.g_sn, d.id limit 1"),
              {warehouse, text});
    if (!q.isEmpty()) return Rows(q, QStringLiteral("unit"), QStringLiteral("code"));
    OpenQuery(q,
              QStringLiteral("select ") + kGoodsCols + QStringLiteral(", g.dw_name as unit, t.g_sptm as code") + from +
                  QStringLiteral(" join tzb_goodstm t on t.g_sn=g.g_sn and t.g_sptm=? where 1=1") + StockCondition() +
                  QStringLiteral(" order by g.g_sn, t.id limit 1"),
              {warehouse, text});
    if (!q.isEmpty()) return Rows(q, QStringLiteral("unit"), QStringLiteral("code"));
  }
  // Contains, ignoring the case of Latin letters; the text's own % _ and backslash are plain.
  const QString pattern = LikeContains(text);
  // The text test runs over the goods' search index alone (code, name, pinyin code, barcode,
  // disabled flag), so the wide goods rows are read only for the goods that match. Where the
  // substring index can narrow the text (a scanned barcode always can), only its candidates
  // are tested; the test itself stays the same, so the goods found are the same.
  const QString stock = IsTrueText(Session().AllowZeroStockOut) ? QString() : QStringLiteral(" and k.kc_sl>0");
  const bool narrowed = GoodsFindUsable(text) && GoodsFindIndexReady();
  QVariantList params{warehouse};
  if (narrowed) params << text;
  params << pattern << pattern << pattern << pattern << warehouse;
  OpenQuery(q,
            QStringLiteral("select g.g_sn, g.g_name, g.g_sj, g.g_lsj, coalesce(g.gg_name,'') as gg_name,"
                           " coalesce(g.color_name,'') as color_name, coalesce(g.g_sccs,'') as g_sccs,"
                           " g.dw_name as unit, g.g_sptm as code,"
                           " (select k.kc_sl from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=? order by k.id limit 1) as kc_sl"
                           " from tzb_goods g where g.rowid in (select rowid from tzb_goods where ") +
                (narrowed ? GoodsFindCandidates(QStringLiteral("id")) + QStringLiteral(" and ") : QString()) +
                LikeAnyCond({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sptm")}) +
                QStringLiteral(" and coalesce(g_jy,0)=0 and g_sn<>'00000000')"
                               " and exists (select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?") +
                stock + QStringLiteral(") order by g.g_sn"),
            params);
  return Rows(q, QStringLiteral("unit"), QStringLiteral("code"));
}

QString PosAddGoodsLine(const QString& number, const QString& warehouse, const TPosGoodsRow& row) {
  const TSessionState& s = Session();
  double factor = 1;
  QString note;
  if (IsTrueText(s.ExtraUnitsEnabled)) {
    factor = GetUnitFactor(row.goods, row.unit);
    if (factor == 1) {
      note = QueryScalar(QStringLiteral("select g_tmbz from tzb_goodstm where g_sn=? and g_sptm=? order by id limit 1"),
                         {row.goods, row.barcode});
      if (!note.isEmpty()) note = QStringLiteral(" ") + note;
    }
  }
  double price = row.price, retail = row.retail;
  if (s.SalePriceDefault == QLatin1String("1")) price = GetCustomerPrice(s.PickedCustomerSn, row.goods).toDouble();
  if (factor != 1) {
    retail = QueryNumber(QStringLiteral("select g_lsj from tzb_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
                         {row.goods, row.unit});
    price = GetCustomerUnitPrice(s.PickedCustomerSn, row.goods, row.unit).toDouble();
  }
  // The row may come from a list another workstation changed meanwhile: its prices keep the
  // line edit's rule, and goods deleted since are not sold.
  RequireFigures({{price, QStringLiteral("单价"), FigureSign::NotNegative},
                  {retail, QStringLiteral("商品原价"), FigureSign::NotNegative}});
  const double cost = CostPrice(row.goods, warehouse);
  return AddUnderTillNumber(number, [&](const QString& n) {
    RequirePickedGoods(row.goods);
    if (IsTrueText(s.ScanAccumulates) && AccumulateScannedLine(SalesDocSpec(), n, row.goods, row.barcode, factor) != 0) return;
    TNewLine l;
    l.goods = row.goods, l.unit = row.unit, l.barcode = row.barcode, l.note = note;
    l.price = price, l.amount = price, l.factor = factor, l.retail = retail, l.cost = cost;
    InsertLine(n, l);
  });
}

TPosScaleResult PosAddScaleLine(const QString& number, const QString& warehouse, const QString& code,
                                const TScaleLayout& layout) {
  TPosScaleResult r;
  r.number = number;
  const TScaleCode c = ParseScaleBarcode(code, layout);
  if (!c.ok) return r;
  const TScaleGoods g = FindScaleGoods(c.barcode, warehouse);
  if (!g.found) {
    r.notFound = true;
    return r;
  }
  // The line is what the scale weighed and charged: the code's weight, or its amount with the
  // quantity that amount buys to three decimals. Taking the quantity to the shop's quantity
  // decimals would charge one figure and move stock by another (14.60 at 40 is 0.365 kg, not
  // 0.37; 1.234 kg at 4 is 4.94, not 4.92).
  const TScaleLine v = ScaleLineValues(c, g.price);
  // The till keeps the weight at the decimals the stock keeps, and the checkout sells it at
  // those: a weight above 0 that keeps to 0 there (0.0004 kg, or 0.01 at 30 a kg) could never be
  // sold, and is refused here. A quantity field printing 0 adds its line, which the checkout drops.
  const double weighed = c.layout == 2 ? (g.price > 0 ? c.amount / g.price : 1) : v.quantity;
  const double kept = posting::RoundTo(v.quantity, posting::StockQtyDecimals());
  if (weighed > 0 && !(kept > 0)) {
    r.refusal = QStringLiteral("数量必须大于0，请重新输入！");
    return r;
  }
  const double cost = CostPrice(g.goods, warehouse);
  r.number = AddUnderTillNumber(number, [&](const QString& n) {
    TNewLine l;
    l.goods = g.goods, l.unit = g.unit, l.barcode = c.barcode;
    l.qty = kept, l.price = v.price, l.amount = posting::RoundTo(v.amount, 2), l.factor = g.factor, l.retail = g.retail, l.cost = cost;
    InsertLine(n, l);
  });
  r.added = true;
  return r;
}

QString PosOpenLinesCond(const QString& alias, const QString& number, QVariantList& params) {
  return LineGateCond(SalesDocSpec(), alias, TLineScope::Till(number, PosWorkstation()), params);
}

QString PosLinesSql(const QString& warehouse, const QString& number, QVariantList& params) {
  params << warehouse;
  return QStringLiteral(
             "select l.*, coalesce(g.g_name,'')||coalesce(l.g_tmbz,'')||coalesce(l.t_zp,'') as g_name, g.gg_name, g.color_name,"
             " g.g_jj, g.g_sj, g.g_sccs, k.kc_sl from tzb_lsxssp l left join tzb_goods g on g.g_sn=l.g_sn"
             " left join tzb_kcsp k on k.g_sn=l.g_sn and k.ck_sn=? where ") +
         PosOpenLinesCond(QStringLiteral("l"), number, params) + QStringLiteral(" order by l.id");
}

int PosLineCount(const QString& number) {
  QVariantList p;
  const QString own = PosOpenLinesCond(QStringLiteral("tzb_lsxssp"), number, p);
  return int(QueryNumber(QStringLiteral("select count(*) from tzb_lsxssp where ") + own, p));
}

QString PosTotalText(const QString& number) {
  const TSessionState& s = Session();
  if (IsTrueText(s.TotalsDecimalsOn)) {
    const int d = posting::TotalsDecimals();
    QVariantList p{d, d, d};
    const QString own = PosOpenLinesCond(QStringLiteral("tzb_lsxssp"), number, p);
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_zje=qw_round(ls_zje,?), ls_je=qw_round(ls_je,?),"
                           " ls_zcb=qw_round(ls_zcb,?) where ") + own,
            p);
  }
  // What the checkout will store: each line's amount rounded to the cent, and no line of
  // quantity 0 (the checkout drops those).
  QVariantList p;
  const QString own = PosOpenLinesCond(QStringLiteral("tzb_lsxssp"), number, p);
  const QVariant v = QueryValue(QStringLiteral("select qw_round(sum(") + kPosLineAmount +
                                    QStringLiteral("),2) from tzb_lsxssp where ls_sl<>0 and ") + own,
                                p);
  if (v.isNull()) return {};
  return StoredFigureText(v.toDouble());
}

void DeletePosOpenLines(const QString& number) {
  QVariantList p;
  const QString own = PosOpenLinesCond(QStringLiteral("tzb_lsxssp"), number, p);
  ExecSql(QStringLiteral("delete from tzb_lsxssp where ") + own, p);
}

void DeletePosLines(const QString& number) {
  Transaction tx;
  DeletePosOpenLines(number);
  EndPosOpenSale(number);
  tx.commit();
}
