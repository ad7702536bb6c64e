#include "ledger/salespost.h"
#include "ledger/returnlimit.h"
#include "ledger/restreturn.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/linecount.h"
#include "ledger/moneyrows.h"
#include "ledger/poshandover.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

#include <algorithm>
#include <cmath>


using namespace posting;

namespace {

TQuery readSalesHeader(const QString& docNo) {
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) "
                           "as clerk_name, (select k.kh_name from tzb_khxx k where k.kh_sn=d.kh_sn order by k.id "
                           "limit 1) as partner_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn "
                           "order by c.id limit 1) as wh_name from tzb_lsxsd d where d.gl_djh=? "
                           "order by coalesce(d.ls_status,0) desc, d.id desc limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  return h;
}

TQuery readReturnHeader(const QString& docNo) {
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) "
                           "as clerk_name, (select k.kh_name from tzb_khxx k where k.kh_sn=d.kh_sn order by k.id "
                           "limit 1) as partner_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn "
                           "order by c.id limit 1) as wh_name from tzb_xsthd d where d.gl_djh=? "
                           "order by coalesce(d.th_status,0) desc, d.id desc limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  return h;
}


}  // namespace

// ======================================================================= sale

void PostSalesDoc(const QString& docNo) {
  const TSessionState& s = Session();
  Transaction tx;
  const TQuery h = readSalesHeader(docNo);
  const QString D = Date10(h.text(QStringLiteral("ls_xsrq")));
  const QString T = TodayText();
  const QString OP = s.CurOperatorName;
  const QString customer = h.text(QStringLiteral("kh_sn"));
  const QString customerName = h.text(QStringLiteral("partner_name"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString warehouseName = h.text(QStringLiteral("wh_name"));
  const QString clerkName = h.text(QStringLiteral("clerk_name"));
  const QString account = h.text(QStringLiteral("ls_kmmc"));
  const QString note = h.text(QStringLiteral("ls_note"));
  const double due = h.num(QStringLiteral("ls_yfje"));
  const double paid = h.num(QStringLiteral("ls_sfje"));
  // Settlement mode 0 settles the sale by the amount paid: the ledger owes only what was paid.
  const bool restToReceivables = h.integer(QStringLiteral("ls_jsfs")) != 0;
  const double ledgerDue = restToReceivables ? due : paid;

  IncClerkSalesUse(h.text(QStringLiteral("u_sn")));

  DocumentMoney m = HeaderMoney(h, QStringLiteral("kh_sn"), QStringLiteral("kh"), docNo, D);
  m.account = account;
  m.note = note;
  m.cashText = QStringLiteral("商品销售");
  m.cashAmount = paid;
  m.kind = QStringLiteral("XS");
  m.kindText = QStringLiteral("商品销售单");
  m.paid = paid;
  m.ledgerDue = ledgerDue;
  m.invoiced = h.num(QStringLiteral("ls_fpje"));
  m.invoiceNo = h.text(QStringLiteral("ls_fpno"));
  m.cashCheckpoint = "sales.cash";
  PostDocumentMoney(m);

  if (h.text(QStringLiteral("ls_yffs")) == kOurFreight)
    PostFreightAndPacking(docNo, D, OP, h.text(QStringLiteral("u_sn")), clerkName, QStringLiteral("销售单"), customer,
                          customerName, account,
                          h.num(QStringLiteral("ls_yf")), h.num(QStringLiteral("ls_bzf")));

  if (IsTrueText(s.SyncCostOnSalesApproval)) {
    // At the rows' own place in the walk (their date as they carry it, time and all), by the one
    // sales cost every sales-like posting takes (a fixed sales cost where the goods has one):
    // every line's read by one statement and written by another.
    QList<QVariantList> costed;
    for (const QVariantList& r :
         GetSalesCostsOfRows(QStringLiteral("select id as i, g_sn as g, ? as w from tzb_lsxssp where gl_djh=?"),
                             {warehouse, docNo}, h.text(QStringLiteral("ls_xsrq"))))
      costed << QVariantList{r.value(0), r.value(3)};
    ExecWithRows(QStringLiteral("i,c"),
                 QStringLiteral("update tzb_lsxssp set ls_cbj=v.c, ls_cbj2=v.c, ls_zcb=qw_round(coalesce(ls_zsl,0)*v.c,?) "
                                "from v where tzb_lsxssp.id=v.i"),
                 costed, {TotalsDecimals()});
  }

  // A line is marked delivered when its issued quantity equals its quantity.
  ExecSql(QStringLiteral("update tzb_lsxssp set id2=id, ls_qxsl=0, ls_dhbz=case when "
                         "abs(coalesce(ls_cksl,0)-coalesce(ls_sl,0))<0.000000001 then 1 else 0 end where gl_djh=?"),
          {docNo});

  if (FifoCosting()) {
    // Matches left from an earlier approval would consume the layers twice: give them back.
    ReleaseFifoLots(docNo);
    ConsumeFifoLotsOfRows(docNo, QStringLiteral("select g_sn, ?, ls_zsl, id2 from tzb_lsxssp where gl_djh=? order by id"),
                          {warehouse, docNo}, QStringLiteral("xs"), D);
  }
  // The profit once the line costs are final (synchronised or taken from the FIFO layers).
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_lr=(select coalesce(sum(coalesce(ls_je,0)-coalesce(ls_zcb,0)),0) "
                         "from tzb_lsxssp where gl_djh=?) where gl_djh=?"),
          {docNo, docNo});

  Checkpoint("sales.lines");
  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_lsxssp where gl_djh=?"), {docNo}, D);

  // One stock-ledger row per line, then the stock it takes.
  TQuery lines;
  OpenQuery(lines, QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_lsxssp l") + GoodsJoinSql() +
                       QStringLiteral("where l.gl_djh=? order by l.id"),
            {docNo});
  const QString fdmc = h.text(QStringLiteral("ls_fdmc"));
  const QString source = h.text(QStringLiteral("gl_djh2"));
  int handled = 0;
  // The lines' ledger rows, stock changes and goods counters, each written by a few statements
  // for the whole document (in the lines' order, as line by line).
  QList<Fields> ledgerRows;
  QList<StockChange> stock;
  QList<QVariantList> goodsRows;
  QStringList goodsKeys;
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const bool pseudo = g == kPseudoGoodsSn;
    const double f = UnitFactor(lines.num(QStringLiteral("g_zhxs")));
    const double je = lines.num(QStringLiteral("ls_je"));
    const double zcb = lines.num(QStringLiteral("ls_zcb"));
    const double zsl = lines.num(QStringLiteral("ls_zsl"));
    // The line's cost per base unit: its total cost over its base quantity (ls_cbj is per base
    // unit once synchronised or taken from the FIFO layers, per entered unit otherwise).
    const double cbj = BaseUnitCost(zcb, zsl, lines.num(QStringLiteral("ls_cbj")), f);
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("xs")},
               {"gl_djh", docNo},
               {"gl_kdrq", h.text(QStringLiteral("ls_xsrq"))},
               {"g_sn", g},
               {"g_name", Cut(lines.text(QStringLiteral("goods_name")) + lines.text(QStringLiteral("g_tmbz")) +
                                  lines.text(QStringLiteral("t_zp")),
                              128)},
               {"g_jm", lines.text(QStringLiteral("goods_jm"))},
               {"dw_name", lines.text(QStringLiteral("goods_dw"))},
               {"gg_name", lines.text(QStringLiteral("goods_gg"))},
               {"color_name", lines.text(QStringLiteral("goods_color"))},
               {"gl_dj", lines.num(QStringLiteral("ls_dj")) / f},
               {"gl_sl", zsl},
               {"gl_zje", lines.num(QStringLiteral("ls_zje"))},
               // The pseudo goods' amount is all profit (a discount lowers the profit).
               {"gl_lr", pseudo ? je : je - zcb},
               {"gl_dzl", lines.num(QStringLiteral("ls_dzl"))},
               {"u_name", clerkName},
               {"a_name", lines.text(QStringLiteral("a_name"))},
               {"ck_sn", warehouse},
               {"ck_name", warehouseName},
               {"ghs_sn", customer},
               {"ghs_name", customerName},
               {"gl_sysl", lines.num(QStringLiteral("ls_sl"))},
               {"gl_fdmc", fdmc},
               {"gl_dqkc", 0},
               {"g_xlh", lines.text(QStringLiteral("g_xlh"))},
               {"t_ph", lines.text(QStringLiteral("t_ph"))},
               {"gl_kc", 0},
               {"gl_pjjj", lines.num(QStringLiteral("goods_pjjj"))},
               {"gl_kczje", je},
               {"gl_checker", OP},
               {"gl_chkrq", T},
               {"gl_sqsl", 0},
               {"gl_sqje", 0},
               {"gl_bz", lines.text(QStringLiteral("ls_bz"))},
               {"gl_note", note},
               {"gl_tax", lines.num(QStringLiteral("ls_tax"))},
               {"gl_taxdj", lines.num(QStringLiteral("ls_taxdj")) / f},
               {"gl_taxje", lines.num(QStringLiteral("ls_taxje"))},
               {"gl_je", je},
               {"gl_lsj", lines.num(QStringLiteral("ls_lsj")) / f},
               {"gl_cbj", cbj},
               {"gl_zcb", zcb},
               {"id2", lines.field(QStringLiteral("id2"))},
               {"gl_djh2", source},
               {"t_ddh", lines.text(QStringLiteral("t_ddh"))},
               {"gl_qxsl", lines.num(QStringLiteral("ls_qxsl"))},
               {"gl_bz2", lines.text(QStringLiteral("ls_bz2"))}});
    if (pseudo) continue;  // the pseudo goods never moves stock
    // Goods not yet issued (a separate goods issue follows) leave the book stock only.
    const double out = IsZeroQty(lines.num(QStringLiteral("ls_cksl"))) ? 0.0 : zsl;
    stock.append(StockChange{g, warehouse, -out, -zsl, zsl, cbj});
    goodsRows.append(QVariantList{g, out});
    goodsKeys << CodeKey(g);
    ++handled;
  }
  InsertRows("tzb_goodslist", ledgerRows);
  ChangeStocks(stock);
  ExecByKeyRounds(QStringLiteral("g,q"),
                  {QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-v.q, g_xspl=coalesce(g_xspl,0)+1 from v "
                                  "where tzb_goods.g_sn=v.g")},
                  goodsKeys, goodsRows);
  Checkpoint("sales.ledger");
  RecalcDocumentStock(docNo, QStringLiteral("0"));
  Checkpoint("sales.walk");

  WriteLog(QStringLiteral("销售单") + docNo + QStringLiteral("通过审核，共") + QString::number(handled) +
           QStringLiteral("种商品"));
  month.apply(D.left(7));

  if (IsTrueText(s.SalesOrdersEnabled)) {
    ExecSql(QStringLiteral("update tzb_xssp set t_jhrq=? where exists (select 1 from tzb_lsxssp l where l.gl_djh=? and "
                           "l.id3=tzb_xssp.id2 and l.g_sn=tzb_xssp.g_sn)"),
            {T, docNo});
    linecount::RecountOrderLines(QStringLiteral("XD"), docNo);
  }

  if (IsTrueText(s.ProductionPlanEnabled)) {
    ClearOperatorTemp();
    const bool hasBom = !QueryScalar(QStringLiteral("select 1 from tzb_plxx p where p.g_sn in "
                                                    "(select g_sn from tzb_lsxssp where gl_djh=?) limit 1"),
                                     {docNo})
                             .isEmpty();
    if (hasBom)
      AddProductionPlanRow(docNo, h.text(QStringLiteral("ls_ckrq")), OP);
    ExecSql(QStringLiteral("update tzb_planpd set plan_sort=id where coalesce(plan_sort,0)=0"));
    if (!IsTrueText(s.GoodsIssueEnabled))
      ExecSql(QStringLiteral("update tzb_lsxssp set t_jhrq=? where gl_djh=?"), {D, docNo});
    ExecSql(QStringLiteral("update tzb_lsxssp set t_yjrq=? where gl_djh=?"), {h.text(QStringLiteral("ls_ckrq")), docNo});
  }
  SetPosLinesPostedCost(docNo);  // a till sale's lines cost what it booked, re-costed or not
  tx.commit();
}

// ======================================================================= sales return

void SetSalesReturnCost(const QString& docNo, const QString& goods, const QString& warehouse, const QString& date) {
  const QString d10 = Date10(date);
  // A purchase price is entered per the receipt line's unit: per base unit it is divided by
  // the base units of that unit.
  const QString receiptPrice = QStringLiteral(
      "select case when coalesce(s.jh_sl,0)<>0 and coalesce(s.jh_zsl,0)<>0 then 1.0*s.jh_dj*s.jh_sl/s.jh_zsl "
      "else s.jh_dj end from tzb_jhsp s join tzb_jhd h on h.j_sn=s.j_sn where s.g_sn=? and h.j_status=1 and ");
  QVariant c = QueryValue(receiptPrice + QStringLiteral("h.j_jhrq<=? order by s.id desc limit 1"), {goods, EndOfDay(d10)});
  if (VariantText(c).isEmpty())
    c = QueryValue(receiptPrice + QStringLiteral("h.j_jhrq>? order by s.id limit 1"), {goods, EndOfDay(d10)});
  if (VariantText(c).isEmpty())
    c = QueryValue(QStringLiteral("select kc_cbj from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
                   {goods, warehouse});
  if (VariantText(c).isEmpty())
    c = QueryValue(QStringLiteral("select g_pjjj from tzb_goods where g_sn=? order by id limit 1"), {goods});
  // C is per base unit: the line's cost price is per its own unit (C × factor), its total cost
  // C × its base quantity.
  const double cost = Num(c);
  ExecSql(QStringLiteral("update tzb_xsthsp set th_cbj=?*(case when coalesce(g_zhxs,0)=0 then 1 else g_zhxs end), "
                         "th_zcb=qw_round(coalesce(th_zsl,0)*?,?) where gl_djh=? and g_sn=?"),
          {cost, cost, TotalsDecimals(), docNo, goods});
}

void PostSalesReturn(const QString& docNo) {
  const TSessionState& s = Session();
  Transaction tx;
  const TQuery h = readReturnHeader(docNo);
  const QString D = Date10(h.text(QStringLiteral("th_xsrq")));
  const QString T = TodayText();
  const QString OP = s.CurOperatorName;
  const QString customer = h.text(QStringLiteral("kh_sn"));
  const QString customerName = h.text(QStringLiteral("partner_name"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString warehouseName = h.text(QStringLiteral("wh_name"));
  const QString clerkName = h.text(QStringLiteral("clerk_name"));
  const QString account = h.text(QStringLiteral("th_kmmc"));
  const QString note = h.text(QStringLiteral("th_note"));
  const double due = h.num(QStringLiteral("th_yfje"));   // negative
  const double paid = h.num(QStringLiteral("th_sfje"));  // negative

  IncClerkSalesUse(h.text(QStringLiteral("u_sn")));

  DocumentMoney m = HeaderMoney(h, QStringLiteral("kh_sn"), QStringLiteral("kh"), docNo, D);
  m.account = account;
  m.note = note;
  m.cashText = QStringLiteral("顾客退货");
  m.cashAmount = paid;
  m.kind = QStringLiteral("XT");
  m.kindText = QStringLiteral("顾客退货单");
  m.paid = paid;
  m.ledgerDue = due;
  m.invoiced = h.num(QStringLiteral("th_fpje"));
  m.invoiceNo = h.text(QStringLiteral("th_fpno"));
  PostDocumentMoney(m);
  Checkpoint("return.money");

  const bool fifo = FifoCosting();
  if (fifo) {
    ExecSql(QStringLiteral("update tzb_xsthsp set id2=id where gl_djh=? and coalesce(gl_djh2,'')=''"), {docNo});
    ReleaseFifoLots(docNo);
    TQuery free;
    OpenQuery(free, QStringLiteral("select g_sn from tzb_xsthsp where gl_djh=? and coalesce(gl_djh2,'')='' order by id"),
              {docNo});
    for (; !free.eof(); free.next()) SetSalesReturnCost(docNo, free.text(QStringLiteral("g_sn")), warehouse, D);
  }

  // The profit given back (computed after the costs are known).
  ExecSql(QStringLiteral("update tzb_xsthd set th_lr=(select coalesce(sum(coalesce(th_zcb,0)-coalesce(th_je,0)),0) "
                         "from tzb_xsthsp where gl_djh=?) where gl_djh=?"),
          {docNo, docNo});

  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_xsthsp where gl_djh=?"), {docNo}, D);
  TQuery lines;
  OpenQuery(lines, QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_xsthsp l") + GoodsJoinSql() +
                       QStringLiteral("where l.gl_djh=? order by l.id"),
            {docNo});
  int handled = 0;
  QStringList reopened;  // sales whose unissued rest a line took back
  // The lines' ledger rows, stock changes and goods counters, each written by a few statements
  // for the whole document (in the lines' order, as line by line).
  QList<Fields> ledgerRows;
  QList<StockChange> stock;
  QList<QVariantList> goodsRows;
  QStringList goodsKeys;
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const double f = UnitFactor(lines.num(QStringLiteral("g_zhxs")));
    const double je = lines.num(QStringLiteral("th_je"));
    const double zcb = lines.num(QStringLiteral("th_zcb"));
    const double q = -lines.num(QStringLiteral("th_zsl"));
    const double cbj = BaseUnitCost(zcb, -q, lines.num(QStringLiteral("th_cbj")), f);
    const bool restLine =
        IsRestReturnLine(QStringLiteral("XT"), lines.text(QStringLiteral("th_bz")), lines.text(QStringLiteral("gl_djh2")));
    double unissued = 0;
    if (g != kPseudoGoodsSn && !restLine) {
      const QString sale = lines.text(QStringLiteral("gl_djh2"));
      unissued = TakeUnmovedRest(QStringLiteral("XT"), sale, lines.field(QStringLiteral("id2")), g,
                                 lines.num(QStringLiteral("th_sl")), -q, warehouse);
      if (unissued > 0 && !reopened.contains(sale)) reopened << sale;
    }
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("xt")},
               {"gl_djh", docNo},
               {"gl_kdrq", h.text(QStringLiteral("th_xsrq"))},
               {"g_sn", g},
               {"g_name", lines.text(QStringLiteral("goods_name"))},
               {"g_jm", lines.text(QStringLiteral("goods_jm"))},
               {"dw_name", lines.text(QStringLiteral("goods_dw"))},
               {"gg_name", lines.text(QStringLiteral("goods_gg"))},
               {"color_name", lines.text(QStringLiteral("goods_color"))},
               {"gl_dj", lines.num(QStringLiteral("th_dj")) / f},
               {"gl_sl", q},
               {"gl_zje", -lines.num(QStringLiteral("th_zje"))},
               {"gl_lr", zcb - je},
               {"gl_dzl", lines.num(QStringLiteral("th_dzl"))},
               {"u_name", clerkName},
               {"a_name", lines.text(QStringLiteral("a_name"))},
               {"ck_sn", warehouse},
               {"ck_name", warehouseName},
               {"ghs_sn", customer},
               {"ghs_name", customerName},
               {"gl_sysl", lines.num(QStringLiteral("th_sl"))},
               {"gl_fdmc", QString()},
               {"gl_dqkc", 0},
               {"g_xlh", lines.text(QStringLiteral("g_xlh"))},
               {"t_ph", lines.text(QStringLiteral("t_ph"))},
               {"gl_kc", 0},
               {"gl_pjjj", lines.num(QStringLiteral("goods_pjjj"))},
               {"gl_kczje", 0},
               {"gl_checker", OP},
               {"gl_chkrq", T},
               {"gl_sqsl", 0},
               {"gl_sqje", 0},
               {"gl_bz", lines.text(QStringLiteral("th_bz"))},
               {"gl_note", note},
               {"gl_tax", lines.num(QStringLiteral("th_tax"))},
               {"gl_taxdj", lines.num(QStringLiteral("th_taxdj")) / f},
               {"gl_taxje", -lines.num(QStringLiteral("th_taxje"))},
               {"gl_je", -je},
               {"gl_lsj", lines.num(QStringLiteral("th_lsj")) / f},
               {"gl_cbj", cbj},
               {"gl_zcb", -zcb},
               {"gl_qxsl", unissued},
               {"id2", lines.field(QStringLiteral("id2"))}});
    if (g == kPseudoGoodsSn) continue;
    // The whole quantity comes back into the current stock, except what never left the
    // warehouse: the lines of a cancelled unissued rest, and the unissued part of a line
    // copied from a sale.
    const double sl = lines.num(QStringLiteral("th_sl"));
    const double back = restLine ? 0.0 : (std::fabs(sl) > posting::kQtyTolerance ? -q * (sl - unissued) / sl : -q);
    stock.append(StockChange{g, warehouse, back, -q, q, cbj});
    goodsRows.append(QVariantList{g, back});
    goodsKeys << CodeKey(g);
    ++handled;
  }
  InsertRows("tzb_goodslist", ledgerRows);
  ChangeStocks(stock);
  ExecByKeyRounds(QStringLiteral("g,q"),
                  {QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+v.q, g_xspl=coalesce(g_xspl,0)+1 from v "
                                  "where tzb_goods.g_sn=v.g")},
                  goodsKeys, goodsRows);
  for (const QString& sale : reopened) MarkSourceMoveState(QStringLiteral("XT"), sale);
  Checkpoint("return.ledger");
  RecalcDocumentStock(docNo, QStringLiteral("0"));
  WriteLog(QStringLiteral("审核顾客退货单") + docNo + QStringLiteral("，共") + QString::number(handled) +
           QStringLiteral("种商品"));

  if (fifo) {
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {docNo});
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,id2) "
                           "select 'xt',gl_djh,?,g_sn,case when coalesce(th_zsl,0)<>0 then 1.0*th_zcb/th_zsl else 1.0*th_cbj/(case "
                           "when coalesce(g_zhxs,0)=0 then 1 else g_zhxs end) end,th_zsl,th_zcb,?,th_zsl,0,id2 from tzb_xsthsp "
                           "where gl_djh=? order by id"),
            {D, warehouse, docNo});
  }
  month.apply(D.left(7));
  SetPosLinesPostedCost(docNo);  // a till return's lines cost what it booked
  tx.commit();
}

// ======================================================================= approvals

QString SaleBeyondOrder(const QString& docNo) {
  // The order lines the sale's lines were imported from, each with what is left to deliver of
  // it now: a pending-line edit, or another sale of the same order line approved since the
  // import, may have taken it.
  // Counted in base units and read in the order line's unit: a sale in pieces against an order
  // in boxes takes its pieces' share of a box.
  using namespace linecount;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select o.gl_djh, o.g_sn from tzb_lsxssp l join tzb_xssp o on o.id2=l.id3 and o.g_sn=l.g_sn "
                           "where l.gl_djh=? and l.id3 is not null group by o.id having ") +
                RestOpenSql(QStringLiteral("sum(%1)/%2-(coalesce(o.ls_sl,0)-coalesce(o.ls_cksl,0))")
                                .arg(BaseSql(QStringLiteral("l"), kSaleLine), FactorSql(QStringLiteral("o"), kSaleLine)),
                            FactorSql(QStringLiteral("o"), kSaleLine)) +
                QStringLiteral(" order by o.id limit 1"),
            {docNo});
  if (q.eof()) return {};
  return QStringLiteral("销售数量超过了销售订单“") + q.text(QStringLiteral("gl_djh")) + QStringLiteral("”中商品“") +
         q.text(QStringLiteral("g_sn")) + QStringLiteral("”的剩余数量，不能审核！");
}

QString ApproveSalesDoc(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("XS"), headerId, approver, true, [](const QString& n) {
    RequireTradeLineFigures(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh"), n, QStringLiteral("ls_sl"),
                            QStringLiteral("ls_dj"), kTillOrQtyDecimals);
    if (IsTrueText(Session().SalesOrdersEnabled)) {
      const QString over = SaleBeyondOrder(n);
      if (!over.isEmpty()) throw AppError(over);
    }
    PostSalesDoc(n);
  });
}

QString SaleReturnedWholeElsewhere(const QString& returnNo) {
  // Lines copied from a sale name it and its line; the lines of a cancelled unissued rest do
  // too, but they are no whole return.
  return QueryScalar(
      QStringLiteral("select s.gl_djh2 from tzb_xsthsp s where s.gl_djh=? and coalesce(s.gl_djh2,'')<>'' and "
                     "coalesce(s.th_bz,'')<>? and exists (select 1 from tzb_xsthsp o join tzb_xsthd h on "
                     "h.gl_djh=o.gl_djh and h.th_status=1 where o.gl_djh2=s.gl_djh2 and o.id2=s.id2 and "
                     "o.g_sn=s.g_sn and o.gl_djh<>s.gl_djh and coalesce(o.th_bz,'')<>?) order by s.id limit 1"),
      {returnNo, RestReturnRemark(QStringLiteral("XT")), RestReturnRemark(QStringLiteral("XT"))});
}

QMap<QString, double> SaleLeftToReturn(const QString& sale, const QString& except) {
  QMap<QString, double> left;
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn||'|'||coalesce(dw_name,''), sum(ls_sl) from tzb_lsxssp where gl_djh=? and g_sn<>?"
                              " group by 1"),
            {sale, kPseudoGoodsSn});
  for (; !q.eof(); q.next()) left[q.value(0).toString()] = q.value(1).toDouble();
  OpenQuery(q, QStringLiteral("select p.g_sn||'|'||coalesce(p.dw_name,''), sum(p.th_sl) from tzb_xsthsp p where p.gl_djh2=?"
                              " and p.g_sn<>? and p.gl_djh<>coalesce(?,'') and exists (select 1 from tzb_xsthd h where h.gl_djh=p.gl_djh"
                              " and h.th_status=1) group by 1"),
            {sale, kPseudoGoodsSn, except});
  for (; !q.eof(); q.next()) left[q.value(0).toString()] -= q.value(1).toDouble();
  return left;
}

QString ReturnBeyondSale(const QString& returnNo) {
  // Counted in base units per goods: a line returned in another unit of the goods than it was
  // sold in takes back its base quantity of the same sale line. Only an approved sale has sold
  // anything: a return saved while its sale was approved and approved after the sale's cancel
  // would take back goods that never left.
  using linecount::BaseSql;
  return QueryScalar(
      QStringLiteral("select r.gl_djh2 from tzb_xsthsp r where r.gl_djh=? and coalesce(r.gl_djh2,'')<>'' and r.g_sn<>? "
                     "group by r.gl_djh2, r.g_sn having sum(") + BaseSql(QStringLiteral("r"), linecount::kSaleReturnLine) +
          QStringLiteral(") > (select coalesce(sum(") + BaseSql(QStringLiteral("l"), linecount::kSaleLine) +
          QStringLiteral("),0) from tzb_lsxssp l join tzb_lsxsd s on s.gl_djh=l.gl_djh and s.ls_status=1 where "
                         "l.gl_djh=r.gl_djh2 and l.g_sn=r.g_sn) - (select coalesce(sum(") +
          BaseSql(QStringLiteral("p"), linecount::kSaleReturnLine) +
          QStringLiteral("),0) from tzb_xsthsp p where p.gl_djh2=r.gl_djh2 and p.g_sn=r.g_sn and p.gl_djh<>r.gl_djh and "
                         "exists (select 1 from tzb_xsthd h where h.gl_djh=p.gl_djh and h.th_status=1)) + ") +
          QString::number(posting::kQtyTolerance, 'g', 3) + QStringLiteral(" order by r.gl_djh2 limit 1"),
      {returnNo, kPseudoGoodsSn});
}

QString ApproveSalesReturn(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("XT"), headerId, approver, false, [](const QString& n) {
    // Two operators may have copied the same sale: the first approval returns it, the second
    // would credit the customer and take the goods back twice.
    if (!SaleReturnedWholeElsewhere(n).isEmpty()) throw AppError(kSaleReturnedWhole);
    RequireTradeLineFigures(QStringLiteral("tzb_xsthsp"), QStringLiteral("gl_djh"), n, QStringLiteral("th_sl"),
                            QStringLiteral("th_dj"), kTillOrQtyDecimals);
    // Till and back-office returns share what is left of each sale line, whichever comes first.
    if (!ReturnBeyondSale(n).isEmpty()) throw AppError(kReturnBeyondSale);
    PostSalesReturn(n);
  });
}
