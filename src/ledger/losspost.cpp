#include "ledger/losspost.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

// What tells the two kinds apart; the table and column names are code constants.
struct LossOverflowKind {
  const char* prefix;
  const char* code;        // gl_flag
  int sign;                // -1: goods leave
  const char* header;      // tzb_bsd
  const char* lines;       // tzb_bssp
  const char* col;         // column prefix "bs"
  const char* dateCol;     // bs_bsrq
  const char* partnerText; // ghs_name of the rows
  const char* logText;
  const char* valueName;   // "报损单" + number + "成本差额"
  const char* valueKind;   // fy_lx, fy_sc
  const char* valueFlag;   // fy_flag
};

const LossOverflowKind kLossKind{"BS", "bs", -1, "tzb_bsd", "tzb_bssp", "bs", "bs_bsrq", "商品报损",
                                 "增加已审核商品报损单", "报损单", "费用", "1"};
const LossOverflowKind kOverflowKind{"BY", "by", +1, "tzb_byd", "tzb_bysp", "by", "by_byrq", "商品报溢",
                                     "增加已审核商品报溢单", "报溢单", "收入", "2"};

const LossOverflowKind& LossOverflowKindOf(const QString& number) {
  if (number.startsWith(QLatin1String("BS"), Qt::CaseInsensitive)) return kLossKind;
  if (number.startsWith(QLatin1String("BY"), Qt::CaseInsensitive)) return kOverflowKind;
  throw AppError(QStringLiteral("单据%1不是报损单或报溢单！").arg(number));
}

QString LossCol(const LossOverflowKind& k, const char* suffix) {
  return QString::fromLatin1(k.col) + QLatin1Char('_') + QLatin1String(suffix);
}

}  // namespace

void PostLossOverflow(const QString& docNo, const QString& approver) {
  const LossOverflowKind& k = LossOverflowKindOf(docNo);
  const QString H = QString::fromLatin1(k.header);
  const QString L = QString::fromLatin1(k.lines);
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select ck_sn, u_sn, ") + QLatin1String(k.dateCol) + QStringLiteral(" as rq, ") +
                LossCol(k, "note") + QStringLiteral(" as note from ") + H + QStringLiteral(" where gl_djh=? order by coalesce(") +
                LossCol(k, "status") + QStringLiteral(",0) desc, id desc limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString date = Date10(h.text(QStringLiteral("rq")));
  const QString checker = approver.isEmpty() ? Session().CurOperatorName : approver;

  // The rows are written by joins; whatever a join would drop refuses the posting instead.
  const QVariant warehouseName =
      QueryValue(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {warehouse});
  if (warehouseName.isNull()) throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(docNo, warehouse));
  const QVariant clerk = QueryValue(QStringLiteral("select u_name from tzb_user where u_sn=? order by id limit 1"),
                                    {h.field(QStringLiteral("u_sn"))});
  if (clerk.isNull())
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(docNo, h.text(QStringLiteral("u_sn"))));
  const QVariant unknown =
      QueryValue(QStringLiteral("select coalesce(l.g_sn,'') from ") + L +
                     QStringLiteral(" l where l.gl_djh=? and not exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) "
                                    "order by l.id limit 1"),
                 {docNo});
  if (!unknown.isNull()) throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(docNo, VariantText(unknown)));
  RequireDocumentDate(docNo, date);
  KeepLineQuantities(L, {LossCol(k, "sl")}, docNo);
  // The line dialog's refusal, made again: lines also arrive by pending-line edits and imports.
  if (!QueryValue(QStringLiteral("select 1 from ") + L + QStringLiteral(" where gl_djh=? and not (coalesce(") +
                      LossCol(k, "sl") + QStringLiteral(",0)>0) limit 1"),
                  {docNo})
           .isNull())
    throw AppError(QStringLiteral("数量不能为0或负数，重新输入！"));

  // A price stored as NaN reads back empty and would post the line at no value: refused as the
  // transfer refuses it, although the approval prices the line again below.
  {
    TQuery l;
    OpenQuery(l, QStringLiteral("select ") + LossCol(k, "dj") + QStringLiteral(" from ") + L +
                     QStringLiteral(" where gl_djh=? order by id"),
              {docNo});
    for (const QVariantList& r : l.rows())
      RequireRealFigure(r.value(0).isNull() ? qQNaN() : Num(r.value(0)), QStringLiteral("单价"));
  }

  // Both kinds move goods at the warehouse's running cost, which the movement keeps ("bs" and
  // "by" rows never weigh the average again): goods found in excess are the same goods as the
  // stock and worth what it is worth. So the ledger row, the expense or income row and the month
  // row book exactly what the stock loses or gains; a price captured when the line was entered,
  // before the average moved, would book a value the stock never took. The lines show that value.
  {
    QList<QVariantList> priced;
    for (const QVariantList& r : GetRunningCostsOfRows(QStringLiteral("select id as i, g_sn as g, ? as w, coalesce(") +
                                                           LossCol(k, "sl") + QStringLiteral(",0) from ") + L +
                                                           QStringLiteral(" where gl_djh=?"),
                                                       {warehouse, docNo}, date)) {
      const double cost = Num(r.value(4));
      priced << QVariantList{r.value(0), cost, RoundTotals(cost * Num(r.value(3)))};
    }
    ExecWithRows(QStringLiteral("i,dj,zje"),
                 QStringLiteral("update ") + L + QStringLiteral(" set ") + LossCol(k, "dj") + QStringLiteral("=v.dj, ") +
                     LossCol(k, "zje") + QStringLiteral("=v.zje from v where ") + L + QStringLiteral(".id=v.i"),
                 priced);
  }

  // The month row moves by what the walk leaves in the ledger for the document's goods.
  MonthStockChange monthRow(warehouse, QStringLiteral("select g_sn from ") + L + QStringLiteral(" where gl_djh=?"), {docNo},
                            date);

  // A loss negates quantity and amounts; the price and the quantity as entered stay positive.
  const QString sgn = k.sign < 0 ? QStringLiteral("-") : QString();
  const QString qty = QStringLiteral("coalesce(b.") + LossCol(k, "sl") + QStringLiteral(",0)");
  const QString amount = QStringLiteral("coalesce(b.") + LossCol(k, "zje") + QStringLiteral(",0)");
  const QString price = QStringLiteral("b.") + LossCol(k, "dj");
  const int lines = ExecSql(
      QStringLiteral("insert into tzb_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,"
                     "gl_dzl,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,"
                     "gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,gl_bz,gl_note,gl_tax,gl_taxdj,gl_taxje,gl_je,"
                     "gl_lsj) select ?, b.gl_djh, ?, b.g_sn, g.g_name, g.g_jm, g.dw_name, ") +
          price + QStringLiteral(", ") + sgn + qty + QStringLiteral(", ") + sgn + amount +
          QStringLiteral(", 0, 1, ?, b.a_name, ?, ?, '', ?, g.gg_name, g.color_name, ") + qty +
          QStringLiteral(", '', 0, 0, g.g_pjjj, 0, ?, ?, 0, 0, substr(coalesce(b.") + LossCol(k, "note") +
          QStringLiteral(",''),1,64), ?, 0, ") + price + QStringLiteral(", 0, ") + sgn + amount +
          QStringLiteral(", 0 from ") + L +
          QStringLiteral(" b join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=b.g_sn) "
                         "where b.gl_djh=? order by b.id"),
      {QString::fromLatin1(k.code), date, clerk, warehouse, warehouseName, QString::fromUtf8(k.partnerText), checker,
       TodayText(), h.text(QStringLiteral("note")), docNo});
  Checkpoint("lossoverflow.ledger");

  // The month rows exist before the stock moves.
  const QString month = date.left(7);
  EnsureMonthStockRows(month);
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select g_sn, gl_sl, gl_dj, gl_zje from tzb_goodslist where gl_djh=? and gl_flag=? order by id"),
            {docNo, QString::fromLatin1(k.code)});
  double total = 0;
  QList<StockChange> stock;
  QList<std::pair<QString, double>> goodsStock;
  for (const QVariantList& r : rows.rows()) {
    const QString goods = VariantText(r.value(0));
    const double q = Num(r.value(1));
    total += Num(r.value(3));
    stock.append(StockChange{goods, warehouse, q, q, 0, Num(r.value(2))});
    goodsStock.append({goods, q});
  }
  ChangeStocks(stock);
  ChangeGoodsStocks(goodsStock);
  Checkpoint("lossoverflow.stock");

  RecalcDocumentStock(docNo, QStringLiteral("0"));
  monthRow.apply(month);
  PostStockDocumentLayers(docNo, {QString::fromLatin1(k.code)});
  Checkpoint("lossoverflow.walk");
  WriteLog(QString::fromUtf8(k.logText) + docNo + QStringLiteral("，共") + QString::number(lines) + QStringLiteral("种商品"));

  // The value the document books: the line amounts are rounded already, their sum only
  // carries float noise.
  const double value = RoundTo(total, 8);
  if (std::fabs(value) >= kQtyTolerance) {
    const QString kind = QString::fromUtf8(k.valueKind);
    InsertRow("tzb_yyfy", {{"gl_djh", docNo},
                           {"fy_rq", date},
                           {"fy_lx", kind},
                           {"fy_je", value},
                           {"u_sn", h.field(QStringLiteral("u_sn"))},
                           {"fy_note", QString::fromUtf8(k.valueName) + docNo + QStringLiteral("成本差额")},
                           {"a_name", checker},
                           {"fy_sc", kind},
                           {"fy_flag", QString::fromLatin1(k.valueFlag)},
                           {"de_sn", QStringLiteral("100001")},
                           {"fy_kmmc", QStringLiteral("现金")},
                           {"fy_chk", QStringLiteral("1")}});
  }
  Checkpoint("lossoverflow.value");
  tx.commit();
}

QString ApproveLossOverflow(const QString& prefix, qint64 headerId, const QString& approver) {
  // No stock check: a loss may take a warehouse below zero.
  return ApproveDocument(
      prefix, headerId, approver, false, [approver](const QString& n) { PostLossOverflow(n, approver); },
      {QStringLiteral("ck_sn")}, QStringLiteral("u_sn"));
}
