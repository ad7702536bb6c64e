/*
 * Turns a production receipt or return into goods ledger rows, stock changes, month figures and,
 * under FIFO costing, cost layers. Receipts and returns share one routine that runs in a single
 * transaction and differs mainly by a sign. The approval functions hand that routine to
 * ApproveDocument as a callback. Data flows from the header and its lines into lists that are
 * written in batches, and the later steps read back what the earlier ones stored, so their order
 * matters.
 */
#include "ledger/prodreceiptpost.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

// The checks come first, then a return's lines are priced, then the rows are gathered and written.
// An AppError at any point leaves before the commit at the end.
void scpostPost(const QString& no, bool isReturn) {
  const TSessionState& s = Session();
  Transaction tx;
  TQuery h;
  // Subselects limited to one row keep a code that occurs twice from multiplying the header. If
  // the number itself occurs twice, the header with the highest status wins, then the highest id:
  // statuses 0 and 1 give the row with 1.
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as "
                           "clerk_name, (select t.de_name from tzb_dept t where t.de_sn=d.de_sn order by t.id limit 1) "
                           "as dept_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn order by c.id limit 1) "
                           "as wh_name from tzb_scrkd d where d.gl_djh=? order by coalesce(d.sc_status,0) desc, d.id "
                           "desc limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  // The name is null when no department has the header's de_sn, so this test also serves as the
  // existence check.
  if (h.field(QStringLiteral("dept_name")).isNull())
    throw AppError(QStringLiteral("单据%1的生产部门“%2”不存在，不能审核！").arg(no, h.text(QStringLiteral("de_sn"))));
  RequireFiniteNumbers(QStringLiteral("tzb_scrksp"), QStringLiteral("gl_djh=?"), {no}, no);
  // Quantities must be above zero for returns too, because the direction comes from the sign
  // applied later. Lines with g_sn 00000000 are exempt here and are left out of the pricing, the
  // posting and the FIFO take as well.
  RequirePositiveQuantities(QStringLiteral("tzb_scrksp"), QStringLiteral("sc_sl"),
                            QStringLiteral("gl_djh=? and g_sn<>'00000000'"), {no}, kQtyZeroOrNegative);
  const QString date = h.text(QStringLiteral("sc_rq"));
  const QString wh = h.text(QStringLiteral("ck_sn"));
  const QString T = TodayText();
  const double sign = isReturn ? -1.0 : 1.0;
  if (isReturn) {
    // Returned goods leave the stock at its running cost, not at a price typed on the line: at
    // any other price the warehouse would keep a value its goods no longer have. The lines and
    // the header show that cost (the header's total negative, as a return's is).
    QList<QVariantList> priced;
    // The warehouse is bound before the document number because its placeholder stands in the
    // select list. Each result holds the four selected columns, then the running cost at index 4.
    for (const QVariantList& line :
         GetRunningCostsOfRows(QStringLiteral("select id as i, g_sn as g, ? as w, coalesce(sc_sl,0) from tzb_scrksp where "
                                              "gl_djh=? and g_sn<>'00000000'"),
                               {wh, no}, date)) {
      const double cost = Num(line.value(4));
      const double qty = Num(line.value(3));
      // The amount is rounded once and stored; the posting loop reads it back instead of
      // multiplying again, so line, header and ledger agree.
      const double amount = IsTrueText(s.TotalsDecimalsOn) ? RoundTotals(cost * qty) : RoundMoney(cost * qty);
      priced << QVariantList{line.value(0), cost, amount};
    }
    // This has to run before the lines are opened for posting, since that query reads sc_dj and
    // sc_zje.
    ExecWithRows(QStringLiteral("i,dj,zje"),
                 QStringLiteral("update tzb_scrksp set sc_dj=v.dj, sc_zje=v.zje from v where tzb_scrksp.id=v.i"), priced);
    // Line amounts of 30 and 20 give a header total of -50; with no lines to sum, the inner
    // coalesce gives 0.
    ExecSql(QStringLiteral("update tzb_scrkd set sc_yfje=-coalesce((select sum(coalesce(sc_zje,0)) from tzb_scrksp where "
                           "gl_djh=? and g_sn<>'00000000'),0) where gl_djh=?"),
            {no, no});
  }
  // The month row moves by what the receipt's goods change in the ledger, measured before their
  // rows are written: the warehouse's other goods keep their figures.
  MonthStockChange month(wh, QStringLiteral("select g_sn from tzb_scrksp where gl_djh=?"), {no});
  // One entry per line, so goods on two lines appear twice, each with that line's unit cost.
  QList<std::pair<QString, double>> moved;
  // The lines' rows, stock and goods stock, each written by a few statements (in the lines'
  // order, as line by line).
  QList<Fields> rows;
  QList<StockChange> stock;
  QList<std::pair<QString, double>> goodsStock;
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_scrksp l") + GoodsJoinSql() +
                QStringLiteral("where l.gl_djh=? and l.g_sn<>'00000000' order by l.id"),
            {no});
  for (; !l.eof(); l.next()) {
    const QString g = l.text(QStringLiteral("g_sn"));
    const double sl = l.num(QStringLiteral("sc_sl"));
    const double dj = l.num(QStringLiteral("sc_dj"));
    const double zje = l.num(QStringLiteral("sc_zje"));
    // Quantity and amounts carry the sign, while the unit cost and gl_sysl do not: a return of 4
    // at 2.5 books gl_sl -4, gl_sysl 4 and gl_zje -10. The line's id is kept in id2, which a
    // receipt's FIFO layer copies.
    rows.append(Fields{{"gl_flag", isReturn ? QStringLiteral("st") : QStringLiteral("sc")},
                                {"gl_djh", no},
                                {"gl_kdrq", date},
                                {"g_sn", g},
                                {"g_name", l.text(QStringLiteral("goods_name"))},
                                {"g_jm", l.text(QStringLiteral("goods_jm"))},
                                {"dw_name", l.text(QStringLiteral("goods_dw"))},
                                {"gg_name", l.text(QStringLiteral("goods_gg"))},
                                {"color_name", l.text(QStringLiteral("goods_color"))},
                                {"gl_dj", dj},
                                {"gl_taxdj", dj},
                                {"gl_sl", sign * sl},
                                {"gl_sysl", sl},
                                {"gl_zje", sign * zje},
                                {"gl_je", sign * zje},
                                {"gl_lr", 0},
                                {"gl_dqkc", 0},
                                {"gl_tax", 0},
                                {"gl_taxje", 0},
                                {"gl_lsj", 0},
                                {"gl_kc", 0},
                                {"gl_kczje", 0},
                                {"gl_sqsl", 0},
                                {"gl_sqje", 0},
                                {"gl_dzl", 1},
                                {"u_name", h.text(QStringLiteral("clerk_name"))},
                                {"a_name", l.text(QStringLiteral("a_name"))},
                                {"ck_sn", wh},
                                {"ck_name", h.text(QStringLiteral("wh_name"))},
                                {"ghs_sn", h.text(QStringLiteral("de_sn"))},
                                {"ghs_name", h.text(QStringLiteral("dept_name"))},
                                {"gl_fdmc", QString()},
                                {"g_xlh", QString()},
                                {"t_ph", QString()},
                                {"gl_pjjj", l.num(QStringLiteral("goods_pjjj"))},
                                {"gl_checker", s.CurOperatorName},
                                {"gl_chkrq", T},
                                {"gl_bz", Cut(l.text(QStringLiteral("sc_bz")), 64)},
                                {"gl_note", h.text(QStringLiteral("sc_note"))},
                                {"id2", l.field(QStringLiteral("id"))}});
    // A stock row the receipt creates takes the unit cost.
    stock.append(StockChange{g, wh, sign * sl, sign * sl, 0, dj});
    goodsStock.append({g, sign * sl});
    moved.append({g, dj});
  }
  InsertRows("tzb_goodslist", rows);
  ChangeStocks(stock);
  ChangeGoodsStocks(goodsStock);
  Checkpoint("production.ledger");
  // Only the document number is passed, so the document's ledger rows must already be inserted.
  RecalcDocumentStock(no, QStringLiteral("0"));
  // The goods' average over every warehouse's book stock; the unit cost when that sums to 0.
  RefreshGoodsAverages(moved);
  WriteLog((isReturn ? QStringLiteral("增加生产退库单") : QStringLiteral("增加生产加入库商品")) + no + QStringLiteral("，共") +
           QString::number(moved.size()) + QStringLiteral("种商品"));
  if (FifoCosting()) {
    if (isReturn) {
      // Matches left from an earlier approval would take the layers twice: give them back.
      ReleaseFifoLots(no);
      // Each line takes first from the production layers of its goods.
      ConsumeFifoLotsOfRows(
          no, QStringLiteral("select g_sn, ?, sc_sl, id from tzb_scrksp where gl_djh=? and g_sn<>'00000000' order by id"),
          {wh, no}, QStringLiteral("st"), Date10(date), FifoTake::First::ProductionLayers);
    } else {
      // Layers left under this number by an earlier posting are removed first, otherwise the
      // insert below would double them.
      ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
      // Layers are copied from the ledger rows just posted, one per row, with gl_sysl starting at
      // the full quantity: a receipt of 10 gives gl_sl 10 and gl_sysl 10.
      ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,"
                             "gl_dqkc,id2) select gl_flag,gl_djh,?,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sl,0,id2 from "
                             "tzb_goodslist where gl_djh=? order by id"),
              {Date10(date), no});
    }
  }
  Checkpoint("production.fifo");
  // Applied last, once the ledger and averages are settled, against the state measured before the
  // rows were written. The first seven characters give the month: 2024-03-15 becomes 2024-03.
  month.apply(Date10(date).left(7));
  tx.commit();
}

}  // namespace

void PostProductionReceipt(const QString& no) { scpostPost(no, false); }
void PostProductionReturn(const QString& no) { scpostPost(no, true); }

// Passes false where the return passes true: a receipt only adds goods, so it needs no check that
// the stock suffices.
QString ApproveProductionReceipt(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("SC"), headerId, approver, false,
                         [](const QString& n) { PostProductionReceipt(n); }, {QStringLiteral("ck_sn")},
                         QStringLiteral("u_sn"));
}

// Goods leave the warehouse here, so true asks for the stock check before the posting callback
// runs.
QString ApproveProductionReturn(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("ST"), headerId, approver, true,
                         [](const QString& n) { PostProductionReturn(n); }, {QStringLiteral("ck_sn")},
                         QStringLiteral("u_sn"));
}
