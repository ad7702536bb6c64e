/*
 * Builds and runs the SQL behind price quotes, one set of functions serving customers and
 * suppliers through a table of column names chosen by side. Goods and prices are first written to
 * the operator's own rows in tzb_tempspxf, told apart by operator name and qw_wkey();
 * SaveStagedQuotes then copies them into the quote table of the side and clears them. The list
 * builders only return SQL with its bound values, while staging, saving, repricing and deleting
 * run at once. Writes to stored quotes check the quote right inside their transaction.
 */
#include "salesext/bjgllogic.h"

#include <QStringList>

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "ledger/postingutil.h"

namespace bjgllogic_detail {

const QString kAllCustomers = QStringLiteral("全部客户");
const QString kAllSuppliers = QStringLiteral("全部供货商");

QString AllPartners(QuoteSide side) { return side == QuoteSide::Customer ? kAllCustomers : kAllSuppliers; }

// The partner key as partner names are stored, so that a picked name is found unchanged.
QString PartnerKey(QuoteSide side, const QString& text) {
  const QString t = text.trimmed();
  // Only this side's own label means no partner filter; the other side's label is searched for
  // like an ordinary name.
  if (t == AllPartners(side)) return {};
  return SanitizeName(t);
}

QString T(const char* s) { return QString::fromLatin1(s); }

}  // namespace bjgllogic_detail

using namespace bjgllogic_detail;

const TQuoteTable& QuoteTable(QuoteSide side) {
  // The initialisers are positional and must follow the field order of TQuoteTable, or a column
  // name ends up in the wrong place of the SQL without a compile error.
  static const TQuoteTable customer{"tzb_khbj", "kb_bj", "kb_bjrq", "kb_note", "kh_sn", "tzb_khxx", "kh_name", "kh_jm"};
  static const TQuoteTable supplier{"tzb_ghsbj", "gb_bj", "gb_bjrq", "gb_note", "ghs_sn", "tzb_ghsxx", "ghs_name",
                                    "ghs_jm"};
  return side == QuoteSide::Customer ? customer : supplier;
}

TQueryStatement QuoteListStatement(const TQuoteFilter& f) {
  const TQuoteTable& t = QuoteTable(f.side);
  const QString goods = SanitizeText(f.goodsText.trimmed());
  const QString partner = PartnerKey(f.side, f.partnerText);
  // Goods and partner must exist; the staff member may be gone (every supplier quote names
  // the default staff member, and deleting that row must not hide them all).
  QString sql = QStringLiteral(
                    "select b.*, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_jj, g.g_sj, p.%1, u.u_name "
                    "from %2 b join tzb_goods g on g.g_sn=b.g_sn join %3 p on p.%4=b.%4 "
                    "left join tzb_user u on u.u_sn=b.u_sn where b.%5>=? and b.%5<=? and ")
                    .arg(T(t.name), T(t.table), T(t.partners), T(t.partner), T(t.date)) +
                LikeAnyCond({QStringLiteral("b.g_sn"), QStringLiteral("coalesce(g.g_jm,'')"),
                             QStringLiteral("coalesce(g.g_name,'')"), QStringLiteral("coalesce(g.gg_name,'')")}) +
                QStringLiteral(" and ") +
                LikeAnyCond({QStringLiteral("p.") + T(t.partner), QStringLiteral("coalesce(p.%1,'')").arg(T(t.shortCode)),
                             QStringLiteral("coalesce(p.%1,'')").arg(T(t.name))});
  const QString g = LikeContains(goods), p = LikeContains(partner);
  // The values bind by position: two dates, then one goods pattern for each of the four goods
  // columns and one partner pattern for each of the three partner columns. Adding a column to
  // either LikeAnyCond list needs one more value here, and the staff value must stay last.
  QVariantList params{f.from, f.to, g, g, g, g, p, p, p};
  const QString staff = f.staffSn.trimmed();
  if (!staff.isEmpty() && staff != QLatin1String("-1")) {
    sql += QStringLiteral(" and b.u_sn=?");
    params << staff;
  }
  return {sql + QStringLiteral(" order by b.id"), params};
}

TQueryStatement QuoteGoodsStatement(bool byClass, const QString& classSn, const QString& orderField, bool descending) {
  // The order column comes from a grid header: only the listed columns are accepted.
  static const QStringList kColumns = {QStringLiteral("g_sn"),    QStringLiteral("g_name"),  QStringLiteral("g_jj"),
                                       QStringLiteral("g_sj"),    QStringLiteral("dw_name"), QStringLiteral("gg_name"),
                                       QStringLiteral("color_name")};
  // A column name cannot be bound as a value and is pasted into the SQL text, so anything outside
  // the list falls back to g_sn.
  const QString col = kColumns.contains(orderField) ? orderField : QStringLiteral("g_sn");
  QString sql = QStringLiteral(
      "select g.id, g.g_sn, g.g_name, g.g_jm, g.g_jj, g.g_sj, g.dw_name, g.gg_name, g.color_name from tzb_goods g "
      "where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  QVariantList p;
  if (byClass) {
    sql += QStringLiteral(" and ") + LikeCond(QStringLiteral("coalesce(g.gc_sn,'')"));
    // The class code is matched as a prefix: 01 also finds goods whose gc_sn is 0102.
    p << LikeStartsWith(classSn);
  }
  // Goods that share a name, price or unit get g_sn as second key, which keeps their order the
  // same from one run to the next.
  sql += QStringLiteral(" order by g.") + col + (descending ? QStringLiteral(" desc") : QString()) +
         (col == QLatin1String("g_sn") ? QString() : QStringLiteral(", g.g_sn"));
  return {sql, p};
}

// A call adds a row without looking for the goods among those already staged, so staging one item
// twice gives two lines and later two quotes.
void StageQuoteLine(const QString& goodsSn, double price) {
  RequireRealFigure(price, QStringLiteral("报价"));
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, g_sn, ts_dj, ts_zje, ts_dzl, a_name) values (qw_wkey(), ?, ?, 0, 0, ?)"),
          {goodsSn, posting::RoundMoney(price), Session().CurOperatorName});
}

void SetStagedQuotePrice(qint64 id, double price) {
  RequireRealFigure(price, QStringLiteral("报价"));
  // The id alone is not enough: the row must also belong to this operator and this qw_wkey(), so
  // an id from elsewhere changes nothing.
  ExecSql(QStringLiteral("update tzb_tempspxf set ts_dj=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
          {posting::RoundMoney(price), id, Session().CurOperatorName});
}

void UnstageQuoteLine(qint64 id) {
  ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
}

int StagedQuoteCount() {
  return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName}));
}

QString StagedQuoteLinesSql() {
  return QStringLiteral(
      "select t.id, t.g_sn, t.ts_dj, g.g_name, g.dw_name, g.gg_name, g.color_name from tzb_tempspxf t "
      "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

namespace {
// Every write of the quotations window into the stored quotations asks its right of the
// account as it stands now, inside the write (the operator's own staging rows need none).
void RefuseQuoteRight() { RefuseWithoutMenuRight(QStringLiteral("rcgl"), 6, QStringLiteral("报价管理！")); }
}  // namespace

QString SaveStagedQuotes(const TQuoteSaveInput& in) {
  const bool customer = in.side == QuoteSide::Customer;
  // The empty field is tested before the missing code, so a name that was typed but not picked
  // from the list gets the second message, not the first.
  if (in.partnerText.trimmed().isEmpty())
    return customer ? QStringLiteral("客户名称必须填写！") : QStringLiteral("供货商名称必须填写！");
  if (in.partnerSn.isEmpty())
    return customer ? QStringLiteral("客户名称不正确，重新填写！") : QStringLiteral("供货商名称不正确，重新填写！");
  const TQuoteTable& t = QuoteTable(in.side);
  // For supplier quotes in.staffSn is ignored.
  const QString staff = customer ? in.staffSn : kSupplierQuoteStaff;
  Transaction tx;
  RefuseQuoteRight();
  ExecSql(QStringLiteral("insert into %1 (g_sn, %2, %3, %4, %5, a_name, u_sn) "
                         "select g_sn, ts_dj, ?, ?, ?, a_name, ? from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by id")
              .arg(T(t.table), T(t.price), T(t.date), T(t.note), T(t.partner)),
          {posting::TodayText(), SanitizeName(in.note.trimmed()), in.partnerSn, staff, Session().CurOperatorName});
  // The rows are cleared before the commit, so the stored quotes and the emptied staging list take
  // effect together and a second save cannot store the same lines again.
  ClearOperatorTemp();
  tx.commit();
  return {};
}

double QuotePrice(QuoteSide side, qint64 id) {
  const TQuoteTable& t = QuoteTable(side);
  return QueryNumber(QStringLiteral("select %1 from %2 where id=?").arg(T(t.price), T(t.table)), {id});
}

void SetQuotePrice(QuoteSide side, qint64 id, double price) {
  RequireRealFigure(price, QStringLiteral("报价"));
  const TQuoteTable& t = QuoteTable(side);
  Transaction tx;
  RefuseQuoteRight();
  // The arguments are price column, then table, so %2 comes first in the text; swapping either
  // pair would update a table named after the column.
  ExecSql(QStringLiteral("update %2 set %1=? where id=?").arg(T(t.price), T(t.table)), {posting::RoundMoney(price), id});
  tx.commit();
}

void DeleteQuote(QuoteSide side, qint64 id) {
  Transaction tx;
  RefuseQuoteRight();
  ExecSql(QStringLiteral("delete from %1 where id=?").arg(T(QuoteTable(side).table)), {id});
  tx.commit();
}

QString QuotePrintTitle(QuoteSide side, const QString& partnerText) {
  const QString p = partnerText.trimmed();
  // Partner "A" gives "(A)报价表"; a field of blanks only is trimmed to empty and gives the
  // all-partners label of the side.
  return QStringLiteral("(") + (p.isEmpty() ? AllPartners(side) : p) + QStringLiteral(")报价表");
}
