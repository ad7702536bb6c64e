#pragma once
// A database for the customer loans: warehouse 100001 "主仓库" with two goods in stock, a
// second warehouse, a customer, a handler, two accounts, and an operator whose role holds
// every right. Lines are entered the way the picker enters them (staged, then taken).
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "platform/dialogs.h"
#include "salesext/loanlogic.h"

class LoanDb : public PostingDb {
public:
  LoanDb() {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("amy");
    s.CurRoleSn = QStringLiteral("100001");
    s.AllowZeroStockOut = QStringLiteral("0");
    s.ApproveOnSave = QStringLiteral("1");
    s.CanSeeSalePrice = true;
    s.CanSeeCostPrice = true;
    addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
    addWarehouse(QStringLiteral("100002"), QStringLiteral("二号仓"));
    ExecSql(QStringLiteral("update tzb_user set u_name='张三', u_xs=1, u_jy=0 where u_sn='100001'"));
    // The schema's own cash account 现金 serves; a bank account beside it under its own serial.
    ExecSql(QStringLiteral("insert into tzb_yhzh (yh_sn, yh_name) values ('100004', '银行')"));
    addGoods(QStringLiteral("G1"), QStringLiteral("投影仪"), 5);
    addGoods(QStringLiteral("G2"), QStringLiteral("音箱"), 2);
    ExecSql(QStringLiteral("update tzb_goods set g_jy=0"));
    openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 10, 5);
    openingStock(QStringLiteral("G2"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 3, 2);
  }

  static QString date() { return QStringLiteral("2025-01-10"); }

  // Stages one row as the line dialog's "khjh_add" does and takes the staged rows under the
  // number; returns the number the lines carry.
  static QString add(const QString& number, const QString& goods, double qty, double rent = 0, double deposit = 0,
                     const QString& account = QStringLiteral("现金")) {
    TLoanLineWrite w;
    w.goods = goods;
    w.warehouseSn = QStringLiteral("100001");
    w.date = date();
    w.v = {qty, rent, deposit, account};
    if (!WriteLoanLine(w).isEmpty()) return {};
    return TakeStagedLoanLines(number, date());
  }

  static TLoanSaveInput input(const QString& number) {
    TLoanSaveInput in;
    in.number = number;
    in.customerSn = QStringLiteral("K1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = date();
    in.note = QStringLiteral(" 展会借用 ");
    return in;
  }
};
