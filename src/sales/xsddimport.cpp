/*
 * Copies the open quantities of approved sales orders into the lines of a sale, tzb_lsxssp, and
 * fills the lists they are picked from. Both imports hand Run a callback that does the writing;
 * Run has it carried out under a sales number and turns an exception into the message of the
 * result. Each order line passes through InsertFromOrderLine, which works out the open rest at
 * that moment and links the new line by putting the order line's id2 into id3. Importing a whole
 * order replaces the draft and costs it afresh, while importing picked lines adds to it and takes
 * the order's costs. The lists subtract just the delivered quantity, so a line offered there can
 * have less left, or nothing, once unapproved sales are counted.
 */
#include "sales/xsddimport.h"
#include "ledger/linecount.h"
#include "base/formats.h"
#include "base/rights.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/linegate.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "sales/salesdoc.h"
#include "base/sqlname.h"

namespace {


// What unapproved sales (drafts and pending documents) already hold of an order line,
// leaving out the sales number whose draft an import replaces.
// Counted in base units and read in the order line's unit: a draft may hold the line in
// another unit of the goods.
QString held() { return linecount::HeldOfOrderLineSql(QStringLiteral("XD"), QStringLiteral("o"), true); }

// Returns the condition and also appends its value to p, so it has to be called when p holds the
// values of the placeholders before it and none of those after it. Without a restriction both stay
// as they are. The statement must join the warehouse table as c.
QString RestingRestriction(QVariantList& p) {
  const TSessionState& s = Session();
  if (s.BindOperatorToWarehouse != QLatin1String("1") || IsAdministratorRole()) return {};
  p << s.CurOperatorSn;
  return QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
}

TOrderImportHeader HeaderOf(const QString& orderNo) {
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, k.kh_name, c.ck_name, u.u_name from tzb_xsd d left join tzb_khxx k on "
                           "k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on "
                           "u.u_sn=d.u_sn where d.gl_djh=? order by d.id limit 1"),
            {orderNo});
  TOrderImportHeader r;
  // An order that is gone gives a header with an empty orderNo, not an error.
  if (h.eof()) return r;
  r.orderNo = orderNo;
  r.customerSn = h.text(QStringLiteral("kh_sn"));
  r.customerName = h.text(QStringLiteral("kh_name"));
  r.warehouseSn = h.text(QStringLiteral("ck_sn"));
  r.warehouseName = h.text(QStringLiteral("ck_name"));
  r.clerkName = h.text(QStringLiteral("u_name"));
  r.account = h.text(QStringLiteral("ls_kmmc"));
  r.note = h.text(QStringLiteral("ls_note"));
  r.settleMode = h.integer(QStringLiteral("ls_jsfs"));
  return r;
}

// Refuses an order that cannot give lines: gone, not approved, or void.
void CheckOrder(const QString& orderNo) {
  TQuery h;
  OpenQuery(h, QStringLiteral("select ls_status, ls_qk from tzb_xsd where gl_djh=? order by id limit 1"), {orderNo});
  if (h.eof() || h.integer(QStringLiteral("ls_status")) != 1)
    throw AppError(QStringLiteral("销售订单“") + orderNo + QStringLiteral("”不存在或未审核，不能导入！"));
  if (h.integer(QStringLiteral("ls_qk")) != 0)
    throw AppError(QStringLiteral("销售订单“") + orderNo + QStringLiteral("”已作废，不能导入！"));
}

// Inserts the sales line of one order line; returns false when it has nothing open and the
// open rest is what is imported. A quantity beyond the open rest is refused.
bool InsertFromOrderLine(qint64 orderLineId, const QString& salesNumber, bool originalQty, const QString& replaced) {
  TQuery o;
  // The rest is ordered minus delivered minus what unapproved sales hold: 10 ordered, 4 delivered
  // and 2 in a draft leave 4. The value for held() is bound first because its placeholder stands
  // before the one of the id.
  OpenQuery(o,
            QStringLiteral("select o.*, coalesce(o.ls_sl,0)-coalesce(o.ls_cksl,0)-") + held() +
                QStringLiteral(" as rest_ from tzb_xssp o where o.id=?"),
            {replaced, orderLineId});
  if (o.eof()) throw AppError(QStringLiteral("订单商品已被删除，不能导入！"));
  const QString orderNo = o.text(QStringLiteral("gl_djh"));
  // Asked for each line, since picked lines can come from different orders.
  CheckOrder(orderNo);
  const double ordered = o.num(QStringLiteral("ls_sl"));
  const double rest = o.num(QStringLiteral("rest_"));
  // The open rest is taken whole even where the quantity decimals cannot say it (half a box at
  // whole quantities): its base quantity is the pieces left.
  const double factor = linecount::Factor(ordered, o.num(QStringLiteral("ls_zsl")), o.num(QStringLiteral("g_zhxs")));
  // originalQty asks for the full ordered quantity. With 10 ordered and 4 left it wants 10 and is
  // refused below, whereas the other mode takes 4.
  const double q = originalQty ? posting::KeptQty(ordered) : linecount::TakenOfRest(posting::KeptQty(rest), rest, factor);
  // Tested before the refusal, so a finished line is skipped and the others still go in. With
  // originalQty there is no skipping: a finished line ends the import with the message below.
  if (!originalQty && !linecount::RestOpen(rest, factor)) return false;
  // The small margin absorbs the error of binary fractions: 0.3 minus 0.1 comes out a trace under
  // 0.2, and taking 0.2 must not count as too much.
  if (q > rest + 1e-9)
    throw AppError(QStringLiteral("导入数量超过了销售订单“") + orderNo + QStringLiteral("”中商品“") +
                   o.text(QStringLiteral("g_sn")) + QStringLiteral("”的剩余数量，不能导入！"));
  double dj = o.num(QStringLiteral("ls_dj")), taxdj = o.num(QStringLiteral("ls_taxdj")), zhxs = o.num(QStringLiteral("g_zhxs"));
  const double dzl = o.num(QStringLiteral("ls_dzl"));
  // True only when q is exactly the rest; its base quantity is then derived from the rest itself
  // and not from a rounded quantity.
  const bool wholeRest = !originalQty && q == rest;
  double sl = q, zsl = wholeRest ? linecount::RestBase(rest, factor) : posting::KeptBaseQty(q, zhxs), per = 1;
  QString unit = o.text(QStringLiteral("dw_name")), barcode = o.text(QStringLiteral("g_sptm"));
  // A rest the quantity decimals cannot say in the order line's unit goes in pieces.
  if (wholeRest && linecount::RestInBaseUnit(rest, factor)) {
    // Everything priced per unit is converted with the quantity. Half a box of 12 at 120.00
    // becomes 6 pieces at 10.00 with factor 1, and the amount stays 60.00.
    per = posting::UnitFactor(factor);
    sl = zsl = posting::RoundTo(zsl, Session().QtyDecimals);
    dj /= per;
    taxdj /= per;
    zhxs = 1;
    TQuery g;
    // Unit name and barcode have to change along with the quantity, or 6 pieces would read as 6
    // boxes.
    OpenQuery(g, QStringLiteral("select dw_name, g_sptm from tzb_goods where g_sn=?"), {o.text(QStringLiteral("g_sn"))});
    if (!g.eof()) {
      unit = g.text(QStringLiteral("dw_name"));
      barcode = g.text(QStringLiteral("g_sptm"));
    }
  }
  // The amounts are worked out for the imported quantity, since the order's own belong to the full
  // one: 6 at 10.00, 11.30 with tax, at a discount of 0.9 give ls_je 54.00, ls_taxje 7.02 and
  // ls_zje 61.02. Without goods issue the line counts as delivered in full; with it, ls_cksl
  // starts at 0.
  posting::InsertRow("tzb_lsxssp", {{"gl_djh", salesNumber},
                                    {"g_sn", o.text(QStringLiteral("g_sn"))},
                                    {"ls_dj", dj},
                                    {"ls_dzl", dzl},
                                    {"ls_zhje", o.num(QStringLiteral("ls_zhje"))},
                                    {"ls_tax", o.num(QStringLiteral("ls_tax"))},
                                    {"ls_taxdj", taxdj},
                                    {"ls_lsj", o.num(QStringLiteral("ls_lsj")) / per},
                                    {"dw_name", unit},
                                    {"g_sptm", barcode},
                                    {"ls_cbj", o.num(QStringLiteral("ls_cbj")) / per},
                                    {"ls_zcb", o.num(QStringLiteral("ls_zcb"))},
                                    {"ls_cbj2", o.num(QStringLiteral("ls_cbj2")) / per},
                                    {"g_zhxs", zhxs},
                                    {"ls_bz", o.text(QStringLiteral("ls_bz"))},
                                    {"ls_sl", sl},
                                    {"ls_zje", taxdj * sl * dzl},
                                    {"ls_je", dj * sl * dzl},
                                    {"ls_taxje", (taxdj - dj) * sl * dzl},
                                    {"ls_cksl", IsTrueText(Session().GoodsIssueEnabled) ? 0.0 : sl},
                                    {"ls_qxsl", 0},
                                    {"ls_zsl", zsl},
                                    {"a_name", Session().CurOperatorName},
                                    {"t_zp", QString()},
                                    {"g_tmbz", QString()},
                                    {"gl_djh2", orderNo},
                                    {"id3", o.field(QStringLiteral("id2"))}});
  return true;
}

// write gets the number to file the lines under and returns how many it inserted; headerOrder
// names the order whose header the result reports.
TOrderImportResult Run(const QString& salesNumber, const QString& salesDate, const QString& headerOrder,
                       const std::function<int(const QString& number)>& write) {
  TOrderImportResult r;
  r.number = salesNumber;
  try {
    r.number = AddUnderNumber(SalesDocSpec(), salesNumber, salesDate, [&](const QString& number) {
      r.lines = write(number);
      // Thrown inside the callback, so an import that finds nothing open is abandoned as a whole,
      // and the draft ImportSalesOrder has deleted by then is not lost.
      if (r.lines == 0) throw AppError(QStringLiteral("所选订单商品已全部出货，没有可导入的商品！"));
    });
  } catch (const std::exception& e) {
    // The callback may already have set the line count when a later step fails, so the result is
    // put back to the state before the import.
    r.number = salesNumber;
    r.lines = 0;
    r.message = ExceptionText(e);
    return r;
  }
  r.imported = true;
  r.header = HeaderOf(headerOrder);
  return r;
}

}  // namespace

TOrderImportResult ImportSalesOrder(const QString& orderNo, const QString& salesNumber, const QString& salesDate,
                                    bool originalQty) {
  return Run(salesNumber, salesDate, orderNo, [&](const QString& number) {
    // Checked before the draft is deleted, and needed besides the check for each line, which would
    // not run for an order without lines.
    CheckOrder(orderNo);
    // The order replaces the draft.
    const TLineScope draft = TLineScope::Draft(number);
    QVariantList dp;
    ExecSql(QStringLiteral("delete from tzb_lsxssp where ") + LineGateCond(SalesDocSpec(), QStringLiteral("tzb_lsxssp"), draft, dp), dp);
    TQuery ids;
    OpenQuery(ids, QStringLiteral("select id from tzb_xssp where gl_djh=? order by id"), {orderNo});
    int n = 0;
    // The lines go in one after the other, and each computes its rest afresh. The sales number is
    // passed as the one to leave out, so the draft being replaced does not hold quantities against
    // its own import.
    for (; !ids.eof(); ids.next())
      if (InsertFromOrderLine(ids.field(QStringLiteral("id")).toLongLong(), number, originalQty, number)) ++n;
    // Costs follow the order's warehouse at the sales date.
    const QString warehouse = QueryScalar(QStringLiteral("select ck_sn from tzb_xsd where gl_djh=? limit 1"), {orderNo});
    // Every line's cost read by one statement, all of them written by one: per piece, and per
    // entered unit by the line's factor (an empty or zero factor counts as 1, as the books count it).
    QList<QVariantList> costed;
    // Each row holds id, goods, warehouse, quantity and factor at 0 to 4, with the cost found at
    // 5. A cost of 2.50, factor 12 and quantity 3 give 2.50 per piece, 30.00 per unit and 90.00
    // for the line.
    for (const QVariantList& r : GetCostPricesOfRows(
             QStringLiteral("select id as i, g_sn as g, ? as w, ls_sl, g_zhxs from tzb_lsxssp where gl_djh=?"),
             {warehouse, number}, salesDate.left(10))) {
      const double c = r.value(5).toDouble();
      const double perUnit = posting::UnitFactor(posting::Num(r.value(4))) * c;
      costed << QVariantList{r.value(0), c, perUnit, posting::Num(r.value(3)) * perUnit};
    }
    // The names i, c, u, z follow the order of the values put into costed. This replaces the costs
    // InsertFromOrderLine copied from the order.
    GatedLinesUpdate(SalesDocSpec(), QStringLiteral("tzb_lsxssp"), draft, QStringLiteral("i,c,u,z"),
                     QStringLiteral("ls_cbj2=v.c, ls_cbj=v.u, ls_zcb=v.z"), costed);
    return n;
  });
}

TOrderImportResult ImportSalesOrderLines(const QList<qint64>& orderLineIds, const QString& salesNumber,
                                         const QString& salesDate, bool originalQty) {
  TOrderImportResult r;
  r.number = salesNumber;
  // Nothing picked is not a failure: returning before Run avoids its message that everything has
  // been delivered.
  if (orderLineIds.isEmpty()) return r;
  // With lines from several orders, the header reported is that of the first one picked.
  const QString firstOrder =
      QueryScalar(QStringLiteral("select gl_djh from tzb_xssp where id=?"), {orderLineIds.first()});
  return Run(salesNumber, salesDate, firstOrder, [&](const QString& number) {
    int n = 0;
    // The empty string leaves no sales number out, so lines already in this draft count as held.
    // Picking the same line twice therefore cannot take its rest twice: the second pass finds
    // nothing open and skips it, or is refused with originalQty.
    for (qint64 id : orderLineIds)
      if (InsertFromOrderLine(id, number, originalQty, QString())) ++n;
    return n;
  });
}

// Customer and warehouse are inner joins, so an order that has lost either is not offered; a
// missing clerk merely leaves the name empty.
void OpenImportableOrders(TQuery& q, const TOrderImportFilter& f) {
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  QString sql = QStringLiteral(
      "select d.*, k.kh_name, c.ck_name, u.u_name from tzb_xsd d join tzb_khxx k on k.kh_sn=d.kh_sn "
      "join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn "
      "where d.ls_status=1 and d.ls_xsrq between ? and ? and coalesce(d.ls_qk,0)=0");
  // An order stays in the list as long as one of its lines has more ordered than delivered.
  if (!f.showDone)
    sql += QStringLiteral(
        " and exists (select 1 from tzb_xssp o where o.gl_djh=d.gl_djh and coalesce(o.ls_sl,0)>coalesce(o.ls_cksl,0))");
  // Appended after the period and before the key, which is also where its value has to stand in p.
  sql += RestingRestriction(p);
  const QString key = SanitizeText(f.key.trimmed());
  sql += QStringLiteral(" and (coalesce(?,'')='' or instr(d.gl_djh,?)>0 or instr(coalesce(k.kh_name,''),?)>0 or "
                        "instr(coalesce(k.kh_jm,''),?)>0 or instr(coalesce(k.kh_sn,''),?)>0) order by d.id desc");
  for (int i = 0; i < 5; ++i) p << key;
  OpenQuery(q, sql, p);
}

// Unlike the list of orders, this one uses left joins for customer and warehouse, so a line stays
// listed when their records are gone.
void OpenImportableLines(TQuery& q, const TOrderImportFilter& f) {
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  // Lines of void orders are not offered: a void order gives nothing to a sale.
  QString sql = QStringLiteral(
      "select o.*, d.ls_xsrq, d.ck_sn, d.u_sn, d.kh_sn, k.kh_name, c.ck_name, u.u_name, g.g_name, g.gg_name, "
      "g.color_name, coalesce(o.ls_sl,0)-coalesce(o.ls_cksl,0) as dsl from tzb_xssp o join tzb_xsd d on "
      "d.gl_djh=o.gl_djh left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
      "left join tzb_user u on u.u_sn=d.u_sn left join tzb_goods g on g.g_sn=o.g_sn "
      "where d.ls_status=1 and coalesce(d.ls_qk,0)=0 and d.ls_xsrq between ? and ?");
  if (!f.showDone) sql += QStringLiteral(" and coalesce(o.ls_sl,0)>coalesce(o.ls_cksl,0)");
  sql += RestingRestriction(p);
  const QString key = SanitizeText(f.key.trimmed());
  sql += QStringLiteral(" and (coalesce(?,'')='' or instr(o.gl_djh,?)>0 or instr(coalesce(k.kh_name,''),?)>0 or "
                        "instr(coalesce(k.kh_jm,''),?)>0 or instr(coalesce(k.kh_sn,''),?)>0 or "
                        "instr(coalesce(o.g_sn,''),?)>0 or instr(coalesce(g.g_name,''),?)>0 or "
                        "instr(coalesce(g.g_jm,''),?)>0) order by o.gl_djh desc, o.id desc");
  // Eight copies for eight placeholders: the test for an empty key, the order number, three
  // customer columns and three goods columns.
  for (int i = 0; i < 8; ++i) p << key;
  OpenQuery(q, sql, p);
}

// Neither status nor void flag is tested here, so the lines of any order can be shown; CheckOrder
// refuses an unsuitable one at import. Finished lines are listed too, with dsl 0.
void OpenOrderLinesForImport(TQuery& q, const QString& orderNo) {
  OpenQuery(q,
            QStringLiteral("select o.*, g.g_name, g.gg_name, g.color_name, coalesce(o.ls_sl,0)-coalesce(o.ls_cksl,0) "
                           "as dsl from tzb_xssp o left join tzb_goods g on g.g_sn=o.g_sn where o.gl_djh=? order by o.id"),
            {orderNo});
}
