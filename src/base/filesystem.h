#pragma once
// What the database needs to know of the file system it lies on, and owner-only creation of
// the files and folders that hold business data (database, backups).
#include <QString>
#include <functional>

// Whether the folder lies on a network file system (NFS, SMB/CIFS). SQLite's write-ahead
// log needs shared memory that such file systems cannot give safely to several machines.
bool IsNetworkFileSystem(const QString& dir);
// Tests stand in for the file system's answer; an empty function restores the real check.
void SetNetworkFileSystemProbe(std::function<bool(const QString&)> probe);

// The journal mode for a database in the folder: "DELETE" (rollback journal) on a network
// file system, "WAL" elsewhere.
QString JournalModeForFolder(const QString& dir);

// Creates the folder (with its parents) readable only by its owner; an existing folder is
// left as it is. False when it cannot be made.
bool MakeOwnerOnlyFolder(const QString& dir);
// Restricts an existing file to its owner (read and write). False on failure.
bool MakeOwnerOnlyFile(const QString& path);
