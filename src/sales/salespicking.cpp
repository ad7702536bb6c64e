/*
 * Builds the SQL of the goods pickers, puts picked goods into tzb_tempspxf2 and copies them from
 * there into the lines of a document. The staging rows are the state these functions share; the
 * queries here find them by the operator in a_name together with w_key, so one operator's picks
 * stay apart from another's. The usual path is SalesPickListSql for the list, StageSalesGoods or
 * StageSalesBatch for the choice, EditStagedSalesRow for corrections and TransferSalesStaging to
 * confirm, which empties the staging again. The context's kind picks the branch at each step.
 */
#include "sales/salespicking.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "document/linecalc.h"
#include "document/staging.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/spxsselelogic.h"

using posting::RoundTo;

namespace {

// False for gifts, although they end up as sale lines; code that means both has to test both, as
// TransferSalesStaging does.
bool Sale(const TSalesPickContext& c) { return c.kind == SalesPickKind::Sale; }
bool Gift(const TSalesPickContext& c) { return c.kind == SalesPickKind::Gift; }

// Orders take every goods item whatever its stock; sales follow the zero-stock switch.
bool ListsAllGoods(const TSalesPickContext& c) { return !Sale(c) || IsTrueText(Session().AllowZeroStockOut); }

}  // namespace

// An order has to bring its own spec: without one it falls through to SalesDocSpec, and its lines
// would go to the sales table.
const TDocSpec& TSalesPickContext::docSpec() const {
  if (spec) return *spec;
  return kind == SalesPickKind::Return ? SalesReturnDocSpec() : SalesDocSpec();
}

namespace {

// Returns offer every goods item with its total stock, or, when returns keep to what was
// sold, the goods the customer bought in approved sales from the warehouse (with its stock
// row there).
QString ReturnPickListSql(const TSalesPickContext& ctx, const TPickListFilter& f, QVariantList* params) {
  // Any text except empty, "0" and "False" limits the list to sold goods.
  const QString v = Session().ReturnOnlySoldGoods;
  const bool soldOnly = !v.isEmpty() && v != QLatin1String("0") && v != QLatin1String("False");
  QString sql = QStringLiteral(
      "select a.id, a.g_sn, a.g_name, a.g_jm, a.g_sptm, a.dw_name, a.gg_name, a.color_name, a.g_sj, ");
  if (soldOnly) {
    // The inner join drops goods without a stock row in the warehouse. The bound values follow the
    // question marks from left to right: warehouse for the join, then customer and warehouse in
    // the subselect.
    sql += QStringLiteral(
        "b.kc_sl from tzb_goods a join tzb_kcsp b on b.g_sn=a.g_sn and b.ck_sn=? where a.g_sn in "
        "(select l.g_sn from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh where d.ls_status=1 and d.kh_sn=? "
        "and d.ck_sn=?) and ");
    *params = {ctx.warehouseSn, ctx.customerSn, ctx.warehouseSn};
  } else {
    sql += QStringLiteral("coalesce(a.g_kc,0) as kc_sl from tzb_goods a where ");
    params->clear();
  }
  // Both branches end in "where" or "and", so this condition must come directly after them. A null
  // g_jy counts as 0.
  sql += QStringLiteral("coalesce(a.g_jy,0)=0 and a.g_sn<>'00000000'");
  if (!f.classSn.isEmpty()) {
    // The class is the last placeholder in the text, so its value is appended after those of the
    // branch.
    sql += QStringLiteral(" and a.gc_sn=?");
    *params << f.classSn;
  }
  return sql + QStringLiteral(" order by coalesce(a.g_xspl,0) desc, a.g_sn");
}

}  // namespace

QString SalesPickListSql(const TSalesPickContext& ctx, const TPickListFilter& f, QVariantList* params) {
  if (ctx.kind == SalesPickKind::Return) return ReturnPickListSql(ctx, f, params);
  const bool gift = Gift(ctx);
  // ListsAllGoods is true for whatever is not a Sale, gifts included, so gifts have to ask the
  // zero-stock switch themselves.
  const bool all = gift ? IsTrueText(Session().AllowZeroStockOut) : ListsAllGoods(ctx);
  QString sql = QStringLiteral(
      "select a.id, a.g_sn, a.g_name, a.g_jm, a.g_sptm, a.dw_name, a.gg_name, a.color_name, a.g_sj, "
      "coalesce(b.kc_sl,0) as kc_sl from tzb_goods a ");
  // The left join keeps goods that have no stock row in the warehouse and lists them with stock 0.
  // Gifts use the inner join even when zero stock is allowed, so a stock row is required but may
  // hold 0.
  sql += all && !gift ? QStringLiteral("left join") : QStringLiteral("join");
  sql += QStringLiteral(" tzb_kcsp b on b.g_sn=a.g_sn and b.ck_sn=? where coalesce(a.g_jy,0)=0 and a.g_sn<>'00000000'");
  *params = {ctx.warehouseSn};
  if (!all) sql += QStringLiteral(" and b.kc_sl>0");
  if (gift) sql += QStringLiteral(" and coalesce(a.g_iszp,0)<>0");
  // b.g_sn is null just where the left join found no stock row. Without "all" the inner join has
  // already dropped those goods.
  if (all && f.warehouseOnly) sql += QStringLiteral(" and b.g_sn is not null");
  if (f.customerOnly) {
    // Goods on approved sales of the customer: of this warehouse while stock counts.
    sql += QStringLiteral(
        " and a.g_sn in (select l.g_sn from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh "
        "where d.ls_status=1 and d.kh_sn=?");
    *params << ctx.customerSn;
    // Values are appended in step with the text. With both the customer and the class filter on
    // and stock counting, *params ends up as warehouse, customer, warehouse, class.
    if (!all) {
      sql += QStringLiteral(" and d.ck_sn=?");
      *params << ctx.warehouseSn;
    }
    sql += QStringLiteral(")");
  }
  if (!f.classSn.isEmpty()) {
    sql += QStringLiteral(" and a.gc_sn=?");
    *params << f.classSn;
  }
  sql += QStringLiteral(" order by coalesce(a.g_xspl,0) desc, a.g_sn");
  return sql;
}

bool GoodsAlreadyPicked(const TSalesPickContext& ctx, const QString& goods, bool anyOperator) {
  // Staged rows are looked at first and settle the answer whatever anyOperator says; the
  // document's lines are read only when the goods is not staged.
  if (!QueryScalar(QStringLiteral("select id from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {Op(), goods})
           .isEmpty())
    return true;
  const TDocSpec& spec = ctx.docSpec();
  QString sql = QStringLiteral("select id from ") + spec.lineTable() + QStringLiteral(" where ") + spec.lineNumberCol +
                QStringLiteral("=? and g_sn=?");
  QVariantList p{ctx.number, goods};
  // On a pending document lines count whoever entered them; the narrowing to the operator concerns
  // just the number of the entry tab.
  if (!ctx.pending && !anyOperator) {
    sql += QStringLiteral(" and a_name=?");
    p << Op();
  }
  return !QueryScalar(sql + QStringLiteral(" limit 1"), p).isEmpty();
}

namespace {

// A gift is staged one unit at a time, after the stock rule of the zero-stock switch.
bool StageGift(const TSalesPickContext& ctx, const QString& goods, double stock) {
  // Anything below one whole unit counts as no stock, so 0.5 is refused or asked about like 0. The
  // answer is not kept: in a multiple pick the question comes again for each such gift.
  if (stock < 1) {
    if (!IsTrueText(Session().AllowZeroStockOut)) {
      ShowInfo(kGiftNoStock);
      return false;
    }
    if (!AskYesNo(kPickAskNegativeStock)) return false;
  }
  const QString unit = QueryScalar(QStringLiteral("select dw_name from tzb_goods where g_sn=?"), {goods});
  TSalesLineContext lc;
  lc.mode = SalesLineMode::StagedAdd;
  lc.kind = SalesLineKind::Gift;
  lc.goodsSn = goods;
  lc.warehouseSn = ctx.warehouseSn;
  lc.customerSn = ctx.customerSn;
  lc.date = ctx.date;
  TSalesLineTexts t;
  t.unit = unit;
  // The quantity is fixed at 1 here; the one handed to StageSalesGoods does not reach gifts.
  return StoreSalesLine(lc, GiftLineValues(lc, 1), t, nullptr);
}

}  // namespace

// All questions and refusals come before the insert, so a false return leaves no new row. The
// answers in *a are both read and updated, which lets StageSalesBatch ask once for many rows.
// Gifts leave at once and use neither qty nor a.
bool StageSalesGoods(const TSalesPickContext& ctx, const QString& goods, double stock, double qty, TPickAnswers* a) {
  if (Gift(ctx)) return StageGift(ctx, goods, stock);
  const TSessionState& s = Session();
  const bool ret = ctx.kind == SalesPickKind::Return;  // returns stage without questions or tax
  // No quantity given (0 or below) stages one; one given keeps the line's rules, asked first.
  const double q = qty > 0 ? posting::KeptQty(qty) : 1;
  if (const QString r = LineValueRefusal(LineField::Qty, q); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // Lines of other operators under the same number count as repeats too. A refusal skips just the
  // repeated goods: with A and C already present and B new, "No" at A also skips C without asking,
  // while B is still staged.
  if (!ret && a->repeat != PickAnswer::Accepted && GoodsAlreadyPicked(ctx, goods, true)) {
    if (a->repeat == PickAnswer::Refused) return false;
    if (!AskYesNo(kPickAskRepeat)) {
      a->repeat = PickAnswer::Refused;
      return false;
    }
    a->repeat = PickAnswer::Accepted;
  }
  // The stock is compared with one unit, not with the quantity staged.
  if (Sale(ctx) && stock < 1 && a->stock != PickAnswer::Accepted) {
    if (a->stock == PickAnswer::Refused) return false;
    // With the switch off there is nothing to ask, but the refusal is recorded so that the message
    // appears once per pick action. Later goods with a stock of 1 or more still pass.
    if (!IsTrueText(s.AllowZeroStockOut)) {
      ShowInfo(kPickNoStock);
      a->stock = PickAnswer::Refused;
      return false;
    }
    if (!AskYesNo(kPickAskNegativeStock)) {
      a->stock = PickAnswer::Refused;
      return false;
    }
    a->stock = PickAnswer::Accepted;
  }
  TQuery g;
  OpenQuery(g, QStringLiteral("select g_lsj, dw_name, g_sptm from tzb_goods where g_sn=?"), {goods});
  // Goods missing from tzb_goods are skipped without a message.
  if (g.eof()) return false;
  const int md = s.MoneyDecimals;
  // A price text that is empty or no number becomes 0, and the goods is then staged at price 0.
  const double p = GetCustomerPrice(ctx.customerSn, goods).toDouble();
  // left(10) keeps the yyyy-MM-dd part should the date carry a time.
  const double c = GetCostPrice(goods, ctx.warehouseSn, ctx.date.left(10));
  const double taxRate = ret ? 0 : s.DefaultTaxRate.toDouble();
  const double t = taxRate / 100;
  const bool totalsOn = IsTrueText(s.TotalsDecimalsOn);
  auto total = [&](double v) { return totalsOn ? RoundTo(v, posting::TotalsDecimals()) : v; };
  // Totals are computed from the unrounded price, not from the rounded ts_dj. Price 3.333,
  // quantity 3, tax 13 and two decimals throughout give ts_dj 3.33, ts_taxdj 3.77, ts_je 10.00,
  // ts_taxje 1.30 and ts_zje 11.30. ts_dzl 1 means no discount, so no total needs the rate here.
  posting::InsertRow("tzb_tempspxf2", {{"g_sn", goods},
                                       {"ts_dj", RoundTo(p, md)},
                                       {"ts_sl", q},
                                       {"ts_zje", total(p * q * (1 + t))},
                                       {"ts_dzl", 1},
                                       {"a_name", Op()},
                                       {"t_zp", QString()},
                                       {"ts_je", total(p * q)},
                                       {"ts_tax", taxRate},
                                       {"ts_taxdj", RoundTo(p * (1 + t), md)},
                                       {"ts_taxje", total(t * p * q)},
                                       {"ts_lsj", g.num(QStringLiteral("g_lsj"))},
                                       {"ts_zsl", q},
                                       {"dw_name", g.text(QStringLiteral("dw_name"))},
                                       {"g_sptm", g.text(QStringLiteral("g_sptm"))},
                                       {"ts_cbj", c},
                                       {"ts_zcb", total(c * q)},
                                       {"ts_cbj2", c},
                                       {"ts_zhdj", 1}});
  return true;
}

// The limits are checked before the first row, so a refused batch stages nothing. After that a row
// that is refused does not stop the others; the result counts those really staged.
int StageSalesBatch(const TSalesPickContext& ctx, const QList<TPickRow>& rows, double qty) {
  if (rows.isEmpty()) return 0;
  if (rows.size() > kMaxStagedGoods) {
    ShowInfo(kPickTooMany);
    return 0;
  }
  // Stricter than StageSalesGoods, which turns 0 or less into one unit. Written as a negation so
  // that NaN is refused as well.
  if (!(qty > 0)) {
    ShowInfo(kPickQtyNotPositive);
    return 0;
  }
  // Checked once here, otherwise the same message would appear for every row.
  if (const QString r = LineValueRefusal(LineField::Qty, qty); !r.isEmpty()) {
    ShowInfo(r);
    return 0;
  }
  TPickAnswers answers;
  int staged = 0;
  for (const TPickRow& r : rows)
    if (StageSalesGoods(ctx, r.goods, r.stock, qty, &answers)) ++staged;
  return staged;
}

bool EditStagedSalesRow(qint64 id, const QString& column, const QString& text) {
  // Only these columns can be edited; any other name returns false without a message. Keys are
  // lower case because the lookup lowers the name.
  static const QHash<QString, LineField> fields = {{"ts_dj", LineField::Price},
                                                   {"ts_taxdj", LineField::TaxPrice},
                                                   {"ts_sl", LineField::Qty},
                                                   {"ts_dzl", LineField::Discount}};
  const auto it = fields.constFind(column.toLower());
  if (it == fields.constEnd()) return false;
  // The id alone is not enough: the row must belong to this operator and this w_key before
  // anything is parsed or stored.
  if (QueryScalar(QStringLiteral("select id from tzb_tempspxf2 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Op()}).isEmpty())
    return false;
  double v = 0;
  QString msg;
  if (!ParseLineValue(text, *it, &v, &msg)) {
    ShowInfo(msg);
    return false;
  }
  // The rate is a factor, 1 being no discount. With a minimum of 0.8, typing 0.75 shows the
  // message and stores 1; typing 0.8 is kept. An empty minimum reads as 0.
  if (*it == LineField::Discount) {
    const QString min = Session().MinSaleDiscount;
    if (v < min.toDouble()) {
      ShowInfo(QStringLiteral("商品的最低折扣为：“") + min + QStringLiteral("”，\r\n\r\n打折率不能低于最低折扣！") +
               QStringLiteral("\r\n\r\n已恢复到无折扣状态！"));
      v = 1;
    }
  }
  return StoreStagingLineEdit(StagingLineSpec(), id, *it, v);
}

// The left join keeps a staged row in the list even if its goods record is gone; its names are
// then null.
QString SalesStagingSql() {
  return QStringLiteral(
      "select t.*, t.ts_dj*t.ts_dzl as zhj, g.g_name, g.gg_name, g.color_name from tzb_tempspxf2 t "
      "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and t.ts_dzl>0 order by t.id desc");
}

QString TransferSalesStaging(const TSalesPickContext& ctx) {
  const TDocSpec& spec = ctx.docSpec();
  const bool sale = Sale(ctx) || Gift(ctx);  // gifts are sale lines
  // The number and owner come from AddUnderNumber or AddToPendingDoc, because the number may be
  // replaced on the way. Use the arguments here, not ctx.number.
  const auto insert = [&](const QString& number, const QString& owner) {
    if (sale) {
      // Target columns and selected values match by position, so add to both lists at the same
      // place. ls_cksl starts at 0 when goods issue is enabled and at the full quantity otherwise:
      // for 5 units, 0 or 5.
      ExecSql(QStringLiteral("insert into ") + spec.lineTable() + QStringLiteral(
                  " (gl_djh, ls_dj, ls_sl, ls_zje, g_sn, a_name, ls_dzl, ls_zhje, t_zp, ls_je, ls_tax, ls_taxdj, "
                  "ls_taxje, ls_lsj, ls_cksl, ls_qxsl, ls_zsl, dw_name, g_sptm, t_ph, ls_cbj, ls_zcb, ls_cbj2, g_zhxs, "
                  "ls_bz, t_ddh, g_tmbz, ls_bz2, gl_djh2) "
                  "select ?, ts_dj, ts_sl, ts_zje, g_sn, ?, ts_dzl, ts_zje, coalesce(t_zp,''), ts_je, ts_tax, ts_taxdj, "
                  "ts_taxje, ts_lsj, case when ? then 0 else ts_sl end, 0, ts_zsl, dw_name, g_sptm, coalesce(t_ph,''), "
                  "ts_cbj, ts_zcb, ts_cbj2, ts_zhdj, coalesce(ts_note,''), coalesce(t_ddh,''), '', coalesce(ts_bz2,''), '' "
                  "from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
              {number, owner, IsTrueText(Session().GoodsIssueEnabled) ? 1 : 0, Op()});
    } else if (ctx.kind == SalesPickKind::Return) {
      // Return lines have no columns for issued quantity or gift text, so those staged values are
      // left behind. A null ts_zhdj becomes 1.
      ExecSql(QStringLiteral("insert into ") + spec.lineTable() + QStringLiteral(
                  " (gl_djh, th_dj, th_sl, th_zje, th_dzl, th_zhje, g_sn, a_name, th_je, th_tax, th_taxdj, th_taxje, "
                  "th_lsj, th_zsl, dw_name, g_sptm, th_cbj, th_zcb, g_zhxs, th_bz, t_ph, gl_djh2) "
                  "select ?, ts_dj, ts_sl, ts_zje, ts_dzl, ts_zje, g_sn, ?, ts_je, ts_tax, ts_taxdj, ts_taxje, ts_lsj, "
                  "ts_zsl, dw_name, g_sptm, ts_cbj, ts_zcb, coalesce(ts_zhdj,1), coalesce(ts_note,''), '', '' "
                  "from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
              {number, owner, Op()});
    } else {
      // Must run before the insert, which copies every staged row and would make lines without
      // goods.
      ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and coalesce(g_sn,'')=''"), {Op()});
      ExecSql(QStringLiteral("insert into ") + spec.lineTable() + QStringLiteral(
                  " (gl_djh, ls_dj, ls_sl, ls_zje, g_sn, a_name, ls_dzl, ls_zhje, t_zp, ls_je, ls_tax, ls_taxdj, "
                  "ls_taxje, ls_lsj, ls_cksl, ls_qxsl, ls_zsl, dw_name, g_sptm, ls_cbj, ls_zcb, ls_cbj2, g_zhxs, ls_bz) "
                  "select ?, ts_dj, ts_sl, ts_zje, g_sn, ?, ts_dzl, ts_zje, coalesce(t_zp,''), ts_je, ts_tax, ts_taxdj, "
                  "ts_taxje, ts_lsj, ts_sl, 0, ts_zsl, dw_name, g_sptm, ts_cbj, ts_zcb, ts_cbj2, ts_zhdj, "
                  "coalesce(ts_note,'') from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
              {number, owner, Op()});
    }
    // Stands after the insert in the same callback: if the insert throws, the staged rows remain,
    // and after a success a second confirmation cannot add them again.
    ClearStaging();
  };
  if (!ctx.pending)
    return AddUnderNumber(spec, ctx.number, ctx.date, [&](const QString& number) { insert(number, Op()); });
  return AddToPendingDoc(spec, ctx.number, insert);
}
