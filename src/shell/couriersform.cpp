// Courier companies.
#include "forms/datemenu.h"
#include "shell/couriersform.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/reportdesign.h"
#include "shell/couriers.h"
#include "print/gridprint.h"
#include "shell/viewloglogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lets the user maintain courier companies and search, edit, save and print waybills. TF_Kdddy
// lists waybills and opens TF_Kdddy_Sele for one of them; the request travels through Session(),
// so its fields must be set before that dialog is constructed. TF_Kdddy_Sele keeps the record in
// waybill_, copies it into the widgets with showWaybill() and back with gather() before a save or
// print. TF_Kdgs manages the companies and hands the picked one back through chosenSn. The
// loading_ flags silence change signals while code, not the user, sets the widgets.
const QString kNewCompany = QStringLiteral("增加新公司.....");

// The owner is also the context object of the connection, so the handler, which usually captures
// that window, is disconnected when the window is destroyed.
QPushButton* Button(QBoxLayout* bar, const QString& text, QWidget* owner, std::function<void()> handler) {
  QPushButton* b = MakeButton(text, owner);
  bar->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, owner, std::move(handler));
  return b;
}

// EnsureCourierTemplate runs as a constructor argument inside the try, so when it throws an
// AppError no designer opens and the user sees the message instead. The same right is passed to
// the template step and to the designer.
void OpenTemplateDesigner(const QString& kgSn, const TMenuRight& openedUnder, QWidget* owner) {
  try {
    TF_ReportDesign dlg(EnsureCourierTemplate(kgSn, openedUnder), openedUnder, owner);
    RunModal(&dlg);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

}  // namespace

// ---- TF_Kdgs ----

TF_Kdgs::TF_Kdgs(QWidget* owner, const TMenuRight& openedUnder) : QDialog(owner), openedUnder_(openedUnder) {
  setWindowTitle(QStringLiteral("快递公司管理"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  Button(bar, QStringLiteral("增加"), this, [this] { btnAddClick(); });
  Button(bar, QStringLiteral("修改"), this, [this] { btn_ModiClick(); });
  Button(bar, QStringLiteral("删除"), this, [this] { btnDeleClick(); });
  Button(bar, QStringLiteral("确定"), this, [this] { btnOKClick(); });
  Button(bar, QStringLiteral("表单设计"), this, [this] { btn_BdsjClick(); });
  Button(bar, QStringLiteral("退出"), this, [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("kg_sn"), QStringLiteral("编号"), 80);
  grid->addColumn(QStringLiteral("kg_name"), QStringLiteral("快递公司名称"), 220);
  grid->onDoubleClick = [this](int) { btnOKClick(); };
  FitGridToColumns(grid);
  v->addWidget(grid);
  // Comes last because it fills the grid, which must exist with its columns by then.
  FormActivate();
}

// Reads the companies afresh; the add, change and delete handlers call it after their work so that
// the grid follows the table.
void TF_Kdgs::FormActivate() {
  ApplyFormFont(this);
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_kdgs order by id"));
  ShowQueryInGrid(grid, std::move(q));
}

void TF_Kdgs::btnAddClick() {
  TF_Kdgs_Add dlg(0, QString(), openedUnder_, this);
  RunModal(&dlg);
  FormActivate();
}

void TF_Kdgs::btn_ModiClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  // The dialog gets the row's id and present name. The id must not be 0 here, because TF_Kdgs_Add
  // takes 0 as a new company.
  TF_Kdgs_Add dlg(grid->value(row, QStringLiteral("id")).toLongLong(), grid->value(row, QStringLiteral("kg_name")).toString(),
                  openedUnder_, this);
  RunModal(&dlg);
  FormActivate();
  // The list is ordered by id and a rename does not alter the id, so the old row number still
  // points at the same company unless rows came or went in the meantime.
  grid->setCurrentRow(row);
}

void TF_Kdgs::btnDeleClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要删除该公司信息吗！"))) return;
  // A refused deletion arrives as an AppError and is shown as a message. The grid is reloaded
  // afterwards in both cases.
  try {
    DeleteCourier(grid->value(row, QStringLiteral("id")).toLongLong(), openedUnder_);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
  FormActivate();
}

void TF_Kdgs::btn_BdsjClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  // Templates belong to a company by kg_sn, not by the row id that the change and delete handlers
  // use.
  OpenTemplateDesigner(grid->value(row, QStringLiteral("kg_sn")).toString(), openedUnder_, this);
}

// Also the double-click action. With no current row the window still closes and chosenSn stays as
// it was, which callers such as comKdgsChange() read as no choice.
void TF_Kdgs::btnOKClick() {
  const int row = grid->currentRow();
  if (row >= 0) chosenSn = grid->value(row, QStringLiteral("kg_sn")).toString();
  close();
}

// ---- TF_Kdgs_Add ----

TF_Kdgs_Add::TF_Kdgs_Add(qint64 id, const QString& name, const TMenuRight& openedUnder, QWidget* owner)
    : QDialog(owner), id_(id), openedUnder_(openedUnder) {
  setWindowTitle(QStringLiteral("快递公司设置"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("公司名称："), this));
  tname = new QLineEdit(name, this);
  tname->setMaxLength(32);
  row->addWidget(tname);
  v->addLayout(row);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  Button(bar, QStringLiteral("保存(F5)"), this, [this] { btnSaveClick(); });
  Button(bar, QStringLiteral("退出(Esc)"), this, [this] { close(); });
  v->addLayout(bar);
}

void TF_Kdgs_Add::btnSaveClick() {
  // SaveCourier reports failure as text and success as an empty string. On an error the dialog
  // stays open with the typed name, so the user can correct it.
  const QString error = SaveCourier(id_, tname->text(), openedUnder_);
  if (!error.isEmpty()) return ShowInfo(error);
  close();
}

void TF_Kdgs_Add::keyPressEvent(QKeyEvent* e) {
  // Enter moves to the next field. It must be caught before QDialog sees it, as the base class
  // would press the default button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return void(focusNextChild());
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// ---- TF_Kdddy_Sele ----

TF_Kdddy_Sele::TF_Kdddy_Sele(QWidget* owner, const TMenuRight& openedUnder) : QDialog(owner), openedUnder_(openedUnder) {
  setWindowTitle(QStringLiteral("快递单信息设置"));
  auto* v = new QVBoxLayout(this);
  // Places a label at column c and its editor at c + 1, then files the editor in edits under its
  // column name. For example, kd_dh is given column 2 and its editor lands in column 3.
  // showWaybill() and gather() loop over that map, so a text field created here is loaded and
  // collected without further code.
  auto edit = [this](QGridLayout* g, int r, int c, const QString& caption, const char* column, int maxLen) {
    g->addWidget(new QLabel(caption, this), r, c);
    auto* e = new QLineEdit(this);
    e->setMaxLength(maxLen);
    g->addWidget(e, r, c + 1);
    edits.insert(QString::fromLatin1(column), e);
    return e;
  };
  auto* info = new QGroupBox(QStringLiteral("快递信息"), this);
  auto* gi = new QGridLayout(info);
  gi->addWidget(new QLabel(QStringLiteral("快递公司："), this), 0, 0);
  comKdgs = new QComboBox(this);
  gi->addWidget(comKdgs, 0, 1);
  edit(gi, 0, 2, QStringLiteral("快递单号："), "kd_dh", 32);
  gi->addWidget(new QLabel(QStringLiteral("日期："), this), 1, 0);
  tdate = new TDateEdit(this);
  gi->addWidget(tdate, 1, 1);
  gi->addWidget(new QLabel(QStringLiteral("重量："), this), 1, 2);
  tzl = new TCurrencyEdit(this);
  tzl->setDisplayFormat(QStringLiteral("0.00"));
  gi->addWidget(tzl, 1, 3);
  gi->addWidget(new QLabel(QStringLiteral("运费："), this), 1, 4);
  tje = new TCurrencyEdit(this);
  tje->setDisplayFormat(QStringLiteral("￥,0.00"));
  gi->addWidget(tje, 1, 5);
  v->addWidget(info);

  auto* sides = new QHBoxLayout;
  auto* snd = new QGroupBox(QStringLiteral("寄件人信息"), this);
  auto* gs = new QGridLayout(snd);
  edit(gs, 0, 0, QStringLiteral("寄件人*："), "kd_jjr", 32);
  edit(gs, 1, 0, QStringLiteral("始发地："), "kd_src", 32);
  edit(gs, 2, 0, QStringLiteral("单位名称："), "kd_dwmc", 64);
  edit(gs, 3, 0, QStringLiteral("寄件地址*："), "kd_address", 200);
  edit(gs, 4, 0, QStringLiteral("联系电话*："), "kd_tele", 32);
  edit(gs, 5, 0, QStringLiteral("手机号码："), "kd_mobile", 32);
  edit(gs, 6, 0, QStringLiteral("寄件邮编："), "kd_zip", 6);
  sides->addWidget(snd);
  auto* rcv = new QGroupBox(QStringLiteral("收件人信息"), this);
  auto* gr = new QGridLayout(rcv);
  edit(gr, 0, 0, QStringLiteral("收件人*："), "kd_sjr", 32);
  // Sits in column 2 because the kd_sjr label and editor take columns 0 and 1.
  auto* pick = new QToolButton(this);
  pick->setText(QStringLiteral("…"));
  gr->addWidget(pick, 0, 2);
  edit(gr, 1, 0, QStringLiteral("目的地："), "kd_dest", 32);
  edit(gr, 2, 0, QStringLiteral("单位名称："), "kd_dwmc2", 64);
  edit(gr, 3, 0, QStringLiteral("收件地址*："), "kd_address2", 200);
  edit(gr, 4, 0, QStringLiteral("联系电话*："), "kd_tele2", 32);
  edit(gr, 5, 0, QStringLiteral("手机号码："), "kd_mobile2", 32);
  edit(gr, 6, 0, QStringLiteral("收件邮编："), "kd_zip2", 6);
  sides->addWidget(rcv);
  v->addLayout(sides);
  auto* noteRow = new QGridLayout;
  edit(noteRow, 0, 0, QStringLiteral("备注："), "kd_note", 200);
  v->addLayout(noteRow);

  pnlReceivers = new QFrame(this);
  auto* pr = new QVBoxLayout(pnlReceivers);
  gridReceivers = new TDataGrid(pnlReceivers);
  for (auto [f, c] : {std::pair{"kd_sjr", "收件人"}, std::pair{"kd_dwmc2", "单位名称"}, std::pair{"kd_tele2", "联系电话"},
                      std::pair{"kd_mobile2", "手机"}, std::pair{"kd_address2", "收件地址"}})
    gridReceivers->addColumn(QString::fromLatin1(f), QString::fromUtf8(c), 100);
  pr->addWidget(gridReceivers);
  auto* prb = new QHBoxLayout;
  Button(prb, QStringLiteral("确定(F5)"), this, [this] { btnReceiverOKClick(); });
  Button(prb, QStringLiteral("退出(Esc)"), this, [this] { pnlReceivers->hide(); });
  pr->addLayout(prb);
  gridReceivers->onDoubleClick = [this](int) { btnReceiverOKClick(); };
  v->addWidget(pnlReceivers);
  // The two pick panels are part of this dialog's layout and start hidden; the pick handlers show
  // them and confirming or leaving hides them again.
  pnlReceivers->hide();

  pnlCustomers = new QFrame(this);
  auto* pc = new QVBoxLayout(pnlCustomers);
  auto* pcs = new QHBoxLayout;
  pcs->addWidget(new QLabel(QStringLiteral("查找客户(F2)："), pnlCustomers));
  tCustomerKey = new QLineEdit(pnlCustomers);
  tCustomerKey->setPlaceholderText(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  pcs->addWidget(tCustomerKey);
  pc->addLayout(pcs);
  gridCustomers = new TDataGrid(pnlCustomers);
  for (auto [f, c] : {std::pair{"kh_name", "客户名称"}, std::pair{"kh_lxr", "联系人"}, std::pair{"kh_tele", "联系电话"},
                      std::pair{"kh_address", "联系地址"}, std::pair{"z_name", "所属地区"}})
    gridCustomers->addColumn(QString::fromLatin1(f), QString::fromUtf8(c), 100);
  pc->addWidget(gridCustomers);
  auto* pcb = new QHBoxLayout;
  Button(pcb, QStringLiteral("确定(F5)"), this, [this] { btnCustomerOKClick(); });
  Button(pcb, QStringLiteral("退出(Esc)"), this, [this] { pnlCustomers->hide(); });
  pc->addLayout(pcb);
  gridCustomers->onDoubleClick = [this](int) { btnCustomerOKClick(); };
  v->addWidget(pnlCustomers);
  pnlCustomers->hide();

  auto* bar = new QHBoxLayout;
  Button(bar, QStringLiteral("选择客户作为收件人"), this, [this] { btnCustomerClick(); });
  chkPrinter = new QCheckBox(QStringLiteral("显示打印设置"), this);
  bar->addWidget(chkPrinter);
  bar->addStretch();
  Button(bar, QStringLiteral("打印"), this, [this] { btnPrinClick(); });
  Button(bar, QStringLiteral("保存(F5)"), this, [this] { btnSaveClick(); });
  Button(bar, QStringLiteral("退出(Esc)"), this, [this] { close(); });
  v->addLayout(bar);

  connect(pick, &QToolButton::clicked, this, [this] { btnReceiverPickClick(); });
  // textEdited fires for typing but not for setText(), so loading a waybill or copying a picked
  // receiver into kd_sjr does not pop the receiver panel up.
  connect(edits.value(QStringLiteral("kd_sjr")), &QLineEdit::textEdited, this, [this] { receiverKeyUp(); });
  connect(tCustomerKey, &QLineEdit::textEdited, this, [this] { customerKeyUp(); });
  // Index changes made by fillCompanies() or comKdgsChange() themselves are ignored through
  // loading_; a choice by the user gets through.
  connect(comKdgs, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) comKdgsChange();
  });
  // Must stay at the end: it fills the combo, both pick grids and the editors created above.
  FormActivate();
}

void TF_Kdddy_Sele::fillCompanies(const QString& selectSn) {
  // Without the flag, the first addItem() on an emptied combo would select that item and signal a
  // change. With no companies stored, that item is the add entry, and the company window would
  // open unasked.
  loading_ = true;
  comKdgs->clear();
  TQuery q;
  OpenQuery(q, QStringLiteral("select kg_sn, kg_name from tzb_kdgs order by id"));
  for (; !q.eof(); q.next()) comKdgs->addItem(q.text(QStringLiteral("kg_name")), q.text(QStringLiteral("kg_sn")));
  // The data value "-1" marks this entry as a command rather than a company. comKdgsChange() looks
  // for it and gather() keeps it out of the record.
  comKdgs->addItem(kNewCompany, QStringLiteral("-1"));
  // An unknown or unlisted number makes findData() return -1, which leaves the combo without a
  // selection instead of on the first company.
  comKdgs->setCurrentIndex(comKdgs->findData(selectSn));
  loading_ = false;
}

void TF_Kdddy_Sele::FormActivate() {
  ApplyFormFont(this);
  // A reload during printing would replace waybill_ and overwrite the fields, so a call made then
  // does no more than set the font.
  if (printing_) return;
  TQuery kh;
  // ifnull treats a customer whose kh_forbid is null like one with 0, so both are offered. kh_sn
  // and kh_jm are not grid columns but are needed by the search in customerKeyUp().
  OpenQuery(kh, QStringLiteral("select c.kh_sn, c.kh_name, c.kh_jm, c.kh_lxr, c.kh_tele, c.kh_address, c.z_name, c.kt_name "
                               "from tzb_khxx c where ifnull(c.kh_forbid,0)=0 order by c.id"));
  ShowQueryInGrid(gridCustomers, std::move(kh));
  TQuery recent;
  // distinct applies to the seven columns together, so one person with two addresses gives two
  // rows. The limit follows the descending name order, not the date of the waybills.
  OpenQuery(recent, QStringLiteral("select distinct kd_sjr,kd_dest,kd_dwmc2,kd_address2,kd_tele2,kd_mobile2,kd_zip2 "
                                   "from tzb_kdd order by kd_sjr desc limit 100"));
  ShowQueryInGrid(gridReceivers, std::move(recent));
  TSessionState& s = Session();
  // In change mode PickedGoodsSn carries the id of the waybill, despite its name. Any other mode
  // goes through NewWaybill with DialogArgument, which TF_Kdddy clears when adding.
  if (s.EditMode == QLatin1String("kdddy_modi")) {
    waybill_ = LoadWaybill(s.PickedGoodsSn.toLongLong());
  } else {
    waybill_ = NewWaybill(s.DialogArgument, today);
    if (waybillId() != 0) {
      // The sale has its waybill already: this showing changes it.
      s.PickedGoodsSn = QString::number(waybillId());
      // With the mode and id switched, a further FormActivate() takes the loading branch and reads
      // this same waybill rather than asking for a new one.
      s.EditMode = QStringLiteral("kdddy_modi");
    }
  }
  showWaybill();
}

void TF_Kdddy_Sele::showWaybill() {
  // The list is rebuilt for each showing, so that the waybill's company is looked up among the
  // companies stored now.
  fillCompanies(waybill_.value(QStringLiteral("kg_sn")).toString());
  // The keys of edits are the keys of waybill_; a key missing from the record gives an empty
  // editor.
  for (auto it = edits.begin(); it != edits.end(); ++it) it.value()->setText(waybill_.value(it.key()).toString());
  tdate->setDateText(waybill_.value(QStringLiteral("kd_rq")).toString());
  tzl->setValue(waybill_.value(QStringLiteral("kd_zl")).toDouble());
  tje->setValue(waybill_.value(QStringLiteral("kd_je")).toDouble());
}

void TF_Kdddy_Sele::comKdgsChange() {
  // Ordinary companies need no action here, as gather() reads the selection later.
  if (comKdgs->currentData().toString() != QLatin1String("-1")) return;
  loading_ = true;
  // Takes the add entry out of the selection before the company window opens, with the signal held
  // back by loading_.
  comKdgs->setCurrentIndex(-1);
  loading_ = false;
  TF_Kdgs dlg(this, openedUnder_);
  RunModal(&dlg);
  // Rebuilds the list to include companies just added and selects the one confirmed. If the window
  // was left without a choice, chosenSn is empty and no company ends up selected.
  fillCompanies(dlg.chosenSn);
}

// Copies the widgets into waybill_ whether or not the input is complete; the result only tells
// whether MissingWaybillField found nothing missing. Keys that have no widget, such as id, keep
// their values, which is how a change stays tied to its record.
bool TF_Kdddy_Sele::gather() {
  for (auto it = edits.begin(); it != edits.end(); ++it) waybill_[it.key()] = it.value()->text();
  const QString sn = comKdgs->currentData().toString();
  // Both the add entry and an empty selection are stored as an empty company number, so "-1" does
  // not reach the record.
  waybill_[QStringLiteral("kg_sn")] = sn == QLatin1String("-1") ? QString() : sn;
  waybill_[QStringLiteral("kd_rq")] = tdate->dateText();
  waybill_[QStringLiteral("kd_zl")] = tzl->value();
  waybill_[QStringLiteral("kd_je")] = tje->value();
  return MissingWaybillField(waybill_).isEmpty();
}

bool TF_Kdddy_Sele::save() {
  // The result is ignored on purpose: SaveWaybill gives its own error text, which is shown below.
  gather();
  const QString error = SaveWaybill(waybill_, openedUnder_);
  if (!error.isEmpty()) {
    ShowInfo(error);
    return false;
  }
  return true;
}

void TF_Kdddy_Sele::btnSaveClick() {
  // F5 can arrive while a print is under way. The data is saved then, but closing is left to
  // btnPrinClick().
  if (save() && !printing_) close();
}

void TF_Kdddy_Sele::btnPrinClick() {
  if (!gather()) return;
  // From here until the flag is cleared, FormActivate() leaves the fields alone and btnSaveClick()
  // does not close the dialog.
  printing_ = true;
  const bool saved = save();
  if (saved) {
    TReport report;
    // The report is prepared from the id in waybill_, not from the widgets, so the save has to
    // succeed first.
    PrepareWaybillPrint(report, waybillId());
    if (!chkPrinter->isChecked()) {
      PrintReportDirect(report);
    } else {
      const TPrinterChoice printer = ChoosePrinter(QStringLiteral("打印"));
      // An empty printer choice prints nothing, yet the waybill is already saved and the dialog
      // still closes below.
      if (!printer.isEmpty()) PrintReportDirect(report, printer);
    }
  }
  printing_ = false;
  if (saved) close();
}

void TF_Kdddy_Sele::btnReceiverPickClick() {
  // An empty filter replaces what earlier typing may have left, so the button offers the whole
  // list.
  gridReceivers->setFilter({});
  pnlReceivers->show();
}

// Typing in the receiver's name searches five columns, so a telephone number or part of an address
// entered there can find the person too.
void TF_Kdddy_Sele::receiverKeyUp() {
  FilterGridByText(gridReceivers,
             {QStringLiteral("kd_sjr"), QStringLiteral("kd_dwmc2"), QStringLiteral("kd_tele2"), QStringLiteral("kd_mobile2"),
              QStringLiteral("kd_address2")},
             edits.value(QStringLiteral("kd_sjr"))->text());
  pnlReceivers->show();
}

void TF_Kdddy_Sele::btnReceiverOKClick() {
  // Hidden before the row check, so confirming with nothing selected simply closes the panel and
  // leaves the fields unchanged.
  pnlReceivers->hide();
  const int row = gridReceivers->currentRow();
  if (row < 0) return;
  // Copies the same seven columns that FormActivate() selects. kd_dest and kd_zip2 are not shown
  // in the grid, yet they must stay in that query for this loop. Sender, weight and freight are
  // not touched.
  for (const char* c : {"kd_sjr", "kd_dest", "kd_dwmc2", "kd_address2", "kd_tele2", "kd_mobile2", "kd_zip2"})
    edits.value(QString::fromLatin1(c))->setText(gridReceivers->value(row, QString::fromLatin1(c)).toString());
}

void TF_Kdddy_Sele::btnCustomerClick() {
  gridCustomers->setFilter({});
  pnlCustomers->show();
}

// Unlike the receiver search, the key has its own editor and is trimmed, so surrounding spaces do
// not count.
void TF_Kdddy_Sele::customerKeyUp() {
  FilterGridByText(gridCustomers,
             {QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_sn"), QStringLiteral("kh_tele"),
              QStringLiteral("kh_lxr"), QStringLiteral("kh_address")},
             tCustomerKey->text().trimmed());
}

void TF_Kdddy_Sele::btnCustomerOKClick() {
  pnlCustomers->hide();
  const int row = gridCustomers->currentRow();
  if (row < 0) return;
  // A null field empties the editor. The customer query has no postcode, so kd_zip2 is cleared
  // rather than keeping that of an earlier receiver. The contact person becomes the receiver, the
  // customer name becomes the organisation, and the single telephone number goes into both phone
  // fields.
  auto set = [&](const char* edit, const char* field) {
    edits.value(QString::fromLatin1(edit))->setText(field ? gridCustomers->value(row, QString::fromLatin1(field)).toString() : QString());
  };
  set("kd_sjr", "kh_lxr");
  set("kd_dest", "z_name");
  set("kd_dwmc2", "kh_name");
  set("kd_address2", "kh_address");
  set("kd_tele2", "kh_tele");
  set("kd_mobile2", "kh_tele");
  set("kd_zip2", nullptr);
}

void TF_Kdddy_Sele::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // An open panel takes F5 and Esc before the dialog does. With the receiver panel open, the first
  // F5 picks the row and the next one saves the waybill. If both panels are open, the receiver
  // panel is served first.
  if (pnlReceivers->isVisible() && (k == Qt::Key_F5 || k == Qt::Key_Escape))
    return k == Qt::Key_F5 ? btnReceiverOKClick() : pnlReceivers->hide();
  if (pnlCustomers->isVisible() && (k == Qt::Key_F5 || k == Qt::Key_Escape || k == Qt::Key_F2)) {
    if (k == Qt::Key_F5) return btnCustomerOKClick();
    if (k == Qt::Key_F2) return tCustomerKey->setFocus();
    return pnlCustomers->hide();
  }
  if (k == Qt::Key_F5) return btnSaveClick();
  if (k == Qt::Key_Escape) return void(close());
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return void(focusNextChild());
  QDialog::keyPressEvent(e);
}

// ---- TF_Kdddy ----

TF_Kdddy::TF_Kdddy(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("快递单打印"));
  resize(974, 568);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  Button(bar, QStringLiteral("增加"), this, [this] { btnAddClick(); });
  Button(bar, QStringLiteral("修改"), this, [this] { btnModiClick(); });
  Button(bar, QStringLiteral("删除"), this, [this] { btnDeleClick(); });
  Button(bar, QStringLiteral("查看单据"), this, [this] { btnViewClick(); });
  Button(bar, QStringLiteral("导出"), this, [this] { btnExportClick(); });
  Button(bar, QStringLiteral("表单设计"), this, [this] { btn_BdsjClick(); });
  Button(bar, QStringLiteral("退出"), this, [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  auto* f = new QHBoxLayout;
  f->addWidget(new QLabel(QStringLiteral("寄件日期："), this));
  tdate1 = new TDateEdit(this);
  tdate2 = new TDateEdit(this);
  f->addWidget(tdate1);
  f->addWidget(new QLabel(QStringLiteral("至"), this));
  f->addWidget(tdate2);
  auto* menuBtn = new QToolButton(this);
  menuBtn->setText(QStringLiteral("▼"));
  // The menu passes the index of the chosen item on to periodClick().
  menuBtn->setMenu(BuildDateMenu(this, [this](int i) { periodClick(i); }));
  menuBtn->setPopupMode(QToolButton::InstantPopup);
  f->addWidget(menuBtn);
  f->addWidget(new QLabel(QStringLiteral("快递公司："), this));
  comKdgs = new QComboBox(this);
  f->addWidget(comKdgs);
  f->addWidget(new QLabel(QStringLiteral("快递单相关信息："), this));
  tkey = new QLineEdit(this);
  f->addWidget(tkey);
  Button(f, QStringLiteral("查询(F2)"), this, [this] { btnSearchClick(); });
  rbList = new QRadioButton(QStringLiteral("单据表"), this);
  rbSummary = new QRadioButton(QStringLiteral("汇总表"), this);
  f->addWidget(rbList);
  f->addWidget(rbSummary);
  f->addStretch();
  v->addLayout(f);
  grid = new TDataGrid(this);
  const std::pair<const char*, const char*> cols[] = {
      {"kg_name", "快递公司"},  {"kd_dh", "快递单号"},      {"kd_rq", "寄件日期"},   {"kd_zl", "重量"},
      {"kd_je", "金额"},        {"kd_sjr", "收件人"},       {"kd_dest", "目的地"},   {"kd_dwmc2", "收件单位"},
      {"kd_tele2", "收件电话"}, {"kd_mobile2", "收件人手机"}, {"kd_address2", "收件人地址"}, {"kd_jjr", "寄件人"},
      {"kd_src", "始发地"},     {"kd_dwmc", "单位名称"},    {"kd_tele", "寄件电话"}, {"kd_mobile", "寄件人手机"},
      {"kd_address", "寄件地址"}, {"kd_zip", "寄件邮编"},   {"kd_zip2", "收件邮编"}, {"kd_note", "备注"},
      {"a_name", "操作员"}};
  for (const auto& [field, caption] : cols) grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 90);
  grid->setFooterVisible(true);
  // The footer counts rows under the company column and adds up kd_je; the summary grid below does
  // the same with its own columns.
  grid->columnByField(QStringLiteral("kg_name"))->summary().setKind(SummaryKind::Count);
  grid->columnByField(QStringLiteral("kg_name"))->summary().setPrefix(QStringLiteral("记录数："));
  grid->columnByField(QStringLiteral("kd_je"))->summary().setKind(SummaryKind::Sum);
  grid->onDoubleClick = [this](int) { btnModiClick(); };
  v->addWidget(grid, 1);
  // Both grids share the layout, and btnSearchClick() shows one and hides the other.
  gridSum = new TDataGrid(this);
  gridSum->addColumn(QStringLiteral("kg_name"), QStringLiteral("快递公司"), 120);
  gridSum->addColumn(QStringLiteral("kd_dwmc2"), QStringLiteral("客户名称"), 200);
  gridSum->addColumn(QStringLiteral("djsl"), QStringLiteral("快递数量"), 90);
  gridSum->addColumn(QStringLiteral("yfje"), QStringLiteral("运费金额"), 90);
  gridSum->setFooterVisible(true);
  gridSum->columnByField(QStringLiteral("kg_name"))->summary().setKind(SummaryKind::Count);
  gridSum->columnByField(QStringLiteral("kg_name"))->summary().setPrefix(QStringLiteral("记录数："));
  gridSum->columnByField(QStringLiteral("djsl"))->summary().setKind(SummaryKind::Sum);
  gridSum->columnByField(QStringLiteral("yfje"))->summary().setKind(SummaryKind::Sum);
  v->addWidget(gridSum, 1);
  connect(comKdgs, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) btnSearchClick();
  });
  // The two radio buttons exclude each other, so rbList toggles on a switch in either direction.
  // Connecting this one alone gives a single search per switch.
  connect(rbList, &QRadioButton::toggled, this, [this] {
    if (!loading_) btnSearchClick();
  });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  FormActivate();
}

void TF_Kdddy::showEvent(QShowEvent* e) {
  // Every showing goes back to the default filters and runs the search again, even right after
  // construction.
  FormActivate();
  QDialog::showEvent(e);
}

void TF_Kdddy::FormActivate() {
  ApplyFormFont(this);
  // Checking the button, filling the combo and setting its index could each start a search through
  // the connected signals. The flag holds those back, and one search runs at the end with the
  // finished filters.
  loading_ = true;
  rbList->setChecked(true);
  FillLookupCombo(comKdgs, QStringLiteral("tzb_kdgs"), QStringLiteral("kg_name"), QStringLiteral("所有公司"),
                  QStringLiteral("id"), QStringLiteral("kg_sn"));
  comKdgs->setCurrentIndex(0);
  const auto [from, to] = QueryDateMenuRange(4, today);  // the previous month's first day to today
  tdate1->setDate(from);
  tdate2->setDate(to);
  tkey->clear();
  loading_ = false;
  btnSearchClick();
}

void TF_Kdddy::btnSearchClick() {
  const bool summary = rbSummary->isChecked();
  grid->setVisible(!summary);
  gridSum->setVisible(summary);
  TQuery q;
  // A combo without items has no key to read, so an empty string is passed. The summary flag
  // selects which kind of rows come back, and these must suit the grid chosen below.
  SearchWaybills(q, tdate1->date(), tdate2->date(), comKdgs->count() ? ComboItemKey(comKdgs, comKdgs->currentIndex()) : QString(),
                 tkey->text(), summary);
  ShowQueryInGrid(summary ? gridSum : grid, std::move(q));
}

// The date fields have no search connected to their changes, so the new range needs this explicit
// call.
void TF_Kdddy::periodClick(int item) {
  const auto [from, to] = QueryDateMenuRange(item, today);
  tdate1->setDate(from);
  tdate2->setDate(to);
  btnSearchClick();
}

void TF_Kdddy::btnAddClick() {
  // Adding, changing, deleting and viewing work from the list alone; the summary rows are not
  // single waybills.
  if (!rbList->isChecked()) return;
  TSessionState& s = Session();
  s.DialogArgument.clear();
  // Must be set before the dialog is constructed, because its constructor reads the mode. It is
  // cleared afterwards, since the session is shared and a leftover mode would steer the next
  // window.
  s.EditMode = QStringLiteral("kdddy_add");
  TF_Kdddy_Sele dlg(this);
  RunModal(&dlg);
  s.EditMode.clear();
  FormActivate();
}

void TF_Kdddy::btnModiClick() {
  const int row = grid->currentRow();
  // The hidden list may still have a current row in summary mode, so the row test alone would not
  // be enough.
  if (!rbList->isChecked() || row < 0) return;
  TSessionState& s = Session();
  s.DialogArgument.clear();
  s.EditMode = QStringLiteral("kdddy_modi");
  s.PickedGoodsSn = grid->value(row, QStringLiteral("id")).toString();
  TF_Kdddy_Sele dlg(this);
  RunModal(&dlg);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  // Resets the filters as well as the rows, whereas a deletion repeats the search with the present
  // filters.
  FormActivate();
}

void TF_Kdddy::btnDeleClick() {
  const int row = grid->currentRow();
  if (!rbList->isChecked() || row < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要删除当前信息吗！"))) return;
  try {
    DeleteWaybill(grid->value(row, QStringLiteral("id")).toLongLong());
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
  btnSearchClick();
}

void TF_Kdddy::btnViewClick() {
  const int row = grid->currentRow();
  if (!rbList->isChecked() || row < 0) return;
  TReport report;
  // Uses the same preparation as printing, from the stored waybill, and shows the report instead
  // of sending it to a printer.
  PrepareWaybillPrint(report, grid->value(row, QStringLiteral("id")).toLongLong());
  ShowReport(report, this);
}

void TF_Kdddy::btnExportClick() { ExportShownGrid(rbSummary->isChecked() ? *gridSum : *grid); }

void TF_Kdddy::btn_BdsjClick() {
  // Templates are designed per company, so this opens the company window, where the design button
  // acts on the selected row. A company chosen there is not used here.
  TF_Kdgs dlg(this);
  RunModal(&dlg);
}

void TF_Kdddy::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearchClick();
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

void RegisterCourierForms() {
  // The factories return a new window that the caller has to manage; the owner is passed on as its
  // Qt parent.
  RegisterForm(QStringLiteral("TF_Kdgs"), [](QWidget* o) -> QDialog* { return new TF_Kdgs(o); });
  RegisterForm(QStringLiteral("TF_Kdddy"), [](QWidget* o) -> QDialog* { return new TF_Kdddy(o); });
  // Reached through the registry from the sales query's "打快递单", under that window's right.
  RegisterForm(QStringLiteral("TF_Kdddy_Sele"), [](QWidget* o) -> QDialog* { return new TF_Kdddy_Sele(o, SalesQueryRight()); });
}
