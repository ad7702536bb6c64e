#pragma once
// A database with master data and a few document writers for the posting tests: each writer
// stores a document the way its form saves it (pending header, draft lines under the
// operator) and returns the header id.
#include <QString>
#include <QList>
#include <QVariant>

#include "common/testdb.h"

struct DocLine {
  QString goods;
  double qty = 0;     // in the entered unit
  double price = 0;   // unit price incl. tax per entered unit (no tax in these fixtures)
  double factor = 1;  // base units per entered unit
  double cost = 0;    // cost price entered with the line (sales and returns)
  QString gift;       // t_zp of a sales line
  double issued = -1; // ls_cksl / jh_rksl; -1: the whole quantity
  QString source;     // gl_djh2 of a return line (source sale or receipt)
  qint64 link = 0;    // id2 given to a return line that comes from a source document
};

struct DocHead {
  QString no;
  QString date;             // yyyy-MM-dd
  QString partner;          // customer or supplier
  QString warehouse = QStringLiteral("100001");
  QString clerk = QStringLiteral("100001");
  double due = 0;           // signed as the form stores it (returns negative)
  double paid = 0;
  int settle = 1;           // 0 settle by the amount paid, 1 rest to the balance
  QString account = QStringLiteral("现金");
  QString op = QStringLiteral("admin");
  QString freightPayer;
  double freight = 0;
  double packing = 0;
  double invoiced = 0;
  QString note;
};

class PostingDb : public TestDb {
public:
  PostingDb();

  void addGoods(const QString& sn, const QString& name, double average = 0);
  void addWarehouse(const QString& sn, const QString& name);
  void addCustomer(const QString& sn, const QString& name);
  void addSupplier(const QString& sn, const QString& name);

  // Lines are written with a_name = head.op. Amounts: je = zje = qty × price.
  qint64 saveSale(const DocHead& h, const QList<DocLine>& lines, bool header = true);
  qint64 saveSalesReturn(const DocHead& h, const QList<DocLine>& lines);
  qint64 saveReceipt(const DocHead& h, const QList<DocLine>& lines);
  qint64 savePurchaseReturn(const DocHead& h, const QList<DocLine>& lines);
  void saveMoneyDoc(const QString& no, const QString& kind, const QString& partner, const QString& date,
                    double amount, double roundOff = 0, const QString& account = QStringLiteral("现金"));

  // Opening stock as a ledger row of code qc plus the stock row, as the opening-stock forms write it.
  void openingStock(const QString& goods, const QString& warehouse, const QString& date, double qty, double price);
};

double Num(const QString& sql, const QVariantList& params = {});
QString Text(const QString& sql, const QVariantList& params = {});
// A number as SQL text (infinity as 9e999, NaN as NULL, which is how SQLite would keep it): for
// tests that plant in a row what a damaged or foreign writer leaves, since the data module binds
// no figure that is not real.
QString SqlNumber(double v);
// Every row of every table, as text: equal snapshots mean an untouched database.
QString DatabaseSnapshot();

// Documents a test makes as bare headers (a due to settle, nothing to post) get one line of the
// pseudo goods that carries the due, so that their header is what their lines add up to.
void GiveStandInHeadersTheirLines();
