#pragma once
// The management windows of one party at a time: customers ("客户管理"), suppliers ("供货商管理")
// and salesmen ("业务员管理"). One set of routines configured per kind: the party's approved
// documents (a union of document kinds), the goods lines of one document, the amounts, the
// remark, the dated records (contact records of customers and suppliers, the salesman journal)
// and what viewing a listed document prints. No widgets.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "base/lookups.h"
#include "base/rights.h"

enum class MgmtKind { Customer, Supplier, Salesman };

// A table of dated records of a party: contact records or journal entries.
struct TDatedNoteTable {
  QString table;      // tzb_khlx / tzb_ghslx / tzb_ywyrz
  QString dateCol;    // lx_rq / rz_rq
  QString noteCol;    // lx_note / rz_note
  QString ownerCol;   // kh_sn / ghs_sn / u_sn
  bool hasHandler;    // the record names a handler (u_sn) of tzb_user
  QString emptyNote;  // "联系内容必须填写！" / "日志内容必须填写！"
  TMenuRight right;   // the right of the window that keeps the records (MgmtWindowRight)
};

struct TMgmtConfig {
  MgmtKind kind;
  QString formClass;       // TF_Khzhgl / TF_GhsZhgl / TF_Ywygl
  QString caption;
  QString keyCaption;
  QString listButton, listForm;     // "客户管理" → TF_Khgl
  QString extraButton, accountForm; // "客户账务" → TF_WlzwKh; the salesman's "业务员业绩" opens a menu
  QString infoBox;
  QStringList infoCaptions, infoFields;   // four labels and the picker fields they show
  QStringList amountCaptions;             // three (partners) or two (salesman)
  QString page1, page2, docGroup;
  QString kindField;                      // fktype / zflx
  QString partyKey;                       // kh_sn / ghs_sn / u_sn: the picker's key
  QStringList pickerFields, pickerCaptions, searchFields;
  QString noteTable, noteCol;             // the remark: kh_note / ghs_note / u_note
  QString recordsCaption;                 // "联系记录" / "日志"
  bool recordsCountPrefix;                // the records footer says "记录数："
  QString noteDialogCaption, noteDateCaption, noteTextCaption;
  QStringList viewPrefixes;               // numbers whose documents "查看单据" previews
  TDatedNoteTable records;
};
const TMgmtConfig& MgmtConfig(MgmtKind kind);
// The right the main window opens the kind's window under (rcgl 2 "客户综合管理", rcgl 1
// "供货商管理", rcgl 5 "业务员管理"): the remark's and the dated records' writes ask it of the
// account as it stands now, inside the write (WriteRefusal, nothing written).
const TMenuRight& MgmtWindowRight(MgmtKind kind);

// The picker's list: customers not disabled or suppliers (the data module's lists), or staff;
// narrowed to the operator's warehouses where the settings say so.
void MgmtPickerSql(MgmtKind kind, QString* sql, QVariantList* params);
// The session field that holds the shown party (PickedCustomerSn, PickSupplierSn, PickedGoodsSn).
QString& MgmtPickedKey(MgmtKind kind);

// The approved documents of the party: djh, yfje, sfje, the kind text, u_name, ck_name, dsort,
// in kind order. Documents whose partner, handler or warehouse row is gone are not listed.
void MgmtDocsSql(MgmtKind kind, const QString& partySn, QString* sql, QVariantList* params);
// The goods lines of one listed document (g_sn, g_name, dw_name, sl, dj, je, tax, taxdj, taxje,
// zje); false when the document's kind has no lines to show (the caller shows none).
bool MgmtLinesSql(MgmtKind kind, const QString& number, QString* sql, QVariantList* params);

// A partner's current balance: k_ljje of its newest partner-ledger row; false without one.
bool PartnerLedgerBalance(MgmtKind kind, const QString& partnerSn, double* balance);
// A salesman's purchase and sales totals: every document of his, any status or warehouse, net of
// returns (return headers hold negative amounts).
void SalesmanTotals(const QString& staffSn, double* purchase, double* sales);
// An amount label, in the money format every other amount shows ("￥1,234.50").
QString MgmtAmountText(double value);

// Which columns of the goods-line grid the operator sees.
struct TMgmtPriceColumns {
  bool prices;  // "单价", "总金额"
  bool tax;     // "金额", "税率", "含税单价", "税额"
};
TMgmtPriceColumns MgmtPriceColumns(MgmtKind kind);

// The remark of the party and its save (trimmed; over-long text raises the database's error;
// one transaction).
QString MgmtNote(MgmtKind kind, const QString& partySn);
void SaveMgmtNote(MgmtKind kind, const QString& partySn, const QString& text);

// Dated records: the list (id, date, note, u_sn, u_name; records whose handler is gone are left
// out), the handlers a record may name, and save and delete. A save refuses an empty note and,
// where records name a handler, a missing one (AppError); id 0 adds a record for the owner.
void DatedNotesSql(const TDatedNoteTable& t, const QString& ownerSn, QString* sql, QVariantList* params);
TLookupItems DatedNoteHandlers();
void SaveDatedNote(const TDatedNoteTable& t, qint64 id, const QString& ownerSn, const QString& date,
                   const QString& text, const QString& handlerSn);
void DeleteDatedNote(const TDatedNoteTable& t, qint64 id);

// What "查看单据" previews for a number: the template (after the print choice where the kind
// offers one), the print-variable kind and the line kind. Empty kind: nothing to preview.
struct TDocView {
  QString choiceKind;  // "spxs" / "cgjh": the print-format choice is offered first
  QString templateName;
  QString kind, lineKind;
};
TDocView MgmtDocView(MgmtKind kind, const QString& number);
