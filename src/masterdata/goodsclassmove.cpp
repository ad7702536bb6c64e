#include "masterdata/goodsclassmove.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "masterdata/goodsclass.h"
#include "platform/apperror.h"

#include <utility>
#include <vector>

namespace {

constexpr int kMark = -9999;         // the moved class's key while the others shift
constexpr int kMaxChildCodeSum = 15;  // subtree code length + target code length

bool IsRoot(const GoodsClassNode& n) { return n.pid == 0; }

// Shifts the keys of the classes in [from, to] by delta, in the order that never lets two
// classes share a key, each class's children following it.
void ShiftKeys(int from, int to, int delta) {
  if (from > to) return;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select gc_key from tzb_goodsclass where gc_key between ? and ? order by gc_key ") +
                (delta < 0 ? QStringLiteral("asc") : QStringLiteral("desc")),
            {from, to});
  for (q.first(); !q.eof(); q.next()) {
    const int k = q.integer(QStringLiteral("gc_key"));
    ExecSql(QStringLiteral("update tzb_goodsclass set gc_key = ? where gc_key = ?"), {k + delta, k});
    ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = ? where gc_pid = ?"), {k + delta, k});
  }
}

// Puts the moved class (by id, key s) on the key n, its children following.
void PlaceAtSibling(qint64 sourceId, int s, int t, ClassMovePosition pos, int* n) {
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_key = ? where id = ?"), {kMark, sourceId});
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = ? where gc_pid = ?"), {kMark, s});
  const bool after = pos == ClassMovePosition::After;
  if (s < t) {
    // The classes between move down one key: after the target up to it, before it short of it.
    ShiftKeys(s + 1, after ? t : t - 1, -1);
    *n = after ? t : t - 1;
  } else {
    ShiftKeys(after ? t + 1 : t, s - 1, +1);
    *n = after ? t + 1 : t;
  }
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_key = ? where id = ?"), {*n, sourceId});
  ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = ? where gc_pid = ?"), {*n, kMark});
}

// Every class of the subtree, and the goods of each, from the old code to the new one.
void Recode(const QString& oldSn, const QString& newSn) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id, gc_sn from tzb_goodsclass where substr(gc_sn, 1, ?) = ? order by id"),
            {int(oldSn.size()), oldSn});
  std::vector<std::pair<qint64, QString>> rows;
  for (q.first(); !q.eof(); q.next())
    rows.emplace_back(q.field(QStringLiteral("id")).toLongLong(), q.text(QStringLiteral("gc_sn")));
  for (const auto& [id, code] : rows) {
    const QString now = newSn + code.mid(oldSn.size());
    ExecSql(QStringLiteral("update tzb_goodsclass set gc_sn = ? where id = ?"), {now, id});
    ExecSql(QStringLiteral("update tzb_goods set gc_sn = ? where gc_sn = ?"), {now, code});
  }
}

}  // namespace

QString GoodsClassMoveRefusal(int sourceKey, int targetKey, ClassMovePosition pos) {
  const GoodsClassNode S = GoodsClassByKey(sourceKey);
  const GoodsClassNode T = GoodsClassByKey(targetKey);
  if (S.id == 0 || T.id == 0 || IsRoot(S) || S.sn.isEmpty()) return QStringLiteral("请选择类别！");
  if (T.sn == S.sn) return QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！");
  if (IsRoot(T) && pos != ClassMovePosition::Child)
    return QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！");
  // Under or beside a class of its own subtree the moved classes would lose their way to the root.
  if (T.sn.startsWith(S.sn)) return QStringLiteral("不能把类别移动到它自己的下级类别中，请选择其他类别！");
  if (pos == ClassMovePosition::Child) {
    const QVariant deep = QueryValue(
        QStringLiteral("select coalesce(gc_name, '') from tzb_goodsclass where substr(gc_sn, 1, ?) = ? "
                       "and length(gc_sn) + ? > ? order by length(gc_sn) desc, gc_sn, id limit 1"),
        {int(S.sn.size()), S.sn, int(T.sn.size()), kMaxChildCodeSum});
    if (!deep.isNull())
      return QStringLiteral("类别‘") + deep.toString() + QStringLiteral("’ 层数移动之后超过底层，不能移动到下级类别！");
  }
  return {};
}

QString MoveGoodsClass(int s, int t, ClassMovePosition pos) {
  const QString refusal = GoodsClassMoveRefusal(s, t, pos);
  if (!refusal.isEmpty()) throw AppError(refusal);
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  // Asked again with the move's lock held: the tree may have changed on another workstation.
  RefuseInWrite(GoodsClassMoveRefusal(s, t, pos));
  const GoodsClassNode S = GoodsClassByKey(s);
  const GoodsClassNode T = GoodsClassByKey(t);
  QString newSn;
  if (pos == ClassMovePosition::Child) {
    ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = ? where id = ?"), {t, S.id});
    newSn = NextGoodsClassSn(s);
  } else {
    const bool sameParent = T.pid == S.pid;
    if (!sameParent) ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = ? where id = ?"), {T.pid, S.id});
    int n = 0;
    PlaceAtSibling(S.id, s, t, pos, &n);
    if (sameParent)
      ExecSql(QStringLiteral("update tzb_goodsclass set gc_pid = (select gc_pid from tzb_goodsclass where id = ?) "
                             "where id = ?"),
              {S.id, T.id});
    newSn = NextGoodsClassSn(n);
  }
  Recode(S.sn, newSn);
  tx.commit();
  return newSn;
}
