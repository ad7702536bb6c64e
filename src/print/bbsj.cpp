// "报表设计": the report template catalogue.
#include "print/bbsj.h"

#include "base/gridquery.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/catalogue.h"
#include "platform/modal.h"
#include "print/reportdesign.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lists the report templates of one group or of all, opens the chosen one in the editor and can
// rebuild the catalogue. The first show event runs FormActivate, which fills the group box and
// loads the grid; after that a change of group reloads it through loadList. The flag activated_
// separates the two phases, and closing the window empties the grid.
TF_Bbsj::TF_Bbsj(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Bbsj"));
  setWindowTitle(QStringLiteral("报表设计"));
  resize(760, 560);
  btnDesign = MakeButton(QStringLiteral("设计报表"), this);
  comLx = new QComboBox(this);
  btnDefault = MakeButton(QStringLiteral("读取报表信息"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnDesign, btnDefault, btnExit}) b->setAutoDefault(false);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("b_sn"), QStringLiteral("编号"), 90);
  grid->addColumn(QStringLiteral("b_name"), QStringLiteral("报表名称"), 240);
  grid->addColumn(QStringLiteral("b_file"), QStringLiteral("报表文件名称"), 160);
  grid->addColumn(QStringLiteral("b_lxmc"), QStringLiteral("报表分类"), 110);
  grid->column(0).summary().setKind(SummaryKind::Count);
  grid->column(0).summary().setPrefix(QStringLiteral("记录数："));

  auto* bar = new QHBoxLayout;
  bar->addWidget(btnDesign);
  bar->addSpacing(16);
  bar->addWidget(new QLabel(QStringLiteral("报表分类："), this));
  bar->addWidget(comLx);
  bar->addWidget(btnDefault);
  bar->addStretch();
  bar->addWidget(btnExit);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(bar);
  lay->addWidget(grid, 1);

  connect(btnDesign, &QPushButton::clicked, this, [this] { btnDesignClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  // Clearing and filling the box in FormActivate also changes its index; the flag keeps those
  // changes from each running a query.
  connect(comLx, &QComboBox::currentIndexChanged, this, [this](int) {
    if (activated_) comLxChange();
  });
  grid->onDoubleClick = [this](int row) { gridDblClick(row); };
  FitWindowToScreen(this);
}

void TF_Bbsj::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) FormActivate();
}

void TF_Bbsj::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

void TF_Bbsj::FormActivate() {
  ApplyFontSize(this);
  // Lowered again here so that a repeated call refills the box just as quietly; loadList then runs
  // once at the end.
  activated_ = false;
  comLx->clear();
  comLx->addItem(QStringLiteral("所有类型"));
  comLx->addItems(ReportGroupCaptions());
  comLx->setCurrentIndex(0);
  activated_ = true;
  loadList();
}

void TF_Bbsj::FormClose() { grid->clearData(); }

void TF_Bbsj::loadList() {
  TQuery q;
  // Entry 0 of the box means all types, so the group is the index less one: entry 0 gives -1 (all
  // rows), entry 2 gives group 1.
  OpenReportCatalogue(q, comLx->currentIndex() - 1);
  ShowQueryInGrid(grid, q);
  if (grid->rowCount() > 0) grid->setCurrentRow(0);
}

void TF_Bbsj::comLxChange() { loadList(); }

void TF_Bbsj::btnDesignClick() {
  if (grid->rowCount() == 0) return;
  // With rows listed but none current, the first one is opened.
  const int row = grid->currentRow() < 0 ? 0 : grid->currentRow();
  const QString file = grid->value(row, QStringLiteral("b_file")).toString();
  try {
    // The editor is built inside the try as well, so an AppError from its constructor is shown as
    // a message too.
    TF_ReportDesign dlg(file, ReportDesignRight(), this);
    RunModal(&dlg);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TF_Bbsj::gridDblClick(int row) {
  // A negative row leaves the selection alone, and the current row is opened.
  if (row >= 0) grid->setCurrentRow(row);
  btnDesignClick();
}

void TF_Bbsj::btnDefaultClick() {
  if (!AskDestructive(QStringLiteral("您确定要读取默认报表吗？"))) return;
  try {
    ReloadReportCatalogue();
  } catch (const AppError& e) {
    ShowInfo(e.message());
    // After a failed rebuild the list stays as it was. After a successful one loadList reads it
    // again under the group still chosen in the box.
    return;
  }
  loadList();
}

void TF_Bbsj::btnExitClick() { close(); }

void TF_Bbsj::keyPressEvent(QKeyEvent* e) {
  // Esc goes through close() so that closeEvent, and with it FormClose, runs; QDialog's own
  // handling calls reject(), which does not deliver closeEvent here.
  if (e->key() == Qt::Key_Escape) btnExitClick();
  else QDialog::keyPressEvent(e);
}
