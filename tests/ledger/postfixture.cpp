/*
 * Fills a test database with goods, partners and draft documents by writing rows straight into the
 * tables, and turns query results and whole tables back into values a test can compare. The
 * constructor resets the shared session first, because the code under test reads its settings from
 * there. The sale, return and receipt writers insert the lines, then a header of status 0 under
 * the same document number, inside one transaction, so both become visible together. They post
 * nothing and take the header's amounts from the caller unchecked. The opening stock writer goes
 * further: it also moves the stock and runs the recalculations that follow from it.
 */
#include "ledger/postfixture.h"

#include "ledger/fifo.h"

#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "ledger/stockpost.h"

#include <cmath>

namespace {
// Rounds to two decimals whatever MoneyDecimals says, with halves going away from zero: 2.5 at
// 1.25 is 3.125 and becomes 3.13, and -3.125 becomes -3.13.
double money(double v) { return std::round(v * 100.0) / 100.0; }
// Lets a writer insert its header and commit in one return statement. The insert is an argument,
// so it has run before the body commits, and the header still falls inside the transaction that
// holds the lines.
qint64 committed(Transaction& tx, qint64 id) {
  tx.commit();
  return id;
}
}  // namespace

PostingDb::PostingDb() {
  TSessionState& s = Session();
  // Clearing has to come before the assignments below, or it would wipe them. It keeps settings
  // made by an earlier test from reaching this one; a test that needs another setting changes it
  // after construction.
  s.clear();
  s.CurOperatorName = QStringLiteral("admin");
  s.MoneyDecimals = 2;
  s.QtyDecimals = 2;
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("1");
  s.PayDifferenceMode = QStringLiteral("0");
  // An empty hook replaces one that an earlier test may have left installed, which would otherwise
  // still be called while this test posts.
  posting::SetCheckpointHook({});
}

void PostingDb::addGoods(const QString& sn, const QString& name, double average) {
  // The stock count g_kc starts at 0 because openingStock adds its quantity to it. The average is
  // stored even though no stock stands behind it yet, so a test can give goods a cost before their
  // first movement.
  posting::InsertRow("tzb_goods", {{"g_sn", sn},
                                   {"g_name", name},
                                   {"g_jm", sn},
                                   {"dw_name", QStringLiteral("个")},
                                   {"g_zhxs", 1},
                                   {"g_kc", 0},
                                   {"g_pjjj", average},
                                   {"g_jj", 0},
                                   {"g_gdcbj", 0},
                                   {"g_cgpl", 0},
                                   {"g_xspl", 0}});
}

void PostingDb::addWarehouse(const QString& sn, const QString& name) {
  posting::InsertRow("tzb_ckxx", {{"ck_sn", sn}, {"ck_name", name}, {"ck_default", 0}});
}

void PostingDb::addCustomer(const QString& sn, const QString& name) {
  posting::InsertRow("tzb_khxx", {{"kh_sn", sn}, {"kh_name", name}, {"kh_lwje", 0}, {"kh_forbid", 0}});
}

void PostingDb::addSupplier(const QString& sn, const QString& name) {
  posting::InsertRow("tzb_ghsxx", {{"ghs_sn", sn}, {"ghs_name", name}, {"ghs_lwje", 0}, {"ghs_forbid", 0}});
}

// With header false only the draft lines are stored and the result is 0, which is no header id, so
// such a result must not be passed on as a document to post.
qint64 PostingDb::saveSale(const DocHead& h, const QList<DocLine>& lines, bool header) {
  Transaction tx;  // one commit per saved document keeps the tests quick
  for (const DocLine& l : lines) {
    // Each line is rounded on its own, so a due that should match the document is the sum of the
    // rounded line amounts, not the rounded sum of the exact ones.
    const double je = money(l.qty * l.price);
    // Quantity, price and cost are per entered unit, and only ls_zsl is in base units: 2 units of
    // factor 12 at cost 3 give ls_sl 2, ls_zsl 24 and ls_zcb 6. A negative issued stands for the
    // whole quantity, so with quantity 5 the default -1 stores 5, while an explicit 0 stays 0 and
    // means nothing issued yet.
    posting::InsertRow("tzb_lsxssp", {{"gl_djh", h.no},
                                      {"g_sn", l.goods},
                                      {"ls_dj", l.price},
                                      {"ls_taxdj", l.price},
                                      {"ls_sl", l.qty},
                                      {"ls_zsl", l.qty * l.factor},
                                      {"g_zhxs", l.factor},
                                      {"ls_je", je},
                                      {"ls_zje", je},
                                      {"ls_tax", 0},
                                      {"ls_taxje", 0},
                                      {"ls_cbj", l.cost},
                                      {"ls_zcb", money(l.cost * l.qty)},
                                      {"ls_lsj", l.price},
                                      {"ls_cksl", l.issued < 0 ? l.qty : l.issued},
                                      {"ls_qxsl", 0},
                                      {"ls_dzl", 1},
                                      {"t_zp", l.gift},
                                      {"a_name", h.op},
                                      {"dw_name", QStringLiteral("个")}});
  }
  // This path never reaches committed(), so it has to commit the lines itself before it returns.
  if (!header) {
    tx.commit();
    return 0;
  }
  return committed(tx, posting::InsertRow("tzb_lsxsd", {{"gl_djh", h.no},
                                          {"kh_sn", h.partner},
                                          {"ck_sn", h.warehouse},
                                          {"ls_xsrq", h.date},
                                          {"ls_yfje", h.due},
                                          {"ls_sfje", h.paid},
                                          {"u_sn", h.clerk},
                                          {"ls_note", h.note},
                                          {"a_name", h.op},
                                          {"ls_status", 0},
                                          {"ls_jsfs", h.settle},
                                          {"ls_kmmc", h.account},
                                          {"ls_yffs", h.freightPayer},
                                          {"ls_yf", h.freight},
                                          {"ls_bzf", h.packing},
                                          {"ls_fpje", h.invoiced},
                                          {"ls_fpno", QString()},
                                          {"ls_ckrq", h.date}}));
}

// Line quantities and amounts are stored as given, with no sign turned, while the due is expected
// to be negative already: 2 returned at 5 give a line amount of 10 beside a due of -10.
qint64 PostingDb::saveSalesReturn(const DocHead& h, const QList<DocLine>& lines) {
  Transaction tx;  // one commit per saved document keeps the tests quick
  for (const DocLine& l : lines) {
    const double je = money(l.qty * l.price);
    // The source number and id2 tie the line to the document it came from. A link of 0 is written
    // as null, so a free return line does not look as if it pointed at a line with id 0.
    posting::InsertRow("tzb_xsthsp", {{"gl_djh", h.no},
                                      {"g_sn", l.goods},
                                      {"th_dj", l.price},
                                      {"th_taxdj", l.price},
                                      {"th_sl", l.qty},
                                      {"th_zsl", l.qty * l.factor},
                                      {"g_zhxs", l.factor},
                                      {"th_je", je},
                                      {"th_zje", je},
                                      {"th_tax", 0},
                                      {"th_taxje", 0},
                                      {"th_cbj", l.cost},
                                      {"th_zcb", money(l.cost * l.qty)},
                                      {"th_lsj", l.price},
                                      {"th_dzl", 1},
                                      {"gl_djh2", l.source},
                                      {"id2", l.link ? QVariant(l.link) : QVariant()},
                                      {"a_name", h.op}});
  }
  // Freight, packing and the freight payer of the head are not stored for a return; setting them
  // in a test has no effect here.
  return committed(tx, posting::InsertRow("tzb_xsthd", {{"gl_djh", h.no},
                                          {"kh_sn", h.partner},
                                          {"ck_sn", h.warehouse},
                                          {"th_xsrq", h.date},
                                          {"th_yfje", h.due},
                                          {"th_sfje", h.paid},
                                          {"u_sn", h.clerk},
                                          {"th_note", h.note},
                                          {"a_name", h.op},
                                          {"th_status", 0},
                                          {"th_jsfs", h.settle},
                                          {"th_kmmc", h.account},
                                          {"th_fpje", h.invoiced}}));
}

// Receipts are keyed by j_sn in both header and lines, where the sale and return tables use
// gl_djh, so queries that join the two kinds of document must not mix the columns.
qint64 PostingDb::saveReceipt(const DocHead& h, const QList<DocLine>& lines) {
  Transaction tx;  // one commit per saved document keeps the tests quick
  for (const DocLine& l : lines) {
    const double je = money(l.qty * l.price);
    // No unit factor is stored with a receipt line; it survives only as the ratio of jh_zsl to
    // jh_sl, for example 24 to 2 for a factor of 12. The cost, gift, source and link of the
    // DocLine are ignored. jh_rksl follows the same rule as a sale's issued quantity: negative
    // means all of it.
    posting::InsertRow("tzb_jhsp", {{"j_sn", h.no},
                                    {"g_sn", l.goods},
                                    {"jh_dj", l.price},
                                    {"jh_taxdj", l.price},
                                    {"jh_sl", l.qty},
                                    {"jh_zsl", l.qty * l.factor},
                                    {"jh_je", je},
                                    {"jh_zje", je},
                                    {"jh_tax", 0},
                                    {"jh_taxje", 0},
                                    {"jh_rksl", l.issued < 0 ? l.qty : l.issued},
                                    {"jh_qxsl", 0},
                                    {"jh_dzl", 1},
                                    {"a_name", h.op}});
  }
  return committed(tx, posting::InsertRow("tzb_jhd", {{"j_sn", h.no},
                                        {"ghs_sn", h.partner},
                                        {"ck_sn", h.warehouse},
                                        {"j_jhrq", h.date},
                                        {"j_yfje", h.due},
                                        {"j_sfje", h.paid},
                                        {"u_sn", h.clerk},
                                        {"j_note", h.note},
                                        {"a_name", h.op},
                                        {"j_status", 0},
                                        {"j_jsfs", h.settle},
                                        {"j_kmmc", h.account},
                                        {"j_yffs", h.freightPayer},
                                        {"j_yf", h.freight},
                                        {"j_bzf", h.packing},
                                        {"j_fpje", h.invoiced}}));
}

// Works like the sales return, but the partner is a supplier, and neither the unit factor nor a
// cost is written with the line. The base quantity th_zsl is the one place where the factor shows.
qint64 PostingDb::savePurchaseReturn(const DocHead& h, const QList<DocLine>& lines) {
  Transaction tx;  // one commit per saved document keeps the tests quick
  for (const DocLine& l : lines) {
    const double je = money(l.qty * l.price);
    posting::InsertRow("tzb_thsp", {{"gl_djh", h.no},
                                    {"g_sn", l.goods},
                                    {"th_dj", l.price},
                                    {"th_taxdj", l.price},
                                    {"th_sl", l.qty},
                                    {"th_zsl", l.qty * l.factor},
                                    {"th_je", je},
                                    {"th_zje", je},
                                    {"th_tax", 0},
                                    {"th_taxje", 0},
                                    {"th_dzl", 1},
                                    {"gl_djh2", l.source},
                                    {"id2", l.link ? QVariant(l.link) : QVariant()},
                                    {"a_name", h.op}});
  }
  return committed(tx, posting::InsertRow("tzb_thd", {{"gl_djh", h.no},
                                        {"ghs_sn", h.partner},
                                        {"ck_sn", h.warehouse},
                                        {"th_thrq", h.date},
                                        {"th_yfje", h.due},
                                        {"th_sfje", h.paid},
                                        {"u_sn", h.clerk},
                                        {"th_note", h.note},
                                        {"a_name", h.op},
                                        {"th_status", 0},
                                        {"th_jsfs", h.settle},
                                        {"th_kmmc", h.account},
                                        {"th_fpje", h.invoiced}}));
}

// Stores a single row, so it opens no transaction of its own, and it returns no id: a test finds
// the document again by its number. The amount goes to k_sfje and the round-off separately to
// k_mlje, without one being taken off the other.
void PostingDb::saveMoneyDoc(const QString& no, const QString& kind, const QString& partner, const QString& date,
                             double amount, double roundOff, const QString& account) {
  // The comparison is exact and case-sensitive. Every kind other than SK is written as a supplier
  // payment, while k_djlx keeps the kind as it was passed.
  const bool sk = kind == QLatin1String("SK");
  posting::InsertRow("tzb_ysyfk_dj", {{"gl_djh", no},
                                      {"k_rq", date},
                                      {"k_fkfs", account},
                                      {"k_yfje", 0},
                                      {"k_sfje", amount},
                                      {"k_qcje", 0},
                                      {"k_yhje", 0},
                                      {"k_mlje", roundOff},
                                      {"k_flag", -1},
                                      {"k_type", sk ? QStringLiteral("kh") : QStringLiteral("ghs")},
                                      {"k_djlx", kind},
                                      {"k_djtxt", sk ? QStringLiteral("收款单") : QStringLiteral("付款单")},
                                      {"k_check", 0},
                                      {"u_sn", QStringLiteral("100001")},
                                      {"a_name", QStringLiteral("admin")},
                                      {"k_ghskh", partner}});
}

// The ledger row must come first, since the later steps work from its id or from the stock it
// stands for. The date has to be yyyy-MM-dd, because its first seven characters are used as the
// month: 2024-03-15 rebuilds from 2024-03.
void PostingDb::openingStock(const QString& goods, const QString& warehouse, const QString& date, double qty,
                             double price) {
  // The row carries only its own movement. The stock before and after it (gl_sqsl, gl_kc and their
  // values) is not set here.
  const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("qc")},
                                                         {"gl_djh", QString()},
                                                         {"gl_kdrq", date},
                                                         {"g_sn", goods},
                                                         {"ck_sn", warehouse},
                                                         {"gl_dj", price},
                                                         {"gl_sl", qty},
                                                         {"gl_je", money(qty * price)},
                                                         {"gl_zje", money(qty * price)}});
  posting::ChangeStock(goods, warehouse, qty, qty, 0, price);
  // The goods row holds one total over the warehouses, so this adds instead of overwriting:
  // openings of 10 and 5 in two warehouses leave 15. The coalesce is needed because null plus a
  // quantity would stay null.
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {qty, goods});
  RecalcMovingCost(QString::number(id), QStringLiteral("0"));
  SyncOpeningLayer(id);
  // The month rows already made from the opening month on carry the stock it brings, as the
  // month-end rebuild makes them.
  RebuildMonthStockFigures(warehouse, date.left(7));
}

// Call it after the bare headers are saved. It covers sales, receipts and sales returns, and the
// not exists test leaves documents that already have lines alone, so a second call adds nothing.
void GiveStandInHeadersTheirLines() {
  // A quantity of 1 at a price equal to the due makes the line amount equal the header's due
  // without any rounding.
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_zsl, ls_dj, ls_je, ls_zje) select gl_djh, "
                         "'00000000', 1, 1, ls_yfje, ls_yfje, ls_yfje from tzb_lsxsd h where not exists (select 1 from "
                         "tzb_lsxssp l where l.gl_djh=h.gl_djh)"));
  ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn, g_sn, jh_sl, jh_zsl, jh_dj, jh_je, jh_zje) select j_sn, '00000000', "
                         "1, 1, j_yfje, j_yfje, j_yfje from tzb_jhd h where not exists (select 1 from tzb_jhsp l where "
                         "l.j_sn=h.j_sn)"));
  // A sales return's due is negative while its line amounts are positive, so the sign is turned: a
  // due of -30 gives a line of 1 at 30.
  ExecSql(QStringLiteral("insert into tzb_xsthsp (gl_djh, g_sn, th_sl, th_zsl, th_dj, th_je, th_zje) select gl_djh, "
                         "'00000000', 1, 1, -th_yfje, -th_yfje, -th_yfje from tzb_xsthd h where not exists (select 1 from "
                         "tzb_xsthsp l where l.gl_djh=h.gl_djh)"));
}

double Num(const QString& sql, const QVariantList& params) { return QueryNumber(sql, params); }
QString Text(const QString& sql, const QVariantList& params) { return QueryScalar(sql, params); }

// NaN and infinity are handled before the general case because their usual text, nan and inf, is
// no number in SQL and would be read as a name. 9e999 works since it lies beyond the range of a
// double.
QString SqlNumber(double v) {
  if (std::isnan(v)) return QStringLiteral("NULL");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
  // Seventeen significant digits bring back the same double when the text is read, so 0.1 is
  // written as 0.10000000000000001. A whole value such as 5 comes out without a decimal point, and
  // SQL takes it for an integer.
  return QString::number(v, 'g', 17);
}

// The fixed table order and the order by id make the text depend on the contents alone, so two
// snapshots can be compared as strings. It needs an id column in each listed table, and a table
// that AllTablesInOrder does not name is not compared.
QString DatabaseSnapshot() {
  QString out;
  for (const QString& t : AllTablesInOrder()) {
    TQuery q;
    // A table name cannot be bound as a parameter, so it is joined into the text; it comes from
    // the schema's own list.
    OpenQuery(q, QStringLiteral("select * from ") + t + QStringLiteral(" order by id"));
    out += t + QLatin1Char('\n');
    for (const QVariantList& r : q.rows()) {
      for (const QVariant& v : r) out += VariantText(v) + QLatin1Char('|');
      out += QLatin1Char('\n');
    }
  }
  return out;
}
