#include "sales/salesentry.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/textutil.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "sales/salesdoc.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/saleswidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TEntryCustomerPanel::TEntryCustomerPanel(QWidget* parent, QLineEdit* field, QComboBox* clerks,
                                         const TEntryCustomerPanelOptions& options)
    : field_(field), clerks_(clerks) {
  TPartnerPanelOptions o;
  o.searchCaption = options.searchCaption;
  o.minHeight = options.minHeight;
  o.columns = {{"kh_sn", "编号", 70},          {"kh_name", "客户名称", 160}, {"kh_lxr", "联系人", 70},
               {"kh_tele", "联系电话", 100},   {"kh_address", "联系地址", 180}, {"ktname", "客户类型", 80},
               {"kh_zone", "所属地区", 80}};
  o.fill = FilterCustomerGrid;
  frame = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Customer, parent, std::move(o));
  grid = frame->grid;
  search = frame->tkey;
  frame->onPicked = [this](const QString& sn, const QString& name) {
    field_->setText(name);
    Session().PickedCustomerSn = sn;
    if (Session().BindClerkToCustomer == QLatin1String("1"))
      FillCustomerClerkCombo(clerks_, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  };
  if (options.withOrder) {
    order = new QComboBox;
    order->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
    frame->addCommand(order);
    QObject::connect(order, &QComboBox::activated, frame, [this] {
      reopen();
      filter(search->text().trimmed());
    });
  }
  if (!options.addCaption.isEmpty()) {
    add = MakeButton(options.addCaption, frame);
    frame->addCommand(add);
    QObject::connect(add, &QPushButton::clicked, frame, [this] { addCustomer(frame->window()); });
  }
  modify = MakeButton(QStringLiteral("修改(F9)"), frame);
  frame->addCommand(modify);
  QObject::connect(modify, &QPushButton::clicked, frame, [this] { modifyCustomer(frame->window()); });
  QObject::connect(field_, &QLineEdit::textEdited, frame, [this](const QString& t) { frame->showFiltered(t.trimmed()); });
}

void TEntryCustomerPanel::open() { frame->showAll(); }

void TEntryCustomerPanel::filter(const QString& text) { frame->filter(text); }

bool TEntryCustomerPanel::take() { return frame->pick(); }

void TEntryCustomerPanel::reopen() {
  OpenCustomerList(order ? QString::number(order->currentIndex()) : QStringLiteral("0"));
}

void TEntryCustomerPanel::addCustomer(QWidget* owner) {
  if (!add || add->isHidden() || !frame->isVisibleTo(owner)) return;
  TSessionState& s = Session();
  s.CallerModule = QStringLiteral("xs");
  RunRegisteredForm(QStringLiteral("TF_Khgl_Add"), owner);
  // The newest customers first, so that the one just saved heads the list.
  if (order) order->setCurrentIndex(1);
  reopen();
  FillGrid(grid, Q_Khxx());
  if (s.CallerModule == QLatin1String("xs9")) {
    // The customer just saved is the newest; it is taken whatever was typed.
    search->clear();
    grid->setFilter({});
    int newest = -1;
    qint64 top = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
      const qint64 id = grid->value(r, QStringLiteral("id")).toLongLong();
      if (id > top) {
        top = id;
        newest = r;
      }
    }
    if (newest >= 0) {
      grid->setCurrentRow(newest);
      take();
    }
  } else {
    filter(search->text().trimmed());
  }
  s.CallerModule.clear();
}

void TEntryCustomerPanel::modifyCustomer(QWidget* owner) {
  if (modify->isHidden() || !frame->isVisibleTo(owner)) return;
  const qint64 keep = CurrentRowId(grid);
  if (!EditListedCustomer(grid, owner)) return;
  reopen();
  filter(search->text().trimmed());
  FillGrid(grid, Q_Khxx(), keep);
}

void TEntryCustomerPanel::applyRights() {
  const bool partners = HasRight(QStringLiteral("qtcz"), 3);
  if (add) add->setVisible(partners);
  modify->setVisible(partners);
}

bool TEntryCustomerPanel::key(int key, QWidget* owner) {
  if (!frame->isVisibleTo(owner)) return false;
  switch (key) {
    case Qt::Key_F9: modifyCustomer(owner); return true;
    case Qt::Key_F8: addCustomer(owner); return true;
    case Qt::Key_F2: search->setFocus(); return true;
    default: return frame->handleKey(key);
  }
}

TAccountPanel MakeAccountPanel(QWidget* parent) {
  TAccountPanel p;
  p.frame = new QFrame(parent);
  p.frame->setObjectName(QStringLiteral("RzPanel_Yhzh"));
  p.frame->setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(p.frame);
  h->setContentsMargins(4, 1, 1, 1);
  h->addWidget(new QLabel(QStringLiteral("同时选择收款账户："), p.frame));
  p.accounts = new TKeyedComboBox(p.frame);
  h->addWidget(p.accounts, 1);
  p.close = MakeButton(QStringLiteral("X"), p.frame);
  p.close->setFixedWidth(24);
  h->addWidget(p.close);
  QObject::connect(p.close, &QPushButton::clicked, p.frame, &QWidget::hide);
  p.frame->hide();
  return p;
}

QToolButton* MakePickerButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QStringLiteral("…"));
  b->setFocusPolicy(Qt::NoFocus);
  b->hide();
  return b;
}

void RunHandlerPicker(const QString& caller, QComboBox* clerks, QWidget* owner) {
  Session().PickerCaller = caller;
  TF_User2 dlg(TPickerTarget{caller, clerks, nullptr}, owner);
  RunModal(&dlg);
  Session().PickerCaller.clear();
}

TEntryFocusAids::TEntryFocusAids(QWidget* accountPanel, QList<QWidget*> amountFields, QList<QWidget*> otherFields,
                                 QObject* parent)
    : QObject(parent), panel_(accountPanel), amounts_(std::move(amountFields)) {
  for (QWidget* w : amounts_) watch(w);
  for (QWidget* w : otherFields) watch(w);
}

void TEntryFocusAids::addPicker(QWidget* button, QList<QWidget*> fields) {
  for (QWidget* w : fields) watch(w);
  pickers_ << qMakePair(button, std::move(fields));
}

void TEntryFocusAids::watch(QWidget* w) {
  w->removeEventFilter(this);  // a field serving the panel and a picker is watched once
  w->installEventFilter(this);
}

bool TEntryFocusAids::eventFilter(QObject* watched, QEvent* event) {
  const bool in = event->type() == QEvent::FocusIn;
  if (!in && event->type() != QEvent::FocusOut) return false;
  if (in) {
    const TSessionState& s = Session();
    const bool cashBank = s.CashBankEnabled != QLatin1String("0") && s.CashBankEnabled != QLatin1String("False");
    const bool amount = amounts_.contains(static_cast<QWidget*>(watched));
    if (panel_) panel_->setVisible(amount && cashBank);
  }
  for (const auto& p : pickers_)
    if (p.first && p.second.contains(static_cast<QWidget*>(watched))) p.first->setVisible(in);
  return false;
}

TPendingCustomerPanel::TPendingCustomerPanel(QWidget* parent, QLineEdit* field, QPushButton* button,
                                             TDataGrid* documents, std::function<void()> search)
    : field_(field), documents_(documents), search_(std::move(search)) {
  TPartnerPanelOptions o;
  o.objectName = QStringLiteral("RzPanel_Kh2");
  o.searchField = false;
  o.allCaption = QStringLiteral("查询全部客户");
  o.columns = {{"kh_sn", "编号", 70},
               {"kh_name", "客户名称", 160},
               {"kh_lxr", "联系人", 70},
               {"kh_tele", "联系电话", 100},
               {"kh_address", "联系地址", 180}};
  o.fill = FilterCustomerGrid;
  frame = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Customer, parent, std::move(o));
  grid = frame->grid;
  all = frame->chkAll;
  frame->onPicked = [this](const QString&, const QString& name) {
    field_->setText(name);
    search_();
  };
  frame->onAll = [this] {
    field_->setText(QStringLiteral("全部客户"));
    // Every document of the last search shows again; the list is not searched anew.
    TDataGrid* docs = documents_;
    docs->setFilter([docs](int r) {
      for (const char* f : {"kh_name", "ck_name", "gl_djh"})
        if (!docs->value(r, QString::fromLatin1(f)).toString().isEmpty()) return true;
      return false;
    });
  };
  QObject::connect(field_, &QLineEdit::textEdited, frame, [this](const QString& t) {
    all->setChecked(false);
    frame->showFiltered(t.trimmed());
  });
  if (button) QObject::connect(button, &QPushButton::clicked, frame, [this] { open(); });
}

void TPendingCustomerPanel::open() {
  all->setChecked(false);
  frame->showAll();
}

void TPendingCustomerPanel::filter(const QString& text) { frame->filter(text); }

void TPendingCustomerPanel::take() { frame->pick(); }

void TPendingCustomerPanel::listAll() { frame->pickAll(); }

bool TPendingCustomerPanel::key(int key) { return frame->handleKey(key); }

// ----------------------------------------------------------------- shared entry routines

void FillSalesEntryLists(QComboBox* clerks, QComboBox* settle, QComboBox* warehouses, QComboBox* accounts) {
  if (Session().BindClerkToCustomer != QLatin1String("1")) {
    FillClerkCombo(clerks, QStringLiteral("u_xs"), QString());
    if (clerks->count() > 0) clerks->setCurrentIndex(0);
  } else {
    FillCustomerClerkCombo(clerks, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  }
  FillSettleModeCombo(settle, QStringLiteral("xs"));
  FillOperatorWarehouses(warehouses);
  FillLookupCombo(accounts, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
}

void SetSalesEntryDefaults(QComboBox* settle, QComboBox* warehouses, QComboBox* accounts) {
  settle->setCurrentIndex(qBound(0, Session().PaymentModeDefault.toInt(), settle->count() - 1));
  const int ck = warehouses->findText(DefaultWarehouseName());
  warehouses->setCurrentIndex(ck >= 0 ? ck : (warehouses->count() > 0 ? 0 : -1));
  accounts->setCurrentIndex(accounts->count() > 0 ? 0 : -1);
}

void SetDraftButtons(const TDraftControls& c) {
  const bool lines = c.lines->rowCount() > 0;
  c.remove->setVisible(lines);
  c.modify->setVisible(lines);
  c.print->setVisible(lines && !IsTrueText(Session().NoPrintBeforeSave));
  c.warehouses->setEnabled(!lines);
  if (!lines) {
    c.customerButton->setEnabled(true);
    c.customer->setEnabled(true);
  }
}

bool ChangeEntryDate(const TDocSpec& spec, QDateTimeEdit* picker, TEntryDate& date, QString& number, bool showFailure) {
  if (date.reverting) return false;
  const QString d = picker->date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString ask = SalesFutureDateQuestion(d);
  if (!ask.isEmpty() && !AskYesNo(ask)) {
    date.reverting = true;
    picker->setDate(QDate::fromString(date.accepted, QStringLiteral("yyyy-MM-dd")));
    date.reverting = false;
    return false;
  }
  if (d == date.accepted) return false;
  date.accepted = d;
  try {
    number = RenumberForDate(spec, number, d);
  } catch (const std::exception& e) {
    if (showFailure) ShowInfo(ExceptionText(e));
    return false;  // the draft keeps its number
  }
  return true;
}

void SearchPendingSalesList(TDataGrid* list, const QString& customerText, const QString& keyText,
                            const std::function<QString(bool restrict)>& sql) {
  QString c = SanitizeText(customerText.trimmed());
  if (c == QStringLiteral("全部客户") || c == QStringLiteral("当前客户")) c.clear();
  const QString k = SanitizeText(keyText.trimmed());
  const TSessionState& s = Session();
  const bool restrict = s.BindOperatorToWarehouse == QLatin1String("1") && s.CurRoleSn != QLatin1String("100001");
  QVariantList p;
  if (restrict) p << s.CurOperatorSn;
  p << c << c << c << c << k << k << k << k << k;
  const QString keep = list->currentValue(QStringLiteral("gl_djh")).toString();
  TQuery q;
  OpenQuery(q, sql(restrict), p);
  list->setFilter({});  // a search lists what it found
  FillGrid(list, std::move(q));
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->value(r, QStringLiteral("gl_djh")).toString() == keep) list->setCurrentRow(r);
}

QList<TListedDoc> ListedDocs(const TDataGrid* list, const QString& dateField) {
  QList<TListedDoc> docs;
  for (int r : list->shownRows())
    docs << TListedDoc{list->value(r, QStringLiteral("gl_djh")).toString(), list->value(r, dateField).toString()};
  return docs;
}

void PrintSavedDoc(const QString& templateName, const QString& number, const QString& kind, const QString& lineKind) {
  try {
    TReport report;
    LoadReportTemplate(report, templateName);
    PrepareStoredDocPrint(report, number, kind, lineKind);
    PrintReportDirect(report);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

bool DeleteDraftLine(const TDocSpec& spec, qint64 lineId) {
  if (!lineId || !AskYesNo(spec.texts.askDeleteLine)) return false;
  ExecSql(QStringLiteral("delete from %1 where id=? and a_name=?").arg(spec.lineTable()),
          {lineId, Session().CurOperatorName});
  return true;
}

void LoadDraftReport(TReport& report, const QString& templateName, const QString& number, const QString& lineKind,
                     const TPrintVars& vars) {
  const TPrintSql lines = BuildPrintLinesSql(number, lineKind);
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  LoadReportTemplate(report, templateName);
  ApplyPrintVars(report, vars);
  BindPrintQuery(report);
}

bool PrintDraft(const TDataGrid* lines, const std::function<void(TReport&)>& load, bool print, QWidget* owner) {
  if (lines->rowCount() == 0 || IsTrueText(Session().NoPrintBeforeSave)) return false;
  TPrinterChoice printer;
  if (print) {
    printer = ChoosePrinter(QStringLiteral("打印"));
    if (printer.isEmpty()) return false;
  }
  try {
    TReport report;
    load(report);
    if (print)
      PrintReportDirect(report, printer);
    else
      ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
  return print;
}

bool TakeScanResult(const TScanResult& r, TBarcodePanel* panel, QString& number, QLabel* numberLabel) {
  if (r.number != number) {
    number = r.number;
    numberLabel->setText(number);
  }
  if (r.clearField) panel->tSptm->clear();
  return r.added;
}

TPendingSearchRow MakePendingSearchRow(QWidget* parent, const QString& customerCaption, const QString& keyCaption,
                                       const QString& orderCaption) {
  TPendingSearchRow r;
  r.layout = new QHBoxLayout;
  r.layout->addWidget(new QLabel(customerCaption, parent));
  r.customer = new QLineEdit(parent);
  DropUnsafeTyping(r.customer);
  r.layout->addWidget(r.customer, 1);
  r.customerButton = MakeButton(QStringLiteral("…"), parent);
  r.customerButton->setFixedWidth(28);
  r.layout->addWidget(r.customerButton);
  r.layout->addWidget(new QLabel(keyCaption, parent));
  r.key = new QLineEdit(parent);
  DropUnsafeTyping(r.key);
  r.layout->addWidget(r.key, 1);
  if (!orderCaption.isEmpty()) r.layout->addWidget(new QLabel(orderCaption, parent));
  r.order = new QComboBox(parent);
  r.order->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
  r.layout->addWidget(r.order);
  r.search = MakeButton(QStringLiteral("查询(F2)"), parent);
  r.layout->addWidget(r.search);
  return r;
}

namespace {
QString CurrentKey(const QComboBox* box) {
  return box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString();
}
}  // namespace

void ReadEntryHeader(TSalesEntryHeader& in, const TEntryHeaderControls& c, const QString& number, const QString& date) {
  in.number = number;
  in.customerText = c.customer->text();
  in.customerSn = Session().PickedCustomerSn;
  in.warehouseText = c.warehouses->currentText();
  in.warehouseSn = CurrentKey(c.warehouses);
  in.clerkText = c.clerks->currentText();
  in.clerkSn = CurrentKey(c.clerks);
  in.date = date;
  in.due = c.due->value();
  in.paid = c.paid->value();
  in.note = c.note->text();
  in.account = c.accounts->currentText();
}

void ResetEntryHeader(QLineEdit* customer, QWidget* customerButton, std::initializer_list<TCurrencyEdit*> amounts,
                      QLineEdit* note, std::initializer_list<QWidget*> panels) {
  for (QWidget* p : panels) p->hide();
  customer->setEnabled(true);
  customerButton->setEnabled(true);
  customer->setText(DefaultCustomerName());
  Session().PickedCustomerSn = DefaultCustomerSn();
  for (TCurrencyEdit* e : amounts) e->setValue(0);
  note->clear();
}

void StartEntryDocument(const TDocSpec& spec, QDateTimeEdit* picker, TEntryDate& date, QString& number,
                        QLabel* numberLabel) {
  const QString keep = Session().DocDateDefault;
  if (keep == QLatin1String("0") || keep.isEmpty()) {
    date.reverting = true;
    picker->setDateTime(QDateTime::currentDateTime());
    date.reverting = false;
  }
  date.accepted = picker->date().toString(QStringLiteral("yyyy-MM-dd"));
  number = EntryDocNo(spec, date.accepted);
  numberLabel->setText(number);
}

void ShowDraftLines(TDataGrid* grid, const QString& sql, const QString& number, qint64 keepId) {
  TQuery q;
  OpenQuery(q, sql, {number, Session().CurOperatorName});
  FillGrid(grid, std::move(q), keepId);
}

void SetDraftContextMenu(TDataGrid* lines, QWidget* entryCommands, TBarcodePanel* barcode, TDraftMenuCommands c) {
  lines->onContextMenu = [entryCommands, barcode, c](QMenu& m, int row) {
    const bool entry = entryCommands->isEnabled();
    m.addAction(QStringLiteral("增加商品(&V)"), c.add)->setEnabled(entry);
    m.addAction(QStringLiteral("修改商品(&W)"), c.modify)->setEnabled(entry && row >= 0);
    m.addAction(QStringLiteral("删除商品(&X)"), c.remove)->setEnabled(entry && row >= 0);
    QMenu* prin = m.addMenu(QStringLiteral("打印单据(&Y)"));
    prin->addAction(QStringLiteral("打印单据(&X)"), c.print);
    prin->addAction(QStringLiteral("预览单据(&Z)"), c.preview);
    prin->setEnabled(row >= 0 && !IsTrueText(Session().NoPrintBeforeSave));
    m.addSeparator();
    const bool shown = barcode->isVisible();
    m.addAction(shown ? QStringLiteral("隐藏条码输入面板(&Z)") : QStringLiteral("显示条码输入面板(&Z)"),
                [barcode, shown] { barcode->setVisible(!shown); });
  };
}

bool DeleteListedDoc(const TDocSpec& spec, const TDataGrid* documents) {
  const QString no = documents->currentValue(QStringLiteral("gl_djh")).toString();
  if (no.isEmpty()) return false;
  DeletePendingDoc(spec, no);
  return true;
}

bool DeleteListedLine(const TDocSpec& spec, const TDataGrid* documents, const TDataGrid* lines) {
  const QString no = documents->currentValue(QStringLiteral("gl_djh")).toString();
  const qint64 id = CurrentRowId(lines);
  if (no.isEmpty() || !id) return false;
  DeletePendingLine(spec, no, id);
  return true;
}
