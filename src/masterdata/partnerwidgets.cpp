#include "masterdata/partnerwidgets.h"

#include "masterdata/partnerclass.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

void FilterKeyEdit(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const QString s = DropKeyChars(t);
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
