// The bill-of-materials windows.
#include "production/bomforms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docwidgets.h"
#include "document/goodsfacts.h"
#include "document/partnerpanel.h"
#include "document/pickerclasspage.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "production/linedialogs.h"
#include "production/prodprint.h"

namespace bomforms {

// One question serves the three ways to delete a line: the delete buttons of both windows, the
// editor's Del key, and a line dragged back onto the candidates.
const QString kAskDeleteLine = QStringLiteral("您确定要删除当前选中的配料吗！");

QList<TColumnSpec> LineColumns() {
  // The window reads its lines back by these field names when it opens the line dialog, so a
  // renamed field must change in btnTab2ModiClick too. That method also reads pl_flag, which has
  // no column here. FormActivate hides or shows hj_name by a session setting.
  return {{"pl_gsn", "配料编号", 90},  {"g_name", "配料名称", 150},   {"g_lx", "配料类型", 65},
          {"dw_name", "单位", 45},     {"gg_name", "规格型号", 90},   {"pl_sl", "数量", 70, ColumnKind::Qty, false, true},
          {"kc_sl", "当前库存", 75, ColumnKind::Qty, false, true},    {"ck_name", "仓库名称", 80},
          {"hj_name", "库位", 60},     {"g_sccs", "生产厂商", 100},   {"pl_note", "备注", 100},
          {"pl_wh", "位号", 80}};
}

// The three texts of a line's kind: warehouse label, quantity label, tip.
void ApplyKindTexts(QLabel* ck, QLabel* sl, QLabel* tip, const QString& kind) {
  // Only "2" means the goods are an output of production. Every other value, the empty string
  // included, gets the ingredient texts, so the captions have a meaning for a line without a kind.
  const bool output = kind == QLatin1String("2");
  ck->setText(output ? QStringLiteral("产品所在仓库：") : QStringLiteral("配料所在仓库："));
  sl->setText(output ? QStringLiteral("产品数量：") : QStringLiteral("配料数量："));
  tip->setText(output ? QStringLiteral("注：产品所在仓库选择后，生产产品时产品数量将在选择的仓库中增加")
                      : QStringLiteral("注：配料所在仓库选择后，生产产品时配料数量将从选择的仓库中减去"));
}

// Keeps what a search or note field may hold as it is typed.
QLineEdit* SafeEdit(QWidget* parent, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  // A maxLength of 0 leaves the field's default limit in place. The search fields use that, while
  // the note, position and number fields pass their own limit, counted in characters and not in
  // bytes.
  if (maxLength > 0) e->setMaxLength(maxLength);
  DropUnsafeTyping(e);
  return e;
}

bool GridRowMatches(const TDataGrid* grid, int row, const QString& text) {
  // A row matches when any one of the four fields contains the text, whatever its case. An empty
  // text is contained in every string, so it would match each row; filterCandidates removes the
  // filter instead of scanning for it.
  for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name"})
    if (grid->value(row, QString::fromLatin1(f)).toString().contains(text, Qt::CaseInsensitive)) return true;
  return false;
}

// Drags rows between the editor's grids: a drag starts on a row of a source grid and carries
// the row's key under its own format; a target grid takes the formats it knows.
class TBomDragFilter : public QObject {
public:
  TBomDragFilter(QObject* parent) : QObject(parent) {}
  // A grid whose rows can be dragged: the key of a row, under format.
  void source(TDataGrid* grid, const QString& format, std::function<QString(int row)> key) {
    // Everything is keyed by the viewport, because a scrolling view gets its mouse and drop events
    // there and not on the view itself. A second call for the same grid replaces the first entry,
    // so a grid has one drag format at a time.
    sources_.insert(grid->view()->viewport(), {grid, format, std::move(key)});
    grid->view()->viewport()->installEventFilter(this);
  }
  // A grid that takes drops of format.
  void target(TDataGrid* grid, const QString& format, std::function<void(const QString& key)> drop) {
    QWidget* vp = grid->view()->viewport();
    vp->setAcceptDrops(true);
    targets_.insert(vp, {format, std::move(drop)});
    // A grid can be source and target at once. Installing the same filter object again on a
    // viewport does not make it run twice per event; Qt only moves it to the front.
    vp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because source() and target() install this filter on viewports only.
    // Installing it on a plain QObject would break it.
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress && sources_.contains(w)) {
      // The press is only remembered and then passed on, so the grid still makes the pressed row
      // current. The drag later relies on that, since it takes its key from currentRow().
      pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && sources_.contains(w)) {
      auto* me = static_cast<QMouseEvent*>(event);
      // A drag starts only after the pointer has moved far enough with the left button held, so a
      // click or double click with a slight shake stays a click. With a start distance of 10, a
      // move of 4 and 3 pixels gives 7 and nothing happens; 6 and 5 give 11 and the drag begins.
      if ((me->buttons() & Qt::LeftButton) &&
          (me->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const Source& src = sources_.value(w);
        const int row = src.grid->currentRow();
        if (row < 0) return false;
        // Neither object is deleted here: the drag takes over the mime data, and Qt disposes of
        // the drag once it has ended. Both must therefore come from new and not from the stack.
        auto* mime = new QMimeData;
        mime->setData(src.format, src.key(row).toUtf8());
        auto* drag = new QDrag(w);
        drag->setMimeData(mime);
        // exec() returns only when the drag is over. The true that follows keeps the move from the
        // grid, which could otherwise treat it as a selection by dragging.
        drag->exec(Qt::MoveAction);
        return true;
      }
    } else if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && targets_.contains(w)) {
      // The enter and move events both derive from QDropEvent, so one cast serves the two types.
      // Both must be accepted, because Qt asks again while the pointer moves. Returning true keeps
      // the view's own handler from deciding otherwise; a foreign format falls through to that
      // handler.
      auto* de = static_cast<QDropEvent*>(event);
      if (de->mimeData()->hasFormat(targets_.value(w).format)) {
        de->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop && targets_.contains(w)) {
      auto* de = static_cast<QDropEvent*>(event);
      // value() hands back a copy that lives to the end of this block, so the callback stays valid
      // while it runs, even if it opens a dialog or refills the grids.
      const Target& t = targets_.value(w);
      if (!de->mimeData()->hasFormat(t.format)) return false;
      de->acceptProposedAction();
      const QString key = QString::fromUtf8(de->mimeData()->data(t.format));
      t.drop(key);
      return true;
    }
    return false;
  }

private:
  struct Source {
    TDataGrid* grid = nullptr;
    QString format;
    std::function<QString(int)> key;
  };
  struct Target {
    QString format;
    std::function<void(const QString&)> drop;
  };
  QHash<QWidget*, Source> sources_;
  QHash<QWidget*, Target> targets_;
  // Position of the last press in viewport coordinates, the same system the move events use, so
  // the two can be subtracted directly.
  QPoint pressAt_;
};

// Two formats keep the directions apart: a candidate can be dropped only on the lines, where it is
// added, and a line only on the candidates, where it is deleted. A row dropped on its own grid
// carries a format that grid does not take.
const QString kCandidateFormat = QStringLiteral("application/x-quarrow-bom-candidate");
const QString kLineFormat = QStringLiteral("application/x-quarrow-bom-line");

}  // namespace bomforms

using namespace bomforms;

QGroupBox* ProductionGoodsInfo(const QString& goodsSn, QWidget* parent) {
  auto* info = new QGroupBox(QStringLiteral("商品信息"), parent);
  // The box belongs to its parent. The facts are read once, when the box is built, and do not
  // follow later changes to the goods.
  ShowGoodsFacts(AddGoodsFacts(info, new QGridLayout(info), kGoodsFactsPlain, 2), ReadGoodsFacts(goodsSn));
  return info;
}

// ============================================================ one-line dialog

TF_Cppl_Sele::TF_Cppl_Sele(const TBomLineDialogInput& in, QWidget* owner) : QDialog(owner), in_(in) {
  setObjectName(QStringLiteral("F_Cppl_Sele"));
  setWindowTitle(in.mode == BomLineMode::EditorAdd ? QStringLiteral("添加配料") : QStringLiteral("修改配料"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(ProductionGoodsInfo(in.component, this));
  auto* f = new QGridLayout;
  lCk = new QLabel(this);
  lSl = new QLabel(this);
  lTip = new QLabel(this);
  lTip->setWordWrap(true);
  // The kind decides only these texts. btnOKClick does not pass it on to SaveBomLine, so it has no
  // influence on what is written from here.
  ApplyKindTexts(lCk, lSl, lTip, in.kind);
  comCk = new TKeyedComboBox(this);
  // The list must be filled before the mode branches below choose an entry by name. It may lack
  // the warehouse of an existing line, which is why both branches handle a name that is not found.
  FillOperatorWarehouses(comCk);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tnote = SafeEdit(this, 100);
  twh = SafeEdit(this, 255);
  f->addWidget(lCk, 0, 0);
  f->addWidget(comCk, 0, 1);
  f->addWidget(lSl, 1, 0);
  f->addWidget(tsl, 1, 1);
  f->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
  f->addWidget(tnote, 2, 1);
  f->addWidget(new QLabel(QStringLiteral("位号："), this), 3, 0);
  f->addWidget(twh, 3, 1);
  f->addWidget(lTip, 4, 0, 1, 2);
  v->addLayout(f);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  if (in.mode == BomLineMode::EditorAdd) {
    // The default warehouse is fixed by its number, but the combo is searched by name, so the name
    // is looked up first. If the combo does not hold it, the first entry is taken, or none when
    // the list is empty.
    const QString materials =
        QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn='100002' order by id limit 1"));
    if (!comCk->setCurrentName(materials)) comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
    tsl->setValue(1);
  } else {
    // A changed line whose warehouse is not in the list shows an empty choice and not the first
    // entry. Otherwise confirming a mere quantity change would move the line to another warehouse
    // unnoticed.
    if (!comCk->setCurrentName(in.warehouseName)) comCk->setCurrentIndex(-1);
    tsl->setValue(in.qty);
    tnote->setText(in.note);
    twh->setText(in.positions);
  }
  tsl->setFocus();
}

void TF_Cppl_Sele::btnOKClick() {
  // Collects the fields and leaves every check to SaveBomLine. The warehouse goes in by its key,
  // although the dialog was opened with its name. The id of the written line comes back in
  // written_, which RunBomLineDialog hands to its caller.
  TBomLineInput w;
  w.mode = in_.mode;
  w.lineId = in_.lineId;
  w.product = in_.product;
  w.component = in_.component;
  w.warehouse = comCk->currentKey();
  w.qty = tsl->value();
  w.note = tnote->text();
  w.positions = twh->text();
  w.right = in_.right;
  const QString refusal = SaveBomLine(w, &written_);
  // A refusal leaves the dialog open with the entries as typed. Only the quantity refusal sends
  // the focus to the quantity; any other text sends it to the warehouse, so a new refusal about
  // another field needs its own case here.
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    (refusal == kBomQtyRefusal ? static_cast<QWidget*>(tsl) : comCk)->setFocus();
    return;
  }
  accept();
}

void TF_Cppl_Sele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  // Enter moves to the next field and does not confirm, so a quantity can be typed and left with
  // Enter without closing the dialog. Saving from the keyboard is F5.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool RunBomLineDialog(const TBomLineDialogInput& in, QWidget* owner, qint64* written) {
  TSessionState& s = Session();
  // The component's number stands in the session only while the dialog runs. Whatever was there
  // before is lost, so a caller that needs its own PickedGoodsSn afterwards must set it again.
  s.PickedGoodsSn = in.component;
  TF_Cppl_Sele dlg(in, owner);
  const bool ok = RunModal(&dlg) == QDialog::Accepted;
  // The id is handed out whether the dialog was confirmed or cancelled, so the return value has to
  // be checked before it is used.
  if (written) *written = dlg.writtenId();
  s.PickedGoodsSn.clear();
  // EditMode is cleared after every run. That is why each caller sets it directly before the call,
  // and why EditBillLineFromProcessing saves the old value itself.
  s.EditMode.clear();
  return ok;
}

bool EditBillLineFromProcessing(qint64 bomLineId, QWidget* owner) {
  TQuery b;
  // The left join keeps a line whose warehouse is missing or unknown; the name is then empty and
  // the dialog opens without a chosen warehouse. An inner join would make such a line look
  // deleted.
  OpenQuery(b, QStringLiteral("select l.id, l.pl_gsn, l.pl_sl, l.pl_note, l.pl_wh, l.pl_flag, c.ck_name from tzb_plxx l "
                              "left join tzb_ckxx c on c.ck_sn=l.ck_sn where l.id=?"),
            {bomLineId});
  // The line may have gone since the caller listed it. False then means the same to the caller as
  // a cancelled dialog: nothing was written.
  if (b.eof()) return false;
  TBomLineDialogInput in;
  in.mode = BomLineMode::ProcessingDialog;
  // This is the one caller here that passes a right of its own; the editor and the window leave
  // the default of the input in place.
  in.right = ProcessingBomRight();
  in.lineId = b.field(QStringLiteral("id")).toLongLong();
  in.component = b.text(QStringLiteral("pl_gsn"));
  in.warehouseName = b.text(QStringLiteral("ck_name"));
  in.qty = b.num(QStringLiteral("pl_sl"));
  in.note = b.text(QStringLiteral("pl_note"));
  in.positions = b.text(QStringLiteral("pl_wh"));
  // A line without a stored flag counts as an ingredient, in line with ApplyKindTexts, where only
  // "2" is an output.
  in.kind = b.text(QStringLiteral("pl_flag")).isEmpty() ? QStringLiteral("1") : b.text(QStringLiteral("pl_flag"));
  TSessionState& s = Session();
  // Kept because RunBomLineDialog clears EditMode at its end. Without the restore, the form that
  // called this would go on with an empty mode.
  const QString mode = s.EditMode;
  s.EditMode = QStringLiteral("cpjg_sele");
  const bool wrote = RunBomLineDialog(in, owner);
  s.EditMode = mode;
  return wrote;
}

// ============================================================ editor

TF_Cppl_Add2::TF_Cppl_Add2(const QString& product, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cppl_Add2"));
  setWindowTitle(QStringLiteral("配料内容"));
  ApplyFormFont(this);
  resize(1100, 640);
  auto* v = new QVBoxLayout(this);
  auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
  auto* ig = new QGridLayout(info);
  ig->addWidget(new QLabel(QStringLiteral("商品编号："), info), 0, 0);
  tspbh = SafeEdit(info, 32);
  ig->addWidget(tspbh, 0, 1);
  auto* magnifier = new QToolButton(info);
  magnifier->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  magnifier->setText(QStringLiteral("..."));
  magnifier->setToolTip(QStringLiteral("选择产品"));
  ig->addWidget(magnifier, 0, 2);
  lName = new QLabel(info);
  lGg = new QLabel(info);
  lDw = new QLabel(info);
  lNote = new QLabel(info);
  const QList<QPair<QString, QLabel*>> labels = {{QStringLiteral("商品名称："), lName},
                                                 {QStringLiteral("规格型号："), lGg},
                                                 {QStringLiteral("单位："), lDw},
                                                 {QStringLiteral("备注信息："), lNote}};
  int col = 3;
  for (const auto& [caption, label] : labels) {
    // Goods names and notes are free text. Plain format shows characters such as < as typed, where
    // the label's automatic detection could take them for markup.
    label->setTextFormat(Qt::PlainText);
    ig->addWidget(new QLabel(caption, info), 0, col++);
    ig->addWidget(label, 0, col++);
  }
  // Columns 0 to 2 hold the number's caption, field and button, and the loop then places pairs
  // from column 3: name in 3 and 4, specification in 5 and 6, unit in 7 and 8, note in 9 and 10.
  // So 4 and 10 are the name and the note, the longest texts, and they share the spare width.
  // Another pair placed before them shifts these indexes.
  ig->setColumnStretch(4, 2);
  ig->setColumnStretch(10, 2);
  v->addWidget(info);

  // The product switch panel, over the candidates while it shows.
  productPanel = new QFrame(this);
  static_cast<QFrame*>(productPanel)->setFrameShape(QFrame::StyledPanel);
  auto* pv = new QVBoxLayout(productPanel);
  gridProducts = new TDataGrid(productPanel);
  SetupGridColumns(gridProducts, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}, {"dw_name", "单位", 50},
                                  {"gg_name", "规格型号", 90}, {"g_lx", "类型", 60}});
  pv->addWidget(gridProducts, 1);
  auto* pr = new QHBoxLayout;
  pr->addStretch(1);
  auto* pOk = MakeButton(QStringLiteral("确定(F5)"), productPanel);
  auto* pExit = MakeButton(QStringLiteral("退出(Esc)"), productPanel);
  pr->addWidget(pOk);
  pr->addWidget(pExit);
  pv->addLayout(pr);
  // Hidden until the magnifier is pressed or a number is typed. While hidden it takes no room in
  // the layout; while shown, its stretch of 2 against 1 gives it most of the spare height.
  productPanel->hide();
  v->addWidget(productPanel, 2);

  auto* body = new QHBoxLayout;
  groupCandidates = new QGroupBox(QStringLiteral("详细配料信息"), this);
  auto* cv = new QVBoxLayout(groupCandidates);
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("查找配料："), groupCandidates));
  tkey = SafeEdit(groupCandidates);
  tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  search->addWidget(tkey, 1);
  auto* btnAdd = MakeButton(QStringLiteral("加入所选商品(F8)"), groupCandidates);
  search->addWidget(btnAdd);
  cv->addLayout(search);
  tabs = new QTabWidget(groupCandidates);
  const QList<TColumnSpec> candidateColumns = {{"g_sn", "商品编号", 90},
                                               {"g_name", "商品名称", 160},
                                               {"dw_name", "单位", 45},
                                               {"gg_name", "规格型号", 80},
                                               {"g_lx", "配料类型", 65}};
  gridCandidates = new TDataGrid(tabs);
  SetupGridColumns(gridCandidates, candidateColumns);
  ShowRowCountFooter(gridCandidates, QStringLiteral("g_sn"));
  tabs->addTab(gridCandidates, QStringLiteral("选择配料"));
  auto* classPage = new QWidget(tabs);
  auto* ch = new QHBoxLayout(classPage);
  ch->setContentsMargins(0, 0, 0, 0);
  classTree = new QTreeWidget(classPage);
  classTree->setHeaderHidden(true);
  classTree->setMaximumWidth(180);
  gridClass = new TDataGrid(classPage);
  SetupGridColumns(gridClass, candidateColumns);
  ShowRowCountFooter(gridClass, QStringLiteral("g_sn"));
  ch->addWidget(classTree);
  ch->addWidget(gridClass, 1);
  tabs->addTab(classPage, QStringLiteral("配料分类"));
  auto* help = new QLabel(QStringLiteral("1. 在“选择配料”或“配料分类”中选中配料，点击“加入所选商品(F8)”或双击，"
                                         "也可以把配料拖到右边的已有配料中。\n2. 在已有配料中双击或按F9修改数量和仓库，"
                                         "按Del删除，也可以把配料拖回左边删除。\n3. 按F5或Esc退出。"),
                          tabs);
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  tabs->addTab(help, QStringLiteral("操作说明"));
  cv->addWidget(tabs, 1);
  body->addWidget(groupCandidates, 5);

  groupLines = new QGroupBox(QStringLiteral("已有配料"), this);
  auto* lv = new QVBoxLayout(groupLines);
  gridLines = new TDataGrid(groupLines);
  SetupGridColumns(gridLines, {{"pl_gsn", "配料编号", 80},
                               {"g_name", "配料名称", 120},
                               {"gg_name", "规格型号", 75},
                               {"dw_name", "单位", 45},
                               {"g_lx", "类型", 60},
                               {"pl_sl", "数量", 70, ColumnKind::Qty},
                               {"ck_name", "仓库", 80}});
  lv->addWidget(gridLines, 1);
  auto* lr = new QHBoxLayout;
  auto* btnModi = MakeButton(QStringLiteral("修改(F9)"), groupLines);
  auto* btnDel = MakeButton(QStringLiteral("删除(Del)"), groupLines);
  auto* inOut = MakeButton(QStringLiteral("配料导入、导出"), groupLines);
  auto* inOutMenu = new QMenu(inOut);
  inOutMenu->addAction(QStringLiteral("从Excel导入配料(&E)"), this, [this] {
    if (product_.isEmpty()) return;
    // The import form is opened by name and gets no product as an argument, so the number goes
    // into the session right before. It cannot be relied on from the opening of the editor,
    // because each run of the line dialog clears it.
    Session().PickedGoodsSn = product_;
    RunRegisteredForm(QStringLiteral("TF_Cppl_Import"), this);
    Session().PickedGoodsSn.clear();
    reloadAll();
  });
  inOutMenu->addAction(QStringLiteral("导出到Excel(&X)"), this, [this] { ExportListToChosenFile(gridLines, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")); });
  inOut->setMenu(inOutMenu);
  auto* btnExit = MakeButton(QStringLiteral("确定退出(F5)"), groupLines);
  for (QPushButton* b : {btnModi, btnDel, inOut}) lr->addWidget(b);
  lr->addStretch(1);
  lr->addWidget(btnExit);
  lv->addLayout(lr);
  body->addWidget(groupLines, 6);
  v->addLayout(body, 1);

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { accept(); });
  connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) { filterCandidates(t.trimmed()); });
  // A filter is set only on the grid of the visible tab. After a change of tab the other grid may
  // still carry an older text, so the current one is applied again.
  connect(tabs, &QTabWidget::currentChanged, this, [this] { filterCandidates(tkey->text().trimmed()); });
  // The rows of the class page come from a query limited to the class, so a new class needs new
  // data and not just a filter.
  connect(classTree, &QTreeWidget::currentItemChanged, this, [this] { reloadAll(); });
  connect(magnifier, &QToolButton::clicked, this, [this] {
    productPanel->show();
    gridProducts->setFilter({});
  });
  // textEdited fires for typing only. setProduct writes the number with setText, and with
  // textChanged that alone would open the panel each time a product is set.
  connect(tspbh, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString text = t.trimmed();
    productPanel->show();
    gridProducts->setFilter([this, text](int r) { return GridRowMatches(gridProducts, r, text); });
  });
  connect(pOk, &QPushButton::clicked, this, [this] { pickProduct(); });
  connect(pExit, &QPushButton::clicked, productPanel, &QWidget::hide);
  gridProducts->onDoubleClick = [this](int) { pickProduct(); };
  gridCandidates->onDoubleClick = [this](int) { candidateDoubleClicked(); };
  gridClass->onDoubleClick = [this](int) { candidateDoubleClicked(); };
  gridLines->onDoubleClick = [this](int) { btnModiClick(); };

  // The filter is a child of the dialog and goes with it. A candidate travels by its goods number,
  // a line by its id. The id is text on the way, and a text that is not a number becomes 0, which
  // dropLine ignores.
  auto* drags = new TBomDragFilter(this);
  drags->source(gridCandidates, kCandidateFormat, [this](int r) { return gridCandidates->value(r, QStringLiteral("g_sn")).toString(); });
  drags->source(gridLines, kLineFormat, [this](int r) { return gridLines->value(r, QStringLiteral("id")).toString(); });
  drags->target(gridLines, kCandidateFormat, [this](const QString& sn) { dropCandidate(sn); });
  drags->target(gridCandidates, kLineFormat, [this](const QString& id) { dropLine(id.toLongLong()); });

  FillClassTree(classTree);
  TQuery products;
  // Only finished and semi-finished goods that are not disabled can be switched to. The coalesce
  // lets goods without a g_jy value through, which a plain comparison with 0 would drop. The list
  // is read once, when the editor opens.
  OpenQuery(products, QStringLiteral("select g_sn, g_name, dw_name, gg_name, g_lx from tzb_goods where g_lx in "
                                     "('成品','半成品') and coalesce(g_jy,0)=0 and g_sn<>'00000000' order by g_sn"));
  FillGrid(gridProducts, std::move(products));
  // Comes last, because it fills the candidate, class and line grids and so needs their columns,
  // the class tree and the tabs to exist.
  setProduct(product);
}

void TF_Cppl_Add2::setProduct(const QString& product) {
  product_ = product;
  TQuery g;
  // Should a goods number occur twice, the row with the lowest id supplies the labels and the
  // type, so the choice does not vary between calls.
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {product});
  productType_ = g.text(QStringLiteral("g_lx"));
  tspbh->setText(g.text(QStringLiteral("g_sn")));
  lName->setText(g.text(QStringLiteral("g_name")));
  lGg->setText(g.text(QStringLiteral("gg_name")));
  lDw->setText(g.text(QStringLiteral("dw_name")));
  lNote->setText(g.text(QStringLiteral("g_bz")));
  const QString name = g.text(QStringLiteral("g_name"));
  groupCandidates->setTitle(QStringLiteral("(") + name + QStringLiteral(")的详细配料信息"));
  groupLines->setTitle(QStringLiteral("(") + name + QStringLiteral(")的已有配料"));
  // A new product starts on the plain candidate list. The search text stays, and reloadAll applies
  // it to the new rows.
  tabs->setCurrentIndex(0);
  reloadAll();
}

void TF_Cppl_Add2::reloadAll() {
  // One query object serves three lists: FillGrid takes it over by move, so each step has to open
  // it anew before it is passed on. Lists are read from the database again after every change,
  // which also refreshes the candidates.
  TQuery q;
  BomCandidates(q, product_);
  FillGrid(gridCandidates, std::move(q));
  QTreeWidgetItem* cls = classTree->currentItem();
  BomCandidates(q, product_, cls ? cls->data(0, Qt::UserRole).toString() : QString(), true);
  FillGrid(gridClass, std::move(q));
  BomEditorLines(q, product_);
  // The argument is evaluated before the rows are replaced, so it is the id of the line that was
  // current until now and not one from the new rows.
  FillGrid(gridLines, std::move(q), CurrentRowId(gridLines));
  filterCandidates(tkey->text().trimmed());
}

// Index 1 is the class page. Every other tab, the help page included, stands for the plain list,
// so F8 on the help page still takes that list's current row.
TDataGrid* TF_Cppl_Add2::currentCandidates() const { return tabs->currentIndex() == 1 ? gridClass : gridCandidates; }

void TF_Cppl_Add2::filterCandidates(const QString& text) {
  TDataGrid* grid = currentCandidates();
  if (text.isEmpty()) return grid->setFilter({});
  // The grid keeps the function after this method has returned, so text is captured by value; a
  // reference would dangle at the next repaint or refill.
  grid->setFilter([grid, text](int r) { return GridRowMatches(grid, r, text); });
}

void TF_Cppl_Add2::addComponent(const QString& component, bool atOnce) {
  // Without a product there is nothing to attach a line to. This happens after pickProduct found
  // no row and cleared product_; adding then does nothing until a product is chosen.
  if (product_.isEmpty() || component.isEmpty()) return;
  if (atOnce) {
    AddBomLineAtOnce(product_, component);
    reloadAll();
    return;
  }
  TBomLineDialogInput in;
  in.mode = BomLineMode::EditorAdd;
  in.product = product_;
  in.component = component;
  // The kind follows the type of the product being edited, not that of the component: under a
  // product of type 原材料 the dialog speaks of outputs, otherwise of ingredients.
  in.kind = productType_ == QStringLiteral("原材料") ? QStringLiteral("2") : QStringLiteral("1");
  Session().EditMode = QStringLiteral("cppl_add");
  if (RunBomLineDialog(in, this)) reloadAll();
}

void TF_Cppl_Add2::btnAddClick() {
  TDataGrid* grid = currentCandidates();
  const int r = grid->currentRow();
  // A filter can hide all rows while the grid still reports a current one. Without the second
  // test, F8 would add a component that the user no longer sees.
  if (r < 0 || grid->shownRows().empty()) return;
  addComponent(grid->value(r, QStringLiteral("g_sn")).toString(), false);
}

void TF_Cppl_Add2::candidateDoubleClicked() {
  TDataGrid* grid = currentCandidates();
  const int r = grid->currentRow();
  if (r < 0 || grid->shownRows().empty()) return;
  // The session setting decides between writing the line at once and opening the dialog. The
  // button and F8 always open the dialog, so quantity and warehouse can be entered there whatever
  // the setting.
  addComponent(grid->value(r, QStringLiteral("g_sn")).toString(), IsTrueText(Session().DoubleClickPicks));
}

void TF_Cppl_Add2::dropCandidate(const QString& component) {
  addComponent(component, IsTrueText(Session().DoubleClickPicks));
}

void TF_Cppl_Add2::dropLine(qint64 lineId) {
  // An id of 0 stands for no line and ends the method before the question is asked. On No the line
  // stays, since the drag itself has changed nothing in the grids.
  if (!lineId || !AskYesNo(kAskDeleteLine)) return;
  DeleteBomLine(lineId);
  reloadAll();
}

void TF_Cppl_Add2::btnModiClick() {
  const int r = gridLines->currentRow();
  if (r < 0) return;
  TBomLineDialogInput in;
  in.mode = BomLineMode::EditorModify;
  in.lineId = CurrentRowId(gridLines);
  in.component = gridLines->value(r, QStringLiteral("pl_gsn")).toString();
  in.warehouseName = gridLines->value(r, QStringLiteral("ck_name")).toString();
  in.qty = gridLines->value(r, QStringLiteral("pl_sl")).toDouble();
  // The note and the positions are not columns of this grid, but the dialog writes back whatever
  // its fields hold. BomEditorLines must therefore deliver pl_note and pl_wh, or saving a new
  // quantity would empty them.
  in.note = gridLines->value(r, QStringLiteral("pl_note")).toString();
  in.positions = gridLines->value(r, QStringLiteral("pl_wh")).toString();
  Session().EditMode = QStringLiteral("cppl_modi");
  if (RunBomLineDialog(in, this)) reloadAll();
}

void TF_Cppl_Add2::btnDelClick() {
  const qint64 id = CurrentRowId(gridLines);
  if (!id || !AskYesNo(kAskDeleteLine)) return;
  DeleteBomLine(id);
  reloadAll();
}

void TF_Cppl_Add2::pickProduct() {
  // Read before the panel is hidden and tested together with the shown rows: a search that matches
  // nothing leaves no product to take, even if a current row is reported.
  const int r = gridProducts->currentRow();
  productPanel->hide();
  if (r < 0 || gridProducts->shownRows().empty()) {
    // Nothing to take: the product labels are cleared.
    product_.clear();
    // The number field keeps what was typed, so it can be corrected. The lists are reloaded for
    // the empty product, so the old product's lines do not stay on screen.
    for (QLabel* l : {lName, lGg, lDw, lNote}) l->clear();
    reloadAll();
    return;
  }
  setProduct(gridProducts->value(r, QStringLiteral("g_sn")).toString());
}

void TF_Cppl_Add2::keyPressEvent(QKeyEvent* e) {
  // While the panel shows, F5 takes the product and Esc only closes the panel. Were this tested
  // later, the same keys would close the whole editor. The other keys go on to the switch below.
  if (productPanel->isVisible()) {
    if (e->key() == Qt::Key_F5) return pickProduct();
    if (e->key() == Qt::Key_Escape) return productPanel->hide();
  }
  switch (e->key()) {
    case Qt::Key_F8: return btnAddClick();
    case Qt::Key_F9: return btnModiClick();
    case Qt::Key_Delete: return btnDelClick();
    case Qt::Key_F5:
    // Esc accepts just like F5, as there is nothing to discard: every added, changed or deleted
    // line was written at the time.
    case Qt::Key_Escape: return accept();
    default: QDialog::keyPressEvent(e);
  }
}

// ============================================================ the window

TF_Cppl::TF_Cppl(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cppl"));
  setWindowTitle(QStringLiteral("产品配料"));
  resize(1180, 660);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  rAll = new QRadioButton(QStringLiteral("成品和半成品"), this);
  rCp = new QRadioButton(QStringLiteral("成品"), this);
  rBcp = new QRadioButton(QStringLiteral("半成品"), this);
  auto* group = new QButtonGroup(this);
  for (QRadioButton* r : {rAll, rCp, rBcp}) {
    group->addButton(r);
    top->addWidget(r);
    // clicked fires for the user's click only, not for setChecked. FormActivate can thus reset the
    // choice without an extra query, and the context menu, which uses setChecked, has to run the
    // query itself.
    connect(r, &QRadioButton::clicked, this, [this] { btnCx1Click(); });
  }
  rAll->setChecked(true);
  top->addSpacing(12);
  top->addWidget(new QLabel(QStringLiteral("商品编号或名称："), this));
  tkey = SafeEdit(this);
  top->addWidget(tkey, 1);
  auto* btnCx1 = MakeButton(QStringLiteral("查询(F2)"), this);
  top->addWidget(btnCx1);
  auto* hint = new QLabel(QStringLiteral("点击鼠标右键可以复制、粘贴现有成品或半成品的配料"), this);
  hint->setStyleSheet(QStringLiteral("color:#c00000"));
  top->addWidget(hint);
  v->addLayout(top);

  auto* products = new QGroupBox(QStringLiteral("成品半成品信息"), this);
  auto* pv = new QVBoxLayout(products);
  gridProducts = new TDataGrid(products);
  SetupGridColumns(gridProducts, {{"g_sn", "商品编号", 110},
                                  {"g_name", "商品名称", 220},
                                  {"g_lx", "商品类型", 80},
                                  {"dw_name", "单位", 60},
                                  {"gg_name", "规格型号", 120}});
  ShowRowCountFooter(gridProducts, QStringLiteral("g_sn"));
  if (TGridColumn* c = gridProducts->columnByField(QStringLiteral("g_sn"))) c->summary().setPrefix(QStringLiteral("商品合计:"));
  pv->addWidget(gridProducts);
  v->addWidget(products, 1);

  auto* commands = new QHBoxLayout;
  auto* btnAdd = MakeButton(QStringLiteral("添加配料"), this);
  auto* btnTab2Modi = MakeButton(QStringLiteral("修改配料"), this);
  auto* btnDele = MakeButton(QStringLiteral("删除配料"), this);
  auto* btnDeleAll = MakeButton(QStringLiteral("全部清除"), this);
  auto* btnInOut = MakeButton(QStringLiteral("导入、导出"), this);
  btnInOut->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));
  auto* inOut = new QMenu(btnInOut);
  inOut->addAction(QStringLiteral("从Excel导入配料(&E)"), this, [this] {
    const QString p = focusedProduct();
    if (p.isEmpty()) return;
    Session().PickedGoodsSn = p;
    RunRegisteredForm(QStringLiteral("TF_Cppl_Import"), this);
    Session().PickedGoodsSn.clear();
    showBom();
  });
  inOut->addAction(QStringLiteral("导出到Excel(&X)"), this, [this] { exportLines(); });
  btnInOut->setMenu(inOut);
  auto* btnImport = MakeButton(QStringLiteral("导入"), this);
  auto* btnExport = MakeButton(QStringLiteral("导出"), this);
  auto* btnExport2 = MakeButton(QStringLiteral("导出全部"), this);
  auto* btnPrin = MakeButton(QStringLiteral("打印"), this);
  auto* btnExit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnAdd, btnTab2Modi, btnDele, btnDeleAll, btnInOut, btnImport, btnExport, btnExport2, btnPrin})
    commands->addWidget(b);
  commands->addStretch(1);
  commands->addWidget(btnExit);
  v->addLayout(commands);
  lBom = new QLabel(this);
  lBom->setTextFormat(Qt::PlainText);
  lBom->setStyleSheet(QStringLiteral("font-weight:bold;color:#003399"));
  v->addWidget(lBom);
  gridLines = new TDataGrid(this);
  SetupGridColumns(gridLines, LineColumns());
  ShowRowCountFooter(gridLines, QStringLiteral("pl_gsn"));
  if (TGridColumn* c = gridLines->columnByField(QStringLiteral("pl_gsn"))) c->summary().setPrefix(QStringLiteral("品种合计:"));
  v->addWidget(gridLines, 1);

  connect(btnCx1, &QPushButton::clicked, this, [this] { btnCx1Click(); });
  connect(tkey, &QLineEdit::returnPressed, this, [this] { btnCx1Click(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnTab2ModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnDeleAll, &QPushButton::clicked, this, [this] { btnDeleAllClick(); });
  // Unlike the import in the menu, this one is given no product, so the whole product list is
  // searched again afterwards and not just the lines of the current product.
  connect(btnImport, &QPushButton::clicked, this, [this] {
    if (gridProducts->rowCount() == 0) return;
    RunRegisteredForm(QStringLiteral("TF_Cppl_Import2"), this);
    btnCx1Click();
  });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnExport2, &QPushButton::clicked, this, [this] { btnExport2Click(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  gridProducts->onCurrentRowChanged = [this](int) { showBom(); };
  gridProducts->onDoubleClick = [this](int) { btnAddClick(); };
  gridLines->onDoubleClick = [this](int) { btnTab2ModiClick(); };
  gridProducts->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("添加配料(&V)"), this, [this] { btnAddClick(); });
    m.addAction(QStringLiteral("复制该商品的配料(&W)"), this, [this] { copyBom(); });
    m.addSeparator();
    const QList<QPair<QString, QRadioButton*>> views = {{QStringLiteral("显示全部产品(&X)"), rAll},
                                                        {QStringLiteral("显示成品(&Y)"), rCp},
                                                        {QStringLiteral("显示半成品(&Z)"), rBcp}};
    // The radio button is copied into the lambda under a new name, because a structured binding
    // cannot be captured directly before C++20. The copied pointer also outlives the local list,
    // which is gone when the action is chosen.
    for (const auto& [caption, radio] : views)
      m.addAction(caption, this, [this, r = radio] {
        r->setChecked(true);
        btnCx1Click();
      });
  };
  gridLines->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("修改(&Y)"), this, [this] { btnTab2ModiClick(); });
    // The menu is built anew at each right click, so the state is checked at that moment; pasteBom
    // tests the copied number once more for itself.
    m.addAction(QStringLiteral("粘贴商品配料(&Z)"), this, [this] { pasteBom(); })->setEnabled(pastePending());
  };
}

void TF_Cppl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs each time the window is shown, so a reopened window starts with an empty search, all types
// and nothing copied. The shelf column follows the setting as it is then.
void TF_Cppl::FormActivate() {
  ApplyFormFont(this);
  tkey->clear();
  rAll->setChecked(true);
  copied_.clear();
  if (TGridColumn* c = gridLines->columnByField(QStringLiteral("hj_name")))
    c->setVisible(IsTrueText(Session().ShelfInfoEnabled));
  btnCx1Click();
}

QString TF_Cppl::focusedProduct() const {
  // The empty string means that no product is current. The methods that work on one product test
  // for it first and do nothing, or clear the lines in the case of showBom.
  const int r = gridProducts->currentRow();
  return r < 0 ? QString() : gridProducts->value(r, QStringLiteral("g_sn")).toString();
}

void TF_Cppl::btnCx1Click() {
  TQuery q;
  BomProductList(q, tkey->text(),
                 rCp->isChecked() ? BomProductType::Finished : rBcp->isChecked() ? BomProductType::SemiFinished
                                                                                 : BomProductType::All);
  FillGrid(gridProducts, std::move(q));
  if (gridProducts->rowCount() > 0) gridProducts->setCurrentRow(0);
  // Called in any case, as the row-change callback alone is not enough: with an empty result there
  // is no new row, and when row 0 was already current its number stays the same although the
  // product differs.
  showBom();
  gridProducts->setFocus();
}

void TF_Cppl::showBom() {
  const QString p = focusedProduct();
  // Without a product, caption and lines are cleared together, so the lines of an earlier search
  // are not left standing under an empty list.
  if (p.isEmpty()) {
    lBom->clear();
    gridLines->clearData();
    return;
  }
  lBom->setText(gridProducts->currentValue(QStringLiteral("g_name")).toString() + QStringLiteral(" 的配料信息"));
  TQuery q;
  BomLines(q, p);
  FillGrid(gridLines, std::move(q), CurrentRowId(gridLines));
}

void TF_Cppl::btnAddClick() {
  const QString p = focusedProduct();
  if (p.isEmpty()) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("1");
  s.PickedGoodsSn = p;
  {
    // The block ends the editor's life before the session's product is cleared. The dialog result
    // is not used: the editor saves as it goes, so the lines are read again however it was closed.
    TF_Cppl_Add2 editor(p, this);
    RunModal(&editor);
  }
  s.PickedGoodsSn.clear();
  showBom();
}

void TF_Cppl::btnTab2ModiClick() {
  const int r = gridLines->currentRow();
  if (r < 0) return;
  const qint64 id = CurrentRowId(gridLines);
  TBomLineDialogInput in;
  in.mode = BomLineMode::Window;
  in.lineId = id;
  in.component = gridLines->value(r, QStringLiteral("pl_gsn")).toString();
  in.warehouseName = gridLines->value(r, QStringLiteral("ck_name")).toString();
  in.qty = gridLines->value(r, QStringLiteral("pl_sl")).toDouble();
  in.note = gridLines->value(r, QStringLiteral("pl_note")).toString();
  in.positions = gridLines->value(r, QStringLiteral("pl_wh")).toString();
  // Reduces the stored flag to the two kinds the dialog knows: "2" stays, everything else, an
  // empty flag included, becomes "1".
  in.kind = gridLines->value(r, QStringLiteral("pl_flag")).toString() == QLatin1String("2") ? QStringLiteral("2")
                                                                                            : QStringLiteral("1");
  Session().EditMode = QStringLiteral("cppl");
  if (RunBomLineDialog(in, this)) showBom();
}

void TF_Cppl::btnDeleClick() {
  const qint64 id = CurrentRowId(gridLines);
  if (!id || !AskYesNo(kAskDeleteLine)) return;
  DeleteBomLine(id);
  showBom();
}

void TF_Cppl::btnDeleAllClick() {
  const QString p = focusedProduct();
  // With no lines there is nothing to clear, so the question is not asked.
  if (p.isEmpty() || gridLines->rowCount() == 0) return;
  if (!AskYesNo(QStringLiteral("您的操作将删除当前产品的全部配料，确认吗？"))) return;
  ClearBom(p);
  showBom();
}

void TF_Cppl::copyBom() {
  const QString p = focusedProduct();
  if (p.isEmpty()) return;
  // Only the product's number is remembered, not its lines. PasteBom gets just the two numbers, so
  // changes made to the source between copying and pasting are part of what is pasted.
  copied_ = p;
  ShowInfo(QStringLiteral("复制成功，请选择其他成品或半成品，\r\n\r\n并在下面的配料列表右键--粘贴！"));
}

void TF_Cppl::pasteBom() {
  const QString target = focusedProduct();
  if (copied_.isEmpty() || target.isEmpty()) return;
  // The number is saved first because copied_ is emptied before PasteBom runs. A refused paste
  // therefore uses the copy up as well, and the user has to copy again.
  const QString from = copied_;
  copied_.clear();  // one copy serves one paste
  const QString refusal = PasteBom(from, target);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  showBom();
}

void TF_Cppl::btnExportClick() { ExportListToChosenFile(gridProducts, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")); }

void TF_Cppl::exportLines() { ExportListToChosenFile(gridLines, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")); }

void TF_Cppl::btnExport2Click() {
  if (!AskYesNo(QStringLiteral("您的操作将导出全部产品的配料，确认吗？"))) return;
  // This grid is never shown; it only carries the columns and rows to the export. It is destroyed
  // when the method ends, so the export must have finished with it by then.
  TDataGrid all;
  SetupGridColumns(&all, {{"g_sn", "产品编号", 90},    {"cp_name", "产品名称", 150}, {"pl_gsn", "配料编号", 90},
                          {"g_name", "配料名称", 150}, {"g_lx", "配料类型", 65},     {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}, {"pl_sl", "配料数量", 70, ColumnKind::Qty},
                          {"kc_sl", "当前库存", 70, ColumnKind::Qty},               {"ck_name", "仓库名称", 80},
                          {"hj_name", "库位", 60},     {"g_sccs", "生产厂商", 100},  {"pl_note", "备注", 100},
                          {"pl_wh", "位号", 80}});
  TQuery q;
  AllBomLines(q);
  FillGrid(&all, std::move(q));
  ExportListToChosenFile(&all, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
}

void TF_Cppl::btnPrinClick() {
  const QString p = focusedProduct();
  if (p.isEmpty()) return;
  // An error while preparing or showing the report becomes a message, so the close below runs in
  // that case too and the shared print query does not stay open after a failed print.
  try {
    TReport report;
    PrepareBomPrint(report, p);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Cppl::reject() {
  // The exit button, Esc and the window's close box all lead here, since QDialog turns a close
  // into reject(). That makes it the one place for removing empty lines when the window is left.
  DeleteEmptyBomLines();
  QDialog::reject();
}

void TF_Cppl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnCx1Click();
  if (e->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(e);
}

void RegisterBomForms() {
  // Only the main window can be opened by name. The editor and the line dialog need a product or a
  // line as input, so they are created directly. The factory returns a new dialog with the given
  // owner as its parent.
  RegisterForm(QStringLiteral("TF_Cppl"), [](QWidget* o) -> QDialog* { return new TF_Cppl(o); });
}
