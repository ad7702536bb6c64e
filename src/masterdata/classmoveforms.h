#pragma once
// Two dialogs of the goods list on the class tree: "商品类别移动" moves a class with its
// subclasses (logic in goodsclassmove.h), "修改商品类别" picks the class the selected goods
// go to (the list writes the change).
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class TGoodsClassTree;

class TF_Spxxgl_Move : public QDialog {
public:
  // sourceKey: the class selected in the goods list; onMoved refreshes the list after a move.
  TF_Spxxgl_Move(int sourceKey, std::function<void()> onMoved, QWidget* owner = nullptr);
  void FormActivate();
  void DBTreeViewClick();
  void btnOKClick();

  QLabel* lgcname;
  QComboBox* comLb;
  QLabel* leibie;
  TGoodsClassTree* DBTreeView;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  int sourceKey_;
  int targetKey_ = 0;
  std::function<void()> onMoved_;
};

// Reads the number of goods from PickedGoodsSn when created and leaves the chosen class code
// there ("" without a choice).
class TF_Spxxgl_Class : public QDialog {
public:
  explicit TF_Spxxgl_Class(QWidget* owner = nullptr);
  void FormActivate();
  void DBTreeViewClick();
  void btnOKClick();
  void btnExitClick();

  TGoodsClassTree* DBTreeView;
  QLabel* lNum;
  QLabel* lClass;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString chosen_;
};

// Makes both dialogs known to the goods list by their class names.
void RegisterClassMoveForms();
