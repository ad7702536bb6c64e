#pragma once
// Today's reminders: the five lists of the reminders window (goods reminders due in a
// period, stock alarms, material shortfalls, purchase receipts not fully arrived, customers
// owing money), the page it opens on, its start switch, and the goods reminders themselves.
// No widgets.
#include <QDate>
#include <QList>
#include <QString>

#include "base/lookups.h"

class TQuery;

// The start switch: the box "程序启动时不再弹出本窗口" is ticked when t_sjtx is "1".
bool RemindersStartBoxTicked();
void StoreRemindersStartBox(bool ticked);

// The items of the three warehouse boxes: "所有仓库" (key "-1") and every warehouse, or,
// for an operator bound to warehouses (not of the administrator role), only his own.
TLookupItems ReminderWarehouseItems();

// Goods reminders due in the period [from, to] whose goods code, name, pinyin code or note
// contains the key, for a day `today` (its weekday and day of the month). Columns: id,
// g_sn, g_name, dw_name, gg_name, color_name, tx_sj, dx_name, tx_note, tx_fs, tx_dx.
void SearchDueReminders(TQuery& q, const QDate& from, const QDate& to, const QString& key, const QDate& today);
// Goods below their minimum stock, in all warehouses ("-1") or one. Columns: g_sn, g_name,
// dw_name, gg_name, color_name, kcsl, g_zdkc.
void SearchStockAlarms(TQuery& q, const QString& warehouseSn, const QString& key);
// Raw materials whose stock in a warehouse is below what the open sales planned into
// production need there. Columns: g_sn, g_name, dw_name, gg_name, color_name, ck_name,
// kc_sl, plsl, bcsl.
void SearchMaterialShortfalls(TQuery& q, const QString& warehouseSn, const QString& key);
// Purchase receipt lines whose goods have not all arrived. Columns: g_sn, g_name, dw_name,
// gg_name, color_name, jh_sl, jh_rksl, wdsl, ck_name, t_scrq, j_jhrq, j_sn.
void SearchOpenReceipts(TQuery& q, const QString& warehouseSn, const QString& key);
// Customers whose latest ledger row carries a balance, one row each (only `customerSn`
// when it is not empty). Columns: kh_sn, kh_name, gl_djh, k_rq, k_ljje, k_fkfs, u_name,
// k_djtxt, k_note.
void SearchDebtors(TQuery& q, const QString& customerSn);

enum class ReminderPage { Goods, Stock, Material, Purchase, Debt };
struct TReminderHits {
  int goods = 0, stock = 0, material = 0, purchase = 0;
  bool production = false;  // the material and purchase pages are shown
};
// The page the window opens on: the last of stock, goods, purchase, material that has hits
// (the production pages only when shown); the goods page when nothing has.
ReminderPage OpeningPage(const TReminderHits& hits);

// One goods reminder as the dialogs edit it.
struct TReminder {
  qint64 id = 0;
  QString goodsSn;
  QString goodsName;
  int rule = 1;          // 1 once, 2 daily, 3 weekly, 4 monthly
  QDate date;            // rule 1
  QList<int> weekdays;   // rule 3: 1 Monday .. 7 Sunday
  int monthDay = 1;      // rule 4
  QString target = QStringLiteral("-1");  // "-1" all operators, else an operator's a_sn
  QString note;
};
QStringList ReminderRuleNames();  // "提醒一次" .. "每月提醒"
// tx_sj of a reminder: the date, "程序启动时", "每周1,3,5" (empty without a day), "每月05日".
QString ReminderTimeText(const TReminder& r);
TReminder LoadReminder(qint64 id);
// Checks and stores the reminder (new when id is 0); the message of the first missing
// field, or empty when stored.
QString SaveReminder(TReminder& r, const QDate& today);
void DeleteReminder(qint64 id);
