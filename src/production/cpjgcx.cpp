// The production query window.
#include "production/cpjgcx.h"

#include <QComboBox>
#include <QAction>
#include <QFrame>
#include <QEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "document/docmenus.h"
#include "platform/dialogs.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "ledger/productscrap.h"
#include "ledger/stockshort.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "production/prodlistprint.h"
#include "platform/apperror.h"
#include "base/datamodule.h"
#include "masterdata/goodsclasstree.h"

namespace cpjgcxform {

using K = ColumnKind;
// Tags the columns that carry cost prices and cost totals in the lists below. The labour columns
// jg_rgf and jg_zrgf go without it; FormActivate shows or hides those by the labour cost setting
// instead.
constexpr auto kCost = ColumnView::CostPrice;

// Shared by 单据表 and 报废表 of tab 1, so a change here reaches both lists. FormActivate finds jg_zzdh,
// jg_rgf and jg_zrgf by field name and passes over a name it does not find, so a renamed field
// would simply stay visible. The first column also carries the row count footer.
QList<TColumnSpec> orderLineColumns() {
  return {{"jg_scrq", "开单日期", 85},      {"gl_djh", "单据号", 110},
          {"g_sn", "产品编号", 90},         {"g_name", "产品名称", 140},
          {"gg_name", "规格型号", 80},      {"de_name", "生产部门", 80},
          {"jg_sl", "生产数量", 75, K::Qty, false, true},
          {"jg_bfsl", "报废数量", 75, K::Qty, false, true},
          {"jg_cb", "生产成本", 80, K::Money, false, false, kCost},
          {"jg_zcb", "生产总成本", 90, K::Money, false, true, kCost},
          {"jg_rgf", "人工费", 70, K::Money},
          {"jg_zrgf", "总人工费", 80, K::Money, false, true},
          {"ck_name", "入库仓库", 80},      {"jg_zzdh", "制造单号", 90},
          {"u_name", "经办人", 60},         {"jg_checker", "审核人", 60},
          {"jg_chkrq", "审核日期", 85},     {"jg_note", "备注", 120}};
}

// The two document kinds come from different fields (ly_ for requisitions, sc_ for receipts),
// hence two full lists and not one with changed captions. Both need gl_djh: viewing, un-approving
// and the line list under a document all read the number from that field of the row.
QList<TColumnSpec> receiptDocColumns(bool requisition) {
  if (requisition)
    return {{"gl_djh", "单据号", 110},     {"ly_rq", "开单日期", 85},       {"djlx", "单据类型", 70},
            {"sl", "数量", 75, K::Qty, false, true},
            {"ly_zje", "总成本", 85, K::Money, false, true, kCost},
            {"de_name", "部门名称", 80},   {"ck_name", "仓库", 80},         {"ly_checker", "审核人", 60},
            {"ly_chkrq", "审核日期", 85},  {"u_name", "经办人", 60},        {"a_name", "操作员", 60},
            {"ly_note", "备注", 120}};
  return {{"gl_djh", "单据号", 110},       {"sc_rq", "生产日期", 85},       {"djlx", "单据类型", 70},
          {"scsl", "生产数量", 75, K::Qty, false, true},
          {"sc_sfje", "生产成本", 85, K::Money, false, true, kCost},
          {"de_name", "生产部门", 80},     {"ck_name", "仓库名称", 80},     {"sc_checker", "审核人", 60},
          {"sc_chkrq", "审核日期", 85},    {"u_name", "经办人", 60},        {"a_name", "操作员", 60},
          {"sc_note", "备注", 120}};
}

// Both kinds share one set of fields here and differ only in two captions. The department arrives
// in ghs_name, not in de_name as in the document lists.
QList<TColumnSpec> ledgerColumns(bool requisition) {
  return {{"gl_djh", "单据号", 110},   {"gl_kdrq", "开单日期", 85},   {"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 140}, {"dw_name", "单位", 45},       {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},  {"djlx", "单据类型", 70},
          {"gl_dj", "单价", 75, K::Money, false, false, kCost},
          {"gl_sl", "数量", 75, K::Qty, false, true},
          {"gl_zje", "总成本", 85, K::Money, false, true, kCost},
          {"ghs_name", requisition ? "部门名称" : "生产部门", 80},
          {"ck_name", "仓库", 80},     {"gc_name", "商品类别", 80},   {"gl_checker", "审核人", 60},
          {"gl_chkrq", "审核日期", 85}, {"u_name", "经办人", 60},     {"a_name", "操作员", 60},
          {"gl_bz", "商品备注", 90},   {"gl_note", requisition ? "备注" : "单据备注", 120}};
}

// The quantity field itself depends on the kind: zsl for requisitions, scsl for receipts. The
// lines under a summary row are looked up by de_sn and g_sn; de_sn has no column here, so the
// summary statements have to return it all the same.
QList<TColumnSpec> goodsSummaryColumns(bool requisition) {
  return {{"de_name", requisition ? "单位名称" : "生产部门", 90},
          {"g_sn", "商品编号", 90},  {"g_name", "商品名称", 140}, {"gc_name", "商品类别", 80},
          {"dw_name", "单位", 45},   {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50},
          {requisition ? "zsl" : "scsl", requisition ? "总数量" : "生产数量", 80, K::Qty, false, true},
          {"zcb", "总成本", 90, K::Money, false, true, kCost}};
}

// Captions go by position and stop at the shorter of the two lists. An empty name still takes up
// its position, which 配料信息查询 uses to get its third caption onto the third view.
void renameViews(TDocQueryTab* t, const QStringList& names) {
  for (int i = 0; i < names.size() && i < t->views->count(); ++i) t->views->setTabText(i, names[i]);
}

}  // namespace cpjgcxform

using namespace cpjgcxform;

// Order matters here. The first page added to a QTabWidget emits currentChanged, so the signal is
// connected only after buildTabs; otherwise cxPageChange would search while pages are still being
// made. FormActivate comes last because it resets fields of all tabs and then runs the first
// search.
TF_Cpjgcx::TF_Cpjgcx(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("生产加工查询"));
  resize(1180, 700);
  auto* lay = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  lay->addWidget(cxPage);
  buildTabs();
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int t) { cxPageChange(t); });
  FormActivate();
}

// Each page is described by a TDocQuerySpec (columns, the lines under a row, captions) and handed
// to makeTab, which wires what the pages have in common. Page-specific fields are put into the top
// bar afterwards, and the buttons and row count footers are added once all pages exist.
void TF_Cpjgcx::buildTabs() {
  auto makeTab = [this](int tab, TDocQuerySpec q, const QString& caption, const QStringList& views) {
    // The closure keeps only the tab number; the filter is read from the widgets each time a
    // statement is asked for. View numbers are fixed: 0 is the document grid, 1 the summary grid,
    // 2 the detail grid. On tab 1, views 0 and 2 share CpjgcxOrderLines, and the flag view == 2
    // selects the scrap lines.
    q.statementOf = [this, tab](int view) {
      const TCpjgcxFilter f = filterOf(tab);
      switch (tab) {
        case Orders: return view == 1 ? CpjgcxProductSummary(f) : CpjgcxOrderLines(f, view == 2);
        case Materials: return view == 0 ? CpjgcxMaterialSummary(f) : CpjgcxMaterialDetails(f);
        case DeptStats:
          return view == 0 ? CpjgcxProductionStats(f) : view == 1 ? CpjgcxProductStats(f) : CpjgcxMaterialStats(f);
        case Receipts: return CpjgcxReceipts(f, view);
        case Requisitions: return CpjgcxRequisitions(f, view);
        default: return CpjgcxWages(f, view);
      }
    };
    auto* t = new TDocQueryTab(q, cxPage);
    tabs[tab] = t;
    renameViews(t, views);
    // The range starts as the first of the current month up to today. cxPageChange puts the same
    // range back whenever a page other than tab 1 is entered.
    t->dateFrom->setDate(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    t->dateTo->setDate(QDate::currentDate());
    const int to = t->topBar->indexOf(t->dateTo);
    t->topBar->insertWidget(to + 1, MakeDateMenuButton(t, t->dateFrom, t->dateTo, [this, tab] { search(tab); }));
    // The kit's own search reads the kind's statements; route every search through one place.
    t->btnSearch->disconnect();
    // Button, Enter in the key field and the date menu all end in search(tab). The disconnect
    // calls have to stand before these connects, because disconnect() without arguments drops
    // every connection of the widget's signals, new ones included.
    connect(t->btnSearch, &QPushButton::clicked, this, [this, tab] { search(tab); });
    t->tkey->disconnect();
    connect(t->tkey, &QLineEdit::returnPressed, this, [this, tab] { search(tab); });
    DropUnsafeTyping(t->tkey);
    // From the department statistics on, each page gets a department field with a pick button.
    // Elsewhere tBmmc stays null, and the other methods use that null to tell whether a tab has a
    // department at all.
    if (tab >= DeptStats) {
      auto* field = new QLineEdit(t);
      field->setMinimumWidth(110);
      // Typing drops the picked department: the field then names what it shows, or nothing.
      connect(field, &QLineEdit::textEdited, this, [this, tab] { deptSn_[tab].clear(); });
      DropUnsafeTyping(field);
      auto* pick = new QToolButton(t);
      pick->setText(QStringLiteral("..."));
      connect(pick, &QToolButton::clicked, this, [this, tab] { btnBm3Click(tab); });
      tBmmc[tab] = field;
      btnBm[tab] = pick;
      // Minus one steps over the caption standing before the key field, so the department goes in
      // front of that caption. With tkey at index 5, at is 4: label, field and button take 4, 5
      // and 6, and the caption and tkey move to 7 and 8.
      const int at = t->topBar->indexOf(t->tkey) - 1;
      t->topBar->insertWidget(at, new QLabel(tab == DeptStats ? QStringLiteral("生产部门：") : QStringLiteral("部门："), t));
      t->topBar->insertWidget(at + 1, field);
      t->topBar->insertWidget(at + 2, pick);
    }
    // Pages are appended, and the page index is used as the tab number in cxPageChange, pickDept
    // and the F2 key. The makeTab calls must therefore run in the order of the tab constants.
    cxPage->addTab(t, caption);
    return t;
  };

  // Tab 1: processing orders.
  {
    TDocQuerySpec q;
    q.keyCaption = QStringLiteral("商品编号或名称：");
    q.dateCaption = QStringLiteral("查询日期：");
    q.documentColumns = orderLineColumns();
    q.detailColumns = orderLineColumns();
    q.summaryColumns = {{"g_sn", "产品编号", 90},
                        {"g_name", "产品名称", 140},
                        {"kcsl", "库存数量", 75, K::Qty, false, true},
                        {"scsl", "生产数量", 75, K::Qty, false, true},
                        {"jg_cb", "生产成本", 80, K::Money, false, false, kCost},
                        {"sczcb", "生产总成本", 90, K::Money, false, true, kCost},
                        {"zrgf", "总人工费", 80, K::Money, false, true},
                        {"dw_name", "单位", 45},
                        {"gg_name", "规格型号", 80},
                        {"color_name", "颜色", 50},
                        {"g_sccs", "生产厂商", 100}};
    q.documentLineColumns = {{"pl_gsn", "配料编号", 90},
                             {"g_name", "配料名称", 140},
                             {"ck_name", "所在仓库", 80},
                             {"pl_dj", "配料成本", 80, K::Money, false, false, kCost},
                             {"pl_sl", "配料数量", 75, K::Qty},
                             {"pl_zsl", "总数量", 75, K::Qty, false, true},
                             {"pl_zcb", "总成本", 85, K::Money, false, true, kCost},
                             {"kc_sl", "当前库存", 75, K::Qty, false, true},
                             {"dw_name", "单位", 45},
                             {"gg_name", "规格型号", 80},
                             {"color_name", "颜色", 50}};
    // An order line's materials are found by document number and product code together, since the
    // number alone covers all products of the order. No filter is involved, so the dates and the
    // clerk have no effect on what appears below the row.
    q.documentLinesOf = [](const TDataGrid* g, int row) {
      return CpjgcxOrderMaterials(g->value(row, "gl_djh").toString(), g->value(row, "g_sn").toString());
    };
    q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, "g_name").toString(); };
    q.documentLinesTitle = QStringLiteral("生产产品配料信息：");
    // 报废表 lists the same product lines, with the same materials under them.
    q.detailLineColumns = q.documentLineColumns;
    q.detailLinesOf = q.documentLinesOf;
    q.detailLinesCaption = q.documentLinesCaption;
    q.detailLinesTitle = q.documentLinesTitle;
    q.goodsRowsTitle = QStringLiteral("产品明细：");
    q.goodsRowColumns = {{"jg_scrq", "日期", 85},
                         {"gl_djh", "单据号", 110},
                         {"g_sn", "产品编号", 90},
                         {"de_name", "生产部门", 80},
                         {"jg_sl", "生产数量", 75, K::Qty, false, true},
                         {"jg_cb", "生产成本", 80, K::Money, false, false, kCost},
                         {"jg_zcb", "生产总成本", 90, K::Money, false, true, kCost},
                         {"jg_rgf", "人工费", 70, K::Money},
                         {"jg_zrgf", "总人工费", 80, K::Money, false, true},
                         {"ck_name", "入库仓库", 80},
                         {"jg_checker", "审核人", 60},
                         {"jg_chkrq", "审核日期", 85},
                         {"u_name", "经办人", 60},
                         {"jg_note", "备注", 120}};
    // A summary row is identified by product and unit cost, so both are passed on. filterOf runs
    // again at this moment, which means the rows below follow what the date, key and clerk fields
    // hold when the row is opened.
    q.goodsRowsOf = [this](const TDataGrid* g, int row) {
      return CpjgcxProductSummaryRows(filterOf(Orders), g->value(row, "g_sn").toString(),
                                      g->value(row, "jg_cb").toDouble());
    };
    q.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, "g_name").toString(); };
    TDocQueryTab* t = makeTab(Orders, q, QStringLiteral("生产产品查询"),
                              {QStringLiteral("单据表"), QStringLiteral("汇总表"), QStringLiteral("报废表")});
    comUser = new QComboBox(t);
    FillClerkCombo(comUser, {}, QStringLiteral("所有经办人"));
    // indexOf is asked afresh for each insert. The label goes directly before the search button
    // and pushes it one place on, so the combo then lands between label and button.
    t->topBar->insertWidget(t->topBar->indexOf(t->btnSearch), new QLabel(QStringLiteral("经办人："), t));
    t->topBar->insertWidget(t->topBar->indexOf(t->btnSearch), comUser);
  }
  // Tab 2: material lines.
  {
    TDocQuerySpec q;
    q.keyCaption = QStringLiteral("配料编号或名称：");
    q.dateCaption = QStringLiteral("查询日期：");
    // There is no summary view on this page: the grouped list sits in the document grid (view 0)
    // and the single lines in the detail grid (view 2). statementOf, the captions and the print
    // template all count on these positions.
    q.summaryView = false;
    q.documentColumns = {{"g_name", "配料名称", 140},
                         {"dw_name", "单位", 45},
                         {"gg_name", "规格型号", 80},
                         {"color_name", "颜色", 50},
                         {"kc_sl", "当前库存", 75, K::Qty, false, true},
                         {"pl_gsn", "配料编号", 90},
                         {"pl_dj", "配料成本", 80, K::Money, false, false, kCost},
                         {"plzsl", "配料总数", 75, K::Qty, false, true},
                         {"cbhj", "成本合计", 90, K::Money, false, true, kCost},
                         {"cp_name", "产品名称", 140},
                         {"g_sn", "产品编号", 90}};
    q.detailColumns = {{"jg_scrq", "开单日期", 85},
                       {"gl_djh", "单据号", 110},
                       {"g_sn", "产品编号", 90},
                       {"cp_name", "产品名称", 130},
                       {"pl_gsn", "配料编号", 90},
                       {"g_name", "配料名称", 130},
                       {"de_name", "生产部门", 80},
                       {"dnote", "说明", 70},
                       {"pl_sl", "配料数量", 70, K::Qty},
                       {"pl_dj", "配料成本", 80, K::Money, false, false, kCost},
                       {"pl_zsl", "配料总数", 75, K::Qty, false, true},
                       {"pl_zcb", "配料总成本", 90, K::Money, false, true, kCost},
                       {"gc_name", "商品类别", 80},
                       {"ck_name", "出库仓库", 80},
                       {"u_name", "经办人", 60},
                       {"a_name", "操作员", 60},
                       {"pl_note", "备注", 120}};
    q.documentLineColumns = {{"jg_scrq", "开单日期", 85},
                             {"gl_djh", "单据号", 110},
                             {"g_sn", "所属产品", 90},
                             {"cp_name", "所属产品名称", 130},
                             {"de_name", "生产部门", 80},
                             {"dnote", "说明", 70},
                             {"pl_sl", "配料数", 70, K::Qty},
                             {"pl_zsl", "配料总数", 75, K::Qty, false, true},
                             {"pl_dj", "配料成本", 80, K::Money, false, false, kCost},
                             {"pl_zcb", "配料总成本", 90, K::Money, false, true, kCost},
                             {"ck_name", "出库仓库", 80},
                             {"u_name", "经办人", 60},
                             {"a_name", "操作员", 60},
                             {"pl_note", "备注", 120}};
    // Four values identify a grouped material row: material, product, unit cost and warehouse.
    // ck_sn has no column in the list and is read from the row by field name, so
    // CpjgcxMaterialSummary must go on returning it.
    q.documentLinesOf = [this](const TDataGrid* g, int row) {
      return CpjgcxMaterialSummaryRows(filterOf(Materials), g->value(row, "pl_gsn").toString(),
                                       g->value(row, "g_sn").toString(), g->value(row, "pl_dj").toDouble(),
                                       g->value(row, "ck_sn").toString());
    };
    q.documentLinesCaption = [](const TDataGrid* g, int row) {
      return g->value(row, "pl_gsn").toString() + QLatin1Char(' ') + g->value(row, "g_name").toString();
    };
    q.documentLinesTitle = QStringLiteral("配料明细：");
    TDocQueryTab* t = makeTab(Materials, q, QStringLiteral("配料信息查询"),
                              {QStringLiteral("汇总表"), {}, QStringLiteral("明细表")});
    tKey21 = new QLineEdit(t);
    DropUnsafeTyping(tKey21);
    // Same step as for the department field: one before tkey is its caption, so the product label
    // and field stand ahead of the material caption. The text typed here reaches the statements as
    // key2.
    const int at = t->topBar->indexOf(t->tkey) - 1;
    t->topBar->insertWidget(at, new QLabel(QStringLiteral("产品编号或名称："), t));
    t->topBar->insertWidget(at + 1, tKey21);
  }
  // Tab 3: department statistics.
  {
    TDocQuerySpec q;
    q.dateCaption = QStringLiteral("查询时间：");
    q.keyCaption = QString();
    q.documentColumns = {{"de_name", "部门名称", 90},
                         {"g_sn", "商品编号", 90},
                         {"g_name", "商品名称", 140},
                         {"g_lx", "类型", 60},
                         {"remark", "备注", 70},
                         {"gg_name", "规格型号", 80},
                         {"dw_name", "单位", 45},
                         {"fss", "发生数", 75, K::Qty, false, true},
                         {"fscb", "发生成本", 90, K::Money, false, true, kCost},
                         {"bfsl", "报废数量", 75, K::Qty, false, true},
                         {"ljsl", "累计数量", 75, K::Qty, false, true}};
    q.summaryColumns = {{"de_name", "部门名称", 90},
                        {"g_sn", "产品编号", 90},
                        {"g_name", "产品名称", 140},
                        {"gg_name", "规格型号", 80},
                        {"dw_name", "单位", 45},
                        {"color_name", "颜色", 50},
                        {"sczl", "生产总量", 75, K::Qty, false, true},
                        {"bfsl", "报废数量", 75, K::Qty, false, true},
                        {"sccb", "生产成本", 90, K::Money, false, true, kCost}};
    q.detailColumns = {{"de_name", "部门名称", 90},
                       {"g_sn", "材料编号", 90},
                       {"g_name", "材料名称", 140},
                       {"gg_name", "规格型号", 80},
                       {"dw_name", "单位", 45},
                       {"color_name", "颜色", 50},
                       {"clsl", "材料数量", 75, K::Qty, false, true},
                       {"clzcb", "材料总成本", 90, K::Money, false, true, kCost}};
    // Shared by the product and the material statistics, because both lists return de_name and
    // g_name. Either caption then reads as department, a blank and the goods name.
    const auto deptAndGoods = [](const TDataGrid* g, int row) {
      return g->value(row, "de_name").toString() + QLatin1Char(' ') + g->value(row, "g_name").toString();
    };
    q.goodsRowColumns = {{"gl_djh", "单据号", 110},
                         {"jg_scrq", "生产日期", 85},
                         {"g_sn", "产品编号", 90},
                         {"scsl", "生产数量", 75, K::Qty, false, true},
                         {"bfsl", "报废数量", 75, K::Qty, false, true},
                         {"cb", "成本", 85, K::Money, false, true, kCost},
                         {"ck_name", "仓库名称", 80},
                         {"u_name", "经办人", 60},
                         {"a_name", "操作员", 60},
                         {"jg_note", "备注", 120}};
    // de_sn is not a column of the list but must be in its rows. The same pair of fields serves
    // the material list further down, where g_sn holds the material's code and not the product's.
    // The first view, 生产统计, has no lines under its rows.
    q.goodsRowsOf = [this](const TDataGrid* g, int row) {
      return CpjgcxProductStatRows(filterOf(DeptStats), g->value(row, "de_sn").toString(),
                                   g->value(row, "g_sn").toString());
    };
    q.goodsRowsCaption = deptAndGoods;
    q.goodsRowsTitle = QStringLiteral("部门产品详细信息：");
    q.detailLineColumns = {{"gl_djh", "单据号", 110},
                           {"jg_scrq", "生产日期", 85},
                           {"cp_sn", "产品编号", 90},
                           {"cp_name", "产品名称", 130},
                           {"cp_gg", "产品规格", 80},
                           {"cp_dw", "单位", 45},
                           {"clsl", "材料数量", 75, K::Qty, false, true},
                           {"clcb", "材料成本", 85, K::Money, false, true, kCost},
                           {"ck_name", "仓库名称", 80},
                           {"u_name", "经办人", 60},
                           {"a_name", "操作员", 60},
                           {"jg_note", "备注", 120}};
    q.detailLinesOf = [this](const TDataGrid* g, int row) {
      return CpjgcxMaterialStatRows(filterOf(DeptStats), g->value(row, "de_sn").toString(),
                                    g->value(row, "g_sn").toString());
    };
    q.detailLinesCaption = deptAndGoods;
    q.detailLinesTitle = QStringLiteral("部门材料详细信息：");
    TDocQueryTab* t = makeTab(DeptStats, q, QStringLiteral("部门加工统计"),
                              {QStringLiteral("生产统计"), QStringLiteral("产品统计"), QStringLiteral("材料统计")});
    // The page has no key search, so the field is hidden but not removed: filterOf, FormActivate
    // and the wiring in makeTab use tkey on every tab. The stretch then fills the gap and keeps
    // the search button at the right.
    t->tkey->hide();
    t->topBar->insertStretch(t->topBar->indexOf(t->btnSearch), 1);
  }
  // Tabs 4 and 5: receipts and requisitions.
  for (const bool requisition : {false, true}) {
    // One pass for receipts, then one for requisitions, in the order of their pages. Statements,
    // fields and some captions differ by the flag; the filter button, the advanced query and the
    // caption switch are built alike for both.
    TDocQuerySpec q;
    q.dateCaption = QStringLiteral("查询日期：");
    q.keyCaption = QStringLiteral("单据编号信息：");
    q.documentColumns = receiptDocColumns(requisition);
    q.summaryColumns = goodsSummaryColumns(requisition);
    q.detailColumns = ledgerColumns(requisition);
    if (requisition) {
      q.documentLineColumns = {{"gl_djh", "单据号", 110},
                               {"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 140},
                               {"gg_name", "规格型号", 80},
                               {"color_name", "颜色", 50},
                               {"dw_name", "单位", 45},
                               {"ly_dj", "单价", 75, K::Money, false, false, kCost},
                               {"ly_sl", "数量", 75, K::Qty, false, true},
                               {"ly_zje", "总成本", 85, K::Money, false, true, kCost},
                               {"t_ph", "备注", 100}};
      q.documentLinesOf = [](const TDataGrid* g, int row) {
        return CpjgcxRequisitionLines(g->value(row, "gl_djh").toString());
      };
    } else {
      q.documentLineColumns = {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 140},
                               {"gg_name", "规格型号", 80},
                               {"dw_name", "单位", 45},
                               {"sc_dj", "单价", 75, K::Money, false, false, kCost},
                               {"sc_sl", "生产数量", 75, K::Qty, false, true},
                               {"sc_zje", "生产成本", 85, K::Money, false, true, kCost},
                               {"sc_bz", "备注", 100}};
      q.documentLinesOf = [](const TDataGrid* g, int row) {
        return CpjgcxReceiptLines(g->value(row, "gl_djh").toString());
      };
    }
    q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, "gl_djh").toString(); };
    const int tab = requisition ? Requisitions : Receipts;
    if (requisition)
      q.goodsRowColumns = {{"gl_djh", "单据号", 110},   {"ly_rq", "开单日期", 85},  {"ck_name", "仓库", 80},
                           {"de_name", "部门名称", 80}, {"ly_dj", "单价", 75, K::Money, false, false, kCost},
                           {"ly_sl", "数量", 75, K::Qty, false, true},
                           {"ly_zje", "总成本", 85, K::Money, false, true, kCost},
                           {"ly_checker", "审核人", 60}, {"ly_chkrq", "审核日期", 85}, {"gc_name", "商品类别", 80},
                           {"u_name", "经办人", 60},     {"a_name", "操作员", 60},     {"t_ph", "备注", 120}};
    else
      q.goodsRowColumns = {{"gl_djh", "单据号", 110},   {"sc_rq", "生产日期", 85},
                           {"sc_dj", "单价", 75, K::Money, false, false, kCost},
                           {"scsl", "生产数量", 75, K::Qty, false, true},
                           {"sczje", "生产成本", 85, K::Money, false, true, kCost},
                           {"de_name", "部门名称", 80}, {"ck_name", "仓库", 80},       {"gc_name", "商品类别", 80},
                           {"sc_checker", "审核人", 60}, {"sc_chkrq", "审核日期", 85}, {"u_name", "经办人", 60},
                           {"a_name", "操作员", 60},     {"sc_note", "备注", 120}};
    // Department and goods codes pick the lines under a summary row, together with the tab's full
    // filter. The document kind and the advanced conditions therefore narrow these lines just as
    // they narrow the summary above.
    q.goodsRowsOf = [this, tab, requisition](const TDataGrid* g, int row) {
      const QString dept = g->value(row, "de_sn").toString();
      const QString goods = g->value(row, "g_sn").toString();
      return requisition ? CpjgcxRequisitionSummaryRows(filterOf(tab), dept, goods)
                         : CpjgcxReceiptSummaryRows(filterOf(tab), dept, goods);
    };
    q.goodsRowsCaption = [](const TDataGrid* g, int row) {
      return g->value(row, "de_name").toString() + QStringLiteral("--") + g->value(row, "g_name").toString();
    };
    q.goodsRowsTitle = QString();
    TDocQueryTab* t = makeTab(tab, q, requisition ? QStringLiteral("部门领用统计") : QStringLiteral("生产入库统计"),
                              {QStringLiteral("单据表"), QStringLiteral("汇总表"), QStringLiteral("明细表")});
    auto* filter = new QToolButton(t);
    filter->setText(QStringLiteral("单据过滤"));
    filter->setPopupMode(QToolButton::InstantPopup);
    filter->setMinimumWidth(96);
    auto* menu = new QMenu(filter);
    const QList<QPair<QString, QString>> kinds =
        requisition ? QList<QPair<QString, QString>>{{QStringLiteral("所有单据(&A)"), {}},
                                                     {QStringLiteral("领用单(&X)"), QStringLiteral("LY")},
                                                     {QStringLiteral("退回单(&Y)"), QStringLiteral("LT")},
                                                     {QStringLiteral("报废单(&Z)"), QStringLiteral("LF")}}
                    : QList<QPair<QString, QString>>{{QStringLiteral("所有单据(&A)"), {}},
                                                     {QStringLiteral("生产入库单(&X)"), QStringLiteral("1")},
                                                     {QStringLiteral("生产退库单(&Y)"), QStringLiteral("-1")}};
    for (const auto& k : kinds) {
      const QString value = k.second;
      // The value is copied into the closure because k only lives as long as the loop. Receipts
      // keep the kind as a number: the empty text of 所有单据 turns into 0, the other two into 1 and
      // -1. Requisitions keep the text itself, where empty stands for all. The choice stays in
      // force until FormActivate resets it.
      menu->addAction(k.first, this, [this, requisition, value, tab] {
        if (requisition)
          requisitionKind = value;
        else
          receiptKind = value.toInt();
        search(tab);
      });
    }
    filter->setMenu(menu);
    (requisition ? btnFilter5 : btnFilter4) = filter;
    auto* adv = MakeButton(QStringLiteral("高级查询"), t);
    connect(adv, &QPushButton::clicked, this, [this, tab] { btnAdvancedClick(tab); });
    // Fixed places 0 and 1 put the filter and the advanced query ahead of the date fields, in that
    // order.
    t->topBar->insertWidget(0, filter);
    t->topBar->insertWidget(1, adv);
    // The key means a document number in view 0 and a goods name or code in the other views, so
    // its caption follows the view. The label is found by its text: whoever changes keyCaption for
    // these two tabs must change the texts compared here too, or the switch finds nothing.
    connect(t->views, &QTabWidget::currentChanged, this, [t](int v) {
      for (QLabel* l : t->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("单据编号信息：") || l->text() == QStringLiteral("商品名称编号："))
          l->setText(v == 0 ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
    });
  }
  // Tab 6: piece wages.
  {
    TDocQuerySpec q;
    q.dateCaption = QStringLiteral("查询时间：");
    q.keyCaption = QStringLiteral("产品名称或编号：");
    q.detailsView = false;
    q.documentColumns = {{"gl_djh", "单据号", 110},
                         {"jg_scrq", "加工日期", 85},
                         {"g_sn", "产品编号", 90},
                         {"g_name", "产品名称", 140},
                         {"gg_name", "规格型号", 80},
                         {"jg_rgf", "加工单价", 75, K::Money},
                         {"jg_sl", "加工数量", 75, K::Qty, false, true},
                         {"jg_zrgf", "加工费", 85, K::Money, false, true},
                         {"de_name", "部门名称", 90},
                         {"u_name", "业务员", 60},
                         {"a_name", "操作员", 60}};
    q.summaryColumns = {{"g_sn", "产品编号", 90},
                        {"g_name", "产品名称", 140},
                        {"gg_name", "规格型号", 80},
                        {"zsl", "总数量", 75, K::Qty, false, true},
                        {"zfy", "总费用", 85, K::Money, false, true, kCost},
                        {"de_name", "部门名称", 90}};
    TDocQueryTab* t = makeTab(Wages, q, QStringLiteral("计件工资统计"),
                              {QStringLiteral("明细表"), QStringLiteral("汇总表")});
    comJjdj = new QComboBox(t);
    // The position of an entry is what filterOf passes on as wageScope, so the order of these
    // three is fixed: 0 with a piece price, 1 without, 2 all. Adding the first entry changes the
    // combo's index, which is why the search is connected only afterwards.
    comJjdj->addItems({QStringLiteral("有计件单价"), QStringLiteral("无计件单价"), QStringLiteral("所有加工产品")});
    connect(comJjdj, &QComboBox::currentIndexChanged, this, [this] { search(Wages); });
    t->topBar->insertWidget(0, new QLabel(QStringLiteral("统计范围："), t));
    t->topBar->insertWidget(1, comJjdj);
  }
  addButtonBars();
  // The first column of each grid carries the row count. Grids a page does not use are null or
  // have no columns and are passed over, for example the summary grid of 配料信息查询.
  for (TDocQueryTab* t : tabs) {
    for (TDataGrid* g : {t->gridDocuments, t->gridSummary, t->gridDetails, t->gridDocLines, t->gridGoodsRows,
                         t->gridDetailLines})
      if (g && g->columnCount() > 0) ShowRowCountFooter(g, g->column(0).fieldName());
  }
}

// Needs all tabs in place, since it puts a button row on top of each page. It also hangs the
// context menus on tab 1's lists and makes the one department panel that the later tabs share.
void TF_Cpjgcx::addButtonBars() {
  const bool cost = Session().CanSeeCostPrice;
  for (int tab = 0; tab < TabCount; ++tab) {
    TDocQueryTab* t = tabs[tab];
    auto* bar = new QHBoxLayout;
    auto add = [&](const QString& text, std::function<void()> act) {
      QPushButton* b = MakeButton(text, t);
      bar->addWidget(b);
      connect(b, &QPushButton::clicked, this, std::move(act));
      return b;
    };
    // Only these three tabs have a list of whole documents in view 0 that can be viewed or
    // un-approved. For receipts and requisitions either one of the two rights named below is
    // enough to enable 取消审核.
    const bool hasCancel = tab == Orders || tab == Receipts || tab == Requisitions;
    if (hasCancel) {
      btnView[tab] = add(QStringLiteral("查看单据"), [this, tab] { btnChaKanClick(tab); });
      btnView[tab]->setEnabled(cost);
      QPushButton* c = add(QStringLiteral("取消审核"), [this, tab] { btnCancelClick(tab); });
      const auto right = [](int n) { return HasRight(QStringLiteral("scjg"), n); };
      c->setEnabled(tab == Orders ? right(26) : tab == Receipts ? (right(30) || right(32)) : (right(31) || right(33)));
      // A double click on a list that names documents shows the document, whatever the button.
      for (TDataGrid* g : {t->gridDocuments, t->gridGoodsRows, t->gridDetails})
        if (g && !(tab == Orders && g == t->gridGoodsRows)) g->onDoubleClick = [this, tab](int) { btnChaKanClick(tab); };
    }
    if (tab == Orders || tab == Materials) add(QStringLiteral("全部"), [this, tab] { btnAllClick(tab); });
    if (tab == Orders) add(QStringLiteral("产品报废"), [this] { btnScrapClick(); });
    add(QStringLiteral("导出"), [this, tab] { ExportShownList(shownGrid(tab)); });
    btnPrint[tab] = add(QStringLiteral("打印"), [this, tab] { btnPrintClick(tab); });
    btnPrint[tab]->setEnabled(cost);
    add(QStringLiteral("退出"), [this] { reject(); });
    bar->addStretch(1);
    // The cast is not checked at run time, so it holds only as long as the top layout of
    // TDocQueryTab is a QVBoxLayout. Index 0 puts the buttons above the search bar.
    static_cast<QVBoxLayout*>(t->layout())->insertLayout(0, bar);
  }
  // The menus of tab 1's lists: cancel and scrap on the document list, the scrap's deletion
  // on the scrap list.
  TDocQueryTab* t1 = tabs[Orders];
  // The row handed in only decides whether the entries are enabled. The handlers take no row and
  // work on the grid's current row, the same way as when they are called from the buttons.
  t1->gridDocuments->onContextMenu = [this](QMenu& menu, int row) {
    QAction* cancel = menu.addAction(QStringLiteral("取消审核(&Y)"), this, [this] { btnCancelClick(Orders); });
    QAction* scrap = menu.addAction(QStringLiteral("产品报废(&Z)"), this, [this] { btnScrapClick(); });
    cancel->setEnabled(row >= 0);
    scrap->setEnabled(row >= 0);
  };
  t1->gridDetails->onContextMenu = [this](QMenu& menu, int row) {
    menu.addAction(QStringLiteral("删除报废(&Z)"), this, [this] { btnDeleteScrapClick(); })->setEnabled(row >= 0);
  };
  TPartnerPanelOptions o;
  o.objectName = QStringLiteral("cxPanelBm");
  cxPanelBm = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Department, this, o);
  // The panel belongs to the window and not to a page, so a pick does not say which tab it is for.
  // pickDept takes the page that is current at that moment.
  cxPanelBm->onPicked = [this](const QString& sn, const QString& name) { pickDept(sn, name); };
}

// The page is switched first because pickDept writes to the current page. The panel opens below
// the field and is pushed left where it would run over the edge: in a window 1180 wide it is 420
// wide, so its left side is at most 760 and a field at 900 still gets a fully visible panel.
void TF_Cpjgcx::btnBm3Click(int tab) {
  if (tab < DeptStats || tab >= TabCount || !tBmmc[tab]) return;
  if (cxPage->currentIndex() != tab) cxPage->setCurrentIndex(tab);
  cxPanelBm->resize(qMin(width() - 40, 420), 320);
  const QPoint at = tBmmc[tab]->mapTo(this, QPoint(0, tBmmc[tab]->height() + 2));
  cxPanelBm->move(qBound(0, at.x(), qMax(0, width() - cxPanelBm->width())), at.y());
  cxPanelBm->showAll();
  cxPanelBm->raise();
}

// Name and code are stored together. setText does not emit textEdited, so filling the field here
// leaves the code just stored alone; only typing by the user clears it.
void TF_Cpjgcx::pickDept(const QString& sn, const QString& name) {
  const int tab = cxPage->currentIndex();
  if (tab < DeptStats || tab >= TabCount || !tBmmc[tab]) return;
  deptSn_[tab] = sn;
  Session().PickedDeptSn = sn;
  tBmmc[tab]->setText(name);
  if (cxPanelBm->tkey) cxPanelBm->tkey->clear();
}

// Works out the code to search by, in this order: an empty field gives "-1", the value for no
// chosen department; a code picked from the list or the advanced query is used as it is; typed
// text is looked up by name. That last case costs one database read each time the filter is built.
QString TF_Cpjgcx::deptSnOf(int tab) const {
  if (tab < 0 || tab >= TabCount || !tBmmc[tab]) return {};
  const QString text = tBmmc[tab]->text().trimmed();
  if (text.isEmpty()) return QStringLiteral("-1");
  if (!deptSn_[tab].isEmpty()) return deptSn_[tab];
  // Typed without the list: the department of that name, else the text as a code (a name of
  // no department then lists nothing rather than every department).
  TQuery q;
  // The name must match exactly. Where several departments share it, the one with the lowest id is
  // taken, so the result does not change from one search to the next.
  OpenQuery(q, QStringLiteral("select de_sn from tzb_dept where de_name=? order by id limit 1"), {text});
  return q.eof() ? text : q.text(QStringLiteral("de_sn"));
}

// Picks the grid whose current row names a document, or null when the view has none. A summary row
// covers many documents: for receipts and requisitions the lines below it carry the number, while
// tab 1's summary offers none.
const TDataGrid* TF_Cpjgcx::numberGrid(int tab) const {
  const TDocQueryTab* t = tabs[tab];
  switch (tab) {
    case Orders: return t->currentView() == 1 ? nullptr : t->currentView() == 0 ? t->gridDocuments : t->gridDetails;
    case Receipts:
    case Requisitions:
      return t->currentView() == 0 ? t->gridDocuments : t->currentView() == 1 ? t->gridGoodsRows : t->gridDetails;
    default: return nullptr;
  }
}

// Returns the number of the document shown, or an empty string when there was nothing to show: no
// such grid, no current row, no template for the number, or an error during the preview, which is
// reported to the user and goes no further.
QString TF_Cpjgcx::btnChaKanClick(int tab) {
  const TDataGrid* g = numberGrid(tab);
  if (!g || g->currentRow() < 0) return {};
  const QString number = g->currentValue(QStringLiteral("gl_djh")).toString();
  const TCpjgcxDocPrint doc = CpjgcxDocPrint(number, Session().CanSeeCostPrice);
  if (doc.templateName.isEmpty()) return {};
  // Each tab reads its documents as one kind: receipts and returns alike as "SC", the
  // requisition family as "LY".
  try {
    PreviewStoredDoc(doc.templateName, number, doc.kind, doc.kind, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return {};
  }
  return number;
}

// The button is already disabled without the cost price right; asking again here covers every
// other way to call the method. The template depends on tab and view, and an empty name means that
// this view has no print form.
void TF_Cpjgcx::btnPrintClick(int tab) {
  if (!Session().CanSeeCostPrice) return;
  const TDocQueryTab* t = tabs[tab];
  const QString templ = CpjgcxListTemplate(tab, t->currentView());
  if (templ.isEmpty()) return;
  // 报废表 prints through the document list's template, with the scrap lines it shows.
  const TDataGrid* grid = shownGrid(tab);
  // The statistics and the material lists print even when empty (the template's frame).
  const bool evenEmpty = tab == Materials || tab == DeptStats;
  PrintProductionList(templ, grid, this, t->dateFrom->dateText(), t->dateTo->dateText(), evenEmpty);
}

TDataGrid* TF_Cpjgcx::shownGrid(int tab) const {
  const TDocQueryTab* t = tabs[tab];
  switch (t->currentView()) {
    case 0: return t->gridDocuments;
    case 1: return t->gridSummary;
    default: return t->gridDetails;
  }
}

// Everything is listed by widening the range in the date fields, not by leaving the dates out. The
// wide range therefore stays for later searches: on 配料信息查询 until the page is entered again, on tab
// 1 until the user changes it, because cxPageChange leaves that page's dates alone.
void TF_Cpjgcx::btnAllClick(int tab) {
  TDocQueryTab* t = tabs[tab];
  t->tkey->clear();
  t->dateFrom->setDate(QDate(2000, 1, 1));
  t->dateTo->setDate(QDate(9999, 12, 31));
  search(tab);
}

// Works on the current row of 单据表 only, since the other views show goods or grouped rows. Returns
// true only when the approval was really withdrawn; the list is read again in that case alone.
bool TF_Cpjgcx::btnCancelClick(int tab) {
  TDocQueryTab* t = tabs[tab];
  if (t->currentView() != 0) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return false;
  }
  const int row = t->gridDocuments->currentRow();
  if (row < 0) return false;
  const QString number = t->gridDocuments->value(row, QStringLiteral("gl_djh")).toString();
  // Only an "ok" from the un-posting changed anything worth reading again.
  if (!CancelApprovalOf(number)) return false;
  search(tab);
  return true;
}

// Three steps can stop the scrap: the dialog, the stock shortage question and the posting itself.
// The quantity was checked when the dialog closed, but PostProductScrap can still refuse, so its
// text is shown too. True is returned, and the list reloaded, only after a posting without
// refusal.
bool TF_Cpjgcx::btnScrapClick() {
  TDocQueryTab* t = tabs[Orders];
  if (t->currentView() != 0) {
    ShowInfo(QStringLiteral("只能在单据表中进行报废操作！"));
    return false;
  }
  const int row = t->gridDocuments->currentRow();
  if (row < 0) return false;
  // The scrap is booked against one product line, not the whole document, so the line's id is
  // used. It has no column in the list, and CpjgcxOrderLines must keep returning it.
  const qint64 lineId = t->gridDocuments->value(row, QStringLiteral("id")).toLongLong();
  TF_Cpjg_Bf dlg(lineId, this);
  if (RunModal(&dlg) != QDialog::Accepted) return false;
  if (!AskStockShortage(ProductScrapShortage(lineId, dlg.quantity()))) return false;
  const QString refusal = PostProductScrap(lineId, dlg.quantity());
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  search(Orders);
  return true;
}

bool TF_Cpjgcx::btnDeleteScrapClick() {
  TDocQueryTab* t = tabs[Orders];
  if (t->currentView() != 2) {
    ShowInfo(QStringLiteral("只能在报废表中删除报废！"));
    return false;
  }
  const int row = t->gridDetails->currentRow();
  if (row < 0) return false;
  const QString number = t->gridDetails->value(row, QStringLiteral("gl_djh")).toString();
  if (!AskYesNo(QStringLiteral("您的操作将删除当前选中商品的报废信息：") + number + QStringLiteral("，确认吗？"))) return false;
  // The id comes from the 报废表 row and names one scrap entry, while the question above quotes only
  // the document number. Other entries of the same document are not passed on for deletion.
  const QString refusal = DeleteProductScrap(t->gridDetails->value(row, QStringLiteral("id")).toLongLong());
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  search(Orders);
  return true;
}

// Shows the facts of one product line as read when the dialog opens and asks for a quantity.
// Nothing is written here: btnScrapClick reads the quantity after the dialog closes and does the
// posting.
TF_Cpjg_Bf::TF_Cpjg_Bf(qint64 lineId, QWidget* owner) : QDialog(owner), lineId_(lineId) {
  setObjectName(QStringLiteral("F_Cpjg_Bf"));
  setWindowTitle(QStringLiteral("产品报废"));
  ApplyFormFont(this);
  const TCpjgScrapFacts f = CpjgScrapFacts(lineId);
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("商品信息"), this);
  auto* grid = new QGridLayout(box);
  const QList<QPair<QString, QString>> shown = {
      {QStringLiteral("商品编号："), f.goods},       {QStringLiteral("商品名称："), f.name},
      {QStringLiteral("规格型号："), f.spec},        {QStringLiteral("单        位："), f.unit},
      {QStringLiteral("生产部门："), f.department},  {QStringLiteral("颜　　色："), f.color},
      {QStringLiteral("生产数量："), QtyText(f.produced)}, {QStringLiteral("备        注："), f.note}};
  for (int i = 0; i < shown.size(); ++i) {
    grid->addWidget(new QLabel(shown[i].first, box), i, 0);
    auto* l = new QLabel(shown[i].second, box);
    // Goods names and notes are free text. Without this a QLabel guesses the format, and a text
    // that looks like HTML would be shown as markup instead of as typed.
    l->setTextFormat(Qt::PlainText);
    grid->addWidget(l, i, 1);
  }
  grid->setColumnStretch(1, 1);
  v->addWidget(box);
  auto* q = new QHBoxLayout;
  q->addWidget(new QLabel(QStringLiteral("报废数量："), this));
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setMaxLength(9);
  tsl->setValue(0);
  QFont bold = tsl->font();
  bold.setBold(true);
  tsl->setFont(bold);
  tsl->setStyleSheet(QStringLiteral("color: red;"));
  q->addWidget(tsl, 1);
  v->addLayout(q);
  auto* tip = new QLabel(QStringLiteral("注：产品报废将使该产品的配料同步报废。"), this);
  tip->setStyleSheet(QStringLiteral("color: blue;"));
  v->addWidget(tip);
  auto* row = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(exit);
  v->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  tsl->setFocus();
}

// The dialog closes as accepted only when ProductScrapRefusal has no objection. Otherwise the
// reason is shown and the dialog stays open with the quantity for correction. Button and F5 both
// come through here, so neither gets past the check.
bool TF_Cpjg_Bf::btnOKClick() {
  const QString why = ProductScrapRefusal(lineId_, quantity());
  if (!why.isEmpty()) {
    ShowInfo(why);
    return false;
  }
  accept();
  return true;
}

// Only F5 is handled here. Esc is left to QDialog, which rejects the dialog on it.
void TF_Cpjg_Bf::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return void(btnOKClick());
  QDialog::keyPressEvent(e);
}

double TF_Cpjg_Bf::quantity() const { return tsl->value(); }

// Gathers the conditions of one tab from its widgets and from the window's fields. Conditions a
// tab does not offer keep the defaults of TCpjgcxFilter. It is called for every search and again
// for lines under a summary row, so nothing here may change state.
TCpjgcxFilter TF_Cpjgcx::filterOf(int tab) const {
  TCpjgcxFilter f;
  const TDocQueryTab* t = tabs[tab];
  f.from = t->dateFrom->date();
  f.to = t->dateTo->date();
  f.key = t->tkey->text();
  if (tab == Orders && comUser && comUser->currentIndex() >= 0) f.handlerSn = CurrentComboKey(comUser);
  if (tab == Materials && tKey21) f.key2 = tKey21->text();
  if (tBmmc[tab]) f.deptSn = deptSnOf(tab);
  if (tab == Receipts) f.receiptKind = receiptKind;
  if (tab == Requisitions) f.requisitionKind = requisitionKind;
  if (tab == Receipts || tab == Requisitions) {
    // One set of advanced conditions serves both receipts and requisitions. cxPageChange clears it
    // on entering either page, so the choices made on one never narrow the other.
    f.warehouseSn = advWarehouse;
    f.operatorName = advOperator;
    f.advHandlerSn = advHandler;
    // The class reaches the goods lists, not the document lists.
    f.classSn = advClass;
  }
  if (tab == Wages && comJjdj) f.wageScope = comJjdj->currentIndex();
  return f;
}

// The common way to refresh a page: it runs the view now shown, which brings statementOf and
// filterOf into play. Views not shown are left as they are.
void TF_Cpjgcx::search(int tab) {
  if (tab < 0 || tab >= TabCount || !tabs[tab]) return;
  TDocQueryTab* t = tabs[tab];
  t->searchView(t->currentView());
}

// Puts the window back to its opening state: fields, picked departments, document kinds and combos
// are reset, then pages and columns are shown according to the session's settings. "-1" is the
// same value that deptSnOf gives for an empty field.
void TF_Cpjgcx::FormActivate() {
  for (TDocQueryTab* t : tabs) t->tkey->clear();
  if (tKey21) tKey21->clear();
  for (int tab = 0; tab < TabCount; ++tab) {
    if (tBmmc[tab]) tBmmc[tab]->clear();
    deptSn_[tab].clear();
  }
  Session().PickedDeptSn = QStringLiteral("-1");
  if (cxPanelBm) {
    cxPanelBm->hide();
    if (cxPanelBm->tkey) cxPanelBm->tkey->clear();
  }
  receiptKind = 0;
  requisitionKind.clear();
  if (comJjdj) comJjdj->setCurrentIndex(0);
  if (comUser) comUser->setCurrentIndex(0);
  // The pages are hidden, not removed, because removal would shift the index of the pages behind
  // them and page index and tab number would no longer agree.
  cxPage->setTabVisible(Receipts, IsTrueText(Session().ProductionReceiptEnabled));
  cxPage->setTabVisible(Wages, IsTrueText(Session().LabourCostEnabled));
  const bool labour = IsTrueText(Session().LabourCostEnabled);
  for (TDataGrid* g : {tabs[Orders]->gridDocuments, tabs[Orders]->gridDetails}) {
    const std::pair<const char*, bool> shown[] = {
        {"jg_zzdh", IsTrueText(Session().ProductionPlanEnabled)}, {"jg_rgf", labour}, {"jg_zrgf", labour}};
    for (const auto& [field, on] : shown)
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(field))) c->setVisible(on);
  }
  // Setting an index that is already current emits no signal, as at the first opening, so the
  // search has to be called explicitly.
  tabs[Orders]->views->setCurrentIndex(0);
  cxPage->setCurrentIndex(Orders);
  search(Orders);
}

// Tab 1 keeps its dates and key when the user comes back to it. The other pages start again from
// the current month, with an empty key and the first view. The document kind and the department
// survive the change of page.
void TF_Cpjgcx::cxPageChange(int tab) {
  if (tab < 0 || tab >= TabCount) return;
  TDocQueryTab* t = tabs[tab];
  if (tab != Orders) {
    const QDate today = QDate::currentDate();
    t->dateFrom->setDate(QDate(today.year(), today.month(), 1));
    t->dateTo->setDate(today);
    if (tab != DeptStats) t->tkey->clear();
    if (tab == Receipts || tab == Requisitions) {
      advWarehouse.clear();
      advOperator.clear();
      advClass.clear();
      advHandler.clear();
    }
    // Returning here avoids a second run of the same search. Only when the first view is already
    // showing does the method go on to search by itself.
    if (t->views->currentIndex() != 0) {
      t->views->setCurrentIndex(0);  // the view change runs the search
      return;
    }
  }
  search(tab);
}

// The dialog always starts from its own defaults, so each accepted query replaces warehouse,
// operator, clerk and class as a whole: an entry left at 所有 clears the earlier choice. The
// department is the exception.
void TF_Cpjgcx::btnAdvancedClick(int tab) {
  TF_Cpjgcx_Cx dlg(this);
  if (RunModal(&dlg) != QDialog::Accepted) return;  // "退出(Esc)" changes nothing
  TDocQueryTab* t = tabs[tab];
  t->setRange(dlg.tdate1->date(), dlg.tdate2->date());
  advWarehouse = dlg.warehouseSn();
  advOperator = dlg.operatorName();
  advHandler = dlg.handlerSn();
  advClass = dlg.classSn();
  // "所有部门" keeps the department the tab's field shows.
  if (tBmmc[tab] && !dlg.deptSn().isEmpty()) {
    tBmmc[tab]->setText(dlg.deptName());
    deptSn_[tab] = dlg.deptSn();
    Session().PickedDeptSn = deptSn_[tab];
  }
  search(tab);
}

int TF_Cpjgcx::detailPanelHeight() const { return CpjgcxDetailPanelHeight(height()); }

// Walks all tabs without asking for null. That holds although the constructor calls resize before
// the tabs exist, because Qt holds back the resize event of a hidden window until it is shown. The
// lower grids all get the same height: a panel height of 236 gives 200.
void TF_Cpjgcx::applyResize() {
  const int h = detailPanelHeight();
  for (TDocQueryTab* t : tabs)
    for (TDataGrid* g : {t->gridDocLines, t->gridGoodsRows, t->gridDetailLines})
      if (g) g->setFixedHeight(h - 36);
}

void TF_Cpjgcx::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  applyResize();
}

// While the department panel is open it comes first: F2 goes to its search field, and other keys
// are offered to it before the window uses them. Only keys the panel does not take reach the
// window's own F2 (search) and Esc (close).
void TF_Cpjgcx::keyPressEvent(QKeyEvent* e) {
  if (cxPanelBm && cxPanelBm->isVisible()) {
    if (e->key() == Qt::Key_F2) {
      if (cxPanelBm->tkey) cxPanelBm->tkey->setFocus();
      return;
    }
    if (cxPanelBm->handleKey(e->key())) return;
  }
  if (e->key() == Qt::Key_F2) {
    search(cxPage->currentIndex());
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

TF_Cpjgcx_Cx::TF_Cpjgcx_Cx(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("高级查询"));
  const QDate today = QDate::currentDate();
  // Year and month are both taken from the shifted date, so the turn of the year works: in January
  // the range starts on 1 December of the year before. addMonths shortens the day where needed, so
  // 31 March gives the end of February and the start is 1 February.
  const QDate lastMonth = today.addMonths(-1);
  tdate1 = new TDateEdit(QDate(lastMonth.year(), lastMonth.month(), 1), this);
  tdate2 = new TDateEdit(today, this);
  tsplb = new QLineEdit(this);
  // Read-only because a class can only be chosen from the tree. The event filter turns a mouse
  // press on the field into opening the class panel.
  tsplb->setReadOnly(true);
  tsplb->setPlaceholderText(QStringLiteral("所有类别"));
  tsplb->installEventFilter(this);
  comDept = new QComboBox(this);
  FillLookupCombo(comDept, QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                  QStringLiteral("id"), QStringLiteral("de_sn"));
  comCk = new QComboBox(this);
  // A bound operator chooses among his warehouses only, without "所有仓库".
  FillOperatorWarehouses(comCk, OperatorBoundToWarehouses() ? QString() : QStringLiteral("所有仓库"));
  comAdmin = new QComboBox(this);
  FillOperatorCombo(comAdmin, QStringLiteral("所有操作员"));
  comUser = new QComboBox(this);
  FillClerkCombo(comUser, {}, QStringLiteral("所有经办人"));
  // An empty combo gets index -1, which keyOrEmpty turns into an empty condition.
  for (QComboBox* b : {comDept, comCk, comAdmin, comUser}) b->setCurrentIndex(b->count() > 0 ? 0 : -1);

  auto* root = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("商品类别："), tsplb);
  auto* dates = new QHBoxLayout;
  dates->addWidget(tdate1);
  dates->addWidget(new QLabel(QStringLiteral("至："), this));
  dates->addWidget(tdate2);
  form->addRow(QStringLiteral("开单日期："), dates);
  form->addRow(QStringLiteral("部门名称："), comDept);
  form->addRow(QStringLiteral("仓库名称："), comCk);
  form->addRow(QStringLiteral("操  作  员："), comAdmin);
  form->addRow(QStringLiteral("经办人："), comUser);
  root->addLayout(form);

  // The class panel: the class tree, read only here, with its own 确定 and 退出.
  RzPanel_GClass = new QFrame(this);
  RzPanel_GClass->setObjectName(QStringLiteral("RzPanel_GClass"));
  RzPanel_GClass->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QVBoxLayout(RzPanel_GClass);
  static const TMenuRight productionQuery{QStringLiteral("scjg"), 5, QStringLiteral("生产查询！")};
  DBTreeView = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, productionQuery, RzPanel_GClass);
  DBTreeView->setContextMenuPolicy(Qt::NoContextMenu);
  DBTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBTreeView->reload();
  DBTreeView->expandAndSelectRoot();
  DBTreeView->onActivated = [this] { btnOk2Click(); };
  panel->addWidget(DBTreeView, 1);
  auto* panelButtons = new QHBoxLayout;
  auto* ok2 = MakeButton(QStringLiteral("确定"), RzPanel_GClass);
  auto* exit2 = MakeButton(QStringLiteral("退出"), RzPanel_GClass);
  // Push buttons in a dialog are auto-default, so Enter could press one of them while the user is
  // in another field.
  for (QPushButton* b : {ok2, exit2}) b->setAutoDefault(false);
  panelButtons->addStretch(1);
  panelButtons->addWidget(ok2);
  panelButtons->addWidget(exit2);
  panel->addLayout(panelButtons);
  connect(ok2, &QPushButton::clicked, this, [this] { btnOk2Click(); });
  // Closes the panel without touching the class: classSn_ changes only in btnOk2Click, so a class
  // merely highlighted in the tree is not taken over.
  connect(exit2, &QPushButton::clicked, RzPanel_GClass, &QWidget::hide);
  RzPanel_GClass->setMinimumHeight(220);
  RzPanel_GClass->hide();
  root->addWidget(RzPanel_GClass, 1);

  auto* row = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("查询(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  ok->setAutoDefault(false);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(exit);
  root->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(380);
  tsplb->setFocus();
}

// The press is only noticed, not swallowed: the event goes on to the base class and the field
// still receives it.
bool TF_Cpjgcx_Cx::eventFilter(QObject* o, QEvent* e) {
  if (o == tsplb && e->type() == QEvent::MouseButtonPress) tsplbClick();
  return QDialog::eventFilter(o, e);
}

// Esc works in two steps, first closing an open class panel and then, through QDialog, the dialog.
// F5 accepts at once even with the panel open, and the class then is the last one confirmed.
void TF_Cpjgcx_Cx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    accept();
    return;
  }
  if (e->key() == Qt::Key_Escape && RzPanel_GClass->isVisible()) {
    RzPanel_GClass->hide();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TF_Cpjgcx_Cx::tsplbClick() {
  RzPanel_GClass->show();
  DBTreeView->setFocus();
}

// Text and code are set or cleared together. The search uses classSn_ alone; the text is only for
// display.
void TF_Cpjgcx_Cx::btnOk2Click() {
  // The root stands for every class: choosing it clears the class.
  if (DBTreeView->isRootSelected() || DBTreeView->currentKey() == 0) {
    tsplb->clear();
    classSn_.clear();
  } else {
    tsplb->setText(DBTreeView->currentName());
    classSn_ = DBTreeView->currentSn();
  }
  RzPanel_GClass->hide();
}

namespace cpjgcxform {
// Turns a combo's choice into a condition: nothing selected and the key "-1" both become an empty
// string, any other key is passed on unchanged. btnAdvancedClick relies on this when it tests
// whether a department was chosen.
QString keyOrEmpty(const QComboBox* box) {
  if (box->currentIndex() < 0) return {};
  const QString k = CurrentComboKey(box);
  return k == QLatin1String("-1") ? QString() : k;
}
}  // namespace cpjgcxform

QString TF_Cpjgcx_Cx::warehouseSn() const { return keyOrEmpty(comCk); }
// Operators are passed on by name, not by key, so the entry for all is recognised by its caption.
// That caption must stay the same as the one given to FillOperatorCombo in the constructor.
QString TF_Cpjgcx_Cx::operatorName() const {
  return comAdmin->currentText() == QStringLiteral("所有操作员") ? QString() : comAdmin->currentText();
}
QString TF_Cpjgcx_Cx::handlerSn() const { return keyOrEmpty(comUser); }
QString TF_Cpjgcx_Cx::deptSn() const { return keyOrEmpty(comDept); }
// Empty whenever no department is chosen, so the caption 所有部门 can never end up in a tab's field as
// if it were a name.
QString TF_Cpjgcx_Cx::deptName() const { return deptSn().isEmpty() ? QString() : comDept->currentText(); }

// Makes the window available under its form name. Each request builds a new window with the given
// widget as parent, so every opening starts from FormActivate's defaults.
void RegisterCpjgcxForms() {
  RegisterForm(QStringLiteral("TF_Cpjgcx"), [](QWidget* o) -> QDialog* { return new TF_Cpjgcx(o); });
}
