/*
 * Rebuilds goods_find in one transaction: the old triggers and table go, then the new table, its
 * triggers and its rows are made. Each index row has the goods row's id as its rowid, so a hit
 * leads straight back to tzb_goods, and the triggers keep the two in step afterwards.
 * GoodsFindCandidates only builds SQL text naming goods_find, so GoodsFindIndexReady and
 * GoodsFindUsable have to hold before it is used.
 */
#include "ledger/goodsfind.h"

#include "base/datamodule.h"

#include <algorithm>

namespace {
const char* const kTriggers[] = {"goods_find_ai", "goods_find_ad", "goods_find_au"};

// The char(1) between fields stops a search text from matching across the end of one field and the
// start of the next; without coalesce one null field would make the whole text null.
QString Text(const QString& row) {
  return QStringLiteral("coalesce(%1.g_sn,'')||char(1)||coalesce(%1.g_name,'')||char(1)||coalesce(%1.g_jm,'')||char(1)||"
                        "coalesce(%1.g_sptm,'')")
      .arg(row);
}

void DropIndex() {
  for (const char* t : kTriggers) ExecSql(QStringLiteral("drop trigger if exists %1").arg(QString::fromLatin1(t)));
  ExecSql(QStringLiteral("drop table if exists goods_find"));
}
}  // namespace

QStringList GoodsFindTriggerSql() {
  // The delete comes first because a replacing insert may remove a goods row without firing its
  // delete trigger, leaving the rowid taken.
  return {QStringLiteral("create trigger goods_find_ai after insert on tzb_goods begin"
                         " delete from goods_find where rowid=new.id;"
                         " insert into goods_find (rowid, t) values (new.id, %1); end")
              .arg(Text(QStringLiteral("new"))),
          QStringLiteral("create trigger goods_find_ad after delete on tzb_goods begin"
                         " delete from goods_find where rowid=old.id; end"),
          QStringLiteral("create trigger goods_find_au after update of id, g_sn, g_name, g_jm, g_sptm on tzb_goods begin"
                         " delete from goods_find where rowid=old.id;"
                         " insert into goods_find (rowid, t) values (new.id, %1); end")
              .arg(Text(QStringLiteral("new")))};
}

void CreateGoodsFindIndex() {
  Transaction tx;
  // Even when the create below fails the drops are committed, so no old trigger is left writing to
  // a missing table.
  DropIndex();
  try {
    ExecSql(QStringLiteral("create virtual table goods_find using fts5(t, tokenize='trigram')"));
  } catch (const std::exception&) {
    // No FTS5 or no trigram tokenizer in this SQLite: the searches scan the goods.
    tx.commit();
    return;
  }
  for (const QString& sql : GoodsFindTriggerSql()) ExecSql(sql);
  ExecSql(QStringLiteral("insert into goods_find (rowid, t) select g.id, %1 from tzb_goods g").arg(Text(QStringLiteral("g"))));
  tx.commit();
}

bool GoodsFindIndexReady() {
  // Four is the table plus the three triggers.
  return QueryNumber(QStringLiteral("select count(*) from sqlite_master where (type='table' and name='goods_find') or"
                                    " (type='trigger' and tbl_name='tzb_goods' and name in (?, ?, ?))"),
                     {QString::fromLatin1(kTriggers[0]), QString::fromLatin1(kTriggers[1]), QString::fromLatin1(kTriggers[2])}) == 4;
}

bool GoodsFindUsable(const QString& text) {
  // size() counts UTF-16 units, so a character outside the basic plane would count as two towards
  // the three; texts with surrogates are turned away.
  return text.size() >= 3 && !text.contains(u'%') && !text.contains(u'_') &&
         std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

QString GoodsFindCandidates(const QString& rowidColumn) {
  return rowidColumn + QStringLiteral(" in (select rowid from goods_find where t like '%'||?||'%')");
}
