/*
 * Keeps the fields of a request in the order they were first set and renders them two ways. The
 * joined text and the XML walk the same list, so both carry the same fields in the same sequence,
 * with values copied as they are. The nonce and the temp file do not touch the list.
 */
#include "base/payrequest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "base/progdir.h"

void TParamList::set(const QString& name, const QString& value) {
  for (qsizetype i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].first != name) continue;
    if (value.isEmpty())
      pairs_.removeAt(i);
    else
      pairs_[i].second = value;
    // Leaving at the first match is enough because this method alone adds pairs and so keeps names
    // unique; it also ends the loop before the indexes shifted by removeAt are used.
    return;
  }
  if (!value.isEmpty()) pairs_.append({name, value});
}

QString TParamList::value(const QString& name) const {
  for (const auto& p : pairs_)
    if (p.first == name) return p.second;
  // A name never set and one removed by an empty value read alike.
  return {};
}

QString MakeNonceStr() {
  static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  QString s;
  s.reserve(32);
  // The system generator: nonces must not repeat across program starts.
  QRandomGenerator* rng = QRandomGenerator::system();
  // bounded excludes its limit, so the index stays within 0 to 61 and misses the terminating zero
  // of kChars.
  for (int i = 0; i < 32; ++i) s.append(QLatin1Char(kChars[rng->bounded(62)]));
  return s;
}

QString JoinParams(const TParamList& params) {
  QStringList parts;
  for (const auto& p : params.pairs()) parts << p.first + u'=' + p.second;
  return parts.join(u'&');
}

QString ParamsToXml(const TParamList& params) {
  QString xml = QStringLiteral("<xml> ");
  for (const auto& p : params.pairs())
    xml += u'<' + p.first + QStringLiteral("><![CDATA[") + p.second + QStringLiteral("]]></") + p.first + u'>';
  return xml + QStringLiteral("</xml>");
}

void SaveUtf8TempFile(const QString& fileName, const QString& text) {
  if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == QLatin1String(".") ||
      fileName == QLatin1String(".."))
    return;
  const QString dir = ProgramPath(QStringLiteral("tmp"));
  if (!QDir().mkpath(dir)) return;
  QFile f(dir + u'/' + fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write("\xEF\xBB\xBF");
  f.write(text.toUtf8());
}
