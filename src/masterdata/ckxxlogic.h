#pragma once
// Warehouses (tzb_ckxx): entry, editing with its rename in the ledgers, delete checks and the
// list's searches. Every save is one transaction.
#include <QString>
#include <QStringList>
#include <QVariantList>

struct TWarehouseInput {
  QString name, keeper, phone, address, note;
  bool isDefault = false, isPos = false;
  QStringList operatorNames;  // the ticked operators in tree order
};

// The operator lists of a warehouse: names and keys, each followed by ",".
struct TOperatorLists {
  QString names, keys;
};
TOperatorLists BuildOperatorLists(const QStringList& names);
// The operators of the tree, ordered by role key.
QStringList WarehouseOperatorNames();

// "" when the input may be saved, else the refusal.
QString CheckWarehouseInput(const TWarehouseInput& in);
// Saves a new warehouse with its month stock row; returns the key.
QString AddWarehouse(const TWarehouseInput& in);
// Saves the changes; a new name reaches the stock ledger and cash journal rows of this warehouse.
void ModifyWarehouse(const QString& sn, const TWarehouseInput& in);

QString WarehouseDeleteRefusal(const QString& sn);
void DeleteWarehouse(const QString& sn);

// The key search (every warehouse in entry order, narrowed by the key) and the search dialog
// (non-empty criteria joined by AND, newest first).
void WarehouseKeySql(const QString& key, QString* sql, QVariantList* params);
void WarehouseSearchSql(const QString& name, const QString& keeper, const QString& phone, const QString& address,
                        QString* sql, QVariantList* params);
