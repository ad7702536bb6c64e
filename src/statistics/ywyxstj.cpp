// "业务员销售统计": what each salesman sold in a period.
#include "statistics/ywyxstj.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "statistics/docpreview.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "statistics/posxstc.h"
#include "statistics/statdialogs.h"
#include "statistics/ywycgtj.h"
#include "statistics/ywytclogic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QRadioButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// The strings are the keys under which the windows are opened, so they must match what callers
// pass. Each factory builds a new dialog for the given owner on every call.
void RegisterYwytjForms() {
  RegisterForm(QStringLiteral("TF_Ywyxstj"), [](QWidget* owner) -> QDialog* { return new TF_Ywyxstj(owner); });
  RegisterForm(QStringLiteral("TF_Ywycgtj"), [](QWidget* owner) -> QDialog* { return new TF_Ywycgtj(owner); });
  RegisterForm(QStringLiteral("TF_Posxs_Tc"), [](QWidget* owner) -> QDialog* { return new TF_Posxs_Tc(owner); });
}

namespace {

using K = ColumnKind;
using V = ColumnView;

// The sixth value of a spec is the footer-sum flag; the V:: value names the price view a column
// belongs to. The fields djh, uname and khname are read back by setYwyDetailList, and djh also by
// btn_ChaKanClick, so renaming one here breaks the line list or the preview.
QList<TColumnSpec> YwyxsDocColumns() {
  return {{"djh", "单据号", 110},
          {"rq", "开单日期", 128},
          {"uname", "业务员", 60},
          {"ckname", "仓库名称", 70},
          {"fktype", "单据说明", 64},
          {"yfje", "应付金额", 76, K::Money, false, true, V::SalePrice},
          {"sfje", "实付金额", 76, K::Money, false, true, V::SalePrice},
          {"lr", "毛利", 70, K::Money, false, true, V::BothPrices},
          {"aname", "操作员", 60},
          {"khname", "客户名称", 110},
          {"dnote", "备注", 120}};
}

// Quantities and amounts are summed in the footer. Unit prices and the tax rate are not, because
// adding them over different goods gives no meaningful figure.
QList<TColumnSpec> YwyxsDocLineColumns() {
  return {{"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 140},
          {"dw_name", "单位", 40},
          {"cbj", "成本价", 64, K::Money, false, false, V::CostPrice},
          {"dj", "单价", 64, K::Money, false, false, V::SalePrice},
          {"sl", "数量", 60, K::Qty, false, true},
          {"zcb", "总成本", 70, K::Money, false, true, V::CostPrice},
          {"je", "金额", 70, K::Money, false, true, V::SaleTax},
          {"tax", "税率", 56, K::Rate, false, false, V::SaleTax},
          {"taxdj", "含税单价", 64, K::Money, false, false, V::SaleTax},
          {"taxje", "税额", 64, K::Money, false, true, V::SaleTax},
          {"zje", "总金额", 76, K::Money, false, true, V::SalePrice},
          {"gg_name", "规格型号", 80}};
}

// setYwyDetailList2 takes g_sn from the current row as the key for the lines below and g_name as
// their heading, so both fields must stay in this list.
QList<TColumnSpec> YwyxsGoodsColumns() {
  return {{"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 140},
          {"u_name", "业务员", 60},
          {"dw_name", "单位", 40},
          {"sl", "销售数量", 64, K::Qty, false, true},
          {"je", "金额", 70, K::Money, false, true, V::SaleTax},
          {"taxje", "税额", 64, K::Money, false, true, V::SaleTax},
          {"zje", "销售总金额", 80, K::Money, false, true, V::SalePrice},
          {"lr", "毛利", 70, K::Money, false, true, V::BothPrices},
          {"g_kc", "库存数量", 64, K::Qty, false, true},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 44},
          {"g_bz", "备注", 100}};
}

// The ledger lines of a goods total and the full detail list share their columns; the detail
// adds the goods, the margin and the salesman.
QList<TColumnSpec> YwyxsLedgerColumns(bool detail) {
  // Both variants keep gl_djh, because btn_ChaKanClick reads the document number from it on the
  // goods page and on the detail page. The date column changes its caption only; the field is the
  // same.
  QList<TColumnSpec> c{{"gl_djh", "单据号", 110}, {"gl_kdrq", detail ? "销售日期" : "开单日期", 128}};
  if (detail) c << TColumnSpec{"g_sn", "商品编号", 80} << TColumnSpec{"g_name", "商品名称", 140};
  c << TColumnSpec{"dw_name", "单位", 40} << TColumnSpec{"gl_cbj", "成本价", 64, K::Money, false, false, V::CostPrice}
    << TColumnSpec{"gl_dj", "单价", 64, K::Money, false, false, V::SalePrice}
    << TColumnSpec{"gl_sl", "数量", 60, K::Qty, false, true}
    << TColumnSpec{"gl_zcb", "总成本", 70, K::Money, false, true, V::CostPrice}
    << TColumnSpec{"gl_je", "金额", 70, K::Money, false, true, V::SaleTax}
    << TColumnSpec{"gl_tax", "税率", 56, K::Rate, false, false, V::SaleTax}
    << TColumnSpec{"gl_taxdj", "含税单价", 64, K::Money, false, false, V::SaleTax}
    << TColumnSpec{"gl_taxje", "税额", 64, K::Money, false, true, V::SaleTax}
    << TColumnSpec{"gl_zje", "总金额", 76, K::Money, false, true, V::SalePrice}
    << TColumnSpec{"gl_lr", "毛利", 70, K::Money, false, true, V::BothPrices};
  // The tail differs: the detail gets the margin rate and the salesman, the lines under a goods
  // total get the colour. The rate lrl carries no footer sum, since percentages of separate rows
  // do not add up.
  if (detail)
    c << TColumnSpec{"lrl", "毛利率(%)", 64, K::Text, false, false, V::BothPrices}
      << TColumnSpec{"gg_name", "规格型号", 80} << TColumnSpec{"u_name", "业务员", 60}
      << TColumnSpec{"ghs_name", "客户名称", 110};
  else
    c << TColumnSpec{"gg_name", "规格型号", 80} << TColumnSpec{"color_name", "颜色", 44}
      << TColumnSpec{"ghs_name", "客户名称", 110};
  return c;
}

// The columns are set before the footer, because the row count is attached to one of them.
// countField must therefore name a field that is in cols, as it does in each call of setupGrids.
void YwyxsGridSetup(TDataGrid* g, const QList<TColumnSpec>& cols, const char* countField) {
  SetupStatGrid(g, cols);
  ShowRowCountFooter(g, QLatin1String(countField));
}

// Looks at the first two letters without regard to case, so "xs0012" passes as XS. An empty number
// has an empty prefix and yields false, which lets btn_ChaKanClick pass on an unselected row
// without a test of its own.
bool YwyxsPreviewable(const QString& number) {
  const QString p = number.left(2).toUpper();
  return p == QLatin1String("XS") || p == QLatin1String("XT") || p == QLatin1String("XH");
}

}  // namespace

// ------------------------------------------------------------------ query dialog

TF_Ywyxstj_Cx::TF_Ywyxstj_Cx(QWidget* owner)
    : TStatQueryDialog(owner, "F_Ywyxstj_Cx", QStringLiteral("查询"),
                       {QStringLiteral("仓库名称："), QStringLiteral("单据类型："),
                        {QStringLiteral("所有单据"), QStringLiteral("销售单"), QStringLiteral("退货单")}, QString(),
                        QStringLiteral("客户名称："), "tKh"}) {
  // The base class has already built the customer field; tKh is a second name for the same widget,
  // not a new one. It must be set before the panel below, which is attached to it.
  tKh = partner_;
  // Typed text filters the list; only a picked customer filters the statistics.
  RzPanel_Kh = AddStatPartnerPanel(this, layout_, TPartnerSearchPanel::Kind::Customer,
                                   {{"kh_sn", "客户编号", 90}, {"kh_name", "客户名称", 180}}, tKh, btnSearch,
                                   &TSessionState::PickedCustomerSn);
  addButtons();
  resize(380, 180);
}

// While the customer list is hidden the panel is not asked, and false reports that the key was not
// used here.
bool TF_Ywyxstj_Cx::partnerKey(int key) { return RzPanel_Kh->isVisible() && RzPanel_Kh->handleKey(key); }

// Every activation starts with no customer: the stored pick and the typed text are cleared
// together, so that the statistics are not filtered by a customer the field no longer shows.
// confirmed stays false until the dialog is accepted.
void TF_Ywyxstj_Cx::FormActivate() {
  ApplyFormFont(this);
  confirmed = false;
  Session().PickedCustomerSn.clear();
  tKh->clear();
  tKh->setFocus();
  RzPanel_Kh->hide();
  FillStatWarehouses(comCk);
}

// ------------------------------------------------------------------ the window

TF_Ywyxstj::TF_Ywyxstj(QWidget* owner) : TStatWindow(owner) {
  QVBoxLayout* v = StartStatWindow(this, "F_Ywyxstj", QStringLiteral("业务员销售统计"));
  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  v->addWidget(cxPage);

  cxTab1 = new QWidget(cxPage);
  auto* t1 = new QVBoxLayout(cxTab1);
  // This call creates the buttons and sets the btn_ members listed here. It must run before the
  // connections further down, which use those pointers.
  AddStatToolRow(cxTab1, t1,
                 {{btn_Search1, "查询", "btn_Search1"},
                  {btn_ChaKan, "查看单据", "btn_ChaKan"},
                  {btn_Export, "导出", "btn_Export"},
                  {btn_Prin, "打印", "btn_Prin"},
                  {btn_Exit, "退出", "btn_Exit"}});

  auto* filters = new QHBoxLayout;
  // The bar reports a chosen period through this callback, which runs the statistics at once.
  // While quiet_ is held, as in FormActivate, btnSearch1Click returns without a query.
  period1 = new TStatPeriodBar(cxTab1, [this] { btnSearch1Click(); });
  filters->addWidget(period1);
  filters->addWidget(new QLabel(QStringLiteral("业务员名称："), cxTab1));
  comUser = new QComboBox(cxTab1);
  comUser->setObjectName(QStringLiteral("comUser"));
  comUser->setMinimumWidth(100);
  filters->addWidget(comUser);
  lblKey = new QLabel(QStringLiteral("商品相关信息："), cxTab1);
  filters->addWidget(lblKey);
  tkey = MakeStatSearchEdit(cxTab1);
  tkey->setObjectName(QStringLiteral("tkey"));
  tkey->setFixedWidth(130);
  filters->addWidget(tkey);
  btnSearch1 = MakeStatButton(cxTab1, filters, "统计(F2)", "btnSearch1");
  filters->addStretch();
  t1->addLayout(filters);

  // The order of these pages is a contract: 0 is documents, 1 goods totals, 2 the detail.
  // btnSearch1Click, shownGrid1, btn_ChaKanClick, cxPage2Change, btn_Search1Click and the template
  // tables in btn_PrinClick rely on the numbers, so inserting or moving a page means changing them
  // all.
  cxPage2 = new QTabWidget(cxTab1);
  cxPage2->setObjectName(QStringLiteral("cxPage2"));
  cxGrid1 = MakeStatGrid(cxPage2, "cxGrid1");
  cxGrid11 = MakeStatGrid(cxPage2, "cxGrid11");
  cxPage2->addTab(MakeStatLinesSplit(cxPage2, cxGrid1, QStringLiteral("单据的详细信息："), lblDoc, cxGrid11),
                  QStringLiteral("销售单据表"));
  cxGrid2 = MakeStatGrid(cxPage2, "cxGrid2");
  cxGrid21 = MakeStatGrid(cxPage2, "cxGrid21");
  cxPage2->addTab(MakeStatLinesSplit(cxPage2, cxGrid2, QStringLiteral("商品销售明细："), lblGoods, cxGrid21),
                  QStringLiteral("销售商品汇总"));
  cxGrid3 = MakeStatGrid(cxPage2, "cxGrid3");
  cxPage2->addTab(cxGrid3, QStringLiteral("销售商品明细"));
  t1->addWidget(cxPage2, 1);
  cxPage->addTab(cxTab1, QStringLiteral("业务员销售明细"));
  // The second tab must exist before setupGrids, which also lays out cxGrid4 and cxGrid41.
  buildTab2();
  setupGrids();

  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(btn_Search1, &QPushButton::clicked, this, [this] { btn_Search1Click(); });
  QObject::connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  // Connected after the pages are in place. A QTabWidget emits currentChanged when its first page
  // is added, and an earlier connection would start a query in a half-built window.
  QObject::connect(cxPage2, &QTabWidget::currentChanged, this, [this] { cxPage2Change(); });
  QObject::connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });
  // Moving through the documents reloads the lines of the current one, so each row change costs a
  // query.
  cxGrid1->onCurrentRowChanged = [this](int) { setYwyDetailList(); };
  cxGrid1->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  cxGrid2->onCurrentRowChanged = [this](int) { setYwyDetailList2(); };
  cxGrid21->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { btnRExcelClick(); });
  };
  // One F2 serves both tabs and is routed by the visible one. Two shortcuts on the same key in one
  // window would be ambiguous to Qt, and neither would fire normally.
  AddStatShortcut(this, Qt::Key_F2, [this] {
    if (cxPage->currentWidget() == cxTab2)
      btnSearch2Click();
    else
      btnSearch1Click();
  });
}

void TF_Ywyxstj::buildTab2() {
  cxTab2 = new QWidget(cxPage);
  auto* t2 = new QVBoxLayout(cxTab2);
  QHBoxLayout* tools = AddStatToolRow(cxTab2, t2,
                                      {{btn_Chakan2, "查看单据", "btn_Chakan2"},
                                       {btn_Export2, "导出", "btn_Export2"},
                                       {btn_Prin2, "打印", "btn_Prin2"},
                                       {btn_Exit2, "退出", "btn_Exit2"}});
  chkZp = new QCheckBox(QStringLiteral("赠品不参与提成"), cxTab2);
  chkZp->setObjectName(QStringLiteral("chkZp"));
  tools->insertWidget(tools->count() - 1, chkZp);  // before the stretch
  auto* filters = new QHBoxLayout;
  period2 = new TStatPeriodBar(cxTab2, [this] { btnSearch2Click(); });
  // The bar is the same class as on the first tab, so its fields get names of their own here;
  // otherwise a lookup by object name could not tell the two bars apart.
  period2->tdate1->setObjectName(QStringLiteral("tdate3"));
  period2->tdate2->setObjectName(QStringLiteral("tdate4"));
  period2->btnMenu->setObjectName(QStringLiteral("btnMenu1"));
  filters->addWidget(period2);
  filters->addWidget(new QLabel(QStringLiteral("业务员名称："), cxTab2));
  comUser1 = new QComboBox(cxTab2);
  comUser1->setObjectName(QStringLiteral("comUser1"));
  comUser1->setMinimumWidth(100);
  filters->addWidget(comUser1);
  rBg = new QRadioButton(QStringLiteral("汇总表"), cxTab2);
  rBg->setObjectName(QStringLiteral("rBg"));
  rBg->setChecked(true);
  filters->addWidget(rBg);
  rLr = new QRadioButton(QStringLiteral("明细表"), cxTab2);
  rLr->setObjectName(QStringLiteral("rLr"));
  filters->addWidget(rLr);
  comTcfs = new QComboBox(cxTab2);
  comTcfs->setObjectName(QStringLiteral("comTcfs"));
  // btnSearch2Click casts the chosen index straight to YwyTcCategory, so the captions must stay in
  // the order of that enum.
  comTcfs->addItems(YwyTcCategoryNames());
  filters->addWidget(comTcfs);
  btnSearch2 = MakeStatButton(cxTab2, filters, "统计(F2)", "btnSearch2");
  filters->addStretch();
  t2->addLayout(filters);
  cxGrid4 = MakeStatGrid(cxTab2, "cxGrid4");
  t2->addWidget(cxGrid4, 1);
  cxGrid41 = MakeStatGrid(cxTab2, "cxGrid41");
  // Both grids share the same place in the layout. The summary starts visible to match the checked
  // rBg, and btnSearch2Click swaps them afterwards.
  cxGrid41->hide();
  t2->addWidget(cxGrid41, 1);
  cxPage->addTab(cxTab2, QStringLiteral("业务员业绩统计"));

  QObject::connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  QObject::connect(btn_Chakan2, &QPushButton::clicked, this, [this] { btn_Chakan2Click(); });
  QObject::connect(btn_Export2, &QPushButton::clicked, this, [this] { btn_Export2Click(); });
  QObject::connect(btn_Prin2, &QPushButton::clicked, this, [this] { btn_Prin2Click(); });
  QObject::connect(btn_Exit2, &QPushButton::clicked, this, [this] { close(); });
  // clicked reports user actions and not setChecked, so resetting rBg in enterTab2 does not start
  // a computation by itself.
  QObject::connect(chkZp, &QCheckBox::clicked, this, [this] { btnSearch2Click(); });
  QObject::connect(rBg, &QRadioButton::clicked, this, [this] { btnSearch2Click(); });
  QObject::connect(rLr, &QRadioButton::clicked, this, [this] { btnSearch2Click(); });
  // The test of quiet_ keeps programmatic tab changes, such as the one in FormActivate, from
  // computing commissions.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] {
    if (cxPage->currentWidget() == cxTab2 && !quiet_.active()) enterTab2();
  });
}

// Each entry to the tab returns to the first salesman entry and the summary, while period,
// category and the gift switch keep their values. The inner block matters: the hold must end
// before btnSearch2Click, which returns at once while quiet_ is active.
void TF_Ywyxstj::enterTab2() {
  {
    auto hush = quiet_.hold();
    FillClerkCombo(comUser1, QStringLiteral("u_xs"), kYwyxsAllStaff);
    comUser1->setCurrentIndex(0);
    rBg->setChecked(true);
  }
  btnSearch2Click();
}

// The two views take different paths. The detail is read straight into its grid and stores
// nothing; the summary is first computed into the operator's rows of the work table and then read
// back from there.
void TF_Ywyxstj::btnSearch2Click() {
  if (quiet_.active()) return;
  TYwyTcInput in;
  in.from = period2->from();
  in.to = period2->to();
  // With nothing selected the index is -1, and the key "-1" stands for every salesman. Otherwise
  // the item's key is used, not its text, unlike filter1.
  in.salesmanSn = comUser1->currentIndex() < 0 ? QStringLiteral("-1") : ComboItemKey(comUser1, comUser1->currentIndex());
  // An index of -1 is raised to 0 and becomes All; index 2, for example, becomes SalesmanProfit.
  in.category = YwyTcCategory(std::max(0, comTcfs->currentIndex()));
  in.noGifts = chkZp->isChecked();
  in.restrict = OperatorBoundToWarehouses();
  cxGrid4->setVisible(rBg->isChecked());
  cxGrid41->setVisible(!rBg->isChecked());
  if (!rBg->isChecked()) {
    RunYwyTcDetail(Q_Ckjth1, in);
    FillGrid(cxGrid41, Q_Ckjth1);
    return;
  }
  try {
    ComputeYwyTc(in);
  } catch (const std::exception& e) {
    // The operator's rows of the last computation stand; nothing half-computed is shown.
    ShowInfo(QStringLiteral("业绩统计失败，本次计算已全部撤销：") + ExceptionText(e));
  }
  // Runs after a failure too, so the grid then shows the rows of the last successful computation,
  // which may belong to another period or salesman than the one now set.
  OpenYwyTcSummary(Q_Xstj5);
  FillGrid(cxGrid4, Q_Xstj5);
}

// Leads back to the document list, where a document can be picked and opened. The first tab keeps
// its own period and salesman. If another page was showing there, the page change reruns the
// document query through cxPage2Change.
void TF_Ywyxstj::btn_Chakan2Click() {
  cxPage->setCurrentWidget(cxTab1);
  cxPage2->setCurrentIndex(0);
}

void TF_Ywyxstj::btn_Export2Click() { ExportStatList(rBg->isChecked() ? cxGrid4 : cxGrid41, true); }

void TF_Ywyxstj::btn_Prin2Click() {
  // The print name follows the view, so the template always matches the columns of the grid passed
  // with it.
  const QString name = rBg->isChecked() ? QStringLiteral("ywyxstc") : QStringLiteral("ywylrtc");
  PrintStatList(name, rBg->isChecked() ? cxGrid4 : cxGrid41, period2->from(), period2->to(), QString(), this, name);
}

// Runs in the constructor and again at each activation, so it must stay repeatable: it builds
// every column list afresh and keeps nothing between calls.
void TF_Ywyxstj::setupGrids() {
  QList<TColumnSpec> tc;
  for (const TYwyTcColumn& c : YwyTcSummaryColumns()) {
    const QString f = QLatin1String(c.field);
    // A summed column starts as Money and any other as Text; the lines below then correct single
    // fields by name. They change the kind or the width but never the sum flag, which stays as
    // YwyTcSummaryColumns gives it.
    TColumnSpec s{c.field, c.caption, 84, c.sum ? K::Money : K::Text, false, c.sum};
    if (f == QLatin1String("hz_cksl")) s.kind = K::Qty;
    if (f == QLatin1String("hz_glkczje")) s.kind = K::Rate;
    if (f == QLatin1String("hz_glkc")) s.kind = K::Money;
    if (f == QLatin1String("hz_txt2")) s.width = 150;
    tc << s;
  }
  SetupStatGrid(cxGrid4, tc);
  YwyxsGridSetup(cxGrid41,
                 {{"u_sn", "业务员编号", 70},
                  {"u_name", "业务员姓名", 70},
                  {"tcfs", "提成方式", 190},
                  {"gl_kdrq", "开单日期", 128},
                  {"gl_djh", "单据号", 110},
                  {"gl_sl", "销售数量", 64, K::Qty, false, true},
                  {"gl_zje", "销售金额", 76, K::Money, false, true},
                  {"gl_lr", "提成毛利", 70, K::Money, false, true, V::CostPrice},
                  {"u_tc", "提成比例", 64, K::Rate},
                  {"u_zdlr", "最低提成毛利", 80, K::Money},
                  {"tcje", "提成金额", 70, K::Money, false, true},
                  {"g_sn", "商品编号", 80},
                  {"g_name", "商品名称", 130},
                  {"dw_name", "单位", 40},
                  {"gg_name", "规格型号", 80},
                  {"ghs_name", "客户名称", 110}},
                 "u_sn");
  ShowRowCountFooter(cxGrid4, QStringLiteral("g_sn"));
  // The column is used without a null test, so YwyTcSummaryColumns must keep a g_sn field.
  cxGrid4->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("记录数:"));
  YwyxsGridSetup(cxGrid1, YwyxsDocColumns(), "djh");
  YwyxsGridSetup(cxGrid11, YwyxsDocLineColumns(), "g_sn");
  YwyxsGridSetup(cxGrid2, YwyxsGoodsColumns(), "g_sn");
  YwyxsGridSetup(cxGrid21, YwyxsLedgerColumns(false), "gl_djh");
  YwyxsGridSetup(cxGrid3, YwyxsLedgerColumns(true), "gl_djh");
}

// A query added to the window must be added to this list too, or its result set stays open when
// the others are closed.
void TF_Ywyxstj::closeQueries() {
  for (TQuery* q : {&Q_Xstj, &Q_Xstj1, &Q_Xstj2, &Q_Xstj3, &Q_Xstj4, &Q_Xstj5, &Q_Ckjth1}) q->close();
}

// Resets the window under a hold of quiet_, so that the many changes of fields and pages cause no
// queries, then runs a single one at the end. The warehouse and document kind in YwyxsKept are not
// reset here and still apply to that query.
void TF_Ywyxstj::FormActivate() {
  TSessionState& s = Session();
  {
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    s.PickedCustomerSn.clear();
    lblDoc->clear();
    period1->setCurrentMonth();
    period2->setCurrentMonth();
    FillClerkCombo(comUser, QStringLiteral("u_xs"), kYwyxsAllStaff);
    // The caller may pass a salesman's name in DialogArgument. An empty argument and a name not in
    // the list both give -1, which the next line turns into the first entry. The argument is
    // cleared at the end, so that the next opening does not inherit it.
    comUser->setCurrentIndex(s.DialogArgument.isEmpty() ? -1 : comUser->findText(s.DialogArgument));
    if (comUser->currentIndex() < 0) comUser->setCurrentIndex(0);
    cxPage->setCurrentWidget(cxTab1);
    cxPage2->setCurrentIndex(0);
    tkey->clear();
    // Hidden explicitly, because cxPage2Change does not run when page 0 was already the current
    // one.
    tkey->hide();
    lblKey->hide();
    setupGrids();
    // The printouts contain cost as well as sale figures, so both rights are needed.
    btn_Prin->setEnabled(s.CanSeeCostPrice && s.CanSeeSalePrice);
  }
  btnSearch1Click();
  s.DialogArgument.clear();
}

// Gathers the filter from three places: the visible fields, the choices kept from the query
// dialog, and the customer picked in the session. The salesman is passed by displayed name, so the
// texts in comUser matter to the queries.
TYwyxsFilter TF_Ywyxstj::filter1() const {
  TYwyxsFilter f;
  f.from = period1->from();
  f.to = period1->to();
  f.salesman = comUser->currentText();
  f.warehouse = YwyxsKept().warehouse;
  f.docKind = YwyxsKept().docKind;
  f.customerSn = Session().PickedCustomerSn;
  f.key = tkey->text();
  return f;
}

// Gives the main grid of the page, never the line grid beneath it; export and print both work on
// it.
TDataGrid* TF_Ywyxstj::shownGrid1() const {
  switch (cxPage2->currentIndex()) {
    case 0: return cxGrid1;
    case 1: return cxGrid2;
    default: return cxGrid3;
  }
}

// Queries the visible page alone. The other pages keep their old rows until they are shown, when
// cxPage2Change comes back here.
void TF_Ywyxstj::btnSearch1Click() {
  if (quiet_.active()) return;
  const TYwyxsFilter f = filter1();
  switch (cxPage2->currentIndex()) {
    case 0:
      RunYwyxsDocs(Q_Xstj, f);
      FillGrid(cxGrid1, Q_Xstj);
      // Called directly so that the lines match the new list even if the current row number is the
      // same as before; with an empty list it empties them.
      setYwyDetailList();
      // FormActivate can get here before the window is shown, hence the test before taking the
      // focus.
      if (isVisible()) cxGrid1->setFocus();
      break;
    case 1:
      RunYwyxsGoods(Q_Xstj2, f);
      FillGrid(cxGrid2, Q_Xstj2);
      setYwyDetailList2();
      break;
    default:
      RunYwyxsDetail(Q_Xstj4, f);
      FillGrid(cxGrid3, Q_Xstj4);
  }
}

void TF_Ywyxstj::setYwyDetailList() {
  // With no current document the query is closed and the grid filled from it, which removes the
  // lines of the document shown before.
  if (cxGrid1->currentRow() < 0) {
    Q_Xstj1.close();
    FillGrid(cxGrid11, Q_Xstj1);
    return;
  }
  lblDoc->setText(cxGrid1->currentValue(QStringLiteral("djh")).toString() + QStringLiteral("  ") +
                  cxGrid1->currentValue(QStringLiteral("uname")).toString() + QStringLiteral("  ") +
                  cxGrid1->currentValue(QStringLiteral("khname")).toString());
  RunYwyxsDocLines(Q_Xstj1, cxGrid1->currentValue(QStringLiteral("djh")).toString());
  FillGrid(cxGrid11, Q_Xstj1);
}

void TF_Ywyxstj::setYwyDetailList2() {
  lblGoods->clear();
  if (cxGrid2->currentRow() < 0) {
    Q_Xstj3.close();
    FillGrid(cxGrid21, Q_Xstj3);
    return;
  }
  lblGoods->setText(cxGrid2->currentValue(QStringLiteral("g_name")).toString());
  // The lines use filter1 like the totals above them, narrowed to one goods number. The filter is
  // read again on each row change.
  RunYwyxsGoodsLines(Q_Xstj3, filter1(), cxGrid2->currentValue(QStringLiteral("g_sn")).toString());
  FillGrid(cxGrid21, Q_Xstj3);
}

void TF_Ywyxstj::cxPage2Change() {
  const bool detail = cxPage2->currentIndex() == 2;
  // The search field belongs to the detail page. Its visibility is set even while quiet_ is held;
  // just the query is held back.
  tkey->setVisible(detail);
  lblKey->setVisible(detail);
  if (!quiet_.active()) btnSearch1Click();
}

void TF_Ywyxstj::btn_Search1Click() {
  if (cxPage2->currentIndex() == 1) return;  // the goods totals take no dialog filters
  // A cancelled dialog stays alive and is reused, so confirmed is reset before each run and does
  // not carry over from the last one.
  if (!queryDlg_) queryDlg_ = new TF_Ywyxstj_Cx(this);
  queryDlg_->confirmed = false;
  RunModal(queryDlg_);
  if (!queryDlg_->confirmed) return;  // kept for the next use with its kind
  TYwyxsKept& kept = YwyxsKept();
  kept.warehouse = queryDlg_->comCk->currentKey();
  // The caption for all documents becomes an empty string, meaning no limit; "退货单" is passed on as
  // it is. The literal must equal the first entry given in the dialog's constructor.
  kept.docKind = queryDlg_->comDj->currentText() == QStringLiteral("所有单据") ? QString()
                                                                             : queryDlg_->comDj->currentText();
  // The dialog's fields are read before it is deleted. Setting the pointer to null makes the next
  // call build a new dialog instead of using the freed one.
  delete queryDlg_;
  queryDlg_ = nullptr;
  btnSearch1Click();
}

// On the goods page the number comes from the lines grid, because a goods total spans documents
// and has no number of its own. With no row selected the number stays empty and the final test
// stops the preview.
void TF_Ywyxstj::btn_ChaKanClick() {
  QString number;
  switch (cxPage2->currentIndex()) {
    case 0:
      if (cxGrid1->currentRow() >= 0) number = cxGrid1->currentValue(QStringLiteral("djh")).toString();
      break;
    case 1:
      if (cxGrid21->currentRow() >= 0) number = cxGrid21->currentValue(QStringLiteral("gl_djh")).toString();
      break;
    default:
      if (cxGrid3->currentRow() >= 0) number = cxGrid3->currentValue(QStringLiteral("gl_djh")).toString();
  }
  if (YwyxsPreviewable(number)) PreviewDocument(number, false, this);
}

void TF_Ywyxstj::btn_ExportClick() { ExportStatList(shownGrid1(), true); }

void TF_Ywyxstj::btnRExcelClick() {
  if (cxGrid21->rowCount() > 0) ExportStatList(cxGrid21);
}

void TF_Ywyxstj::btn_PrinClick() {
  // Both tables are indexed by the page number, so a further page needs an entry in each. The
  // titles are UTF-8 and go through fromUtf8; the plain ASCII template names can use
  // QLatin1String.
  static const char* const kTemplates[] = {"ywyxsdjb", "ywyxshzb", "ywyxsmxb"};
  static const char* const kTitles[] = {"销售明细单据表", "商品销售汇总表", "商品销售明细表"};
  const int page = cxPage2->currentIndex();
  TDataGrid* g = shownGrid1();
  if (g->rowCount() == 0) return;
  if (page == 0) {
    // The document list is printed by salesman, and shown so afterwards.
    RunYwyxsDocs(Q_Xstj, filter1(), true);
    // g is cxGrid1 on this page, so refilling it puts the salesman order into the printout. The
    // lines are reloaded because the current row may now be another document.
    FillGrid(cxGrid1, Q_Xstj);
    setYwyDetailList();
  }
  const QString name = QLatin1String(kTemplates[page]);
  // The title joins the chosen salesman entry and the page's title, so page 1 prints the entry's
  // text followed by "商品销售汇总表".
  PrintStatListWith(name, g, period1->from(), period1->to(), QString(), this, name,
                    {{QStringLiteral("title"), comUser->currentText() + QString::fromUtf8(kTitles[page])}});
}
