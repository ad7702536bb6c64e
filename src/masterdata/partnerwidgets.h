#pragma once
// Small pieces the master-data windows of this folder share.
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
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
