#pragma once
// Staff (tzb_user): entry, editing with its rename in the ledgers and the customers' salesman
// lists, delete checks and the list. Every save is one transaction.
#include <QString>
#include <QVariantList>

struct TStaffInput {
  QString name, duty, phone, address, note;
  int mode = 0;                    // 0 by sales amount, 1 by gross profit
  QString rateText = QStringLiteral("0");       // commission rate as typed ("5", "5.00%")
  QString thresholdText = QStringLiteral("0");  // gross profit threshold, mode 1 only
  bool purchase = true, sales = true, stock = true, disabled = false;
  QString warehouseSn, warehouseName;  // empty key: no item chosen (an edit keeps the stored binding)
};

inline const QString kStaffModeAmount = QStringLiteral("按销售额提成");
inline const QString kStaffModeProfit = QStringLiteral("按毛利提成");

// "" when the input may be saved (exceptSn: the staff member being edited), else the refusal.
QString CheckStaffInput(const TStaffInput& in, const QString& exceptSn = {});
QString AddStaff(const TStaffInput& in);
void ModifyStaff(const QString& sn, const TStaffInput& in);

QString StaffDeleteRefusal(const QString& sn);
void DeleteStaff(const QString& sn);
void SetStaffDisabled(const QString& sn, bool disabled);

// A salesman list of a customer with one name replaced: whole items only (compared without
// regard to letter case), and only items whose key in the parallel key list is the staff
// member's (or missing). Returns the new name list.
QString RenameInClerkList(const QString& names, const QString& keys, const QString& staffSn, const QString& oldName,
                          const QString& newName);

// The staff window's list: every staff member in entry order, narrowed to the operator's
// warehouses when parties are bound to warehouses.
void StaffListSql(QString* sql, QVariantList* params);
