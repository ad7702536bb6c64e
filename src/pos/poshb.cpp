// The shift handover window "交班小票".
#include "pos/poshb.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "pos/poshbhistory.h"
#include "pos/poshbpage.h"
#include "ledger/posmoney.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString Plain(double v) { return MoneyFieldText(v); }
}  // namespace

// Builds both pages and connects them, but counts nothing yet: the figures stay "0" and the end of
// the shift stays empty until FormActivate runs on showing. The start is preset here, so that a
// caller can replace it through setStart before the window is shown.
TF_Posxs_Hb::TF_Posxs_Hb(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Hb"));
  setWindowTitle(QStringLiteral("交班小票"));
  QFont f = font();
  f.setPointSize(13);
  setFont(f);
  aname = new QLabel(this);
  tsdate = new QLineEdit(this);
  tstime = new QLineEdit(this);
  tedate = new QLineEdit(this);
  tetime = new QLineEdit(this);
  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("收  银  员："), this), row, 0);
  grid->addWidget(aname, row++, 1);
  auto* when = new QHBoxLayout;
  // The casts give the list one element type, which the loop needs to deduce it from line edits
  // and a label.
  for (QWidget* w : {static_cast<QWidget*>(tsdate), static_cast<QWidget*>(tstime),
                     static_cast<QWidget*>(new QLabel(QStringLiteral("至"), this)), static_cast<QWidget*>(tedate),
                     static_cast<QWidget*>(tetime)})
    when->addWidget(w);
  for (QLineEdit* e : {tsdate, tstime, tedate, tetime}) e->setMaximumWidth(130);
  when->addStretch(1);
  grid->addWidget(new QLabel(QStringLiteral("当班时间："), this), row, 0);
  grid->addLayout(when, row++, 1, 1, 3);
  // Holds the addresses of the label members, so the loop below can create each label and store it
  // in its member. The captions must stay in the same order, or a figure appears under the wrong
  // name.
  QLabel** figures[] = {&xj, &yhk, &wx, &zfb, &xsje, &thje, &rkje, &ckje, &mlje, &zlje};
  const char* captions[] = {"现金金额：", "信用卡额：", "微信金额：", "支付宝：", "销售金额：",
                            "退货金额：", "入款金额：", "已出款额：", "抹零金额：", "找零金额："};
  // Two figures share a grid row, each with its caption to the left. For i = 5 (thje) the row is
  // row + 2, the caption goes to column 2 and the figure to column 3.
  for (int i = 0; i < 10; ++i) {
    *figures[i] = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), row + i / 2, (i % 2) * 2);
    grid->addWidget(*figures[i], row + i / 2, (i % 2) * 2 + 1);
  }
  row += 5;
  yjje = new QLabel(QStringLiteral("0"), this);
  QFont big = f;
  big.setBold(true);
  yjje->setFont(big);
  yjje->setStyleSheet(QStringLiteral("color: #c00000;"));
  tsjje = new QLineEdit(this);
  tsjje->setMaxLength(10);
  // The validator lets unfinished input stand while typing, so btnOKClick still has to parse the
  // text.
  tsjje->setValidator(NewPosMoneyValidator(tsjje));
  tnote = new QLineEdit(this);
  tnote->setMaxLength(64);
  grid->addWidget(new QLabel(QStringLiteral("应交款额："), this), row, 0);
  grid->addWidget(yjje, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("实交款额："), this), row, 2);
  grid->addWidget(tsjje, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("备注："), this), row, 0);
  grid->addWidget(tnote, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("单位：（元）"), this), row++, 3);
  btnJbtj = new QPushButton(QStringLiteral("重新统计(F3)"), this);
  btnOK = new QPushButton(QStringLiteral("确定交班(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("取消交班(Esc)"), this);
  chkPrin = new QCheckBox(QStringLiteral("打印交班小票(F4)"), this);
  // Without focus the box is skipped when Enter moves to the next field; F4 toggles it from the
  // keyboard.
  chkPrin->setFocusPolicy(Qt::NoFocus);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkPrin);
  buttons->addStretch(1);
  for (QPushButton* b : {btnJbtj, btnOK, btnExit}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them. Here Enter is meant to move the focus.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  // With the history beside it the page is wider than its figures: spread them evenly.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* cxTab1 = new QWidget(this);
  auto* v1 = new QVBoxLayout(cxTab1);
  v1->addLayout(grid);
  v1->addStretch(1);
  v1->addLayout(buttons);
  history = new TPosHandoverHistory(this);
  cxPageControl = new QTabWidget(this);
  cxPageControl->addTab(cxTab1, QStringLiteral("当前交班信息"));
  cxPageControl->addTab(history, QStringLiteral("历次交班记录"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(cxPageControl);
  resize(qMax(cxTab1->sizeHint().width() + 40, 900), cxTab1->sizeHint().height() + 60);
  QObject::connect(history->btn_Exit, &QPushButton::clicked, this, [this] { reject(); });
  // Page 1 is the history, by the order of the addTab calls above. Opening it runs the search, so
  // the list is read when it is looked at.
  QObject::connect(cxPageControl, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1) TApplication::guarded([this] { history->btnSearch1Click(); });
  });
  QObject::connect(btnJbtj, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnJbtjClick(); }); });
  QObject::connect(btnOK, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnOKClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  for (QLineEdit* e : {tsdate, tstime, tedate, tetime, tsjje, tnote}) e->installEventFilter(this);
  // Reaches the widgets the history page has at this moment; one added to it later would not pass
  // its keys to FormKeyDown.
  for (QWidget* w : history->findChildren<QWidget*>()) w->installEventFilter(this);
  const QDateTime now = QDateTime::currentDateTime();
  tsdate->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
  tstime->setText(QStringLiteral("00:00:00"));
}

// Splits a "yyyy-MM-dd HH:mm:ss" text by position: "2024-05-06 08:30:00" gives "2024-05-06" and,
// from character 11, "08:30:00". Anything after the seconds is dropped.
void TF_Posxs_Hb::setStart(const QString& s) {
  tsdate->setText(s.left(10));
  tstime->setText(s.mid(11, 8));
}

void TF_Posxs_Hb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at each showing. The cashier's name must be set first, because the end of the shift and the
// count are both looked up by the text of that label. The end fields must be filled before
// btnJbtjClick, which reads them back through end().
void TF_Posxs_Hb::FormActivate() {
  aname->setText(Session().CurOperatorName);
  // Now, or the cashier's latest movement when another till's clock stamped it later.
  const QString end = PosHandoverEnd(aname->text(), QDateTime::currentDateTime());
  tedate->setText(end.left(10));
  tetime->setText(end.mid(11, 8));
  // Each showing begins on the current shift; changing to page 0 does not start a history search.
  cxPageControl->setCurrentIndex(0);
  chkPrin->setChecked(false);
  btnJbtjClick();
  history->FormActivate();
}

// Joins the two fields into the same form setStart takes apart. Blanks around each part are
// removed, but the text is not checked to be a date or a time.
QString TF_Posxs_Hb::start() const { return tsdate->text().trimmed() + QLatin1Char(' ') + tstime->text().trimmed(); }
QString TF_Posxs_Hb::end() const { return tedate->text().trimmed() + QLatin1Char(' ') + tetime->text().trimmed(); }

// Recounts the shift and shows it. The start has to be settled before the count, since
// CountPosShift gets whatever start() reads from the fields at that moment.
void TF_Posxs_Hb::btnJbtjClick() {
  // Another till of the cashier may have handed over since this shift began.
  setStart(PosHandoverFrom(aname->text(), start(), end()));
  figures_ = CountPosShift(aname->text(), start(), end());
  // The unrounded figures stay in figures_, and btnOKClick saves those and not the label texts.
  const TPosShiftFigures& f = figures_;
  const std::pair<QLabel*, double> shown[] = {{xj, f.cash},     {yhk, f.bank},    {wx, f.wechat},   {zfb, f.alipay},
                                              {xsje, f.sales},  {thje, f.returns}, {rkje, f.cashIn}, {ckje, f.cashOut},
                                              {mlje, f.roundOff}, {zlje, f.change}, {yjje, f.due()}};
  for (const auto& [label, value] : shown) label->setText(Plain(value));
  // Offers the amount due as the amount handed over. A recount therefore replaces what the cashier
  // had typed here, and the selection lets the next key overwrite it.
  tsjje->setText(Plain(f.due()));
  tsjje->setFocus();
  tsjje->selectAll();
}

// Confirms the handover in the order check, question, save, receipt. A false return leaves the
// window open; a refused amount gets the focus back, so that it can be corrected at once.
bool TF_Posxs_Hb::btnOKClick() {
  double handedOver = 0;
  QString r = ReadPosMoney(tsjje->text(), QStringLiteral("实交款额"), &handedOver);
  // The limits are tested only on text that parsed, so r holds the first refusal and handedOver is
  // a real amount here.
  if (r.isEmpty()) r = PosHandedOverRefusal(handedOver);
  if (!r.isEmpty()) {
    ShowMessage(r);
    tsjje->setFocus();
    tsjje->selectAll();
    return false;
  }
  // Asked after the amount is accepted and before anything is written, so a "no" leaves the
  // database as it was.
  if (!AskYesNo(QStringLiteral("您确认要换班吗？"), QStringLiteral("信息提醒"))) return false;
  const qint64 id = SavePosHandover(aname->text(), start(), end(), figures_, handedOver, tnote->text());
  if (id == 0) {
    // Another till of the cashier sold, moved cash or handed over meanwhile: the figures are
    // shown again and the cashier confirms once more.
    btnJbtjClick();
    ShowMessage(kPosShiftChanged);
    return false;
  }
  // The end as stored (one typed after the moment of saving was taken as now).
  savedEnd_ = QueryScalar(QStringLiteral("select jb_endtime from tzb_poshb where id=?"), {id});
  // Set only once the handover has an id; leaving by Esc or the cancel button does not touch it.
  Session().CallerModule = QStringLiteral("1");
  // The receipt of this handover, not of whichever another till saved last; a printing
  // failure is shown and leaves the saved handover as it is.
  if (chkPrin->isChecked()) TApplication::guarded([id] { PrintPosHandoverReceipt(id); });
  accept();
  return true;
}

// Returns true for a key it has handled, which keeps the key from the focused widget. The actions
// that reach the database run guarded, because this is called from an event filter and an
// exception must not pass through Qt's event loop.
bool TF_Posxs_Hb::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F3: TApplication::guarded([this] { btnJbtjClick(); }); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnOKClick(); }); return true;
    case Qt::Key_F4: chkPrin->setChecked(!chkPrin->isChecked()); return true;
    case Qt::Key_F2:
      // Switching pages already triggers the search through currentChanged. When the history is
      // showing there is no change and no signal, so the search is called directly.
      if (cxPageControl->currentWidget() != history)
        cxPageControl->setCurrentWidget(history);  // showing the page searches
      else
        TApplication::guarded([this] { history->btnSearch1Click(); });
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    default: return false;
  }
}

// The watched widget is ignored, so the keys mean the same on both pages. Unhandled keys return
// false and go on to the widget, which keeps normal typing working.
bool TF_Posxs_Hb::eventFilter(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}
