/*
 * Supplies the building blocks that list windows and small dialogs are put together from: filtered
 * edits, check trees, toolbar buttons, save and delete wrappers, key handling and grid helpers.
 * The functions work on the widgets they are handed and keep no state between calls. New widgets
 * get the caller's owner as parent, so Qt deletes them with it. Callbacks are copied into
 * connections or into the grid, so what they capture must live as long as that owner or grid. A
 * delete runs through ConfirmDelete into SaveShowingErrors, which turns an AppError into a message
 * and false.
 */
#include "masterdata/partnerwidgets.h"

#include "masterdata/partnerclass.h"
#include "base/gridquery.h"
#include "masterdata/partnerlogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

// textEdited fires for user input only, so the setText below does not call this handler again, and
// text set by code is not filtered.
void FilterKeyEdit(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const QString s = DropKeyChars(t);
    // setText moves the cursor to the end, so it runs only when a character was dropped; otherwise
    // typing in mid-text would lose its place.
    if (s != t) e->setText(s);
  });
}

QLabel* BlueLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: blue"));
  return l;
}

void FillCheckTree(QTreeWidget* tree, const QString& rootText, const QStringList& names, const QList<int>& checked) {
  tree->clear();
  auto* root = new QTreeWidgetItem(tree, {rootText});
  root->setCheckState(0, Qt::Unchecked);
  for (const QString& n : names) {
    auto* item = new QTreeWidgetItem(root, {n});
    item->setCheckState(0, Qt::Unchecked);
  }
  // The indices count from 0 in the order of names and must lie within it, because child(i) is
  // null outside the range.
  for (int i : checked) root->child(i)->setCheckState(0, Qt::Checked);
  tree->expandAll();
}

QStringList CheckedTreeNames(const QTreeWidget* tree) {
  QStringList out;
  if (!tree || tree->topLevelItemCount() == 0) return out;
  const QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->checkState(0) == Qt::Checked) out << root->child(i)->text(0);
  return out;
}

QPushButton* AddBarButton(QHBoxLayout* bar, QWidget* owner, const QString& text, const std::function<void()>& onClick) {
  QPushButton* b = MakeButton(text, owner);
  // With owner as the context object the connection ends when owner is destroyed, even if the
  // button is still around.
  QObject::connect(b, &QPushButton::clicked, owner, [onClick] { onClick(); });
  bar->addWidget(b);
  return b;
}

QLineEdit* AddKeyLine(QBoxLayout* layout, QWidget* owner, const QString& caption, const std::function<void()>& search) {
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(caption, owner));
  auto* key = new QLineEdit(owner);
  FilterKeyEdit(key);
  line->addWidget(key, 1);
  AddBarButton(line, owner, QStringLiteral("查询(F2)"), search);
  line->addStretch(1);
  QObject::connect(key, &QLineEdit::returnPressed, owner, [search] { search(); });
  layout->addLayout(line);
  return key;
}

void AttachGridMenu(TDataGrid* grid, QMenu* menu, const std::function<void()>& beforeShow) {
  // The grid builds its own menu on the right mouse button; the window's items go first.
  grid->onContextMenu = [menu, beforeShow](QMenu& m, int) {
    // Runs before the actions are added, so check marks it sets show in this very menu. QMenu does
    // not take ownership of added actions, so menu must outlive the grid's use of it.
    if (beforeShow) beforeShow();
    m.addActions(menu->actions());
  };
}

bool SaveShowingErrors(const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const AppError& e) {
    ShowInfo(e.message());
    return false;
  }
}

bool ConfirmDelete(const QString& refusal, const QString& question, const std::function<void()>& del) {
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  if (!AskYesNo(question)) return false;
  return SaveShowingErrors(del);
}

QLineEdit* AddLabeledEdit(QGridLayout* grid, int row, QWidget* owner, const QString& caption, int maxLength, int span) {
  auto* e = new QLineEdit(owner);
  // A maxLength of 0 leaves Qt's own default limit in place.
  if (maxLength > 0) e->setMaxLength(maxLength);
  grid->addWidget(new QLabel(caption, owner), row, 0);
  grid->addWidget(e, row, 1, 1, span);
  return e;
}

bool DialogKey(QDialog* dialog, QKeyEvent* e, const std::function<void()>& onF5, bool enterMoves) {
  switch (e->key()) {
    case Qt::Key_F5:
      onF5();
      return true;
    case Qt::Key_Escape:
      dialog->reject();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Returning false lets the caller pass Enter on to QDialog, whose default button then
      // reacts.
      if (!enterMoves) return false;
      if (QWidget* w = dialog->focusWidget()) {
        // The next control in tab order that takes the focus by Tab.
        for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
          if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisibleTo(dialog)) {
            n->setFocus(Qt::TabFocusReason);
            break;
          }
      }
      return true;
    default:
      return false;
  }
}

void ShowRowsKeepingCurrent(TDataGrid* grid, const TQuery& query) {
  const int row = grid->currentRow();
  ShowQueryInGrid(grid, query);
  // The position is kept, not the record: with row 9 current and only 9 rows left (0 to 8), the
  // old position is out of range and the grid keeps what the refill chose.
  if (row >= 0 && row < grid->rowCount()) grid->setCurrentRow(row);
}

QString CurrentText(const TDataGrid* grid, const QString& field) {
  const int r = grid->currentRow();
  return r < 0 ? QString() : grid->value(r, field).toString();
}

void FilterAnyField(TDataGrid* grid, const QStringList& fields, const QString& key) {
  // The filter holds its own copies of fields and key, so a later change of the key needs another
  // call. An empty field list hides every row.
  grid->setFilter([grid, fields, key](int r) {
    for (const QString& f : fields)
      if (TextContains(grid->value(r, f).toString(), key)) return true;
    return false;
  });
}
