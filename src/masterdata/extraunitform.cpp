// The extra-unit dialog "辅助单位设置" and the extra-barcode dialog "一品多码设置".
#include "masterdata/extraunitform.h"
#include "ledger/postingutil.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/goodsfieldsui.h"
#include "masterdata/lookuplistform.h"
#include "masterdata/lookuplistlogic.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One index stands for the same price in both of these arrays, in labels and prices, and in the
// pointer arrays of factorChange and btnSaveClick. Changing the order in one place alone would
// store prices in the wrong columns.
const char* kPriceLabels[8] = {"预设进价：", "预设售价：", "一级批发价：", "二级批发价：",
                               "三级批发价：", "四级批发价：", "五级批发价：", "零  售  价："};
const char* kPriceColumns[8] = {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_lsj"};

// The returned layout has no parent yet; the caller's addLayout takes it over. The dialog is the
// context of both connections, so they end with it, and connect keeps its own copy of save.
QHBoxLayout* SaveExitRow(QDialog* d, const std::function<void()>& save) {
  auto* b = new QHBoxLayout;
  b->addStretch();
  QPushButton* s = MakeButton(QStringLiteral("保存(F5)"), d);
  QPushButton* e = MakeButton(QStringLiteral("退出(Esc)"), d);
  b->addWidget(s);
  b->addWidget(e);
  QObject::connect(s, &QPushButton::clicked, d, save);
  QObject::connect(e, &QPushButton::clicked, d, [d] { d->reject(); });
  return b;
}

}  // namespace

// Context and caller values are copied, so later edits in the opener do not change the proposal
// made here.
TF_Spxxgl_Dw::TF_Spxxgl_Dw(const ExtraRowContext& ctx, const GoodsInput& caller, QWidget* parent)
    : QDialog(parent), ctx_(ctx), caller_(caller) {
  setWindowTitle(QStringLiteral("辅助单位设置"));
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  ComDw = new QComboBox(this);
  g_zhxs = new TCurrencyEdit(this);
  g_zhxs->setDecimalPlaces(4);
  g_zhxs->setDisplayFormat(QStringLiteral("0.0000;-0.0000"));
  g_sptm = new QLineEdit(this);
  g_sptm->setMaxLength(64);
  g->addWidget(new QLabel(QStringLiteral("单        位："), this), 0, 0);
  g->addWidget(ComDw, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("转换系数："), this), 1, 0);
  g->addWidget(g_zhxs, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("商品条码："), this), 2, 0);
  g->addWidget(g_sptm, 2, 1);
  for (int i = 0; i < 8; ++i) {
    labels[i] = new QLabel(QString::fromUtf8(kPriceLabels[i]), this);
    prices[i] = new TCurrencyEdit(this);
    // The prices take rows 3 to 10, which is why the hint below sits in row 11.
    g->addWidget(labels[i], 3 + i, 0);
    g->addWidget(prices[i], 3 + i, 1);
  }
  auto* hint = new QLabel(QStringLiteral("不同级别的客户对应不同的批发价格。\n零级别的客户使用预设售价。\n零售价不参与任何业务，可以打印。"), this);
  hint->setStyleSheet(QStringLiteral("color: #0050a0;"));
  g->addWidget(hint, 11, 0, 1, 2);
  v->addLayout(g);
  v->addLayout(SaveExitRow(this, [this] { btnSaveClick(); }));
  // QLineEdit sends textEdited for the user's typing but not for setText, so a value set by code
  // does not count as a typed factor.
  connect(g_zhxs, &QLineEdit::textEdited, this, [this](const QString&) { factorChange(); });
  connect(ComDw, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (ComDw->itemText(i) != kNewUnitItem) return;
    // The entry for a new unit is no unit itself, so the selection is cleared before the unit list
    // opens.
    ComDw->setCurrentIndex(-1);
    TF_LookupList list(LookupKind::Unit, nullptr, this);
    RunModal(&list);
  });
  FormActivate();
}

void TF_Spxxgl_Dw::FormActivate() {
  ApplyFormFont(this);
  Session().PickerCaller = QStringLiteral("spxxgl_dw");
  ComDw->clear();
  ComDw->addItem(kNewUnitItem);
  for (const LookupRow& r : LookupRows(LookupKind::Unit)) ComDw->addItem(r.name);
  ComDw->setCurrentIndex(-1);
  for (int i = 0; i < 8; ++i) FormatMoneyEdit(*prices[i]);
  // A new row starts with factor 1 and prices of 0; the prices are proposed once the user types a
  // factor.
  if (!IsChangingMode(ctx_.mode)) {
    g_zhxs->setValue(1);
    g_sptm->clear();
    for (auto* p : prices) p->setValue(0);
  } else {
    TQuery q;
    // Staged and saved rows live in different tables, but both conditions take the row id as their
    // one parameter.
    OpenQuery(q, IsStagedMode(ctx_.mode) ? QStringLiteral("select * from tzb_goodsdwtmp where ") + posting::OwnWorkRowById()
                                          : QStringLiteral("select * from tzb_goodsdw where id = ?"),
              {ctx_.rowId});
    if (!q.eof()) {
      g_sptm->setText(q.text(QStringLiteral("g_sptm")));
      g_zhxs->setValue(q.num(QStringLiteral("g_zhxs")));
      for (int i = 0; i < 8; ++i) prices[i]->setValue(q.num(QString::fromLatin1(kPriceColumns[i])));
      // A unit no longer in the list gives index -1. The box then looks empty, and SaveExtraUnit
      // asks for a unit before it stores anything.
      ComDw->setCurrentIndex(ComDw->findText(q.text(QStringLiteral("dw_name"))));
    }
  }
  const bool retail = IsTrueText(Session().RetailPriceEnabled);
  const bool grade = IsTrueText(Session().GradePricesEnabled);
  labels[7]->setVisible(retail);
  prices[7]->setVisible(retail);
  // Indexes 2 to 6 are the five grade prices and 7 is the retail price. Hidden fields keep their
  // values and are still saved by btnSaveClick, so switching a price off does not erase what a row
  // holds.
  for (int i = 2; i < 7; ++i) {
    labels[i]->setVisible(grade);
    prices[i]->setVisible(grade);
  }
}

// Proposes prices for a new row as factor times the opener's price: a factor of 12 and a purchase
// price of 2.5 give 30. Each change of the factor overwrites prices typed by hand. An existing row
// keeps its stored prices.
void TF_Spxxgl_Dw::factorChange() {
  if (IsChangingMode(ctx_.mode)) return;
  // Text that is not a number, such as an empty field, reads as 0 and sets the prices to 0.
  const double f = g_zhxs->editText().toDouble();
  const QString* base[8] = {&caller_.jj, &caller_.sj, &caller_.sj1, &caller_.sj2,
                            &caller_.sj3, &caller_.sj4, &caller_.sj5, &caller_.lsj};
  for (int i = 0; i < 8; ++i) prices[i]->setValue(f * base[i]->toDouble());
}

void TF_Spxxgl_Dw::btnSaveClick() {
  ExtraUnitInput in;
  // No selection is passed on as an empty unit, which SaveExtraUnit refuses.
  in.dw = ComDw->currentIndex() < 0 ? QString() : ComDw->currentText();
  in.factor = g_zhxs->editText();
  in.sptm = g_sptm->text();
  QString* out[8] = {&in.jj, &in.sj, &in.sj1, &in.sj2, &in.sj3, &in.sj4, &in.sj5, &in.lsj};
  // The input struct holds texts that are parsed again on saving. Fifteen digits keep the amount;
  // the default of six would turn 12345.67 into 12345.7.
  for (int i = 0; i < 8; ++i) *out[i] = QString::number(prices[i]->value(), 'g', 15);
  if (SaveExtraUnit(ctx_, in)) accept();
}

void TF_Spxxgl_Dw::keyPressEvent(QKeyEvent* e) {
  if (!HandleDialogKeys(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

TF_Spxxgl_Tm::TF_Spxxgl_Tm(const ExtraRowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setWindowTitle(QStringLiteral("一品多码设置"));
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g_sptm = new QLineEdit(this);
  // The limits of 60 here and 16 below are the ones SaveExtraBarcode checks.
  g_sptm->setMaxLength(60);
  g_tmbz = new QLineEdit(this);
  g_tmbz->setMaxLength(16);
  g->addWidget(new QLabel(QStringLiteral("商品条码："), this), 0, 0);
  g->addWidget(g_sptm, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("条码备注："), this), 1, 0);
  g->addWidget(g_tmbz, 1, 1);
  auto* note = new QLabel(QStringLiteral("条码备注在商品销售或POS销售时会出现在商品名称后面"), this);
  note->setStyleSheet(QStringLiteral("color: #0050a0;"));
  g->addWidget(note, 2, 0, 1, 2);
  v->addLayout(g);
  v->addLayout(SaveExitRow(this, [this] { btnSaveClick(); }));
  ApplyFormFont(this);
  if (IsChangingMode(ctx.mode)) {
    TQuery q;
    OpenQuery(q, IsStagedMode(ctx.mode) ? QStringLiteral("select g_sptm, g_tmbz from tzb_goodstmp where ") + posting::OwnWorkRowById()
                                         : QStringLiteral("select g_sptm, g_tmbz from tzb_goodstm where id = ?"),
              {ctx.rowId});
    // If the row is gone, both fields simply stay empty.
    if (!q.eof()) {
      g_sptm->setText(q.text(QStringLiteral("g_sptm")));
      g_tmbz->setText(q.text(QStringLiteral("g_tmbz")));
    }
  }
  g_sptm->setFocus();
}

void TF_Spxxgl_Tm::btnSaveClick() {
  if (SaveExtraBarcode(ctx_, g_sptm->text(), g_tmbz->text())) accept();
}

void TF_Spxxgl_Tm::keyPressEvent(QKeyEvent* e) {
  if (!HandleDialogKeys(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}
