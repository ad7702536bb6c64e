// The cashier screen of Tillory.
#include "pos/posmainform.h"
#include "sales/salesdoc.h"
#include "document/linegate.h"
#include "pos/posentry.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "pos/posdevices.h"
#include "pos/poscashdlg.h"
#include "pos/posdyxp.h"
#include "pos/posfk.h"
#include "pos/posth.h"
#include "pos/poshb.h"
#include "pos/posjg.h"
#include "pos/poskey.h"
#include "pos/posrownumbers.h"
#include "pos/poslinedlg.h"
#include "pos/possuspend.h"
#include "pos/posprinset.h"
#include "shell/keyfilter.h"
#include "shell/lockpwd.h"
#include "shell/login.h"
#include "shell/skin.h"
#include "shell/skinlogic.h"
#include "shell/startup.h"
#include "base/sqlname.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFontDialog>
#include <functional>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Runs the till: goods typed or scanned become lines of the open sale, and function keys edit,
// suspend or pay that sale. The sale number is kept in the gldjh label and read through number();
// lines, total and count are fetched again after a change instead of being held here. FormShow
// logs the cashier in, FormActivate loads settings and rights, and setInitValue then starts or
// resumes a sale. Keys reach FormKeyDown through an application-wide event filter, which lets the
// open panels take them before the hotkeys.
const char* const kFunctions[] = {"付款结账", "修改折扣", "修改数量", "删除当前", "删除全部", "打开钱箱",
                                  "挂单",     "解挂",     "锁定屏幕", "浏览图片", "设为赠品", "选择会员"};

QString F(const char* s) { return QString::fromUtf8(s); }

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}


// Field is the name under which the grid's values are looked up later, so it has to match the
// column name in the data set loaded into the grid.
struct TColumnDef {
  const char* field;
  const char* caption;
  int width;
};
// Columns get their index from the order of this list. Formatting, visibility and footers
// elsewhere address them by index, such as column 10 for the amount, so a column put in the middle
// shifts all of those.
void AddColumns(TDataGrid* grid, std::initializer_list<TColumnDef> cols) {
  for (const TColumnDef& c : cols) grid->addColumn(F(c.field), F(c.caption), c.width);
}
}  // namespace

// Builds the widgets and connects them. The combos, the sale number and the hotkeys are filled
// later by FormActivate and setInitValue, once a cashier is logged in.
TF_PosMainForm::TF_PosMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("F_PosMainForm"));
  setWindowTitle(QStringLiteral("POS终端"));
  setMinimumSize(1000, 700);
  resize(1024, 768);
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(4, 2, 4, 2);
  v->setSpacing(4);
  QFont base = font();
  base.setPointSize(12);
  central->setFont(base);

  // Menu strip
  auto* strip = new QHBoxLayout;
  btnMenuSZ = new QToolButton(central);
  // Alt+M: letters are never function keys at the till, so no hotkey setting can take it.
  btnMenuSZ->setText(QStringLiteral("系统功能(Alt+M)"));
  // The button takes no focus, so a click leaves the cursor in the scan field and the next scan
  // still lands there.
  btnMenuSZ->setFocusPolicy(Qt::NoFocus);
  btnMenuSZ->setAutoRaise(true);
  PopupMenu_Set = new QMenu(this);
  strip->addWidget(btnMenuSZ);
  strip->addStretch(1);
  v->addLayout(strip);

  // Header
  auto* head = new QGridLayout;
  head->setHorizontalSpacing(6);
  tkh = new QLineEdit(central);
  tkh->setMaxLength(32);
  // The name cannot be typed here. It is set together with the customer number in the session, so
  // the two stay in step.
  tkh->setReadOnly(true);
  tkh->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  btnSeleGhs = new QPushButton(QStringLiteral("…"), central);
  btnSeleGhs->setFixedWidth(32);
  btnSeleGhs->setFocusPolicy(Qt::NoFocus);
  comCk = new QComboBox(central);
  comUser = new QComboBox(central);
  comYhzh = new QComboBox(central);
  tnote = new QLineEdit(central);
  tnote->setMaxLength(32);
  gldjh = new QLabel(central);
  pos_Name = new QLabel(central);
  for (QLabel* l : {gldjh, pos_Name}) l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  auto* khBox = new QHBoxLayout;
  khBox->setSpacing(2);
  khBox->addWidget(tkh, 1);
  khBox->addWidget(btnSeleGhs);
  head->addWidget(Caption(QStringLiteral("客户名称："), central), 0, 0);
  head->addLayout(khBox, 0, 1);
  head->addWidget(Caption(QStringLiteral("仓    库："), central), 0, 2);
  head->addWidget(comCk, 0, 3);
  head->addWidget(Caption(QStringLiteral("经办人："), central), 0, 4);
  head->addWidget(comUser, 0, 5);
  head->addWidget(Caption(QStringLiteral("单号："), central), 0, 6);
  head->addWidget(gldjh, 0, 7);
  head->addWidget(Caption(QStringLiteral("收银员："), central), 1, 0);
  head->addWidget(pos_Name, 1, 1);
  head->addWidget(Caption(QStringLiteral("付款方式："), central), 1, 2);
  head->addWidget(comYhzh, 1, 3);
  head->addWidget(Caption(QStringLiteral("备注："), central), 1, 4);
  head->addWidget(tnote, 1, 5, 1, 3);
  for (int c : {1, 3, 5}) head->setColumnStretch(c, 2);
  head->setColumnStretch(7, 1);
  v->addLayout(head);

  // Sales list
  cxGrid2 = new TDataGrid(central);
  AddColumns(cxGrid2, {{"g_sn", "商品编号", 120}, {"g_name", "商品名称", 230}, {"dw_name", "单位", 60},
              {"gg_name", "规格型号", 100}, {"g_sccs", "生产厂商", 90}, {"color_name", "颜色", 60},
              {"ls_dj", "单价", 100},       {"ls_sl", "数量", 80},      {"ls_dzl", "折扣", 60},
              {"ls_dhdj", "折后单价", 100}, {"ls_zje", "金额", 110},    {"kc_sl", "当前库存", 100}});
  // The design widths are kept before any fitting. fitLineColumns scales from these, so repeated
  // resizing does not shrink columns that were already narrowed.
  for (int c = 0; c < cxGrid2->columnCount(); ++c) lineWidths_ << cxGrid2->column(c).width();
  cxGrid2->column(4).setVisible(false);
  // Column 9, the discounted price, starts hidden; FormActivate shows it together with the
  // discount column when price editing is switched on.
  cxGrid2->column(9).setVisible(false);
  cxGrid2->column(0).summary().setKind(SummaryKind::Count);
  cxGrid2->column(0).summary().setPrefix(QStringLiteral("记录数："));
  cxGrid2->column(7).summary().setKind(SummaryKind::Sum);
  cxGrid2->column(10).summary().setKind(SummaryKind::Sum);
  cxGrid2->setFooterVisible(true);
  // The goods name takes what the other columns leave.
  cxGrid2->view()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The lines stay in the order they were scanned: no sorting by a caption, and no room
  // taken in every caption for a sort mark.
  cxGrid2->view()->horizontalHeader()->setSortIndicatorShown(false);
  cxGrid2->view()->horizontalHeader()->setSectionsClickable(false);
  // The list never takes the keyboard. FormKeyDown moves its current row with the arrow keys while
  // the focus stays in the scan field.
  cxGrid2->view()->setFocusPolicy(Qt::NoFocus);
  ShowPosRowNumbers(cxGrid2);
  v->addWidget(cxGrid2, 1);

  // Goods choice, shown between a lookup with several results and the choice of a row
  RzPanel_Goods = new QFrame(central);
  RzPanel_Goods->setFrameShape(QFrame::Box);
  auto* gv = new QVBoxLayout(RzPanel_Goods);
  gv->setContentsMargins(2, 2, 2, 2);
  gv->addWidget(new QLabel(QStringLiteral("请选择商品（↑↓选择，回车确定）："), RzPanel_Goods));
  cxGrid1 = new TDataGrid(RzPanel_Goods);
  AddColumns(cxGrid1, {{"g_sn", "商品编号", 110}, {"g_name", "商品名称", 230}, {"dw_name", "单位", 50}, {"gg_name", "商品规格", 90},
               {"color_name", "颜色", 50}, {"g_sccs", "生产厂商", 110}, {"g_sj", "售价", 80},   {"kc_sl", "库存", 80}});
  cxGrid1->view()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The row passed in is not needed, because selectGoods reads the grid's current row, just as it
  // does for Enter.
  cxGrid1->onDoubleClick = [this](int) { selectGoods(); };
  gv->addWidget(cxGrid1);
  RzPanel_Goods->setFixedHeight(220);
  RzPanel_Goods->hide();
  v->addWidget(RzPanel_Goods);

  // Customer panel
  RzPanelKh = new QFrame(central);
  RzPanelKh->setFrameShape(QFrame::Box);
  auto* kv = new QVBoxLayout(RzPanelKh);
  auto* kt = new QHBoxLayout;
  tkey = new QLineEdit(RzPanelKh);
  auto* btnKhOK = new QPushButton(QStringLiteral("确定(F5)"), RzPanelKh);
  auto* btnKhExit = new QPushButton(QStringLiteral("退出(Esc)"), RzPanelKh);
  kt->addWidget(new QLabel(QStringLiteral("查找客户(F2)："), RzPanelKh));
  kt->addWidget(tkey, 1);
  kt->addWidget(btnKhOK);
  kt->addWidget(btnKhExit);
  kv->addLayout(kt);
  khGrid = new TDataGrid(RzPanelKh);
  AddColumns(khGrid, {{"kh_name", "客户名称", 200}, {"kh_lxr", "联系人", 80},   {"kh_tele", "联系电话", 120},
               {"kh_address", "联系地址", 200}, {"kt_name", "客户类型", 90}, {"z_name", "所属地区", 90}});
  khGrid->onDoubleClick = [this](int) { chooseCustomer(); };
  kv->addWidget(khGrid);
  RzPanelKh->setFixedHeight(240);
  RzPanelKh->hide();
  v->addWidget(RzPanelKh);
  QObject::connect(btnKhOK, &QPushButton::clicked, this, [this] { chooseCustomer(); });
  QObject::connect(btnKhExit, &QPushButton::clicked, this, [this] { RzPanelKh->hide(); tbh->setFocus(); });
  QObject::connect(tkey, &QLineEdit::textEdited, this, [this] { filterCustomers(); });
  QObject::connect(btnSeleGhs, &QPushButton::clicked, this, [this] { showCustomerPanel(); });

  // Entry strip: the scan field and the total in large figures
  auto* mid = new QHBoxLayout;
  auto* entryCaption = new QLabel(QStringLiteral("请输入商品编号/条码："), central);
  tbh = new QLineEdit(central);
  QFont big = base;
  big.setPointSize(20);
  tbh->setFont(big);
  entryCaption->setFont(big);
  auto* totalCaption = new QLabel(QStringLiteral("合计金额："), central);
  totalCaption->setFont(big);
  hjje = new QLabel(central);
  QFont huge = base;
  huge.setPointSize(34);
  huge.setBold(true);
  hjje->setFont(huge);
  hjje->setStyleSheet(QStringLiteral("color: #c00000;"));
  hjje->setMinimumWidth(230);
  hjje->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mid->addWidget(entryCaption);
  mid->addWidget(tbh, 1);
  mid->addSpacing(16);
  mid->addWidget(totalCaption);
  mid->addWidget(hjje);
  btnHelp1 = new QToolButton(central);
  btnHelp1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  btnHelp1->setToolTip(QStringLiteral("隐藏快捷键说明(F1)"));
  btnHelp2 = new QToolButton(central);
  btnHelp2->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  btnHelp2->setToolTip(QStringLiteral("显示快捷键说明(F1)"));
  for (QToolButton* b : {btnHelp1, btnHelp2}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    mid->addWidget(b);
  }
  btnHelp2->hide();
  QObject::connect(btnHelp1, &QToolButton::clicked, this, [this] { btnHelp1Click(); });
  QObject::connect(btnHelp2, &QToolButton::clicked, this, [this] { btnHelp2Click(); });
  v->addLayout(mid);
  QObject::connect(tbh, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString f = PosFilterTyped(t);
    if (f != t) {
      // setText would leave the cursor at the end, so its place is worked out first. With 4
      // characters typed, 3 left after filtering and the cursor at 3, it goes to 2. max keeps it
      // from going below 0 when more is removed than stands before it.
      const int pos = tbh->cursorPosition() - int(t.size() - f.size());
      tbh->setText(f);
      tbh->setCursorPosition(std::max(0, pos));
    }
  });
  QObject::connect(tbh, &QLineEdit::returnPressed, this, [this] {
    // Enter gets here because FormKeyDown does not take it while neither panel is in use. Text
    // that PosLookupText reduces to nothing starts no search.
    const QString text = PosLookupText(tbh->text());
    if (!text.isEmpty()) TApplication::guarded([&] { setFilterGoods(text); });
  });

  // Bottom area: the hotkey legend, or the member panel in its place
  RzPanel_Bottom = new QFrame(central);
  auto* bottom = new QVBoxLayout(RzPanel_Bottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  RzPanel_Bottom2 = new QFrame(RzPanel_Bottom);
  RzPanel_Bottom2->setFrameShape(QFrame::StyledPanel);
  auto* lg = new QGridLayout(RzPanel_Bottom2);
  lg->setContentsMargins(6, 2, 6, 2);
  const struct {
    const char* function;
    const char* label;
  } legend[] = {{"付款结账", "fk"}, {"打开钱箱", "qx"},   {"修改折扣", "xgzk"}, {"挂单", "gd"},
                {"修改数量", "xgsl"}, {"解挂", "jg"},     {"锁定屏幕", "lockit"}, {"删除当前", "sc"},
                {"删除全部", "qq"}, {"浏览图片", "lltp"}, {"设为赠品", "swzp"}};
  int i = 0;
  for (const auto& l : legend) {
    auto* value = new QLabel(RzPanel_Bottom2);
    value->setMinimumWidth(70);
    value->setObjectName(F(l.label));
    value->setStyleSheet(QStringLiteral("color: #1f4f99; font-weight: bold;"));
    // The label is found again by its function name when loadKeys writes the key into it. 选择会员 has
    // no entry here, so loadKeys has to allow for a missing label.
    legend_.insert(F(l.function), value);
    auto* cell = new QHBoxLayout;
    cell->addWidget(new QLabel(F(l.function) + QStringLiteral("："), RzPanel_Bottom2));
    cell->addWidget(value, 1);
    // Six cells to a row: index 7, 删除当前, goes to row 1, column 1.
    lg->addLayout(cell, i / 6, i % 6);
    ++i;
  }
  bottom->addWidget(RzPanel_Bottom2);
  RzPanel_Bottom1 = new QFrame(RzPanel_Bottom);
  RzPanel_Bottom1->setFrameShape(QFrame::StyledPanel);
  auto* mg = new QHBoxLayout(RzPanel_Bottom1);
  mg->setContentsMargins(6, 2, 6, 2);
  for (const char* caption : {"会员编号：", "会员名称：", "会员级别：", "会员折扣：", "会员积分：", "账户余额："}) {
    auto* value = new QLabel(RzPanel_Bottom1);
    value->setMinimumWidth(60);
    value->setStyleSheet(QStringLiteral("color: #1f4f99; font-weight: bold;"));
    member_ << value;
    mg->addWidget(new QLabel(F(caption), RzPanel_Bottom1));
    mg->addWidget(value, 1);
  }
  btnClose = new QPushButton(QStringLiteral("关闭"), RzPanel_Bottom1);
  btnClose->setToolTip(QStringLiteral("隐藏会员面板,并清空会员信息"));
  btnClose->setFocusPolicy(Qt::NoFocus);
  mg->addWidget(btnClose);
  QObject::connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  RzPanel_Bottom1->hide();
  bottom->addWidget(RzPanel_Bottom1);
  v->addWidget(RzPanel_Bottom);

  // The goods picture floats over the lower right of the screen; a click hides it.
  Image_Pic = new QLabel(central);
  Image_Pic->setFrameShape(QFrame::Box);
  Image_Pic->setAlignment(Qt::AlignCenter);
  Image_Pic->setScaledContents(true);
  // The picture belongs to no layout, so it covers other widgets instead of moving them. It needs
  // a fixed size here and an explicit position from dispPic.
  Image_Pic->setFixedSize(230, 340);
  Image_Pic->setStyleSheet(QStringLiteral("background: white;"));
  Image_Pic->hide();
  setCentralWidget(central);

  RzStatusPane_Soft = new QLabel(this);
  pos_Status = new QLabel(this);
  clock = new QLabel(this);
  statusBar()->addWidget(RzStatusPane_Soft);
  statusBar()->addWidget(pos_Status, 1);
  statusBar()->addPermanentWidget(clock);
  auto* timer = new QTimer(this);
  QObject::connect(timer, &QTimer::timeout, this, [this] {
    clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  });
  timer->start(1000);

  buildMenu();
  QObject::connect(btnMenuSZ, &QToolButton::clicked, this, [this] { showSystemMenu(); });
  auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this);
  QObject::connect(menuKey, &QShortcut::activated, this, [this] { showSystemMenu(); });
  // The filter sits on the application and not on one widget, so hotkeys work whichever field of
  // this window has the focus. It then also sees events of other windows, which eventFilter has to
  // sort out.
  qApp->installEventFilter(this);
}

// The filter was put on the application object, which lives longer than this window, so it is
// taken off before the members it uses are gone.
TF_PosMainForm::~TF_PosMainForm() { qApp->removeEventFilter(this); }

void TF_PosMainForm::buildMenu() {
  // The lambda holds its own copy of f, since the action outlives this call.
  const auto add = [this](const QString& text, std::function<void()> f) {
    QAction* a = PopupMenu_Set->addAction(text);
    // Each item is a user action: a cashier disabled meanwhile ends his session instead.
    QObject::connect(a, &QAction::triggered, this, [f] {
      TApplication::guarded([&f] {
        if (BeginUserAction()) f();
      });
    });
  };
  add(QStringLiteral("商品列表字体设置(&N)"), [this] {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, cxGrid2->font(), this);
    if (!ok) return;
    // Delete and insert share one transaction, so a failed insert does not lose the size stored
    // before. Of the chosen font just the point size is kept; family and style are dropped.
    Transaction tx;
    ExecSql(QStringLiteral("delete from tzb_posfont"));
    ExecSql(QStringLiteral("insert into tzb_posfont (font_size) values (?)"), {QString::number(f.pointSize())});
    tx.commit();
    QFont g = cxGrid2->font();
    g.setPointSize(f.pointSize());
    cxGrid2->setFont(g);
  });
  add(QStringLiteral("打印当前收银员明细(&P)"), [this] { runLaterForm(QStringLiteral("TF_Posxs_Syymx")); });
  add(QStringLiteral("快捷键设置(&Q)"), [this] {
    {
      TF_PosKey dlg(this);
      RunModal(&dlg);
    }
    // The keys are read again however the dialog was closed, because it writes each one at the
    // moment it is released.
    loadKeys();
  });
  add(QStringLiteral("打印设置(&R)"), [this] {
    // PickerCaller is set just for the time the print settings are open and cleared afterwards, so
    // later dialogs do not find this value in the session.
    Session().PickerCaller = QStringLiteral("posxs");
    TF_PosPrinSet dlg(this);
    RunModal(&dlg);
    Session().PickerCaller.clear();
  });
  add(QStringLiteral("修改密码(&S)"), [this] {
    TF_PwdModi dlg(this);
    RunModal(&dlg);
  });
  add(QStringLiteral("补打小票(&T)"), [this] {
    TF_Posxs_Dyxp dlg(this);
    RunModal(&dlg);
  });
  add(QStringLiteral("挂账查询(&U)"), [this] { posJG(); });
  add(QStringLiteral("入款(&W)"), [this] { cashMovement(true); });
  add(QStringLiteral("出款(&X)"), [this] { cashMovement(false); });
  add(QStringLiteral("顾客退货(&Y)"), [this] { customerReturn(); });
  add(QStringLiteral("换班(&H)"), [this] { shiftHandover(); });
  add(QStringLiteral("退出(&Z)"), [this] { close(); });
}

void TF_PosMainForm::showSystemMenu() {
  PopupMenu_Set->popup(btnMenuSZ->mapToGlobal(QPoint(0, btnMenuSZ->height())));
  // From the keyboard the arrows and Enter work the menu at once.
  if (!PopupMenu_Set->actions().isEmpty()) PopupMenu_Set->setActiveAction(PopupMenu_Set->actions().first());
}

void TF_PosMainForm::runLaterForm(const QString& formClass) { RunRegisteredForm(formClass, this); }

// Refused while the sale has lines. The handover window reports success by leaving "1" in
// CallerModule, so the field is emptied first; an old value there would pass for a finished
// handover. After a success the till closes through closeEvent, with its usual question.
void TF_PosMainForm::shiftHandover() {
  if (cxGrid2->rowCount() > 0) {
    ShowMessage(QStringLiteral("系统处于销售状态，不能换班！"));
    return;
  }
  TSessionState& s = Session();
  s.CallerModule.clear();
  // Another till of the cashier may have sold or handed over since this screen was activated.
  computeShiftStart();
  {
    TF_Posxs_Hb dlg(this);
    dlg.setStart(shiftStart_);
    RunModal(&dlg);
  }
  if (s.CallerModule == QLatin1String("1")) {
    s.CallerModule.clear();
    // The next shift starts right after the span handed over: a sale another till stored
    // while the window was open belongs to it.
    computeShiftStart();
    close();
  }
}

void TF_PosMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // The zero timer lets the first showing finish before the login opens its own event loop. shown_
  // makes sure this happens once, since a window gets a show event again when it is restored.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

// Brand and skin are set before the login so that it appears in them. If the application was ended
// during the login, nothing more is loaded.
void TF_PosMainForm::FormShow() {
  shown_ = true;
  TSessionState& s = Session();
  RzStatusPane_Soft->setText(s.ProductBrand + QStringLiteral("软件"));
  SkinForm()->ChangeSkin(FirstSkinName());
  s.DialogResult = QStringLiteral("PosLogin");
  {
    TF_Login login(this);
    RunModal(&login);
  }
  if (ApplicationTerminated()) return;
  WriteLog(QStringLiteral("登录POS系统"));
  FormActivate();
}

void TF_PosMainForm::computeShiftStart() {
  // The start depends on the logged-in cashier and the present moment, so it is worked out again
  // whenever it is about to matter.
  shiftStart_ = PosShiftStart(Session().CurOperatorName, QDateTime::currentDateTime());
}

// The order matters: the right is checked before anything is changed, the system parameters are
// loaded before the steps that read them from the session, and the customer display is configured
// before setInitValue writes to it. Returns false when the till is ending.
bool TF_PosMainForm::FormActivate() {
  shown_ = true;  // activated: the login is behind us, a later showing must not ask again
  TSessionState& s = Session();
  if (!HasRight(QStringLiteral("xsgl"), 23)) {
    if (ApplicationTerminated()) return false;  // a disabled cashier: told already, the till is ending
    ShowMessage(QStringLiteral("您没有使用POS系统的权限，系统将退出！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    TerminateApplication();
    return false;
  }
  LoadSystemParams();
  PurgeOldSuspendedSales();
  EnsureMonthStockRows(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
  RzStatusPane_Soft->setText(s.ProductBrand + QStringLiteral("软件"));
  computeShiftStart();
  setWindowTitle(s.ProductBrand + QStringLiteral("Quarrow") + QStringLiteral("POS管理系统 ") + s.ProductVersion);
  // Resets the four fields on goods with both flags set and a g_js before today. A g_js equal to
  // today is not below it and stays, and a null g_js does not match at all.
  ExecSql(QStringLiteral("update tzb_goods set g_tjsp=0, g_tjqx=0, g_ks=null, g_js=null where coalesce(g_tjsp,0)<>0 and "
                         "coalesce(g_tjqx,0)<>0 and g_js<?"),
          {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
  settings_ = LoadPosSettings();
  QString refusal;
  // Any DisplayBaud other than the text "2400" gives 9600, an empty one included.
  ConfigureDisplayPort(settings_, s.DisplayBaud == QLatin1String("2400") ? 2400 : 9600, &refusal);
  // Told once: the box's closing activates the screen again.
  if (!refusal.isEmpty() && refusal != displayRefusal_) {
    displayRefusal_ = refusal;
    ShowMessage(refusal, kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
  // A sale this till left open (killed, or closed without emptying it) comes back.
  setInitValue(PosOpenSaleNumber());
  Image_Pic->hide();
  // The indexes follow the column lists in the constructor: in the sales list 6 is the unit price,
  // 7 the quantity, 10 the amount and 11 the stock; in the goods choice 6 is the price and 7 the
  // stock.
  FormatMoneyColumn(cxGrid2->column(6));
  FormatMoneyColumn(cxGrid2->column(10));
  FormatMoneySummary(cxGrid2->column(10).summary());
  FormatQtyColumn(cxGrid2->column(7));
  FormatQtySummary(cxGrid2->column(7).summary());
  FormatQtyColumn(cxGrid2->column(11));
  FormatMoneyColumn(cxGrid1->column(6));
  FormatQtyColumn(cxGrid1->column(7));
  const bool priceEdit = IsTrueText(s.PosPriceEdit);
  cxGrid2->column(8).setVisible(priceEdit);
  cxGrid2->column(9).setVisible(priceEdit);
  // Showing or hiding the two discount columns changes the room left for the rest, so the widths
  // are worked out again after it.
  fitLineColumns();
  if (!isVisible() || !isMaximized()) showMaximized();
  return true;
}

// The table stores virtual key codes while key events carry Qt codes, so keys_ keeps the
// translated value and the legend shows the name of the stored one. Functions are looked up by
// name, so the names in kFunctions must match gn_name.
void TF_PosMainForm::loadKeys() {
  keys_.clear();
  for (const char* f : kFunctions) {
    const int vk = int(QueryNumber(QStringLiteral("select gn_jz from tzb_gnb where gn_name=? order by id limit 1"), {F(f)}));
    keys_.insert(F(f), QtKeyOfVirtualKey(vk));
    if (QLabel* l = legend_.value(F(f))) l->setText(KeyName(vk));
  }
  // F5 pays whatever is configured, so the legend names it first. With F9 set as well the label
  // reads "F5，F9"; with no key set it reads just "F5".
  if (QLabel* l = legend_.value(QStringLiteral("付款结账")))
    l->setText(QStringLiteral("F5") + (l->text().isEmpty() ? QString() : QStringLiteral("，") + l->text()));
}

bool TF_PosMainForm::hotkey(const QString& function, int key) const {
  const int k = keys_.value(function);
  // A function missing from keys_ yields 0, and 0 means no key is assigned. Without that test a
  // key event with code 0 would set off every unassigned function.
  return k != 0 && k == key;
}

// The label is where the current sale number lives, so writing to gldjh switches the sale that all
// later calls work on.
QString TF_PosMainForm::number() const { return gldjh->text(); }
// Empty when the operator has no warehouse. Code that adds goods checks the combo first.
QString TF_PosMainForm::warehouseSn() const { return comCk->count() ? ComboItemKey(comCk, comCk->currentIndex()) : QString(); }

// Starts a new sale when n is empty and takes up sale n otherwise. It resets total, customer, note
// and combos to their defaults, so a caller that wants to keep one of them must save it and put it
// back. The lines are loaded last because their query needs the number and the chosen warehouse.
void TF_PosMainForm::setInitValue(const QString& n) {
  TSessionState& s = Session();
  setMoneyValue(QStringLiteral("0.00"));
  gldjh->setText(n.isEmpty() ? NewPosSaleNumber() : n);
  if (n.isEmpty()) clearMember();
  hjje->setText(QStringLiteral("0"));
  showLegend();
  const QString fontSize = QueryScalar(QStringLiteral("select font_size from tzb_posfont order by id limit 1"));
  QFont gf = cxGrid2->font();
  // A missing, unreadable or non-positive size falls back to 14 points.
  gf.setPointSize(fontSize.toInt() > 0 ? fontSize.toInt() : 14);
  cxGrid2->setFont(gf);
  fitLineColumns();
  pos_Status->setText(QStringLiteral("待销售状态"));
  pos_Name->setText(s.CurOperatorName);
  tbh->setFocus();
  RzPanel_Goods->hide();
  if (s.BindClerkToCustomer != QLatin1String("1")) {
    // The clerk's name is remembered because filling the combo drops the selection. That way the
    // same clerk stays chosen from one sale to the next, while the first showing takes the first
    // entry.
    const QString was = comUser->currentText();
    FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
    const int at = was.isEmpty() ? 0 : comUser->findText(was);
    comUser->setCurrentIndex(at);
  } else {
    FillCustomerClerkCombo(comUser, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  }
  FillOperatorWarehouses(comCk);
  if (comCk->count() == 0) {
    // Without a warehouse no goods can be found or sold, so the set-up stops here, before hotkeys
    // and lines are loaded.
    ShowMessage(QStringLiteral("请添加仓库信息！"));
    return;
  }
  const QString posWarehouse = QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where coalesce(ck_pos,0)<>0 limit 1"));
  // The warehouse marked for the till is used if this operator's list contains it, otherwise the
  // first in the list. The test for an empty name keeps it from matching an entry without text.
  const int at = posWarehouse.isEmpty() ? -1 : comCk->findText(posWarehouse);
  comCk->setCurrentIndex(at < 0 ? 0 : at);
  // Enabled for the moment; updateBottomHjje locks it again below if the resumed sale already has
  // lines.
  comCk->setEnabled(true);
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"), QStringLiteral("yh_sn"));
  if (comYhzh->count()) comYhzh->setCurrentIndex(0);
  tnote->clear();
  s.PickedCustomerSn = DefaultCustomerSn();
  tkh->setText(DefaultCustomerName());
  loadKeys();
  openGridViewData(number());
  updateBottomHjje();
}

// Reloads the list for sale n from the database. The last row becomes current, so after a scan the
// line functions act on the newest line without any arrow key.
void TF_PosMainForm::openGridViewData(const QString& n) {
  TQuery q;
  QVariantList p;
  const QString sql = PosLinesSql(warehouseSn(), n, p);
  OpenQuery(q, sql, p);
  ShowQueryInGrid(cxGrid2, std::move(q));
  if (cxGrid2->rowCount() > 0) cxGrid2->setCurrentRow(cxGrid2->rowCount() - 1);
}

// Total and line count come from the stored sale and not from the grid. The warehouse is locked
// once there is a line, because new lines and the stock check at payment both use the warehouse
// chosen at that moment.
void TF_PosMainForm::updateBottomHjje() {
  const QString total = PosTotalText(number());
  hjje->setText(total);
  const bool selling = PosLineCount(number()) > 0;
  pos_Status->setText(selling ? QStringLiteral("销售状态") : QStringLiteral("待销售状态"));
  comCk->setEnabled(!selling);
  setMoneyValue(total);
}

void TF_PosMainForm::setMoneyValue(const QString& text) { ShowOnDisplay(settings_, text); }

void TF_PosMainForm::openQX() {
  QString refusal;
  // A failure without a text passes silently; the cashier sees a message only when there is
  // something to tell.
  if (!OpenCashDrawer(settings_, &refusal) && !refusal.isEmpty())
    ShowMessage(refusal, kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
}

void TF_PosMainForm::setFilterGoods(const QString& text) {
  // The field is emptied before the search and painted at once, without waiting for the event
  // loop, so the cashier sees the input taken even if the search is slow.
  tbh->clear();
  tbh->repaint();
  if (comCk->count() == 0) {
    ShowMessage(QStringLiteral("请添加仓库信息！"));
    return;
  }
  const QString wh = warehouseSn();
  // The number returned by the add can differ from the one shown, so it goes into the label first;
  // updateBottomHjje reads number() and would otherwise total the wrong sale.
  const auto added = [this](const QString& n) {
    gldjh->setText(n);
    openGridViewData(n);
    RzPanel_Goods->hide();
    updateBottomHjje();
    tbh->setFocus();
  };
  // With a scale layout set, the text is offered to PosAddScaleLine first. An added line or a
  // refusal ends the entry there, and other text goes on to the ordinary search.
  if (settings_.scale.layout != 0) {
    const TPosScaleResult r = PosAddScaleLine(number(), wh, text, settings_.scale);
    if (r.added) {
      added(r.number);
      return;
    }
    if (!r.refusal.isEmpty()) {
      ShowMessage(r.refusal);
      return;
    }
    if (r.notFound) ShowMessage(QStringLiteral("仓库里没有所查询的商品信息，请重新输入！"));
  }
  choice_ = PosFindGoods(text, wh);
  if (choice_.isEmpty()) {
    ShowMessage(QStringLiteral("仓库里没有所查询的商品信息，请重新输入！"));
    return;
  }
  // A single hit, the usual case for a barcode, becomes a line at once without the choice panel.
  if (choice_.size() == 1) {
    added(PosAddGoodsLine(number(), wh, choice_.first()));
    return;
  }
  std::vector<QVariantList> rows;
  // The grid rows are built in the order of choice_, because selectGoods uses the row index to
  // pick the goods from that list. Sorting one without the other would sell the wrong goods.
  for (const TPosGoodsRow& g : choice_) rows.push_back({g.goods, g.name, g.unit, g.spec, g.color, g.maker, g.price, g.stock});
  cxGrid1->setData({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("dw_name"), QStringLiteral("gg_name"),
                    QStringLiteral("color_name"), QStringLiteral("g_sccs"), QStringLiteral("g_sj"), QStringLiteral("kc_sl")},
                   std::move(rows));
  cxGrid1->setCurrentRow(0);
  RzPanel_Goods->show();
  // The focus has to move into the list: FormKeyDown gives Enter and the arrows to the choice only
  // while this view holds it.
  cxGrid1->view()->setFocus();
}

void TF_PosMainForm::selectGoods() {
  const int row = cxGrid1->currentRow();
  // Covers an empty list and a row beyond the last search result, either of which would index
  // outside choice_.
  if (row < 0 || row >= choice_.size()) return;
  const QString n = PosAddGoodsLine(number(), warehouseSn(), choice_.at(row));
  gldjh->setText(n);
  openGridViewData(n);
  RzPanel_Goods->hide();
  updateBottomHjje();
  tbh->setFocus();
}

// Pays the current sale. It can stop at a failed check, at a question answered with no, or at a
// payment dialog closed without storing; in each case the lines stay and the sale can be
// continued.
void TF_PosMainForm::posFk() {
  const QString n = number(), wh = warehouseSn();
  // Both checks run before the first message appears. A text without the ask flag blocks the
  // payment, while one with it lets the cashier go on; an empty text means nothing to report.
  for (const TDocCheck& c : {PosStockCheck(n, wh), PosBelowCostCheck(n)}) {
    if (c.text.isEmpty()) continue;
    if (!c.ask) {
      ShowMessage(c.text);
      return;
    }
    if (!AskYesNo(c.text)) return;
  }
  // Through the receipt printer the pulse follows the receipt: sent first, it is still being
  // printed when the receipt arrives, and the printer turns the receipt away as busy.
  const bool drawerAfterReceipt = settings_.drawerPort == 1;
  // One of two places for the pulse: here when the drawer is not driven through the printer, or
  // after the sale is stored when it is. The two conditions exclude each other, so the drawer gets
  // one pulse per payment.
  if (settings_.drawerBeforePay && !drawerAfterReceipt) openQX();
  TSessionState& s = Session();
  TPosSaleInput sale;
  sale.number = n;
  sale.warehouse = wh;
  sale.customer = s.PickedCustomerSn;
  const QString clerk = comUser->count() ? ComboItemKey(comUser, comUser->currentIndex()) : QString();
  // The key "-1" counts as no clerk, so the sale is stored with an empty clerk instead of that
  // marker.
  sale.clerk = clerk == QLatin1String("-1") ? QString() : clerk;
  sale.note = tnote->text();
  s.DialogArgument = QStringLiteral("1");
  QString stored;
  {
    TF_Posxs_Fk dlg(sale, hjje->text(), this);
    RunModal(&dlg);
    // Read before the dialog goes out of scope. An empty number means nothing was stored;
    // otherwise the screen starts a new sale.
    stored = dlg.storedNumber();
  }
  s.DialogArgument.clear();
  if (stored.isEmpty()) return;
  if (settings_.drawerBeforePay && drawerAfterReceipt) openQX();
  setInitValue();
}

void TF_PosMainForm::showCustomerPanel() {
  RzPanelKh->show();
  tkey->clear();
  // Clearing the field from code does not fire textEdited, so the full list has to be asked for
  // here.
  filterCustomers();
  tkey->setFocus();
}

void TF_PosMainForm::filterCustomers() {
  QVariantList p;
  // KeyFilterSql also receives the parameter list p, so it must run before OpenQuery is given p.
  // Its text follows "where" directly, so it has to be a complete condition for an empty key too.
  const QString where = KeyFilterSql({QStringLiteral("k.kh_name"), QStringLiteral("k.kh_jm"), QStringLiteral("k.kh_sn"),
                                      QStringLiteral("k.kh_tele"), QStringLiteral("k.kh_lxr"), QStringLiteral("k.kh_address")},
                                     tkey->text().trimmed(), p);
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select k.kh_sn, k.kh_name, k.kh_lxr, k.kh_tele, k.kh_address, k.kt_name, k.z_name from tzb_khxx k"
                           " where ") +
                where + QStringLiteral(" order by k.id"),
            p);
  ShowQueryInGrid(khGrid, std::move(q));
  if (khGrid->rowCount() > 0) khGrid->setCurrentRow(0);
}

void TF_PosMainForm::chooseCustomer() {
  const int row = khGrid->currentRow();
  if (row < 0) return;
  TSessionState& s = Session();
  tkh->setText(khGrid->value(row, QStringLiteral("kh_name")).toString());
  // The number goes into the session before the clerk combo is refilled below, so the new customer
  // is already in place by then.
  s.PickedCustomerSn = khGrid->value(row, QStringLiteral("kh_sn")).toString();
  RzPanelKh->hide();
  if (s.BindClerkToCustomer == QLatin1String("1"))
    FillCustomerClerkCombo(comUser, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  tbh->setFocus();
}

// Returns true when the key is used up and must not reach the focused widget. The order sets the
// priority: the customer panel, then the goods choice, then the fixed keys, then the configured
// ones.
bool TF_PosMainForm::FormKeyDown(int key) {
  // A function key or Enter is a user action (typed characters are not): the cashier's account
  // is read again, and a cashier disabled meanwhile ends his session.
  if (key >= Qt::Key_Escape && !BeginUserAction()) return true;
  // While the customer panel is open just three keys are handled. The rest go to its own fields,
  // so no hotkey can change the sale behind it.
  if (RzPanelKh->isVisible()) {
    if (key == Qt::Key_F5) chooseCustomer();
    else if (key == Qt::Key_Escape) { RzPanelKh->hide(); tbh->setFocus(); }
    else if (key == Qt::Key_F2) tkey->setFocus();
    else return false;
    return true;
  }
  if (RzPanel_Goods->isVisible() && cxGrid1->view()->hasFocus()) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      TApplication::guarded([this] { selectGoods(); });
      return true;
    }
    if (key == Qt::Key_Escape) {
      RzPanel_Goods->hide();
      tbh->setFocus();
      return true;
    }
    // The arrows are left to the grid that has the focus. Without this exit they would move the
    // current row of the sales list below.
    if (key == Qt::Key_Up || key == Qt::Key_Down) return false;
  }
  const bool rows = cxGrid2->rowCount() > 0;
  bool took = false;
  if (key == Qt::Key_F1) {
    // The legend toggles only while it is the bottom area's panel.
    if (!RzPanel_Bottom->isHidden() && !RzPanel_Bottom2->isHidden()) btnHelp1Click();
    else if (RzPanel_Bottom->isHidden() && !RzPanel_Bottom2->isHidden()) btnHelp2Click();
    took = true;
  }
  if (key == Qt::Key_Escape) {
    close();
    return true;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    if (rows) {
      // Keeps the row inside the list: with 5 rows, Down on row 4 gives 5 and is cut to 4, and Up
      // on row 0 stays at 0. An empty list would make the upper limit -1, below the lower one,
      // which clamp does not allow, hence the test on rows.
      const int r = std::clamp(cxGrid2->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, cxGrid2->rowCount() - 1);
      cxGrid2->setCurrentRow(r);
    }
    return true;
  }
  if (hotkey(QStringLiteral("删除当前"), key) && rows) {
    tbh->clear();
    const int r = cxGrid2->currentRow();
    if (r >= 0)
      GatedLineDelete(SalesDocSpec(), QStringLiteral("tzb_lsxssp"), TLineScope::Till(number(), PosWorkstation()),
                      cxGrid2->value(r, QStringLiteral("id")).toLongLong());
    // Reloaded whether or not a line was deleted, so the list shows what the database really
    // holds. The scope above ties the deletion to this sale and this workstation.
    openGridViewData(number());
    updateBottomHjje();
    tbh->setFocus();
    took = true;
  }
  if (hotkey(QStringLiteral("删除全部"), key) && rows) {
    tbh->clear();
    // The question guards the whole sale; after a no the lines stay, though the text in the scan
    // field is already cleared.
    if (AskYesNo(QStringLiteral("您确定要删除所有信息吗！"))) {
      DeletePosLines(number());
      openGridViewData(number());
    }
    updateBottomHjje();
    tbh->setFocus();
    took = true;
  }
  // Shared path for the configured functions: if the key matches, empty the scan field, run the
  // function guarded and mark the key as taken. The field is cleared first so that a half-typed
  // code does not mix with the next scan.
  const auto line = [&](const char* function, const std::function<void()>& run) {
    if (!hotkey(F(function), key)) return;
    tbh->clear();
    TApplication::guarded(run);
    took = true;
  };
  // These functions act on an existing line or sale, so on an empty list their keys do nothing and
  // are passed on. 解挂 stays outside because it needs an empty list.
  if (rows) {
    line("修改数量", [this] { posYxsp(1); });
    line("修改折扣", [this] { editDiscount(); });
    line("设为赠品", [this] { setZp(); });
    line("挂单", [this] { posGD(); });
  }
  line("解挂", [this] { posJG(); });
  if (hotkey(QStringLiteral("选择会员"), key)) {
    TApplication::guarded([this] { posHy(); });
    tbh->clear();
    took = true;
  }
  if (hotkey(QStringLiteral("浏览图片"), key) && rows) {
    tbh->clear();
    dispPic();
    took = true;
  }
  // paying_ blocks a second payment of the same sale should another key arrive while the checks or
  // the payment dialog still run their own event loop.
  if ((key == Qt::Key_F5 || hotkey(QStringLiteral("付款结账"), key)) && rows && !paying_) {
    paying_ = true;
    TApplication::guarded([this] { posFk(); });
    paying_ = false;
    tbh->clear();
    took = true;
  }
  // F2 locks the screen in addition to the configured key. With the customer panel open it never
  // gets here, since that branch uses F2 to reach the search field.
  if (key == Qt::Key_F2 || hotkey(QStringLiteral("锁定屏幕"), key)) {
    tbh->clear();
    TF_Xtsd lock(this);
    RunModal(&lock);
    took = true;
  }
  if (hotkey(QStringLiteral("打开钱箱"), key)) {
    tbh->clear();
    openQX();
    took = true;
  }
  // An untaken key travels on to the focused widget, which is how typed characters and Enter reach
  // the scan field.
  return took;
}

// Called when the list is resized and when the set of visible columns or the font changes. Before
// the window is laid out the viewport can have no width, and then nothing is done.
void TF_PosMainForm::fitLineColumns() {
  QTableView* view = cxGrid2->view();
  const int room = view->viewport()->width();
  if (room <= 0) return;
  // The goods name takes what the others leave; they narrow together (never below their
  // captions) so that the name keeps room for a few characters and the line amount stays
  // on screen, however many columns the till's settings show.
  const int nameLeast = view->fontMetrics().horizontalAdvance(QStringLiteral("商品名称")) * 2;
  const QHeaderView* head = view->horizontalHeader();
  // Holds the visible columns except the goods name, whose width follows from the stretch mode.
  // The bound on lineWidths_ keeps the index inside the saved widths.
  std::vector<int> cols;
  for (int c = 0; c < cxGrid2->columnCount() && c < lineWidths_.size(); ++c)
    if (c != 1 && cxGrid2->column(c).visible()) cols.push_back(c);
  // Gives the total width at a factor, counting each column at no less than its header's size
  // hint. Narrow columns therefore stop saving space early and the wide ones have to give more.
  const auto widths = [&](double factor) {
    int sum = 0;
    for (int c : cols) sum += std::max(head->sectionSizeHint(c), int(lineWidths_[c] * factor));
    return sum;
  };
  // Starts at the design width and goes down in steps of 0.02 to about 0.3. With room 800, 160
  // reserved for the name and 800 wanted by the others, it stops near 0.8, where they need 640,
  // provided no caption sets a larger minimum.
  double factor = 1.0;
  while (factor > 0.3 && widths(factor) > room - nameLeast) factor -= 0.02;
  for (int c : cols) cxGrid2->column(c).setWidth(std::max(1, int(lineWidths_[c] * factor)));
}

bool TF_PosMainForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image_Pic && e->type() == QEvent::MouseButtonPress) {
    Image_Pic->hide();
    return true;
  }
  // Watches the viewport and not the window, as the viewport's width is what the columns share.
  // Returning false lets the view handle its resize as well.
  if (watched == cxGrid2->view()->viewport() && e->type() == QEvent::Resize) {
    fitLineColumns();
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Keys for another window, such as an open menu, are left alone, and so are all keys while a
  // modal dialog is up. Otherwise a hotkey pressed in a dialog would also change the sale behind
  // it.
  if (!w || w->window() != this || QApplication::activeModalWidget()) return false;
  // One key press reaches the filter once per widget it is delivered to; take it at the
  // widget that has the focus.
  if (QApplication::focusWidget() && w != QApplication::focusWidget()) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}

// Returns true when the till may close. For an open sale Yes goes to payment, No deletes the lines
// and Cancel keeps the till open; after that the cashier must still confirm leaving.
bool TF_PosMainForm::FormClose() {
  if (PosLineCount(number()) > 0) {
    const MsgResult r = AskYesNoCancel(QStringLiteral("所选商品还未保存，是否保存？"));
    if (r == MsgResult::Cancel) return false;
    if (r == MsgResult::Yes) {
      posFk();
    } else {
      DeletePosLines(number());
      openGridViewData(number());
      updateBottomHjje();
    }
  }
  if (!AskYesNo(QStringLiteral("是否要退出POS系统？"))) return false;
  try {
    // Lines can still be there if the payment was broken off, and they are dropped now that
    // leaving is confirmed. Errors are swallowed so that a failing database cannot keep the till
    // from closing.
    DeletePosLines(number());
    WriteLog(QStringLiteral("退出POS系统"));
  } catch (...) {
  }
  return true;
}

void TF_PosMainForm::closeEvent(QCloseEvent* e) {
  // Once the end is decided, further close events pass without asking again.
  if (ended_ || ApplicationTerminated()) {
    e->accept();
    return;
  }
  // The questions in FormClose run their own event loop, so a second close can arrive meanwhile.
  // It is ignored; the first one decides.
  if (closing_) {
    e->ignore();
    return;
  }
  closing_ = true;
  // Starts as false, so if FormClose does not run to its end the window stays open and the sale is
  // kept.
  bool end = false;
  TApplication::guarded([&] { end = FormClose(); });
  closing_ = false;
  if (!end) {
    e->ignore();
    return;
  }
  // Set before the application is ended, so a close event caused by that goes straight through the
  // test at the top.
  ended_ = true;
  e->accept();
  TerminateApplication();
}

// 0 stands for no current line, and callers stop on it.
int TF_PosMainForm::currentLineId() const {
  const int r = cxGrid2->currentRow();
  return r < 0 ? 0 : cxGrid2->value(r, QStringLiteral("id")).toInt();
}

// Reloading makes the last row current, so the line with this id is looked for again afterwards.
// If it no longer exists, the last row stays selected.
void TF_PosMainForm::reselectLine(int id) {
  openGridViewData(number());
  for (int r = 0; r < cxGrid2->rowCount(); ++r)
    if (cxGrid2->value(r, QStringLiteral("id")).toInt() == id) cxGrid2->setCurrentRow(r);
  updateBottomHjje();
  tbh->setFocus();
}

void TF_PosMainForm::posYxsp(int mode) {
  const int id = currentLineId();
  if (id == 0) return;
  const QString name = cxGrid2->value(cxGrid2->currentRow(), QStringLiteral("g_name")).toString();
  TF_PosSpsl panel(number(), id, mode, name, this);
  RunModal(&panel);
  // Runs after a cancelled panel too, which also brings the focus back to the scan field.
  reselectLine(id);
}

// With PosPriceEdit on, the panel opens directly; otherwise a supervisor must consent first. The
// consent is dropped at the end whether it was given or not, so it cannot serve a later action.
void TF_PosMainForm::editDiscount() {
  if (IsTrueText(Session().PosPriceEdit)) {
    posYxsp(2);
    return;
  }
  // The consent is held while the panel is open: its write asks it again.
  if (AskPosSupervisor(this, QStringLiteral("修改售价-柜长授权"), TPosConsentFor::PriceChange)) posYxsp(2);
  PosSupervisor().clear();
}

void TF_PosMainForm::setZp() {
  const int id = currentLineId();
  if (id == 0) return;
  // After a refusal the line is still read again, so the list shows its stored state and not an
  // assumed one.
  if (!SetPosGift(number(), id)) ShowMessage(LineGateRefusedText());
  reselectLine(id);
}

// Hands the sale with its warehouse, customer, clerk and stored total to PosSuspend, then starts a
// new one. All of this is collected beforehand, because setInitValue resets the customer and the
// number.
void TF_PosMainForm::posGD() {
  if (PosLineCount(number()) == 0) return;
  TPosSuspendInput in;
  in.number = number();
  in.warehouse = warehouseSn();
  in.customer = Session().PickedCustomerSn;
  const QString clerk = comUser->count() ? ComboItemKey(comUser, comUser->currentIndex()) : QString();
  in.clerk = clerk == QLatin1String("-1") ? QString() : clerk;
  in.total = PosTotalText(number()).toDouble();
  PosSuspend(in);
  openGridViewData(number());
  ShowMessage(QStringLiteral("挂单成功！"));
  setInitValue();
}

void TF_PosMainForm::posJG() {
  // A resumed sale takes the place of the current one on the screen, so it is allowed only when
  // the present list is empty.
  if (cxGrid2->rowCount() > 0) {
    ShowMessage(QStringLiteral("系统处于销售状态，不能解挂！"));
    return;
  }
  TF_Posxs_Jg dlg(this);
  RunModal(&dlg);
  if (!dlg.resumedNumber().isEmpty()) {
    // setInitValue puts the default customer back, so the customer in the session after the dialog
    // is saved around the call. The displayed name is set again for the same reason.
    const QString customer = Session().PickedCustomerSn;
    setInitValue(dlg.resumedNumber());
    Session().PickedCustomerSn = customer;
    tkh->setText(dlg.resumedCustomerName());
  }
  openGridViewData(number());
  updateBottomHjje();
  showLegend();
}

// Each direction asks for its own consent, so one given for paying in does not cover paying out.
// The consent stays in force while the cash window is open and is cleared on both paths.
void TF_PosMainForm::cashMovement(bool cashIn) {
  if (AskPosSupervisor(this, cashIn ? QStringLiteral("入款-柜长授权") : QStringLiteral("出款-柜长授权"),
                       cashIn ? TPosConsentFor::CashIn : TPosConsentFor::CashOut)) {
    TPosCashWindow w(cashIn, this);
    RunModal(&w);
  }
  PosSupervisor().clear();
}

void TF_PosMainForm::customerReturn() {
  // The return window runs while the consent is still held; the clearing below comes after it has
  // closed.
  if (AskPosSupervisor(this, QStringLiteral("退货-柜长授权"), TPosConsentFor::Return)) {
    TF_Posxs_Th w(this);
    RunModal(&w);
  }
  PosSupervisor().clear();
}

void TF_PosMainForm::showLegend() {
  RzPanel_Bottom->show();
  RzPanel_Bottom2->show();
  RzPanel_Bottom1->hide();
  btnHelp1->show();
  btnHelp2->hide();
}

void TF_PosMainForm::clearMember() {
  for (QLabel* l : member_) l->clear();
}

// Hides the whole bottom frame but leaves the legend inside it unhidden. FormKeyDown tests exactly
// that pair of states, so F1 can bring the legend back.
void TF_PosMainForm::btnHelp1Click() {
  RzPanel_Bottom->hide();
  btnHelp1->hide();
  btnHelp2->show();
}

void TF_PosMainForm::btnHelp2Click() {
  RzPanel_Bottom->show();
  btnHelp1->show();
  btnHelp2->hide();
}

// Refused while the sale has lines, so the member data stays on screen until the sale is finished.
void TF_PosMainForm::btnCloseClick() {
  if (cxGrid2->rowCount() > 0) {
    ShowMessage(QStringLiteral("正在销售商品，不能隐藏会员信息！"));
    return;
  }
  RzPanel_Bottom->hide();
  clearMember();
}

void TF_PosMainForm::posHy() {
  showLegend();
  openGridViewData(number());
  updateBottomHjje();
}

// Works as a switch: a second press hides the picture again. It shows the goods of the current
// line and does not follow when the row changes.
void TF_PosMainForm::dispPic() {
  if (!Image_Pic->isHidden()) {
    Image_Pic->hide();
    return;
  }
  // Removes the previous picture first, so goods without a usable file show an empty box and not
  // the picture of other goods.
  Image_Pic->clear();
  const int r = cxGrid2->currentRow();
  if (r < 0) return;
  const QString path = PosGoodsPicturePath(cxGrid2->value(r, QStringLiteral("g_sn")).toString());
  QPixmap pic;
  if (!path.isEmpty() && QFile::exists(path)) pic.load(path);
  if (!pic.isNull()) Image_Pic->setPixmap(pic);
  // The place is reckoned in window coordinates and then mapped to the label's parent. In a 1024
  // by 768 window it is (784, 418), which leaves 10 pixels to the right and below the 230 by 340
  // label.
  Image_Pic->move(Image_Pic->parentWidget()->mapFrom(this, QPoint(width() - 240, height() - 350)));
  Image_Pic->raise();
  Image_Pic->show();
}
