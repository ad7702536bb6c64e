#pragma once
// Small pieces the master-data windows of this folder share.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QKeyEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class TQuery;
class QPushButton;
class TDataGrid;
class QLineEdit;
class QWidget;
class QTreeWidget;

// Search and short-code edits drop the characters they refuse as they are typed.
void FilterKeyEdit(QLineEdit* edit);
QLabel* BlueLabel(const QString& text, QWidget* parent);
// A check tree: a root with one checkable child per name, expanded; the listed children checked.
void FillCheckTree(QTreeWidget* tree, const QString& rootText, const QStringList& names, const QList<int>& checked);
// The checked children's texts in tree order.
QStringList CheckedTreeNames(const QTreeWidget* tree);

// A toolbar button of a list window.
QPushButton* AddBarButton(QHBoxLayout* bar, QWidget* owner, const QString& text, const std::function<void()>& onClick);
// The key line of a list window: caption, key edit (filtered) and "查询(F2)"; Enter searches too.
QLineEdit* AddKeyLine(QBoxLayout* layout, QWidget* owner, const QString& caption, const std::function<void()>& search);
// The grid's pop-up menu on the right mouse button; beforeShow runs first (check items).
void AttachGridMenu(TDataGrid* grid, QMenu* menu, const std::function<void()>& beforeShow = {});
// Runs a save; an AppError is shown and gives false.
bool SaveShowingErrors(const std::function<void()>& save);
// The delete command of a list window: the refusal when there is one, else the question,
// then the delete. True when deleted.
bool ConfirmDelete(const QString& refusal, const QString& question, const std::function<void()>& del);
// A caption in column 0 and an edit in column 1 (spanning span columns) of a dialog's grid.
QLineEdit* AddLabeledEdit(QGridLayout* grid, int row, QWidget* owner, const QString& caption, int maxLength = 0,
                          int span = 1);
// The keys of the small dialogs: F5 runs onF5, Esc closes, Enter moves to the next control
// when enterMoves. True when the key was handled.
bool DialogKey(QDialog* dialog, QKeyEvent* e, const std::function<void()>& onF5, bool enterMoves = false);
// Shows the query's rows in the grid, keeping the current row where it was.
void ShowRowsKeepingCurrent(TDataGrid* grid, const TQuery& query);
// The text of a field of the grid's current row; "" without a current row.
QString CurrentText(const TDataGrid* grid, const QString& field);
// Shows the rows in which any of the fields contains the key (letter case ignored).
void FilterAnyField(TDataGrid* grid, const QStringList& fields, const QString& key);
