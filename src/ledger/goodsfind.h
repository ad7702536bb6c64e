#pragma once
// A substring index over the goods' code, name, pinyin code and main barcode (an FTS5 table
// with the trigram tokenizer, kept by triggers on tzb_goods), so that a "contains" search of
// the till or a picker need not read every goods row. It only narrows the candidates: callers
// still test their own condition on the goods rows, so the index can never add a match.
#include <QString>
#include <QStringList>

// (Re)creates the index and its triggers and fills it from tzb_goods. Without FTS5 in the
// SQLite library it leaves no index, and the searches read every row as before.
void CreateGoodsFindIndex();
// The statements that create the index's triggers: the only triggers a database of this
// system holds (a restored backup is checked against them).
QStringList GoodsFindTriggerSql();
// True when the index and all its triggers are present (a re-created tzb_goods loses them).
bool GoodsFindIndexReady();
// Whether the index can narrow a search for this text: at least three characters and no
// LIKE wildcards (a shorter text has no trigram to look up).
bool GoodsFindUsable(const QString& text);
// "rowid in (select …)" over the index for the text, with one bound value (the text).
QString GoodsFindCandidates(const QString& rowidColumn);
