/*
 * Chooses SQLite's journal mode by asking statfs what file system a folder lies on, and creates or
 * restricts the database's files and folders through Qt permissions.
 */
#include "base/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace {
std::function<bool(const QString&)> g_probe;

// Magic numbers of statfs's f_type (linux/magic.h and the CIFS sources).
constexpr unsigned long kNfsMagic = 0x6969;
constexpr unsigned long kSmbMagic = 0x517B;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;
}  // namespace

// An empty function tests false in IsNetworkFileSystem, which is how the statfs check comes back.
void SetNetworkFileSystemProbe(std::function<bool(const QString&)> probe) { g_probe = std::move(probe); }

bool IsNetworkFileSystem(const QString& dir) {
  if (g_probe) return g_probe(dir);
  struct statfs st {};
  // When statfs fails, the folder counts as local, so JournalModeForFolder answers WAL.
  if (statfs(QFile::encodeName(dir).constData(), &st) != 0) return false;
  // Going through unsigned int drops any sign extension of f_type, without which 0xFF534D42 would
  // not compare equal on 64 bits.
  const auto type = static_cast<unsigned long>(static_cast<unsigned int>(st.f_type));
  return type == kNfsMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}

QString JournalModeForFolder(const QString& dir) {
  return IsNetworkFileSystem(dir) ? QStringLiteral("DELETE") : QStringLiteral("WAL");
}

bool MakeOwnerOnlyFolder(const QString& dir) {
  const QFileInfo fi(dir);
  if (fi.isDir()) return true;
  // Each missing level is made owner-only, not only the last one.
  const QString parent = fi.absolutePath();
  // The root is its own parent, which ends the recursion.
  if (parent != fi.absoluteFilePath() && !QFileInfo(parent).isDir() && !MakeOwnerOnlyFolder(parent)) return false;
  // A failed mkdir still counts as success if the folder exists by now, for example made meanwhile
  // by another process.
  if (!QDir().mkdir(fi.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return QFileInfo(dir).isDir();
  return true;
}

bool MakeOwnerOnlyFile(const QString& path) {
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
