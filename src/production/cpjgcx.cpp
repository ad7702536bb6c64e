#include "production/cpjgcx.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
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

#include "base/lookups.h"
#include "base/rights.h"
#include "document/docmenus.h"
#include "platform/dialogs.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "ledger/productscrap.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"

namespace cpjgcxform {

using K = ColumnKind;
constexpr auto kCost = ColumnView::CostPrice;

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

QList<TColumnSpec> goodsSummaryColumns(bool requisition) {
  return {{"de_name", requisition ? "单位名称" : "生产部门", 90},
          {"g_sn", "商品编号", 90},  {"g_name", "商品名称", 140}, {"gc_name", "商品类别", 80},
          {"dw_name", "单位", 45},   {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50},
          {requisition ? "zsl" : "scsl", requisition ? "总数量" : "生产数量", 80, K::Qty, false, true},
          {"zcb", "总成本", 90, K::Money, false, true, kCost}};
}

void renameViews(TDocQueryTab* t, const QStringList& names) {
  for (int i = 0; i < names.size() && i < t->views->count(); ++i) t->views->setTabText(i, names[i]);
}

}  // namespace cpjgcxform

using namespace cpjgcxform;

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

void TF_Cpjgcx::buildTabs() {
  auto makeTab = [this](int tab, TDocQuerySpec q, const QString& caption, const QStringList& views) {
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
    t->dateFrom->setDate(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    t->dateTo->setDate(QDate::currentDate());
    const int to = t->topBar->indexOf(t->dateTo);
    t->topBar->insertWidget(to + 1, MakeDateMenuButton(t, t->dateFrom, t->dateTo, [this, tab] { search(tab); }));
    // The kit's own search reads the kind's statements; route every search through one place.
    t->btnSearch->disconnect();
    connect(t->btnSearch, &QPushButton::clicked, this, [this, tab] { search(tab); });
    t->tkey->disconnect();
    connect(t->tkey, &QLineEdit::returnPressed, this, [this, tab] { search(tab); });
    DropUnsafeTyping(t->tkey);
    if (tab >= DeptStats) {
      auto* box = new QComboBox(t);
      FillLookupCombo(box, QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                      QStringLiteral("id"), QStringLiteral("de_sn"));
      box->setMinimumWidth(110);
      tBmmc[tab] = box;
      t->topBar->insertWidget(t->topBar->indexOf(t->tkey) - 1, new QLabel(QStringLiteral("部门："), t));
      t->topBar->insertWidget(t->topBar->indexOf(t->tkey) - 1, box);
    }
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
    q.documentLinesOf = [](const TDataGrid* g, int row) {
      return CpjgcxOrderMaterials(g->value(row, "gl_djh").toString(), g->value(row, "g_sn").toString());
    };
    q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, "g_name").toString(); };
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
    q.goodsRowsOf = [this](const TDataGrid* g, int row) {
      return CpjgcxProductSummaryRows(filterOf(Orders), g->value(row, "g_sn").toString(),
                                      g->value(row, "jg_cb").toDouble());
    };
    q.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, "g_name").toString(); };
    TDocQueryTab* t = makeTab(Orders, q, QStringLiteral("生产产品查询"),
                              {QStringLiteral("单据表"), QStringLiteral("汇总表"), QStringLiteral("报废表")});
    // The captions over the two lower lists name what they hold here.
    for (QLabel* cap : {t->lDocLines, t->lGoodsRows}) {
      if (!cap) continue;
      for (QLabel* l : cap->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l != cap && l->text() == QStringLiteral("单据详细信息："))
          l->setText(cap == t->lDocLines ? QStringLiteral("生产产品配料信息：") : QStringLiteral("产品明细："));
    }
    comUser = new QComboBox(t);
    FillClerkCombo(comUser, {}, QStringLiteral("所有经办人"));
    t->topBar->insertWidget(t->topBar->indexOf(t->btnSearch), new QLabel(QStringLiteral("经办人："), t));
    t->topBar->insertWidget(t->topBar->indexOf(t->btnSearch), comUser);
  }
  // Tab 2: material lines.
  {
    TDocQuerySpec q;
    q.keyCaption = QStringLiteral("配料编号或名称：");
    q.dateCaption = QStringLiteral("查询日期：");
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
    TDocQueryTab* t = makeTab(Materials, q, QStringLiteral("配料信息查询"),
                              {QStringLiteral("汇总表"), {}, QStringLiteral("明细表")});
    tKey21 = new QLineEdit(t);
    DropUnsafeTyping(tKey21);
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
    TDocQueryTab* t = makeTab(DeptStats, q, QStringLiteral("部门加工统计"),
                              {QStringLiteral("生产统计"), QStringLiteral("产品统计"), QStringLiteral("材料统计")});
    t->tkey->hide();
    t->topBar->insertStretch(t->topBar->indexOf(t->btnSearch), 1);
  }
  // Tabs 4 and 5: receipts and requisitions.
  for (const bool requisition : {false, true}) {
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
    t->topBar->insertWidget(0, filter);
    t->topBar->insertWidget(1, adv);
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
    comJjdj->addItems({QStringLiteral("有计件单价"), QStringLiteral("无计件单价"), QStringLiteral("所有加工产品")});
    connect(comJjdj, &QComboBox::currentIndexChanged, this, [this] { search(Wages); });
    t->topBar->insertWidget(0, new QLabel(QStringLiteral("统计范围："), t));
    t->topBar->insertWidget(1, comJjdj);
  }
  addButtonBars();
  for (TDocQueryTab* t : tabs) {
    for (TDataGrid* g : {t->gridDocuments, t->gridSummary, t->gridDetails})
      if (g && g->columnCount() > 0) ShowRowCountFooter(g, g->column(0).fieldName());
  }
}

void TF_Cpjgcx::addButtonBars() {
  const bool cost = Session().CanSeeCostPrice;
  for (int tab = 0; tab < TabCount; ++tab) {
    TDocQueryTab* t = tabs[tab];
    auto* bar = new QHBoxLayout;
    auto add = [&](const QString& text, std::function<void()> act) {
      QPushButton* b = MakeButton(text, t);
      bar->addWidget(b);
      if (act)
        connect(b, &QPushButton::clicked, this, std::move(act));
      else
        b->setEnabled(false);  // its action comes with the document actions of this window
      return b;
    };
    const bool hasCancel = tab == Orders || tab == Receipts || tab == Requisitions;
    if (hasCancel) {
      add(QStringLiteral("查看单据"), {});
      QPushButton* c = add(QStringLiteral("取消审核"), [this, tab] { btnCancelClick(tab); });
      const auto right = [](int n) { return HasRight(QStringLiteral("scjg"), n); };
      c->setEnabled(tab == Orders ? right(26) : tab == Receipts ? (right(30) || right(32)) : (right(31) || right(33)));
    }
    if (tab == Orders || tab == Materials) add(QStringLiteral("全部"), [this, tab] { btnAllClick(tab); });
    if (tab == Orders) {
      add(QStringLiteral("产品报废"), [this] { btnScrapClick(); });
      add(QStringLiteral("删除报废"), [this] { btnDeleteScrapClick(); });
    }
    add(QStringLiteral("导出"), [this, tab] { ExportShownList(shownGrid(tab)); });
    QPushButton* print = add(QStringLiteral("打印"), {});
    print->setToolTip(cost ? QString() : QStringLiteral("无权查看成本"));
    add(QStringLiteral("退出"), [this] { reject(); });
    bar->addStretch(1);
    static_cast<QVBoxLayout*>(t->layout())->insertLayout(0, bar);
  }
}

TDataGrid* TF_Cpjgcx::shownGrid(int tab) const {
  const TDocQueryTab* t = tabs[tab];
  switch (t->currentView()) {
    case 0: return t->gridDocuments;
    case 1: return t->gridSummary;
    default: return t->gridDetails;
  }
}

void TF_Cpjgcx::btnAllClick(int tab) {
  TDocQueryTab* t = tabs[tab];
  t->tkey->clear();
  t->dateFrom->setDate(QDate(2000, 1, 1));
  t->dateTo->setDate(QDate(9999, 12, 31));
  search(tab);
}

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

bool TF_Cpjgcx::btnScrapClick() {
  TDocQueryTab* t = tabs[Orders];
  if (t->currentView() != 0) {
    ShowInfo(QStringLiteral("只能在单据表中进行报废操作！"));
    return false;
  }
  const int row = t->gridDocuments->currentRow();
  if (row < 0) return false;
  TF_Cpjg_Bf dlg(t->gridDocuments->value(row, QStringLiteral("gl_djh")).toString(),
                 t->gridDocuments->value(row, QStringLiteral("g_name")).toString(),
                 t->gridDocuments->value(row, QStringLiteral("jg_sl")).toDouble(), this);
  if (RunModal(&dlg) != QDialog::Accepted) return false;
  const QString refusal = PostProductScrap(t->gridDocuments->value(row, QStringLiteral("id")).toLongLong(), dlg.quantity());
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
  if (!AskYesNo(QStringLiteral("确认删除该产品的报废记录吗？"))) return false;
  const QString refusal = DeleteProductScrap(t->gridDetails->value(row, QStringLiteral("id")).toLongLong());
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  search(Orders);
  return true;
}

TF_Cpjg_Bf::TF_Cpjg_Bf(const QString& number, const QString& product, double produced, QWidget* owner)
    : QDialog(owner) {
  setWindowTitle(QStringLiteral("产品报废"));
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("单据号："), new QLabel(number, this));
  form->addRow(QStringLiteral("产品名称："), new QLabel(product, this));
  form->addRow(QStringLiteral("生产数量："), new QLabel(QString::number(produced), this));
  tsl = new QLineEdit(this);
  form->addRow(QStringLiteral("报废数量："), tsl);
  auto* row = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(exit);
  form->addRow(row);
  connect(ok, &QPushButton::clicked, this, [this] {
    bool isNumber = false;
    const double q = tsl->text().trimmed().toDouble(&isNumber);
    if (!isNumber || !(q > 0)) {
      ShowInfo(QStringLiteral("报废数量必须大于0！"));
      return;
    }
    accept();
  });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

double TF_Cpjg_Bf::quantity() const { return tsl->text().trimmed().toDouble(); }

TCpjgcxFilter TF_Cpjgcx::filterOf(int tab) const {
  TCpjgcxFilter f;
  const TDocQueryTab* t = tabs[tab];
  f.from = t->dateFrom->date();
  f.to = t->dateTo->date();
  f.key = t->tkey->text();
  if (tab == Orders && comUser && comUser->currentIndex() >= 0) f.handlerSn = CurrentComboKey(comUser);
  if (tab == Materials && tKey21) f.key2 = tKey21->text();
  if (tBmmc[tab]) f.deptSn = CurrentComboKey(tBmmc[tab]);
  if (tab == Receipts) f.receiptKind = receiptKind;
  if (tab == Requisitions) f.requisitionKind = requisitionKind;
  if (tab == Receipts || tab == Requisitions) {
    f.warehouseSn = advWarehouse;
    f.operatorName = advOperator;
    f.advHandlerSn = advHandler;
    // The class reaches the goods lists, not the document lists.
    f.classSn = advClass;
  }
  if (tab == Wages && comJjdj) f.wageScope = comJjdj->currentIndex();
  return f;
}

void TF_Cpjgcx::search(int tab) {
  if (tab < 0 || tab >= TabCount || !tabs[tab]) return;
  TDocQueryTab* t = tabs[tab];
  t->searchView(t->currentView());
}

void TF_Cpjgcx::FormActivate() {
  for (TDocQueryTab* t : tabs) t->tkey->clear();
  if (tKey21) tKey21->clear();
  for (QComboBox* b : tBmmc)
    if (b) b->setCurrentIndex(0);
  receiptKind = 0;
  requisitionKind.clear();
  if (comJjdj) comJjdj->setCurrentIndex(0);
  if (comUser) comUser->setCurrentIndex(0);
  cxPage->setTabVisible(Receipts, IsTrueText(Session().ProductionReceiptEnabled));
  cxPage->setTabVisible(Wages, IsTrueText(Session().LabourCostEnabled));
  const bool labour = IsTrueText(Session().LabourCostEnabled);
  for (TDataGrid* g : {tabs[Orders]->gridDocuments, tabs[Orders]->gridDetails}) {
    const std::pair<const char*, bool> shown[] = {
        {"jg_zzdh", IsTrueText(Session().ProductionPlanEnabled)}, {"jg_rgf", labour}, {"jg_zrgf", labour}};
    for (const auto& [field, on] : shown)
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(field))) c->setVisible(on);
  }
  tabs[Orders]->views->setCurrentIndex(0);
  cxPage->setCurrentIndex(Orders);
  search(Orders);
}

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
    if (t->views->currentIndex() != 0) {
      t->views->setCurrentIndex(0);  // the view change runs the search
      return;
    }
  }
  search(tab);
}

void TF_Cpjgcx::btnAdvancedClick(int tab) {
  TF_Cpjgcx_Cx dlg(this);
  if (RunModal(&dlg) != QDialog::Accepted) return;  // "退出(Esc)" changes nothing
  advWarehouse = dlg.warehouseSn();
  advOperator = dlg.operatorName();
  advHandler = dlg.handlerSn();
  advClass = dlg.classSn();
  if (tBmmc[tab]) {
    const int i = tBmmc[tab]->findData(dlg.deptSn());
    tBmmc[tab]->setCurrentIndex(i >= 0 ? i : 0);
  }
  search(tab);
}

int TF_Cpjgcx::detailPanelHeight() const { return CpjgcxDetailPanelHeight(height()); }

void TF_Cpjgcx::applyResize() {
  const int h = detailPanelHeight();
  for (TDocQueryTab* t : tabs)
    for (TDataGrid* g : {t->gridDocLines, t->gridGoodsRows})
      if (g) g->setFixedHeight(h - 36);
}

void TF_Cpjgcx::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  applyResize();
}

void TF_Cpjgcx::keyPressEvent(QKeyEvent* e) {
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
  auto* form = new QFormLayout(this);
  comClass = new QComboBox(this);
  FillLookupComboWhere(comClass, QStringLiteral("tzb_goodsclass"), QStringLiteral("gc_name"), QStringLiteral("所有类别"),
                       QStringLiteral("where coalesce(gc_sn,'')<>''"), QStringLiteral("gc_sn"), QStringLiteral("gc_sn"));
  comDept = new QComboBox(this);
  FillLookupCombo(comDept, QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                  QStringLiteral("id"), QStringLiteral("de_sn"));
  comCk = new QComboBox(this);
  // A bound operator chooses among his warehouses only, without "所有仓库".
  FillOperatorWarehouses(comCk, OperatorBoundToWarehouses() ? QString() : QStringLiteral("所有仓库"));
  comOperator = new QComboBox(this);
  FillOperatorCombo(comOperator, QStringLiteral("所有操作员"));
  comUser = new QComboBox(this);
  FillClerkCombo(comUser, {}, QStringLiteral("所有经办人"));
  form->addRow(QStringLiteral("商品类别："), comClass);
  form->addRow(QStringLiteral("部门："), comDept);
  form->addRow(QStringLiteral("仓库："), comCk);
  form->addRow(QStringLiteral("操作员："), comOperator);
  form->addRow(QStringLiteral("经办人："), comUser);
  auto* row = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(exit);
  form->addRow(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

namespace cpjgcxform {
QString keyOrEmpty(const QComboBox* box) {
  const QString k = CurrentComboKey(box);
  return k == QLatin1String("-1") ? QString() : k;
}
}  // namespace cpjgcxform

QString TF_Cpjgcx_Cx::warehouseSn() const { return keyOrEmpty(comCk); }
QString TF_Cpjgcx_Cx::operatorName() const { return comOperator->currentIndex() > 0 ? comOperator->currentText() : QString(); }
QString TF_Cpjgcx_Cx::handlerSn() const { return keyOrEmpty(comUser); }
QString TF_Cpjgcx_Cx::deptSn() const { return keyOrEmpty(comDept); }
QString TF_Cpjgcx_Cx::classSn() const { return keyOrEmpty(comClass); }

void RegisterCpjgcxForms() {
  RegisterForm(QStringLiteral("TF_Cpjgcx"), [](QWidget* o) -> QDialog* { return new TF_Cpjgcx(o); });
}
