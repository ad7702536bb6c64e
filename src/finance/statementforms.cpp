// "财务报表管理": receivables and payables.
#include "finance/statementforms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "finance/financewidgets.h"
#include "finance/statementlogic.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

namespace {

TGridColumn& Money(TDataGrid* g, const char* field, const char* caption, bool sum = true) {
  TGridColumn& c = g->addColumn(QLatin1String(field), QString::fromUtf8(caption), 110);
  FormatMoneyColumn(c);
  if (sum) {
    c.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(c.summary());
  }
  return c;
}

// Puts the row count into the footer of this column. The grids use it on their first column, where
// it does not collide with the money totals.
void Counted(TDataGrid* g, const char* field, const char* caption, int width) {
  TGridColumn& c = g->addColumn(QLatin1String(field), QString::fromUtf8(caption), width);
  c.summary().setKind(SummaryKind::Count);
  c.summary().setPrefix(QStringLiteral("记录数："));
}

// The footer is switched on here because the counts and sums set up by Counted and Money are shown
// in it.
TDataGrid* Grid(QWidget* owner) {
  auto* g = new TDataGrid(owner);
  g->setAutoColumnWidth(false);
  g->setFooterVisible(true);
  return g;
}

// A new spin box stands at 0, so setting the range lifts it to lo, 2000 for the years and 1 for
// the months, until FormActivate puts in the real starting values.
QSpinBox* Spin(QHBoxLayout* h, QWidget* owner, int lo, int hi, const QString& after) {
  auto* s = new QSpinBox(owner);
  s->setRange(lo, hi);
  h->addWidget(s);
  h->addWidget(new QLabel(after, owner));
  return s;
}

}  // namespace

// Builds the pages and wires them up; the first query waits for FormActivate, when the window is
// shown. The lambdas capture this and read the widget pointers when they fire, so they may name
// widgets that are created further down, such as cxGrid12View.
TF_Cwbb::TF_Cwbb(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("财务报表管理"));
  resize(1100, 680);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  AddBarButton(top, this, QStringLiteral("导出"), [this] { btnExportClick(); });
  AddBarButton(top, this, QStringLiteral("打印"), [this] { btnPrinClick(); });
  AddBarButton(top, this, QStringLiteral("退出"), [this] { close(); });
  top->addStretch();
  root->addLayout(top);
  cxPage = new QTabWidget(this);
  root->addWidget(cxPage, 1);

  // Receivables and payables.
  auto* tab1 = new QWidget;
  auto* v1 = new QVBoxLayout(tab1);
  auto* h1 = new QHBoxLayout;
  h1->addWidget(new QLabel(QStringLiteral("应收应付汇总表"), tab1));
  h1->addStretch();
  h1->addWidget(new QLabel(QStringLiteral("输入单位相关信息进行查找："), tab1));
  tkey = new QLineEdit(tab1);
  FilterKeyEdit(tkey);
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });
  h1->addWidget(tkey);
  AddBarButton(h1, this, QStringLiteral("查询"), [this] { btnSearch1Click(); });
  v1->addLayout(h1);
  cxGrid11View = Grid(tab1);
  Counted(cxGrid11View, "dwname", "往来单位", 220);
  cxGrid11View->addColumn(QStringLiteral("dwlx"), QStringLiteral("单位类型"), 80);
  Money(cxGrid11View, "ysje", "我方应收金额");
  Money(cxGrid11View, "yfje", "我方应付金额");
  // Moving to another partner reloads the ledger below, so the lower grid follows the selection
  // without a click on its query button.
  cxGrid11View->onCurrentRowChanged = [this](int) { btnCxClick(); };
  auto* split1 = new QSplitter(Qt::Vertical, tab1);
  split1->addWidget(cxGrid11View);
  auto* lower1 = new QWidget;
  auto* lv1 = new QVBoxLayout(lower1);
  lv1->setContentsMargins(0, 0, 0, 0);
  auto* h12 = new QHBoxLayout;
  h12->addWidget(new QLabel(QStringLiteral("应收应付明细："), lower1));
  ysyfmx = new QLabel(lower1);
  ysyfmx->setStyleSheet(QStringLiteral("color: red"));
  h12->addWidget(ysyfmx);
  // The date edits are handed back through tdate11 and tdate12. A preset reruns the partner search
  // rather than the ledger alone; that search ends in btnCxClick, which picks up the new dates.
  AddDateRange(h12, lower1, &tdate11, &tdate12, [this](int i) {
    ApplyDatePreset(i, tdate11, tdate12);
    btnSearch1Click();
  });
  comGl = AddLabeledCombo(h12, lower1, QStringLiteral("单据过滤："));
  // The position in this list is the filter number passed to PartnerLedgerSql: 0 adds no
  // condition, 1 keeps entries with an open difference, 2 keeps settled ones. Reordering the
  // entries changes what they select.
  comGl->addItems({QStringLiteral("所有单据"), QStringLiteral("仅欠款单据"), QStringLiteral("不欠款的单据")});
  // Connected after addItems, because filling the empty box moves its index from -1 to 0 and would
  // otherwise call btnCxClick during construction.
  connect(comGl, &QComboBox::currentIndexChanged, this, [this] {
    if (!activating_) btnCxClick();
  });
  AddBarButton(h12, this, QStringLiteral("查询"), [this] { btnCxClick(); });
  AddBarButton(h12, this, QStringLiteral("打印明细"), [this] {
    if (!cxGrid12View->rowCount()) return;
    try {
      TReport report;
      PrepareListReport(report, QStringLiteral("cwbbysyfmx"), *cxGrid12View);
      // The partner and the period are not columns of the ledger grid, so the report receives them
      // as variables.
      report.setVariable(QStringLiteral("dwName"), ysyfmx->text());
      report.setVariable(QStringLiteral("date1"), tdate11->date().toString(QStringLiteral("yyyy-MM-dd")));
      report.setVariable(QStringLiteral("date2"), tdate12->date().toString(QStringLiteral("yyyy-MM-dd")));
      ShowReport(report, this);
    } catch (const AppError& e) {
      ShowInfo(e.message());
    }
  });
  h12->addStretch();
  lv1->addLayout(h12);
  cxGrid12View = Grid(lower1);
  Counted(cxGrid12View, "rq", "日期", 90);
  cxGrid12View->addColumn(QStringLiteral("djh"), QStringLiteral("单据号"), 120);
  cxGrid12View->addColumn(QStringLiteral("zflx"), QStringLiteral("内容摘要"), 160);
  Money(cxGrid12View, "yfje", "应付金额");
  Money(cxGrid12View, "sfje", "实付金额");
  // The open amount, for example 100 due less 60 paid = 40, is delivered by the query and has its
  // column, but the column starts hidden.
  Money(cxGrid12View, "wfje", "欠款金额").setVisible(false);
  cxGrid12View->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
  cxGrid12View->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
  cxGrid12View->addColumn(QStringLiteral("dnote"), QStringLiteral("备注"), 200);
  lv1->addWidget(cxGrid12View, 1);
  split1->addWidget(lower1);
  v1->addWidget(split1, 1);
  cxPage->addTab(tab1, QStringLiteral("应收应付表"));

  // Operating statement.
  auto* tab2 = new QWidget;
  auto* v2 = new QVBoxLayout(tab2);
  auto* h2 = new QHBoxLayout;
  h2->addWidget(new QLabel(QStringLiteral("经营情况汇总表"), tab2));
  h2->addStretch();
  AddDateRange(h2, tab2, &tdate21, &tdate22, [this](int i) {
    ApplyDatePreset(i, tdate21, tdate22);
    btnSearch2Click();
  });
  AddBarButton(h2, this, QStringLiteral("查询(F2)"), [this] { btnSearch2Click(); });
  v2->addLayout(h2);
  cxGrid21View = Grid(tab2);
  cxGrid21View->addColumn(QStringLiteral("ts_note"), QStringLiteral("科目名称"), 260);
  // ts_dj is the amount within the chosen dates and ts_zje the amount over all time, the way
  // BuildOperatingStatement fills them.
  Money(cxGrid21View, "ts_dj", "发生金额", false);
  Money(cxGrid21View, "ts_zje", "累计金额", false);
  cxGrid21View->onCurrentRowChanged = [this](int) { dispList(); };
  auto* split2 = new QSplitter(Qt::Vertical, tab2);
  split2->addWidget(cxGrid21View);
  auto* lower2 = new QWidget;
  auto* lv2 = new QVBoxLayout(lower2);
  lv2->setContentsMargins(0, 0, 0, 0);
  lv2->addWidget(new QLabel(QStringLiteral("经营情况明细表"), lower2));
  cxGrid22View = Grid(lower2);
  Counted(cxGrid22View, "rq", "日期", 90);
  cxGrid22View->addColumn(QStringLiteral("lx"), QStringLiteral("说明"), 140);
  Money(cxGrid22View, "je", "金额");
  cxGrid22View->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  cxGrid22View->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
  cxGrid22View->addColumn(QStringLiteral("dnote"), QStringLiteral("备注"), 200);
  lv2->addWidget(cxGrid22View, 1);
  split2->addWidget(lower2);
  v2->addWidget(split2, 1);
  cxPage->addTab(tab2, QStringLiteral("经营情况表"));

  // Assets and liabilities.
  auto* tab3 = new QWidget;
  auto* v3 = new QVBoxLayout(tab3);
  auto* h3 = new QHBoxLayout;
  h3->addWidget(new QLabel(QStringLiteral("资产负债日："), tab3));
  zcfzr = new QLabel(tab3);
  zcfzr->setStyleSheet(QStringLiteral("color: red"));
  h3->addWidget(zcfzr);
  tdate31 = new TDateEdit(tab3);
  tdate31->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  h3->addWidget(tdate31);
  AddBarButton(h3, this, QStringLiteral("查询(F2)"), [this] { btnSearch3Click(); });
  h3->addStretch();
  v3->addLayout(h3);
  cxGrid2View = Grid(tab3);
  cxGrid2View->addColumn(QStringLiteral("ts_note"), QStringLiteral("科目名称"), 260);
  Money(cxGrid2View, "ts_zje", "期末金额", false);
  v3->addWidget(cxGrid2View, 1);
  cxPage->addTab(tab3, QStringLiteral("资产负债表"));

  // Charts.
  auto* tab4 = new QWidget;
  auto* h4 = new QHBoxLayout(tab4);
  xmTreeView = new QTreeWidget(tab4);
  xmTreeView->setHeaderHidden(true);
  xmTreeView->setMaximumWidth(160);
  // The position in this tree becomes the node number of drawChart, so the order must match the
  // titles there: the two pies first, then the two monthly charts.
  for (const char* n : {"收入类饼图", "支出类饼图", "按月的利润图", "按月的费用图"})
    xmTreeView->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(n)}));
  connect(xmTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const int node = xmTreeView->indexOfTopLevelItem(item);
    // Choosing a monthly chart goes back to bars. setChecked does not emit clicked, so the radio
    // button handlers below stay quiet and the chart is drawn once.
    if (node >= 2) rZxt->setChecked(true);
    drawChart(node);
  });
  h4->addWidget(xmTreeView);
  auto* right = new QVBoxLayout;
  auto* pieRow = new QHBoxLayout;
  pieRow->addWidget(new QLabel(QStringLiteral("饼图统计月份："), tab4));
  nian11 = Spin(pieRow, tab4, 2000, 9999, QStringLiteral("年"));
  yue11 = Spin(pieRow, tab4, 1, 12, QStringLiteral("月 至"));
  nian12 = Spin(pieRow, tab4, 2000, 9999, QStringLiteral("年"));
  yue12 = Spin(pieRow, tab4, 1, 12, QStringLiteral("月"));
  AddBarButton(pieRow, this, QStringLiteral("统计(F2)"), [this] {
    // This button belongs to the pie months and acts only while a pie is the current chart. chart_
    // is -1 until something has been drawn.
    if (chart_ == 0 || chart_ == 1) drawChart(chart_);
  });
  pieRow->addStretch();
  right->addLayout(pieRow);
  auto* monthRow = new QHBoxLayout;
  monthRow->addWidget(new QLabel(QStringLiteral("按月统计月份："), tab4));
  nian1 = Spin(monthRow, tab4, 2000, 9999, QStringLiteral("年"));
  yue1 = Spin(monthRow, tab4, 1, 12, QStringLiteral("月 至"));
  nian2 = Spin(monthRow, tab4, 2000, 9999, QStringLiteral("年"));
  yue2 = Spin(monthRow, tab4, 1, 12, QStringLiteral("月"));
  AddBarButton(monthRow, this, QStringLiteral("统计(F2)"), [this] {
    if (chart_ >= 2) drawChart(chart_);
  });
  rZxt = new QRadioButton(QStringLiteral("柱状图形"), tab4);
  rQxt = new QRadioButton(QStringLiteral("曲线图形"), tab4);
  rZxt->setChecked(true);
  monthRow->addWidget(rZxt);
  monthRow->addWidget(rQxt);
  // The clicked signal comes from the pressed button alone; toggled would come from both buttons
  // of the exclusive pair and draw the chart twice.
  for (QRadioButton* r : {rZxt, rQxt})
    connect(r, &QRadioButton::clicked, this, [this] {
      if (chart_ >= 2) drawChart(chart_);
    });
  monthRow->addStretch();
  right->addLayout(monthRow);
  chartView = new TChartView(tab4);
  chartView->hide();
  right->addWidget(chartView, 1);
  h4->addLayout(right, 1);
  cxPage->addTab(tab4, QStringLiteral("财务图表"));

  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are passed over so that the user's dates, search text and current page survive.
void TF_Cwbb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

// Returns the window to its starting state on a show by the program: empty search, this month up
// to today, first page. The choice in comGl is not reset. While activating_ is set, a change of
// that combo box starts no query of its own.
void TF_Cwbb::FormActivate() {
  activating_ = true;
  ApplyFormFont(this);
  tkey->clear();
  const QDate today = QDate::currentDate();
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  for (QSpinBox* y : {nian11, nian12, nian1, nian2}) y->setValue(today.year());
  // With the loops around it this gives January to December of the current year for both the pies
  // and the monthly charts.
  for (QSpinBox* m : {yue11, yue1}) m->setValue(1);
  for (QSpinBox* m : {yue12, yue2}) m->setValue(12);
  {
    const QSignalBlocker block(cxPage);
    cxPage->setCurrentIndex(0);
  }
  // tabChanged has no branch for the first page, so that page is loaded here.
  btnSearch1Click();
  activating_ = false;
}

// Entering a page puts its dates back to the default and computes it afresh. The statements and
// pies share the operator's scratch rows, so whatever an earlier page left there is replaced
// before it is read. The charts page opens with the income pie.
void TF_Cwbb::tabChanged(int index) {
  const QDate today = QDate::currentDate();
  if (index == 1) {
    tdate21->setDate(QDate(today.year(), today.month(), 1));
    tdate22->setDate(today);
    btnSearch2Click();
  } else if (index == 2) {
    tdate31->setDate(today);
    btnSearch3Click();
  } else if (index == 3) {
    drawChart(0);
  }
}

void TF_Cwbb::btnSearch1Click() {
  QString sql;
  QVariantList params;
  PartnerBalancesSql(tkey->text(), &sql, &params);
  ShowStatement(cxGrid11View, sql, params);
  // Selects the first partner when the grid has rows but no current one, so that the ledger query
  // has a partner to work on.
  if (cxGrid11View->rowCount() && cxGrid11View->currentRow() < 0) cxGrid11View->setCurrentRow(0);
  // Called explicitly as well, because the current row may keep its number while the partner in it
  // or the date range has changed.
  btnCxClick();
}

// Loads the ledger of the current partner for the dates and filter on the page. Without partner
// rows it clears the name and runs no query.
void TF_Cwbb::btnCxClick() {
  if (!cxGrid11View->rowCount()) {
    ysyfmx->clear();
    return;
  }
  ysyfmx->setText(CurrentText(cxGrid11View, QStringLiteral("dwname")));
  QString sql;
  QVariantList params;
  // dwsn is not a visible column; it is read from the current row by its field name. The type text
  // must equal the literal that PartnerBalancesSql selects, since it decides whether supplier or
  // customer entries are read.
  PartnerLedgerSql(CurrentText(cxGrid11View, QStringLiteral("dwsn")),
                   CurrentText(cxGrid11View, QStringLiteral("dwlx")) == QStringLiteral("供货商"), tdate11->date(),
                   tdate12->date(), comGl->currentIndex(), &sql, &params);
  ShowStatement(cxGrid12View, sql, params);
}

// The build has to come first: it replaces the operator's scratch rows, and StatementLinesSql then
// reads exactly those.
void TF_Cwbb::btnSearch2Click() {
  BuildOperatingStatement(tdate21->date(), tdate22->date());
  QString sql;
  QVariantList params;
  StatementLinesSql(&sql, &params);
  ShowStatement(cxGrid21View, sql, params);
}

// Shows the entries behind the current statement line, for the dates now in the edits.
// LineDetailSql returns false for lines without a detail query, such as [总利润], and then nothing is
// run.
void TF_Cwbb::dispList() {
  if (cxGrid21View->currentRow() < 0) return;
  QString sql;
  QVariantList params;
  if (!LineDetailSql(CurrentText(cxGrid21View, QStringLiteral("ts_note")), CurrentText(cxGrid21View, QStringLiteral("g_sn")),
                     tdate21->date(), tdate22->date(), &sql, &params))
    return;
  ShowStatement(cxGrid22View, sql, params);
}

void TF_Cwbb::btnSearch3Click() {
  // The label shows the same cut-off text that BuildAssetStatement compares the dates with.
  zcfzr->setText(DayEndText(tdate31->date()));
  BuildAssetStatement(tdate31->date());
  QString sql;
  QVariantList params;
  StatementLinesSql(&sql, &params);
  ShowStatement(cxGrid2View, sql, params);
}

// Draws one chart and remembers its number, which the buttons and radio buttons use to redraw it.
// The pies are first written to the scratch rows and read back from there; the monthly charts come
// straight from one query.
void TF_Cwbb::drawChart(int node) {
  chart_ = node;
  static const char* titles[] = {"收入类饼图", "支出类饼图", "按月的利润图", "按月的费用图"};
  TChartOptions o;
  o.title = QString::fromUtf8(titles[qBound(0, node, 3)]);
  // In the theme's colours, each slice or bar with its value; the line alone.
  o.colourPerPoint = false;
  o.barWidth = 0.5;
  TQuery q;
  QList<TChartPoint> points;
  if (node <= 1) {
    const QString a = MonthText(nian11->value(), yue11->value()), b = MonthText(nian12->value(), yue12->value());
    node == 0 ? BuildIncomePie(a, b) : BuildExpensePie(a, b);
    // Uses the same operator and w_key conditions as StatementLinesSql, but fetches just the
    // caption and the amount that a slice needs.
    OpenQuery(q, QStringLiteral("select ts_note, ts_zje from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by g_sn"),
              {Session().CurOperatorName});
    points = ChartPoints(q.rows(), q.columnIndex(QStringLiteral("ts_note")), q.columnIndex(QStringLiteral("ts_zje")));
    o.kind = ChartKind::Pie;
    o.legend = true;
  } else {
    const QString a = MonthText(nian1->value(), yue1->value()), b = MonthText(nian2->value(), yue2->value());
    QString sql;
    QVariantList params;
    node == 2 ? MonthlyProfitSql(a, b, &sql, &params) : MonthlyExpenseSql(a, b, &sql, &params);
    OpenQuery(q, sql, params);
    // Both monthly queries name their columns js_rq and xslr, so one call serves profit and
    // expenses alike.
    points = ChartPoints(q.rows(), q.columnIndex(QStringLiteral("js_rq")), q.columnIndex(QStringLiteral("xslr")));
    o.kind = rZxt->isChecked() ? ChartKind::Bar : ChartKind::Line;
    o.marks = rZxt->isChecked() ? ChartMarks::Value : ChartMarks::None;
  }
  points_ = int(points.size());
  chartView->setPoints(points, o);
  chartView->show();
}

// Prints the main grid of the current page; the charts page has none and returns early. Both
// arrays are indexed by the page number, so they must keep the order in which the tabs were added.
void TF_Cwbb::btnPrinClick() {
  const int tab = cxPage->currentIndex();
  if (tab == 3) return;
  TDataGrid* grids[] = {cxGrid11View, cxGrid21View, cxGrid2View};
  const char* names[] = {"cwbbysyfb", "cwbbjyqkb", "cwbbzcfzb"};
  try {
    TReport report;
    PrepareListReport(report, QLatin1String(names[tab]), *grids[tab]);
    if (tab == 1) {
      report.setVariable(QStringLiteral("date1"), tdate21->date().toString(QStringLiteral("yyyy-MM-dd")));
      report.setVariable(QStringLiteral("date2"), tdate22->date().toString(QStringLiteral("yyyy-MM-dd")));
    } else if (tab == 2) {
      report.setVariable(QStringLiteral("date1"), tdate31->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    ShowReport(report, this);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TF_Cwbb::btnExportClick() {
  const int tab = cxPage->currentIndex();
  if (tab == 3) return;
  TDataGrid* grids[] = {cxGrid11View, cxGrid21View, cxGrid2View};
  if (grids[tab]->rowCount()) ExportListGrid(*grids[tab]);
}

// F2 recomputes the operating or the asset statement and is swallowed on the other pages.
void TF_Cwbb::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    if (cxPage->currentIndex() == 1) return btnSearch2Click();
    if (cxPage->currentIndex() == 2) return btnSearch3Click();
    return;
  }
  // Escape goes through close() and so reaches closeEvent, which clears the scratch rows.
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// A failed database call must neither keep the window open nor leave an event handler as an
// exception, which Qt does not support.
void TF_Cwbb::closeEvent(QCloseEvent* e) {
  try {
    ClearOperatorTemp();
  } catch (const std::exception&) {
    // The scratch rows are cleared again before the next statement.
  }
  QDialog::closeEvent(e);
}

// The name is the key under which the window is registered; the function stored with it creates a
// new window for the given owner.
void RegisterStatementForms() {
  RegisterForm(QStringLiteral("TF_Cwbb"), [](QWidget* o) -> QDialog* { return new TF_Cwbb(o); });
}
