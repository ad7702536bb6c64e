// Two dialogs of the goods list on the class tree.
#include "masterdata/classmoveforms.h"

#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclassmove.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/partnerwidgets.h"
#include "masterdata/spxxglform.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A class tree for picking only: no menu, no renaming.
TGoodsClassTree* PickTree(QWidget* owner) {
  auto* t = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, GoodsListRight(), owner);
  // With NoContextMenu Qt passes a right-click on to the parent widget, so the tree opens no menu
  // itself.
  t->setContextMenuPolicy(Qt::NoContextMenu);
  t->setMinimumHeight(280);
  return t;
}
}  // namespace

TF_Spxxgl_Move::TF_Spxxgl_Move(int sourceKey, std::function<void()> onMoved, QWidget* owner)
    : QDialog(owner), sourceKey_(sourceKey), onMoved_(std::move(onMoved)) {
  setWindowTitle(QStringLiteral("商品类别移动"));
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("将商品类别："), this), 0, 0);
  lgcname = BlueLabel(QString(), this);
  g->addWidget(lgcname, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("移动到下面选中类别的："), this), 1, 0);
  comLb = new QComboBox(this);
  // The order of these texts must match the values of ClassMovePosition: btnOKClick casts the row
  // index straight to it.
  comLb->addItems(ClassMovePositionTexts());
  g->addWidget(comLb, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("所选类别："), this), 2, 0);
  leibie = BlueLabel(QString(), this);
  g->addWidget(leibie, 2, 1);
  DBTreeView = PickTree(this);
  g->addWidget(DBTreeView, 3, 0, 1, 2);
  auto* b = new QHBoxLayout;
  b->addStretch();
  auto* ok = MakeButton(QStringLiteral("确定移动"), this);
  auto* exit = MakeButton(QStringLiteral("取消"), this);
  b->addWidget(ok);
  b->addWidget(exit);
  g->addLayout(b, 4, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  DBTreeView->onSelected = [this] { DBTreeViewClick(); };
  resize(420, 480);
  // Comes last because it fills widgets created above.
  FormActivate();
}

void TF_Spxxgl_Move::FormActivate() {
  ApplyFormFont(this);
  comLb->setCurrentIndex(0);
  DBTreeView->reload();
  DBTreeView->expandAndSelectRoot();
  // Called directly, so targetKey_ and the label show the root from the start, whether or not the
  // selection above has already called onSelected.
  DBTreeViewClick();
  lgcname->setText(GoodsClassByKey(sourceKey_).name);
}

void TF_Spxxgl_Move::DBTreeViewClick() {
  targetKey_ = DBTreeView->currentKey();
  leibie->setText(DBTreeView->currentName());
}

void TF_Spxxgl_Move::btnOKClick() {
  // An empty selection gives index -1, which qMax turns into 0, the first position.
  const auto pos = static_cast<ClassMovePosition>(qMax(0, comLb->currentIndex()));
  const QString refusal = GoodsClassMoveRefusal(sourceKey_, targetKey_, pos);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  // A refusal or a failed save returns here with the dialog still open, so the user can choose
  // another target; onMoved_ has not run by then.
  if (!SaveShowingErrors([&] { MoveGoodsClass(sourceKey_, targetKey_, pos); })) return;
  ShowInfo(QStringLiteral("类别移动成功！"));
  // The callback may be empty, and calling an empty std::function throws. It runs before accept,
  // so the opener is refreshed while this dialog still exists.
  if (onMoved_) onMoved_();
  accept();
}

void TF_Spxxgl_Move::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(e);
}

// ============================================================ class picker

TF_Spxxgl_Class::TF_Spxxgl_Class(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("修改商品类别"));
  auto* v = new QVBoxLayout(this);
  DBTreeView = PickTree(this);
  v->addWidget(DBTreeView, 1);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("选择商品个数："), this), 0, 0);
  lNum = BlueLabel(QString(), this);
  g->addWidget(lNum, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("选择商品类别："), this), 1, 0);
  lClass = BlueLabel(QString(), this);
  g->addWidget(lClass, 1, 1);
  g->setColumnStretch(1, 1);
  v->addLayout(g);
  auto* b = new QHBoxLayout;
  b->addStretch();
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  b->addWidget(ok);
  b->addWidget(exit);
  v->addLayout(b);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  resize(360, 460);
  // Runs before onSelected is set, so selecting the root here does not reach DBTreeViewClick. The
  // class label and chosen_ stay empty until the user picks a class. Swapping the two lines could
  // show the root's name as if it had been picked.
  FormActivate();
  DBTreeView->onSelected = [this] { DBTreeViewClick(); };
}

void TF_Spxxgl_Class::FormActivate() {
  ApplyFormFont(this);
  // PickedGoodsSn carries the count in and the class code out. It has to be read before it is
  // cleared below; clearing it early means that closing the window without a choice leaves "" for
  // the opener.
  lNum->setText(Session().PickedGoodsSn);
  chosen_.clear();
  lClass->clear();
  Session().PickedGoodsSn.clear();
  DBTreeView->reload();
  DBTreeView->expandAndSelectRoot();
}

void TF_Spxxgl_Class::DBTreeViewClick() {
  lClass->setText(DBTreeView->currentName());
  // The root is not a class goods can go to: its name is shown, but chosen_ becomes empty and
  // btnOKClick then refuses it.
  chosen_ = DBTreeView->isRootSelected() ? QString() : DBTreeView->currentSn();
}

void TF_Spxxgl_Class::btnOKClick() {
  if (chosen_.isEmpty()) return ShowInfo(QStringLiteral("请选择商品类别！"));
  Session().PickedGoodsSn = chosen_;
  accept();
}

void TF_Spxxgl_Class::btnExitClick() {
  Session().PickedGoodsSn.clear();
  reject();
}

void TF_Spxxgl_Class::keyPressEvent(QKeyEvent* e) {
  // Escape goes through btnExitClick rather than plain reject, so PickedGoodsSn is emptied as with
  // the exit button.
  if (e->key() == Qt::Key_Escape) return btnExitClick();
  if (!DialogKey(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

void RegisterClassMoveForms() {
  RegisterForm(QStringLiteral("TF_Spxxgl_Move"), [](QWidget* o) -> QDialog* {
    auto* list = dynamic_cast<TF_Spxxgl*>(o);
    // The move needs the list's tree for its source class, so another kind of opener gets no
    // dialog.
    if (!list || !list->tree) return nullptr;
    return new TF_Spxxgl_Move(
        list->tree->currentKey(),
        [list] {
          // list is the same object as the owner o, so the captured pointer stays valid while the
          // dialog is open. The goods are loaded last, after the selection has gone back to the
          // root.
          list->tree->reload();
          list->tree->expandAndSelectRoot();
          list->loadGoods();
        },
        o);
  });
  RegisterForm(QStringLiteral("TF_Spxxgl_Class"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_Class(o); });
}
