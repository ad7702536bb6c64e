// The daily tip (TF_Mryt).
#include "shell/helpforms.h"
#include "platform/datatext.h"

#include "base/progdir.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "shell/couriersform.h"
#include "shell/helplogic.h"
#include "shell/remindersform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the window up by class name, so that name must have been registered first; an unknown one
// that yields null opens nothing. The dialog is deleted once RunModal returns, so no widget state
// carries over to the next opening.
void OpenModalOnce(const QString& formClass, QWidget* owner) {
  if (QDialog* d = CreateRegisteredForm(formClass, owner)) {
    RunModal(d);
    delete d;
  }
}

}  // namespace

// ---- TF_Mryt ----

TF_Mryt::TF_Mryt(QWidget* owner) : QDialog(owner) {
  // Only builds the widgets; the tip and the state of the check box are loaded by FormActivate
  // when the window is shown.
  setWindowTitle(QStringLiteral("每日一贴"));
  resize(442, 158);
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("操作提示"), this);
  auto* bl = new QVBoxLayout(box);
  lMsg = new QLabel(box);
  lMsg->setWordWrap(true);
  lMsg->setMinimumWidth(290);
  bl->addWidget(lMsg);
  v->addWidget(box);
  auto* bar = new QHBoxLayout;
  chkDisp = new QCheckBox(QStringLiteral("启动时显示"), this);
  btnPrev = MakeButton(QStringLiteral("上一贴"), this);
  btnNext = MakeButton(QStringLiteral("下一贴"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  bar->addWidget(chkDisp);
  bar->addStretch();
  bar->addWidget(btnPrev);
  bar->addWidget(btnNext);
  bar->addWidget(btnExit);
  v->addLayout(bar);
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

void TF_Mryt::showEvent(QShowEvent* e) {
  FormActivate();
  QDialog::showEvent(e);
}

// The check box must get its stored state before showTip runs, because showTip hands that state to
// MarkTipShown, which writes it back. In the other order the unchecked box of a new window would
// overwrite a stored "1".
void TF_Mryt::FormActivate() {
  ApplyFormFont(this);
  current_ = 0;
  chkDisp->setChecked(TipShownAtStart());
  showTip(ChooseStartTip(today));
}

// Showing a tip also writes to the database: the mark moves to this tip and the start switch is
// saved. current_ keeps the id from which the next and previous buttons step.
void TF_Mryt::showTip(qint64 id) {
  const TTip tip = MarkTipShown(id, today, chkDisp->isChecked());
  current_ = tip.id;
  lMsg->setText(tip.text);
}

void TF_Mryt::btnNextClick() { showTip(NextTip(current_)); }
void TF_Mryt::btnPrevClick() { showTip(PrevTip(current_)); }

// Ticking the box writes nothing by itself, so the switch is stored here before the window closes.
void TF_Mryt::btnExitClick() {
  SetTipShownAtStart(chkDisp->isChecked());
  close();
}

void TF_Mryt::keyPressEvent(QKeyEvent* e) {
  // Taken before QDialog sees it, since its own Esc handling would reject the dialog without
  // storing the switch.
  if (e->key() == Qt::Key_Escape) return btnExitClick();
  QDialog::keyPressEvent(e);
}

// ---- TF_Rjbz ----

TF_Rjbz::TF_Rjbz(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("软件帮助"));
  resize(974, 568);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  // One row per tool button, in display order. A null handler stands for closing the window, so a
  // new button needs only a row here and a method without parameters.
  const struct {
    const char* caption;
    const char* icon;
    void (TF_Rjbz::*handler)();
  } buttons[] = {
      {"技术支持", "help-browser", &TF_Rjbz::btn_JszcClick},
      {"每日一贴", "dialog-information", &TF_Rjbz::btn_MrytClick},
      {"事件提醒", "appointment-new", &TF_Rjbz::btn_SjtxClick},
      {"关于软件", "help-about", &TF_Rjbz::btn_AboutClick},
      {"退出", "application-exit", nullptr},
  };
  for (const auto& b : buttons) {
    auto* t = new QToolButton(this);
    t->setText(QString::fromUtf8(b.caption));
    t->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon)));
    t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t->setAutoRaise(true);
    bar->addWidget(t);
    // The handler is copied because b refers to an element of the local array, which is gone by
    // the time a button is clicked.
    const auto h = b.handler;
    // close() returns bool, so it is cast to void to give both branches of the conditional the
    // same type.
    connect(t, &QToolButton::clicked, this, [this, h] { h ? (this->*h)() : void(close()); });
  }
  bar->addStretch();
  v->addLayout(bar);
  auto* pages = new QTabWidget(this);
  Web1 = new QTextBrowser(pages);
  Web1->setOpenExternalLinks(true);
  pages->addTab(Web1, QStringLiteral("在线帮助"));
  v->addWidget(pages);
  // There is no showEvent here, so the page is loaded once, while the window is being built.
  FormActivate();
}

// A readme.htm in the program folder takes precedence; without it the built-in text is shown, so
// the browser pane has content either way.
void TF_Rjbz::FormActivate() {
  ApplyFormFont(this);
  const QString page = ProgramPath(QStringLiteral("readme.htm"));
  if (QFile::exists(page))
    Web1->setSource(QUrl::fromLocalFile(page));
  else
    Web1->setHtml(BuiltInHelpHtml());
}

void TF_Rjbz::btn_JszcClick() { OpenWithShell(Session().ProductWebAddress); }
void TF_Rjbz::btn_MrytClick() { OpenModalOnce(QStringLiteral("TF_Mryt"), this); }
void TF_Rjbz::btn_SjtxClick() { OpenModalOnce(QStringLiteral("TF_Sjtx"), this); }
void TF_Rjbz::btn_AboutClick() { OpenModalOnce(QStringLiteral("TF_About"), this); }

void TF_Rjbz::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// ---- TF_HelpPage ----

TF_HelpPage::TF_HelpPage(const QString& path, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_HelpPage"));
  setWindowTitle(QStringLiteral("帮助文档"));
  resize(974, 568);
  auto* v = new QVBoxLayout(this);
  Web1 = new QTextBrowser(this);
  // Links to other pages of the guide stay inside; addresses of the web go to the desktop.
  Web1->setOpenExternalLinks(true);
  Web1->setSource(QUrl::fromLocalFile(path));
  v->addWidget(Web1, 1);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  bar->addWidget(exit);
  v->addLayout(bar);
  connect(exit, &QPushButton::clicked, this, [this] { close(); });
  ApplyFormFont(this);
}

void TF_HelpPage::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// The existence check comes first, so a missing file ends in the message and false without a
// browser being tried. After that the result is true by either route; with the built-in window it
// is returned only once that window has been closed.
bool OpenHelpDocument(const QString& fileName) {
  const QString path = ProgramPath(fileName);
  if (!QFileInfo::exists(path)) {
    ShowMessage(QStringLiteral("找不到帮助文档：%1\r\n\r\n请重新安装本软件。").arg(QDir::toNativeSeparators(path)),
                kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  if (!OpenInBrowser(path)) {
    // The page can live on the stack because RunModal returns only after it is closed. With no
    // active window the owner is null and the page is a top-level window of its own.
    TF_HelpPage page(path, QApplication::activeWindow());
    RunModal(&page);
  }
  return true;
}

// ---- TF_About ----

TF_About::TF_About(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint) {
  // Without a frame there is no title bar to close the box with; Esc and a mouse press do that
  // instead.
  setWindowTitle(QStringLiteral("关于软件"));
  setFixedSize(454, 303);
  auto* v = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  auto* pl = new QVBoxLayout(panel);
  auto* title = RichLabel(QStringLiteral("<h1>Quarrow</h1><p>进销存后台管理</p>"), panel);
  title->setAlignment(Qt::AlignCenter);
  pl->addWidget(title, 1);
  homeUrl = RichLabel(QString(), panel);  // a link; the address in it is escaped
  homeUrl->setOpenExternalLinks(true);
  pl->addWidget(homeUrl, 0, Qt::AlignLeft | Qt::AlignBottom);
  v->addWidget(panel);
  FormActivate();
}

void TF_About::FormActivate() {
  const QString url = Session().ProductWebAddress;
  // The address is escaped both as attribute and as visible text, so a quote or "&" in it cannot
  // break the markup. Both copies go into a single arg call: with chained calls, a sequence such
  // as %20 in the first copy could be taken for a place marker by the second. An empty address
  // leaves the label blank.
  homeUrl->setText(url.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), url.toHtmlEscaped()));
}

void TF_About::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// Receives the presses that the child widgets leave unhandled, so a click on the bare panel closes
// the box.
void TF_About::mousePressEvent(QMouseEvent*) { close(); }

// ---- TF_Bqjl ----

TF_Bqjl::TF_Bqjl(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("便签记录"));
  resize(974, 568);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("请输入要查找的文字信息："), this));
  tword = new QLineEdit(this);
  bar->addWidget(tword);
  auto* btnSearch = MakeButton(QStringLiteral("查找(F5)"), this);
  bar->addWidget(btnSearch);
  auto* btnClock = new QToolButton(this);
  btnClock->setIcon(QIcon::fromTheme(QStringLiteral("appointment-new")));
  btnClock->setAutoRaise(true);
  bar->addWidget(btnClock);
  bar->addWidget(new QLabel(QStringLiteral("字体"), this));
  fontName = new QFontComboBox(this);
  bar->addWidget(fontName);
  bar->addWidget(new QLabel(QStringLiteral("大小"), this));
  fontSize = new QSpinBox(this);
  fontSize->setRange(6, 72);
  bar->addWidget(fontSize);
  // Pairs a button letter with the member function that toggles that format.
  for (const auto& [text, fn] : {std::pair{"B", &TF_Bqjl::btnJcClick}, std::pair{"I", &TF_Bqjl::btnXtClick},
                                 std::pair{"U", &TF_Bqjl::btnXhxClick}}) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(text));
    b->setAutoRaise(true);
    bar->addWidget(b);
    // A plain copy for the lambda, since structured bindings cannot be captured before C++20.
    const auto h = fn;
    connect(b, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
  }
  fontColor = new QComboBox(this);
  // The colour travels as item data and fontColorChange reads it from there, so the captions can
  // change freely. Black must stay first, because FormActivate resets the list to index 0.
  for (const auto& [name, color] : {std::pair{"黑色", Qt::black}, std::pair{"红色", Qt::red}, std::pair{"蓝色", Qt::blue},
                                    std::pair{"绿色", Qt::darkGreen}, std::pair{"灰色", Qt::gray}})
    fontColor->addItem(QString::fromUtf8(name), QColor(color));
  bar->addWidget(fontColor);
  v->addLayout(bar);
  bqNote = new QTextEdit(this);
  bqNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  v->addWidget(bqNote, 1);
  // Connected only after everything is built. Adding the first colour makes index 0 current and
  // emits currentIndexChanged; with the connection already in place, fontColorChange would run
  // before bqNote exists.
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(btnClock, &QToolButton::clicked, this, [this] { btnClockClick(); });
  connect(fontName, &QFontComboBox::currentFontChanged, this, [this] { fontNameChange(); });
  connect(fontSize, &QSpinBox::valueChanged, this, [this] { fontSizeChange(); });
  connect(fontColor, &QComboBox::currentIndexChanged, this, [this] { fontColorChange(); });
}

// Reloads the memo on each showing. Restoring a minimised window also counts as one, but
// minimising has hidden it before, and hideEvent has then saved the edits.
void TF_Bqjl::showEvent(QShowEvent* e) {
  FormActivate();
  QDialog::showEvent(e);
}

void TF_Bqjl::FormActivate() {
  ApplyFormFont(this);
  // Another operator may have changed the memo since this window was last shown.
  const QString text = LoadMemo();
  // The stored text may be HTML from the editor or the bare words "无内容", so its form is tested
  // before loading.
  if (Qt::mightBeRichText(text)) bqNote->setHtml(text); else bqNote->setPlainText(text);
  // From here on the flag means that the operator has edited the text, which is what FormClose
  // tests.
  bqNote->document()->setModified(false);
  // The blockers hold until the method ends. Without them, resetting the three controls would run
  // their change handlers and merge a format into the editor.
  const QSignalBlocker b1(fontSize), b2(fontName), b3(fontColor);
  fontSize->setValue(12);
  fontName->setCurrentFont(QFont(QStringLiteral("宋体")));
  fontColor->setCurrentIndex(0);
  tword->clear();
}

// Saves only an edited memo, so someone who merely looked does not write an old copy over another
// operator's newer text.
void TF_Bqjl::FormClose() {
  if (bqNote->document()->isModified()) {
    // Both forms are needed: a cleared memo gives an empty plain text, while toHtml still returns
    // markup. In that case "无内容" is stored.
    const QString plain = bqNote->toPlainText();
    const QString stored = MemoTextToStore(plain, bqNote->toHtml());
    // Puts the placeholder into the editor too, so that the window matches what was stored.
    if (plain.isEmpty()) bqNote->setPlainText(stored);
    SaveMemo(stored);
  }
  // Keeps a second hide without further edits from saving again.
  bqNote->document()->setModified(false);
}

// Every way out of the window (Esc, the frame's close button, a test's runner) hides it.
void TF_Bqjl::hideEvent(QHideEvent* e) {
  FormClose();
  QDialog::hideEvent(e);
}

// A blank search leaves cursor and selection alone. Otherwise the search starts from the beginning
// of the memo, whatever the cursor position, so the same word leads to the same place again.
void TF_Bqjl::btnSearchClick() {
  if (tword->text().trimmed().isEmpty()) return;
  QTextCursor c = bqNote->textCursor();
  // The plain text has one character for each document position, paragraph breaks included, so the
  // index found can be used directly as a cursor position.
  const int pos = FindInMemo(bqNote->toPlainText(), tword->text());
  if (pos < 0) {
    c.clearSelection();
  } else {
    // The first call moves the anchor as well, the second only the position. A match at 5 thus
    // selects from 5 to 6, the first character of the match.
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
  }
  // textCursor() returned a copy, so the editor shows the change only after it is set back.
  bqNote->setTextCursor(c);
  bqNote->setFocus();
}

// Inserting through a cursor copy still edits the document. A selection is replaced by the time
// stamp, which uses the 24-hour clock and stops at minutes.
void TF_Bqjl::btnClockClick() {
  bqNote->textCursor().insertText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

// f carries only the weight, so merging it leaves font, size and colour as they are. Weights above
// Normal count as bold: DemiBold text goes to Normal, Normal text to Bold.
void TF_Bqjl::btnJcClick() {
  QTextCharFormat f;
  f.setFontWeight(bqNote->textCursor().charFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
  bqNote->mergeCurrentCharFormat(f);
}

// The format at the cursor decides the new state for the whole selection, so a mixed selection
// becomes uniform. With nothing selected, the change applies to what is typed next.
void TF_Bqjl::btnXtClick() {
  QTextCharFormat f;
  f.setFontItalic(!bqNote->textCursor().charFormat().fontItalic());
  bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::btnXhxClick() {
  QTextCharFormat f;
  f.setFontUnderline(!bqNote->textCursor().charFormat().fontUnderline());
  bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::fontNameChange() {
  QTextCharFormat f;
  f.setFontFamilies({fontName->currentFont().family()});
  bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::fontSizeChange() {
  QTextCharFormat f;
  // The spin box limits the size to 6 to 72 points.
  f.setFontPointSize(fontSize->value());
  bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::fontColorChange() {
  QTextCharFormat f;
  f.setForeground(fontColor->currentData().value<QColor>());
  bqNote->mergeCurrentCharFormat(f);
}

void TF_Bqjl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSearchClick();
  // Closing hides the window, and hideEvent then saves the memo, so Esc keeps the edits.
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// Must run before a window is opened by name, as OpenModalOnce does. The factories return a new
// dialog at each call, and the caller has to delete it. TF_HelpPage is left out because it needs a
// path, which a factory taking only the owner cannot supply.
void RegisterPeripheryForms() {
  RegisterForm(QStringLiteral("TF_Mryt"), [](QWidget* o) -> QDialog* { return new TF_Mryt(o); });
  RegisterForm(QStringLiteral("TF_Rjbz"), [](QWidget* o) -> QDialog* { return new TF_Rjbz(o); });
  RegisterForm(QStringLiteral("TF_About"), [](QWidget* o) -> QDialog* { return new TF_About(o); });
  RegisterForm(QStringLiteral("TF_Bqjl"), [](QWidget* o) -> QDialog* { return new TF_Bqjl(o); });
  RegisterReminderForms();
  RegisterCourierForms();
}
