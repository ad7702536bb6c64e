// The goods stock-in window "商品入库": stocks in goods of approved purchase receipts.
#include "purchasing/cgrk.h"

#include "forms/formhost.h"

TF_Cgrk::TF_Cgrk(QWidget* parent) : TStockMoveWindow(StockInSide(), QStringLiteral("F_Cgrk"), parent) {}

void RegisterCgrk() {
  RegisterForm(QStringLiteral("TF_Cgrk"), [](QWidget* o) -> QDialog* { return new TF_Cgrk(o); });
}
