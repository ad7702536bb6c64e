#include "print/labels.h"

#include "base/datamodule.h"
#include "base/rights.h"

#include <cmath>

void OpenLabelQueue(TQuery& q) {
  OpenQuery(q, QStringLiteral("select a.*, b.g_name, b.g_sptm, b.g_sj from tzb_tm a, tzb_goods b"
                              " where a.g_sn=b.g_sn order by a.id"));
}

void OpenLabelGoods(TQuery& q) {
  OpenQuery(q, QStringLiteral("select g_sn, g_name, g_jm, g_sptm, g_sj from tzb_goods"
                              " where g_sn<>'00000000' and coalesce(g_jy,0)=0 and coalesce(g_sptm,'')<>''"
                              " order by g_sn"));
}

bool GoodsExists(const QString& goodsSn) {
  return !QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {goodsSn}).isNull();
}

bool LabelQueued(const QString& goodsSn) {
  return !QueryValue(QStringLiteral("select 1 from tzb_tm where g_sn=? limit 1"), {goodsSn}).isNull();
}

namespace {
// The barcode window's writes into the label queue ask its right of the account as it stands
// now, inside the write; a document form's queueing of its goods (QueueLabelIfMissing) needs none.
void RefuseLabelRight() { RefuseWithoutMenuRight(LabelWindowRight()); }
}  // namespace

const TMenuRight& LabelWindowRight() {
  static const TMenuRight right{QStringLiteral("qtcz"), 17, QStringLiteral("条码打印！")};
  return right;
}

void AddLabels(const QStringList& goods, int count) {
  Transaction tx;
  RefuseLabelRight();
  for (const QString& goodsSn : goods) {
    if (LabelQueued(goodsSn))
      ExecSql(QStringLiteral("update tzb_tm set tm_sl=coalesce(tm_sl,0)+? where g_sn=?"), {count, goodsSn});
    else
      ExecSql(QStringLiteral("insert into tzb_tm (g_sn, tm_sl) values (?, ?)"), {goodsSn, count});
  }
  tx.commit();
}

void AddLabels(const QString& goodsSn, int count) { AddLabels(QStringList{goodsSn}, count); }

void SetLabelCount(const QString& goodsSn, int count) {
  Transaction tx;
  RefuseLabelRight();
  ExecSql(QStringLiteral("update tzb_tm set tm_sl=? where g_sn=?"), {count, goodsSn});
  tx.commit();
}

void DeleteLabelEntry(const QString& goodsSn) {
  Transaction tx;
  RefuseLabelRight();
  ExecSql(QStringLiteral("delete from tzb_tm where g_sn=?"), {goodsSn});
  tx.commit();
}

bool QueueLabelIfMissing(const QString& goodsSn) {
  const QString code = QueryScalar(QStringLiteral("select g_sptm from tzb_goods where g_sn=? limit 1"), {goodsSn});
  if (code.trimmed().isEmpty() || LabelQueued(goodsSn)) return false;
  ExecSql(QStringLiteral("insert into tzb_tm (g_sn, tm_sl) values (?, 1)"), {goodsSn});
  return true;
}

int FillLabelRows() {
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_txm"));
  // Entries of goods without a barcode print nothing: an empty code would match every
  // other goods without a barcode when the label rows are joined back by barcode.
  TQuery q;
  OpenQuery(q, QStringLiteral("select b.g_sptm, a.tm_sl from tzb_tm a join tzb_goods b on b.g_sn=a.g_sn"
                              " where coalesce(b.g_sptm,'')<>'' order by a.id"));
  int written = 0;
  for (; !q.eof(); q.next()) {
    const double sl = q.num(QStringLiteral("tm_sl"));
    const qint64 n = sl > 0 ? qint64(std::floor(sl)) : 0;
    const QString code = q.text(QStringLiteral("g_sptm"));
    for (qint64 i = 0; i < n; ++i) {
      ExecSql(QStringLiteral("insert into tzb_txm (tm_code) values (?)"), {code});
      ++written;
    }
  }
  tx.commit();
  return written;
}

void OpenLabelPrintQuery() {
  // The labels are read from the queue itself, one row per label, rather than by joining
  // the label rows back to the goods by barcode: two goods sharing a barcode would
  // otherwise each print the other's labels too, and a goods whose class row is missing
  // would silently print none.
  OpenQuery(F_DataModule->Q_GoodsPrin,
            QStringLiteral("with recursive n(k) as (select 1 union all select k+1 from n"
                           " where k<(select max(cast(tm_sl as integer)) from tzb_tm))"
                           " select b.g_sptm as tm_code, c.gc_name, b.* from tzb_tm a"
                           " join n on n.k<=cast(a.tm_sl as integer)"
                           " join tzb_goods b on b.g_sn=a.g_sn left join tzb_goodsclass c on c.gc_sn=b.gc_sn"
                           " where coalesce(b.g_sptm,'')<>'' order by a.id, n.k"));
}
