#pragma once
// Windows are rendered into the folder QW_RENDER_DIR names, when it is set, to look at them.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void SaveRender(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("QW_RENDER_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
