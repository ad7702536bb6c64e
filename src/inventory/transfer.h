#pragma once
// The stock transfer (kind DB) on the document kit: goods moved from a source warehouse
// (ck_out) to a target warehouse (ck_in). Saving, approving, the pending documents and the
// query of approved ones; the lines are entered through transferlines.h. No widgets.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "document/docflow.h"
#include "document/docquery.h"
#include "document/docspec.h"

const TDocSpec& TransferDocSpec();

// Whether a save approves at once: on unless the parameter is "0" or "False".
bool TransferApproveOnSave();
// Whether the operator is limited to the warehouses that list him (bound operators outside
// the administrator role).

struct TTransferInput {
  QString number;
  QString date;  // yyyy-MM-dd
  QString fromSn, fromText;
  QString toSn, toText;
  QString clerkSn, clerkText;
  QString note;
};

// "保存(F5)": no lines, no handler, no source, no target, the same warehouse twice, the source's
// stock (refused, or asked when stock may go below zero), the question; then one transaction
// that takes a fresh number when the shown one is used by somebody else, writes the pending
// header and approves it at once (ApproveOnSave, after CanCheckDoc) or logs it as pending.
TSaveResult SaveTransfer(const TTransferInput& in);

// Approval of a pending transfer: the source's stock asked or refused first, then one
// transaction. An approved number is left alone.
ApproveOutcome ApproveTransferNumber(const QString& number);
QStringList ApproveAllTransfers(const QList<TListedDoc>& docs);

// "更改日期" of a pending transfer: a new day gives the document a fresh number; the header
// takes the new date and the note (trimmed, sanitised, cut to 200 characters), all in one
// transaction. Returns the number it carries afterwards.
QString RedatePendingTransfer(const QString& number, const QString& newDate, const QString& note);

// ---------------------------------------------------------------- lists

// The operator's draft lines of a number (values: number, operator), in line order, with the
// goods' name, specification and colour.
QString TransferDraftLinesSql();
// The lines of a saved transfer (value: number), in line order.
QString TransferLinesSql();
// The pending transfers containing the text (number, note, either warehouse's code, short
// code or name), limited to the operator's warehouses when he is bound; by number. Columns:
// header columns, dcck (source name), drck (target name), u_name.
TQueryStatement PendingTransfersStatement(const QString& key);

// The query tab: approved transfers of a date range with the advanced query's keys ("-1" or
// empty: any).
struct TTransferFilter {
  QDate from, to;
  QString out = QStringLiteral("-1"), in = QStringLiteral("-1"), clerk = QStringLiteral("-1");
};
// view 0: documents (newest number first); 1: per goods and unit, sums sl and zje; 2: every
// line (number descending, then line).
TQueryStatement TransferQueryStatement(int view, const TTransferFilter& f);
// The matching lines of one goods item and unit under the summary, newest header first.
TQueryStatement TransferGoodsRowsStatement(const TTransferFilter& f, const QString& goods, const QString& unit);
