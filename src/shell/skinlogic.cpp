/*
 * Keeps each operator's skin choice in tzb_skin and tells whether a skin name can be loaded. A
 * read falls back to kDefaultSkin when the operator has no row, and can insert that row on the
 * way. SaveOperatorSkin only updates, so it relies on such a row being there. Availability is
 * decided by the fixed list first and by a file under skinfiles second.
 */
#include "shell/skinlogic.h"

#include "base/datamodule.h"
#include "base/progdir.h"

#include <QFileInfo>

const QStringList& SkinNames() {
  static const QStringList names{
      QStringLiteral("Blueprint"),        QStringLiteral("GlassOceans"),    QStringLiteral("iMaginary"),
      QStringLiteral("Lilian"),           QStringLiteral("LiquidSky"),      QStringLiteral("McSkin"),
      QStringLiteral("Metropolis"),       QStringLiteral("Office2007Green"), QStringLiteral("Office2007Pink"),
      QStringLiteral("Office2010Silver"), QStringLiteral("Office2013White"), QStringLiteral("Pumpkin"),
      QStringLiteral("Sharp"),            QStringLiteral("SpringTime"),     QStringLiteral("Stardust"),
      QStringLiteral("Summer2008"),       QStringLiteral("TheAsphaltWorld"), QStringLiteral("Valentine"),
      QStringLiteral("Whiteprint"),       QStringLiteral("Xmas2008Blue")};
  return names;
}

QString FirstSkinName() {
  return QueryScalar(QStringLiteral("select skin_name from tzb_skin order by id limit 1"));
}

// When an operator has several rows, the one with the lowest id wins.
QString OperatorSkin(const QString& operatorName, bool insertDefault) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select skin_name from tzb_skin where a_name=? order by id"), {operatorName});
  if (!q.eof()) return q.text(QStringLiteral("skin_name"));
  if (insertDefault)
    ExecSql(QStringLiteral("insert into tzb_skin (skin_name, a_name) values (?, ?)"), {kDefaultSkin, operatorName});
  return kDefaultSkin;
}

// Changes every row of the operator; without a row nothing is stored.
void SaveOperatorSkin(const QString& operatorName, const QString& skin) {
  ExecSql(QStringLiteral("update tzb_skin set skin_name=? where a_name=?"), {skin, operatorName});
}

void ResetAllSkinsToDefault() { ExecSql(QStringLiteral("update tzb_skin set skin_name=?"), {kDefaultSkin}); }

QString SkinFilePath(const QString& name) {
  return ProgramPath(QStringLiteral("skinfiles/") + name + QStringLiteral(".skinres"));
}

bool SkinAvailable(const QString& name) {
  // The name becomes part of a file path, so separators and ".." are refused before the file test.
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
    return false;
  // A listed name such as Sharp passes without a file; an unlisted Foo needs
  // skinfiles/Foo.skinres.
  return SkinNames().contains(name) || QFileInfo::exists(SkinFilePath(name));
}
