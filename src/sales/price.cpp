// "商品售价选择": the six selling prices of the goods item a sales line editor edits.
#include "sales/price.h"

#include "base/formats.h"
#include "base/session.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/pricelevels.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Only builds the widgets and wires them up. The price fields stay unfilled until showEvent runs
// FormActivate, which looks the prices up by the text of gsn, so that label must hold the bare
// goods code.
TF_Price::TF_Price(const QString& goodsSn, const QString& goodsName, std::function<void(double)> choose,
                   QWidget* owner)
    : QDialog(owner), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("F_Price"));
  setWindowTitle(QStringLiteral("商品售价选择"));
  auto* grid = new QGridLayout;
  gsn = new QLabel(goodsSn, this);
  gname = new QLabel(goodsName, this);
  grid->addWidget(new QLabel(QStringLiteral("商品编号："), this), 0, 0);
  grid->addWidget(gsn, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("商品名称："), this), 1, 0);
  grid->addWidget(gname, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("商品售价："), this), 2, 1);
  const QStringList captions = PriceLevelCaptions();
  // One index ties together caption, field, button and price: level 2 sits in grid row 5, below
  // the three heading rows, and its button passes 2 to btnSpsjClick.
  for (int i = 0; i < kPriceLevelCount; ++i) {
    tspsj[i] = new TCurrencyEdit(this);
    tspsj[i]->setObjectName(i == 0 ? QStringLiteral("tspsj") : QStringLiteral("tspsj%1").arg(i));
    tspsj[i]->setReadOnly(true);
    tspsj[i]->installEventFilter(this);
    btnSpsj[i] = new QPushButton(QStringLiteral("选择"), this);
    btnSpsj[i]->setFlat(true);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // and choose a price unasked.
    btnSpsj[i]->setAutoDefault(false);
    connect(btnSpsj[i], &QPushButton::clicked, this, [this, i] { btnSpsjClick(i); });
    grid->addWidget(new QLabel(captions[i], this), 3 + i, 0);
    grid->addWidget(tspsj[i], 3 + i, 1);
    grid->addWidget(btnSpsj[i], 3 + i, 2);
  }
  btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("双击价格或点击其右侧按钮选择该价格。"), this), 1);
  bottom->addWidget(btnCancel);
  auto* root = new QVBoxLayout(this);
  root->addLayout(grid);
  root->addLayout(bottom);
}

void TF_Price::FormActivate() {
  ApplyFontSize(this);
  // Read again on each show and kept as a member, because btnSpsjClick hands out these values and
  // not the fields' contents.
  prices_ = GoodsPriceLevels(gsn->text());
  for (int i = 0; i < kPriceLevelCount; ++i) {
    FormatMoneyEdit(*tspsj[i]);
    tspsj[i]->setValue(prices_[i]);
  }
}

void TF_Price::btnSpsjClick(int level) {
  if (level < 0 || level >= kPriceLevelCount) return;
  // The stored price, not the edit's rounded display: the editor rounds as its rules say.
  if (choose_) choose_(prices_.value(level));
  // Closes only after choose_ has returned, so the caller already has the price when
  // PickSalePriceLevel reports true.
  accept();
}

void TF_Price::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Sees the price fields' events before they do. A double click on one counts as its button and is
// consumed; everything else goes on to QDialog.
bool TF_Price::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick)
    for (int i = 0; i < kPriceLevelCount; ++i)
      if (watched == tspsj[i]) {
        btnSpsjClick(i);
        return true;
      }
  return QDialog::eventFilter(watched, e);
}

bool PickSalePriceLevel(QWidget* owner, const QString& goodsSn, const QString& goodsName,
                        const std::function<void(double)>& choose) {
  TF_Price dlg(goodsSn, goodsName, choose, owner);
  // Leaving by the cancel button rejects the dialog, so this yields false and choose is never
  // called.
  return RunModal(&dlg) == QDialog::Accepted;
}
