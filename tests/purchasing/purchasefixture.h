#pragma once
// A database with two goods (G1 in stock at 5, G2 without stock), a supplier, a clerk and an
// operator whose role holds every right; helpers that enter a receipt the way its window does.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "document/docnumber.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchasereturn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The report templates as the build copies them beside the programs, else from the sources
// (a relative __FILE__ is taken from the build folder).
inline QDir PurchaseTemplateSource() {
  const QDir built(QCoreApplication::applicationDirPath() + QStringLiteral("/report"));
  if (built.exists(QStringLiteral("cgjh.qrt"))) return built;
  const QFileInfo file(QStringLiteral(__FILE__));
  const QDir base = file.isAbsolute() ? file.absoluteDir()
                                      : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + file.path());
  return QDir(base.absoluteFilePath(QStringLiteral("../../report")));
}

class PurchaseDb : public PostingDb {
public:
  PurchaseDb() {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("amy");
    s.CurRoleSn = QStringLiteral("100001");
    s.ApproveOnSave = QStringLiteral("0");
    s.GoodsReceiptEnabled = QStringLiteral("0");
    s.PurchasePriceDefault = QStringLiteral("0");
    s.ScanAccumulates = QStringLiteral("0");
    s.PayDifferenceMode = QStringLiteral("1");
    s.MoneyDecimals = 2;
    s.TotalsDecimalsOn = QStringLiteral("0");
    addSupplier(QStringLiteral("S1"), QStringLiteral("乙工厂"));
    ExecSql(QStringLiteral("update tzb_user set u_name='张三', u_cg=1, u_jy=0 where u_sn='100001'"));
    addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 0);
    ExecSql(QStringLiteral("update tzb_goods set g_sptm='6901', g_scjj=6, g_jj=7, g_jy=0 where g_sn='G1'"));
    ExecSql(QStringLiteral("update tzb_goods set g_sptm='6902', g_jy=0 where g_sn='G2'"));
    openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 20, 5);
  }

  static QString date() { return QStringLiteral("2025-01-10"); }
  static QString firstNumber() { return EntryDocNo(PurchaseDocSpec(), date()); }

  static QString scan(const QString& number, const QString& code, bool noDuplicates = false) {
    return ScanPurchaseBarcode(code, number, date(), noDuplicates).number;
  }

  static TPurchaseHeaderInput input(const QString& number) {
    TPurchaseHeaderInput in;
    in.number = number;
    in.supplierText = QStringLiteral("乙工厂");
    in.supplierSn = QStringLiteral("S1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = date();
    in.arrivalDate = QStringLiteral("2025-02-09");
    in.due = PurchaseDueOfNumber(number);
    in.paid = in.due;
    in.settleMode = 1;
    in.account = QStringLiteral("现金");
    return in;
  }

  // A return of the supplier out of the main warehouse, its amounts those of its lines.
  static TPurchaseReturnInput returnInput(const QString& number) {
    TPurchaseReturnInput in;
    in.number = number;
    in.supplierText = QStringLiteral("乙工厂");
    in.supplierSn = QStringLiteral("S1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = date();
    in.due = PurchaseReturnDueOfNumber(number);
    in.paid = in.due;
    in.account = QStringLiteral("现金");
    return in;
  }

  // Saves with the confirmation answered Yes.
  static TSaveResult save(const TPurchaseHeaderInput& in) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    return SavePurchaseReceipt(in);
  }
};
