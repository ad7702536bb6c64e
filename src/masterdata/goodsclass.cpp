/*
 * Reads and changes the goods class tree, which is held twice in tzb_goodsclass: by parent links
 * (gc_pid to gc_key) and by nested codes in gc_sn. Reads turn rows into GoodsClassNode, where id 0
 * means not found. Create, rename and delete open a Transaction, ask for the right of the calling
 * window inside it, and commit at the end. Deletion follows both the links and the codes, so it
 * leans on the refusal having ruled out an empty code.
 */
#include "masterdata/goodsclass.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "platform/apperror.h"

namespace {

constexpr int kMaxClassCodeLength = 16;
constexpr int kMaxClassNameLength = 64;

// Reads fields by name, so the query must select all the columns of kNodeColumns; a new node field
// has to be added in both places.
GoodsClassNode ReadNode(const TQuery& q) {
  GoodsClassNode n;
  n.id = q.field(QStringLiteral("id")).toLongLong();
  n.key = q.integer(QStringLiteral("gc_key"));
  n.pid = q.integer(QStringLiteral("gc_pid"));
  n.sn = q.text(QStringLiteral("gc_sn"));
  n.name = q.text(QStringLiteral("gc_name"));
  n.jm = q.text(QStringLiteral("gc_jm"));
  return n;
}

// Callers append their where or order clause directly, hence the space at the end.
const QString kNodeColumns = QStringLiteral("select id, gc_key, gc_pid, gc_sn, gc_name, gc_jm from tzb_goodsclass ");

}  // namespace

const TMenuRight& GoodsListRight() {
  static const TMenuRight right{QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！")};
  return right;
}

const TMenuRight& GoodsDialogRight() {
  static const TMenuRight right{QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"), {{QStringLiteral("cggl"), 18}}};
  return right;
}

std::vector<GoodsClassNode> LoadGoodsClasses() {
  TQuery q;
  OpenQuery(q, kNodeColumns + QStringLiteral("order by gc_sn, gc_key"));
  std::vector<GoodsClassNode> out;
  out.reserve(q.recordCount());
  for (q.first(); !q.eof(); q.next()) out.push_back(ReadNode(q));
  return out;
}

GoodsClassNode GoodsClassByKey(int key) {
  TQuery q;
  OpenQuery(q, kNodeColumns + QStringLiteral("where gc_key = ? order by id limit 1"), {key});
  return q.eof() ? GoodsClassNode{} : ReadNode(q);
}

int NextGoodsClassKey() {
  // An empty table gives key 1.
  int key = int(QueryNumber(QStringLiteral("select coalesce(max(gc_key), 0) from tzb_goodsclass"))) + 1;
  // After 19 the next number is 20, which becomes 21; after 9 the key 10 is kept. One step is
  // enough, since the number after a multiple of 10 is not one itself.
  if (key > 10 && key % 10 == 0) ++key;
  return key;
}

GoodsClassNode CreateGoodsClass(int parentKey, const TMenuRight& openedUnder) {
  const GoodsClassNode parent = GoodsClassByKey(parentKey);
  if (parent.id == 0) throw AppError(QStringLiteral("请选择类别！"));
  if (parent.sn.size() >= kMaxClassCodeLength)
    throw AppError(QStringLiteral("该类别层数已到底层，不能添加下级类别！"));
  Transaction tx;
  RefuseWithoutMenuRight(openedUnder);
  // The parent deleted on another workstation meanwhile would leave the new class unreachable.
  RefuseMissing(QStringLiteral("select 1 from tzb_goodsclass where gc_key=? limit 1"), {parentKey},
                QStringLiteral("请选择类别！"));
  // Taken inside the transaction that inserts it: a key worked out earlier could meanwhile be used
  // by another workstation.
  const int key = NextGoodsClassKey();
  // Code and short code go in empty and are filled by CompleteNewGoodsClass, which needs the id of
  // the inserted row.
  ExecSql(QStringLiteral("insert into tzb_goodsclass (gc_key, gc_pid, gc_name, gc_sn, gc_cid, gc_jm) "
                         "values (?, ?, ?, '', ?, '')"),
          {key, parentKey, QStringLiteral("新类别"), key});
  const qint64 id = LastInsertId().toLongLong();
  CompleteNewGoodsClass(id);  // raises when the level has no code left; the guard rolls back
  tx.commit();
  // Read again so that the caller gets the code and short code set after the insert.
  return GoodsClassByKey(key);
}

void RenameGoodsClassByKey(int key, const QString& newNameIn, const TMenuRight& openedUnder) {
  // Trimmed first, so blanks alone count as empty and outer blanks do not count towards the
  // length.
  const QString newName = newNameIn.trimmed();
  if (newName.isEmpty()) throw AppError(QStringLiteral("类别名称必须填写！"));
  if (newName.size() > kMaxClassNameLength)
    throw AppError(QStringLiteral("类别名称不能超过%1个字符！").arg(kMaxClassNameLength));
  Transaction tx;
  RefuseWithoutMenuRight(openedUnder);
  const GoodsClassNode n = GoodsClassByKey(key);
  // A class that no longer exists ends the rename without an error; nothing has been written at
  // this point.
  if (n.id == 0) return;
  RenameGoodsClass(n.id, newName);
  tx.commit();
}

QString GoodsClassDeleteRefusal(int key) {
  const GoodsClassNode n = GoodsClassByKey(key);
  if (n.id == 0) return QStringLiteral("请选择类别！");
  // The test for an empty code also protects the prefix comparisons here and in DeleteGoodsClass:
  // a prefix of length 0 equals the empty text for every row with a code, so such a delete would
  // take the whole tree.
  if (n.pid == 0 || n.sn.isEmpty() || n.sn == QLatin1String("1000"))
    return QStringLiteral("该类别是系统内置类别，不能删除！");
  // Goods of subclasses count through the prefix: for class "1001" the first 4 characters are
  // compared, so goods filed under "10010002" block it too.
  if (!QueryScalar(QStringLiteral("select 1 from tzb_goods where substr(gc_sn, 1, ?) = ? limit 1"),
                   {int(n.sn.size()), n.sn})
           .isEmpty())
    return QStringLiteral("该类别下有商品信息，不能删除！");
  return {};
}

void DeleteGoodsClass(int key, const TMenuRight& openedUnder) {
  Transaction tx;
  RefuseWithoutMenuRight(openedUnder);
  // Asked again with the delete's lock held: the tree asks its question in between, and a
  // goods item entered in the class meanwhile would keep a class code that names nothing.
  RefuseInWrite(GoodsClassDeleteRefusal(key));
  // Read before the loop, which deletes this row; its code is still needed for the last delete.
  const GoodsClassNode n = GoodsClassByKey(key);
  // Subclasses by their nested codes, and by the parent links for any row whose code is odd.
  std::vector<int> pending{key};
  // Each round notes the children of one class and then deletes that class. The gc_key <> ?
  // condition keeps a row that is its own parent from being queued again, and a longer ring of
  // parents ends because visited rows are gone.
  while (!pending.empty()) {
    const int k = pending.back();
    pending.pop_back();
    TQuery q;
    OpenQuery(q, QStringLiteral("select gc_key from tzb_goodsclass where gc_pid = ? and gc_key <> ?"), {k, k});
    for (q.first(); !q.eof(); q.next()) pending.push_back(q.integer(QStringLiteral("gc_key")));
    ExecSql(QStringLiteral("delete from tzb_goodsclass where gc_key = ?"), {k});
  }
  // Catches descendants whose code is nested properly but whose parent link leads elsewhere.
  ExecSql(QStringLiteral("delete from tzb_goodsclass where substr(gc_sn, 1, ?) = ?"), {int(n.sn.size()), n.sn});
  tx.commit();
}

void RequireGoodsClassInWrite(const QString& classSn) {
  // The condition on gc_pid shuts out the root, so goods cannot be filed under its empty code.
  RefuseMissing(QStringLiteral("select 1 from tzb_goodsclass where gc_sn=? and coalesce(gc_pid,0)<>0 limit 1"), {classSn},
                QStringLiteral("该类别已被删除，请重新选择类别！"));
}

int FindGoodsClass(const QString& text, bool typing) {
  // An empty text would be a prefix of every name, so it is answered before the query.
  if (text.isEmpty()) return 0;
  // Both statements take the same two pairs of length and text: "sp" binds 2, "SP", 2, "SP". Both
  // sides are upper-cased, so case does not matter.
  const QVariantList p{int(text.size()), text.toUpper(), int(text.size()), text.toUpper()};
  const QString sql = typing
      ? QStringLiteral("select gc_key from tzb_goodsclass where gc_pid <> 0 and "
                       "(upper(substr(gc_jm, 1, ?)) = ? or upper(substr(gc_name, 1, ?)) = ?) "
                       "order by gc_sn, gc_key limit 1")
      : QStringLiteral("select gc_key from tzb_goodsclass where upper(substr(gc_jm, 1, ?)) = ? or "
                       "(gc_pid <> 0 and upper(substr(gc_name, 1, ?)) = ?) order by gc_sn, gc_key limit 1");
  // No match gives an empty result, which toInt turns into 0.
  return QueryScalar(sql, p).toInt();
}
