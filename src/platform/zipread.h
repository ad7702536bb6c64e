#pragma once
// Read-only access to the entries of a zip archive (the container of .xlsx workbooks),
// on zlib alone. Stored and deflated entries, Zip64 archives; every entry is checked
// against its CRC. The archive file is opened read-only and never changed.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ZipReader {
public:
  explicit ZipReader(const QString& path);

  // false when the file could not be opened or holds no readable zip directory
  bool isValid() const { return valid_; }
  bool openFailed() const { return openFailed_; }

  QStringList entryNames() const;
  // Names are compared ignoring letter case, "\" taken as "/" and a leading "/" ignored.
  bool contains(const QString& name) const { return find(name) >= 0; }
  // The entry's bytes; nothing when it is missing, encrypted, of an unknown compression,
  // damaged (bad data, wrong CRC) or larger than maxSize once unpacked.
  std::optional<QByteArray> read(const QString& name, qint64 maxSize = 1 << 30) const;

private:
  struct Entry {
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 packedSize = 0;
    quint64 size = 0;
    quint64 localOffset = 0;
  };
  static QString Key(const QString& name);
  int find(const QString& name) const;
  bool readDirectory();

  mutable QFile file_;
  bool valid_ = false;
  bool openFailed_ = false;
  std::vector<Entry> entries_;
  QHash<QString, int> index_;
};
