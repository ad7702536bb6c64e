/*
 * Saves a grid's column layout, sorting and grouping to an ini file, restores them, and runs the
 * menu item that switches between starting an adjustment and saving it. The state between those
 * two steps is one string flag, "1" while adjusting, which the hint dialog sets on OK and which
 * saving or loading clears. Menu caption and menu action both test that flag, so they stay in
 * step.
 */
#include "platform/gridlayout.h"

#include "platform/widgets.h"

#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QString g_ownFlag;
// Never null: it points at the caller's string once one is bound, otherwise at g_ownFlag. A bound
// string must outlive its binding, since reads and writes go straight through this pointer.
QString* g_flag = &g_ownFlag;

const QString kMenuBegin = QStringLiteral("定义列表布局(&B)");
const QString kMenuSave = QStringLiteral("保存当前列表布局(&B)");

}  // namespace

void BindLayoutAdjusting(QString* flag) { g_flag = flag ? flag : &g_ownFlag; }
QString LayoutAdjusting() { return *g_flag; }
void SetLayoutAdjusting(const QString& value) { *g_flag = value; }

QString GridLayoutFile(const QString& layoutName, const QString& folder) {
  return QDir(folder).filePath(layoutName + QStringLiteral(".ini"));
}

void WriteGridLayoutFile(const TDataGrid& grid, const QString& file) {
  // QSettings merges into a file that exists, so the old one goes first; otherwise entries from an
  // earlier, longer column list would stay behind.
  if (QFile::exists(file) && !QFile::remove(file))
    throw AppError(QStringLiteral("无法写入列表布局文件：%1").arg(QDir::toNativeSeparators(file)));
  {
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("View"));
    s.setValue(QStringLiteral("SortField"), grid.sortField());
    s.setValue(QStringLiteral("SortOrder"), grid.sortOrder() == Qt::DescendingOrder ? 1 : 0);
    s.setValue(QStringLiteral("GroupField"), grid.groupField());
    s.endGroup();
    // The array order is the layout's column order; no position is stored, and ReadGridLayoutFile
    // takes it from the entry's place.
    const auto cols = grid.columnsInOrder();
    s.beginWriteArray(QStringLiteral("Columns"), int(cols.size()));
    for (int i = 0; i < int(cols.size()); ++i) {
      s.setArrayIndex(i);
      s.setValue(QStringLiteral("Field"), cols[i]->fieldName());
      s.setValue(QStringLiteral("Caption"), cols[i]->caption());
      s.setValue(QStringLiteral("Width"), cols[i]->width());
      s.setValue(QStringLiteral("Visible"), cols[i]->visible());
    }
    s.endArray();
    // Forces the write now, so that status() on the next line reports a failure to reach the disk.
    s.sync();
    if (s.status() != QSettings::NoError)
      throw AppError(QStringLiteral("无法写入列表布局文件：%1").arg(QDir::toNativeSeparators(file)));
  }
}

void ReadGridLayoutFile(TDataGrid& grid, const QString& file) {
  {
    // QSettings treats a missing file as empty settings, so opening the file first is what turns
    // an unreadable one into an error. The block closes it again before QSettings reads.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      throw AppError(QStringLiteral("无法读取列表布局文件：%1").arg(QDir::toNativeSeparators(file)));
  }
  QSettings s(file, QSettings::IniFormat);
  if (s.status() != QSettings::NoError)
    throw AppError(QStringLiteral("列表布局文件已损坏：%1").arg(QDir::toNativeSeparators(file)));

  // Columns the file names come first, in its order; columns it does not name keep their
  // order after them. A column the file names and the grid lacks is created.
  const int n = s.beginReadArray(QStringLiteral("Columns"));
  std::vector<TGridColumn*> named;
  for (int i = 0; i < n; ++i) {
    s.setArrayIndex(i);
    const QString field = s.value(QStringLiteral("Field")).toString();
    if (field.isEmpty()) continue;
    TGridColumn* c = grid.columnByField(field);
    if (!c) c = &grid.addColumn(field, s.value(QStringLiteral("Caption")).toString());
    // When a field is listed twice, the first entry wins and the column takes just one place in
    // the order.
    if (std::find(named.begin(), named.end(), c) != named.end()) continue;
    const QString caption = s.value(QStringLiteral("Caption")).toString();
    // An empty caption or a width that is missing, zero or not a number leaves the grid's own
    // value; a missing Visible counts as shown.
    if (!caption.isEmpty()) c->setCaption(caption);
    const int width = s.value(QStringLiteral("Width")).toInt();
    if (width > 0) c->setWidth(width);
    c->setVisible(s.value(QStringLiteral("Visible"), true).toBool());
    named.push_back(c);
  }
  s.endArray();
  // Going up from 0, each move leaves the places already filled alone. With grid order A, B, C and
  // a file naming C, A, moving C to 0 gives C, A, B; A is then already at 1 and B stays last.
  for (int i = 0; i < int(named.size()); ++i) named[i]->setVisualIndex(i);

  s.beginGroup(QStringLiteral("View"));
  const QString group = s.value(QStringLiteral("GroupField")).toString();
  const QString sort = s.value(QStringLiteral("SortField")).toString();
  // A missing or unreadable value converts to 0 and so means ascending.
  const auto order = s.value(QStringLiteral("SortOrder")).toInt() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
  s.endGroup();
  // A field the grid no longer has is left out rather than grouping or sorting by nothing.
  grid.groupBy(grid.columnByField(group) ? group : QString());
  grid.sortBy(grid.columnByField(sort) ? sort : QString(), order);
}

void BeginGridLayout(TDataGrid& grid) {
  // The result is not looked at: the dialog itself records the choice in the flag before it
  // closes.
  RunModal(TF_GridMsg::instance());
  grid.setAutoColumnWidth(false);
}

void SaveGridLayout(const QString& layoutName, TDataGrid& grid, const QString& folder) {
  if (!QDir().mkpath(folder))
    throw AppError(QStringLiteral("无法创建列表布局文件夹：%1").arg(QDir::toNativeSeparators(folder)));
  // If this or the folder step throws, the flag stays "1", and the menu goes on offering to save.
  WriteGridLayoutFile(grid, GridLayoutFile(layoutName, folder));
  ShowMessage(QStringLiteral("布局调整成功！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  SetLayoutAdjusting(QString());
}

void LoadGridLayout(const QString& layoutName, TDataGrid& grid, const QString& folder) {
  // Cleared before the file check, so loading ends a running adjustment even when there is no
  // saved layout.
  SetLayoutAdjusting(QString());
  const QString file = GridLayoutFile(layoutName, folder);
  // No file is a normal case: the grid keeps its columns and its automatic width setting.
  if (!QFileInfo::exists(file)) return;
  // Turned off before the stored widths are applied.
  grid.setAutoColumnWidth(false);
  ReadGridLayoutFile(grid, file);
}

QString GridLayoutMenuCaption() { return LayoutAdjusting() == u"1" ? kMenuSave : kMenuBegin; }

void GridLayoutMenuChosen(const QString& layoutName, TDataGrid& grid, const QString& folder) {
  if (LayoutAdjusting() == u"1")
    SaveGridLayout(layoutName, grid, folder);
  else
    BeginGridLayout(grid);
}

// ------------------------------------------------------------------ TF_GridMsg

namespace {
// Goes null by itself if the dialog is destroyed elsewhere, so instance() then builds a new one
// and DeleteGridMsg deletes nothing twice.
QPointer<TF_GridMsg> g_gridMsg;
void DeleteGridMsg() { delete g_gridMsg.data(); }
}  // namespace

TF_GridMsg* TF_GridMsg::instance() {
  if (!g_gridMsg) {
    g_gridMsg = new TF_GridMsg();
    // A widget must not outlive the application object, which runs this routine as it is
    // destroyed.
    qAddPostRoutine(DeleteGridMsg);  // kept until the application object goes
  }
  return g_gridMsg;
}

TF_GridMsg::TF_GridMsg() {
  setWindowTitle(QStringLiteral("列表信息界面布局调整操作提示"));
  setObjectName(QStringLiteral("F_GridMsg"));
  auto* root = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("操作提示："), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  root->addWidget(title);
  root->addWidget(new QLabel(QStringLiteral("您可以用鼠标调整当前列表中的列的宽度，"), this));
  root->addWidget(new QLabel(QStringLiteral("可以使用鼠标移动列的位置。"), this));
  auto* line = new QHBoxLayout;
  line->setSpacing(2);
  line->addWidget(new QLabel(QStringLiteral("调整结束后使用"), this));
  auto* mouse = new QLabel(QStringLiteral("鼠标右键"), this);
  mouse->setFont(bold);
  QPalette pal = mouse->palette();
  pal.setColor(QPalette::WindowText, Qt::blue);
  mouse->setPalette(pal);
  line->addWidget(mouse);
  line->addWidget(new QLabel(QStringLiteral("保存调整的结果。"), this));
  line->addStretch(1);
  root->addLayout(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);
  QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Has to come after the layout is filled, as the size hint is taken from its contents.
  setFixedSize(sizeHint());
}

void TF_GridMsg::btnOKClick() {
  // Set before accept(), so the flag is in place when RunModal returns to BeginGridLayout.
  SetLayoutAdjusting(QStringLiteral("1"));
  accept();
}

void TF_GridMsg::btnCancelClick() { reject(); }

// The dialog is reused, so every showing starts with the flag cleared; leaving by any way other
// than OK then keeps it empty and the menu offers to begin again.
void TF_GridMsg::showEvent(QShowEvent* e) {
  SetLayoutAdjusting(QString());
  QDialog::showEvent(e);
}

void TF_GridMsg::keyPressEvent(QKeyEvent* e) {
  // QDialog gives F5 no meaning, so the shortcut named on the OK button is handled here.
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    btnCancelClick();
    return;
  }
  QDialog::keyPressEvent(e);
}
