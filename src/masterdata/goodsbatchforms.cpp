// The batch dialogs of the goods list: "批量删除商品", "批量设置库存下限", "批量定义批发价" and "简码修改".
#include "masterdata/goodsbatchforms.h"

#include "base/datamodule.h"
#include "forms/formhost.h"
#include "masterdata/goodsbatch.h"
#include "masterdata/partnerwidgets.h"
#include "masterdata/spxxglform.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* RedLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: red"));
  return l;
}

// The confirming button and "退出(Esc)" at the bottom of a batch dialog.
void AddButtons(QBoxLayout* v, QDialog* d, const QString& okText, const std::function<void()>& ok) {
  auto* b = new QHBoxLayout;
  b->addStretch();
  AddBarButton(b, d, okText, ok);
  AddBarButton(b, d, QStringLiteral("退出(Esc)"), [d] { d->reject(); });
  v->addLayout(b);
}

// Returns the number's label so that the dialog can keep it in its lNum.
QLabel* AddCountLine(QBoxLayout* v, QWidget* owner, int count) {
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QStringLiteral("选择商品个数："), owner));
  QLabel* n = BlueLabel(QString::number(count), owner);
  h->addWidget(n);
  h->addStretch();
  v->addLayout(h);
  return n;
}

}  // namespace

// ============================================================ batch delete

TF_Spxxgl_Dele::TF_Spxxgl_Dele(QList<qint64> ids, QWidget* owner) : QDialog(owner), ids_(std::move(ids)) {
  setWindowTitle(QStringLiteral("批量删除商品"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  // Counts ids_, not ids: the parameter has been moved from by now. The figure stays as it was on
  // opening, also after a deletion.
  lNum = AddCountLine(v, this, int(ids_.size()));
  v->addWidget(new QLabel(QStringLiteral("已经发生业务的商品不会删除，"), this));
  v->addWidget(RedLabel(QStringLiteral("商品删除之后无法恢复，"), this));
  v->addWidget(new QLabel(QStringLiteral("请确认无误后点击“确认删除”按钮。"), this));
  auto* box = new QGroupBox(QStringLiteral("删除结果提示"), this);
  auto* bv = new QVBoxLayout(box);
  tnote = new QPlainTextEdit(box);
  tnote->setReadOnly(true);
  bv->addWidget(tnote);
  v->addWidget(box, 1);
  // The button and keyPressEvent lead to the same btnOKClick, so the question is asked either way.
  AddButtons(v, this, QStringLiteral("确认删除(F5)"), [this] { btnOKClick(); });
  resize(560, 400);
}

// The dialog stays open after a run so that the reasons can be read. A second run over the same
// ids_ is harmless to the count: goods already deleted are skipped, and the kept ones are judged
// and listed anew.
void TF_Spxxgl_Dele::btnOKClick() {
  if (!AskYesNo(QStringLiteral("您确定要删除选中商品信息吗！"))) return;
  // Emptied before the run, so that a failed one does not leave the lines of an earlier run on
  // screen.
  tnote->clear();
  GoodsBatchDeleteResult r;
  if (!SaveShowingErrors([&] { r = DeleteGoodsBatch(ids_); })) return;
  // Only kept goods have a line; the box stays empty when none was refused.
  tnote->setPlainText(r.lines.join(QLatin1Char('\n')));
  ShowInfo(QStringLiteral("成功删除：") + QString::number(r.deleted) + QStringLiteral("  个商品信息。"));
}

void TF_Spxxgl_Dele::keyPressEvent(QKeyEvent* e) {
  // DialogKey sees the key first, with the button's handler as its action; a key it does not take
  // goes on to QDialog. The other dialogs here do the same.
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ stock lower limit

TF_Spxxgl_Zdkc::TF_Spxxgl_Zdkc(QList<qint64> ids, QWidget* owner) : QDialog(owner), ids_(std::move(ids)) {
  setWindowTitle(QStringLiteral("批量设置库存下限"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  lNum = AddCountLine(v, this, int(ids_.size()));
  v->addWidget(new QLabel(QStringLiteral("请确认无误后点击“确认”按钮。"), this));
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QStringLiteral("库存下限："), this));
  tsl = new TCurrencyEdit(this);
  // The field takes two decimals although the limit is stored as a whole number: 2.50 typed here
  // is saved as 3.
  tsl->setDecimalPlaces(2);
  tsl->setDisplayFormat(QStringLiteral("0.00;-0.00"));
  tsl->setValue(0);
  h->addWidget(tsl, 1);
  v->addLayout(h);
  AddButtons(v, this, QStringLiteral("确认(F5)"), [this] { btnOKClick(); });
}

void TF_Spxxgl_Zdkc::btnOKClick() {
  if (!AskYesNo(QStringLiteral("您确定要修改选中商品的最低库存吗！"))) return;
  int n = 0;
  // A failed save returns here with the dialog still open and the typed value in place, so the
  // operator can correct it and try again.
  if (!SaveShowingErrors([&] { n = SetGoodsStockLowerLimit(ids_, tsl->value()); })) return;
  ShowInfo(QStringLiteral("成功修改：") + QString::number(n) + QStringLiteral("  个商品信息。"));
  accept();
}

void TF_Spxxgl_Zdkc::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ level prices

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(const QString& classSn, const QString& className, QWidget* owner)
    : QDialog(owner), classSn_(classSn) {
  setWindowTitle(QStringLiteral("批量定义批发价"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("当前类别："), this), 0, 0);
  lbName = BlueLabel(className, this);
  // Spans three columns because the formula row below divides them into source, "X" and factor.
  g->addWidget(lbName, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("批发价定义范围："), this), 1, 0);
  comFw = new QComboBox(this);
  // The order matters: btnSaveClick takes index 1 as all goods and anything else as the current
  // class.
  comFw->addItems({QStringLiteral("当前类别"), QStringLiteral("全部商品")});
  g->addWidget(comFw, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("批发价级别："), this), 2, 0);
  comJb = new QComboBox(this);
  // The item positions are passed on as indexes into the column tables of goodsbatch.cpp, so this
  // list and the source list must be neither sorted nor filtered here.
  comJb->addItems(LevelPriceTargets());
  g->addWidget(comJb, 2, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("批发价="), this), 3, 0);
  comJs = new QComboBox(this);
  comJs->addItems(LevelPriceSources());
  g->addWidget(comJs, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("X "), this), 3, 2);
  tjgbl = new TCurrencyEdit(this);
  tjgbl->setDecimalPlaces(4);
  tjgbl->setDisplayFormat(QStringLiteral("0.0000;-0.0000"));
  // With the first entry of each box and a factor of 1, saving copies "预设售价" unchanged into
  // "一级批发价" for the goods of the current class.
  tjgbl->setValue(1);
  g->addWidget(tjgbl, 3, 3);
  v->addLayout(g);
  v->addWidget(RedLabel(QStringLiteral("批发价=预设售价 X 0.xxxx 的格式"), this));
  AddButtons(v, this, QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
}

// Saves without a further question and does not report the number of goods changed. The dialog
// closes only if the write went through; otherwise the choices stay for another try.
void TF_Spxxgl_Pfj::btnSaveClick() {
  if (SaveShowingErrors([this] {
        SetLevelPrices(comJb->currentIndex(), comJs->currentIndex(), tjgbl->value(), comFw->currentIndex() == 1,
                       classSn_);
      }))
    accept();
}

void TF_Spxxgl_Pfj::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ short code

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(qint64 id, QWidget* owner) : QDialog(owner), id_(id) {
  setWindowTitle(QStringLiteral("简码修改"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("商品名称："), this), 0, 0);
  lName = BlueLabel(QString(), this);
  g->addWidget(lName, 0, 1);
  tjm = AddLabeledEdit(g, 1, this, QStringLiteral("简        码："), 20);
  FilterKeyEdit(tjm);
  v->addLayout(g);
  AddButtons(v, this, QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
  // Read from the table by id, after the widgets it fills exist. If the row is gone, both fields
  // stay empty.
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_name, g_jm from tzb_goods where id = ?"), {id_});
  if (!q.eof()) {
    lName->setText(q.text(QStringLiteral("g_name")));
    tjm->setText(q.text(QStringLiteral("g_jm")));
  }
}

void TF_Spxxgl_JmModi::btnSaveClick() {
  // The text goes over as typed; trimming and upper-casing happen in SetGoodsShortCode, and an
  // emptied field clears the short code.
  if (SaveShowingErrors([this] { SetGoodsShortCode(id_, tjm->text()); })) accept();
}

void TF_Spxxgl_JmModi::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ registration

void RegisterGoodsBatchForms() {
  // Each needs rows of the goods list; opened from elsewhere, or on an empty list, it declines.
  RegisterForm(QStringLiteral("TF_Spxxgl_Dele"), [](QWidget* o) -> QDialog* {
    // The cast gives null when the owner is missing or is another window, and the null dialog
    // returned then means that the form declines to open.
    auto* list = dynamic_cast<TF_Spxxgl*>(o);
    // The dialog gets its own list of ids, so a selection changed later in the goods list does not
    // alter what it works on.
    return list && !list->selectedIds().isEmpty() ? new TF_Spxxgl_Dele(list->selectedIds(), o) : nullptr;
  });
  RegisterForm(QStringLiteral("TF_Spxxgl_Zdkc"), [](QWidget* o) -> QDialog* {
    auto* list = dynamic_cast<TF_Spxxgl*>(o);
    return list && !list->selectedIds().isEmpty() ? new TF_Spxxgl_Zdkc(list->selectedIds(), o) : nullptr;
  });
  RegisterForm(QStringLiteral("TF_Spxxgl_Pfj"), [](QWidget* o) -> QDialog* {
    auto* list = dynamic_cast<TF_Spxxgl*>(o);
    // Works from the current row, not the selection. The list pointer is tested first because the
    // grid is reached through it.
    if (!list || list->grid->currentRow() < 0) return nullptr;
    const qint64 id = list->grid->currentValue(QStringLiteral("id")).toLongLong();
    TQuery q;
    // The left join keeps a goods item whose class code matches no class; the dialog then opens
    // with an empty class name. The limit leaves one row even if several classes carry the code.
    OpenQuery(q, QStringLiteral("select g.gc_sn, c.gc_name from tzb_goods g left join tzb_goodsclass c on c.gc_sn = g.gc_sn "
                                "where g.id = ? limit 1"),
              {id});
    // No row means the goods item was deleted after the list was loaded, and the form declines.
    return q.eof() ? nullptr : new TF_Spxxgl_Pfj(q.text(QStringLiteral("gc_sn")), q.text(QStringLiteral("gc_name")), o);
  });
  RegisterForm(QStringLiteral("TF_Spxxgl_JmModi"), [](QWidget* o) -> QDialog* {
    auto* list = dynamic_cast<TF_Spxxgl*>(o);
    if (!list || list->grid->currentRow() < 0) return nullptr;
    // Only the id is taken from the grid; the dialog reads name and short code afresh, so an
    // outdated list row does not show through.
    return new TF_Spxxgl_JmModi(list->grid->currentValue(QStringLiteral("id")).toLongLong(), o);
  });
}
