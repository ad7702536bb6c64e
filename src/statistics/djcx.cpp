// "单据查询": the documents of every stock kind of a period in one list with the goods lines of the selected.
#include "statistics/djcx.h"

#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "statistics/djcxlogic.h"
#include "statistics/docpreview.h"
#include "statistics/statwidgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The field names are the column aliases kindSelect in djcxlogic.cpp gives its select.
// FormActivate looks up a_name and dsort to hide them and uses the result unchecked, so both must
// stay in this list.
QList<TColumnSpec> DjcxListColumns() {
  using K = ColumnKind;
  return {{"djh", "单据号", 110},     {"rq", "开单日期", 130},         {"zflx", "单据类型", 80},
          {"ghskh", "供货商/客户", 120}, {"ck_name", "仓库名称", 80},     {"yfje", "应付金额", 80, K::Money},
          {"sfje", "实付金额", 80, K::Money}, {"u_name", "经办人", 70}, {"djh2", "原始单号", 100},
          {"dnote", "备注", 150},     {"a_name", "a_name", 40},        {"dsort", "dsort", 40}};
}

QList<TColumnSpec> DjcxLineColumns() {
  return {{"g_sn", "商品编号", 100}, {"g_name", "商品名称", 200}, {"dw_name", "单位", 60},
          {"gg_name", "规格型号", 120}, {"color_name", "颜色", 80}, {"sl", "数量", 80, ColumnKind::Qty, false, true}};
}

}  // namespace

// Builds and connects the widgets but runs no query; the first search waits for FormActivate, when
// the window is shown.
TF_Djcx::TF_Djcx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Djcx"));
  setWindowTitle(QStringLiteral("单据查询"));
  // A widget that is not shown yet gets its resize event at the first showing, so resizeEvent does
  // not run here, before lowerPanel exists.
  resize(1100, 680);
  auto* v = new QVBoxLayout(this);

  auto* tools = new QHBoxLayout;
  btnChakan2 = MakeButton(QStringLiteral("查看单据"), this);
  btnChakan2->setObjectName(QStringLiteral("btnChakan2"));
  btn_Exit3 = MakeButton(QStringLiteral("退出"), this);
  btn_Exit3->setObjectName(QStringLiteral("btn_Exit3"));
  tools->addWidget(btnChakan2);
  tools->addWidget(btn_Exit3);
  tools->addStretch();
  v->addLayout(tools);

  auto* about = new QLabel(QStringLiteral("单据查询可以查询系统中的所有有关库存操作的单据，包括：\n"
                                          "采购进货单、采购退货单、销售单、销售退货单、库存调拨单、库存报损单、库存报溢单等。"),
                           this);
  about->setTextFormat(Qt::PlainText);
  v->addWidget(about);

  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("输入单据号、原始单号或备注信息进行查询："), this));
  tname = MakeStatSearchEdit(this);
  tname->setObjectName(QStringLiteral("tname"));
  tname->setMinimumWidth(160);
  filters->addWidget(tname);
  // The callback ends up using cxGrid1 and xxnr, which are created further down, so it must not be
  // called before the constructor is done.
  period = new TStatPeriodBar(this, [this] { btnSearch3Click(); });
  filters->addWidget(period);
  btnSearch3 = MakeButton(QStringLiteral("查询(F2)"), this);
  btnSearch3->setObjectName(QStringLiteral("btnSearch3"));
  filters->addWidget(btnSearch3);
  filters->addStretch();
  v->addLayout(filters);

  cxGrid1 = new TDataGrid(this);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  v->addWidget(cxGrid1, 1);

  lowerPanel = new QWidget(this);
  auto* lv = new QVBoxLayout(lowerPanel);
  lv->setContentsMargins(0, 0, 0, 0);
  xxnr = new QLabel(lowerPanel);
  xxnr->setObjectName(QStringLiteral("xxnr"));
  xxnr->setTextFormat(Qt::PlainText);
  lv->addWidget(xxnr);
  cxGrid2 = new TDataGrid(lowerPanel);
  cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
  lv->addWidget(cxGrid2, 1);
  v->addWidget(lowerPanel);

  QObject::connect(btnSearch3, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  QObject::connect(btnChakan2, &QPushButton::clicked, this, [this] { btnChakan2Click(); });
  QObject::connect(btn_Exit3, &QPushButton::clicked, this, [this] { close(); });
  cxGrid1->onCurrentRowChanged = [this](int) { setDjDetail(); };
  cxGrid1->onDoubleClick = [this](int) { btnChakan2Click(); };
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  QObject::connect(f2, &QShortcut::activated, this, [this] { btnSearch3Click(); });
}

// Spontaneous show events come from the window system, such as a restore after minimising. Leaving
// them out keeps the user's period, search text and selection.
void TF_Djcx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TF_Djcx::closeEvent(QCloseEvent* e) {
  Q_Djcx1.close();
  Q_Djcx2.close();
  QDialog::closeEvent(e);
}

// Escape arrives here without a close event, so the queries are closed here as well.
// QDialog::closeEvent calls reject() on a visible dialog, so closing the window can close them
// twice.
void TF_Djcx::reject() {
  Q_Djcx1.close();
  Q_Djcx2.close();
  QDialog::reject();
}

void TF_Djcx::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The lines take a fixed share of a small window and half of what is left of a taller one.
  lowerPanel->setFixedHeight(height() <= 650 ? 245 : (height() - 260) / 2);
}

// The order matters: period and text are reset before setInitValue reads them, and both grids have
// their columns before they are filled.
void TF_Djcx::FormActivate() {
  ApplyFormFont(this);
  period->setCurrentMonth();
  tname->clear();
  SetupGridColumns(cxGrid1, DjcxListColumns());
  for (const char* f : {"a_name", "dsort"}) cxGrid1->columnByField(QLatin1String(f))->setVisible(false);
  // The label under djh and the row count under rq are read together as one footer text, e.g.
  // "单据合计：" followed by 12.
  cxGrid1->columnByField(QStringLiteral("djh"))->summary().setKind(SummaryKind::Label);
  cxGrid1->columnByField(QStringLiteral("djh"))->summary().setPrefix(QStringLiteral("单据合计："));
  cxGrid1->columnByField(QStringLiteral("rq"))->summary().setKind(SummaryKind::Count);
  cxGrid1->columnByField(QStringLiteral("rq"))->summary().setDisplayFormat(QStringLiteral("0"));
  SetupGridColumns(cxGrid2, DjcxLineColumns());
  ShowRowCountFooter(cxGrid2, QStringLiteral("g_sn"));
  setInitValue();
}

void TF_Djcx::btnSearch3Click() {
  setInitValue();
  setDjDetail();
}

void TF_Djcx::setInitValue() {
  TDjcxFilter f;
  f.from = period->from();
  f.to = period->to();
  f.text = tname->text();
  // The filter is emptied first so that one set on the previous result does not narrow the new
  // list.
  cxGrid1->setFilter({});
  RunDjcxList(Q_Djcx1, f);
  FillGrid(cxGrid1, Q_Djcx1);
  // Without a current row setDjDetail would show no lines, so the first document is selected.
  if (cxGrid1->rowCount() > 0 && cxGrid1->currentRow() < 0) cxGrid1->setCurrentRow(0);
  // Called directly because the row handler cannot be relied on here: the new list may be empty,
  // or may keep the same row index with another document in it.
  setDjDetail();
  cxGrid1->setFocus();
}

void TF_Djcx::setDjDetail() {
  const int r = cxGrid1->currentRow();
  if (cxGrid1->rowCount() == 0 || r < 0) {
    // Filling from the closed query empties the lower grid, so no lines of an earlier document
    // stay under an empty list.
    Q_Djcx2.close();
    FillGrid(cxGrid2, Q_Djcx2);
    xxnr->clear();
    return;
  }
  const QString number = cxGrid1->value(r, QStringLiteral("djh")).toString();
  xxnr->setText(QStringLiteral("单据") + number + QStringLiteral("的详细内容："));
  if (RunDjcxLines(Q_Djcx2, number)) FillGrid(cxGrid2, Q_Djcx2);
}

void TF_Djcx::btnChakan2Click() {
  if (cxGrid1->rowCount() == 0) return;
  // With rows but no current one, the first document is previewed.
  const int r = cxGrid1->currentRow() >= 0 ? cxGrid1->currentRow() : 0;
  // A missing template, for instance, raises an AppError. It is shown as a message here because
  // exceptions must not pass through Qt's event loop.
  try {
    PreviewDocument(cxGrid1->value(r, QStringLiteral("djh")).toString(), true, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}
