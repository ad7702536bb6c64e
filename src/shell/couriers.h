#pragma once
// Courier companies (tzb_kdgs) with their waybill templates, and courier waybills (tzb_kdd):
// the list and summary, the waybill of a sale, saving and printing. No widgets.
//
// A waybill travels as a map from the columns of tzb_kdd (kd_dh, kg_sn, kd_rq, kd_zl, ...,
// gl_djh, and id; 0 for a new one) to their values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "base/rights.h"

class TQuery;
class TReport;

// The couriers' writes (companies, their templates, waybills) ask the right of the window they
// were reached through, of the account as it stands when they write: the courier window's
// (xsgl 10 "快递打印"), or the sales query's (xsgl 4) for a waybill made from a sale there.
const TMenuRight& CourierWindowRight();
const TMenuRight& SalesQueryRight();

// ---- companies ----
// "kd" + the company key: the name of the company's own template.
QString CourierTemplateName(const QString& kgSn);
// The company's template when it has one, else the shared waybill template "kd".
QString WaybillTemplateFor(const QString& kgSn);
// Gives the company its own template file, a copy of the shared one, when it has none yet
// (so the designer opens a waybill instead of an empty page). Returns its name. The copy asks
// the right first (WriteRefusal, nothing copied).
QString EnsureCourierTemplate(const QString& kgSn, const TMenuRight& openedUnder = CourierWindowRight());
// Adds (id 0) or renames a company; the message of the refusal, or empty when stored.
QString SaveCourier(qint64 id, const QString& name, const TMenuRight& openedUnder = CourierWindowRight());
// Refused (WriteRefusal) without the right.
void DeleteCourier(qint64 id, const TMenuRight& openedUnder = CourierWindowRight());

// ---- waybills ----
// The text columns of a waybill in the order of the dialog.
const QStringList& WaybillTextColumns();
// The six fields a waybill needs, with the message for each.
QString MissingWaybillField(const QVariantMap& w);

// A new waybill: the first company, today, the sender from the company data. For a sale
// (saleNo not empty) the waybill already made for it, or the receiver from the sale's
// customer and the fee from the sale's freight.
QVariantMap NewWaybill(const QString& saleNo, const QDate& today);
QVariantMap LoadWaybill(qint64 id);
// Checks and stores the waybill (a new one with gl_djh as given, a changed one keeps its
// gl_djh); sets its id. The message of the first missing field (the company included: it must
// name a stored company, as it stands when the waybill is written) or of the missing right, or
// empty when stored.
QString SaveWaybill(QVariantMap& w, const TMenuRight& openedUnder = CourierWindowRight());
// Refused (WriteRefusal) without the right.
void DeleteWaybill(qint64 id, const TMenuRight& openedUnder = CourierWindowRight());

// The list (summary off) or the summary per company and receiver's unit, dated from..to
// (both whole days), of one company or all ("-1" / empty), matching the key.
void SearchWaybills(TQuery& q, const QDate& from, const QDate& to, const QString& kgSn, const QString& key,
                    bool summary);

// Loads the waybill's template and hands it the waybill with its company name as the data
// set "frxDBDataset1", and the goods lines of its sale (if any) as "frxDBDataset2".
void PrepareWaybillPrint(TReport& report, qint64 id);
