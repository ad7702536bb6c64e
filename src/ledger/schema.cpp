#include "ledger/schema.h"

#include "ledger/dockinds.h"
#include "ledger/goodsfind.h"
#include "ledger/openingstock.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/upgrade.h"

#include "base/datamodule.h"
#include "base/productinfo.h"
#include "base/session.h"
#include "platform/apperror.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

// Description format, one statement per line ('#' starts a comment line):
//   table <name>
//   col <name> <declared type>          declared as the original schema wrote it
//   index <name> <col>[,<col>...]
//   defaults <col>\t<col>...            the columns that the default rows fill
//   row <value>\t<value>...             one default row, values separated by tabs
//   end
// A value is a sequence of parts written together: "text" (a doubled quote stands for one),
// a number, {Setting} (a product setting, or {TODAY} for the day of creation), or one of
// the words empty (an empty text, never NULL; NULL in a number column) and null.

const ColumnDesc* TableDesc::column(const QString& n) const {
  for (const ColumnDesc& c : columns)
    if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

ColumnDesc MakeColumn(const QString& name, const QString& declared) {
  ColumnDesc c;
  c.name = name;
  c.declared = declared.trimmed();
  const QString t = c.declared.toLower().remove(QLatin1Char(' '));
  static const QRegularExpression textLen(QStringLiteral("^n?(var)?char\\((\\d+)\\)$"));
  if (t == QLatin1String("counter")) {
    c.kind = ColKind::Counter;
  } else if (t == QLatin1String("int") || t == QLatin1String("integer") || t == QLatin1String("bit") ||
             t == QLatin1String("smallint") || t == QLatin1String("long") || t == QLatin1String("byte")) {
    c.kind = ColKind::Integer;
  } else if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")) ||
             t == QLatin1String("money") || t == QLatin1String("float") || t == QLatin1String("double") ||
             t == QLatin1String("real") || t == QLatin1String("currency")) {
    c.kind = ColKind::Numeric;
  } else if (auto m = textLen.match(t); m.hasMatch()) {
    c.kind = ColKind::Text;
    c.length = m.captured(2).toInt();
  } else if (t == QLatin1String("text") || t == QLatin1String("memo") || t == QLatin1String("ntext") ||
             t == QLatin1String("longtext") || t == QLatin1String("datetime")) {
    c.kind = ColKind::Text;
  } else {
    throw AppError(QStringLiteral("未知的字段类型 %1（字段 %2）").arg(declared, name));
  }
  return c;
}

QList<TableDesc> ParseSchemaText(const QString& text) {
  QList<TableDesc> out;
  TableDesc* cur = nullptr;
  int lineNo = 0;
  auto bad = [&](const QString& why) {
    throw AppError(QStringLiteral("表结构描述第 %1 行有误：%2").arg(lineNo).arg(why));
  };
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    ++lineNo;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
    const int sp = line.indexOf(QLatin1Char(' '));
    const QString kw = sp < 0 ? line : line.left(sp);
    const QString rest = sp < 0 ? QString() : line.mid(sp + 1);
    if (kw == QLatin1String("table")) {
      if (cur) bad(QStringLiteral("缺少 end"));
      out.append(TableDesc{});
      cur = &out.last();
      cur->name = rest.trimmed();
      continue;
    }
    if (!cur) bad(QStringLiteral("不在表描述内"));
    if (kw == QLatin1String("col")) {
      const int s2 = rest.indexOf(QLatin1Char(' '));
      if (s2 < 0) bad(QStringLiteral("缺少类型"));
      cur->columns.append(MakeColumn(rest.left(s2), rest.mid(s2 + 1)));
    } else if (kw == QLatin1String("index")) {
      const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (parts.size() != 2) bad(QStringLiteral("索引格式"));
      cur->indexes.append(IndexDesc{parts[0], parts[1].split(QLatin1Char(','))});
    } else if (kw == QLatin1String("defaults")) {
      cur->defaultColumns = rest.split(QLatin1Char('\t'));
      for (const QString& c : cur->defaultColumns)
        if (!cur->column(c)) bad(QStringLiteral("默认行字段 %1 不存在").arg(c));
    } else if (kw == QLatin1String("row")) {
      QStringList vals = rest.split(QLatin1Char('\t'));
      if (vals.size() != cur->defaultColumns.size())
        bad(QStringLiteral("默认行有 %1 个值，应为 %2 个").arg(vals.size()).arg(cur->defaultColumns.size()));
      cur->defaultRows.append(vals);
    } else if (kw == QLatin1String("end")) {
      if (cur->columns.isEmpty() || cur->columns.first().kind != ColKind::Counter)
        bad(QStringLiteral("表 %1 的第一个字段必须是自动编号 id").arg(cur->name));
      cur = nullptr;
    } else {
      bad(QStringLiteral("未知的关键字 %1").arg(kw));
    }
  }
  if (cur) bad(QStringLiteral("缺少 end"));
  return out;
}

const QList<TableDesc>& SchemaTables() {
  static const QList<TableDesc> tables = [] {
    QFile f(QStringLiteral(":/schema/tables.txt"));
    if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("缺少表结构描述"));
    return ParseSchemaText(QString::fromUtf8(f.readAll()));
  }();
  return tables;
}

const TableDesc* FindTableDesc(const QString& table) {
  for (const TableDesc& t : SchemaTables())
    if (t.name.compare(table, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

QString ColumnSql(const ColumnDesc& c) {
  const QString q = QLatin1Char('"') + c.name + QLatin1Char('"');
  switch (c.kind) {
    case ColKind::Counter: return q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColKind::Integer: return q + QStringLiteral(" INTEGER");
    case ColKind::Numeric: return q + QStringLiteral(" NUMERIC");
    case ColKind::Text:
      if (c.length > 0)
        return q + QStringLiteral(" TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(q).arg(c.length);
      return q + QStringLiteral(" TEXT COLLATE NOCASE");
  }
  return q;
}

QString CreateTableSql(const TableDesc& t) {
  QStringList cols;
  for (const ColumnDesc& c : t.columns) cols << ColumnSql(c);
  return QStringLiteral("create table %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

QVariant DefaultTokenValue(const QString& token, const ColumnDesc& col) {
  const QString tok = token.trimmed();
  if (tok == QLatin1String("null")) return QVariant();
  if (tok == QLatin1String("empty") || tok.isEmpty())
    return col.kind == ColKind::Text ? QVariant(QString::fromLatin1("")) : QVariant();
  QString text;
  bool numeric = false;
  int i = 0;
  while (i < tok.size()) {
    const QChar ch = tok[i];
    if (ch == QLatin1Char('"')) {
      ++i;
      while (i < tok.size()) {
        if (tok[i] == QLatin1Char('"')) {
          if (i + 1 < tok.size() && tok[i + 1] == QLatin1Char('"')) {
            text += QLatin1Char('"');
            i += 2;
            continue;
          }
          break;
        }
        text += tok[i++];
      }
      if (i >= tok.size()) throw AppError(QStringLiteral("默认值引号不成对：%1").arg(tok));
      ++i;
    } else if (ch == QLatin1Char('{')) {
      const int close = tok.indexOf(QLatin1Char('}'), i);
      if (close < 0) throw AppError(QStringLiteral("默认值括号不成对：%1").arg(tok));
      const QString name = tok.mid(i + 1, close - i - 1);
      if (name == QLatin1String("TODAY"))
        text += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
      else if (name == QLatin1String("NOW"))
        text += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
      else
        text += ProductSetting(name);
      i = close + 1;
    } else if (ch == QLatin1Char(' ')) {
      ++i;
    } else {
      int j = i;
      while (j < tok.size() && tok[j] != QLatin1Char('"') && tok[j] != QLatin1Char('{') && tok[j] != QLatin1Char(' '))
        ++j;
      text += tok.mid(i, j - i);
      numeric = true;
      i = j;
    }
  }
  if (numeric && col.kind != ColKind::Text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return n;
    const double d = text.toDouble(&ok);
    if (ok) return d;
    throw AppError(QStringLiteral("默认值不是数字：%1（字段 %2）").arg(tok, col.name));
  }
  // A null QString is bound as NULL: an empty text must stay an empty text.
  if (text.isNull()) text = QString::fromLatin1("");
  return text;
}

void CreateTableFromDesc(const QString& table) {
  const TableDesc* t = FindTableDesc(table);
  if (!t) throw AppError(QStringLiteral("没有数据表 %1 的描述").arg(table));
  Transaction tx;
  for (const IndexDesc& ix : t->indexes) DropIndexIfExists(ix.name, t->name);
  DropTableIfExists(t->name);
  ExecSql(CreateTableSql(*t));
  for (const IndexDesc& ix : t->indexes)
    ExecSql(QStringLiteral("create index %1 on %2 (%3)").arg(ix.name, t->name, ix.columns.join(QLatin1Char(','))));
  if (!t->defaultRows.isEmpty()) {
    QStringList marks;
    QList<const ColumnDesc*> cols;
    for (const QString& c : t->defaultColumns) {
      marks << QStringLiteral("?");
      cols << t->column(c);
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(t->name, t->defaultColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (const QStringList& row : t->defaultRows) {
      QVariantList vals;
      for (int i = 0; i < row.size(); ++i) vals << DefaultTokenValue(row[i], *cols[i]);
      ExecSql(sql, vals);
    }
  }
  // A new goods table has lost the triggers of the goods search index: make it afresh.
  if (t->name == QLatin1String("tzb_goods")) {
    CreateGoodsFindIndex();
    // A new goods table has no codes yet: its code index is made with it.
    ExecSql(QStringLiteral("create unique index if not exists ux_goods_gsn on tzb_goods (g_sn)"));
  }
  tx.commit();
}

#define QW_SCHEMA_ROUTINE(Routine, table) \
  void Routine() { CreateTableFromDesc(QStringLiteral(#table)); }
#include "ledger/schema_routines.inc"
#undef QW_SCHEMA_ROUTINE

const QStringList& AllTablesInOrder() {
  static const QStringList order = {
#include "ledger/schema_order.inc"
  };
  return order;
}

const QStringList& TablesKeptByReset() {
  static const QStringList kept = {
      "tzb_skin", "tzb_goodsclass", "tzb_goods", "tzb_color", "tzb_dw", "tzb_ggxh", "tzb_ckxx",
      "tzb_kcsp", "tzb_ghsxx", "tzb_ghstype", "tzb_zone", "tzb_khxx", "tzb_khtype", "tzb_user",
      "tzb_admin", "tzb_company", "tzb_hyfl", "tzb_hyxx", "tzb_hyjbxx", "tzb_posprint", "tzb_gnb",
      "tzb_posfont", "tzb_role", "tzb_mryt", "tzb_xtcs"};
  return kept;
}

void CreateAllTables() {
  Transaction tx;
  for (const QString& t : AllTablesInOrder()) CreateTableFromDesc(t);
  // Every table is made in its final layout: a database created here is current and needs none
  // of the dated upgrade steps that bring older databases to that layout.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate=?"), {CurrentSchemaDate()});
  tx.commit();
}

namespace {

void emptyBusinessTables() {
  ExecSql(QStringLiteral("update tzb_goods set g_kc=0,ghs_sn='100001'"));
  // The partner ledgers are emptied below: the balances kept on the partners go with them.
  ExecSql(QStringLiteral("update tzb_khxx set kh_lwje=0"));
  ExecSql(QStringLiteral("update tzb_ghsxx set ghs_lwje=0"));
  const QStringList& kept = TablesKeptByReset();
  for (const QString& t : AllTablesInOrder())
    if (!kept.contains(t)) CreateTableFromDesc(t);
}

// The stock rows a clearing keeps are all that is left of the goods' history. The documents that
// made the book stock differ from the current stock are gone, so both are the current stock; the
// goods totals are their sums; and each row comes in as an opening entry at its cost price, so
// that the ledger (and under FIFO its layers) holds what the stock rows say they hold.
void openKeptStock() {
  // At the decimals the running stock keeps, as every writer of a stock row moves it; the cost
  // at the decimals the walk keeps an average at (a fixed cost price may hold a finer one, which
  // its opening row could not carry: the walk would value the row anew).
  ExecSql(QStringLiteral("update tzb_kcsp set kc_sl=qw_round(coalesce(kc_sl,0),?), kc_zsl=qw_round(coalesce(kc_sl,0),?), "
                         "kc_cbj=qw_round(coalesce(kc_cbj,0),?)"),
          {posting::StockQtyDecimals(), posting::StockQtyDecimals(), Session().MoneyDecimals});
  ExecSql(QStringLiteral("update tzb_goods set g_kc=(select coalesce(sum(k.kc_sl),0) from tzb_kcsp k where "
                         "k.g_sn=tzb_goods.g_sn) where g_sn<>?"),
          {kPseudoGoodsSn});
  TQuery rows;
  OpenQuery(rows, QStringLiteral("select g_sn, ck_sn, kc_sl, kc_cbj from tzb_kcsp where g_sn<>? and "
                                 "abs(kc_sl)>=0.0000001 order by g_sn, ck_sn, id"),
            {kPseudoGoodsSn});
  for (const QVariantList& r : rows.rows()) {
    const double cost = r.value(3).toDouble();
    InsertOpeningRow({r.value(0).toString(), r.value(1).toString(), r.value(2).toDouble(), cost, cost});
  }
  // The month rows were emptied with the ledger: the current month's are made again from it.
  EnsureMonthStockRows(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
}

}  // namespace

void ResetBusinessTables() {
  Transaction tx;
  emptyBusinessTables();
  openKeptStock();
  tx.commit();
}

void ClearBusinessData() {
  Transaction tx;
  emptyBusinessTables();
  CreateTableFromDesc(QStringLiteral("tzb_kcsp"));
  tx.commit();
}
