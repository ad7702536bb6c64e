// The reprint window "补打当天小票".
#include "pos/posdyxp.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "pos/posgrids.h"
#include "pos/posreceipt.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Lists the till receipts of a date range in the upper grid, shows the lines of the selected one
// below and prints it again. Each showing sets both dates back to today and searches; a search
// refills the upper grid, and a change of its current row reloads the lower one. Buttons, a double
// click and the keys caught by the event filter lead to the same search and print methods, called
// through TApplication::guarded.
QString PosReceiptListSql() {
  // Compared as text, a bare day sorts before that day's times (2024-05-01 before 2024-05-01
  // 08:30:00), so the lower bound takes in the whole first day. The left join keeps receipts that
  // have no member row.
  return QStringLiteral(
      "select d.gl_djh, d.pos_xsrq, d.pos_yfje, d.a_name, h.hy_name, h.hy_bh from tzb_posxsd d left join tzb_hyxx h on"
      " h.hy_sn=d.hy_sn where d.pos_xsrq>=? and d.pos_xsrq<=? order by d.id desc");
}

QString PosReceiptLinesSql() {
  // In SQL, joining text with null gives null, so each name part is coalesced; a line whose goods
  // row is gone still appears. dhdj is the price after the rate: 10 at 0.9 gives 9.
  return QStringLiteral(
      "select p.g_sn, coalesce(g.g_name,'')||coalesce(p.g_tmbz,'')||coalesce(p.t_zp,'') as g_name, p.pos_dj, p.pos_dzl,"
      " p.pos_dj*p.pos_dzl as dhdj, p.pos_sl, p.pos_zje from tzb_posxssp p left join tzb_goods g on g.g_sn=p.g_sn"
      " where p.gl_djh=? order by p.id");
}

TF_Posxs_Dyxp::TF_Posxs_Dyxp(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Dyxp"));
  setWindowTitle(QStringLiteral("补打当天小票"));
  resize(860, 600);
  tdate1 = new QLineEdit(this);
  tdate2 = new QLineEdit(this);
  btnSearch2 = new QPushButton(QStringLiteral("查询(F2)"), this);
  btn_Prin = new QPushButton(QStringLiteral("打印F5"), this);
  btnExit = new QPushButton(QStringLiteral("退出Esc"), this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(new QLabel(QStringLiteral("查询日期："), this));
  strip->addWidget(tdate1);
  strip->addWidget(new QLabel(QStringLiteral("至"), this));
  strip->addWidget(tdate2);
  for (QPushButton* b : {btnSearch2, btn_Prin, btnExit}) {
    // In a dialog an auto-default button would be pressed by Enter, which here moves the focus
    // instead.
    b->setAutoDefault(false);
    strip->addWidget(b);
  }
  strip->addStretch(1);
  cxGrid1 = new TDataGrid(this);
  cxGrid1->addColumn(QStringLiteral("gl_djh"), QStringLiteral("销售单号"), 160);
  cxGrid1->addColumn(QStringLiteral("pos_xsrq"), QStringLiteral("销售时间"), 170);
  cxGrid1->addColumn(QStringLiteral("pos_yfje"), QStringLiteral("应付金额"), 110);
  cxGrid1->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 100);
  cxGrid1->column(0).summary().setKind(SummaryKind::Count);
  cxGrid1->column(0).summary().setPrefix(QStringLiteral("记录数："));
  cxGrid1->column(2).summary().setKind(SummaryKind::Sum);
  FormatMoneyColumn(cxGrid1->column(2));
  FormatMoneySummary(cxGrid1->column(2).summary());
  cxGrid1->setFooterVisible(true);
  Label1 = new QLabel(QStringLiteral("单据的详细信息"), this);
  cxGrid2 = new TDataGrid(this);
  AddPosLineColumns(cxGrid2);
  // These positions depend on the column order set up by AddPosLineColumns; a change there must be
  // followed here.
  for (int c : {2, 4, 6}) FormatMoneyColumn(cxGrid2->column(c));
  FormatMoneySummary(cxGrid2->column(6).summary());
  auto* v = new QVBoxLayout(this);
  v->addLayout(strip);
  v->addWidget(cxGrid1, 3);
  v->addWidget(Label1);
  v->addWidget(cxGrid2, 2);
  QObject::connect(btnSearch2, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSearch2Click(); }); });
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnPrinClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  cxGrid1->onCurrentRowChanged = [this](int) { showLines(); };
  cxGrid1->onDoubleClick = [this](int) { TApplication::guarded([this] { btnPrinClick(); }); };
  // Only these three widgets pass their keys to FormKeyDown; with the focus elsewhere the dialog's
  // ordinary key handling applies.
  for (QWidget* w : {static_cast<QWidget*>(tdate1), static_cast<QWidget*>(tdate2), static_cast<QWidget*>(cxGrid1->view())})
    w->installEventFilter(this);
}

void TF_Posxs_Dyxp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Posxs_Dyxp::FormActivate() {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  tdate1->setText(today);
  tdate2->setText(today);
  btnSearch2Click();
  cxGrid1->view()->setFocus();
}

void TF_Posxs_Dyxp::btnSearch2Click() {
  TQuery q;
  OpenQuery(q, PosReceiptListSql(), {tdate1->text().trimmed(), DayEndText(tdate2->text().trimmed())});
  ShowQueryInGrid(cxGrid1, std::move(q));
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
  // Called outright so that the lower grid also follows a search that finds nothing and selects no
  // row.
  showLines();
}

void TF_Posxs_Dyxp::showLines() { ShowSelectedPosLines(cxGrid1, cxGrid2, Label1, PosReceiptLinesSql(), QStringLiteral("单据的详细信息")); }

QString TF_Posxs_Dyxp::btnPrinClick() {
  const QString n = SelectedPosNumber(cxGrid1);
  if (n.isEmpty()) return {};
  PrintPosReceipt(n, 1);
  return n;
}

bool TF_Posxs_Dyxp::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnPrinClick(); }); return true;
    case Qt::Key_F2: TApplication::guarded([this] { btnSearch2Click(); }); return true;
    case Qt::Key_Return:
    // Returning true ends the key here, so the date field or grid never handles Enter itself.
    case Qt::Key_Enter: focusNextChild(); return true;
    default: return false;
  }
}

bool TF_Posxs_Dyxp::eventFilter(QObject*, QEvent* e) {
  // False hands the event on to the widget, which keeps typing and arrow keys working.
  if (e->type() != QEvent::KeyPress) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}
