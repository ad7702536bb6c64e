// The return window "退货" and its refund dialog "退货金额".
#include "pos/posth.h"
#include "document/linegate.h"
#include "sales/returndoc.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "pos/posedit.h"
#include "pos/posentry.h"
#include "pos/poslinedlg.h"
#include "ledger/posmoney.h"
#include "pos/posmoneyfields.h"
#include "pos/posreceipt.h"
#include "pos/posthlist.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The amount of a field for the running figures; a text that is no amount counts 0 there
// and is refused when the dialog is confirmed.
double PosthValue(const QLineEdit* e) {
  // Starts at 0 and is used only when ParsePosMoney reports success, so half-typed text cannot
  // bring a stray value into the change.
  double v = 0;
  return ParsePosMoney(e->text(), &v) ? v : 0.0;
}
}  // namespace

// The whole refund starts as cash and the other four ways at 0, so a plain cash refund needs no
// typing, just F5.
TF_Posxs_Thje::TF_Posxs_Thje(double refund, QWidget* owner) : QDialog(owner), refund_(refund) {
  setObjectName(QStringLiteral("F_Posxs_Thje"));
  setWindowTitle(QStringLiteral("退货金额"));
  QFont f = font();
  f.setPointSize(14);
  setFont(f);
  posyfje = new QLabel(MoneyFieldText(refund), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("商品总额："), posyfje);
  // Builds one amount box with its validator and row. It listens to textEdited, which Qt sends for
  // typing but not for setText, so filling a box from code does not recalculate the change.
  const auto amount = [&](const QString& caption, double v) {
    auto* e = new QLineEdit(MoneyFieldText(v), this);
    e->setValidator(NewPosMoneyValidator(e));
    form->addRow(caption, e);
    QObject::connect(e, &QLineEdit::textEdited, this, [this] { amountsChanged(); });
    return e;
  };
  tfkje = amount(QStringLiteral("现金金额："), refund);
  tyhk = amount(QStringLiteral("银行卡："), 0);
  tdjq = amount(QStringLiteral("代金券："), 0);
  tzfbje = amount(QStringLiteral("支付宝："), 0);
  twxje = amount(QStringLiteral("微信："), 0);
  zlje = new QLabel(QStringLiteral("0"), this);
  form->addRow(QStringLiteral("找零金额："), zlje);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(32);
  form->addRow(QStringLiteral("单据备注："), tnote);
  chkXp = new QCheckBox(QStringLiteral("打印小票(F4)"), this);
  btnOk = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkXp);
  buttons->addStretch(1);
  for (QPushButton* b : {btnOk, btnExit}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(buttons);
  // Holds the dialog at the size its layout asks for; the user cannot resize it.
  v->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  tfkje->setFocus();
  tfkje->selectAll();
}

// The lenient reading: an amount that cannot be parsed counts 0. It serves the running change, and
// also the caller after accept(), when btnOkClick has already put the same boxes through the
// strict reading. The note is filled in here only.
TPosRefund TF_Posxs_Thje::refund() const {
  TPosRefund r;
  r.cash = PosthValue(tfkje);
  r.bank = PosthValue(tyhk);
  r.voucher = PosthValue(tdjq);
  r.alipay = PosthValue(tzfbje);
  r.wechat = PosthValue(twxje);
  r.note = tnote->text();
  return r;
}

void TF_Posxs_Thje::amountsChanged() { zlje->setText(MoneyFieldText(PosRefundChange(refund_, refund()))); }

// The strict reading: fills the five amounts and returns the refusal text, empty if there is none.
// The captions are handed over with the boxes so a refusal can name the field. The note is not
// touched.
QString TF_Posxs_Thje::readRefund(TPosRefund* r) {
  return ReadPosMoneyFields({{tfkje, "现金金额", &r->cash},
                             {tyhk, "银行卡金额", &r->bank},
                             {tdjq, "代金券金额", &r->voucher},
                             {tzfbje, "支付宝金额", &r->alipay},
                             {twxje, "微信金额", &r->wechat}});
}

// Checks in two steps, first each box and then the amounts against the refund, the second only if
// the first found nothing. On a refusal the dialog stays open with what was typed.
bool TF_Posxs_Thje::btnOkClick() {
  TPosRefund r;
  QString refusal = readRefund(&r);
  if (refusal.isEmpty()) refusal = PosRefundRefusal(refund_, r);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return false;
  }
  accept();
  return true;
}

// Enter moves to the next field rather than confirming; only F5 or the button does that. QLineEdit
// leaves Enter, Esc and the function keys unused, so they arrive here from the amount boxes.
void TF_Posxs_Thje::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    case Qt::Key_F4: chkXp->setChecked(!chkXp->isChecked()); return;
    case Qt::Key_F5: btnOkClick(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(e);
  }
}

TF_Posxs_Th::TF_Posxs_Th(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Th"));
  setWindowTitle(QStringLiteral("退货"));
  resize(900, 560);
  gldjh = new QLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: #c00000;"));
  txsdh = new QLineEdit(this);
  pos_xsrq = new QLabel(this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("退货单号："), this));
  head->addWidget(gldjh);
  head->addWidget(new QLabel(QStringLiteral("销售单号(F6)："), this));
  head->addWidget(txsdh);
  auto* note = new QLabel(QStringLiteral("回车键确认"), this);
  note->setStyleSheet(QStringLiteral("color: #c00000;"));
  head->addWidget(note);
  head->addWidget(new QLabel(QStringLiteral("销售日期："), this));
  head->addWidget(pos_xsrq);
  btnImport = new QPushButton(QStringLiteral("查找(F8)"), this);
  btnImport->setAutoDefault(false);
  head->addWidget(btnImport);
  head->addStretch(1);
  tspbh = new QLineEdit(this);
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("商品编号/名称/简码(F2)："), this));
  filter->addWidget(tspbh, 1);
  cxGrid1 = new TDataGrid(this);
  // The summaries and formats below address columns by position: 4 is the price, 5 the quantity
  // sold, 6 the quantity returned, 7 the amount. A column inserted here shifts those numbers. Note
  // that th_zhje is shown as a quantity, not as money.
  for (auto [f, c, w] : {std::tuple{"g_sn", "商品编号", 110}, {"g_name", "商品名称", 220}, {"dw_name", "单位", 60},
                         {"gg_name", "规格型号", 100}, {"th_dj", "单价", 90}, {"th_zhje", "销售数量", 90},
                         {"th_sl", "退货数量", 90}, {"th_zje", "总金额", 110}})
    cxGrid1->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), w);
  cxGrid1->column(0).summary().setKind(SummaryKind::Count);
  cxGrid1->column(0).summary().setPrefix(QStringLiteral("记录数："));
  for (int c : {5, 6, 7}) cxGrid1->column(c).summary().setKind(SummaryKind::Sum);
  FormatMoneyColumn(cxGrid1->column(4));
  FormatMoneyColumn(cxGrid1->column(7));
  FormatMoneySummary(cxGrid1->column(7).summary());
  for (int c : {5, 6}) {
    FormatQtyColumn(cxGrid1->column(c));
    FormatQtySummary(cxGrid1->column(c).summary());
  }
  cxGrid1->setFooterVisible(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnDel = new QPushButton(QStringLiteral("删除(F3)"), this);
  btnSl = new QPushButton(QStringLiteral("数量(F4)"), this);
  btnOk = new QPushButton(QStringLiteral("确定(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  for (QPushButton* b : {btnDel, btnSl, btnOk, btnExit}) {
    // Keeps Enter in the sale number box for the lookup; as auto-default buttons, QDialog could
    // press one of them instead.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  auto* v = new QVBoxLayout(this);
  v->addLayout(head);
  v->addLayout(filter);
  v->addWidget(cxGrid1, 1);
  v->addLayout(buttons);

  // A child of the dialog but in none of its layouts, so it floats over the grid. Nothing moves it
  // automatically: placeQtyPanel has to centre it. The filled background keeps the grid from
  // showing through.
  RzPanel_Sl = new QFrame(this);
  RzPanel_Sl->setFrameShape(QFrame::Panel);
  RzPanel_Sl->setFrameShadow(QFrame::Raised);
  RzPanel_Sl->setLineWidth(2);
  RzPanel_Sl->setAutoFillBackground(true);
  g_name = new QLabel(RzPanel_Sl);
  pos_sl = new QLabel(RzPanel_Sl);
  // At most nine digits are accepted, so the largest entry, 999999999, still fits the int that
  // toInt gives. An empty box is allowed and is read as 0.
  txsl = new QLineEdit(RzPanel_Sl);
  // Goods are returned in whole pieces: no sign, no decimal point.
  txsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), txsl));
  btnOk2 = new QPushButton(QStringLiteral("确定(F7)"), RzPanel_Sl);
  btnExit2 = new QPushButton(QStringLiteral("退出(Esc)"), RzPanel_Sl);
  auto* panel = new QGridLayout(RzPanel_Sl);
  panel->setContentsMargins(24, 18, 24, 18);
  panel->setVerticalSpacing(12);
  panel->addWidget(new QLabel(QStringLiteral("商品名称："), RzPanel_Sl), 0, 0);
  panel->addWidget(g_name, 0, 1);
  panel->addWidget(new QLabel(QStringLiteral("原  数  量："), RzPanel_Sl), 1, 0);
  panel->addWidget(pos_sl, 1, 1);
  panel->addWidget(new QLabel(QStringLiteral("新  数  量："), RzPanel_Sl), 2, 0);
  panel->addWidget(txsl, 2, 1);
  auto* panelButtons = new QHBoxLayout;
  panelButtons->addStretch(1);
  for (QPushButton* b : {btnOk2, btnExit2}) {
    b->setAutoDefault(false);
    panelButtons->addWidget(b);
  }
  panel->addLayout(panelButtons, 3, 0, 1, 2);
  RzPanel_Sl->setMinimumWidth(360);
  RzPanel_Sl->hide();
  QObject::connect(btnDel, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnDelClick(); }); });
  QObject::connect(btnSl, &QPushButton::clicked, this, [this] { btnSlClick(); });
  QObject::connect(btnOk2, &QPushButton::clicked, this,
                   [this] { TApplication::guarded([this] { changeQty(txsl->text().toInt()); }); });
  QObject::connect(btnExit2, &QPushButton::clicked, this, [this] { hideQtyPanel(); });
  QObject::connect(btnOk, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnOkClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(btnImport, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnImportClick(); }); });
  // Uses textChanged so that clearing the box from init() lifts the filter too, not just typing.
  QObject::connect(tspbh, &QLineEdit::textChanged, this, [this] { filterLines(); });
  // Puts the text back only when PosFilterTyped changed it, because setText moves the cursor to
  // the end. It sends no textEdited, so the handler does not call itself.
  QObject::connect(txsdh, &QLineEdit::textEdited, this, [this] {
    const QString kept = PosFilterTyped(txsdh->text());
    if (kept != txsdh->text()) txsdh->setText(kept);
  });
  for (QWidget* w : {static_cast<QWidget*>(txsdh), static_cast<QWidget*>(tspbh), static_cast<QWidget*>(txsl),
                     static_cast<QWidget*>(cxGrid1->view())})
    w->installEventFilter(this);
}

// Only the first showing starts a return; later show events leave the one in progress alone.
void TF_Posxs_Th::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!ready_) init();
}

// Starts a new return, on first show and again after each one written. The number must be set
// before the grid is loaded, as the query selects by it. Resetting sale_ keeps the next return
// from being tied to the previous sale. hideQtyPanel moves the focus to the grid, so the sale
// number box takes it last.
void TF_Posxs_Th::init() {
  ready_ = true;
  sale_ = {};
  number_ = InitPosReturn();
  gldjh->setText(number_);
  txsdh->clear();
  tspbh->clear();
  pos_xsrq->clear();
  hideQtyPanel();
  openGridViewData();
  txsdh->setFocus();
}

// One approval lasts for one return: consentSpent_ stays false until btnOkClick has written it, so
// looking up several sale numbers in between asks just once. False means the approval was not
// given, and the callers then stop.
bool TF_Posxs_Th::haveConsent() {
  if (!consentSpent_) return true;
  if (!AskPosSupervisor(this, QStringLiteral("退货-柜长授权"), TPosConsentFor::Return)) return false;
  consentSpent_ = false;
  return true;
}

void TF_Posxs_Th::btnImportClick() {
  if (!haveConsent()) return;
  RunRegisteredForm(QStringLiteral("TF_Posxs_ThImport"), this);
}

// The filter keeps its own copy of the typed text, since the grid holds on to it after this method
// has returned. It also reads g_jm, which has no column in the grid, so the lines query must
// deliver that field.
void TF_Posxs_Th::filterLines() {
  if (tspbh->text().trimmed().isEmpty()) {
    cxGrid1->setFilter({});
  } else {
    const QString text = tspbh->text();
    cxGrid1->setFilter([this, text](int r) {
      const auto f = [&](const char* field) { return cxGrid1->value(r, QString::fromLatin1(field)).toString(); };
      return PosReturnLineMatches(text, f("g_jm"), f("g_name"), f("g_sn"), f("gg_name"));
    });
  }
  // Selects the first line still shown, so that delete and quantity act on a line the cashier can
  // see.
  if (!cxGrid1->shownRows().empty()) cxGrid1->setCurrentRow(cxGrid1->shownRows().front());
}

// Loads the lines of this return number stored under the logged-in operator. The selection jumps
// to the first line, so a caller that wants to stay on its line must restore it, as changeQty
// does.
void TF_Posxs_Th::openGridViewData() {
  TQuery q;
  OpenQuery(q, PosReturnLinesSql(), {number_, Session().CurOperatorName});
  ShowQueryInGrid(cxGrid1, std::move(q));
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
}

// Runs on Enter in the sale number box. If approval is not given nothing is looked up, and the
// focus goes back to the box.
void TF_Posxs_Th::setPosxsd() {
  if (!haveConsent()) {
    txsdh->setFocus();
    return;
  }
  try {
    sale_ = PosLookUpSale(number_, txsdh->text());
  } catch (const AppError& e) {
    ShowMessage(e.message());
    // The case is recognised by the message text, so its wording must match what PosLookUpSale
    // throws. Just this refusal empties the box; after others the typed number stays for
    // correction.
    if (e.message() == QStringLiteral("该销售单不存在！")) {
      txsdh->clear();
      pos_xsrq->clear();
    }
    txsdh->setFocus();
    return;
  }
  gldjh->setText(number_);
  pos_xsrq->setText(sale_.date);
  openGridViewData();
  // On to the grid, where the next steps are choosing a line and changing or deleting it.
  cxGrid1->view()->setFocus();
}

void TF_Posxs_Th::btnDelClick() {
  const int r = cxGrid1->currentRow();
  if (cxGrid1->rowCount() == 0 || r < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要删除该商品信息吗！"), QStringLiteral("信息提醒"))) return;
  // The line is named by its id, which the query delivers without a grid column, and limited to
  // this return number and workstation.
  GatedLineDelete(SalesReturnDocSpec(), QStringLiteral("tzb_xsthsp"), TLineScope::Till(number_, PosWorkstation()),
                  cxGrid1->value(r, QStringLiteral("id")).toLongLong());
  openGridViewData();
}

// Asks isHidden rather than isVisible, because a child counts as not visible while its dialog is
// not on screen, even if it was not hidden itself.
bool TF_Posxs_Th::qtyPanelShown() const { return !RzPanel_Sl->isHidden(); }

// The layout is activated first so the grid's geometry is up to date. The panel is then centred:
// over a grid 880 wide, a panel of 360 starts (880 - 360) / 2 = 260 from the grid's left edge.
void TF_Posxs_Th::placeQtyPanel() {
  layout()->activate();
  RzPanel_Sl->adjustSize();
  const QRect g = cxGrid1->geometry();
  RzPanel_Sl->move(g.x() + (g.width() - RzPanel_Sl->width()) / 2, g.y() + (g.height() - RzPanel_Sl->height()) / 2);
}

void TF_Posxs_Th::btnSlClick() {
  const int r = cxGrid1->currentRow();
  if (cxGrid1->rowCount() == 0 || r < 0) return;
  // Keeps the id and not the row, so the change goes to this line whatever the grid does in the
  // meantime.
  panelLine_ = cxGrid1->value(r, QStringLiteral("id"));
  g_name->setText(cxGrid1->value(r, QStringLiteral("g_name")).toString());
  pos_sl->setText(cxGrid1->displayText(r, QStringLiteral("th_sl")));
  // Goes through a double to drop trailing zeros: a stored 3.00 becomes "3", which the digits-only
  // validator accepts. The label above shows the same quantity in the grid's format.
  txsl->setText(QString::number(cxGrid1->value(r, QStringLiteral("th_sl")).toDouble()));
  RzPanel_Sl->show();
  placeQtyPanel();
  RzPanel_Sl->raise();
  txsl->setFocus();
  txsl->selectAll();
}

// Dropping panelLine_ makes changeQty do nothing until a line has been chosen again.
void TF_Posxs_Th::hideQtyPanel() {
  panelLine_ = {};
  RzPanel_Sl->hide();
  txsl->clear();
  cxGrid1->view()->setFocus();
}

// Returns the refusal text, with the panel left open and the entry selected for retyping. An empty
// result means the quantity was stored, or that there was no open panel or chosen line to work on.
QString TF_Posxs_Th::changeQty(double qty) {
  if (!qtyPanelShown() || !panelLine_.isValid()) return {};
  const QString refusal = SetPosReturnQty(number_, panelLine_.toInt(), qty);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    txsl->setFocus();
    txsl->selectAll();
    return refusal;
  }
  // Noted before the reload, which selects the first line. The bounds are tested again because the
  // reloaded list may be shorter.
  const int r = cxGrid1->currentRow();
  openGridViewData();
  if (r >= 0 && r < cxGrid1->rowCount()) cxGrid1->setCurrentRow(r);
  hideQtyPanel();
  return {};
}

// Returns true only once the return has been written. The refund is worked out from the number and
// the sale, not summed from the grid, and the same figure goes to the dialog, the write and the
// message. Cancelling the dialog writes nothing and uses up no approval.
bool TF_Posxs_Th::btnOkClick() {
  if (cxGrid1->rowCount() == 0) return false;
  const double refund = PosReturnRefund(number_, sale_.sale);
  TF_Posxs_Thje dlg(refund, this);
  if (RunModal(&dlg) != QDialog::Accepted) return false;
  PosWriteReturn(number_, sale_, refund, dlg.refund());
  // The supervisor agreed to this return only: the next one asks again.
  consentSpent_ = true;
  PosSupervisor().clear();
  const QString written = number_;
  // The receipt is fetched by number, so it is printed after the return has been written.
  if (dlg.chkXp->isChecked()) TApplication::guarded([&] { PrintStoredPosReceipt(written, 1); });
  ShowMessage(QStringLiteral("退货成功！退货单号：%1，退款金额：%2元").arg(written, VariantText(refund)));
  // The window stays open and goes straight on to an empty return with a new number.
  init();
  return true;
}

// While the quantity panel is up, F7 and Esc belong to it and the other keys are reported as
// unused, so F3 or F5 cannot act on the list behind it. Esc then closes the panel, not the window.
bool TF_Posxs_Th::FormKeyDown(int key) {
  if (qtyPanelShown()) {
    if (key == Qt::Key_F7) {
      TApplication::guarded([this] { changeQty(txsl->text().toInt()); });
      return true;
    }
    if (key == Qt::Key_Escape) {
      hideQtyPanel();
      return true;
    }
    return false;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter means lookup only in the sale number box; elsewhere it is reported as unused and
      // goes on to the focused widget.
      if (txsdh->hasFocus()) TApplication::guarded([this] { setPosxsd(); });
      return txsdh->hasFocus();
    case Qt::Key_F6: txsdh->setFocus(); return true;
    case Qt::Key_F2: tspbh->setFocus(); return true;
    case Qt::Key_F8: TApplication::guarded([this] { btnImportClick(); }); return true;
    case Qt::Key_F3: TApplication::guarded([this] { btnDelClick(); }); return true;
    case Qt::Key_F4: btnSlClick(); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnOkClick(); }); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

// FormKeyDown gets the key first. What it leaves unused goes on to the widget, so digits reach the
// quantity box and arrow keys the grid.
bool TF_Posxs_Th::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  if (FormKeyDown(static_cast<QKeyEvent*>(e)->key())) return true;
  // While the quantity panel is up only its box takes keys: the grid must not move off the line.
  return qtyPanelShown() && watched != txsl;
}

// The panel is outside the layouts, so it has to be centred again whenever the window changes
// size.
void TF_Posxs_Th::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (qtyPanelShown()) placeQtyPanel();
}

// The exit button, Esc and the window's close box all end here, since QDialog closes through
// reject(), so the question cannot be bypassed. Cancel keeps the window open and No deletes the
// lines collected under this number. An empty list closes without asking.
void TF_Posxs_Th::reject() {
  if (cxGrid1->rowCount() > 0) {
    const MsgResult r = AskYesNoCancel(QStringLiteral("列表中有退货商品，是否退货？"), QStringLiteral("信息提醒"));
    if (r == MsgResult::Cancel) return;
    if (r == MsgResult::Yes) TApplication::guarded([this] { btnOkClick(); });
    else DeletePosReturnLines(number_);
  }
  QDialog::reject();
}

// Takes the keys of widgets without the filter, such as the buttons, so the shortcuts work there
// too.
void TF_Posxs_Th::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
