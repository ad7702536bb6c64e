/*
 * Saves, approves, redates and lists transfers of goods between two warehouses. The rules sit in a
 * document spec and a save request, which the shared flow runs, with ApproveStockTransfer doing
 * the approval. Lines in tzb_dbsp belong to a tzb_kcdbd header through gl_djh, and db_status
 * separates pending documents, 0, from approved ones, 1. The source stock is tested at saving and
 * again at approval, since it can change in between. The list queries share fragments that expect
 * the header as h and the lines as l.
 */
#include "inventory/transfer.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/transferpost.h"

namespace {

// An empty text from CheckDocStock means there is nothing to object to. Otherwise the session
// setting decides whether the same text becomes a question the operator may accept or a refusal.
TDocCheck SourceStockCheck(const QString& number, const QString& source) {
  const QString s = CheckDocStock(number, source, QStringLiteral("DB"));
  if (s.isEmpty()) return TDocCheck::pass();
  return IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(s) : TDocCheck::refuse(s);
}

TDocSpec MakeSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("DB"));
  // The source stands for the document's warehouse, the same column the approval check reads its
  // stock warehouse from.
  s.warehouseCol = QStringLiteral("ck_out");
  s.line.price = QStringLiteral("db_dj");
  // Unlike a count, a transfer line keeps its quantity and its base quantity in separate columns.
  s.line.qty = QStringLiteral("db_sl");
  s.line.baseQty = QStringLiteral("db_zsl");
  s.line.amount = QStringLiteral("db_zje");
  s.line.sellingPrice = QStringLiteral("db_sj");
  // Lines and documents of the pending tab need the entry right, as adding lines does.
  s.rights = {QStringLiteral("kcgl"), 1, 8, 12, 1, 1};
  // This replaces the whole set of texts, so it must come before the single texts below or they
  // would be lost.
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.noLines = QStringLiteral("没有调拨商品，不能保存！");
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“库存调拨查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的调拨单，可以在“待审核调\r\n\r\n拨单”面板中，"
      "进行修改及审核操作！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.logSavedPending = QStringLiteral("增加未审核库存调拨单");
  t.logDeleteDoc = QStringLiteral("删除库存调拨单：");
  t.logDeleteEmptied = QStringLiteral("因删除单据的所有商品而删除库存调拨单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核调拨单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的调拨单！");
  t.noRightEntry = QStringLiteral("您没有权限进行库存调拨！");
  t.noRightApprove = QStringLiteral("您没有权限进行库存调拨审核！");
  s.approvalChecks = [](const QString& number, const TQuery& h) {
    return QList<TDocCheck>{SourceStockCheck(number, h.text(QStringLiteral("ck_out")))};
  };
  s.approve = [](qint64 id, const QString& approver) { return ApproveStockTransfer(id, approver); };
  s.deliversLater = [] { return false; };
  // Read from the session at each call. The spec is built only once, so a value taken while
  // building it would stay fixed when the setting changes.
  s.amountAtSellingPrice = [] { return Session().TransferPriceBasis == QLatin1String("1"); };
  return s;
}

// A warehouse's name by its code (first row), for the lists.
QString WarehouseName(const char* column) {
  // The column name becomes part of the SQL text and cannot be bound, so pass only fixed header
  // column names here.
  return QStringLiteral("(select w.ck_name from tzb_ckxx w where w.ck_sn=h.%1 order by w.id limit 1)")
      .arg(QLatin1String(column));
}
QString WarehouseShortCode(const char* column) {
  return QStringLiteral("(select w.ck_jm from tzb_ckxx w where w.ck_sn=h.%1 order by w.id limit 1)")
      .arg(QLatin1String(column));
}

// Header columns of every list: the header, both warehouse names and the handler.
QString HeaderColumns() {
  return QStringLiteral("h.*, ") + WarehouseName("ck_out") + QStringLiteral(" as dcck, ") + WarehouseName("ck_in") +
         QStringLiteral(" as drck, (select u.u_name from tzb_user u where u.u_sn=h.u_sn order by u.id limit 1) as u_name");
}

// A bound operator sees the documents of which either warehouse lists him.
void WarehouseRule(QString& where, QVariantList& params) {
  // The exists test gives a transfer one row even when both of its warehouses list the operator,
  // where a join would give two.
  if (!OperatorBoundToWarehouses()) return;
  where += QStringLiteral(" and exists (select 1 from tzb_ckxx w where w.ck_sn in (h.ck_out, h.ck_in) and "
                          "instr(coalesce(w.ck_asn,''), ?) > 0)");
  params << Session().CurOperatorSn;
}

// The approved documents of the filter: where text over the header h.
void ApprovedWhere(const TTransferFilter& f, QString& where, QVariantList& params) {
  where = QStringLiteral(" where coalesce(h.db_status,0)=1 and h.db_dbrq>=? and h.db_dbrq<=?");
  // where is assigned afresh but params is appended to, so callers pass an empty list or one whose
  // values belong to earlier placeholders. Range, operator and keys are bound in the order of
  // their conditions.
  params << QueryRangeParams(f.from, f.to);
  WarehouseRule(where, params);
  const struct {
    const char* column;
    const QString& key;
  } keys[] = {{"ck_out", f.out}, {"ck_in", f.in}, {"u_sn", f.clerk}};
  // An empty key and the key -1 both leave their column unfiltered, so with only the source chosen
  // a single condition is added.
  for (const auto& k : keys)
    if (!k.key.isEmpty() && k.key != QLatin1String("-1")) {
      where += QStringLiteral(" and h.%1=?").arg(QLatin1String(k.column));
      params << k.key;
    }
}

// Each name is a subselect limited to the lowest goods id, so duplicate goods codes do not
// multiply the lines.
const QString kLineGoods = QStringLiteral(
    "(select g.g_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as g_name, "
    "(select g.gg_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as gg_name, "
    "(select g.color_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as color_name");

}  // namespace

const TDocSpec& TransferDocSpec() {
  static const TDocSpec spec = MakeSpec();
  return spec;
}

bool TransferApproveOnSave() { return IsOnUnlessOff(Session().ApproveOnSave); }


// The checks are only stored here and run inside RunSaveFlow, before this function returns, which
// is what keeps their references to in and spec valid.
TSaveResult SaveTransfer(const TTransferInput& in) {
  const TDocSpec& spec = TransferDocSpec();
  const bool approve = TransferApproveOnSave();
  TSaveRequest r;
  r.number = in.number;
  r.date = in.date;
  r.approveOnSave = approve;
  r.warehouses = {in.fromSn, in.toSn};
  r.clerk = in.clerkSn;
  const auto refuseIf = [](bool refused, const QString& text) {
    return refused ? TDocCheck::refuse(text) : TDocCheck::pass();
  };
  r.checks << [&] { return refuseIf(DraftLineCount(spec, in.number) == 0, spec.texts.noLines); };
  r.checks << [&] { return refuseIf(in.clerkText.trimmed().isEmpty(), QStringLiteral("请选择经办人！")); };
  r.checks << [&] { return refuseIf(in.fromText.trimmed().isEmpty(), QStringLiteral("请选择调出仓库！")); };
  r.checks << [&] { return refuseIf(in.toText.trimmed().isEmpty(), QStringLiteral("请选择调入仓库！")); };
  // Placed after the tests for empty boxes, so two blank warehouses get the message about choosing
  // one and not the one about being equal.
  r.checks << [&] {
    return refuseIf(in.fromText.trimmed() == in.toText.trimmed(), QStringLiteral("调出仓库与调入仓库不能相同！"));
  };
  // Uses the same test as approval, so a shortage is reported before the operator is asked to
  // confirm the save.
  r.checks << [&] { return SourceStockCheck(in.number, in.fromSn); };
  r.checks << SaveConfirmation(spec, approve);
  r.write = [&](const QString& number) -> qint64 {
    // Uses the number handed to the callback, which need not be in.number, and starts the document
    // as pending whether or not approval follows.
    return posting::InsertRow("tzb_kcdbd", {{"gl_djh", number},
                                            {"ck_out", in.fromSn},
                                            {"ck_in", in.toSn},
                                            {"db_dbrq", in.date.left(10)},
                                            {"u_sn", in.clerkSn},
                                            {"db_note", SanitizeName(in.note.trimmed()).left(200)},
                                            {"a_name", Op()},
                                            {"db_status", 0},
                                            {"db_checker", QString()},
                                            {"db_chkrq", QString()}});
  };
  // The date is cut just as it is in the insert above, so the test sees the day that is stored.
  r.canApprove = [&](const QString& n) { return CanCheckDoc(n, in.date.left(10)); };
  r.logPending = [&spec](const QString& n, int lines) {
    WriteLog(spec.texts.logSavedPending + n + spec.texts.logLinesMid + QString::number(lines) + spec.texts.logLinesEnd);
  };
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveTransferNumber(const QString& number) { return ApproveOne(TransferDocSpec(), number); }

QStringList ApproveAllTransfers(const QList<TListedDoc>& docs) {
  // Each document gets the same CanCheckDoc test as a save with immediate approval.
  return ApproveAll(TransferDocSpec(), docs, [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

QString RedatePendingTransfer(const QString& number, const QString& newDate, const QString& note) {
  Transaction tx;
  // Redating may return another number, so the note is written under the result and within the
  // same transaction.
  const QString result = RedatePendingDoc(TransferDocSpec(), number, newDate.left(10));
  ExecSql(QStringLiteral("update tzb_kcdbd set db_note=? where gl_djh=? and coalesce(db_status,0)=0"),
          {SanitizeName(note.trimmed()).left(200), result});
  tx.commit();
  return result;
}

QString TransferDraftLinesSql() {
  return QStringLiteral("select l.*, ") + kLineGoods +
         QStringLiteral(" from tzb_dbsp l where l.gl_djh=? and l.a_name=? order by l.id");
}

QString TransferLinesSql() {
  return QStringLiteral("select l.*, ") + kLineGoods + QStringLiteral(" from tzb_dbsp l where l.gl_djh=? order by l.id");
}

TQueryStatement PendingTransfersStatement(const QString& key) {
  TQueryStatement st;
  QString where = QStringLiteral(" where coalesce(h.db_status,0)=0");
  WarehouseRule(where, st.params);
  const QString k = SanitizeText(key.trimmed());
  if (!k.isEmpty()) {
    // The columns may be subselects because each is simply put before a like. Every entry adds one
    // placeholder and one value in the same pass, so a column can be added here without further
    // changes.
    const QStringList cols = {QStringLiteral("h.gl_djh"),         QStringLiteral("h.db_note"),
                              QStringLiteral("h.ck_out"),         QStringLiteral("h.ck_in"),
                              WarehouseShortCode("ck_in"),        WarehouseName("ck_in"),
                              WarehouseShortCode("ck_out"),       WarehouseName("ck_out")};
    QStringList parts;
    for (const QString& c : cols) {
      parts << c + QStringLiteral(" like ? escape '\\'");
      st.params << ContainsPattern(k);
    }
    where += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
  }
  st.sql = QStringLiteral("select ") + HeaderColumns() + QStringLiteral(" from tzb_kcdbd h") + where +
           QStringLiteral(" order by h.gl_djh");
  return st;
}

TQueryStatement TransferQueryStatement(int view, const TTransferFilter& f) {
  TQueryStatement st;
  QString where;
  // Fills where and the values before a view is chosen, so all views cover the same documents and
  // their totals agree.
  ApprovedWhere(f, where, st.params);
  switch (view) {
    case 0:
      st.sql = QStringLiteral("select ") + HeaderColumns() + QStringLiteral(" from tzb_kcdbd h") + where +
               QStringLiteral(" order by h.gl_djh desc");
      break;
    case 1:
      // Groups by goods and unit, so quantities in different units are not added together: 3 and 2
      // boxes plus 4 pieces give two rows, 5 and 4. The filter sits in a subselect because it
      // refers to h, which the outer query does not have.
      st.sql = QStringLiteral(
                   "select l.g_sn, l.dw_name, sum(l.db_sl) as sl, sum(l.db_zje) as zje, g.g_name, g.gg_name, "
                   "g.color_name, g.g_sccs, g.g_bz from tzb_dbsp l left join tzb_goods g on g.id=(select min(g2.id) "
                   "from tzb_goods g2 where g2.g_sn=l.g_sn) where l.gl_djh in (select h.gl_djh from tzb_kcdbd h") +
               where + QStringLiteral(") group by l.g_sn, l.dw_name order by l.g_sn");
      break;
    default:
      // One row per line with the header columns repeated; the line's id is renamed line_id
      // because h.* already brings an id.
      st.sql = QStringLiteral("select ") + HeaderColumns() +
               QStringLiteral(", l.id as line_id, l.g_sn, l.dw_name, l.db_sl, l.db_dj, l.db_zje, l.db_sj, ") + kLineGoods +
               QStringLiteral(" from tzb_dbsp l join tzb_kcdbd h on h.gl_djh=l.gl_djh") + where +
               QStringLiteral(" order by h.gl_djh desc, l.id");
      break;
  }
  return st;
}

// Lists the lines behind one row of the grouped view. A null unit is compared as empty text, so
// the group without a unit is found by passing an empty unit.
TQueryStatement TransferGoodsRowsStatement(const TTransferFilter& f, const QString& goods, const QString& unit) {
  TQueryStatement st;
  QString where;
  ApprovedWhere(f, where, st.params);
  st.sql = QStringLiteral("select ") + HeaderColumns() +
           QStringLiteral(", l.g_sn, l.db_sl, l.db_dj, l.db_zje, l.db_sj from tzb_dbsp l join tzb_kcdbd h on "
                          "h.gl_djh=l.gl_djh") +
           where + QStringLiteral(" and l.g_sn=? and coalesce(l.dw_name,'')=? order by h.id desc, l.id");
  // Bound last because the goods and unit conditions follow the filter's text.
  st.params << goods << unit;
  return st;
}
