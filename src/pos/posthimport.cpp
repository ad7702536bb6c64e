// The sale list "POS销售信息" of the return window.
#include "pos/posthimport.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "pos/posentry.h"
#include "pos/posgrids.h"
#include "pos/posth.h"
#include "pos/posthlist.h"
#include "pos/possyymx.h"
#include "sales/saleswidgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

// Shows till receipts in an upper grid and the goods lines of the current receipt in a lower one,
// and hands one receipt number back to the return window. The first show event runs a search;
// btnSearchClick fills the upper grid, and a change of its current row makes showLines query the
// lower one. btnOK3Click writes the number into the return window and starts the lookup there
// before closing. returnWindow_ is not owned: without a separate owner the dialog is its child,
// otherwise the caller must keep the return window alive.
TF_Posxs_ThImport::TF_Posxs_ThImport(TF_Posxs_Th* returnWindow, QWidget* owner)
    : QDialog(owner ? owner : returnWindow), returnWindow_(returnWindow) {
  setObjectName(QStringLiteral("F_Posxs_ThImport"));
  setWindowTitle(QStringLiteral("POS销售信息"));
  resize(960, 620);
  tdate1 = new TDateEdit(this);
  tdate2 = new TDateEdit(this);
  btnMenu = new QPushButton(QStringLiteral("..."), this);
  btnMenu->setMaximumWidth(30);
  AttachDateMenu(btnMenu, tdate1, tdate2, [this] { TApplication::guarded([this] { btnSearchClick(); }); });
  tkey = new QLineEdit(this);
  btnSearch = new QPushButton(QStringLiteral("查询(F2)"), this);
  btn_OK3 = new QPushButton(QStringLiteral("确定(F5)"), this);
  btn_Export = new QPushButton(QStringLiteral("导出"), this);
  btn_Exit = new QPushButton(QStringLiteral("退出"), this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(new QLabel(QStringLiteral("查询时间："), this));
  strip->addWidget(tdate1);
  strip->addWidget(new QLabel(QStringLiteral("至"), this));
  strip->addWidget(tdate2);
  strip->addWidget(btnMenu);
  strip->addWidget(new QLabel(QStringLiteral("请输入单据号："), this));
  strip->addWidget(tkey, 1);
  for (QPushButton* b : {btnSearch, btn_OK3, btn_Export, btn_Exit}) {
    // With autoDefault off, Enter in a date or number field does not press one of these buttons.
    b->setAutoDefault(false);
    strip->addWidget(b);
  }

  const bool prices = Session().CanSeeSalePrice;
  cxGrid1 = new TDataGrid(this);
  // Only the first entry names std::tuple; it fixes the element type for the braced ones after it.
  // The column numbers used below are positions in this list, so a column put in the middle shifts
  // them.
  for (auto [f, c, w] : {std::tuple{"pos_xsrq", "销售日期", 160}, {"gl_djh", "单据号", 150}, {"pos_sfje", "总金额", 100},
                         {"pos_xj", "现金", 90}, {"pos_yhk", "银行卡", 90}, {"pos_wxje", "微信", 90},
                         {"pos_zfbje", "支付宝", 90}})
    cxGrid1->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), w);
  cxGrid1->column(1).summary().setKind(SummaryKind::Count);
  cxGrid1->column(1).summary().setPrefix(QStringLiteral("记录数："));
  for (int c = 2; c <= 6; ++c) {
    cxGrid1->column(c).summary().setKind(SummaryKind::Sum);
    const bool money = c == 3 || c == 4;
    if (money) {
      FormatMoneyColumn(cxGrid1->column(c));
      FormatMoneySummary(cxGrid1->column(c).summary());
    } else {
      FormatQtyColumn(cxGrid1->column(c));
      FormatQtySummary(cxGrid1->column(c).summary());
    }
  }
  cxGrid1->column(2).setVisible(prices);
  cxGrid1->setFooterVisible(true);

  ghsname = new QLabel(this);
  linePanel = new QWidget(this);
  cxGrid2 = new TDataGrid(linePanel);
  for (auto [f, c, w] : {std::tuple{"gl_djh", "单据号", 150}, {"g_sn", "商品编号", 110}, {"g_name", "商品名称", 220},
                         {"pos_dj", "单价", 90}, {"pos_sl", "数量", 80}, {"pos_zje", "总金额", 100},
                         {"dw_name", "单位", 60}, {"gg_name", "规格型号", 100}})
    cxGrid2->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), w);
  cxGrid2->column(0).summary().setKind(SummaryKind::Count);
  cxGrid2->column(0).summary().setPrefix(QStringLiteral("记录数："));
  FormatMoneyColumn(cxGrid2->column(3));
  FormatQtyColumn(cxGrid2->column(4));
  FormatMoneyColumn(cxGrid2->column(5));
  cxGrid2->column(4).summary().setKind(SummaryKind::Sum);
  FormatQtySummary(cxGrid2->column(4).summary());
  cxGrid2->column(5).summary().setKind(SummaryKind::Sum);
  FormatMoneySummary(cxGrid2->column(5).summary());
  cxGrid2->column(3).setVisible(prices);
  cxGrid2->column(5).setVisible(prices);
  cxGrid2->setFooterVisible(true);
  // The line grid takes no focus, so a click on it leaves the keyboard where it was.
  cxGrid2->view()->setFocusPolicy(Qt::NoFocus);
  auto* title = new QHBoxLayout;
  title->addWidget(new QLabel(QStringLiteral("单据详细信息："), this));
  title->addWidget(ghsname, 1);
  auto* lp = new QVBoxLayout(linePanel);
  lp->setContentsMargins(0, 0, 0, 0);
  lp->addLayout(title);
  lp->addWidget(cxGrid2, 1);

  auto* v = new QVBoxLayout(this);
  v->addLayout(strip);
  v->addWidget(cxGrid1, 1);
  v->addWidget(linePanel);

  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSearchClick(); }); });
  QObject::connect(btn_OK3, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnOK3Click(); }); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnExportClick(); }); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { reject(); });
  // textEdited fires for typing but not for setText, so writing the filtered text back does not
  // call this handler again. The comparison avoids a needless setText, which would move the cursor
  // to the end.
  QObject::connect(tkey, &QLineEdit::textEdited, this, [this] {
    const QString kept = PosFilterTyped(tkey->text());
    if (kept != tkey->text()) tkey->setText(kept);
  });
  cxGrid1->onCurrentRowChanged = [this](int) { showLines(); };
  cxGrid1->onDoubleClick = [this](int) { TApplication::guarded([this] { btnOK3Click(); }); };
  // The filter sees a key before the focused field or grid does, so F2, F5 and Esc work even where
  // that widget would use the key itself.
  for (QWidget* w : {static_cast<QWidget*>(tdate1), static_cast<QWidget*>(tdate2), static_cast<QWidget*>(tkey),
                     static_cast<QWidget*>(cxGrid1->view())})
    w->installEventFilter(this);
  // The range starts as the current month so far: opened on 17 May, it runs from 1 May to 17 May.
  const QDate today = QDate::currentDate();
  tdate1->setDate(QDate(today.year(), today.month(), 1));
  tdate2->setDate(today);
}

void TF_Posxs_ThImport::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can get further show events, for example when restored after being minimised; the
  // flag keeps those from searching again and losing the selected row.
  if (!shown_) FormShow();
}

void TF_Posxs_ThImport::FormShow() {
  // Set before the search, so that a search that throws is not repeated by the next show event.
  shown_ = true;
  btnSearchClick();
  cxGrid1->view()->setFocus();
}

void TF_Posxs_ThImport::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The line panel keeps a fixed share: 245 up to a dialog height of 650, half the rest above.
  const int h = height() <= 650 ? 245 : (height() - 260) / 2;
  // At the initial height of 620 the panel gets 245 and its grid 209; at 900 it gets (900 - 260) /
  // 2 = 320 and the grid 284. The 36 is left for the title row above the grid.
  linePanel->setFixedHeight(h);
  cxGrid2->setFixedHeight(h - 36 > 0 ? h - 36 : 0);
}

void TF_Posxs_ThImport::btnSearchClick() {
  TQuery q;
  OpenPosSaleList(q, tdate1->dateText(), tdate2->dateText(), tkey->text());
  ShowQueryInGrid(cxGrid1, std::move(q));
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
  // Called directly as well as through the row change, because an empty result selects no row and
  // the lines of the previous search must still be cleared.
  showLines();
}

void TF_Posxs_ThImport::showLines() {
  const QString n = SelectedPosNumber(cxGrid1);
  ghsname->setText(n);
  if (n.isEmpty()) {
    cxGrid2->clearData();
    return;
  }
  TQuery q;
  OpenQuery(q, PosSaleListLinesSql(), {n});
  ShowQueryInGrid(cxGrid2, std::move(q));
}

bool TF_Posxs_ThImport::btnOK3Click() {
  const QString n = SelectedPosNumber(cxGrid1);
  if (n.isEmpty()) return false;
  // The number must be in the field before setPosxsd runs, since the lookup is given no argument.
  // If the lookup throws, accept() is not reached and the list stays open.
  returnWindow_->txsdh->setText(n);
  returnWindow_->setPosxsd();
  accept();
  return true;
}

void TF_Posxs_ThImport::btnExportClick() {
  if (cxGrid1->rowCount() > 0) ExportGrid(cxGrid1);
}

bool TF_Posxs_ThImport::FormKeyDown(int key) {
  // Shared by keyPressEvent and eventFilter. True means the key is used up: the filter then keeps
  // it from the focused widget, so it cannot travel on to the dialog and run the same action
  // twice.
  switch (key) {
    case Qt::Key_F2: TApplication::guarded([this] { btnSearchClick(); }); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnOK3Click(); }); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

void TF_Posxs_ThImport::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TF_Posxs_ThImport::eventFilter(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}

void RegisterPosListForms() {
  // The sale list serves a return window only: opened from anything else it declines.
  RegisterForm(QStringLiteral("TF_Posxs_ThImport"), [](QWidget* o) -> QDialog* {
    // The cast also yields null for a null owner, so that case declines too.
    auto* th = dynamic_cast<TF_Posxs_Th*>(o);
    return th ? new TF_Posxs_ThImport(th) : nullptr;
  });
  RegisterForm(QStringLiteral("TF_Posxs_Syymx"), [](QWidget* o) -> QDialog* { return new TF_Posxs_Syymx(o); });
}
