#pragma once
// The second page of a goods picker's list: "商品清单" shows the whole list, "商品列表" the
// tree of goods classes beside it, the list limited to the class chosen in the tree.
#include <QString>
#include <functional>

class QIcon;
class QTabBar;
class QTreeWidget;
class TGoodsPicker;

struct TPickerClassPage {
  QTabBar* tabs = nullptr;
  QTreeWidget* tree = nullptr;
  // The class the list is limited to: empty on the first page; on the second, the chosen
  // class's gc_sn ("" with no class, then nothing is listed: see classChosen).
  bool classPage() const;
  bool classChosen() const;
  QString classSn() const;
};

// Puts the page tabs over the picker's goods list and the class tree beside it; reload runs
// when the page or the chosen class changes. The tree is filled with every class below the
// root, the first class without sub-classes chosen.
TPickerClassPage AddPickerClassPage(TGoodsPicker* picker, const std::function<void()>& reload);
// Classes without sub-classes carry the leaf image, the others the folder; the chosen class is
// drawn bold in red, the others plain in black, and stays so as the choice changes.
void FillClassTree(QTreeWidget* tree);
QIcon ClassTreeIcon(bool leaf);
