/*
 * Builds the filtered select over the stored payment records and deletes single records. Each
 * condition appends its SQL text and its values together, because the placeholders are positional.
 * Listing checks no right here; deleting checks it twice, once for the window and once inside the
 * write transaction.
 */
#include "receivables/wxcxlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/textutil.h"

TScanPaySql ScanPayRecordsSql(const TScanPayFilter& f) {
  QVariantList p{f.from.left(10), DayEndText(f.to)};
  QString sql = QStringLiteral(
      "select w.*, coalesce(w.total_fee,0)/100.0 as xsje, coalesce(w.refund_fee,0)/100.0 as thje from tzb_wxfk w "
      "where w.wx_time>=? and w.wx_time<=?");
  const QString k = SanitizeText(f.key.trimmed());
  if (!k.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("w.gl_djh"), QStringLiteral("w.a_name")});
    p << LikeContains(k) << LikeContains(k);
  }
  // An empty or null trade type counts as WeChat, so such a record appears under All and WeChat
  // but not under Alipay.
  if (f.kind == ScanPayKind::WeChat) {
    sql += QStringLiteral(" and (") + LikeCond(QStringLiteral("w.trade_type")) +
           QStringLiteral(" or coalesce(w.trade_type,'')='')");
    p << LikeContains(QStringLiteral("weixin"));
  } else if (f.kind == ScanPayKind::Alipay) {
    sql += QStringLiteral(" and ") + LikeCond(QStringLiteral("w.trade_type"));
    p << LikeContains(QStringLiteral("alipay"));
  }
  return {sql + QStringLiteral(" order by w.id desc"), p};
}

QString ScanPayDeleteRefusal() { return HasRight(QStringLiteral("xsgl"), 22) ? QString() : kScanPayNoDeleteRight; }

// A refusal returns before the delete and the commit. An empty result means the statement ran; an
// id that matches no row is not reported.
QString DeleteScanPayRecord(qint64 id) {
  Transaction tx;
  // Asked of the account as it stands now, after the window's question.
  if (!HoldsRightInWrite(QStringLiteral("xsgl"), 22)) return kScanPayNoDeleteRight;
  ExecSql(QStringLiteral("delete from tzb_wxfk where id=?"), {id});
  tx.commit();
  return {};
}
