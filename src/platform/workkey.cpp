/*
 * Holds the current work key in a function-local static and gives out new keys; TWorkKeyScope
 * swaps the current one and puts the previous one back when it ends, so nested scopes must end in
 * reverse order.
 */
#include "platform/workkey.h"

#include <QObject>
#include <QUuid>
#include <QVariant>

namespace {
QString& Current() {
  static QString key;
  return key;
}
QString& StationPrefix() {
  static QString prefix;
  return prefix;
}
QString& RunPrefix() {
  static QString prefix;
  return prefix;
}
const char* const kWorkKeyProperty = "qw_workKey";
}  // namespace

QString CurrentWorkKey() { return Current(); }

QString NewWorkKey() {
  if (RunPrefix().isEmpty()) return QUuid::createUuid().toString(QUuid::WithoutBraces);
  static quint64 counter = 0;
  return RunPrefix() + QString::number(++counter);
}

void SetWorkstationRun(const QString& station, const QString& run) {
  // Set before the run prefix, which is built from it: station "A" and run "7" give "A." and
  // "A.7.", so the first key given out is "A.7.1".
  StationPrefix() = station.isEmpty() ? QString() : station + QLatin1Char('.');
  RunPrefix() = station.isEmpty() ? QString() : StationPrefix() + run + QLatin1Char('.');
}

QString WorkStationKeyPrefix() { return StationPrefix(); }
QString WorkRunKeyPrefix() { return RunPrefix(); }

void SetWorkKey(QObject* window, const QString& key) {
  if (window) window->setProperty(kWorkKeyProperty, key);
}

QString WorkKeyOf(const QObject* window) {
  return window ? window->property(kWorkKeyProperty).toString() : QString();
}

TWorkKeyScope::TWorkKeyScope(const QString& key) : previous_(Current()) { Current() = key; }

TWorkKeyScope::TWorkKeyScope(const QObject* window) : previous_(Current()) {
  // Tests for the property rather than its text, so a window given the empty key still makes that
  // key current.
  if (window && window->property(kWorkKeyProperty).isValid()) Current() = WorkKeyOf(window);
}

TWorkKeyScope::~TWorkKeyScope() { Current() = previous_; }
