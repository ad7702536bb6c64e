/*
 * Keeps contract rows and their attachment files together: LinkContract touches the row alone,
 * while DeleteContract turns stored names into paths through ContractFilePath.
 */
#include "base/contracts.h"

#include "base/datamodule.h"
#include "base/progdir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

void LinkContract(const QString& contractSn, const QString& partnerSn, const QString& docNo) {
  ExecSql(QStringLiteral("update tzb_htgl set ghs_sn=?, gl_djh=? where ht_sn=?"), {partnerSn, docNo, contractSn});
}

QString ContractFilePath(const QString& storedName) {
  // Names written on Windows may carry either separator; only the last part counts.
  QString name = storedName.trimmed();
  // A missing separator counts as -1, so the larger index is the last separator of either kind:
  // "C:\docs/a.pdf" gives 7 and leaves "a.pdf".
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
  return QDir(ProgramDir() + QStringLiteral("/tzbht")).filePath(name);
}

void DeleteContract(const QString& contractSn) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select ht_fujian, ht_fujian2, ht_fujian3 from tzb_htgl where ht_sn=?"), {contractSn});
  // The row holds the names, so they are collected before it goes; if the delete throws, no file
  // has been touched.
  QStringList files;
  for (; !q.eof(); q.next())
    for (const char* col : {"ht_fujian", "ht_fujian2", "ht_fujian3"}) {
      const QString path = ContractFilePath(q.text(QString::fromLatin1(col)));
      if (!path.isEmpty()) files << path;
    }
  ExecSql(QStringLiteral("delete from tzb_htgl where ht_sn=?"), {contractSn});
  for (const QString& f : files) QFile::remove(f);
}
