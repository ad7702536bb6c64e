// The current stock windows.
#include "inventory/kccxform.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docmenus.h"
#include "document/partnerpanel.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The text of the class boxes when no single class is chosen. It is display text: the queries go
// by the all-classes flag and the class number kept beside the box, so a reset has to set the box,
// the number and the flag together.
const QString kAllClasses = QStringLiteral("所有类别");
const QString kNotInBuild = QStringLiteral("该功能尚未包含在本版本中。");

// Saving, loading and the layout menu of the first list all go through this folder, so a layout
// written by one of them is found by the others.
QString LayoutFolder() { return ProgramPath(QStringLiteral("Layout")); }

// Runs fn when the widget is pressed (the read-only class boxes open the class panel).
class TPressFilter : public QObject {
public:
  // The filter is a child of the widget it watches. Callers create it with new and keep no
  // pointer, because Qt deletes it together with the widget.
  TPressFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) { w->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    // fn_ runs first and the press is then passed on, since the base filter returns false. The box
    // still gets its normal mouse handling, such as taking the focus.
    if (e->type() == QEvent::MouseButtonPress) fn_();
    return QObject::eventFilter(o, e);
  }

private:
  std::function<void()> fn_;
};

// Signals are blocked while the list is rebuilt, so that neither the filling nor the choice of the
// first entry starts a query through currentIndexChanged. The caller runs the query itself once
// all fields are set. An empty list ends with index -1.
void FillWarehouses(TKeyedComboBox* box, bool withAll, bool boundWithoutAll) {
  const QSignalBlocker block(box);
  FillComboItems(box, StockWarehouseItems(withAll, boundWithoutAll));
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// Every class with the root, as a tree keyed by gc_key / gc_pid; the root chosen.
void FillClasses(QTreeWidget* tree) {
  // Blocked so that the item change handlers do not run on a half-built tree. The price is that
  // callers have to do what those handlers do, as reload does with MarkCurrent and the goods tab
  // with loadGoods.
  const QSignalBlocker block(tree);
  tree->clear();
  QHash<int, QTreeWidgetItem*> byKey;
  // The tree is built in two passes. Rows come in gc_sn order, which does not promise a parent
  // before its children, so every item is created first and hung into the tree afterwards.
  QList<QPair<int, QTreeWidgetItem*>> items;
  TQuery q;
  OpenQuery(q, QStringLiteral("select gc_key, gc_name, gc_pid, coalesce(gc_sn,'') as gc_sn, gc_jm from tzb_goodsclass "
                              "order by gc_sn, gc_key"));
  for (; !q.eof(); q.next()) {
    auto* it = new QTreeWidgetItem({q.text(QStringLiteral("gc_name"))});
    // Each node carries its data in three roles that the rest of the file reads: UserRole holds
    // gc_sn, +1 the root flag (gc_pid is 0) and +2 gc_jm. A change here has to be followed in
    // IsRoot, btnOKClick, filterGoods and tlbKeyUp.
    it->setData(0, Qt::UserRole, q.text(QStringLiteral("gc_sn")));
    it->setData(0, Qt::UserRole + 1, q.integer(QStringLiteral("gc_pid")) == 0);
    it->setData(0, Qt::UserRole + 2, q.text(QStringLiteral("gc_jm")));
    byKey.insert(q.integer(QStringLiteral("gc_key")), it);
    items << qMakePair(q.integer(QStringLiteral("gc_pid")), it);
  }
  for (const auto& [parent, it] : items) {
    // value() gives a null pointer for an unknown key. A class whose parent is not in the table,
    // or that names itself as parent, is therefore put at the top level instead of being lost.
    if (QTreeWidgetItem* p = byKey.value(parent); p && p != it) p->addChild(it);
    else tree->addTopLevelItem(it);
  }
  tree->expandToDepth(0);
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

// No node counts as the root, so an empty tree or a missing choice means all classes and callers
// need no null check of their own.
bool IsRoot(const QTreeWidgetItem* it) { return !it || it->data(0, Qt::UserRole + 1).toBool(); }

// The chosen node is drawn bold in red, the others plain.
void MarkCurrent(QTreeWidget* tree) {
  // The whole tree is walked on each change because the node that was marked before has to go back
  // to plain black as well.
  for (QTreeWidgetItemIterator i(tree); *i; ++i) {
    QFont f = (*i)->font(0);
    const bool cur = *i == tree->currentItem();
    f.setBold(cur);
    (*i)->setFont(0, f);
    (*i)->setForeground(0, cur ? QBrush(Qt::red) : QBrush(Qt::black));
  }
}

// Puts a fixed text in the footer of one column. A field without a column is passed over silently,
// so a misspelt field name shows up as a missing footer and not as an error.
void ShowFooterLabel(TDataGrid* grid, const char* field, const QString& text) {
  if (TGridColumn* c = grid->columnByField(QString::fromLatin1(field))) {
    c->summary().setKind(SummaryKind::Label);
    c->summary().setPrefix(text);
  }
}
// The footer counts rows, so the format is "0" without decimals. The prefix allows text and number
// in one cell, as in the list by date; the other lists put the text under the column before.
void ShowCountFooter(TDataGrid* grid, const char* field, const QString& prefix = {}) {
  if (TGridColumn* c = grid->columnByField(QString::fromLatin1(field))) {
    c->summary().setKind(SummaryKind::Count);
    c->summary().setPrefix(prefix);
    c->summary().setDisplayFormat(QStringLiteral("0"));
  }
}

void Fill(TDataGrid* grid, const TQueryStatement& st) {
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  // The query is moved into the grid, so q must not be read after this line.
  FillGrid(grid, std::move(q));
  grid->setFooterVisible(true);
}

// A registered window of another part of the system, given its caption (and prepared by the
// caller), run modally and freed. False when this build does not hold it (said).
bool RunOther(const QString& form, QWidget* owner, const QString& caption = {},
              const std::function<void(QDialog*)>& prepare = {}) {
  QDialog* d = CreateRegisteredForm(form, owner);
  if (!d) {
    ShowInfo(kNotInBuild);
    return false;
  }
  if (!caption.isEmpty()) d->setWindowTitle(caption);
  // Runs between creation and showing, which lets the caller fill labels and fields of a window
  // whose class is not known here.
  if (prepare) prepare(d);
  RunModal(d);
  // The window is freed here, so nothing can be read from it after the call. The result true says
  // that the window was run, not that the operator confirmed it; callers that refresh afterwards
  // do so after a cancel too.
  delete d;
  return true;
}

// The list in a template of the folder "report", read as "frxDBDataset1", in the preview.
void PrintStockList(QWidget* owner, const QString& templ, const TDataGrid* grid, const QList<QPair<QString, QString>>& vars) {
  // An empty list ends here without a message and before the template is loaded.
  if (grid->rowCount() == 0) return;
  TReport report;
  try {
    LoadReportTemplate(report, templ);
  } catch (const std::exception& e) {
    // A template that cannot be loaded is reported to the operator and printing stops, so the
    // exception does not leave the click handler.
    ShowInfo(ExceptionText(e));
    return;
  }
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  for (const auto& [name, value] : vars) v.set(name, value);
  ApplyPrintVars(report, v);
  report.setDataset(kPrintDataset, grid->fields(), ListRowsForPrint(grid));
  ShowReport(report, owner);
}

}  // namespace

// ---------------------------------------------------------------- class panel

TStockClassPanel::TStockClassPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("RzPanel_GClass"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* lay = new QVBoxLayout(this);
  tree = new QTreeWidget(this);
  tree->setHeaderHidden(true);
  lay->addWidget(tree, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("确定"), this);
  auto* exit = MakeButton(QStringLiteral("退出"), this);
  row->addWidget(ok);
  row->addWidget(exit);
  lay->addLayout(row);
  resize(260, 340);
  // The panel starts hidden. A press on a class box moves it under that box and shows it.
  hide();
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { hide(); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
  // Choosing a node by mouse or keyboard moves the red mark. The choice is handed on by OK or a
  // double click, so browsing the tree starts no query.
  connect(tree, &QTreeWidget::currentItemChanged, this, [this] { MarkCurrent(tree); });
}

// FillClasses blocks the tree's signals, so the mark has to be set here by hand; otherwise the
// root would be chosen but drawn plain.
void TStockClassPanel::reload() {
  FillClasses(tree);
  MarkCurrent(tree);
}

void TStockClassPanel::btnOKClick() {
  const QTreeWidgetItem* it = tree->currentItem();
  if (!it) return;
  // Hidden before the callback, because the callback runs the query and the panel would otherwise
  // stay over the list meanwhile.
  hide();
  // Passes the name for the box, the class number for the query and whether the node is a root.
  // The receiver needs the flag because a root stands for all classes, whatever its number is.
  if (onChosen) onChosen(it->text(0), it->data(0, Qt::UserRole).toString(), IsRoot(it));
}

// ---------------------------------------------------------------- search dialog

TF_Kccx_Cx::TF_Kccx_Cx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kccx_Cx"));
  setWindowTitle(QStringLiteral("查找"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  comCk = new TKeyedComboBox(this);
  tGhs = new QLineEdit(this);
  DropUnsafeTyping(tGhs);
  auto* btnGhs = MakeButton(QStringLiteral("…"), this);
  btnGhs->setMaximumWidth(28);
  btnGhs->setToolTip(QStringLiteral("查询此供货商所供商品的供货情况"));
  comKc = new QComboBox(this);
  // The blank first entry lets the operator leave the stock comparison out; fillFilter then hands
  // over an empty operator.
  comKc->addItem(QString());
  comKc->addItems(StockCompareOperators());
  tkc = new QLineEdit(this);
  tkc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}")), tkc));
  form->addWidget(new QLabel(QStringLiteral("仓库名称："), this), 0, 0);
  form->addWidget(comCk, 0, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("供货商："), this), 1, 0);
  form->addWidget(tGhs, 1, 1);
  form->addWidget(btnGhs, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("库存量："), this), 2, 0);
  auto* kc = new QHBoxLayout;
  kc->addWidget(comKc);
  kc->addWidget(tkc, 1);
  form->addLayout(kc, 2, 1, 1, 2);
  lay->addLayout(form);
  RzPanel_Ghs = new QFrame(this);
  RzPanel_Ghs->setObjectName(QStringLiteral("RzPanel_Ghs"));
  RzPanel_Ghs->setFrameShape(QFrame::StyledPanel);
  auto* pl = new QVBoxLayout(RzPanel_Ghs);
  gridGhs = new TDataGrid(RzPanel_Ghs);
  SetupGridColumns(gridGhs, {{"ghs_sn", "编号", 70}, {"ghs_name", "供货商名称", 200}});
  pl->addWidget(gridGhs);
  auto* pr = new QHBoxLayout;
  pr->addStretch(1);
  auto* pOk = MakeButton(QStringLiteral("确定"), RzPanel_Ghs);
  auto* pExit = MakeButton(QStringLiteral("退出"), RzPanel_Ghs);
  pr->addWidget(pOk);
  pr->addWidget(pExit);
  pl->addLayout(pr);
  lay->addWidget(RzPanel_Ghs, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btnOk = MakeButton(QStringLiteral("确定(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  bottom->addWidget(btnOk);
  bottom->addWidget(btnExit);
  lay->addLayout(bottom);
  resize(420, 200);

  connect(btnGhs, &QPushButton::clicked, this, [this] { tGhsKeyUp(); });
  // textEdited fires for typing but not for setText. With textChanged, pickSupplier would open the
  // supplier panel again by writing the chosen name into the box.
  connect(tGhs, &QLineEdit::textEdited, this, [this] { tGhsKeyUp(); });
  connect(pOk, &QPushButton::clicked, this, [this] { pickSupplier(); });
  connect(pExit, &QPushButton::clicked, RzPanel_Ghs, &QWidget::hide);
  gridGhs->onDoubleClick = [this](int) { pickSupplier(); };
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Kccx_Cx::FormActivate() {
  ApplyFormFont(this);
  // The number of the chosen supplier lives in the session, not in the dialog. It is cleared on
  // each showing so that a supplier picked in an earlier search does not get into this one.
  Session().PickSupplierSn.clear();
  tGhs->clear();
  tGhs->setFocus();
  RzPanel_Ghs->hide();
  FillWarehouses(comCk, true, true);
  TQuery q;
  // Suppliers with a non-zero ghs_forbid are left out; coalesce makes a null count as 0, so such
  // rows stay in the list.
  OpenQuery(q, QStringLiteral("select id, ghs_sn, ghs_name, ghs_jm from tzb_ghsxx where coalesce(ghs_forbid,0)=0 order by id"));
  FillGrid(gridGhs, std::move(q));
}

// Serves both typing and the "…" button, so the button opens the panel already narrowed to the
// text in the box. Blank text removes the filter and lists every loaded supplier.
void TF_Kccx_Cx::tGhsKeyUp() {
  RzPanel_Ghs->show();
  const QString t = tGhs->text().trimmed();
  if (t.isEmpty()) {
    gridGhs->setFilter({});
    return;
  }
  // A row stays when its name, ghs_jm or number contains the text anywhere, in either case. The
  // text is captured by value because the filter outlives this call.
  gridGhs->setFilter([this, t](int row) {
    for (const char* f : {"ghs_name", "ghs_jm", "ghs_sn"})
      if (gridGhs->value(row, QString::fromLatin1(f)).toString().contains(t, Qt::CaseInsensitive)) return true;
    return false;
  });
}

void TF_Kccx_Cx::pickSupplier() {
  const int row = gridGhs->currentRow();
  if (row < 0) return;
  tGhs->setText(gridGhs->value(row, QStringLiteral("ghs_name")).toString());
  // The box shows the name while the session keeps the number. fillFilter passes on both, so the
  // two are set together here.
  Session().PickSupplierSn = gridGhs->value(row, QStringLiteral("ghs_sn")).toString();
  RzPanel_Ghs->hide();
}

void TF_Kccx_Cx::btnOkClick() {
  // This is the sign of a confirmed search: btn_CzClick tests the session value and not the
  // dialog's result. Leaving by Exit or Esc keeps it empty.
  Session().DialogArgument = QStringLiteral("1");
  accept();
}

// Overwrites the warehouse and adds the supplier and stock conditions. Class, search text and the
// two check boxes are not touched, so those of the main window still count in a search from the
// dialog.
void TF_Kccx_Cx::fillFilter(TStockFilter& f) const {
  f.warehouse = comCk->currentKey();
  f.fromDialog = true;
  f.supplierText = tGhs->text();
  f.supplierSn = Session().PickSupplierSn;
  f.compare = comKc->currentText();
  f.compareQty = tkc->text().toDouble();
}

void TF_Kccx_Cx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Kccx_Cx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOkClick();
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TF_Kccx

TF_Kccx::TF_Kccx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kccx"));
  setWindowTitle(QStringLiteral("当前库存查询"));
  auto* lay = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  lay->addWidget(cxPage);
  auto* t1 = new QWidget(cxPage);
  auto* t2 = new QWidget(cxPage);
  auto* t3 = new QWidget(cxPage);
  cxPage->addTab(t1, QStringLiteral("库存变动情况"));
  cxPage->addTab(t2, QStringLiteral("历史库存查询"));
  cxPage->addTab(t3, QStringLiteral("商品信息查询"));
  buildTab1(t1);
  buildTab2(t2);
  buildTab3(t3);
  RzPanel_GClass = new TStockClassPanel(this);
  // One panel serves the class boxes of two tabs. classTab2_, set by the press that opened it,
  // decides which box, number and flag take the choice and which query runs.
  RzPanel_GClass->onChosen = [this](const QString& name, const QString& sn, bool root) {
    if (classTab2_) {
      tsplb2->setText(name);
      class2_ = sn, allClasses2_ = root;
      btnSearch1Click();
    } else {
      tsplb->setText(name);
      class1_ = sn, allClasses1_ = root;
      btnCx1Click();
    }
  };
  // Connected after the tabs and the panel exist. Adding the first tab already emits
  // currentChanged, and the handler uses the panel and would start queries during construction.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    // The panel belongs to the window and not to a tab page, so it would otherwise stay open over
    // the next tab.
    RzPanel_GClass->hide();
    if (i == 1) {
      // Opening this tab clears the name and queries at once; warehouse, class and date keep what
      // was last set.
      tName->clear();
      btnSearch1Click();
    } else if (i == 2) {
      tlb->clear();
      tbm->clear();
      {
        const QSignalBlocker b(chkDisp);
        chkDisp->setChecked(false);
      }
      // The tree is filled without signals, so the goods are not filtered by the new choice yet.
      // loadGoods after it reads the list and applies the filter with the root chosen.
      FillClasses(DBTreeView1);
      loadGoods();
    }
  });
  resize(1180, 700);
}

void TF_Kccx::buildTab1(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* tools = new QHBoxLayout;
  btn_Cz = MakeButton(QStringLiteral("查找"), page);
  btn_All = MakeButton(QStringLiteral("全部"), page);
  btn_Ckmx = MakeButton(QStringLiteral("查看明细"), page);
  btnKchd = MakeButton(QStringLiteral("库存核对"), page);
  btn_Xgjj = MakeButton(QStringLiteral("修改均价"), page);
  btn_Prin = MakeButton(QStringLiteral("打印"), page);
  btn_Export = MakeButton(QStringLiteral("导出"), page);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {btn_Cz, btn_All, btn_Ckmx, btnKchd, btn_Xgjj, btn_Prin, btn_Export, btn_Exit}) tools->addWidget(b);
  tools->addStretch(1);
  v->addLayout(tools);
  auto* bar = new QHBoxLayout;
  comCk = new TKeyedComboBox(page);
  comCk->setMinimumWidth(120);
  tsplb = new QLineEdit(kAllClasses, page);
  tsplb->setReadOnly(true);
  tsplb->setMaximumWidth(130);
  tkey = new QLineEdit(page);
  DropUnsafeTyping(tkey);
  btnCx1 = MakeButton(QStringLiteral("查询(F2)"), page);
  chk0 = new QCheckBox(QStringLiteral("不显示库存为零的商品"), page);
  chkJy = new QCheckBox(QStringLiteral("显示禁用商品"), page);
  bar->addWidget(new QLabel(QStringLiteral("仓库："), page));
  bar->addWidget(comCk);
  bar->addWidget(new QLabel(QStringLiteral("商品类别："), page));
  bar->addWidget(tsplb);
  bar->addWidget(new QLabel(QStringLiteral("商品编号名称或规格："), page));
  bar->addWidget(tkey, 1);
  bar->addWidget(btnCx1);
  bar->addWidget(chk0);
  bar->addWidget(chkJy);
  v->addLayout(bar);
  cxGrid1View = new TDataGrid(page);
  cxGrid1View->setToolTip(QStringLiteral("红色代表当前库存小于最低库存"));
  cxGrid1View->setLayoutName(QStringLiteral("kccx"), LayoutFolder());
  v->addWidget(cxGrid1View, 1);

  connect(btn_Cz, &QPushButton::clicked, this, [this] { btn_CzClick(); });
  connect(btn_All, &QPushButton::clicked, this, [this] { btn_AllClick(); });
  connect(btn_Ckmx, &QPushButton::clicked, this, [this] { btn_CkmxClick(); });
  connect(btnKchd, &QPushButton::clicked, this, [this] { btnKchdClick(); });
  connect(btn_Xgjj, &QPushButton::clicked, this, [this] { btn_XgjjClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnCx1, &QPushButton::clicked, this, [this] { btnCx1Click(); });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnCx1Click(); });
  // currentIndexChanged also fires when code changes the box. suppress_ holds the query back while
  // several fields are being reset, so that one query runs at the end instead of one per field.
  connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
    if (!suppress_) btnCx1Click();
  });
  for (QCheckBox* c : {chk0, chkJy})
    connect(c, &QCheckBox::clicked, this, [this] {
      if (!suppress_) btnCx1Click();
    });
  new TPressFilter(tsplb, [this] {
    classTab2_ = false;
    // The panel is a child of the window, so the box's lower left corner is converted to window
    // coordinates. A box 24 high at (200, 60) in the window puts the panel at (200, 84), directly
    // below it.
    RzPanel_GClass->move(tsplb->mapTo(this, QPoint(0, tsplb->height())));
    RzPanel_GClass->show();
    RzPanel_GClass->raise();
  });
  // Stock below the minimum stock is drawn red across the row.
  cxGrid1View->cellTextColor = [this](int row, const QString&, const QVariant&) {
    // g_zdkc has no column in applyColumns and is read from the row by name, so the stock
    // statement has to keep supplying it. An invalid QColor means that no special colour is set.
    return BelowMinimumStock(cxGrid1View->value(row, QStringLiteral("kcsl")).toDouble(),
                             cxGrid1View->value(row, QStringLiteral("g_zdkc")).toDouble())
               ? QColor(Qt::red)
               : QColor();
  };
  cxGrid1View->onDoubleClick = [this](int) { btn_CkmxClick(); };
  cxGrid1View->onContextMenu = [this](QMenu& m, int) {
    // The menu entry follows the button, which FormActivate sets from the operator's right, so
    // that right is tested in one place.
    m.addAction(QStringLiteral("修改成本均价(&W)"), this, [this] { btn_XgjjClick(); })->setEnabled(btn_Xgjj->isEnabled());
    m.addAction(QStringLiteral("查看该商品变动情况(&X)"), this, [this] { btn_CkmxClick(); });
    m.addAction(QStringLiteral("复制商品名称(&Y)"), this, [this] {
      QApplication::clipboard()->setText(cxGrid1View->currentValue(QStringLiteral("g_name")).toString());
    });
    m.addAction(QStringLiteral("复制商品编号(&Z)"), this, [this] {
      QApplication::clipboard()->setText(cxGrid1View->currentValue(QStringLiteral("g_sn")).toString());
    });
    m.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { btn_ExportClick(); });
    m.addAction(GridLayoutMenuCaption(), this,
                [this] { GridLayoutMenuChosen(QStringLiteral("kccx"), *cxGrid1View, LayoutFolder()); });
  };
}

void TF_Kccx::buildTab2(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  comCk2 = new TKeyedComboBox(page);
  comCk2->setMinimumWidth(120);
  tsplb2 = new QLineEdit(kAllClasses, page);
  tsplb2->setReadOnly(true);
  tsplb2->setMaximumWidth(130);
  // Changing the date runs no query. It takes effect with the button, F2, Enter in the name box,
  // or a new warehouse or class.
  tdate1 = new TDateEdit(QDate::currentDate(), page);
  tName = new QLineEdit(page);
  DropUnsafeTyping(tName);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询(F2)"), page);
  auto* btnExport1 = MakeButton(QStringLiteral("导出"), page);
  auto* btnExit1 = MakeButton(QStringLiteral("退出"), page);
  bar->addWidget(new QLabel(QStringLiteral("仓库："), page));
  bar->addWidget(comCk2);
  bar->addWidget(new QLabel(QStringLiteral("商品类别："), page));
  bar->addWidget(tsplb2);
  bar->addWidget(new QLabel(QStringLiteral("截止时间："), page));
  bar->addWidget(tdate1);
  bar->addWidget(new QLabel(QStringLiteral("商品名称或编号："), page));
  bar->addWidget(tName, 1);
  bar->addWidget(btnSearch1);
  bar->addWidget(btnExport1);
  bar->addWidget(btnExit1);
  v->addLayout(bar);
  cxGrid2View = new TDataGrid(page);
  v->addWidget(cxGrid2View, 1);
  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(tName, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });
  connect(btnExport1, &QPushButton::clicked, this, [this] { ExportShownList(cxGrid2View); });
  connect(btnExit1, &QPushButton::clicked, this, &QDialog::reject);
  connect(comCk2, &QComboBox::currentIndexChanged, this, [this] {
    if (!suppress_) btnSearch1Click();
  });
  new TPressFilter(tsplb2, [this] {
    // Has to be set before the panel is shown: it tells onChosen that the choice is for the
    // history tab.
    classTab2_ = true;
    RzPanel_GClass->move(tsplb2->mapTo(this, QPoint(0, tsplb2->height())));
    RzPanel_GClass->show();
    RzPanel_GClass->raise();
  });
}

void TF_Kccx::buildTab3(QWidget* page) {
  auto* h = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("类别信息"), page));
  auto* lb = new QHBoxLayout;
  lb->addWidget(new QLabel(QStringLiteral("类别名称："), page));
  tlb = new QLineEdit(page);
  DropUnsafeTyping(tlb);
  lb->addWidget(tlb);
  left->addLayout(lb);
  DBTreeView1 = new QTreeWidget(page);
  DBTreeView1->setHeaderHidden(true);
  DBTreeView1->setMaximumWidth(240);
  left->addWidget(DBTreeView1, 1);
  h->addLayout(left);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("商品列表"), page));
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("商品信息查询(F6)："), page));
  tbm = new QLineEdit(page);
  DropUnsafeTyping(tbm);
  bar->addWidget(tbm, 1);
  bar->addWidget(new QLabel(QStringLiteral("(输入商品编码、名称、拼音简码查询)"), page));
  chkDisp = new QCheckBox(QStringLiteral("显示禁用商品"), page);
  bar->addWidget(chkDisp);
  right->addLayout(bar);
  cxGrid3View = new TDataGrid(page);
  right->addWidget(cxGrid3View, 1);
  h->addLayout(right, 1);
  // textChanged here and textEdited for the class box: the goods filter has to follow a clearing
  // by code as well, while a cleared class box must not move the choice in the tree.
  connect(tbm, &QLineEdit::textChanged, this, [this] { filterGoods(); });
  connect(tlb, &QLineEdit::textEdited, this, [this] { tlbKeyUp(); });
  // Disabled goods are chosen in the statement, so this box reads the list again. Class and text
  // only filter rows that are already loaded.
  connect(chkDisp, &QCheckBox::clicked, this, [this] { loadGoods(); });
  connect(DBTreeView1, &QTreeWidget::currentItemChanged, this, [this] {
    MarkCurrent(DBTreeView1);
    filterGoods();
  });
}

// Runs on each activation, before the first query, so that rights and parameters changed since the
// last showing take effect. Column fields have to match the field names of the statements that
// fill the grids.
void TF_Kccx::applyColumns() {
  const TSessionState& s = Session();
  SetupGridColumns(cxGrid1View, {{"g_sn", "商品编号", 90},
                                 {"g_name", "商品名称", 170},
                                 {"gc_name", "商品类别", 80},
                                 {"dw_name", "单位", 45},
                                 {"gg_name", "规格型号", 80},
                                 {"color_name", "颜色", 50},
                                 {"hj_name", "所在库位", 70},
                                 {"kcsl", "当前库存", 75, ColumnKind::Qty, false, true},
                                 {"kczsl", "帐面库存", 75, ColumnKind::Qty, false, true},
                                 {"xssl", "销售总数", 75, ColumnKind::Qty, false, true},
                                 {"g_scjj", "上次进价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"cbjj", "成本均价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"g_sj", "预设售价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                 {"xszje", "售价总值", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                 {"kczje", "库存总值", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"g_sccs", "生产厂商", 90},
                                 {"g_jy", "禁用", 40},
                                 {"dw_name2", "单位2", 45},
                                 {"fzkc", "单位2库存", 75, ColumnKind::Qty, false, true},
                                 {"g_zhxs", "转换系数", 60, ColumnKind::Qty},
                                 {"g_bz", "备注", 100}});
  ShowFooterLabel(cxGrid1View, "g_sn", QStringLiteral("合计："));
  ShowCountFooter(cxGrid1View, "g_name");
  // Hidden before the layout is loaded and absent from the rules below, so the column is off by
  // default but a saved layout can bring it back.
  cxGrid1View->columnByField(QStringLiteral("g_sccs"))->setVisible(false);
  // The saved layout first, then what rights and parameters hide: a layout never shows a
  // column that the operator may not see.
  LoadGridLayout(QStringLiteral("kccx"), *cxGrid1View, LayoutFolder());
  const bool extra = IsTrueText(s.ShowFirstExtraUnitQty);
  // Each rule sets the visibility both ways, so it also shows a column that the layout had hidden;
  // xssl with its constant true is shown whatever was saved. Without the right to see cost prices,
  // g_scjj, cbjj and kczje all go, since the stock value divided by the quantity would give the
  // cost away.
  const struct {
    const char* field;
    bool shown;
  } rules[] = {
      {"g_scjj", s.CanSeeCostPrice},       {"cbjj", s.CanSeeCostPrice},   {"kczje", s.CanSeeCostPrice},
      {"g_sj", s.CanSeeSalePrice},         {"xszje", s.CanSeeSalePrice},  {"xssl", true},
      {"kczsl", IsTrueText(s.GoodsReceiptEnabled) || IsTrueText(s.GoodsIssueEnabled)},
      {"hj_name", IsTrueText(s.ShelfInfoEnabled)}, {"dw_name2", extra}, {"fzkc", extra}, {"g_zhxs", extra},
  };
  // The column is used without a null check, so a field named in the rules has to be among the
  // columns set up above.
  for (const auto& r : rules) cxGrid1View->columnByField(QString::fromLatin1(r.field))->setVisible(r.shown);

  SetupGridColumns(cxGrid2View, {{"g_sn", "商品编号", 90},
                                 {"g_name", "商品名称", 170},
                                 {"gc_name", "商品类别", 80},
                                 {"dw_name", "单位", 45},
                                 {"gg_name", "规格型号", 80},
                                 {"color_name", "颜色", 60},
                                 {"gl_pjjj", "商品均价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"gl_kc", "库存数量", 80, ColumnKind::Qty, false, true},
                                 {"gl_kczje", "库存总值", 90, ColumnKind::Money, false, true, ColumnView::CostPrice}});
  ShowCountFooter(cxGrid2View, "g_sn", QStringLiteral("记录数："));
  SetupGridColumns(cxGrid3View, {{"g_sn", "商品编号", 90},
                                 {"g_name", "商品名称", 170},
                                 {"gc_name", "所属分类", 80},
                                 {"dw_name", "单位", 45},
                                 {"gg_name", "规格型号", 80},
                                 {"color_name", "颜色", 60},
                                 {"g_jj", "预设进价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"g_sj", "预设售价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                 {"g_jy", "禁用", 40},
                                 {"g_bz", "备注", 120}});
  ShowFooterLabel(cxGrid3View, "g_sn", QStringLiteral("商品合计："));
  ShowCountFooter(cxGrid3View, "g_name");
}

void TF_Kccx::FormActivate() {
  TSessionState& s = Session();
  ApplyFormFont(this);
  s.DialogArgument.clear();
  // Stays set through all the resets below until runQuery clears it. Code that sets it has to end
  // in runQuery, or the warehouse and check boxes would stop responding.
  suppress_ = true;
  {
    // Without the block, going back to the first tab would run the tab handler in the middle of
    // the reset.
    const QSignalBlocker b(cxPage);
    cxPage->setCurrentIndex(0);
  }
  FillWarehouses(comCk, true, false);
  // The first tab's list is asked for with an entry for all warehouses, this one without, so the
  // history starts on the first warehouse in the list.
  FillWarehouses(comCk2, false, false);
  btnKchd->setEnabled(HasRight(QStringLiteral("kcgl"), 16));
  btn_Xgjj->setEnabled(HasRight(QStringLiteral("kcgl"), 17));
  tsplb->setText(kAllClasses);
  tsplb2->setText(kAllClasses);
  // The number, the flag and the box text are one state and are reset together for both tabs. The
  // two check boxes of the first tab are not reset and keep their setting.
  class1_.clear(), class2_.clear();
  allClasses1_ = allClasses2_ = true;
  tkey->clear();
  tdate1->setDate(QDate::currentDate());
  RzPanel_GClass->reload();
  RzPanel_GClass->hide();
  btn_Ckmx->setEnabled(HasRight(QStringLiteral("tjgl"), 13));
  applyColumns();
  btnCx1Click();
  // The printed list draws on the same rows as the grid, cost and sale prices included, so
  // printing needs the right to see both.
  btn_Prin->setEnabled(s.CanSeeCostPrice && s.CanSeeSalePrice);
}

void TF_Kccx::btnCx1Click() { runQuery(nullptr); }

// A null dialog means the fields of the window alone. All ways to fill the first list end here,
// which is why the session argument and suppress_ are put back at its end.
void TF_Kccx::runQuery(const TF_Kccx_Cx* dialog) {
  TStockFilter f;
  // An empty key, as with an empty warehouse list, becomes "-1", which stands for all warehouses.
  f.warehouse = comCk->currentKey().isEmpty() ? QStringLiteral("-1") : comCk->currentKey();
  f.anyClass = allClasses1_;
  f.classSn = class1_;
  f.text = tkey->text();
  f.hideZero = chk0->isChecked();
  f.showDisabled = chkJy->isChecked();
  // Has to come after the window's own fields, since the dialog's warehouse replaces the one set
  // above.
  if (dialog) dialog->fillFilter(f);
  Fill(cxGrid1View, CurrentStockStatement(f));
  Session().DialogArgument.clear();
  suppress_ = false;
}

void TF_Kccx::btn_AllClick() {
  // Changing the warehouse would start a query with the old class and text still in force. Held
  // back, the reset leads to a single query at the end. The two check boxes are left as they are.
  suppress_ = true;
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  tsplb->setText(kAllClasses);
  class1_.clear();
  allClasses1_ = true;
  tkey->clear();
  btnKchd->setEnabled(HasRight(QStringLiteral("kcgl"), 16));
  btnCx1Click();
}

void TF_Kccx::btn_CzClick() {
  TF_Kccx_Cx dlg(this);
  // Cleared before the dialog runs, so a "1" left over from elsewhere is not taken for a confirmed
  // search.
  Session().DialogArgument.clear();
  RunModal(&dlg);
  if (Session().DialogArgument != QLatin1String("1")) return;
  // Copying the dialog's warehouse into the window would otherwise start a query without the
  // supplier and stock conditions. Those conditions last for this one query; the next one from the
  // window builds its filter without them.
  suppress_ = true;
  comCk->setCurrentKey(dlg.comCk->currentKey());
  runQuery(&dlg);
}

void TF_Kccx::btn_CkmxClick() {
  // The double click and the context menu come here without going through the button, so the right
  // is tested again by way of its enabled state.
  if (!btn_Ckmx->isEnabled() || cxGrid1View->currentRow() < 0) return;
  TSessionState& s = Session();
  // The detail window receives the goods number through the session. It is cleared after the
  // window closes so that a later opening from elsewhere does not start on these goods.
  s.StockQueryGoodsSn = cxGrid1View->currentValue(QStringLiteral("g_sn")).toString();
  RunOther(QStringLiteral("TF_Tzbtj"), this,
           QStringLiteral("商品库存明细表(") + cxGrid1View->currentValue(QStringLiteral("g_name")).toString() +
               QStringLiteral(")"));
  s.StockQueryGoodsSn.clear();
}

void TF_Kccx::btnKchdClick() { RunOther(QStringLiteral("TF_kccx_Hd"), this); }

void TF_Kccx::btn_XgjjClick() {
  if (!btn_Xgjj->isEnabled() || cxGrid1View->currentRow() < 0) return;
  // Number and average are copied out before the dialog runs. The number is needed again after the
  // refresh, when the current row may be a different one.
  const QString goods = cxGrid1View->currentValue(QStringLiteral("g_sn")).toString();
  const QVariant average = cxGrid1View->currentValue(QStringLiteral("cbjj"));
  // The dialog is filled through its fields' names: the goods, the warehouse (its key in the
  // hidden RSN, "-1" for all), the current average, which is also the proposed one.
  const auto fill = [&](QDialog* d) {
    const QList<QPair<const char*, QString>> labels = {
        {"gsn", goods},
        {"gname", cxGrid1View->currentValue(QStringLiteral("g_name")).toString()},
        {"gkc", comCk->currentText()},
        {"gbz", cxGrid1View->displayText(cxGrid1View->currentRow(), QStringLiteral("cbjj"))},
        {"RSN", comCk->currentKey()}};
    // Labels are looked up by object name and a missing one is skipped, so renaming a label in the
    // dialog leaves it blank without an error.
    for (const auto& [name, text] : labels)
      if (auto* l = d->findChild<QLabel*>(QLatin1String(name))) l->setText(text);
    // The field gets the raw average, while gbz above shows the same value as the grid formats it.
    if (auto* e = d->findChild<TCurrencyEdit*>(QStringLiteral("txjj"))) e->setValue(average.toDouble());
  };
  if (!RunOther(QStringLiteral("TF_Kccx_Jj"), this, {}, fill)) return;
  btnCx1Click();
  // The refresh replaces the rows, so the goods are found again by number. If they are no longer
  // listed, for instance because the filter now leaves them out, the current row stays as the
  // refresh left it.
  for (int r = 0; r < cxGrid1View->rowCount(); ++r)
    if (cxGrid1View->value(r, QStringLiteral("g_sn")).toString() == goods) cxGrid1View->setCurrentRow(r);
}

void TF_Kccx::btn_PrinClick() {
  PrintStockList(this, QStringLiteral("kccx"), cxGrid1View, {{QStringLiteral("ckName"), comCk->currentText()}});
}

void TF_Kccx::btn_ExportClick() { ExportShownList(cxGrid1View); }

// All classes are passed as an empty class number here, where the current stock filter carries a
// separate flag.
void TF_Kccx::btnSearch1Click() {
  Fill(cxGrid2View, StockAtDayStatement(comCk2->currentKey(), tdate1->date(), allClasses2_ ? QString() : class2_,
                                        tName->text()));
}

void TF_Kccx::loadGoods() {
  Fill(cxGrid3View, GoodsListStatement(chkDisp->isChecked()));
  // The fresh rows have to be put through the class and text that are still chosen, since the
  // statement knows neither.
  filterGoods();
}

void TF_Kccx::filterGoods() {
  const QTreeWidgetItem* node = DBTreeView1->currentItem();
  // The root gives an empty class number. Every text starts with an empty one, so the class test
  // below then lets all rows through and the text alone decides.
  const QString cls = IsRoot(node) ? QString() : node->data(0, Qt::UserRole).toString();
  const QString text = tbm->text();
  if (cls.isEmpty() && text.trimmed().isEmpty()) {
    cxGrid3View->setFilter({});
    return;
  }
  cxGrid3View->setFilter([this, cls, text](int row) {
    const auto v = [this, row](const char* f) { return cxGrid3View->value(row, QString::fromLatin1(f)).toString(); };
    // Classes are matched by the start of their number, which takes in subclasses numbered under
    // them: "01" keeps goods of 01 and 0103 and drops those of 02. Both conditions have to hold.
    return v("gc_sn").startsWith(cls) && GoodsListRowMatches(v("g_jm"), v("g_name"), v("g_sn"), v("gg_name"), text);
  });
}

void TF_Kccx::tlbKeyUp() {
  const QString t = tlb->text().trimmed();
  if (t.isEmpty()) return;
  // Takes the first match in tree order, comparing from the start of the text: gc_jm in either
  // case, the name exactly. Roots are skipped, and without a match the choice stays.
  for (QTreeWidgetItemIterator i(DBTreeView1); *i; ++i) {
    if (IsRoot(*i)) continue;
    if ((*i)->data(0, Qt::UserRole + 2).toString().startsWith(t, Qt::CaseInsensitive) || (*i)->text(0).startsWith(t)) {
      // Setting the current item fires currentItemChanged, which marks the node and filters the
      // goods, so neither is done here.
      DBTreeView1->setCurrentItem(*i);
      (*i)->setExpanded(true);
      return;
    }
  }
}

void TF_Kccx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Kccx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    if (cxPage->currentIndex() == 0) btnCx1Click();
    else if (cxPage->currentIndex() == 1) btnSearch1Click();
    // F2 is used up on every tab, also on the goods tab, where it does nothing.
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TF_Kccx2

TF_Kccx2::TF_Kccx2(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kccx2"));
  setWindowTitle(QStringLiteral("库存查询"));
  auto* v = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  auto* btn_Export = MakeButton(QStringLiteral("导出"), this);
  auto* btn_Prin = MakeButton(QStringLiteral("打印"), this);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), this);
  tools->addWidget(btn_Export);
  tools->addWidget(btn_Prin);
  tools->addWidget(btn_Exit);
  tools->addStretch(1);
  v->addLayout(tools);
  auto* bar = new QHBoxLayout;
  comCk = new TKeyedComboBox(this);
  comCk->setMinimumWidth(120);
  tsplb = new QLineEdit(kAllClasses, this);
  tsplb->setReadOnly(true);
  tsplb->setMaximumWidth(130);
  tkey = new QLineEdit(this);
  DropUnsafeTyping(tkey);
  btnCx1 = MakeButton(QStringLiteral("查询(F2)"), this);
  chk0 = new QCheckBox(QStringLiteral("不显示库存为零的商品"), this);
  chkJy = new QCheckBox(QStringLiteral("显示禁用商品"), this);
  bar->addWidget(new QLabel(QStringLiteral("仓库："), this));
  bar->addWidget(comCk);
  bar->addWidget(new QLabel(QStringLiteral("商品类别："), this));
  bar->addWidget(tsplb);
  bar->addWidget(new QLabel(QStringLiteral("商品编号或名称："), this));
  bar->addWidget(tkey, 1);
  bar->addWidget(btnCx1);
  bar->addWidget(chk0);
  bar->addWidget(chkJy);
  v->addLayout(bar);
  cxGrid1View = new TDataGrid(this);
  v->addWidget(cxGrid1View, 1);
  RzPanel_GClass = new TStockClassPanel(this);
  // This window has one class box, so the panel needs no flag to tell where the choice goes.
  RzPanel_GClass->onChosen = [this](const QString& name, const QString& sn, bool root) {
    tsplb->setText(name);
    class_ = sn, allClasses_ = root;
    btnCx1Click();
  };
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnCx1, &QPushButton::clicked, this, [this] { btnCx1Click(); });
  connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
    if (!suppress_) btnCx1Click();
  });
  for (QCheckBox* c : {chk0, chkJy})
    connect(c, &QCheckBox::clicked, this, [this] {
      if (!suppress_) btnCx1Click();
    });
  new TPressFilter(tsplb, [this] {
    RzPanel_GClass->move(tsplb->mapTo(this, QPoint(0, tsplb->height())));
    RzPanel_GClass->show();
    RzPanel_GClass->raise();
  });
  resize(1000, 640);
}

void TF_Kccx2::FormActivate() {
  ApplyFormFont(this);
  // Held until the query at the end clears it, as in the other window, so that no field change
  // starts a query during the reset.
  suppress_ = true;
  FillWarehouses(comCk, true, true);
  tsplb->setText(kAllClasses);
  class_.clear();
  allClasses_ = true;
  tkey->clear();
  // The check boxes react to clicked, which setChecked does not emit, so these resets start no
  // query. Here they are cleared on each showing, unlike in the larger stock window.
  chk0->setChecked(false);
  chkJy->setChecked(false);
  RzPanel_GClass->reload();
  RzPanel_GClass->hide();
  // There is no cost price column in this list and no saved layout, so the columns come up the
  // same way on each showing. They have to be in place before the query below fills the grid.
  SetupGridColumns(cxGrid1View, {{"g_sn", "商品编号", 90},
                                 {"g_name", "商品名称", 180},
                                 {"dw_name", "单位", 50},
                                 {"gg_name", "规格型号", 90},
                                 {"kcsl", "库存量", 80, ColumnKind::Qty, false, true},
                                 {"g_sj", "预设售价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                 {"g_sccs", "生产厂商", 110},
                                 {"color_name", "颜色", 60},
                                 {"g_bz", "备注", 120}});
  ShowFooterLabel(cxGrid1View, "g_sn", QStringLiteral("品种合计："));
  ShowCountFooter(cxGrid1View, "g_name");
  btnCx1Click();
}

// Builds the same filter as the larger window but has no search dialog, so the window's fields are
// the whole condition. Clearing suppress_ at the end lets the warehouse box and check boxes start
// queries again.
void TF_Kccx2::btnCx1Click() {
  TStockFilter f;
  f.warehouse = comCk->currentKey().isEmpty() ? QStringLiteral("-1") : comCk->currentKey();
  f.anyClass = allClasses_;
  f.classSn = class_;
  f.text = tkey->text();
  f.hideZero = chk0->isChecked();
  f.showDisabled = chkJy->isChecked();
  Fill(cxGrid1View, TopBarStockStatement(f));
  suppress_ = false;
}

void TF_Kccx2::btn_PrinClick() {
  // The template gets the texts of the class and warehouse boxes as they stand now; the rows are
  // those of the last query.
  PrintStockList(this, QStringLiteral("kccx2"), cxGrid1View,
                 {{QStringLiteral("splb"), tsplb->text().trimmed()}, {QStringLiteral("ckName"), comCk->currentText()}});
}

void TF_Kccx2::btn_ExportClick() { ExportShownList(cxGrid1View); }

void TF_Kccx2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Kccx2::keyPressEvent(QKeyEvent* e) {
  // Returning here keeps F2 from the base class; other keys go on to it, so Esc still closes the
  // window.
  if (e->key() == Qt::Key_F2) return btnCx1Click();
  QDialog::keyPressEvent(e);
}
