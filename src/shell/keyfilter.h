#pragma once
// The search boxes of the list windows: a key that any of several columns contains, ignoring
// letter case, bound as parameters (a "%" or "_" in it is plain text).
#include <QString>
#include <QStringList>
#include <QVariantList>

// "(?='' or instr(lower(ifnull(c1,'')),lower(?))>0 or ...)" for the columns (code
// constants); appends the parameters it needs. An empty key matches every row.
QString KeyFilterSql(const QStringList& columns, const QString& key, QVariantList& params);
