#pragma once
// The goods stock-in window "商品入库": stocks in goods of approved purchase receipts.
#include "document/stockmovewindow.h"

class TF_Cgrk : public TStockMoveWindow {
public:
  explicit TF_Cgrk(QWidget* parent = nullptr);
};

void RegisterCgrk();
