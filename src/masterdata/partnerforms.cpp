// The customer and supplier windows, one set configured for each side.
#include "masterdata/partnerforms.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/textutil.h"
#include "forms/formhost.h"
#include "masterdata/partnerclass.h"
#include "masterdata/partnerclassforms.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shown when an import window is not registered under the name asked for.
const QString kNotInBuild = QStringLiteral("该功能尚未包含在本版本中。");

// The chosen warehouse item: its key and text, or nothing when no item is chosen.
void ReadWarehouse(const TKeyedComboBox* box, QString* sn, QString* name) {
  // An index of -1 means no choice. Both outputs are cleared, so key and name are either both from
  // the same item or both empty.
  if (box->currentIndex() < 0) {
    sn->clear();
    name->clear();
    return;
  }
  *sn = box->currentKey();
  *name = box->currentText();
}

// A new partner starts on the default warehouse. A partner being changed starts with no selection,
// and FormActivate then picks the stored one. An empty list gives -1 in both cases.
void FillPartyWarehouses(TKeyedComboBox* box, bool selectDefault) {
  const TPartyWarehouses w = PartyWarehouseItems();
  FillComboItems(box, w.items);
  box->setCurrentIndex(selectDefault && !w.items.isEmpty() ? w.defaultIndex : -1);
}

// Refreshes a shared query only if it is open; one that has not been opened is left alone.
void ReopenShared(TQuery& q) {
  if (q.active()) q.open();
}

}  // namespace

// ============================================================ entry and edit dialog

TF_PartnerEdit::TF_PartnerEdit(PartnerSide side, const QString& sn, QWidget* owner)
    : QDialog(owner), c_(PartnerConfig(side)), sn_(sn), modify_(!sn.isEmpty()) {
  // An empty key means a new partner. modify_ is fixed at construction and stays false even after
  // btnOKClick stores the new key in sn_.
  setWindowTitle(modify_ ? c_.modiCaption : c_.addCaption);
  const bool customer = side == PartnerSide::Customer;
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left, 3);
  auto* g = new QGridLayout;
  left->addLayout(g);
  int r = 0;
  // Adds one labelled line and moves r on. A field without a button beside it spans the button's
  // column too, which keeps the right edges aligned.
  auto row = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
    g->addWidget(new QLabel(label, this), r, 0);
    g->addWidget(w, r, 1, 1, extra ? 1 : 2);
    if (extra) g->addWidget(extra, r, 2);
    ++r;
  };
  g->setColumnStretch(1, 1);
  tname = new QLineEdit(this);
  tname->setMaxLength(128);
  tname->setMinimumWidth(280);
  row(c_.nameLabel, tname);
  comType = new TKeyedComboBox(this);
  btnType = MakeButton(QStringLiteral("…"), this);
  btnType->setFixedWidth(32);
  row(customer ? QStringLiteral("客户类型：") : QStringLiteral("供货商类型："), comType, btnType);
  // Only suppliers have a settlement mode. On the customer side comJsfs and btnJsfs are not
  // created, so shared code tests them before use.
  if (!customer) {
    comJsfs = new TKeyedComboBox(this);
    btnJsfs = MakeButton(QStringLiteral("…"), this);
    btnJsfs->setFixedWidth(32);
    row(QStringLiteral("结算方式："), comJsfs, btnJsfs);
  }
  tZone = new QLineEdit(this);
  tZone->setMaxLength(c_.zoneMax);
  tZone->setToolTip(QStringLiteral("不存在的地区保存后会自动加入"));
  btnZone = MakeButton(QStringLiteral("…"), this);
  btnZone->setFixedWidth(32);
  row(QStringLiteral("所属地区："), tZone, btnZone);
  tlxr = new QLineEdit(this);
  tlxr->setMaxLength(c_.contactMax);
  row(QStringLiteral("联系人："), tlxr);
  ttele = new QLineEdit(this);
  ttele->setMaxLength(32);
  row(QStringLiteral("联系电话："), ttele);
  tlwje = new TCurrencyEdit(this);
  tlwje->setDecimalPlaces(2);
  tlwje->setMaxLength(10);
  // The part after the semicolon formats negative amounts: -5 shows as ￥-5.00.
  tlwje->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
  row(c_.amountLabel, tlwje);
  auto* hint = new QLabel(c_.amountHint, this);
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: red"));
  // The hint does not go through row(), so it has to advance r itself, as do the flags and the
  // warehouse line below.
  g->addWidget(hint, r++, 0, 1, 3);
  chkDefault = new QCheckBox(c_.defaultLabel, this);
  chkForbid = new QCheckBox(QStringLiteral("禁用"), this);
  auto* flags = new QHBoxLayout;
  flags->addWidget(chkDefault);
  flags->addWidget(chkForbid);
  flags->addStretch();
  g->addLayout(flags, r++, 1, 1, 2);
  taddress = new QLineEdit(this);
  taddress->setMaxLength(128);
  row(QStringLiteral("联系地址："), taddress);
  tnote = new QPlainTextEdit(this);
  // Tab moves on to the next field instead of putting a tab character into the remark.
  tnote->setTabChangesFocus(true);
  tnote->setFixedHeight(60);
  row(QStringLiteral("备        注："), tnote);
  comCk = new TKeyedComboBox(this);
  // The label is kept as a member, because FormActivate shows or hides it together with the combo
  // box.
  Lck = new QLabel(QStringLiteral("绑定仓库："), this);
  g->addWidget(Lck, r, 0);
  g->addWidget(comCk, r++, 1, 1, 2);
  left->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  left->addLayout(buttons);

  auto* right = new QVBoxLayout;
  top->addLayout(right, 2);
  // The tree of salesmen exists for customers only; setTreeValue does nothing without it.
  if (customer) {
    right->addWidget(new QLabel(QStringLiteral("所属业务员："), this));
    chkTree = new QTreeWidget(this);
    chkTree->setHeaderHidden(true);
    right->addWidget(chkTree);
  }
  // The zone panel is part of the dialog, not a window of its own. It starts hidden, btnZoneClick
  // shows it, and picking a zone or leaving the panel hides it again.
  cxPanelZone = new QWidget(this);
  auto* zp = new QVBoxLayout(cxPanelZone);
  zp->setContentsMargins(0, 0, 0, 0);
  zoneGrid = new TDataGrid(cxPanelZone);
  zoneGrid->addColumn(QStringLiteral("z_sn"), QStringLiteral("编号"), 60);
  zoneGrid->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 100);
  zoneGrid->addColumn(QStringLiteral("z_jm"), QStringLiteral("简码"), 60);
  zoneGrid->setFooterVisible(false);
  zp->addWidget(zoneGrid);
  auto* zb = new QHBoxLayout;
  auto* btnZAdd = MakeButton(QStringLiteral("添加(F8)"), cxPanelZone);
  auto* btnZOK = MakeButton(QStringLiteral("确定(F5)"), cxPanelZone);
  auto* btnZExit = MakeButton(QStringLiteral("退出(Esc)"), cxPanelZone);
  zb->addWidget(btnZAdd);
  zb->addWidget(btnZOK);
  zb->addWidget(btnZExit);
  zp->addLayout(zb);
  right->addWidget(cxPanelZone);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnType, &QPushButton::clicked, this, [this] { btnTypeClick(); });
  if (btnJsfs) connect(btnJsfs, &QPushButton::clicked, this, [this] { btnJsfsClick(); });
  connect(btnZone, &QPushButton::clicked, this, [this] { btnZoneClick(); });
  connect(btnZAdd, &QPushButton::clicked, this, [this] { btnZAddClick(); });
  connect(btnZOK, &QPushButton::clicked, this, [this] { btnZOKClick(); });
  connect(btnZExit, &QPushButton::clicked, this, [this] { btnZExitClick(); });
  // The zone field doubles as the panel's search text, so each change filters the zone grid.
  connect(tZone, &QLineEdit::textChanged, this, [this] { tZonePropertiesChange(); });
  zoneGrid->onDoubleClick = [this](int) { btnZOKClick(); };
  // Must be the last step: it fills and switches the widgets created above.
  FormActivate();
}

// Loads the types again and selects one by its name. Customer items carry the key kt_sn, which
// btnOKClick saves; supplier types are saved by name and need no key.
void TF_PartnerEdit::refillType(const QString& select) {
  if (c_.side == PartnerSide::Customer) {
    FillComboItems(comType, LookupComboItems(QStringLiteral("tzb_khtype"), QStringLiteral("kt_name"), QString(),
                                             QStringLiteral("id"), QStringLiteral("kt_sn")));
  } else {
    FillComboItems(comType, ComboValuesItems(QStringLiteral("tzb_ghstype"), QStringLiteral("gt_name"), QString(),
                                             QStringLiteral("1"), QStringLiteral("id")));
  }
  // findText gives -1 for a name that is not in the list, which leaves the combo box without a
  // selection.
  comType->setCurrentIndex(comType->findText(select));
}

// Does for settlement modes what refillType does for types, and nothing on the customer side.
void TF_PartnerEdit::refillSettle(const QString& select) {
  if (!comJsfs) return;
  FillComboItems(comJsfs, ComboValuesItems(QStringLiteral("tzb_ghsjsfs"), QStringLiteral("gj_name"), QString(),
                                           QStringLiteral("1"), QStringLiteral("id")));
  comJsfs->setCurrentIndex(comJsfs->findText(select));
}

// Sets up the dialog for its mode. The combo boxes are filled before anything is selected in them,
// since a selection needs its item to be there. A new partner gets defaults and returns early; an
// existing one is read from its table.
void TF_PartnerEdit::FormActivate() {
  ApplyFormFont(this);
  const bool customer = c_.side == PartnerSide::Customer;
  cxPanelZone->hide();
  tZonePropertiesChange();
  FillPartyWarehouses(comCk, !modify_);
  comCk->setVisible(PartyWarehouseVisible());
  Lck->setVisible(PartyWarehouseVisible());
  if (!modify_) {
    refillType(QString());
    comType->setCurrentIndex(customer ? 0 : 0);
    if (comJsfs) {
      refillSettle(QString());
      bool ok = false;
      // The setting is text holding a position counted from 0, so "2" selects the third settlement
      // mode.
      const int pos = Session().PaymentModeDefault.toInt(&ok);
      // A position that is no whole number or lies beyond the list starts on the empty item.
      comJsfs->setCurrentIndex(ok && pos >= 0 && pos < comJsfs->count() ? pos : 0);
    }
    tlwje->setValue(0);
    tlwje->setEnabled(true);
    setTreeValue(QString());
    return;
  }
  TQuery q;
  // The customer row has its own copy of the type name, so the joined name is read under the alias
  // ktname. The left join keeps customers whose type key matches no type.
  OpenQuery(q,
            customer ? QStringLiteral("select p.*, t.kt_name as ktname from tzb_khxx p left join tzb_khtype t on "
                                      "t.kt_sn=p.kt_sn where p.kh_sn=?")
                     : QStringLiteral("select * from tzb_ghsxx where ghs_sn=?"),
            {sn_});
  if (q.eof()) return;
  // c_.col turns a short name into this side's column, which lets the same lines read customers
  // and suppliers.
  tname->setText(q.text(c_.col("name")));
  tlxr->setText(q.text(c_.col("lxr")));
  ttele->setText(q.text(c_.col("tele")));
  taddress->setText(q.text(c_.col("address")));
  tnote->setPlainText(q.text(c_.col("note")));
  tlwje->setValue(q.num(c_.col("lwje")));
  tZone->setText(q.text(QStringLiteral("z_name")));
  chkDefault->setChecked(q.flag(c_.col("default")));
  chkForbid->setChecked(q.flag(c_.col("forbid")));
  refillType(customer ? q.text(QStringLiteral("ktname")) : q.text(QStringLiteral("gt_name")));
  if (comJsfs) refillSettle(q.text(QStringLiteral("gj_name")));
  // The warehouse is found by name; if it is not among the items, nothing is selected.
  comCk->setCurrentIndex(comCk->findText(q.text(QStringLiteral("ck_name"))));
  // The partner with key 100001 keeps its warehouse, and on the customer side its type as well.
  const bool builtIn = sn_ == QLatin1String("100001");
  comCk->setEnabled(!builtIn);
  comType->setEnabled(!(builtIn && customer));
  // Whether the amount may change is decided here once. btnOKClick later passes the field's
  // enabled state on to ModifyPartner.
  tlwje->setEnabled(OpeningAmountEditable(c_.side, sn_));
  if (customer) setTreeValue(q.text(QStringLiteral("kh_uname")));
  cxPanelZone->hide();
}

// Lists all users in the order of their id and ticks those named in the stored text. A new
// customer passes an empty text.
void TF_PartnerEdit::setTreeValue(const QString& stored) {
  if (!chkTree) return;
  TQuery q;
  OpenQuery(q, QStringLiteral("select u_name from tzb_user order by id"));
  QStringList names;
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("u_name"));
  FillCheckTree(chkTree, QStringLiteral("选择业务员"), names, PrecheckedNames(names, stored));
}

QStringList TF_PartnerEdit::getTreeValue() const { return CheckedTreeNames(chkTree); }

// Collects the input, checks it, asks about a name already in use, saves, and only then refreshes
// the shared query and closes. A refusal, a "no" or a failed save leaves the dialog open with what
// was typed.
void TF_PartnerEdit::btnOKClick() {
  TPartnerInput in;
  in.name = tname->text();
  in.contact = tlxr->text();
  in.phone = ttele->text();
  in.address = taddress->text();
  in.note = tnote->toPlainText();
  in.zone = tZone->text();
  // An empty amount field counts as 0, so the check receives "0" instead of an empty text.
  in.amountText = tlwje->isEmpty() ? QStringLiteral("0") : tlwje->editText();
  in.isDefault = chkDefault->isChecked();
  in.forbid = chkForbid->isChecked();
  // Customers store the type by key and may have several salesmen; suppliers store the type and
  // the settlement mode by name.
  if (c_.side == PartnerSide::Customer) {
    in.typeKey = comType->currentKey();
    in.clerkNames = getTreeValue();
  } else {
    in.typeName = comType->currentText();
    in.settleName = comJsfs->currentText();
  }
  ReadWarehouse(comCk, &in.warehouseSn, &in.warehouseName);
  double amount = 0;
  const QString refusal = CheckPartnerInput(c_.side, in, &amount);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  // A name in use is a question, not a refusal: answering yes saves it anyway. sn_ is passed along
  // to tell the partner being edited from the others; it is empty for a new one.
  if (PartnerNameTaken(c_.side, in.name, sn_) && !AskYesNo(modify_ ? c_.msgNameUsedModi : c_.msgNameUsedAdd)) return;
  QString notice;
  // saved_ is what the list window reads to decide whether to load its rows again. It is false
  // when the save raised an error.
  saved_ = SaveShowingErrors([&] {
    if (modify_) {
      notice = ModifyPartner(c_.side, sn_, in, tlwje->isEnabled());
    } else {
      // If AddPartner raises an error, neither sn_ nor CallerModule is touched, and a second
      // attempt is again an add.
      sn_ = AddPartner(c_.side, in);
      if (c_.side == PartnerSide::Customer) Session().CallerModule = QStringLiteral("xs9");
    }
  });
  if (!saved_) return;
  if (!notice.isEmpty()) ShowInfo(notice);
  // The shared query still holds the rows from before the save.
  ReopenShared(c_.side == PartnerSide::Customer ? Q_Khxx() : Q_Ghsxx());
  done(QDialog::Accepted);
}

void TF_PartnerEdit::btnCancelClick() { done(QDialog::Rejected); }

// PickerCaller names this dialog for as long as the list is open; the list compares it before
// handing a type back. It has to be cleared afterwards, or a list opened later could take this
// dialog for its caller.
void TF_PartnerEdit::btnTypeClick() {
  TSessionState& s = Session();
  s.PickerCaller = modify_ ? c_.pickerModi : c_.pickerAdd;
  if (c_.side == PartnerSide::Customer) {
    TF_Khgl_Type dlg(this, this);
    RunModal(&dlg);
  } else {
    // The first "this" is the editor that receives the picked type, the second is the owner of the
    // window.
    TF_ClassList dlg(ClassList::SupplierType, PartnerSide::Supplier, this, this);
    RunModal(&dlg);
  }
  s.PickerCaller.clear();
}

// Works like btnTypeClick: the caller is set around the modal run, and the list hands its current
// settlement mode back through refillSettle.
void TF_PartnerEdit::btnJsfsClick() {
  Session().PickerCaller = modify_ ? c_.pickerModi : c_.pickerAdd;
  TF_ClassList dlg(ClassList::SettleMode, PartnerSide::Supplier, this, this);
  RunModal(&dlg);
  Session().PickerCaller.clear();
}

// Reads the zones again on opening, so the grid matches the table and the text now in the field.
void TF_PartnerEdit::btnZoneClick() {
  cxPanelZone->show();
  tZonePropertiesChange();
}

void TF_PartnerEdit::btnZAddClick() {
  Session().PickerCaller = modify_ ? c_.pickerModi : c_.pickerAdd;
  {
    // The editor is null because zones are not handed back. The grid is read again below instead,
    // which brings in the zones just added.
    TF_ClassList dlg(ClassList::Zone, c_.side, nullptr, this);
    RunModal(&dlg);
  }
  Session().PickerCaller.clear();
  tZonePropertiesChange();
}

// Takes the current zone into the field and closes the panel. Without a current row it only closes
// the panel. Setting the text also runs the filter, through textChanged.
void TF_PartnerEdit::btnZOKClick() {
  const int row = zoneGrid->currentRow();
  if (row >= 0) tZone->setText(zoneGrid->value(row, QStringLiteral("z_name")).toString());
  cxPanelZone->hide();
}

void TF_PartnerEdit::btnZExitClick() { cxPanelZone->hide(); }

// Reads the zones from the table on every change of the text. The filter has to follow the load,
// as it works on the rows now in the grid.
void TF_PartnerEdit::tZonePropertiesChange() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select z_sn, z_name, z_jm from tzb_zone order by id"));
  ShowQueryInGrid(zoneGrid, q);
  FilterAnyField(zoneGrid, {QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")},
                 SanitizeText(tZone->text().trimmed()).toUpper());
}

// Returns true when the key is used up. With the zone panel open on the customer side, F5 and Esc
// pick a zone or leave the panel; in all other cases they save or cancel the dialog. isHidden is
// used because it tells whether the panel itself was hidden, even while the dialog is not on
// screen.
bool TF_PartnerEdit::FormKeyDown(int key) {
  const bool panelKeys = !cxPanelZone->isHidden() && c_.side == PartnerSide::Customer;
  switch (key) {
    case Qt::Key_Return:
    // Enter moves to the next field, so it does not press the dialog's default button.
    case Qt::Key_Enter:
      focusNextChild();
      return true;
    case Qt::Key_F8:
      // F8 has an effect only with those panel keys, but it is used up either way.
      if (panelKeys) btnZAddClick();
      return true;
    case Qt::Key_F5:
      panelKeys ? btnZOKClick() : btnOKClick();
      return true;
    case Qt::Key_Escape:
      panelKeys ? btnZExitClick() : btnCancelClick();
      return true;
    default:
      return false;
  }
}

void TF_PartnerEdit::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ============================================================ list window

TF_PartnerList::TF_PartnerList(PartnerSide side, QWidget* owner) : QDialog(owner), c_(PartnerConfig(side)) {
  setWindowTitle(c_.listCaption);
  resize(1100, 640);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btn_AddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btn_ModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btn_DeleClick(); });
  AddBarButton(bar, this, QStringLiteral("查找"), [this] { btn_SearchClick(); });
  AddBarButton(bar, this, QStringLiteral("打印"), [this] { btn_PrinClick(); });
  AddBarButton(bar, this, QStringLiteral("导出"), [this] { btn_ExportClick(); });
  AddBarButton(bar, this, QStringLiteral("导入"), [this] { btn_ImportClick(); });
  // Copying goes from customers to suppliers, so only the supplier list offers it.
  if (side == PartnerSide::Supplier)
    btn_Copy = AddBarButton(bar, this, QStringLiteral("复制"), [this] { btn_CopyClick(); });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { close(); });
  bar->addStretch();
  v->addLayout(bar);
  // Under the buttons, where a 1024-pixel screen has room for it.
  v->addWidget(BlueLabel(c_.forbidNote, this));
  tkey = AddKeyLine(v, this, c_.keyLine, [this] { btnSearch2Click(); });

  grid = new TDataGrid(this);
  const bool customer = side == PartnerSide::Customer;
  TGridColumn& first = grid->addColumn(c_.key, QStringLiteral("编号"), 56);
  first.summary().setKind(SummaryKind::None);
  TGridColumn& name = grid->addColumn(c_.col("name"), customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 140);
  // The footer counts the rows under the name column; the key column shows no summary.
  name.summary().setKind(SummaryKind::Count);
  name.summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(c_.col("lxr"), QStringLiteral("联系人"), 55);
  grid->addColumn(c_.col("tele"), QStringLiteral("联系电话"), 105);
  grid->addColumn(customer ? QStringLiteral("ktname") : QStringLiteral("gt_name"),
                  customer ? QStringLiteral("客户类型") : QStringLiteral("供货商类型"), 70);
  grid->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 70);
  TGridColumn& money = grid->addColumn(c_.col("lwje"), customer ? QStringLiteral("我方应收金额") : QStringLiteral("我方应付金额"), 90);
  // Here the minus comes before the currency sign: -5 shows as -￥5.00.
  money.setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
  grid->addColumn(c_.col("address"), QStringLiteral("联系地址"), 180);
  grid->addColumn(QStringLiteral("mark_default"), customer ? QStringLiteral("默认客户") : QStringLiteral("默认供货商"), 50);
  grid->addColumn(QStringLiteral("mark_forbid"), QStringLiteral("禁用"), 40);
  grid->addColumn(c_.col("jm"), QStringLiteral("简码"), 55);
  grid->addColumn(c_.col("note"), QStringLiteral("备注"), 80);
  if (customer) grid->addColumn(QStringLiteral("uname_list"), QStringLiteral("业务员"), 70);
  grid->addColumn(QStringLiteral("ck_name"), QStringLiteral("所属仓库"), 80);
  grid->setAutoColumnWidth(false);
  grid->setFooterVisible(true);
  grid->onDoubleClick = [this](int) { btn_ModiClick(); };
  v->addWidget(grid, 1);

  barPopupMenu = new QMenu(this);
  barPopupMenu->addAction(QStringLiteral("增加(&S)"), this, [this] { btn_AddClick(); });
  barPopupMenu->addAction(QStringLiteral("修改(&T)"), this, [this] { btn_ModiClick(); });
  barPopupMenu->addAction(QStringLiteral("删除(&U)"), this, [this] { btn_DeleClick(); });
  actForbid = barPopupMenu->addAction(QStringLiteral("禁用(&V)"), this, [this] { btnRForbidClick(); });
  // Qt switches a checkable action before it reports the click, so btnRForbidClick reads the state
  // the user wants, not the old one.
  actForbid->setCheckable(true);
  barPopupMenu->addSeparator();
  barPopupMenu->addAction(QStringLiteral("修改简码(&W)"), this, [this] { btnRJmClick(); });
  barPopupMenu->addSeparator();
  barPopupMenu->addAction(QStringLiteral("查找(&X)"), this, [this] { btn_SearchClick(); });
  barPopupMenu->addAction(QStringLiteral("全部(&Y)"), this, [this] { btnRAllClick(); });
  barPopupMenu->addAction(QStringLiteral("打印(&Z)"), this, [this] { btn_PrinClick(); });
  // Sets the tick from the current row's stored flag, so that a click switches away from that
  // row's real state and not from that of a row used earlier.
  AttachGridMenu(grid, barPopupMenu, [this] {
    if (grid->currentRow() >= 0) actForbid->setChecked(grid->currentValue(c_.col("forbid")).toInt() != 0);
  });
  FormActivate();
}

// The filter is applied after the reload so that the search text still in the key field also holds
// for the new rows.
void TF_PartnerList::FormActivate() {
  ApplyFormFont(this);
  grid->columnByField(QStringLiteral("ck_name"))->setVisible(PartyWarehouseVisible());
  reload();
  searchKeys();
}

// A kept window shows fresh rows each time it is shown.
void TF_PartnerList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, for example when a minimized window is
  // restored; they do not cause a reload.
  if (!e->spontaneous()) FormActivate();
}

// Fills the query shared with the rest of the program, not a local one, so its other users see the
// same fresh rows.
void TF_PartnerList::reload() {
  QString sql;
  QVariantList params;
  PartnerListSql(c_.side, &sql, &params);
  TQuery& q = c_.side == PartnerSide::Customer ? Q_Khxx() : Q_Ghsxx();
  OpenQuery(q, sql, params);
  ShowRowsKeepingCurrent(grid, q);
}

// Callers take an empty key to mean that no row is selected and do nothing.
QString TF_PartnerList::currentSn() const { return CurrentText(grid, c_.key); }

void TF_PartnerList::searchKeys() {
  FilterAnyField(grid, PartnerKeyColumns(c_.side), SanitizeText(tkey->text().trimmed()));
}

// Criteria are matched to columns by position: name, contact, phone, address, type, zone. If all
// are empty, the key field is cleared too and the search runs with no text.
void TF_PartnerList::filterData(const QStringList& criteria) {
  bool any = false;
  for (const QString& s : criteria) any = any || !s.isEmpty();
  if (!any) {
    tkey->clear();
    return searchKeys();
  }
  const QStringList cols{c_.col("name"), c_.col("lxr"), c_.col("tele"), c_.col("address"),
                         c_.side == PartnerSide::Customer ? QStringLiteral("ktname") : QStringLiteral("gt_name"),
                         QStringLiteral("z_name")};
  // A row must meet every criterion that is not empty. {"李", "", "138", "", "", ""} keeps the rows
  // whose name contains 李 and whose phone contains 138. The lists are captured by value because
  // the grid keeps the filter after this call ends.
  grid->setFilter([this, criteria, cols](int r) {
    for (int i = 0; i < cols.size() && i < criteria.size(); ++i)
      if (!criteria[i].isEmpty() && !TextContains(grid->value(r, cols[i]).toString(), criteria[i])) return false;
    return true;
  });
}

void TF_PartnerList::btnSearch2Click() { searchKeys(); }

void TF_PartnerList::btnRAllClick() {
  tkey->clear();
  searchKeys();
}

void TF_PartnerList::btn_AddClick() {
  TF_PartnerEdit dlg(c_.side, QString(), this);
  RunModal(&dlg);
  // A cancelled or failed entry leaves saved() false, and the rows stay as they are.
  if (dlg.saved()) reload();
}

void TF_PartnerList::btn_ModiClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  TF_PartnerEdit dlg(c_.side, sn, this);
  RunModal(&dlg);
  if (dlg.saved()) reload();
}

void TF_PartnerList::btn_DeleClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The refusal is worked out first and passed in together with the question and the delete
  // itself. The list is loaded again only when ConfirmDelete reports true.
  if (ConfirmDelete(PartnerDeleteRefusal(c_.side, sn), c_.msgAskDelete, [&] { DeletePartner(c_.side, sn); })) reload();
}

void TF_PartnerList::btn_SearchClick() {
  TF_PartnerSearch dlg(this, this);
  RunModal(&dlg);
}

void TF_PartnerList::btn_PrinClick() {
  // Tests the shown rows, so a filter that leaves nothing also means nothing to print.
  if (grid->shownRows().empty()) return;
  PrintListGrid(c_.reportName, *grid, this);
}

void TF_PartnerList::btn_ExportClick() {
  if (grid->shownRows().empty()) return;
  ExportListGrid(*grid);
}

void TF_PartnerList::btn_ImportClick() {
  // The import window is created by its registered name, which spares this code from knowing its
  // class. A null result means no such window is registered.
  QDialog* dlg = CreateRegisteredForm(c_.side == PartnerSide::Customer ? QStringLiteral("TF_Khgl_Import")
                                                                       : QStringLiteral("TF_Ghsgl_Import"),
                                      this);
  if (!dlg) return ShowInfo(kNotInBuild);
  RunModal(dlg);
  // The window was created on the heap, so it is deleted here after its run. The list is then
  // loaded again whatever the outcome.
  delete dlg;
  reload();
}

void TF_PartnerList::btn_CopyClick() {
  TF_Ghsgl_Copy dlg(this);
  RunModal(&dlg);
  // copiedSn is filled only after a successful copy.
  if (!dlg.copiedSn.isEmpty()) reload();
}

void TF_PartnerList::btnRForbidClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The tick has already been switched by the click, so it is the new value to store. The reload
  // then shows it in the grid.
  SetPartnerForbid(c_.side, sn, actForbid->isChecked());
  reload();
}

// PickedGoodsSn serves here as a plain yes/no signal from the short-code dialog: cleared before
// the run, non-empty if the user saved, and cleared again so that the value does not stay behind
// for other code.
void TF_PartnerList::btnRJmClick() {
  const int r = grid->currentRow();
  if (r < 0) return;
  TSessionState& s = Session();
  s.PickedGoodsSn.clear();
  TF_Ghsgl_Jm dlg(grid->value(r, c_.col("name")).toString(), grid->value(r, c_.col("jm")).toString(), this);
  RunModal(&dlg);
  if (!s.PickedGoodsSn.isEmpty()) {
    // The dialog object still exists after it closes, so the code is read straight from its edit
    // field.
    SaveShowingErrors([&] { SetPartnerShortCode(c_.side, currentSn(), dlg.tjm->text()); });
    reload();
  }
  s.PickedGoodsSn.clear();
}

// Returns true when the key is used up; anything else goes on to QDialog.
bool TF_PartnerList::FormKeyDown(int key) {
  if (key == Qt::Key_F2) {
    btnSearch2Click();
    return true;
  }
  if (key == Qt::Key_Escape) {
    close();
    return true;
  }
  return false;
}

void TF_PartnerList::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ============================================================ search dialog

TF_PartnerSearch::TF_PartnerSearch(TF_PartnerList* list, QWidget* owner) : QDialog(owner), list_(list) {
  const TPartnerConfig& c = list->config();
  const bool customer = c.side == PartnerSide::Customer;
  setWindowTitle(customer ? QStringLiteral("客户查找") : QStringLiteral("供货商查找"));
  ApplyFormFont(this);
  auto* g = new QGridLayout(this);
  auto line = [&](int r, const QString& label, int max) { return AddLabeledEdit(g, r, this, label, max); };
  tname = line(0, c.nameLabel, 64);
  tlxr = line(1, QStringLiteral("联系人："), 16);
  ttele = line(2, QStringLiteral("联系电话："), 32);
  taddress = line(3, QStringLiteral("联系地址："), 64);
  comType = new QComboBox(this);
  // Only names are loaded, without keys, because the filter compares them with the text shown in
  // the list.
  FillComboItems(comType, customer ? ComboValuesItems(QStringLiteral("tzb_khtype"), QStringLiteral("kt_name"), QString(),
                                                      QStringLiteral("1"), QStringLiteral("id"))
                                   : ComboValuesItems(QStringLiteral("tzb_ghstype"), QStringLiteral("gt_name"), QString(),
                                                      QStringLiteral("1"), QStringLiteral("id")));
  g->addWidget(new QLabel(customer ? QStringLiteral("客户类型：") : QStringLiteral("供货商类型："), this), 4, 0);
  g->addWidget(comType, 4, 1);
  comZone = new QComboBox(this);
  FillComboItems(comZone, ComboValuesItems(QStringLiteral("tzb_zone"), QStringLiteral("z_name"), QString(),
                                           QStringLiteral("1"), QStringLiteral("id")));
  g->addWidget(new QLabel(QStringLiteral("所属地区："), this), 5, 0);
  g->addWidget(comZone, 5, 1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* cancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  g->addWidget(ok, 6, 0);
  g->addWidget(cancel, 6, 1);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  tname->setFocus();
}

void TF_PartnerSearch::btnOKClick() {
  // The order must match the columns in filterData. A field or combo box with empty text sets no
  // condition.
  list_->filterData({tname->text().trimmed(), tlxr->text().trimmed(), ttele->text().trimmed(),
                     taddress->text().trimmed(), comType->currentText().trimmed(), comZone->currentText().trimmed()});
  accept();
}

void TF_PartnerSearch::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ short code

TF_Ghsgl_Jm::TF_Ghsgl_Jm(const QString& name, const QString& code, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("修改简码"));
  ApplyFormFont(this);
  auto* g = new QGridLayout(this);
  lName = BlueLabel(name, this);
  g->addWidget(lName, 0, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("简        码："), this), 1, 0);
  tjm = new QLineEdit(code, this);
  tjm->setMaxLength(20);
  FilterKeyEdit(tjm);
  g->addWidget(tjm, 1, 1);
  auto* save = MakeButton(QStringLiteral("保存(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  g->addWidget(save, 2, 0);
  g->addWidget(exit, 2, 1);
  connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_Ghsgl_Jm::btnSaveClick() {
  // Any non-empty text would do: it only tells the list window that the user saved. Nothing is
  // written here; the list window reads the field and stores the code.
  Session().PickedGoodsSn = QStringLiteral("1");
  accept();
}

void TF_Ghsgl_Jm::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

// ============================================================ copy of customers

TF_Ghsgl_Copy::TF_Ghsgl_Copy(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("复制客户资料到供货商信息"));
  resize(760, 460);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("输入客户信息查找："), this));
  tkey = new QLineEdit(this);
  FilterKeyEdit(tkey);
  top->addWidget(tkey, 1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  top->addWidget(ok);
  top->addWidget(exit);
  v->addLayout(top);
  grid = new TDataGrid(this);
  grid->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 160);
  grid->addColumn(QStringLiteral("kh_lxr"), QStringLiteral("联系人"), 70);
  grid->addColumn(QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 100);
  grid->addColumn(QStringLiteral("kh_address"), QStringLiteral("联系地址"), 160);
  grid->addColumn(QStringLiteral("kt_name"), QStringLiteral("客户类型"), 70);
  grid->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 70);
  grid->setAutoColumnWidth(true);
  grid->setFooterVisible(false);
  grid->onDoubleClick = [this](int) { btnOKClick(); };
  v->addWidget(grid, 1);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  connect(tkey, &QLineEdit::textChanged, this, [this] { tkeyChange(); });
  // Loads the customers once the grid and its columns exist.
  FormActivate();
}

// Uses a local query, since these rows serve only this dialog; the shared customer query is not
// touched.
void TF_Ghsgl_Copy::FormActivate() {
  ApplyFormFont(this);
  QString sql;
  QVariantList params;
  CopyableCustomersSql(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  ShowQueryInGrid(grid, q);
}

// The short code is searched as well, though the grid has no column for it.
void TF_Ghsgl_Copy::tkeyChange() {
  FilterAnyField(grid, {QStringLiteral("kh_jm"), QStringLiteral("kh_name"), QStringLiteral("kh_lxr"), QStringLiteral("kh_tele")},
                 tkey->text().trimmed());
}

// Without a current row the dialog closes as if cancelled. A refusal keeps it open, so another
// customer can be chosen.
void TF_Ghsgl_Copy::btnOKClick() {
  const int r = grid->currentRow();
  if (r < 0) return reject();
  QString sn;
  const QString refusal = CopyCustomerToSupplier(grid->value(r, QStringLiteral("kh_sn")).toString(), &sn);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  // Set only now, because the list window takes a non-empty copiedSn as the sign that a supplier
  // was added.
  copiedSn = sn;
  ReopenShared(Q_Ghsxx());
  accept();
}

void TF_Ghsgl_Copy::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}
