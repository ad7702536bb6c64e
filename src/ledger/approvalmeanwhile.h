#pragma once
// What an approval says when another workstation approved, or deleted, the document while it
// was being approved here: nothing is written twice, and nobody is told of an approval that
// did not happen on their workstation.
#include <QString>

inline const QString kDocGoneMeanwhile = QStringLiteral("单据不存在，可能已被其他操作员审核或删除！");
inline QString DocApprovedMeanwhileText(const QString& number) {
  return QStringLiteral("单据%1已被其他操作员审核，不能重复审核！").arg(number);
}
