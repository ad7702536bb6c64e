/*
 * Handles two mirrored stock documents: a split (CF) takes one goods item out and brings its parts
 * in, a bundle (KB) takes the parts out and brings one item in. The flag bundle picks tables and
 * columns, so both kinds share one path. Lines reach the line table from the staging table or a
 * template, can be previewed, and get their header in SaveSplitBundle; approval runs through the
 * kind's TDocSpec. A bundle's unit cost is worked out from its lines, a split's is handed in.
 * Until the save, lines are told apart by number and operator.
 */
#include "inventory/splitbundle.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/staging.h"
#include "inventory/stocklines.h"
#include "inventory/transfer.h"
#include "ledger/postingutil.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

using posting::InsertRow;
using posting::RoundTo;

namespace {

// A column of the kind's tables: "cf_sl" or "kb_sl".
QString SbKindCol(bool bundle, const char* suffix) {
  return (bundle ? QStringLiteral("kb_") : QStringLiteral("cf_")) + QLatin1String(suffix);
}
QString SbHeader(bool bundle) { return bundle ? QStringLiteral("tzb_kbd") : QStringLiteral("tzb_cfd"); }
QString SbLines(bool bundle) { return bundle ? QStringLiteral("tzb_kbsp") : QStringLiteral("tzb_cfsp"); }
// The date columns differ in more than the prefix, so SbKindCol cannot build them.
QString SbDateCol(bool bundle) { return bundle ? QStringLiteral("kb_kbrq") : QStringLiteral("cf_cfrq"); }

// A bundle's lines short of stock: asked where negative stock is allowed, refused where not.
TDocCheck BundleStockCheck(const QString& number) {
  // An empty shortage text means that all lines are covered. Otherwise the same text serves as a
  // question or as a refusal, depending on the session's setting.
  const QString shortage = BundleStockShortage(number);
  if (shortage.isEmpty()) return TDocCheck::pass();
  return IsTrueText(Session().AllowZeroStockOut) ? TDocCheck::question(shortage) : TDocCheck::refuse(shortage);
}

TDocSpec MakeSplitBundleSpec(bool bundle) {
  TDocSpec s;
  // Must come first: it fills the kind's common fields, among them the prefix that the approve
  // function copies further down.
  FillSpecFromKind(s, bundle ? QStringLiteral("KB") : QStringLiteral("CF"));
  s.warehouseCol = QStringLiteral("ck_sn");
  s.line.price = SbKindCol(bundle, "dj");
  s.line.qty = SbKindCol(bundle, "sl");
  s.line.amount = SbKindCol(bundle, "zje");
  // Lines and documents of the pending tabs need the entry right, as adding lines does.
  s.rights = {QStringLiteral("kcgl"), 5, 11, 15, 5, 5};
  s.texts = TradeDocTexts();
  // A reference into the spec, taken after the trade texts were assigned; the lines below replace
  // single texts and leave the others as the trade documents have them.
  TDocTexts& t = s.texts;
  const QString w = bundle ? QStringLiteral("捆绑") : QStringLiteral("拆分");
  t.noLines = bundle ? QStringLiteral("没有被捆绑的商品，不能保存！") : QStringLiteral("没有拆分成的商品，不能保存！");
  t.confirmApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“") + w +
                     QStringLiteral("查询”功能中取消审核！");
  t.confirmPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的") + w +
                     QStringLiteral("单，可以在“待审核") + w.left(1) + QStringLiteral("\r\n\r\n") + w.mid(1) +
                     QStringLiteral("单”面板中，进行修改及审核操作！");
  t.askApproveOne = QStringLiteral("您确定要审核当前选中的单据吗！");
  t.logSavedPending = QStringLiteral("增加未审核") + w + QStringLiteral("单");
  t.logDeleteDoc = QStringLiteral("删除商品") + w + QStringLiteral("单：");
  t.logDeleteEmptied = t.logDeleteDoc;
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限在“待审核") + w + QStringLiteral("单”中添加或修改商品！");
  t.noRightDelete = QStringLiteral("您没有权限删除“待审核”的") + w + QStringLiteral("单！");
  // Copied into a local so that the lambda holds its own text; capturing s would leave it with a
  // reference to a local that is gone after the return.
  const QString prefix = s.prefix;
  s.approve = [prefix](qint64 id, const QString& approver) { return ApproveSplitBundle(prefix, id, approver); };
  // Only a bundle's header cost depends on its lines, so a split gets no recomputation when a line
  // changes.
  if (bundle) s.recomputeHeader = [](const QString& n) { RecomputeBundleCost(n); };
  // The parts of a bundle leave stock, so their stock is tested again at approval.
  if (bundle)
    s.approvalChecks = [](const QString& n, const TQuery&) { return QList<TDocCheck>{BundleStockCheck(n)}; };
  s.deliversLater = [] { return false; };
  return s;
}

// A stock value that does not convert to a number counts as 0.
double SbStock(const QString& warehouse, const QString& goods) { return GetStockQty(warehouse, goods).toDouble(); }

// Turns a grid column into an order expression for SplitBundlePickerGoodsSql and must fit its
// aliases: a bundle reads stock rows k, so kc_sl is the warehouse quantity, while a split has no k
// and sorts by the goods' total g_kc. Unknown columns fall to the default order, so the given text
// enters the SQL only after a match.
QString SbSortExpr(bool bundle, const QString& column) {
  static const QStringList goodsCols = {"g_sn", "g_name", "dw_name", "gg_name", "color_name", "g_jm"};
  if (goodsCols.contains(column)) return QStringLiteral("g.") + column;
  if (column == QLatin1String("kc_sl")) return bundle ? QStringLiteral("k.kc_sl") : QStringLiteral("g.g_kc");
  if (bundle && column == QLatin1String("kc_cbj")) return QStringLiteral("k.kc_cbj");
  return bundle ? QStringLiteral("g.g_sn") : QStringLiteral("g.g_cgpl desc, g.g_sn");
}

// Each name is fetched by a subselect limited to one row, so a goods or warehouse code listed
// twice does not multiply the document's lines. The line table must carry the alias l.
const QString kSbGoodsCols = QStringLiteral(
    "(select g.g_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as g_name, "
    "(select g.dw_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as dw_name, "
    "(select g.gg_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as gg_name, "
    "(select g.color_name from tzb_goods g where g.g_sn=l.g_sn order by g.id limit 1) as color_name, "
    "(select w.ck_name from tzb_ckxx w where w.ck_sn=l.ck_sn order by w.id limit 1) as ck_name");

}  // namespace

// Built at the first call and kept for the whole run, so its address stays the same;
// RedatePendingSplitBundle tells the kinds apart by that address.
const TDocSpec& SplitDocSpec() {
  static const TDocSpec spec = MakeSplitBundleSpec(false);
  return spec;
}
const TDocSpec& BundleDocSpec() {
  static const TDocSpec spec = MakeSplitBundleSpec(true);
  return spec;
}
// The kind is read from the first two letters, in either case. Any other number gives a null
// pointer, which callers have to test.
const TDocSpec* SplitBundleSpecOf(const QString& number) {
  if (number.startsWith(QLatin1String("CF"), Qt::CaseInsensitive)) return &SplitDocSpec();
  if (number.startsWith(QLatin1String("KB"), Qt::CaseInsensitive)) return &BundleDocSpec();
  return nullptr;
}

double BundleUnitCost(double linesTotal, double qty) {
  // With a lines' total of 100 and a quantity of 3 the cost is 33.33333333. A quantity of zero or
  // less is replaced by 1, so there is no division by zero and the whole total becomes the unit
  // cost.
  return RoundTo(linesTotal / (qty > 0 ? qty : 1.0), 8);
}

double SplitBundleLinesTotal(bool bundle, const QString& number, bool draftOnly) {
  QString sql = QStringLiteral("select coalesce(sum(") + SbKindCol(bundle, "zje") + QStringLiteral("),0) from ") +
                SbLines(bundle) + QStringLiteral(" where gl_djh=?");
  QVariantList p{number};
  // While a document is being entered, only the operator's own lines under the number count; for a
  // saved one the lines of all operators do. The operator is bound after the number, as in the
  // text. Without lines the sum is 0.
  if (draftOnly) {
    sql += QStringLiteral(" and a_name=?");
    p << Op();
  }
  return QueryNumber(sql, p);
}

void RecomputeBundleCost(const QString& number) {
  Transaction tx;
  // Quantity and lines are read and the cost written in one transaction. The status condition on
  // the update leaves an approved header as it is.
  const double qty = QueryNumber(QStringLiteral("select coalesce(kb_sl,0) from tzb_kbd where gl_djh=? order by id limit 1"), {number});
  ExecSql(QStringLiteral("update tzb_kbd set kb_cbj=? where gl_djh=? and coalesce(kb_status,0)=0"),
          {BundleUnitCost(SplitBundleLinesTotal(true, number, false), qty), number});
  tx.commit();
}

bool CheckSplitBundleStep(const TSplitBundleInput& in) {
  // Shows the reason and gives false, so that each test below can leave with a single return.
  const auto refuse = [](const QString& t) {
    ShowInfo(t);
    return false;
  };
  if (in.warehouseText.trimmed().isEmpty()) return refuse(QStringLiteral("请添加仓库信息！"));
  if (in.goods.isEmpty() || QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {in.goods}).isNull())
    return refuse(in.bundle ? QStringLiteral("捆绑成的商品不存在，请选择捆绑成的商品！")
                            : QStringLiteral("被拆分商品不存在，请选择被拆分商品！"));
  // Written as a negation so that a NaN is refused too; qty <= 0 would let it pass.
  if (!(in.qty > 0)) return refuse(in.bundle ? QStringLiteral("捆绑数量必须大于0！") : QStringLiteral("拆分数量必须大于0！"));
  // In a split the header goods leaves the warehouse, so its stock limits the quantity. In a
  // bundle it arrives, and the lines are limited instead, in SaveSplitBundleLine and
  // BundleStockCheck.
  if (!in.bundle && posting::QtyExceeds(in.qty, SbStock(in.warehouseSn, in.goods)))
    return refuse(QStringLiteral("拆分数量不允许大于库存数量！"));
  return true;
}

void WriteSplitBundlePreview(const TSplitBundleInput& in) {
  Transaction tx;
  // Clears the operator's previous preview in this work session, so that repeated previews do not
  // add up.
  ExecSql(QStringLiteral("delete from tzb_cfsptmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  const double sign = in.bundle ? 1 : -1;  // the header goods arrives in a bundle, leaves in a split
  const double cost = in.bundle ? BundleUnitCost(SplitBundleLinesTotal(true, in.number, true), in.qty) : in.cost;
  // Puts quantity and value in the out or the in columns by the sign and leaves the other pair at
  // zero. Splitting 2 of 10 in stock gives an out quantity of 2 and a remaining stock of 10 - 2 =
  // 8; a part with 4 in stock and 6 arriving ends at 10.
  const auto row = [](const QString& goods, double sign, double qty, double value, double stock) {
    InsertRow("tzb_cfsptmp",
              {{"g_sn", goods},
               {"g_name", QueryScalar(QStringLiteral("select g_name from tzb_goods where g_sn=? order by id limit 1"), {goods})},
               {"tmp_cksl", sign < 0 ? qty : 0.0},
               {"tmp_ckje", sign < 0 ? value : 0.0},
               {"tmp_rksl", sign > 0 ? qty : 0.0},
               {"tmp_rkje", sign > 0 ? value : 0.0},
               {"tmp_currkc", stock},
               {"tmp_kc", stock + sign * qty},
               {"a_name", Op()}});
  };
  // The header goods is written first, and the list is read by id, so it stands above its parts.
  row(in.goods, sign, in.qty, in.qty * cost, SbStock(in.warehouseSn, in.goods));
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select g_sn, ck_sn, ") + SbKindCol(in.bundle, "sl") + QStringLiteral(" as sl, ") +
                SbKindCol(in.bundle, "zje") + QStringLiteral(" as zje from ") + SbLines(in.bundle) +
                QStringLiteral(" where gl_djh=? and a_name=? order by id"),
            {in.number, Op()});
  // The lines move against the header, hence the turned sign. Each takes the stock of its own
  // warehouse as it stands now, not the result of a row above it.
  for (; !l.eof(); l.next())
    row(l.text(QStringLiteral("g_sn")), -sign, l.num(QStringLiteral("sl")), l.num(QStringLiteral("zje")),
        SbStock(l.text(QStringLiteral("ck_sn")), l.text(QStringLiteral("g_sn"))));
  tx.commit();
}

QString SplitBundlePreviewSql() {
  // The caller binds the operator as the only parameter.
  return QStringLiteral("select * from tzb_cfsptmp where a_name=? and coalesce(w_key,'')=qw_wkey() order by id");
}

TSaveResult SaveSplitBundle(const TSplitBundleInput& typed) {
  TSplitBundleInput in = typed;
  // Rounded before anything else, so the checks, the cost and the header row work with the same
  // quantity.
  in.qty = posting::KeptQty(typed.qty);
  const TDocSpec& spec = SplitBundleSpec(in.bundle);
  const bool approve = TransferApproveOnSave();
  // No partner: the stock documents' refusals are the trade documents' less the partner.
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, {}, {}, in.clerkText.trimmed(), in.warehouseText.trimmed(),
                                    approve);
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  // Template lines are kept per one piece of the header goods, because LoadSplitBundleTemplate
  // multiplies them by the wanted quantity. Saving from a document of 2 would double every later
  // use, so any other quantity than 1 is refused, within the tolerance. The lambda refers to
  // locals of this function, so it must run before the function returns.
  r.checks << [&] {
    if (!in.asTemplate || std::fabs(in.qty - 1) <= posting::kQtyTolerance) return TDocCheck::pass();
    return TDocCheck::refuse(in.bundle ? QStringLiteral("捆绑成的商品捆绑数量必须等于 1 才能作为模板！")
                                       : QStringLiteral("被拆分的商品拆分数量必须等于 1 才能作为模板！"));
  };
  r.checks << SaveConfirmation(spec, approve);
  // Approved on save: a bundle's shortage is asked before the transaction (refused inside it
  // when negative stock is forbidden).
  if (approve && in.bundle) r.checks << [&in] { return BundleStockCheck(in.number); };
  // The number comes from the save flow, so lines, header and template are addressed by it and not
  // by in.number.
  r.write = [&in](const QString& number) -> qint64 {
    const QString note = SanitizeName(in.note.trimmed()).left(200);
    // A bundle's cost is summed here from the operator's lines at the moment of writing; a split
    // keeps the cost it was given.
    const double cost = in.bundle ? BundleUnitCost(SplitBundleLinesTotal(true, number, true), in.qty) : in.cost;
    // The header starts with status 0 and no checker, also when approval on save is wanted; this
    // function only writes, the approval belongs to the flow.
    const qint64 id = in.bundle ? InsertRow("tzb_kbd", {{"gl_djh", number}, {"ck_sn", in.warehouseSn},
                                                        {"kb_kbrq", in.date.left(10)}, {"g_sn", in.goods},
                                                        {"kb_cbj", cost}, {"kb_sl", in.qty}, {"kb_status", 0},
                                                        {"kb_checker", QString()}, {"kb_chkrq", QString()},
                                                        {"u_sn", in.clerkSn}, {"a_name", Op()}, {"kb_note", note}})
                                : InsertRow("tzb_cfd", {{"gl_djh", number}, {"ck_sn", in.warehouseSn},
                                                        {"cf_cfrq", in.date.left(10)}, {"g_sn", in.goods},
                                                        {"cf_cbj", cost}, {"cf_sl", in.qty}, {"cf_status", 0},
                                                        {"cf_checker", QString()}, {"cf_chkrq", QString()},
                                                        {"u_sn", in.clerkSn}, {"a_name", Op()}, {"cf_note", note}});
    // Copies the stored lines, so they must already lie under this number.
    if (in.asTemplate) SaveSplitBundleTemplate(in.bundle, in.goods, number);
    return id;
  };
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveSplitBundleNumber(const QString& number) {
  const TDocSpec* spec = SplitBundleSpecOf(number);
  // An unknown prefix is answered with NoLines instead of an exception.
  return spec ? ApproveOne(*spec, number) : ApproveOutcome::NoLines;
}

QStringList ApproveAllSplitBundle(const QList<TListedDoc>& docs) {
  // The spec is looked up for each number, so a list may mix splits and bundles.
  return ApproveAllBy([](const QString& n) { return SplitBundleSpecOf(n); }, docs,
                      [](const QString& n, const QString& d) { return CanCheckDoc(n, d); });
}

// ---------------------------------------------------------------- templates

void SaveSplitBundleTemplate(bool bundle, const QString& goods, const QString& number) {
  Transaction tx;
  const QString flag = bundle ? QStringLiteral("kb") : QStringLiteral("cf");
  // The goods' old template of this kind goes first, so the new lines replace it instead of
  // joining it. The other kind's template of the same goods stays, as the flag is part of the
  // condition.
  ExecSql(QStringLiteral("delete from tzb_cfkbmb where pl_flag=? and g_sn=?"), {flag, goods});
  // Takes all lines of the number, whichever operator entered them. The parameters follow the
  // text: goods and flag stand in the select list, the number in the condition.
  ExecSql(QStringLiteral("insert into tzb_cfkbmb (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) select ?, g_sn, ck_sn, ") +
              SbKindCol(bundle, "sl") + QStringLiteral(", ? from ") + SbLines(bundle) +
              QStringLiteral(" where gl_djh=? order by id"),
          {goods, flag, number});
  tx.commit();
}

QString LoadSplitBundleTemplate(bool bundle, const QString& number, const QString& date, const QString& goods, double qty) {
  const TDocSpec& spec = SplitBundleSpec(bundle);
  return AddUnderNumber(spec, number, date, [&](const QString& n) {
    // Only the operator's own lines give way to the template.
    ExecSql(QStringLiteral("delete from ") + SbLines(bundle) + QStringLiteral(" where gl_djh=? and a_name=?"), {n, Op()});
    // Prices are today's g_pjjj, not those of the document the template came from. A template line
    // of 2 with price 5 and a quantity of 3 gives 6 pieces and an amount of 30. The inner join
    // leaves out template lines whose goods no longer exists; the lowest id keeps a repeated code
    // from doubling a line.
    ExecSql(QStringLiteral("insert into ") + SbLines(bundle) + QStringLiteral(" (gl_djh, ") + SbKindCol(bundle, "dj") +
                QStringLiteral(", ") + SbKindCol(bundle, "sl") + QStringLiteral(", ") + SbKindCol(bundle, "zje") +
                QStringLiteral(", g_sn, a_name, ck_sn) select ?, coalesce(g.g_pjjj,0), t.pl_sl*?, t.pl_sl*coalesce(g.g_pjjj,0)*?, "
                               "t.pl_gsn, ?, t.ck_sn from tzb_cfkbmb t join tzb_goods g on g.id=(select min(g2.id) from "
                               "tzb_goods g2 where g2.g_sn=t.pl_gsn) where t.g_sn=? and t.pl_flag=? order by t.id"),
            {n, qty, qty, Op(), goods, bundle ? QStringLiteral("kb") : QStringLiteral("cf")});
  });
}

QString TemplateGoodsSql(bool bundle) {
  // Takes no parameters; the kind is one of two literals set here.
  return QStringLiteral("select g.* from tzb_goods g where exists (select 1 from tzb_cfkbmb t where t.g_sn=g.g_sn and "
                        "t.pl_flag='") +
         (bundle ? QStringLiteral("kb") : QStringLiteral("cf")) + QStringLiteral("') order by g.g_sn");
}

QString TemplateLinesSql(bool bundle) {
  // A left join, so a line whose goods is missing still shows with empty names, although loading
  // the template leaves it out.
  return QStringLiteral("select t.id, t.pl_gsn, t.pl_sl, t.ck_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, "
                        "(select w.ck_name from tzb_ckxx w where w.ck_sn=t.ck_sn order by w.id limit 1) as ck_name from "
                        "tzb_cfkbmb t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                        "g2.g_sn=t.pl_gsn) where t.g_sn=? and t.pl_flag='") +
         (bundle ? QStringLiteral("kb") : QStringLiteral("cf")) + QStringLiteral("' order by t.id");
}

// ---------------------------------------------------------------- line entry

TSplitBundleContext PendingSplitBundleContext(const QString& number) {
  TSplitBundleContext c;
  // Every number that does not start with KB is treated as a split.
  c.bundle = number.startsWith(QLatin1String("KB"), Qt::CaseInsensitive);
  c.number = number;
  c.pending = true;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select g_sn, ") + SbDateCol(c.bundle) + QStringLiteral(" as rq from ") + SbHeader(c.bundle) +
                QStringLiteral(" where gl_djh=? order by id limit 1"),
            {number});
  c.headerGoods = h.text(QStringLiteral("g_sn"));
  c.date = h.text(QStringLiteral("rq")).left(10);
  return c;
}

QString SplitBundlePickerGoodsSql(bool bundle, bool byClass, const QString& sortColumn, bool descending) {
  // Parts of a bundle are picked from one warehouse's stock rows, parts of a split from all goods
  // in use with their total stock. The parameters to bind are therefore the warehouse (bundle
  // only), the class (only with byClass) and the header goods, in this order.
  QString sql = bundle ? QStringLiteral("select g.*, k.kc_sl, k.kc_cbj from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn "
                                        "where k.ck_sn=?")
                       : QStringLiteral("select g.*, g.g_kc as kc_sl from tzb_goods g where 1=1");
  sql += QStringLiteral(" and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  if (byClass) sql += QStringLiteral(" and g.gc_sn=?");
  // No header goods chosen yet binds as null: compare with '' then.
  sql += QStringLiteral(" and g.g_sn<>coalesce(?,'') order by ") + SbSortExpr(bundle, sortColumn) +
         (descending && !sortColumn.isEmpty() ? QStringLiteral(" desc") : QString());
  return sql;
}

QString SplitBundleStagingSql() {
  // In these staging rows ghs_sn holds the warehouse code, as StageSb writes it, which is why the
  // warehouse name is looked up through it. The newest row comes first.
  return QStringLiteral("select t.id, t.g_sn, t.ts_dj, t.ts_sl, t.ts_zje, t.ghs_sn, g.g_name, g.dw_name, g.gg_name, "
                        "g.color_name, (select w.ck_name from tzb_ckxx w where w.ck_sn=t.ghs_sn order by w.id limit 1) as "
                        "ck_name from tzb_tempspxf2 t left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 "
                        "where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id desc");
}

double SplitBundleAmount(double cost, double qty) {
  const double a = cost * qty;
  // With the setting on and two decimals, 1.2345 * 3 = 3.7035 becomes 3.70; with it off the
  // product stays unrounded.
  return IsTrueText(Session().TotalsDecimalsOn) ? RoundTo(a, posting::TotalsDecimals()) : a;
}

namespace {

void StageSb(const QString& goods, const QString& warehouse, double typedQty, double cost) {
  // The amount is worked out from the kept quantity, so the row's price, quantity and amount
  // belong together.
  const double qty = posting::KeptQty(typedQty);
  InsertRow("tzb_tempspxf2", {{"g_sn", goods},
                              {"ts_dj", cost},
                              {"ts_sl", qty},
                              {"ts_zje", SplitBundleAmount(cost, qty)},
                              {"ts_dzl", 1},
                              {"a_name", Op()},
                              {"ghs_sn", warehouse}});
}

}  // namespace

bool DirectAddSplitBundle(const TSplitBundleContext& c, const QString& goods, const QString& warehouse, double stock) {
  // Adds exactly one piece, so a bundle part needs a stock of 1, less the tolerance. The parts of
  // a split arrive in stock and need none.
  if (c.bundle && stock < 1 - posting::kQtyTolerance) {
    ShowInfo(QStringLiteral("被捆绑商品的数量不不足，不能添加！"));
    return false;
  }
  StageSb(goods, warehouse, 1, GetCostPrice(goods, warehouse, c.date));
  return true;
}

// Moves the operator's staged rows into the line table under the number that TakeStagingInto hands
// to the lambda; the context decides whether that is a pending document or the one being entered.
QString TakeSplitBundleStaging(const TSplitBundleContext& c) {
  const TDocSpec& spec = SplitBundleSpec(c.bundle);
  const auto copy = [&](const QString& number) {
    // The columns are matched by position: ts_dj, ts_sl and ts_zje go to price, quantity and
    // amount, and ghs_sn to the line's warehouse. Reading by id keeps the order in which the goods
    // were staged.
    ExecSql(QStringLiteral("insert into ") + SbLines(c.bundle) + QStringLiteral(" (gl_djh, ") + SbKindCol(c.bundle, "dj") +
                QStringLiteral(", ") + SbKindCol(c.bundle, "sl") + QStringLiteral(", ") + SbKindCol(c.bundle, "zje") +
                QStringLiteral(", g_sn, a_name, ck_sn) select ?, ts_dj, ts_sl, ts_zje, g_sn, a_name, ghs_sn from "
                               "tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
            {number, Op()});
    // Must follow the copy, which reads the rows cleared here; without it the next take would add
    // the same goods again.
    ClearStaging();
  };
  return TakeStagingInto(spec, c.pending, c.number, c.date, copy);
}

TSplitBundleLine SplitBundleLineStart(SplitBundleLineMode mode, const TSplitBundleContext& c, const QString& goods,
                                      qint64 rowId, const QString& warehouse) {
  TSplitBundleLine v;
  v.goods = goods;
  v.rowId = rowId;
  v.warehouse = warehouse;
  // A new line has no row yet and starts from the cost price at the document's date. The other
  // modes start from the stored row, with the cost it was entered at.
  if (mode == SplitBundleLineMode::StagedAdd) {
    v.cost = GetCostPrice(goods, warehouse, c.date);
  } else {
    TQuery r;
    // Both queries name their columns sl, dj and ck, so one block below reads a staged row as well
    // as a document line.
    if (mode == SplitBundleLineMode::StagedModi)
      OpenQuery(r, QStringLiteral("select g_sn, ts_sl as sl, ts_dj as dj, ghs_sn as ck from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {rowId});
    else
      OpenQuery(r,
                QStringLiteral("select g_sn, ") + SbKindCol(c.bundle, "sl") + QStringLiteral(" as sl, ") +
                    SbKindCol(c.bundle, "dj") + QStringLiteral(" as dj, ck_sn as ck from ") + SbLines(c.bundle) +
                    QStringLiteral(" where id=?"),
                {rowId});
    // When the row is gone, the goods and warehouse passed in stay.
    if (!r.eof()) {
      v.goods = r.text(QStringLiteral("g_sn"));
      v.qty = r.num(QStringLiteral("sl"));
      v.cost = r.num(QStringLiteral("dj"));
      // A bundle line keeps its warehouse; a split line's may be chosen again.
      if (c.bundle || v.warehouse.isEmpty()) v.warehouse = r.text(QStringLiteral("ck"));
    }
  }
  // Read last, because the goods and the warehouse may just have been replaced by the stored ones.
  v.stock = SbStock(v.warehouse, v.goods);
  return v;
}

bool SaveSplitBundleLine(SplitBundleLineMode mode, const TSplitBundleContext& c, const TSplitBundleLine& typed) {
  TSplitBundleLine v = typed;
  // Rounded first, so that the refusals and the written amount use the quantity that is stored.
  v.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(v.qty, QStringLiteral("数量"), {{v.cost, QStringLiteral("成本价")}});
      !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // The stock is read again for the chosen warehouse instead of taking the figure the dialog was
  // opened with.
  if (c.bundle && posting::QtyExceeds(v.qty, SbStock(v.warehouse, v.goods))) {
    ShowInfo(QStringLiteral("被捆绑商品的数量不能大于库存数量！"));
    return false;
  }
  const TDocSpec& spec = SplitBundleSpec(c.bundle);
  const double amount = SplitBundleAmount(v.cost, v.qty);
  const QString L = SbLines(c.bundle);
  // Gives the set part of an update and appends its values in the same order; the two must be
  // changed together. With an operator given, a_name is set as well, otherwise the line keeps the
  // one it has.
  const auto writeLine = [&](const QString* op, QVariantList& p) {
    QString sql = SbKindCol(c.bundle, "dj") + QStringLiteral("=?, ") + SbKindCol(c.bundle, "sl") + QStringLiteral("=?, ") +
                  SbKindCol(c.bundle, "zje") + QStringLiteral("=?, ck_sn=?");
    p << v.cost << v.qty << amount << v.warehouse;
    if (op) {
      sql += QStringLiteral(", a_name=?");
      p << *op;
    }
    return sql;
  };
  switch (mode) {
    case SplitBundleLineMode::Entry:
    case SplitBundleLineMode::Pending:
      // A pending document's bundle cost follows through the kind's header recomputation.
      return WriteStockDocLine(spec, mode == SplitBundleLineMode::Pending, c.number, L, v.rowId, writeLine);
    case SplitBundleLineMode::StagedAdd:
      // Passes the cost and quantity only; StageSb works out the same amount from them.
      StageSb(v.goods, v.warehouse, v.qty, v.cost);
      return true;
    case SplitBundleLineMode::StagedModi:
      // The operator and the work key stand in the condition next to the id, so a row of someone
      // else's staging is not changed.
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_dj=?, ts_sl=?, ts_zje=?, ghs_sn=? where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {v.cost, v.qty, amount, v.warehouse, v.rowId, Op()});
      return true;
  }
  return true;
}

// ---------------------------------------------------------------- lists

QString SbLineAliases(bool bundle) {
  // Gives both kinds the same names dj, sl and zje, so one grid can show either. The text ends
  // with a comma and must be followed by another column.
  return QStringLiteral("l.") + SbKindCol(bundle, "dj") + QStringLiteral(" as dj, l.") + SbKindCol(bundle, "sl") +
         QStringLiteral(" as sl, l.") + SbKindCol(bundle, "zje") + QStringLiteral(" as zje, ");
}

QString SplitBundleDraftLinesSql(bool bundle) {
  // For a document still being entered: binds the number and the operator, so lines of others
  // under the same number stay out. SplitBundleLinesSql binds the number alone.
  return QStringLiteral("select l.*, ") + SbLineAliases(bundle) + kSbGoodsCols + QStringLiteral(" from ") + SbLines(bundle) +
         QStringLiteral(" l where l.gl_djh=? and l.a_name=? order by l.id");
}

QString SplitBundleLinesSql(bool bundle) {
  return QStringLiteral("select l.*, ") + SbLineAliases(bundle) + kSbGoodsCols + QStringLiteral(" from ") + SbLines(bundle) +
         QStringLiteral(" l where l.gl_djh=? order by l.id");
}

namespace {

QString SbHeaderCols(bool bundle) {
  const QString p = bundle ? QStringLiteral("kb_") : QStringLiteral("cf_");
  // Every %1 in this first part becomes the kind's prefix; the text joined on afterwards is not
  // touched by arg. The names without prefix serve both kinds. The amount is not stored but
  // multiplied: a cost of 12.5 and a quantity of 4 show 50.
  return QStringLiteral("h.*, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, h.%1cbj as cbj, h.%1sl as sl, "
                        "h.%1cbj*h.%1sl as zje, h.%1note as dnote, h.%1checker as checker, h.%1chkrq as chkrq, ")
             .arg(p) +
         QStringLiteral("(select w.ck_name from tzb_ckxx w where w.ck_sn=h.ck_sn order by w.id limit 1) as ck_name, "
                        "(select u.u_name from tzb_user u where u.u_sn=h.u_sn order by u.id limit 1) as u_name, h.") +
         SbDateCol(bundle) + QStringLiteral(" as rq");
}

// Starts with the alias h and must directly follow the header table's name. The left join keeps
// documents whose goods record is missing, and the lowest id keeps a repeated code from doubling
// them.
const QString kSbGoodsJoin =
    QStringLiteral(" h left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=h.g_sn)");

void SbKeyWhere(bool bundle, const QString& key, QString& where, QVariantList& params) {
  const QString k = SanitizeText(key.trimmed());
  // A blank search text adds no condition and no parameter.
  if (k.isEmpty()) return;
  // The goods' name, short code, code or model; the number and the note as well.
  where += QStringLiteral(" and (coalesce(g.g_name,'') like ? escape '\\' or coalesce(g.g_jm,'') like ? escape '\\' or "
                          "h.g_sn like ? escape '\\' or coalesce(g.gg_name,'') like ? escape '\\' or "
                          "h.gl_djh like ? escape '\\' or coalesce(h.") +
           SbKindCol(bundle, "note") + QStringLiteral(",'') like ? escape '\\')");
  // One value for each of the six placeholders above; a column added there needs a higher count
  // here.
  for (int i = 0; i < 6; ++i) params << ContainsPattern(k);
}

void SbWarehouseRule(QString& where, QVariantList& params) {
  // An operator who is not bound to warehouses sees every document; for the others the warehouse's
  // ck_asn must contain the operator's code.
  if (!OperatorBoundToWarehouses()) return;
  where += QStringLiteral(" and exists (select 1 from tzb_ckxx w where w.ck_sn=h.ck_sn and instr(coalesce(w.ck_asn,''), ?) > 0)");
  params << Session().CurOperatorSn;
}

}  // namespace

TQueryStatement PendingSplitBundleStatement(bool bundle, const QString& key) {
  TQueryStatement st;
  // A null status counts as pending too.
  QString where = QStringLiteral(" where coalesce(h.") + SbKindCol(bundle, "status") + QStringLiteral(",0)=0");
  // Both helpers append to the text and to the parameters at once, so the placeholders stay in
  // step with the values in whatever order they are called.
  SbWarehouseRule(where, st.params);
  SbKeyWhere(bundle, key, where, st.params);
  st.sql = QStringLiteral("select ") + SbHeaderCols(bundle) + QStringLiteral(" from ") + SbHeader(bundle) + kSbGoodsJoin +
           where + QStringLiteral(" order by h.gl_djh");
  return st;
}

TQueryStatement SplitBundleQueryStatement(bool bundle, const QDate& from, const QDate& to, const QString& key,
                                          const TSplitBundleFilter& filter) {
  TQueryStatement st;
  QString where = QStringLiteral(" where coalesce(h.") + SbKindCol(bundle, "status") + QStringLiteral(",0)=1 and h.") +
                  SbDateCol(bundle) + QStringLiteral(">=? and h.") + SbDateCol(bundle) + QStringLiteral("<=?");
  // The two dates stand first in the text, so they are bound before the helpers and the filters
  // add theirs.
  st.params << QueryRangeParams(from, to);
  SbWarehouseRule(where, st.params);
  SbKeyWhere(bundle, key, where, st.params);
  // An empty key or -1 means that no choice was made and leaves the filter out.
  const auto keyed = [](const QString& k) { return !k.isEmpty() && k != QLatin1String("-1"); };
  if (keyed(filter.warehouse)) {
    where += QStringLiteral(" and h.ck_sn=?");
    st.params << filter.warehouse;
  }
  if (keyed(filter.clerk)) {
    where += QStringLiteral(" and h.u_sn=?");
    st.params << filter.clerk;
  }
  st.sql = QStringLiteral("select ") + SbHeaderCols(bundle) + QStringLiteral(" from ") + SbHeader(bundle) + kSbGoodsJoin +
           where + QStringLiteral(" order by h.gl_djh desc");
  return st;
}

// ---------------------------------------------------------------- entry tab

QString SplitBundleHeaderGoodsSql(bool bundle, const QString& sortColumn, bool descending) {
  // The mirror of the picker for the lines: the goods made by a bundle may be any in use, the
  // goods to be split must have a stock row in the warehouse. A split binds the warehouse and then
  // the number, a bundle the number alone.
  QString sql = bundle ? QStringLiteral("select g.*, g.g_kc as kc_sl from tzb_goods g where 1=1")
                       : QStringLiteral("select g.*, k.kc_sl, k.kc_cbj from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn "
                                        "where k.ck_sn=?");
  // Goods already among the document's lines are left out, so an item cannot be chosen as its own
  // part. The picker for the lines does the same from the other side.
  sql += QStringLiteral(" and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000' and not exists (select 1 from ") + SbLines(bundle) +
         QStringLiteral(" l where l.gl_djh=? and l.g_sn=g.g_sn)");
  static const QStringList goodsCols = {"g_sn", "g_name", "dw_name", "gg_name", "color_name"};
  QString order = QStringLiteral("g.g_sn");
  // Only listed names enter the order; any other column sorts by goods code, still following
  // descending.
  if (goodsCols.contains(sortColumn)) order = QStringLiteral("g.") + sortColumn;
  else if (sortColumn == QLatin1String("kc_sl")) order = bundle ? QStringLiteral("g.g_kc") : QStringLiteral("k.kc_sl");
  return sql + QStringLiteral(" order by ") + order + (descending ? QStringLiteral(" desc") : QString());
}

TSbStockRow SplitBundleStockRow(const QString& warehouse, const QString& goods) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select kc_sl, kc_cbj from tzb_kcsp where ck_sn=? and g_sn=? order by id limit 1"),
            {warehouse, goods});
  if (q.eof()) return {};
  // The leading true marks a row that was found, which tells a stock of zero from no stock row.
  return {true, q.num(QStringLiteral("kc_sl")), q.num(QStringLiteral("kc_cbj"))};
}

TSbBundleCost EntryBundleCost(const QString& number, double qty) {
  // Counts the operator's own draft lines: a total of 60 and a quantity of 4 give a unit cost of
  // 15.
  const double total = SplitBundleLinesTotal(true, number, true);
  return {total, BundleUnitCost(total, qty)};
}

void DiscardSplitBundleDraft(bool bundle, const QString& number) {
  Transaction tx;
  DeleteDraftRows(SplitBundleSpec(bundle), number);
  tx.commit();
}

void DeleteSplitBundleDraftLine(bool bundle, const QString& number, qint64 lineId) {
  DeleteDraftLine(SplitBundleSpec(bundle), number, lineId);
}

QString RedatePendingSplitBundle(const QString& number, const QString& newDate, const QString& note) {
  const TDocSpec* spec = SplitBundleSpecOf(number);
  if (!spec) throw AppError(PendingGoneText());
  // Works because SplitBundleSpecOf hands out the address of the one spec of each kind.
  const bool bundle = spec == &BundleDocSpec();
  Transaction tx;
  // The document may carry another number after the change of date, so the update of the note
  // below and the caller go on with the returned one.
  const QString result = RedatePendingDoc(*spec, number, newDate.left(10));
  // The note is replaced even by an empty one, and only while the document is still pending. Both
  // changes share the transaction, so the new date is not kept without its note.
  ExecSql(QStringLiteral("update ") + SbHeader(bundle) + QStringLiteral(" set ") + SbKindCol(bundle, "note") +
              QStringLiteral("=? where gl_djh=? and coalesce(") + SbKindCol(bundle, "status") + QStringLiteral(",0)=0"),
          {SanitizeName(note.trimmed()).left(200), result});
  tx.commit();
  return result;
}
