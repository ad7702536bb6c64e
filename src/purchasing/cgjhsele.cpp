#include "purchasing/cgjhsele.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "purchasing/purchasedoc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString Money(double v) { return QString::number(v, 'f', Session().MoneyDecimals); }
QString Plain(double v) { return QString::number(v, 'g', 15); }
// The quantity a new line starts with: the one of the editor's previous use.
double g_lastQty = 1;
}  // namespace

TF_Cgjh_Sele::TF_Cgjh_Sele(const TPurchaseLineContext& ctx, QWidget* owner)
    : QDialog(owner), ctx_(ctx), calc_(SessionLineDecimals(), IsTrueText(Session().DiscountEnabled), LineEditRules::Sale) {
  setObjectName(QStringLiteral("F_Cgjh_Sele"));
  setWindowTitle(QStringLiteral("商品信息(采购进货)"));
  auto label = [this] { return new QLabel(this); };
  auto edit = [this](int maxLength = 0) {
    auto* e = new QLineEdit(this);
    if (maxLength) e->setMaxLength(maxLength);
    return e;
  };
  gsn = label(); gname = label(); ggname = label(); dwname = label(); colorname = label(); gbz = label();
  gsccs = label(); gkc = label(); gscjj = label(); lzhj = label();
  tgpjjj = edit(); tsl = edit(); ttax = edit(); ttaxdj = edit(); tdzl = edit(6); tzje = edit();
  tnote = edit(64); tbz2 = edit(64);
  // No minus sign in the quantity.
  tsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), tsl));
  tzje->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
  comDw = new QComboBox(this);
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  for (QPushButton* b : {btnOK, btnCancel}) b->setAutoDefault(false);

  auto* info = new QFormLayout;
  info->addRow(QStringLiteral("商品编号："), gsn);
  info->addRow(QStringLiteral("商品名称："), gname);
  info->addRow(QStringLiteral("规格型号："), ggname);
  info->addRow(QStringLiteral("单        位："), dwname);
  info->addRow(QStringLiteral("颜        色："), colorname);
  info->addRow(QStringLiteral("备        注："), gbz);
  info->addRow(QStringLiteral("生产厂商："), gsccs);
  info->addRow(QStringLiteral("当前库存："), gkc);

  auto* in = new QGridLayout;
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    labels_.insert(w, l);
    in->addWidget(l, r, c);
    in->addWidget(w, r, c + 1);
    return l;
  };
  put(0, 0, QStringLiteral("上次进价："), gscjj);
  put(0, 2, QStringLiteral("参考进价："), tgpjjj);
  put(1, 0, QStringLiteral("数量："), tsl);
  put(1, 2, QStringLiteral("税率(%)："), ttax);
  put(2, 0, QStringLiteral("含税单价："), ttaxdj);
  put(2, 2, QStringLiteral("打折率："), tdzl);
  put(3, 0, QStringLiteral("折后价："), lzhj);
  lDzlHint = new QLabel(QStringLiteral("1为不打折,0.8为打8折"), this);
  in->addWidget(lDzlHint, 3, 2, 1, 2);
  put(4, 0, QStringLiteral("总计："), tzje);
  put(4, 2, QStringLiteral("单位："), comDw);
  put(5, 0, QStringLiteral("备注："), tnote);
  put(5, 2, QStringLiteral("补充备注："), tbz2);

  cxPage = new QTabWidget(this);
  gridHistory = new TDataGrid(cxPage);
  SetupGridColumns(gridHistory, {{"j_jhrq", "供货日期", 90},
                                 {"j_sn", "单据号", 120},
                                 {"jh_dj", "采购单价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"jh_sl", "数量", 70, ColumnKind::Qty, false, true},
                                 {"jh_zje", "总金额", 85, ColumnKind::Money, false, false, ColumnView::CostPrice}});
  gridQuotes = new TDataGrid(cxPage);
  SetupGridColumns(gridQuotes, {{"gb_bjrq", "报价日期", 110},
                                {"gb_bj", "报价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                {"g_jj", "预设进价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                {"g_sj", "预设售价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                {"u_name", "报价人", 80},
                                {"gb_note", "备注", 160}});
  cxPage->addTab(gridHistory, QStringLiteral("该商品进货记录"));
  cxPage->addTab(gridQuotes, QStringLiteral("报价记录"));
  gridQuotes->onDoubleClick = [this](int row) { quoteDoubleClick(row); };

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* top = new QHBoxLayout;
  top->addLayout(info);
  top->addLayout(in, 1);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(cxPage, 1);
  root->addLayout(buttons);
  resize(760, 520);

  for (QLineEdit* e : {tgpjjj, tsl, tdzl, ttax})
    connect(e, &QLineEdit::textChanged, this, [this, e] { fieldEdited(e); });
  for (QLineEdit* e : {ttaxdj, tzje}) connect(e, &QLineEdit::textEdited, this, [this, e] { fieldEdited(e); });
  connect(comDw, &QComboBox::currentIndexChanged, this, [this] { comDwChange(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TF_Cgjh_Sele::readNumber(QLineEdit* e, double* v) const {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) {
    *v = 0;
    return true;
  }
  static const QRegularExpression plain(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
  if (!plain.match(t).hasMatch()) return false;
  bool ok = false;
  *v = t.toDouble(&ok);
  return ok && std::abs(*v) < kMaxLineValue;
}

void TF_Cgjh_Sele::fieldEdited(QLineEdit* field) {
  if (syncing_) return;
  double v = 0;
  if (!readNumber(field, &v)) return;
  if (field == tsl) calc_.SetQty(v);
  else if (field == tgpjjj) calc_.SetPrice(v);
  else if (field == tdzl) calc_.SetDiscount(v);
  else if (field == ttax) calc_.SetTaxRate(v);
  else if (field == ttaxdj) calc_.TaxPriceTyped(v);
  else if (field == tzje) calc_.TotalTyped(v);
  show_(field);
}

void TF_Cgjh_Sele::show_(QLineEdit* except) {
  syncing_ = true;
  auto put = [&](QLineEdit* e, const QString& text) {
    double shown = 0;
    if (e == except || (readNumber(e, &shown) && !e->text().isEmpty() && shown == text.toDouble())) return;
    e->setText(text);
  };
  put(tgpjjj, Money(calc_.price()));
  put(tdzl, Plain(calc_.discount()));
  put(tsl, Plain(calc_.qty()));
  put(ttax, Plain(calc_.taxRate()));
  put(ttaxdj, Money(calc_.taxPrice()));
  put(tzje, QString::number(calc_.total(), 'f', SessionLineDecimals().totals));
  lzhj->setText(Money(calc_.discountedPrice()));
  syncing_ = false;
}

void TF_Cgjh_Sele::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Cgjh_Sele::FormActivate() {
  ApplyFontSize(this);
  const TSessionState& s = Session();
  const TPurchaseLineStart st = OpenPurchaseLine(ctx_.mode, ctx_.goods, ctx_.rowId, ctx_.warehouseSn, g_lastQty);
  syncing_ = true;
  calc_.BeginOpening();
  FillUnitCombo(comDw, ctx_.goods);
  gsn->setText(ctx_.goods);
  gname->setText(st.goodsName);
  ggname->setText(st.spec);
  dwname->setText(st.unit);
  colorname->setText(st.colour);
  gbz->setText(st.note);
  gsccs->setText(st.maker);
  gkc->setText(Plain(st.stock));
  gscjj->setText(s.CanSeeCostPrice ? s.CurrencySymbol + Money(st.lastPrice) + QStringLiteral("元") : QString());
  comDw->setCurrentIndex(comDw->findText(st.unit));
  tnote->setText(st.remark);
  tbz2->setText(st.remark2);
  syncing_ = false;
  calc_.SetPrice(st.price);
  calc_.SetDiscount(st.discount);
  calc_.SetQty(st.qty);
  calc_.SetTaxRate(st.taxRate);
  if (st.storedTaxPrice) calc_.LoadTaxPrice(st.taxPrice);
  calc_.FinishOpening();
  show_();

  TQuery h;
  const QString supplier = PurchaseHistoryBySupplier() ? ctx_.supplierSn : QString();
  OpenQuery(h, PurchaseHistorySql(), {ctx_.goods, supplier, supplier});
  FillGrid(gridHistory, std::move(h));
  TQuery q;
  OpenQuery(q, PurchaseQuotesSql(), {ctx_.goods, ctx_.supplierSn});
  FillGrid(gridQuotes, std::move(q));
  const bool quotes = gridQuotes->rowCount() > 0;
  cxPage->setTabVisible(1, quotes);
  cxPage->setCurrentIndex(quotes ? 1 : 0);

  const bool cost = s.CanSeeCostPrice;
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("cj"));
  const bool discount = PriceFlagVisible(s.DiscountEnabled, QStringLiteral("cj"));
  // A hidden field keeps computing and its value is stored.
  const auto shown = [this](QWidget* w, bool on) {
    w->setVisible(on);
    if (QLabel* l = labels_.value(w)) l->setVisible(on);
  };
  shown(tgpjjj, cost);
  cxPage->setVisible(cost);
  shown(tzje, cost);
  shown(ttax, tax);
  shown(ttaxdj, tax);
  shown(tdzl, discount);
  shown(lzhj, discount);
  lDzlHint->setVisible(discount);
  shown(comDw, IsTrueText(s.ExtraUnitsEnabled));
  shown(tbz2, IsTrueText(s.ExtraRemarks));
  tsl->setFocus();
  tsl->selectAll();
}

void TF_Cgjh_Sele::comDwChange() {
  if (syncing_ || calc_.state() == LineRecalcState::Opening) return;
  const QString unit = comDw->currentText();
  dwname->setText(unit);
  calc_.SetPrice(PurchasePriceOf(ctx_.goods, comDw->currentIndex() <= 0 ? QString() : unit));
  show_();
}

void TF_Cgjh_Sele::quoteDoubleClick(int row) {
  if (row < 0 || gridHistory->rowCount() == 0) return;
  // The reference is the purchase history's current line, in the base unit and without tax.
  const int h = qMax(0, gridHistory->currentRow());
  syncing_ = true;
  comDw->setCurrentIndex(0);
  dwname->setText(comDw->currentText());
  syncing_ = false;
  calc_.SetTaxRate(0);
  calc_.SetPrice(gridHistory->value(h, QStringLiteral("jh_dj")).toDouble());
  calc_.SetQty(gridHistory->value(h, QStringLiteral("jh_sl")).toDouble());
  show_();
}

void TF_Cgjh_Sele::btnOKClick() {
  for (QLineEdit* e : {tgpjjj, tsl, ttax, ttaxdj, tdzl, tzje}) {
    double v = 0;
    if (!readNumber(e, &v)) {
      ShowInfo(QStringLiteral("请输入正确的数字！"));
      e->setFocus();
      return;
    }
  }
  if (calc_.qty() > 0) {
    calc_.ApplyPriceFromTotal();
    show_();
  }
  TPurchaseLineInput in;
  in.goods = ctx_.goods;
  in.unit = comDw->currentText();
  in.price = calc_.price();
  in.taxRate = calc_.taxRate();
  in.taxPrice = calc_.taxPrice();
  in.discount = calc_.discount();
  in.qty = calc_.qty();
  in.total = calc_.total();
  in.remark = tnote->text();
  in.remark2 = tbz2->text();
  const QString number =
      ApplyPurchaseLineEdit(ctx_.mode, in, TPurchaseLineTarget{ctx_.rowId, ctx_.number, ctx_.date});
  if (number.isEmpty()) return;  // refused; the reason was shown
  g_lastQty = calc_.qty();
  result_ = number;
  accept();
}

void TF_Cgjh_Sele::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      btnOKClick();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      focusNextChild();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

QString RunPurchaseLineEditor(QWidget* owner, const TPurchaseLineContext& ctx) {
  TF_Cgjh_Sele dlg(ctx, owner);
  return RunModal(&dlg) == QDialog::Accepted ? dlg.resultNumber() : QString();
}
