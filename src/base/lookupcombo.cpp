// The combo-box half of the lookup lists: the items come from lookups.cpp / prices.cpp.
#include <QComboBox>

#include "base/lookups.h"
#include "base/prices.h"
#include "platform/apperror.h"

// Every filler below ends here, and whatever the box held before is lost, selection included.
// Signals are not blocked, so a slot connected to the index change can run while the list is still
// being filled.
void FillComboItems(QComboBox* box, const TLookupItems& items) {
  box->clear();
  for (const TLookupItem& it : items) {
    // The key is stored as the item's user data, where ComboItemKey reads it back. An item without
    // a key gets none, and its key then reads as an empty text.
    if (it.keyed) box->addItem(it.text, it.key.comboS);
    else box->addItem(it.text);
  }
}

void FillLookupCombo(QComboBox* box, const QString& table, const QString& displayColumn,
                     const QString& allCaption, const QString& orderBy, const QString& keyColumn) {
  FillComboItems(box, LookupComboItems(table, displayColumn, allCaption, orderBy, keyColumn));
}

// The where text and params are handed on together to the item builder; nothing is checked or
// quoted here.
void FillLookupComboWhere(QComboBox* box, const QString& table, const QString& displayColumn,
                          const QString& allCaption, const QString& where, const QString& orderBy,
                          const QString& keyColumn, const QVariantList& params) {
  FillComboItems(box, LookupComboWhereItems(table, displayColumn, allCaption, where, orderBy, keyColumn, params));
}

void FillLookupComboWhereAllFirst(QComboBox* box, const QString& table, const QString& displayColumn,
                                  const QString& allCaption, const QString& where,
                                  const QString& orderBy, const QString& keyColumn,
                                  const QVariantList& params) {
  FillComboItems(box, LookupComboWhereAllFirstItems(table, displayColumn, allCaption, where, orderBy,
                                                    keyColumn, params));
}

void FillWarehouseCombo(QComboBox* box, const QString& table, const QString& displayColumn,
                        const QString& caption, const QString& where, const QString& orderBy,
                        const QString& keyColumn, const QVariantList& params) {
  FillComboItems(box, WarehouseComboItems(table, displayColumn, caption, where, orderBy, keyColumn, params));
}

// Fills as FillLookupCombo does when that is given an empty caption.
void FillComboBoxLookup(QComboBox* box, const QString& table, const QString& displayColumn,
                        const QString& orderBy, const QString& keyColumn) {
  FillComboItems(box, LookupComboItems(table, displayColumn, QString(), orderBy, keyColumn));
}

void FillComboValues(QComboBox* box, const QString& table, const QString& column,
                     const QString& extraItem, const QString& emptyFlag, const QString& orderBy) {
  FillComboItems(box, ComboValuesItems(table, column, extraItem, emptyFlag, orderBy));
}

// Takes its items from a different builder than FillComboValues, so the two are not
// interchangeable despite their equal parameters.
void FillComboBoxValues(QComboBox* box, const QString& table, const QString& column,
                        const QString& extraItem, const QString& emptyFlag, const QString& orderBy) {
  FillComboItems(box, ComboBoxValuesItems(table, column, extraItem, emptyFlag, orderBy));
}

void FillOperatorCombo(QComboBox* box, const QString& allCaption) {
  FillComboItems(box, OperatorComboItems(allCaption));
}

void FillOperatorWarehouses(QComboBox* box, const QString& allCaption) {
  FillComboItems(box, OperatorWarehouseItems(allCaption));
}

void FillClerkCombo(QComboBox* box, const QString& flagColumn, const QString& allCaption) {
  FillComboItems(box, ClerkComboItems(flagColumn, allCaption));
}

void FillCustomerClerkCombo(QComboBox* box, const QString& displayColumn, const QString& keyColumn,
                            const QString& allCaption) {
  FillComboItems(box, CustomerClerkComboItems(displayColumn, keyColumn, allCaption));
  // Selects the first item explicitly, which the other fillers leave to Qt; an empty list has
  // nothing to select.
  if (box->count() > 0) box->setCurrentIndex(0);
}

void FillSettleModeCombo(QComboBox* box, const QString& kind) {
  FillComboItems(box, SettleModeItems(kind));
}

void FillUnitCombo(QComboBox* box, const QString& goodsSn) {
  FillComboItems(box, UnitComboItems(goodsSn));
}

QString ComboItemKey(const QComboBox* box, int index) {
  // A null box and an index outside the list raise the same error, which names the index. That
  // includes -1, Qt's index for no selection, so callers after the current item should use
  // CurrentComboKey.
  if (!box || index < 0 || index >= box->count())
    throw AppError(QStringLiteral("列表项不存在（序号 %1）").arg(index));
  return box->itemData(index).toString();
}

// A second name for ComboItemKey, with the same errors.
QString ComboBoxItemKey(const QComboBox* box, int index) { return ComboItemKey(box, index); }

// No selection gives an empty text instead of the error. An item without a key gives the same, so
// an empty result alone does not tell the two apart. The box must not be null, since its index is
// read before ComboItemKey can test it.
QString CurrentComboKey(const QComboBox* box) {
  return box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString();
}
