#pragma once
// The small lists that classify partners: customer types (renamed only), and the family of
// zones, supplier types and settlement modes (added, changed, deleted while not in use).
#include <QString>
#include <QStringList>

#include "masterdata/partnerlogic.h"

// ---- Customer types (tzb_khtype) ----
// Renames the type; customers that store the old type name get the new one. "" on success,
// else the refusal. One transaction; refused (WriteRefusal) without the customers' right.
QString RenameCustomerType(const QString& ktSn, const QString& newName);

// ---- Zones, supplier types, settlement modes ----
enum class ClassList { Zone, SupplierType, SettleMode };

struct TClassListConfig {
  ClassList list;
  QString table, keyColumn, nameColumn, codeColumn /* zones only */, defaultColumn /* empty: none */;
  QString formClass, caption, tabCaption;
  QStringList gridCaptions;  // in the order of keyColumn, nameColumn, codeColumn, defaultColumn
  QString nameLabel;
  int nameMax;
  QString msgEmptyName, msgInUse, msgAskDelete;
};
const TClassListConfig& ClassListConfig(ClassList list);

// The writes ask the partner right (RefusePartnerRight) of the side whose partner dialog opened
// the list, inside the write (WriteRefusal): zones serve both sides, types and settlement modes
// the suppliers.
// Saves a new row (sn empty) or changes the row of the key. "" on success, else the refusal.
// A set default flag is cleared on every other row first. One transaction.
QString SaveClassRow(ClassList list, PartnerSide openedFrom, const QString& sn, const QString& name, bool isDefault);
// "" when the row may be deleted, else the refusal.
QString ClassDeleteRefusal(ClassList list, const QString& sn);
void DeleteClassRow(ClassList list, PartnerSide openedFrom, const QString& sn);

// Drops the characters that search and short-code edits refuse: ! " % & ' , = ? @ [ \ ] ^
QString DropKeyChars(const QString& text);
