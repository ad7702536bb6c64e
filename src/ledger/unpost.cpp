#include "ledger/linecount.h"
#include "ledger/unpost.h"

#include "base/formats.h"
#include "ledger/poshandover.h"
#include "ledger/stocktakingpost.h"
#include "ledger/tzbsync.h"
#include "ledger/stockshort.h"
#include "ledger/restreturn.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/requisitionpost.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPair>
#include <cmath>
#include <memory>
#include <vector>

using posting::Num;

namespace {

// ---------------------------------------------------------------- configuration of a kind

enum class StockCheckAt { None, BeforeConfirm, AfterConfirm };
enum class CostRefresh { Never, Always, Incoming };
enum class MonthTotals { None, RowMonth, FirstRowMonth };  // month rows measured in the ledger: each row's month or the first's
enum class MonthRebuild { None, Full, UpdateOnly };
enum class Where { Header, FirstRow, LastRow };
enum class Fifo { None, DeleteLayers, Release, Both };
enum class PartnerRows { None, ByNumber, ByNumberOrSource };

struct Ctx;
using Hook = void (*)(Ctx&);
using RowHook = void (*)(Ctx&, const TQuery&);
using Refusal = QString (*)(const QString& docNo);

struct UnpostSpec {
  const char* prefix;
  const char* module;
  int right;
  const char* logText;
  // Trade kinds read their approved header and lock out operators whose approver could not
  // cancel it; they also take the header's date, warehouse and partner.
  bool trade = false;
  const char* partnerCol = "";  // header column of the partner (trade kinds)
  const char* partnerType = "";  // "ghs" or "kh"
  const char* confirmText = nullptr;  // nullptr: the common question
  Refusal refusal = nullptr;
  StockCheckAt stockCheck = StockCheckAt::None;
  const char* stockWarehouseCol = "ck_sn";  // header column of the warehouse the check reads
  // The check reads the stock-ledger rows the cancellation reverses (rowsFrom, currentQty)
  // instead of the kind's lines: kinds whose goods arrive in warehouses of their own rows, or
  // that have no line column to check.
  bool stockByRows = false;
  // Rows: the select after the shared column list; "%1" is the table alias g. Params: the number, once
  // per "?".
  const char* rowsFrom = "from tzb_goodslist g where g.gl_djh=?";
  const char* currentQty = "g.gl_sl";  // quantity that moved the current stock kc_sl and g_kc
  const char* extraCols = "0 as x1, 0 as x2";
  bool rowsFromHeaderWarehouse = false;  // stock row of the header's warehouse instead of the row's
  bool soldCounter = false;  // kc_xssl takes gl_sl back
  bool goodsRow = true;
  int cgplDelta = 0;
  const char* cgplSkipFlag = nullptr;  // rows of this movement code were no entry and leave the count alone
  int xsplDelta = 0;
  CostRefresh cost = CostRefresh::Never;
  MonthTotals monthTotals = MonthTotals::None;
  MonthRebuild monthRebuild = MonthRebuild::None;
  Where monthDate = Where::Header;
  RowHook perRow = nullptr;
  const char* resetExtra = "";  // further "col=value" pairs of the header reset
  bool deleteDocument = false;  // instead of the reset
  bool cashRows = false;
  bool expenseRows = false;
  PartnerRows partnerRows = PartnerRows::None;
  bool moneyDocRows = false;
  bool invoiceRows = false;
  Where partnerFrom = Where::Header;  // partner and balance date: header or first row
  Hook beforeLog = nullptr;  // writes that come first (outsourcing order: its pending receipts)
  Hook rows = nullptr;        // replaces the common row loop (bulk outsourcing receipt)
  Hook after = nullptr;       // order lines, point of sale, plans, loan lines
  Fifo fifo = Fifo::None;
  bool accountBalance = false;
  const char* ledgerDelete = "gl_djh=?";  // which ledger rows the cancellation deletes
  int ledgerDeleteParams = 1;
};

struct Ctx {
  const UnpostSpec* spec = nullptr;
  const DocKind* kind = nullptr;
  QString no;
  QString headerDate;
  QString headerWarehouse;
  QString partner;
  QString approver;
  QString account;
  QString firstDate, lastDate;
  QString firstWarehouse, lastWarehouse;
  QString firstPartner;
  int rowCount = 0;
  // Running balances to walk again, each from the earliest date among the rows deleted from it.
  QMap<QString, QString> accountWalks;                   // account → date
  QMap<QPair<QString, QString>, QString> partnerWalks;   // (partner, type) → date
  QMap<QPair<QString, QString>, QString> invoiceWalks;
};

const QString kPseudo = QStringLiteral("00000000");

QString tableText(const char* s) { return QString::fromLatin1(s); }

QVariantList numberParams(const QString& no, int n) {
  QVariantList p;
  for (int i = 0; i < n; ++i) p << no;
  return p;
}

// ---------------------------------------------------------------- the row loop

const char* const kRowCols =
    "select g.id, g.g_sn, g.ck_sn, g.gl_flag, g.gl_kdrq, g.gl_sl, g.gl_dj, g.gl_je, g.gl_zje, g.id2, g.gl_fdmc, "
    "g.ghs_sn, ";

double signOf(const QString& code) {
  // The approval moved the stock by +gl_sl for "in" codes and by -gl_sl for "out" codes.
  const MovementCode* m = FindMovementCode(code);
  return (m && m->group == StockGroup::Out) ? 1.0 : -1.0;
}

void refreshGoodsCost(const QString& goods, double rowPrice) {
  double avg = rowPrice;
  posting::GoodsBookAverage(goods, &avg);
  ExecSql(QStringLiteral("update tzb_goods set g_pjjj=? where g_sn=?"), {avg, goods});
}

void reverseRows(Ctx& c, const char* rowsFrom, int params) {
  const UnpostSpec& s = *c.spec;
  TQuery r;
  OpenQuery(r,
            QString::fromLatin1(kRowCols) + QString::fromUtf8(s.currentQty) + QStringLiteral(" as cur_sl, ") +
                QString::fromLatin1(s.extraCols) + QLatin1Char(' ') + QString::fromLatin1(rowsFrom) +
                QStringLiteral(" order by g.id"),
            numberParams(c.no, params));
  for (; !r.eof(); r.next()) {
    const QString goods = r.text(QStringLiteral("g_sn"));
    const QString rowWh = r.text(QStringLiteral("ck_sn"));
    const QString date = r.text(QStringLiteral("gl_kdrq"));
    const QString wh = s.rowsFromHeaderWarehouse ? c.headerWarehouse : rowWh;
    const double sign = signOf(r.text(QStringLiteral("gl_flag")));
    const double sl = r.num(QStringLiteral("gl_sl"));
    const double cur = r.num(QStringLiteral("cur_sl"));
    if (c.rowCount == 0) {
      c.firstDate = date;
      c.firstWarehouse = rowWh;
      c.firstPartner = r.text(QStringLiteral("ghs_sn"));
    }
    c.lastDate = date;
    c.lastWarehouse = rowWh;
    ++c.rowCount;

    if (goods != kPseudo)
      ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=coalesce(kc_sl,0)+?, kc_zsl=coalesce(kc_zsl,0)+?, "
                             "kc_xssl=coalesce(kc_xssl,0)-? where g_sn=? and ck_sn=?"),
              {sign * cur, sign * sl, s.soldCounter ? sl : 0.0, goods, wh});
    RecalcMovingCost(r.text(QStringLiteral("id")), QStringLiteral("1"));
    if (goods != kPseudo && s.goodsRow) {
      ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+?, g_cgpl=coalesce(g_cgpl,0)+?, "
                             "g_xspl=coalesce(g_xspl,0)+? where g_sn=?"),
              {sign * cur,
               s.cgplSkipFlag && r.text(QStringLiteral("gl_flag")) == QLatin1String(s.cgplSkipFlag) ? 0 : s.cgplDelta,
               s.xsplDelta, goods});
      if (s.cost == CostRefresh::Always || (s.cost == CostRefresh::Incoming && sl > 0))
        refreshGoodsCost(goods, r.num(QStringLiteral("gl_dj")));
    }
    if (s.perRow) s.perRow(c, r);
  }
}

// The month rows of the warehouses and months the document's rows stand in, measured in the
// ledger before they go: taking the rows back re-walks the later rows, so the month moves by
// what the walk leaves, not by the amounts the rows carried. The kinds that rebuild their month
// row are measured on the rows the cancellation deletes, each in its own month: the month moves
// by what the document's goods lose, as the rebuild of the whole warehouse would leave it.
std::unique_ptr<MonthStockChanges> monthChanges(const UnpostSpec& s, const Ctx& c) {
  if (s.monthTotals == MonthTotals::None && s.monthRebuild == MonthRebuild::None) return nullptr;
  const bool deleted = s.monthTotals == MonthTotals::None;
  const QString rowsFrom = deleted ? QStringLiteral("from tzb_goodslist g where ") + QString::fromLatin1(s.ledgerDelete)
                                   : QString::fromLatin1(s.rowsFrom);
  const QVariantList params =
      numberParams(c.no, deleted ? s.ledgerDeleteParams : int(rowsFrom.count(QLatin1Char('?'))));
  TQuery r;
  OpenQuery(r, QStringLiteral("select g.ck_sn, g.gl_kdrq, g.g_sn ") + rowsFrom + QStringLiteral(" order by g.id"), params);
  QList<MonthStockChanges::Place> places;
  QString first;
  QJsonArray goods;  // named here: the rows that name them are gone when the change is applied
  for (const QVariantList& row : r.rows()) {
    if (first.isEmpty()) first = VariantText(row.value(1));
    // Each warehouse's change runs from the earliest month of its rows (the first row's month
    // for the kinds that total there) over every later month.
    places.append({VariantText(row.value(0)), VariantText(row.value(1))});
    if (s.monthTotals == MonthTotals::FirstRowMonth) places.append({VariantText(row.value(0)), first});
    const QString g = VariantText(row.value(2));
    if (g != kPseudo && !goods.contains(g)) goods.append(g);
  }
  return std::make_unique<MonthStockChanges>(places, QStringLiteral("select value as g_sn from json_each(?)"),
                                             QVariantList{QString::fromUtf8(QJsonDocument(goods).toJson(QJsonDocument::Compact))});
}

QString pick(Where w, const QString& header, const QString& first, const QString& last) {
  switch (w) {
    case Where::Header: return header;
    case Where::FirstRow: return first;
    case Where::LastRow: return last;
  }
  return header;
}

// ---------------------------------------------------------------- the pattern

const char* refusalName(const char* prefix);

// The shortage the cancellation would leave ("" when none): by the kind's lines, or by the rows
// it takes out.
QString stockShortage(const UnpostSpec& s, const Ctx& c) {
  if (s.stockByRows) {
    // What each reversed row takes out of its warehouse's current stock: the approval moved
    // it by +quantity for incoming codes and -quantity for outgoing ones (as signOf reads).
    const QString from = QString::fromLatin1(s.rowsFrom);
    QStringList out;
    for (const QString& code : MovementCodesOf(StockGroup::Out)) out << QLatin1Char('\'') + code + QLatin1Char('\'');
    const QString cur = QString::fromUtf8(s.currentQty);
    QVariantList params;
    if (s.rowsFromHeaderWarehouse) params << c.headerWarehouse;
    params += numberParams(c.no, int(from.count(QLatin1Char('?'))));
    // A return's cancel reopens the rest it took or cancelled, which the other returns of its
    // lines take first: what they brought in leaves the current stock with it (a cancelled
    // rest itself takes nothing out, its rows count for nothing above).
    const QString reopened = ReopenedRestStockRows(QString::fromLatin1(s.prefix), c.no, params);
    return CheckRowsStock(QStringLiteral("select g.g_sn as g, ") +
                              (s.rowsFromHeaderWarehouse ? QStringLiteral("?") : QStringLiteral("g.ck_sn")) +
                              QStringLiteral(" as c, case when lower(g.gl_flag) in (") + out.join(QLatin1Char(',')) +
                              QStringLiteral(") then -(") + cur + QStringLiteral(") else (") + cur +
                              QStringLiteral(") end as s ") + from +
                              (reopened.isEmpty() ? QString() : QStringLiteral(" union all ") + reopened),
                          params);
  }
  return CheckDocStock(c.no, c.headerWarehouse, QString::fromLatin1(s.prefix));
}

bool askStock(Ctx& c) {
  return AskStockShortage(stockShortage(*c.spec, c));
}

QString inList(int n) {
  QString marks;
  for (int i = 0; i < n; ++i) marks += i ? QStringLiteral(",?") : QStringLiteral("?");
  return QStringLiteral("(") + marks + QStringLiteral(")");
}

QVariantList values(const QStringList& texts) {
  QVariantList v;
  for (const QString& t : texts) v << t;
  return v;
}

void earliest(QMap<QString, QString>& m, const QString& key, const QString& date) {
  const QString d = date.left(10);
  auto it = m.find(key);
  if (it == m.end() || d < *it) m[key] = d;
}
void earliest(QMap<QPair<QString, QString>, QString>& m, const QPair<QString, QString>& key, const QString& date) {
  const QString d = date.left(10);
  auto it = m.find(key);
  if (it == m.end() || d < *it) m[key] = d;
}

// Deletes the cash rows of the numbers, noting each account's earliest date for the walk.
void deleteCashRows(Ctx& c, const QStringList& numbers) {
  const QString in = inList(int(numbers.size()));
  TQuery q;
  OpenQuery(q, QStringLiteral("select xj_kmmc, min(xj_rq) as d from tzb_xjyh where gl_djh in ") + in +
                   QStringLiteral(" group by xj_kmmc"),
            values(numbers));
  for (; !q.eof(); q.next()) earliest(c.accountWalks, q.text(QStringLiteral("xj_kmmc")), q.text(QStringLiteral("d")));
  ExecSql(QStringLiteral("delete from tzb_xjyh where gl_djh in ") + in, values(numbers));
}

// Deletes the partner-ledger rows that the condition selects, noting each partner's earliest date.
void deletePartnerRows(Ctx& c, const QString& where, const QVariantList& params) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select k_ghskh, k_type, min(k_rq) as d from tzb_ysyfk where ") + where +
                   QStringLiteral(" group by k_ghskh, k_type"),
            params);
  for (; !q.eof(); q.next())
    earliest(c.partnerWalks, {q.text(QStringLiteral("k_ghskh")), q.text(QStringLiteral("k_type"))},
             q.text(QStringLiteral("d")));
  ExecSql(QStringLiteral("delete from tzb_ysyfk where ") + where, params);
}

// The collections and payments registered against the document (gl_djh2 = its number). Each
// is cancelled wholly with it: its own rows and the rows of its round-off (a partner-ledger row
// and a pseudo-goods stock-ledger row under a number of their own, linked back by gl_djh2).
QStringList linkedMoneyDocuments(const QString& no) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select gl_djh from tzb_ysyfk_dj where gl_djh2=? and coalesce(gl_djh,'')<>'' and gl_djh<>? "
                           "union select gl_djh from tzb_ysyfk where gl_djh2=? and coalesce(gl_djh,'')<>'' "
                           "and gl_djh<>?"),
            {no, no, no, no});
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("gl_djh"));
  return out;
}

void deleteMoneyRows(Ctx& c) {
  const UnpostSpec& s = *c.spec;
  const QString& no = c.no;
  QStringList numbers{no};
  if (s.moneyDocRows) {
    const QStringList linked = linkedMoneyDocuments(no);
    if (!linked.isEmpty()) {
      const QString in = inList(int(linked.size()));
      ExecSql(QStringLiteral("delete from tzb_goodslist where g_sn=? and gl_djh2 in ") + in +
                  QStringLiteral(" and gl_djh in (select gl_djh from tzb_ysyfk where gl_djh2 in ") + in +
                  QStringLiteral(")"),
              QVariantList{kPseudoGoodsSn} + values(linked) + values(linked));
      deletePartnerRows(c, QStringLiteral("gl_djh in ") + in + QStringLiteral(" or gl_djh2 in ") + in,
                        values(linked) + values(linked));
      ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where gl_djh in ") + in, values(linked));
      numbers += linked;
    }
  }
  // Cash rows are found by the number columns that link them to the document, never by a note
  // that merely mentions the number.
  if (s.cashRows) deleteCashRows(c, numbers);
  if (s.expenseRows) ExecSql(QStringLiteral("delete from tzb_yyfy where gl_djh=?"), {no});
  const QString type = QString::fromLatin1(s.partnerType);
  if (s.partnerRows != PartnerRows::None) {
    if (s.partnerRows == PartnerRows::ByNumberOrSource)
      deletePartnerRows(c, QStringLiteral("gl_djh=? or gl_djh2=?"), {no, no});
    else
      deletePartnerRows(c, QStringLiteral("gl_djh=?"), {no});
    if (!c.partner.isEmpty()) earliest(c.partnerWalks, {c.partner, type}, c.headerDate);
  }
  for (auto it = c.partnerWalks.cbegin(); it != c.partnerWalks.cend(); ++it)
    RecalcPartnerBalances(it.key().first, it.key().second, it.value());
  if (s.moneyDocRows) ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where gl_djh=? or gl_djh2=?"), {no, no});
  if (s.invoiceRows) {
    TQuery q;
    OpenQuery(q,
              QStringLiteral("select fp_ghskh, fp_type, min(fp_rq) as d from tzb_fpdjb where gl_djh=? "
                             "group by fp_ghskh, fp_type"),
              {no});
    for (; !q.eof(); q.next())
      earliest(c.invoiceWalks, {q.text(QStringLiteral("fp_ghskh")), q.text(QStringLiteral("fp_type"))},
               q.text(QStringLiteral("d")));
    ExecSql(QStringLiteral("delete from tzb_fpdjb where gl_djh=?"), {no});
    earliest(c.invoiceWalks, {c.partner, type}, c.headerDate);
    for (auto it = c.invoiceWalks.cbegin(); it != c.invoiceWalks.cend(); ++it)
      RecalcInvoiceBalances(it.key().first, it.key().second, it.value());
  }
}

// Whether the document is approved now. Read again inside the cancellation's transaction: a
// document that another operator cancelled meanwhile is not taken back a second time.
bool approvedNow(const DocKind& k, const QString& no) {
  return !QueryValue(QStringLiteral("select 1 from ") + tableText(k.headerTable) + QStringLiteral(" where ") +
                         tableText(k.headerNumberCol) + QStringLiteral("=? and ") + tableText(k.statusCol) +
                         QStringLiteral("=1 limit 1"),
                     {no})
              .isNull();
}

QString notApprovedText(const QString& no) {
  return QStringLiteral("单据") + no + QStringLiteral("未审核，不能取消审核！");
}

// An inbound document whose FIFO layers later documents took goods from cannot take its
// layers away under their matches: those documents are cancelled first.
QString refuseConsumedLayers(const QString& no) {
  if (!posting::FifoCosting()) return {};
  const QString other = QueryScalar(
      QStringLiteral("select gl_djh from tzb_cklist where gl_djh2=? and gl_djh<>? order by id limit 1"), {no, no});
  if (other.isEmpty()) return {};
  return QStringLiteral("该单据") + no + QStringLiteral("的入库商品已被单据") + other +
         QStringLiteral("出库，不能取消审核！") + QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核单据") + other +
         QStringLiteral("！");
}

void takeBack(const UnpostSpec& s, Ctx& c);

// A count's cancel sets its goods back to the book figures it found: under a later approved
// count of them (one equal to the books writes no ledger row the later-movement refusal would
// see) that would undo what the later count found. Other documents dated before a count keep
// their cancel: it takes back only their own rows, and the count its own difference.
QString countUnderLaterCount(const UnpostSpec& s, const QString& no) {
  return QLatin1String(s.prefix) == QLatin1String("PD") ? BeforeApprovedCount(no) : QString();
}

// The checks made before the questions, made again inside the cancellation's transaction:
// another operator may have cancelled the document, built on it or taken the stock it gives
// back since they were asked. A shortage refuses here only when negative stock is forbidden;
// when it is allowed, the question before the transaction was the operator's say.
std::function<QString(const QString&)>& BatchRule() {
  static std::function<QString(const QString&)> rule;
  return rule;
}

QString refusalInside(const UnpostSpec& s, const Ctx& c) {
  if (!approvedNow(*c.kind, c.no)) return notApprovedText(c.no);
  if (BatchRule())
    if (const QString why = BatchRule()(c.no); !why.isEmpty()) return why;
  // A settlement run meanwhile may have folded the document's rows into the opening rows.
  if (const QString ok = CanUncheckDoc(c.no); ok != QLatin1String("ok")) return ok;
  if (s.refusal) {
    const QString why = s.refusal(c.no);
    if (!why.isEmpty()) return why;
  }
  if (const QString why = countUnderLaterCount(s, c.no); !why.isEmpty()) return why;
  if (s.fifo == Fifo::DeleteLayers || s.fifo == Fifo::Both) {
    const QString why = refuseConsumedLayers(c.no);
    if (!why.isEmpty()) return why;
  }
  if (s.stockCheck != StockCheckAt::None && !IsTrueText(Session().AllowZeroStockOut)) return stockShortage(s, c);
  return {};
}

void runUnpost(const UnpostSpec& s, const QString& docNo) {
  TSessionState& ss = Session();
  Ctx c;
  c.spec = &s;
  c.kind = FindDocKind(QString::fromLatin1(s.prefix));
  c.no = docNo;
  const DocKind& k = *c.kind;
  const QString kindName = QString::fromUtf8(refusalName(s.prefix));
  const QString header = tableText(k.headerTable);
  const QString numberCol = tableText(k.headerNumberCol);

  // 1. Right.
  const QString noRight = QStringLiteral("您没有取消审核") + kindName + QStringLiteral("的权限！");
  if (!HasRight(QString::fromLatin1(s.module), s.right)) {
    ShowMessage(noRight);
    return;
  }
  // 2. What was built on the document already.
  if (s.refusal) {
    const QString why = s.refusal(docNo);
    if (!why.isEmpty()) {
      ShowMessage(why);
      return;
    }
  }
  if (s.fifo == Fifo::DeleteLayers || s.fifo == Fifo::Both) {
    const QString why = refuseConsumedLayers(docNo);
    if (!why.isEmpty()) {
      ShowMessage(why);
      return;
    }
  }
  if (const QString why = countUnderLaterCount(s, docNo); !why.isEmpty()) {
    ShowMessage(why);
    return;
  }
  if (!approvedNow(k, docNo)) {
    ShowMessage(notApprovedText(docNo));
    return;
  }
  // 3, 4. Header and approver lock.
  if (s.trade) {
    TQuery h;
    OpenQuery(h,
              QStringLiteral("select * from ") + header + QStringLiteral(" where ") + numberCol + QStringLiteral("=? and ") +
                  tableText(k.statusCol) + QStringLiteral("=1 order by id limit 1"),
              {docNo});
    if (h.eof()) {  // cancelled by someone else since the check above
      ShowMessage(notApprovedText(docNo));
      return;
    }
    c.headerDate = h.text(tableText(k.dateCol)).left(10);
    c.headerWarehouse = h.text(QStringLiteral("ck_sn"));
    c.partner = h.text(tableText(s.partnerCol));
    c.approver = h.text(tableText(k.checkerCol));
    if (const QString lock = ApproverLockRefusal(QString::fromLatin1(s.module), s.right, c.approver, docNo);
        !lock.isEmpty()) {
      ShowMessage(lock);
      return;
    }
  } else if (s.stockCheck != StockCheckAt::None) {
    TQuery h;
    OpenQuery(h,
              QStringLiteral("select * from ") + header + QStringLiteral(" where ") + numberCol +
                  QStringLiteral("=? order by ") + tableText(k.statusCol) + QStringLiteral(" desc, id limit 1"),
              {docNo});
    c.headerDate = h.text(tableText(k.dateCol)).left(10);
    // Rows that name their own warehouses need none of the header (whose table may have none).
    if (!s.stockByRows || s.rowsFromHeaderWarehouse) c.headerWarehouse = h.text(tableText(s.stockWarehouseCol));
  }
  // 5.
  {
    const QString ok = CanUncheckDoc(docNo);
    if (ok != QLatin1String("ok")) {
      ShowMessage(ok);
      return;
    }
  }
  if (s.stockCheck == StockCheckAt::BeforeConfirm && !askStock(c)) return;
  // 6. Confirmation.
  if (ss.CallerModule != QLatin1String("kcpd")) {
    const QString q = s.confirmText ? QString::fromUtf8(s.confirmText)
                                    : QStringLiteral("您的操作将取消当前选中的已审核单据：") + docNo +
                                          QStringLiteral("，确认吗？");
    if (!AskYesNo(q)) return;
  }
  // 10. The stock check asks its question here, before anything is written.
  if (s.stockCheck == StockCheckAt::AfterConfirm && !askStock(c)) return;

  posting::Checkpoint("unpost.begin");
  QString refused;
  {
    Transaction tx;
    // The right again, of the account as it stands after the questions.
    if (!HoldsRightInWrite(QString::fromLatin1(s.module), s.right)) refused = noRight;
    // The approver's lock too: an administrator moved to another role meanwhile overrules no one.
    if (refused.isEmpty() && s.trade)
      refused = ApproverLockRefusalInWrite(QString::fromLatin1(s.module), s.right, c.approver, docNo);
    if (refused.isEmpty()) refused = refusalInside(s, c);
    if (refused.isEmpty()) takeBack(s, c);
    tx.commit();  // a refusal has written nothing; a caller's batch transaction stays usable
  }
  if (!refused.isEmpty()) {
    ShowMessage(refused);
    return;
  }
  // 19.
  ss.UnpostResult = QStringLiteral("ok");
}

// The writes of one cancellation, inside its transaction.
void takeBack(const UnpostSpec& s, Ctx& c) {
  const DocKind& k = *c.kind;
  const QString& docNo = c.no;
  const QString header = tableText(k.headerTable);
  const QString numberCol = tableText(k.headerNumberCol);
  if (s.beforeLog) s.beforeLog(c);
  // 7. Log (the stocktaking logs last).
  const QString logText = QString::fromUtf8(s.logText) + docNo;
  if (QLatin1String(s.prefix) != QLatin1String("PD")) WriteLog(logText);
  // 8. Cash account.
  c.account = QueryScalar(QStringLiteral("select xj_kmmc from tzb_xjyh where gl_djh=? order by id limit 1"), {docNo});
  // 9. Pending headers of the number.
  ExecSql(QStringLiteral("delete from ") + header + QStringLiteral(" where ") + numberCol + QStringLiteral("=? and ") +
              tableText(k.statusCol) + QStringLiteral("=0"),
          {docNo});
  const std::unique_ptr<MonthStockChanges> months = monthChanges(s, c);
  // 11, 12. Rows.
  if (s.rows)
    s.rows(c);
  else
    reverseRows(c, s.rowsFrom, static_cast<int>(QString::fromLatin1(s.rowsFrom).count(QLatin1Char('?'))));
  if (s.partnerFrom == Where::FirstRow) {
    c.partner = c.firstPartner;
    c.headerDate = c.firstDate.left(10);
  }
  // 13. Header.
  if (s.deleteDocument) {
    ExecSql(QStringLiteral("delete from ") + header + QStringLiteral(" where ") + numberCol + QStringLiteral("=?"), {docNo});
    ExecSql(QStringLiteral("delete from ") + tableText(k.lineTable) + QStringLiteral(" where ") + tableText(k.lineNumberCol) +
                QStringLiteral("=?"),
            {docNo});
  } else {
    QString set = tableText(k.statusCol) + QStringLiteral("=0, ") + tableText(k.checkerCol) + QStringLiteral("='', ") +
                  tableText(k.checkDateCol) + QStringLiteral("=''");
    if (*s.resetExtra) set += QStringLiteral(", ") + QString::fromLatin1(s.resetExtra);
    ExecSql(QStringLiteral("update ") + header + QStringLiteral(" set ") + set + QStringLiteral(" where ") + numberCol +
                QStringLiteral("=?"),
            {docNo});
  }
  // 14. Ledger and money rows (the month rows of every later month move with the document's
  // goods through the changes measured above).
  const QList<TCostSyncRun> removed =
      CostSyncRunsOf(QString::fromLatin1(s.ledgerDelete), numberParams(docNo, s.ledgerDeleteParams));
  ExecSql(QStringLiteral("delete from tzb_goodslist where ") + QString::fromLatin1(s.ledgerDelete),
          numberParams(docNo, s.ledgerDeleteParams));
  if (months) months->apply();
  // 17. The month of the kinds that rebuilt their month row has its rows (their figures moved
  // with the document's goods above).
  const QString month = pick(s.monthDate, c.headerDate, c.firstDate, c.lastDate).left(7);
  if (s.monthRebuild == MonthRebuild::Full && !month.isEmpty()) EnsureMonthStockRows(month);
  deleteMoneyRows(c);
  // 15.
  if (s.after) s.after(c);
  // 16. FIFO.
  if (posting::FifoCosting()) {
    if (s.fifo == Fifo::DeleteLayers || s.fifo == Fifo::Both)
      ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {docNo});
    if (s.fifo == Fifo::Release || s.fifo == Fifo::Both) ReleaseFifoLots(docNo);
  }
  // Later leaving rows no longer leave at a cost that included what this document brought in.
  RepriceAfterRemoval(removed);
  // 18. Every account that lost rows, from the earliest of them.
  if (s.accountBalance && !c.account.isEmpty()) earliest(c.accountWalks, c.account, c.headerDate);
  for (auto it = c.accountWalks.cbegin(); it != c.accountWalks.cend(); ++it)
    RecalcAccountBalances(it.key(), it.value());
  if (QLatin1String(s.prefix) == QLatin1String("PD")) WriteLog(logText);
}

// ---------------------------------------------------------------- kind-specific pieces

// A return that closed the unmoved rest of the document stands on the document's lines: the
// document's approval can be taken back only after that return's.
QString refuseRestReturn(const QString& no, const char* lines, const char* header) {
  const QString ret = QueryScalar(QStringLiteral("select r.gl_djh from %1 r join %2 h on h.gl_djh=r.gl_djh and h.th_status=1 "
                                                 "where r.gl_djh2=? and r.th_bz=? order by r.id limit 1")
                                      .arg(QLatin1String(lines), QLatin1String(header)),
                                  {no, RestReturnRemark(QLatin1String(lines) == QLatin1String("tzb_thsp") ? QStringLiteral("CT")
                                                                                                          : QStringLiteral("XT"))});
  if (ret.isEmpty()) return {};
  return QStringLiteral("该单据") + no + QStringLiteral("的未完成数量已由退货单") + ret + QStringLiteral("冲平，不能取消审核！") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核退货单") + ret + QStringLiteral("！");
}

QString refuseReturnStanding(const QString& ret);

QString refuseStockIn(const QString& no) {
  const QString rest = refuseRestReturn(no, "tzb_thsp", "tzb_thd");
  if (!rest.isEmpty()) return rest;
  // A return copied from the receipt sent its goods back to the supplier.
  const QString returned = refuseReturnStanding(QueryScalar(
      QStringLiteral("select r.gl_djh from tzb_thd r where r.th_status=1 and r.gl_djh in (select l.gl_djh from tzb_thsp l "
                     "where l.gl_djh2=?) order by r.id limit 1"),
      {no}));
  if (!returned.isEmpty()) return returned;
  if (QueryValue(QStringLiteral("select 1 from tzb_rksp where j_sn=? limit 1"), {no}).isNull()) return {};
  return QStringLiteral("该单据") + no + QStringLiteral("已有入库信息，不能取消审核！") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("请在商品入库单中删除该单据的所有信息，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("然后再取消审核！");
}

// An approved return of the sale (a whole return that marked it, or any return at the till
// or in the back office whose lines name it) took its goods back: cancelling the sale would
// leave a return of a sale the books no longer hold. The return is cancelled first; so it is
// for a receipt and the purchase returns copied from it (refuseStockIn).
QString refuseReturned(const QString& no) {
  return refuseReturnStanding(QueryScalar(
      QStringLiteral("select r.gl_djh from tzb_xsthd r where r.th_status=1 and (r.gl_djh in (select s.ls_fdmc from tzb_lsxsd s "
                     "where s.gl_djh=? and coalesce(s.ls_th,0)=1) or r.gl_djh in (select l.gl_djh from tzb_xsthsp l where "
                     "l.gl_djh2=?)) order by r.id limit 1"),
      {no, no}));
}

// The refusal of a sale's or receipt's cancel while the approved return ret ("" for none) of
// it stands.
QString refuseReturnStanding(const QString& ret) {
  if (ret.isEmpty()) return {};
  return QStringLiteral("该单据已有审核的退货单") + ret + QStringLiteral("，不能取消审核！") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("请先取消审核退货单") + ret + QStringLiteral("！");
}

// A till receipt its cashier has handed over stays: its takings are in the handover's figures.
QString refuseHandedOver(const QString& no) { return PosReceiptHandedOverRefusal(no); }

QString refuseIssued(const QString& no) {
  if (const QString handed = PosReceiptHandedOverRefusal(no); !handed.isEmpty()) return handed;
  const QString rest = refuseRestReturn(no, "tzb_xsthsp", "tzb_xsthd");
  if (!rest.isEmpty()) return rest;
  const QString returned = refuseReturned(no);
  if (!returned.isEmpty()) return returned;
  if (QueryValue(QStringLiteral("select 1 from tzb_cksp where gl_djh2=? limit 1"), {no}).isNull()) return {};
  return QStringLiteral("该单据") + no + QStringLiteral("已有出库信息，不能取消审核！") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("请在商品出库单中删除该单据的所有信息，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("然后再取消审核！");
}

// A later movement of a counted goods in the count's warehouse would be lost when the count's
// stock figures are put back: any row posted after the count (a greater id) blocks, whatever
// its date. A count without rows of its own falls back to the rows dated after its day.
QString refuseLaterMovement(const QString& no) {
  TQuery h;
  OpenQuery(h, QStringLiteral("select pd_rq, ck_sn from tzb_kcpd where gl_djh=? order by pd_status desc, id limit 1"),
            {no});
  const QString day = h.text(QStringLiteral("pd_rq"));
  const QString wh = h.text(QStringLiteral("ck_sn"));
  const qint64 maxId =
      QueryValue(QStringLiteral("select coalesce(max(id),0) from tzb_goodslist where gl_djh=?"), {no}).toLongLong();
  const QString counted = QStringLiteral(
      " and coalesce(gl_djh,'')<>? and g_sn in (select l.g_sn from tzb_kcpdsp l where l.gl_djh=?) "
      "order by id limit 1");
  TQuery later;
  if (maxId > 0)
    OpenQuery(later, QStringLiteral("select gl_djh from tzb_goodslist where ck_sn=? and id>?") + counted,
              {wh, maxId, no, no});
  else
    OpenQuery(later, QStringLiteral("select gl_djh from tzb_goodslist where ck_sn=? and gl_kdrq>=?") + counted,
              {wh, DayEndText(day), no, no});
  if (later.eof()) return {};
  return QStringLiteral("在【") + day + QStringLiteral("】日期之后盘点商品已发生业务，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("单号为：【") + later.text(QStringLiteral("gl_djh")) + QStringLiteral("】，") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("该盘点单 ") + no + QStringLiteral(" 不能撤销！");
}

QString refuseProcessing(const QString& no) {
  if (!QueryValue(QStringLiteral("select 1 from tzb_scjgdlb where gl_djh=? and coalesce(jg_bfsl,0)>0 limit 1"), {no})
           .isNull())
    return QStringLiteral("该单据已经出现报废信息，不能取消审核！");
  if (!QueryValue(QStringLiteral("select 1 from tzb_jgrksp where gl_djh2=? limit 1"), {no}).isNull())
    return QStringLiteral("该单据已有入库信息，不能取消审核！请在生产入库单\r\n\r\n中删除该单据的所有信息，然后再取消审核！");
  return {};
}

QString refuseReceived(const QString& no) {
  // Bulk receipts name the order only in their allocation rows: resetting its received quantity
  // under them would leave the allocation pointing at nothing.
  if (!QueryValue(QStringLiteral("select 1 from tzb_wfshd where gl_djh2=? and ws_status=1 limit 1"), {no}).isNull() ||
      !QueryValue(QStringLiteral("select 1 from tzb_wfshlist where gl_djh2=? limit 1"), {no}).isNull())
    return QStringLiteral("该单据已经收货，不能取消审核！");
  // An approved adjustment keeps its own cash, partner and FIFO rows: taking its material rows
  // away with the order would leave it approved over nothing. It is cancelled first.
  const QString adjustment = QueryScalar(QStringLiteral("select h.gl_djh from tzb_wftzdpl l join tzb_wftzd h on "
                                                        "h.gl_djh=l.gl_djh and h.wt_status=1 where l.gl_djh2=? order "
                                                        "by h.id limit 1"),
                                         {no});
  if (adjustment.isEmpty()) return {};
  return QStringLiteral("该单据已有审核的外发调整单") + adjustment + QStringLiteral("，不能取消审核！") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核外发调整单") + adjustment + QStringLiteral("！");
}

void purchaseOrdersAndPlan(Ctx& c) {
  const TSessionState& s = Session();
  // The receipt is pending again: its order lines count only what approved receipts brought.
  if (IsTrueText(s.PurchaseOrdersEnabled)) linecount::RecountOrderLines(QStringLiteral("CD"), c.no);
  if (IsTrueText(s.ProductionPlanEnabled)) ExecSql(QStringLiteral("delete from tzb_planpd where gl_djh=?"), {c.no});
}

void salesOrdersPosAndPlan(Ctx& c) {
  const TSessionState& s = Session();
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_dhbz=0 where gl_djh=?"), {c.no});
  // The sale is pending again: its order lines count only what approved sales delivered.
  if (IsTrueText(s.SalesOrdersEnabled)) {
    linecount::RecountOrderLines(QStringLiteral("XD"), c.no);
    ExecSql(QStringLiteral("update tzb_xssp set t_jhrq='' where coalesce(ls_cksl,0)<=0 and exists (select 1 from "
                           "tzb_lsxssp l where l.gl_djh=? and l.id3=tzb_xssp.id2 and l.g_sn=tzb_xssp.g_sn)"),
            {c.no});
  }
  if (IsTrueText(s.ProductionPlanEnabled)) {
    for (const char* t : {"tzb_planpd", "tzb_plan", "tzb_planlb", "tzb_planpl"})
      ExecSql(QStringLiteral("delete from ") + tableText(t) + QStringLiteral(" where gl_djh=?"), {c.no});
  }
}

void deletePosRows(const QString& no) {
  ExecSql(QStringLiteral("delete from tzb_posxsd where gl_djh=?"), {no});
  ExecSql(QStringLiteral("delete from tzb_posxssp where gl_djh=?"), {no});
}

void salesBeforeLog(Ctx& c) {
  if (QueryNumber(QStringLiteral("select coalesce(ls_dhbz,0) from tzb_lsxsd where gl_djh=? and ls_status=1 limit 1"),
                  {c.no}) == 1)
    deletePosRows(c.no);
}

void returnBeforeLog(Ctx& c) {
  ReopenUnmovedRests(QStringLiteral("XT"), c.no);
  if (IsTrueText(QueryScalar(QStringLiteral("select th_qk from tzb_xsthd where gl_djh=? and th_status=1 limit 1"), {c.no})))
    deletePosRows(c.no);
}

void purchaseReturnBeforeLog(Ctx& c) { ReopenUnmovedRests(QStringLiteral("CT"), c.no); }

void restReturnAfter(Ctx& c) { ReopenRestSources(QString::fromLatin1(c.spec->prefix), c.no); }

void exchangeAfter(Ctx& c) {
  ExecSql(QStringLiteral("delete from tzb_lsxsd where gl_djh=?"), {c.no});
  ExecSql(QStringLiteral("delete from tzb_lsxssp where gl_djh=?"), {c.no});
}

void processingAfter(Ctx& c) {
  ExecSql(QStringLiteral("delete from tzb_yyfy where gl_djh=?"), {c.no});  // labour cost
  // The header is pending again: the plans count only what approved orders still produce, so
  // another order's share above the plan's quantity is not lost.
  if (IsTrueText(Session().ProductionPlanEnabled)) RecomputePlanProgressOfProcessing(c.no);
}

// The return raised the requisition line's returned quantity in that line's own unit: the row's
// base quantity over the line's factor takes back the same.
void departmentReturnRow(Ctx& c, const TQuery& r) {
  Q_UNUSED(c);
  ExecSql(QStringLiteral("update tzb_bmlysp set ly_hhsl=coalesce(ly_hhsl,0)+?/(case when coalesce(g_zhxs,0)=0 then 1 "
                         "else g_zhxs end) where id=?"),
          {r.num(QStringLiteral("gl_sl")), r.field(QStringLiteral("id2"))});
}

void loanReturnRow(Ctx& c, const TQuery& r) {
  Q_UNUSED(c);
  const QString how = r.text(QStringLiteral("gl_fdmc"));
  const char* col = how == QLatin1String("hh") ? "jh_hhsl" : how == QLatin1String("xs") ? "jh_xssl" : nullptr;
  if (!col) return;
  const QString cl = tableText(col);
  ExecSql(QStringLiteral("update tzb_khjhsp set ") + cl + QStringLiteral("=max(coalesce(") + cl +
              QStringLiteral(",0)-?,0) where id=?"),
          {r.num(QStringLiteral("gl_sl")), r.field(QStringLiteral("id2"))});
}

void loanReturnAfter(Ctx& c) { ExecSql(QStringLiteral("delete from tzb_yyfy where gl_djh=?"), {c.no}); }

// The rent a settlement charged came out of its loan lines' deposit: it is given back, not
// below 0, while the settlement's lines still say how much it was.
void loanReturnBeforeLog(Ctx& c) {
  ExecSql(QStringLiteral("update tzb_khjhsp set jh_yj2=max(coalesce(jh_yj2,0)-coalesce((select sum(coalesce(s.jh_zzj,0)) "
                         "from tzb_khjhsp s where s.gl_djh=? and s.id2=tzb_khjhsp.id),0),0.0) "
                         "where id in (select id2 from tzb_khjhsp where gl_djh=? and coalesce(jh_zzj,0)<>0) "
                         "and coalesce(gl_djh,'')<>?"),
          {c.no, c.no, c.no});
}

// A conversion's settlement stays while the sale it wrote exists: cancelling it alone would
// count the goods as outstanding again while the sale keeps them out of stock, or, once a
// cancelled sale is approved again, takes them out a second time.
QString refuseConvertedLoan(const QString& no) {
  const QString sale = QueryScalar(QStringLiteral("select coalesce(jh_xsdjh,'') from tzb_khjh where gl_djh=? limit 1"), {no});
  if (sale.isEmpty()) return {};
  const QVariant status =
      QueryValue(QStringLiteral("select max(coalesce(ls_status,0)) from tzb_lsxsd where gl_djh=?"), {sale});
  if (status.isNull()) return {};
  if (status.toInt() == 1)
    return QStringLiteral("该还货单") + no + QStringLiteral("转销售生成的销售单") + sale +
           QStringLiteral("已审核，不能取消审核！") + QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核销售单") +
           sale + QStringLiteral("！");
  return QStringLiteral("该还货单") + no + QStringLiteral("转销售生成的销售单") + sale + QStringLiteral("尚未删除，不能取消审核！") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请先删除未审核的销售单") + sale + QStringLiteral("！");
}

// A loan-out whose goods were partly returned or sold stays approved: cancelling it would give
// the lent goods back to stock a second time.
QString refuseSettledLoan(const QString& no) {
  if (QueryValue(QStringLiteral("select 1 from tzb_khjhsp where gl_djh=? and "
                                "coalesce(jh_hhsl,0)+coalesce(jh_xssl,0)>0 limit 1"),
                 {no})
          .isNull())
    return {};
  return QStringLiteral("该借货单") + no + QStringLiteral("已有还货或转销售的商品，不能取消审核！") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请先在“还货查询”中取消审核相关的还货单！");
}

// A material return of the order after the adjustment took back what the processor held then,
// the adjustment included: cancelling the adjustment under it would bring material back twice
// (or leave taken back what the return never had). Refused while the return stands, as a
// requisition's cancel is while its returns stand. Material the adjustment sent comes back only
// from what the processor still holds (OutsourcingAdjustmentCancelRefusal).
QString refuseAdjustmentReturned(const QString& no) {
  const QString order = QueryScalar(
      QStringLiteral("select a.gl_djh2 from tzb_wftzdpl a where a.gl_djh=? and exists (select 1 from tzb_goodslist r join "
                     "tzb_wfjgdpl p on p.id=r.id2 and p.gl_djh=r.gl_djh and p.pl_note='-99' where r.gl_djh=a.gl_djh2 and "
                     "p.g_sn=a.g_sn and r.gl_flag='wp' and r.id>(select coalesce(min(t.id),0) from tzb_goodslist t where "
                     "t.gl_djh=a.gl_djh)) order by a.id limit 1"),
      {no});
  if (order.isEmpty()) return OutsourcingAdjustmentCancelRefusal(no);
  return QStringLiteral("该单据审核之后外发加工单") + order + QStringLiteral("已退回配料，不能取消审核！");
}

// Its receipts are all pending (an approved one refuses the cancellation) and go with it.
void outsourcingOrderBeforeLog(Ctx& c) {
  ExecSql(QStringLiteral("delete from tzb_wfshd where gl_djh2=?"), {c.no});
}

void outsourcingOrderAfter(Ctx& c) {
  ExecSql(QStringLiteral("delete from tzb_wfjgdpl where gl_djh=? and pl_note='-99'"), {c.no});
  // The adjustment rows that named the order went with it, while each row's walk left out only
  // its own document: the goods and warehouses they stood in are walked again from the
  // adjustment's date, now without them.
  TQuery a;
  OpenQuery(a,
            QStringLiteral("select l.pl_gsn, h.ck_sn, min(h.wt_rq) as d from tzb_wftzdpl l join tzb_wftzd h on "
                           "h.gl_djh=l.gl_djh where l.gl_djh2=? and h.wt_status=1 group by l.pl_gsn, h.ck_sn"),
            {c.no});
  for (; !a.eof(); a.next())
    RecalcStockRun(a.text(QStringLiteral("pl_gsn")), a.text(QStringLiteral("ck_sn")), a.text(QStringLiteral("d")));
}

void clampOrderRow(const QVariantList& key) {
  ExecSql(QStringLiteral("update tzb_wfjgd set wf_shsl=0, wf_sfje=0, wf_flag='0' where gl_djh=? and g_sn=? and "
                         "id2=? and coalesce(wf_shsl,0)<=0"),
          key);
}

void outsourcingReceiptRow(Ctx& c, const TQuery& r) {
  Q_UNUSED(c);
  if (r.num(QStringLiteral("x2")) == 1) return;  // bulk receipts give their quantities back per allocation
  const QVariantList key{r.field(QStringLiteral("gl_fdmc")), r.field(QStringLiteral("g_sn")),
                         r.field(QStringLiteral("id2"))};
  ExecSql(QStringLiteral("update tzb_wfjgd set wf_shsl=coalesce(wf_shsl,0)-?, wf_sfje=coalesce(wf_sfje,0)-? "
                         "where gl_djh=? and g_sn=? and id2=?"),
          QVariantList{r.num(QStringLiteral("gl_sl")), r.num(QStringLiteral("x1"))} + key);
  clampOrderRow(key);
}

const char* const kWsSingleRows =
    "from tzb_goodslist g where g.gl_djh=? and exists (select 1 from tzb_wfshd s where s.gl_djh=g.gl_djh and "
    "s.g_sn=g.g_sn and s.gl_djh2=g.gl_fdmc)";
const char* const kWsBulkRows = "from tzb_goodslist g where g.gl_djh=?";

Ctx* gReceiptCtx = nullptr;  // the cancellation that runs the bulk path (single-threaded UI use)

void outsourcingReceiptRows(Ctx& c) {
  const bool bulk = QueryNumber(QStringLiteral("select coalesce(ws_shbz,0) from tzb_wfshd where gl_djh=? "
                                               "order by ws_status desc, id limit 1"),
                                {c.no}) == 1;
  if (bulk) {
    gReceiptCtx = &c;
    ReverseOutsourcingReceiptRows(c.no);
    gReceiptCtx = nullptr;
  } else {
    reverseRows(c, kWsSingleRows, 1);
  }
}

// ---------------------------------------------------------------- the kinds

UnpostSpec tradeSpec(const char* prefix, const char* module, int right, const char* log, const char* partnerCol,
                     const char* type) {
  UnpostSpec s{prefix, module, right, log};
  s.trade = true;
  s.partnerCol = partnerCol;
  s.partnerType = type;
  s.rowsFromHeaderWarehouse = true;
  s.cashRows = true;
  s.partnerRows = PartnerRows::ByNumberOrSource;
  s.moneyDocRows = true;
  s.invoiceRows = true;
  s.monthRebuild = MonthRebuild::Full;
  s.accountBalance = true;
  return s;
}

UnpostSpec stockSpec(const char* prefix, const char* module, int right, const char* log) {
  UnpostSpec s{prefix, module, right, log};
  s.monthTotals = MonthTotals::RowMonth;
  return s;
}

// What a cancellation's rows brought in leaves again: checked as a sale's goods are, asked
// where negative stock is allowed and refused where it is not.
void checkReversedRows(UnpostSpec& s) {
  s.stockCheck = StockCheckAt::AfterConfirm;
  s.stockByRows = true;
}

const UnpostSpec& specCJ() {
  static const UnpostSpec s = [] {
    UnpostSpec s = tradeSpec("CJ", "cggl", 10, "取消审核采购进货单", "ghs_sn", "ghs");
    s.refusal = refuseStockIn;
    s.stockCheck = StockCheckAt::AfterConfirm;
    s.rowsFrom =
        "from tzb_goodslist g join tzb_jhsp l on l.j_sn=g.gl_djh and l.id2=g.id2 and l.g_sn=g.g_sn "
        "where g.gl_djh=? and g.g_sn<>'00000000'";
    s.currentQty = "case when coalesce(l.jh_rksl,0)<>0 then l.jh_zsl else 0 end";
    s.cgplDelta = -1;
    s.cost = CostRefresh::Always;
    s.resetExtra = "j_hkje=0";
    s.expenseRows = true;
    s.after = purchaseOrdersAndPlan;
    s.fifo = Fifo::DeleteLayers;
    return s;
  }();
  return s;
}

const UnpostSpec& specCT() {
  static const UnpostSpec s = [] {
    UnpostSpec s = tradeSpec("CT", "cggl", 11, "取消审核采购退货单", "ghs_sn", "ghs");
    s.rowsFrom = "from tzb_goodslist g where g.gl_djh=? and g.g_sn<>'00000000'";
    // What never came in does not come back into the current stock: a cancelled rest, and the
    // part of a line copied from a receipt that the receipt had not stocked in (gl_qxsl of the
    // line quantity, which the row holds negative in gl_sysl).
    s.currentQty =
        "case when exists (select 1 from tzb_thsp l where l.gl_djh=g.gl_djh and l.g_sn=g.g_sn and "
        "l.th_bz='取消入库' and coalesce(l.gl_djh2,'')<>'') then 0 when coalesce(g.gl_sysl,0)<>0 then "
        "g.gl_sl*(abs(g.gl_sysl)-coalesce(g.gl_qxsl,0))/abs(g.gl_sysl) else g.gl_sl end";
    s.beforeLog = purchaseReturnBeforeLog;
    s.after = restReturnAfter;
    s.cgplDelta = 1;
    s.cost = CostRefresh::Always;
    s.resetExtra = "th_hkje=0";
    s.fifo = Fifo::Release;
    return s;
  }();
  return s;
}

const UnpostSpec& specXS() {
  static const UnpostSpec s = [] {
    UnpostSpec s = tradeSpec("XS", "xsgl", 11, "取消审核商品销售单", "kh_sn", "kh");
    s.refusal = refuseIssued;
    s.rowsFrom =
        "from tzb_goodslist g join tzb_lsxssp l on l.gl_djh=g.gl_djh and l.id2=g.id2 and l.g_sn=g.g_sn "
        "where g.gl_djh=? and g.g_sn<>'00000000'";
    s.currentQty = "case when coalesce(l.ls_cksl,0)<>0 then l.ls_zsl else 0 end";
    s.soldCounter = true;
    s.xsplDelta = -1;
    s.resetExtra = "ls_dhbz=0, ls_hkje=0";
    s.expenseRows = true;
    s.beforeLog = salesBeforeLog;
    s.after = salesOrdersPosAndPlan;
    s.fifo = Fifo::Release;
    return s;
  }();
  return s;
}

const UnpostSpec& specXT() {
  static const UnpostSpec s = [] {
    UnpostSpec s = tradeSpec("XT", "xsgl", 12, "取消审核顾客退货单", "kh_sn", "kh");
    s.stockCheck = StockCheckAt::AfterConfirm;
    s.rowsFrom =
        "from tzb_goodslist g where g.gl_djh=? and g.g_sn<>'00000000' and exists (select 1 from tzb_xsthsp l "
        "where l.gl_djh=g.gl_djh and l.g_sn=g.g_sn)";
    // What never left the warehouse does not leave the current stock again: a cancelled rest,
    // and the part of a line copied from a sale that the sale had not issued (gl_qxsl of
    // gl_sysl, in the line's unit).
    s.currentQty =
        "case when exists (select 1 from tzb_xsthsp l where l.gl_djh=g.gl_djh and l.g_sn=g.g_sn and "
        "l.th_bz='取消出库' and coalesce(l.gl_djh2,'')<>'') then 0 when coalesce(g.gl_sysl,0)<>0 then "
        "g.gl_sl*(g.gl_sysl-coalesce(g.gl_qxsl,0))/g.gl_sysl else g.gl_sl end";
    s.after = restReturnAfter;
    s.refusal = refuseHandedOver;
    s.soldCounter = true;
    s.xsplDelta = -1;  // the return's approval counted the goods as used on the sales side
    s.resetExtra = "th_qk=0, th_hkje=0";
    s.beforeLog = returnBeforeLog;
    s.fifo = Fifo::DeleteLayers;
    return s;
  }();
  return s;
}

const UnpostSpec& specXH() {
  static const UnpostSpec s = [] {
    UnpostSpec s = tradeSpec("XH", "xsgl", 16, "取消审核商品换货单", "kh_sn", "kh");
    // The goods it took back leave again.
    checkReversedRows(s);
    s.rowsFrom = "from tzb_goodslist g where g.gl_djh=? and g.g_sn<>'00000000'";
    s.rowsFromHeaderWarehouse = false;
    s.soldCounter = true;
    s.xsplDelta = -1;
    s.partnerRows = PartnerRows::ByNumber;
    s.moneyDocRows = false;
    s.invoiceRows = false;
    s.after = exchangeAfter;
    return s;
  }();
  return s;
}

const UnpostSpec& specDB() {
  static const UnpostSpec s = [] {
    UnpostSpec s = stockSpec("DB", "kcgl", 12, "取消审核库存调拨单");
    s.stockCheck = StockCheckAt::AfterConfirm;
    s.stockWarehouseCol = "ck_in";
    s.goodsRow = false;
    return s;
  }();
  return s;
}

const UnpostSpec& specPD() {
  static const UnpostSpec s = [] {
    UnpostSpec s = stockSpec("PD", "kcgl", 13, "取消审核库存盘点单：");
    // A gain leaves the warehouse again.
    checkReversedRows(s);
    s.confirmText = "您的操作将取消当前的单据，确认吗？";
    s.refusal = refuseLaterMovement;
    // Each row takes back only the count's own difference: the book figures its lines recorded
    // are stale once a document dated before the count was cancelled after it.
    s.expenseRows = true;
    // A shortage gives its matched quantities back, a surplus's layers go.
    s.fifo = Fifo::Both;
    return s;
  }();
  return s;
}

UnpostSpec bookSpec(const char* prefix, int right, const char* log, CostRefresh cost) {
  UnpostSpec s = stockSpec(prefix, "kcgl", right, log);
  s.cost = cost;
  s.expenseRows = true;
  // The goods that left give their layers back, those that came in take theirs away.
  s.fifo = Fifo::Both;
  return s;
}

UnpostSpec incomingBookSpec(const char* prefix, int right, const char* log, CostRefresh cost) {
  UnpostSpec s = bookSpec(prefix, right, log, cost);
  checkReversedRows(s);
  return s;
}

const UnpostSpec& specCF() {
  static const UnpostSpec s = incomingBookSpec("CF", 15, "取消审核商品拆分单", CostRefresh::Incoming);
  return s;
}
const UnpostSpec& specKB() {
  static const UnpostSpec s = incomingBookSpec("KB", 15, "取消审核商品捆绑单", CostRefresh::Always);
  return s;
}
const UnpostSpec& specBS() {
  static const UnpostSpec s = bookSpec("BS", 14, "取消审核商品报损单", CostRefresh::Never);
  return s;
}
const UnpostSpec& specBY() {
  static const UnpostSpec s = incomingBookSpec("BY", 14, "取消审核商品报溢单", CostRefresh::Never);
  return s;
}

const UnpostSpec& specJG() {
  static const UnpostSpec s = [] {
    UnpostSpec s = stockSpec("JG", "scjg", 26, "取消审核生产加工单");
    // The products it brought in leave again (its materials come back).
    checkReversedRows(s);
    s.refusal = refuseProcessing;
    s.rowsFrom =
        "from tzb_goodslist g where g.gl_djh=? and (exists (select 1 from tzb_scjgdlb l where l.gl_djh=g.gl_djh "
        "and l.g_sn=g.g_sn) or exists (select 1 from tzb_scjgdpl p where p.gl_djh=g.gl_djh and p.pl_gsn=g.g_sn))";
    s.currentQty =
        "case when g.gl_flag='pl' then g.gl_sl else coalesce((select l.jg_rksl from tzb_scjgdlb l where "
        "l.gl_djh=g.gl_djh and l.g_sn=g.g_sn order by l.id limit 1),0) end";
    s.cgplDelta = -1;
    s.cgplSkipFlag = "pl";  // the materials' approval did not count them
    s.cost = CostRefresh::Always;
    s.after = processingAfter;
    s.fifo = Fifo::Both;
    return s;
  }();
  return s;
}

const UnpostSpec& specSC() {
  static const UnpostSpec s = [] {
    UnpostSpec s{"SC", "scjg", 30, "取消审核生产入库单"};
    s.stockCheck = StockCheckAt::BeforeConfirm;
    s.rowsFromHeaderWarehouse = true;
    s.cost = CostRefresh::Always;
    s.monthRebuild = MonthRebuild::Full;
    s.fifo = Fifo::DeleteLayers;
    return s;
  }();
  return s;
}

const UnpostSpec& specST() {
  static const UnpostSpec s = [] {
    UnpostSpec s{"ST", "scjg", 32, "取消审核生产退库单"};
    s.cost = CostRefresh::Always;
    s.monthRebuild = MonthRebuild::Full;
    s.monthDate = Where::LastRow;
    s.fifo = Fifo::Release;
    return s;
  }();
  return s;
}

const UnpostSpec& specLY() {
  static const UnpostSpec s = [] {
    UnpostSpec s{"LY", "scjg", 31, "取消审核部门领用单"};
    // Approving it again would start its returned and consumed quantities at 0.
    s.refusal = RequisitionCancelRefusal;
    s.monthRebuild = MonthRebuild::Full;
    s.monthDate = Where::LastRow;
    s.expenseRows = true;
    s.fifo = Fifo::Release;
    return s;
  }();
  return s;
}

const UnpostSpec& specLT() {
  static const UnpostSpec s = [] {
    UnpostSpec s{"LT", "scjg", 33, "取消审核部门退回单"};
    s.stockCheck = StockCheckAt::BeforeConfirm;
    s.rowsFromHeaderWarehouse = true;
    s.monthRebuild = MonthRebuild::Full;
    s.perRow = departmentReturnRow;
    s.expenseRows = true;
    s.fifo = Fifo::DeleteLayers;
    return s;
  }();
  return s;
}

UnpostSpec outsourcingSpec(const char* prefix, int right, const char* log) {
  UnpostSpec s{prefix, "scjg", right, log};
  s.partnerType = "ghs";
  s.partnerFrom = Where::FirstRow;
  s.cashRows = true;
  s.partnerRows = PartnerRows::ByNumber;
  s.accountBalance = true;
  return s;
}

const UnpostSpec& specWF() {
  static const UnpostSpec s = [] {
    UnpostSpec s = outsourcingSpec("WF", 27, "取消审核外发加工单");
    // The material returns of the order leave again with it.
    checkReversedRows(s);
    s.refusal = refuseReceived;
    s.confirmText = "您的操作将取消该单据及\r\n\r\n物料调整信息与本单据有关的信息，\r\n\r\n确定取消审核吗？";
    s.beforeLog = outsourcingOrderBeforeLog;
    s.rowsFrom = "from tzb_goodslist g where g.gl_djh=? or g.gl_fdmc=?";
    s.monthTotals = MonthTotals::FirstRowMonth;
    s.resetExtra = "wf_shsl=0, wf_thsl=0, wf_flag='0'";
    s.ledgerDelete = "gl_djh=? or gl_fdmc=?";
    s.ledgerDeleteParams = 2;
    s.after = outsourcingOrderAfter;
    // Its matches go back, and the layers its material returns brought in go with their rows.
    s.fifo = Fifo::Both;
    return s;
  }();
  return s;
}

const UnpostSpec& specWS() {
  static const UnpostSpec s = [] {
    UnpostSpec s = outsourcingSpec("WS", 28, "取消审核外发收货单");
    checkReversedRows(s);
    s.rows = outsourcingReceiptRows;
    s.extraCols =
        "coalesce((select s.ws_sfje from tzb_wfshd s where s.gl_djh=g.gl_djh and s.g_sn=g.g_sn and "
        "s.gl_djh2=g.gl_fdmc and s.id2=g.id2 order by s.id limit 1),0) as x1, coalesce((select s.ws_shbz from tzb_wfshd s where s.gl_djh=g.gl_djh order by s.id "
        "limit 1),0) as x2";
    s.cost = CostRefresh::Always;
    s.perRow = outsourcingReceiptRow;
    s.monthRebuild = MonthRebuild::UpdateOnly;
    s.monthDate = Where::FirstRow;
    s.fifo = Fifo::DeleteLayers;
    return s;
  }();
  return s;
}

const UnpostSpec& specWT() {
  static const UnpostSpec s = [] {
    UnpostSpec s = outsourcingSpec("WT", 29, "取消审核外发调整单");
    // Material taken back from the processor leaves again.
    checkReversedRows(s);
    s.refusal = refuseAdjustmentReturned;
    s.rowsFrom = "from tzb_goodslist g where g.gl_djh=? or g.gl_fdmc=?";
    s.monthTotals = MonthTotals::FirstRowMonth;
    s.monthRebuild = MonthRebuild::UpdateOnly;
    s.monthDate = Where::FirstRow;
    // Material sent out gives its matches back; material taken back takes its layers away.
    s.fifo = Fifo::Both;
    return s;
  }();
  return s;
}

const UnpostSpec& specJH() {
  static const UnpostSpec s = [] {
    UnpostSpec s = stockSpec("JH", "rcgl", 4, "取消审核客户借货单");
    s.refusal = refuseSettledLoan;
    return s;
  }();
  return s;
}

const UnpostSpec& specHH() {
  static const UnpostSpec s = [] {
    UnpostSpec s = stockSpec("HH", "rcgl", 4, "取消审核客户还货单");
    checkReversedRows(s);
    s.refusal = refuseConvertedLoan;
    s.perRow = loanReturnRow;
    s.beforeLog = loanReturnBeforeLog;
    s.deleteDocument = true;
    s.after = loanReturnAfter;
    return s;
  }();
  return s;
}

struct Entry {
  const char* prefix;
  const UnpostSpec& (*spec)();
};

// The kind's name in the rights refusal.
const char* refusalName(const char* prefix) {
  static const struct {
    const char* prefix;
    const char* name;
  } names[] = {{"CJ", "采购进货单"}, {"CT", "采购退货单"}, {"XS", "商品销售单"}, {"XT", "顾客退货单"}, {"XH", "商品换货单"}, {"DB", "库存调拨单"}, {"PD", "库存盘点单"}, {"CF", "商品拆分单"}, {"KB", "商品捆绑单"}, {"BS", "商品报损单"}, {"BY", "商品报溢单"}, {"JG", "产品加工单"}, {"SC", "生产入库单"}, {"ST", "生产退库单"}, {"LY", "部门领用单"}, {"LT", "部门退回单"}, {"WF", "外发加工单"}, {"WS", "外发收货单"}, {"WT", "外发调整单"}, {"JH", "客户借货单"}, {"HH", "客户还货单"}};
  for (const auto& n : names)
    if (qstrcmp(n.prefix, prefix) == 0) return n.name;
  return "";
}

const Entry kEntries[] = {
    {"CJ", specCJ}, {"CT", specCT}, {"XS", specXS}, {"XT", specXT}, {"XH", specXH}, {"DB", specDB}, {"PD", specPD},
    {"CF", specCF}, {"KB", specKB}, {"BS", specBS}, {"BY", specBY}, {"JG", specJG}, {"SC", specSC}, {"ST", specST},
    {"LY", specLY}, {"LT", specLT}, {"WF", specWF}, {"WS", specWS}, {"WT", specWT}, {"JH", specJH}, {"HH", specHH},
    // A department scrap shares the return's tables and posted nothing: the return's un-posting
    // finds no rows of it and only sets its status back.
    {"LF", specLT},
};

}  // namespace

UnpostBatchRule::UnpostBatchRule(std::function<QString(const QString&)> rule) : previous_(std::move(BatchRule())) {
  BatchRule() = std::move(rule);
}
UnpostBatchRule::~UnpostBatchRule() { BatchRule() = std::move(previous_); }

void UnpostPurchaseReceipt(const QString& no) { runUnpost(specCJ(), no); }
void UnpostPurchaseReturn(const QString& no) { runUnpost(specCT(), no); }
void UnpostSalesDoc(const QString& no) { runUnpost(specXS(), no); }
void UnpostSalesReturn(const QString& no) { runUnpost(specXT(), no); }
void UnpostSalesExchange(const QString& no) { runUnpost(specXH(), no); }
void UnpostStockTransfer(const QString& no) { runUnpost(specDB(), no); }
void UnpostStocktaking(const QString& no) { runUnpost(specPD(), no); }
void UnpostSplitDoc(const QString& no) { runUnpost(specCF(), no); }
void UnpostBundleDoc(const QString& no) { runUnpost(specKB(), no); }
void UnpostLossDoc(const QString& no) { runUnpost(specBS(), no); }
void UnpostOverflowDoc(const QString& no) { runUnpost(specBY(), no); }
void UnpostProcessingOrder(const QString& no) { runUnpost(specJG(), no); }
void UnpostProductionReceipt(const QString& no) { runUnpost(specSC(), no); }
void UnpostProductionReturn(const QString& no) { runUnpost(specST(), no); }
void UnpostRequisition(const QString& no) { runUnpost(specLY(), no); }
void UnpostRequisitionReturn(const QString& no) { runUnpost(specLT(), no); }
void UnpostOutsourcingOrder(const QString& no) { runUnpost(specWF(), no); }
void UnpostOutsourcingReceipt(const QString& no) { runUnpost(specWS(), no); }
void UnpostOutsourcingAdjustment(const QString& no) { runUnpost(specWT(), no); }
void UnpostCustomerLoan(const QString& no) { runUnpost(specJH(), no); }
void UnpostCustomerLoanReturn(const QString& no) { runUnpost(specHH(), no); }

void ReverseOutsourcingReceiptRows(const QString& docNo) {
  Transaction tx;
  Ctx local;
  Ctx& c = gReceiptCtx ? *gReceiptCtx : local;
  c.spec = &specWS();
  c.no = docNo;
  reverseRows(c, kWsBulkRows, 1);
  ReverseOutsourcingReceiptLinks(docNo);
  tx.commit();
}

void ReverseOutsourcingReceiptLinks(const QString& docNo) {
  Transaction tx;
  TQuery a;
  OpenQuery(a, QStringLiteral("select id, g_sn, gl_djh2, id2, t_sl from tzb_wfshlist where gl_djh=? order by id"),
            {docNo});
  // Each share was paid at the price of the bulk row that allocated it: it goes back at that
  // price, or the order's paid amount drifts whenever a product's rows differ in price. The
  // approval allocates the rows in id order, each row's shares adding up to its quantity (or
  // none once the product has no open order line left), so reading a product's shares in id
  // order against its rows in id order finds each share's row.
  struct BulkRow {
    double qty, price;
  };
  QHash<QString, std::vector<BulkRow>> rows;
  {
    TQuery r;
    OpenQuery(r, QStringLiteral("select g_sn, coalesce(ws_sl,0), coalesce(ws_dj,0) from tzb_wfshd where gl_djh=? order by id"),
              {docNo});
    for (const QVariantList& row : r.rows()) rows[VariantText(row.value(0))].push_back({Num(row.value(1)), Num(row.value(2))});
  }
  QHash<QString, std::pair<size_t, double>> at;  // per product: its current row and what that row still allocates
  for (; !a.eof(); a.next()) {
    const QVariantList key{a.field(QStringLiteral("gl_djh2")), a.field(QStringLiteral("g_sn")),
                           a.field(QStringLiteral("id2"))};
    const double q = a.num(QStringLiteral("t_sl"));
    const QString product = a.text(QStringLiteral("g_sn"));
    const std::vector<BulkRow>& own = rows[product];
    auto place = at.find(product);
    if (place == at.end()) place = at.insert(product, {0, own.empty() ? 0.0 : own.front().qty});
    auto& [index, left] = *place;
    while (left <= posting::kQtyTolerance && index + 1 < own.size()) left = own[++index].qty;
    const double price = own.empty() ? 0.0 : own[index].price;
    left -= q;
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_shsl=coalesce(wf_shsl,0)-?, "
                           "wf_sfje=coalesce(wf_sfje,0)-?*? where gl_djh=? and g_sn=? and id2=?"),
            QVariantList{q, price, q} + key);
    clampOrderRow(key);
    ExecSql(QStringLiteral("delete from tzb_wfshlist where id=?"), {a.field(QStringLiteral("id"))});
  }
  tx.commit();
}

bool UnpostDocument(const QString& docNo) {
  const QString p = docNo.left(2).toUpper();
  for (const Entry& e : kEntries)
    if (p == QLatin1String(e.prefix)) {
      runUnpost(e.spec(), docNo);
      return true;
    }
  return false;
}
