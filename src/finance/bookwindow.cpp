// The two-tab book window the cash journal and the expense book share.
#include "finance/bookwindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "finance/financewidgets.h"
#include "platform/datagrid.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "platform/widgets.h"

// Runs a dialog whose tab 0 holds pending entries and tab 1 statistics, while the derived class
// supplies the searches. The constructor makes only an empty tab widget; the date edits, buttons
// and grids start null and must be set before resetView or printing uses them. Showing the window
// calls FormActivate, and later tab changes, F2 and date presets search the tab in front.
TFinanceBookWindow::TFinanceBookWindow(const QString& caption, QWidget* owner) : QDialog(owner) {
  setWindowTitle(caption);
  resize(1100, 620);
  cxPage = new QTabWidget(this);
  auto* root = new QVBoxLayout(this);
  root->addWidget(cxPage);
}

void TFinanceBookWindow::addViewSwitch(QHBoxLayout* row, QWidget* tab) {
  rMxb = new QRadioButton(QStringLiteral("明细表"), tab);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), tab);
  row->addWidget(rMxb);
  row->addWidget(rHzb);
}

void TFinanceBookWindow::setStatGrids(TDataGrid* detail, TDataGrid* summary) {
  detail_ = detail;
  summary_ = summary;
  // The clicked signal comes from the user, not from setChecked, so resetView can select the
  // detail view without starting a search.
  for (QRadioButton* r : {rMxb, rHzb})
    connect(r, &QRadioButton::clicked, this, [this] {
      detail_->setVisible(rMxb->isChecked());
      summary_->setVisible(rHzb->isChecked());
      btnSearch2Click();
    });
  // QTabWidget also emits currentChanged when its first tab is added, so connecting earlier would
  // search a half-built window.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) { i == 0 ? btnSearch1Click() : btnSearch2Click(); });
}

void TFinanceBookWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring a minimised window;
  // skipping them keeps the user's filters.
  if (!e->spontaneous()) FormActivate();
}

void TFinanceBookWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return cxPage->currentIndex() == 0 ? btnSearch1Click() : btnSearch2Click();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

void TFinanceBookWindow::resetView(bool mayApprove) {
  ApplyFormFont(this);
  const QDate today = QDate::currentDate(), first(today.year(), today.month(), 1);
  for (TDateEdit* d : {tdate11, tdate21}) d->setDate(first);
  for (TDateEdit* d : {tdate12, tdate22}) d->setDate(today);
  rMxb->setChecked(true);
  // setChecked ran no click handler, so the grids are switched by hand here.
  detail_->show();
  summary_->hide();
  btn_Check->setEnabled(mayApprove);
  btn_UnChk->setEnabled(mayApprove);
}

void TFinanceBookWindow::showStatisticsTab() {
  // Without the blocker a real tab change would search twice; the explicit call also covers tab 1
  // already being current.
  const QSignalBlocker block(cxPage);
  cxPage->setCurrentIndex(1);
  btnSearch2Click();
}

// Goes by the radio button because a grid on a hidden tab reports itself as not visible.
TDataGrid* TFinanceBookWindow::visibleStatGrid() const { return rHzb->isChecked() ? summary_ : detail_; }

void TFinanceBookWindow::setDatePreset(int item) {
  const bool pending = cxPage->currentIndex() == 0;
  ApplyDatePreset(item, pending ? tdate11 : tdate21, pending ? tdate12 : tdate22);
  pending ? btnSearch1Click() : btnSearch2Click();
}

void TFinanceBookWindow::printPending(const QString& templateName) {
  if (cxPendingGrid_->rowCount())
    PreviewFinanceList(templateName, *cxPendingGrid_, tdate11->date(), tdate12->date(), this);
}

void TFinanceBookWindow::printStatistics(const QString& detailTemplate, const QString& summaryTemplate) {
  TDataGrid* g = visibleStatGrid();
  if (g->rowCount())
    PreviewFinanceList(rHzb->isChecked() ? summaryTemplate : detailTemplate, *g, tdate21->date(), tdate22->date(), this);
}

void TFinanceBookWindow::exportStatistics() {
  if (TDataGrid* g = visibleStatGrid(); g->rowCount()) ExportListGrid(*g);
}
