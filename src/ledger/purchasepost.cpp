/*
 * Posts approved purchase receipts and purchase returns: money, stock ledger, warehouse stock,
 * goods figures, month rows and, where switched on, FIFO layers. The approval functions hand a
 * callback to ApproveDocument, which checks the line figures and then runs the posting for the
 * document number. Each posting reads the header, books the money, and walks the lines once to
 * collect ledger rows, stock changes and goods moves in three lists that are then written in bulk.
 * The order after that is fixed: ledger rows go in, the running figures are recalculated over
 * them, and only then are goods averages and month rows taken.
 */
#include "ledger/purchasepost.h"
#include "ledger/returnlimit.h"
#include "ledger/restreturn.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/linecount.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

#include <cmath>

using namespace posting;

namespace {

// Returns the query standing on the one header row of docNo, with the clerk, partner and warehouse
// names added. The names come from subqueries limited to one row, so a code entered twice in a
// master table cannot multiply the header. Table and column names are joined into the SQL text, so
// callers must pass constants; only docNo is bound.
TQuery readHeader(const QString& table, const QString& numberCol, const QString& statusCol, const QString& docNo) {
  TQuery h;
  // If several headers share the number, the highest status wins and then the newest id; a null
  // status counts as 0.
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) "
                           "as clerk_name, (select s.ghs_name from tzb_ghsxx s where s.ghs_sn=d.ghs_sn order by s.id "
                           "limit 1) as partner_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn "
                           "order by c.id limit 1) as wh_name from ") +
                table + QStringLiteral(" d where d.") + numberCol + QStringLiteral("=? order by coalesce(d.") + statusCol +
                QStringLiteral(",0) desc, d.id desc limit 1"),
            {docNo});
  // Both postings read the header before their first write, so an unknown number stops them with
  // nothing posted.
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  return h;
}

// Unit price per base unit of a line entered in another unit.
double basePrice(double price, double qty, double baseQty) {
  // 2 cartons at 60 holding 24 pieces give 60 / (24 / 2) = 5 per piece. Equal quantities return
  // the price untouched, without rounding noise, and a zero on either side returns it too, since
  // the division would give infinity or a price of 0.
  if (qty == baseQty || qty == 0 || baseQty == 0) return price;
  return price / (baseQty / qty);
}

// One purchase-side line's move of its goods: the stock it brings in (negative: takes out) and
// its unit price per base unit.
struct Moved {
  QString goods;
  // Change of the current stock in base units; 0 when the line moves the book stock alone.
  double in;
  // Serves as the average when none is found and, for receipts, as the goods' last purchase price.
  double price;
};

// The goods figures after a document's purchase-side rows: stock, use count, average (the book
// average over the warehouses once the walk has run, else the line's price), and for receipts
// the last price and supplier. The lines' goods rows change line by line, in the lines' order,
// by a few statements for the whole document.
void updatePurchasedGoods(const QList<Moved>& moved, int useDelta, const QString* supplier) {
  // A document holding nothing but pseudo goods lines ends up here with an empty list.
  if (moved.isEmpty()) return;
  QStringList goods, keys;
  for (const Moved& m : moved) {
    goods << m.goods;
    // One UPDATE ... FROM changes a goods row once even if v names it twice. The keys show which
    // rows concern the same goods, so that lines of 5 and 3 add 8 and not just one of them.
    keys << CodeKey(m.goods);
  }
  // Read once for all lines, so callers must have run RecalcDocumentStock before; earlier, the
  // averages would not yet reflect this document.
  const QHash<QString, double> averages = GoodsBookAverages(goods);
  QList<QVariantList> rows;
  // The fields must stay in the order of the column list "g,q,p,a,s" given below.
  for (const Moved& m : moved)
    rows << QVariantList{m.goods, m.in, m.price, averages.value(m.goods, m.price),
                         supplier ? QVariant(*supplier) : QVariant()};
  // A null supplier marks a return: the last price and supplier of the goods stay as the receipts
  // left them, and column s is passed but not used.
  const QString set = supplier ? QStringLiteral(", g_scjj=v.p, ghs_sn=v.s") : QString();
  // The use count moves by useDelta for each line, not for each document. The second statement
  // must follow the first, as it replaces a negative average just stored with the line's price.
  ExecByKeyRounds(QStringLiteral("g,q,p,a,s"),
                  {QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+v.q, g_cgpl=coalesce(g_cgpl,0)+") +
                       QString::number(useDelta) + set + QStringLiteral(", g_pjjj=v.a from v where tzb_goods.g_sn=v.g"),
                   QStringLiteral("update tzb_goods set g_pjjj=v.p from v where tzb_goods.g_sn=v.g and tzb_goods.g_pjjj<0")},
                  keys, rows);
}

}  // namespace

// ======================================================================= receipt

void PostPurchaseReceipt(const QString& docNo) {
  const TSessionState& s = Session();
  // Everything down to tx.commit() stands or falls together; an exception on the way leaves the
  // function without the commit.
  Transaction tx;
  const TQuery h = readHeader(QStringLiteral("tzb_jhd"), QStringLiteral("j_sn"), QStringLiteral("j_status"), docNo);
  // The ten-character date drives the money, month and FIFO rows, while the ledger rows keep the
  // header's date text as it stands.
  const QString D = Date10(h.text(QStringLiteral("j_jhrq")));
  const QString T = TodayText();
  const QString OP = s.CurOperatorName;
  const QString supplier = h.text(QStringLiteral("ghs_sn"));
  const QString supplierName = h.text(QStringLiteral("partner_name"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString warehouseName = h.text(QStringLiteral("wh_name"));
  const QString clerkName = h.text(QStringLiteral("clerk_name"));
  const QString note = h.text(QStringLiteral("j_note"));

  DocumentMoney m = HeaderMoney(h, QStringLiteral("ghs_sn"), QStringLiteral("ghs"), docNo, D);
  m.account = h.text(QStringLiteral("j_kmmc"));
  m.note = note;
  m.cashText = QStringLiteral("采购进货");
  m.kind = QStringLiteral("CJ");
  m.kindText = QStringLiteral("采购进货单");
  // Set before the cash amount and the ledger due, which both read it. With j_yfje 1000 and j_sfje
  // 300, mode 0 books a due of 300 and any other mode books 1000.
  m.paid = h.num(QStringLiteral("j_sfje"));
  // Paying the supplier takes money out: 300 paid becomes a cash movement of -300.
  m.cashAmount = -m.paid;
  // Settlement mode 0 settles the receipt by the amount paid: no payable arises.
  m.ledgerDue = h.integer(QStringLiteral("j_jsfs")) != 0 ? h.num(QStringLiteral("j_yfje")) : m.paid;
  m.invoiced = h.num(QStringLiteral("j_fpje"));
  m.invoiceNo = h.text(QStringLiteral("j_fpno"));
  PostDocumentMoney(m);
  Checkpoint("receipt.money");

  if (h.text(QStringLiteral("j_yffs")) == kOurFreight)
    PostFreightAndPacking(docNo, D, OP, h.text(QStringLiteral("u_sn")), clerkName, QStringLiteral("采购单"), supplier,
                          supplierName, m.account, h.num(QStringLiteral("j_yf")), h.num(QStringLiteral("j_bzf")));

  // Each line becomes its own origin: id2 travels into the ledger row and from there into the FIFO
  // layer. This must run before the lines are queried, because the loop reads id2 and jh_qxsl from
  // that result.
  ExecSql(QStringLiteral("update tzb_jhsp set id2=id, jh_qxsl=0 where j_sn=?"), {docNo});
  // Built here because it measures the ledger before this document's rows are in it; it is applied
  // near the end.
  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_jhsp where j_sn=?"), {docNo}, D);

  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_jhsp l") + GoodsJoinSql() +
                QStringLiteral("where l.j_sn=? order by l.id"),
            {docNo});
  // The lines' ledger rows and stock changes, each written by a few statements for the whole
  // document (in the lines' order, as line by line).
  QList<Fields> ledgerRows;
  // Pseudo goods get a ledger row but no entry in stock or moved, so these two lists can be
  // shorter than ledgerRows.
  QList<StockChange> stock;
  QList<Moved> moved;
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const double sl = lines.num(QStringLiteral("jh_sl"));
    const double zsl = lines.num(QStringLiteral("jh_zsl"));
    const double price = basePrice(lines.num(QStringLiteral("jh_dj")), sl, zsl);
    const double zje = lines.num(QStringLiteral("jh_zje"));
    // gl_sl holds the base quantity and gl_sysl the quantity as entered. gl_taxdj is the line
    // total per base unit, 120 / 24 = 5, and falls to 0 where there is no positive quantity to
    // divide by.
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("cj")},
                                {"gl_djh", docNo},
                                {"gl_kdrq", h.text(QStringLiteral("j_jhrq"))},
                                {"g_sn", g},
                                {"g_name", lines.text(QStringLiteral("goods_name"))},
                                {"g_jm", lines.text(QStringLiteral("goods_jm"))},
                                {"dw_name", lines.text(QStringLiteral("goods_dw"))},
                                {"gl_dj", price},
                                {"gl_sl", zsl},
                                {"gl_zje", zje},
                                {"gl_lr", 0},
                                {"gl_dzl", lines.num(QStringLiteral("jh_dzl"))},
                                {"u_name", clerkName},
                                {"a_name", lines.text(QStringLiteral("a_name"))},
                                {"ck_sn", warehouse},
                                {"ck_name", warehouseName},
                                {"ghs_sn", supplier},
                                {"ghs_name", supplierName},
                                {"gg_name", lines.text(QStringLiteral("goods_gg"))},
                                {"color_name", lines.text(QStringLiteral("goods_color"))},
                                {"gl_sysl", sl},
                                {"gl_fdmc", QString()},
                                {"gl_dqkc", 0},
                                {"g_xlh", lines.text(QStringLiteral("g_xlh"))},
                                {"t_ph", lines.text(QStringLiteral("t_ph"))},
                                {"gl_kc", 0},
                                {"gl_pjjj", lines.num(QStringLiteral("goods_pjjj"))},
                                {"gl_kczje", lines.num(QStringLiteral("jh_je"))},
                                {"gl_checker", OP},
                                {"gl_chkrq", T},
                                {"gl_sqsl", 0},
                                {"gl_sqje", 0},
                                {"gl_bz", lines.text(QStringLiteral("jh_bz"))},
                                {"gl_note", note},
                                {"gl_tax", lines.num(QStringLiteral("jh_tax"))},
                                {"gl_taxdj", zsl > 0 ? zje / zsl : 0.0},
                                {"gl_taxje", lines.num(QStringLiteral("jh_taxje"))},
                                {"gl_je", lines.num(QStringLiteral("jh_je"))},
                                {"gl_lsj", 0},
                                {"id2", lines.field(QStringLiteral("id2"))},
                                {"gl_djh2", h.text(QStringLiteral("j_sn2"))},
                                {"gl_qxsl", lines.num(QStringLiteral("jh_qxsl"))},
                                {"gl_bz2", lines.text(QStringLiteral("jh_bz2"))}});
    if (g == kPseudoGoodsSn) continue;
    // Goods that a separate stock-in brings in later raise only the book stock now.
    const double in = IsZeroQty(lines.num(QStringLiteral("jh_rksl"))) ? 0.0 : zsl;
    // The current stock change comes first, then the book stock change. A line of 24 base units
    // with jh_rksl 0 gives 0 and 24; with any other jh_rksl both are 24, because jh_rksl only
    // decides whether the line counts, not how much.
    stock.append(StockChange{g, warehouse, in, zsl, 0, price});
    moved.append({g, in, price});
  }
  InsertRows("tzb_goodslist", ledgerRows);
  ChangeStocks(stock);
  Checkpoint("receipt.ledger");
  // Needs the inserted ledger rows, and must come before the goods figures and month rows, which
  // read its results.
  RecalcDocumentStock(docNo, QStringLiteral("0"));
  updatePurchasedGoods(moved, 1, &supplier);
  Checkpoint("receipt.walk");

  // The number logged counts the lines that moved goods; pseudo goods lines are left out.
  WriteLog(QStringLiteral("审核采购进货单") + docNo + QStringLiteral("，共") + QString::number(moved.size()) +
           QStringLiteral("种商品"));
  // A back-dated receipt also changes later months, and those are made from the ledger, so this
  // waits for the recalculation. "2024-03-15" gives the month "2024-03".
  month.apply(D.left(7));
  IncClerkPurchaseUse(h.text(QStringLiteral("u_sn")));

  if (IsTrueText(s.PurchaseOrdersEnabled)) linecount::RecountOrderLines(QStringLiteral("CD"), docNo);

  if (IsTrueText(s.ProductionPlanEnabled)) {
    const QString expected = h.text(QStringLiteral("j_dhdid"));
    AddProductionPlanRow(docNo, expected, OP);
    // Gives plan rows without a sort position their own id as position. It covers every such row
    // in the table, not just the one added above.
    ExecSql(QStringLiteral("update tzb_planpd set plan_sort=id where coalesce(plan_sort,0)=0"));
    // With the separate goods receipt switched on, t_scrq is left alone here.
    if (!IsTrueText(s.GoodsReceiptEnabled))
      ExecSql(QStringLiteral("update tzb_jhsp set t_scrq=? where j_sn=?"), {D, docNo});
    // Runs after the ledger rows were written, so those keep the t_ph the lines had before; moving
    // it above the lines query would change what the ledger records.
    ExecSql(QStringLiteral("update tzb_jhsp set t_ph=? where j_sn=?"), {expected, docNo});
  }

  if (FifoCosting()) {
    // Clearing the document's layers first keeps a repeated approval from leaving each layer
    // twice.
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {docNo});
    // The layers are copied from the ledger rows, so those must already be inserted. In this table
    // gl_sysl is the quantity still open, hence it starts equal to gl_sl.
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,id2) "
                           "select gl_flag,gl_djh,?,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sl,0,id2 from tzb_goodslist "
                           "where gl_djh=? and gl_flag='cj' order by id"),
            {D, docNo});
  }
  tx.commit();
}

// ======================================================================= return

void PostPurchaseReturn(const QString& docNo) {
  const TSessionState& s = Session();
  // Same frame as the receipt, with two differences in order: the FIFO layers are consumed before
  // the ledger rows are written, and each line may first use up the part of its receipt that never
  // reached stock.
  Transaction tx;
  const TQuery h = readHeader(QStringLiteral("tzb_thd"), QStringLiteral("gl_djh"), QStringLiteral("th_status"), docNo);
  const QString D = Date10(h.text(QStringLiteral("th_thrq")));
  const QString T = TodayText();
  const QString OP = s.CurOperatorName;
  const QString supplier = h.text(QStringLiteral("ghs_sn"));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString note = h.text(QStringLiteral("th_note"));

  IncClerkPurchaseUse(h.text(QStringLiteral("u_sn")));
  DocumentMoney m = HeaderMoney(h, QStringLiteral("ghs_sn"), QStringLiteral("ghs"), docNo, D);
  m.account = h.text(QStringLiteral("th_kmmc"));
  m.note = note;
  m.cashText = QStringLiteral("采购退货");
  m.kind = QStringLiteral("CT");
  m.kindText = QStringLiteral("采购退货单");
  m.paid = h.num(QStringLiteral("th_sfje"));        // negative: money comes back
  // The sign flips as for a receipt: th_sfje of -200 becomes 200 coming into the cash account.
  m.cashAmount = -m.paid;
  m.ledgerDue = h.num(QStringLiteral("th_yfje"));   // the settlement mode does not change a return
  m.invoiced = h.num(QStringLiteral("th_fpje"));
  m.invoiceNo = h.text(QStringLiteral("th_fpno"));
  PostDocumentMoney(m);
  Checkpoint("preturn.money");

  if (FifoCosting()) {
    // Lines without a source receipt become their own origin; lines copied from a receipt keep the
    // id2 they carry. It has to precede both line queries below, which read id2.
    ExecSql(QStringLiteral("update tzb_thsp set id2=id where gl_djh=? and coalesce(gl_djh2,'')=''"), {docNo});
    // Matches left from an earlier approval would consume the layers twice: give them back.
    ReleaseFifoLots(docNo);
    // A line against a receipt takes that receipt's layers first; the others, as its rest, the
    // open layers of the goods. All the lines together, in their order.
    TQuery fl;
    OpenQuery(fl, QStringLiteral("select g_sn, th_zsl, gl_djh2, id2 from tzb_thsp where gl_djh=? order by id"), {docNo});
    QList<FifoTake> takes;
    for (; !fl.eof(); fl.next()) {
      const QString source = fl.text(QStringLiteral("gl_djh2"));
      // The quantity is passed positive here, although the ledger row of the same line carries it
      // negative.
      takes.append(FifoTake{fl.text(QStringLiteral("g_sn")), warehouse, fl.num(QStringLiteral("th_zsl")),
                            QStringLiteral("ct"), fl.field(QStringLiteral("id2")).toLongLong(), D,
                            source.isEmpty() ? FifoTake::First::None : FifoTake::First::Receipt, source});
    }
    ConsumeFifoLotsOfLines(docNo, takes);
  }

  MonthStockChange month(warehouse, QStringLiteral("select g_sn from tzb_thsp where gl_djh=?"), {docNo}, D);
  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_thsp l") + GoodsJoinSql() +
                QStringLiteral("where l.gl_djh=? order by l.id"),
            {docNo});
  QList<Fields> ledgerRows;
  QList<StockChange> stock;
  QList<Moved> moved;
  QStringList reopened;  // receipts whose unstocked rest a line took
  for (; !lines.eof(); lines.next()) {
    const QString g = lines.text(QStringLiteral("g_sn"));
    const double sl = lines.num(QStringLiteral("th_sl"));
    const double zsl = lines.num(QStringLiteral("th_zsl"));
    const double price = basePrice(lines.num(QStringLiteral("th_dj")), sl, zsl);
    const bool restLine =
        IsRestReturnLine(QStringLiteral("CT"), lines.text(QStringLiteral("th_bz")), lines.text(QStringLiteral("gl_djh2")));
    // Counted in the unit the line was entered in, like sl, not in base units. It stays 0 for
    // pseudo goods and for lines that cancel a rest.
    double unstocked = 0;
    if (g != kPseudoGoodsSn && !restLine) {
      const QString receipt = lines.text(QStringLiteral("gl_djh2"));
      unstocked = TakeUnmovedRest(QStringLiteral("CT"), receipt, lines.field(QStringLiteral("id2")), g, sl, zsl, warehouse);
      // Several lines may name the same receipt; it is listed once, so its state is renewed once
      // after the loop.
      if (unstocked > 0 && !reopened.contains(receipt)) reopened << receipt;
    }
    // Quantities and amounts are written negative, while prices and rates stay positive. gl_qxsl
    // records how much of the line was met from the receipt's unstocked rest.
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("ct")},
                                {"gl_djh", docNo},
                                {"gl_kdrq", h.text(QStringLiteral("th_thrq"))},
                                {"g_sn", g},
                                {"g_name", lines.text(QStringLiteral("goods_name"))},
                                {"g_jm", lines.text(QStringLiteral("goods_jm"))},
                                {"dw_name", lines.text(QStringLiteral("goods_dw"))},
                                {"gl_dj", price},
                                {"gl_sl", -zsl},
                                {"gl_zje", -lines.num(QStringLiteral("th_zje"))},
                                {"gl_lr", 0},
                                {"gl_dzl", lines.num(QStringLiteral("th_dzl"))},
                                {"u_name", h.text(QStringLiteral("clerk_name"))},
                                {"a_name", lines.text(QStringLiteral("a_name"))},
                                {"ck_sn", warehouse},
                                {"ck_name", h.text(QStringLiteral("wh_name"))},
                                {"ghs_sn", supplier},
                                {"ghs_name", h.text(QStringLiteral("partner_name"))},
                                {"gg_name", lines.text(QStringLiteral("goods_gg"))},
                                {"color_name", lines.text(QStringLiteral("goods_color"))},
                                {"gl_sysl", -sl},
                                {"gl_fdmc", QString()},
                                {"gl_dqkc", 0},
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
                                {"gl_taxdj", zsl > 0 ? lines.num(QStringLiteral("th_zje")) / zsl : 0.0},
                                {"gl_taxje", -lines.num(QStringLiteral("th_taxje"))},
                                {"gl_je", -lines.num(QStringLiteral("th_je"))},
                                {"gl_lsj", 0},
                                {"gl_qxsl", unstocked},
                                {"id2", lines.field(QStringLiteral("id2"))}});
    if (g == kPseudoGoodsSn) continue;
    // What never arrived leaves the book stock only: the lines of a cancelled rest, and the
    // unstocked part of a line copied from a receipt.
    const double out = restLine ? 0.0 : (std::fabs(sl) > posting::kQtyTolerance ? -zsl * (sl - unstocked) / sl : -zsl);
    // Of 10 entered units (120 base units) with 4 never stocked, the current stock loses 120 × 6 /
    // 10 = 72 and the book stock all 120. An entered quantity of practically 0 skips the division
    // and takes the full base quantity.
    stock.append(StockChange{g, warehouse, out, -zsl, 0, price});
    // The goods total follows the current stock, so it too falls by 72 in that example.
    moved.append({g, out, price});
  }
  InsertRows("tzb_goodslist", ledgerRows);
  ChangeStocks(stock);
  // Left until all lines are through, so that each receipt's state is set from what the whole
  // return took.
  for (const QString& receipt : reopened) MarkSourceMoveState(QStringLiteral("CT"), receipt);
  Checkpoint("preturn.ledger");
  RecalcDocumentStock(docNo, QStringLiteral("0"));
  // Takes back one use for each line; the null supplier leaves last price and supplier untouched.
  updatePurchasedGoods(moved, -1, nullptr);

  WriteLog(QStringLiteral("增加采购退货单") + docNo + QStringLiteral("，共") + QString::number(moved.size()) +
           QStringLiteral("种商品"));
  month.apply(D.left(7));
  tx.commit();
}

// ======================================================================= approvals

QString ApprovePurchaseReceipt(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("CJ"), headerId, approver, false,
                         [](const QString& n) {
                           // Runs before the posting and inside the callback, so an exception from
                           // it means that PostPurchaseReceipt is never entered.
                           RequireTradeLineFigures(QStringLiteral("tzb_jhsp"), QStringLiteral("j_sn"), n,
                                                   QStringLiteral("jh_sl"), QStringLiteral("jh_dj"));
                           PostPurchaseReceipt(n);
                         });
}

// Adds to the receipt's pattern a second check, on the source receipts, because the posting draws
// on their FIFO layers and their unstocked rest.
QString ApprovePurchaseReturn(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("CT"), headerId, approver, true, [](const QString& n) {
    RequireTradeLineFigures(QStringLiteral("tzb_thsp"), QStringLiteral("gl_djh"), n, QStringLiteral("th_sl"),
                            QStringLiteral("th_dj"));
    // A receipt cancelled since the return copied it brought nothing in.
    if (!ReceiptNotApprovedForReturn(n).isEmpty()) throw AppError(kReceiptNotApprovedForReturn);
    // Reached only when both checks have passed.
    PostPurchaseReturn(n);
  });
}
