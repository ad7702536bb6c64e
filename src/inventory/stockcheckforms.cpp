// The stock maintenance windows.
#include "inventory/stockcheckforms.h"

#include "base/writecheck.h"

#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "inventory/stockchecklogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Makes two windows available by name through RegisterForm. The rebuild and sync dialogs are not
// registered: they need the check window that opens them, and it creates them directly.
void RegisterStockCheckForms() {
  RegisterForm(QStringLiteral("TF_kccx_Hd"), [](QWidget* owner) -> QDialog* { return new TF_kccx_Hd(owner); });
  RegisterForm(QStringLiteral("TF_Kccx_Jj"), [](QWidget* owner) -> QDialog* { return new TF_Kccx_Jj(owner); });
}

// Refills the box from scratch, so calling it again adds no duplicates, and selects the first
// warehouse. An empty list leaves nothing selected; the callers turn an empty key into "-1".
void FillStockCheckWarehouses(TKeyedComboBox* box) {
  box->clear();
  for (const TWarehouseChoice& w : StockCheckWarehouses()) box->addKeyedItem(w.name, w.key);
  if (box->count() > 0) box->setCurrentIndex(0);
}

namespace {

QLabel* noteLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Plain text keeps Qt from reading a note as markup, and word wrap lets long notes break instead
  // of widening the dialog.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// Runs a job and says so when it fails; everything it wrote is rolled back by then.
bool runReported(const std::function<void()>& job) {
  // Handlers are tried in order, so WriteRefusal has to come before the general one; otherwise a
  // refusal could be reported as a failed and undone operation. The result tells the caller
  // whether to go on or leave its dialog open.
  try {
    job();
    return true;
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());  // refused before anything was written
    return false;
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("操作失败，所有修改已撤销：") + ExceptionText(e));
    return false;
  }
}

}  // namespace

// ============================================================ the check

TF_kccx_Hd::TF_kccx_Hd(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_kccx_Hd"));
  setWindowTitle(QStringLiteral("库存核对"));
  auto* v = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  btn_Cxjs = MakeButton(QStringLiteral("重新计算"), this);
  btnKchd = MakeButton(QStringLiteral("库存同步"), this);
  btn_Export = MakeButton(QStringLiteral("导出"), this);
  btn_Exit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btn_Cxjs, btnKchd, btn_Export, btn_Exit}) bar->addWidget(b);
  bar->addStretch();
  v->addLayout(bar);

  auto* notes = new QVBoxLayout;
  notes->setSpacing(2);
  for (const char* t : {"说明：", "下表中列出的是库存数量与tzb统计表中的结存数量不符的信息。",
                        "出现库存数量不符的信息时，可以通过重新计算功能，重新计算tzb统计表的结存数量。",
                        "重新计算后库存数量仍然不符时，可以使用库存同步功能进行库存调整。"})
    notes->addWidget(noteLabel(QString::fromUtf8(t), this));
  v->addLayout(notes);

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
  comCk = new TKeyedComboBox(this);
  comCk->setMinimumWidth(140);
  search->addWidget(comCk);
  search->addWidget(new QLabel(QStringLiteral("请输入商品名称或编号或规格颜色或仓库名称："), this));
  tKey = new QLineEdit(this);
  tKey->setMaxLength(64);
  search->addWidget(tKey, 1);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询(F2)"), this);
  search->addWidget(btnSearch1);
  v->addLayout(search);

  cxGrid1View = new TDataGrid(this);
  SetupGridColumns(cxGrid1View, {{"g_sn", "商品编号", 100},
                                 {"g_name", "商品名称", 160},
                                 {"dw_name", "单位", 50},
                                 {"gg_name", "规格型号", 90},
                                 {"color_name", "颜色", 60},
                                 {"ck_name", "所在仓库", 90},
                                 {"kc_sl", "当前库存", 80, ColumnKind::Qty, false, true},
                                 {"kc_zsl", "帐面库存(含未入库)", 120, ColumnKind::Qty},
                                 {"gl_kc", "结存数量", 80, ColumnKind::Qty, false, true}});
  ShowRowCountFooter(cxGrid1View, QStringLiteral("g_sn"));
  cxGrid1View->setFooterVisible(true);
  v->addWidget(cxGrid1View, 1);

  connect(btn_Cxjs, &QPushButton::clicked, this, [this] { btn_CxjsClick(); });
  connect(btnKchd, &QPushButton::clicked, this, [this] { btnKchdClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  resize(1000, 600);
  FitWindowToScreen(this);
}

void TF_kccx_Hd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Restoring the window from the task bar sends a spontaneous event and must not clear the
  // filters; only a show made by the program starts afresh.
  if (!e->spontaneous()) FormActivate();
}

// Clears the search text and refills the warehouses before searching, because btnSearch1Click
// reads both.
void TF_kccx_Hd::FormActivate() {
  ApplyFormFont(this);
  tKey->clear();
  FillStockCheckWarehouses(comCk);
  btnSearch1Click();
  // The book stock column makes sense only when the check uses that figure, so its visibility is
  // decided again at each activation.
  if (TGridColumn* c = cxGrid1View->columnByField(QStringLiteral("kc_zsl"))) c->setVisible(StockCheckUsesBookStock());
}

// Loads the differences into Q_GhsDjFk and shows them. The query object matters beyond the grid:
// TF_Kccx_Tb takes the rows to sync from it, so each search also decides what a later sync covers.
void TF_kccx_Hd::btnSearch1Click() {
  const QString wh = comCk->currentKey().isEmpty() ? QStringLiteral("-1") : comCk->currentKey();
  RunStockCheck(Q_GhsDjFk, wh, tKey->text());
  ShowQueryInGrid(cxGrid1View, Q_GhsDjFk);
}

// The dialog gets this window as its owner and refreshes the list through it after a successful
// rebuild, so nothing is left to do once it closes.
void TF_kccx_Hd::btn_CxjsClick() {
  TF_Kccx_Js dlg(this);
  RunModal(&dlg);
}

void TF_kccx_Hd::btnKchdClick() {
  // With no differences listed there is nothing to sync, so the dialog is not opened.
  if (cxGrid1View->rowCount() == 0) return;
  TF_Kccx_Tb dlg(this);
  RunModal(&dlg);
}

void TF_kccx_Hd::btn_ExportClick() { ExportShownList(cxGrid1View); }

// ============================================================ rebuild

TF_Kccx_Js::TF_Kccx_Js(TF_kccx_Hd* check) : QDialog(check), check_(check) {
  setWindowTitle(QStringLiteral("重新计算结存数据"));
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("开始计算日期："), this), 0, 0);
  tdate1 = new TDateEdit(this);
  g->addWidget(tdate1, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("当前仓库："), this), 1, 0);
  comCk = new TKeyedComboBox(this);
  g->addWidget(comCk, 1, 1);
  g->setColumnStretch(1, 1);
  v->addLayout(g);

  auto* box = new QGroupBox(QStringLiteral("重新计算tzb统计说明"), this);
  auto* bv = new QVBoxLayout(box);
  for (const char* t : {"1、当tzb统计表的期末结存与期初结存及本期出入库不符时，可以重新计算结存数据。",
                        "2、从开始计算日期起，逐笔重新计算各商品在各仓库的结存数量、结存金额和成本均价。",
                        "3、重新计算后，商品的总库存与库存查询中的库存数量一致。",
                        "4、重新计算同时按销售和销售退货记录更新各仓库的商品销售数量。",
                        "5、重新计算会修改数据，并且不可恢复。计算前请做好备份。"})
    bv->addWidget(noteLabel(QString::fromUtf8(t), box));
  v->addWidget(box);
  progress = new QProgressBar(this);
  progress->setRange(0, 100);
  progress->setValue(0);
  v->addWidget(progress);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnSaveClick(); });
  // Called last, since it fills the date edit and warehouse box created above.
  FormActivate();
  FitWindowToScreen(this);
}

void TF_Kccx_Js::FormActivate() {
  ApplyFormFont(this);
  const QDate today = QDate::currentDate();
  // Starts on the first day of the previous month: on 17 March that is 1 February, and in January
  // it is 1 December of the year before.
  tdate1->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
  FillStockCheckWarehouses(comCk);
}

// Asks first, then rebuilds from the chosen date for the chosen warehouse. Answering no closes the
// dialog, while a failed rebuild leaves it open for another try.
void TF_Kccx_Js::btnSaveClick() {
  if (!AskYesNo(QStringLiteral("重新计算会修改期末结存及其他数据，\r\n\r\n并且不可恢复。现在是否重新计算？"))) {
    reject();
    return;
  }
  const QString from = tdate1->dateText();
  // An empty key becomes "-1", the same value btnSearch1Click passes to the check, so both use one
  // convention for an entry without a key.
  const QString wh = comCk->currentKey().isEmpty() ? QStringLiteral("-1") : comCk->currentKey();
  const bool ok = runReported([&] {
    RebuildStockFigures(from, wh, [this](int done, int total) {
      // Integer percentage: 30 of 120 gives 25. A total of zero shows 100 and avoids a division by
      // zero.
      progress->setValue(total > 0 ? done * 100 / total : 100);
      // repaint draws the bar at once. The job holds up the event loop until it returns, so an
      // ordinary queued update would show only at the end.
      progress->repaint();
    });
  });
  // runReported has already told the user why it failed.
  if (!ok) return;
  // Brings the bar to the end even if the last progress call stopped short of it or none was made.
  progress->setValue(100);
  // The check list is read again before the message appears, so the user sees the remaining
  // differences behind it.
  check_->btnSearch1Click();
  ShowInfo(QStringLiteral("重新计算完成！"));
  accept();
}

// F5 goes through the same question as the button; other keys, Escape among them, are left to
// QDialog.
void TF_Kccx_Js::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  QDialog::keyPressEvent(e);
}

// ============================================================ sync

TF_Kccx_Tb::TF_Kccx_Tb(TF_kccx_Hd* check) : QDialog(check), check_(check) {
  setWindowTitle(QStringLiteral("库存同步"));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("选择数据同步方式："), this));
  comKctb = new QComboBox(this);
  comKctb->setMinimumWidth(240);
  row->addWidget(comKctb, 1);
  v->addLayout(row);
  auto* box = new QGroupBox(QStringLiteral("库存数据同步说明"), this);
  auto* bv = new QVBoxLayout(box);
  for (const char* t : {"1、用结存数量替换库存数量：把库存数量改为tzb统计表中的结存数量。",
                        "2、用库存数量替换结存数量：在tzb统计表中增加一条日期为今天的同步记录，使结存数量等于库存数量。",
                        "3、库存同步会修改数据，并且不可恢复。同步前请做好备份。"})
    bv->addWidget(noteLabel(QString::fromUtf8(t), box));
  v->addWidget(box);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnSaveClick(); });
  FormActivate();
  FitWindowToScreen(this);
}

void TF_Kccx_Tb::FormActivate() {
  ApplyFormFont(this);
  comKctb->clear();
  // The mode is stored as the item's data, so btnSaveClick does not depend on the position in the
  // list, and the modes can be reordered without changing what an entry does.
  for (StockSyncMode m : StockSyncModes()) comKctb->addItem(StockSyncModeText(m), int(m));
  comKctb->setCurrentIndex(0);
}

void TF_Kccx_Tb::btnSaveClick() {
  // As in the rebuild dialog, answering no closes the window instead of returning to the choice.
  if (!AskYesNo(QStringLiteral("库存数据同步将修改商品的库存，\r\n\r\n并且不可恢复。现在是否同步？"))) {
    reject();
    return;
  }
  // Without a selected entry there is no stored mode to convert, so nothing is written.
  if (comKctb->currentIndex() < 0) return;
  const auto mode = StockSyncMode(comKctb->currentData().toInt());
  // The rows come from the check window's last search, not from a selection in its grid. If that
  // search was narrowed to one warehouse or some text, only those differences are synced.
  const std::vector<TStockSyncRow> rows = StockSyncRows(check_->Q_GhsDjFk);
  // A failed sync stops here, after its message, with the dialog still open and the list
  // unchanged.
  if (!runReported([&] { SyncStock(mode, rows); })) return;
  // Runs the check again, so the list shows the state after the sync before success is reported.
  check_->btnSearch1Click();
  ShowInfo(QStringLiteral("同步完成！"));
  accept();
}

// ============================================================ set average

TF_Kccx_Jj::TF_Kccx_Jj(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("修改当前库存均价"));
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("库存商品信息"), this);
  auto* g = new QGridLayout(box);
  // Adds a caption and a value label on the given grid row. The object name is set from the
  // argument, so each label can be found by it.
  auto value = [&](int r, const QString& caption, const QString& name) {
    g->addWidget(new QLabel(caption, box), r, 0);
    auto* l = new QLabel(box);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    g->addWidget(l, r, 1);
    return l;
  };
  gsn = value(0, QStringLiteral("商品编号："), QStringLiteral("gsn"));
  gname = value(1, QStringLiteral("商品名称："), QStringLiteral("gname"));
  gkc = value(2, QStringLiteral("仓库名称："), QStringLiteral("gkc"));
  QFont bold = gkc->font();
  bold.setBold(true);
  bold.setPointSize(12);
  gkc->setFont(bold);
  gbz = value(3, QStringLiteral("当前均价："), QStringLiteral("gbz"));
  // The currency unit goes in the third column of row 3, next to the current average.
  g->addWidget(new QLabel(QStringLiteral("(元)"), box), 3, 2);
  g->setColumnStretch(1, 1);
  v->addWidget(box);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("新均价："), this));
  txjj = new TCurrencyEdit(this);
  txjj->setObjectName(QStringLiteral("txjj"));
  FormatMoneyEdit(*txjj);
  QFont f = txjj->font();
  f.setBold(true);
  txjj->setFont(f);
  txjj->setStyleSheet(QStringLiteral("color: red;"));
  row->addWidget(txjj, 1);
  row->addWidget(new QLabel(QStringLiteral("(元)"), this));
  v->addLayout(row);
  for (const char* t : {"(注意：因为成本均价是由程序累计计算得到，在计算销售毛利的时候会用到。所以，成本均价",
                        "不建议经常手动修改。)"}) {
    QLabel* l = noteLabel(QString::fromUtf8(t), this);
    l->setStyleSheet(QStringLiteral("color: red;"));
    v->addWidget(l);
  }
  // A label that is never shown, used to carry the warehouse key from setGoods to btnOKClick,
  // while gkc shows the warehouse's name.
  RSN = new QLabel(this);
  RSN->setObjectName(QStringLiteral("RSN"));
  RSN->hide();
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  ApplyFormFont(this);
  FitWindowToScreen(this);
}

// Fills the dialog for one goods item in one warehouse. It has to be called after construction and
// before the user confirms, because btnOKClick takes the goods code from gsn and the warehouse
// from RSN.
void TF_Kccx_Jj::setGoods(const QString& goods, const QString& name, const QString& warehouseKey,
                          const QString& warehouseName, double average) {
  gsn->setText(goods);
  gname->setText(name);
  gkc->setText(warehouseName);
  // The decimals setting is held between 0 and 8, so 12 would show eight places and -1 none. This
  // rounding is for display only; the edit below receives the average as passed.
  gbz->setText(QString::number(average, 'f', qBound(0, Session().MoneyDecimals, 8)));
  txjj->setValue(average);
  RSN->setText(warehouseKey);
}

// Failure comes in two ways: an exception, reported by runReported, or a non-empty text returned
// by SetStockAverage, shown here. Either leaves the dialog open with the entry intact; only an
// empty text closes it as accepted.
void TF_Kccx_Jj::btnOKClick() {
  QString refusal;
  // An empty warehouse key is passed on as "-1", as in the other stock windows.
  const QString wh = RSN->text().isEmpty() ? QStringLiteral("-1") : RSN->text();
  if (!runReported([&] { refusal = SetStockAverage(gsn->text(), wh, txjj->value()); })) return;
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  accept();
}

// Handles F5 as the confirm button does and leaves the rest to QDialog.
void TF_Kccx_Jj::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}
