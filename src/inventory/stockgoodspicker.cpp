#include "inventory/stockgoodspicker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"

TStockGoodsPicker::TStockGoodsPicker(const QString& caption, const QString& warehouseSn, QWidget* owner)
    : TGoodsPicker(caption, warehouseSn, nullptr, owner) {
  // The kit's search caption becomes the kind's.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QStringLiteral("查询：")) Label5 = l;
  gridGoods->onDoubleClick = [this](int row) {
    if (IsTrueText(Session().DoubleClickPicks)) quickAdd(row);
    else pickCurrent();
  };
}

void TStockGoodsPicker::transferBy(std::function<QString()> take, QString& number) {
  onTransfer = [take = std::move(take), &number](const QList<TStagedGoods>&) {
    const QString n = take();
    if (n.isEmpty()) throw AppError(QString());  // a refusal, shown already
    number = n;
  };
}

void TStockGoodsPicker::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) {
    ApplyFormFont(this);
    // The caption tells whether Enter starts the search, a setting that may change between openings.
    if (Label5) {
      Label5->setText(IsTrueText(Session().EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                              : QStringLiteral("输入商品编号或名称查询商品："));
      Label5->setMinimumWidth(Label5->sizeHint().width());
      layout()->activate();
    }
    showing();
  }
  TGoodsPicker::showEvent(e);
  tkey->setFocus();
}

void TStockGoodsPicker::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete) return btnDelClick();  // also while the search box has the focus
  TGoodsPicker::keyPressEvent(e);
}
