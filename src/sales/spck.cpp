// The goods-issue window "商品出库": issues goods of approved sales documents.
#include "sales/spck.h"

#include "forms/formhost.h"

TF_Spck::TF_Spck(QWidget* parent) : TStockMoveWindow(GoodsIssueSide(), QStringLiteral("F_Spck"), parent) {}

void RegisterSpck() {
  RegisterForm(QStringLiteral("TF_Spck"), [](QWidget* o) -> QDialog* { return new TF_Spck(o); });
}
