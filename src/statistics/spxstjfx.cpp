// "单品分析": one goods item's sales this year.
#include "statistics/spxstjfx.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "statistics/spxstjfxlogic.h"
#include "platform/chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Shows the sales of the goods item in the session's PickedGoodsSn, as a table and as a line
// chart. Each showing by the program goes through FormActivate, which refills the table and
// returns to the first tab. A tab change or a click on a mode button sets a default period, swaps
// the period panels and runs the matching search; both searches end in drawLine. PickedGoodsSn has
// to be set before the dialog is shown, since every query reads it afresh. Nothing here fills
// spmc.
TF_Spxstj_Fx::TF_Spxstj_Fx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Spxstj_Fx"));
  setWindowTitle(QStringLiteral("单品分析"));
  resize(900, 600);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("商品名称："), this));
  spmc = new QLabel(this);
  spmc->setObjectName(QStringLiteral("spmc"));
  spmc->setStyleSheet(QStringLiteral("color: red;"));
  top->addWidget(spmc);
  top->addStretch();
  btn_Exit = new QPushButton(QStringLiteral("退出"), this);
  btn_Exit->setAutoDefault(false);
  top->addWidget(btn_Exit);
  v->addLayout(top);

  cxPage = new QTabWidget(this);
  cxGrid1 = new TDataGrid(cxPage);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  // The field names must match those initFxValue gives its rows: ts_dj holds the year, ts_sl the
  // month and ts_zje the day.
  SetupGridColumns(cxGrid1, {{"ts_note", "分析项目", 260},
                             {"ts_dj", "全年合计", 120, ColumnKind::Money},
                             {"ts_sl", "当月合计", 120, ColumnKind::Money},
                             {"ts_zje", "当日合计", 120, ColumnKind::Money},
                             {"ts_dzl", "ts_dzl", 40}});
  // Carries the item number of each row without showing it.
  cxGrid1->columnByField(QStringLiteral("ts_dzl"))->setVisible(false);
  cxPage->addTab(cxGrid1, QStringLiteral("表格显示"));

  auto* chartTab = new QWidget(cxPage);
  auto* cv = new QVBoxLayout(chartTab);
  auto* bar = new QHBoxLayout;
  rYfx = new QRadioButton(QStringLiteral("按月分析"), chartTab);
  rRfx = new QRadioButton(QStringLiteral("按日分析"), chartTab);
  rRfx->setChecked(true);
  bar->addWidget(rYfx);
  bar->addWidget(rRfx);
  RzPanel_Fx1 = new QWidget(chartTab);
  auto* d = new QHBoxLayout(RzPanel_Fx1);
  d->setContentsMargins(0, 0, 0, 0);
  d->addWidget(new QLabel(QStringLiteral("查询日期："), RzPanel_Fx1));
  tdate11 = new TDateEdit(RzPanel_Fx1);
  tdate12 = new TDateEdit(RzPanel_Fx1);
  d->addWidget(tdate11);
  d->addWidget(new QLabel(QStringLiteral("至"), RzPanel_Fx1));
  d->addWidget(tdate12);
  btnSearch1 = new QPushButton(QStringLiteral("查询"), RzPanel_Fx1);
  btnSearch1->setAutoDefault(false);
  d->addWidget(btnSearch1);
  bar->addWidget(RzPanel_Fx1);
  RzPanel_Fx2 = new QWidget(chartTab);
  auto* m = new QHBoxLayout(RzPanel_Fx2);
  m->setContentsMargins(0, 0, 0, 0);
  // Reads RzPanel_Fx2 when called, so the panel must exist before the first spin box is made.
  auto spin = [&](int lo, int hi) {
    auto* s = new QSpinBox(RzPanel_Fx2);
    s->setRange(lo, hi);
    return s;
  };
  nian1 = spin(1900, 2100);
  yue1 = spin(1, 12);
  nian2 = spin(1900, 2100);
  yue2 = spin(1, 12);
  m->addWidget(new QLabel(QStringLiteral("统计月份："), RzPanel_Fx2));
  m->addWidget(nian1);
  m->addWidget(new QLabel(QStringLiteral("年"), RzPanel_Fx2));
  m->addWidget(yue1);
  m->addWidget(new QLabel(QStringLiteral("月"), RzPanel_Fx2));
  m->addWidget(new QLabel(QStringLiteral("至"), RzPanel_Fx2));
  m->addWidget(nian2);
  m->addWidget(new QLabel(QStringLiteral("年"), RzPanel_Fx2));
  m->addWidget(yue2);
  m->addWidget(new QLabel(QStringLiteral("月"), RzPanel_Fx2));
  btnSearch2 = new QPushButton(QStringLiteral("查询"), RzPanel_Fx2);
  btnSearch2->setAutoDefault(false);
  m->addWidget(btnSearch2);
  bar->addWidget(RzPanel_Fx2);
  // Matches rRfx being checked above: only the day period is visible at first.
  RzPanel_Fx2->hide();
  bar->addStretch();
  cv->addLayout(bar);
  DBChart_Tjh = new TChartView(chartTab);
  cv->addWidget(DBChart_Tjh, 1);
  cxPage->addTab(chartTab, QStringLiteral("图表显示"));
  v->addWidget(cxPage, 1);

  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  // Listens to clicked, which setChecked does not emit, so the handlers can check their own button
  // without running again.
  QObject::connect(rRfx, &QRadioButton::clicked, this, [this] { rRfxClick(); });
  QObject::connect(rYfx, &QRadioButton::clicked, this, [this] { rYfxClick(); });
  // Connected after both tabs are added, because adding the first one already emits currentChanged
  // and would run a chart query during construction.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
}

void TF_Spxstj_Fx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring a minimized window;
  // they must not reset the tab or query again.
  if (!e->spontaneous()) FormActivate();
}

void TF_Spxstj_Fx::FormActivate() {
  ApplyFormFont(this);
  initFxValue();
  // Coming from the chart tab, this emits currentChanged and so redraws the day chart too; with
  // the table already in front it emits nothing.
  cxPage->setCurrentIndex(0);
}

void TF_Spxstj_Fx::initFxValue() {
  TQuery rows;
  std::vector<QVariantList> data;
  for (const TSpxsFxItem& it : SpxsSingleItemTable(Session().PickedGoodsSn, QDate::currentDate())) {
    // A figure the operator may not see stays empty.
    const bool shown = SpxsFxFigureAllowed(it.figure);
    // The values follow the order of the field list below. Without the cost price right, for
    // example, the profit, margin and cost rows keep their names but have no figures, while
    // quantities still show.
    data.push_back({it.note, shown ? QVariant(it.year) : QVariant(), shown ? QVariant(it.month) : QVariant(),
                    shown ? QVariant(it.day) : QVariant(), it.no});
  }
  rows.setRows({QStringLiteral("ts_note"), QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje"),
                QStringLiteral("ts_dzl")},
               std::move(data));
  FillGrid(cxGrid1, std::move(rows));
}

// Runs for either tab, so a month analysis or a typed period is lost on switching.
void TF_Spxstj_Fx::cxPageChange() { rRfxClick(); }

void TF_Spxstj_Fx::rRfxClick() {
  RzPanel_Fx1->show();
  RzPanel_Fx2->hide();
  const QDate today = QDate::currentDate();
  // The dates must be set before the search, which reads them back from the editors. Opened on 15
  // March, the chart covers 1 to 15 March.
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  // Needed when the call comes from cxPageChange, where month mode may still be checked.
  rRfx->setChecked(true);
  btnSearch1Click();
}

void TF_Spxstj_Fx::rYfxClick() {
  RzPanel_Fx2->show();
  RzPanel_Fx1->hide();
  const int year = QDate::currentDate().year();
  nian1->setValue(year);
  nian2->setValue(year);
  // The whole current year, including months still to come.
  yue1->setValue(1);
  yue2->setValue(12);
  rYfx->setChecked(true);
  btnSearch2Click();
}

void TF_Spxstj_Fx::btnSearch1Click() {
  drawLine(QStringLiteral("按日分析"), SpxsDayPoints(Session().PickedGoodsSn, tdate11->date(), tdate12->date()));
}

void TF_Spxstj_Fx::btnSearch2Click() {
  auto month = [](QSpinBox* y, QSpinBox* m) {
    // The month is padded to two digits because SpxsMonthPoints compares text: 2024 and 3 give
    // "2024-03", whereas "2024-3" would sort after "2024-12".
    return QStringLiteral("%1-%2").arg(y->value()).arg(m->value(), 2, 10, QLatin1Char('0'));
  };
  drawLine(QStringLiteral("按月分析"),
           SpxsMonthPoints(Session().PickedGoodsSn, month(nian1, yue1), month(nian2, yue2)));
}

void TF_Spxstj_Fx::drawLine(const QString& title, const std::vector<std::pair<QString, double>>& points) {
  QList<TChartPoint> pts;
  // Keeps the order of the queries, which sort by day or month; a period without rows has no point
  // rather than a zero.
  for (const auto& [label, value] : points) pts << TChartPoint{label, value};
  DBChart_Tjh->setPoints(pts, {ChartKind::Line, ChartMarks::Value, title, {}, false});
}
