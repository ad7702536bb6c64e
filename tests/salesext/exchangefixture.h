#pragma once
// The sales fixture with a third goods item (垫圈, 10 in stock at cost 6) and helpers that
// enter an exchange the way its window and dialogs do.
#include "sales/salesfixture.h"
#include "salesext/exchangedoc.h"

#include <gtest/gtest.h>

inline const QString N1 = "XH25011010001";
inline const QString kW = "100001";

class ExchangeDb : public SalesDb {
public:
  ExchangeDb() {
    TSessionState& s = Session();
    s.MoneyDecimals = 2;
    s.TotalsDecimalsOn = "0";
    s.SalesPaidDefault = "0";
    s.ShowCustomerHistory = "1";
    addGoods("G3", "垫圈", 6);
    ExecSql("update tzb_goods set g_sj=10, g_jy=0 where g_sn='G3'");
    openingStock("G3", kW, "2025-01-01", 10, 6);
  }

  // Stages one goods item through the line dialog's "spxs_add" and moves the selection to
  // the number; returns the number the lines carry.
  static QString addLine(const QString& number, const QString& goods, TExchangeLineInput in,
                         bool pending = false) {
    TExchangeLineContext c;
    c.mode = ExchangeLineMode::StagedAdd;
    c.goodsSn = goods;
    c.warehouseSn = kW;
    c.customerSn = "K1";
    EXPECT_TRUE(StoreExchangeLine(c, in, nullptr));
    return TransferExchangeStaging(number, pending, "2025-01-10");
  }

  static TExchangeHeaderInput input(const QString& number, double paid, const QString& date = "2025-01-10") {
    TExchangeHeaderInput in;
    in.number = number;
    in.customerText = "甲公司";
    in.customerSn = "K1";
    in.warehouseText = "主仓库";
    in.warehouseSn = kW;
    in.clerkText = "张三";
    in.clerkSn = "100001";
    in.date = date;
    in.due = ExchangeDue(number);
    in.paid = paid;
    in.account = "现金";
    return in;
  }

  static TSaveResult save(const TExchangeHeaderInput& in) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    return SaveExchangeDoc(in);
  }
};

inline TExchangeLineInput Line(double qty, double price, double qty2, double price2) {
  TExchangeLineInput in;
  in.qty = qty;
  in.price = price;
  in.qty2 = qty2;
  in.price2 = price2;
  return in;
}

