#include "ledger/splitpost.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/stockshort.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

struct SplitBundleKind {
  const char* code;      // gl_flag and the column prefix
  const char* header;
  const char* lines;
  const char* dateCol;
  int headerSign;        // split: the header goods leaves (-1)
  const char* headerText, *lineText;
  const char* logText;
  const char* valueName;
};

const SplitBundleKind kSplitKind{"cf", "tzb_cfd", "tzb_cfsp", "cf_cfrq", -1, "被拆分出库", "拆分入库",
                                 "增加已审核商品拆分单", "拆分单"};
const SplitBundleKind kBundleKind{"kb", "tzb_kbd", "tzb_kbsp", "kb_kbrq", +1, "捆绑入库", "被捆绑出库",
                                  "增加已审核商品捆绑单", "捆绑单"};

const SplitBundleKind& SplitBundleKindOf(const QString& number) {
  if (number.startsWith(QLatin1String("CF"), Qt::CaseInsensitive)) return kSplitKind;
  if (number.startsWith(QLatin1String("KB"), Qt::CaseInsensitive)) return kBundleKind;
  throw AppError(QStringLiteral("单据%1不是拆分单或捆绑单！").arg(number));
}

QString SbCol(const SplitBundleKind& k, const char* suffix) {
  return QString::fromLatin1(k.code) + QLatin1Char('_') + QLatin1String(suffix);
}

const char* const kSplitLedgerCols =
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_dzl,u_name,a_name,ck_sn,ck_name,"
    "ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
    "gl_sqsl,gl_sqje,gl_note,gl_tax,gl_taxdj,gl_taxje,gl_je,gl_lsj";

// The select list of one ledger row from the source b (header or line) with its goods g and
// warehouse w; qty, price and amount are expressions over b, signed already.
QString SplitRowSelect(const QString& price, const QString& qty, const QString& amount, const QString& shownQty) {
  return QStringLiteral("select ?, ?, ?, b.g_sn, g.g_name, g.g_jm, g.dw_name, ") + price + QStringLiteral(", ") + qty +
         QStringLiteral(", ") + amount +
         QStringLiteral(", 0, 1, ?, b.a_name, b.ck_sn, w.ck_name, '', ?, g.gg_name, g.color_name, ") + shownQty +
         QStringLiteral(", '', 0, 0, g.g_pjjj, 0, ?, ?, 0, 0, ?, 0, ") + price + QStringLiteral(", 0, ") + amount +
         QStringLiteral(", 0");
}

const QString kSplitJoins = QStringLiteral(
    " join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=b.g_sn)"
    " join tzb_ckxx w on w.id=(select min(w2.id) from tzb_ckxx w2 where w2.ck_sn=b.ck_sn)");

// What the entry tab and the line editor refuse, refused again: lines also arrive by
// pending-line edits, templates and a second program. The pickers never offer the header
// goods as a line, and a split takes no more than the stock of its goods.
void RequireSplitBundleLines(const SplitBundleKind& k, const QString& docNo, qint64 headerId) {
  const bool split = k.headerSign < 0;
  const QString H = QString::fromLatin1(k.header), L = QString::fromLatin1(k.lines), qty = SbCol(k, "sl");
  TQuery h;
  OpenQuery(h, QStringLiteral("select g_sn, ck_sn, ") + qty + QStringLiteral(" as sl from ") + H + QStringLiteral(" where id=?"),
            {headerId});
  const double headerQty = h.num(QStringLiteral("sl"));
  if (!(headerQty > 0))
    throw AppError(split ? QStringLiteral("拆分数量必须大于0！") : QStringLiteral("捆绑数量必须大于0！"));
  TQuery l;
  OpenQuery(l, QStringLiteral("select g_sn, ") + qty + QStringLiteral(" as sl, ") + SbCol(k, "dj") +
                   QStringLiteral(", ") + SbCol(k, "zje") + QStringLiteral(" from ") + L +
                   QStringLiteral(" where gl_djh=? order by id"),
            {docNo});
  if (l.eof())
    throw AppError(split ? QStringLiteral("没有拆分成的商品，不能保存！") : QStringLiteral("没有被捆绑的商品，不能保存！"));
  const QString goods = h.text(QStringLiteral("g_sn"));
  for (const QVariantList& r : l.rows()) {
    if (!(Num(r.value(1)) > 0)) throw AppError(QStringLiteral("数量不能为0或负数，重新输入！"));
    // A split's lines arrive at the price and amount they carry; one stored as NaN reads back
    // empty and would bring the goods in at no value. (A bundle's lines are priced again.)
    if (split) {
      RequireRealFigure(r.value(2).isNull() ? qQNaN() : Num(r.value(2)), QStringLiteral("单价"));
      RequireRealFigure(r.value(3).isNull() ? qQNaN() : Num(r.value(3)), QStringLiteral("金额"));
    }
    if (VariantText(r.value(0)).compare(goods, Qt::CaseInsensitive) == 0)
      throw AppError(split ? QStringLiteral("拆分成的商品不能是被拆分商品本身！")
                           : QStringLiteral("被捆绑的商品不能是捆绑成的商品本身！"));
  }
  if (split && QtyExceeds(headerQty, Num(QueryValue(QStringLiteral("select coalesce(sum(kc_sl),0) from tzb_kcsp where "
                                                                   "g_sn=? and ck_sn=?"),
                                                    {goods, h.field(QStringLiteral("ck_sn"))}))))
    throw AppError(QStringLiteral("拆分数量不允许大于库存数量！"));
}

// A bundle's lines leave, each at its own warehouse's running cost, which their leaving keeps;
// the lines show that value and the bundle goods arrives at their total, as the entry tab
// prices it from the lines.
void ValueBundleLines(const SplitBundleKind& k, const QString& docNo, qint64 headerId, const QString& date) {
  const QString H = QString::fromLatin1(k.header), L = QString::fromLatin1(k.lines);
  double total = 0;
  QList<QVariantList> priced;
  for (const QVariantList& r : GetRunningCostsOfRows(QStringLiteral("select id as i, g_sn as g, ck_sn as w, coalesce(") +
                                                         SbCol(k, "sl") + QStringLiteral(",0) from ") + L +
                                                         QStringLiteral(" where gl_djh=?"),
                                                     {docNo}, date)) {
    const double cost = Num(r.value(4));
    const double amount = RoundMoney(cost * Num(r.value(3)));
    total += amount;
    priced << QVariantList{r.value(0), cost, amount};
  }
  ExecWithRows(QStringLiteral("i,dj,zje"),
               QStringLiteral("update ") + L + QStringLiteral(" set ") + SbCol(k, "dj") + QStringLiteral("=v.dj, ") +
                   SbCol(k, "zje") + QStringLiteral("=v.zje from v where ") + L + QStringLiteral(".id=v.i"),
               priced);
  const double qty = QueryNumber(QStringLiteral("select ") + SbCol(k, "sl") + QStringLiteral(" from ") + H +
                                     QStringLiteral(" where id=?"),
                                 {headerId});
  ExecSql(QStringLiteral("update ") + H + QStringLiteral(" set ") + SbCol(k, "cbj") + QStringLiteral("=? where id=?"),
          {RoundTo(total / qty, 8), headerId});
}

}  // namespace

void PostSplitBundle(const QString& docNo, const QString& approver) {
  const SplitBundleKind& k = SplitBundleKindOf(docNo);
  const QString H = QString::fromLatin1(k.header);
  const QString L = QString::fromLatin1(k.lines);
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select id, u_sn, g_sn, ck_sn, ") + QLatin1String(k.dateCol) + QStringLiteral(" as rq, ") +
                SbCol(k, "note") + QStringLiteral(" as note from ") + H + QStringLiteral(" where gl_djh=? order by coalesce(") +
                SbCol(k, "status") + QStringLiteral(",0) desc, id desc limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  const qint64 headerId = h.field(QStringLiteral("id")).toLongLong();
  const QString date = Date10(h.text(QStringLiteral("rq")));
  const QString checker = approver.isEmpty() ? Session().CurOperatorName : approver;

  // The rows are written by joins; whatever a join would drop refuses the posting instead.
  const QVariant clerk = QueryValue(QStringLiteral("select u_name from tzb_user where u_sn=? order by id limit 1"),
                                    {h.field(QStringLiteral("u_sn"))});
  if (clerk.isNull())
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(docNo, h.text(QStringLiteral("u_sn"))));
  if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {h.field(QStringLiteral("g_sn"))}).isNull())
    throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(docNo, h.text(QStringLiteral("g_sn"))));
  const QVariant lostWarehouse = QueryValue(
      QStringLiteral("select coalesce(l.ck_sn,'') from ") + L +
          QStringLiteral(" l where l.gl_djh=? and not exists (select 1 from tzb_ckxx w where w.ck_sn=l.ck_sn) order by l.id limit 1"),
      {docNo});
  if (!lostWarehouse.isNull())
    throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(docNo, VariantText(lostWarehouse)));
  const QVariant lostGoods = QueryValue(
      QStringLiteral("select coalesce(l.g_sn,'') from ") + L +
          QStringLiteral(" l where l.gl_djh=? and not exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) order by l.id limit 1"),
      {docNo});
  if (!lostGoods.isNull())
    throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(docNo, VariantText(lostGoods)));
  RequireDocumentDate(docNo, date);
  RequireSplitBundleLines(k, docNo, headerId);

  // The split goods leaves at its warehouse's running cost, which its leaving keeps; the
  // document shows that cost, and the lines' difference from it is the expense row. A
  // bundle's lines leave at theirs.
  if (k.headerSign < 0)
    ExecSql(QStringLiteral("update ") + H + QStringLiteral(" set ") + SbCol(k, "cbj") + QStringLiteral("=? where id=?"),
            {GetRunningCost(h.text(QStringLiteral("g_sn")), h.text(QStringLiteral("ck_sn")), date), headerId});
  else
    ValueBundleLines(k, docNo, headerId, date);

  // The month rows move by what the walk leaves for the goods: a bundle brought into negative
  // stock, say, leaves its warehouse worth nothing at stock 0, whatever its row's amount.
  QList<MonthStockChanges::Place> places{{h.text(QStringLiteral("ck_sn")), date}};
  {
    TQuery w;
    OpenQuery(w, QStringLiteral("select distinct ck_sn from ") + L + QStringLiteral(" where gl_djh=? order by ck_sn"), {docNo});
    for (const QVariantList& r : w.rows()) places.append({VariantText(r.value(0)), date});
  }
  MonthStockChanges monthRows(places,
                              QStringLiteral("select g_sn from ") + H + QStringLiteral(" where id=? union select g_sn from ") +
                                  L + QStringLiteral(" where gl_djh=?"),
                              {headerId, docNo});

  const QString code = QString::fromLatin1(k.code);
  const QString note = h.text(QStringLiteral("note"));
  const QString clerkName = VariantText(clerk);
  // The header row: the split goods leaves at its document cost, the bundle goods arrives at
  // the lines' total over its quantity; neither amount is rounded, so that what the two sides
  // differ by is exactly the expense row.
  const QString hs = k.headerSign < 0 ? QStringLiteral("-") : QString();
  const QString hQty = QStringLiteral("coalesce(b.") + SbCol(k, "sl") + QStringLiteral(",0)");
  const QString hPrice = QStringLiteral("coalesce(b.") + SbCol(k, "cbj") + QStringLiteral(",0)");
  ExecSql(QStringLiteral("insert into tzb_goodslist (") + QLatin1String(kSplitLedgerCols) + QStringLiteral(") ") +
              SplitRowSelect(hPrice, hs + hQty, hs + QStringLiteral("(") + hQty + QStringLiteral("*") + hPrice +
                                                    QStringLiteral(")"),
                             hQty) +
              QStringLiteral(" from ") + H + QStringLiteral(" b") + kSplitJoins + QStringLiteral(" where b.id=?"),
          {code, docNo, date, clerkName, QString::fromUtf8(k.headerText), checker, TodayText(), note, headerId});
  const QString ls = k.headerSign < 0 ? QString() : QStringLiteral("-");
  const QString lQty = QStringLiteral("coalesce(b.") + SbCol(k, "sl") + QStringLiteral(",0)");
  const int lines = ExecSql(
      QStringLiteral("insert into tzb_goodslist (") + QLatin1String(kSplitLedgerCols) + QStringLiteral(") ") +
          SplitRowSelect(QStringLiteral("coalesce(b.") + SbCol(k, "dj") + QStringLiteral(",0)"), ls + lQty,
                         ls + QStringLiteral("coalesce(b.") + SbCol(k, "zje") + QStringLiteral(",0)"), lQty) +
          QStringLiteral(" from ") + L + QStringLiteral(" b") + kSplitJoins + QStringLiteral(" where b.gl_djh=? order by b.id"),
      {code, docNo, date, clerkName, QString::fromUtf8(k.lineText), checker, TodayText(), note, docNo});
  Checkpoint("splitbundle.ledger");

  const QString month = date.left(7);
  EnsureMonthStockRows(month);
  TQuery rows;
  OpenQuery(rows,
            QStringLiteral("select g_sn, ck_sn, gl_sl, gl_dj, gl_zje from tzb_goodslist where gl_djh=? and gl_flag=? order by id"),
            {docNo, code});
  double total = 0;
  QList<StockChange> moves;
  QList<std::pair<QString, double>> goodsMoves, weighed;
  for (int i = 0; i < rows.recordCount(); ++i) {
    rows.setRecNo(i);
    const QString goods = rows.text(QStringLiteral("g_sn"));
    const double q = rows.num(QStringLiteral("gl_sl"));
    const double price = rows.num(QStringLiteral("gl_dj"));
    total += rows.num(QStringLiteral("gl_zje"));
    moves.append({goods, rows.text(QStringLiteral("ck_sn")), q, q, 0, price});
    goodsMoves.append({goods, q});
    // Only the lines' goods (the first row is the header's) take a new average, weighed over
    // every warehouse's cost before the walk rewrites this warehouse's; where their book stock
    // sums to nothing, the price the line came in at.
    if (i > 0) weighed.append({goods, price});
  }
  // The header's goods is none of the lines' (refused above): the averages of the lines' goods
  // read after every stock row moved are the ones each last line of a goods read.
  ChangeStocks(moves);
  RefreshGoodsAverages(weighed);
  ChangeGoodsStocks(goodsMoves);
  Checkpoint("splitbundle.stock");

  RecalcDocumentStock(docNo, QStringLiteral("0"));
  monthRows.apply();
  PostStockDocumentLayers(docNo, {code});
  Checkpoint("splitbundle.walk");
  WriteLog(QString::fromUtf8(k.logText) + docNo + QStringLiteral("，共") + QString::number(lines + 1) +
           QStringLiteral("种商品"));

  const double value = RoundTo(total, 8);
  // Rounded to the columns' 8 decimals, so the residue of a bundle's division still counts.
  if (std::fabs(value) > 0.5e-8)
    InsertRow("tzb_yyfy", {{"gl_djh", docNo},
                           {"fy_rq", date},
                           {"fy_lx", QStringLiteral("费用")},
                           {"fy_je", value},
                           {"u_sn", h.field(QStringLiteral("u_sn"))},
                           {"fy_note", QString::fromUtf8(k.valueName) + docNo + QStringLiteral("成本差额")},
                           {"a_name", checker},
                           {"fy_sc", QStringLiteral("费用")},
                           {"fy_flag", QStringLiteral("1")},
                           {"de_sn", QStringLiteral("100001")},
                           {"fy_kmmc", QStringLiteral("现金")},
                           {"fy_chk", QStringLiteral("1")}});
  Checkpoint("splitbundle.value");
  tx.commit();
}

QString BundleStockShortage(const QString& docNo) {
  if (!docNo.startsWith(QLatin1String("KB"), Qt::CaseInsensitive)) return {};
  return CheckRowsStock(QStringLiteral("select g_sn as g, ck_sn as c, kb_sl as s from tzb_kbsp where gl_djh=?"), {docNo});
}

QString ApproveSplitBundle(const QString& prefix, qint64 headerId, const QString& approver) {
  // A split refuses more than its goods' stock (RequireSplitBundleLines); a bundle's lines leave
  // as a sale's goods do: the window asked where negative stock is allowed, and where it is
  // forbidden a shortage refuses here, inside the approval's transaction.
  return ApproveDocument(
      prefix, headerId, approver, false,
      [approver](const QString& n) {
        if (!IsTrueText(Session().AllowZeroStockOut))
          if (const QString shortage = BundleStockShortage(n); !shortage.isEmpty()) throw AppError(shortage);
        PostSplitBundle(n, approver);
      },
      {QStringLiteral("ck_sn")}, QStringLiteral("u_sn"));
}
