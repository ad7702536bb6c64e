// TF_Fcwxgl "返厂维修管理".
#include "outsourcing/fcwxforms.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "outsourcing/fcwxlogic.h"
#include "outsourcing/wfcxforms.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first index is the tab number: 0 for the open repairs, 1 for the record query, which adds
// the return date. Both sets must keep wx_rq, because btnSearchClick puts the row count under it.
const QList<TColumnSpec> kFcwxCols[2] = {
    {{"wx_rq", "返厂日期", 90}, {"kh_name", "客户名称", 140}, {"g_sn", "商品编号", 90}, {"g_name", "商品名称", 160},
     {"dw_name", "单位", 50}, {"gg_name", "规格型号", 90}, {"wx_sl", "数量", 70, ColumnKind::Qty, false, true},
     {"a_name", "操作员", 70}, {"wx_note", "备注", 160}},
    {{"wx_rq", "返厂日期", 90}, {"wx_backrq", "取回日期", 90}, {"kh_name", "客户名称", 140}, {"g_sn", "商品编号", 90},
     {"g_name", "商品名称", 160}, {"dw_name", "单位", 50}, {"gg_name", "规格型号", 90},
     {"wx_sl", "数量", 70, ColumnKind::Qty, false, true}, {"a_name", "操作员", 70}, {"wx_note", "备注", 160}}};

// Blank or unreadable text gives 0 without a message. Whether a quantity is acceptable is decided
// by the called logic, whose refusal the dialogs show.
double FcwxQty(const QLineEdit* e) { return e->text().trimmed().toDouble(); }

}  // namespace

// Builds both tabs in one loop; t indexes the grid, the dates, the customer field and the column
// set alike. No search runs here: the first one comes from FormActivate when the window is shown.
TF_Fcwxgl::TF_Fcwxgl(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("返厂维修管理"));
  resize(1200, 680);
  auto* root = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  root->addWidget(cxPage, 1);
  // One panel serves both tabs; each tab attaches its own name field and pick button to it in the
  // loop.
  customerPanel = new TPartnerFilterPanel(TPartnerSearchPanel::Kind::Customer, this);
  customerPanel->hide();
  root->addWidget(customerPanel);
  const char* captions[2] = {"故障维修管理", "维修记录查询"};
  for (int t = 0; t < 2; ++t) {
    auto* page = new QWidget(cxPage);
    auto* lay = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    // The helper uses the loop's current page and bar by reference, so it may be called only while
    // the tab is being built. The handler itself is copied into the connection. The order of the
    // calls is the order of the buttons.
    const auto button = [&](const char* text, std::function<void()> f) {
      auto* b = MakeButton(QString::fromUtf8(text), page);
      connect(b, &QPushButton::clicked, this, f);
      bar->addWidget(b);
    };
    button("退出", [this] { reject(); });
    if (t == 0) {
      button("导出", [this] { btn_ExportClick(0); });
      button("新增客户", [this] { btn_AddClick(); });
      button("修改", [this] { btn_ModiClick(); });
      button("删除", [this] { btn_DeleClick(); });
      button("取回", [this] { btn_QuhuiClick(); });
      button("打印", [this] { btn_PrinClick(0); });
    } else {
      button("打印", [this] { btn_PrinClick(1); });
      button("导出", [this] { btn_ExportClick(1); });
      button("撤回", [this] { btn_UnChkClick(); });
    }
    bar->addStretch(1);
    lay->addLayout(bar);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("查询时间："), page));
    // Today is only a starting value: FormActivate sets the first tab's range, and switching to
    // the second tab sets that one's.
    dateFrom[t] = new TDateEdit(QDate::currentDate(), page);
    dateTo[t] = new TDateEdit(QDate::currentDate(), page);
    filter->addWidget(dateFrom[t]);
    filter->addWidget(new QLabel(QStringLiteral("至"), page));
    filter->addWidget(dateTo[t]);
    // The callbacks here and below capture t by value, because the loop variable is gone when they
    // run.
    filter->addWidget(MakeDateMenuButton(page, dateFrom[t], dateTo[t], [this, t] { btnSearchClick(t); }));
    filter->addWidget(new QLabel(QStringLiteral("客户名称："), page));
    tKhName[t] = new QLineEdit(page);
    filter->addWidget(tKhName[t], 1);
    auto* pick = new QToolButton(page);
    pick->setText(QStringLiteral("…"));
    filter->addWidget(pick);
    auto* go = MakeButton(QStringLiteral("查询(F2)"), page);
    connect(go, &QPushButton::clicked, this, [this, t] { btnSearchClick(t); });
    filter->addWidget(go);
    lay->addLayout(filter);
    grid[t] = new TDataGrid(page);
    SetupGridColumns(grid[t], kFcwxCols[t]);
    lay->addWidget(grid[t], 1);
    // Picking a customer keeps the key in the session, apart from the name in the field. The entry
    // dialog later takes the customer from there, and both tabs write to the same place.
    customerPanel->attach(tKhName[t], pick, [this, t] { btnSearchClick(t); },
                          [](const QString& sn) { Session().PickedCustomerSn = sn; });
    cxPage->addTab(page, QString::fromUtf8(captions[t]));
  }
  grid[0]->onDoubleClick = [this](int) { btn_ModiClick(); };
  // Connected after the tabs are added, so that building them starts no search. The second tab is
  // reset at each visit, while the first keeps its filter and is only searched again.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int t) {
    if (t == 1) {
      tKhName[1]->clear();
      const QDate today = QDate::currentDate();
      // Gives the first day of the month: on the 15th it adds 1 - 15 = -14 days, and on the 1st it
      // adds 0.
      dateFrom[1]->setDate(today.addDays(1 - today.day()));
      dateTo[1]->setDate(today);
    }
    btnSearchClick(t);
  });
}

void TF_Fcwxgl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Puts the first tab back to its starting state at each showing: no customer, the month up to
// today, a fresh search.
void TF_Fcwxgl::FormActivate() {
  ApplyFontSize(this);
  tKhName[0]->clear();
  // Cleared along with the name field, so that a customer picked earlier cannot slip into a new
  // record.
  Session().PickedCustomerSn.clear();
  const QDate today = QDate::currentDate();
  dateFrom[0]->setDate(today.addDays(1 - today.day()));
  dateTo[0]->setDate(today);
  // Returning from the second tab would otherwise emit currentChanged and run the search here and
  // once more below.
  cxPage->blockSignals(true);
  cxPage->setCurrentIndex(0);
  cxPage->blockSignals(false);
  btnSearchClick(0);
}

// t selects both the statement and the controls it is filled from. The customer is matched by the
// text in the name field and not by the picked key.
void TF_Fcwxgl::btnSearchClick(int t) {
  const TQueryStatement st = RepairRecordsStatement(t, dateFrom[t]->date(), dateTo[t]->date(), tKhName[t]->text());
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  // The query is handed over to the grid and must not be used after this line.
  FillGrid(grid[t], std::move(q));
  ShowRowCountFooter(grid[t], QStringLiteral("wx_rq"));
}

void TF_Fcwxgl::btn_AddClick() {
  // Both are required: the key goes into the record, while the name is only shown in the entry
  // dialog. Text typed without a customer having been picked is therefore not enough.
  if (Session().PickedCustomerSn.isEmpty() || tKhName[0]->text().trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("请选择客户！"));
    return;
  }
  TF_Fcwxgl_Add dlg(tKhName[0]->text().trimmed(), this);
  if (RunModal(&dlg) == QDialog::Accepted) btnSearchClick(0);
}

void TF_Fcwxgl::btn_ModiClick() {
  if (grid[0]->currentRow() < 0) return;
  // The flag chooses between the dialog's two uses: false changes the record, true registers its
  // return, as in btn_QuhuiClick. The id is read from the row's data although no column shows it.
  TF_Fcwxgl_Edit dlg(grid[0]->currentValue(QStringLiteral("id")).toLongLong(), false, this);
  if (RunModal(&dlg) == QDialog::Accepted) btnSearchClick(0);
}

void TF_Fcwxgl::btn_DeleClick() {
  if (grid[0]->currentRow() < 0) return;
  // The record is addressed by the id of the current row, and the list is read again afterwards,
  // since the grid does not drop the row by itself.
  if (!AskYesNo(QStringLiteral("您确定要删除当前商品吗！"))) return;
  DeleteRepairRecord(grid[0]->currentValue(QStringLiteral("id")).toLongLong());
  btnSearchClick(0);
}

void TF_Fcwxgl::btn_QuhuiClick() {
  if (grid[0]->currentRow() < 0) return;
  TF_Fcwxgl_Edit dlg(grid[0]->currentValue(QStringLiteral("id")).toLongLong(), true, this);
  if (RunModal(&dlg) == QDialog::Accepted) btnSearchClick(0);
}

// Works on the second tab's grid, with the goods named in the question. Only that tab is searched
// again; the first one rereads when the user switches to it.
void TF_Fcwxgl::btn_UnChkClick() {
  if (grid[1]->currentRow() < 0) return;
  if (!AskYesNo(QStringLiteral("您的操作将撤回当前选中的返厂维修商品：") +
                grid[1]->currentValue(QStringLiteral("g_name")).toString() + QStringLiteral("，确认吗？")))
    return;
  WithdrawRepairRecord(grid[1]->currentValue(QStringLiteral("id")).toLongLong());
  btnSearchClick(1);
}

void TF_Fcwxgl::btn_ExportClick(int t) {
  // Tests the loaded rows of the tab; an empty list exports nothing and gives no message.
  if (grid[t]->rowCount() > 0) ExportShownList(grid[t]);
}

void TF_Fcwxgl::btn_PrinClick(int t) {
  if (grid[t]->rowCount() == 0) return;
  // Each tab prints under its own name. The dates are those now in the filter fields, which may
  // have been changed since the last search.
  PrintOutsourcingList(t == 0 ? QStringLiteral("fcwxgl") : QStringLiteral("fcwxglcx"), grid[t], dateFrom[t]->date(),
                       dateTo[t]->date(), true, this);
}

void TF_Fcwxgl::keyPressEvent(QKeyEvent* e) {
  // While the customer panel is open it gets Escape and F5 first. Otherwise Escape falls through
  // to QDialog and closes the whole window.
  if (customerPanel->isVisible()) {
    if (e->key() == Qt::Key_Escape) return customerPanel->hide();
    if (e->key() == Qt::Key_F5) return customerPanel->btnOKClick();
  }
  // The tab index doubles as the search's t, so F2 searches the tab in view.
  if (e->key() == Qt::Key_F2) return btnSearchClick(cxPage->currentIndex());
  QDialog::keyPressEvent(e);
}

// customerName is for display only; the customer's key is taken from the session on saving. Until
// the user picks goods and confirms, nothing is written.
TF_Fcwxgl_Add::TF_Fcwxgl_Add(const QString& customerName, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("增加返厂维修记录"));
  resize(760, 520);
  auto* root = new QVBoxLayout(this);
  auto* head = new QFormLayout;
  head->addRow(QStringLiteral("客户名称："), new QLabel(customerName, this));
  tKey = new QLineEdit(this);
  head->addRow(QStringLiteral("商品编号或名称："), tKey);
  root->addLayout(head);
  goods = new TDataGrid(this);
  SetupGridColumns(goods, {{"g_sn", "商品编号", 100}, {"g_name", "商品名称", 200}, {"dw_name", "单位", 60},
                           {"gg_name", "规格型号", 100}, {"g_bz", "备注", 150}});
  if (TGridColumn* c = goods->columnByField(QStringLiteral("g_name"))) {
    c->summary().setKind(SummaryKind::Count);
    c->summary().setPrefix(QStringLiteral("商品数："));
    c->summary().setDisplayFormat(QStringLiteral("0"));
  }
  root->addWidget(goods, 1);
  auto* form = new QFormLayout;
  tsl = new QLineEdit(QStringLiteral("1"), this);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(50);
  dateCg = new TDateEdit(QDate::currentDate(), this);
  form->addRow(QStringLiteral("数量："), tsl);
  form->addRow(QStringLiteral("备注："), tnote);
  form->addRow(QStringLiteral("返厂日期："), dateCg);
  root->addLayout(form);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* back = MakeButton(QStringLiteral("返回(Esc)"), this);
  bar->addWidget(ok);
  bar->addWidget(back);
  root->addLayout(bar);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  connect(tKey, &QLineEdit::textChanged, this, [this] { tKeyChange(); });
  // A double click saves at once, with the quantity, note and date as they stand in the fields
  // below.
  goods->onDoubleClick = [this](int) { btnOKClick(); };
  // textChanged has not fired yet, so the first list is filled by hand.
  tKeyChange();
}

// Runs a new query at each change of the text. A blank text adds no condition and lists all the
// goods the base statement admits.
void TF_Fcwxgl_Add::tKeyChange() {
  const QString text = tKey->text().trimmed().toUpper();
  // Goods marked disabled are left out, as is the one with code 00000000; a missing flag counts as
  // not disabled.
  QString sql = QStringLiteral("select id, g_sn, g_name, g_jm, dw_name, gg_name, g_sccs, g_bz from tzb_goods where "
                               "coalesce(g_jy,0)=0 and g_sn<>'00000000'");
  QVariantList p;
  if (!text.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")});
    // One value for each of the three fields in the condition above; a field added there needs one
    // more here.
    for (int i = 0; i < 3; ++i) p << LikeContains(text);
  }
  TQuery q;
  OpenQuery(q, sql + QStringLiteral(" order by id"), p);
  FillGrid(goods, std::move(q));
}

// Returns true only after the record was added and the dialog accepted, which makes the list
// search again. A refusal leaves the dialog open for correction.
bool TF_Fcwxgl_Add::btnOKClick() {
  if (goods->currentRow() < 0) {
    ShowMessage(QStringLiteral("请选择商品！"));
    return false;
  }
  // The values are positional: customer key, goods code, quantity, date, note.
  const QString refusal = AddRepairRecord({Session().PickedCustomerSn, goods->currentValue(QStringLiteral("g_sn")).toString(),
                                           FcwxQty(tsl), dateCg->date().toString(QStringLiteral("yyyy-MM-dd")),
                                           tnote->text()});
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return false;
  }
  accept();
  return true;
}

// One dialog for two tasks. With take set, the goods are shown as fixed text and only quantity and
// date can be entered; otherwise quantity, note and date are changed.
TF_Fcwxgl_Edit::TF_Fcwxgl_Edit(qint64 id, bool take, QWidget* owner) : QDialog(owner), id_(id), take_(take) {
  setWindowTitle(take ? QStringLiteral("取回登记") : QStringLiteral("修改信息"));
  TQuery r;
  // The left joins keep the record even if its goods or customer row no longer exists; the name is
  // then blank.
  OpenQuery(r, QStringLiteral("select f.*, g.g_name, k.kh_name from tzb_fcwxd f left join tzb_goods g on g.g_sn=f.g_sn "
                              "left join tzb_khxx k on k.kh_sn=f.kh_sn where f.id=?"),
            {id});
  // Kept for saving, as the dialog has no field for changing the customer.
  customer_ = r.text(QStringLiteral("kh_sn"));
  auto* root = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("客户名称："), new QLabel(r.text(QStringLiteral("kh_name")), this));
  if (take) {
    form->addRow(QStringLiteral("商品编号："), new QLabel(r.text(QStringLiteral("g_sn")), this));
    form->addRow(QStringLiteral("商品名称："), new QLabel(r.text(QStringLiteral("g_name")), this));
    form->addRow(QStringLiteral("返厂数量："), new QLabel(QString::number(r.num(QStringLiteral("wx_sl")), 'g', 12), this));
  }
  // Twelve digits, because the default of six would turn 1234567 into 1.23457e+06; 'g' adds no
  // trailing zeros, so 2 shows as "2". For a return the full quantity is suggested.
  tsl = new QLineEdit(QString::number(r.num(QStringLiteral("wx_sl")), 'g', 12), this);
  form->addRow(take ? QStringLiteral("取回数量：") : QStringLiteral("数量："), tsl);
  if (!take) {
    // Created only for a change; btnOKClick must not touch the note field when registering a
    // return.
    tnote = new QLineEdit(r.text(QStringLiteral("wx_note")), this);
    tnote->setMaxLength(50);
    form->addRow(QStringLiteral("备注："), tnote);
  }
  // A return starts with today's date. The stored date is cut to its first ten characters, since a
  // time behind it would not fit the format: "2024-05-01 08:30:00" becomes "2024-05-01".
  date = new TDateEdit(take ? QDate::currentDate()
                            : QDate::fromString(r.text(QStringLiteral("wx_rq")).left(10), QStringLiteral("yyyy-MM-dd")),
                       this);
  form->addRow(take ? QStringLiteral("取回日期：") : QStringLiteral("返厂日期："), date);
  root->addLayout(form);
  auto* bar = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* back = MakeButton(QStringLiteral("返回(Esc)"), this);
  bar->addStretch(1);
  bar->addWidget(ok);
  bar->addWidget(back);
  root->addLayout(bar);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

bool TF_Fcwxgl_Edit::btnOKClick() {
  const QString day = date->date().toString(QStringLiteral("yyyy-MM-dd"));
  // Only the chosen branch is evaluated, so the note is read only where its field exists. The
  // goods code is passed empty, because the dialog does not let the goods be changed.
  const QString refusal = take_ ? TakeBackRepairRecord(id_, FcwxQty(tsl), day)
                                : ChangeRepairRecord(id_, {customer_, {}, FcwxQty(tsl), day, tnote->text()});
  if (!refusal.isEmpty()) {
    ShowMessage(refusal);
    return false;
  }
  accept();
  return true;
}

// Ties the form's name to a function creating the window for a given owner; it has to run before
// the window is asked for by that name.
void RegisterRepairRegisterForms() {
  RegisterForm(QStringLiteral("TF_Fcwxgl"), [](QWidget* o) -> QDialog* { return new TF_Fcwxgl(o); });
}
