// TF_Xsth_Search "高级查询".
#include "sales/xsthsearch.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "masterdata/goodsclasstree.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/saleswidgets.h"
#include "print/gridprint.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

const TMenuRight& SalesReturnWindowRight() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const TMenuRight right{
      QStringLiteral("xsgl"), 2, QStringLiteral("顾客退货！"), {{QStringLiteral("xsgl"), 8}, {QStringLiteral("xsgl"), 12}}};
  return right;
}

// Only lays out the fields; their values are set by FormActivate when the dialog is shown. No
// search is run here: the choices stay in the fields and, for the goods class, in the session, and
// accept or reject tells the caller whether to use them.
TF_Xsth_Search::TF_Xsth_Search(QWidget* owner, const TMenuRight& openedUnder) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Xsth_Search"));
  setWindowTitle(QStringLiteral("高级查询"));
  auto* lay = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("开单日期："), this), 0, 0);
  tdate1 = new TDateEdit(this);
  g->addWidget(tdate1, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("至："), this), 0, 2);
  tdate2 = new TDateEdit(this);
  g->addWidget(tdate2, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("客户名称："), this), 1, 0);
  tkh = new QLineEdit(this);
  DropOddCharacters(tkh);
  g->addWidget(tkh, 1, 1, 1, 2);
  auto* btnGhs = MakeButton(QStringLiteral("..."), this);
  g->addWidget(btnGhs, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("仓库名称："), this), 2, 0);
  comCk = new QComboBox(this);
  g->addWidget(comCk, 2, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("操  作  员："), this), 3, 0);
  comAdmin = new QComboBox(this);
  g->addWidget(comAdmin, 3, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("商品类别："), this), 4, 0);
  tsplb = new QLineEdit(this);
  // The class cannot be typed. A mouse press in the field opens the tree panel through
  // eventFilter, and takeClass writes the chosen name.
  tsplb->setReadOnly(true);
  tsplb->installEventFilter(this);
  g->addWidget(tsplb, 4, 1, 1, 3);
  lay->addLayout(g);

  RzPanel_GClass = new QFrame(this);
  RzPanel_GClass->setFrameShape(QFrame::StyledPanel);
  auto* pl = new QVBoxLayout(RzPanel_GClass);
  // The tree is given the right under which this dialog was opened, so the same dialog can serve
  // windows with different rights.
  tree = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, openedUnder, RzPanel_GClass);
  pl->addWidget(tree);
  auto* btnOk2 = MakeButton(QStringLiteral("确定"), RzPanel_GClass);
  auto* btnExit2 = MakeButton(QStringLiteral("退出"), RzPanel_GClass);
  pl->addLayout(ButtonsAtRight({btnOk2, btnExit2}));
  RzPanel_GClass->hide();
  lay->addWidget(RzPanel_GClass);

  auto* btnOK = MakeButton(QStringLiteral("查询(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  lay->addLayout(ButtonsAtRight({btnOK, btnCancel}));
  // Only the width is fixed; the height can still grow when the class panel appears.
  setFixedWidth(420);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnGhs, &QPushButton::clicked, this, [this] { btnGhsClick(); });
  connect(btnOk2, &QPushButton::clicked, this, [this] { takeClass(); });
  // Leaving the panel only hides it, so a class taken earlier stays in the field.
  connect(btnExit2, &QPushButton::clicked, RzPanel_GClass, &QWidget::hide);
  // Activating a node in the tree does the same as the panel's confirm button.
  tree->onActivated = [this] { takeClass(); };
}

void TF_Xsth_Search::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs on every show event, so a dialog shown again starts from the default filters and not from
  // the last search.
  FormActivate();
}

void TF_Xsth_Search::FormActivate() {
  ApplyFormFont(this);
  const QDate today = QDate::currentDate();
  // The range starts on the first day of the previous month: on 31 March it is 1 February, on 10
  // January it is 1 December of the year before. Going to day 1 before stepping back keeps the
  // length of the months out of the calculation.
  tdate1->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
  tdate2->setDate(today);
  FillOperatorWarehouses(comCk, QStringLiteral("所有仓库"));
  FillLookupCombo(comAdmin, QStringLiteral("tzb_admin"), QStringLiteral("a_name"), QStringLiteral("所有操作员"),
                  QStringLiteral("id"), QStringLiteral("a_sn"));
  // The first entry is chosen in both boxes; an empty list gets -1, no choice.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  comAdmin->setCurrentIndex(comAdmin->count() > 0 ? 0 : -1);
  // The nodes must be loaded before one can be selected. The selected first node is no filter by
  // itself: the class field is emptied below and stays so until takeClass runs.
  tree->reload();
  tree->selectNth(0);
  tsplb->clear();
  tkh->clear();
  tkh->setFocus();
}

void TF_Xsth_Search::btnOKClick() {
  // Set before accept, so the value is in place when the modal call returns. Leaving by Esc or the
  // exit button does not touch it.
  Session().CallerModule = QStringLiteral("1");
  accept();
}

void TF_Xsth_Search::takeClass() {
  // With key 0 there is no class to take: field and session stay as they are and the panel remains
  // open.
  if (tree->currentKey() == 0) return;
  tsplb->setText(tree->currentName());
  // The field shows the name for reading, while the class number travels through the session.
  Session().PickedGoodsSn = tree->currentSn();
  RzPanel_GClass->hide();
}

void TF_Xsth_Search::btnGhsClick() {
  // The picker writes the chosen name straight into tkh, so its result needs no handling here; a
  // cancelled pick leaves the text as it was.
  TF_Xsth_Search_KhSele pick(tkh, this);
  // A window of its own is moved in screen coordinates, hence the conversion: it opens 80 pixels
  // left of this dialog's corner and 45 below it.
  pick.move(mapToGlobal(QPoint(-80, 45)));
  RunModal(&pick);
}

void TF_Xsth_Search::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc closes
}

bool TF_Xsth_Search::eventFilter(QObject* watched, QEvent* event) {
  // The press is not swallowed: the event goes on to the base class and the field still handles
  // it.
  if (watched == tsplb && event->type() == QEvent::MouseButtonPress) RzPanel_GClass->show();
  return QDialog::eventFilter(watched, event);
}

// The target field is only pointed to, not owned, so it has to outlive this dialog. Customers are
// loaded once here; typing then narrows the loaded rows without another query.
TF_Xsth_Search_KhSele::TF_Xsth_Search_KhSele(QLineEdit* target, QWidget* owner) : QDialog(owner), target_(target) {
  setObjectName(QStringLiteral("TF_Xsth_Search_KhSele"));
  setWindowFlag(Qt::FramelessWindowHint);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("查找客户(F2)："), this));
  tkey = new QLineEdit(this);
  tkey->setPlaceholderText(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  DropOddCharacters(tkey);
  top->addWidget(tkey, 1);
  lay->addLayout(top);
  cxGridKh = new TDataGrid(this);
  SetupGridColumns(cxGridKh, {{"kh_sn", "客户编号", 80},
                              {"kh_name", "客户名称", 160},
                              {"kh_lxr", "联系人", 70},
                              {"kh_tele", "联系电话", 100},
                              {"kh_address", "联系地址", 160}});
  lay->addWidget(cxGridKh, 1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* modi = MakeButton(QStringLiteral("修改(F9)"), this);
  auto* quit = MakeButton(QStringLiteral("退出(Esc)"), this);
  lay->addLayout(ButtonsAtRight({ok, modi, quit}));
  resize(620, 360);
  // The customer list has to be opened before its rows are put into the grid, here and after an
  // edit.
  OpenCustomerList(QStringLiteral("0"));
  FillGrid(cxGridKh, Q_Khxx());
  // textEdited fires on typing only, not when the text is set by code.
  connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) { filter(t); });
  connect(ok, &QPushButton::clicked, this, [this] { btnKhOKClick(); });
  connect(modi, &QPushButton::clicked, this, [this] { btnKhModiClick(); });
  connect(quit, &QPushButton::clicked, this, [this] { reject(); });
  cxGridKh->onDoubleClick = [this](int) { btnKhOKClick(); };
}

void TF_Xsth_Search_KhSele::filter(const QString& text) {
  const QString t = text.trimmed();
  // Blank text takes the filter off and shows all loaded customers again.
  if (t.isEmpty()) {
    cxGridKh->setFilter({});
    return;
  }
  // The text is looked for in six fields. kh_jm has no column in this grid, so a row may match
  // without the typed text being visible in it.
  FilterGridByText(cxGridKh,
                   {QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_sn"), QStringLiteral("kh_tele"),
                    QStringLiteral("kh_lxr"), QStringLiteral("kh_address")},
                   t);
}

void TF_Xsth_Search_KhSele::btnKhOKClick() {
  // Without a current row nothing is taken and the picker stays open, for instance when the filter
  // leaves no customer.
  if (cxGridKh->currentRow() < 0) return;
  target_->setText(cxGridKh->currentValue(QStringLiteral("kh_name")).toString());
  accept();
}

void TF_Xsth_Search_KhSele::btnKhModiClick() {
  const int r = cxGridKh->currentRow();
  if (r < 0) return;
  TSessionState& s = Session();
  // The customer dialog edits the customer named in DialogArgument.
  const QString kept = s.DialogArgument;
  s.DialogArgument = cxGridKh->value(r, QStringLiteral("kh_sn")).toString();
  // Remembered before the grid is filled again, so that the fill can return to the same customer.
  const qint64 keep = CurrentRowId(cxGridKh);
  RunRegisteredForm(QStringLiteral("TF_Khgl_Modi"), this);
  s.DialogArgument = kept;
  OpenCustomerList(QStringLiteral("0"));
  FillGrid(cxGridKh, Q_Khxx(), keep);
  // The fresh fill brings all customers, while the search text is still in its field; filtering
  // again makes the two agree.
  filter(tkey->text());
}

void TF_Xsth_Search_KhSele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnKhOKClick();
    return;
  }
  if (e->key() == Qt::Key_F9) {
    btnKhModiClick();
    return;
  }
  // F2 leads back to the search field, so a customer can be found and taken with the keyboard
  // alone. Esc is left to QDialog, which closes the picker without touching the target.
  if (e->key() == Qt::Key_F2) {
    tkey->setFocus();
    return;
  }
  QDialog::keyPressEvent(e);
}
