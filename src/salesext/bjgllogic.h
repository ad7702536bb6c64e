#pragma once
// Quotations: the prices quoted to customers (tzb_khbj) and by suppliers (tzb_ghsbj). One
// quote is one row; the newest customer quote of a goods item is its default selling price
// (GetCustomerPrice). Quotes are entered by staging goods with prices in the operator's work
// rows (tzb_tempspxf: g_sn, ts_dj) and saving them all at once, dated today.
// Widget-free: the windows in bjglforms.h gather input and call these.
#include <QString>
#include <QVariantList>

#include "document/docquery.h"

enum class QuoteSide { Customer, Supplier };

// The table's columns of one side, so that one statement builder serves both.
struct TQuoteTable {
  const char* table;      // tzb_khbj / tzb_ghsbj
  const char* price;      // kb_bj / gb_bj
  const char* date;       // kb_bjrq / gb_bjrq
  const char* note;       // kb_note / gb_note
  const char* partner;    // kh_sn / ghs_sn
  const char* partners;   // tzb_khxx / tzb_ghsxx
  const char* name;       // kh_name / ghs_name
  const char* shortCode;  // kh_jm / ghs_jm
};
const TQuoteTable& QuoteTable(QuoteSide side);

// Every supplier quote carries this staff member.
inline const QString kSupplierQuoteStaff = QStringLiteral("100001");

struct TQuoteFilter {
  QuoteSide side = QuoteSide::Customer;
  QString from, to;      // yyyy-MM-dd, both included (quote dates carry no time)
  QString partnerText;   // the partner field as typed or picked; "全部客户"/"全部供货商" = every partner
  QString goodsText;     // code, short code, name or specification contains it
  QString staffSn;       // only this staff member's quotes ("" or "-1": every one)
};
// The quotes of the filter joined with goods, partner and staff, oldest entry first. A quote
// whose staff row is gone stays listed.
TQueryStatement QuoteListStatement(const TQuoteFilter& f);

// The goods a quote can be entered for: every goods item in use (not the pseudo item), or
// those of one class; ordered by one of the listed columns (any other name: by g_sn).
TQueryStatement QuoteGoodsStatement(bool byClass, const QString& classSn, const QString& orderField = {},
                                    bool descending = false);

// ---- the staging rows of the entry dialog (the operator's tzb_tempspxf rows)
void StageQuoteLine(const QString& goodsSn, double price);
void SetStagedQuotePrice(qint64 id, double price);
void UnstageQuoteLine(qint64 id);
int StagedQuoteCount();
QString StagedQuoteLinesSql();  // bound: the operator's name

struct TQuoteSaveInput {
  QuoteSide side = QuoteSide::Customer;
  QString partnerText;  // the partner field
  QString partnerSn;    // the partner picked from the list ("" when only typed)
  QString staffSn;      // customer quotes: the chosen staff member
  QString note;
};
// Saves the staged lines as quotes dated today in staging order, then empties the staging
// rows, in one transaction. Returns the refusal ("" when saved); an empty staging list saves
// nothing and is no refusal.
QString SaveStagedQuotes(const TQuoteSaveInput& in);

// Price of one saved quote (the row's id); its date, note and staff member stay.
double QuotePrice(QuoteSide side, qint64 id);
void SetQuotePrice(QuoteSide side, qint64 id, double price);
void DeleteQuote(QuoteSide side, qint64 id);

// "(" + partner + ")报价表", the partner "全部客户" / "全部供货商" when the field is empty.
QString QuotePrintTitle(QuoteSide side, const QString& partnerText);
