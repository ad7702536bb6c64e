// The purchase line editor.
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
#include "platform/widgets.h"
#include "purchasing/handover.h"
#include "purchasing/purchasedoc.h"

#include <QComboBox>
#include <QDate>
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
// Up to 15 significant digits without trailing zeros: 12.50 shows as "12.5", and binary noise such
// as that of 0.1 + 0.2 shows as "0.3".
QString Plain(double v) { return QString::number(v, 'g', 15); }
// The quantity a new line starts with: the one of the editor's previous use.
double g_lastQty = 1;
}  // namespace

// Builds the widgets and their connections for one of the three kinds; the goods' data arrive only
// in FormActivate. The context is copied, so the caller's may go away. The calculator's decimals
// and discount switch are fixed here for the dialog's whole life.
TF_Cgjh_Sele::TF_Cgjh_Sele(const TPurchaseLineContext& ctx, QWidget* owner)
    : QDialog(owner),
      ctx_(ctx),
      // A return's tax-inclusive price follows its price unrounded.
      calc_(SessionLineDecimals(), IsTrueText(Session().DiscountEnabled),
            ctx.kind == PurchaseKind::Return ? LineEditRules::Return : LineEditRules::Sale) {
  const bool ret = ctx.kind == PurchaseKind::Return, order = ctx.kind == PurchaseKind::Order;
  setObjectName(ret ? QStringLiteral("F_Cgth_Sele") : order ? QStringLiteral("F_Cgd_Sele") : QStringLiteral("F_Cgjh_Sele"));
  setWindowTitle(ret ? QStringLiteral("商品信息(采购退货)")
                     : order ? QStringLiteral("商品信息(采购订单)") : QStringLiteral("商品信息(采购进货)"));
  auto label = [this] { return new QLabel(this); };
  // A maxLength of 0 leaves the line edit at Qt's own limit.
  auto edit = [this](int maxLength = 0) {
    auto* e = new QLineEdit(this);
    if (maxLength) e->setMaxLength(maxLength);
    return e;
  };
  gsn = label(); gname = label(); ggname = label(); dwname = label(); colorname = label(); gbz = label();
  gsccs = label(); gkc = label(); gscjj = label(); lzhj = label();
  tgpjjj = edit(); tsl = edit(); ttax = edit(); ttaxdj = edit(); tdzl = edit(6); tzje = edit();
  tnote = edit(ret ? 60 : 64); tbz2 = edit(64);
  // The date a week ahead is only a starting value; FormActivate replaces it with the line's
  // arrival date.
  dateJh = new TDateEdit(QDate::currentDate().addDays(7), this);
  // No minus sign in the quantity.
  tsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), tsl));
  tzje->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
  comDw = new QComboBox(this);
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  // A focused button with autoDefault takes Enter as a click. Switched off, Enter can reach
  // keyPressEvent, which moves the focus on.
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
  // Places a caption in column c and its field in c + 1, so c is 0 or 2. The caption is also
  // remembered under its field in labels_; FormActivate needs that to hide the two together.
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    auto* l = new QLabel(caption, this);
    labels_.insert(w, l);
    in->addWidget(l, r, c);
    in->addWidget(w, r, c + 1);
    return l;
  };
  put(0, 0, QStringLiteral("上次进价："), gscjj);
  put(0, 2, ret ? QStringLiteral("退货单价：") : QStringLiteral("参考进价："), tgpjjj);
  put(1, 0, QStringLiteral("数量："), tsl);
  put(1, 2, QStringLiteral("税率(%)："), ttax);
  put(2, 0, QStringLiteral("含税单价："), ttaxdj);
  put(2, 2, QStringLiteral("打折率："), tdzl);
  put(3, 0, QStringLiteral("折后价："), lzhj);
  // Placed without put, because it is a text without a field. It spans columns 2 and 3 of its row,
  // and FormActivate shows it only together with the discount fields.
  lDzlHint = new QLabel(QStringLiteral("1为不打折,0.8为打8折"), this);
  in->addWidget(lDzlHint, 3, 2, 1, 2);
  put(4, 0, QStringLiteral("总计："), tzje);
  put(4, 2, QStringLiteral("单位："), comDw);
  put(5, 0, QStringLiteral("备注："), tnote);
  put(5, 2, QStringLiteral("补充备注："), tbz2);
  put(6, 0, QStringLiteral("到货日期："), dateJh);

  cxPage = new QTabWidget(this);
  gridHistory = new TDataGrid(cxPage);
  // historyDoubleClick reads jh_dj and jh_sl by these field names, so renaming them here means
  // changing them there as well.
  SetupGridColumns(gridHistory, {{"j_jhrq", order ? "订货日期" : "供货日期", 90},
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
  cxPage->addTab(gridHistory, order ? QStringLiteral("该商品订货记录") : QStringLiteral("该商品进货记录"));
  cxPage->addTab(gridQuotes, QStringLiteral("报价记录"));
  gridQuotes->onDoubleClick = [this](int row) { quoteDoubleClick(row); };
  // Only a return takes a history line by double-clicking it here. Receipts and orders reach the
  // history through a double click on a quote, see quoteDoubleClick.
  if (ret) gridHistory->onDoubleClick = [this](int row) { historyDoubleClick(row); };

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

  // The fields must exist before they are bound, and must be bound before connectFields wires them
  // up.
  fields_.bind(tsl, tgpjjj, tdzl, ttax, ttaxdj, ret ? nullptr : tzje, lzhj);  // a return has no total field
  fields_.connectFields(this);
  connect(comDw, &QComboBox::currentIndexChanged, this, [this] { comDwChange(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each show event loads the line again, so values typed before another showing are replaced by the
// opened ones.
void TF_Cgjh_Sele::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Fills the editor in a fixed order: the texts with syncing raised, the numbers through the
// calculator between BeginOpening and FinishOpening, then the reference grids, and last the
// visibility by kind, rights and settings.
void TF_Cgjh_Sele::FormActivate() {
  ApplyFontSize(this);
  const TSessionState& s = Session();
  const bool ret = ctx_.kind == PurchaseKind::Return, order = ctx_.kind == PurchaseKind::Order;
  const TPurchaseLineStart st =
      OpenPurchaseLine(ctx_.mode, ctx_.goods, ctx_.rowId, ctx_.warehouseSn, g_lastQty, ctx_.kind);
  // Kept as a number beside its label text, because btnOKClick hands it on as the stock the
  // operator was shown.
  stock_ = st.stock;
  // Filling the unit box and selecting in it emit currentIndexChanged. Without this flag
  // comDwChange could run and put a looked-up price in place of the line's own.
  fields_.syncing = true;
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
  // Without the right to see cost prices the text stays empty, although the field itself may
  // remain visible.
  gscjj->setText(s.CanSeeCostPrice ? s.CurrencySymbol + Money(st.lastPrice) + QStringLiteral("元") : QString());
  // A unit that is not in the list gives index -1, which leaves the box without a selection.
  comDw->setCurrentIndex(comDw->findText(st.unit));
  tnote->setText(st.remark);
  tbz2->setText(st.remark2);
  dateJh->setDateText(st.arrival);
  fields_.syncing = false;
  calc_.SetPrice(st.price);
  calc_.SetDiscount(st.discount);
  calc_.SetQty(st.qty);
  calc_.SetTaxRate(st.taxRate);
  // Loaded only if the line has a stored tax-inclusive price, and after the price and rate, so
  // that setting those cannot replace it.
  if (st.storedTaxPrice) calc_.LoadTaxPrice(st.taxPrice);
  calc_.FinishOpening();
  fields_.show();

  TQuery h;
  const QString supplier = PurchaseHistoryBySupplier() ? ctx_.supplierSn : QString();
  // The values are bound by position: the goods number, then the supplier twice. The supplier is
  // an empty text when the history is not kept per supplier.
  OpenQuery(h, PurchaseHistorySql(ctx_.kind), {ctx_.goods, supplier, supplier});
  FillGrid(gridHistory, std::move(h));
  TQuery q;
  OpenQuery(q, PurchaseQuotesSql(), {ctx_.goods, ctx_.supplierSn});
  FillGrid(gridQuotes, std::move(q));
  // Counted after the fill. Without quotes their tab disappears and the history is in front for
  // every kind; with quotes, receipts and orders open on them.
  const bool quotes = gridQuotes->rowCount() > 0;
  cxPage->setTabVisible(1, quotes);
  // A return keeps its purchases in front, quotes or not.
  cxPage->setCurrentIndex(quotes && !ret ? 1 : 0);

  const bool cost = s.CanSeeCostPrice;
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("cj"));
  const bool discount = PriceFlagVisible(s.DiscountEnabled, QStringLiteral("cj"));
  // A hidden field keeps computing and its value is stored.
  const auto shown = [this](QWidget* w, bool on) {
    // Widgets placed without put have no entry in labels_; value() then gives null and only the
    // widget itself is switched.
    w->setVisible(on);
    if (QLabel* l = labels_.value(w)) l->setVisible(on);
  };
  shown(tgpjjj, cost);
  // Hides history and quotes together, since both list purchase prices.
  cxPage->setVisible(cost);
  shown(tzje, cost && !ret);
  shown(gscjj, !ret);
  shown(dateJh, order);
  shown(ttax, tax);
  shown(ttaxdj, tax);
  shown(tdzl, discount);
  shown(lzhj, discount);
  lDzlHint->setVisible(discount);
  shown(comDw, IsTrueText(s.ExtraUnitsEnabled));
  shown(tbz2, ctx_.kind == PurchaseKind::Receipt && IsTrueText(s.ExtraRemarks));
  // With the suggested quantity selected, the first key replaces it: typing 5 over 1 gives 5, not
  // 15.
  tsl->setFocus();
  tsl->selectAll();
}

// A unit chosen by the operator brings its own purchase price: the price is looked up again, given
// to the calculator, and the fields are redrawn from it. The first entry is the base unit and is
// asked for with an empty text, as is a box without a selection (index -1).
void TF_Cgjh_Sele::comDwChange() {
  // Changes made by FormActivate and takeReference themselves must not trigger a price lookup.
  if (fields_.syncing || calc_.state() == LineRecalcState::Opening) return;
  const QString unit = comDw->currentText();
  dwname->setText(unit);
  calc_.SetPrice(PurchasePriceOf(ctx_.goods, comDw->currentIndex() <= 0 ? QString() : unit));
  fields_.show();
}

// Puts a past or quoted price into the line. The unit goes back to the base unit and the tax rate
// to 0 before the price is set; the discount is not touched. Syncing is raised around the unit
// change, otherwise comDwChange would look up a price of its own.
void TF_Cgjh_Sele::takeReference(double price, const QVariant& qty) {
  // A reference price is one of the base unit, without tax.
  fields_.syncing = true;
  comDw->setCurrentIndex(0);
  dwname->setText(comDw->currentText());
  fields_.syncing = false;
  calc_.SetTaxRate(0);
  calc_.SetPrice(price);
  // A history line brings its quantity along, so one of 20 at 12.5 sets both. A quote passes an
  // invalid QVariant, and the quantity already entered stays.
  if (qty.isValid()) calc_.SetQty(qty.toDouble());
  fields_.show();
}

void TF_Cgjh_Sele::historyDoubleClick(int row) {
  if (row < 0 || row >= gridHistory->rowCount()) return;
  takeReference(gridHistory->value(row, QStringLiteral("jh_dj")).toDouble(), gridHistory->value(row, QStringLiteral("jh_sl")));
}

// The double click means two things: a return uses the clicked quote, while a receipt or order
// uses the row that is current in the history grid, whichever quote was clicked.
void TF_Cgjh_Sele::quoteDoubleClick(int row) {
  if (ctx_.kind == PurchaseKind::Return) {
    // A return takes the quoted price itself.
    if (row >= 0 && row < gridQuotes->rowCount())
      takeReference(gridQuotes->value(row, QStringLiteral("gb_bj")).toDouble(), QVariant());
    return;
  }
  // The others take the purchase history's current line.
  if (row < 0 || gridHistory->rowCount() == 0) return;
  // With no current history row, a currentRow of -1 becomes 0 and the first line is taken.
  historyDoubleClick(qMax(0, gridHistory->currentRow()));
}

// Checks the texts, settles the price, writes the line and only then closes. An unreadable number
// or a refused write leaves the dialog open with the entries intact.
void TF_Cgjh_Sele::btnOKClick() {
  // Hidden fields are checked too, and the first unreadable one gets the focus. The value read
  // into v is dropped: what is stored comes from the calculator.
  for (QLineEdit* e : {tgpjjj, tsl, ttax, ttaxdj, tdzl, tzje}) {
    double v = 0;
    if (!TLineEditFields::ReadNumber(e, &v)) {
      ShowInfo(QStringLiteral("请输入正确的数字！"));
      e->setFocus();
      return;
    }
  }
  // A total can be turned back into a unit price only by a quantity above 0, so at 0 the price
  // stays as it is.
  if (calc_.qty() > 0) {
    calc_.ApplyPriceFromTotal();
    fields_.show();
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
  in.kind = ctx_.kind;
  in.arrival = dateJh->dateText();
  // The stock as read when the editor opened, not a fresh reading.
  in.stockShown = stock_;
  const QString number =
      ApplyPurchaseLineEdit(ctx_.mode, in, TPurchaseLineTarget{ctx_.rowId, ctx_.number, ctx_.date});
  if (number.isEmpty()) return;  // refused; the reason was shown
  // Remembered only after a successful write, and only for receipts. It lasts until the program
  // ends and is offered to the next editor of whichever kind.
  if (ctx_.kind == PurchaseKind::Receipt) g_lastQty = calc_.qty();
  // Set before accept, because RunPurchaseLineEditor reads it once the modal loop ends.
  result_ = number;
  accept();
}

// Enter walks through the fields instead of confirming; F5 confirms. Other keys go to QDialog,
// whose handling of Esc rejects the dialog.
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

namespace {
// The context the next registered editor is created with (set by its opener just before).
std::optional<TPurchaseLineContext> g_nextLine;
}  // namespace

QString PurchaseLineEditorClass(PurchaseKind kind) {
  switch (kind) {
    case PurchaseKind::Return: return QStringLiteral("TF_Cgth_Sele");
    case PurchaseKind::Order: return QStringLiteral("TF_Cgd_Sele");
    case PurchaseKind::Receipt: break;
  }
  return QStringLiteral("TF_Cgjh_Sele");
}

// Orders share the receipts' prefix, only returns have their own: a return with StageNew gives
// "cgth_add", an order with PendingLine gives "cgjh_modish".
QString PurchaseEditModeText(PurchaseKind kind, PurchaseLineMode mode) {
  const QString base = kind == PurchaseKind::Return ? QStringLiteral("cgth") : QStringLiteral("cgjh");
  switch (mode) {
    case PurchaseLineMode::EntryLine: return base;
    case PurchaseLineMode::NewLine: return base + QStringLiteral("_new");
    case PurchaseLineMode::StageNew: return base + QStringLiteral("_add");
    case PurchaseLineMode::StagedRow: return base + QStringLiteral("_modi");
    case PurchaseLineMode::PendingLine: return base + QStringLiteral("_modish");
  }
  return base;
}

// One class is registered under three names, each with its kind, and all three take their context
// from the same g_nextLine.
void RegisterPurchaseLineEditors() {
  for (PurchaseKind kind : {PurchaseKind::Receipt, PurchaseKind::Return, PurchaseKind::Order})
    RegisterHandedOver<TF_Cgjh_Sele>(PurchaseLineEditorClass(kind), kind, g_nextLine);
}

QString RunPurchaseLineEditor(QWidget* owner, const TPurchaseLineContext& ctx) {
  const QString name = PurchaseLineEditorClass(ctx.kind);
  // Registers on first use. Testing one name is enough, since the three are registered together.
  if (!IsFormRegistered(name)) RegisterPurchaseLineEditors();
  TSessionState& s = Session();
  s.EditMode = PurchaseEditModeText(ctx.kind, ctx.mode);
  s.PickedGoodsSn = ctx.goods;
  const auto editor = CreateHandedOver<TF_Cgjh_Sele>(name, g_nextLine, ctx, owner);
  // An editor that could not be created gives the same empty text as one left without confirming.
  const QString number = editor && RunModal(editor.get()) == QDialog::Accepted ? editor->resultNumber() : QString();
  // Emptied rather than put back, so values a caller had set here before the call are gone
  // afterwards.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  return number;
}

void RunPendingPurchaseLineEditor(QWidget* owner, PurchaseKind kind, const QString& number, const TDataGrid* headers,
                                  const TDataGrid* lines) {
  // Without a current line nothing happens, and DocFormKind keeps its value.
  const int row = lines->currentRow();
  if (row < 0) return;
  TSessionState& s = Session();
  const QString entryKind = kind == PurchaseKind::Return ? QStringLiteral("cgth") : QStringLiteral("cgjh");
  s.DocFormKind = entryKind + QStringLiteral("sh");
  // The context is filled by position, so this order must match the struct's fields. The empty
  // text is the date, which is not passed for a pending line.
  RunPurchaseLineEditor(owner, {PurchaseLineMode::PendingLine, lines->value(row, QStringLiteral("g_sn")).toString(),
                                lines->value(row, QStringLiteral("id")).toLongLong(), number, QString(),
                                headers->currentValue(QStringLiteral("ck_sn")).toString(),
                                headers->currentValue(QStringLiteral("ghs_sn")).toString(), kind});
  // Set to the kind's entry form name whatever it was before; the previous value is not saved.
  s.DocFormKind = entryKind;
}
