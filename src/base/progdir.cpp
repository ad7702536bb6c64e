/*
 * Resolves the program folder on each call: the folder given to SetProgramDir, else the
 * executable's, else the current directory.
 */
#include "base/progdir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_dir;
}

QString ProgramDir() {
  if (!g_dir.isEmpty()) return g_dir;
  // Qt needs the application object to tell the executable's folder.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void SetProgramDir(const QString& dir) { g_dir = QDir(dir).absolutePath(); }

QString ProgramPath(const QString& relative) { return QDir(ProgramDir()).filePath(relative); }
