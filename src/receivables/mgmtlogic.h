#pragma once
// Receivables and payables management: three views of the partner ledger (tzb_ysyfk) of one
// side for a period, the recalculation of the running balances, and the test of what a row
// of the ledger view may be settled for.
//
// 单据表: the period's ledger rows, each partner preceded by its opening balance (only
// without a handler filter). 汇总表: one row per partner with opening, due, paid and closing.
// 明细表: the goods lines of the period's sales (purchases) and returns and the period's
// registrations, between an opening and a closing row per partner.
#include <QDate>
#include <functional>
#include <QString>

class TQuery;

struct TMgmtFilter {
  QDate from, to;
  QString clerkSn = QStringLiteral("-1");  // "-1": every handler
  QString clerkName;                       // the handler's name (the stock ledger keeps names)
  bool partnerFiltered = false;            // the partner name box is not empty
  QString partnerSn;                       // the picked partner ("" matches nobody)
  QString text;                            // number or note
  bool hideZero = false;                   // leave out partners whose closing balance is 0
  bool allPartners = false;                // 汇总表: also partners without movements
};

// side "kh" or "ghs".
void OpenLedgerView(TQuery& q, const QString& side, const TMgmtFilter& f);
void OpenSummaryView(TQuery& q, const QString& side, const TMgmtFilter& f);
void OpenDetailView(TQuery& q, const QString& side, const TMgmtFilter& f);

// Recomputes the running balances from the start date: of the picked partner when the name
// box is not empty, else of every partner of the side (disabled ones too). A name typed but
// not picked is refused with a request to pick one (false, message in *error).
bool RecalcPartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                    QString* error);
// The same walk over the side's partners with another ledger's recomputation, called with
// the partner key, the side's ledger type and the start date "yyyy-MM-dd".
using TPartnerRecalc = std::function<void(const QString& partnerSn, const QString& type, const QString& date)>;
bool RecalcSidePartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                        const TPartnerRecalc& recalc, QString* error);

// Whether the ledger row (its number, due and paid amounts) may be settled: "" when the
// settlement dialog may open, else the message to show.
QString SettleRefusal(const QString& side, const QString& docNo, double rowDue, double rowPaid);
