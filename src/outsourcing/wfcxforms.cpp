// TF_Wfcx "外发加工查询".
#include "outsourcing/wfcxforms.h"

#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "outsourcing/wfcxreturn.h"
#include "platform/datagrid.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/partnerpanel.h"

namespace {

using CK = ColumnKind;
// Each CK::Money column in the lists below carries this tag, while the quantity columns do not. A
// money column added without it would not be marked as a cost figure for the grid.
constexpr auto kWfcxCost = ColumnView::CostPrice;

// The fields are read by name elsewhere: gl_djh and g_sn pick the material list and feed the copy
// menu, and FormActivate looks up wf_zzdh to show or hide it. The row's id, which btn_BackClick
// needs, is not a column here, so the query has to return it as well.
const QList<TColumnSpec> kOrderCols = {
    {"wf_fdrq", "发单日期", 90}, {"gl_djh", "单据号", 120}, {"g_sn", "产品编号", 90}, {"g_name", "商品名称", 130},
    {"gg_name", "规格型号", 80}, {"dw_name", "单位", 50}, {"color_name", "颜色", 50},
    {"wf_sl", "加工数量", 70, CK::Qty, false, true}, {"wf_shsl", "收货数量", 70, CK::Qty, false, true},
    {"wf_thsl", "退回数量", 70, CK::Qty, false, true}, {"wf_dj", "加工单价", 70, CK::Money, false, false, kWfcxCost},
    {"wf_yfje", "应付金额", 80, CK::Money, false, true, kWfcxCost},
    {"wf_sfje", "实付金额", 80, CK::Money, false, true, kWfcxCost}, {"wfsh", "状态", 60}, {"de_name", "外发部门", 80},
    {"wf_wcrq", "预计完工", 90}, {"ghs_name", "加工厂商", 110}, {"wf_zzdh", "制造单号", 100},
    {"wf_checker", "审核人", 70}, {"wf_chkrq", "审核日期", 90}, {"u_name", "经办人", 70}, {"a_name", "操作员", 70},
    {"wf_bz", "产品备注", 100}, {"wf_note", "备注", 100}};
// The lower list of the order tab: the materials of one product on one order, fetched by gl_djh
// together with g_sn.
const QList<TColumnSpec> kOrderMatCols = {
    {"pl_gsn", "配料编号", 90}, {"gname", "配料名称", 130}, {"ggname", "规格型号", 80}, {"dwname", "单位", 50},
    {"colorname", "颜色", 50}, {"pl_sl", "单位数量", 70, CK::Qty, false, true},
    {"pl_cb", "单位成本", 70, CK::Money, false, true, kWfcxCost}, {"pl_zsl", "需要数量", 70, CK::Qty, false, true},
    {"pl_zcb", "总成本", 80, CK::Money, false, true, kWfcxCost}, {"pllx", "配料类型", 80}};
const QList<TColumnSpec> kMatSumCols = {
    {"pl_gsn", "材料编号", 90}, {"gname", "材料名称", 130}, {"ggname", "规格型号", 80}, {"dwname", "单位", 50},
    {"colorname", "颜色", 50}, {"zsl", "总数量", 80, CK::Qty, false, true},
    {"zcb", "总成本", 90, CK::Money, false, true, kWfcxCost}, {"gkc", "当前库存", 80, CK::Qty, false, true}};
// gl_djh is not necessarily an order number here. btn_ChaKanClick checks these rows for the prefix
// WT and then opens the document as an adjustment.
const QList<TColumnSpec> kMatRowCols = {
    {"gl_djh", "单据号", 120}, {"fdrq", "发单日期", 90}, {"pl_gsn", "配料编号", 90},
    {"pl_zsl", "需要数量", 70, CK::Qty, false, true}, {"pl_zcb", "配料成本", 80, CK::Money, false, true, kWfcxCost},
    {"u_name", "经手人", 70}, {"ck_name", "仓库", 80}, {"checker", "审核人", 70}, {"chkrq", "审核日期", 90},
    {"a_name", "操作员", 70}, {"pllx", "配料类型", 80}};
const QList<TColumnSpec> kOrderDetailCols = {
    {"gl_djh", "单据号", 120}, {"wf_fdrq", "开单日期", 90}, {"ghs_name", "厂商名称", 110}, {"g_sn", "产品编号", 90},
    {"pname", "产品名称", 120}, {"wf_sl", "加工数量", 70, CK::Qty}, {"wf_shsl", "收货数量", 70, CK::Qty},
    {"wf_thsl", "退回数量", 70, CK::Qty}, {"pl_gsn", "材料编号", 90}, {"gname", "材料名称", 120},
    {"ggname", "材料规格", 80}, {"dwname", "材料单位", 60}, {"pl_zsl", "需要数量", 70, CK::Qty, false, true},
    {"pl_zcb", "总成本", 80, CK::Money, false, true, kWfcxCost}, {"ck_name", "仓库名称", 80},
    {"de_name", "外发部门", 80}, {"wf_checker", "审核人", 70}, {"wf_chkrq", "审核日期", 90},
    {"u_name", "经办人", 70}, {"a_name", "操作员", 70}};
// Two document numbers stand side by side: gl_djh is the receipt's own and gl_djh2 that of the
// processing order. Opening a document uses the first, the copy menu the second.
const QList<TColumnSpec> kReceiptCols = {
    {"gl_djh", "收货单号", 120}, {"ws_shrq", "收货日期", 90}, {"g_sn", "商品编号", 90}, {"g_name", "产品名称", 120},
    {"ws_sl", "收货数量", 70, CK::Qty, false, true}, {"ws_dj", "加工单价", 70, CK::Money, false, false, kWfcxCost},
    {"ws_yfje", "应付金额", 80, CK::Money, false, true, kWfcxCost},
    {"ws_sfje", "实付金额", 80, CK::Money, false, true, kWfcxCost}, {"ghs_name", "厂商名称", 110},
    {"gl_djh2", "加工单号", 120}, {"ck_name", "收货仓库", 80}, {"de_name", "外发部门", 80},
    {"ws_checker", "审核人", 70}, {"ws_chkrq", "审核日期", 90}, {"a_name", "操作员", 70}, {"u_name", "经办人", 70},
    {"ws_bz", "产品备注", 100}, {"ws_note", "备注", 100}};
const QList<TColumnSpec> kPendingSumCols = {
    {"ghs_name", "外发厂商", 110}, {"de_name", "外发部门", 80}, {"g_sn", "商品编号", 90}, {"g_name", "商品名称", 120},
    {"dssl", "待收数量", 70, CK::Qty, false, true}, {"shsl", "已收数量", 70, CK::Qty, false, true},
    {"wfsl", "外发数量", 70, CK::Qty, false, true}, {"thsl", "退回数量", 70, CK::Qty, false, true},
    {"wfdj", "加工单价", 70, CK::Money, false, false, kWfcxCost},
    {"dfje", "待付金额", 80, CK::Money, false, true, kWfcxCost},
    {"wfcb", "单位成本", 70, CK::Money, false, false, kWfcxCost},
    {"dfcb", "待收成本", 80, CK::Money, false, true, kWfcxCost}, {"dw_name", "单位", 50}, {"gg_name", "规格型号", 80},
    {"color_name", "颜色", 50}};
// Used twice on the receipts tab, for the detail view and for the list under the summary. In both,
// gl_djh is the processing order's number, not a receipt's, which is why btn_ChaKanClick switches
// to WF there.
const QList<TColumnSpec> kPendingLineCols = {
    {"gl_djh", "外发单号", 120}, {"wf_fdrq", "开单日期", 90}, {"wf_wcrq", "完成日期", 90}, {"g_sn", "商品编号", 90},
    {"g_name", "商品名称", 120}, {"dssl", "待收数量", 70, CK::Qty, false, true},
    {"wf_shsl", "已收数量", 70, CK::Qty, false, true}, {"wf_sl", "外发数量", 70, CK::Qty, false, true},
    {"wf_thsl", "退回数量", 70, CK::Qty, false, true}, {"wf_dj", "加工单价", 70, CK::Money, false, false, kWfcxCost},
    {"wf_yfje", "加工金额", 80, CK::Money, false, true, kWfcxCost},
    {"wf_cb", "单位成本", 70, CK::Money, false, false, kWfcxCost},
    {"wf_zcb", "待收成本", 80, CK::Money, false, true, kWfcxCost}, {"gg_name", "规格型号", 80}, {"dw_name", "单位", 50},
    {"color_name", "颜色", 50}, {"ghs_name", "外发厂商", 110}, {"de_name", "外发部门", 80}, {"u_name", "经办人", 70},
    {"a_name", "操作员 ", 70}, {"wf_bz", "产品备注", 100}, {"wf_note", "备注", 100}};
const QList<TColumnSpec> kAdjCols = {
    {"gl_djh", "单据号", 120}, {"wt_rq", "调整日期", 90}, {"ck_name", "调整仓库", 90}, {"ghs_name", "外发厂商", 110},
    {"wt_checker", "审核人", 70}, {"wt_chkrq", "审核日期", 90}, {"u_name", "经办人", 70}, {"a_name", "操作员", 70},
    {"wt_note", "备注", 120}};
const QList<TColumnSpec> kAdjLineCols = {
    {"g_sn", "产品编号", 90}, {"pname", "产品名称", 120}, {"pl_gsn", "材料编号", 90}, {"gname", "材料名称", 120},
    {"ggname", "材料规格", 80}, {"dwname", "材料单位", 60}, {"pl_zsl", "调整数量", 70, CK::Qty, false, true},
    {"pl_zcb", "调整成本", 80, CK::Money, false, true, kWfcxCost}, {"gl_djh2", "外发单号", 120}};
const QList<TColumnSpec> kAdjSumCols = {
    {"g_sn", "产品编号", 90}, {"pname", "产品名称", 120}, {"pl_gsn", "材料编号", 90}, {"gname", "材料名称", 120},
    {"ggname", "材料规格", 80}, {"dwname", "材料单位", 60}, {"colorname", "材料颜色", 60},
    {"zsl", "材料数量", 80, CK::Qty, false, true}, {"zcb", "材料成本", 90, CK::Money, false, true, kWfcxCost}};
const QList<TColumnSpec> kAdjRowCols = {
    {"gl_djh", "调整单号", 120}, {"wt_rq", "调整日期", 90}, {"pl_zsl", "调整数量", 70, CK::Qty, false, true},
    {"pl_zcb", "调整成本", 80, CK::Money, false, true, kWfcxCost}, {"ck_name", "调整仓库", 80},
    {"a_name", "操作员", 70}, {"gl_djh2", "外发单号", 120}, {"wt_checker", "审核人", 70}, {"wt_chkrq", "审核日期", 90}};
const QList<TColumnSpec> kAdjDetailCols = {
    {"gl_djh", "单据号", 120}, {"wt_rq", "调整日期", 90}, {"g_sn", "产品编号", 90}, {"pname", "产品名称", 120},
    {"pl_gsn", "材料编号", 90}, {"gname", "材料名称", 120}, {"ggname", "材料规格", 80}, {"dwname", "材料单位", 60},
    {"pl_zsl", "需要数量", 70, CK::Qty, false, true}, {"pl_zcb", "总成本", 80, CK::Money, false, true, kWfcxCost},
    {"ck_name", "仓库名称", 80}, {"ghs_name", "外发厂商", 110}, {"u_name", "经办人", 70}, {"a_name", "操作员", 70},
    {"gl_djh2", "外发单号", 120}, {"wt_checker", "审核人", 70}, {"wt_chkrq", "审核日期", 90}};
// Both statistics tabs share these fields; byProcessor changes nothing but the caption of kname.
// The grouping key skey is not among the columns, yet the lower lists are fetched with it, so the
// query must return it too.
QList<TColumnSpec> WfcxStatProductCols(bool byProcessor) {
  return {{"kname", byProcessor ? "外发厂商名称" : "部门名称", 110}, {"g_sn", "产品编号", 90},
          {"g_name", "产品名称", 120}, {"gg_name", "规格型号", 80}, {"dw_name", "单位", 50},
          {"zsl", "数量", 70, CK::Qty, false, true}, {"yfje", "应付金额", 80, CK::Money, false, true, kWfcxCost},
          {"sfje", "实付金额", 80, CK::Money, false, true, kWfcxCost},
          {"shsl", "交货数量", 70, CK::Qty, false, true}};
}
QList<TColumnSpec> WfcxStatMaterialCols(bool byProcessor) {
  return {{"kname", byProcessor ? "厂商名称" : "部门名称", 110}, {"pl_gsn", "材料编号", 90},
          {"gname", "材料名称", 120}, {"ggname", "规格型号", 80}, {"dwname", "单位", 50}, {"colorname", "颜色", 50},
          {"zsl", "材料数量", 80, CK::Qty, false, true}, {"zcb", "材料总成本", 90, CK::Money, false, true, kWfcxCost}};
}
const QList<TColumnSpec> kStatLineCols = {
    {"gl_djh", "单据号", 120}, {"wf_fdrq", "发单日期", 90}, {"de_name", "外发部门", 80}, {"wf_wcrq", "完工日期", 90},
    {"wf_sl", "加工数量", 70, CK::Qty, false, true}, {"wf_dj", "单价", 70, CK::Money, false, true, kWfcxCost},
    {"wf_yfje", "应付金额", 80, CK::Money, false, true, kWfcxCost},
    {"wf_sfje", "实付金额", 80, CK::Money, false, true, kWfcxCost}, {"wf_shsl", "收货数量", 70, CK::Qty, false, true},
    {"ghs_name", "供货商名称", 110}, {"u_name", "经办人", 70}, {"wfsh", "状态", 60}, {"a_name", "操作员", 70},
    {"wf_note", "备注", 100}};
const QList<TColumnSpec> kStatMatRowCols = {
    {"gl_djh", "单据号", 120}, {"fdrq", "开单日期", 90}, {"de_name", "外发部门", 80}, {"g_sn", "产品编号", 90},
    {"g_name", "产品名称", 120}, {"gg_name", "产品规格", 80}, {"dw_name", "单位", 50},
    {"pl_zsl", "材料数量", 70, CK::Qty, false, true}, {"pl_zcb", "材料成本", 80, CK::Money, false, true, kWfcxCost},
    {"a_name", "操作员", 70}, {"ghs_name", "供货商名称", 110}, {"ck_name", "仓库名称", 80}, {"u_name", "经办人", 70},
    {"pllx", "材料类型", 80}};

// Indexed by the tab number t, the same number the constructor casts to WfcxTab. These captions,
// the view captions, lowerTitles and the print templates must therefore stay in the same order as
// that enum.
const char* const kWfcxTabCaptions[5] = {"外发加工情况", "外发收货情况", "材料调整情况", "部门加工统计", "外发厂商统计"};
// The second index is the view: 0 documents, 1 summary, 2 details. An empty text means the tab has
// no such view, and the constructor then leaves the view's tab text alone.
const char* const kWfcxViewCaptions[5][3] = {{"单据表", "汇总表", "明细表"},
                                            {"单据", "待收汇总", "待收明细"},
                                            {"单据表", "汇总表", "明细表"},
                                            {"产品统计", "材料统计", ""},
                                            {"产品统计", "材料统计", ""}};

// A null grid gives an empty string, so the callbacks below can pass on the grid they receive
// without checking it.
QString WfcxCell(const TDataGrid* g, int row, const char* field) {
  return g ? g->value(row, QString::fromLatin1(field)).toString() : QString();
}

}  // namespace

// Builds all five pages in one loop and runs no query itself; the first search comes from
// FormActivate when the window is shown. The callbacks capture t by value because they run long
// after the loop has ended.
TF_Wfcx::TF_Wfcx(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("外发加工查询"));
  resize(1280, 700);
  auto* root = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  root->addWidget(cxPage, 1);
  // One panel serves the supplier fields of all five tabs: it is attached to each of them in the
  // loop and hidden whenever the tab changes, so it does not stay open for a field that is no
  // longer in view.
  supplierPanel = new TSupplierFilterPanel(this);
  supplierPanel->hide();
  root->addWidget(supplierPanel);
  // The two combos, the two number fields and the check box exist before the loop because it
  // places them in the button bars of tabs 0 and 1. filterOf reads them for those tabs only.
  comDept = new QComboBox(this);
  comDept2 = new QComboBox(this);
  tjgdh1 = new QLineEdit(this);
  tjgdh2 = new QLineEdit(this);
  chkAllWf = new QCheckBox(QStringLiteral("显示全部外发信息"), this);

  for (int t = 0; t < 5; ++t) {
    const WfcxTab tab = WfcxTab(t);
    TDocQuerySpec spec;
    spec.dateCaption = QStringLiteral("查询日期：");
    spec.keyCaption = QStringLiteral("商品信息：");
    const bool stats = t >= 3;
    switch (tab) {
      case WfcxTab::Orders:
        spec.documentColumns = kOrderCols;
        spec.summaryColumns = kMatSumCols;
        spec.detailColumns = kOrderDetailCols;
        spec.documentLineColumns = kOrderMatCols;
        spec.goodsRowColumns = kMatRowCols;
        // An order number alone is not enough: the product number narrows the materials to the
        // product of the selected row.
        spec.documentLinesOf = [](const TDataGrid* g, int row) {
          return WfcxOrderMaterials(WfcxCell(g, row, "gl_djh"), WfcxCell(g, row, "g_sn"));
        };
        // filterOf is called inside the callback, so the lower list follows the filter fields as
        // they stand when it is fetched, not as they stood when this page was built.
        spec.goodsRowsOf = [this](const TDataGrid* g, int row) {
          return WfcxMaterialRows(WfcxCell(g, row, "pl_gsn"), filterOf(0));
        };
        spec.goodsRowsCaption = [](const TDataGrid* g, int row) {
          return WfcxCell(g, row, "pl_gsn") + " " + WfcxCell(g, row, "gname");
        };
        break;
      case WfcxTab::Receipts:
        spec.documentColumns = kReceiptCols;
        // On this tab the first view lists receipts, while the summary and the details list what
        // is still to be received on orders. No documentLinesOf is set, as a receipt row has no
        // list of its own below it.
        spec.summaryColumns = kPendingSumCols;
        spec.detailColumns = kPendingLineCols;
        spec.goodsRowColumns = kPendingLineCols;
        // A summary row stands for one product, department and processor, so all three keys are
        // needed to find its order lines. de_sn and ghs_sn are not shown columns; the summary
        // query has to return them.
        spec.goodsRowsOf = [this](const TDataGrid* g, int row) {
          const TDataGrid* s = g;
          return WfcxPendingLines(WfcxCell(s, row, "g_sn"), WfcxCell(s, row, "de_sn"), WfcxCell(s, row, "ghs_sn"),
                                  filterOf(1));
        };
        spec.goodsRowsCaption = [](const TDataGrid* g, int row) { return WfcxCell(g, row, "g_name"); };
        break;
      case WfcxTab::Adjustments:
        spec.documentColumns = kAdjCols;
        spec.summaryColumns = kAdjSumCols;
        spec.detailColumns = kAdjDetailCols;
        spec.documentLineColumns = kAdjLineCols;
        spec.goodsRowColumns = kAdjRowCols;
        spec.documentLinesOf = [](const TDataGrid* g, int row) {
          return WfcxAdjustmentLines(WfcxCell(g, row, "gl_djh"));
        };
        spec.goodsRowsOf = [this](const TDataGrid* g, int row) {
          return WfcxAdjustmentMaterialRows(WfcxCell(g, row, "pl_gsn"), filterOf(2));
        };
        spec.goodsRowsCaption = [](const TDataGrid* g, int row) {
          return WfcxCell(g, row, "pl_gsn") + " " + WfcxCell(g, row, "gname");
        };
        break;
      // Takes both statistics tabs, which differ only in whether they group by department or by
      // processor. Any tab added to the enum without its own case would also land here and be
      // treated as department statistics.
      default: {
        const bool byProcessor = tab == WfcxTab::Processors;
        spec.documentColumns = WfcxStatProductCols(byProcessor);
        spec.summaryColumns = WfcxStatMaterialCols(byProcessor);
        spec.documentLineColumns = kStatLineCols;
        spec.goodsRowColumns = kStatMatRowCols;
        // Leaves these tabs with two views. detailColumns stays empty to match, which is why the
        // footer code further down tests it before calling first().
        spec.detailsView = false;
        // t is captured besides byProcessor because the two statistics tabs have their own dates
        // and supplier field, and filterOf must read those of the right one.
        spec.documentLinesOf = [this, byProcessor, t](const TDataGrid* g, int row) {
          return WfcxStatLines(byProcessor, WfcxCell(g, row, "skey"), WfcxCell(g, row, "g_sn"), filterOf(t));
        };
        spec.goodsRowsOf = [this, byProcessor, t](const TDataGrid* g, int row) {
          return WfcxStatMaterialRows(byProcessor, WfcxCell(g, row, "skey"), WfcxCell(g, row, "pl_gsn"), filterOf(t));
        };
        spec.documentLinesCaption = [](const TDataGrid* g, int row) {
          return WfcxCell(g, row, "kname") + " " + WfcxCell(g, row, "g_name");
        };
        spec.goodsRowsCaption = [](const TDataGrid* g, int row) {
          return WfcxCell(g, row, "kname") + " " + WfcxCell(g, row, "gname");
        };
      }
    }
    // The statement is built anew for each request, from the view asked for and the current filter
    // fields, so a changed date or supplier counts at the next search without further wiring.
    spec.statementOf = [this, t](int view) { return WfcxStatement(WfcxTab(t), view, filterOf(t)); };
    auto* page = new QWidget(cxPage);
    auto* lay = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    lay->addLayout(bar);
    auto* q = new TDocQueryTab(spec, page);
    tabs[t] = q;
    for (int v = 0; v < 3; ++v)
      if (*kWfcxViewCaptions[t][v]) q->views->setTabText(v, QString::fromUtf8(kWfcxViewCaptions[t][v]));
    if (stats) {
      // Statistics are not filtered by goods: the goods field and its caption go.
      if (QLayoutItem* caption = q->topBar->itemAt(q->topBar->indexOf(q->tkey) - 1))
        if (caption->widget()) caption->widget()->hide();
      // The field is hidden, not removed, so it and its caption keep their places in the bar; the
      // position worked out for the supplier field below counts on that. filterOf leaves the goods
      // text out for these tabs.
      q->tkey->hide();
    }
    // The date menu after the dates, the supplier field before the goods text.
    q->topBar->insertWidget(q->topBar->indexOf(q->dateTo) + 1,
                            MakeDateMenuButton(q, q->dateFrom, q->dateTo, [this, t] { search(t); }));
    tghs[t] = new QLineEdit(q);
    auto* pick = new QToolButton(q);
    pick->setText(QStringLiteral("…"));
    // Must be worked out after the date menu is inserted, since that shifts the button. With the
    // goods caption at 5, its field at 6 and the button at 7, tabs 0 to 2 get 7 - 2 = 5, in front
    // of the caption. The statistics tabs get 7, behind the hidden pair.
    const int at = q->topBar->indexOf(q->btnSearch) - (stats ? 0 : 2);
    q->topBar->insertWidget(at, new QLabel(t == 0 || t == 1 ? QStringLiteral("厂商名称：") : QStringLiteral("供货商名称："), q));
    q->topBar->insertWidget(at + 1, tghs[t], 1);
    q->topBar->insertWidget(at + 2, pick);
    // The picked serial goes to two places: pickedSupplier[t], which filterOf uses for this tab,
    // and the session's PickSupplierSn, which is shared by the whole program and emptied by
    // FormActivate.
    supplierPanel->attach(tghs[t], pick, [this, t] { search(t); },
                          [this, t](const QString& sn) { pickedSupplier[t] = sn; Session().PickSupplierSn = sn; });
    // textEdited fires for the user's typing and not for setText, so filling the field from code
    // cannot wipe the serial just picked.
    connect(tghs[t], &QLineEdit::textEdited, this, [this, t](const QString& s) {
      if (s.trimmed().isEmpty()) pickedSupplier[t].clear();
    });
    lay->addWidget(q, 1);
    cxPage->addTab(page, QString::fromUtf8(kWfcxTabCaptions[t]));

    // The first three tabs list documents that can be opened and have their approval cancelled.
    // The statistics tabs hold grouped figures, so they get neither button, and only btn_UnChk[0]
    // to [2] are created here.
    if (t < 3) {
      auto* view = MakeButton(QStringLiteral("查看单据"), page);
      connect(view, &QPushButton::clicked, this, [this, t] { btn_ChaKanClick(t); });
      bar->addWidget(view);
      btn_UnChk[t] = MakeButton(QStringLiteral("取消审核"), page);
      connect(btn_UnChk[t], &QPushButton::clicked, this, [this, t] { btn_UnChkClick(t); });
      bar->addWidget(btn_UnChk[t]);
      // The row passed by the grid is ignored: btn_ChaKanClick works on the current row of the
      // grid it chooses from the view, the same as the button does.
      q->gridDocuments->onDoubleClick = [this, t](int) { btn_ChaKanClick(t); };
      q->gridDetails->onDoubleClick = [this, t](int) { btn_ChaKanClick(t); };
      if (q->gridGoodsRows) q->gridGoodsRows->onDoubleClick = [this, t](int) { btn_ChaKanClick(t); };
    }
    if (t == 0) {
      btn_Back = MakeButton(QStringLiteral("退回配料"), page);
      connect(btn_Back, &QPushButton::clicked, this, [this] { btn_BackClick(); });
      bar->addWidget(btn_Back);
    }
    auto* exp = MakeButton(QStringLiteral("导出"), page);
    connect(exp, &QPushButton::clicked, this, [this, t] { btn_ExportClick(t); });
    bar->addWidget(exp);
    btn_Prin[t] = MakeButton(QStringLiteral("打印"), page);
    connect(btn_Prin[t], &QPushButton::clicked, this, [this, t] { btn_PrinClick(t); });
    bar->addWidget(btn_Prin[t]);
    auto* exit = MakeButton(QStringLiteral("退出"), page);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(exit);
    if (t == 0) {
      bar->addWidget(new QLabel(QStringLiteral("外发部门："), page));
      bar->addWidget(comDept);
      bar->addWidget(new QLabel(QStringLiteral("加工单号："), page));
      bar->addWidget(tjgdh1);
    } else if (t == 1) {
      bar->addWidget(new QLabel(QStringLiteral("加工单号："), page));
      bar->addWidget(tjgdh2);
      bar->addWidget(chkAllWf);
      bar->addWidget(new QLabel(QStringLiteral("外发部门："), page));
      bar->addWidget(comDept2);
      // The box has an effect only on the pending views, yet filterOf reads it whether it is
      // visible or not. It is therefore unchecked as well as hidden on the receipts view;
      // setChecked does not emit clicked, so this starts no search.
      connect(q->views, &QTabWidget::currentChanged, this, [this](int v) {
        chkAllWf->setVisible(v != 0);
        if (v == 0) chkAllWf->setChecked(false);
      });
      // clicked, unlike toggled, is not emitted when code changes the box, so resetting it in
      // FormActivate or on a view change does not run a query.
      connect(chkAllWf, &QCheckBox::clicked, this, [this] { search(1); });
    }
    bar->addStretch(1);
    // The captions over the lower lists.
    static const char* const lowerTitles[5][2] = {{"单据的详细信息：", "物料的详细信息："},
                                                  {"", "商品的收货信息："},
                                                  {"单据的详细信息：", "物料的详细信息："},
                                                  {"部门产品详细信息：", "部门材料详细信息："},
                                                  {"产品详细信息：", "材料详细信息："}};
    const TDataGrid* lowers[2] = {q->gridDocLines, q->gridGoodsRows};
    for (int i = 0; i < 2; ++i) {
      // Skips a list this tab does not have and an empty title, such as the first one of the
      // receipts tab.
      if (!lowers[i] || !*lowerTitles[t][i]) continue;
      // Only labels lying directly beside the list are looked at, and only one that still has the
      // default text is changed, so labels deeper in the page or with other texts are left as they
      // are.
      for (QLabel* l : lowers[i]->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->text() == QStringLiteral("单据详细信息：")) l->setText(QString::fromUtf8(lowerTitles[t][i]));
    }
    // The copy menu: the order number and the product (or, on the material rows, the material).
    const auto copyMenu = [this](TDataGrid* g, const char* number, const char* second, bool material) {
      // number and second are captured as bare pointers. That holds because the callers pass
      // string literals, which outlive the constructor; a pointer into a temporary QByteArray
      // would dangle by the time the menu opens.
      g->onContextMenu = [g, number, second, material](QMenu& m, int row) {
        // A click outside the rows adds no entries, as there is nothing to copy.
        if (row < 0) return;
        m.addAction(QStringLiteral("复制外发加工单号(&Z)"), g, [g, number] {
          QGuiApplication::clipboard()->setText(g->currentValue(QString::fromLatin1(number)).toString());
        });
        m.addAction(material ? QStringLiteral("复制材料编号(&Y)") : QStringLiteral("复制产品编号(&Y)"), g, [g, second] {
          QGuiApplication::clipboard()->setText(g->currentValue(QString::fromLatin1(second)).toString());
        });
      };
    };
    if (t == 0) {
      copyMenu(q->gridDocuments, "gl_djh", "g_sn", false);
      copyMenu(q->gridDetails, "gl_djh", "pl_gsn", true);
    } else if (t == 1) {
      // On the receipt rows the order number is gl_djh2, since gl_djh is the receipt's own; on the
      // pending details, the next line, gl_djh is already the order's. Both therefore copy an
      // order number, as the menu text says.
      copyMenu(q->gridDocuments, "gl_djh2", "g_sn", false);
      copyMenu(q->gridDetails, "gl_djh", "g_sn", false);
    }
    // The row count goes to the first column of each list, so moving another column to the front
    // of a list above moves the count with it. first() needs a list that is not empty.
    ShowRowCountFooter(q->gridDocuments, QString::fromLatin1(spec.documentColumns.first().field));
    ShowRowCountFooter(q->gridSummary, QString::fromLatin1(spec.summaryColumns.first().field));
    if (q->gridDocLines) ShowRowCountFooter(q->gridDocLines, QString::fromLatin1(spec.documentLineColumns.first().field));
    if (q->gridGoodsRows) ShowRowCountFooter(q->gridGoodsRows, QString::fromLatin1(spec.goodsRowColumns.first().field));
    if (!spec.detailColumns.isEmpty())
      ShowRowCountFooter(q->gridDetails, QString::fromLatin1(spec.detailColumns.first().field));
  }
  // Connected after the loop, so adding the pages does not trigger it. Tab 0 is not searched on
  // returning to it: FormActivate has filled it, and F2 refreshes it.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int t) {
    supplierPanel->hide();
    if (t > 0) search(t);
  });
}

void TF_Wfcx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Resets the whole window at each showing. The order counts: the fields are cleared and the combos
// filled first, because the search at the end reads them through filterOf.
void TF_Wfcx::FormActivate() {
  ApplyFontSize(this);
  TSessionState& s = Session();
  s.PickSupplierSn.clear();
  // The signals are blocked so that going back to the first tab does not run the tab-change
  // handler in the middle of the reset.
  cxPage->blockSignals(true);
  cxPage->setCurrentIndex(0);
  cxPage->blockSignals(false);
  const QDate today = QDate::currentDate();
  // The first day of the previous month. On 15 March, 1 - 15 = -14 days gives 1 March, and one
  // month less gives 1 February. Going to day 1 first avoids the month step being cut short, as it
  // would be from the 31st to a shorter month.
  const QDate first = today.addDays(1 - today.day()).addMonths(-1);
  for (int t = 0; t < 5; ++t) {
    tghs[t]->clear();
    pickedSupplier[t].clear();
    tabs[t]->tkey->clear();
    // Blocking keeps the handlers of the view tabs quiet during the reset. The one that hides
    // chkAllWf on the receipts tab is then skipped too, so the box is unchecked and hidden by hand
    // below.
    tabs[t]->views->blockSignals(true);
    tabs[t]->views->setCurrentIndex(0);
    tabs[t]->views->blockSignals(false);
    tabs[t]->setRange(first, today);
  }
  tjgdh1->clear();
  tjgdh2->clear();
  chkAllWf->setChecked(false);
  chkAllWf->hide();
  supplierPanel->hide();
  // The combos are filled again at every showing, so departments added since the last one can be
  // chosen, and both go back to their first entry.
  for (QComboBox* c : {comDept, comDept2}) {
    FillLookupCombo(c, QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                    QStringLiteral("id"), QStringLiteral("de_sn"));
    c->setCurrentIndex(0);
  }
  // Rights of the group scjg: 27 covers both cancelling an order's approval and returning its
  // materials, 28 the receipts and 29 the adjustments.
  btn_UnChk[0]->setEnabled(HasRight(QStringLiteral("scjg"), 27));
  btn_Back->setEnabled(HasRight(QStringLiteral("scjg"), 27));
  btn_UnChk[1]->setEnabled(HasRight(QStringLiteral("scjg"), 28));
  btn_UnChk[2]->setEnabled(HasRight(QStringLiteral("scjg"), 29));
  // Printing needs the right to see cost prices because PrintOutsourcingList hands over all fields
  // of the grid and does not look at a column's cost tag.
  for (QPushButton* b : btn_Prin) b->setEnabled(s.CanSeeCostPrice);
  // The production order number is shown only when production planning is switched on; the pointer
  // is tested in case the grid has no such column.
  if (TGridColumn* c = tabs[0]->gridDocuments->columnByField(QStringLiteral("wf_zzdh")))
    c->setVisible(IsTrueText(s.ProductionPlanEnabled));
  search(0);
}

// Reads the fields of tab t at the moment of the call. What a tab does not use, such as the order
// number on tabs 2 to 4, keeps the filter's default value.
TWfcxFilter TF_Wfcx::filterOf(int t) const {
  TWfcxFilter f;
  f.from = tabs[t]->dateFrom->date();
  f.to = tabs[t]->dateTo->date();
  // The supplier the tab's own field shows: a cleared field lists every processor.
  f.supplier = tghs[t]->text().trimmed().isEmpty() ? QString() : pickedSupplier[t];
  // The statistics tabs have their goods field hidden, so its text is not passed on for them.
  if (t < 3) f.goods = tabs[t]->tkey->text();
  if (t == 0) {
    f.orderNo = tjgdh1->text();
    f.dept = CurrentComboKey(comDept);
  } else if (t == 1) {
    f.orderNo = tjgdh2->text();
    f.dept = CurrentComboKey(comDept2);
    f.showAll = chkAllWf->isChecked();
  }
  // Set for the receipts and adjustments alone; the orders and the statistics leave it at its
  // default.
  if (t == 1 || t == 2) f.boundOperator = WfcxBoundOperator();
  return f;
}

// Queries only the view now shown on that tab, with the fields as they stand.
void TF_Wfcx::search(int t) { tabs[t]->searchView(tabs[t]->currentView()); }

// Opens the document behind the current row. Its kind starts from the tab (WF, WS, WT) and is then
// corrected for the views that list documents of another kind; the kind decides both the print
// form and what is loaded.
void TF_Wfcx::btn_ChaKanClick(int t) {
  TDocQueryTab* q = tabs[t];
  const int view = q->currentView();
  QString number;
  QString kind = t == 0 ? QStringLiteral("WF") : t == 1 ? QStringLiteral("WS") : QStringLiteral("WT");
  // On the summary view the document is taken from the list below, as a summary row adds up
  // several documents and has no number of its own.
  const TDataGrid* g = view == 0 ? q->gridDocuments : view == 1 ? q->gridGoodsRows : q->gridDetails;
  if (!g || g->currentRow() < 0) return;
  number = g->currentValue(QStringLiteral("gl_djh")).toString();
  // Behind the receipts tab's summary and details are processing orders, so their numbers must be
  // opened as WF.
  if (t == 1 && view != 0) kind = QStringLiteral("WF");
  // The material rows of an order may come from an adjustment. A number starting with WT on this
  // view is opened with wftzd instead of wfjgd.
  if (t == 0 && view == 1 && number.startsWith(QLatin1String("WT"))) kind = QStringLiteral("WT");
  if (number.isEmpty()) return;
  const QString base = kind == QLatin1String("WF") ? QStringLiteral("wfjgd")
                       : kind == QLatin1String("WS") ? QStringLiteral("wfshd")
                                                     : QStringLiteral("wftzd");
  // Users who may not see cost prices get the form with 2 appended, for example wfjgd2 instead of
  // wfjgd.
  PreviewStoredDoc(Session().CanSeeCostPrice ? base : base + "2", number, kind, kind, this);
}

// Works on the document view only, where each row has its own number. The list is searched again
// only if the approval was really cancelled, so a refusal or a cancelled question leaves the rows
// as they are.
void TF_Wfcx::btn_UnChkClick(int t) {
  TDocQueryTab* q = tabs[t];
  if (q->currentView() != 0) {
    ShowMessage(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  if (q->gridDocuments->currentRow() < 0) return;
  if (CancelApprovalOf(q->gridDocuments->currentValue(QStringLiteral("gl_djh")).toString())) search(t);
}

void TF_Wfcx::btn_BackClick() {
  TDocQueryTab* q = tabs[0];
  if (q->currentView() != 0) {
    ShowMessage(QStringLiteral("退回配料操作只能在“单据表”进行。"));
    return;
  }
  if (q->gridDocuments->currentRow() < 0) return;
  // The return is started from the row's id and not its document number, so it concerns exactly
  // the order row selected.
  if (RunMaterialReturn(q->gridDocuments->currentValue(QStringLiteral("id")).toLongLong())) search(0);
}

void TF_Wfcx::btn_ExportClick(int t) {
  TDocQueryTab* q = tabs[t];
  const int view = q->currentView();
  // Unlike btn_ChaKanClick, the summary view means the summary grid itself here, not the list
  // below it.
  const TDataGrid* g = view == 0 ? q->gridDocuments : view == 1 ? q->gridSummary : q->gridDetails;
  if (t == 1 && g->rowCount() == 0) return;
  ExportShownList(g);
}

// Prints the upper list of the current view. The template is found by tab and view; the empty
// names belong to the details view, which the statistics tabs do not have.
void TF_Wfcx::btn_PrinClick(int t) {
  static const char* const templates[5][3] = {{"wfjgdjb", "wfjghzb", "wfjgmxb"},
                                              {"wfshdjb", "wfshdshhz", "wfshdshmx"},
                                              {"wftzdjb", "wftzhzb", "wftzmxb"},
                                              {"wfjgbmcp", "wfjgbmcl", ""},
                                              {"wfjgcscp", "wfjgcscl", ""}};
  TDocQueryTab* q = tabs[t];
  const int view = q->currentView();
  const TDataGrid* g = view == 0 ? q->gridDocuments : view == 1 ? q->gridSummary : q->gridDetails;
  if (t == 1 && g->rowCount() == 0) return;
  // False for the pending details, both department lists and the processors' product list. So tab
  // 4 view 0 prints without the company note, and tab 4 view 1 with it.
  const bool withNote = !((t == 1 && view == 2) || (t == 3) || (t == 4 && view == 0));
  PrintOutsourcingList(QString::fromLatin1(templates[t][view]), g, q->dateFrom->date(), q->dateTo->date(), withNote,
                       this);
}

// Fills a report from the grid and shows it. Whatever fails on the way, such as loading the
// template, ends in a message instead of leaving the function as an exception.
void PrintOutsourcingList(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                          bool withNote, QWidget* owner) {
  try {
    TReport report;
    LoadReportTemplate(report, templateName);
    const TSessionState& s = Session();
    report.setVariable(QStringLiteral("comName"), s.CompanyName);
    report.setVariable(QStringLiteral("comTele"), s.CompanyTele);
    report.setVariable(QStringLiteral("comLxr"), s.CompanyContact);
    // Without the note the variable is not set at all, rather than set to an empty text.
    if (withNote) report.setVariable(QStringLiteral("comNote"), s.CompanyNote);
    report.setVariable(QStringLiteral("comAddress"), s.CompanyAddress);
    report.setVariable(QStringLiteral("date1"), from.toString(QStringLiteral("yyyy-MM-dd")));
    report.setVariable(QStringLiteral("date2"), to.toString(QStringLiteral("yyyy-MM-dd")));
    std::vector<QVariantList> rows;
    const int n = int(grid->fields().size());
    // Goes by shownRows, so the paper holds the rows the grid displays. Each row is filled by
    // field index, in the order of grid->fields(), which setDataset receives as the matching
    // names.
    for (int r : grid->shownRows()) {
      QVariantList row;
      for (int f = 0; f < n; ++f) row << grid->value(r, f);
      rows.push_back(row);
    }
    // The dataset is registered under the template's own name, so the template has to refer to it
    // by that name. rows is moved from and must not be used afterwards.
    report.setDataset(templateName, grid->fields(), std::move(rows));
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Returns true when the key has been dealt with. While the supplier panel is open it takes Escape
// and F5, and F2 does not search.
bool TF_Wfcx::FormKeyDown(int key) {
  if (supplierPanel->isVisible()) {
    if (key == Qt::Key_Escape) supplierPanel->hide();
    if (key == Qt::Key_F5) supplierPanel->btnOKClick();
    // Escape has to be reported as handled here, otherwise QDialog would go on to close the whole
    // window instead of just the panel.
    return key == Qt::Key_Escape || key == Qt::Key_F5;
  }
  if (key == Qt::Key_F2) {
    search(cxPage->currentIndex());
    return true;
  }
  return false;
}

// Keys not handled above go on to QDialog, so Escape with the panel closed still closes the
// window.
void TF_Wfcx::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(e->key())) return;
  QDialog::keyPressEvent(e);
}

// Makes the window available under its name; each call of the factory builds a new one, with the
// given owner as its parent.
void RegisterOutsourcingQueryForms() {
  RegisterForm(QStringLiteral("TF_Wfcx"), [](QWidget* o) -> QDialog* { return new TF_Wfcx(o); });
}
