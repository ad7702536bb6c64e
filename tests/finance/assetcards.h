#pragma once
// Asset cards as the finance tests make them, and a card's quantities as one text.
#include <QDate>
#include <QString>

#include "finance/assetlogic.h"

// A card of machines at 100 each, bought 2024-01-01.
inline TAssetCard TestAssetCard(const QString& number, double qty = 10) {
  TAssetCard c;
  c.number = number;
  c.name = QStringLiteral("机床");
  c.category = QStringLiteral("默认类别");
  c.quantity = qty;
  c.price = 100;
  c.purchased = QDate(2024, 1, 1);
  return c;
}

// "total/available/lent/disposed".
inline QString AssetQuantitiesText(const QString& number) {
  const TAssetQuantities q = AssetQuantities(number);
  return QStringLiteral("%1/%2/%3/%4").arg(q.total).arg(q.available).arg(q.lent).arg(q.disposed);
}
