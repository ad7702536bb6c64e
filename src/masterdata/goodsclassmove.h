#pragma once
// Moving a goods class with its subclasses to another place in the class tree: under another
// class, or directly after or before it as a sibling. The moved subtree and its goods get new
// class codes (goods codes and the classes' gc_cid stay). No widgets.
//
// Sibling order lives in the keys: a class moved next to another takes the key beside the
// target's and the classes between shift by one, their children following them.
#include <QString>
#include <QStringList>

enum class ClassMovePosition { Child, After, Before };  // "下级类别", "同级下一行", "同级上一行"

// The position list of the move dialog, in the order of ClassMovePosition.
inline const QStringList& ClassMovePositionTexts() {
  static const QStringList t{QStringLiteral("下级类别"), QStringLiteral("同级下一行"), QStringLiteral("同级上一行")};
  return t;
}

// Why the move cannot be made ("" when it can). Nothing is read beyond the two classes and
// the moved subtree.
QString GoodsClassMoveRefusal(int sourceKey, int targetKey, ClassMovePosition pos);
// Moves the class (after an empty refusal) in one transaction; returns the moved class's new
// code. A level without a free code raises an AppError and nothing changes.
QString MoveGoodsClass(int sourceKey, int targetKey, ClassMovePosition pos);
