#include "receivables/accountform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/accountlogic.h"
#include "receivables/regsform.h"
#include "shell/shellprint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {

void sumColumn(TGridColumn& c, bool qty) {
  c.summary().setKind(SummaryKind::Sum);
  if (qty) FormatQtySummary(c.summary());
  else FormatMoneySummary(c.summary());
}

void qty(TDataGrid* g, const QString& field, const QString& caption, bool sum = true, int width = 70) {
  TGridColumn& c = g->addColumn(field, caption, width);
  FormatQtyColumn(c);
  if (sum) sumColumn(c, true);
}

void texts(TDataGrid* g, const QList<QPair<const char*, const char*>>& cols, int width = 80) {
  for (const auto& [f, c] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(c), width);
}

bool nonZero(const QVariant& v) {
  const double d = v.toDouble();
  return d > 0.000000001 || d < -0.000000001;
}

TAccountFilter filterOf(const TDateEdit* from, const TDateEdit* to, const QLineEdit* name, const QString& sn) {
  TAccountFilter f;
  f.from = from->date();
  f.to = to->date();
  f.partnerFiltered = NamesOnePartner(name->text());
  f.partnerSn = sn;
  return f;
}

}  // namespace

TAccountForm::TAccountForm(const QString& side, QWidget* parent) : QDialog(parent), side_(side) {
  const bool c = customer();
  const QString partnerWord = c ? QStringLiteral("客户") : QStringLiteral("供货商");
  setObjectName(c ? QStringLiteral("TF_WlzwKh") : QStringLiteral("TF_WlzwGhs"));
  setWindowTitle(c ? QStringLiteral("往来账务(客户)") : QStringLiteral("往来账务(供货商)"));
  auto* top = new QVBoxLayout(this);
  tabs = new QTabWidget(this);
  top->addWidget(tabs);

  // ------------------------------------------------------------------ documents
  auto* page1 = new QWidget(tabs);
  auto* v1 = new QVBoxLayout(page1);
  auto* bar1 = new QHBoxLayout;
  btnChaKan = MakeButton(QStringLiteral("查看单据"), page1);
  btnFukuan = MakeButton(c ? QStringLiteral("销售收款") : QStringLiteral("采购付款"), page1);
  btnExport = MakeButton(QStringLiteral("导出"), page1);
  btnPrin = MakeButton(c ? QStringLiteral("打印对账单") : QStringLiteral("打印对账单"), page1);
  btnExit = MakeButton(QStringLiteral("退出"), page1);
  for (QPushButton* b : {btnChaKan, btnFukuan, btnExport, btnPrin, btnExit}) bar1->addWidget(b);
  rDjb = new QRadioButton(QStringLiteral("单据表"), page1);
  rFyb = new QRadioButton(QStringLiteral("费用汇总表"), page1);
  bar1->addWidget(rDjb);
  bar1->addWidget(rFyb);
  bar1->addWidget(new QLabel(QStringLiteral("日期排列："), page1));
  comSort = new QComboBox(page1);
  comSort->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
  bar1->addWidget(comSort);
  bar1->addStretch();
  v1->addLayout(bar1);
  const TFilterRow row1 = MakeFilterRow(this, v1, side, partnerWord, [this](const QString& sn) {
    pickedSn() = sn;
    btnSearch1Click();
  }, [this] { btnSearch1Click(); });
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
  AddMoneyColumn(gridDj, QStringLiteral("yfje"), due);
  AddMoneyColumn(gridDj, QStringLiteral("sfje"), paid);
  AddMoneyColumn(gridDj, QStringLiteral("wfje"), QStringLiteral("欠款金额"));
  AddMoneyColumn(gridDj, QStringLiteral("hkje"), settled);
  AddMoneyColumn(gridDj, QStringLiteral("yhje"), QStringLiteral("优惠金额"));
  AddMoneyColumn(gridDj, QStringLiteral("yf"), QStringLiteral("运费"));
  AddMoneyColumn(gridDj, QStringLiteral("bzf"), QStringLiteral("包装费"));
  texts(gridDj, {{"yffs", "付费方式"}});
  if (c) texts(gridDj, {{"ckrq", "交货日期"}});
  texts(gridDj, {{"checker", "审核人"}, {"chkrq", "审核日期"}, {"u_name", "经办人"}, {"a_name", "操作员"}});
  gridDj->addColumn(QStringLiteral("dnote"), QStringLiteral("备注"), 200);
  gridDj->cellTextColor = [](int, const QString& field, const QVariant& value) {
    if (!nonZero(value)) return QColor();
    if (field == QLatin1String("hkje")) return QColor(Qt::blue);
    if (field == QLatin1String("wfje")) return QColor(Qt::red);
    return QColor();
  };
  gridDj->onCurrentRowChanged = [this](int) { setDjDetailList(); };
  gridDj->onDoubleClick = [this](int) { btnChaKanClick(); };

  gridDjList = new TDataGrid(page1);
  AddCountColumn(gridDjList, QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
  texts(gridDjList, {{"g_name", "商品名称"}}, 150);
  texts(gridDjList, {{"dw_name", "单位"}}, 50);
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
  views1 = new QStackedWidget(page1);
  views1->addWidget(docsPanel);
  views1->addWidget(gridQk);
  v1->addWidget(views1, 1);
  tabs->addTab(page1, c ? QStringLiteral("客户所有单据") : QStringLiteral("供货商所有单据"));

  // ------------------------------------------------------------------ goods
  auto* page2 = new QWidget(tabs);
  auto* v2 = new QVBoxLayout(page2);
  auto* bar2 = new QHBoxLayout;
  btnExport1 = MakeButton(QStringLiteral("导出"), page2);
  btnPrin1 = MakeButton(QStringLiteral("打印"), page2);
  btnExit1 = MakeButton(QStringLiteral("退出"), page2);
  for (QPushButton* b : {btnExport1, btnPrin1, btnExit1}) bar2->addWidget(b);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), page2);
  rLsb = new QRadioButton(QStringLiteral("流水表"), page2);
  rChart = new QRadioButton(QStringLiteral("月消费统计图"), page2);
  for (QRadioButton* r : {rHzb, rLsb, rChart}) bar2->addWidget(r);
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
  v2->addLayout(bar2);
  const TFilterRow row2 = MakeFilterRow(this, v2, side, partnerWord, [this](const QString& sn) {
    pickedSn() = sn;
    btnSearch2Click();
  }, [this] { btnSearch2Click(); });
  tdate21 = row2.from;
  tdate22 = row2.to;
  tName2 = row2.name;
  tKey2 = row2.key;
  tKey2->setPlaceholderText(QStringLiteral("商品编号/名称/拼音码"));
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
  texts(gridHz, {{"gg_name", "商品规格"}, {"color_name", "颜色"}, {"g_sccs", "生产厂商"}, {"g_bz", "备注"}});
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
  texts(gridLs, {{"gl_kdrq", c ? "销售日期" : "开单日期"}, {"g_sn", "商品编号"}}, 90);
  texts(gridLs, {{"g_name", "商品名称"}}, 150);
  if (c) AddMoneyColumn(gridLs, QStringLiteral("gl_cbj"), QStringLiteral("成本价"), false);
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
  gridGList->setVisible(c);
  gname->setVisible(c);

  chart = new QChartView(page2);
  chart->setRenderHint(QPainter::Antialiasing);
  views2 = new QStackedWidget(page2);
  views2->addWidget(hzPanel);
  views2->addWidget(gridLs);
  views2->addWidget(chart);
  v2->addWidget(views2, 1);
  tabs->addTab(page2, c ? QStringLiteral("客户消费情况表") : QStringLiteral("供货商供货情况"));

  for (TDataGrid* g : {gridDj, gridDjList, gridQk, gridHz, gridGList, gridLs}) g->setFooterVisible(true);
  if (c) buildAnalysis();

  connect(btnChaKan, &QPushButton::clicked, this, [this] { btnChaKanClick(); });
  connect(btnFukuan, &QPushButton::clicked, this, [this] { btnFukuanClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnExport1, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnPrin1, &QPushButton::clicked, this, [this] { btnPrin1Click(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnExit1, &QPushButton::clicked, this, [this] { close(); });
  for (QRadioButton* r : {rDjb, rFyb}) connect(r, &QRadioButton::clicked, this, [this] { btnSearch1Click(); });
  for (QRadioButton* r : {rHzb, rLsb, rChart}) connect(r, &QRadioButton::clicked, this, [this] { btnSearch2Click(); });
  connect(comSort, &QComboBox::activated, this, [this] { btnSearch1Click(); });
  connect(comSort2, &QComboBox::activated, this, [this] { btnSearch2Click(); });
  for (QComboBox* b : {comChartKind, comNr}) connect(b, &QComboBox::activated, this, [this] { btnSearch2Click(); });
  connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 2) return enterAnalysis();
    if (index != 1) return;
    // The goods tab starts from this month and the default partner each time it is entered.
    const QDate today = QDate::currentDate();
    tdate21->setDate(QDate(today.year(), today.month(), 1));
    tdate22->setDate(today);
    if (customer()) {
      tName2->setText(DefaultCustomerName());
      pickedSn() = DefaultCustomerSn();
    } else if (tName2->text().trimmed().isEmpty()) {
      tName2->setText(DefaultSupplierName());
      pickedSn() = DefaultSupplierSn();
    }
    rHzb->setChecked(true);
    btnSearch2Click();
  });
  resize(1280, 700);
  FitWindowToScreen(this);
}

bool TAccountForm::customer() const { return side_ == QLatin1String("kh"); }

QString& TAccountForm::pickedSn() const {
  TSessionState& s = Session();
  return customer() ? s.PickedCustomerSn : s.PickSupplierSn;
}

void TAccountForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TAccountForm::FormActivate() {
  ApplyFormFont(this);
  TSessionState& s = Session();
  QSignalBlocker block(tabs);
  rDjb->setChecked(true);
  tKey1->clear();
  tKey2->clear();
  const QDate today = QDate::currentDate();
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  tabs->setCurrentIndex(0);
  if (!s.DialogArgument.isEmpty()) tName1->setText(s.DialogArgument);
  panel1->reload();
  panel2->reload();
  panel1->hide();
  panel2->hide();
  const bool collect = IsTrueText(customer() ? s.DocCollectionEnabled : s.DocPaymentEnabled);
  btnFukuan->setVisible(collect);
  gridDj->columnByField(QStringLiteral("hkje"))->setVisible(collect);
  // Amounts and prints need the price rights of the side.
  const bool prices = customer() ? (s.CanSeeCostPrice && s.CanSeeSalePrice) : s.CanSeeCostPrice;
  btnPrin1->setEnabled(prices);
  if (btnPrin6) btnPrin6->setEnabled(prices);
  if (customer()) btnPrin->setEnabled(prices);
  for (const char* f : {"yfje", "sfje", "wfje", "hkje", "yhje"})
    if (!prices) gridDj->columnByField(QString::fromLatin1(f))->setVisible(false);
  btnSearch1Click();
  s.DialogArgument.clear();
}

void TAccountForm::btnSearch1Click() {
  panel1->hide();
  TAccountFilter f = filterOf(tdate11, tdate12, tName1, pickedSn());
  f.key = tKey1->text();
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
  setDjDetailList();
  if (tabs->currentIndex() == 0) gridDj->setFocus();
}

void TAccountForm::setDjDetailList() {
  const int row = gridDj->currentRow();
  TQuery q;
  if (row >= 0) {
    const QString no = gridDj->value(row, QStringLiteral("djh")).toString();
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

TDataGrid* TAccountForm::goodsGrid() const { return rLsb->isChecked() ? gridLs : gridHz; }

void TAccountForm::btnSearch2Click() {
  panel2->hide();
  TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
  f.key = tKey2->text();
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
    setGoodsList();
  }
}

void TAccountForm::setGoodsList() {
  if (!customer()) return;
  const int row = gridHz->currentRow();
  TQuery q;
  if (row >= 0) {
    gname->setText(gridHz->value(row, QStringLiteral("g_name")).toString());
    TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
    f.key = tKey2->text();
    OpenGoodsSales(q, gridHz->value(row, QStringLiteral("g_sn")).toString(), f, tName2->text());
  }
  ShowQueryInGrid(gridGList, q);
}

namespace {

// Replaces the chart of the view with one series over the labels: bars with their values and
// a colour each, or a line.
void drawSeries(QChartView* view, const QString& title, const QStringList& labels, const QList<double>& values,
                const QString& axisTitle, bool bars) {
  auto* ch = new QChart;
  if (!title.isEmpty()) ch->setTitle(title);
  ch->legend()->hide();
  auto* xAxis = new QBarCategoryAxis;
  xAxis->append(labels.isEmpty() ? QStringList{QString()} : labels);
  auto* yAxis = new QValueAxis;
  yAxis->setTitleText(axisTitle);
  double top = 0, bottom = 0;
  for (double d : values) {
    top = qMax(top, d);
    bottom = qMin(bottom, d);
  }
  yAxis->setRange(bottom * 1.1, top > 0 ? top * 1.1 : 1);
  ch->addAxis(xAxis, Qt::AlignBottom);
  ch->addAxis(yAxis, Qt::AlignLeft);
  if (bars) {
    auto* series = new QBarSeries;
    // One bar set per label gives each bar its own colour; each set is 0 outside its label.
    for (int i = 0; i < values.size(); ++i) {
      auto* set = new QBarSet(labels[i]);
      for (int j = 0; j < values.size(); ++j) *set << (i == j ? values[i] : 0);
      series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setBarWidth(values.size() > 1 ? 0.8 * values.size() : 0.5);
    ch->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  } else {
    auto* line = new QLineSeries;
    for (int i = 0; i < values.size(); ++i) line->append(i, values[i]);
    line->setPointsVisible(true);
    line->setPointLabelsVisible(true);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    ch->addSeries(line);
    line->attachAxis(xAxis);
    line->attachAxis(yAxis);
  }
  QChart* old = view->chart();
  view->setChart(ch);
  delete old;
}

void drawQuery(QChartView* view, const QString& title, TQuery& q, const QString& labelField, const QString& valueField,
               const QString& axisTitle, bool bars) {
  QStringList labels;
  QList<double> values;
  for (q.first(); !q.eof(); q.next()) {
    labels << q.text(labelField);
    values << q.num(valueField);
  }
  drawSeries(view, title, labels, values, axisTitle, bars);
}

}  // namespace

void TAccountForm::drawChart() {
  TAccountFilter f = filterOf(tdate21, tdate22, tName2, pickedSn());
  TQuery q;
  OpenMonthlySales(q, f, tName2->text());
  static const char* fields[] = {"xsje", "xssl", "xslr"};
  drawQuery(chart, QStringLiteral("月销费统计图"), q, QStringLiteral("kdrq"),
            QString::fromLatin1(fields[qBound(0, comNr->currentIndex(), 2)]), comNr->currentText(),
            comChartKind->currentIndex() == 0);
}

void TAccountForm::btnChaKanClick() {
  if (!rDjb->isChecked() || gridDj->currentRow() < 0) return;
  const QString no = gridDj->currentValue(QStringLiteral("djh")).toString();
  PreviewPartnerDocument(side_, no, this);
}

void TAccountForm::btnFukuanClick() {
  if (btnFukuan->isHidden()) return;
  if (rFyb->isChecked()) {
    ShowInfo(customer() ? QStringLiteral("收款只能在单据表进行！") : QStringLiteral("付款只能在单据表进行！"));
    return;
  }
  if (gridDj->currentRow() < 0) return;
  TSessionState& s = Session();
  s.PickedGoodsSn = gridDj->currentValue(QStringLiteral("djh")).toString();
  s.AuxDialogMode.clear();
  RunRegisteredForm(customer() ? QStringLiteral("TF_Yskgl_Sk") : QStringLiteral("TF_Yfkgl_Fk"), this);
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
  if (!NamesOnePartner(who)) {
    who = QStringLiteral("所有");
    sn.clear();
  }
  const double balance = StatementBalance(side_, sn, tdate12->date());
  TReportVars vars = period;
  vars << qMakePair(QStringLiteral("bTitle"), who + (c ? QStringLiteral("客户对账单") : QStringLiteral("供货商对账单")))
       << qMakePair(QStringLiteral("sLjjeAll"), QString::number(balance, 'f', 2));
  PreviewGridReport(c ? QStringLiteral("khdzd") : QStringLiteral("ghsdzd"), *gridDj, vars, this);
}

void TAccountForm::btnPrin1Click() {
  if (!btnPrin1->isEnabled() || rChart->isChecked()) return;
  const bool c = customer();
  const TReportVars period{{QStringLiteral("date1"), tdate21->dateText()}, {QStringLiteral("date2"), tdate22->dateText()}};
  if (rHzb->isChecked()) {
    PreviewGridReport(c ? QStringLiteral("wlzwkhxfhzb") : QStringLiteral("ghsghhzb"), *gridHz, period, this);
    return;
  }
  TReportVars vars = period;
  if (c) {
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
  if (tabs->currentIndex() == 0) {
    ExportShownGrid(rFyb->isChecked() ? *gridQk : *gridDj);
    return;
  }
  if (rChart->isChecked()) return;
  ExportShownGrid(*goodsGrid());
}

void TAccountForm::keyPressEvent(QKeyEvent* e) {
  TPartnerPanel* panel = tabs->currentIndex() == 0 ? panel1 : panel2;
  if (panel->isVisible()) {
    if (e->key() == Qt::Key_Escape) return panel->hide();
    if (e->key() == Qt::Key_F5) return panel->pick();
    return;
  }
  if (e->key() == Qt::Key_F2 && tabs->currentIndex() < 2)
    return tabs->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- customer analysis

namespace {

void statColumns(TDataGrid* g, const QString& firstField, const QString& firstCaption) {
  AddCountColumn(g, firstField, firstCaption, 160);
  qty(g, QStringLiteral("xssl"), QStringLiteral("消费数量"));
  AddMoneyColumn(g, QStringLiteral("je"), QStringLiteral("金额"));
  AddMoneyColumn(g, QStringLiteral("taxje"), QStringLiteral("税额"));
  AddMoneyColumn(g, QStringLiteral("xsje"), QStringLiteral("消费总金额"));
  AddMoneyColumn(g, QStringLiteral("xslr"), QStringLiteral("毛利"));
  g->setFooterVisible(true);
}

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
  statColumns(p.grid, QStringLiteral("khtype"), zone ? QStringLiteral("客户所属地区") : QStringLiteral("客户类型"));
  p.detail = new TDataGrid(page);
  statColumns(p.detail, QStringLiteral("kh_name"), QStringLiteral("客户名称"));
  p.label = new QLabel(page);
  auto* split = new QSplitter(Qt::Vertical, page);
  split->addWidget(p.grid);
  split->addWidget(withLabel(p.label, p.detail, split));
  p.chart = new QChartView(page);
  p.chart->setRenderHint(QPainter::Antialiasing);
  p.views = new QStackedWidget(page);
  p.views->addWidget(split);
  p.views->addWidget(p.chart);
  v->addWidget(p.views, 1);
  connect(p.search, &QPushButton::clicked, this, [this, zone] { btnSearchStats(zone); });
  for (QRadioButton* r : {p.table, p.graph})
    connect(r, &QRadioButton::clicked, this, [this, zone] { btnSearchStats(zone); });
  connect(p.nr, &QComboBox::activated, this, [this, zone] { btnSearchStats(zone); });
  p.grid->onCurrentRowChanged = [this, zone](int) { setStatsDetail(zone); };
  return page;
}

void TAccountForm::buildAnalysis() {
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  btnPrin6 = MakeButton(QStringLiteral("打印"), page);
  btnExport6 = MakeButton(QStringLiteral("导出"), page);
  auto* exit6 = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btnPrin6, btnExport6, exit6}) bar->addWidget(b);
  bar->addStretch();
  v->addLayout(bar);
  analysis = new QTabWidget(page);
  analysis->addTab(buildStatsPage(byType, false), QStringLiteral("按客户类型统计"));
  analysis->addTab(buildStatsPage(byZone, true), QStringLiteral("按所属地区统计"));

  auto* lapsed = new QWidget(analysis);
  auto* lv = new QVBoxLayout(lapsed);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("查询最近："), lapsed));
  tlsts = new QLineEdit(lapsed);
  tlsts->setMaxLength(4);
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
  tabs->addTab(page, QStringLiteral("客户消费分析"));

  connect(btnSearch63, &QPushButton::clicked, this, [this] { btnSearch63Click(); });
  gridLapsed->onCurrentRowChanged = [this](int) { setKhList8(); };
  connect(btnPrin6, &QPushButton::clicked, this, [this] { btnPrin6Click(); });
  connect(btnExport6, &QPushButton::clicked, this, [this] {
    const int i = analysis->currentIndex();
    ExportShownGrid(i == 0 ? *byType.grid : i == 1 ? *byZone.grid : *gridLapsed);
  });
  connect(exit6, &QPushButton::clicked, this, [this] { close(); });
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
  QSignalBlocker block(analysis);
  analysis->setCurrentIndex(0);
  btnSearchStats(false);
}

void TAccountForm::btnSearchStats(bool zone) {
  TStatsPage& p = zone ? byZone : byType;
  QString text = p.filter->currentIndex() > 0 ? p.filter->currentText() : QString();
  TQuery q;
  if (zone) OpenSalesByZone(q, p.from->date(), p.to->date(), text);
  else OpenSalesByType(q, p.from->date(), p.to->date(), text);
  p.nr->setVisible(p.graph->isChecked());
  if (p.graph->isChecked()) {
    p.views->setCurrentWidget(p.chart);
    static const char* fields[] = {"xsje", "xssl", "xslr"};
    drawQuery(p.chart, QString(), q, QStringLiteral("khtype"),
              QString::fromLatin1(fields[qBound(0, p.nr->currentIndex(), 2)]), p.nr->currentText(), true);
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
    const QString name = p.grid->value(row, QStringLiteral("khtype")).toString();
    p.label->setText(QStringLiteral("[") + name + (zone ? QStringLiteral("]地区客户的详细消费") : QStringLiteral("]类型客户的详细消费")));
    if (zone) OpenZoneCustomers(q, p.from->date(), p.to->date(), name);
    else OpenTypeCustomers(q, p.from->date(), p.to->date(), name);
  }
  ShowQueryInGrid(p.detail, q);
}

void TAccountForm::btnSearch63Click() {
  TQuery q;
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
    OpenCustomerHistory(q, gridLapsed->value(row, QStringLiteral("kh_sn")).toString());
  }
  ShowQueryInGrid(gridHistory, q);
}

void TAccountForm::btnPrin6Click() {
  if (!btnPrin6->isEnabled()) return;
  const int i = analysis->currentIndex();
  if (i == 2) {
    PreviewGridReport(QStringLiteral("wlzwkhls"), *gridLapsed,
                      {{QStringLiteral("note"), QStringLiteral("最近") + tlsts->text().trimmed() +
                                                    QStringLiteral("天没有发生业务往来的客户信息清单")}},
                      this);
    return;
  }
  const TStatsPage& p = i == 1 ? byZone : byType;
  PreviewGridReport(QStringLiteral("wlzwkhtype"), *p.grid,
                    {{QStringLiteral("date1"), p.from->dateText()}, {QStringLiteral("date2"), p.to->dateText()}}, this);
}

void RegisterAccountForms() {
  RegisterForm(QStringLiteral("TF_WlzwKh"), [](QWidget* o) -> QDialog* { return new TAccountForm(QStringLiteral("kh"), o); });
  RegisterForm(QStringLiteral("TF_WlzwGhs"), [](QWidget* o) -> QDialog* { return new TAccountForm(QStringLiteral("ghs"), o); });
}
