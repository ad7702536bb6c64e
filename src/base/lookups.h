#pragma once
// Lookup lists for the combo boxes of the forms (customers, suppliers, warehouses,
// handlers, operators, units, settlement modes), the defaults of a new document, the shared
// customer and supplier lists, handler usage counters and zones.
//
// Two halves: the *Items routines gather the items from the database (no widgets; tests
// drive them directly), the Fill* routines (lookupcombo.cpp) clear a combo box and add
// those items. A keyed item carries its key as the item's data (Qt::UserRole, a QString),
// which TKeyedComboBox reads as well; the "all" item carries the key "-1".
//
// Table, column and order-by names are code constants of the callers (checked as plain
// identifiers). A where text is a code constant too ("where kh_forbid=0 and ck_sn=?"); its
// values come as bound params.
#include <QList>
#include <QString>
#include <QVariantList>

class QComboBox;
class TQuery;

// The key an item carries: a serial such as kh_sn or u_sn, "-1" for the "all" item.
struct TMyObject {
  QString comboS;
};

struct TLookupItem {
  QString text;
  TMyObject key;
  bool keyed = true;  // items of the value fillers carry no key
};
using TLookupItems = QList<TLookupItem>;

// ---- Data half ----
// "all" first when a caption is given; then every row of table ordered by orderBy.
TLookupItems LookupComboItems(const QString& table, const QString& displayColumn,
                              const QString& allCaption, const QString& orderBy,
                              const QString& keyColumn);
// Rows of table <where>; the "all" item last, only when both a where text and a caption are given.
TLookupItems LookupComboWhereItems(const QString& table, const QString& displayColumn,
                                   const QString& allCaption, const QString& where,
                                   const QString& orderBy, const QString& keyColumn,
                                   const QVariantList& params = {});
// As above with the "all" item first whenever a caption is given.
TLookupItems LookupComboWhereAllFirstItems(const QString& table, const QString& displayColumn,
                                           const QString& allCaption, const QString& where,
                                           const QString& orderBy, const QString& keyColumn,
                                           const QVariantList& params = {});
// "all" first only when the caption is exactly "所有仓库"; then the rows.
TLookupItems WarehouseComboItems(const QString& table, const QString& displayColumn,
                                 const QString& caption, const QString& where,
                                 const QString& orderBy, const QString& keyColumn,
                                 const QVariantList& params = {});
// The warehouses the operator works in, keyed by ck_sn in the order they were made: only his
// own when he is bound to warehouses, else all of them, after the "all" item when a caption is
// given.
TLookupItems OperatorWarehouseItems(const QString& allCaption = {});
// The values of one column (no keys): extra item, then an empty item when emptyFlag is "1".
TLookupItems ComboValuesItems(const QString& table, const QString& column, const QString& extraItem,
                              const QString& emptyFlag, const QString& orderBy);
// The same for the plain combo box: the empty item first, then the extra item.
TLookupItems ComboBoxValuesItems(const QString& table, const QString& column,
                                 const QString& extraItem, const QString& emptyFlag,
                                 const QString& orderBy);
// Active operators (a_name / a_sn); only the operator himself under the warehouse restriction.
TLookupItems OperatorComboItems(const QString& allCaption);
// Active staff (u_name / u_sn), limited to flagColumn (u_cg, u_xs, u_kc) when given.
TLookupItems ClerkComboItems(const QString& flagColumn, const QString& allCaption);
// Active sales handlers, those listed on the customer PickedCustomerSn first.
TLookupItems CustomerClerkComboItems(const QString& displayColumn, const QString& keyColumn,
                                     const QString& allCaption);
// "按实付款结算" (1), then "余款记入应付帐" (2) for "cg" or "余款记入应收帐" (2) for "xs".
TLookupItems SettleModeItems(const QString& kind);
// The unit choice of a goods item: its base unit, listed even when it is empty (a goods without
// a unit name is still sold in its base unit, at factor 1), then, with ExtraUnitsEnabled, the
// names of its extra units, each once.
TLookupItems UnitComboItems(const QString& goodsSn);

// Whether the operator is restricted to the parties of his warehouses.
bool PartiesRestrictedToWarehouse();

// ---- Combo-box half (lookupcombo.cpp) ----
// Each clears the box, then adds the items named above.
void FillLookupCombo(QComboBox* box, const QString& table, const QString& displayColumn,
                     const QString& allCaption, const QString& orderBy, const QString& keyColumn);
void FillLookupComboWhere(QComboBox* box, const QString& table, const QString& displayColumn,
                          const QString& allCaption, const QString& where, const QString& orderBy,
                          const QString& keyColumn, const QVariantList& params = {});
void FillLookupComboWhereAllFirst(QComboBox* box, const QString& table, const QString& displayColumn,
                                  const QString& allCaption, const QString& where,
                                  const QString& orderBy, const QString& keyColumn,
                                  const QVariantList& params = {});
void FillWarehouseCombo(QComboBox* box, const QString& table, const QString& displayColumn,
                        const QString& caption, const QString& where, const QString& orderBy,
                        const QString& keyColumn, const QVariantList& params = {});
void FillComboBoxLookup(QComboBox* box, const QString& table, const QString& displayColumn,
                        const QString& orderBy, const QString& keyColumn);
void FillComboValues(QComboBox* box, const QString& table, const QString& column,
                     const QString& extraItem, const QString& emptyFlag, const QString& orderBy);
void FillComboBoxValues(QComboBox* box, const QString& table, const QString& column,
                        const QString& extraItem, const QString& emptyFlag, const QString& orderBy);
void FillOperatorCombo(QComboBox* box, const QString& allCaption);
void FillOperatorWarehouses(QComboBox* box, const QString& allCaption = {});
void FillClerkCombo(QComboBox* box, const QString& flagColumn, const QString& allCaption);
// Selects the first item afterwards.
void FillCustomerClerkCombo(QComboBox* box, const QString& displayColumn, const QString& keyColumn,
                            const QString& allCaption);
void FillSettleModeCombo(QComboBox* box, const QString& kind);
// The goods item's base unit, then (ExtraUnitsEnabled) its extra units; no keys.
void FillUnitCombo(QComboBox* box, const QString& goodsSn);
// Adds the items to the box after clearing it.
void FillComboItems(QComboBox* box, const TLookupItems& items);

// The key of an item ("-1" = all, "" for an item without key). An index that names no item
// raises an AppError.
QString ComboItemKey(const QComboBox* box, int index);
QString ComboBoxItemKey(const QComboBox* box, int index);
// The key of the box's current item; empty when nothing is selected.
QString CurrentComboKey(const QComboBox* box);

// ---- Defaults of a new document ----
QString DefaultCustomerSn();
QString DefaultCustomerName();
QString DefaultSupplierSn();
QString DefaultSupplierName();
QString DefaultWarehouseSn();
QString DefaultWarehouseName();
QString DefaultClerkSn();
QString DefaultClerkName();

// ---- Shared customer and supplier lists ----
// The shared lists of the data module; they stay open for the form that opened them.
TQuery& Q_Khxx();
TQuery& Q_Ghsxx();
void OpenSupplierQuery();
void OpenCustomerQuery();
// descending "1" orders by id descending, anything else ascending; the warehouse restriction
// applies. Customers come with their type's name in ktname.
void OpenSupplierList(const QString& descending);
void OpenCustomerList(const QString& descending);

// ---- Usage counters and zones ----
void IncClerkPurchaseUse(const QString& clerkSn);
void IncClerkSalesUse(const QString& clerkSn);
// Adds the zone (z_sn from NextSerial, z_jm its pinyin initials) when the name is not empty
// and no zone has it yet.
void EnsureZone(const QString& zoneName);
