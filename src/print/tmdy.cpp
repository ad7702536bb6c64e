// "条码打印": the barcode label queue.
#include "print/tmdy.h"

#include "base/gridquery.h"
#include "platform/widgets.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/labels.h"
#include "print/printdoc.h"
#include "platform/modal.h"
#include "print/reportdesign.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {
}  // namespace

TF_Tmdy::TF_Tmdy(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Tmdy"));
  setWindowTitle(QStringLiteral("条码打印"));
  resize(820, 560);

  btn_Modi = MakeButton(QStringLiteral("修改"), this);
  btn_Dele = MakeButton(QStringLiteral("删除"), this);
  btn_Prin = MakeButton(QStringLiteral("打印"), this);
  btn_Set = MakeButton(QStringLiteral("条码设置"), this);
  btn_Exit = MakeButton(QStringLiteral("退出"), this);
  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {btn_Modi, btn_Dele, btn_Prin, btn_Set, btn_Exit}) bar->addWidget(b);
  bar->addStretch();

  tgsn = new QLineEdit(this);
  tgsn->setPlaceholderText(QStringLiteral("回车键开始查询"));
  tgsn->setToolTip(QStringLiteral("回车键开始查询"));
  {
    // Typing ! " % & ' , = ? @ [ \ ] ^ enters nothing.
    const QString refused = QStringLiteral("!%&',=?@[\\]^\"");
    // Each character is escaped because \, ] and ^ have a meaning of their own inside a character
    // class.
    QString cls;
    for (QChar c : refused) cls += QRegularExpression::escape(QString(c));
    // The validator holds back typing only. Text put in by setText(), as a double-click in the
    // picker does, does not pass through it.
    tgsn->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^") + cls + QStringLiteral("]*")), tgsn));
  }
  btnSele = MakeButton(QStringLiteral("..."), this);
  btnSele->setFixedWidth(32);
  tsl = new QLineEdit(this);
  // Allows nothing up to 999, so the number cannot overflow; empty and 0 pass here and are turned
  // down by countAccepted().
  tsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), tsl));
  tsl->setFixedWidth(60);
  btnAdd = MakeButton(QStringLiteral("增加(F4)"), this);
  auto* entry = new QHBoxLayout;
  entry->addWidget(new QLabel(QStringLiteral("输入要添加商品的相关信息进行查找(F2)："), this));
  entry->addWidget(tgsn, 1);
  entry->addWidget(btnSele);
  entry->addWidget(new QLabel(QStringLiteral("打印数量(F3)："), this));
  entry->addWidget(tsl);
  entry->addWidget(btnAdd);

  gridTm = new TDataGrid(this);
  gridTm->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 110);
  gridTm->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 240);
  gridTm->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 140);
  gridTm->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 90).setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
  gridTm->addColumn(QStringLiteral("tm_sl"), QStringLiteral("数量"), 70).setDisplayFormat(QStringLiteral("0"));
  // Summaries address columns by the order they were added: 0 is g_sn, whose rows are counted, and
  // 4 is tm_sl, whose numbers are summed.
  gridTm->column(0).summary().setKind(SummaryKind::Count);
  gridTm->column(0).summary().setPrefix(QStringLiteral("商品合计："));
  gridTm->column(4).summary().setKind(SummaryKind::Sum);
  gridTm->column(4).summary().setDisplayFormat(QStringLiteral("0"));

  RzPanel_Goods = new QWidget(this);
  RzPanel_Goods->setAutoFillBackground(true);
  gridGoods = new TDataGrid(RzPanel_Goods);
  gridGoods->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 110);
  gridGoods->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 240);
  gridGoods->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 140);
  gridGoods->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 90).setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
  gridGoods->column(1).summary().setKind(SummaryKind::Count);
  gridGoods->column(1).summary().setPrefix(QStringLiteral("商品合计:"));
  gridGoods->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Whole rows must be selected, because btnOKClick() reads selectedRows(), which reports only
  // rows selected across all columns.
  gridGoods->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), RzPanel_Goods);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), RzPanel_Goods);
  auto* pickerButtons = new QHBoxLayout;
  pickerButtons->addWidget(new QLabel(QStringLiteral("可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"), RzPanel_Goods), 1);
  pickerButtons->addWidget(btnOK);
  pickerButtons->addWidget(btnCancel);
  auto* pickerLay = new QVBoxLayout(RzPanel_Goods);
  pickerLay->addWidget(gridGoods, 1);
  pickerLay->addLayout(pickerButtons);
  // The picker sits in the window's own layout, not in a window of its own; while hidden it takes
  // no room and the queue grid fills the space.
  RzPanel_Goods->hide();

  auto* lay = new QVBoxLayout(this);
  lay->addLayout(bar);
  lay->addLayout(entry);
  lay->addWidget(RzPanel_Goods, 1);
  lay->addWidget(gridTm, 2);

  connect(btn_Modi, &QPushButton::clicked, this, [this] { btn_ModiClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Set, &QPushButton::clicked, this, [this] { btn_SetClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, [this] { btn_ExitClick(); });
  connect(btnSele, &QPushButton::clicked, this, [this] { btnSeleClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  gridGoods->onDoubleClick = [this](int row) { gridGoodsDblClick(row); };

  // The form sees keys first; entering the queue or the number hides the picker.
  for (QObject* o : std::initializer_list<QObject*>{tgsn, tsl, gridTm->view(), gridGoods->view(), btnSele, btnAdd})
    o->installEventFilter(this);
  FitWindowToScreen(this);
}

void TF_Tmdy::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come more than once in a window's life; activated_ keeps later ones from
  // clearing the entry and reloading both grids.
  if (!activated_) FormActivate();
}

void TF_Tmdy::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

// The search text is cleared before reopenGoods(), which filters by it, so the picker starts with
// the full list.
void TF_Tmdy::FormActivate() {
  activated_ = true;
  ApplyFontSize(this);
  tgsn->clear();
  tsl->setText(QStringLiteral("1"));
  reopenQueue();
  reopenGoods();
}

void TF_Tmdy::FormClose() {
  gridTm->clearData();
  gridGoods->clearData();
}

// Reads the queue from the database again. The methods that change the queue call this afterwards
// instead of editing the grid, so the rows and the sums in the footer follow what was stored.
void TF_Tmdy::reopenQueue() {
  TQuery q;
  OpenLabelQueue(q);
  ShowQueryInGrid(gridTm, q);
}

void TF_Tmdy::reopenGoods() {
  TQuery q;
  OpenLabelGoods(q);
  ShowQueryInGrid(gridGoods, q);
  // The rows are new, so the filter is set again from the search text as it stands.
  applyGoodsFilter();
}

// Empty text gives 0, because toInt() returns 0 for what is no number.
int TF_Tmdy::countText() const { return tsl->text().trimmed().toInt(); }

bool TF_Tmdy::countAccepted() {
  // An empty number would queue labels that print nothing, or add nothing to a queued entry.
  if (countText() > 0) return true;
  ShowInfo(QStringLiteral("打印数量必须大于0！"));
  tsl->setFocus();
  tsl->selectAll();
  return false;
}

QString TF_Tmdy::focusedGoods() const {
  const int row = gridTm->currentRow();
  return row < 0 ? QString() : gridTm->value(row, QStringLiteral("g_sn")).toString();
}

void TF_Tmdy::showPicker() { RzPanel_Goods->show(); }
void TF_Tmdy::hidePicker() { RzPanel_Goods->hide(); }
// Asks isHidden(), not isVisible(): the latter is also false while the whole window is not on
// screen, even if the picker was opened.
bool TF_Tmdy::pickerShown() const { return !RzPanel_Goods->isHidden(); }

// Keeps goods that contain the text in at least one of four fields, whatever the case: "a10" finds
// number A1001. An empty text lifts the filter, so all goods show.
void TF_Tmdy::applyGoodsFilter() {
  const QString key = tgsn->text().trimmed();
  if (key.isEmpty()) {
    gridGoods->setFilter({});
    return;
  }
  // The filter holds its own copy of the text, so later typing has no effect on it until this
  // method runs again.
  gridGoods->setFilter([this, key](int row) {
    for (const char* f : {"g_name", "g_jm", "g_sn", "g_sptm"})
      if (gridGoods->value(row, QString::fromLatin1(f)).toString().contains(key, Qt::CaseInsensitive)) return true;
    return false;
  });
}

void TF_Tmdy::tgsnKeyUp() {
  showPicker();
  applyGoodsFilter();
}

void TF_Tmdy::btnSeleClick() {
  if (tgsn->text().isEmpty()) {
    applyGoodsFilter();
    showPicker();
  }
}

// Takes one item over into the entry line and moves on to the number; nothing is queued until
// btnAddClick() runs. A negative row means no row was hit.
void TF_Tmdy::gridGoodsDblClick(int row) {
  if (row < 0) return;
  tgsn->setText(gridGoods->value(row, QStringLiteral("g_sn")).toString());
  hidePicker();
  tsl->setFocus();
}

// The rows given are data rows, while the selection works on view positions, and filtering makes
// them differ. If the filter leaves data rows 1 and 4, they stand at view positions 0 and 1, so
// asking for 4 selects position 1. Rows filtered out are skipped.
void TF_Tmdy::selectPickerRows(const QList<int>& rows) {
  QItemSelectionModel* sel = gridGoods->view()->selectionModel();
  sel->clearSelection();
  for (int v = 0; v < gridGoods->viewRowCount(); ++v)
    if (rows.contains(gridGoods->viewRowData(v)))
      sel->select(gridGoods->view()->model()->index(v, 0),
                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Queues the item in the entry line. All checks come before AddLabels(), so a refusal changes
// nothing in the queue and leaves the entered text for correction. The question about an item
// already queued comes last, once the item and the number are known to be good.
void TF_Tmdy::btnAddClick() {
  hidePicker();
  const QString code = SanitizeText(tgsn->text().trimmed());
  if (code.isEmpty()) {
    ShowInfo(QStringLiteral("请输入商品编号！"));
    return;
  }
  if (!GoodsExists(code)) {
    ShowInfo(QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
    return;
  }
  if (!countAccepted()) return;
  if (LabelQueued(code) && !AskYesNo(QStringLiteral("商品编号已经存在，是否累加条码数量？"))) return;
  AddLabels(code, countText());
  reopenQueue();
  tgsn->clear();
  tgsn->setFocus();
}

// Queues all marked goods with the same number. Unlike btnAddClick(), it does not ask about goods
// that are already queued.
void TF_Tmdy::btnOKClick() {
  if (gridGoods->shownRows().empty()) return;
  QList<int> chosen;
  const QModelIndexList picked = gridGoods->view()->selectionModel()->selectedRows();
  for (const QModelIndex& ix : picked) {
    // Selected rows are view positions; they are turned into data rows here, since value() below
    // reads by data row.
    const int data = gridGoods->viewRowData(ix.row());
    if (data >= 0 && !chosen.contains(data)) chosen.append(data);
  }
  // Without a marked row the focused one counts as chosen, as in any list.
  if (chosen.isEmpty() && gridGoods->currentRow() >= 0) chosen.append(gridGoods->currentRow());
  // The selection can come in the order of clicking; sorting hands the goods over in the order of
  // the list.
  std::sort(chosen.begin(), chosen.end());
  if (!countAccepted()) return;
  const int n = countText();
  QStringList goods;
  for (int row : chosen) goods << gridGoods->value(row, QStringLiteral("g_sn")).toString();
  AddLabels(goods, n);
  hidePicker();
  reopenQueue();
  tgsn->clear();
  tgsn->setFocus();
}

void TF_Tmdy::btnCancelClick() { hidePicker(); }

void TF_Tmdy::btn_ModiClick() {
  if (gridTm->rowCount() == 0) return;
  // Without a focused row the first entry is taken; the grid is known to hold one at this point.
  const int row = gridTm->currentRow() < 0 ? 0 : gridTm->currentRow();
  const QString g = gridTm->value(row, QStringLiteral("g_sn")).toString();
  TF_Tmdy_Modi dlg(g, int(gridTm->value(row, QStringLiteral("tm_sl")).toDouble()), this);
  if (RunModal(&dlg) == QDialog::Accepted) {
    // The dialog has stored the number itself, so the queue is only read again. The entry is then
    // found by its goods number, because a row index from before the reload may point elsewhere.
    reopenQueue();
    for (int r = 0; r < gridTm->rowCount(); ++r)
      if (gridTm->value(r, QStringLiteral("g_sn")).toString() == g) gridTm->setCurrentRow(r);
  }
}

void TF_Tmdy::btn_DeleClick() {
  if (gridTm->rowCount() == 0) return;
  const int row = gridTm->currentRow() < 0 ? 0 : gridTm->currentRow();
  // The goods number is taken before the question and the reload, and the entry is deleted by it,
  // not by its row.
  const QString g = gridTm->value(row, QStringLiteral("g_sn")).toString();
  if (!AskDestructive(QStringLiteral("您确定要删除选中的商品条码吗？"))) return;
  DeleteLabelEntry(g);
  reopenQueue();
  tgsn->clear();
  tgsn->setFocus();
}

void TF_Tmdy::btn_PrinClick() {
  if (gridTm->rowCount() == 0) return ShowInfo(QStringLiteral("打印列表中没有商品，请先增加要打印条码的商品！"));
  // An entry may stay queued with the number 0, so a filled grid can still yield no labels. The
  // label rows must be filled before the print query is opened on the next line.
  if (FillLabelRows() == 0) return ShowInfo(QStringLiteral("打印列表中商品的打印数量都为0，没有可打印的条码！"));
  OpenLabelPrintQuery();
  try {
    TReport report;
    LoadReportTemplate(report, kLabelTemplate);
    // The template is loaded first, then the query is bound, then the report is shown. The query
    // belongs to the shared data module and is closed only after ShowReport() returns, on success
    // as well as after an error.
    BindPrintQuery(report);
    ShowReport(report, this);
  } catch (const AppError& e) {
    F_DataModule->Q_GoodsPrin.close();
    ShowInfo(e.message());
    return;
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Tmdy::btn_SetClick() {
  // The editor keeps this window's right and passes it on with every save, so a template opened
  // here is saved under the label window's right.
  TF_ReportDesign dlg(kLabelTemplate, LabelWindowRight(), this);
  RunModal(&dlg);
}

void TF_Tmdy::btn_ExitClick() { close(); }

// Returns true when the key is used up. While the picker is open only F5 and Escape count, and F2
// to F4 do nothing here; so the first Escape closes the picker and the next one the window.
bool TF_Tmdy::FormKeyDown(int key) {
  if (pickerShown()) {
    if (key == Qt::Key_F5) {
      btnOKClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      hidePicker();
      return true;
    }
    return false;
  }
  switch (key) {
    case Qt::Key_F4: btnAddClick(); return true;
    case Qt::Key_F3:
      // F3 also sets the number back to 1 and marks it, so that typing replaces it.
      tsl->setText(QStringLiteral("1"));
      tsl->setFocus();
      tsl->selectAll();
      return true;
    case Qt::Key_F2:
      tgsn->clear();
      tgsn->setFocus();
      return true;
    case Qt::Key_Escape: btn_ExitClick(); return true;
    default: return false;
  }
}

// Serves keys pressed while the focus is on a widget without the event filter, such as the buttons
// of the top bar.
void TF_Tmdy::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TF_Tmdy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // Returning true keeps the key from the focused widget, so Escape or a function key is not
    // handled a second time there.
    if (FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
  } else if (event->type() == QEvent::KeyRelease && watched == tgsn) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Searching follows key releases, when the text already holds the new character. Escape and F5
    // are left out because their press has just closed the picker, and their release would open it
    // again.
    if (key != Qt::Key_Escape && key != Qt::Key_F5) tgsnKeyUp();
  } else if (event->type() == QEvent::FocusIn && (watched == tsl || watched == gridTm->view())) {
    // Moving on to the number or the queue ends the search, so the picker gives its room back.
    hidePicker();
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- number dialog

TF_Tmdy_Modi::TF_Tmdy_Modi(const QString& goodsSn, int count, QWidget* owner) : QDialog(owner), goodsSn_(goodsSn) {
  setObjectName(QStringLiteral("F_Tmdy_Modi"));
  setWindowTitle(QStringLiteral("条码数量"));
  auto* text = new QLabel(QStringLiteral("请输入所选商品要打印条码的数量"), this);
  lblGoods = new QLabel(goodsSn, this);
  lblGoods->setStyleSheet(QStringLiteral("color: red;"));
  tsl = new QLineEdit(QString::number(count), this);
  // Lets through an empty text, a lone minus and numbers from -9999 to 9999; btnSaveClick() sorts
  // out those that are no count.
  tsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,4}")), tsl));
  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(text);
  auto* l1 = new QHBoxLayout;
  l1->addWidget(new QLabel(QStringLiteral("商品编号："), this));
  l1->addWidget(lblGoods, 1);
  lay->addLayout(l1);
  auto* l2 = new QHBoxLayout;
  l2->addWidget(new QLabel(QStringLiteral("条码数量："), this));
  l2->addWidget(tsl, 1);
  lay->addLayout(l2);
  auto* l3 = new QHBoxLayout;
  l3->addStretch();
  l3->addWidget(btnSave);
  l3->addWidget(btnExit);
  lay->addLayout(l3);
  ApplyFontSize(this);
}

void TF_Tmdy_Modi::btnSaveClick() {
  // Empty is no number: only a typed 0 parks the entry.
  if (tsl->text().trimmed().isEmpty() || tsl->text().trimmed() == QLatin1String("-")) {
    ShowInfo(QStringLiteral("请输入条码数量！"));
    return;
  }
  const int n = tsl->text().trimmed().toInt();
  // A typed -5 is refused here and the dialog stays open; 0 passes and is stored.
  if (n < 0) {
    ShowInfo(QStringLiteral("数量不能小于0！"));
    return;
  }
  // Stores the number before accept(), because the queue window reloads its list as soon as the
  // dialog reports Accepted.
  SetLabelCount(goodsSn_, n);
  accept();
}

void TF_Tmdy_Modi::btnExitClick() { reject(); }

void TF_Tmdy_Modi::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) btnSaveClick();
  else if (e->key() == Qt::Key_Escape) btnExitClick();
  else QDialog::keyPressEvent(e);
}
