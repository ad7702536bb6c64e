#pragma once
// One statement built in pieces with its positional values in the order they appear.
#include <QString>
#include <QVariantList>

struct TSqlText {
  QString text;
  QVariantList params;
  TSqlText& operator()(const QString& t, const QVariantList& p = {}) {
    text += t;
    params += p;
    return *this;
  }
};
