#pragma once
// Building blocks of the requests sent to the payment gateway: an ordered list of name=value
// pairs, its joined form (the text that is signed), its XML form and a random nonce.
#include <QList>
#include <QPair>
#include <QString>

// Ordered name=value pairs. Setting a name already present replaces its value in place;
// setting a name to empty text removes it, so an empty field is neither signed nor sent.
class TParamList {
 public:
  void set(const QString& name, const QString& value);
  QString value(const QString& name) const;
  const QList<QPair<QString, QString>>& pairs() const { return pairs_; }
  bool isEmpty() const { return pairs_.isEmpty(); }

 private:
  QList<QPair<QString, QString>> pairs_;
};

// 32 characters, each drawn uniformly from 0-9, a-z and A-Z.
QString MakeNonceStr();
// name=value pairs in list order joined with "&"; nothing is escaped.
QString JoinParams(const TParamList& params);
// "<xml> " then <name><![CDATA[value]]></name> for each pair in list order, then "</xml>".
QString ParamsToXml(const TParamList& params);
// Writes the UTF-8 byte-order mark and the text to <program folder>/tmp/<fileName>, creating
// the folder when missing and replacing an existing file. Failures are ignored; a name that
// is not a plain file name writes nothing.
void SaveUtf8TempFile(const QString& fileName, const QString& text);
