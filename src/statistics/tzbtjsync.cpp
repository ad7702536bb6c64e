// "出库成本价同步" and "tzb差额核对": the two dialogs of "价格核对" in the summary window.
#include "statistics/tzbtjsync.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/apperror.h"
#include "statistics/statfilter.h"
#include "statistics/tzbtj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

namespace {

const char* const kSyncDone = "单价同步完成！";

// All warehouses after "所有仓库", or for an operator bound to warehouses only his own.
void fillSyncWarehouses(TKeyedComboBox* box) {
  // FormActivate fills the box again at every show, so the old entries must go first or each
  // warehouse would be listed twice.
  box->clear();
  const bool bound = OperatorBoundToWarehouses();
  for (const TStatWarehouse& w : StatWarehouseList())
    if (!(bound && w.key == kAllWarehouses)) box->addKeyedItem(w.name, w.key);
  // Selects the first entry explicitly: "all warehouses" if the list starts with it, or a bound
  // operator's first own warehouse.
  if (box->count() > 0) box->setCurrentIndex(0);
}

// Plain text format keeps Qt from reading characters such as "<" in a note as rich text markup.
QLabel* syncNote(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

QString syncWarehouseKey(TKeyedComboBox* box) {
  const QString k = box->currentKey();
  return k.isEmpty() ? kAllWarehouses : k;
}

}  // namespace

// Returns true only if RunCostSync came back without an exception. A std::exception is shown to
// the user here and becomes false, so callers need no message of their own. That message says all
// changes were undone, so RunCostSync has to stay all-or-nothing. The progress bar may be null.
bool RunCostSyncReported(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                         QProgressBar* progress) {
  try {
    RunCostSync(pairs, rewriteLines, start, [progress](int done, int total) {
      if (!progress) return;
      // Integer percentage: 3 of 8 gives 300 / 8 = 37. A total of 0 counts as finished, which also
      // avoids dividing by zero.
      progress->setValue(total > 0 ? done * 100 / total : 100);
      // Paints at once, because control does not return to the event loop from here until the
      // whole run is over.
      progress->repaint();
    });
  } catch (const std::exception& e) {
    if (progress) progress->setValue(0);
    ShowInfo(QStringLiteral("单价同步失败，所有修改已撤销：") + ExceptionText(e));
    return false;
  }
  // Set here as well, so that the bar ends full even if the callback never reported a last step.
  if (progress) progress->setValue(100);
  return true;
}

// ============================================================ the common dialog

TTzbtjSyncDialog::TTzbtjSyncDialog(TF_Tzbtj* summary, const QString& name, const QString& caption, QWidget* owner)
    : QDialog(owner), summary_(summary) {
  setObjectName(name);
  setWindowTitle(caption);
  v_ = new QVBoxLayout(this);
}

// The row is returned without being added to the dialog's layout. The caller may append more
// widgets to it and must then hand it to addRest, which puts it in place.
QHBoxLayout* TTzbtjSyncDialog::addStartRow(const QString& dateCaption) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(dateCaption, this));
  tdate1 = new TDateEdit(this);
  tdate1->setObjectName(QStringLiteral("tdate1"));
  row->addWidget(tdate1);
  row->addSpacing(12);
  return row;
}

// Widgets go into v_ from top to bottom, so the order of these statements is the order on screen.
// Call it once, after addStartRow, as it creates the fields that runPairs and the FormActivate
// methods use.
void TTzbtjSyncDialog::addRest(QHBoxLayout* row, const std::function<void()>& afterRewrite, const QStringList& notes) {
  row->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
  comCk = new TKeyedComboBox(this);
  comCk->setObjectName(QStringLiteral("comCk"));
  comCk->setMinimumWidth(120);
  row->addWidget(comCk, 1);
  v_->addLayout(row);
  chkJg = new QCheckBox(QStringLiteral("修改原始单据的价格（销售单修改成本价）"), this);
  chkJg->setObjectName(QStringLiteral("chkJg"));
  v_->addWidget(chkJg);
  // Lets a dialog insert its own widgets between the check box and the notes. The test is needed
  // because calling an empty std::function throws.
  if (afterRewrite) afterRewrite();
  auto* box = new QGroupBox(QStringLiteral("出库成本价同步说明"), this);
  auto* bv = new QVBoxLayout(box);
  for (const QString& n : notes) bv->addWidget(syncNote(n, box));
  v_->addWidget(box);
  progress = new QProgressBar(this);
  progress->setRange(0, 100);
  progress->setValue(0);
  v_->addWidget(progress);
  const TDialogButtons b = AddDialogButtons(this, v_, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"),
                                            [this] { btnSaveClick(); });
  btnSave = b.ok;
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnExit = b.exit;
  btnExit->setObjectName(QStringLiteral("btnExit"));
}

// Shared end of both save handlers. On failure the dialog stays open with its settings, so the
// user can try again. On success the summary is refreshed before the message appears, and accept
// closes the dialog last. The refresh callbacks use summary_ unchecked and rely on the test here.
void TTzbtjSyncDialog::runPairs(const QList<TCostSyncPair>& pairs, const QString& start,
                                const std::function<void()>& refresh) {
  if (!RunCostSyncReported(pairs, chkJg->isChecked(), start, progress)) return;
  if (summary_) refresh();
  ShowInfo(QString::fromUtf8(kSyncDone));
  accept();
}

void TTzbtjSyncDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Resetting the fields then would discard what the user had entered.
  if (!e->spontaneous()) FormActivate();
}

void TTzbtjSyncDialog::keyPressEvent(QKeyEvent* e) {
  // Other keys go to QDialog, which closes the dialog on Esc.
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  QDialog::keyPressEvent(e);
}

// ============================================================ synchronisation

TF_Tzbtj_Tb::TF_Tzbtj_Tb(TF_Tzbtj* summary, QWidget* owner)
    : TTzbtjSyncDialog(summary, QStringLiteral("F_Tzbtj_Tb"), QStringLiteral("出库成本价同步"), owner) {
  addRest(addStartRow(QStringLiteral("开始同步日期：")), {},
          {QStringLiteral("1、正常情况下不需要进行出库成本价同步。"),
           QStringLiteral("2、先录入了销售单，后录入了日期更早的采购进货单时，销售单的成本价与库存的移动平均成本价不一致，需要同步。"),
           QStringLiteral("3、正常的业务顺序是先入库，后出库；本功能用于出库成本价与库存移动平均成本价不一致的单据。"),
           QStringLiteral("4、同步会修改数据，并且不可恢复，请在同步之前做好数据备份。")});
  resize(560, 330);
}

void TF_Tzbtj_Tb::FormActivate() {
  ApplyFormFont(this);
  const QDate today = QDate::currentDate();
  // First day of the previous month: 15 March gives 1 March, then 1 February. In January,
  // addMonths steps back into December of the year before.
  tdate1->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
  chkJg->setChecked(false);
  progress->setValue(0);
  fillSyncWarehouses(comCk);
}

// Only the exact text "1" passes true to SyncGoodsCost; any other flag, including an empty one,
// passes false.
int TF_Tzbtj_Tb::updateglist(const QString& goods, const QString& warehouse, const QString& flag,
                             const QString& start) {
  return SyncGoodsCost(goods, warehouse, flag == QLatin1String("1"), start);
}

void TF_Tzbtj_Tb::btnSaveClick() {
  // Answering no closes the whole dialog instead of returning to it.
  if (!AskYesNo(QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"))) {
    reject();
    return;
  }
  // Read once, so that the choice of pairs and the run itself start from the same date.
  const QString start = tdate1->dateText();
  runPairs(CostSyncPairs(start, syncWarehouseKey(comCk)), start, [this] { summary_->reopenDetail(); });
}

// ============================================================ difference check

TF_Tzbtj_Cehd::TF_Tzbtj_Cehd(TF_Tzbtj* summary, QWidget* owner)
    : TTzbtjSyncDialog(summary, QStringLiteral("F_Tzbtj_Cehd"), QStringLiteral("tzb差额核对"), owner) {
  QHBoxLayout* row = addStartRow(QStringLiteral("开始核对日期："));
  row->addWidget(new QLabel(QStringLiteral("核对范围："), this));
  comFw = new QComboBox(this);
  comFw->setObjectName(QStringLiteral("comFw"));
  // The order matters: btnSaveClick takes index 0 as the selected goods item and anything else as
  // all rows.
  comFw->addItems({QStringLiteral("当前选中的商品"), QStringLiteral("所有商品")});
  row->addWidget(comFw);
  row->addSpacing(12);
  addRest(
      row,
      [this] {
        // Runs inside addRest during construction, which places the line under the check box.
        // FormActivate relies on it existing.
        tmsg = new QLineEdit(this);
        tmsg->setObjectName(QStringLiteral("tmsg"));
        tmsg->setReadOnly(true);
        v_->addWidget(tmsg);
      },
      {QStringLiteral("1、只核对差额金额大于 1 或者小于 -1 的商品。"),
       QStringLiteral("2、如果核对之后仍然出现差额金额大于 1 或者小于 -1 的商品，请检查 系统参数中"
                      "金额小数位数。增加金额小数位数，可以减少差额金额。"),
       QStringLiteral("3、修改金额小数位数后新的入库单据会按照新的小数位数计算，历史信息不会改变。"),
       QStringLiteral("4、差额核对会改变tzb的数据，请在核对之前做好数据备份。")});
  resize(600, 360);
}

void TF_Tzbtj_Cehd::FormActivate() {
  ApplyFormFont(this);
  comFw->setCurrentIndex(0);
  chkJg->setChecked(false);
  progress->setValue(0);
  fillSyncWarehouses(comCk);
  tmsg->clear();
  if (!summary_) return;
  // Starts from the summary's own period, the one its differences belong to, instead of the
  // previous month used by the other dialog.
  tdate1->setDate(summary_->period->from());
  const TDataGrid* g = summary_->cxGrid2;
  const int r = g->currentRow();
  // A negative row means nothing is selected; the line then stays empty.
  if (r >= 0)
    tmsg->setText(QStringLiteral("当前商品：") + g->value(r, QStringLiteral("g_sn")).toString() + QStringLiteral("  ") +
                  g->value(r, QStringLiteral("g_name")).toString() + QStringLiteral("，差额：") +
                  VariantText(g->value(r, QStringLiteral("ceje"))));
}

void TF_Tzbtj_Cehd::btnSaveClick() {
  if (!AskYesNo(QStringLiteral("金额核对会修改数据，\r\n\r\n并且不可恢复。现在是否核对？"))) {
    reject();
    return;
  }
  // Collects goods code and difference from the summary grid as it stands, without querying again.
  // No threshold is applied here; every row taken goes to DifferencePairs. The list stays empty
  // without a summary window, or when the selected item is asked for and no row is current.
  QList<TDifferenceRow> rows;
  if (summary_) {
    const TDataGrid* g = summary_->cxGrid2;
    auto take = [&](int r) {
      rows.append({g->value(r, QStringLiteral("g_sn")).toString(), g->value(r, QStringLiteral("ceje")).toDouble()});
    };
    if (comFw->currentIndex() == 0) {
      if (g->currentRow() >= 0) take(g->currentRow());
    } else {
      for (int r = 0; r < g->rowCount(); ++r) take(r);
    }
  }
  const QString start = tdate1->dateText();
  // The differences are shown in the summary, so its search is run again, where the other dialog
  // only reopens the detail.
  runPairs(DifferencePairs(rows, CostSyncWarehouses(syncWarehouseKey(comCk))), start,
           [this] { summary_->btnSearch1Click(); });
}
