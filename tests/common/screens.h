#pragma once
// Where a test leaves the picture of a window it rendered: build/screens, made when missing, so
// that a test run on its own (or first) can save there too.
#include <QCoreApplication>
#include <QDir>
#include <QString>

inline QString ScreenFile(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}
