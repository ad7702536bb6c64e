#pragma once
// The goods-issue window "商品出库": issues goods of approved sales documents.
#include "document/stockmovewindow.h"

class TF_Spck : public TStockMoveWindow {
public:
  explicit TF_Spck(QWidget* parent = nullptr);
};

void RegisterSpck();
