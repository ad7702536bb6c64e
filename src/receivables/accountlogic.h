#pragma once
// The account ledgers of customers and suppliers: what the approved documents of a period
// were due, paid, discounted, settled later and still owe, their goods lines, the statement
// balance from the partner ledger, the goods bought (supplied) as a summary or a journal, and
// the monthly sales that the chart draws. One build serves both sides: side "kh" reads sales
// and sales returns, side "ghs" purchase receipts and purchase returns. Nothing is written.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class TQuery;

struct TAccountFilter {
  QDate from, to;
  bool partnerFiltered = false;  // the name field holds a partner (not empty, not "全部客户"/"当前客户")
  QString partnerSn;             // the picked partner
  QString key;                   // documents: part of the number; goods views: part of code, name or pinyin
  bool descending = false;       // "倒序"
};

// Whether a name field restricts the views to the picked partner: empty text, "全部客户" and
// "当前客户" stand for every partner.
bool NamesOnePartner(const QString& nameText);

// Documents of the period (单据表): djh, kh_sn/ghs_sn, partner name, rq, yfje, sfje, yhje, wfje
// (still owed), hkje (settled later), fktype, freight columns, checker, chkrq, u_name, a_name,
// dnote. Returns are listed with positive amounts; their type text tells them apart. The same
// amounts with their stored sign (a return's negative), for totals: yfje_s, sfje_s, wfje_s, hkje_s.
void OpenAccountDocs(TQuery& q, const QString& side, const TAccountFilter& f);

// Whether the ledger may settle one document ("销售收款" / "采购付款"): the side's switch
// (DocCollectionEnabled / DocPaymentEnabled) and the operator's right to register
// collections (wlzk 2) or payments (wlzk 5), asked of the database each time.
bool AccountSettleAllowed(const QString& side);

// The quick filters of the documents list, applied to the rows already loaded: "0" the
// number contains the key (an empty key keeps every row), "1" documents still owing (owed
// amount not 0, either sign), "2" documents with a discount.
enum class TDocQuickFilter { Number, Owed, Discounted };
bool PassesDocQuickFilter(TDocQuickFilter mode, const QString& key, const QString& number, double owed, double discount);

// Freight summary (费用汇总表): one row per partner and freight payer over the documents of the
// period that carry freight or a packing fee.
void OpenFreightSummary(TQuery& q, const QString& side, const TAccountFilter& f);

// The stock-ledger rows of one document in entry order; return lines of a customer document
// show positive quantities and totals (sl, zje).
void OpenAccountDocLines(TQuery& q, const QString& docNo);

// The balance a statement carries: the partner's last running balance up to the date, or, with
// an empty partner, the sum of every partner's last balance. 0 when the ledger has no row.
double StatementBalance(const QString& side, const QString& partnerSn, const QDate& upTo);

// The rows a statement (对账单) prints, so that its owed column adds up to the balance at the
// period's end: first the balance brought forward (fktype "上期结余", wfje the partner ledger's
// balance before the period); then the shown documents (`rows`, with the documents list's
// columns `fields`), each owing what the partner ledger holds for it in the period (its own
// entry less the collections made against it in the period, which go to hkje and are not
// listed again); then, by date among them, every other entry of the period's ledger
// (registrations, collections against documents of earlier periods, openings, entries of
// other documents), with its number, date, type text and note. Entries of the period's
// documents that a filter hides stay out. f gives the period, the partner and the order.
// Returns the balance brought forward.
double BuildStatementRows(const QString& side, const TAccountFilter& f, const QStringList& fields,
                        std::vector<QVariantList>& rows);

// Goods summary (汇总表) and journal (流水表) of the goods sold to (bought from) partners.
void OpenGoodsSummary(TQuery& q, const QString& side, const TAccountFilter& f);
void OpenGoodsJournal(TQuery& q, const QString& side, const TAccountFilter& f);
// Sales lines of one goods item in the summary's period and customer text.
void OpenGoodsSales(TQuery& q, const QString& goodsSn, const TAccountFilter& f, const QString& customerText);

// Sales of the goods whose own supplier (tzb_goods.ghs_sn) matches the text, whoever bought
// them, net of returns, with the key of f as the goods key. Summary per goods: g_sn, gname,
// dwname, ggname, colorname, xssl, xsje, xslr, lrl (profit per net amount in percent), je,
// taxje, ghsname, ghsjm, gsccs, gbz, gkc; the supplier matched on name, pinyin code or key.
// Journal: every sales line with lrl and the supplier's ghsjm, newest first; the supplier
// matched on name or pinyin code.
void OpenSupplierGoodsSales(TQuery& q, const TAccountFilter& f, const QString& supplierText);
void OpenSupplierGoodsSalesJournal(TQuery& q, const TAccountFilter& f, const QString& supplierText);

// Monthly sales of the customers matching the text (empty: all): kdrq "yyyy-MM", xssl, xsje,
// xslr, latest month first. Returns do not enter.
void OpenMonthlySales(TQuery& q, const TAccountFilter& f, const QString& customerText);

// Customer analysis. Sales per customer type (types whose name contains the text; empty:
// all) or per zone (zones whose name contains the text; customers without a zone under
// "无地区"): khtype, xssl, xsje, xslr, je, taxje, net of returns.
void OpenSalesByType(TQuery& q, const QDate& from, const QDate& to, const QString& typeText);
void OpenSalesByZone(TQuery& q, const QDate& from, const QDate& to, const QString& zoneText);
// The customers of one type or zone (exact name; "无地区" is the empty zone) with their sums.
void OpenTypeCustomers(TQuery& q, const QDate& from, const QDate& to, const QString& typeName);
void OpenZoneCustomers(TQuery& q, const QDate& from, const QDate& to, const QString& zoneName);

// Customers whose latest sale or return lies more than `days` days before `today` (one that
// never bought anything is not listed), with every customer column and their sums over all
// dates (xssl, xsje, xslr), ordered by kh_sn.
void OpenLapsedCustomers(TQuery& q, int days, const QDate& today);
// Every sale and return line of the customer, newest first.
void OpenCustomerHistory(TQuery& q, const QString& customerSn);
