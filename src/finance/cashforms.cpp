// "现金银行" (the pending movements and the approved journal).
#include "finance/cashforms.h"
#include "finance/financewidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "shell/viewloglogic.h"

namespace {


// Rebuilding the list drops the previous choice and selects the first entry. With withAll that
// entry is kAllAccounts, which the list statements treat as no account filter. An empty list is
// left at index -1, whose text is empty, and CheckMove refuses that.
void FillAccounts(QComboBox* box, bool withAll) {
  box->clear();
  if (withAll) box->addItem(kAllAccounts);
  box->addItems(AccountNames());
  box->setCurrentIndex(box->count() ? 0 : -1);
}

// Offers users whose u_jy is 0 or null and who have a name. With nobody to offer the index stays
// -1, so a movement cannot pass CheckMove, which requires a handler.
void FillHandlers(QComboBox* box) {
  box->clear();
  TQuery q;
  OpenQuery(q, QStringLiteral("select u_name from tzb_user where coalesce(u_jy,0)=0 and coalesce(u_name,'')<>'' order by id"));
  for (; !q.eof(); q.next()) box->addItem(q.text(QStringLiteral("u_name")));
  box->setCurrentIndex(box->count() ? 0 : -1);
}

// Builds one of two column sets. The summary fields are the three results of JournalSummarySql;
// the other set reads fields listed in kListColumns and serves both the pending list and the
// approved detail. withBalance has no effect on the summary set.
TDataGrid* JournalGrid(QWidget* owner, bool withBalance, bool summary) {
  auto* g = new TDataGrid(owner);
  if (summary) {
    TGridColumn& name = g->addColumn(QStringLiteral("xj_kmmc"), QStringLiteral("账户名称"), 160);
    name.summary().setKind(SummaryKind::Count);
    name.summary().setPrefix(QStringLiteral("记录数："));
    // sfje and ljje are aliases given in JournalSummarySql; renaming one side alone would break
    // the link between grid and statement. Both are totalled over the accounts listed.
    for (const auto& [f, c] : {std::pair{"sfje", "发生金额"}, std::pair{"ljje", "累计余额"}}) {
      TGridColumn& col = g->addColumn(QLatin1String(f), QString::fromUtf8(c), 120);
      FormatMoneyColumn(col);
      col.summary().setKind(SummaryKind::Sum);
      FormatMoneySummary(col.summary());
    }
  } else {
    TGridColumn& date = g->addColumn(QStringLiteral("xj_rq"), QStringLiteral("日期"), 90);
    date.summary().setKind(SummaryKind::Count);
    date.summary().setPrefix(QStringLiteral("记录数："));
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 110);
    g->addColumn(QStringLiteral("xj_dlx"), QStringLiteral("单据类型"), 100);
    TGridColumn& je = g->addColumn(QStringLiteral("xj_je"), QStringLiteral("发生金额"), 100);
    FormatMoneyColumn(je);
    je.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(je.summary());
    // Pending rows are stored with xj_ljje 0, so the column is hidden where withBalance is false
    // instead of showing a balance that has not been computed.
    TGridColumn& lj = g->addColumn(QStringLiteral("xj_ljje"), withBalance ? QStringLiteral("累计余额") : QStringLiteral("期末余额"), 100);
    FormatMoneyColumn(lj);
    lj.setVisible(withBalance);
    g->addColumn(QStringLiteral("xj_kmmc"), QStringLiteral("账户名称"), 100);
    g->addColumn(QStringLiteral("ghs_name"), QStringLiteral("往来单位"), 140);
    g->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
    g->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    g->addColumn(QStringLiteral("xj_note"), QStringLiteral("备注"), 180);
  }
  g->setAutoColumnWidth(false);
  g->setFooterVisible(true);
  return g;
}


}  // namespace

// ============================================================ accounts window

TF_Yhzh::TF_Yhzh(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("现金银行期初建账"));
  resize(760, 420);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("期初金额"), [this] { btnQcjeClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  cxGridView = new TDataGrid(this);
  TGridColumn& sn = cxGridView->addColumn(QStringLiteral("yh_sn"), QStringLiteral("编号"), 70);
  sn.summary().setKind(SummaryKind::Count);
  sn.summary().setPrefix(QStringLiteral("合计："));
  cxGridView->addColumn(QStringLiteral("yh_type"), QStringLiteral("账户类型"), 130);
  cxGridView->addColumn(QStringLiteral("yh_name"), QStringLiteral("账户名称"), 130);
  TGridColumn& zje = cxGridView->addColumn(QStringLiteral("yh_zje"), QStringLiteral("期初金额"), 110);
  FormatMoneyColumn(zje);
  cxGridView->addColumn(QStringLiteral("yh_note"), QStringLiteral("备注"), 220);
  cxGridView->setAutoColumnWidth(false);
  cxGridView->setFooterVisible(true);
  // The row argument is ignored: btnModiClick reads the grid's current row, so a double click
  // passes the same refusals as the button.
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  v->addWidget(cxGridView, 1);
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. Skipping them avoids a reload that would disturb the selected row.
void TF_Yhzh::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TF_Yhzh::FormActivate() {
  ApplyFormFont(this);
  // id has no grid column but must stay in the select, because currentId() reads it from the
  // current row.
  ShowStatement(cxGridView, QStringLiteral("select id,yh_sn,yh_type,yh_name,yh_zje,yh_note from tzb_yhzh order by id"), {});
}

// Text that is empty or not a number converts to 0, which the callers take as no account selected.
qint64 TF_Yhzh::currentId() const { return CurrentText(cxGridView, QStringLiteral("id")).toLongLong(); }

void TF_Yhzh::btnAddClick() {
  TF_Yhzh_Edit dlg(0, this);
  RunModal(&dlg);
  // Reloads only after a real save; leaving the dialog otherwise keeps the grid as it was.
  if (dlg.saved()) FormActivate();
}

// Asks the refusal before opening the dialog, using the name in the grid. ModifyAccount asks it
// again with the stored name, since the grid may be out of date by the time of saving.
void TF_Yhzh::btnModiClick() {
  const qint64 id = currentId();
  if (!id) return;
  if (const QString r = AccountModifyRefusal(CurrentText(cxGridView, QStringLiteral("yh_name"))); !r.isEmpty())
    return ShowInfo(r);
  TF_Yhzh_Edit dlg(id, this);
  RunModal(&dlg);
  if (dlg.saved()) FormActivate();
}

void TF_Yhzh::btnDeleClick() {
  const qint64 id = currentId();
  if (!id) return;
  // The refusal here goes by the grid's name. DeleteAccount looks the name up by id and repeats
  // the test inside its transaction, so a document entered meanwhile still stops the deletion.
  if (ConfirmDelete(AccountDeleteRefusal(CurrentText(cxGridView, QStringLiteral("yh_name"))),
                    QStringLiteral("您确定要删除该银行账户吗！"), [&] { DeleteAccount(id); }))
    FormActivate();
}

void TF_Yhzh::btnQcjeClick() {
  const qint64 id = currentId();
  if (!id) return;
  // The question is asked only when the journal holds a row other than the opening one; for an
  // account without such rows the dialog opens at once.
  if (AccountHasBusiness(CurrentText(cxGridView, QStringLiteral("yh_name"))) &&
      !AskYesNo(QStringLiteral("该银行账户已有业务发生，\r\n\r\n建立期初帐将会改变该账户的余额，\r\n\r\n是否继续？")))
    return;
  TF_Yhzh_Qcjz dlg(id, this);
  RunModal(&dlg);
  // TF_Yhzh_Qcjz keeps no saved flag, so the list is reloaded after a cancel too.
  FormActivate();
}

void TF_Yhzh::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// id 0 makes a new account and any other id edits that row. The same fields serve both, but the
// opening date is offered only for a new account and the opening amount only while the account has
// no business.
TF_Yhzh_Edit::TF_Yhzh_Edit(qint64 id, QWidget* owner) : QDialog(owner), id_(id) {
  setWindowTitle(id ? QStringLiteral("修改银行账户") : QStringLiteral("增加银行账户"));
  auto* g = new QGridLayout;
  ttype = AddLabeledEdit(g, 0, this, QStringLiteral("账户类型："), 32);
  tname = AddLabeledEdit(g, 1, this, QStringLiteral("账户名称："), 16);
  tzje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tzje);
  auto* lzje = new QLabel(QStringLiteral("期初余额："), this);
  g->addWidget(lzje, 2, 0);
  g->addWidget(tzje, 2, 1);
  dateCg = new TDateEdit(this);
  dateCg->setDisplayFormat(kDay);
  dateCg->setDate(QDate::currentDate());
  // AddAccount writes this date into the opening row. ModifyAccount does not touch the stored
  // date, so the field is hidden when editing, though it still holds today's date.
  if (!id) {
    g->addWidget(new QLabel(QStringLiteral("期初日期："), this), 3, 0);
    g->addWidget(dateCg, 3, 1);
  } else {
    dateCg->hide();
  }
  tnote = AddLabeledEdit(g, 4, this, QStringLiteral("备        注："), 64);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddDialogButtons(this, v, QStringLiteral("保存(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOkClick(); });
  ApplyFormFont(this);
  if (id) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select * from tzb_yhzh where id=?"), {id});
    // If the account has been deleted meanwhile the fields stay empty, and saving is refused for
    // the missing name.
    if (!q.eof()) {
      ttype->setText(q.text(QStringLiteral("yh_type")));
      tname->setText(q.text(QStringLiteral("yh_name")));
      tnote->setText(q.text(QStringLiteral("yh_note")));
      tzje->setValue(q.num(QStringLiteral("yh_zje")));
      // The opening amount of an account with business changes only through "期初金额".
      const bool business = AccountHasBusiness(q.text(QStringLiteral("yh_name")));
      // The hidden state is also the flag for saving: btnOkClick passes it to ModifyAccount to say
      // whether the amount may be written.
      tzje->setVisible(!business);
      lzje->setVisible(!business);
    }
  }
}

// Checks first so that the user gets a plain message, then saves through functions that check
// again inside their transaction. After a refusal or a failed save the dialog stays open with the
// typed values, and saved_ stays false.
void TF_Yhzh_Edit::btnOkClick() {
  TAccountInput in;
  in.type = ttype->text();
  in.name = tname->text();
  in.note = tnote->text();
  in.amount = tzje->value();
  in.date = dateCg->date();
  if (const QString r = CheckAccountInput(in, id_); !r.isEmpty()) return ShowInfo(r);
  if (!SaveShowingErrors([&] {
        // isHidden() reports only an explicit hide, while isVisible() would also be false whenever
        // the dialog itself is not on screen.
        if (id_)
          ModifyAccount(id_, in, !tzje->isHidden());
        else
          AddAccount(in);
      }))
    return;
  saved_ = true;
  accept();
}

void TF_Yhzh_Edit::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOkClick(); })) QDialog::keyPressEvent(e);
}

// Changes the opening amount and nothing else. It opens for the cash account as well, which
// AccountModifyRefusal keeps out of TF_Yhzh_Edit.
TF_Yhzh_Qcjz::TF_Yhzh_Qcjz(qint64 id, QWidget* owner) : QDialog(owner), id_(id) {
  setWindowTitle(QStringLiteral("期初金额"));
  auto* g = new QGridLayout;
  yhzh = new QLabel(this);
  yhzh->setStyleSheet(QStringLiteral("color: red"));
  tfyje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tfyje);
  g->addWidget(new QLabel(QStringLiteral("银行账户："), this), 0, 0);
  g->addWidget(yhzh, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("期初金额："), this), 1, 0);
  g->addWidget(tfyje, 1, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOkClick(); });
  ApplyFormFont(this);
  TQuery q;
  OpenQuery(q, QStringLiteral("select yh_name,yh_zje from tzb_yhzh where id=?"), {id});
  // With the row gone the name stays blank, and confirming ends in the error that AccountName
  // throws from SetOpeningAmount.
  if (!q.eof()) {
    yhzh->setText(q.text(QStringLiteral("yh_name")));
    tfyje->setValue(q.num(QStringLiteral("yh_zje")));
  }
}

void TF_Yhzh_Qcjz::btnOkClick() {
  if (SaveShowingErrors([&] { SetOpeningAmount(id_, tfyje->value()); })) accept();
}

void TF_Yhzh_Qcjz::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOkClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ payment dialogs

TF_Xjyh_Pay::TF_Xjyh_Pay(TMoveKind kind, qint64 rowId, QWidget* owner) : QDialog(owner), kind_(kind), rowId_(rowId) {
  const bool in = kind == TMoveKind::In, transfer = kind == TMoveKind::Transfer;
  setWindowTitle(transfer ? QStringLiteral("转账") : in ? QStringLiteral("进款") : QStringLiteral("出款"));
  auto* g = new QGridLayout;
  int row = 0;
  // row moves on with each field, so the optional receiving account pushes the rest down: the
  // amount lands in grid row 2 for a transfer and in row 1 otherwise.
  auto add = [&](const QString& caption, QWidget* w) {
    g->addWidget(new QLabel(caption, this), row, 0);
    g->addWidget(w, row++, 1);
  };
  comYhzh = new QComboBox(this);
  add(transfer ? QStringLiteral("转出账户：") : in ? QStringLiteral("进款账户：") : QStringLiteral("出款账户："), comYhzh);
  if (transfer) {
    comYhzh1 = new QComboBox(this);
    add(QStringLiteral("转入账户："), comYhzh1);
  }
  tfyje = new TCurrencyEdit(this);
  add(in ? QStringLiteral("进款金额：") : QStringLiteral("出款金额："), tfyje);
  comUser = new QComboBox(this);
  add(QStringLiteral("经  办  人："), comUser);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(100);
  add(QStringLiteral("备        注："), tnote);
  dateCg = new TDateEdit(this);
  dateCg->setDisplayFormat(kDay);
  add(QStringLiteral("发生日期："), dateCg);
  auto* hint = new QLabel(in ? QStringLiteral("(进款：如还款，转款等款项收入的项目。)")
                             : QStringLiteral("(出款：如借款，转款等款项支出的项目。)"),
                          this);
  hint->setStyleSheet(QStringLiteral("color: gray"));
  g->addWidget(hint, row++, 0, 1, 2);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  auto* b = new QHBoxLayout;
  b->addStretch();
  AddBarButton(b, this, QStringLiteral("确定(F5)"), [this] { btnOKClick(); });
  if (!transfer) {
    btnPrin = AddBarButton(b, this, QStringLiteral("打印(F4)"), [this] { btnPrinClick(); });
    // Hiding the button also switches off F4, because btnPrinClick tests isHidden().
    btnPrin->setVisible(!IsTrueText(Session().NoPrintBeforeSave));
  }
  AddBarButton(b, this, QStringLiteral("退出(Esc)"), [this] { reject(); });
  v->addLayout(b);

  ApplyFormFont(this);
  // The lists must be filled before a stored movement is loaded, since findText searches them. In
  // a transfer both boxes start on the first account, so confirming without choosing meets the
  // same-account refusal.
  FillAccounts(comYhzh, false);
  if (comYhzh1) FillAccounts(comYhzh1, false);
  FillHandlers(comUser);
  dateCg->setDate(QDate::currentDate());
  FormatMoneyEdit(*tfyje);
  tfyje->setValue(0);
  if (rowId_) {
    const TMoveInput m = StoredMove(rowId_);
    // An account that is no longer listed gives -1 from findText. The box then shows nothing, and
    // CheckMove asks for a new choice instead of silently taking another account.
    comYhzh->setCurrentIndex(comYhzh->findText(m.account));
    comUser->setCurrentIndex(comUser->findText(m.handler));
    tnote->setText(m.note);
    // StoredMove has already turned the sign back: a payment stored as -50 appears here as 50.
    tfyje->setValue(m.amount);
    // A stored date that cannot be read leaves today's date in the field.
    if (m.date.isValid()) dateCg->setDate(m.date);
  }
}

// Collects the fields as typed. The amount carries no direction yet; AddMove and ModifyMove apply
// the sign according to the kind. toAccount is empty unless this is a transfer.
TMoveInput TF_Xjyh_Pay::input() const {
  TMoveInput in;
  in.kind = kind_;
  in.account = comYhzh->currentText();
  in.toAccount = comYhzh1 ? comYhzh1->currentText() : QString();
  in.amount = tfyje->value();
  in.handler = comUser->currentText();
  in.note = tnote->text();
  in.date = dateCg->date();
  return in;
}

// number_ is set only when a new movement is added, and btnNewClick needs it to approve what was
// just saved. Errors from the write keep the dialog open, so nothing typed is lost.
void TF_Xjyh_Pay::btnOKClick() {
  const TMoveInput in = input();
  if (const QString r = CheckMove(in); !r.isEmpty()) return ShowInfo(r);
  if (!SaveShowingErrors([&] {
        if (rowId_)
          ModifyMove(rowId_, in);
        else
          number_ = AddMove(in);
      }))
    return;
  saved_ = true;
  accept();
}

// Previews the current entries without saving or checking them, so the receipt has no document
// number. The test is needed because F4 gets here even when the button is missing or hidden.
void TF_Xjyh_Pay::btnPrinClick() {
  if (!btnPrin || btnPrin->isHidden()) return;
  PreviewWithVariables(QStringLiteral("xjyhd"), DialogReceiptVars(input()), this);
}

void TF_Xjyh_Pay::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F4) return btnPrinClick();
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ cash and bank window

TF_Xjyh::TF_Xjyh(QWidget* owner) : TFinanceBookWindow(QStringLiteral("现金银行"), owner) {

  // The widget parameters are references to pointers, because the row creates the controls and
  // stores them in the window's members. Each tab thus has its own filter, and Enter in the key
  // field runs the same search as the button.
  auto filterRow = [&](QWidget* tab, TDateEdit*& d1, TDateEdit*& d2, QComboBox*& acc, QLineEdit*& key,
                       const std::function<void()>& search) {
    auto* h = new QHBoxLayout;
    AddDateRange(h, tab, &d1, &d2, [this](int i) { setDatePreset(i); });
    acc = AddLabeledCombo(h, tab, QStringLiteral("账户名称："));
    h->addWidget(new QLabel(QStringLiteral("单号/单据类型等："), tab));
    key = new QLineEdit(tab);
    key->setPlaceholderText(QStringLiteral("单据号、单据类型、往来单位、备注信息进行查询"));
    key->setMinimumWidth(220);
    connect(key, &QLineEdit::returnPressed, this, search);
    h->addWidget(key, 1);
    AddBarButton(h, this, QStringLiteral("查询(F2)"), search);
    return h;
  };

  // Pending movements.
  auto* tab1 = new QWidget;
  auto* v1 = new QVBoxLayout(tab1);
  auto* bar1 = new QHBoxLayout;
  AddBarButton(bar1, this, QStringLiteral("查看单据"), [this] { btnChaKanClick(); });
  AddBarButton(bar1, this, QStringLiteral("出款"), [this] { btnNewClick(TMoveKind::Out); });
  AddBarButton(bar1, this, QStringLiteral("进款"), [this] { btnNewClick(TMoveKind::In); });
  AddBarButton(bar1, this, QStringLiteral("银行转账"), [this] { btnNewClick(TMoveKind::Transfer); });
  AddBarButton(bar1, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar1, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  btn_Check = AddBarButton(bar1, this, QStringLiteral("审核"), [this] { btnCheckClick(); });
  AddBarButton(bar1, this, QStringLiteral("期初建账"), [this] { btnQcjzClick(); });
  AddBarButton(bar1, this, QStringLiteral("导出"), [this] {
    if (cxGrid2View->rowCount()) ExportListGrid(*cxGrid2View);
  });
  AddBarButton(bar1, this, QStringLiteral("打印"), [this] { btnPrinClick(); });
  AddBarButton(bar1, this, QStringLiteral("退出"), [this] { close(); });
  bar1->addStretch();
  v1->addLayout(bar1);
  v1->addLayout(filterRow(tab1, tdate11, tdate12, comYhzh, tKey1, [this] { btnSearch1Click(); }));
  // The second pointer gives the base window access to the same grid; there is only one pending
  // grid.
  cxGrid2View = cxPendingGrid_ = JournalGrid(tab1, false, false);
  cxGrid2View->onDoubleClick = [this](int) { btnModiClick(); };
  v1->addWidget(cxGrid2View, 1);
  auto* menu1 = new QMenu(this);
  menu1->addAction(QStringLiteral("审核(&Z)"), this, [this] { btnCheckClick(); });
  AttachGridMenu(cxGrid2View, menu1);
  cxPage->addTab(tab1, QStringLiteral("现金银行"));

  // Approved journal.
  auto* tab2 = new QWidget;
  auto* v2 = new QVBoxLayout(tab2);
  auto* bar2 = new QHBoxLayout;
  AddBarButton(bar2, this, QStringLiteral("重新计算"), [this] { btnCxjsClick(); });
  btn_UnChk = AddBarButton(bar2, this, QStringLiteral("取消审核"), [this] { btnUnChkClick(); });
  AddBarButton(bar2, this, QStringLiteral("导出"), [this] { exportStatistics(); });
  AddBarButton(bar2, this, QStringLiteral("打印"), [this] { btnPrin2Click(); });
  AddBarButton(bar2, this, QStringLiteral("退出"), [this] { close(); });
  bar2->addStretch();
  addViewSwitch(bar2, tab2);
  v2->addLayout(bar2);
  v2->addLayout(filterRow(tab2, tdate21, tdate22, comYhzh2, tKey2, [this] { btnSearch2Click(); }));
  // Both grids lie in the same layout. They are handed over with setStatGrids, and btnSearch2Click
  // then fills whichever one visibleStatGrid() returns.
  cxGrid3View = JournalGrid(tab2, true, false);
  cxGrid1View = JournalGrid(tab2, true, true);
  setStatGrids(cxGrid3View, cxGrid1View);
  v2->addWidget(cxGrid3View, 1);
  v2->addWidget(cxGrid1View, 1);
  auto* menu2 = new QMenu(this);
  menu2->addAction(QStringLiteral("取消审核(&Z)"), this, [this] { btnUnChkClick(); });
  // Only the detail grid gets this menu: a summary row stands for a whole account and has no
  // document number to cancel.
  AttachGridMenu(cxGrid3View, menu2);
  cxPage->addTab(tab2, QStringLiteral("现金银行统计"));
}

void TF_Xjyh::FormActivate() {
  // Right 14 is the approval right that btnCheckClick and btnUnChkClick test again before acting.
  resetView(HasRight(QStringLiteral("rcgl"), 14));
  tKey1->clear();
  tKey2->clear();
  FillAccounts(comYhzh, true);
  FillAccounts(comYhzh2, true);
  showStatisticsTab();
}

TCashFilter TF_Xjyh::filter(bool pending) const {
  // The values are given by position, so their order must stay that of the TCashFilter members:
  // start day, end day, account, keyword.
  return pending ? TCashFilter{tdate11->date(), tdate12->date(), comYhzh->currentText(), tKey1->text()}
                 : TCashFilter{tdate21->date(), tdate22->date(), comYhzh2->currentText(), tKey2->text()};
}

void TF_Xjyh::btnSearch1Click() {
  QString sql;
  QVariantList params;
  PendingMovesSql(filter(true), &sql, &params);
  ShowStatement(cxGrid2View, sql, params);
}

void TF_Xjyh::btnSearch2Click() {
  QString sql;
  QVariantList params;
  // The statement and the visible grid must match: the summary returns only account, movement and
  // balance, none of the detail grid's document fields.
  if (rHzb->isChecked())
    JournalSummarySql(filter(false), &sql, &params);
  else
    JournalDetailSql(filter(false), &sql, &params);
  ShowStatement(visibleStatGrid(), sql, params);
}

// done stays false when ApproveMove throws, because the assignment is then never reached. The list
// is reloaded either way, as a refusal may mean that the movement was changed elsewhere.
bool TF_Xjyh::checkDj(const QString& number) {
  bool done = false;
  SaveShowingErrors([&] { done = ApproveMove(number); });
  btnSearch1Click();
  return done;
}

void TF_Xjyh::btnNewClick(TMoveKind kind) {
  TF_Xjyh_Pay dlg(kind, 0, this);
  RunModal(&dlg);
  // Approval is a second transaction after the save has been committed. If it is refused, the
  // movement remains in the list as pending.
  if (dlg.saved() && IsTrueText(Session().ApproveOnSave)) checkDj(dlg.savedNumber());
  btnSearch1Click();
}

void TF_Xjyh::btnModiClick() {
  const QString number = CurrentText(cxGrid2View, QStringLiteral("gl_djh"));
  if (cxGrid2View->currentRow() < 0) return;
  if (const QString r = MoveModifyRefusal(number); !r.isEmpty()) return ShowInfo(r);
  // MoveModifyRefusal has let only XC and XJ numbers through, so a number without XC is a receipt.
  // A transfer never gets here.
  TF_Xjyh_Pay dlg(number.startsWith(QLatin1String("XC")) ? TMoveKind::Out : TMoveKind::In,
                  CurrentText(cxGrid2View, QStringLiteral("id")).toLongLong(), this);
  RunModal(&dlg);
  btnSearch1Click();
}

void TF_Xjyh::btnDeleClick() {
  if (cxGrid2View->currentRow() < 0) return;
  const QString number = CurrentText(cxGrid2View, QStringLiteral("gl_djh"));
  // Deletes by document number rather than by row, so both rows of a transfer go together.
  if (ConfirmDelete({}, QStringLiteral("您确定要删除该信息吗！"), [&] { DeleteMove(number); })) btnSearch1Click();
}

// Reached from the button and from the grid menu, so it tests the selection and the right itself.
// The write asks the right once more.
void TF_Xjyh::btnCheckClick() {
  if (cxGrid2View->currentRow() < 0 || !HasRight(QStringLiteral("rcgl"), 14)) return;
  if (!AskYesNo(QStringLiteral("您确定要审核当前信息吗！"))) return;
  checkDj(CurrentText(cxGrid2View, QStringLiteral("gl_djh")));
}

void TF_Xjyh::btnUnChkClick() {
  // The summary check comes first: the hidden detail grid may still have a current row, which the
  // user cannot see and did not choose.
  if (rHzb->isChecked() || cxGrid3View->currentRow() < 0 || !HasRight(QStringLiteral("rcgl"), 14)) return;
  const QString number = CurrentText(cxGrid3View, QStringLiteral("gl_djh"));
  if (const QString r = MoveUnapproveRefusal(number); !r.isEmpty()) return ShowInfo(r);
  if (!AskYesNo(QStringLiteral("您确定要取消审核当前信息吗！"))) return;
  SaveShowingErrors([&] { UnapproveMove(number); });
  btnSearch2Click();
}

// Works from the account and start date of the statistics tab; the end date and the keyword play
// no part. With kAllAccounts selected, every account in the list is recomputed.
void TF_Xjyh::btnCxjsClick() {
  if (!AskYesNo(RecomputeQuestion(comYhzh2->currentText(), tdate21->date()))) return;
  if (!SaveShowingErrors([&] { RecomputeBalances(comYhzh2->currentText(), tdate21->date()); })) return;
  ShowInfo(QStringLiteral("重新计算完成！"));
  btnSearch2Click();
}

// Prints the saved row, with its number, on the same form that the payment dialog uses for its
// preview.
void TF_Xjyh::setPrinPara(qint64 rowId) {
  PreviewWithVariables(QStringLiteral("xjyhd"), StoredReceiptVars(rowId), this);
}

void TF_Xjyh::btnChaKanClick() {
  if (cxGrid2View->currentRow() < 0) return;
  setPrinPara(CurrentText(cxGrid2View, QStringLiteral("id")).toLongLong());
}

void TF_Xjyh::btnQcjzClick() {
  TF_Yhzh dlg(this);
  RunModal(&dlg);
  // Accounts may have been added, renamed or deleted, so both lists are rebuilt, which sets them
  // back to all accounts. This has to precede the search, which reads the account from the list.
  FillAccounts(comYhzh, true);
  FillAccounts(comYhzh2, true);
  btnSearch1Click();
}


void TF_Xjyh::btnPrinClick() { printPending(QStringLiteral("xjyhdsh")); }

void TF_Xjyh::btnPrin2Click() { printStatistics(QStringLiteral("xjyhmxb"), QStringLiteral("xjyhhzb")); }

// The strings are the keys under which the form host finds the windows, so they must match what
// callers ask for. Each factory passes its owner as the Qt parent, which then deletes the window
// with itself.
void RegisterCashForms() {
  RegisterForm(QStringLiteral("TF_Xjyh"), [](QWidget* o) -> QDialog* { return new TF_Xjyh(o); });
  RegisterForm(QStringLiteral("TF_Yhzh"), [](QWidget* o) -> QDialog* { return new TF_Yhzh(o); });
}
