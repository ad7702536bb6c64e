#pragma once
// Customers and suppliers: one set of routines, configured for each side. The two sides
// differ in table and column prefix, the type and settlement lists, the salesmen (customers
// only), the texts of the dialogs and the kind of the opening balance; everything else
// (entry, editing, renames, opening balance, delete, short code, disable, list) is shared.
//
// Every save is one transaction: a failure leaves nothing of the partner half written.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "base/lookups.h"

enum class PartnerSide { Customer, Supplier };

struct TPartnerConfig {
  PartnerSide side;
  QString table;        // tzb_khxx / tzb_ghsxx
  QString prefix;       // "kh_" / "ghs_"
  QString key;          // kh_sn / ghs_sn
  QString ledgerType;   // k_type "kh" / "ghs"
  QString openPrefix;   // "YS" / "YF"
  QString openText;     // k_djtxt and k_fkfs of the opening rows
  QString openNote;     // k_note of the opening rows
  QString partnerWord;  // "客户" / "供货商"
  QString addCaption, modiCaption;
  QString nameLabel;    // "客户名称：" / "供货商名称："
  QString amountLabel;  // "期初应收：" / "期初应付："
  QString amountHint;   // the red note under the amount
  QString defaultLabel; // "默认客户" / "默认供货商"
  QString msgEmptyName;
  QString msgNameUsedAdd, msgNameUsedModi;
  QString msgHasBusiness, msgBuiltIn, msgAskDelete;
  int contactMax;       // contact and zone edits
  int zoneMax;
  int noteKeep;         // the note is cut to this many characters before it is stored
  QString listCaption;  // "客户信息" / "供货商信息"
  QString keyLine;      // "请输入客户的相关信息进行查询："
  QString forbidNote;   // the blue note on the list
  QString reportName;   // khgl / ghsgl
  QString pickerAdd, pickerModi;  // PickerCaller while a list is open from the dialogs
  QString col(const char* suffix) const { return prefix + QLatin1String(suffix); }
};
const TPartnerConfig& PartnerConfig(PartnerSide side);
// The partner list's right (qtcz 3 customers, qtcz 2 suppliers) of the account as it stands
// now, inside the write: the main window's refusal of the list's command. The partner writes and
// the lists the partner dialogs open (zones, types, settlement modes) ask it.
void RefusePartnerRight(PartnerSide side);

// What a partner dialog hands to a save. Texts as typed (they are trimmed and sanitised here).
struct TPartnerInput {
  QString name, contact, phone, address, note, zone;
  QString amountText = QStringLiteral("0");  // the opening amount as typed
  bool isDefault = false, forbid = false;
  QString typeKey;     // customers: kt_sn of the chosen type
  QString typeName;    // suppliers: gt_name as shown
  QString settleName;  // suppliers: gj_name as shown
  // Warehouse binding: the chosen item's key and text; an empty key means no item chosen
  // (an edit then keeps the stored binding).
  QString warehouseSn, warehouseName;
  QStringList clerkNames;  // customers: the checked salesmen in tree order
  QString openNote;        // k_note of the opening rows; the side's own note when empty
};

// The salesman lists of a customer: names and keys, each followed by ",".
struct TClerkLists {
  QString names, keys;
};
// Builds the lists from checked staff names; a name without a staff row adds "," alone to the keys.
TClerkLists BuildClerkLists(const QStringList& checkedNames);
// Which tree entries are pre-checked for the stored name list: names matched in stored order,
// a stored name missing from the tree stops the matching of those after it.
QList<int> PrecheckedNames(const QStringList& treeNames, const QString& stored);

// An amount written out as an operator types it: plain digits to the cent, never an exponent,
// so that the length rule of the opening amount sees every digit (1e15 is sixteen digits, not
// the five characters of "1e+15").
QString PlainAmountText(double amount);
// The checks of a save that need no question: empty name, over-long texts, odd phone
// characters, an opening amount that is not a number. "" when the input may be saved; the
// amount read is returned through amount.
QString CheckPartnerInput(PartnerSide side, const TPartnerInput& in, double* amount);
// Another partner (exceptSn excluded) has exactly the trimmed name, as a save would store it
// (sanitised) or as typed.
bool PartnerNameTaken(PartnerSide side, const QString& name, const QString& exceptSn = {});
// A phone text holds only digits, blanks and the usual separators.
bool PhoneTextValid(const QString& phone);

// Saves a new partner with its opening balance (when not 0); returns its key. The input must
// have passed CheckPartnerInput; the duplicate question is the caller's.
QString AddPartner(PartnerSide side, const TPartnerInput& in);
// Saves the changes of an existing partner: renames carried into the stock ledger and cash
// journal by key, the opening balance corrected when amountEnabled and, tested again inside the
// transaction, nothing but the opening row has been posted. Returns "" or, when the amount was
// enabled but could no longer be written, the notice that says so (the rest is saved).
QString ModifyPartner(PartnerSide side, const QString& sn, const TPartnerInput& in, bool amountEnabled);
// The opening amount may be changed only while the partner's newest ledger row is its opening row.
bool OpeningAmountEditable(PartnerSide side, const QString& sn);

// Delete: "" when the partner may be deleted, else the refusal naming what holds it.
QString PartnerDeleteRefusal(PartnerSide side, const QString& sn);
// Deletes the partner and its opening balance (only call after an empty refusal).
void DeletePartner(PartnerSide side, const QString& sn);

void SetPartnerForbid(PartnerSide side, const QString& sn, bool forbid);
// Stores the short code typed in the short-code dialog (upper-cased, trimmed, sanitised).
void SetPartnerShortCode(PartnerSide side, const QString& sn, const QString& code);

// The list of the partner window: every partner (customers joined with their type as ktname),
// narrowed to the operator's warehouses when parties are bound to warehouses.
void PartnerListSql(PartnerSide side, QString* sql, QVariantList* params);
// Columns the key search looks at.
QStringList PartnerKeyColumns(PartnerSide side);
// Case-insensitive containment test of the key search and the search dialog.
bool TextContains(const QString& value, const QString& part);

// Customers that may be copied to suppliers (not disabled, warehouse restriction applied).
void CopyableCustomersSql(QString* sql, QVariantList* params);
// Copies the customer into a new supplier; "" and the new key in newSn, or the refusal.
QString CopyCustomerToSupplier(const QString& khSn, QString* newSn = nullptr);

// The warehouse list of a party dialog and the item chosen on entry.
struct TPartyWarehouses {
  TLookupItems items;
  int defaultIndex = 0;
};
TPartyWarehouses PartyWarehouseItems();
// The warehouse list is shown only when parties are bound to warehouses.
bool PartyWarehouseVisible();
