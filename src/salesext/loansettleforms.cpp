// The settlement dialogs of the loan window.
#include "salesext/loansettleforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "platform/report.h"
#include "salesext/loansettle.h"
#include "print/gridprint.h"

namespace loansettleforms_detail {

// Lets an operator take lent goods back or turn what is still out on a loan line into a sale. The
// return dialog stages lines in tzb_khjhsptmp through StageLoanReturn, shows them by reading that
// table again, and hands only date, clerk and note to SaveLoanReturn, so the table carries the
// quantities between the steps. Its line dialog rewrites one staged row through
// ChangeStagedReturnLine. The conversion dialog stages nothing: it keeps quantity and days in its
// own fields and passes a filled TLoanConversion to SaveLoanConversion. Both savers answer with a
// document number, and an empty one keeps the dialog open.
QString TodayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Customer, warehouse and goods names come from the database. With Qt's default text detection a
// name containing something like <b> would be rendered as markup; plain format shows it exactly as
// stored.
QLabel* PlainLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The date question of the loan window: a date after today is confirmed first.
bool AcceptDate(const QString& date) {
  // Both texts are yyyy-MM-dd, so comparing them as strings orders them by time: day 09 sorts
  // before day 10 because of the leading zero. Another date format here would break the test
  // without any error.
  const QString today = TodayText();
  if (date <= today) return true;
  return AskYesNo(QStringLiteral("您选择的日期：") + date + QStringLiteral("，\r\n\r\n大于计算机的当前日期：") + today +
                  QStringLiteral("，\r\n\r\n确认继续吗？"));
}

// Returns true when the key was used up, even if the save was then refused, and callers pass the
// event to QDialog only on false. Without that, Esc would reach QDialog as well after being
// handled here.
bool SaveOrExit(QDialog* d, QKeyEvent* e, const std::function<void()>& save) {
  if (e->key() == Qt::Key_F5) {
    save();
    return true;
  }
  if (e->key() == Qt::Key_Escape) {
    d->reject();
    return true;
  }
  return false;
}

void FillClerks(TKeyedComboBox* box) {
  // The first clerk is preselected so that currentKey() has a clerk to give when the operator
  // saves without touching the box. With an empty list there is nothing to select and the box is
  // left alone.
  FillClerkCombo(box, QStringLiteral("u_xs"), QString());
  if (box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace loansettleforms_detail

using namespace loansettleforms_detail;

// ================================================================================ return

TF_Khjhgl_Hh::TF_Khjhgl_Hh(const QList<qint64>& loanLines, const QString& customerName, const QString& warehouseName,
                           QWidget* owner)
    : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Khjhgl_Hh"));
  setWindowTitle(QStringLiteral("新增还货"));
  ApplyFormFont(this);
  resize(1050, 560);
  auto* lay = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("客户还货"), this);
  QFont f = title->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  title->setFont(f);
  lay->addWidget(title);
  auto* head = new QGridLayout;
  gldjh = PlainLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red;"));
  kh_name = PlainLabel(this);
  ck_name = PlainLabel(this);
  tdate = new TDateEdit(QDate::currentDate(), this);
  head->addWidget(new QLabel(QStringLiteral("单号："), this), 0, 0);
  head->addWidget(gldjh, 0, 1);
  head->addWidget(new QLabel(QStringLiteral("客户名称："), this), 0, 2);
  head->addWidget(kh_name, 0, 3);
  head->addWidget(new QLabel(QStringLiteral("收货仓库："), this), 1, 0);
  head->addWidget(ck_name, 1, 1);
  head->addWidget(new QLabel(QStringLiteral("还货日期："), this), 1, 2);
  head->addWidget(tdate, 1, 3);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(3, 1);
  lay->addLayout(head);
  auto* cmds = new QHBoxLayout;
  cmds->addWidget(new QLabel(QStringLiteral("该客户的未归还商品l列表："), this));
  cmds->addStretch(1);
  btnModi = MakeButton(QStringLiteral("修改"), this);
  btnDel = MakeButton(QStringLiteral("删除"), this);
  btnPrin = MakeButton(QStringLiteral("打印"), this);
  cmds->addWidget(btnModi);
  cmds->addWidget(btnDel);
  cmds->addWidget(btnPrin);
  lay->addLayout(cmds);
  cxGrid1View = new TDataGrid(this);
  // The first text of each entry is a field name and has to match a field delivered by the query
  // in reloadLines: g_name, dw_name, gg_name and color_name come from the goods table, the others
  // from the staged row.
  SetupGridColumns(cxGrid1View, {{"g_sn", "商品编号", 80},
                                 {"g_name", "商品名称", 140},
                                 {"dw_name", "单位", 45},
                                 {"gg_name", "规格型号", 80},
                                 {"color_name", "颜色", 50},
                                 {"jh_sl", "借货数量", 70, ColumnKind::Qty, false, true},
                                 {"jh_hhsl", "还货数量", 70, ColumnKind::Qty, false, true},
                                 {"jh_zj", "租金", 60, ColumnKind::Money},
                                 {"jh_ts", "天数", 50, ColumnKind::Qty, false, true},
                                 {"jh_zzj", "租金合计", 75, ColumnKind::Money, false, true},
                                 {"jh_yj", "押金", 70, ColumnKind::Money, false, true},
                                 {"jh_thyj", "退回押金", 75, ColumnKind::Money, false, true},
                                 {"jh_kmmc", "付款账户", 80}});
  ShowRowCountFooter(cxGrid1View, QStringLiteral("g_sn"));
  lay->addWidget(cxGrid1View, 1);
  auto* bottom = new QHBoxLayout;
  comUser = new TKeyedComboBox(this);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(100);
  bottom->addWidget(new QLabel(QStringLiteral("经  办  人："), this));
  bottom->addWidget(comUser);
  bottom->addWidget(new QLabel(QStringLiteral("备        注："), this));
  bottom->addWidget(tnote, 1);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  lay->addLayout(bottom);
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // The handler is skipped while reverting_ is set, because tdateChange itself sets the date back
  // after a refusal and that emits dateChanged again.
  connect(tdate, &QDateEdit::dateChanged, this, [this] {
    if (!reverting_) tdateChange();
  });
  cxGrid1View->onDoubleClick = [this](int) { btnModiClick(); };

  kh_name->setText(customerName);
  ck_name->setText(warehouseName);
  FillClerks(comUser);
  shownDate_ = tdate->dateText();
  // The number has to be in the label before staging, since StageLoanReturn receives the label's
  // text and writes the staged rows under it.
  gldjh->setText(NextDocNoToday(QStringLiteral("tzb_khjhsp"), QStringLiteral("gl_djh"), QStringLiteral("HH")));
  // An exception is shown here instead of leaving the constructor, which would end the dialog
  // before it opened. The lines are loaded afterwards in either case, so the grid reflects what
  // the staging table really holds.
  try {
    StageLoanReturn(gldjh->text(), loanLines, QDateTime::currentDateTime());
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  reloadLines();
}

// Staged rows belong to one operator and one qw_wkey() value, with a null w_key counted as empty;
// dropping either condition would mix in rows staged elsewhere. The left join keeps a staged line
// visible even when its goods record is gone. Call this after each change to the table, as the
// grid does not follow it by itself.
void TF_Khjhgl_Hh::reloadLines() {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select t.*, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.g_bz from tzb_khjhsptmp t "
                           "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
            {Session().CurOperatorName});
  // The query is moved into the grid, so q must not be used after this line. The current row's id
  // is read before the refill replaces the rows.
  FillGrid(cxGrid1View, std::move(q), CurrentRowId(cxGrid1View));
}

void TF_Khjhgl_Hh::btnPrinClick() {
  // Without this check the front() call below would read from an empty row list.
  if (cxGrid1View->shownRows().empty()) return;
  TQuery k;
  // The customer's contact data is found through the loan number of the first row, which is enough
  // because the staged lines come from one loan-out. The number is read from gl_djh2, a field that
  // the query loads although the grid defines no column for it.
  OpenQuery(k,
            QStringLiteral("select k.kh_lxr, k.kh_tele, k.kh_address from tzb_khjh h join tzb_khxx k on k.kh_sn=h.kh_sn "
                           "where h.gl_djh=?"),
            {cxGrid1View->value(cxGrid1View->shownRows().front(), QStringLiteral("gl_djh2"))});
  const TReportVars vars{{QStringLiteral("djName"), QStringLiteral("还货")},
                         {QStringLiteral("ckName"), ck_name->text()},
                         {QStringLiteral("jhDate"), tdate->dateText()},
                         {QStringLiteral("Note"), tnote->text().trimmed()},
                         {QStringLiteral("uName"), comUser->currentText()},
                         {QStringLiteral("khName"), kh_name->text()},
                         {QStringLiteral("khLxr"), k.text(QStringLiteral("kh_lxr"))},
                         {QStringLiteral("khTele"), k.text(QStringLiteral("kh_tele"))},
                         {QStringLiteral("khAddress"), k.text(QStringLiteral("kh_address"))}};
  try {
    TReport report;
    PrepareGridReport(report, QStringLiteral("khjh"), *cxGrid1View, vars);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Khjhgl_Hh::tdateChange() {
  const QString d = tdate->dateText();
  if (!AcceptDate(d)) {
    // setDate emits dateChanged while it runs. The flag keeps that nested signal from entering
    // this method again and taking a new number in the middle of the refusal.
    reverting_ = true;
    tdate->setDate(QDate::currentDate());
    reverting_ = false;
    return;
  }
  // The order matters: the label gets the number for the new date first, the staged rows are then
  // renumbered from the label, and the reload brings the renumbered rows into the grid.
  gldjh->setText(NextDocNo(QStringLiteral("tzb_khjhsp"), QStringLiteral("gl_djh"), QStringLiteral("HH"), d));
  RenumberStagedLoanReturn(gldjh->text());
  reloadLines();
}

void TF_Khjhgl_Hh::btnModiClick() {
  const qint64 id = CurrentRowId(cxGrid1View);
  // An id of 0 means that no row is selected, for example after the last staged line was deleted.
  // A double click on the grid arrives here too.
  if (!id) return;
  TF_Khjhgl_Hh_Sele dlg(id, this);
  RunModal(&dlg);
  reloadLines();
}

void TF_Khjhgl_Hh::btnDelClick() {
  const qint64 id = CurrentRowId(cxGrid1View);
  if (!id || !AskYesNo(QStringLiteral("您确认要删除选中的信息吗？"))) return;
  // Only the staged row goes; the loan line is untouched and its goods stay out on loan. A date
  // change renumbers the remaining rows without staging again, so a removed line stays removed
  // until the dialog is opened anew. Operator and qw_wkey() are repeated in the condition so that
  // only the operator's own row can be hit.
  ExecSql(QStringLiteral("delete from tzb_khjhsptmp where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
  reloadLines();
}

void TF_Khjhgl_Hh::btnOKClick() {
  // The header is filled by position as date, clerk, note. All three are strings, so a swapped
  // order would still compile and save wrong data. saved_ is overwritten at each attempt and stays
  // empty until one succeeds, which is how the caller can tell a saved return from a cancelled one
  // through savedNumber().
  saved_ = SaveLoanReturn({tdate->dateText(), comUser->currentKey(), tnote->text()});
  if (!saved_.isEmpty()) accept();
}

void TF_Khjhgl_Hh::keyPressEvent(QKeyEvent* e) {
  if (!SaveOrExit(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ======================================================================= return line

TF_Khjhgl_Hh_Sele::TF_Khjhgl_Hh_Sele(qint64 stagedId, QWidget* owner) : QDialog(owner), id_(stagedId) {
  setObjectName(QStringLiteral("TF_Khjhgl_Hh_Sele"));
  setWindowTitle(QStringLiteral("商品信息(商品借货)"));
  ApplyFormFont(this);
  auto* form = new QFormLayout(this);
  gsn = PlainLabel(this);
  gname = PlainLabel(this);
  gkc = PlainLabel(this);
  const auto edit = [this](bool readOnly = false) {
    auto* e = new TCurrencyEdit(this);
    e->setReadOnly(readOnly);
    return e;
  };
  // The last two fields are read-only because they show the loan line's own deposit and the part
  // already used. They are for information and are not passed on when the line is saved.
  tsl = edit(), tzj = edit(), tts = edit(), tzzj = edit(), tyj = edit(), tthyj = edit(), tqcyj = edit(true),
  tyyyj = edit(true);
  comYhzh = new TKeyedComboBox(this);
  form->addRow(QStringLiteral("商品编号："), gsn);
  form->addRow(QStringLiteral("商品名称："), gname);
  form->addRow(QStringLiteral("借货数量："), gkc);
  form->addRow(QStringLiteral("数量："), tsl);
  form->addRow(QStringLiteral("每天租金："), tzj);
  form->addRow(QStringLiteral("租借天数："), tts);
  form->addRow(QStringLiteral("租金合计："), tzzj);
  form->addRow(QStringLiteral("可用押金："), tyj);
  form->addRow(QStringLiteral("退回押金："), tthyj);
  form->addRow(QStringLiteral("期初押金："), tqcyj);
  form->addRow(QStringLiteral("已用押金："), tyyyj);
  form->addRow(QStringLiteral("收款账户："), comYhzh);
  auto* buttons = new QHBoxLayout;
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  form->addRow(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  TQuery s;
  // The staged row points to its loan line through id2. The loan line's deposit fields get the
  // aliases l_yj and l_yj2 because t.* already brings a jh_yj of its own. Both joins are left
  // joins, so the staged figures still load when the goods or the loan line is not found.
  OpenQuery(s,
            QStringLiteral("select t.*, g.g_name, l.jh_yj as l_yj, l.jh_yj2 as l_yj2 from tzb_khjhsptmp t left join tzb_goods g "
                           "on g.g_sn=t.g_sn left join tzb_khjhsp l on l.id=t.id2 where t.id=? and coalesce(t.w_key,'')=qw_wkey()"),
            {id_});
  gsn->setText(s.text(QStringLiteral("g_sn")));
  gname->setText(s.text(QStringLiteral("g_name")));
  gkc->setText(QString::number(s.num(QStringLiteral("jh_sl")), 'g', 15));
  tsl->setValue(s.num(QStringLiteral("jh_hhsl")));
  tzj->setValue(s.num(QStringLiteral("jh_zj")));
  tts->setValue(s.num(QStringLiteral("jh_ts")));
  tzzj->setValue(s.num(QStringLiteral("jh_zzj")));
  tyj->setValue(s.num(QStringLiteral("l_yj")) - s.num(QStringLiteral("l_yj2")));
  tthyj->setValue(s.num(QStringLiteral("jh_thyj")));
  tqcyj->setValue(s.num(QStringLiteral("l_yj")));
  tyyyj->setValue(s.num(QStringLiteral("l_yj2")));
  // The account list must be filled before this call, since the staged account is selected by its
  // name. The name, not the key, is also what goes back on saving.
  comYhzh->setCurrentName(s.text(QStringLiteral("jh_kmmc")));
  // textEdited fires for typing only, not for values set by code, so opening the dialog keeps a
  // rent total or deposit that was adjusted by hand earlier. Only the quantity is connected:
  // changing the days or the daily rent leaves the total as it stands.
  connect(tsl, &QLineEdit::textEdited, this, [this] { tslChange(); });
  tsl->setFocus();
}

// Rent is days × quantity × daily rent, and the deposit back is what it leaves of the available
// deposit. With 5 days, 3 units and 2.00 a day the rent is 30.00: a deposit of 100 gives 70 back,
// while one of 20 gives 0, not −10. An empty quantity counts as 0, so no rent is due and the whole
// deposit comes back. Each edit overwrites totals typed by hand.
void TF_Khjhgl_Hh_Sele::tslChange() {
  const double qty = tsl->editText().toDouble();
  const double rent = posting::RoundMoney(tts->value() * qty * tzj->value());
  tzzj->setValue(rent);
  tthyj->setValue(qMax(0.0, posting::RoundMoney(tyj->value() - rent)));
}

void TF_Khjhgl_Hh_Sele::btnOKClick() {
  // The values follow the field order of TStagedReturnChange, which differs from the order on
  // screen: days come before daily rent, and available deposit before the rent total. Six of them
  // are doubles in a row, so the compiler would not notice a swap.
  const QString refusal = ChangeStagedReturnLine(
      {id_, tsl->value(), tts->value(), tzj->value(), tyj->value(), tzzj->value(), tthyj->value(), comYhzh->currentText()});
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  accept();
}

void TF_Khjhgl_Hh_Sele::keyPressEvent(QKeyEvent* e) {
  if (SaveOrExit(this, e, [this] { btnOKClick(); })) return;
  // Enter, on the main keyboard or the keypad, moves to the next field. It is caught before
  // QDialog sees it, because QDialog answers Enter by clicking a default button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ============================================================================ conversion

TF_Khjhgl_Xs::TF_Khjhgl_Xs(qint64 loanLine, QWidget* owner) : QDialog(owner), line_(loanLine) {
  setObjectName(QStringLiteral("TF_Khjhgl_Xs"));
  setWindowTitle(QStringLiteral("新增借货转销售"));
  ApplyFormFont(this);
  auto* lay = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("借货转销售"), this);
  QFont f = title->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  title->setFont(f);
  lay->addWidget(title);
  auto* grid = new QGridLayout;
  lay->addLayout(grid);
  gldjh = PlainLabel(this), kh_name = PlainLabel(this), ck_name = PlainLabel(this), g_sn = PlainLabel(this),
  g_name = PlainLabel(this), jh_rq = PlainLabel(this), jh_sl = PlainLabel(this), gl_djh = PlainLabel(this),
  jh_xssl = PlainLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red;"));
  tdate = new TDateEdit(QDate::currentDate(), this);
  comUser = new TKeyedComboBox(this);
  comYhzh = new TKeyedComboBox(this);
  comJsfs = new QComboBox(this);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(100);
  const auto edit = [this](bool readOnly = false) {
    auto* e = new TCurrencyEdit(this);
    e->setReadOnly(readOnly);
    return e;
  };
  // Amount due, retail price, rent per unit and deposit left are read-only, being computed or
  // taken from the records. The amount paid stays editable, as a customer may pay less than is
  // due.
  tdj = edit(), tyfje = edit(true), tsfje = edit(), tlsj = edit(true), tyj = edit(), ts = edit(), tzj = edit(true),
  tyj2 = edit(true);
  tlsj->setEnabled(false);
  chkZj = new QCheckBox(QStringLiteral("免收租金"), this);
  int row = 0;
  // Places a caption in the given column and its widget in the next one. The row is captured by
  // reference, so each ++row at the end of a line below moves the following calls down.
  const auto put = [&](const char* caption, QWidget* w, int col) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col);
    grid->addWidget(w, row, col + 1);
  };
  put("单号：", gldjh, 0), put("还货日期：", tdate, 2), ++row;
  put("客户名称：", kh_name, 0), put("收货仓库：", ck_name, 2), ++row;
  put("商品编号：", g_sn, 0), put("商品名称：", g_name, 2), ++row;
  put("借货日期：", jh_rq, 0), put("借货单据：", gl_djh, 2), ++row;
  put("借货数量：", jh_sl, 0), put("销售数量：", jh_xssl, 2), ++row;
  put("销售单价：", tdj, 0), put("零售价：", tlsj, 2), ++row;
  put("应付金额：", tyfje, 0), put("实付金额：", tsfje, 2), ++row;
  grid->addWidget(comJsfs, row, 1), put("收款账户：", comYhzh, 2), ++row;
  grid->addWidget(chkZj, row, 1), put("扣除押金：", tyj, 2), ++row;
  put("借用天数：", ts, 0), put("单位租金：", tzj, 2), ++row;
  put("可用押金：", tyj2, 0), put("经  办  人：", comUser, 2), ++row;
  put("备        注：", tnote, 0), ++row;
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* rule = new QLabel(QStringLiteral("转销售时当前的借货商品须全部销售，\n(销售数量等于尚未还货的数量)"), this);
  rule->setStyleSheet(QStringLiteral("color: red;"));
  lay->addWidget(rule);
  auto* buttons = new QHBoxLayout;
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(tdj, &QLineEdit::textEdited, this, [this] { tdjChange(); });
  connect(chkZj, &QCheckBox::clicked, this, [this] { chkZjClick(); });
  connect(tdate, &QDateEdit::dateChanged, this, [this] {
    // A declined date is set back to today with the signals blocked, so this handler does not
    // start again. The block ends with the braces, and the number is then taken for whichever date
    // the field finally holds.
    if (!AcceptDate(tdate->dateText())) {
      const QSignalBlocker block(tdate);
      tdate->setDate(QDate::currentDate());
    }
    gldjh->setText(NextDocNo(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("XS"), tdate->dateText()));
  });

  const TSessionState& s = Session();
  FillClerks(comUser);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  FillSettleModeCombo(comJsfs, QStringLiteral("xs"));
  // The default is stored as text; an empty or non-numeric one converts to 0 and selects the first
  // mode. A number outside the list is ignored, and the selection made by the fill remains.
  const int mode = s.PaymentModeDefault.toInt();
  if (mode >= 0 && mode < comJsfs->count()) comJsfs->setCurrentIndex(mode);
  const bool retail = IsTrueText(s.RetailPriceEnabled);
  tlsj->setVisible(retail);
  // Hides the caption that belongs to the retail price. Position 5, 2 is the sixth row laid out
  // above, counted from 0, so adding or removing a row before it means changing this number too.
  if (auto* l = grid->itemAtPosition(5, 2)) l->widget()->setVisible(retail);
  gldjh->setText(NextDocNoToday(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("XS")));
  TQuery l;
  // The loan header is required for a result, while customer, warehouse and goods are optional: a
  // missing one leaves its name without a value but still loads the line.
  OpenQuery(l,
            QStringLiteral("select l.*, h.jh_rq, k.kh_name, c.ck_name, g.g_name, g.g_sj, g.g_lsj from tzb_khjhsp l "
                           "join tzb_khjh h on h.gl_djh=l.gl_djh left join tzb_khxx k on k.kh_sn=h.kh_sn left join tzb_ckxx c "
                           "on c.ck_sn=h.ck_sn left join tzb_goods g on g.g_sn=l.g_sn where l.id=? limit 1"),
            {line_});
  kh_name->setText(l.text(QStringLiteral("kh_name")));
  ck_name->setText(l.text(QStringLiteral("ck_name")));
  g_sn->setText(l.text(QStringLiteral("g_sn")));
  g_name->setText(l.text(QStringLiteral("g_name")));
  jh_rq->setText(l.text(QStringLiteral("jh_rq")));
  gl_djh->setText(l.text(QStringLiteral("gl_djh")));
  jh_sl->setText(QString::number(l.num(QStringLiteral("jh_sl")), 'g', 15));
  // What is still out: 10 lent, 3 returned and 2 already sold leave 5. It is shown in a label, not
  // an edit field, because a conversion sells the whole remainder, and the same figure is later
  // handed to the save as the quantity the operator saw.
  qty_ = l.num(QStringLiteral("jh_sl")) - l.num(QStringLiteral("jh_hhsl")) - l.num(QStringLiteral("jh_xssl"));
  jh_xssl->setText(QString::number(qty_, 'g', 15));
  days_ = LoanDaysLent(l.text(QStringLiteral("jh_rq")), QDateTime::currentDateTime());
  ts->setValue(days_);
  tzj->setValue(l.num(QStringLiteral("jh_zj")));
  tyj2->setValue(LoanDepositLeft(line_));
  tdj->setValue(l.num(QStringLiteral("g_sj")));
  tlsj->setValue(l.num(QStringLiteral("g_lsj")));
  // setChecked does not emit clicked, so chkZjClick does not run here and the rent is set to 0
  // separately on the next line.
  chkZj->setChecked(true);
  tyj->setValue(0);
  // Setting the price by code does not emit textEdited, so the amounts due and paid are computed
  // once by hand. It needs qty_ and the price, and therefore comes last.
  tdjChange();
}

// With 5 units at 12.50 both amounts become 62.50; an empty price gives 0. Each price edit resets
// the amount paid to the amount due, so a differing payment has to be entered after the price.
void TF_Khjhgl_Xs::tdjChange() {
  const double due = posting::RoundMoney(qty_ * tdj->editText().toDouble());
  tyfje->setValue(due);
  tsfje->setValue(due);
}

// Ticked means no rent. Unticked proposes quantity × rent per unit × days: 5 units at 2.00 for 4
// days give 40.00. The proposal can be edited afterwards, but the next click on the box replaces
// it.
void TF_Khjhgl_Xs::chkZjClick() {
  tyj->setValue(chkZj->isChecked() ? 0.0 : posting::RoundMoney(qty_ * tzj->value() * days_));
}

void TF_Khjhgl_Xs::btnOKClick() {
  TLoanConversion c;
  c.loanLine = line_;
  c.header = {tdate->dateText(), comUser->currentKey(), tnote->text()};
  c.price = tdj->value();
  c.paid = tsfje->value();
  // The first entry settles at the amount paid. Every other index, including −1 for no selection,
  // becomes mode 1, which books the remainder as receivable.
  c.settleMode = comJsfs->currentIndex() == 0 ? 0 : 1;
  c.rentWaived = chkZj->isChecked();
  c.rentCharged = tyj->value();
  c.account = comYhzh->currentText();
  c.quantity = qty_;
  // On an empty result the dialog stays open with its entries intact, so the operator can correct
  // them and try again.
  saved_ = SaveLoanConversion(c);
  if (!saved_.isEmpty()) accept();
}

void TF_Khjhgl_Xs::keyPressEvent(QKeyEvent* e) {
  if (!SaveOrExit(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}
