#include "platform/workkey.h"

#include <QObject>
#include <QUuid>
#include <QVariant>

namespace {
QString& Current() {
  static QString key;
  return key;
}
const char* const kWorkKeyProperty = "qw_workKey";
}  // namespace

QString CurrentWorkKey() { return Current(); }

QString NewWorkKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void SetWorkKey(QObject* window, const QString& key) {
  if (window) window->setProperty(kWorkKeyProperty, key);
}

QString WorkKeyOf(const QObject* window) {
  return window ? window->property(kWorkKeyProperty).toString() : QString();
}

TWorkKeyScope::TWorkKeyScope(const QString& key) : previous_(Current()) { Current() = key; }

TWorkKeyScope::TWorkKeyScope(const QObject* window) : previous_(Current()) {
  if (window && window->property(kWorkKeyProperty).isValid()) Current() = WorkKeyOf(window);
}

TWorkKeyScope::~TWorkKeyScope() { Current() = previous_; }
