// The stock cost statistics "库存成本统计".
#include "inventory/stockcostforms.h"

#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "inventory/monthstocklogic.h"
#include "inventory/stockreportlogic.h"
#include "platform/apperror.h"
#include "platform/chart.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace stockcostforms_detail {

// Shows the stock cost of each month as a table or a bar chart and lets the user rebuild the month
// rows. TF_Kccb turns its period and warehouse choice into one statement, runs it into Q_Kcjs for
// the table page or Q_Kccbtj for the chart page, and fills the grid or the bars from that query.
// btn_CxjsClick opens TF_Kccb_Tj with the period already written into its two labels, and
// onRebuilt then has the table read again. The warehouse list must be filled before a search,
// since a search without a selected warehouse only empties the table.
QLabel* tjLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Appends the box and then its caption to the end of row, so the order of the calls is the order
// on screen. The range bounds the input: QSpinBox clamps to it, so a month of 13 can't get into
// the period.
QSpinBox* monthSpin(QHBoxLayout* row, QWidget* parent, int lo, int hi, const QString& after) {
  auto* s = new QSpinBox(parent);
  s->setRange(lo, hi);
  row->addWidget(s);
  row->addWidget(new QLabel(after, parent));
  return s;
}

}  // namespace stockcostforms_detail

using namespace stockcostforms_detail;

// ============================================================ rebuild dialog

TF_Kccb_Tj::TF_Kccb_Tj(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kccb_Tj"));
  setWindowTitle(QStringLiteral("库存数量金额统计"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(tjLabel(QStringLiteral("1、本操作按月统计库存数量、库存金额。"), this));
  v->addWidget(tjLabel(QStringLiteral("2、统计过程可能时间较长，需要等待结束。"), this));
  auto* row = new QHBoxLayout;
  row->addWidget(tjLabel(QStringLiteral("3、本次统计时间段为："), this));
  lrq1 = tjLabel(QString(), this);
  lrq2 = tjLabel(QString(), this);
  lrq1->setObjectName(QStringLiteral("lrq1"));
  lrq2->setObjectName(QStringLiteral("lrq2"));
  for (QLabel* l : {lrq1, lrq2}) l->setStyleSheet(QStringLiteral("color: blue;"));
  row->addWidget(lrq1);
  row->addWidget(tjLabel(QStringLiteral("至"), this));
  row->addWidget(lrq2);
  row->addStretch(1);
  v->addLayout(row);
  progress = new QProgressBar(this);
  progress->setRange(0, 100);
  progress->setValue(0);
  v->addWidget(progress);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnSaveClick(); });
  ApplyFormFont(this);
  setMinimumWidth(420);
  FitWindowToScreen(this);
}

// Takes the period from the label texts, so the opener must set both labels before the dialog is
// shown. The dialog closes only on success; after a failure it stays open and onRebuilt is not
// run.
void TF_Kccb_Tj::btnSaveClick() {
  try {
    RebuildMonthStockRows(lrq1->text(), lrq2->text(), [this](int done, int total) {
      // Whole percent: 3 done of 12 gives 3 * 100 / 12 = 25. A total of 0 counts as finished and
      // shows 100, which also avoids the division by zero.
      progress->setValue(total > 0 ? done * 100 / total : 100);
      // Paints at once, because this handler holds up the event loop while the rebuild runs and a
      // queued paint could wait until the end.
      progress->repaint();
    });
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("统计失败，所有修改已撤销：") + ExceptionText(e));
    return;
  }
  progress->setValue(100);
  // Runs before the message, so the opener's list is already renewed when the user reads that the
  // work is done. An opener may leave the callback unset.
  if (onRebuilt) onRebuilt();
  ShowInfo(QStringLiteral("统计完成！"));
  accept();
}

void TF_Kccb_Tj::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  QDialog::keyPressEvent(e);
}

// ============================================================ statistics window

TF_Kccb::TF_Kccb(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kccb"));
  setWindowTitle(QStringLiteral("库存成本统计"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btn_Cxjs = MakeButton(QStringLiteral("库存统计"), this);
  btnPrin1 = MakeButton(QStringLiteral("打印"), this);
  btnExport1 = MakeButton(QStringLiteral("导出"), this);
  auto* btnExit1 = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btn_Cxjs, btnPrin1, btnExport1, btnExit1}) bar->addWidget(b);
  bar->addStretch(1);
  v->addLayout(bar);

  auto* f = new QHBoxLayout;
  f->addWidget(new QLabel(QStringLiteral("统计月份："), this));
  nian1 = monthSpin(f, this, 1900, 2100, QStringLiteral("年"));
  yue1 = monthSpin(f, this, 1, 12, QStringLiteral("月  至"));
  nian2 = monthSpin(f, this, 1900, 2100, QStringLiteral("年"));
  yue2 = monthSpin(f, this, 1, 12, QStringLiteral("月"));
  f->addSpacing(12);
  f->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
  comCk = new TKeyedComboBox(this);
  comCk->setMinimumWidth(140);
  f->addWidget(comCk);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询(F2)"), this);
  f->addWidget(btnSearch1);
  f->addStretch(1);
  v->addLayout(f);

  cxPage = new QTabWidget(this);
  cxGrid1View = new TDataGrid(cxPage);
  SetupGridColumns(cxGrid1View, {{"js_rq", "结算月份", 80},
                                 {"ckname", "仓库名称", 100},
                                 {"sl", "库存数量", 90, ColumnKind::Qty},
                                 {"zje", "库存总成本", 100, ColumnKind::Money},
                                 {"cgsl", "进货数量", 80, ColumnKind::Qty, false, true},
                                 {"cgje3", "进货金额", 90, ColumnKind::Money, false, true},
                                 {"cgtaxje3", "进货税额", 80, ColumnKind::Money, false, true},
                                 {"cgje", "进货总金额", 100, ColumnKind::Money, false, true},
                                 {"xssl", "销售数量", 80, ColumnKind::Qty, false, true},
                                 {"xsje3", "销售金额", 90, ColumnKind::Money, false, true},
                                 {"xstaxje3", "销售税额", 80, ColumnKind::Money, false, true},
                                 {"xsje", "销售总金额", 100, ColumnKind::Money, false, true},
                                 {"xslr", "销售毛利", 90, ColumnKind::Money, false, true},
                                 {"xscb", "销售成本", 90, ColumnKind::Money}});
  ShowRowCountFooter(cxGrid1View, QStringLiteral("js_rq"));
  cxGrid1View->setFooterVisible(true);
  cxGrid1View->setAutoColumnWidth(true);
  // Stays hidden: FormActivate switches other columns by right and tax setting, but not this one.
  // Field names used with columnByField must be in the column list above, as its result is used
  // directly.
  cxGrid1View->columnByField(QStringLiteral("xscb"))->setVisible(false);
  cxPage->addTab(cxGrid1View, QStringLiteral("表格显示"));
  DBChart_Kccbtj = new TChartView(cxPage);
  DBChart_Kccbtj->setObjectName(QStringLiteral("DBChart_Kccbtj"));
  cxPage->addTab(DBChart_Kccbtj, QStringLiteral("图形显示"));
  v->addWidget(cxPage, 1);

  connect(btn_Cxjs, &QPushButton::clicked, this, [this] { btn_CxjsClick(); });
  connect(btnPrin1, &QPushButton::clicked, this, [this] { btnPrin1Click(); });
  connect(btnExport1, &QPushButton::clicked, this, [this] { btnExport1Click(); });
  connect(btnExit1, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  // Each page has a query of its own, so changing the page reads the current period for the page
  // now shown. Connected after the tabs are added, because adding the first tab already emits
  // currentChanged.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int) { btnSearch1Click(); });
  resize(1150, 640);
  FitWindowToScreen(this);
}

void TF_Kccb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps the period and warehouse the user has chosen, which FormActivate
  // would reset.
  if (!e->spontaneous()) FormActivate();
}

// Both the search and the rebuild dialog take their period from these two methods, so they use the
// same month text.
QString TF_Kccb::firstMonth() const { return ReportMonthText(nian1->value(), yue1->value()); }
QString TF_Kccb::lastMonth() const { return ReportMonthText(nian2->value(), yue2->value()); }

// Puts the window back to its starting state: January to December of the current year, the first
// warehouse entry, the table page. Then it searches once and sets the columns by right.
void TF_Kccb::FormActivate() {
  ApplyFormFont(this);
  const int year = QDate::currentDate().year();
  nian1->setValue(year);
  nian2->setValue(year);
  yue1->setValue(1);
  yue2->setValue(12);
  // btnSearch1Click recognises the entry for all warehouses by this very caption, so the two texts
  // must stay the same.
  FillOperatorWarehouses(comCk, QStringLiteral("所有仓库"));
  if (comCk->count() > 0) comCk->setCurrentIndex(0);
  {
    // Without the blocker, going back from the chart page would emit currentChanged and search
    // here, and the call below would search a second time.
    const QSignalBlocker block(cxPage);
    cxPage->setCurrentIndex(0);
  }
  btnSearch1Click();
  // Stock values, purchases and profit only for those who may see costs.
  const bool cost = HasRight(QStringLiteral("qtcz"), 7);
  const bool tax = IsTrueText(Session().TaxInclusiveEnabled);
  for (const char* f : {"zje", "cgsl", "cgje", "xslr"})
    cxGrid1View->columnByField(QString::fromLatin1(f))->setVisible(cost);
  // Purchase net amount and tax need both the cost right and the tax setting, while the two sales
  // columns below need the tax setting alone. With tax on and no cost right, xsje3 and xstaxje3
  // show but cgje3 and cgtaxje3 do not.
  for (const char* f : {"cgje3", "cgtaxje3"}) cxGrid1View->columnByField(QString::fromLatin1(f))->setVisible(cost && tax);
  for (const char* f : {"xsje3", "xstaxje3"}) cxGrid1View->columnByField(QString::fromLatin1(f))->setVisible(tax);
  btnPrin1->setEnabled(cost);
}

void TF_Kccb::btnSearch1Click() {
  if (comCk->currentIndex() < 0) {
    // No warehouse to choose: nothing to list.
    Q_Kcjs.close();
    cxGrid1View->clearData();
    return;
  }
  const QString name = comCk->currentText();
  // The entry for all warehouses is passed as the key "-1"; another entry passes its own key. The
  // shown name goes into the statement call in both cases.
  const QString key = name == QStringLiteral("所有仓库") ? QStringLiteral("-1") : comCk->currentKey();
  const TQueryStatement st = StockCostStatsSql(firstMonth(), lastMonth(), key, name);
  // The statement is the same for both pages; only the query object differs. A search on the chart
  // page therefore leaves Q_Kcjs, and with it the table and the print data, as they were.
  if (cxPage->currentIndex() == 0) {
    OpenQuery(Q_Kcjs, st.sql, st.params);
    FillGrid(cxGrid1View, Q_Kcjs);
  } else {
    OpenQuery(Q_Kccbtj, st.sql, st.params);
    setChartValue();
  }
}

void TF_Kccb::setChartValue() {
  TChartOptions o;
  o.title = QStringLiteral("库存成本统计");
  o.axisTitle = comCk->currentText() + QStringLiteral("库存成本");
  // A bar of its own colour per month, its value in black on it, the axis on round steps.
  o.barWidth = 0.6;
  o.headroom = 1.15;
  o.niceAxis = true;
  o.darkMarks = true;
  // The columns are found by name, so the order of the fields in the statement doesn't matter:
  // js_rq labels the bars and zje gives their height.
  DBChart_Kccbtj->setPoints(
      ChartPoints(Q_Kccbtj.rows(), Q_Kccbtj.columnIndex(QStringLiteral("js_rq")), Q_Kccbtj.columnIndex(QStringLiteral("zje"))), o);
}

void TF_Kccb::btn_CxjsClick() {
  TSessionState& s = Session();
  // Session state that holds while the dialog runs; it is emptied after RunModal, not set back to
  // an earlier value.
  s.EditMode = QStringLiteral("kccb");
  TF_Kccb_Tj dlg(this);
  dlg.lrq1->setText(firstMonth());
  dlg.lrq2->setText(lastMonth());
  // Afterwards the table shows its last statement read again.
  dlg.onRebuilt = [this] {
    // The statement is still empty when the table has never been searched, and then there is
    // nothing to read again. Otherwise open() uses the stored statement, whatever the spin boxes
    // say by now.
    if (!Q_Kcjs.sql().isEmpty()) {
      Q_Kcjs.open();
      FillGrid(cxGrid1View, Q_Kcjs);
    }
  };
  RunModal(&dlg);
  s.EditMode.clear();
}

void TF_Kccb::btnPrin1Click() {
  // FormActivate enables the button by the cost right, so this test applies the same right when
  // the method is called other than by a click.
  if (!btnPrin1->isEnabled()) return;
  TReport report;
  LoadReportTemplate(report, QStringLiteral("kccb"));
  TPrintVars v;
  v.set(QStringLiteral("date1"), ReportMonthCaption(nian1->value(), yue1->value()));
  v.set(QStringLiteral("date2"), ReportMonthCaption(nian2->value(), yue2->value()));
  SetCompanyPrintVars(v, true);
  ApplyPrintVars(report, v);
  report.setDataset(QStringLiteral("kccb"), Q_Kcjs.columns(), Q_Kcjs.rows());
  ShowReport(report, this);
}

void TF_Kccb::btnExport1Click() { ExportShownList(cxGrid1View); }

void TF_Kccb::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearch1Click();
  QDialog::keyPressEvent(e);
}
