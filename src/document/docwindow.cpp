// The document window skeleton.
#include "document/docwindow.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "forms/formhost.h"
#include "ledger/stockpost.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// build gives these kinds stretch 1 when they sit beside the field before them, so an amount box
// takes the spare width there while other inputs keep their natural size.
bool IsAmount(DocField k) { return k == DocField::Due || k == DocField::Paid || k == DocField::Amount; }
bool IsCombo(DocField k) {
  return k == DocField::Supplier || k == DocField::Warehouse || k == DocField::Handler || k == DocField::Settle ||
         k == DocField::Account;
}
// Fields whose caption is their own text (no caption label before them).
bool OwnCaption(DocField k) {
  return k == DocField::Check || k == DocField::Label || k == DocField::Button || k == DocField::Picker;
}

// A null box or one with nothing selected yields an empty key, so callers need no check of their
// own for a kind without that combo.
QString KeyOf(const QComboBox* box) {
  return box && box->currentIndex() >= 0 ? ComboItemKey(box, box->currentIndex()) : QString();
}

// Selects the item with exactly this text. A text that is not listed falls back to the first item,
// and an empty list ends with no selection (-1), so a missing default still leaves a usable
// choice.
void PickText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

// Shows the account panel while an amount field has the focus (where cash and bank accounts
// are kept) and hides it when another field takes it; a picker button shows while its field
// has the focus.
class TFocusAids : public QObject {
public:
  // The panel may be null: build makes a second instance with no panel and no amounts that serves
  // picker buttons alone.
  TFocusAids(QWidget* panel, QList<QWidget*> amounts, QObject* parent)
      : QObject(parent), panel_(panel), amounts_(std::move(amounts)) {}
  void watch(QWidget* w) {
    w->removeEventFilter(this);  // a field serving the panel and a picker is watched once
    w->installEventFilter(this);
  }
  // Each call stores one button and field pair, so a button can follow several fields and a field
  // can show several buttons.
  void addPicker(QWidget* button, QWidget* field) {
    watch(field);
    pickers_ << qMakePair(QPointer<QWidget>(button), field);
  }

protected:
  // Leaving an amount field does not hide the panel by itself; it goes when another watched field
  // gains the focus. That lets the operator move into the account combo inside the panel, which is
  // not watched. Picker buttons do follow both events. The result stays false so that the field
  // still handles its own focus change.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool in = event->type() == QEvent::FocusIn;
    if (!in && event->type() != QEvent::FocusOut) return false;
    if (in && panel_) {
      // Cash and bank accounts count as switched on unless the setting is exactly "0" or "False";
      // an empty setting therefore counts as on.
      const QString& cash = Session().CashBankEnabled;
      const bool cashBank = cash != QLatin1String("0") && cash != QLatin1String("False");
      // The cast serves a pointer comparison, and watch takes widgets, so the object is one. A
      // null due or paid field in the list matches nothing.
      panel_->setVisible(amounts_.contains(static_cast<QWidget*>(watched)) && cashBank);
    }
    for (const auto& p : pickers_)
      if (p.first && p.second == watched) p.first->setVisible(in);
    return false;
  }

private:
  QPointer<QWidget> panel_;
  QList<QWidget*> amounts_;
  QList<QPair<QPointer<QWidget>, QWidget*>> pickers_;
};

// "打印单据" (toPrinter: on the printer the operator chooses) or "预览单据" of the draft, with
// the report load fills. Nothing without lines or with NoPrintBeforeSave; a failure is shown;
// the print query is closed afterwards. True when it went to a printer.
bool PrintDraftReport(const TDataGrid* lines, const std::function<void(TReport&)>& load, bool toPrinter,
                      QWidget* owner) {
  if (lines->rowCount() == 0 || IsTrueText(Session().NoPrintBeforeSave)) return false;
  TPrinterChoice printer;
  if (toPrinter) {
    printer = ChoosePrinter(QStringLiteral("打印"));
    // Cancelling the printer choice leaves before load runs, so no report data is read.
    if (printer.isEmpty()) return false;
  }
  // Exceptions end here, so the print query below is closed after a failure as well.
  try {
    TReport report;
    load(report);
    if (toPrinter)
      PrintReportDirect(report, printer);
    else
      ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
  return toPrinter;
}

}  // namespace

// The caller's name is in the session just while the modal picker runs and is emptied afterwards,
// so a later picker does not inherit it. The picker also gets the combo itself as its target.
void RunHandlerPicker(const QString& caller, QComboBox* clerks, QWidget* owner) {
  Session().PickerCaller = caller;
  TF_User2 dlg(TPickerTarget{caller, clerks, nullptr}, owner);
  RunModal(&dlg);
  Session().PickerCaller.clear();
}

TDocWindow::TDocWindow(QWidget* owner) : QDialog(owner) {
  // The entry tab's draft is this window's alone: no other entry window draws its number.
  ShowsDraftNumber(this, [this] { return number_; });
}

// The body runs before the base class destroys the child widgets, so the panel goes while the
// fields it was given still exist.
TDocWindow::~TDocWindow() { delete partnerPanel; }

// Works in two passes: the first switch creates the widget, the second claims it for the window's
// own member (date_, paid_, note_ and so on) if that member is still empty. A second field of such
// a kind is created all the same, but the window's own logic does not see it; the kind reaches it
// through bind.
QWidget* TDocWindow::makeField(const TDocField& f, QWidget* parent) {
  QWidget* w = nullptr;
  switch (f.kind) {
    case DocField::Number:
      w = new QLabel(parent);
      // With an entry title, build has already made the number label in the title row, and that
      // one stays the label setShownNumber writes to.
      if (!numberLabel) numberLabel = static_cast<QLabel*>(w);
      break;
    case DocField::Customer: {
      auto* e = new QLineEdit(parent);
      e->setMaxLength(32);
      e->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
      DropUnsafeTyping(e);
      customer_ = e;
      w = e;
      break;
    }
    case DocField::Supplier:
    case DocField::Warehouse:
    case DocField::Handler:
    case DocField::Settle:
    case DocField::Account: w = new TKeyedComboBox(parent); break;
    case DocField::Date: w = new TDateEdit(QDate::currentDate(), parent); break;
    case DocField::DateTime: {
      auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
      d->setCalendarPopup(true);
      w = d;
      break;
    }
    case DocField::Due:
    case DocField::Paid:
    case DocField::Amount: {
      auto* e = new TCurrencyEdit(parent);
      // The amount due is calculated by updateBottomJe, so the operator cannot type into it; Paid
      // and Amount stay editable.
      e->setReadOnly(f.kind == DocField::Due);
      w = e;
      break;
    }
    case DocField::AccountPanel: {
      auto* frame = new QFrame(parent);
      frame->setObjectName(QStringLiteral("RzPanel_Yhzh"));
      frame->setFrameShape(QFrame::StyledPanel);
      auto* h = new QHBoxLayout(frame);
      h->setContentsMargins(4, 1, 1, 1);
      h->addWidget(new QLabel(QStringLiteral("同时选择收款账户："), frame));
      // Assigned without a check, so the combo in the panel becomes account_ even if an Account
      // field came earlier; an Account field that comes later finds the member taken.
      account_ = new TKeyedComboBox(frame);
      h->addWidget(account_, 1);
      accountClose_ = MakeButton(QStringLiteral("X"), frame);
      accountClose_->setFixedWidth(24);
      h->addWidget(accountClose_);
      // The X hides the panel until an amount field gains the focus again.
      connect(accountClose_, &QPushButton::clicked, frame, &QWidget::hide);
      frame->hide();
      accountPanel_ = frame;
      w = frame;
      break;
    }
    case DocField::Note:
    case DocField::Text: {
      auto* e = new QLineEdit(parent);
      // A length of 0 means no limit of the kind's own; the line edit then keeps Qt's default.
      if (f.maxLength > 0) e->setMaxLength(f.maxLength);
      if (f.safeTyping) DropUnsafeTyping(e);
      w = e;
      break;
    }
    case DocField::Check: w = new QCheckBox(f.caption, parent); break;
    case DocField::Label: w = new QLabel(f.caption, parent); break;
    case DocField::Button: {
      auto* b = MakeButton(f.caption, parent);
      if (f.caption == QStringLiteral("…") || f.caption == QStringLiteral("...")) b->setFixedWidth(28);
      if (f.run) connect(b, &QPushButton::clicked, this, f.run);
      w = b;
      break;
    }
    case DocField::Picker: {
      auto* b = new QToolButton(parent);
      b->setText(QStringLiteral("…"));
      // Without this a click would move the focus to the button, the field would lose it, and
      // TFocusAids would hide the button in the middle of the click.
      b->setFocusPolicy(Qt::NoFocus);
      b->hide();
      if (f.run) connect(b, &QToolButton::clicked, this, f.run);
      w = b;
      break;
    }
    // The kind supplies a finished widget, so the parent is not applied here; the layout it is
    // added to in build takes care of that.
    case DocField::Widget: w = f.widget; break;
  }
  const auto firstCombo = [w](QComboBox*& slot) {
    if (!slot) slot = static_cast<QComboBox*>(w);
  };
  switch (f.kind) {
    case DocField::Supplier:
      firstCombo(supplier_);
      // Keeps the session's supplier code in step with the combo. Index -1, as when the list is
      // emptied, leaves the last code standing.
      connect(supplier_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) Session().PickSupplierSn = ComboItemKey(supplier_, i);
      });
      break;
    case DocField::Warehouse: firstCombo(warehouse_); break;
    case DocField::Handler: firstCombo(handler_); break;
    case DocField::Settle: firstCombo(settle_); break;
    case DocField::Account:
      if (!account_) account_ = static_cast<QComboBox*>(w);
      break;
    case DocField::Date:
    case DocField::DateTime:
      // Both date kinds share this member through their common base QDateTimeEdit; header() later
      // tells them apart to decide whether the time goes along. Code that sets the date itself
      // raises reverting_ so that dateCgChange ignores the signal.
      if (!date_) {
        date_ = static_cast<QDateTimeEdit*>(w);
        connect(date_, &QDateTimeEdit::dateChanged, this, [this] { dateCgChange(); });
      }
      break;
    case DocField::Due:
      if (!due_) due_ = static_cast<TCurrencyEdit*>(w);
      break;
    case DocField::Paid:
      if (!paid_) paid_ = static_cast<TCurrencyEdit*>(w);
      break;
    case DocField::Note:
      if (!note_) note_ = static_cast<QLineEdit*>(w);
      break;
    default: break;
  }
  if (IsCombo(f.kind) && f.kind == DocField::Settle) static_cast<QComboBox*>(w)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // bind comes last, so the kind receives a configured widget and can override what was set above.
  if (f.bind) f.bind(w);
  return w;
}

// The order of the parts matters: the fields come first because the partner panel, the focus
// helpers and the picker pairing look them up in the members and in made_. What is needed after
// this call is copied out of d, since d is just a reference.
void TDocWindow::build(const TDocWindowSpec& d) {
  entry_ = d.entry;
  extraSearch_ = d.extraSearch;
  extraShown_ = d.extraShown;
  setObjectName(d.objectName);
  setWindowTitle(d.caption);
  caption_ = d.caption;
  resize(1180, 720);
  auto* lay = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  lay->addWidget(pages);

  cxTab1 = new QWidget(this);
  pages->addTab(cxTab1, entry_.caption);
  auto* v = new QVBoxLayout(cxTab1);
  if (!entry_.title.isEmpty()) {
    auto* row = new QHBoxLayout;
    titleLabel = new QLabel(entry_.title, cxTab1);
    QFont font = titleLabel->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    titleLabel->setFont(font);
    row->addWidget(titleLabel);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("单号："), cxTab1));
    numberLabel = new QLabel(cxTab1);
    numberLabel->setObjectName(QStringLiteral("gldjh"));
    numberLabel->setMinimumWidth(130);
    row->addWidget(numberLabel);
    v->addLayout(row);
  }

  // The header and the bottom grid: each field in its cell (caption before it), fields with
  // col -1 beside the field before them.
  auto* head = new QGridLayout;
  auto* bottom = new QGridLayout;
  // The cell carries over from field to field, also between the header and the bottom grid, so a
  // field with a negative col joins its predecessor wherever that one is. The first field
  // therefore needs a col of 0 or more.
  QHBoxLayout* cell = nullptr;
  for (const TDocField& f : entry_.fields) {
    QGridLayout* g = f.bottom ? bottom : head;
    QWidget* w = makeField(f, cxTab1);
    QLabel* caption = nullptr;
    if (!f.caption.isEmpty() && !OwnCaption(f.kind)) {
      caption = new QLabel(f.caption, cxTab1);
      if (entry_.rightCaptions) caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (f.bindCaption) f.bindCaption(caption);
    }
    if (f.col < 0 && cell) {
      if (caption) cell->addWidget(caption);
      cell->addWidget(w, IsAmount(f.kind) || f.kind == DocField::Label ? 1 : 0);
    } else {
      int col = f.col;
      // The caption takes the field's own column and pushes the widget one to the right. A
      // captioned field with col 2 has its caption in column 2 and its widget from column 3 on;
      // without a caption the widget starts in column 2. The next field's col has to leave room
      // for this.
      if (caption) g->addWidget(caption, f.row, col++);
      cell = new QHBoxLayout;
      cell->setSpacing(2);
      // A check box, button or picker at the start of a cell keeps its size, so fields added
      // behind it can use the width; a label or an input stretches.
      cell->addWidget(w, OwnCaption(f.kind) && f.kind != DocField::Label ? 0 : 1);
      g->addLayout(cell, f.row, col, 1, f.span);
    }
    if (f.kind == DocField::Customer) {
      // customerButton_ is kept besides partnerButton because setButtons and initTab enable or
      // disable it together with the customer field.
      customerButton_ = partnerButton = MakeButton(QStringLiteral("…"), cxTab1);
      partnerButton->setFixedWidth(28);
      cell->addWidget(partnerButton);
    } else if (f.kind == DocField::Supplier && entry_.partnerPanel) {
      partnerButton = new QPushButton(QStringLiteral("..."), cxTab1);
      partnerButton->setMaximumWidth(28);
      partnerButton->setToolTip(QStringLiteral("查找供货商(F2)"));
      cell->addWidget(partnerButton);
    }
    // The order in made_ is the order of the fields, and the picker pairing below depends on it: a
    // picker belongs to the entry before it.
    made_ << TMade{f, w, caption};
  }
  for (int c : entry_.stretch) head->setColumnStretch(c, 1);
  for (int c : entry_.bottomStretch) bottom->setColumnStretch(c, 1);
  v->addLayout(head);

  if (entry_.partnerPanel && (customer_ || supplier_)) {
    // With both a customer and a supplier field the panel searches customers. partnerButton exists
    // at this point, because a customer field creates it in any case and a supplier field does so
    // when partnerPanel is set.
    partnerPanel = new TEntryPartnerPanel(customer_ ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier,
                                          cxTab1, customer_, supplier_, handler_, entry_.partnerOptions);
    v->addWidget(partnerPanel->frame);
    connect(partnerButton, &QPushButton::clicked, this, [this] { partnerPanel->open(); });
  }

  // The command row, with the print entries at their place.
  RzGroupBox_Btns = new QWidget(cxTab1);
  auto* b = new QHBoxLayout(RzGroupBox_Btns);
  b->setContentsMargins(0, 0, 0, 0);
  // Puts the print entries in the row as one button with a menu when printCaption is given,
  // otherwise as one button per entry. The slots copy the entry they print; the lambda itself
  // captures by reference and must not outlive build.
  const auto addPrints = [&] {
    if (entry_.prints.isEmpty()) return;
    if (!entry_.printCaption.isEmpty()) {
      auto* p = MakeButton(entry_.printCaption, RzGroupBox_Btns);
      auto* menu = new QMenu(p);
      for (const TDocPrint& e : entry_.prints)
        menu->addAction(e.caption, this, [this, e] { printDraft(e.toPrinter); });
      p->setMenu(menu);
      b->addWidget(p);
      prints_ << p;
      if (entry_.printBind) entry_.printBind(p);
      return;
    }
    for (const TDocPrint& e : entry_.prints) {
      auto* p = MakeButton(e.caption, RzGroupBox_Btns);
      connect(p, &QPushButton::clicked, this, [this, e] { printDraft(e.toPrinter); });
      b->addWidget(p);
      prints_ << p;
      if (e.bind) e.bind(p);
    }
  };
  for (int i = 0; i < entry_.commands.size(); ++i) {
    // printAt is the index of the command the print entries go before: 0 puts them first, 2 puts
    // them between the second and the third command. A value outside the list is handled after the
    // loop and puts them last.
    if (i == entry_.printAt) addPrints();
    const TDocCommand& c = entry_.commands.at(i);
    auto* p = MakeButton(c.caption, RzGroupBox_Btns);
    if (!c.tip.isEmpty()) p->setToolTip(c.tip);
    // A menu takes precedence over run on the button. run can still be reached through the
    // command's key in FormKeyDown.
    if (!c.menu.isEmpty()) {
      auto* menu = new QMenu(p);
      for (const auto& item : c.menu) menu->addAction(item.first, this, item.second);
      p->setMenu(menu);
    } else if (c.run) {
      connect(p, &QPushButton::clicked, this, c.run);
    }
    b->addWidget(p);
    commands_ << qMakePair(c, static_cast<QWidget*>(p));
    if (c.bind) c.bind(p);
  }
  if (entry_.printAt < 0 || entry_.printAt >= entry_.commands.size()) addPrints();
  b->addStretch(1);
  // The two buttons are created here but placed later, in one of three places chosen by
  // entry_.save: this command row, the bottom row, or a row of their own at the end.
  btnOK = MakeButton(entry_.saveCaption, cxTab1);
  btnExit = MakeButton(entry_.exitCaption, cxTab1);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  auto* commandRow = new QHBoxLayout;
  commandRow->addWidget(RzGroupBox_Btns, 1);
  if (entry_.save == SaveAt::CommandRow) {
    commandRow->addWidget(btnOK);
    commandRow->addWidget(btnExit);
  }
  v->addLayout(commandRow);

  cxGridView = new TDataGrid(cxTab1);
  cxGridView->setObjectName(QStringLiteral("cxGridView"));
  if (entry_.lineColumns) SetupGridColumns(cxGridView, entry_.lineColumns());
  v->addWidget(cxGridView, 1);
  cxGridView->onDoubleClick = [this](int) { modifyLine(); };
  if (entry_.barcode != BarcodeAt::None) {
    RzPanel_Tm = new TBarcodePanel(cxTab1);
    RzPanel_Tm->onEnter = [this](const QString& code) { tSptmEnter(code); };
    v->addWidget(RzPanel_Tm);
  }
  if (entry_.save == SaveAt::BottomRow) {
    auto* row = new QHBoxLayout;
    row->addLayout(bottom);
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnExit);
    v->addLayout(row);
  } else {
    v->addLayout(bottom);
  }
  if (entry_.save == SaveAt::OwnRow) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnExit);
    v->addLayout(row);
  }

  if (accountPanel_) {
    auto* aids = new TFocusAids(accountPanel_, {due_, paid_}, this);
    // Fields that bring no money have to be watched too, because it is their gaining the focus
    // that hides the panel. The panel itself is left out so that using it does not close it.
    for (const TMade& m : made_)
      if (m.widget != accountPanel_ && !OwnCaption(m.field.kind)) aids->watch(m.widget);
    // The focus can land on the grid or on the view inside it, so both are watched.
    aids->watch(cxGridView);
    aids->watch(cxGridView->view());
  }
  // A picker button shows while the field before it has the focus.
  TFocusAids* pickers = nullptr;
  // Starts at 1 because a picker needs a field before it. The kinds named in alsoFor show the same
  // button as well.
  for (int i = 1; i < made_.size(); ++i)
    if (made_.at(i).field.kind == DocField::Picker) {
      if (!pickers) pickers = new TFocusAids(nullptr, {}, this);
      pickers->addPicker(made_.at(i).widget, made_.at(i - 1).widget);
      for (const TMade& m : made_)
        if (made_.at(i).field.alsoFor.contains(m.field.kind)) pickers->addPicker(made_.at(i).widget, m.widget);
    }

  if (!entry_.lineMenu.isEmpty()) {
    // The menu is put together anew at each opening, so rights, the row under the mouse and the
    // print setting are current. A negative row means no row was hit: adding stays possible, while
    // changing and deleting are greyed.
    cxGridView->onContextMenu = [this](QMenu& m, int row) {
      const bool entry = entryAllowed(false);
      const bool print = row >= 0 && !IsTrueText(Session().NoPrintBeforeSave);
      // The first menu entry runs the first command of the command row, so a kind with a line menu
      // has to list its add command first.
      if (!entry_.commands.isEmpty())
        m.addAction(entry_.lineMenu.value(0), this, entry_.commands.first().run)->setEnabled(entry);
      m.addAction(entry_.lineMenu.value(1), this, [this] { modifyLine(); })->setEnabled(entry && row >= 0);
      m.addAction(entry_.lineMenu.value(2), this, [this] { btnDelClick(); })->setEnabled(entry && row >= 0);
      // With a caption the print entries sit in a submenu that is greyed when printing is not
      // possible; without one they stand in the menu itself and are left out in that case.
      if (!entry_.printMenuCaption.isEmpty()) {
        QMenu* sub = m.addMenu(entry_.printMenuCaption);
        for (const TDocPrint& e : entry_.prints)
          sub->addAction(e.menuCaption, this, [this, e] { printDraft(e.toPrinter); });
        sub->setEnabled(print);
      } else if (print && !entry_.prints.isEmpty()) {
        m.addSeparator();
        for (const TDocPrint& e : entry_.prints)
          m.addAction(e.menuCaption, this, [this, e] { printDraft(e.toPrinter); });
      }
      if (!RzPanel_Tm) return;
      m.addSeparator();
      TBarcodePanel* panel = RzPanel_Tm;
      // Taken when the menu opens, so the action does what its caption says even if the panel
      // changes in between.
      const bool shown = panel->isVisible();
      m.addAction(shown ? QStringLiteral("隐藏条码输入面板(&Z)") : QStringLiteral("显示条码输入面板(&Z)"), this,
                  [panel, shown] { panel->setVisible(!shown); })
          ->setEnabled(entry);
    };
    cxGridView->onDeleteKey = [this](int row) {
      if (row >= 0) btnDelClick();
      return true;
    };
  }

  // The pending tab owns its controls; the members set below are plain aliases to them.
  pending = new TDocPendingTab(d.pending, this);
  cxTab2 = pending;
  tchkKey = pending->key;
  tGhsName = pending->partner;
  comSort = pending->order;
  cxGrid2View = pending->list;
  cxGrid3View = pending->lines;
  pages->addTab(pending, d.pending.caption);
  if (!d.queryCaption.isEmpty()) {
    queryTab = new TApprovedDocsTab(d.query, this);
    pages->addTab(queryTab, d.queryCaption);
    tdate31 = queryTab->dateFrom;
    tdate32 = queryTab->dateTo;
    comCk3 = queryTab->warehouse;
    tKey3 = queryTab->key;
    chkZf = queryTab->showVoid;
    rDjb = queryTab->documentsView;
    rMxb = queryTab->detailsView;
    btn_UnChk = queryTab->btnCancel;
    btnRZf = queryTab->btnVoid;
    // The approved documents' own search is a fallback, used when the kind gave no extraSearch.
    if (!extraSearch_) extraSearch_ = [this] { queryTab->search(); };
  } else if (d.extraTab) {
    pages->addTab(d.extraTab(), d.extraCaption);
  }
  // Pages 0, 1 and 2 are the entry, the pending and the query or extra tab, so the first of these
  // searches belongs to page 3, the second to page 4. That count needs page 2 to be present when a
  // kind adds more tabs.
  for (const TDocWindowSpec::TMoreTab& t : d.moreTabs) {
    pages->addTab(t.build(), t.caption);
    moreSearches_ << t.search;
  }
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) btnSearch2Click();
    if (i == 2) {
      if (extraShown_)
        extraShown_();
      else if (extraSearch_)
        extraSearch_();
    }
    // value() returns an empty function for an index outside the list, which the test catches
    // before the call.
    if (i > 2 && moreSearches_.value(i - 3)) moreSearches_.value(i - 3)();
  });
}

// ------------------------------------------------------------------ activation and a new document

void TDocWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Activating on those would start a new document over the one being entered.
  if (!e->spontaneous()) FormActivate();
}

// Has three outcomes: after printing nothing changes, a prepared draft has its lines read again
// under its number, and otherwise the window starts a new document. The last path ends in initTab,
// which also runs after each successful save.
void TDocWindow::FormActivate() {
  ApplyFormFont(this);
  setWindowTitle(caption_);
  btnOK->setEnabled(true);
  // An activation while the draft is being printed leaves the document on screen as it is.
  if (printing_) {
    printing_ = false;
    return;
  }
  // Leaves before the lists and initTab, which would clear the header fields and could replace the
  // number.
  if (resumesPrepared()) {
    pages->setCurrentIndex(0);
    openGridViewData(number_);
    return;
  }
  if (!entry_.formKind.isEmpty()) Session().DocFormKind = entry_.formKind;
  if (entry_.columnsFollowSettings && entry_.lineColumns) SetupGridColumns(cxGridView, entry_.lineColumns());
  if (date_) {
    // Muted because this is not the operator's change: dateCgChange would otherwise renumber the
    // draft.
    reverting_ = true;
    date_->setDateTime(QDateTime::currentDateTime());
    reverting_ = false;
  }
  if (partnerPanel) partnerPanel->reopen();
  if (queryTab) queryTab->reset();
  // The combos have to be filled before initTab, which looks up the default supplier and warehouse
  // in them by text.
  fillLists();
  applyCommonRights();
  applyRights();
  initTab();
  // isVisibleTo asks whether the panel would show inside this window, so the answer does not
  // depend on the window already being on screen.
  if (RzPanel_Tm && RzPanel_Tm->isVisibleTo(this)) RzPanel_Tm->tSptm->setFocus();
}

void TDocWindow::applyCommonRights() {
  const bool entry = entryAllowed(false);
  for (const auto& c : commands_)
    if (c.first.entryRight) c.second->setEnabled(entry);
  if (RzPanel_Tm) {
    RzPanel_Tm->setEnabled(entry);
    RzPanel_Tm->setVisible(entry);
  }
  for (const TMade& m : made_) {
    if (auto* money = dynamic_cast<TCurrencyEdit*>(m.widget)) FormatMoneyEdit(*money);
    // A field without a shown rule keeps its visibility; with one, the rule is asked again at each
    // full activation and its caption follows the widget.
    if (!m.field.shown) continue;
    const bool on = m.field.shown();
    m.widget->setVisible(on);
    if (m.caption) m.caption->setVisible(on);
  }
  if (partnerPanel) partnerPanel->applyRights();
  pending->applyRights();
  if (btn_UnChk) btn_UnChk->setEnabled(HasRight(docSpec().rights.module, docSpec().rights.cancel));
}

void TDocWindow::initTab() {
  TSessionState& s = Session();
  btnOK->setEnabled(true);
  pages->setCurrentIndex(0);
  if (partnerPanel) partnerPanel->frame->hide();
  if (pending->panel) pending->panel->hide();
  if (accountPanel_) accountPanel_->hide();
  for (const TMade& m : made_) {
    // Fields marked keep hold their content from one document to the next.
    if (m.field.keep) continue;
    switch (m.field.kind) {
      case DocField::Note:
      case DocField::Text: static_cast<QLineEdit*>(m.widget)->clear(); break;
      case DocField::Label: static_cast<QLabel*>(m.widget)->clear(); break;
      case DocField::Check: static_cast<QCheckBox*>(m.widget)->setChecked(false); break;
      case DocField::Due:
      case DocField::Paid:
      case DocField::Amount: static_cast<TCurrencyEdit*>(m.widget)->setValue(0); break;
      default: break;
    }
  }
  if (customer_) {
    // setButtons may have locked the field while the last document had lines.
    customer_->setEnabled(true);
    customerButton_->setEnabled(true);
    customer_->setText(DefaultCustomerName());
    // The edit holds just a text, so the code belonging to it is kept in the session, from where
    // header() reads it.
    s.PickedCustomerSn = DefaultCustomerSn();
  }
  if (supplier_) {
    PickText(supplier_, DefaultSupplierName());
    // Set by hand because the combo sends no signal when the default supplier was already
    // selected.
    s.PickSupplierSn = KeyOf(supplier_);
  }
  if (warehouse_) PickText(warehouse_, DefaultWarehouseName());
  if (account_) account_->setCurrentIndex(account_->count() > 0 ? 0 : -1);
  // Limits the default to the items present: with three items, 5 becomes index 2 and a negative
  // value becomes 0. A setting that is not a number also gives 0.
  if (settle_) settle_->setCurrentIndex(qBound(0, s.PaymentModeDefault.toInt(), qMax(0, settle_->count() - 1)));
  if (date_ && !keepsDate()) {
    reverting_ = true;
    date_->setDateTime(QDateTime::currentDateTime());
    reverting_ = false;
  }
  // The date was set with the handler muted, so the accepted day is brought up to date here;
  // dateCgChange compares with it and falls back to it.
  acceptedDate_ = date10();
  // A row document's draft left unsaved comes back under its own number.
  const QString resumed = ResumeDraftNumber(docSpec(), number_);
  // The number has to be settled before startDocument and the reading of the lines, which work on
  // number_.
  setShownNumber(resumed.isEmpty() ? EntryDocNo(docSpec(), acceptedDate_, number_) : resumed);
  s.DocFormKind = entry_.formKind.isEmpty() ? s.DocFormKind : entry_.formKind;
  s.EditMode.clear();
  startDocument();
  openGridViewData(number_);
  // Comes after the lines, because openGridViewData may have exchanged number_ and the amount due
  // is asked for by that number.
  updateBottomJe();
}

// ------------------------------------------------------------------ the draft

void TDocWindow::setShownNumber(const QString& number) {
  number_ = number;
  if (numberLabel) numberLabel->setText(number_);
}

TLineImportTarget TDocWindow::lineImportTarget() const {
  TLineImportTarget t;
  t.number = number_;
  t.warehouse = warehouseKey();
  t.date = date10();
  return t;
}

// An import may have put the lines under another number, which the window then takes over; an
// empty one means the present number stands. The lines and the amount due are read again in both
// cases.
void TDocWindow::linesImported(const QString& number) {
  if (!number.isEmpty() && number != number_) setShownNumber(number);
  refreshDraft();
}

void TDocWindow::openGridViewData(const QString& number) {
  // The entry tab never shows a saved document's lines as its draft: when its number has been
  // taken (a pending document moved onto it, another window saved it), it takes a new one.
  if (number == number_ && NumberHasHeader(docSpec(), number_)) {
    setShownNumber(RedrawEntryNumber(docSpec(), number_, date10()));
    fillLines(number_, CurrentRowId(cxGridView));
    return;
  }
  fillLines(number, CurrentRowId(cxGridView));
}

void TDocWindow::fillLines(const QString& number, qint64 keepId) {
  TQuery q;
  // A kind can build its statement at each call through draftLinesOf, which goes before the fixed
  // text. Either way it takes two bound values in this order: the document number and the
  // operator's name.
  OpenQuery(q, entry_.draftLinesOf ? entry_.draftLinesOf() : entry_.draftLinesSql, {number, Session().CurOperatorName});
  FillGrid(cxGridView, std::move(q), keepId);
  setButtons();
}

// Brings commands, print entries and field locks in line with whether the draft has lines, so it
// has to follow each fill of the grid.
void TDocWindow::setButtons() {
  const bool lines = cxGridView->rowCount() > 0;
  for (const auto& c : commands_)
    if (c.first.withLines) c.second->setVisible(lines);
  for (QWidget* p : prints_) p->setVisible(lines && !IsTrueText(Session().NoPrintBeforeSave));
  for (const TMade& m : made_) {
    QList<QWidget*> ws{m.widget};
    if (m.field.kind == DocField::Customer) ws << customerButton_;
    for (QWidget* w : ws) {
      // Locked follows the lines both ways. Unlocks works one way: an empty draft enables the
      // field, but lines do not disable it here.
      if (m.field.lock == LinesLock::Locked) w->setEnabled(!lines);
      if (m.field.lock == LinesLock::Unlocks && !lines) w->setEnabled(true);
    }
  }
  // Last, so that the kind's hook can adjust the states just set.
  linesShown();
}

// The buttons are updated even for a kind without an amount due. Where paid follows due, each call
// overwrites what was typed as paid.
void TDocWindow::updateBottomJe() {
  setButtons();
  if (!due_) return;
  const double due = dueOf(number_);
  due_->setValue(due);
  if (paid_ && paidFollowsDue()) paid_->setValue(due);
}

void TDocWindow::refreshDraft() {
  openGridViewData(number_);
  updateBottomJe();
}

// Year, month and day have fixed widths, so comparing two of these texts as dateCgChange does
// gives the order of the days. Without a date field the document counts as today's.
QString TDocWindow::date10() const {
  return date_ ? date_->date().toString(QStringLiteral("yyyy-MM-dd")) : QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void TDocWindow::dateCgChange() {
  if (reverting_ || !date_) return;
  const QString d = date10();
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const TDocTexts& t = docSpec().texts;
  // A day after today needs the operator's consent; on No the field goes back to the last accepted
  // day, muted so that the step back does not ask again.
  if (d > today && !AskYesNo(t.futureDate1 + d + t.futureDate2 + today + t.futureDate3)) {
    reverting_ = true;
    date_->setDate(QDate::fromString(acceptedDate_, QStringLiteral("yyyy-MM-dd")));
    reverting_ = false;
    return;
  }
  if (d == acceptedDate_) return;
  // Stored before the renumbering, so if that fails the new day still stands and later changes are
  // compared with it.
  acceptedDate_ = d;
  try {
    setShownNumber(RenumberForDate(docSpec(), number_, d));
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));  // the draft keeps its number
    return;
  }
  openGridViewData(number_);
}

// With refuse false the answer comes silently, for enabling controls; otherwise a refusal is
// shown, provided the kind has a text for it.
bool TDocWindow::entryAllowed(bool refuse) const {
  const TDocSpec& spec = docSpec();
  if (HasRight(spec.rights.module, spec.rights.entry)) return true;
  if (refuse && !entry_.entryRefusal.isEmpty()) ShowInfo(entry_.entryRefusal);
  return false;
}

QString TDocWindow::warehouseKey() const { return KeyOf(warehouse_); }

bool TDocWindow::warehouseChosen() const {
  if (warehouse_ && warehouse_->count() > 0 && warehouse_->currentIndex() >= 0) return true;
  ShowInfo(docSpec().texts.noWarehouse);
  return false;
}

TDocHeaderValues TDocWindow::header() const {
  TDocHeaderValues h;
  h.number = number_;
  if (customer_) {
    h.partnerText = customer_->text();
    // The code comes from the session and not from the edit, so whatever changes the customer's
    // text has to keep PickedCustomerSn in step.
    h.partnerSn = Session().PickedCustomerSn;
  } else if (supplier_) {
    h.partnerText = supplier_->currentText();
    h.partnerSn = KeyOf(supplier_);
  }
  if (warehouse_) {
    h.warehouseText = warehouse_->currentText();
    h.warehouseSn = KeyOf(warehouse_);
  }
  if (handler_) {
    h.clerkText = handler_->currentText();
    h.clerkSn = KeyOf(handler_);
  }
  h.date = date10();
  // A plain date field gives the day alone; a date and time field replaces it with the full
  // moment.
  if (date_ && !qobject_cast<QDateEdit*>(date_)) h.date = date_->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (due_) h.due = due_->value();
  if (paid_) h.paid = paid_->value();
  if (note_) h.note = note_->text();
  if (account_) h.account = account_->currentText();
  // No selection (-1) is passed on as mode 0.
  if (settle_) h.settleMode = qMax(0, settle_->currentIndex());
  if (tsn2) h.originalNo = tsn2->text();
  if (tfpno) h.invoiceNo = tfpno->text();
  if (tfpje) h.invoiceAmount = tfpje->value();
  if (tyf) h.freight = tyf->value();
  if (tbzf) h.packing = tbzf->value();
  if (chkYf) h.ourFreight = chkYf->isChecked();
  return h;
}

bool TDocWindow::btnOKClick() {
  // F5 calls this directly, past the button, so the disabled state has to be tested here. While a
  // draft is printing nothing is saved.
  if (!btnOK->isEnabled() || printing_) return false;
  btnOK->setEnabled(false);  // a second click cannot start a second save
  const TSaveResult r = saveDocument();
  btnOK->setEnabled(true);
  // A refused save leaves the number, the fields and the lines as they are, so the operator can
  // correct them and try again.
  if (!r.saved) return false;
  // Has to run before initTab, which clears the fields and moves on to the next number.
  savedDocument(r);
  initTab();
  return true;
}

void TDocWindow::btnDelClick() {
  const qint64 id = CurrentRowId(cxGridView);
  // Id 0 means the grid has no current row. The right is checked before the question, so nobody is
  // asked about something they may not do.
  if (!id || !entryAllowed()) return;
  if (!AskYesNo(docSpec().texts.askDeleteLine)) return;
  DeleteDraftLine(docSpec(), number_, id);
  refreshDraft();
}

void TDocWindow::tSptmEnter(const QString& code) {
  const TScan r = scan(code);
  // A scan can hand back another number, and may ask for the input to be cleared, even when it
  // added nothing; both are therefore handled before the test of added.
  if (r.number != number_) setShownNumber(r.number);
  if (r.clearField && RzPanel_Tm) RzPanel_Tm->tSptm->clear();
  if (!r.added) return;
  // Fills directly with the scanned line's id instead of keeping the current row, so that
  // modifyLine below opens on that line.
  fillLines(number_, r.lineId);
  updateBottomJe();
  if (RzPanel_Tm && RzPanel_Tm->actOpenEditor->isChecked()) modifyLine();
}

void TDocWindow::printDraft(bool toPrinter) {
  if (cxGridView->rowCount() == 0 || IsTrueText(Session().NoPrintBeforeSave) || !mayPrintDraft()) return;
  // While this is set btnOKClick refuses to save, and an activation in the meantime leaves the
  // document on screen.
  printing_ = true;
  if (PrintDraftReport(cxGridView, [this](TReport& r) { prepareDraftPrint(r); }, toPrinter, this)) setButtons();
  printing_ = false;
}

void TDocWindow::runOnDraft(const QString& form, const QString& editMode) {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  // EditMode tells the form how it was opened and is emptied after it closes; without a mode
  // given, the session's value is left untouched. The draft is read again whatever the form did.
  if (!editMode.isEmpty()) s.EditMode = editMode;
  RunRegisteredForm(form, this);
  if (!editMode.isEmpty()) s.EditMode.clear();
  refreshDraft();
}

void TDocWindow::pickContract(QLabel* message, const QString& callerModule, const QString& addMode) {
  if (!entryAllowed()) return;
  TSessionState& s = Session();
  s.CallerModule = callerModule;
  // DialogArgument decides the mode: empty means choosing a contract, filled means editing the one
  // it names. The message is cleared before choosing, so a cancelled choice leaves it blank;
  // editing does not touch it.
  if (s.DialogArgument.isEmpty()) {
    s.EditMode = addMode;
    message->clear();
    if (RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this) && !s.DialogArgument.isEmpty())
      message->setText(QStringLiteral("合同编号：") + s.DialogArgument);
  } else {
    s.EditMode = QStringLiteral("modi");
    RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this);
  }
  s.EditMode.clear();
  s.CallerModule.clear();
}

// ------------------------------------------------------------------ the pending tab

void TDocWindow::btnSearch2Click() { pending->search(); }

void TDocWindow::setShspList() { pending->showLines(); }

void TDocWindow::approveSelected(const std::function<bool()>& allowed, bool dated) {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || (allowed && !allowed())) return;
  // The rules come from the selected document's number through specOf and need not be those of
  // docSpec(), the kind this window enters.
  const TDocSpec& spec = specOf(no);
  if (!AskYesNo(spec.texts.askApproveOne)) return;
  if (dated) {
    // CanCheckDoc answers "ok" or a text to show. The date is cut to its first ten characters,
    // which drops a time part.
    const QString can = CanCheckDoc(no, cxGrid2View->currentValue(pending->dateField()).toString().left(10));
    if (can != QLatin1String("ok")) {
      ShowInfo(can);
      return;
    }
  }
  ApproveOne(spec, no);
  btnSearch2Click();
}

void TDocWindow::approveListed(const std::function<bool()>& allowed, bool dated) {
  if (pending->list->shownRows().empty() || (allowed && !allowed())) return;
  if (!AskYesNo(docSpec().texts.askApproveAll)) return;
  // Left empty when dated is false, which means ApproveAllBy gets no date check.
  std::function<QString(const QString&, const QString&)> check;
  if (dated) check = [](const QString& n, const QString& d) { return CanCheckDoc(n, d.left(10)); };
  // Each number is resolved to its own document kind. specOf returns a reference, so its address
  // can be handed on.
  ApproveAllBy([this](const QString& n) { return &specOf(n); }, pending->listedDocs(), check);
  btnSearch2Click();
}

void TDocWindow::deleteSelectedDoc() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  DeletePendingDoc(specOf(no), no);
  btnSearch2Click();
}

void TDocWindow::deleteSelectedLine() {
  const QString no = pending->selectedNumber();
  // A line id of 0 means no line is selected; both the document and the line are needed to delete.
  const qint64 id = pending->selectedLineId();
  if (no.isEmpty() || !id) return;
  DeletePendingLine(specOf(no), no, id);
  btnSearch2Click();
}

void TDocWindow::redrawEntryNumber() {
  // Takes another number regardless of whether the present one is in use, then reads the draft and
  // the pending list again.
  setShownNumber(RedrawEntryNumber(docSpec(), number_, date10()));
  refreshDraft();
  btnSearch2Click();
}

// ------------------------------------------------------------------ closing and keys

bool TDocWindow::FormClose() {
  const TDocSpec& spec = docSpec();
  // Copied so that discarding removes the rows of the very draft the question was about.
  const QString number = number_;
  return ConfirmCloseWithDraft(
      spec.texts.closeUnsaved, DraftLineCount(spec, number) > 0, [this] { return saveDraft(); },
      [&spec, number] { DeleteDraftRows(spec, number); });
}

void TDocWindow::reject() {
  // A second Escape or exit click while the question is open is ignored, so it is not asked twice.
  if (closing_) return;
  closing_ = true;
  const bool ok = FormClose();
  closing_ = false;
  if (ok) QDialog::reject();
}

void TDocWindow::closeEvent(QCloseEvent* e) {
  // A close event arriving while a close is already under way is accepted without a second
  // question.
  if (closing_) {
    e->accept();
    return;
  }
  if (!FormClose()) {
    e->ignore();
    return;
  }
  // The close box ends the window as Escape does: through done(), where the kinds forget what
  // the window held (the sale or receipt being returned whole).
  closing_ = true;
  // Names the base class on purpose: this window's own reject would ask about the draft again. A
  // hidden window has no dialog run to end.
  if (isVisible()) QDialog::reject();
  closing_ = false;
  e->accept();
}

bool TDocWindow::FormKeyDown(int key) {
  // The order sets the priority: the kind's own keys first, then those of the page shown, and
  // Escape last, so a page can use Escape for itself before it closes the window.
  if (kindKey(key)) return true;
  const int tab = pages->currentIndex();
  if (tab == 0) {
    if (partnerPanel && partnerPanel->key(key, this)) return true;
    // Commands are tried before F5, so a kind that gives a command this key replaces the save.
    for (const auto& c : commands_)
      if (c.first.key == key && c.first.run) {
        c.first.run();
        return true;
      }
    if (key == Qt::Key_F5) {
      btnOKClick();
      return true;
    }
  } else if (tab == 1) {
    if (pending->handleKey(key)) return true;
  } else if (key == Qt::Key_F2 && tab == 2 && extraSearch_) {
    extraSearch_();
    return true;
  } else if (key == Qt::Key_F2 && tab > 2 && moreSearches_.value(tab - 3)) {
    moreSearches_.value(tab - 3)();
    return true;
  }
  if (key != Qt::Key_Escape) return false;
  reject();
  return true;
}

void TDocWindow::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void TDocWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (!pending) return;  // still being built
  if (sizedPendingLines_) pending->placeLines(height());
}

