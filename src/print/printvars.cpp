/*
 * Collects the named values that a printed document shows outside its lines and hands them to the
 * report. DocPrintVars picks a routine by document kind; that routine reads the stored header,
 * partner and totals as text rows and fills a TPrintVars, which ApplyPrintVars then copies into
 * the report. Nothing touches the report until that last step, so a set can be built and inspected
 * without one. The partner balances before and after a document come from its own ledger rows
 * where it has them, and otherwise are worked out from the balance as of its date. Two further
 * routines fill the same variable names from an entry that is still on screen, using the same
 * rounding as the stored document.
 */
#include "print/printvars.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/balances.h"
#include "ledger/postingutil.h"
#include "platform/numfmt.h"
#include "platform/report.h"

#include <QHash>

#include <initializer_list>

// Names are unique without regard to case. A second set() replaces the value but keeps the
// position and the spelling of the first, so a routine may overwrite a variable without creating a
// duplicate.
void TPrintVars::set(const QString& name, const QString& value) {
  for (auto& v : values)
    if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
      v.second = value;
      return;
    }
  values.append({name, value});
}

bool TPrintVars::has(const QString& name) const {
  for (const auto& v : values)
    if (v.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Returns an empty text both for a missing name and for a variable set to empty; has() tells the
// two apart.
QString TPrintVars::value(const QString& name) const {
  for (const auto& v : values)
    if (v.first.compare(name, Qt::CaseInsensitive) == 0) return v.second;
  return {};
}

namespace {

// Figures this routine computes itself (balances before and after a document): 15
// significant digits, so that a sum's binary remainder is not printed; no fixed decimals.
QString General(double v) { return PlainNumberText(v); }

// An amount this routine adds up itself, as the document would store it: rounded to the
// money decimals, so that its capital figures are not cut by the sum's binary remainder.
double StoredAmount(double v) { return posting::RoundMoney(v); }

// One row read by column name (lower case); every value as the database's text. A row
// that is not there reads as empty texts.
class Row {
public:
  Row() = default;
  // Reads the first result row only, so the statement's order decides which record is used when a
  // number occurs more than once. The query is closed over here: later lookups work on the copied
  // texts.
  Row(const QString& sql, const QVariantList& params) {
    TQuery q;
    OpenQuery(q, sql, params);
    if (q.eof()) return;
    found_ = true;
    for (int c = 0; c < q.fieldCount(); ++c) {
      const QString key = q.fieldName(c).toLower();
      // The first column of a name wins. In "select h.*, k.ck_name" a ck_name column in the header
      // table itself would therefore hide the joined one, so computed aliases must differ from the
      // header's columns.
      if (!values_.contains(key)) values_.insert(key, VariantText(q.value(c)));
    }
  }
  bool found() const { return found_; }
  // Keys are stored in lower case and looked up exactly as given, so callers must write column
  // names in lower case. An unknown or misspelled column reads as empty, just like a missing row.
  QString operator[](const char* col) const { return values_.value(QString::fromLatin1(col)); }

private:
  bool found_ = false;
  QHash<QString, QString> values_;
};

// The header of a kind with the usual warehouse and handler names (and the department
// where asked). LEFT JOIN: a handler or warehouse row that has gone missing leaves only
// its own name empty, not the whole printed header.
Row Header(const QString& table, const QString& numberCol, const QString& number, bool dept = false,
           const QString& extraCols = {}, const QString& orderBy = QStringLiteral("h.id")) {
  // Table, column and order texts are pasted into the statement, so they must come from code; only
  // the document number is bound. With the default order, a repeated number prints the header with
  // the lowest id.
  QString sql = QStringLiteral("select h.*, k.ck_name, u.u_name, u.u_tele") +
                (dept ? QStringLiteral(", d.de_name") : QString()) + extraCols + QStringLiteral(" from ") + table +
                QStringLiteral(" h left join tzb_ckxx k on k.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn");
  // The department join needs a de_sn column in the header table, which is why callers ask for it
  // explicitly.
  if (dept) sql += QStringLiteral(" left join tzb_dept d on d.de_sn=h.de_sn");
  sql += QStringLiteral(" where h.") + numberCol + QStringLiteral("=? order by ") + orderBy + QStringLiteral(" limit 1");
  return Row(sql, {number});
}

// A missing customer gives a row of empty texts, so the customer variables are still set, but to
// empty.
Row Customer(const QString& key) {
  return Row(QStringLiteral("select kh_name, kh_lxr, kh_tele, kh_address, kh_note from tzb_khxx where kh_sn=?"
                            " order by id limit 1"),
             {key});
}

// Also returns the supplier's own key and gj_name, which SupplierBlock does not use but the
// purchase receipt and purchase order read from this row.
Row Supplier(const QString& key) {
  return Row(QStringLiteral("select ghs_sn, ghs_name, ghs_lxr, ghs_tele, ghs_address, gj_name from tzb_ghsxx"
                            " where ghs_sn=? order by id limit 1"),
             {key});
}

// How a header column reaches its variable: as stored, or as capital figures.
enum class As { Text, Upper, NegatedUpper };

// One variable filled from one column of a row. In a column name '%' stands for the
// kind's column prefix, for the kinds that share a layout under different prefixes.
struct Field {
  const char* var;
  const char* col;
  As as = As::Text;
};

// Capital figures of an amount stored with a negative sign (returns): the amount
// multiplied by -1, in general form, then converted.
QString NegatedUpper(const QString& stored) {
  // An empty text would convert to 0, so it is passed on unchanged and a missing amount is not
  // turned into a figure here.
  if (stored.isEmpty()) return MoneyToChineseUpper(stored);
  // A stored "-120.5" becomes 120.5 before conversion, so the words carry no minus sign.
  return AmountInCapitals(-stored.toDouble());
}

// Sets the fields' variables from `r` in the order listed.
void SetFields(TPrintVars& v, const Row& r, std::initializer_list<Field> fields, const QByteArray& prefix = {}) {
  for (const Field& f : fields) {
    QByteArray col(f.col);
    // Replaces every '%' in the name: with the prefix "cf", "%_%rq" becomes "cf_cfrq" and "%_note"
    // becomes "cf_note". Without a prefix the name is used as it stands.
    if (!prefix.isEmpty()) col.replace('%', prefix);
    const QString text = r[col.constData()];
    QString value = text;
    if (f.as == As::Upper) value = MoneyToChineseUpper(text);
    else if (f.as == As::NegatedUpper) value = NegatedUpper(text);
    v.set(QString::fromLatin1(f.var), value);
  }
}

// With withNote false, khNote is not set at all, rather than set to empty.
void CustomerBlock(TPrintVars& v, const Row& c, bool withNote = true) {
  SetFields(v, c, {{"khName", "kh_name"}, {"khLxr", "kh_lxr"}, {"khTele", "kh_tele"}, {"khAddress", "kh_address"}});
  if (withNote) SetFields(v, c, {{"khNote", "kh_note"}});
}

// Accepts any row that carries the four ghs_ columns: a Supplier() row or a document row that has
// the supplier joined in.
void SupplierBlock(TPrintVars& v, const Row& g) {
  SetFields(v, g,
            {{"ghsName", "ghs_name"}, {"ghsLxr", "ghs_lxr"}, {"ghsTele", "ghs_tele"}, {"ghsAddress", "ghs_address"}});
}

void Balances(TPrintVars& v, const QString& number, const Row& h, const QString& partnerKey, const QString& type,
              const char* dateCol, const char* dueCol, const char* paidCol, const char* modeCol, const char* statusCol) {
  // The column names are parameters because each kind has its own prefix. Empty texts convert to
  // 0, so a header that is not found counts as mode 0 and status 0, and both balances then come
  // out equal.
  const TDocBalances b = DocBalancesAsOf(partnerKey, type, number, h[dateCol], h[dueCol].toDouble(),
                                         h[paidCol].toDouble(), h[modeCol].toInt(), h[statusCol].toInt());
  v.set(QStringLiteral("khqk"), b.before);
  v.set(QStringLiteral("ljqkje"), b.including);
}

// ---------------------------------------------------------------- kinds

void PurchaseReceipt(TPrintVars& v, const QString& number) {
  // This header is looked up by j_sn, whereas the other kinds use gl_djh.
  const Row h = Header(QStringLiteral("tzb_jhd"), QStringLiteral("j_sn"), number);
  const Row g = Supplier(h["ghs_sn"]);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "j_jhrq"}, {"jhRq", "j_dhdid"}, {"uName", "u_name"},
             {"Kmmc", "j_kmmc"}, {"Note", "j_note"}, {"gldjh2", "j_sn2"}, {"yunfei", "j_yf"},
             {"baozfei", "j_bzf"}, {"fpno", "j_fpno"}, {"checker", "j_checker"}, {"chkrq", "j_chkrq"},
             {"xxyh", "j_yhje"}, {"xxyf", "j_yfje"}, {"xxsf", "j_sfje"}, {"aName", "a_name"}});
  Balances(v, number, h, h["ghs_sn"], QStringLiteral("ghs"), "j_jhrq", "j_yfje", "j_sfje", "j_jsfs", "j_status");
  SupplierBlock(v, g);
  SetFields(v, g, {{"ghsJsfs", "gj_name"}});
  // xxyf and xxsf hold the same two amounts as stored figures; yf and sf hold them as capital
  // words.
  SetFields(v, h, {{"yf", "j_yfje", As::Upper}, {"sf", "j_sfje", As::Upper}});
}

void PurchaseReturn(TPrintVars& v, const QString& number) {
  // Sets neither khqk nor ljqkje. The kind clears the report's variables first, so no balance from
  // an earlier document remains there.
  const Row h = Header(QStringLiteral("tzb_thd"), QStringLiteral("gl_djh"), number);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "th_thrq"}, {"uName", "u_name"}, {"Kmmc", "th_kmmc"},
             {"Note", "th_note"}, {"checker", "th_checker"}, {"chkrq", "th_chkrq"}});
  SupplierBlock(v, Supplier(h["ghs_sn"]));
  // Returns keep their amounts negative; the printed words state the amount returned,
  // as they do on a sales return.
  SetFields(v, h, {{"yf", "th_yfje", As::NegatedUpper}, {"sf", "th_sfje", As::NegatedUpper}});
}

void Sale(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh"), number);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "ls_xsrq"}, {"Note", "ls_note"}, {"gldjh2", "gl_djh2"},
             {"yunfei", "ls_yf"}, {"baozfei", "ls_bzf"}, {"fpje", "ls_fpje"}, {"fpno", "ls_fpno"},
             {"checker", "ls_checker"}, {"chkrq", "ls_chkrq"}, {"ddh", "ls_fdmc"}, {"uName", "u_name"},
             {"Kmmc", "ls_kmmc"}, {"xxyh", "ls_yhje"}, {"xxyf", "ls_yfje"}, {"xxsf", "ls_sfje"},
             {"aName", "a_name"}});
  Balances(v, number, h, h["kh_sn"], QStringLiteral("kh"), "ls_xsrq", "ls_yfje", "ls_sfje", "ls_jsfs", "ls_status");
  CustomerBlock(v, Customer(h["kh_sn"]));
  SetFields(v, h, {{"yf", "ls_yfje", As::Upper}});
  // Adds up the lines themselves, so yf2 can differ from yf, which comes from the header's
  // ls_yfje. A sale without lines gives 0 instead of null.
  const double lineTotal =
      QueryNumber(QStringLiteral("select coalesce(sum(ls_je),0) from tzb_lsxssp where gl_djh=?"), {number});
  v.set(QStringLiteral("yf2"), AmountInCapitals(StoredAmount(lineTotal)));
  SetFields(v, h, {{"sf", "ls_sfje", As::Upper}});
}

void SalesReturn(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_xsthd"), QStringLiteral("gl_djh"), number);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "th_xsrq"}, {"Note", "th_note"}, {"uName", "u_name"},
             {"Kmmc", "th_kmmc"}, {"checker", "th_checker"}, {"chkrq", "th_chkrq"}});
  // The amounts go in with their stored negative sign, so a return lowers the balance: with mode
  // 1, status 0, a balance of 500, -80 due and 0 paid, the figure including the document is 420.
  Balances(v, number, h, h["kh_sn"], QStringLiteral("kh"), "th_xsrq", "th_yfje", "th_sfje", "th_jsfs", "th_status");
  CustomerBlock(v, Customer(h["kh_sn"]), false);
  SetFields(v, h, {{"yf", "th_yfje", As::NegatedUpper}, {"sf", "th_sfje", As::NegatedUpper}});
}

void Exchange(TPrintVars& v, const QString& number) {
  // Uses the same ls_ column prefix as a sale, but a different table. Its amounts are put into
  // words with their stored sign, not negated as on a return.
  const Row h = Header(QStringLiteral("tzb_xshhd"), QStringLiteral("gl_djh"), number);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "ls_xsrq"}, {"Note", "ls_note"}, {"gldjh2", "gl_djh2"},
             {"uName", "u_name"}, {"checker", "ls_checker"}, {"chkrq", "ls_chkrq"}, {"xxyf", "ls_yfje"},
             {"xxsf", "ls_sfje"}, {"aName", "a_name"}});
  Balances(v, number, h, h["kh_sn"], QStringLiteral("kh"), "ls_xsrq", "ls_yfje", "ls_sfje", "ls_jsfs", "ls_status");
  CustomerBlock(v, Customer(h["kh_sn"]));
  SetFields(v, h, {{"yf", "ls_yfje", As::Upper}, {"sf", "ls_sfje", As::Upper}});
}

void Transfer(TPrintVars& v, const QString& number) {
  // The warehouse table is joined twice, once for the sending and once for the receiving side, and
  // each name gets its own alias because Row keeps only one value per column name.
  const Row h(QStringLiteral("select h.*, o.ck_name as ck_outname, i.ck_name as ck_inname, u.u_name"
                             " from tzb_kcdbd h left join tzb_ckxx o on o.ck_sn=h.ck_out"
                             " left join tzb_ckxx i on i.ck_sn=h.ck_in left join tzb_user u on u.u_sn=h.u_sn"
                             " where h.gl_djh=? order by h.id limit 1"),
              {number});
  // Values the transfer at the g_sj price in the goods table at the time of printing, so a later
  // price change alters the printed total. A line whose goods row is gone has a null product,
  // which the sum skips.
  const double total = QueryNumber(QStringLiteral("select coalesce(sum(a.db_sl*b.g_sj),0) from tzb_dbsp a"
                                                 " left join tzb_goods b on b.g_sn=a.g_sn where a.gl_djh=?"),
                                  {number});
  v.set(QStringLiteral("yf"), AmountInCapitals(StoredAmount(total)));
  SetFields(v, h,
            {{"jhDate", "db_dbrq"}, {"uName", "u_name"}, {"ckOut", "ck_outname"}, {"ckIn", "ck_inname"},
             {"Note", "db_note"}});
  SetCompanyPrintVars(v);
}

void PurchaseOrder(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_cgd"), QStringLiteral("gl_djh"), number);
  const Row g = Supplier(h["ghs_sn"]);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "j_jhrq"}, {"uName", "u_name"}, {"uTele", "u_tele"},
             {"Kmmc", "j_kmmc"}, {"Note", "j_note"}, {"checker", "j_checker"}, {"chkrq", "j_chkrq"},
             {"xxyf", "j_yfje"}, {"xxsf", "j_sfje"}, {"aName", "a_name"}, {"gldjh2", "gl_djh2"}});
  // Taken from the supplier row, not from the order, so it is empty when that supplier no longer
  // exists, even though the order still holds the key.
  SetFields(v, g, {{"ghsBh", "ghs_sn"}});
  SupplierBlock(v, g);
  SetFields(v, h, {{"yf", "j_yfje", As::Upper}, {"sf", "j_sfje", As::Upper}});
}

void SalesOrder(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_xsd"), QStringLiteral("gl_djh"), number);
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"jhDate", "ls_xsrq"}, {"Note", "ls_note"}, {"checker", "ls_checker"},
             {"chkrq", "ls_chkrq"}, {"uName", "u_name"}, {"Kmmc", "ls_kmmc"}, {"xxyf", "ls_yfje"},
             {"xxsf", "ls_sfje"}, {"aName", "a_name"}, {"gldjh2", "gl_djh2"}});
  // An order moves no balance: both figures are the partner's balance as of the order's date.
  const QString b = BalanceAsOf(h["kh_sn"], QStringLiteral("kh"), h["ls_xsrq"]);
  v.set(QStringLiteral("khqk"), b);
  v.set(QStringLiteral("ljqkje"), b);
  CustomerBlock(v, Customer(h["kh_sn"]));
  SetFields(v, h, {{"yf", "ls_yfje", As::Upper}, {"sf", "ls_sfje", As::Upper}});
}

// Split ("cf") and bundle ("kb") share one header layout: the goods split or bundled.
void SplitOrBundle(TPrintVars& v, const QString& number, const QString& p) {
  // The prefix fills every %1: "cf" reads table tzb_cfd and multiplies cf_cbj by cf_sl into zje_.
  // Unlike Header(), this takes the row with the highest id when the number occurs more than once.
  const Row h(QStringLiteral("select h.*, h.%1_cbj*h.%1_sl as zje_, b.g_name, b.dw_name, b.gg_name, b.color_name,"
                             " k.ck_name, u.u_name from tzb_%1d h left join tzb_goods b on b.g_sn=h.g_sn"
                             " left join tzb_ckxx k on k.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn"
                             " where h.gl_djh=? order by h.id desc limit 1")
                  .arg(p),
              {number});
  SetCompanyPrintVars(v);
  SetFields(v, h,
            {{"jhDate", "%_%rq"}, {"aName", "a_name"}, {"ckName", "ck_name"}, {"uName", "u_name"},
             {"gName", "g_name"}, {"gSn", "g_sn"}, {"dwName", "dw_name"}, {"ggName", "gg_name"},
             {"colorName", "color_name"}, {"cfCbj", "%_cbj"}, {"cfSl", "%_sl"}, {"cfZje", "zje_"},
             {"cfNote", "%_note"}},
            p.toLatin1());
}

// Loss ("bs") and overflow ("by").
void LossOrOverflow(TPrintVars& v, const QString& number, const QString& p, const QString& title) {
  // The prefix chooses both table and columns: "bs" reads tzb_bsd, bs_bsrq and bs_note. The note
  // goes to dNote here, not to Note.
  const Row h = Header(QStringLiteral("tzb_%1d").arg(p), QStringLiteral("gl_djh"), number);
  v.set(QStringLiteral("title"), title);
  SetFields(v, h,
            {{"jhDate", "%_%rq"}, {"aName", "a_name"}, {"ckName", "ck_name"}, {"uName", "u_name"},
             {"dNote", "%_note"}},
            p.toLatin1());
  SetCompanyPrintVars(v);
}

void Stocktaking(TPrintVars& v, const QString& number) {
  const Row h(QStringLiteral("select h.*, k.ck_name from tzb_kcpd h left join tzb_ckxx k on k.ck_sn=h.ck_sn"
                             " where h.gl_djh=? order by h.id limit 1"),
              {number});
  SetFields(v, h, {{"ckName", "ck_name"}, {"jhDate", "pd_rq"}, {"Note", "pd_note"}});
  SetCompanyPrintVars(v);
}

void CustomerLoan(TPrintVars& v, const QString& number) {
  // The customer is joined in, so this one row also serves CustomerBlock. It selects no kh_note,
  // hence the call without the note.
  const Row h(QStringLiteral("select h.*, k.ck_name, u.u_name, c.kh_name, c.kh_lxr, c.kh_tele, c.kh_address"
                             " from tzb_khjh h left join tzb_ckxx k on k.ck_sn=h.ck_sn"
                             " left join tzb_user u on u.u_sn=h.u_sn left join tzb_khxx c on c.kh_sn=h.kh_sn"
                             " where h.gl_djh=? order by h.id limit 1"),
              {number});
  SetCompanyPrintVars(v);
  // Both directions share one table, and only the number's prefix tells them apart. The test is
  // case-sensitive, and a number that does not start with "HH" is titled as a loan.
  v.set(QStringLiteral("djName"),
        number.startsWith(QLatin1String("HH")) ? QStringLiteral("还货") : QStringLiteral("借货"));
  SetFields(v, h, {{"ckName", "ck_name"}, {"jhDate", "jh_rq"}, {"Note", "jh_note"}, {"uName", "u_name"}});
  CustomerBlock(v, h, false);
}

void Processing(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_scjgd"), QStringLiteral("gl_djh"), number, true);
  // A sum without grouping returns exactly one row even when there are no lines, and coalesce
  // turns its nulls into 0, so the totals print as zero rather than blank.
  const Row s(QStringLiteral("select coalesce(sum(jg_sl),0) as zsl, coalesce(sum(jg_zcb),0) as zcb,"
                             " coalesce(sum(jg_bfsl),0) as bfsl from tzb_scjgdlb where gl_djh=?"),
              {number});
  // The short company block leaves comLxr and comNote unset.
  SetCompanyPrintVars(v, false);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"uName", "u_name"}, {"jhDate", "jg_scrq"}, {"deName", "de_name"},
             {"Note", "jg_note"}});
  SetFields(v, s, {{"zsl", "zsl"}, {"zcb", "zcb"}, {"bfsl", "bfsl"}});
}

void ProductionReceipt(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_scrkd"), QStringLiteral("gl_djh"), number, true);
  SetCompanyPrintVars(v, false);
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"uName", "u_name"}, {"jhDate", "sc_rq"}, {"deName", "de_name"},
             {"checker", "sc_checker"}, {"chkrq", "sc_chkrq"}, {"Note", "sc_note"}});
}

void Requisition(TPrintVars& v, const QString& number) {
  const Row h = Header(QStringLiteral("tzb_bmlyd"), QStringLiteral("gl_djh"), number, true);
  SetCompanyPrintVars(v);
  // The checker is set under two names, checker and chker, from the same column; a change to one
  // must be made to the other as well.
  SetFields(v, h,
            {{"ckName", "ck_name"}, {"uName", "u_name"}, {"jhDate", "ly_rq"}, {"deName", "de_name"},
             {"checker", "ly_checker"}, {"chkrq", "ly_chkrq"}, {"Note", "ly_note"}, {"chker", "ly_checker"}});
}

void OutsourcedOrder(TPrintVars& v, const QString& number) {
  // One order number can cover several rows of this table. The row with the lowest id supplies the
  // supplier, department, handler, date and note for the whole slip, while the totals below add up
  // all of its rows.
  const Row h(QStringLiteral("select h.*, g.ghs_name, g.ghs_lxr, g.ghs_tele, g.ghs_address, d.de_name, u.u_name"
                             " from tzb_wfjgd h left join tzb_ghsxx g on g.ghs_sn=h.ghs_sn"
                             " left join tzb_dept d on d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn"
                             " where h.gl_djh=? order by h.id limit 1"),
              {number});
  const Row s(QStringLiteral("select coalesce(sum(wf_sl),0) as zsl, coalesce(sum(wf_yfje),0) as zfy"
                             " from tzb_wfjgd where gl_djh=?"),
              {number});
  // Set from the argument, so the number prints even when no row is found.
  v.set(QStringLiteral("gldjh"), number);
  SetFields(v, h, {{"uName", "u_name"}, {"jhDate", "wf_fdrq"}, {"de_name", "de_name"}, {"Note", "wf_note"}});
  SetFields(v, s, {{"zsl", "zsl"}, {"zfy", "zfy"}});
  SupplierBlock(v, h);
  SetCompanyPrintVars(v);
}

// The order row is matched by order number and goods, and min(id) keeps it to one row if the order
// lists the goods twice. The coalesce fallbacks replace null only, not an empty text. The
// department has no fallback and stays empty without an order row.
void OutsourcedReceipt(TPrintVars& v, const QString& number) {
  // The first receipt row, the order row it receives (its supplier, department and
  // handler) and the receipt's own warehouse. A receipt whose order row is gone falls
  // back to the supplier and handler stored on the receipt itself.
  const Row h(QStringLiteral(
                  "select r.*, k.ck_name, d.de_name, u.u_name, g.ghs_name, g.ghs_lxr, g.ghs_tele, g.ghs_address"
                  " from tzb_wfshd r"
                  " left join tzb_wfjgd o on o.id=(select min(id) from tzb_wfjgd where gl_djh=r.gl_djh2 and g_sn=r.g_sn)"
                  " left join tzb_ghsxx g on g.ghs_sn=coalesce(o.ghs_sn, r.ghs_sn)"
                  " left join tzb_dept d on d.de_sn=o.de_sn"
                  " left join tzb_user u on u.u_sn=coalesce(o.u_sn, r.u_sn)"
                  " left join tzb_ckxx k on k.ck_sn=r.ck_sn"
                  " where r.gl_djh=? order by r.id limit 1"),
              {number});
  v.set(QStringLiteral("gldjh"), number);
  SetFields(v, h,
            {{"uName", "u_name"}, {"de_name", "de_name"}, {"ckName", "ck_name"}, {"Note", "ws_note"},
             {"jhDate", "ws_shrq"}});
  SupplierBlock(v, h);
  SetCompanyPrintVars(v);
}

void OutsourcedAdjustment(TPrintVars& v, const QString& number) {
  // Only the supplier key comes from this header; the supplier's details need the second lookup
  // below.
  const Row h = Header(QStringLiteral("tzb_wftzd"), QStringLiteral("gl_djh"), number);
  v.set(QStringLiteral("gldjh"), number);
  SetFields(v, h, {{"uName", "u_name"}, {"jhDate", "wt_rq"}, {"ckName", "ck_name"}, {"Note", "wt_note"}});
  SupplierBlock(v, Supplier(h["ghs_sn"]));
  SetCompanyPrintVars(v);
}

}  // namespace

// A blank date means the current balance. Otherwise the balance for that date is rounded as a
// total and returned as plain number text, which DocBalances converts back to a number.
QString BalanceAsOf(const QString& partner, const QString& type, const QString& date) {
  if (date.trimmed().isEmpty()) return GetPartnerBalanceNow(partner, type);
  return General(posting::RoundTotals(GetPartnerBalance(partner, type, {}, date).toDouble()));
}

TDocBalances DocBalancesAsOf(const QString& partner, const QString& type, const QString& number, const QString& date,
                             double due, double paid, int mode, int status) {
  // Only a status 1 document is looked up in the ledger; without a number its rows could not be
  // found.
  if (status == 1 && !number.isEmpty()) {
    // The document's own rows in the partner ledger, in the ledger's order: the balance before
    // the first and after the last, whatever was entered later or dated after it.
    TQuery q;
    // k_ljje is read as the running balance after a row and mv as what that row added. The order
    // by date, then id, matters because the first and last rows are used. The partner and type
    // conditions keep other ledgers' rows for the same number out.
    OpenQuery(q,
              QStringLiteral("select k_ljje, coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0) as mv from tzb_ysyfk"
                             " where gl_djh=? and k_ghskh=? and k_type=? order by k_rq, id"),
              {number, partner, type});
    if (!q.eof()) {
      // Takes the first row's own movement back off: a running balance of 700 with 300 due and 100
      // paid has mv 200, so the balance before was 500.
      const double before = q.num(QStringLiteral("k_ljje")) - q.num(QStringLiteral("mv"));
      double after = 0;
      // Starts on the row already fetched, so a document with a single ledger row gets that row's
      // balance, 700 in the example above.
      for (; !q.eof(); q.next()) after = q.num(QStringLiteral("k_ljje"));
      return {General(posting::RoundTotals(before)), General(posting::RoundTotals(after))};
    }
  }
  // Reached for other statuses, and for a status 1 document without ledger rows, where the balance
  // has to be estimated from its date.
  return DocBalances(BalanceAsOf(partner, type, date), due, paid, mode, status);
}

// Status says whether latestBalance already contains the document. With 300 due and 100 paid in
// mode 1, a balance of 700 at status 1 gives 500 before, and 500 at status 0 gives 700 including.
// In other modes, and for other statuses, both figures stay equal to latestBalance.
TDocBalances DocBalances(const QString& latestBalance, double due, double paid, int mode, int status) {
  TDocBalances b{latestBalance, latestBalance};
  if (mode != 1) return b;
  const double latest = latestBalance.toDouble();
  if (status == 1) b.before = General(latest - due + paid);
  if (status == 0) b.including = General(latest + due - paid);
  return b;
}

TPrintVars DocPrintVars(const QString& number, const QString& kind) {
  TPrintVars v;
  static const QStringList kClearing = {QStringLiteral("cgjh"), QStringLiteral("cgth"), QStringLiteral("spxs"),
                                        QStringLiteral("xsth"), QStringLiteral("xshh"), QStringLiteral("cgd"),
                                        QStringLiteral("spdd"), QStringLiteral("khjh")};
  // Kinds not listed here add to the report's variables, so a variable their routine does not set
  // keeps whatever value the report already has. A new kind has to be considered for this list as
  // well as for the chain below.
  v.clearFirst = kClearing.contains(kind);
  // Kinds are compared case-sensitively, and the codes mix lower and upper case. An unknown kind
  // matches no branch and returns an empty set that clears nothing.
  if (kind == QLatin1String("cgjh")) PurchaseReceipt(v, number);
  else if (kind == QLatin1String("cgth")) PurchaseReturn(v, number);
  else if (kind == QLatin1String("spxs")) Sale(v, number);
  else if (kind == QLatin1String("xsth")) SalesReturn(v, number);
  else if (kind == QLatin1String("xshh")) Exchange(v, number);
  else if (kind == QLatin1String("kcdb")) Transfer(v, number);
  else if (kind == QLatin1String("cgd")) PurchaseOrder(v, number);
  else if (kind == QLatin1String("spdd")) SalesOrder(v, number);
  else if (kind == QLatin1String("spcf")) SplitOrBundle(v, number, QStringLiteral("cf"));
  else if (kind == QLatin1String("spkb")) SplitOrBundle(v, number, QStringLiteral("kb"));
  else if (kind == QLatin1String("spbs")) LossOrOverflow(v, number, QStringLiteral("bs"), QStringLiteral("商品报损"));
  else if (kind == QLatin1String("spby")) LossOrOverflow(v, number, QStringLiteral("by"), QStringLiteral("商品报溢单"));
  else if (kind == QLatin1String("kcpd")) Stocktaking(v, number);
  else if (kind == QLatin1String("khjh")) CustomerLoan(v, number);
  else if (kind == QLatin1String("JG")) Processing(v, number);
  else if (kind == QLatin1String("SC")) ProductionReceipt(v, number);
  else if (kind == QLatin1String("LY")) Requisition(v, number);
  else if (kind == QLatin1String("WF")) OutsourcedOrder(v, number);
  else if (kind == QLatin1String("WS")) OutsourcedReceipt(v, number);
  else if (kind == QLatin1String("WT")) OutsourcedAdjustment(v, number);
  return v;
}

void ApplyPrintVars(TReport& report, const TPrintVars& vars) {
  // Has to come before the loop, or it would wipe the values just set.
  if (vars.clearFirst) report.clearVariables();
  for (const auto& v : vars.values) report.setVariable(v.first, v.second);
}

void SetDocPrintVars(TReport& report, const QString& number, const QString& kind) {
  ApplyPrintVars(report, DocPrintVars(number, kind));
}

// full adds only the contact and the note; name, telephone and address are set either way.
void SetCompanyPrintVars(TPrintVars& v, bool full) {
  const TSessionState& s = Session();
  v.set(QStringLiteral("comName"), s.CompanyName);
  v.set(QStringLiteral("comTele"), s.CompanyTele);
  if (full) {
    v.set(QStringLiteral("comLxr"), s.CompanyContact);
    v.set(QStringLiteral("comNote"), s.CompanyNote);
  }
  v.set(QStringLiteral("comAddress"), s.CompanyAddress);
}

void SetEntryMoneyPrintVars(TPrintVars& v, const TEntryPrintMoney& m) {
  // The amounts as the save will store them (rounded to the money decimals), so that the slip
  // printed now and the one printed from the stored document agree.
  const auto plain = [](double x) { return StoredNumberText(StoredAmount(x)); };
  // The balance is passed through as the caller's text, without rounding or reformatting.
  v.set(QStringLiteral("khqk"), m.balanceBefore);
  v.set(QStringLiteral("aName"), Session().CurOperatorName);
  v.set(QStringLiteral("gldjh2"), m.originalNo.trimmed());
  v.set(QStringLiteral("uName"), m.clerk);
  v.set(QStringLiteral("Kmmc"), m.account);
  v.set(QStringLiteral("yunfei"), plain(m.freight));
  v.set(QStringLiteral("baozfei"), plain(m.packing));
  v.set(QStringLiteral("fpno"), m.invoiceNo.trimmed());
  // Set to empty rather than left out, so that applying the set overwrites a checker and date the
  // report may still hold.
  v.set(QStringLiteral("checker"), QString());
  v.set(QStringLiteral("chkrq"), QString());
  // In mode 0 the unpaid rest is the discount: 100 due and 95 paid gives 5. The other modes print
  // 0, because the rest is not let off.
  v.set(QStringLiteral("xxyh"), m.settleMode == 0 ? plain(m.due - m.paid) : QStringLiteral("0"));
  v.set(QStringLiteral("xxyf"), plain(m.due));
  v.set(QStringLiteral("xxsf"), plain(m.paid));
  v.set(QStringLiteral("yf"), AmountInCapitals(StoredAmount(m.due)));
  v.set(QStringLiteral("sf"), AmountInCapitals(StoredAmount(m.paid)));
  // The balance the stored document will leave: only "remainder to the account" (mode 1)
  // books due − paid to the partner; settled by the amount paid (mode 0) lets the rest off.
  v.set(QStringLiteral("ljqkje"),
        m.settleMode == 1 ? plain(m.balanceBefore.toDouble() + m.due - m.paid) : m.balanceBefore);
}

// Sets only the entry's own fields and the two amounts in words; company, partner and balance
// variables are left to the caller.
void SetReturnEntryPrintVars(TPrintVars& v, const TReturnEntryPrint& e) {
  v.set(QStringLiteral("ckName"), e.warehouse);
  // Keeps the first ten characters, so "2024-03-05 14:20:00" prints as "2024-03-05"; a shorter
  // text is kept whole.
  v.set(QStringLiteral("jhDate"), e.date.left(10));
  v.set(QStringLiteral("Note"), e.note);
  v.set(QStringLiteral("uName"), e.clerk);
  v.set(QStringLiteral("Kmmc"), e.account);
  v.set(QStringLiteral("checker"), QString());
  v.set(QStringLiteral("chkrq"), QString());
  // Unlike the stored returns, the amounts are not negated here, so they must arrive as positive
  // figures for the words to agree with a later print of the stored document.
  v.set(QStringLiteral("yf"), AmountInCapitals(StoredAmount(e.due)));
  v.set(QStringLiteral("sf"), AmountInCapitals(StoredAmount(e.paid)));
}
