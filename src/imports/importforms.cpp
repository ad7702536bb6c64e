// The Excel import dialogs.
#include "imports/importforms.h"
#include "platform/datatext.h"
#include "imports/lineimportform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "base/sqlname.h"

namespace {

// The tick shown in the selection columns of the grids. Display rows hold this text or an empty
// string in place of the stored number, so code that reads a cell back tests for an empty string,
// as toggleTick does.
const QString kTick = QStringLiteral("√");

void ShowSql(TDataGrid* grid, const QString& sql, const QVariantList& params) {
  TQuery q;
  OpenQuery(q, sql, params);
  ShowRowsKeepingCurrent(grid, q);
}

// The link to the template workbook; the workbook is written when it is missing.
QLabel* TemplateLink(QWidget* parent, const QString& fileName, const std::function<QStringList()>& headers) {
  // The href "t" is only a placeholder that makes the text clickable; QLabel raises linkActivated
  // and the handler does the work. The header list is passed as a function and evaluated on the
  // click, not when the dialog is built.
  auto* l = RichLabel(QStringLiteral("<a href=\"t\" style=\"color:blue\">软件提供的Excel模板</a>"), parent);
  QObject::connect(l, &QLabel::linkActivated, parent, [fileName, headers] {
    QString path;
    // The path is assigned inside the guarded call, so the shell opens the workbook only after
    // EnsureImportTemplate has returned. An error is shown to the operator and nothing is opened.
    if (SaveShowingErrors([&] { path = EnsureImportTemplate(fileName, headers()); })) OpenWithShell(path);
  });
  return l;
}

}  // namespace

// The signs and colours must stay the same as those of MarkText and MarkColor, which draw the list
// itself. For example #c87800 here is QColor(200, 120, 0) there, and the named green is QColor(0,
// 128, 0).
QHBoxLayout* ImportSignLegend(QWidget* parent) {
  auto* legend = new QHBoxLayout;
  legend->addWidget(new QLabel(QStringLiteral("符号："), parent));
  legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:green\">●</span> 表示数据正确"), parent));
  legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:#c87800\">▲</span> 表示数据存在问题，但可导入"), parent));
  legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:red\">✖</span> 表示不可导入"), parent));
  legend->addWidget(new QLabel(QStringLiteral("“提示信息”列有详细说明"), parent));
  legend->addStretch();
  return legend;
}

// Builds one instruction line with the template link in the middle of the sentence: the text
// before it, the link, the text after it. The closing stretch keeps the three pieces together on
// the left.
QHBoxLayout* TemplateLinkRow(QWidget* parent, const QString& before, const QString& fileName,
                             const std::function<QStringList()>& headers, const QString& after) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(before, parent));
  row->addWidget(TemplateLink(parent, fileName, headers));
  row->addWidget(new QLabel(after, parent));
  row->addStretch();
  return row;
}

namespace {

// The leading stretch pushes the buttons to the right edge. A caller can still insert a widget at
// index 0, before the stretch, to place it on the left of the same row, as the goods dialog does
// with its automatic code box.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

// The parent is also the context object of the connection, so the handler is dropped when the
// parent is destroyed. Adding the button to a page's layout later moves it under that page in the
// widget tree, but the connection stays tied to the parent given here.
QPushButton* Button(const QString& text, QWidget* parent, const std::function<void()>& click) {
  auto* b = new QPushButton(text, parent);
  QObject::connect(b, &QPushButton::clicked, parent, click);
  return b;
}

// The result icon of a list row as text the grid shows in colour.
QString MarkText(const QVariant& mark) {
  // Compared as text, so a numeric 0 and the string "0" give the same sign. Whatever is neither
  // "0" nor "1", including a null mark, falls through to the red cross and so reads as not
  // importable.
  const QString m = mark.toString();
  return m == QLatin1String("0") ? QStringLiteral("●") : m == QLatin1String("1") ? QStringLiteral("▲") : QStringLiteral("✖");
}

// Expects the raw mark, not the sign made from it by MarkText. Given "●" it would return red,
// which is why the result rows carry the raw value in a separate markcode field.
QColor MarkColor(const QVariant& mark) {
  const QString m = mark.toString();
  return m == QLatin1String("0") ? QColor(0, 128, 0) : m == QLatin1String("1") ? QColor(200, 120, 0) : QColor(Qt::red);
}

}  // namespace

// ============================================================ binding page

TImportBindingPage::TImportBindingPage(const QString& table, QWidget* parent) : QWidget(parent), table_(table) {
  // The table name chooses the catalogue of database fields offered in the combo and goes with
  // each binding call, so the same page serves goods and partners. The grid only displays the
  // stored binding: edits go to the database by row id and the rows are then read again.
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  group = new QGroupBox(QStringLiteral("第二步：请选择要导入的字段"), this);
  auto* gv = new QVBoxLayout(group);
  cxGridView = new TDataGrid(group);
  cxGridView->addColumn(QStringLiteral("i_sele"), QStringLiteral("选择"), 50);
  cxGridView->addColumn(QStringLiteral("i_excelfield"), QStringLiteral("Excel文件的字段"), 220);
  TGridColumn& field = cxGridView->addColumn(QStringLiteral("i_fieldname"), QStringLiteral("数据库的字段"), 220);
  // The list starts with an empty caption, so the combo can also show a column for which no field
  // is chosen.
  QStringList captions = {QString()};
  for (const TImportField& f : ImportCatalogue(table)) captions << f.caption;
  field.useComboEditor(captions);
  field.setReadOnly(false);
  cxGridView->onDoubleClick = [this](int row) {
    if (row >= 0) toggleTick(row);
  };
  cxGridView->onCellChanging = [this](int row, const QString& f, const QVariant&) {
    // The field of an unticked column cannot be chosen.
    return f != QLatin1String("i_fieldname") || cxGridView->value(row, QStringLiteral("i_sele")).toInt() != 0;
  };
  // Only the caption text is passed on; setField hands it over with the table name and then
  // reloads the grid, so the cell finally shows what was stored rather than what was typed.
  cxGridView->onCellEdited = [this](int row, const QString& f, const QVariant& value) {
    if (f == QLatin1String("i_fieldname")) setField(row, value.toString());
  };
  cxGridView->cellTextColor = [](int, const QString& f, const QVariant&) {
    return f == QLatin1String("i_sele") ? QColor(0, 128, 0) : QColor();
  };
  gv->addWidget(cxGridView);
  gv->addWidget(new QLabel(QStringLiteral("Excel表格的第一行为标题信息,即导入数据的项目名称（双击一行勾选或取消）"), group));
  btnOpen = Button(QStringLiteral("打开文件"), this, [this] { btnOpenClick(); });
  gv->addLayout(ButtonRow({btnOpen}));
  v->addWidget(group);
}

// Returns the page to its state before a file was opened. The stored binding has to be cleared
// before reload, which reads it back. With opened_ false the dialogs' next step refuses to go on,
// so the emptied sheet is not listed.
void TImportBindingPage::clear() {
  ClearImportBinding();
  opened_ = false;
  sheet_ = {};
  group->setTitle(QStringLiteral("第二步：请选择要导入的字段"));
  reload();
}

void TImportBindingPage::btnOpenClick() {
  const QString path = ChooseOpenFile(QStringLiteral("打开"), kImportFileFilter);
  if (path.isEmpty()) return;
  // The file is read into a local first. If the operator cancels, or the file cannot be opened,
  // the earlier sheet, its binding and opened_ stay as they were and still belong together.
  ExcelRows sheet;
  try {
    sheet = OpenImportSheet(path);
  } catch (const AppError& e) {
    ShowInfo(e.message());
    return;
  }
  // The sheet is stored before its columns are bound, and reload comes after the binding because
  // it reads the stored rows. onOpened is called last, so the dialog enables its next button only
  // when sheet, binding and grid agree. A sheet with 8 columns gives the title 共8个字段.
  sheet_ = sheet;
  BindImportColumns(table_, sheet_.columns());
  group->setTitle(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(sheet_.columns().size()));
  opened_ = true;
  reload();
  if (onOpened) onOpened();
}

void TImportBindingPage::reload() {
  QString sql;
  QVariantList params;
  ImportBindingSql(table_, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  // The rows carry an id that has no grid column. It stays invisible but lets toggleTick and
  // setField find the stored record from a row number.
  std::vector<QVariantList> rows;
  for (; !q.eof(); q.next())
    rows.push_back({q.field(QStringLiteral("id")), q.integer(QStringLiteral("i_sele")) != 0 ? kTick : QString(),
                    q.text(QStringLiteral("i_excelfield")), q.text(QStringLiteral("i_fieldname"))});
  // Taken before setData replaces the rows and put back only when it still exists. With row 9
  // current and a new sheet of 5 columns, the position is left to the grid.
  const int current = cxGridView->currentRow();
  cxGridView->setData({QStringLiteral("id"), QStringLiteral("i_sele"), QStringLiteral("i_excelfield"),
                       QStringLiteral("i_fieldname")},
                      std::move(rows));
  if (current >= 0 && current < cxGridView->rowCount()) cxGridView->setCurrentRow(current);
}

// Double click reverses the tick: an empty cell means unticked, so its emptiness is the new state.
// The id and the old state are read before reload replaces the rows. The second test sees the
// reloaded value, so the field editor is opened only after ticking, not after unticking. This
// relies on the row keeping its position across the reload.
void TImportBindingPage::toggleTick(int row) {
  const qint64 id = cxGridView->value(row, QStringLiteral("id")).toLongLong();
  SetImportColumnTicked(id, cxGridView->value(row, QStringLiteral("i_sele")).toString().isEmpty());
  reload();
  if (!cxGridView->value(row, QStringLiteral("i_sele")).toString().isEmpty())
    cxGridView->editCell(row, QStringLiteral("i_fieldname"));
}

void TImportBindingPage::setField(int row, const QString& caption) {
  SetImportColumnField(cxGridView->value(row, QStringLiteral("id")).toLongLong(), table_, caption);
  reload();
}

// ============================================================ rows list (header-bound imports)

namespace {

// The list shared by the goods and partner dialogs. It knows nothing of how a row is selected: a
// double click passes the stored id to toggle, and the dialog changes the record and redraws.
// Double clicks that hit no row arrive with a negative index and are ignored.
TDataGrid* RowsGrid(QWidget* parent, const QString& nameCaption, const std::function<void(qint64)>& toggle) {
  auto* g = new TDataGrid(parent);
  g->addColumn(QStringLiteral("id_sele"), QStringLiteral("选择"), 50);
  g->addColumn(QStringLiteral("id_image"), QStringLiteral("状态"), 50);
  g->addColumn(QStringLiteral("id_exceldata"), nameCaption, 300);
  g->addColumn(QStringLiteral("id_status"), QStringLiteral("导入状态"), 260);
  // Colours are chosen from the sign already in the cell, so these signs must match the ones
  // ShowImportRows writes. Blue is the remaining case, the circle of a row without a result.
  g->cellTextColor = [](int, const QString& f, const QVariant& v) {
    if (f != QLatin1String("id_image")) return QColor();
    return v.toString() == QStringLiteral("✔") ? QColor(0, 128, 0) : v.toString() == QStringLiteral("✖") ? QColor(Qt::red)
                                                                                                        : QColor(Qt::blue);
  };
  g->onDoubleClick = [g, toggle](int row) {
    if (row >= 0) toggle(g->value(row, QStringLiteral("id")).toLongLong());
  };
  return g;
}

// Reads the stored row list again and turns its numbers into signs: id_image 2 becomes ✔, 3
// becomes ✖ and other values become ○. The grid is never edited directly, so this must follow each
// change to the list, whether a tick, a tick of all or an import run.
void ShowImportRows(TDataGrid* g) {
  QString sql;
  QVariantList params;
  ImportRowsSql(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  std::vector<QVariantList> rows;
  for (; !q.eof(); q.next()) {
    const int image = q.integer(QStringLiteral("id_image"));
    rows.push_back({q.field(QStringLiteral("id")), q.integer(QStringLiteral("id_sele")) != 0 ? kTick : QString(),
                    image == 2 ? QStringLiteral("✔") : image == 3 ? QStringLiteral("✖") : QStringLiteral("○"),
                    q.text(QStringLiteral("id_exceldata")), q.text(QStringLiteral("id_status"))});
  }
  // The position is kept by row number, so double clicking down a long list does not jump back to
  // the top. The range test covers a list that has become shorter.
  const int current = g->currentRow();
  g->setData({QStringLiteral("id"), QStringLiteral("id_sele"), QStringLiteral("id_image"), QStringLiteral("id_exceldata"),
              QStringLiteral("id_status")},
             std::move(rows));
  if (current >= 0 && current < g->rowCount()) g->setCurrentRow(current);
}

// "全选": ticks or unticks every listed row; the import is possible only while it is ticked.
void TickAllRows(QCheckBox* all, QPushButton* import, TDataGrid* grid) {
  // The stored rows are changed first and then shown. The button follows this box alone; double
  // clicking single rows changes their selection but not the button.
  SetAllImportRowsSelected(all->isChecked());
  import->setEnabled(all->isChecked());
  ShowImportRows(grid);
}

// Runs a header-bound import, shows the rows' results and the summary.
bool RunListedImport(TDataGrid* grid, TImportCount* last, const std::function<TImportCount()>& run) {
  // An empty list is reported here, before a run is started. False is returned both for this and
  // for a failed run, true only after the summary was shown.
  if (ImportRowIds().empty()) {
    ShowInfo(kImportNoData);
    return false;
  }
  // The count is collected in a local and copied to the caller's only on success, so a failed run
  // leaves the last good count in place. The list is read again in both cases, before the success
  // test, so the grid shows what is really stored after an error too.
  TImportCount n;
  const bool ok = SaveShowingErrors([&] { n = run(); });
  ShowImportRows(grid);
  if (!ok) return false;
  *last = n;
  ShowInfo(ImportSummary(n.seen, n.imported, n.failed, n.cancelled));
  return true;
}

QLabel* RedNote(QWidget* parent) {
  auto* l = new QLabel(QStringLiteral("预设进价 是该商品的成本价"), parent);
  l->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
  return l;
}

// With no warehouse to offer, the box stays at index -1, which is the state the goods import tests
// before it runs.
void FillImportWarehouses(QComboBox* box) {
  FillOperatorWarehouses(box);
  if (box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace

// ============================================================ goods

TF_Spxxgl_Import::TF_Spxxgl_Import(QWidget* owner) : QDialog(owner) {
  // Builds four pages whose stack index is the step: 0 instructions, 1 class, 2 column binding, 3
  // rows. The back buttons use these numbers directly, so inserting a page means changing them.
  // Going back only switches the page; work is done on the way forward, where the binding is
  // cleared on entering page 2 and the rows are listed on entering page 3.
  setWindowTitle(QStringLiteral("导入商品信息"));
  auto* v = new QVBoxLayout(this);
  panels = new QStackedWidget(this);

  // Instructions.
  auto* intro = new QGroupBox(QStringLiteral("导入商品信息"), panels);
  auto* iv = new QVBoxLayout(intro);
  iv->addLayout(TemplateLinkRow(intro, QStringLiteral("1、请先按照"), kGoodsTemplate, [] { return GoodsTemplateHeaders(); },
                                QStringLiteral("的格式整理要导入的Excel文件，第一行为标题。")));
  for (const char* t : {"2、选择导入的商品类别；选择“所有类别”时，每一行的“商品类别”列决定其类别。",
                        "3、打开Excel文件，确认Excel的列与数据库字段的对应关系。",
                        "4、勾选要导入的商品，选择导入仓库，点击“导入”。期初库存记入所选仓库。"})
    iv->addWidget(new QLabel(QString::fromUtf8(t), intro));
  iv->addStretch();
  iv->addLayout(ButtonRow({Button(QStringLiteral("准备开始"), this, [this] { btnStartClick(); }),
                           Button(QStringLiteral("取消"), this, [this] { reject(); })}));
  panels->addWidget(intro);

  // Step 1: the class.
  auto* step1 = new QGroupBox(QStringLiteral("第一步：选择导入类别"), panels);
  auto* s1 = new QVBoxLayout(step1);
  DBTreeView = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, GoodsListRight(), step1);
  DBTreeView->onSelected = [this] { classSelected(); };
  s1->addWidget(DBTreeView);
  auto* classRow = new QHBoxLayout;
  classRow->addWidget(new QLabel(QStringLiteral("所选类别："), step1));
  leibie = new QLabel(step1);
  leibie->setStyleSheet(QStringLiteral("color:blue"));
  classRow->addWidget(leibie, 1);
  s1->addLayout(classRow);
  s1->addWidget(new QLabel(QStringLiteral("说明：每次只能导入一个类别的商品。"), step1));
  btnNext2 = Button(QStringLiteral("下一步"), this, [this] { btnNext2Click(); });
  s1->addLayout(ButtonRow({Button(QStringLiteral("上一步"), this, [this] { panels->setCurrentIndex(0); }), btnNext2,
                           Button(QStringLiteral("取消"), this, [this] { reject(); })}));
  panels->addWidget(step1);

  // Step 2: the binding.
  auto* step2 = new QWidget(panels);
  auto* s2 = new QVBoxLayout(step2);
  binding = new TImportBindingPage(QStringLiteral("tzb_goods"), step2);
  s2->addWidget(binding);
  chkAutoBH = new QCheckBox(QStringLiteral("自动编号"), step2);
  chkAutoBH->setChecked(true);
  btnNext3 = Button(QStringLiteral("下一步"), this, [this] { btnNext3Click(); });
  auto* row2 = ButtonRow({Button(QStringLiteral("上一步"), this, [this] { panels->setCurrentIndex(1); }), btnNext3,
                          Button(QStringLiteral("取消"), this, [this] { reject(); })});
  row2->insertWidget(0, chkAutoBH);
  s2->addLayout(row2);
  // Opening a file is the only thing that enables the next button of this step, which
  // btnNext2Click disables each time the step is entered.
  binding->onOpened = [this] { btnNext3->setEnabled(true); };
  panels->addWidget(step2);

  // Step 3: the rows.
  rowsGroup = new QGroupBox(QStringLiteral("选择要导入的 商品资料"), panels);
  auto* s3 = new QVBoxLayout(rowsGroup);
  // The present state is asked from the stored list rather than read from the tick in the grid,
  // then reversed and shown again.
  cxGrid4View = RowsGrid(rowsGroup, QStringLiteral("商品编号"), [this](qint64 id) {
    SetImportRowSelected(id, !ImportRowSelected(id));
    showRows();
  });
  s3->addWidget(cxGrid4View);
  auto* opts = new QHBoxLayout;
  chkAll = new QCheckBox(QStringLiteral("全选"), rowsGroup);
  chkAll->setChecked(true);
  connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
  chkRepeat = new QCheckBox(QStringLiteral("商品名称不允许重复"), rowsGroup);
  chkSptm = new QCheckBox(QStringLiteral("条码不能重复"), rowsGroup);
  comCk = new QComboBox(rowsGroup);
  comCk->setMinimumWidth(140);
  opts->addWidget(chkAll);
  opts->addWidget(chkRepeat);
  opts->addWidget(chkSptm);
  opts->addStretch();
  opts->addWidget(new QLabel(QStringLiteral("导入仓库："), rowsGroup));
  opts->addWidget(comCk);
  s3->addLayout(opts);
  btnImport = Button(QStringLiteral("导入"), this, [this] { btnImportClick(); });
  s3->addLayout(ButtonRow({Button(QStringLiteral("上一步"), this, [this] { panels->setCurrentIndex(2); }), btnImport,
                           Button(QStringLiteral("取消"), this, [this] { reject(); })}));
  panels->addWidget(rowsGroup);

  v->addWidget(panels);
  v->addWidget(RedNote(this));
  FillImportWarehouses(comCk);
  panels->setCurrentIndex(0);
  resize(760, 520);
  ApplyFormFont(this);
}

// Walks the nodes in order and stops on the first one without children, so the step opens with a
// class that can be imported into. A root that has no classes below it is itself taken.
// classSelected is called at the end so that label, key and button match the final selection.
void TF_Spxxgl_Import::btnStartClick() {
  panels->setCurrentIndex(1);
  DBTreeView->reload();
  // The first class without children is taken.
  for (int i = 0; i < DBTreeView->nodeCount(); ++i) {
    DBTreeView->selectNth(i);
    if (DBTreeView->currentItem() && DBTreeView->currentItem()->childCount() == 0) break;
  }
  classSelected();
}

// Accepts the root or a class without children. The root gives an empty classSn_, which makes each
// row name its own class. For a class with children the method leaves early: classSn_ and the
// label keep the previous choice, and the disabled next button keeps that from being used by
// mistake.
void TF_Spxxgl_Import::classSelected() {
  QTreeWidgetItem* item = DBTreeView->currentItem();
  if (!item) return btnNext2->setEnabled(false);
  const bool root = DBTreeView->isRootSelected();
  if (!root && item->childCount() > 0) return btnNext2->setEnabled(false);
  classSn_ = root ? QString() : DBTreeView->currentSn();
  classKey_ = DBTreeView->currentKey();
  leibie->setText(DBTreeView->currentName());
  btnNext2->setEnabled(true);
}

// Choosing a class and going on starts the binding afresh, so a file opened on an earlier visit
// has to be opened again before the next step.
void TF_Spxxgl_Import::btnNext2Click() {
  panels->setCurrentIndex(2);
  binding->clear();
  btnNext3->setEnabled(false);
}

// Read from the widgets at each call, not stored. Listing and importing each take their own copy,
// so the uniqueness boxes and the warehouse, which sit on the rows page, count as they are set
// when the import is pressed.
TGoodsImportOptions TF_Spxxgl_Import::options() const {
  TGoodsImportOptions o;
  o.classSn = classSn_;
  o.classKey = classKey_;
  o.autoCode = chkAutoBH->isChecked();
  o.uniqueName = chkRepeat->isChecked();
  o.uniqueBarcode = chkSptm->isChecked();
  o.warehouseSn = ComboItemKey(comCk, comCk->currentIndex());
  return o;
}

// Lists the rows again on each pass, so a changed binding or automatic code setting takes effect
// after going back. The page is switched only when listing succeeded. The import button is set
// from the select-all box because that same state was given to the new rows.
void TF_Spxxgl_Import::btnNext3Click() {
  if (!binding->opened()) return;
  int listed = 0;
  if (!SaveShowingErrors([&] { listed = ListGoodsRows(binding->sheet(), options(), chkAll->isChecked()); })) return;
  rowsGroup->setTitle(QStringLiteral("选择要导入的 商品资料（共%1条记录）").arg(listed));
  panels->setCurrentIndex(3);
  btnImport->setEnabled(chkAll->isChecked());
  showRows();
}

void TF_Spxxgl_Import::showRows() { ShowImportRows(cxGrid4View); }

void TF_Spxxgl_Import::chkAllClick() { TickAllRows(chkAll, btnImport, cxGrid4View); }

void TF_Spxxgl_Import::btnImportClick() {
  // The warehouse is demanded only when rows are listed. With an empty list the call goes through
  // to RunListedImport, which gives the more useful message that there is no data.
  if (!ImportRowIds().empty() && comCk->currentIndex() < 0) return ShowInfo(QStringLiteral("请选择导入仓库！"));
  RunListedImport(cxGrid4View, &lastCount, [this] { return ImportGoods(binding->sheet(), options()); });
}

// ============================================================ prices, shelves, extra units

TGoodsRowImport::TGoodsRowImport(Kind kind, QWidget* owner) : QDialog(owner), kind_(kind) {
  // One dialog for three positional imports. Prices and shelves pick their file with the import
  // button on the second page and write at once; extra units open a file on the first page, check
  // it into staging rows, show them, and write them on import.
  const bool units = kind == Kind::Units;
  const QString what = kind == Kind::Prices ? QStringLiteral("单价") : kind == Kind::Shelves ? QStringLiteral("库位") : QStringLiteral("辅助单位");
  setWindowTitle(kind == Kind::Prices     ? QStringLiteral("商品单价信息导入")
                 : kind == Kind::Shelves ? QStringLiteral("商品库位信息导入")
                                          : QStringLiteral("商品辅助单位数据导入"));
  const QString templ = kind == Kind::Prices ? kPriceTemplate : kind == Kind::Shelves ? kShelfTemplate : kUnitTemplate;
  // These headers are written into the template, and the import reads the cells by position, not
  // by title. Their order must therefore stay the order the import functions expect, such as code,
  // name, unit, factor, barcode for extra units.
  const QStringList headers =
      kind == Kind::Prices    ? QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价")}
      : kind == Kind::Shelves ? QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("库位名称")}
                              : QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                                            QStringLiteral("转换系数"), QStringLiteral("条码")};
  auto* v = new QVBoxLayout(this);
  panels = new QStackedWidget(this);
  auto* step1 = new QGroupBox(QStringLiteral("第一步：准备导入数据"), panels);
  auto* s1 = new QVBoxLayout(step1);
  s1->addLayout(TemplateLinkRow(step1, QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和"), templ,
                                [headers] { return headers; }, QStringLiteral("中的数据格式一致。")));
  s1->addWidget(new QLabel(QStringLiteral("2、软件提供的Excel模板数据顺序不能改变，第一行为标题。"), step1));
  s1->addWidget(new QLabel(QStringLiteral("必须是已经存在的商品才可以导入%1%2。").arg(what, units ? QString() : QStringLiteral("信息")), step1));
  s1->addStretch();
  btnNext3 = Button(QStringLiteral("下一步(&N)"), this, [this] { btnNextClick(); });
  QList<QWidget*> b1;
  if (units) b1 << Button(QStringLiteral("打开文件(F2)"), this, [this] { btnOpenClick(); });
  b1 << btnNext3 << Button(QStringLiteral("取消(Esc)"), this, [this] { reject(); });
  auto* r1 = new QHBoxLayout;
  r1->addStretch();
  for (QWidget* w : b1) r1->addWidget(w);
  s1->addLayout(r1);
  // Extra units need a checked file before there is anything to show, so the button waits for
  // btnOpenClick. The other kinds can go on at once and see the operator's results of an earlier
  // run.
  btnNext3->setEnabled(!units);
  panels->addWidget(step1);

  auto* step2 = new QWidget(panels);
  auto* s2 = new QVBoxLayout(step2);
  cxGrid4View = new TDataGrid(step2);
  cxGrid4View->addColumn(QStringLiteral("mark"), QStringLiteral(" "), 30);
  cxGrid4View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 110);
  if (kind == Kind::Prices) {
    cxGrid4View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 200);
    cxGrid4View->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 90);
  } else if (kind == Kind::Shelves) {
    cxGrid4View->addColumn(QStringLiteral("ts_note"), QStringLiteral("库位名称"), 160);
  } else {
    cxGrid4View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 200);
    cxGrid4View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 70);
    cxGrid4View->addColumn(QStringLiteral("ts_sl"), QStringLiteral("转换系数"), 80);
  }
  cxGrid4View->addColumn(kind == Kind::Units ? QStringLiteral("ts_note") : QStringLiteral("t_zp"), QStringLiteral("提示信息"), 220);
  // The mark column holds the sign, so the colour is taken from the hidden markcode field of the
  // same row.
  cxGrid4View->cellTextColor = [this](int row, const QString& f, const QVariant&) {
    return f == QLatin1String("mark") ? MarkColor(cxGrid4View->value(row, QStringLiteral("markcode"))) : QColor();
  };
  s2->addWidget(cxGrid4View);
  auto* legend = new QHBoxLayout;
  legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:green\">●</span> 表示数据正确"), step2));
  // The middle sign is explained for extra units only, since the price and shelf imports mark
  // their rows "0" or "2".
  if (units) legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:#c87800\">▲</span> 表示数据存在问题，但可导入"), step2));
  legend->addWidget(RichLabel(QStringLiteral("<span style=\"color:red\">✖</span> 表示不可导入"), step2));
  legend->addWidget(new QLabel(QStringLiteral("“提示信息”列有详细说明"), step2));
  legend->addStretch();
  s2->addLayout(legend);
  auto* r2 = new QHBoxLayout;
  if (kind == Kind::Prices) {
    r2->addWidget(new QLabel(QStringLiteral("选择导入的单价："), step2));
    // Created for the price import alone, so other methods must test the kind before they touch
    // this box.
    comDj = new QComboBox(step2);
    comDj->addItems(GoodsPriceChoices());
    r2->addWidget(comDj);
  }
  r2->addStretch();
  r2->addWidget(Button(QStringLiteral("上一步(&P)"), this, [this] { btnPrevClick(); }));
  btnImport = Button(units ? QStringLiteral("导入(F5)") : QStringLiteral("打开并导入(F5)"), this, [this] { btnImportClick(); });
  r2->addWidget(btnImport);
  r2->addWidget(Button(QStringLiteral("取消(Esc)"), this, [this] { reject(); }));
  s2->addLayout(r2);
  panels->addWidget(step2);
  v->addWidget(panels);
  panels->setCurrentIndex(0);
  resize(720, 460);
  ApplyFormFont(this);
}

void TGoodsRowImport::keyPressEvent(QKeyEvent* e) {
  // On the first page F5 does both steps, but only if the next button is enabled; for extra units
  // without a checked file the key does nothing. Keys that match none of the cases go to QDialog,
  // which closes the dialog on Esc.
  if (e->key() == Qt::Key_F5) {
    // In the first step F5 shows the list first.
    if (panels->currentIndex() == 0) {
      if (!btnNext3->isEnabled()) return;
      btnNextClick();
    }
    return btnImportClick();
  }
  if (e->key() == Qt::Key_F2 && kind_ == Kind::Units) return btnOpenClick();
  if (e->key() == Qt::Key_N && btnNext3->isEnabled()) return btnNextClick();
  if (e->key() == Qt::Key_P) return btnPrevClick();
  QDialog::keyPressEvent(e);
}

void TGoodsRowImport::btnNextClick() {
  panels->setCurrentIndex(1);
  showResults();
}

void TGoodsRowImport::btnPrevClick() { panels->setCurrentIndex(0); }

void TGoodsRowImport::showResults() {
  QString sql;
  QVariantList params;
  if (kind_ == Kind::Units) ExtraUnitStagingSql(&sql, &params);
  else PriceShelfResultsSql(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  // One field layout serves both queries. The first two slots come from the same mark column, once
  // as sign and once raw: mark "1" gives "▲" and "1". The loop therefore starts at 2 and copies
  // the rest by name, leaving an empty value where the query lacks the field.
  const QStringList fields = {QStringLiteral("mark"),   QStringLiteral("markcode"), QStringLiteral("g_sn"),
                              QStringLiteral("g_name"), QStringLiteral("ts_dj"),    QStringLiteral("ts_note"),
                              QStringLiteral("t_zp"),   QStringLiteral("dw_name"),  QStringLiteral("ts_sl")};
  std::vector<QVariantList> rows;
  for (; !q.eof(); q.next()) {
    QVariantList r;
    const QVariant mark = q.field(QStringLiteral("mark"));
    r << MarkText(mark) << mark;
    for (int i = 2; i < fields.size(); ++i) r << (q.hasField(fields[i]) ? q.field(fields[i]) : QVariant());
    rows.push_back(r);
  }
  cxGrid4View->setData(fields, std::move(rows));
}

// Used by extra units only. If staging fails, the count is not assigned and read_ and the next
// button stay as they were. After success lastCount describes the staged rows, which
// btnImportClick needs for its check and summary.
void TGoodsRowImport::btnOpenClick() {
  const QString path = ChooseOpenFile(QStringLiteral("打开"), kImportFileFilter);
  if (path.isEmpty()) return;
  ExcelRows sheet;
  try {
    sheet = OpenImportSheet(path);
  } catch (const AppError& e) {
    return ShowInfo(e.message());
  }
  if (!SaveShowingErrors([&] { lastCount = StageExtraUnits(sheet); })) return;
  read_ = true;
  btnNext3->setEnabled(true);
}

void TGoodsRowImport::btnImportClick() {
  if (kind_ == Kind::Units) {
    // Both tests are needed: read_ tells that a file was staged and not yet imported, while a seen
    // count of 0 means that the sheet had no rows.
    if (!read_ || lastCount.seen == 0) return ShowInfo(kImportNoData);
    if (!SaveShowingErrors([] { ImportStagedExtraUnits(); })) return;
    // The numbers come from staging, not from the write: 10 rows read with 3 not importable are
    // reported as 10, 7 and 3. read_ is reset because the import has cleared the staging rows.
    ShowInfo(ImportSummary(lastCount.seen, lastCount.seen - lastCount.failed, lastCount.failed));
    read_ = false;
    accept();
    return;
  }
  const QString path = ChooseOpenFile(QStringLiteral("打开"), kImportFileFilter);
  if (!path.isEmpty()) {
    ExcelRows sheet;
    try {
      sheet = OpenImportSheet(path);
    } catch (const AppError& e) {
      return ShowInfo(e.message());
    }
    // The run fills a local count, so an error leaves lastCount and the displayed rows alone.
    // showResults comes after success, since the run has replaced the operator's result rows.
    TImportCount n;
    const bool ok = SaveShowingErrors([&] {
      n = kind_ == Kind::Prices ? ImportGoodsPrices(sheet, comDj->currentText()) : ImportGoodsShelves(sheet);
    });
    if (!ok) return;
    lastCount = n;
    showResults();
  }
  ShowInfo(ImportSummary(lastCount.seen, lastCount.imported, lastCount.failed));
  // A finished shelf import closes the dialog. The price import stays open with its results, and
  // another price column can be imported next.
  if (kind_ == Kind::Shelves && !path.isEmpty()) accept();
}

// ============================================================ customers and suppliers

TPartnerImport::TPartnerImport(PartnerSide side, QWidget* owner) : QDialog(owner), side_(side) {
  // The side selects the texts, the table and the template, so customers and suppliers share the
  // code. There are two pages only: binding at index 0 and rows at index 1.
  const TPartnerImportTexts& t = PartnerImportTexts(side);
  setWindowTitle(side == PartnerSide::Customer ? QStringLiteral("导入客户数据") : QStringLiteral("导入供货商信息"));
  auto* v = new QVBoxLayout(this);
  panels = new QStackedWidget(this);
  auto* page1 = new QWidget(panels);
  auto* p1 = new QVBoxLayout(page1);
  binding = new TImportBindingPage(t.table, page1);
  binding->group->setTitle(QStringLiteral("请选择要导入的字段"));
  p1->addWidget(binding);
  auto* r1 = new QHBoxLayout;
  r1->addWidget(TemplateLink(page1, t.templateFile, [side] { return PartnerTemplateHeaders(side); }));
  r1->addStretch();
  btnNext3 = Button(QStringLiteral("下一步"), this, [this] { btnNext3Click(); });
  r1->addWidget(btnNext3);
  r1->addWidget(Button(QStringLiteral("取消"), this, [this] { reject(); }));
  p1->addLayout(r1);
  binding->onOpened = [this] { btnNext3->setEnabled(true); };
  panels->addWidget(page1);

  rowsGroup = new QGroupBox(side == PartnerSide::Customer ? QStringLiteral("选择要导入的客户") : QStringLiteral("选择要导入的供货商"), panels);
  auto* p2 = new QVBoxLayout(rowsGroup);
  cxGrid4View = RowsGrid(rowsGroup, t.nameColumn, [this](qint64 id) {
    SetImportRowSelected(id, !ImportRowSelected(id));
    showRows();
  });
  p2->addWidget(cxGrid4View);
  auto* r2 = new QHBoxLayout;
  chkAll = new QCheckBox(QStringLiteral("全选"), rowsGroup);
  chkAll->setChecked(true);
  connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
  r2->addWidget(chkAll);
  r2->addWidget(BlueLabel(t.note, rowsGroup));
  r2->addStretch();
  r2->addWidget(Button(QStringLiteral("上一步"), this, [this] { btnPrev4Click(); }));
  btnImport = Button(QStringLiteral("导入"), this, [this] { btnImportClick(); });
  r2->addWidget(btnImport);
  r2->addWidget(Button(QStringLiteral("取消"), this, [this] { reject(); }));
  p2->addLayout(r2);
  panels->addWidget(rowsGroup);
  v->addWidget(panels);

  // Drops a binding left by an earlier import before the page is first seen. The next button is
  // off until a file has been opened.
  binding->clear();
  btnNext3->setEnabled(false);
  panels->setCurrentIndex(0);
  resize(700, 480);
  ApplyFormFont(this);
}

// Works like the goods step: rows are listed anew on each pass, and the page changes only when
// this succeeds. The caption text must end with an open bracket and its lead-in, because the
// number and the closing 条记录） are appended to it.
void TPartnerImport::btnNext3Click() {
  if (!binding->opened()) return;
  int listed = 0;
  if (!SaveShowingErrors([&] { listed = ListPartnerRows(side_, binding->sheet(), chkAll->isChecked()); })) return;
  rowsGroup->setTitle(PartnerImportTexts(side_).listCaption + QString::number(listed) + QStringLiteral("条记录）"));
  btnImport->setEnabled(chkAll->isChecked());
  panels->setCurrentIndex(1);
  showRows();
}

void TPartnerImport::btnPrev4Click() { panels->setCurrentIndex(0); }

void TPartnerImport::showRows() { ShowImportRows(cxGrid4View); }

void TPartnerImport::chkAllClick() { TickAllRows(chkAll, btnImport, cxGrid4View); }

void TPartnerImport::btnImportClick() {
  RunListedImport(cxGrid4View, &lastCount, [this] { return ImportPartners(side_, binding->sheet()); });
}

// Registers functions, not dialogs: a dialog is built only when its function is called, with the
// given owner as its Qt parent. The strings are lookup keys, so they must match the names used by
// the code that opens these forms. The line import forms are added by their own function.
void RegisterImportForms() {
  RegisterForm(QStringLiteral("TF_Spxxgl_Import"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_Import(o); });
  RegisterForm(QStringLiteral("TF_Spxxgl_ImportDj"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_ImportDj(o); });
  RegisterForm(QStringLiteral("TF_Spxxgl_ImportKw"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_ImportKw(o); });
  RegisterForm(QStringLiteral("TF_Spxxgl_ImportFzdw"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_ImportFzdw(o); });
  RegisterForm(QStringLiteral("TF_Khgl_Import"), [](QWidget* o) -> QDialog* { return new TF_Khgl_Import(o); });
  RegisterForm(QStringLiteral("TF_Ghsgl_Import"), [](QWidget* o) -> QDialog* { return new TF_Ghsgl_Import(o); });
  RegisterLineImportForms();
}
