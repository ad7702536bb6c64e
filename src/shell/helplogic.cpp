/*
 * Keeps the daily tip's state and the memo in database tables, with no state in memory between
 * calls. A showing starts with ChooseStartTip or a step by NextTip or PrevTip, and the resulting
 * id goes to MarkTipShown, which records it and fetches the text. The mark and date written there
 * are what the next ChooseStartTip reads. The memo functions work on the row with the lowest id,
 * so loading and saving meet in the same place.
 */
#include "shell/helplogic.h"

#include "base/datamodule.h"

namespace {

qint64 IdOf(const QString& sql, const QVariantList& params = {}) { return QueryScalar(sql, params).toLongLong(); }

}  // namespace

bool TipShownAtStart() {
  return QueryScalar(QStringLiteral("select t_mryt from tzb_txdisp order by id limit 1")) == QLatin1String("1");
}

void SetTipShownAtStart(bool on) {
  // There is no where clause, so all rows get the value, including the lowest id that
  // TipShownAtStart reads.
  ExecSql(QStringLiteral("update tzb_txdisp set t_mryt=?"), {on ? QStringLiteral("1") : QStringLiteral("0")});
}

qint64 ChooseStartTip(const QDate& today) {
  TQuery q;
  // Unmarked tips sort before the marked one. With ids 1, 2, 3 and the mark on 2, the order is 1,
  // 3, 2, and the two rows fetched are 1 and 3. Tip 1 is returned if it has no date or today's;
  // with another date it is 3.
  OpenQuery(q, QStringLiteral("select id, mr_rq from tzb_mryt order by mr_state, id limit 2"));
  if (q.isEmpty()) return 0;
  const QString shownOn = q.text(QStringLiteral("mr_rq"));
  if (shownOn.isEmpty() || shownOn == today.toString(QStringLiteral("yyyy-MM-dd"))) return q.field(QStringLiteral("id")).toLongLong();
  if (q.recordCount() > 1) return q.value(1, q.columnIndex(QStringLiteral("id"))).toLongLong();
  // Reached when the table holds a single tip, which is then shown again.
  return IdOf(QStringLiteral("select min(id) from tzb_mryt"));
}

// An id of 0 is read as "none found", so real ids must not be 0. With ids 1, 2, 5, a current 2
// gives 5; a current 5 finds nothing higher and wraps to 1.
qint64 NextTip(qint64 current) {
  const qint64 id = IdOf(QStringLiteral("select min(id) from tzb_mryt where id>?"), {current});
  return id ? id : IdOf(QStringLiteral("select min(id) from tzb_mryt"));
}

qint64 PrevTip(qint64 current) {
  const qint64 id = IdOf(QStringLiteral("select max(id) from tzb_mryt where id<?"), {current});
  return id ? id : IdOf(QStringLiteral("select max(id) from tzb_mryt"));
}

TTip MarkTipShown(qint64 id, const QDate& today, bool showAtStart) {
  Transaction tx;
  // All marks are cleared before the new one is set; the reverse order would wipe it at once. The
  // other tips keep their dates, which ChooseStartTip compares with today.
  ExecSql(QStringLiteral("update tzb_mryt set mr_state='0'"));
  ExecSql(QStringLiteral("update tzb_mryt set mr_state='1', mr_rq=? where id=?"),
          {today.toString(QStringLiteral("yyyy-MM-dd")), id});
  SetTipShownAtStart(showAtStart);
  tx.commit();
  TTip tip;
  tip.text = QueryScalar(QStringLiteral("select mr_ts from tzb_mryt where id=?"), {id});
  tip.id = id;
  return tip;
}

QString LoadMemo() { return QueryScalar(QStringLiteral("select bq_txt from tzb_bqjl order by id limit 1")); }

void SaveMemo(const QString& richText) {
  Transaction tx;
  // The lookup sits in the same transaction as the write that depends on it, and uses the same
  // ordering as LoadMemo.
  const QString id = QueryScalar(QStringLiteral("select id from tzb_bqjl order by id limit 1"));
  if (id.isEmpty())
    ExecSql(QStringLiteral("insert into tzb_bqjl (bq_txt, bq_flag) values (?, '')"), {richText});
  else
    ExecSql(QStringLiteral("update tzb_bqjl set bq_txt=? where id=?"), {richText, id});
  tx.commit();
}

QString MemoTextToStore(const QString& plainText, const QString& richText) {
  return plainText.isEmpty() ? QStringLiteral("无内容") : richText;
}

int FindInMemo(const QString& plainText, const QString& search) {
  const QString key = search.trimmed();
  if (key.isEmpty()) return -1;
  // The search starts at index 1: in "memo" the key "M" is found at 2, not at 0.
  return int(plainText.indexOf(key, 1, Qt::CaseInsensitive));
}

QString BuiltInHelpHtml() {
  return QStringLiteral(
      "<html><body><h2>软件帮助</h2>"
      "<p>后台管理程序由左侧的功能页和上方的工具栏组成：选择左侧的功能页，再点击页面中的按钮打开相应的窗口。"
      "没有权限的功能会提示“您没有权限进行……”，请由管理员在“角色管理”中授权。</p>"
      "<h3>单据</h3><p>采购、销售、库存等单据先保存为未审核单据，审核后才改变库存与往来帐款；"
      "未审核的单据可以修改和删除，已审核的单据可以取消审核。</p>"
      "<h3>常用按键</h3><ul><li>F2：查询</li><li>F5：保存或确定</li><li>Esc：退出当前窗口</li></ul>"
      "<h3>数据安全</h3><p>数据文件 data/tzb.db 只允许程序所在的系统帐户读写；请在“数据备份”中定期备份，"
      "并把备份保存到另一块磁盘上。</p>"
      "<h3>每日一贴与事件提醒</h3><p>每日一贴在启动时显示一条操作提示；今日事件提醒列出到期的商品提醒、"
      "库存报警、配料与采购提醒以及客户欠款。两个窗口都可以在窗口中关闭启动时的显示。</p>"
      "</body></html>");
}

