// The outsourced goods receipt window (TF_Wfsh).
#include "outsourcing/wfshforms.h"
#include "outsourcing/wfprint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "ledger/outsourcingpost.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"

namespace {

// True when the session setting is "1" and the role is not administrator. The pending list uses it
// for both its SQL text and its parameters, and those two must agree.
bool WfshBound() {
  const TSessionState& s = Session();
  return s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole();
}

void WfshExportGrid(const TDataGrid* grid) {
  // An empty grid or a cancelled file dialog ends the export silently; a failed write is reported
  // in a message.
  if (grid->rowCount() == 0) return;
  const QString path = ChooseSaveFile(QStringLiteral("导出"), QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Lines of one draft that belong to one operator and have no status yet; the parameters are the
// document number, then the operator name. The min(id) subqueries tie each receipt line to at most
// one goods row and one order row. With a plain join on g_sn, a product number stored twice would
// list a line of 10 pieces twice and make the column total 20.
QString WfshDraftSql() {
  return QStringLiteral(
      "select s.id, s.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, w.wf_sl, s.ws_dj, s.ws_sl, s.ws_yfje, s.ws_sfje, "
      "s.gl_djh2, s.id2, s.ws_bz from tzb_wfshd s left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 "
      "where g2.g_sn=s.g_sn) left join tzb_wfjgd w on w.id=(select min(w2.id) from tzb_wfjgd w2 where "
      "w2.gl_djh=s.gl_djh2 and w2.g_sn=s.g_sn and w2.id2=s.id2) where s.gl_djh=? and s.a_name=? and s.ws_status is null "
      "order by s.id");
}

// Price and amounts become columns only with the cost-price right, but WfshDraftSql selects them
// regardless, because modifyLine reads ws_dj and ws_sfje from the row. The order number and the
// line remark are left out for bulk receipts, whose lines name no order.
QList<TColumnSpec> WfshDraftColumns(bool bulk) {
  const bool cost = Session().CanSeeCostPrice;
  QList<TColumnSpec> c = {{"g_sn", "产品编号", 85},  {"g_name", "产品名称", 150}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 50},
                          {"wf_sl", "外发数量", 75, ColumnKind::Qty, false, true}};
  if (cost) c << TColumnSpec{"ws_dj", "加工单价", 75, ColumnKind::Money};
  c << TColumnSpec{"ws_sl", "收货数量", 75, ColumnKind::Qty, false, true};
  if (cost)
    c << TColumnSpec{"ws_yfje", "应付金额", 80, ColumnKind::Money, false, true}
      << TColumnSpec{"ws_sfje", "实付金额", 80, ColumnKind::Money, false, true};
  if (!bulk) c << TColumnSpec{"gl_djh2", "外发单号", 110} << TColumnSpec{"ws_bz", "备注", 100};
  return c;
}

}  // namespace

// ---------------------------------------------------------------- the row dialog

TF_Wfsh_Sele::TF_Wfsh_Sele(const TWfshLineInput& in, QWidget* owner) : QDialog(owner) {
  // Reads the order line's current figures first; they fill the sent and received boxes in each
  // mode, and the editable boxes when a line is being added.
  const TWfshLineStart start = ReceiptLineStart(in.order, in.product, in.link);
  TReceiptRowDialog d;
  d.product = in.product;
  d.sent = start.sent;
  d.received = start.received;
  const bool add = in.mode == WfshLineMode::StageAdd;
  // A new line proposes receiving the whole outstanding quantity and paying it in full: 40
  // outstanding at 2.5 gives a paid amount of 100. The other modes keep the values the caller read
  // from the row.
  d.qty = add ? start.outstanding : in.qty;
  d.price = add ? start.price : in.price;
  d.paid = add ? start.outstanding * start.price : in.paid;
  d.remark = in.remark;
  // The input is captured by value because the callback runs on OK, after the constructor's
  // reference may be gone. The copy carries mode, row id, order and link through unchanged; just
  // the four edited values are replaced.
  d.write = [in](double qty, double price, double paid, const QString& remark) {
    TWfshLineInput w = in;
    w.qty = qty;
    w.price = price;
    w.paid = paid;
    w.remark = remark;
    return SetReceiptLine(w);
  };
  build(d);
}

TF_Wfsh_Sele::TF_Wfsh_Sele(const TBulkLineInput& in, QWidget* owner) : QDialog(owner) {
  // A bulk line is looked up by product and supplier, without an order number or link.
  const TBulkStart start = BulkLineStart(in.product, in.supplier);
  TReceiptRowDialog d;
  d.product = in.product;
  d.sent = start.sent;
  d.received = start.received;
  const bool add = in.mode == WfshjzLineMode::StageAdd;
  // Returned goods reduce what can still come in: 100 sent, 30 received and 10 returned propose
  // 60, and at a price of 2 the paid amount starts at 120.
  d.qty = add ? start.sent - start.received - start.returned : in.qty;
  d.price = add ? start.price : in.price;
  d.paid = add ? d.qty * start.price : in.paid;
  // Bulk lines carry no remark, so the field is hidden and the callback ignores the text it is
  // handed.
  d.withRemark = false;
  d.write = [in](double qty, double price, double paid, const QString&) {
    TBulkLineInput w = in;
    w.qty = qty;
    w.price = price;
    w.paid = paid;
    return SetBulkLine(w);
  };
  build(d);
}

// Shared by both constructors, which differ in the starting figures and in the write callback they
// supply. The description is kept in d_ because btnOKClick needs that callback later.
void TF_Wfsh_Sele::build(const TReceiptRowDialog& d) {
  d_ = d;
  setObjectName(QStringLiteral("F_Wfsh_Sele"));
  setWindowTitle(QStringLiteral("添加产品"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* info = new QGridLayout;
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {d.product});
  AddGoodsFacts(this, info, g, QStringLiteral("商品"), true);
  info->setColumnStretch(1, 1);
  info->setColumnStretch(3, 1);
  v->addLayout(info);
  tsl = new TCurrencyEdit(this);
  twfsl = new TCurrencyEdit(this);
  tshsl = new TCurrencyEdit(this);
  for (TCurrencyEdit* e : {tsl, twfsl, tshsl}) FormatQtyEdit(*e);
  tdj = new TCurrencyEdit(this);
  tyfje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tdj);
  FormatMoneyEdit(*tyfje);
  // Sent and received are shown for comparison and disabled; btnOKClick does not pass them on.
  twfsl->setValue(d.sent);
  tshsl->setValue(d.received);
  twfsl->setEnabled(false);
  tshsl->setEnabled(false);
  tbz = new QLineEdit(d.remark, this);
  tbz->setMaxLength(64);
  tsl->setValue(d.qty);
  tdj->setValue(d.price);
  tyfje->setValue(d.paid);
  auto* f = new QGridLayout;
  auto* ldj = new QLabel(QStringLiteral("加工单价："), this);
  auto* lyf = new QLabel(QStringLiteral("实付金额："), this);
  f->addWidget(new QLabel(QStringLiteral("收货数量："), this), 0, 0);
  f->addWidget(tsl, 0, 1);
  f->addWidget(new QLabel(QStringLiteral("外发数量："), this), 0, 2);
  f->addWidget(twfsl, 0, 3);
  f->addWidget(ldj, 1, 0);
  f->addWidget(tdj, 1, 1);
  f->addWidget(new QLabel(QStringLiteral("已收数量："), this), 1, 2);
  f->addWidget(tshsl, 1, 3);
  f->addWidget(lyf, 2, 0);
  f->addWidget(tyfje, 2, 1);
  auto* lbz = new QLabel(QStringLiteral("备注："), this);
  f->addWidget(lbz, 3, 0);
  f->addWidget(tbz, 3, 1, 1, 3);
  lbz->setVisible(d.withRemark);
  tbz->setVisible(d.withRemark);
  v->addLayout(f);
  // Without the cost-price right, price and paid amount are hidden but still filled, and OK writes
  // them back. Such a user can change the quantity without losing the stored price, while the paid
  // amount is still recalculated in the background.
  const bool cost = Session().CanSeeCostPrice;
  for (QWidget* w : {static_cast<QWidget*>(ldj), static_cast<QWidget*>(tdj), static_cast<QWidget*>(lyf),
                     static_cast<QWidget*>(tyfje)})
    w->setVisible(cost);
  // The paid amount follows the payable until it is typed over.
  const auto follow = [this] { tyfje->setValue(tsl->value() * tdj->value()); };
  // textEdited reports typing and not setValue, so opening the dialog leaves a stored paid amount
  // alone. Editing quantity or price then sets it to their product, for example 12 at 3.5 to 42.
  connect(tsl, &QLineEdit::textEdited, this, follow);
  connect(tdj, &QLineEdit::textEdited, this, follow);
  AddOkExitRow(this, v, [this] { btnOKClick(); });
  tsl->setFocus();
  resize(560, 300);
}

// Hands the edited values to the callback chosen by the constructor and acts on its text. A result
// of "-" leaves the dialog open without a message from here; other results go to
// AcceptUnlessRefused, which decides about closing.
bool TF_Wfsh_Sele::btnOKClick() {
  const QString r = d_.write(tsl->value(), tdj->value(), tyfje->value(), tbz->text());
  if (r == QLatin1String("-")) return false;
  return AcceptUnlessRefused(this, r);
}

void TF_Wfsh_Sele::keyPressEvent(QKeyEvent* e) {
  // F5 works as OK. Other keys must go on to QDialog, or Escape would no longer close the window.
  if (e->key() == Qt::Key_F5) return void(btnOKClick());
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the picker

TF_Wfsh_Add::TF_Wfsh_Add(const QString& number, const QString& date, const QString& supplier, bool bulk,
                         QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加收货产品"), QString(), nullptr, owner),
      number_(number),
      date_(date),
      supplier_(supplier),
      bulk_(bulk) {
  // The constructor adapts the general goods picker by replacing its captions, columns and
  // callbacks. Goods are picked from the upper list into a staging table through the row dialog,
  // and onTransfer then commits the staged rows to the document. The callbacks read bulk_,
  // supplier_ and number_ when they run, so a number changed by a commit is seen by later loads.
  setObjectName(bulk ? QStringLiteral("F_Wfshjz_Add") : QStringLiteral("F_Wfsh_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  DropUnsafeTyping(tkey);
  // The base picker's label and button are found by their caption text, so a changed caption there
  // would leave these two unrenamed.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
  btnSele = MakeButton(QStringLiteral("加入所选商品"), this);
  btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  options->addWidget(new QLabel(QStringLiteral("查询商品列表"), this));
  options->addStretch(1);
  options->addWidget(btnSele);
  options->addWidget(btnModi);
  QList<TColumnSpec> listed;
  // Candidates for an ordinary receipt are order lines and show their order number. Bulk
  // candidates show none.
  if (!bulk) listed << TColumnSpec{"gl_djh", "外发单号", 110};
  listed << TColumnSpec{"g_sn", "商品编号", 85} << TColumnSpec{"g_name", "商品名称", 160} << TColumnSpec{"dw_name", "单位", 45}
         << TColumnSpec{"gg_name", "规格型号", 80} << TColumnSpec{"wf_sl", "外发数量", 75, ColumnKind::Qty}
         << TColumnSpec{"wf_shsl", "收货数量", 75, ColumnKind::Qty};
  SetupGridColumns(gridGoods, listed);
  // The record count takes up the first two columns, label then number, whichever they are: gl_djh
  // and g_sn for an ordinary receipt, g_sn and g_name for bulk.
  const QString first = QString::fromLatin1(listed.first().field), second = QString::fromLatin1(listed.at(1).field);
  gridGoods->columnByField(first)->summary().setKind(SummaryKind::Label);
  gridGoods->columnByField(first)->summary().setPrefix(QStringLiteral("记录数："));
  gridGoods->columnByField(second)->summary().setKind(SummaryKind::Count);
  QList<TColumnSpec> staged = {{"g_sn", "产品编号", 85},
                               {"g_name", "产品名称", 150},
                               {"dw_name", "单位", 45},
                               {"gg_name", "规格型号", 80},
                               {"ts_sl", "数量", 70, ColumnKind::Qty, false, true}};
  if (!bulk) staged << TColumnSpec{"t_ph", "加工单号", 110};
  SetupGridColumns(gridStaged, staged);
  gridStaged->columnByField(QStringLiteral("g_sn"))->summary().setKind(SummaryKind::Label);
  gridStaged->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("产品数："));
  gridStaged->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");
  // Must be set before loadGoods runs, since that callback asks page_ whether classes are in use
  // and which one is chosen.
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  loadGoods = [this] {
    // With the class page active and no class chosen yet, the list is emptied instead of querying
    // the supplier's goods across classes.
    if (page_.classPage() && !page_.classChosen()) return gridGoods->clearData();
    TQuery q;
    if (bulk_)
      BulkCandidates(q, supplier_, number_, page_.classPage(), page_.classSn());
    else
      OpenReceiptLines(q, supplier_, number_, page_.classPage(), page_.classSn());
    FillGrid(gridGoods, std::move(q));
  };
  // A row matches when one of the four fields contains the typed text, ignoring case and outer
  // spaces. Empty text matches each row, because every string contains the empty one.
  goodsMatch = [this](int row, const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name"})
      if (gridGoods->value(row, QString::fromLatin1(f)).toString().toUpper().contains(t)) return true;
    return false;
  };
  // Just the first selected row is taken, as a line needs its own quantity dialog.
  onPickRows = [this](const std::vector<int>& rows) {
    if (!rows.empty()) pickLine(rows.front());
  };
  // The current row's id is read from the old contents before FillGrid replaces them.
  loadStaged = [this] {
    TQuery q;
    ReceiptStaged(q);
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
  // The id comes from the caller but the values come from the grid's current row, so both must
  // mean the same staged line.
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    const double qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
    const double price = gridStaged->value(r, QStringLiteral("ts_dj")).toDouble();
    const double paid = gridStaged->value(r, QStringLiteral("ts_zje")).toDouble();
    const QString product = gridStaged->value(r, QStringLiteral("g_sn")).toString();
    if (bulk_) {
      // Staged rows do not belong to a document yet, hence the empty number between id and
      // product.
      TF_Wfsh_Sele dlg(TBulkLineInput{WfshjzLineMode::StageModify, id, {}, product, supplier_, qty, price, paid}, this);
      RunModal(&dlg);
      return;
    }
    TWfshLineInput in;
    in.mode = WfshLineMode::StageModify;
    in.rowId = id;
    in.product = product;
    // The staging table names the order number t_ph and the order line link id3; pickLine takes
    // the same two values from gl_djh and id2 of the goods list. Without them the dialog could not
    // look up the order line's figures.
    in.order = gridStaged->value(r, QStringLiteral("t_ph")).toString();
    in.link = gridStaged->value(r, QStringLiteral("id3")).toLongLong();
    in.qty = qty;
    in.price = price;
    in.paid = paid;
    in.remark = gridStaged->value(r, QStringLiteral("ts_note")).toString();
    TF_Wfsh_Sele dlg(in, this);
    RunModal(&dlg);
  };
  // Staged rows are told apart by operator name and w_key together, with a null key counted as
  // empty. Removal uses the same condition, so what is counted here is also what may be deleted.
  ownStaging.count = [] {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName}));
  };
  ownStaging.remove = [this](qint64 id) {
    // The owner condition is repeated beside the id, so an id belonging to another operator's row
    // deletes nothing.
    ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
    reloadGoods();
  };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  // The list argument is ignored because the commit functions are given just number and date. The
  // number they return is kept: btnAddOldClick reads it after the picker closes and moves the
  // window to that draft.
  onTransfer = [this](const QList<TStagedGoods>&) {
    try {
      number_ = bulk_ ? CommitStagedBulk(number_, date_) : CommitStagedReceipt(number_, date_);
    } catch (const std::exception& e) {
      // Rethrown as AppError so that the text says the transfer was rolled back; the base picker
      // is left to handle the exception.
      throw AppError(RolledBackText(ExceptionText(e)));
    }
  };
  gridGoods->onDoubleClick = [this](int) { pickCurrent(); };
  gridStaged->onDoubleClick = [this](int) { editStaged(); };
  connect(btnSele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
  // Opening the picker starts with empty staging, so leftovers from an earlier picker are not
  // committed to this document.
  ClearOperatorTemp();
}

// Opens the quantity dialog for one candidate. Both grids are reloaded afterwards even if the
// dialog was cancelled.
void TF_Wfsh_Add::pickLine(int row) {
  const QString product = gridGoods->value(row, QStringLiteral("g_sn")).toString();
  // These two session values describe the pick while the dialog is open. They are cleared after
  // RunModal so that later dialogs do not take them for their own.
  Session().EditMode = QStringLiteral("cpjg_add");
  Session().PickedGoodsSn = product;
  if (bulk_) {
    TF_Wfsh_Sele dlg(TBulkLineInput{WfshjzLineMode::StageAdd, 0, {}, product, supplier_, 0, 0, 0}, this);
    RunModal(&dlg);
  } else {
    // Quantity, price and paid amount are left unset because in StageAdd mode the dialog works
    // them out from the order line.
    TWfshLineInput in;
    in.mode = WfshLineMode::StageAdd;
    in.product = product;
    in.order = gridGoods->value(row, QStringLiteral("gl_djh")).toString();
    in.link = gridGoods->value(row, QStringLiteral("id2")).toLongLong();
    TF_Wfsh_Sele dlg(in, this);
    RunModal(&dlg);
  }
  Session().EditMode.clear();
  Session().PickedGoodsSn.clear();
  reloadGoods();
  reloadStaged();
}

// ---------------------------------------------------------------- the window

TF_Wfsh::TF_Wfsh(QWidget* owner, bool bulk) : TOutsourcingDocWindow(owner), bulk_(bulk) {
  // One class serves the receipt by order and the bulk receipt; bulk selects names, columns, SQL
  // and document spec. The constructor just fills a description, and build(d) turns it into
  // widgets.
  TDocWindowSpec d =
      bulk ? TDocWindowSpec::Named(QStringLiteral("F_Wfshjz"), QStringLiteral("集中收货"), QStringLiteral("集中收货单"),
                                   QStringLiteral("待审核集中收货单"))
           : TDocWindowSpec::Named(QStringLiteral("F_Wfsh"), QStringLiteral("外发收货"), QStringLiteral("外发收货单"),
                                   QStringLiteral("待审核外发收货单"));
  TDocEntrySpec& e = d.entry;
  e.title = bulk ? QStringLiteral("集中收货单") : QStringLiteral("外发收货单");
  // The payment account is shown unless the setting is "0" or "False", so an empty setting counts
  // as enabled.
  const auto cashBank = [] {
    const QString v = Session().CashBankEnabled;
    return v != QLatin1String("0") && v != QLatin1String("False");
  };
  // Into passes on the member pointers that build fills in, so code using tyfje, tsfje or the
  // combo boxes must come after build.
  e.fields = {{.kind = DocField::Text, .caption = "加工厂商：", .row = 0, .col = 0, .bind = Into(tghs), .lock = LinesLock::Locked},
              {.kind = DocField::Button, .caption = "...", .col = -1, .lock = LinesLock::Locked, .run = [this] { btnSeleGhsClick(); }},
              {DocField::Date, "收货日期：", 0, 2, {}},
              {DocField::Warehouse, "收货仓库：", 1, 0, Into(comCk)},
              {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
              {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 200, 3},
              {.kind = DocField::Due, .caption = "应付金额：", .bind = Into(tyfje), .bottom = true},
              {.kind = DocField::Paid, .caption = "实付金额：", .col = 2, .bind = Into(tsfje), .bottom = true},
              {.kind = DocField::Account, .caption = "同时选择付款账户：", .col = 4, .bind = Into(comYhzh), .shown = cashBank,
               .bottom = true}};
  e.stretch = {1, 3};
  e.commands = {{"选择外发加工单(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"预览单据(&X)", "预览单据(&Z)", false}};
  // Passed as a function, so the cost-price right is read when the columns are requested. It
  // captures the bulk parameter by value because it outlives the constructor call.
  e.lineColumns = [bulk] { return WfshDraftColumns(bulk); };
  e.draftLinesSql = WfshDraftSql();
  e.formKind = QStringLiteral("cpjg");
  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入商品信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  // The two right checks below refer to this object long after the constructor has ended, so the
  // spec functions must return references to objects that outlive the window.
  const TDocSpec& kind = bulk ? OutsourcingBulkSpec() : OutsourcingReceiptSpec();
  const auto entryRight = [&kind] { return HasRight(kind.rights.module, kind.rights.entry); };
  const auto approveRight = [&kind] { return HasRight(kind.rights.module, kind.rights.approve); };
  if (bulk)
    p.note = QStringLiteral("“待审核”的集中收货单只有变成“已审核”状态后，\n才能使库存量、账务等信息发生变化。“已审核”状态\n的单据不允许再修改，“待审核”的允许修改。");
  // Commands that change or delete pending documents and goods need the entry right, both
  // approvals the approve right, and re-dating its own session right. Entries with an empty
  // caption have just a menu caption.
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnChaKanClick(); }},
      {.caption = "删除单据", .run = [this] { deleteSelectedDoc(); }, .menuCaption = "删除单据(&Z)", .allowed = entryRight},
      {.caption = "审核全部", .run = [this, approveRight] { approveListed(approveRight, true); }, .allowed = approveRight},
      {.caption = "", .run = [this, approveRight] { approveSelected(approveRight, true); }, .menuCaption = "审核单据(&Y)",
       .allowed = approveRight},
      {.caption = "", .run = [this] { btnRModiClick(); }, .menuCaption = "修改商品(&W)", .allowed = entryRight},
      {.caption = "", .run = [this] { btnRDele2Click(); }, .menuCaption = "删除商品(&X)", .allowed = entryRight},
      {.caption = "更改日期", .run = [this] { btn_DateClick(); }, .allowed = [] { return Session().CanChangeDocDate; }},
      {.caption = "导出", .run = [this] { WfshExportGrid(pending->list); }},
      {.caption = "打印", .run = [this] { btn_PrinClick(); }, .allowed = [] { return Session().CanSeeCostPrice; }}};
  QList<TColumnSpec> list = {{"gl_djh", "收货单号", 110}, {"ws_shrq", "收货日期", 85}, {"g_sn", "产品编号", 85},
                             {"g_name", "产品名称", 140}, {"ws_sl", "收货数量", 75, ColumnKind::Qty, false, true}};
  if (Session().CanSeeCostPrice)
    list << TColumnSpec{"ws_dj", "加工单价", 75, ColumnKind::Money}
         << TColumnSpec{"ws_yfje", "应付金额", 80, ColumnKind::Money, false, true}
         << TColumnSpec{"ws_sfje", "实付金额", 80, ColumnKind::Money, false, true};
  list << TColumnSpec{"ghs_name", "厂商名称", 110};
  if (!bulk) list << TColumnSpec{"gl_djh2", "加工单号", 110};
  list << TColumnSpec{"ck_name", "收货仓库", 80} << TColumnSpec{"a_name", "操作员", 60} << TColumnSpec{"u_name", "经办人", 60}
       << TColumnSpec{"ws_note", "备注", 100};
  // Inserting at size minus one puts the product remark just before the last column, so the
  // document note stays at the end. This has to follow the appends above, or the position would be
  // a different one.
  if (!bulk) list.insert(list.size() - 1, TColumnSpec{"ws_bz", "产品备注", 90});
  p.listColumns = list;
  QList<TColumnSpec> lines = {{"pl_gsn", "配料编号", 85}, {"g_name", "配料名称", 140}, {"gg_name", "规格型号", 80},
                              {"dw_name", "单位", 45},     {"color_name", "颜色", 50},
                              {"pl_sl", "单位数量", 75, ColumnKind::Qty}};
  if (Session().CanSeeCostPrice)
    lines << TColumnSpec{"pl_cb", "单位成本", 75, ColumnKind::Money}
          << TColumnSpec{"pl_zcb", "总成本", 80, ColumnKind::Money, false, true};
  lines << TColumnSpec{"pl_zsl", "需要数量", 75, ColumnKind::Qty, false, true} << TColumnSpec{"pl_lx", "配料类型", 70};
  p.lineColumns = lines;
  p.lineCountField = QStringLiteral("pl_gsn");
  p.dateField = QStringLiteral("ws_shrq");
  // WfshBound is evaluated for the text and again for the values, so both follow the same setting.
  // Bulk and ordinary lists share one parameter builder, which obliges BulkPendingSql and
  // ReceiptPendingSql to use the same placeholders in the same order.
  p.listStatement = [bulk](const QString&, const QString& key, bool) {
    return TQueryStatement{bulk ? BulkPendingSql(WfshBound()) : ReceiptPendingSql(WfshBound()),
                           ReceiptPendingParams(key, WfshBound())};
  };
  // A bulk row names no order line: its lower grid stays empty and hidden.
  p.linesSql = bulk ? QStringLiteral("select id, g_sn from tzb_wfshd where 0 and gl_djh=?") : ReceiptMaterialsSql();
  // The lower grid shows the materials of the selected row's order and product, so its parameters
  // are the order number gl_djh2 and g_sn, not the receipt number.
  if (!bulk)
    p.linesParams = [](const TDataGrid* l, int row) -> QVariantList {
      return {l->value(row, QStringLiteral("gl_djh2")), l->value(row, QStringLiteral("g_sn"))};
    };
  // Creates the widgets from the description; the statements below it dereference pending, tyfje
  // and tsfje and would fail earlier.
  build(d);
  if (bulk) pending->linesPanel->hide();
  sizedPendingLines_ = true;
  DropUnsafeTyping(pending->key);
  // Both totals are sums over the draft's lines. They change by editing lines, so typing into them
  // is blocked.
  tyfje->setReadOnly(true);
  tsfje->setReadOnly(true);
  buildProcessorPanel();
  resize(1200, 680);
}

// The shared document code and the handlers here get module rights from this spec, so it must make
// the same bulk choice as the constructor.
const TDocSpec& TF_Wfsh::docSpec() const { return bulk_ ? OutsourcingBulkSpec() : OutsourcingReceiptSpec(); }

// The inner coalesce counts a line without an amount as 0, and the outer one gives 0 instead of
// null for a draft without lines. The filter matches WfshDraftSql, so the total agrees with the
// lines displayed.
double TF_Wfsh::dueOf(const QString& number) const {
  return QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_yfje,0)),0) from tzb_wfshd where gl_djh=? and a_name=? "
                                    "and ws_status is null"),
                     {number, Session().CurOperatorName});
}

// Refreshes the paid total from the database with the same filter as dueOf. The null test lets it
// be called while the paid box has not been bound.
void TF_Wfsh::linesShown() {
  if (tsfje)
    tsfje->setValue(QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_sfje,0)),0) from tzb_wfshd where "
                                               "gl_djh=? and a_name=? and ws_status is null"),
                                {shownNumber(), Session().CurOperatorName}));
}

void TF_Wfsh::fillLists() {
  fillHandlers();
  FillOperatorWarehouses(comCk);
  // Preselects the first entry, or nothing when the list is empty; saveDocument relies on -1 to
  // send an empty key.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  comYhzh->setCurrentIndex(comYhzh->count() > 0 ? 0 : -1);
}

// Collects the header and lets the posting functions do the saving; the lines are already stored
// as draft rows under the number shown.
TSaveResult TF_Wfsh::saveDocument() {
  TWfshInput in;
  in.number = shownNumber();
  in.date = date10();
  // The key is sent when an entry is selected, otherwise an empty one. The visible text goes along
  // in both cases, so the save can tell an unmatched entry from a blank box.
  in.warehouseSn = comCk->currentIndex() >= 0 ? comCk->currentKey() : QString();
  in.warehouseText = comCk->currentText();
  in.handlerSn = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.handlerText = comUser->currentText();
  in.account = comYhzh->currentText();
  in.note = tnote->text();
  // A receipt by order is finished here, since its lines name their order lines. A bulk receipt
  // goes on to the check for products left without one.
  if (!bulk_) return SaveOutsourcingReceipt(in);
  const TSaveResult r = SaveBulkReceipt(OutsourcingBulkSpec(), in);
  // Approved on save: a product without an open order line at the processor is named.
  if (r.approved) {
    const QStringList none = UnallocatedBulkProducts(r.number);
    if (!none.isEmpty())
      ShowInfo(kWfshjzNoOpenLine + none.join(QStringLiteral("，")));
  }
  return r;
}

// Runs the picker for the processor currently chosen. PickerCaller is set just while the picker is
// open.
void TF_Wfsh::btnAddOldClick() {
  if (!entryAllowed()) return;
  Session().PickerCaller = QStringLiteral("cpjg");
  TF_Wfsh_Add picker(shownNumber(), date10(), Session().PickSupplierSn, bulk_, this);
  RunModal(&picker);
  Session().PickerCaller.clear();
  // A commit can return a different number from the one passed in, for instance when it starts a
  // document. The window must switch to it before refreshDraft, or it would reload the old draft.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

// Reopens the row dialog with the selected draft line's values. The draft is reloaded afterwards
// whether or not the dialog was accepted.
void TF_Wfsh::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  const qint64 id = CurrentRowId(cxGridView);
  const double qty = cxGridView->value(r, QStringLiteral("ws_sl")).toDouble();
  const double price = cxGridView->value(r, QStringLiteral("ws_dj")).toDouble();
  const double paid = cxGridView->value(r, QStringLiteral("ws_sfje")).toDouble();
  const QString product = cxGridView->value(r, QStringLiteral("g_sn")).toString();
  // A draft line's processor is the one picked for the whole document, so it comes from the
  // session and not from the row.
  if (bulk_) {
    TF_Wfsh_Sele dlg(TBulkLineInput{WfshjzLineMode::Draft, id, shownNumber(), product, Session().PickSupplierSn, qty,
                                    price, paid},
                     this);
    RunModal(&dlg);
  } else {
    TWfshLineInput in;
    in.mode = WfshLineMode::Draft;
    in.rowId = id;
    in.number = shownNumber();
    in.product = product;
    // Order number and id2 identify the order line whose sent and received figures the dialog
    // displays, so they must come from the same row as the id.
    in.order = cxGridView->value(r, QStringLiteral("gl_djh2")).toString();
    in.link = cxGridView->value(r, QStringLiteral("id2")).toLongLong();
    in.qty = qty;
    in.price = price;
    in.paid = paid;
    in.remark = cxGridView->value(r, QStringLiteral("ws_bz")).toString();
    TF_Wfsh_Sele dlg(in, this);
    RunModal(&dlg);
  }
  refreshDraft();
}

// Changes a line of a stored, unapproved document. Selection and number are tested first, so the
// right is checked just when there is a line to change.
void TF_Wfsh::btnRModiClick() {
  const int r = pending->list->currentRow();
  const QString no = pending->selectedNumber();
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(docSpec())) return;
  const qint64 id = CurrentRowId(pending->list);
  const double qty = pending->list->value(r, QStringLiteral("ws_sl")).toDouble();
  const double price = pending->list->value(r, QStringLiteral("ws_dj")).toDouble();
  const double paid = pending->list->value(r, QStringLiteral("ws_sfje")).toDouble();
  const QString product = pending->list->value(r, QStringLiteral("g_sn")).toString();
  if (bulk_) {
    // The supplier is taken from the row, because the pending list is independent of the processor
    // picked on the entry tab.
    TF_Wfsh_Sele dlg(TBulkLineInput{WfshjzLineMode::Pending, id, no, product,
                                    pending->list->value(r, QStringLiteral("ghs_sn")).toString(), qty, price, paid},
                     this);
    RunModal(&dlg);
  } else {
    TWfshLineInput in;
    in.mode = WfshLineMode::Pending;
    in.rowId = id;
    in.number = no;
    in.product = product;
    in.order = pending->list->value(r, QStringLiteral("gl_djh2")).toString();
    in.link = pending->list->value(r, QStringLiteral("id2")).toLongLong();
    in.qty = qty;
    in.price = price;
    in.paid = paid;
    in.remark = pending->list->value(r, QStringLiteral("ws_bz")).toString();
    TF_Wfsh_Sele dlg(in, this);
    RunModal(&dlg);
  }
  // Repeats the search so the list shows the stored values, also after a cancelled dialog.
  btnSearch2Click();
}

void TF_Wfsh::btnRDele2Click() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !AskYesNo(QStringLiteral("您确定要删除选中的“待收货商品”信息吗！"))) return;
  // The product is addressed by document number and product number, not by row id. A non-empty
  // result is a message for the user, and the list is searched again in either case.
  const QString r = DeleteReceiptProduct(no, pending->list->currentValue(QStringLiteral("g_sn")).toString());
  if (!r.isEmpty()) ShowInfo(r);
  btnSearch2Click();
}

void TF_Wfsh::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  // Checked against the document's own module, in addition to the session right that governs the
  // command itself.
  if (!HasRight(docSpec().rights.module, docSpec().rights.pendingAdd)) return ShowInfo(kWfshNoRight);
  // The shared routine is told which columns hold date and note, and calls back with the old
  // number, the new number and the entered values. The callback's own no hides the outer variable.
  // ModiDateKind is cleared before the change is carried out.
  redateSelected(QStringLiteral("ws_shrq"), QStringLiteral("ws_note"),
                 [](const QString& no, const QString& newNo, const QString& date, const QString& note) {
                   Session().ModiDateKind.clear();
                   RedateOutsourcingReceipt(no, newNo, date, note);
                 });
}

// The header is filled by position: number, handler, date, variable name, place, note. All six are
// strings, so two swapped entries would still compile and just print in the wrong place. The
// warehouse is printed under the variable ckName.
void TF_Wfsh::prepareDraftPrint(TReport& report) {
  PrepareOutsourcingDraftPrint(report, QStringLiteral("wfshd"), QStringLiteral("WS"),
                               {shownNumber(), comUser->currentText(), date10(), QStringLiteral("ckName"),
                                comCk->currentText(), tnote->text()});
}

// Uses the same template base and line kind as the draft print, so both look alike. With no
// document selected the number is empty and nothing opens.
void TF_Wfsh::btnChaKanClick() {
  ShowStoredOutsourcingDoc(this, pending->selectedNumber(), QStringLiteral("wfshd"), QStringLiteral("WS"));
}

void TF_Wfsh::btn_PrinClick() {
  // The list template has no variant without costs, unlike the document template, so the right is
  // tested here as well as on the command.
  if (Session().CanSeeCostPrice) PrintOutsourcingPendingList(this, pending->list, QStringLiteral("wfshdsh"));
}

// Makes both windows available by name; each factory creates a new dialog with the given owner as
// parent.
void RegisterOutsourcingReceiptForms() {
  RegisterForm(QStringLiteral("TF_Wfsh"), [](QWidget* o) -> QDialog* { return new TF_Wfsh(o); });
  RegisterForm(QStringLiteral("TF_Wfshjz"), [](QWidget* o) -> QDialog* { return new TF_Wfshjz(o); });
}
