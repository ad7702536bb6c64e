/*
 * Builds the SQL behind the customer and supplier account ledgers and opens it on the caller's
 * query. Each opener gathers text and bound values piecewise in one TSqlText, so every piece must
 * be added in the order its placeholders stand in the finished statement. Shared helpers add the
 * period, partner, search and warehouse rules, and a side text picks the tables and column
 * prefixes. The statement is the exception: it works on rows already fetched from the document
 * list, merges the partner ledger into them in memory and puts the balance brought forward on top.
 */
#include "receivables/accountlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"

#include "receivables/sqltext.h"
#include "base/sqlname.h"

#include <QHash>
#include <QSet>
#include <QVariantList>

#include <algorithm>

namespace {

using Sql = TSqlText;

// Anything other than "kh" is treated as the supplier side; there is no check for an unknown text.
bool isCustomer(const QString& side) { return side == QLatin1String("kh"); }

// Year-first text with padded month and day sorts like the date itself, which the "between"
// comparisons on text columns rely on. An invalid date gives an empty text.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// Date texts carry a time; the last moment of the end day counted is 23:59:59.
QVariantList period(const TAccountFilter& f) { return {day(f.from), DayEndText(day(f.to))}; }

// Search texts pass through here before they reach contains() or LikeCond, so a text of blanks
// alone counts as no filter.
QString clean(const QString& text) { return SanitizeText(text.trimmed()); }

// Rows whose warehouse (column col) the operator is listed on, when operators are bound to
// warehouses.
void warehouseRule(Sql& s, const QString& col) {
  // Adds nothing when the binding is off or the operator is an administrator. Otherwise the piece
  // starts with "and", so the statement must already have a where condition at this point. The
  // column name is spliced into the text while the operator's key is bound as a parameter.
  const TSessionState& st = Session();
  if (st.BindOperatorToWarehouse != QLatin1String("1") || IsAdministratorRole()) return;
  s(QStringLiteral(" and %1 in (select ck_sn from tzb_ckxx where %2)").arg(col, WarehouseOperatorCond()),
    {st.CurOperatorSn});
}

// Adds one condition that holds when at least one of the columns matches the text. An empty text
// adds nothing, so the rows stay unrestricted.
void contains(Sql& s, const QStringList& cols, const QString& text) {
  if (text.isEmpty()) return;
  QStringList parts;
  QVariantList p;
  // Each column brings its own placeholder, so the same pattern is bound once per column: three
  // columns give three conditions and three values.
  for (const QString& c : cols) {
    parts << LikeCond(c);
    p << LikeContains(text);
  }
  // The parentheses keep the "or" list together; without them a match on a later column would
  // bypass the period and partner rules joined by "and".
  s(QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")"), p);
}

// One half of the documents union: headers of a table with its column prefix.
struct DocSource {
  // Filled by position in OpenAccountDocs: seven texts, then three flags. The flags tell docRows
  // which columns the table has, so that a missing one is replaced by a constant instead of being
  // named in the SQL.
  QString table, number, partner, date, prefix, type, sort;
  bool isReturn, hasDiscount, hasFreight;
};

// Appends one complete select for one header table. Both halves of the union come from here, which
// keeps their columns equal in number and order as "union all" demands.
void docRows(Sql& s, const DocSource& d, const QString& partnerCol, const TAccountFilter& f) {
  const QString p = d.prefix;
  // Returns are stored with negative amounts; the list shows them positive. The amounts as
  // stored (yfje_s, sfje_s, wfje_s, hkje_s) are what totals add up: a return lowers them.
  const QString sign = d.isReturn ? QStringLiteral("-") : QString();
  // Tables without a discount column get the literal 0, which then also stands in the formula for
  // the amount still owed.
  const QString disc = d.hasDiscount ? QStringLiteral("coalesce(h.%1yhje,0)").arg(p) : QStringLiteral("0");
  // What is owed is yfje less sfje, discount and hkje. A return stored as yfje -100 and sfje -40
  // gives wfje_s = -100+40 = -60, and the leading minus makes the shown wfje 60. For a sale the
  // sign is empty and both figures agree.
  s(QStringLiteral("select h.%1 as djh, h.%2 as partner_sn, h.ck_sn, h.u_sn, h.a_name, h.%3 as rq, "
                   "%4coalesce(h.%5yfje,0) as yfje, %4coalesce(h.%5sfje,0) as sfje, %6 as yhje, "
                   "%4(coalesce(h.%5yfje,0)-coalesce(h.%5sfje,0)-%6-coalesce(h.%5hkje,0)) as wfje, "
                   "%4coalesce(h.%5hkje,0) as hkje, coalesce(h.%5yfje,0) as yfje_s, coalesce(h.%5sfje,0) as sfje_s, "
                   "coalesce(h.%5yfje,0)-coalesce(h.%5sfje,0)-%6-coalesce(h.%5hkje,0) as wfje_s, "
                   "coalesce(h.%5hkje,0) as hkje_s, '%7' as fktype, h.%5note as dnote, '%8' as dsort, "
                   "h.%5checker as checker, h.%5chkrq as chkrq, ")
        .arg(d.number, d.partner, d.date, sign, p, disc, d.type, d.sort));
  // Both branches must yield the same three column names, or the two halves of the union no longer
  // line up.
  if (d.hasFreight)
    s(QStringLiteral("coalesce(h.%1yf,0) as yf, coalesce(h.%1bzf,0) as bzf, coalesce(h.%1yffs,'') as yffs, ").arg(p));
  else
    s(QStringLiteral("0 as yf, 0 as bzf, '' as yffs, "));
  // The "ls_" prefix belongs to the customer sales header alone; the other three tables supply
  // empty texts for these two columns.
  if (d.prefix == QLatin1String("ls_"))
    s(QStringLiteral("coalesce(h.ls_fdmc,'') as fdmc, coalesce(h.ls_ckrq,'') as ckrq "));
  else
    s(QStringLiteral("'' as fdmc, '' as ckrq "));
  // Only headers with status 1 are taken. The period's two values are bound here, so the key,
  // partner and warehouse values have to follow in that order.
  s(QStringLiteral("from %1 h where h.%2status=1 and h.%3 between ? and ?").arg(d.table, p, d.date), period(f));
  const QString key = clean(f.key);
  // In the document list the search key is matched against the document number only, not against
  // goods or partner names.
  if (!key.isEmpty()) s(QStringLiteral(" and ") + LikeCond(QStringLiteral("h.") + d.number), {LikeContains(key)});
  if (f.partnerFiltered) s(QStringLiteral(" and h.%1=?").arg(partnerCol), {f.partnerSn});
  warehouseRule(s, QStringLiteral("h.ck_sn"));
}

// Column names of a partner table together with the two gl_flag values, outgoing and back, that
// mark this side's lines in tzb_goodslist.
struct PartnerSide {
  QString table, key, name, jm, outFlag, backFlag;
};

// The single place where a side is turned into table and column names. The results are spliced
// into SQL text, so they must stay fixed identifiers.
PartnerSide partnerSide(const QString& side) {
  if (isCustomer(side))
    return {QStringLiteral("tzb_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_jm"),
            QStringLiteral("xs"), QStringLiteral("xt")};
  return {QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"),
          QStringLiteral("cj"), QStringLiteral("ct")};
}

// Stock-ledger rows of the side's documents in the period, with partner and goods-key rules.
void ledgerRows(Sql& s, const QString& side, const TAccountFilter& f, const QString& alias) {
  // The piece begins with a bare condition, so the caller's text has to end in "where" or "and".
  // Alias is the name under which the caller selected tzb_goodslist.
  const PartnerSide k = partnerSide(side);
  s(QStringLiteral(" %1.gl_flag in (?, ?) and %1.gl_kdrq between ? and ?").arg(alias), QVariantList{k.outFlag, k.backFlag} + period(f));
  // ghs_sn in the stock ledger holds the partner of either side: on sales lines it is the
  // customer's key, which is why other queries here join it to kh_sn.
  if (f.partnerFiltered) s(QStringLiteral(" and %1.ghs_sn=?").arg(alias), {f.partnerSn});
  contains(s, {alias + QStringLiteral(".g_sn"), alias + QStringLiteral(".g_name"), alias + QStringLiteral(".g_jm")},
           clean(f.key));
  warehouseRule(s, alias + QStringLiteral(".ck_sn"));
}

}  // namespace

// Two conditions must hold together: the setting that enables collections (customers) or payments
// (suppliers), and the operator's right under "wlzk", number 2 for customers and 5 for suppliers.
bool AccountSettleAllowed(const QString& side) {
  const TSessionState& s = Session();
  const bool c = isCustomer(side);
  return IsTrueText(c ? s.DocCollectionEnabled : s.DocPaymentEnabled) && HasRight(QStringLiteral("wlzk"), c ? 2 : 5);
}

// The partner box can hold fixed captions meaning "all customers" or "current customer". Those and
// an empty text name nobody, so callers skip the partner search instead of looking for the caption
// as a name.
bool NamesOnePartner(const QString& nameText) {
  const QString t = nameText.trimmed();
  return !t.isEmpty() && t != QStringLiteral("全部客户") && t != QStringLiteral("当前客户");
}

bool PassesDocQuickFilter(TDocQuickFilter mode, const QString& key, const QString& number, double owed, double discount) {
  // Amounts are doubles, so a settled document may keep a tiny remainder: 0.1+0.2-0.3 is about
  // 5.6e-17, not 0. The tolerance treats that as nothing owed, while real negative amounts still
  // pass.
  const auto nonZero = [](double v) { return v > 0.000000001 || v < -0.000000001; };
  switch (mode) {
    case TDocQuickFilter::Owed: return nonZero(owed);
    case TDocQuickFilter::Discounted: return nonZero(discount);
    case TDocQuickFilter::Number: break;
  }
  // Reached for the Number mode only; the two amount modes return earlier and ignore the key. An
  // empty key is contained in every number, so it lets all documents through.
  return number.contains(key, Qt::CaseInsensitive);
}

void OpenAccountDocs(TQuery& q, const QString& side, const TAccountFilter& f) {
  const bool c = isCustomer(side);
  const PartnerSide k = partnerSide(side);
  // The type text and sort digit become constant columns of the rows. BuildStatementRows later
  // reads sort "2" to recognise a return, so the digits are more than an ordering aid.
  const DocSource out = c ? DocSource{QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("kh_sn"),
                                      QStringLiteral("ls_xsrq"), QStringLiteral("ls_"), QStringLiteral("商品销售付款"),
                                      QStringLiteral("1"), false, true, true}
                          : DocSource{QStringLiteral("tzb_jhd"), QStringLiteral("j_sn"), QStringLiteral("ghs_sn"),
                                      QStringLiteral("j_jhrq"), QStringLiteral("j_"), QStringLiteral("进货支付"),
                                      QStringLiteral("1"), false, true, true};
  const DocSource back = c ? DocSource{QStringLiteral("tzb_xsthd"), QStringLiteral("gl_djh"), QStringLiteral("kh_sn"),
                                       QStringLiteral("th_xsrq"), QStringLiteral("th_"), QStringLiteral("销售退货支出"),
                                       QStringLiteral("2"), true, false, false}
                           : DocSource{QStringLiteral("tzb_thd"), QStringLiteral("gl_djh"), QStringLiteral("ghs_sn"),
                                       QStringLiteral("th_thrq"), QStringLiteral("th_"), QStringLiteral("退货还款"),
                                       QStringLiteral("2"), true, false, false};
  Sql s;
  // The names are joined outside the union, once for both halves. They are left joins, so a
  // document whose partner, user or warehouse record is gone still appears, with empty names.
  s(QStringLiteral("select d.*, p.%1 as partner_name, p.%2 as partner_jm, u.u_name, w.ck_name from (")
        .arg(k.name, k.jm));
  docRows(s, out, k.key, f);
  s(QStringLiteral(" union all "));
  docRows(s, back, k.key, f);
  s(QStringLiteral(") d left join %1 p on p.%2=d.partner_sn left join tzb_user u on u.u_sn=d.u_sn "
                   "left join tzb_ckxx w on w.ck_sn=d.ck_sn order by ")
        .arg(k.table, k.key));
  // On equal dates the sort digit puts sales or purchases ahead of returns in both directions;
  // only date and document number are reversed.
  s(f.descending ? QStringLiteral("d.rq desc, d.dsort, d.djh desc") : QStringLiteral("d.rq, d.dsort, d.djh"));
  OpenQuery(q, s.text, s.params);
}

void OpenFreightSummary(TQuery& q, const QString& side, const TAccountFilter& f) {
  const bool c = isCustomer(side);
  const PartnerSide k = partnerSide(side);
  const QString h = c ? QStringLiteral("tzb_lsxsd") : QStringLiteral("tzb_jhd");
  const QString num = c ? QStringLiteral("gl_djh") : QStringLiteral("j_sn");
  const QString p = c ? QStringLiteral("ls_") : QStringLiteral("j_");
  const QString date = c ? QStringLiteral("ls_xsrq") : QStringLiteral("j_jhrq");
  // Quantities are summed per document before the join. Joining the lines directly would repeat
  // the header for each one: a freight of 20 on a document with three lines would add up to 60.
  const QString lines = c ? QStringLiteral("(select gl_djh as no, sum(ls_sl) as sl from tzb_lsxssp group by gl_djh)")
                          : QStringLiteral("(select j_sn as no, sum(jh_sl) as sl from tzb_jhsp group by j_sn)");
  Sql s;
  // Takes documents with yf or bzf above zero. The left join to the line totals keeps a document
  // without lines, whose quantity then counts as 0.
  s(QStringLiteral("select p.%1 as partner_name, h.%2 as partner_sn, coalesce(h.%3yffs,'') as yffs, "
                   "sum(coalesce(h.%3yfje,0)) as yfje, sum(coalesce(h.%3sfje,0)) as sfje, sum(coalesce(h.%3yhje,0)) as yhje, "
                   "sum(coalesce(h.%3yf,0)) as yf, sum(coalesce(h.%3bzf,0)) as bzf, sum(coalesce(l.sl,0)) as sl "
                   "from %4 h left join %5 l on l.no=h.%6 left join %7 p on p.%2=h.%2 "
                   "where h.%3status=1 and h.%8 between ? and ? and (coalesce(h.%3yf,0)>0 or coalesce(h.%3bzf,0)>0)")
        .arg(k.name, k.key, p, h, lines, num, k.table, date),
    period(f));
  if (f.partnerFiltered) s(QStringLiteral(" and h.%1=?").arg(k.key), {f.partnerSn});
  // The key searches the partner's number, short code and name here, unlike the document list,
  // where it searches the document number.
  contains(s, {QStringLiteral("p.") + k.key, QStringLiteral("p.") + k.jm, QStringLiteral("p.") + k.name}, clean(f.key));
  warehouseRule(s, QStringLiteral("h.ck_sn"));
  // Grouping includes yffs, so a partner whose documents carry two different values gets two rows.
  // The coalesce puts null and empty into one group.
  s(QStringLiteral(" group by h.%1, p.%2, coalesce(h.%3yffs,'') order by h.%1").arg(k.key, k.name, p));
  OpenQuery(q, s.text, s.params);
}

void OpenAccountDocLines(TQuery& q, const QString& docNo) {
  // The sign of 'xt' lines is turned, so a stored -2 comes out as 2 in sl and zje, matching the
  // positive amounts of the list. The l.* columns keep the values as stored.
  OpenQuery(q,
            QStringLiteral("select l.*, case when l.gl_flag='xt' then -l.gl_sl else l.gl_sl end as sl, "
                           "case when l.gl_flag='xt' then -l.gl_zje else l.gl_zje end as zje, g.gg_name as g_gg, "
                           "g.color_name as g_color from tzb_goodslist l left join tzb_goods g on g.g_sn=l.g_sn "
                           "where l.gl_djh=? order by l.id"),
            {docNo});
}

double StatementBalance(const QString& side, const QString& partnerSn, const QDate& upTo) {
  const QString type = isCustomer(side) ? QStringLiteral("kh") : QStringLiteral("ghs");
  // Ledger dates are "yyyy-MM-dd"; comparing with the end of the day keeps rows that carry a time.
  const QString moment = DayEndText(day(upTo));
  // k_ljje is a running balance, so the latest entry up to the moment is the answer and nothing is
  // summed. On equal times the higher id wins.
  if (!partnerSn.isEmpty())
    return QueryScalar(QStringLiteral("select k_ljje from tzb_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                      "order by k_rq desc, id desc limit 1"),
                       {type, partnerSn, moment})
        .toDouble();
  // Without a partner, the latest balance of each one is taken and these are added. Balances of
  // 100 then 70 for one partner and 30 for another give 70+30 = 100. With no entries the sum is
  // null, which converts to 0.
  return QueryScalar(QStringLiteral("select sum(k_ljje) from (select k_ljje, row_number() over (partition by k_ghskh "
                                    "order by k_rq desc, id desc) as rn from tzb_ysyfk where k_type=? and k_rq<=?) "
                                    "where rn=1"),
                     {type, moment})
      .toDouble();
}

// Expects rows to hold the document list for the same side and filter, each row ordered as in
// fields. It rewrites the collected and owed figures in place, adds ledger entries that belong to
// no document of the period, sorts by day and inserts the opening row. The returned balance is the
// one shown in that first row.
double BuildStatementRows(const QString& side, const TAccountFilter& f, const QStringList& fields,
                        std::vector<QVariantList>& rows) {
  const bool c = isCustomer(side);
  const PartnerSide k = partnerSide(side);
  const QString partner = f.partnerFiltered ? f.partnerSn : QString();
  // A field the caller did not ask for gives -1, and put() ignores such an index, so a shorter
  // field list is allowed.
  const auto col = [&fields](const char* name) { return int(fields.indexOf(QString::fromLatin1(name))); };
  const int cDjh = col("djh"), cRq = col("rq"), cType = col("fktype"), cNote = col("dnote"), cName = col("partner_name"),
            cSort = col("dsort");
  const int cYf = col("yfje"), cSf = col("sfje"), cWf = col("wfje"), cHk = col("hkje"), cYh = col("yhje");
  const int cYfS = col("yfje_s"), cSfS = col("sfje_s"), cWfS = col("wfje_s"), cHkS = col("hkje_s");
  const int width = int(fields.size());
  const auto put = [](QVariantList& r, int i, const QVariant& v) {
    if (i >= 0 && i < r.size()) r[i] = v;
  };

  // Holds positions in rows, so nothing may be inserted, removed or sorted until the amounts have
  // been written back below.
  QHash<QString, int> listed;  // document number -> its row
  for (int i = 0; i < int(rows.size()); ++i)
    if (cDjh >= 0) listed.insert(rows[i].value(cDjh).toString(), i);

  // The period's documents of the list, shown or not: a filter that hides one hides its
  // entries too.
  QSet<QString> periodDocs;
  {
    const QString out = c ? QStringLiteral("select gl_djh from tzb_lsxsd where ls_status=1 and ls_xsrq between ? and ?")
                          : QStringLiteral("select j_sn from tzb_jhd where j_status=1 and j_jhrq between ? and ?");
    const QString back = c ? QStringLiteral("select gl_djh from tzb_xsthd where th_status=1 and th_xsrq between ? and ?")
                           : QStringLiteral("select gl_djh from tzb_thd where th_status=1 and th_thrq between ? and ?");
    // Neither partner, key nor warehouse is applied here on purpose of recognising hidden
    // documents too. Each half has its own two date placeholders, hence the period twice.
    TCursor d(out + QStringLiteral(" union ") + back, period(f) + period(f));
    while (d.next()) periodDocs.insert(d.text(0));
  }

  // Each ledger entry's change of the balance is what the running balance adds up.
  Sql s;
  // The last three columns are read by index below: 6 is the amount due including k_qcje, 7 the
  // amount paid, 8 the difference, which is the entry's movement.
  s(QStringLiteral("select y.gl_djh, coalesce(y.gl_djh2,''), y.k_rq, y.k_djtxt, y.k_note, p.%1, "
                   "coalesce(y.k_qcje,0)+coalesce(y.k_yfje,0), coalesce(y.k_sfje,0), "
                   "coalesce(y.k_qcje,0)+coalesce(y.k_yfje,0)-coalesce(y.k_sfje,0) from tzb_ysyfk y "
                   "left join %2 p on p.%3=y.k_ghskh where y.k_type=? and y.k_rq between ? and ?")
        .arg(k.name, k.table, k.key),
    QVariantList{c ? QStringLiteral("kh") : QStringLiteral("ghs"), day(f.from), day(f.to) + QStringLiteral(" 23:59:59")});
  if (!partner.isEmpty()) s(QStringLiteral(" and y.k_ghskh=?"), {partner});
  s(QStringLiteral(" order by y.k_rq, y.id"));

  // Keyed by row position. Several entries for one document add up, since operator[] starts a new
  // key at 0.
  QHash<int, double> own, collected;  // per listed row: its own entries, the entries against it
  std::vector<QVariantList> others;
  TCursor y(s.text, s.params);
  while (y.next()) {
    const QString no = y.text(0), link = y.text(1);
    const double movement = y.num(8);
    // The order of the tests matters: an entry under a listed document's own number is its
    // original debt, one that merely links to it is a settlement, and only what matches neither
    // can become a row of its own.
    if (auto it = listed.constFind(no); it != listed.constEnd()) {
      own[*it] += movement;
      continue;
    }
    if (auto it = listed.constFind(link); !link.isEmpty() && it != listed.constEnd()) {
      collected[*it] += movement;
      continue;
    }
    // Drops entries of documents that belong to the period but were filtered out of the list. A
    // collection against a document from before the period is not caught here and gets its own
    // row.
    if (periodDocs.contains(no) || (!link.isEmpty() && periodDocs.contains(link))) continue;
    QVariantList r;
    for (int i = 0; i < width; ++i) r << QVariant();
    put(r, cDjh, no);
    put(r, cRq, y.text(2));
    put(r, cType, y.text(3));
    put(r, cNote, y.text(4));
    put(r, cName, y.text(5));
    put(r, cSort, QStringLiteral("3"));
    put(r, cYf, y.num(6));
    put(r, cYfS, y.num(6));
    put(r, cSf, y.num(7));
    put(r, cSfS, y.num(7));
    put(r, cWf, movement);
    put(r, cWfS, movement);
    others.push_back(r);
  }

  // A document owes what its own entry of the period less the collections against it left. A
  // document whose entry the ledger no longer holds (folded by a year-end settlement) keeps
  // the figures of the list.
  for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
    QVariantList& r = rows[it.key()];
    const bool back = cSort >= 0 && r.value(cSort).toString() == QLatin1String("2");
    const double sign = back ? -1 : 1;  // a return shows its amounts positive
    // Settlements lower the balance, so their movement is negative and is turned round. A sale of
    // 100 with 30 paid has its own movement 70; a later collection of 20 gives -20, so got is 20
    // and owed 50. For a return of -40 fully paid back, collected is 40, got -40 and owed 0, and
    // the shown hkje is 40.
    const double got = -collected.value(it.key());
    const double owed = it.value() - got;
    put(r, cHkS, got);
    put(r, cHk, sign * got);
    put(r, cWfS, owed);
    put(r, cWf, sign * owed);
  }

  // Appended only now, after the positions in own and collected have been used; the sort that
  // follows makes them meaningless.
  for (QVariantList& r : others) rows.push_back(std::move(r));
  // Some dates carry a time and some do not, so only the first ten characters are compared. The
  // stable sort then keeps documents ahead of the appended ledger entries within one day.
  const auto date10 = [cRq](const QVariantList& r) { return r.value(cRq).toString().left(10); };
  std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
    return f.descending ? date10(a) > date10(b) : date10(a) < date10(b);
  });

  QVariantList first;
  for (int i = 0; i < width; ++i) first << QVariant();
  // The balance up to the end of the day before the period: for a start of 2024-03-01 it counts
  // entries through 2024-02-29. It follows the partner filter but not the search key.
  const double broughtForward = StatementBalance(side, partner, f.from.addDays(-1));
  put(first, cRq, day(f.from));
  put(first, cType, QStringLiteral("上期结余"));
  put(first, cSort, QStringLiteral("0"));
  put(first, cWf, broughtForward);
  put(first, cWfS, broughtForward);
  // Inserted after the sort so that the opening row stands first in descending order as well.
  rows.insert(rows.begin(), first);
  return broughtForward;
}

void OpenGoodsSummary(TQuery& q, const QString& side, const TAccountFilter& f) {
  Sql s;
  // Lines are totalled per goods number first and the goods record is joined afterwards, so g_kc
  // appears once per goods and is not summed. The inner join leaves out goods without a record.
  s(QStringLiteral("select g.id as gid, g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.g_bz, "
                   "g.g_kc, t.rq, t.sl, t.zje, t.je, t.taxje from (select l.g_sn, max(l.gl_kdrq) as rq, "
                   "sum(l.gl_sl) as sl, sum(l.gl_zje) as zje, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje "
                   "from tzb_goodslist l where"));
  ledgerRows(s, side, f, QStringLiteral("l"));
  s(QStringLiteral(" group by l.g_sn) t join tzb_goods g on g.g_sn=t.g_sn"));
  if (isCustomer(side)) {
    s(QStringLiteral(" order by g.id"));
  } else {
    // Purchases of the pseudo goods and of disabled goods are not listed.
    s(QStringLiteral(" where g.g_sn<>'00000000' and coalesce(g.g_jy,0)=0 order by g.g_sn"));
  }
  OpenQuery(q, s.text, s.params);
}

void OpenGoodsJournal(TQuery& q, const QString& side, const TAccountFilter& f) {
  Sql s;
  // lrl is profit as a percentage of gl_je: 25 on 200 gives 12.5. The case avoids dividing by zero
  // or null and shows 0 instead.
  s(QStringLiteral("select l.*, l.gl_lr as lr, case when coalesce(l.gl_je,0)<>0 then qw_round(l.gl_lr*100.00/l.gl_je, 2) "
                   "else 0 end as lrl from tzb_goodslist l where"));
  ledgerRows(s, side, f, QStringLiteral("l"));
  s(f.descending ? QStringLiteral(" order by l.gl_kdrq desc, l.gl_djh desc, l.id")
                 : QStringLiteral(" order by l.gl_kdrq, l.gl_djh, l.id"));
  OpenQuery(q, s.text, s.params);
}

void OpenGoodsSales(TQuery& q, const QString& goodsSn, const TAccountFilter& f, const QString& customerText) {
  Sql s;
  s(QStringLiteral("select l.* from tzb_goodslist l left join tzb_khxx k on k.kh_sn=l.ghs_sn where l.g_sn=? and "),
    {goodsSn});
  TAccountFilter all = f;
  // The partner key is switched off in a copy of the filter because the customer is matched by
  // text below. Period, goods key and warehouse rule still apply.
  all.partnerFiltered = false;
  ledgerRows(s, QStringLiteral("kh"), all, QStringLiteral("l"));
  if (NamesOnePartner(customerText))
    contains(s, {QStringLiteral("l.gl_djh"), QStringLiteral("k.kh_name"), QStringLiteral("k.kh_jm")}, clean(customerText));
  s(QStringLiteral(" order by l.id"));
  OpenQuery(q, s.text, s.params);
}

namespace {

// Sales lines of the period joined with their goods (g) and the goods' supplier (s).
void supplierGoodsRows(Sql& s, const TAccountFilter& f, const QString& supplierText, bool matchKey) {
  // Continues a select list the caller has already added. The supplier is found through the goods
  // record, because ghs_sn on a sales line is the customer. The inner joins drop lines whose goods
  // or supplier record is missing.
  s(QStringLiteral(" from tzb_goodslist l join tzb_goods g on g.g_sn=l.g_sn join tzb_ghsxx s on s.ghs_sn=g.ghs_sn "
                   "where l.gl_flag in ('xs','xt') and l.gl_kdrq between ? and ?"),
    period(f));
  warehouseRule(s, QStringLiteral("l.ck_sn"));
  QStringList cols{QStringLiteral("s.ghs_name"), QStringLiteral("s.ghs_jm")};
  // The summary also searches the supplier's number; the journal matches name and short code only.
  if (matchKey) cols << QStringLiteral("s.ghs_sn");
  const QString text = clean(supplierText);
  // An empty text is refused by the window; here it matches no supplier rather than all.
  if (text.isEmpty()) s(QStringLiteral(" and 0=1"));
  contains(s, cols, text);
  contains(s, {QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_sn")}, clean(f.key));
}

// A template for arg(): %1 is the amount and appears twice, %2 is the profit. The arguments may be
// plain columns or sums, as the two callers below show.
const char* kProfitRate = "case when coalesce(%1,0)<>0 then qw_round(%2*100.00/%1, 2) else 0 end";

}  // namespace

void OpenSupplierGoodsSales(TQuery& q, const TAccountFilter& f, const QString& supplierText) {
  Sql s;
  // The rate is taken from the sums, not averaged over lines: profits of 10 on 100 and 90 on 300
  // give 100*100/400 = 25, where an average would give 20. max() picks one text per goods when
  // lines carry differing names.
  s(QStringLiteral("select l.g_sn, max(l.g_name) as gname, max(l.dw_name) as dwname, max(l.gg_name) as ggname, "
                   "max(l.color_name) as colorname, sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, sum(l.gl_lr) as xslr, "
                   "%1 as lrl, max(s.ghs_name) as ghsname, max(s.ghs_jm) as ghsjm, max(g.g_sccs) as gsccs, "
                   "max(g.g_bz) as gbz, max(g.g_kc) as gkc, sum(l.gl_je) as je, sum(l.gl_taxje) as taxje")
        .arg(QString::fromLatin1(kProfitRate).arg(QStringLiteral("sum(l.gl_je)"), QStringLiteral("sum(l.gl_lr)"))));
  supplierGoodsRows(s, f, supplierText, true);
  s(QStringLiteral(" group by l.g_sn order by l.g_sn"));
  OpenQuery(q, s.text, s.params);
}

void OpenSupplierGoodsSalesJournal(TQuery& q, const TAccountFilter& f, const QString& supplierText) {
  Sql s;
  s(QStringLiteral("select l.*, s.ghs_jm as ghsjm, %1 as lrl")
        .arg(QString::fromLatin1(kProfitRate).arg(QStringLiteral("l.gl_je"), QStringLiteral("l.gl_lr"))));
  supplierGoodsRows(s, f, supplierText, false);
  s(QStringLiteral(" order by l.gl_kdrq desc, l.id desc"));
  OpenQuery(q, s.text, s.params);
}

void OpenMonthlySales(TQuery& q, const TAccountFilter& f, const QString& customerText) {
  Sql s;
  // The first seven characters of the date form the month, "2024-03-15" becoming "2024-03". Only
  // 'xs' lines count, so returns do not lower a month, and a month without sales has no row.
  s(QStringLiteral("select substr(l.gl_kdrq,1,7) as kdrq, sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, "
                   "sum(l.gl_lr) as xslr from tzb_goodslist l left join tzb_khxx k on k.kh_sn=l.ghs_sn "
                   "where l.gl_flag='xs' and l.gl_kdrq between ? and ?"),
    period(f));
  if (NamesOnePartner(customerText))
    contains(s, {QStringLiteral("l.ghs_name"), QStringLiteral("k.kh_jm")}, clean(customerText));
  warehouseRule(s, QStringLiteral("l.ck_sn"));
  s(QStringLiteral(" group by substr(l.gl_kdrq,1,7) order by kdrq desc"));
  OpenQuery(q, s.text, s.params);
}

namespace {

// Shared by the type and zone statistics and their customer details, so a total and its breakdown
// use the same columns. It requires tzb_goodslist under the alias l.
const char* kSums = "sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, sum(l.gl_lr) as xslr, sum(l.gl_je) as je, "
                    "sum(l.gl_taxje) as taxje";

// Null and empty zones become one caption, so those customers form a single group instead of two.
QString zoneOf() { return QStringLiteral("case when coalesce(k.z_name,'')='' then '无地区' else k.z_name end"); }

// Like ledgerRows, this starts without "and", so the caller's text must end in "where" or "and".
// It is the common period and warehouse rule of the four statistics queries.
void salesRows(Sql& s, const QDate& from, const QDate& to) {
  TAccountFilter f;
  f.from = from;
  f.to = to;
  s(QStringLiteral(" l.gl_flag in ('xs','xt') and l.gl_kdrq between ? and ?"), period(f));
  warehouseRule(s, QStringLiteral("l.ck_sn"));
}

}  // namespace

void OpenSalesByType(TQuery& q, const QDate& from, const QDate& to, const QString& typeText) {
  Sql s;
  // Both joins are inner, so sales to a customer without a record or without a known type are
  // absent. Since grouping is by name, min(t.id) is needed to order the groups by their place in
  // the type table.
  s(QStringLiteral("select t.kt_name as khtype, %1 from tzb_goodslist l join tzb_khxx k on k.kh_sn=l.ghs_sn "
                   "join tzb_khtype t on t.kt_sn=k.kt_sn where").arg(QString::fromLatin1(kSums)));
  salesRows(s, from, to);
  contains(s, {QStringLiteral("t.kt_name")}, clean(typeText));
  s(QStringLiteral(" group by t.kt_name order by min(t.id)"));
  OpenQuery(q, s.text, s.params);
}

void OpenSalesByZone(TQuery& q, const QDate& from, const QDate& to, const QString& zoneText) {
  Sql s;
  s(QStringLiteral("select %1 as khtype, %2 from tzb_goodslist l join tzb_khxx k on k.kh_sn=l.ghs_sn where")
        .arg(zoneOf(), QString::fromLatin1(kSums)));
  salesRows(s, from, to);
  contains(s, {QStringLiteral("coalesce(k.z_name,'')")}, clean(zoneText));
  // The 1 refers to the first selected column, the zone caption, which saves repeating the case
  // expression in both clauses.
  s(QStringLiteral(" group by 1 order by 1"));
  OpenQuery(q, s.text, s.params);
}

void OpenTypeCustomers(TQuery& q, const QDate& from, const QDate& to, const QString& typeName) {
  Sql s;
  // The name is compared exactly, as the summary delivered it in khtype. Its placeholder precedes
  // the dates, so it is bound before salesRows adds them.
  s(QStringLiteral("select k.kh_name, %1 from tzb_goodslist l join tzb_khxx k on k.kh_sn=l.ghs_sn "
                   "join tzb_khtype t on t.kt_sn=k.kt_sn where t.kt_name=? and").arg(QString::fromLatin1(kSums)),
    {typeName});
  salesRows(s, from, to);
  s(QStringLiteral(" group by k.kh_name order by k.kh_name"));
  OpenQuery(q, s.text, s.params);
}

void OpenZoneCustomers(TQuery& q, const QDate& from, const QDate& to, const QString& zoneName) {
  Sql s;
  // "无地区" stands for the customers without a zone.
  s(QStringLiteral("select k.kh_name, %1 from tzb_goodslist l join tzb_khxx k on k.kh_sn=l.ghs_sn "
                   "where coalesce(k.z_name,'')=coalesce(?,'') and").arg(QString::fromLatin1(kSums)),
    {zoneName == QStringLiteral("无地区") ? QVariant() : QVariant(zoneName)});
  salesRows(s, from, to);
  s(QStringLiteral(" group by k.kh_name order by k.kh_name"));
  OpenQuery(q, s.text, s.params);
}

// A customer who has never bought has no latest date and is not listed. The sums cover all time,
// and are 0 when the customer's lines all lie in warehouses the operator may not see.
void OpenLapsedCustomers(TQuery& q, int days, const QDate& today) {
  Sql s;
  // The latest date counts over every warehouse; the sums keep the operator's warehouses.
  s(QStringLiteral("select k.*, coalesce(x.xssl,0) as xssl, coalesce(x.xsje,0) as xsje, coalesce(x.xslr,0) as xslr "
                   "from tzb_khxx k join (select ghs_sn, max(substr(gl_kdrq,1,10)) as last from tzb_goodslist "
                   "where gl_flag in ('xs','xt') group by ghs_sn) d on d.ghs_sn=k.kh_sn "
                   "left join (select l.ghs_sn, sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, sum(l.gl_lr) as xslr "
                   "from tzb_goodslist l where l.gl_flag in ('xs','xt')"));
  warehouseRule(s, QStringLiteral("l.ck_sn"));
  // The comparison is strict: with 30 days and today 2024-03-31, a last date of 2024-03-01 is
  // exactly 30 days back and is left out, while 2024-02-29 gives 31 and is listed. The warehouse
  // value is bound earlier, inside the subquery.
  s(QStringLiteral(" group by l.ghs_sn) x on x.ghs_sn=k.kh_sn where julianday(?)-julianday(d.last)>? order by k.kh_sn"),
    {day(today), days});
  OpenQuery(q, s.text, s.params);
}

void OpenCustomerHistory(TQuery& q, const QString& customerSn) {
  Sql s;
  // Lists a customer's sales and return lines without a date limit, newest id first. The warehouse
  // rule applies, so this can show fewer lines than the latest date in the lapsed list suggests.
  s(QStringLiteral("select l.gl_djh, l.gl_kdrq, l.g_sn, l.g_name, l.dw_name, l.gg_name, l.color_name, l.gl_dj, l.gl_sl, "
                   "l.gl_je, l.gl_tax, l.gl_taxdj, l.gl_taxje, l.gl_zje from tzb_goodslist l "
                   "where l.gl_flag in ('xs','xt') and l.ghs_sn=?"),
    {customerSn});
  warehouseRule(s, QStringLiteral("l.ck_sn"));
  s(QStringLiteral(" order by l.id desc"));
  OpenQuery(q, s.text, s.params);
}
