#pragma once
// The repair register: goods customers brought back that went to the factory for repair, and
// their taking back. Only rows of tzb_fcwxd: no stock, ledger, partner or cash rows.
#include <QDate>
#include <QString>

#include "document/docquery.h"

// Records at the factory (status 0) or taken back (1) sent in the range, whose customer's
// serial, name or pinyin code holds the text; newest first.
TQueryStatement RepairRecordsStatement(int status, const QDate& from, const QDate& to, const QString& customerText);

struct TRepairInput {
  QString customer;  // kh_sn
  QString goods;     // g_sn (only when adding)
  double qty = 0;
  QString date;      // yyyy-MM-dd
  QString note;
};

// Each returns "" when written, else the refusal text (nothing written).
QString AddRepairRecord(const TRepairInput& in);
QString ChangeRepairRecord(qint64 id, const TRepairInput& in);
// Taking back all of the record marks it taken back; a part splits it into the rest at the
// factory and a taken-back record of the part.
QString TakeBackRepairRecord(qint64 id, double qty, const QString& date);
// Puts a taken-back record back at the factory (its take-back date stays).
void WithdrawRepairRecord(qint64 id);
void DeleteRepairRecord(qint64 id);
