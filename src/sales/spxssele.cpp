// "商品信息(商品销售)" (or "(商品赠送)" for a gift line, quantity and note only).
#include "sales/spxssele.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "sales/saleswidgets.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "sales/price.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// Fixed decimals for display: with MoneyDecimals at 2, 12.5 becomes "12.50".
QString Money(double v) { return QString::number(v, 'f', Session().MoneyDecimals); }
// Fifteen significant digits are what a double holds reliably, so 0.1 + 0.2 shows as "0.3".
// Trailing zeros are dropped: 12.5 stays "12.5".
QString Plain(double v) { return QString::number(v, 'g', 15); }
}  // namespace

// Builds and connects the controls; the line itself is loaded by FormActivate when the dialog is
// shown. Orders and gifts calculate by the Sale rules, as Return alone has its own. The decimals
// and the discount setting are handed to the calculator here, so it keeps them for the life of the
// dialog.
TF_Spxs_Sele::TF_Spxs_Sele(const TSalesLineContext& ctx, QWidget* owner)
    : QDialog(owner),
      ctx_(ctx),
      calc_(SessionLineDecimals(), IsTrueText(Session().DiscountEnabled),
            ctx.kind == SalesLineKind::Return ? LineEditRules::Return : LineEditRules::Sale) {
  const bool ret = ctx.kind == SalesLineKind::Return;
  const bool gift = ctx.kind == SalesLineKind::Gift;
  setObjectName(ret ? QStringLiteral("F_Xsth_Sele") : gift ? QStringLiteral("F_Spxs_Sele2") : QStringLiteral("F_Spxs_Sele"));
  setWindowTitle(ret    ? QStringLiteral("商品信息(销售退货)")
                 : gift ? QStringLiteral("商品信息(商品赠送)")
                 : ctx.kind == SalesLineKind::Order ? QStringLiteral("商品信息(销售订单)")
                        : QStringLiteral("商品信息(商品销售)"));
  auto label = [this] { return new QLabel(this); };
  // A length of 0 leaves Qt's default limit in place.
  auto edit = [this](int maxLength = 0) {
    auto* e = new QLineEdit(this);
    if (maxLength) e->setMaxLength(maxLength);
    return e;
  };
  gsn = label(); gname = label(); ggname = label(); dwname = label(); gsccs = label(); colorname = label();
  gbz = label(); gkc = label(); lzhj = label();
  tsl = edit(); tgsj = edit(); tdzl = edit(6); tzje = edit(); ttax = edit(); ttaxdj = edit(); tlsj = edit();
  tddh = edit(32); tbz = edit(64); tcbj = edit(); tbz2 = edit(64);
  // The retail price cannot be typed, yet btnOKClick reads it back from this field and stores it.
  tlsj->setEnabled(false);
  comDw = new QComboBox(this);
  btnSpsj = new QPushButton(QStringLiteral("元"), this);
  btnPic = new QPushButton(QStringLiteral("查看图片(F4)"), this);
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  // Buttons in a QDialog are auto-default otherwise, and Enter could press one; here Enter is
  // meant to move to the next field.
  for (QPushButton* b : {btnSpsj, btnPic, btnOK, btnCancel}) b->setAutoDefault(false);
  lcbj = new QLabel(QStringLiteral("基本单位成本价："), this);

  auto* info = new QFormLayout;
  info->addRow(QStringLiteral("商品编号："), gsn);
  info->addRow(QStringLiteral("商品名称："), gname);
  info->addRow(QStringLiteral("规格型号："), ggname);
  info->addRow(QStringLiteral("单        位："), dwname);
  info->addRow(QStringLiteral("生产厂商："), gsccs);
  info->addRow(QStringLiteral("颜        色："), colorname);
  info->addRow(QStringLiteral("备        注："), gbz);
  info->addRow(QStringLiteral("当前库存："), gkc);

  auto* in = new QGridLayout;
  // Takes two grid columns per field: put(1, 2, ...) puts the caption in column 2 and the field in
  // column 3. The caption is returned so that FormActivate can hide it together with its field.
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    in->addWidget(l, r, c);
    in->addWidget(w, r, c + 1);
    return l;
  };
  put(0, 0, QStringLiteral("数量："), tsl);
  Ldzl = put(0, 2, QStringLiteral("打折率："), tdzl);
  // The price field and its button share one cell, which put() cannot do because it takes a single
  // widget.
  auto* priceBox = new QHBoxLayout;
  priceBox->addWidget(tgsj);
  priceBox->addWidget(btnSpsj);
  lgsj = new QLabel(QStringLiteral("参考售价："), this);
  in->addWidget(lgsj, 1, 0);
  in->addLayout(priceBox, 1, 1);
  Lzhj2 = put(1, 2, QStringLiteral("折后价："), lzhj);
  lzje = put(2, 0, QStringLiteral("总计："), tzje);
  auto* taxBox = new QHBoxLayout;
  taxBox->addWidget(ttax);
  LPercent = new QLabel(QStringLiteral("%"), this);
  taxBox->addWidget(LPercent);
  LTax = new QLabel(QStringLiteral("税率："), this);
  in->addWidget(LTax, 2, 2);
  in->addLayout(taxBox, 2, 3);
  LTaxPrice = put(3, 0, QStringLiteral("含税单价："), ttaxdj);
  lDw = put(3, 2, QStringLiteral("单位："), comDw);
  LLsj = put(4, 0, QStringLiteral("零售价："), tlsj);
  lZzdh = put(4, 2, QStringLiteral("制造单号："), tddh);
  QLabel* lbz = put(5, 0, QStringLiteral("备注信息："), tbz);
  in->addWidget(lcbj, 5, 2);
  in->addWidget(tcbj, 5, 3);
  lbz2 = put(6, 0, QStringLiteral("补充备注："), tbz2);

  // The discount is a factor, not a percentage: 0.8 leaves 80 percent of the price. A return's
  // remark is also cut shorter than the 64 characters set above.
  if (ret) {
    lgsj->setText(QStringLiteral("退货单价："));
    lbz->setText(QStringLiteral("备注："));
    tbz->setMaxLength(60);
    Ldzl->setToolTip(QStringLiteral("1为不打折,0.8为打8折"));
  }
  if (ctx.kind == SalesLineKind::Gift) {
    lbz->setText(QStringLiteral("备注："));
    tbz->setMaxLength(64);
    tsl->setMaxLength(9);
  }

  tabs = new QTabWidget(this);
  cxGridView = new TDataGrid(tabs);
  SetupSalesHistoryGrid(cxGridView);
  cxGrid1View = new TDataGrid(tabs);
  cxGrid1View->addColumn(QStringLiteral("kb_bjrq"), QStringLiteral("报价日期"), 110);
  FormatMoneyColumn(cxGrid1View->addColumn(QStringLiteral("kb_bj"), QStringLiteral("报价"), 80));
  FormatMoneyColumn(cxGrid1View->addColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), 80));
  cxGrid1View->addColumn(QStringLiteral("u_name"), QStringLiteral("报价人"), 80);
  cxGrid1View->addColumn(QStringLiteral("kb_note"), QStringLiteral("备注"), 160);
  // The order of the tabs counts: FormActivate addresses the quotations as index 1.
  tabs->addTab(cxGridView, QStringLiteral("客户消费该商品记录"));
  tabs->addTab(cxGrid1View, QStringLiteral("报价记录"));
  cxGridView->onDoubleClick = [this](int row) { historyDoubleClick(row); };
  cxGrid1View->onDoubleClick = [this](int row) { quotationDoubleClick(row); };

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPic);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* top = new QHBoxLayout;
  top->addLayout(info);
  top->addLayout(in, 1);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(tabs, 1);
  root->addLayout(buttons);
  resize(760, 520);

  fields_.bind(tsl, tgsj, tdzl, ttax, ttaxdj, tzje, lzhj);
  // The cost field runs the tax-inclusive price's handler.
  fields_.otherField = [this](QLineEdit* field) {
    // The cost is read just to require a number in both fields; the value given to the calculator
    // is the tax-inclusive price. For a field other than the cost the answer is false, which
    // leaves it to the ordinary handling.
    double cost = 0, pt = 0;
    if (field != tcbj) return false;
    if (TLineEditFields::ReadNumber(tcbj, &cost) && TLineEditFields::ReadNumber(ttaxdj, &pt)) calc_.TaxPriceTyped(pt);
    return true;
  };
  fields_.connectFields(this, {tcbj});
  // This signal also fires when code changes the combo, so code that does so sets fields_.syncing
  // first to keep comDwChange from repricing the line.
  connect(comDw, &QComboBox::currentIndexChanged, this, [this] { comDwChange(); });
  connect(btnSpsj, &QPushButton::clicked, this, [this] { btnSpsjClick(); });
  connect(btnPic, &QPushButton::clicked, this, [this] { btnPicClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Spxs_Sele::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Loads the line in a fixed order: texts first, then the numbers through the calculator, then
// history and quotations, and last the visibility of the fields, which depends on the session and
// the line kind.
void TF_Spxs_Sele::FormActivate() {
  ApplyFontSize(this);
  const TSessionState& s = Session();
  const bool costVisible = ctx_.kind == SalesLineKind::Sale && SaleCostEditable();
  lcbj->setVisible(costVisible);
  tcbj->setVisible(costVisible);
  // Two guards are up while loading. The syncing flag covers the filling of the controls, and the
  // Opening state lasts until FinishOpening, so neither the unit combo nor a half-loaded line
  // causes a new price.
  calc_.BeginOpening();
  fields_.syncing = true;
  FillUnitCombo(comDw, ctx_.goodsSn);
  start_ = OpenSalesLine(ctx_, costVisible);
  gsn->setText(ctx_.goodsSn);
  gname->setText(start_.goodsName);
  ggname->setText(start_.spec);
  dwname->setText(start_.unit);
  gsccs->setText(start_.maker);
  colorname->setText(start_.colour);
  gbz->setText(start_.note);
  gkc->setText(Plain(start_.stock));
  const int unitIndex = comDw->findText(start_.unit);
  // A unit that is not in the list falls back to the first entry, which comDwChange treats as the
  // base unit.
  comDw->setCurrentIndex(unitIndex >= 0 ? unitIndex : 0);
  tlsj->setText(Money(start_.retail));
  tddh->setText(start_.orderNo);
  tbz->setText(start_.remark);
  tbz2->setText(start_.remark2);
  // Shown in full rather than at money decimals because btnOKClick reads the cost back from this
  // text: at 2 decimals a cost of 1.23456 would be stored as 1.23.
  tcbj->setText(Plain(start_.baseCost));
  fields_.syncing = false;
  // The calculator is fed the stored values one by one. The tax-inclusive price goes in through
  // LoadTaxPrice, separate from the TaxPriceTyped call that stands for an entry by the operator.
  calc_.SetPrice(start_.price);
  calc_.SetDiscount(start_.discount);
  calc_.SetQty(start_.qty);
  calc_.SetTaxRate(start_.taxRate);
  calc_.LoadTaxPrice(start_.taxPrice);
  calc_.FinishOpening();
  fields_.show();

  const bool ret = ctx_.kind == SalesLineKind::Return;
  const bool gift = ctx_.kind == SalesLineKind::Gift;
  const bool all = HistoryOfAllCustomers();
  TQuery h;
  // The || operators bind before the ?:, so returns, gifts and orders pass 10 and a plain sale
  // passes 20.
  OpenQuery(h, SalesLineHistorySql(all, ret || gift || ctx_.kind == SalesLineKind::Order ? 10 : 20, ctx_.kind),
            SalesLineHistoryParams(ctx_, all));
  FillGrid(cxGridView, std::move(h));
  TQuery q;
  OpenQuery(q, SalesQuotationSql(ret || gift), {ctx_.goodsSn, ctx_.customerSn});
  FillGrid(cxGrid1View, std::move(q));
  // Without quotations their tab disappears and the history is in front; with at least one, the
  // quotations come up first.
  const bool quotes = cxGrid1View->rowCount() > 0;
  tabs->setTabVisible(1, quotes);
  tabs->setCurrentIndex(quotes ? 1 : 0);

  // A hidden field keeps computing and its value is stored; its caption goes with it.
  const bool see = s.CanSeeSalePrice;
  const bool priceEdit = IsTrueText(s.AllowSalePriceEdit);
  auto show = [](bool on, std::initializer_list<QWidget*> ws) {
    for (QWidget* w : ws) w->setVisible(on);
  };
  show(IsTrueText(s.RetailPriceEnabled), {LLsj, tlsj});
  show(see, {lgsj, tgsj, btnSpsj});
  cxGrid1View->columnByField(QStringLiteral("kb_bj"))->setVisible(see);
  cxGrid1View->columnByField(QStringLiteral("g_sj"))->setVisible(see);
  tgsj->setEnabled(priceEdit);
  btnSpsj->setEnabled(priceEdit);
  ttaxdj->setEnabled(priceEdit);
  // The total needs the right to edit prices as well, because a typed total can change the price
  // when the line is confirmed.
  show(see && priceEdit, {lzje, tzje});
  show(see && PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("xs")), {LTax, ttax, LPercent, LTaxPrice, ttaxdj});
  show(IsTrueText(s.DiscountEnabled) && see, {Ldzl, tdzl, Lzhj2, lzhj});
  show(IsTrueText(s.ExtraUnitsEnabled), {lDw, comDw});
  show(!IsTrueText(s.ProductionPlanEnabled), {lZzdh, tddh});
  show(IsTrueText(s.ExtraRemarks), {lbz2, tbz2});
  // The hiding for returns and gifts has to follow the settings above, since show() would
  // otherwise bring the same fields back.
  if (ret) {
    // A return line is priced and counted only: its total follows, its cost is the current one.
    for (QWidget* w : std::initializer_list<QWidget*>{lzje, tzje, lZzdh, tddh, lbz2, tbz2, lcbj, tcbj, btnPic})
      w->hide();
  }
  if (gift) {
    // A gift is counted and noted only: no price, unit, order number or cost to type.
    for (QWidget* w : std::initializer_list<QWidget*>{lgsj, tgsj, btnSpsj, LLsj, tlsj, LTax, ttax, LPercent, LTaxPrice,
                                                      ttaxdj, Ldzl, tdzl, Lzhj2, lzhj, lDw, comDw, lZzdh, tddh, lbz2,
                                                      tbz2, lzje, tzje, lcbj, tcbj, btnPic})
      w->hide();
  }
  // The opened quantity is selected, so the first digit typed replaces it.
  tsl->setFocus();
  tsl->selectAll();
}

// A change of unit replaces the price, even one typed by hand, with the customer's price for that
// unit, and leaves the quantity as it is.
void TF_Spxs_Sele::comDwChange() {
  if (fields_.syncing || calc_.state() == LineRecalcState::Opening) return;
  // Index 0 is the base unit, and -1, an empty combo, counts as the base unit too.
  const bool base = comDw->currentIndex() <= 0;
  const QString unit = comDw->currentText();
  dwname->setText(unit);
  fields_.syncing = true;
  // The retail field is set under the flag because it is shown for information and must not act as
  // an entry.
  tlsj->setText(Money(SalesUnitRetail(ctx_.goodsSn, unit, base)));
  fields_.syncing = false;
  calc_.SetPrice(SalesUnitPrice(ctx_.customerSn, ctx_.goodsSn, unit, base));
  fields_.show();
}

void TF_Spxs_Sele::btnSpsjClick() {
  tgsj->setFocus();
  // The price changes only inside the callback, so closing the picker without a choice leaves the
  // line as it was.
  PickSalePriceLevel(this, ctx_.goodsSn, gname->text(), [this](double p) {
    calc_.SetPrice(p);
    fields_.show();
  });
}

// A reference price is a base-unit price: the unit goes back to the base unit without
// taking the customer's price of it.
void TF_Spxs_Sele::selectBaseUnit() {
  // The flag silences comDwChange, which would fetch the customer's price again; the unit label
  // must therefore be updated here by hand.
  fields_.syncing = true;
  comDw->setCurrentIndex(0);
  dwname->setText(comDw->currentText());
  fields_.syncing = false;
}

// Takes over both price and quantity: a record with price 8 and quantity 3 puts 8 and 3 into the
// calculator, while the discount and tax rate of the line stay. A negative row means that no
// record was hit.
void TF_Spxs_Sele::historyDoubleClick(int row) {
  if (row < 0) return;
  selectBaseUnit();
  calc_.SetPrice(cxGridView->value(row, QStringLiteral("ls_dj")).toDouble());
  calc_.SetQty(cxGridView->value(row, QStringLiteral("ls_sl")).toDouble());
  fields_.show();
}

// A quotation gives a price alone, so the quantity already entered is kept.
void TF_Spxs_Sele::quotationDoubleClick(int row) {
  if (row < 0) return;
  selectBaseUnit();
  calc_.SetPrice(cxGrid1View->value(row, QStringLiteral("kb_bj")).toDouble());
  fields_.show();
}

// Works in stages: every number readable, then the checks of the kind, then the price settled from
// the total, then the write. The dialog closes only after a successful write; any earlier exit
// leaves it open with the entries intact.
void TF_Spxs_Sele::btnOKClick() {
  // Every field must hold a number before anything is checked or written; the arithmetic has
  // already taken the numbers as they were typed.
  for (QLineEdit* e : {tsl, tgsj, tdzl, tzje, ttax, ttaxdj, tcbj}) {
    double v = 0;
    if (!TLineEditFields::ReadNumber(e, &v)) {
      ShowInfo(QStringLiteral("请输入正确的数字！"));
      e->setFocus();
      return;
    }
  }
  const TSessionState& s = Session();
  // Gifts branch off after the number test, so even their hidden fields must hold readable
  // numbers.
  if (ctx_.kind == SalesLineKind::Gift) {
    storeGift();
    return;
  }
  // An empty combo falls back to the unit the line was opened with. With extra units switched off
  // the factor is 1, so quantities and prices are taken as they stand.
  const QString unit = comDw->currentText().isEmpty() ? start_.unit : comDw->currentText();
  const double factor = IsTrueText(s.ExtraUnitsEnabled) ? GetUnitFactor(ctx_.goodsSn, unit) : 1;
  double cost = 0;
  TLineEditFields::ReadNumber(tcbj, &cost);
  TLineCheckContext cc;
  cc.minDiscountText = s.MinSaleDiscount;
  // The stock is read back from the label, so the check uses the figure the operator saw when the
  // dialog opened, not a new reading.
  cc.stockShown = gkc->text().toDouble();
  cc.allowZeroStockOut = IsTrueText(s.AllowZeroStockOut);
  cc.factor = factor;
  cc.purchasePrice = start_.purchasePrice;
  cc.costPrice = cost;
  if (ctx_.kind == SalesLineKind::Return) {
    // Returns check the quantity only; the quantity sold does not limit what comes back.
    if (const QString refusal = ReturnLineRefusal(calc_.qty()); !refusal.isEmpty()) {
      ShowInfo(refusal);
      return;
    }
  } else {
    // An order takes nothing from stock yet, and compares its prices at two decimals.
    const bool order = ctx_.kind == SalesLineKind::Order;
    // With the largest double as the stock, no quantity that can be typed, 1000 or 1000000,
    // exceeds it.
    if (order) cc.stockShown = std::numeric_limits<double>::max();
    // The checks are taken in turn: a refusal ends at once, anything else is a question, and a no
    // ends the same way. Nothing has been written by then.
    for (const TLineCheck& c : SaleLineChecks(calc_, cc, order ? 2 : s.MoneyDecimals)) {
      if (c.kind == TLineCheck::Refuse) {
        ShowInfo(c.text);
        return;
      }
      if (!AskYesNo(c.text)) return;
    }
  }
  // Must come after the checks and before LineStoredValues, so that the stored price agrees with
  // the total. The refresh shows the settled figures even if the write is then refused.
  calc_.ApplyPriceFromTotal();
  fields_.show();
  double retail = 0;
  TLineEditFields::ReadNumber(tlsj, &retail);
  // The numbers come from the calculator rather than the rounded field texts; cost and factor are
  // passed beside it because the calculator does not hold them.
  const TLineStored v = LineStoredValues(calc_, SessionLineDecimals(), factor, cost);
  QString message;
  // A failure with an empty message keeps the dialog open without a message box.
  if (!StoreSalesLine(ctx_, v, {unit, tddh->text(), tbz->text(), tbz2->text(), retail}, &message)) {
    if (!message.isEmpty()) ShowInfo(message);
    return;
  }
  accept();
}

// The gift's own version of check and write: it uses the quantity and the stock shown, and asks or
// refuses in the same manner as btnOKClick.
void TF_Spxs_Sele::storeGift() {
  for (const TLineCheck& c : GiftLineChecks(calc_.qty(), gkc->text().toDouble())) {
    if (c.kind == TLineCheck::Refuse) {
      ShowInfo(c.text);
      return;
    }
    if (!AskYesNo(c.text)) return;
  }
  TSalesLineTexts t;
  // The unit combo is hidden for gifts, so the quantity counts in base units. Texts not set here
  // keep their defaults, and the remark is the one text taken from the operator.
  t.unit = start_.baseUnit;
  t.remark = tbz->text();
  QString message;
  // The stored values are derived from the context and the quantity, so whatever the hidden price
  // fields hold does not reach the gift line.
  if (!StoreSalesLine(ctx_, GiftLineValues(ctx_, calc_.qty()), t, &message)) {
    if (!message.isEmpty()) ShowInfo(message);
    return;
  }
  accept();
}

void TF_Spxs_Sele::btnPicClick() {
  TSessionState& s = Session();
  // The picture form receives its file name through the session: goods 1001 gives "1001.jpg". The
  // argument is cleared afterwards so that the next form does not find it.
  s.DialogArgument = ctx_.goodsSn + QStringLiteral(".jpg");
  RunRegisteredForm(QStringLiteral("TF_Spxxgl_Pic2"), this);
  Session().DialogArgument.clear();
}

void TF_Spxs_Sele::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F4:
      // The key is swallowed even when the button is hidden, as it is for returns and gifts, where
      // F4 then does nothing.
      if (!btnPic->isHidden()) btnPicClick();
      return;
    case Qt::Key_F5:
      btnOKClick();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter walks through the fields instead of reaching QDialog, which would use it to press a
      // default button. Esc still goes to QDialog and rejects the dialog.
      focusNextChild();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// True means that the line was stored, because accept() is called only after StoreSalesLine
// succeeds; leaving with Esc or the cancel button gives false.
bool RunSalesLineEditor(QWidget* owner, const TSalesLineContext& ctx) {
  TF_Spxs_Sele dlg(ctx, owner);
  return RunModal(&dlg) == QDialog::Accepted;
}
