// The back office's main window.
#include "shell/mainform.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "shell/commands.h"
#include "shell/helplogic.h"
#include "shell/helpforms.h"
#include "forms/formhost.h"
#include "shell/lockpwd.h"
#include "shell/login.h"
#include "shell/mainlogic.h"
#include "shell/skin.h"
#include "shell/skinlogic.h"
#include "shell/xtwh.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TF_MainForm* F_MainForm = nullptr;

namespace {
// The style's own pictures stand in when the icon theme is not installed.
QIcon FallbackIcon(const TCommand& c, QStyle* st) {
  switch (c.action) {
    case CommandAction::Relogin: return st->standardIcon(QStyle::SP_BrowserReload);
    case CommandAction::HelpPage: return st->standardIcon(QStyle::SP_DialogHelpButton);
    case CommandAction::Exit: return st->standardIcon(QStyle::SP_DialogCloseButton);
    case CommandAction::Skin: return st->standardIcon(QStyle::SP_DesktopIcon);
    case CommandAction::Maintenance: return st->standardIcon(QStyle::SP_ComputerIcon);
    case CommandAction::PosMenu: return st->standardIcon(QStyle::SP_FileDialogListView);
    case CommandAction::OpenForm: break;
  }
  // OpenForm commands fall through to here and are told apart by their names. The form is tested
  // before the button, so a command matching both tests gets the contents picture, not the drive.
  if (c.form.endsWith(QLatin1String("cx")) || c.form.contains(QLatin1String("Kccx")))
    return st->standardIcon(QStyle::SP_FileDialogContentsView);
  if (c.button.startsWith(QLatin1String("img_"))) return st->standardIcon(QStyle::SP_DriveHDIcon);
  return st->standardIcon(QStyle::SP_FileIcon);
}

QIcon CommandIcon(const TCommand& c, QStyle* st) {
  const QString name = CommandIconName(c);
  if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return FallbackIcon(c, st);
}

// Lines every 8 pixels from 0 to 56 in a tile of 64: repeated downwards, the next line falls at
// 64, so paintEvent shows no seam.
QImage BackgroundTile() {
  QImage img(64, 64, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor(0xe9, 0xef, 0xf7));
  p.setPen(QColor(0xdc, 0xe5, 0xf1));
  for (int i = 0; i < 64; i += 8) p.drawLine(0, i, 64, i);
  return img;
}
}  // namespace

TF_MainForm::TF_MainForm(QWidget* parent) : QMainWindow(parent) {
  if (!F_MainForm) F_MainForm = this;
  // A new main window keeps no window yet: nothing of an earlier one is left to rebuild.
  ClearKeptWindowsRebuildRequest();
  setObjectName(QStringLiteral("F_MainForm"));
  setCursor(Qt::PointingHandCursor);
  resize(1024, 768);

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(buildTopBar());
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(buildLeftColumn());
  stack_ = new QStackedWidget(central);
  // buildPage fills panels_, centres_ and, through makeButton, buttons_. showPage looks things up
  // in all three, so the pages must be built before the showPage(1) that ends this constructor.
  // Pages count from 1, the stack's own indexes from 0.
  for (int page = 1; page <= 9; ++page) stack_->addWidget(buildPage(page));
  body->addWidget(stack_, 1);
  outer->addLayout(body, 1);
  setCentralWidget(central);

  RzStatusPane_Rj = new QLabel(this);
  RzStatusPane_Admin = new QLabel(this);
  RzClockStatus1 = new QLabel(this);
  RzStatusPane_Help = new QPushButton(this);
  RzStatusPane_Help->setFlat(true);
  RzStatusPane_Help->setCursor(Qt::PointingHandCursor);
  RzStatusPane_Help->setStyleSheet(QStringLiteral("text-align: left;"));
  RzStatusPane_Btns = new QLabel(QStringLiteral("按F2键锁定屏幕"), this);
  statusBar()->addWidget(RzStatusPane_Rj);
  statusBar()->addWidget(RzStatusPane_Admin);
  statusBar()->addWidget(RzClockStatus1);
  statusBar()->addWidget(RzStatusPane_Help, 1);
  statusBar()->addPermanentWidget(RzStatusPane_Btns);
  connect(RzStatusPane_Help, &QPushButton::clicked, this, [this] { RzStatusPane_HelpClick(); });

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(false);
  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  TimerBackUp = new QTimer(this);
  connect(TimerBackUp, &QTimer::timeout, this, [this] { TimerBackUpTimer(); });
  Timeremail = new QTimer(this);
  connect(Timeremail, &QTimer::timeout, this, [this] { TimeremailTimer(); });
  // The clock shows from the start and keeps one width, so the status bar never shifts as it ticks.
  auto tick = [this] {
    RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  };
  tick();
  RzClockStatus1->setMinimumWidth(RzClockStatus1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) +
                                   RzClockStatus1->fontMetrics().averageCharWidth());
  ClockTimer = new QTimer(this);
  connect(ClockTimer, &QTimer::timeout, this, tick);
  ClockTimer->start(1000);

  auto key = [this](int k) {
    auto* s = new QShortcut(QKeySequence(k), this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this, k] { FormKeyDown(k); });
  };
  key(Qt::Key_F1);
  key(Qt::Key_F2);
  key(Qt::Key_Escape);
  showPage(1);
}

TF_MainForm::~TF_MainForm() {
  // Kept windows and the re-login dialog go while this object is still whole. Each removes itself
  // from any parent on deletion, so the base class destructor does not delete it again.
  qDeleteAll(kept_);
  kept_.clear();
  delete reLogin_;
  if (F_MainForm == this) F_MainForm = nullptr;
}

// Builds one button and enters it in buttons_ under its command's button name, the key by which
// showPage hides it, buildPage places it and popupPosMenu finds it. A click carries only that
// name; ButtonClick looks the command up again.
QToolButton* TF_MainForm::makeButton(const TCommand& c, QWidget* parent, QSize size) {
  auto* b = new QToolButton(parent);
  b->setObjectName(c.button);
  b->setText(c.caption);
  b->setToolTip(c.caption);
  b->setIcon(CommandIcon(c, style()));
  b->setIconSize(QSize(32, 32));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setStyleSheet(QStringLiteral("QToolButton { font-size: 11px; }"));
  // The style sheet's 11 px font takes effect with polishing; measured earlier, the caption's
  // width could be that of another font.
  b->ensurePolished();
  // A caption wider than the button widens it about its centre, so no caption is cut.
  const int need = b->fontMetrics().horizontalAdvance(c.caption) + 10;
  // For an 82 wide button and a caption of 96, need is 106 and extra 24: the button starts 12
  // further left and is 106 wide. A short caption gives extra 0 and changes nothing.
  const int extra = std::max(0, need - size.width());
  b->setGeometry(QRect(QPoint(c.x - extra / 2, c.y), QSize(size.width() + extra, size.height())));
  const QString name = c.button;
  connect(b, &QToolButton::clicked, this, [this, name] { ButtonClick(name); });
  buttons_.insert(c.button, b);
  return b;
}

QWidget* TF_MainForm::buildTopBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("TopBar"));
  bar->setFixedHeight(112);
  bar->setAutoFillBackground(true);
  // White captions on the blue bar; under the pointer a button gets a darker blue ground
  // of its own, so its caption stays as readable as at rest.
  bar->setStyleSheet(QStringLiteral("#TopBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3d7bd9, stop:1 #1f4f99); }"
                                    "#TopBar QToolButton { color: white; border: 1px solid transparent; border-radius: 4px; }"
                                    "#TopBar QToolButton:hover { background: #174080; border-color: #9fc0f0; }"
                                    "#TopBar QToolButton:pressed { background: #0f2f63; }"));
  for (const TCommand* c : PageCommands(0)) {
    QToolButton* b = makeButton(*c, bar, QSize(78, 72));
    b->move(b->x() + 190, c->y + 14);
  }
  homeUrl = new QLabel(bar);
  homeUrl->setStyleSheet(QStringLiteral("color: white;"));
  homeUrl->setGeometry(900, 80, 300, 20);
  return bar;
}

QWidget* TF_MainForm::buildLeftColumn() {
  auto* col = new QWidget(this);
  col->setFixedWidth(184);
  auto* lay = new QVBoxLayout(col);
  lay->setContentsMargins(10, 12, 10, 8);
  for (int page : PageOrder()) {
    auto* b = new QToolButton(col);
    b->setObjectName(QStringLiteral("menu%1_btn").arg(page));
    b->setText(PageName(page));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setMinimumSize(160, 40);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString icon = PageIconName(page);
    b->setIcon(QIcon::hasThemeIcon(icon) ? QIcon::fromTheme(icon) : style()->standardIcon(QStyle::SP_DirIcon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(b, &QToolButton::clicked, this, [this, page] { showPage(page); });
    pageButtons_.insert(page, b);
    lay->addWidget(b);
  }
  // Hidden until FormActivate has looked at ProductionPlanEnabled. PageOrder must list page 9, as
  // value(9) would otherwise be null both here and there.
  pageButtons_.value(9)->setVisible(false);
  lay->addStretch();
  auto* logo = new QLabel(QStringLiteral("Quarrow"), col);
  logo->setAlignment(Qt::AlignCenter);
  logo->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #1f4f99;"));
  lay->addWidget(logo);
  homeUrl_Left = new QLabel(col);
  homeUrl_Left->setWordWrap(true);
  lay->addWidget(homeUrl_Left);
  return col;
}

// Lays out one page: the centre area with its dashed frame and command buttons, and the right
// column. Buttons stand at the coordinates of their commands, so the frame is fitted to them
// afterwards. The page's hidden commands count too, so the frame stays put when showPage changes
// the variant.
QWidget* TF_MainForm::buildPage(int page) {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("RzPanel_Menu%1").arg(page));
  auto* lay = new QHBoxLayout(panel);
  auto* centre = new QWidget(panel);
  centre->setObjectName(QStringLiteral("Centre_Menu%1").arg(page));
  centre->setFixedSize(600, 470);
  auto* picture = new QLabel(centre);
  picture->setGeometry(40, 90, 520, 230);
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  picture->setContentsMargins(0, 12, 0, 0);
  picture->setStyleSheet(QStringLiteral("border: 2px dashed #9bb3d6; border-radius: 16px; color: #4a6a9c;"
                                        "font-size: 28px; font-weight: bold;"));
  picture->setText(PageName(page));
  picture->lower();
  centres_.insert(page, picture);
  auto* right = new QWidget(panel);
  right->setObjectName(QStringLiteral("Right_Menu%1").arg(page));
  right->setFixedSize(172, 500);
  for (const TCommand* c : PageCommands(page)) {
    QToolButton* b = makeButton(*c, c->rightColumn ? right : centre, QSize(82, 75));
    // The right column is one row of buttons down its middle.
    if (c->rightColumn) b->move((right->width() - b->width()) / 2, b->y());
  }
  // The dashed frame lies between the rows of buttons, never across a button: one that crosses
  // its top or bottom edge pushes that edge past it.
  QRect frame = picture->geometry();
  // The frame starts out from 90 to 319. A button from 40 to 114 that crosses its top has its
  // centre, 77, above the frame's, 204, so the top moves to 122. Later buttons are tested against
  // the frame as already narrowed.
  for (const TCommand* c : PageCommands(page)) {
    const QToolButton* b = c->rightColumn ? nullptr : buttons_.value(c->button);
    if (!b) continue;
    const QRect r = b->geometry();
    if (!r.intersects(frame) || frame.adjusted(2, 2, -2, -2).contains(r)) continue;
    if (r.center().y() < frame.center().y())
      frame.setTop(r.bottom() + 8);
    else
      frame.setBottom(r.top() - 8);
  }
  // A button standing inside the frame stands below the page's name written at its top.
  picture->ensurePolished();
  // Margin, border of 2 and one line of the title font: with a frame top of 122, a margin of 12
  // and a font height of, say, 37 the title ends at 173, and a button inside the frame that starts
  // at 173 or higher up moves to 177.
  const int titleBottom = frame.top() + picture->contentsMargins().top() + 2 + picture->fontMetrics().height();
  for (const TCommand* c : PageCommands(page)) {
    QToolButton* b = c->rightColumn ? nullptr : buttons_.value(c->button);
    if (!b || !frame.contains(b->geometry()) || b->y() > titleBottom) continue;
    b->move(b->x(), titleBottom + 4);
    frame.setBottom(std::max(frame.bottom(), b->geometry().bottom() + 8));
  }
  picture->setGeometry(frame);
  lay->setContentsMargins(6, 6, 6, 6);
  lay->addStretch();
  lay->addWidget(centre);
  lay->addSpacing(12);
  lay->addWidget(right);
  lay->addStretch();
  panels_.insert(page, panel);
  return panel;
}

// The picture's name is kept as the label's object name, written by showPage; it is empty for a
// page not shown yet or not existing.
QString TF_MainForm::centrePicture(int page) const {
  QLabel* l = centres_.value(page);
  return l ? l->objectName() : QString();
}

void TF_MainForm::showPage(int page) {
  // Only 1 to 9 have a panel. 0 and 10 are command pages as well, for the top bar and the popup
  // menu, and cannot be shown here.
  if (page < 1 || page > 9) return;
  // The page's variant follows the parameters at the moment it is shown.
  const QStringList hidden = HiddenButtons(page);
  for (const TCommand* c : PageCommands(page))
    if (QToolButton* b = buttons_.value(c->button)) b->setHidden(hidden.contains(c->button));
  if (QLabel* pic = centres_.value(page)) pic->setObjectName(CentrePicture(page));
  stack_->setCurrentWidget(panels_.value(page));
  // Needed when the page is set by code rather than by a click; setChecked emits no clicked(), so
  // showPage is not called again.
  if (QToolButton* b = pageButtons_.value(page)) b->setChecked(true);
  page_ = page;
}

void TF_MainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // Left to the event loop, so that the show event is finished before the login runs its modal
  // loop. shown_ lets only the first show through: later ones would ask for a login again.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TF_MainForm::refreshStatusPanes() {
  RzStatusPane_Admin->setText(QStringLiteral("操作员：") + Session().CurOperatorName);
  RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + Session().ProductTitle);
}

void TF_MainForm::FormShow() {
  shown_ = true;
  const TSessionState& s = Session();
  setWindowTitle(s.ProductBrand + QStringLiteral("Quarrow管理系统 ") + s.ProductVersion);
  RzStatusPane_Rj->setText(s.ProductBrand + QStringLiteral("软件"));
  homeUrl->setText(QStringLiteral("管理软件  ") + s.ProductBrand + QStringLiteral("是专家"));
  homeUrl_Left->setText(homeUrl->text());
  SkinForm()->ChangeSkin(FirstSkinName());
  {
    TF_Login login(this);
    RunModal(&login);
  }
  if (ApplicationTerminated()) return;
  refreshStatusPanes();
  Timer1->start(200);
  FormActivate();
}

// Brings the window up to date after the first login, a change of operator and the windows opened
// by ButtonClick. It runs many times in a session, so its steps must bear repeating: a timer
// already counting is left alone, as a restart at each command would keep putting off the backup
// or the mail.
void TF_MainForm::FormActivate() {
  TSessionState& s = Session();
  rebuildKeptWindows();
  // The user stays on the page he was on: a second click on the same spot opens the same window.
  showPage(page_ >= 1 ? page_ : 1);
  setBtnPosition();
  LoadSystemParams();
  homeUrl->setToolTip(s.ProductWebAddress);
  homeUrl_Left->setToolTip(s.ProductWebAddress);
  RzStatusPane_Help->setText(QStringLiteral("按F1键查看帮助文档  ") + s.ProductWebAddress +
                             QStringLiteral("  让管理更简单"));
  // A return code or picked document left by the window just closed must not reach the next one.
  s.DialogReturnCode.clear();
  s.PickedSalesDocNo.clear();
  // Asked for at each activation, so a program left open past the end of a month gets to the new
  // month's rows too.
  EnsureMonthStockRows(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
  setWindowTitle(MainCaption());
  const int ms = BackupTimerMs(s.BackupIntervalHours);
  if (TimedBackupWanted()) {
    // Arming it again with the same interval does not restart the count.
    if (!TimerBackUp->isActive() || TimerBackUp->interval() != ms) TimerBackUp->start(ms);
  } else {
    TimerBackUp->stop();
  }
  pageButtons_.value(9)->setVisible(IsTrueText(s.ProductionPlanEnabled));
  // Two minutes from the first activation that finds the mail due. TimeremailTimer stops the
  // timer, so it is armed again only by a later activation with MailDue still "1".
  if (s.MailDue == QLatin1String("1") && !Timeremail->isActive()) Timeremail->start(120000);
  if (!isVisible() || !isMaximized()) showMaximized();
}

void TF_MainForm::Timer1Timer() {
  // Stopped before anything else: the dialogs below run their own event loop, in which this
  // repeating 200 ms timer would fire again and open them once more.
  Timer1->stop();
  if (StartTipWanted()) {
    if (QDialog* tip = CreateRegisteredForm(QStringLiteral("TF_Mryt"), this)) {
      RunModal(tip);
      delete tip;
    }
  }
  PurgeOldLog(QDate::currentDate());
  if (StartRemindersWanted()) {
    if (QDialog* w = CreateRegisteredForm(QStringLiteral("TF_Sjtx"), this)) {
      RunModal(w);
      delete w;
    }
  }
}

void TF_MainForm::TimerBackUpTimer() {
  // Switched off since the timer was armed: it stops and touches nothing.
  if (!RunTimedBackup()) TimerBackUp->stop();
}

void TF_MainForm::TimeremailTimer() {
  Timeremail->stop();
  RunMailRoutine();
}

void TF_MainForm::backupDatabase() { RunBackupRoutine(); }

void TF_MainForm::dispMsg(const QString& name) {
  ShowMessage(RefusalText(name), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

void TF_MainForm::RzStatusPane_HelpClick() { OpenWithShell(Session().ProductWebAddress); }

// Returns true only after Yes: the exit steps then run before the program is told to end.
// closeEvent turns false into a refused close.
bool TF_MainForm::FormClose() {
  if (ShowMessage(QStringLiteral("是否要退出系统？"), kCaptionAsk, MsgButtons::YesNo, MsgIcon::Information) !=
      MsgResult::Yes)
    return false;
  RunExitSteps();
  TerminateApplication();
  return true;
}

void TF_MainForm::closeEvent(QCloseEvent* e) {
  // The question has been answered or the program is ending anyway: a further close event must not
  // ask again or repeat the exit steps.
  if (closing_ || ApplicationTerminated()) {
    e->accept();
    return;
  }
  if (FormClose()) {
    closing_ = true;
    e->accept();
  } else {
    e->ignore();
  }
}

bool TF_MainForm::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_F2: {
      TF_Xtsd lock(this);
      RunModal(&lock);
      return true;
    }
    case Qt::Key_F1: OpenHelpDocument(QStringLiteral("readme.htm")); return true;
    case Qt::Key_Escape: close(); return true;
    default: return false;
  }
}

void TF_MainForm::paintEvent(QPaintEvent* e) {
  static const QImage tile = BackgroundTile();
  QPainter p(this);
  for (int y = 0; y < height(); y += tile.height())
    for (int x = 0; x < width(); x += tile.width()) p.drawImage(x, y, tile);
  QMainWindow::paintEvent(e);
}

// Under EditMode "hb" TF_Login treats Cancel as accepted, so the present operator stays logged in.
// The mode is set before the dialog is shown and cleared straight after. The dialog object is kept
// for the next change, since each show fills it anew.
void TF_MainForm::btn_HbglClick() {
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("hb");
  if (!reLogin_) reLogin_ = new TF_Login(this);
  RunModal(reLogin_);
  s.EditMode.clear();
  if (ApplicationTerminated()) return;
  refreshStatusPanes();
  FormActivate();
}

void TF_MainForm::rebuildKeptWindows() {
  if (!KeptWindowsRebuildRequested()) return;
  ClearKeptWindowsRebuildRequest();
  // Built on the data before the restore or cleanup (numbers, lists, pickers): made afresh
  // on their next use. A window still open is left alone.
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it.value()->isVisible()) {
      ++it;
      continue;
    }
    // erase gives the iterator after the removed entry, so only the skipped windows advance it by
    // hand. openCommand finds no entry next time and builds the window again.
    delete it.value();
    it = kept_.erase(it);
  }
}

void TF_MainForm::forcedLogin() {
  ClearReloginRequest();
  // Like the first login: no cancel back into a session that may no longer exist; closing
  // the dialog without a login ends the program.
  TSessionState& s = Session();
  // With "hb" left in place TF_Login would take Cancel for an accepted login; with the mode empty,
  // Cancel ends the program.
  s.EditMode.clear();
  s.CurOperatorSn.clear();
  s.CurOperatorName.clear();
  s.CurRoleSn.clear();
  s.CurAccountId.clear();
  {
    TF_Login login(this);
    RunModal(&login);
  }
  if (ApplicationTerminated()) return;
  refreshStatusPanes();
  FormActivate();
}

void TF_MainForm::popupPosMenu() {
  QToolButton* b = buttons_.value(QStringLiteral("btn_Menu4_BtnB"));
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("PopupMenu_Pos"));
  // Page 10 has no panel, so its commands have no buttons and appear only in this menu. The
  // entries go back through ButtonClick like a button; exec returns once the menu is closed, so
  // the menu can stand on the stack.
  for (const TCommand* c : PageCommands(10)) {
    const QString name = c->button;
    menu.addAction(c->caption, this, [this, name] { ButtonClick(name); });
  }
  const QPoint at = b ? b->mapToGlobal(QPoint(-35, 78)) : QCursor::pos();
  menu.exec(at);
}

// The path of an OpenForm command. The operator's right is tested before a window is built. A
// window marked Kept stays in kept_ and the same object is shown next time; others are built for
// one use and freed.
void TF_MainForm::openCommand(const TCommand& c) {
  if (!CommandAllowed(c)) {
    dispMsg(c.name);
    return;
  }
  QDialog* form = kept_.value(c.form);
  if (!form) {
    form = CreateRegisteredForm(c.form, this);
    if (!form) {
      ShowMessage(NotInBuildText(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
      return;
    }
    if (c.after == AfterUse::Kept) kept_.insert(c.form, form);
  }
  if (c.setsDialogReturnCode) Session().DialogReturnCode = QStringLiteral("0");
  if (!c.captionBeforeShow.isEmpty()) form->setWindowTitle(c.captionBeforeShow);
  RunModal(form);
  if (c.after != AfterUse::Kept) FreeForm(form);
  // form must not be used past this point: when a rebuild was requested meanwhile, FormActivate
  // deletes the kept windows that are closed, this one among them.
  FormActivate();
}

void TF_MainForm::ButtonClick(const QString& name) {
  const TCommand* c = FindCommand(name);
  if (!c) return;
  // Every command is a user action: the operator's account is read again, and a disabled
  // operator's session ends here, whatever the command.
  if (!BeginUserAction()) return;
  switch (c->action) {
    case CommandAction::Relogin: btn_HbglClick(); return;
    case CommandAction::HelpPage: OpenHelpDocument(QStringLiteral("readme2.htm")); return;
    case CommandAction::Exit: close(); return;
    case CommandAction::Skin:
      // SkinForm() is the shared form that FormShow and the login use too, so unlike the
      // maintenance panel it is not deleted here.
      RunModal(SkinForm());
      FormActivate();
      return;
    case CommandAction::Maintenance: {
      auto* panel = new TF_Xtwh(this);
      RunModal(panel);
      delete panel;
      // The panel is gone before the login opens. forcedLogin calls FormActivate itself after a
      // login, hence the return without the call below.
      if (ReloginRequested()) return forcedLogin();
      FormActivate();
      return;
    }
    case CommandAction::PosMenu: popupPosMenu(); return;
    case CommandAction::OpenForm: openCommand(*c); return;
  }
}
