// The widget half of the document kit.
#include "document/docwidgets.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "document/linecalc.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QAction>
#include <algorithm>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Replaces whatever columns the grid had, so a second call with another list is a full reset and
// not an addition. Each column gets its display format from its kind, then its editor, its footer
// and last its visibility.
void SetupGridColumns(TDataGrid* grid, const QList<TColumnSpec>& columns) {
  grid->clearColumns();
  const TSessionState& s = Session();
  for (const TColumnSpec& c : columns) {
    TGridColumn& col = grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
    switch (c.kind) {
      case ColumnKind::Money: FormatMoneyColumn(col); break;
      case ColumnKind::Qty: FormatQtyColumn(col); break;
      case ColumnKind::Rate:
        col.useCurrencyEditProperties();
        col.setDisplayFormat(QStringLiteral("0.0000"));
        col.setDecimalPlaces(4);
        break;
      case ColumnKind::Percent:
        col.setDisplayFormat(QStringLiteral("0.00;-0.00"));
        col.setDecimalPlaces(2);
        break;
      case ColumnKind::Text: break;
    }
    col.setReadOnly(!c.editable);
    // An editable number column takes 4 decimals for a Rate and the session's quantity decimals
    // for a Qty. Money and Percent both end in the last branch and take the money decimals,
    // whatever their display format shows.
    if (c.editable && c.kind != ColumnKind::Text)
      col.useNumberEditor(c.kind == ColumnKind::Rate ? 4 : c.kind == ColumnKind::Qty ? s.QtyDecimals : s.MoneyDecimals);
    if (c.footerSum) {
      col.summary().setKind(SummaryKind::Sum);
      if (c.kind == ColumnKind::Qty)
        FormatQtySummary(col.summary());
      else
        FormatMoneySummary(col.summary());
    }
    // A column the operator may not view is still added and only hidden, so the column list has
    // the same order and length for every operator.
    if (!ColumnViewAllowed(c.view)) col.setVisible(false);
  }
}

// A grid without the field is left as it is, so callers need not check whether the column exists.
void ShowRowCountFooter(TDataGrid* grid, const QString& field) {
  if (TGridColumn* c = grid->columnByField(field)) {
    c->summary().setKind(SummaryKind::Count);
    c->summary().setPrefix(QStringLiteral("记录数："));
    c->summary().setDisplayFormat(QStringLiteral("0"));
  }
}

// Both labelField and g_name must already be columns of the grid, because the lookups are used
// unchecked; call it after SetupGridColumns. If labelField is g_name itself, the later Count
// replaces the Label kind.
void ShowGoodsCountFooter(TDataGrid* grid, const QString& labelField, const QString& prefix) {
  grid->columnByField(labelField)->summary().setKind(SummaryKind::Label);
  grid->columnByField(labelField)->summary().setPrefix(prefix);
  grid->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
}

// Returns 0 when there is no usable id. Callers take 0 as "no row chosen", so real ids have to be
// above 0.
qint64 CurrentRowId(const TDataGrid* grid) {
  const QVariant v = grid->currentValue(QStringLiteral("id"));
  return v.isValid() ? v.toLongLong() : 0;
}

namespace {
// Sets the current row after a refill. With ids 5, 7, 9 in the grid, keepId 7 gives row 1, -1
// gives the last row (2), and 8 or 0 gives row 0. A row that has been deleted thus falls back to
// the first one, and an empty grid is left alone.
void KeepCurrent(TDataGrid* grid, qint64 keepId) {
  if (grid->rowCount() == 0) return;
  if (keepId == -1) {
    grid->setCurrentRow(grid->rowCount() - 1);
    return;
  }
  const int idField = grid->fieldIndex(QStringLiteral("id"));
  // The tests on keepId and idField stand in the loop condition, so a grid without an id column
  // skips the search and goes straight to the first row.
  for (int r = 0; keepId > 0 && idField >= 0 && r < grid->rowCount(); ++r)
    if (grid->value(r, idField).toLongLong() == keepId) {
      grid->setCurrentRow(r);
      return;
    }
  grid->setCurrentRow(0);
}
}  // namespace

// The rows must be shown before the current row is chosen, because KeepCurrent searches the new
// contents for the id.
void FillGrid(TDataGrid* grid, const TQuery& query, qint64 keepId) {
  ShowQueryInGrid(grid, query);
  KeepCurrent(grid, keepId);
}

// Passes the query on by move; the caller must not read from it afterwards.
void FillGrid(TDataGrid* grid, TQuery&& query, qint64 keepId) {
  ShowQueryInGrid(grid, std::move(query));
  KeepCurrent(grid, keepId);
}

// The two checkable options have no handler here: toggling one changes only its checked state,
// which the code that adds the goods has to read. Hiding is the one option the panel carries out
// itself.
TBarcodePanel::TBarcodePanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("RzPanel_Tm"));
  setFrameShape(QFrame::StyledPanel);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(6, 4, 6, 4);
  lay->addWidget(new QLabel(QStringLiteral("条码："), this));
  tSptm = new QLineEdit(this);
  tSptm->setObjectName(QStringLiteral("tSptm"));
  tSptm->setMinimumWidth(180);
  tSptm->installEventFilter(this);
  lay->addWidget(tSptm, 1);
  btnMenu = new QToolButton(this);
  btnMenu->setText(QStringLiteral("选项"));
  btnMenu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(btnMenu);
  menu->setObjectName(QStringLiteral("PopupMenu_Tm"));
  actHide = menu->addAction(QStringLiteral("隐藏条码输入面板(&X)"), this, [this] { hide(); });
  actNoDuplicates = menu->addAction(QStringLiteral("同一条码不能重复添加商品(&Y)"));
  actNoDuplicates->setCheckable(true);
  actOpenEditor = menu->addAction(QStringLiteral("添加完商品后打开修改窗口(&Z)"));
  actOpenEditor->setCheckable(true);
  btnMenu->setMenu(menu);
  lay->addWidget(btnMenu);
}

// Handles Enter before the edit sees it. Returning true consumes the key even when onEnter is
// unset, so it cannot reach a default button of the surrounding window. The text is passed as
// typed, neither trimmed nor cleared afterwards; that is left to onEnter.
bool TBarcodePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tSptm && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (onEnter) onEnter(tSptm->text());
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// True means the window may close. Yes passes on the result of save, so a save that fails keeps
// the window open; No discards the draft first; Cancel leaves both window and draft as they are.
bool ConfirmCloseWithDraft(const QString& question, bool hasDraft, const std::function<bool()>& save,
                           const std::function<void()>& discard) {
  if (!hasDraft) return true;
  switch (AskYesNoCancel(question)) {
    case MsgResult::Yes: return save();
    case MsgResult::No: discard(); return true;
    default: return false;
  }
}

// Asks about the drafts in list order and stops at the first one that keeps the window open.
// Drafts answered earlier are already saved or discarded by then: with two drafts, No to the first
// and Cancel to the second leaves the window open without the first draft.
bool ConfirmCloseWithDrafts(const QList<TDraftQuestion>& drafts) {
  for (const TDraftQuestion& d : drafts)
    if (!ConfirmCloseWithDraft(d.question, d.hasDraft, d.save, d.discard)) return false;
  return true;
}

// Builds the goods list above and the staged selection below, but loads nothing. The first
// showEvent loads both, so the owner can set the hooks (loadGoods, loadStaged, ownStaging, onPick
// and the rest) between construction and showing.
TGoodsPicker::TGoodsPicker(const QString& caption, const QString& warehouseSn,
                           std::function<double(const QString&)> priceOf, QWidget* owner)
    : QDialog(owner), warehouse_(warehouseSn), priceOf_(std::move(priceOf)) {
  setWindowTitle(caption);
  resize(900, 600);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("查询："), this));
  tkey = new QLineEdit(this);
  tkey->setPlaceholderText(QStringLiteral("输入商品编号、名称、拼音简码或条码"));
  top->addWidget(tkey, 1);
  auto* btnSearch = MakeButton(QStringLiteral("查询"), this);
  top->addWidget(btnSearch);
  auto* btnPick = MakeButton(QStringLiteral("选择"), this);
  top->addWidget(btnPick);
  lay->addLayout(top);
  options = new QHBoxLayout;
  lay->addLayout(options);
  gridGoods = new TDataGrid(this);
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 180},
                               {"gg_name", "规格型号", 90},
                               {"dw_name", "单位", 50},
                               {"g_sj", "销售价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                               {"kc_sl", "库存数量", 80, ColumnKind::Qty}});
  lay->addWidget(gridGoods, 3);
  auto* mid = new QHBoxLayout;
  lCount = new QLabel(this);
  mid->addWidget(new QLabel(QStringLiteral("已选择的商品（可修改数量和单价）："), this));
  mid->addWidget(lCount);
  mid->addStretch(1);
  auto* btnDel = MakeButton(QStringLiteral("删除"), this);
  auto* btnDelAll = MakeButton(QStringLiteral("删除全部"), this);
  mid->addWidget(btnDel);
  mid->addWidget(btnDelAll);
  lay->addLayout(mid);
  gridStaged = new TDataGrid(this);
  SetupGridColumns(gridStaged, {{"g_sn", "商品编号", 90},
                                {"g_name", "商品名称", 180},
                                {"dw_name", "单位", 50},
                                {"ts_sl", "数量", 80, ColumnKind::Qty, true, true},
                                {"ts_dj", "单价", 80, ColumnKind::Money, true, false, ColumnView::SalePrice}});
  lay->addWidget(gridStaged, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  lay->addLayout(bottom);
  // These two rows are kept so the layout can be rearranged later; placeSelectionBeside uses
  // stagedRow_ as the mark where the selection part begins.
  stagedRow_ = mid;
  closeRow_ = bottom;

  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnPick, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnDelAll, &QPushButton::clicked, this, [this] { btnDeleAllClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  gridGoods->onDoubleClick = [this](int) { pickCurrent(); };
  gridStaged->onCellEdited = [this](int row, const QString& f, const QVariant& v) { stagedCellEdited(row, f, v); };
  gridStaged->onDoubleClick = [this](int) { editStaged(); };
  // Filtering on each keystroke is limited to pickers with loadGoods, where a search only filters
  // rows already in the grid. Without it every key would run the database query again. textEdited
  // fires for typing, not for text set by code.
  connect(tkey, &QLineEdit::textEdited, this, [this] {
    if (loadGoods && filterWhileTyping) btnSearchClick();
  });
}

// Up to 1300 pixels the selection keeps the narrow width; above that it takes half the picker less
// 100. A width of 1300 gives narrowWidth, 1301 gives 650 - 100 = 550, and 1600 gives 700.
int TGoodsPicker::SelectionWidth(int pickerWidth, int narrowWidth) {
  return pickerWidth <= 1300 ? narrowWidth : pickerWidth / 2 - 100;
}

// Turns the stacked layout into two groups side by side. It works once per picker: selectionBox is
// set from then on, and a second call returns at once. The width given here is kept for
// resizeEvent.
void TGoodsPicker::placeSelectionBeside(int narrowWidth) {
  auto* lay = qobject_cast<QVBoxLayout*>(layout());
  if (!lay || selectionBox) return;
  narrowSelection_ = narrowWidth;
  auto* search = new QGroupBox(QStringLiteral("查询商品列表"), this);
  auto* left = new QVBoxLayout(search);
  selectionBox = new QGroupBox(QStringLiteral("所选商品"), this);
  auto* right = new QVBoxLayout(selectionBox);
  // What stands above the selection's caption row is the search side; the rest, down to OK
  // and Cancel, goes into the selection's group. Widgets move with their rows.
  QBoxLayout* to = left;
  // Empties the old layout from the top. The stretch has to be read before takeAt, since
  // afterwards index 0 is already the next item. The search row, the options row and gridGoods
  // (stretch 3) go left; from the caption row on, gridStaged (stretch 2) and the buttons go right.
  while (lay->count() > 0) {
    const int stretch = lay->stretch(0);
    QLayoutItem* item = lay->takeAt(0);
    // Tested before the item is moved, so the caption row itself already lands on the right. The
    // target never switches back, so everything after it follows.
    if (item->layout() == stagedRow_) to = right;
    if (QWidget* w = item->widget()) {
      // For a widget the item is only a wrapper, and addWidget makes a new one, so the old one is
      // deleted. A nested layout is its own item and must not be deleted, as it is added again as
      // it stands.
      delete item;
      to->addWidget(w, stretch);
    } else if (QLayout* sub = item->layout()) {
      to->addLayout(sub, stretch);
    } else {
      to->addItem(item);
    }
  }
  // The group's title names the selection: its caption row keeps only the count and commands.
  if (QWidget* caption = stagedRow_->itemAt(0)->widget()) caption->hide();
  auto* row = new QHBoxLayout;
  row->addWidget(search, 1);
  row->addWidget(selectionBox);
  lay->addLayout(row);
  selectionBox->setFixedWidth(SelectionWidth(width(), narrowWidth));
}

void TGoodsPicker::resizeEvent(QResizeEvent* e) {
  if (selectionBox) selectionBox->setFixedWidth(SelectionWidth(width(), narrowSelection_));
  QDialog::resizeEvent(e);
}

// Sets the row test that btnSearchClick uses as a grid filter. It takes effect only together with
// loadGoods, because a picker without it searches in the database.
void TGoodsPicker::matchGoodsOn(const QStringList& fields) {
  goodsMatch = [this, fields](int row, const QString& text) {
    QStringList values;
    for (const QString& f : fields) values << gridGoods->value(row, f).toString();
    return PickRowMatches(values, text);
  };
}

// Installs a loader that looks at the class page anew on each load. While that page is in use and
// no class is chosen, the list is emptied and neither open nor listed runs, so listed may count on
// a freshly filled grid.
void TGoodsPicker::listGoodsByClass(const TPickerClassPage& page, std::function<void(TQuery& q)> open,
                                    std::function<void()> listed) {
  loadGoods = [this, page, open = std::move(open), listed = std::move(listed)] {
    if (page.classPage() && !page.classChosen()) {
      gridGoods->clearData();
      return;
    }
    TQuery q;
    open(q);
    FillGrid(gridGoods, std::move(q));
    if (listed) listed();
  };
}

// The statement must take exactly one parameter, the operator's name, and should return an id
// column: the current id is read before the refill, so the cursor stays on the same staged row
// instead of jumping to the first.
void TGoodsPicker::listStagedBy(const QString& sql) {
  loadStaged = [this, sql] {
    TQuery q;
    OpenQuery(q, sql, {Session().CurOperatorName});
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
}

// With loadGoods the rows are loaded first and the search then filters them again by the text
// still in the box. Without it, btnSearchClick alone runs the query.
void TGoodsPicker::reloadGoods() {
  if (loadGoods) loadGoods();
  btnSearchClick();
}

// Each ownStaging hook is tested by itself, here and in clearStaged and btnDelClick. A picker with
// its own staging therefore has to set count, clear and remove together; one left unset would work
// on the shared staging instead.
int TGoodsPicker::stagedCount() const { return ownStaging.count ? ownStaging.count() : StagedCount(); }

void TGoodsPicker::clearStaged() {
  if (ownStaging.clear)
    ownStaging.clear();
  else
    ClearStaging();
}

// An empty askDelete means the row goes without a question. The same method serves the button, the
// context menu and the Delete key, so the question is the same on each way.
void TGoodsPicker::btnDelClick() {
  const qint64 id = CurrentRowId(gridStaged);
  if (!id || (!askDelete.isEmpty() && !AskYesNo(askDelete))) return;
  if (ownStaging.remove)
    ownStaging.remove(id);
  else
    UnstageGoods(id);
  reloadStaged();
}

void TGoodsPicker::useStagingMenu() {
  gridStaged->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("修改(&X)"), this, [this] { editStaged(); });
    m.addAction(QStringLiteral("删除(&Y)"), this, [this] { btnDelClick(); });
    m.addAction(QStringLiteral("删除全部(&Z)"), this, [this] { btnDeleAllClick(); });
  };
}

// Fills the options row, which the constructor leaves empty between the search row and the goods
// list. The buttons are returned through the references for further setup but belong to the
// dialog.
void TGoodsPicker::addPickButtons(QPushButton*& sele, QPushButton*& modi) {
  sele = MakeButton(QStringLiteral("加入所选商品"), this);
  modi = MakeButton(QStringLiteral("修改(F9)"), this);
  options->addStretch(1);
  options->addWidget(sele);
  options->addWidget(modi);
  connect(sele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(modi, &QPushButton::clicked, this, [this] { editStaged(); });
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
}

// Reloads even if the handler changed nothing, as it reports no result, and returns the focus to
// the search box for the next goods item.
void TGoodsPicker::editStaged() {
  const qint64 id = CurrentRowId(gridStaged);
  if (!id || !onEditStaged) return;
  onEditStaged(id);
  reloadStaged();
  tkey->setFocus();
}

// Reached from the Cancel button and, through QDialog, from Esc and the window's close button, so
// each way out clears the staging. With askTakeStaged set and rows staged, Yes acts like OK, which
// may itself refuse and leave the dialog open, No drops the rows, and any other answer stays.
void TGoodsPicker::reject() {
  if (!askTakeStaged.isEmpty() && stagedCount() > 0) {
    const MsgResult r = AskYesNoCancel(askTakeStaged);
    if (r == MsgResult::Yes) {
      btnOKClick();
      return;
    }
    if (r != MsgResult::No) return;
  }
  clearStaged();
  QDialog::reject();
}

void TGoodsPicker::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  if (e->key() == Qt::Key_F9 && onEditStaged) {
    editStaged();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Runs its setup on the first show only. A later show event, such as after the window was hidden,
// must not clear what has been picked since. Clearing comes before reloadStaged so that rows left
// from an earlier opening are not listed.
void TGoodsPicker::showEvent(QShowEvent* e) {
  // Staging rows belong to one opening of the picker.
  if (!cleared_) {
    clearStaged();
    cleared_ = true;
    reloadGoods();
    reloadStaged();
  }
  QDialog::showEvent(e);
}

// Works in two ways: with loadGoods it filters the loaded rows in memory and leaves the database
// alone; otherwise it queries tzb_goods with the keyword. Blank text, or no goodsMatch, removes
// the filter and shows all loaded rows.
void TGoodsPicker::btnSearchClick() {
  if (loadGoods) {
    const QString text = tkey->text();
    if (text.trimmed().isEmpty() || !goodsMatch)
      gridGoods->setFilter({});
    else
      gridGoods->setFilter([this, text](int row) { return goodsMatch(row, text); });
    // The current row follows the search to the first goods item it shows.
    const std::vector<int>& shown = gridGoods->shownRows();
    // The current row moves only when the filter has hidden it, so refining a search keeps the
    // chosen item as long as it still matches. If nothing matches, the current row is not changed.
    if (!shown.empty() && std::find(shown.begin(), shown.end(), gridGoods->currentRow()) == shown.end())
      gridGoods->setCurrentRow(shown.front());
    return;
  }
  const QString key = SanitizeKeyword(tkey->text().trimmed());
  TQuery q;
  // The parameters are the warehouse for the stock join, then the keyword five times; an empty
  // keyword lets every item through. Number, name and g_jm match on a part of the text, g_sptm
  // only as a whole. The left join with coalesce keeps goods without a stock row and shows them
  // with 0.
  OpenQuery(q,
            QStringLiteral("select g.id, g.g_sn, g.g_name, g.gg_name, g.dw_name, g.g_sj, coalesce(k.kc_sl,0) as kc_sl "
                           "from tzb_goods g left join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? "
                           "where coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000' and (?='' or instr(g.g_sn,?)>0 or "
                           "instr(g.g_name,?)>0 or instr(upper(coalesce(g.g_jm,'')),upper(?))>0 or g.g_sptm=?) "
                           "order by g.g_sn limit 2000"),
            {warehouse_, key, key, key, key, key});
  FillGrid(gridGoods, std::move(q));
}

// Chooses one of three ways: onPickRows gets all selected rows, onPick a single goods number, and
// with neither set the item is put into the shared staging with quantity 1. A set onPickRows hides
// onPick. All of them reload the selection afterwards.
void TGoodsPicker::pickCurrent() {
  if (onPickRows) {
    std::vector<int> rows = gridGoods->selectedRows();
    // Without a marked row the current one counts as selected. In an empty list there is neither,
    // so onPickRows must cope with an empty vector.
    if (rows.empty() && gridGoods->currentRow() >= 0) rows.push_back(gridGoods->currentRow());
    onPickRows(rows);
    reloadStaged();
    return;
  }
  const QString goods = gridGoods->currentValue(QStringLiteral("g_sn")).toString();
  if (goods.isEmpty()) return;
  if (onPick) {
    onPick(goods);
    reloadStaged();
    return;
  }
  const double price = priceOf_ ? priceOf_(goods) : 0;
  StageResult r = StageGoods(goods, 1, price, false);
  // The first try does not allow a duplicate; only after a Yes is the item staged again with the
  // last argument true. The test for Full follows both tries, so it also reports a second one that
  // found no room.
  if (r == StageResult::AlreadyStaged && AskYesNo(kAskStageAgain)) r = StageGoods(goods, 1, price, true);
  if (r == StageResult::Full) ShowInfo(kStagingFull);
  reloadStaged();
}

// Stores an edit of the selection, either through onStagedEdit or in the shared staging. In the
// latter case every field other than ts_sl is taken as the price, so a further editable column
// needs its own branch.
void TGoodsPicker::stagedCellEdited(int row, const QString& field, const QVariant& value) {
  const qint64 id = gridStaged->value(row, QStringLiteral("id")).toLongLong();
  if (onStagedEdit) {
    onStagedEdit(id, field, value);
    reloadStaged();
    return;
  }
  double v = 0;
  QString msg;
  const bool qty = field.compare(QLatin1String("ts_sl"), Qt::CaseInsensitive) == 0;
  if (!ParseLineValue(value.toString(), qty ? LineField::Qty : LineField::Price, &v, &msg)) {
    ShowInfo(msg);
  } else if (qty) {
    SetStagedQty(id, v);
  } else {
    SetStagedPrice(id, v);
  }
  // Also runs after a refused value: the reload puts the stored figure back in place of the text
  // just typed.
  reloadStaged();
}

// The count shows staged rows, not quantities: three rows of 10 pieces each give 3. It is set on
// both paths, since a loadStaged hook fills only the grid.
void TGoodsPicker::reloadStaged() {
  if (loadStaged) {
    loadStaged();
    lCount->setText(QStringLiteral("%1 种").arg(gridStaged->rowCount()));
    return;
  }
  TQuery q;
  // Reads only the operator's rows under the current qw_wkey(), with a missing w_key counted as
  // ''. As the rows are ordered by id, keepId -1 in the FillGrid below puts the cursor on the row
  // with the highest id, normally the one just added.
  OpenQuery(q,
            QStringLiteral("select t.id, t.g_sn, g.g_name, g.dw_name, t.ts_sl, t.ts_dj from tzb_tempspxf2 t "
                           "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id"),
            {Session().CurOperatorName});
  FillGrid(gridStaged, std::move(q), -1);
  lCount->setText(QStringLiteral("%1 种").arg(gridStaged->rowCount()));
}

// With a question set, an empty selection returns before anything is asked; with an empty
// askDeleteAll the rows go at once.
void TGoodsPicker::btnDeleAllClick() {
  if (!askDeleteAll.isEmpty() && (stagedCount() == 0 || !AskYesNo(askDeleteAll))) return;
  clearStaged();
  reloadStaged();
}

// A picker with ownStaging.count gets an empty list here, and its onTransfer has to read its own
// rows. acceptEmpty lets OK through without any selection.
void TGoodsPicker::btnOKClick() {
  const QList<TStagedGoods> staged = ownStaging.count ? QList<TStagedGoods>{} : StagedGoods();
  if (!acceptEmpty && (ownStaging.count ? ownStaging.count() == 0 : staged.isEmpty())) {
    ShowInfo(QStringLiteral("请先选择商品！"));
    return;
  }
  try {
    // The staging is cleared only after the transfer has returned. If it throws, the dialog stays
    // open with the selection intact, so the operator can correct it and press OK again.
    if (onTransfer) onTransfer(staged);
  } catch (const std::exception& e) {
    // An empty text: the refusal was shown where it arose.
    if (const QString text = ExceptionText(e); !text.isEmpty()) ShowInfo(text);
    return;
  }
  clearStaged();
  accept();
}

void TGoodsPicker::btnCancelClick() { reject(); }


namespace {
// Used both for the starting texts and for the test for changes in btnOKClick. The two must format
// alike, or an untouched field would count as edited.
QString PlainText(double v) { return StoredFigureText(v); }
}  // namespace

TLineEditor::TLineEditor(const QString& caption, const QString& goodsText, const Values& v,
                         std::function<bool(const QString&, const QString&)> apply, QWidget* owner)
    : QDialog(owner), start_(v), apply_(std::move(apply)) {
  setWindowTitle(caption);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(goodsText, this));
  auto* g = new QGridLayout;
  auto add = [&](int row, const QString& label, double value) {
    g->addWidget(new QLabel(label, this), row, 0);
    auto* e = new QLineEdit(PlainText(value), this);
    g->addWidget(e, row, 1);
    return e;
  };
  tsl = add(0, QStringLiteral("数量："), v.qty);
  tdj = add(1, QStringLiteral("单价："), v.price);
  ttaxdj = add(2, QStringLiteral("含税单价："), v.taxPrice);
  ttax = add(3, QStringLiteral("税率(%)："), v.taxRate);
  tdzl = add(4, QStringLiteral("折扣："), v.discount);
  lay->addLayout(g);
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* cancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  b->addWidget(ok);
  b->addWidget(cancel);
  lay->addLayout(b);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TLineEditor::btnOKClick() {
  const struct {
    QLineEdit* edit;
    const char* field;
    double start;
  } fields[] = {{tsl, "sl", start_.qty},
                {tdj, "dj", start_.price},
                {ttaxdj, "taxdj", start_.taxPrice},
                {ttax, "tax", start_.taxRate},
                {tdzl, "dzl", start_.discount}};
  // Every typed value is checked before the first one is stored.
  for (const auto& f : fields) {
    LineField lf;
    double v = 0;
    QString msg;
    // lf is read only once LineFieldFromName has set it, which the order of the && ensures. A name
    // it does not know skips the check and reaches apply_ unchecked.
    if (LineFieldFromName(QString::fromLatin1(f.field), &lf) && !ParseLineValue(f.edit->text(), lf, &v, &msg)) {
      ShowInfo(msg);
      f.edit->setFocus();
      return;
    }
  }
  for (const auto& f : fields) {
    const QString t = f.edit->text().trimmed();
    // Compares text, not numbers: of "5" and "5.00" at most one equals the starting text, and the
    // other is applied as a change. The changed fields go to apply_ in the order of the table:
    // quantity, price, price with tax, tax rate, discount.
    if (t == PlainText(f.start)) continue;
    // A refusal stops here, but fields applied before it stay applied. start_ does not change, so
    // the next OK sends them again, and apply_ must bear getting the same value twice.
    if (!apply_(QString::fromLatin1(f.field), t)) {
      f.edit->setFocus();
      return;
    }
  }
  accept();
}

// Builds the search row and three views, starting with the range from 30 days ago to today.
// Nothing is searched yet.
TDocQueryTab::TDocQueryTab(TDocQuerySpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(spec_.dateCaption, this));
  dateFrom = new TDateEdit(QDate::currentDate().addDays(-30), this);
  top->addWidget(dateFrom);
  top->addWidget(new QLabel(QStringLiteral("至"), this));
  dateTo = new TDateEdit(QDate::currentDate(), this);
  top->addWidget(dateTo);
  top->addWidget(new QLabel(spec_.keyCaption, this));
  tkey = new QLineEdit(this);
  // Room for a document number or a goods name, however many buttons the row gets.
  tkey->setMinimumWidth(tkey->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")));
  top->addWidget(tkey, 1);
  auto* btn = MakeButton(QStringLiteral("查询(F2)"), this);
  top->addWidget(btn);
  topBar = top;
  btnSearch = btn;
  lay->addLayout(top);
  views = new QTabWidget(this);
  gridDocuments = new TDataGrid(views);
  gridSummary = new TDataGrid(views);
  gridDetails = new TDataGrid(views);
  SetupGridColumns(gridDocuments, spec_.documentColumns);
  SetupGridColumns(gridSummary, spec_.summaryColumns);
  SetupGridColumns(gridDetails, spec_.detailColumns);
  // The tab order fixes the indices 0, 1 and 2 that searchView and selectedNumber rely on.
  // withLowerList also sets the lower grid pointers, so these calls must come before the callbacks
  // below that test them.
  views->addTab(withLowerList(gridDocuments, gridDocLines, lDocLines, spec_.documentLineColumns,
                              spec_.documentLinesTitle),
                QStringLiteral("单据列表"));
  views->addTab(withLowerList(gridSummary, gridGoodsRows, lGoodsRows, spec_.goodsRowColumns, spec_.goodsRowsTitle),
                QStringLiteral("商品汇总"));
  views->addTab(withLowerList(gridDetails, gridDetailLines, lDetailLines, spec_.detailLineColumns,
                              spec_.detailLinesTitle),
                QStringLiteral("商品明细"));
  // Unused views are hidden and not removed, which keeps the indices of the others and of tabs
  // added later.
  views->setTabVisible(1, spec_.summaryView);
  views->setTabVisible(2, spec_.detailsView);
  if (!spec_.summaryView && !spec_.detailsView) views->tabBar()->hide();
  lay->addWidget(views, 1);
  connect(btn, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  // With statementOf a search fills only the view in front, so changing the tab has to search
  // again. Connecting after the tabs are added keeps the currentChanged signal of the first addTab
  // from starting a search during construction.
  if (spec_.statementOf)
    connect(views, &QTabWidget::currentChanged, this, [this](int v) { searchView(v); });
  if (gridDocLines) gridDocuments->onCurrentRowChanged = [this](int) { loadDocumentLines(); };
  if (gridGoodsRows) gridSummary->onCurrentRowChanged = [this](int) { loadGoodsRows(); };
  if (gridDetailLines) gridDetails->onCurrentRowChanged = [this](int) { loadDetailLines(); };
}

// Without columns the upper grid becomes the tab page itself, and lower and caption are not
// touched; a null lower grid is what later tells that the view has no lower list.
QWidget* TDocQueryTab::withLowerList(TDataGrid* upper, TDataGrid*& lower, QLabel*& caption,
                                     const QList<TColumnSpec>& columns, const QString& title) {
  if (columns.isEmpty()) return upper;
  auto* page = new QWidget(views);
  auto* lay = new QVBoxLayout(page);
  lay->setContentsMargins(0, 0, 0, 0);
  upper->setParent(page);
  lay->addWidget(upper, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(title, page));
  caption = new QLabel(page);
  row->addWidget(caption, 1);
  lay->addLayout(row);
  lower = new TDataGrid(page);
  SetupGridColumns(lower, columns);
  lay->addWidget(lower, 1);
  return page;
}

int TDocQueryTab::currentView() const { return views->currentIndex(); }

void TDocQueryTab::searchView(int view) {
  // Tabs beyond the three built-in ones belong to the owner of the query and go to searchOther;
  // without that hook nothing happens.
  if (view > 2) {
    if (spec_.searchOther) spec_.searchOther(view);
    return;
  }
  // Does not loop: btnSearchClick comes back to searchView only when statementOf is set.
  if (!spec_.statementOf) {
    btnSearchClick();
    return;
  }
  TDataGrid* grids[] = {gridDocuments, gridSummary, gridDetails};
  const TQueryStatement st = spec_.statementOf(view);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(grids[view], std::move(q), 0);
  // The lower list is loaded explicitly instead of waiting for a row change, so it is also emptied
  // when the search finds nothing.
  if (view == 0) loadDocumentLines();
  if (view == 1) loadGoodsRows();
  if (view == 2) loadDetailLines();
  grids[view]->setFocus();
}

namespace {
// Fills a lower list for the upper grid's current row (empties it when there is none).
void LoadLowerList(const TDataGrid* upper, TDataGrid* lower, QLabel* caption,
                   const std::function<TQueryStatement(const TDataGrid*, int)>& statementOf,
                   const std::function<QString(const TDataGrid*, int)>& captionOf) {
  if (!lower) return;
  const int row = upper->currentRow();
  // Clearing matters here: otherwise the lines of the document shown before would remain under a
  // list that no longer has it.
  if (row < 0 || !statementOf) {
    lower->clearData();
    caption->clear();
    return;
  }
  const TQueryStatement st = statementOf(upper, row);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(lower, std::move(q), 0);
  caption->setText(captionOf ? captionOf(upper, row) : QString());
}
}  // namespace

void TDocQueryTab::loadDocumentLines() {
  LoadLowerList(gridDocuments, gridDocLines, lDocLines, spec_.documentLinesOf, spec_.documentLinesCaption);
}

void TDocQueryTab::loadGoodsRows() {
  LoadLowerList(gridSummary, gridGoodsRows, lGoodsRows, spec_.goodsRowsOf, spec_.goodsRowsCaption);
}

void TDocQueryTab::loadDetailLines() {
  LoadLowerList(gridDetails, gridDetailLines, lDetailLines, spec_.detailLinesOf, spec_.detailLinesCaption);
}

// In the summary view a row stands for goods, so the number comes from the lower list of rows
// behind it. The result is empty without a current row, without that lower list, or on an added
// tab.
QString TDocQueryTab::selectedNumber() const {
  const TDataGrid* grid = nullptr;
  switch (currentView()) {
    case 0: grid = gridDocuments; break;
    case 1: grid = gridGoodsRows; break;
    case 2: grid = gridDetails; break;
    default: return {};
  }
  if (!grid || grid->currentRow() < 0) return {};
  return grid->currentValue(QStringLiteral("gl_djh")).toString();
}

void TDocQueryTab::setRange(const QDate& from, const QDate& to) {
  dateFrom->setDate(from);
  dateTo->setDate(to);
}

// With statementOf this method reads neither the dates nor the keyword; the statement has to take
// them in. Otherwise all three statements run whichever tab is in front, each with the same
// parameters: start date, end date, then extraParams. The keyword is applied afterwards as a
// filter on the fetched rows.
void TDocQueryTab::btnSearchClick() {
  if (spec_.statementOf) {
    searchView(currentView());
    return;
  }
  // DayEndText moves the upper bound to the end of its day, so documents of the last day with a
  // time of day are still found.
  QVariantList range{dateFrom->dateText(), DayEndText(dateTo->dateText())};
  range << spec_.extraParams;
  const struct {
    TDataGrid* grid;
    const QString* sql;
  } views[] = {{gridDocuments, &spec_.documentsSql}, {gridSummary, &spec_.summarySql}, {gridDetails, &spec_.detailsSql}};
  for (const auto& v : views) {
    TQuery q;
    OpenQuery(q, *v.sql, range);
    FillGrid(v.grid, std::move(q));
    applySearch(v.grid);
  }
}

// Shows the rows where any search field contains the keyword, regardless of case. Fields the grid
// lacks are skipped, so one list serves all three grids; if none exists, a keyword hides every
// row.
void TDocQueryTab::applySearch(TDataGrid* grid) {
  const QString key = tkey->text().trimmed();
  if (key.isEmpty()) {
    grid->setFilter({});
    return;
  }
  QList<int> fields;
  for (const QString& f : spec_.searchFields)
    if (grid->fieldIndex(f) >= 0) fields << grid->fieldIndex(f);
  grid->setFilter([grid, fields, key](int r) {
    for (int f : fields)
      if (grid->value(r, f).toString().contains(key, Qt::CaseInsensitive)) return true;
    return false;
  });
}

// Takes the starting values from the grid row by the column names of the kind, so the row must
// show the stored figures when the editor opens. The grid is not refreshed here.
bool RunLineEditorOnRow(QWidget* owner, const TDataGrid* grid, int row, const TLineColumns& c,
                        std::function<bool(const QString& field, const QString& text)> apply) {
  TLineEditor::Values v;
  v.qty = grid->value(row, c.qty).toDouble();
  v.price = grid->value(row, c.price).toDouble();
  v.taxPrice = grid->value(row, c.taxPrice).toDouble();
  v.taxRate = grid->value(row, c.taxRate).toDouble();
  v.discount = grid->value(row, c.discount).toDouble();
  TLineEditor editor(QStringLiteral("修改商品"),
                     grid->value(row, QStringLiteral("g_sn")).toString() + QStringLiteral("  ") +
                         grid->value(row, QStringLiteral("g_name")).toString(),
                     v, std::move(apply), owner);
  // Even a cancelled editor may have stored something, namely fields that apply accepted before it
  // refused another one, so callers should reload the line whatever the result.
  return RunModal(&editor);
}
