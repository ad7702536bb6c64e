// The account ledgers TF_WlzwKh "往来账务(客户)" and TF_WlzwGhs "往来账务(供货商)".
#include "receivables/accountform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "forms/formhost.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/accountlogic.h"
#include "receivables/regsform.h"
#include "print/gridprint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shows one side's documents, its goods movements and a third tab in a single window class;
// customer() picks the captions, columns, queries and report templates. Each search reads the
// fields of its tab, opens a query and hands it to a grid, and a change of the current row fills
// the lower grid in the same way. applyColumnRules turns the session's rights and settings into
// visible columns and enabled prints. FormActivate sets the starting state and must have the
// constructor's widgets. Dialogs exchange values through Session(), and goodsKey is shared by the
// goods tabs.
void sumColumn(TGridColumn& c, bool qty) {
  c.summary().setKind(SummaryKind::Sum);
  if (qty) FormatQtySummary(c.summary());
  else FormatMoneySummary(c.summary());
}

// Quantities are summed in the footer unless sum is false. The same number format is applied to
// cells and footer, each through its own helper.
void qty(TDataGrid* g, const QString& field, const QString& caption, bool sum = true, int width = 70) {
  TGridColumn& c = g->addColumn(field, caption, width);
  FormatQtyColumn(c);
  if (sum) sumColumn(c, true);
}

// Adds several plain columns of one width, without a footer sum. Field names are ASCII, while the
// captions are Chinese literals and therefore must be decoded as UTF-8; fromLatin1 would garble
// them.
void texts(TDataGrid* g, const QList<QPair<const char*, const char*>>& cols, int width = 80) {
  for (const auto& [f, c] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(c), width);
}

// Values within 0.000000001 of zero count as zero, so a rest such as 0.0000000001 left by
// floating-point sums gets no colour. A null value or text that is no number converts to 0 and is
// treated the same.
bool nonZero(const QVariant& v) {
  const double d = v.toDouble();
  return d > 0.000000001 || d < -0.000000001;
}

// Reads the widgets at the moment of the call, so a caller gets the fields as they stand and not
// as they were at the last search. Whether the partner filters is decided by the name text alone,
// yet the code is copied in either case. Code that sets the name therefore has to set the code
// with it.
TAccountFilter filterOf(const TDateEdit* from, const TDateEdit* to, const QLineEdit* name, const QString& sn) {
  TAccountFilter f;
  f.from = from->date();
  f.to = to->date();
  f.partnerFiltered = NamesOnePartner(name->text());
  f.partnerSn = sn;
  return f;
}

// Both texts point to string literals, which live as long as the program, so the menu actions can
// keep copies of an item. With Number the key is a document number prefix such as XS, and the
// empty key is used by the entry for all documents. The other modes carry no key.
struct QuickItem {
  const char* text;
  TDocQuickFilter mode;
  const char* key;
};

// The quick filters of the documents list: the menu of the "数据过滤" button, then the
// shorter submenu of the right-click popup (suppliers have no owed-documents item there).
QList<QuickItem> quickItems(bool customer, bool popup) {
  using M = TDocQuickFilter;
  if (customer && !popup)
    return {{"所有单据(&U)", M::Number, ""}, {"销售单(&V)", M::Number, "XS"}, {"退货单(&W)", M::Number, "XT"},
            {"欠款单据查询(&Y)", M::Owed, ""}, {"优惠单据查询(&Z)", M::Discounted, ""}};
  if (customer)
    return {{"所有单据(&U)", M::Number, ""}, {"销售单(&V)", M::Number, "XS"}, {"退货单(&W)", M::Number, "XT"},
            {"欠款单(&Y)", M::Owed, ""}, {"优惠单(&Z)", M::Discounted, ""}};
  if (!popup)
    return {{"所有单据(&V)", M::Number, ""}, {"进货单(&W)", M::Number, "CJ"}, {"退货单(&X)", M::Number, "CT"},
            {"欠款单据查询(&Y)", M::Owed, ""}, {"优惠单据查询(&Z)", M::Discounted, ""}};
  return {{"所有单据(&W)", M::Number, ""}, {"进货单(&X)", M::Number, "CJ"}, {"退货单(&Y)", M::Number, "CT"},
          {"优惠单(&Z)", M::Discounted, ""}};
}

}  // namespace

TAccountForm::TAccountForm(const QString& side, QWidget* parent)
    : TSideForm(side, {"TF_WlzwKh", "TF_WlzwGhs", "往来账务(客户)", "往来账务(供货商)"}, true, parent) {
  const bool c = customer();
  const QString partnerWord = TSideForm::partnerWord();
  panelTakesAllKeys = true;

  // ------------------------------------------------------------------ documents
  const auto [page1, v1, bar1] = addPage(c ? QStringLiteral("客户所有单据") : QStringLiteral("供货商所有单据"));
  btnChaKan = MakeButton(QStringLiteral("查看单据"), page1);
  btnFukuan = MakeButton(c ? QStringLiteral("销售收款") : QStringLiteral("采购付款"), page1);
  btnGuoLv = MakeButton(QStringLiteral("数据过滤"), page1);
  btnExport = MakeButton(QStringLiteral("导出"), page1);
  btnPrin = MakeButton(QStringLiteral("打印对账单"), page1);
  btnExit = MakeButton(QStringLiteral("退出"), page1);
  for (QPushButton* b : {btnChaKan, btnFukuan, btnGuoLv, btnExport, btnPrin, btnExit}) bar1->addWidget(b);
  // The item is captured by value in the actions below: the loop runs over a temporary list that
  // is gone when a menu entry is chosen.
  filterMenu = new QMenu(this);
  for (const QuickItem& i : quickItems(c, false))
    filterMenu->addAction(QString::fromUtf8(i.text), this, [this, i] { filterDocs(i.mode, QString::fromLatin1(i.key)); });
  rDjb = new QRadioButton(QStringLiteral("单据表"), page1);
  rFyb = new QRadioButton(QStringLiteral("费用汇总表"), page1);
  bar1->addWidget(rDjb);
  bar1->addWidget(rFyb);
  bar1->addWidget(new QLabel(QStringLiteral("日期排列："), page1));
  comSort = new QComboBox(page1);
  comSort->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
  bar1->addWidget(comSort);
  bar1->addStretch();
  const TFilterRow row1 = addFilterRow(v1, [this] { btnSearch1Click(); });
  tdate11 = row1.from;
  tdate12 = row1.to;
  tName1 = row1.name;
  tKey1 = row1.key;
  panel1 = row1.panel;
  row1.layout->addStretch();

  const QString due = c ? QStringLiteral("应收金额") : QStringLiteral("应付金额");
  const QString paid = c ? QStringLiteral("实收金额") : QStringLiteral("实付金额");
  const QString settled = c ? QStringLiteral("回款金额") : QStringLiteral("付款金额");
  gridDj = new TDataGrid(page1);
  AddCountColumn(gridDj, QStringLiteral("partner_name"), partnerWord + QStringLiteral("名称"), 150);
  texts(gridDj, {{"rq", "日期"}, {"djh", "单据号"}}, 110);
  if (c) texts(gridDj, {{"fdmc", "制造单号"}});
  texts(gridDj, {{"fktype", c ? "付款类型" : "支付类型"}}, 100);
  // The footer fields with the suffix _s have no columns, so the documents query must return them
  // next to the shown ones. With a sale of 100 and a return of 30 the cells show 100 and 30, and
  // the footer adds 100 and -30 to 70.
  AddMoneyColumn(gridDj, QStringLiteral("yfje"), due);
  AddMoneyColumn(gridDj, QStringLiteral("sfje"), paid);
  AddMoneyColumn(gridDj, QStringLiteral("wfje"), QStringLiteral("欠款金额"));
  AddMoneyColumn(gridDj, QStringLiteral("hkje"), settled);
  AddMoneyColumn(gridDj, QStringLiteral("yhje"), QStringLiteral("优惠金额"));
  // Rows show returns as positive figures; the footer adds the amounts with their sign, so a
  // return lowers what is owed instead of adding to it.
  for (const char* f : {"yfje", "sfje", "wfje", "hkje"})
    gridDj->columnByField(QString::fromLatin1(f))->summary().setField(QString::fromLatin1(f) + QStringLiteral("_s"));
  AddMoneyColumn(gridDj, QStringLiteral("yf"), QStringLiteral("运费"));
  AddMoneyColumn(gridDj, QStringLiteral("bzf"), QStringLiteral("包装费"));
  texts(gridDj, {{"yffs", "付费方式"}});
  if (c) texts(gridDj, {{"ckrq", "交货日期"}});
  texts(gridDj, {{"checker", "审核人"}, {"chkrq", "审核日期"}, {"u_name", "经办人"}, {"a_name", "操作员"}});
  gridDj->addColumn(QStringLiteral("dnote"), QStringLiteral("备注"), 200);
  // Colours only amounts that differ from zero: settled amounts blue, owed amounts red. An invalid
  // QColor is returned for the rest, meaning no colour of its own.
  gridDj->cellTextColor = [](int, const QString& field, const QVariant& value) {
    if (!nonZero(value)) return QColor();
    if (field == QLatin1String("hkje")) return QColor(Qt::blue);
    if (field == QLatin1String("wfje")) return QColor(Qt::red);
    return QColor();
  };
  gridDj->onCurrentRowChanged = [this](int) { setDjDetailList(); };
  gridDj->onDoubleClick = [this](int) { btnChaKanClick(); };
  gridDj->onContextMenu = [this](QMenu& menu, int) {
    // Adds nothing when no row is shown, since viewing and settling need a current document. The
    // settlement entry appears only while its button is visible, so the menu follows the same
    // right as the button.
    if (gridDj->shownRows().empty()) return;
    menu.addAction(QStringLiteral("查看单据(&X)"), this, [this] { btnChaKanClick(); });
    if (btnFukuan->isVisible())
      menu.addAction(customer() ? QStringLiteral("单据收款(&Y)") : QStringLiteral("单据付款(&Y)"), this,
                     [this] { btnFukuanClick(); });
    QMenu* sub = menu.addMenu(QStringLiteral("单据过滤(&Z)"));
    for (const QuickItem& i : quickItems(customer(), true))
      sub->addAction(QString::fromUtf8(i.text), this, [this, i] { filterDocs(i.mode, QString::fromLatin1(i.key)); });
    menu.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { btnExportClick(); });
  };

  gridDjList = new TDataGrid(page1);
  AddCountColumn(gridDjList, QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
  texts(gridDjList, {{"g_name", "商品名称"}}, 150);
  texts(gridDjList, {{"dw_name", "单位"}}, 50);
  // Unit prices pass false for the sum, because adding prices of different goods gives no useful
  // figure. Amounts and quantities keep the footer sum, and the tax rate is a plain text column.
  AddMoneyColumn(gridDjList, QStringLiteral("gl_cbj"), QStringLiteral("成本价"), false);
  if (c) AddMoneyColumn(gridDjList, QStringLiteral("gl_lsj"), QStringLiteral("零售价"), false);
  AddMoneyColumn(gridDjList, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  qty(gridDjList, QStringLiteral("sl"), QStringLiteral("数量"));
  AddMoneyColumn(gridDjList, QStringLiteral("gl_zcb"), QStringLiteral("总成本"));
  AddMoneyColumn(gridDjList, QStringLiteral("gl_je"), QStringLiteral("金额"));
  texts(gridDjList, {{"gl_tax", "税率"}}, 60);
  AddMoneyColumn(gridDjList, QStringLiteral("gl_taxdj"), QStringLiteral("含税单价"), false);
  AddMoneyColumn(gridDjList, QStringLiteral("gl_taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridDjList, QStringLiteral("zje"), QStringLiteral("总金额"));
  texts(gridDjList, {{"gg_name", "商品规格"}, {"color_name", "颜色"}, {"t_ddh", "制造单号"}, {"gl_bz", "备注"}});

  gridQk = new TDataGrid(page1);
  AddCountColumn(gridQk, QStringLiteral("partner_name"), partnerWord + QStringLiteral("名称"), 180);
  AddMoneyColumn(gridQk, QStringLiteral("yfje"), c ? QStringLiteral("消费金额") : QStringLiteral("进货金额"));
  qty(gridQk, QStringLiteral("sl"), c ? QStringLiteral("消费数量") : QStringLiteral("进货数量"));
  AddMoneyColumn(gridQk, QStringLiteral("yf"), QStringLiteral("运费"));
  AddMoneyColumn(gridQk, QStringLiteral("bzf"), QStringLiteral("包装费"));
  texts(gridQk, {{"yffs", "付费方式"}});

  auto* docsPanel = new QWidget(page1);
  auto* dv = new QVBoxLayout(docsPanel);
  dv->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Vertical, docsPanel);
  split->addWidget(gridDj);
  auto* lower = new QWidget(split);
  auto* lv = new QVBoxLayout(lower);
  lv->setContentsMargins(0, 0, 0, 0);
  info = new QLabel(lower);
  info->setStyleSheet(QStringLiteral("color: #0000b0;"));
  lv->addWidget(info);
  lv->addWidget(gridDjList);
  split->addWidget(lower);
  split->setSizes({300, 240});
  dv->addWidget(split);
  // Page 0 is the documents panel with its lines, page 1 the freight summary. btnSearch1Click
  // selects the first by index and the second by widget, so the documents panel has to be added
  // first.
  views1 = new QStackedWidget(page1);
  views1->addWidget(docsPanel);
  views1->addWidget(gridQk);
  v1->addWidget(views1, 1);

  // ------------------------------------------------------------------ goods
  const auto [page2, v2, bar2] = addPage(c ? QStringLiteral("客户消费情况表") : QStringLiteral("供货商供货情况"));
  btnSearchAdv1 = MakeButton(QStringLiteral("高级查询"), page2);
  btnExport1 = MakeButton(QStringLiteral("导出"), page2);
  btnPrin1 = MakeButton(QStringLiteral("打印"), page2);
  btnExit1 = MakeButton(QStringLiteral("退出"), page2);
  for (QPushButton* b : {btnSearchAdv1, btnExport1, btnPrin1, btnExit1}) bar2->addWidget(b);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), page2);
  rLsb = new QRadioButton(QStringLiteral("流水表"), page2);
  rChart = new QRadioButton(QStringLiteral("月消费统计图"), page2);
  for (QRadioButton* r : {rHzb, rLsb, rChart}) bar2->addWidget(r);
  // Hidden for suppliers but still created, so code for both sides can ask whether it is checked
  // without a null test.
  rChart->setVisible(c);
  bar2->addWidget(new QLabel(QStringLiteral("日期排列："), page2));
  comSort2 = new QComboBox(page2);
  comSort2->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
  bar2->addWidget(comSort2);
  comChartKind = new QComboBox(page2);
  comChartKind->addItems({QStringLiteral("以柱形图显示"), QStringLiteral("以曲线图显示")});
  comNr = new QComboBox(page2);
  comNr->addItems({QStringLiteral("销售总金额"), QStringLiteral("销售总数量"), QStringLiteral("销售总毛利")});
  bar2->addWidget(comChartKind);
  bar2->addWidget(comNr);
  bar2->addStretch();
  const TFilterRow row2 = addFilterRow(v2, [this] { btnSearch2Click(); }, c);
  tdate21 = row2.from;
  tdate22 = row2.to;
  tName2 = row2.name;
  tKey2 = row2.key;
  // The goods key of this tab comes from the advanced query.
  tKey2->hide();
  row2.keyLabel->hide();
  dateMenu2 = row2.dateMenu;
  panel2 = row2.panel;
  row2.layout->addStretch();

  gridHz = new TDataGrid(page2);
  AddCountColumn(gridHz, QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
  texts(gridHz, {{"g_name", "商品名称"}}, 160);
  texts(gridHz, {{"dw_name", "单位"}}, 50);
  qty(gridHz, QStringLiteral("sl"), QStringLiteral("数量"));
  AddMoneyColumn(gridHz, QStringLiteral("je"), QStringLiteral("金额"));
  AddMoneyColumn(gridHz, QStringLiteral("taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridHz, QStringLiteral("zje"), QStringLiteral("总金额"));
  qty(gridHz, QStringLiteral("g_kc"), QStringLiteral("库存数量"));
  if (c) {
    texts(gridHz, {{"gg_name", "商品规格"}, {"color_name", "颜色"}, {"g_sccs", "生产厂商"}, {"g_bz", "备注"}});
  } else {
    texts(gridHz, {{"gg_name", "规格型号"}, {"color_name", "颜色"}, {"g_bz", "备注"}});
    SplitCountFooter(gridHz, QStringLiteral("g_sn"), QStringLiteral("g_name"));
  }
  // Fills the sales below the summary for the new row. setGoodsList returns at once for suppliers,
  // whose lower panel is hidden.
  gridHz->onCurrentRowChanged = [this](int) { setGoodsList(); };

  gridGList = new TDataGrid(page2);
  AddCountColumn(gridGList, QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 140);
  texts(gridGList, {{"gl_djh", "单据号"}}, 110);
  texts(gridGList, {{"gl_fdmc", "制造单号"}, {"gl_kdrq", "开单日期"}});
  AddMoneyColumn(gridGList, QStringLiteral("gl_lsj"), QStringLiteral("零售价"), false);
  AddMoneyColumn(gridGList, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  qty(gridGList, QStringLiteral("gl_sl"), QStringLiteral("数量"));
  AddMoneyColumn(gridGList, QStringLiteral("gl_je"), QStringLiteral("金额"));
  texts(gridGList, {{"gl_tax", "税率"}}, 60);
  AddMoneyColumn(gridGList, QStringLiteral("gl_taxdj"), QStringLiteral("含税单价"), false);
  AddMoneyColumn(gridGList, QStringLiteral("gl_taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridGList, QStringLiteral("gl_zje"), QStringLiteral("总金额"));
  texts(gridGList, {{"dw_name", "单位"}, {"gg_name", "商品规格"}, {"color_name", "颜色"}, {"gl_checker", "审核人"},
                    {"gl_chkrq", "审核日期"}});

  gridLs = new TDataGrid(page2);
  AddCountColumn(gridLs, QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  if (c) texts(gridLs, {{"gl_fdmc", "制造单号"}});
  texts(gridLs, {{"gl_kdrq", c ? "销售日期" : "开单日期"}, {"g_sn", "商品编号"}}, 90);
  texts(gridLs, {{"g_name", "商品名称"}}, 150);
  if (c) {
    AddMoneyColumn(gridLs, QStringLiteral("gl_cbj"), QStringLiteral("成本价"), false);
    AddMoneyColumn(gridLs, QStringLiteral("gl_lsj"), QStringLiteral("零售价"), false);
  }
  AddMoneyColumn(gridLs, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  qty(gridLs, QStringLiteral("gl_sl"), QStringLiteral("数量"));
  if (c) AddMoneyColumn(gridLs, QStringLiteral("gl_zcb"), QStringLiteral("总成本"));
  AddMoneyColumn(gridLs, QStringLiteral("gl_je"), QStringLiteral("金额"));
  texts(gridLs, {{"gl_tax", "税率"}}, 60);
  AddMoneyColumn(gridLs, QStringLiteral("gl_taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridLs, QStringLiteral("gl_zje"), QStringLiteral("总金额"));
  if (c) {
    AddMoneyColumn(gridLs, QStringLiteral("lr"), QStringLiteral("毛利"));
    texts(gridLs, {{"lrl", "毛利率"}}, 60);
  }
  texts(gridLs, {{"dw_name", "单位"}, {"gg_name", "规格型号"}, {"color_name", "颜色"}, {"ck_name", "仓库"},
                 {"gl_checker", "审核人"}, {"gl_chkrq", "审核日期"}, {"u_name", "经办人"}});
  gridLs->addColumn(QStringLiteral("ghs_name"), c ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 140);
  gridLs->addColumn(QStringLiteral("gl_bz"), QStringLiteral("备注"), 160);

  auto* hzPanel = new QWidget(page2);
  auto* hv = new QVBoxLayout(hzPanel);
  hv->setContentsMargins(0, 0, 0, 0);
  auto* split2 = new QSplitter(Qt::Vertical, hzPanel);
  split2->addWidget(gridHz);
  auto* lower2 = new QWidget(split2);
  auto* lv2 = new QVBoxLayout(lower2);
  lv2->setContentsMargins(0, 0, 0, 0);
  gname = new QLabel(lower2);
  gname->setStyleSheet(QStringLiteral("color: #0000b0;"));
  lv2->addWidget(gname);
  lv2->addWidget(gridGList);
  split2->addWidget(lower2);
  split2->setSizes({300, 240});
  hv->addWidget(split2);
  // Suppliers have no sales lines under the summary: the summary takes the whole page.
  lower2->setVisible(c);

  chart = new TChartView(page2);
  // The summary panel must be page 0, because btnSearch2Click selects it by index; the journal and
  // the chart are selected by widget.
  views2 = new QStackedWidget(page2);
  views2->addWidget(hzPanel);
  views2->addWidget(gridLs);
  views2->addWidget(chart);
  v2->addWidget(views2, 1);

  for (TDataGrid* g : {gridDj, gridDjList, gridQk, gridHz, gridGList, gridLs}) g->setFooterVisible(true);
  // Either call adds the tab with index 2, so the tab handler can tell the sides apart by
  // customer() alone. The widgets of the other side's tab are not created; code that runs for both
  // sides has to test them or check the side first.
  if (c) buildAnalysis();
  else buildSupplierSales();
  for (TDataGrid* g : {gridHz, gridGList, gridLs})
    g->onContextMenu = [this](QMenu& menu, int) {
      menu.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { btnExportClick(); });
    };

  connect(btnChaKan, &QPushButton::clicked, this, [this] { btnChaKanClick(); });
  connect(btnFukuan, &QPushButton::clicked, this, [this] { btnFukuanClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnExport1, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnPrin1, &QPushButton::clicked, this, [this] { btnPrin1Click(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnExit1, &QPushButton::clicked, this, [this] { close(); });
  connect(btnSearchAdv1, &QPushButton::clicked, this, [this] { btnSearchAdvClick(1); });
  // The quick filters work on the documents grid, so the menu stays closed while the freight
  // summary is chosen.
  connect(btnGuoLv, &QPushButton::clicked, this, [this] {
    if (rDjb->isChecked()) filterMenu->popup(btnGuoLv->mapToGlobal(QPoint(0, btnGuoLv->height())));
  });
  // clicked is emitted for the operator's choice and not for setChecked. Code can therefore preset
  // a radio button without starting a query, and has to call the search itself. The combo boxes
  // use activated for the same reason.
  for (QRadioButton* r : {rDjb, rFyb}) connect(r, &QRadioButton::clicked, this, [this] { btnSearch1Click(); });
  for (QRadioButton* r : {rHzb, rLsb, rChart}) connect(r, &QRadioButton::clicked, this, [this] { btnSearch2Click(); });
  connect(comSort, &QComboBox::activated, this, [this] { btnSearch1Click(); });
  connect(comSort2, &QComboBox::activated, this, [this] { btnSearch2Click(); });
  for (QComboBox* b : {comChartKind, comNr}) connect(b, &QComboBox::activated, this, [this] { btnSearch2Click(); });
  // Connected after the pages were added, because QTabWidget already emits currentChanged for its
  // first page. Index 0 does nothing here: the documents tab keeps its rows when the operator
  // comes back to it.
  connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 2) return customer() ? enterAnalysis() : enterSupplierSales();
    if (index != 1) return;
    if (customer()) {
      // The customers' goods tab starts from this month and the default customer each time.
      const QDate today = QDate::currentDate();
      tdate21->setDate(QDate(today.year(), today.month(), 1));
      tdate22->setDate(today);
      // Name and code are set as a pair, since filterOf takes the decision to filter from the name
      // and the value from the code. pickedSn() returns a reference, so the assignment changes the
      // form's own code.
      tName2->setText(DefaultCustomerName());
      pickedSn() = DefaultCustomerSn();
    } else if (tName2->text().trimmed().isEmpty()) {
      // Suppliers get the default only when the name is blank, so a supplier chosen earlier stays
      // in the field on the next visit to this tab.
      tName2->setText(DefaultSupplierName());
      pickedSn() = DefaultSupplierSn();
    }
    // Returns to the summary at every entry, even if the journal or chart was left open. The check
    // alone runs no query, hence the direct call below.
    rHzb->setChecked(true);
    btnSearch2Click();
  });
  resize(1280, 700);
  FitWindowToScreen(this);
}


void TAccountForm::FormActivate() {
  ApplyFormFont(this);
  TSessionState& s = Session();
  // Holds back the tab widget's signal until the method ends, so setting the first tab does not
  // run the tab change handler. The one search that is wanted is called at the end.
  QSignalBlocker block(tabs);
  rDjb->setChecked(true);
  tKey1->clear();
  goodsKey.clear();
  const QDate today = QDate::currentDate();
  const QDate monthStart(today.year(), today.month(), 1);
  tdate11->setDate(monthStart);
  tdate12->setDate(today);
  // The customers' goods tab needs no dates here because it sets its own at each entry. tdate31
  // and tdate32 exist only in the suppliers' window, so this block must not run for customers.
  if (!customer()) {
    // The suppliers' tabs 2 and 3 keep their periods while the window stays open.
    for (TDateEdit* d : {tdate21, tdate31}) d->setDate(monthStart);
    for (TDateEdit* d : {tdate22, tdate32}) d->setDate(today);
  }
  tabs->setCurrentIndex(0);
  // A caller can open the window on one partner by leaving the name in DialogArgument. Without it
  // the name already in the field stays. The argument is cleared after the search, so it serves
  // one activation only.
  if (!s.DialogArgument.isEmpty()) tName1->setText(s.DialogArgument);
  panel1->reload();
  panel2->reload();
  panel1->hide();
  panel2->hide();
  if (panel3) {
    panel3->reload();
    panel3->hide();
  }
  // Column rights are applied before the first search fills the grid, so a hidden price does not
  // appear for a moment.
  applyColumnRules();
  btnSearch1Click();
  s.DialogArgument.clear();
}

namespace {
void showColumns(TDataGrid* g, std::initializer_list<const char*> fields, bool on) {
  // A null grid and an unknown field are both skipped. That lets applyColumnRules use one set of
  // lists for both sides, although gridGhsXs exists only for suppliers and columns such as fdmc
  // only for customers.
  if (!g) return;
  for (const char* f : fields)
    if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(on);
}
}  // namespace

// Reads rights and settings once and sets both states, visible and hidden, so calling it again
// after a change also brings columns back. A column belongs to one rule per grid; naming it in two
// calls would let the later call win.
void TAccountForm::applyColumnRules() {
  const TSessionState& s = Session();
  const bool c = customer();
  const bool collect = AccountSettleAllowed(side_);
  // The amounts of the side's documents: sale prices for customers, cost prices for suppliers.
  const bool amounts = c ? s.CanSeeSalePrice : s.CanSeeCostPrice;
  // Profit needs both price rights: whoever sees the sale price and the profit can work out the
  // cost. A sale of 100 with a profit of 30 gives a cost of 70.
  const bool both = s.CanSeeCostPrice && s.CanSeeSalePrice;
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, c ? QStringLiteral("xs") : QStringLiteral("cj"));
  const bool retail = IsTrueText(s.RetailPriceEnabled);
  const bool courier = IsTrueText(s.CourierPrintEnabled);
  const bool plan = IsTrueText(s.ProductionPlanEnabled);
  // auto deduces a std::initializer_list of const char*, whose array lives as long as this
  // variable. The list may be passed on repeatedly inside the method but must not be stored beyond
  // it.
  const auto taxColumns = {"gl_je", "gl_tax", "gl_taxdj", "gl_taxje"};

  btnFukuan->setVisible(collect);
  showColumns(gridDj, {"yfje", "sfje", "wfje", "yhje"}, amounts);
  // The settled amount needs the settlement right as well as the price right, so it is kept out of
  // the list above.
  showColumns(gridDj, {"hkje"}, collect && amounts);
  // Freight and packing belong to courier printing, with the freight summary they feed.
  showColumns(gridDj, {"yf", "bzf", "yffs"}, courier);
  rDjb->setVisible(courier);
  rFyb->setVisible(courier);
  showColumns(gridDj, {"ckrq", "fdmc"}, plan);

  showColumns(gridDjList, {"gl_dj", "zje"}, amounts);
  showColumns(gridDjList, taxColumns, tax);
  // Cost columns of the lines are for customers' documents only, and there only with the cost
  // right; on the suppliers' side they stay hidden whatever the rights are.
  showColumns(gridDjList, {"gl_cbj", "gl_zcb"}, c && s.CanSeeCostPrice);
  showColumns(gridDjList, {"gl_lsj"}, retail);
  // For customers this is the counterpart of fdmc in the documents list, which has the same
  // caption: with production planning on, the number stands in the upper grid, with it off in the
  // lines.
  showColumns(gridDjList, {"t_ddh"}, c && !plan);

  showColumns(gridHz, {"zje"}, amounts);
  showColumns(gridHz, {"je", "taxje"}, tax);
  for (TDataGrid* g : {gridGList, gridLs}) {
    showColumns(g, {"gl_dj", "gl_zje"}, amounts);
    showColumns(g, taxColumns, tax);
    showColumns(g, {"gl_lsj"}, retail);
    showColumns(g, {"gl_fdmc"}, plan);
  }
  showColumns(gridLs, {"gl_cbj", "gl_zcb"}, s.CanSeeCostPrice);
  showColumns(gridLs, {"lr", "lrl"}, both);

  // Suppliers' third tab: what their goods sold for.
  showColumns(gridGhsXs, {"je", "taxje"}, tax);
  showColumns(gridGhsXs, {"xsje"}, s.CanSeeSalePrice);
  showColumns(gridGhsXs, {"xslr", "lrl"}, both);
  showColumns(gridGlist7, taxColumns, tax);
  showColumns(gridGlist7, {"gl_dj", "gl_zje"}, s.CanSeeSalePrice);
  showColumns(gridGlist7, {"gl_lr", "lrl"}, both);

  // Prints need the price rights of the side.
  const bool prints = c ? both : s.CanSeeCostPrice;
  // The third-tab print buttons are tested for null because each belongs to one side. btnPrin3
  // needs both rights even though it is a supplier print, since its report is about sales and
  // profit.
  btnPrin1->setEnabled(prints);
  if (btnPrin3) btnPrin3->setEnabled(both);
  if (btnPrin6) btnPrin6->setEnabled(prints);
  if (c) btnPrin->setEnabled(prints);
}

void TAccountForm::btnSearch1Click() {
  panel1->hide();
  // Removes the quick filter of the previous result first; otherwise new documents would be hidden
  // by a choice the operator made for the old list.
  gridDj->setFilter({});
  TAccountFilter f = filterOf(tdate11, tdate12, tName1, pickedSn());
  f.key = tKey1->text();
  // Index 1 is the second entry, 倒序, so the newest date comes first; index 0 gives ascending
  // order. The other tabs' sort combo uses the same two positions.
  f.descending = comSort->currentIndex() == 1;
  TQuery q;
  if (rFyb->isChecked()) {
    views1->setCurrentWidget(gridQk);
    OpenFreightSummary(q, side_, f);
    ShowQueryInGrid(gridQk, q);
    return;
  }
  views1->setCurrentIndex(0);
  OpenAccountDocs(q, side_, f);
  ShowQueryInGrid(gridDj, q);
  // Loads the lines directly, so they match the new list even if filling the grid reports no
  // change of the current row.
  setDjDetailList();
  // Focus moves only when this tab is on display, because a search may also be started while
  // another tab is shown.
  if (tabs->currentIndex() == 0) gridDj->setFocus();
}

// Without a current row the query stays unopened and is still handed to the grid, in place of the
// previous document's lines. The same pattern is used in the other detail methods.
void TAccountForm::setDjDetailList() {
  const int row = gridDj->currentRow();
  TQuery q;
  if (row >= 0) {
    const QString no = gridDj->value(row, QStringLiteral("djh")).toString();
    // The first two letters tell the direction of the goods. XS (sale) and CT (return to a
    // supplier) leave the warehouse, XT (return from a customer) and CJ (purchase) enter it;
    // another prefix gets no warehouse text. toUpper makes xs and XS equal. ck_name has no column
    // in this grid, so the documents query has to return it.
    const QString p = no.left(2).toUpper();
    QString text = no + QStringLiteral(" ") + gridDj->value(row, QStringLiteral("partner_name")).toString();
    const QString wh = gridDj->value(row, QStringLiteral("ck_name")).toString();
    if (p == QLatin1String("XS") || p == QLatin1String("CT")) text += QStringLiteral("  出货仓库：") + wh;
    else if (p == QLatin1String("XT") || p == QLatin1String("CJ")) text += QStringLiteral("  入货仓库：") + wh;
    info->setText(text);
    OpenAccountDocLines(q, no);
  }
  ShowQueryInGrid(gridDjList, q);
}

// The chart has no grid, so callers must deal with it before they ask; with the chart chosen this
// would return the summary grid.
TDataGrid* TAccountForm::goodsGrid() const { return rLsb->isChecked() ? gridLs : gridHz; }

// Shows one of three views for the same filter: chart, journal or summary. The view is switched
// before its query is opened, and only the chosen query runs. The goods key comes from the
// advanced query and not from a field on this tab.
void TAccountForm::btnSearch2Click() {
  panel2->hide();
  TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
  f.key = goodsKey;
  f.descending = comSort2->currentIndex() == 1;
  comChartKind->setVisible(rChart->isChecked());
  comNr->setVisible(rChart->isChecked());
  TQuery q;
  if (rChart->isChecked() && customer()) {
    views2->setCurrentWidget(chart);
    drawChart();
  } else if (rLsb->isChecked()) {
    views2->setCurrentWidget(gridLs);
    OpenGoodsJournal(q, side_, f);
    ShowQueryInGrid(gridLs, q);
  } else {
    views2->setCurrentIndex(0);
    OpenGoodsSummary(q, side_, f);
    ShowQueryInGrid(gridHz, q);
    // Follows the summary so that the sales below belong to its current row at once, without
    // waiting for the operator to move.
    setGoodsList();
  }
}

void TAccountForm::setGoodsList() {
  if (!customer()) return;
  const int row = gridHz->currentRow();
  TQuery q;
  if (row >= 0) {
    gname->setText(gridHz->value(row, QStringLiteral("g_name")).toString());
    // The lower list repeats period, partner and goods key of the summary, so its rows explain the
    // figure above. The name text is passed in addition to the filter.
    TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
    f.key = goodsKey;
    OpenGoodsSales(q, gridHz->value(row, QStringLiteral("g_sn")).toString(), f, tName2->text());
  }
  ShowQueryInGrid(gridGList, q);
}

namespace {

// The monthly and per-class charts: a bar or point per row in the theme's one colour, each
// with its value.
void drawQuery(TChartView* view, const QString& title, const TQuery& q, const QString& labelField,
               const QString& valueField, const QString& axisTitle, bool bars) {
  TChartOptions o;
  o.kind = bars ? ChartKind::Bar : ChartKind::Line;
  o.title = title;
  o.axisTitle = axisTitle;
  o.colourPerPoint = false;
  o.barWidth = 0.5;
  o.roomBelow = true;
  // Label and value columns are found by name in the query's result, so every field offered by a
  // caller must be in its statement. The rows are turned into points in the order the query
  // returns them.
  view->setPoints(ChartPoints(q.rows(), q.columnIndex(labelField), q.columnIndex(valueField)), o);
}

}  // namespace

void TAccountForm::drawChart() {
  TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
  TQuery q;
  OpenMonthlySales(q, f, tName2->text());
  // The order must match the entries of comNr: amount, quantity, profit. Index 1 therefore draws
  // xssl. qBound keeps the index inside the array, since a combo without a selection returns -1,
  // which becomes 0.
  static const char* fields[] = {"xsje", "xssl", "xslr"};
  drawQuery(chart, QStringLiteral("月销费统计图"), q, QStringLiteral("kdrq"),
            QString::fromLatin1(fields[qBound(0, comNr->currentIndex(), 2)]), comNr->currentText(),
            comChartKind->currentIndex() == 0);
}

void TAccountForm::btnChaKanClick() {
  // Needs the documents table and a current row, because the number is read from there; the
  // freight summary has no document to open.
  if (!rDjb->isChecked() || gridDj->currentRow() < 0) return;
  const QString no = gridDj->currentValue(QStringLiteral("djh")).toString();
  PreviewPartnerDocument(side_, no, this, true);
}

void TAccountForm::btnFukuanClick() {
  // isHidden reports the button's own state as set by applyColumnRules. isVisible would also be
  // false whenever the page around the button is not shown.
  if (btnFukuan->isHidden()) return;
  // The right may have been taken away while the window stayed open.
  if (!AccountSettleAllowed(side_)) {
    ShowInfo(customer() ? QStringLiteral("您没有权限进行收款登记！") : QStringLiteral("您没有权限进行付款登记！"));
    return;
  }
  if (rFyb->isChecked()) {
    ShowInfo(customer() ? QStringLiteral("收款只能在单据表进行！") : QStringLiteral("付款只能在单据表进行！"));
    return;
  }
  if (gridDj->currentRow() < 0) return;
  TSessionState& s = Session();
  // PickedGoodsSn carries the document number here, not a goods code; the settlement dialog is
  // called through its registered name and receives its input from the session.
  s.PickedGoodsSn = gridDj->currentValue(QStringLiteral("djh")).toString();
  s.AuxDialogMode.clear();
  RunRegisteredForm(customer() ? QStringLiteral("TF_Yskgl_Sk") : QStringLiteral("TF_Yfkgl_Fk"), this);
  // AuxDialogMode was emptied before the call, so any text in it now comes from the dialog. Only
  // then is the list read again; after a cancel the operator's row and quick filter stay as they
  // were.
  if (!Session().AuxDialogMode.isEmpty()) btnSearch1Click();
}

void TAccountForm::btnPrinClick() {
  const bool c = customer();
  const TReportVars period{{QStringLiteral("date1"), tdate11->dateText()}, {QStringLiteral("date2"), tdate12->dateText()}};
  if (rFyb->isChecked()) {
    PreviewGridReport(c ? QStringLiteral("wlzwkhfyhzb") : QStringLiteral("fyhzb"), *gridQk, period, this);
    return;
  }
  if (gridDj->rowCount() == 0) return;
  QString who = tName1->text().trimmed();
  QString sn = pickedSn();
  // A name that does not stand for one partner gives a statement for all: the title begins with 所有
  // and the code is emptied, so the balance is not limited to a partner chosen earlier.
  if (!NamesOnePartner(who)) {
    who = QStringLiteral("所有");
    sn.clear();
  }
  // The balance takes only the end date, whereas the rows below cover the period from the first
  // date on. That is why the amount brought forward is worked out separately.
  const double balance = StatementBalance(side_, sn, tdate12->date());
  TAccountFilter f = filterOf(tdate11, tdate12, tName1, pickedSn());
  f.descending = comSort->currentIndex() == 1;
  // Starts from the rows on display, so a quick filter also limits the printed statement.
  // BuildStatementRows must get them before they are moved into the preview, after which rows may
  // no longer be used.
  std::vector<QVariantList> rows = ShownGridRows(*gridDj);
  const double broughtForward = BuildStatementRows(side_, f, gridDj->fields(), rows);
  TReportVars vars = period;
  vars << qMakePair(QStringLiteral("bTitle"), who + (c ? QStringLiteral("客户对账单") : QStringLiteral("供货商对账单")))
       << qMakePair(QStringLiteral("sLjjeAll"), StoredNumberText(balance))
       << qMakePair(QStringLiteral("sQcje"), StoredNumberText(broughtForward));
  PreviewRowsReport(c ? QStringLiteral("khdzd") : QStringLiteral("ghsdzd"), gridDj->fields(), std::move(rows), vars, this);
}

void TAccountForm::btnPrin1Click() {
  // The chart has no report of its own here, so printing is refused while it is chosen. The
  // enabled state is tested too, which keeps the price rule in force if the method is called other
  // than by a click.
  if (!btnPrin1->isEnabled() || rChart->isChecked()) return;
  const bool c = customer();
  const TReportVars period{{QStringLiteral("date1"), tdate21->dateText()}, {QStringLiteral("date2"), tdate22->dateText()}};
  if (rHzb->isChecked()) {
    PreviewGridReport(c ? QStringLiteral("wlzwkhxfhzb") : QStringLiteral("ghsghhzb"), *gridHz, period, this);
    return;
  }
  TReportVars vars = period;
  if (c) {
    // The customer's contact data is read at print time by code. When no customer matches, the
    // variables are still set, with empty texts, so the template finds each of them.
    TQuery k;
    OpenQuery(k, QStringLiteral("select kh_lxr, kh_tele, kh_address from tzb_khxx where kh_sn=?"), {pickedSn()});
    vars << qMakePair(QStringLiteral("khName"), tName2->text().trimmed())
         << qMakePair(QStringLiteral("khLxr"), k.isEmpty() ? QString() : k.text(QStringLiteral("kh_lxr")))
         << qMakePair(QStringLiteral("khTele"), k.isEmpty() ? QString() : k.text(QStringLiteral("kh_tele")))
         << qMakePair(QStringLiteral("khAddress"), k.isEmpty() ? QString() : k.text(QStringLiteral("kh_address")))
         << qMakePair(QStringLiteral("title"), tdate22->date().toString(QStringLiteral("yyyy-MM")));
  }
  PreviewGridReport(c ? QStringLiteral("khdzmxb") : QStringLiteral("ghsghlsb"), *gridLs, vars, this);
}

void TAccountForm::btnExportClick() {
  // Exports the grid that is on display in the current tab, so each case has to follow the same
  // radio buttons as the search of that tab.
  if (tabs->currentIndex() == 0) {
    ExportShownGrid(rFyb->isChecked() ? *gridQk : *gridDj);
    return;
  }
  if (tabs->currentIndex() == 2) {
    // Customers get nothing from this branch because their analysis tab has its own export button
    // and handler. The two grids and rLsb3 exist for suppliers only.
    if (!customer()) ExportShownGrid(rLsb3->isChecked() ? *gridGlist7 : *gridGhsXs);
    return;
  }
  if (rChart->isChecked()) return;
  ExportShownGrid(*goodsGrid());
}

TPartnerPanel* TAccountForm::shownPanel() const {
  // Tab 2 returns panel3, which is set only while building the suppliers' sales tab. A caller has
  // to be ready for a window without that panel.
  const int i = tabs->currentIndex();
  return i == 0 ? panel1 : i == 1 ? panel2 : panel3;
}

void TAccountForm::searchShown() {
  // The customers' third tab has no search at this level; its inner pages have their own buttons.
  const int i = tabs->currentIndex();
  if (i == 0) btnSearch1Click();
  else if (i == 1) btnSearch2Click();
  else if (!customer()) btnSearch3Click();
}

void TAccountForm::filterDocs(TDocQuickFilter mode, const QString& key) {
  const TDataGrid* g = gridDj;
  // Filters the loaded rows without a new query. The function is kept by the grid after this call,
  // so it holds copies of mode and key and a pointer to the grid, not references to the
  // parameters.
  gridDj->setFilter([g, mode, key](int row) {
    return PassesDocQuickFilter(mode, key, g->value(row, QStringLiteral("djh")).toString(),
                                g->value(row, QStringLiteral("wfje")).toDouble(), g->value(row, QStringLiteral("yhje")).toDouble());
  });
  // The former current row may have been filtered out, so the first shown row becomes current. The
  // lines are then loaded directly, which covers the case that this row was already the current
  // one.
  if (!gridDj->shownRows().empty()) gridDj->setCurrentRow(gridDj->shownRows().front());
  setDjDetailList();
}

void TAccountForm::btnSearchAdvClick(int tab) {
  // tab is 1 for the goods tab and 2 for the suppliers' sales tab. The fields of the latter exist
  // only in the suppliers' window, so 2 may be passed only there.
  QLineEdit* name = tab == 1 ? tName2 : tName3;
  if (name->text().trimmed().isEmpty()) {
    ShowInfo(customer() ? QStringLiteral("请选择客户！") : QStringLiteral("请选择供货商！"));
    return;
  }
  const TDateEdit* from = tab == 1 ? tdate21 : tdate31;
  const TDateEdit* to = tab == 1 ? tdate22 : tdate32;
  TSessionState& s = Session();
  // The dialog reports OK by setting this field, so an old value must go first; otherwise a cancel
  // would look like a confirmation. After a cancel the previous goods key stays in use.
  s.DialogResult.clear();
  TGoodsQueryDialog dlg(side_, this);
  dlg.setConditions(from->dateText() + QStringLiteral(" 至 ") + to->dateText(), name->text());
  RunModal(&dlg);
  if (s.DialogResult.isEmpty()) return;
  s.DialogResult.clear();
  // The dialog lives on the stack, so its field can still be read after it has closed. An empty
  // input is stored as well and so replaces an earlier key. The key is common to both goods tabs.
  goodsKey = dlg.tkey->text().trimmed();
  tab == 1 ? btnSearch2Click() : btnSearch3Click();
}

// ---------------------------------------------------------------- suppliers' sales tab

void TAccountForm::buildSupplierSales() {
  // Runs in the constructor for suppliers only and creates every widget whose name ends in 3, so
  // methods using them must not be reached by the customers' window.
  const auto [page, v, bar] = addPage(QStringLiteral("供货商商品销售情况"));
  btnSearchAdv3 = MakeButton(QStringLiteral("高级查询"), page);
  btnExport3 = MakeButton(QStringLiteral("导出"), page);
  btnPrin3 = MakeButton(QStringLiteral("打印"), page);
  auto* exit3 = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btnSearchAdv3, btnExport3, btnPrin3, exit3}) bar->addWidget(b);
  rHzb3 = new QRadioButton(QStringLiteral("汇总表"), page);
  rLsb3 = new QRadioButton(QStringLiteral("流水表"), page);
  rHzb3->setChecked(true);
  bar->addWidget(rHzb3);
  bar->addWidget(rLsb3);
  bar->addStretch();
  const TFilterRow row = addFilterRow(v, [this] { btnSearch3Click(); });
  tdate31 = row.from;
  tdate32 = row.to;
  tName3 = row.name;
  // The key field of the common filter row is hidden, since the goods key of this tab is entered
  // in the advanced query.
  row.key->hide();
  row.keyLabel->hide();
  panel3 = row.panel;
  row.layout->addStretch();

  gridGhsXs = new TDataGrid(page);
  AddCountColumn(gridGhsXs, QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
  texts(gridGhsXs, {{"gname", "商品名称"}}, 160);
  texts(gridGhsXs, {{"dwname", "单位"}}, 50);
  qty(gridGhsXs, QStringLiteral("xssl"), QStringLiteral("销售数量"));
  AddMoneyColumn(gridGhsXs, QStringLiteral("je"), QStringLiteral("金额"));
  AddMoneyColumn(gridGhsXs, QStringLiteral("taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridGhsXs, QStringLiteral("xsje"), QStringLiteral("销售总金额"));
  AddMoneyColumn(gridGhsXs, QStringLiteral("xslr"), QStringLiteral("毛利"));
  texts(gridGhsXs, {{"lrl", "毛利率"}}, 60);
  qty(gridGhsXs, QStringLiteral("gkc"), QStringLiteral("库存数量"));
  texts(gridGhsXs, {{"ggname", "产品规格"}, {"gsccs", "生产厂商"}, {"gbz", "备注"}});
  SplitCountFooter(gridGhsXs, QStringLiteral("g_sn"), QStringLiteral("gname"));

  gridGlist7 = new TDataGrid(page);
  AddCountColumn(gridGlist7, QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  texts(gridGlist7, {{"gl_kdrq", "销售日期"}, {"g_sn", "商品编号"}}, 90);
  texts(gridGlist7, {{"g_name", "商品名称"}}, 150);
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  qty(gridGlist7, QStringLiteral("gl_sl"), QStringLiteral("数量"));
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_je"), QStringLiteral("金额"));
  texts(gridGlist7, {{"gl_tax", "税率"}}, 60);
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_taxdj"), QStringLiteral("含税单价"), false);
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_zje"), QStringLiteral("总金额"));
  AddMoneyColumn(gridGlist7, QStringLiteral("gl_lr"), QStringLiteral("毛利"));
  texts(gridGlist7, {{"lrl", "毛利率(%)"}}, 70);
  texts(gridGlist7, {{"dw_name", "单位"}, {"gg_name", "规格型号"}, {"color_name", "颜色"}, {"ck_name", "仓库"},
                     {"gl_checker", "审核人"}, {"gl_chkrq", "审核日期"}, {"u_name", "经办人"}});
  gridGlist7->addColumn(QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 140);
  for (TDataGrid* g : {gridGhsXs, gridGlist7}) {
    g->setFooterVisible(true);
    g->onContextMenu = [this](QMenu& menu, int) {
      menu.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { btnExportClick(); });
    };
  }
  views3 = new QStackedWidget(page);
  // Page 0 is the summary and page 1 the journal; btnSearch3Click selects them by these numbers.
  views3->addWidget(gridGhsXs);
  views3->addWidget(gridGlist7);
  v->addWidget(views3, 1);

  for (QRadioButton* r : {rHzb3, rLsb3}) connect(r, &QRadioButton::clicked, this, [this] { btnSearch3Click(); });
  connect(btnSearchAdv3, &QPushButton::clicked, this, [this] { btnSearchAdvClick(2); });
  connect(btnExport3, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnPrin3, &QPushButton::clicked, this, [this] { btnPrin3Click(); });
  connect(exit3, &QPushButton::clicked, this, [this] { close(); });
}

void TAccountForm::enterSupplierSales() {
  // Each entry starts from the default supplier without a goods key.
  goodsKey.clear();
  // Clearing the key above also affects the goods tab, because both share it: a key set there is
  // gone after a visit here. Unlike on that tab, the default supplier replaces a name chosen
  // earlier.
  tName3->setText(DefaultSupplierName());
  pickedSn() = DefaultSupplierSn();
  rHzb3->setChecked(true);
  btnSearch3Click();
}

void TAccountForm::btnSearch3Click() {
  panel3->hide();
  // The view is switched before the name is checked, so the radio button and the page agree even
  // when the search is refused.
  views3->setCurrentIndex(rLsb3->isChecked() ? 1 : 0);
  if (tName3->text().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("请选择供货商！"));
    return;
  }
  // Built by hand and not with filterOf: the supplier is passed as a name next to the filter, and
  // the filter's partner fields are left at their defaults.
  TAccountFilter f;
  f.from = tdate31->date();
  f.to = tdate32->date();
  f.key = goodsKey;
  TQuery q;
  if (rLsb3->isChecked()) {
    OpenSupplierGoodsSalesJournal(q, f, tName3->text());
    ShowQueryInGrid(gridGlist7, q);
  } else {
    OpenSupplierGoodsSales(q, f, tName3->text());
    ShowQueryInGrid(gridGhsXs, q);
  }
}

void TAccountForm::btnPrin3Click() {
  if (!btnPrin3->isEnabled()) return;
  // Grid, title and template must follow the same choice, since each template expects the fields
  // of its own list.
  const bool journal = rLsb3->isChecked();
  const TDataGrid& grid = journal ? *gridGlist7 : *gridGhsXs;
  const QString title = tName3->text().trimmed() + (journal ? QStringLiteral("商品销售流水表") : QStringLiteral("商品销售情况"));
  PreviewGridReport(journal ? QStringLiteral("ghsxslsb") : QStringLiteral("ghsxshzb"), grid,
                    {{QStringLiteral("title"), title},
                     {QStringLiteral("date1"), tdate31->dateText()},
                     {QStringLiteral("date2"), tdate32->dateText()}},
                    this);
}

// ---------------------------------------------------------------- advanced query dialog

TGoodsQueryDialog::TGoodsQueryDialog(const QString& side, QWidget* parent) : QDialog(parent) {
  // Any side other than kh is treated as suppliers. The object names set below are the ones under
  // which RegisterAccountForms registers the dialog.
  const bool c = side == QLatin1String("kh");
  setObjectName(c ? QStringLiteral("TF_WlzwKh_Cx") : QStringLiteral("TF_WlzwGhs_GhsGh"));
  setWindowTitle(c ? QStringLiteral("客户消费情况高级查询") : QStringLiteral("供货商供货情况高级查询"));
  auto* v = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("以下是您所选择的查询条件："), this), 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("查询时间："), this), 1, 0);
  lPeriod = new QLabel(this);
  grid->addWidget(lPeriod, 1, 1);
  grid->addWidget(new QLabel(c ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), this), 2, 0);
  lPartner = new QLabel(this);
  grid->addWidget(lPartner, 2, 1);
  for (QLabel* l : {lPeriod, lPartner}) l->setStyleSheet(QStringLiteral("color: #d00000;"));
  grid->addWidget(new QLabel(QStringLiteral("请在下面输入您要查询的商品信息："), this), 3, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("商品信息："), this), 4, 0);
  tkey = new QLineEdit(this);
  tkey->setMinimumWidth(240);
  DropOddCharacters(tkey);
  grid->addWidget(tkey, 4, 1);
  v->addLayout(grid);
  const TDialogButtons b =
      AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"), [this] { btnOKClick(); });
  btnOK = b.ok;
  btnCancel = b.exit;
}

// Only displays the conditions; the dialog neither checks nor changes them. The caller keeps using
// its own date and name fields for the search.
void TGoodsQueryDialog::setConditions(const QString& period, const QString& partner) {
  lPeriod->setText(period);
  lPartner->setText(partner);
}

void TGoodsQueryDialog::btnOKClick() {
  // The mark btnSearchAdvClick looks for. It is set before accept, so it is there when the modal
  // call returns; a cancel leaves the field empty.
  Session().DialogResult = QStringLiteral("1");
  accept();
}

void TGoodsQueryDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Without this test such an event would erase what the operator has typed.
  if (e->spontaneous()) return;
  ApplyFormFont(this);
  tkey->clear();
  tkey->setFocus();
}

void TGoodsQueryDialog::keyPressEvent(QKeyEvent* e) {
  // F5 confirms as the button's caption says. Other keys go to QDialog, which closes the dialog on
  // Escape without setting the result.
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- customer analysis

namespace {

// Gives the group grids and the customer grids of both statistics pages the same figures, so their
// queries have to return the same field names after the first column.
void statColumns(TDataGrid* g, const QString& firstField, const QString& firstCaption) {
  AddCountColumn(g, firstField, firstCaption, 160);
  qty(g, QStringLiteral("xssl"), QStringLiteral("消费数量"));
  AddMoneyColumn(g, QStringLiteral("je"), QStringLiteral("金额"));
  AddMoneyColumn(g, QStringLiteral("taxje"), QStringLiteral("税额"));
  AddMoneyColumn(g, QStringLiteral("xsje"), QStringLiteral("消费总金额"));
  AddMoneyColumn(g, QStringLiteral("xslr"), QStringLiteral("毛利"));
  g->setFooterVisible(true);
}

// Puts the label above the grid. Adding both to the layout makes the new widget their parent, so
// they are deleted together with it.
QWidget* withLabel(QLabel* label, TDataGrid* grid, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  label->setStyleSheet(QStringLiteral("color: #0000b0;"));
  v->addWidget(label);
  v->addWidget(grid);
  return w;
}

}  // namespace

// Builds one page for customer types or zones into p, a member of the form. The handlers capture
// zone and not p; btnSearchStats and setStatsDetail use it to find the page again, so zone must
// match the member passed here.
QWidget* TAccountForm::buildStatsPage(TStatsPage& p, bool zone) {
  auto* page = new QWidget(analysis);
  auto* v = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("统计日期："), page));
  p.from = new TDateEdit(page);
  p.to = new TDateEdit(page);
  row->addWidget(p.from);
  row->addWidget(new QLabel(QStringLiteral("至"), page));
  row->addWidget(p.to);
  row->addWidget(new QLabel(zone ? QStringLiteral("所属地区：") : QStringLiteral("客户类型："), page));
  p.filter = new QComboBox(page);
  p.filter->setMinimumWidth(140);
  row->addWidget(p.filter);
  p.search = MakeButton(QStringLiteral("统计"), page);
  row->addWidget(p.search);
  p.table = new QRadioButton(QStringLiteral("表格显示"), page);
  p.graph = new QRadioButton(QStringLiteral("图形显示"), page);
  p.table->setChecked(true);
  row->addWidget(p.table);
  row->addWidget(p.graph);
  row->addWidget(new QLabel(QStringLiteral("显示内容："), page));
  p.nr = new QComboBox(page);
  p.nr->addItems({QStringLiteral("按销售金额显示"), QStringLiteral("按销售数量显示"), QStringLiteral("按销售毛利显示")});
  row->addWidget(p.nr);
  row->addStretch();
  v->addLayout(row);
  p.grid = new TDataGrid(page);
  // khtype is the group field on both pages: on the zone page it holds the zone's name. The zone
  // query therefore has to return its groups under this field too.
  statColumns(p.grid, QStringLiteral("khtype"), zone ? QStringLiteral("客户所属地区") : QStringLiteral("客户类型"));
  p.detail = new TDataGrid(page);
  statColumns(p.detail, QStringLiteral("kh_name"), QStringLiteral("客户名称"));
  p.label = new QLabel(page);
  auto* split = new QSplitter(Qt::Vertical, page);
  split->addWidget(p.grid);
  split->addWidget(withLabel(p.label, p.detail, split));
  p.chart = new TChartView(page);
  p.views = new QStackedWidget(page);
  p.views->addWidget(split);
  p.views->addWidget(p.chart);
  v->addWidget(p.views, 1);
  connect(p.search, &QPushButton::clicked, this, [this, zone] { btnSearchStats(zone); });
  for (QRadioButton* r : {p.table, p.graph})
    connect(r, &QRadioButton::clicked, this, [this, zone] { btnSearchStats(zone); });
  connect(p.nr, &QComboBox::activated, this, [this, zone] { btnSearchStats(zone); });
  // Selecting a group lists its customers below for the same period.
  p.grid->onCurrentRowChanged = [this, zone](int) { setStatsDetail(zone); };
  return page;
}

void TAccountForm::buildAnalysis() {
  const auto [page, v, bar] = addPage(QStringLiteral("客户消费分析"));
  btnPrin6 = MakeButton(QStringLiteral("打印"), page);
  btnExport6 = MakeButton(QStringLiteral("导出"), page);
  auto* exit6 = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btnPrin6, btnExport6, exit6}) bar->addWidget(b);
  bar->addStretch();
  analysis = new QTabWidget(page);
  analysis->addTab(buildStatsPage(byType, false), QStringLiteral("按客户类型统计"));
  analysis->addTab(buildStatsPage(byZone, true), QStringLiteral("按所属地区统计"));

  auto* lapsed = new QWidget(analysis);
  auto* lv = new QVBoxLayout(lapsed);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("查询最近："), lapsed));
  tlsts = new QLineEdit(lapsed);
  tlsts->setMaxLength(4);
  // Together with the length limit this admits 0 to 9999 days, so the later conversion to int
  // cannot overflow. The line edit is the validator's parent and deletes it.
  tlsts->setValidator(new QIntValidator(0, 9999, tlsts));
  tlsts->setMaximumWidth(60);
  row->addWidget(tlsts);
  row->addWidget(new QLabel(QStringLiteral("天 没有业务往来的客户"), lapsed));
  btnSearch63 = MakeButton(QStringLiteral("统计"), lapsed);
  row->addWidget(btnSearch63);
  row->addStretch();
  lv->addLayout(row);
  gridLapsed = new TDataGrid(lapsed);
  AddCountColumn(gridLapsed, QStringLiteral("kh_name"), QStringLiteral("客户名称"), 150);
  texts(gridLapsed, {{"kh_lxr", "联系人"}, {"kh_tele", "联系电话"}}, 90);
  texts(gridLapsed, {{"kh_address", "客户地址"}}, 160);
  texts(gridLapsed, {{"kt_name", "客户类型"}, {"z_name", "所属地区"}}, 80);
  qty(gridLapsed, QStringLiteral("xssl"), QStringLiteral("历史消费总数量"), true, 110);
  AddMoneyColumn(gridLapsed, QStringLiteral("xsje"), QStringLiteral("历史消费总金额"), true, 110);
  AddMoneyColumn(gridLapsed, QStringLiteral("xslr"), QStringLiteral("历史销售毛利总金额"), true, 130);
  gridLapsed->setFooterVisible(true);
  gridHistory = new TDataGrid(lapsed);
  AddCountColumn(gridHistory, QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  texts(gridHistory, {{"gl_kdrq", "开单日期"}, {"g_sn", "商品编号"}}, 90);
  texts(gridHistory, {{"g_name", "商品名称"}}, 150);
  texts(gridHistory, {{"dw_name", "单位"}, {"gg_name", "规格型号"}, {"color_name", "颜色"}}, 60);
  AddMoneyColumn(gridHistory, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  qty(gridHistory, QStringLiteral("gl_sl"), QStringLiteral("数量"));
  AddMoneyColumn(gridHistory, QStringLiteral("gl_je"), QStringLiteral("金额"));
  texts(gridHistory, {{"gl_tax", "税金"}}, 60);
  AddMoneyColumn(gridHistory, QStringLiteral("gl_taxdj"), QStringLiteral("含税单价"), false);
  AddMoneyColumn(gridHistory, QStringLiteral("gl_taxje"), QStringLiteral("税额"));
  AddMoneyColumn(gridHistory, QStringLiteral("gl_zje"), QStringLiteral("总金额"));
  gridHistory->setFooterVisible(true);
  lMsg = new QLabel(QStringLiteral("客户：历史消费清单"), lapsed);
  auto* split = new QSplitter(Qt::Vertical, lapsed);
  split->addWidget(gridLapsed);
  split->addWidget(withLabel(lMsg, gridHistory, split));
  lv->addWidget(split, 1);
  analysis->addTab(lapsed, QStringLiteral("客户流失分析"));
  v->addWidget(analysis, 1);

  connect(btnSearch63, &QPushButton::clicked, this, [this] { btnSearch63Click(); });
  gridLapsed->onCurrentRowChanged = [this](int) { setKhList8(); };
  connect(btnPrin6, &QPushButton::clicked, this, [this] { btnPrin6Click(); });
  connect(btnExport6, &QPushButton::clicked, this, [this] {
    // The index follows the order in which the inner tabs were added: types, zones, lapsed
    // customers. On the statistics pages the group grid is exported, not the customers below it.
    const int i = analysis->currentIndex();
    ExportShownGrid(i == 0 ? *byType.grid : i == 1 ? *byZone.grid : *gridLapsed);
  });
  connect(exit6, &QPushButton::clicked, this, [this] { close(); });
  // Connected after the inner tabs exist, so adding them starts no query. The first page is
  // missing here because enterAnalysis prepares it; the zone page starts again from this month and
  // all zones at each visit, the lapsed page from 60 days.
  connect(analysis, &QTabWidget::currentChanged, this, [this](int i) {
    const QDate today = QDate::currentDate();
    if (i == 1) {
      byZone.from->setDate(QDate(today.year(), today.month(), 1));
      byZone.to->setDate(today);
      FillLookupCombo(byZone.filter, QStringLiteral("tzb_zone"), QStringLiteral("z_name"), QStringLiteral("所有地区"),
                      QStringLiteral("id"), QStringLiteral("z_sn"));
      byZone.filter->setCurrentIndex(0);
      byZone.table->setChecked(true);
      btnSearchStats(true);
    } else if (i == 2) {
      tlsts->setText(QStringLiteral("60"));
      btnSearch63Click();
    }
  });
}

void TAccountForm::enterAnalysis() {
  const QDate today = QDate::currentDate();
  byType.from->setDate(QDate(today.year(), today.month(), 1));
  byType.to->setDate(today);
  FillLookupCombo(byType.filter, QStringLiteral("tzb_khtype"), QStringLiteral("kt_name"), QStringLiteral("所有类型"),
                  QStringLiteral("id"), QStringLiteral("kt_sn"));
  byType.filter->setCurrentIndex(0);
  byType.table->setChecked(true);
  // Blocks the inner tab widget so that going back to the first page does not run its change
  // handler. The type statistics are then started directly, once.
  QSignalBlocker block(analysis);
  analysis->setCurrentIndex(0);
  btnSearchStats(false);
}

void TAccountForm::btnSearchStats(bool zone) {
  TStatsPage& p = zone ? byZone : byType;
  // Entry 0 stands for all types or all zones and becomes an empty text. Passing its caption would
  // search for a group of that name.
  QString text = p.filter->currentIndex() > 0 ? p.filter->currentText() : QString();
  TQuery q;
  if (zone) OpenSalesByZone(q, p.from->date(), p.to->date(), text);
  else OpenSalesByType(q, p.from->date(), p.to->date(), text);
  p.nr->setVisible(p.graph->isChecked());
  if (p.graph->isChecked()) {
    p.views->setCurrentWidget(p.chart);
    // Same order as the entries of p.nr: amount, quantity, profit; index 2 draws xslr. An index of
    // -1 is raised to 0.
    static const char* fields[] = {"xsje", "xssl", "xslr"};
    drawQuery(p.chart, QString(), q, QStringLiteral("khtype"),
              QString::fromLatin1(fields[qBound(0, p.nr->currentIndex(), 2)]), p.nr->currentText(), true);
    // The grids are not refilled in chart mode. Choosing the table again runs this method once
    // more, which fills them with the current conditions.
    return;
  }
  p.views->setCurrentIndex(0);
  ShowQueryInGrid(p.grid, q);
  setStatsDetail(zone);
}

void TAccountForm::setStatsDetail(bool zone) {
  TStatsPage& p = zone ? byZone : byType;
  const int row = p.grid->currentRow();
  TQuery q;
  if (row >= 0) {
    // The group's name, not a code, selects its customers, so it has to be passed on exactly as
    // the group query returned it.
    const QString name = p.grid->value(row, QStringLiteral("khtype")).toString();
    p.label->setText(QStringLiteral("[") + name + (zone ? QStringLiteral("]地区客户的详细消费") : QStringLiteral("]类型客户的详细消费")));
    if (zone) OpenZoneCustomers(q, p.from->date(), p.to->date(), name);
    else OpenTypeCustomers(q, p.from->date(), p.to->date(), name);
  }
  ShowQueryInGrid(p.detail, q);
}

void TAccountForm::btnSearch63Click() {
  TQuery q;
  // An empty field converts to 0 days. The period is counted back from today, so the same number
  // gives a different list tomorrow.
  OpenLapsedCustomers(q, tlsts->text().trimmed().toInt(), QDate::currentDate());
  ShowQueryInGrid(gridLapsed, q);
  setKhList8();
}

void TAccountForm::setKhList8() {
  const int row = gridLapsed->currentRow();
  TQuery q;
  if (row >= 0) {
    lMsg->setText(QStringLiteral("客户：") + gridLapsed->value(row, QStringLiteral("kh_name")).toString() +
                  QStringLiteral(" 历史消费清单"));
    // kh_sn has no column in this grid, so the query for lapsed customers must return it. The
    // history is read by this code and takes no period.
    OpenCustomerHistory(q, gridLapsed->value(row, QStringLiteral("kh_sn")).toString());
  }
  ShowQueryInGrid(gridHistory, q);
}

void TAccountForm::btnPrin6Click() {
  if (!btnPrin6->isEnabled()) return;
  const int i = analysis->currentIndex();
  // The lapsed list prints with a note that names the number of days instead of two dates. The
  // note is read from the field at print time, so it shows an input that was typed after the last
  // search.
  if (i == 2) {
    PreviewGridReport(QStringLiteral("wlzwkhls"), *gridLapsed,
                      {{QStringLiteral("note"), QStringLiteral("最近") + tlsts->text().trimmed() +
                                                    QStringLiteral("天没有发生业务往来的客户信息清单")}},
                      this);
    return;
  }
  // Both statistics pages share one template, which works because their group grids have the same
  // fields. The period is taken from the page that is printed.
  const TStatsPage& p = i == 1 ? byZone : byType;
  PreviewGridReport(QStringLiteral("wlzwkhtype"), *p.grid,
                    {{QStringLiteral("date1"), p.from->dateText()}, {QStringLiteral("date2"), p.to->dateText()}}, this);
}

// Must run before a form is opened by one of these names. The side code given to each factory
// decides between customers and suppliers, and each call creates a new window with the given owner
// as parent.
void RegisterAccountForms() {
  RegisterForm(QStringLiteral("TF_WlzwKh"), [](QWidget* o) -> QDialog* { return new TAccountForm(QStringLiteral("kh"), o); });
  RegisterForm(QStringLiteral("TF_WlzwGhs"), [](QWidget* o) -> QDialog* { return new TAccountForm(QStringLiteral("ghs"), o); });
  RegisterForm(QStringLiteral("TF_WlzwKh_Cx"),
               [](QWidget* o) -> QDialog* { return new TGoodsQueryDialog(QStringLiteral("kh"), o); });
  RegisterForm(QStringLiteral("TF_WlzwGhs_GhsGh"),
               [](QWidget* o) -> QDialog* { return new TGoodsQueryDialog(QStringLiteral("ghs"), o); });
}
