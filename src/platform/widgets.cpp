#include "platform/widgets.h"
#include "platform/wraprow.h"

#include "platform/datagrid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <cmath>

// ---------------------------------------------------------------- TKeyedComboBox

TKeyedComboBox::TKeyedComboBox(QWidget* parent) : QComboBox(parent) {}

void TKeyedComboBox::addKeyedItem(const QString& text, const QString& key) {
  addItem(text, key);
}

QString TKeyedComboBox::key(int index) const {
  if (index < 0 || index >= count()) return {};
  return itemData(index).toString();
}

QString TKeyedComboBox::currentKey() const { return key(currentIndex()); }

int TKeyedComboBox::findKey(const QString& k) const {
  for (int i = 0; i < count(); ++i)
    if (itemData(i).toString() == k) return i;
  return -1;
}

bool TKeyedComboBox::setCurrentKey(const QString& k) {
  const int i = findKey(k);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

bool TKeyedComboBox::setCurrentName(const QString& text) {
  const int i = findText(text, Qt::MatchExactly);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

// ---------------------------------------------------------------- TDateEdit

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
}

TDateEdit::TDateEdit(QWidget* parent) : TDateEdit(QDate::currentDate(), parent) {}

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
  setDisplayFormat(kDateFormat);
  setCalendarPopup(true);
}

QString TDateEdit::dateText() const { return date().toString(kDateFormat); }

bool TDateEdit::setDateText(const QString& text) {
  const QDate d = QDate::fromString(text.trimmed().left(10), kDateFormat);
  if (!d.isValid()) return false;
  setDate(d);
  return true;
}

// ---------------------------------------------------------------- TCurrencyEdit

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  updateValidator();
  // A keystroke is announced (textEdited) before the text's change: the value follows it
  // first, so that a listener to either signal reads what was typed.
  QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { onTextChanged(t); });
  QObject::connect(this, &QLineEdit::textChanged, this,
                   [this](const QString& t) { onTextChanged(t); });
  QObject::connect(this, &QLineEdit::editingFinished, this, [this] { commitTyped(); });
}

double TCurrencyEdit::roundToPlaces(double v) const {
  if (!std::isfinite(v)) return 0;
  const double p = std::pow(10.0, decimals_);
  const double r = std::round((std::fabs(v) + 0.000000001) * p) / p;
  return v < 0 ? -r : r;
}

void TCurrencyEdit::setValue(double v) {
  value_ = roundToPlaces(v);
  empty_ = false;
  showText(editing_ ? plainText() : displayText());
}

void TCurrencyEdit::clearValue() {
  value_ = 0;
  empty_ = true;
  showText(QString());
}

QString TCurrencyEdit::plainText() const {
  if (empty_) return {};
  return QString::number(value_, 'f', decimals_);
}

QString TCurrencyEdit::editText() const { return editing_ ? text() : plainText(); }

QString TCurrencyEdit::displayText() const {
  if (empty_) return {};
  if (format_.isEmpty()) return plainText();
  return FormatFloat(format_, value_);
}

void TCurrencyEdit::setDisplayFormat(const QString& format) {
  format_ = format;
  if (!editing_) showText(displayText());
}

void TCurrencyEdit::setDecimalPlaces(int places) {
  decimals_ = qBound(0, places, 8);
  updateValidator();
  if (!empty_) value_ = roundToPlaces(value_);
  showText(editing_ ? plainText() : displayText());
}

void TCurrencyEdit::setMaxLength(int length) {
  maxLength_ = length > 0 ? length : kNoLimit;
  if (editing_) QLineEdit::setMaxLength(maxLength_);
}

void TCurrencyEdit::updateValidator() {
  // A sign, digits and at most the allowed decimal places. The validator only limits
  // what is typed; the formatted display text is set by the field itself.
  const QString pattern = decimals_ > 0
      ? QStringLiteral("-?\\d*(\\.\\d{0,%1})?").arg(decimals_)
      : QStringLiteral("-?\\d*");
  setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void TCurrencyEdit::showText(const QString& text) {
  updating_ = true;
  setText(text);
  updating_ = false;
}

void TCurrencyEdit::onTextChanged(const QString& t) {
  if (updating_) return;
  // Typed text, or text set from outside through setText(): keep the value in step.
  QString s;
  for (QChar c : t)
    if (c.isDigit() || c == u'-' || c == u'.') s += c;
  bool ok = false;
  const double v = s.toDouble(&ok);
  empty_ = s.isEmpty() || s == u'-' || s == u'.';
  value_ = (ok && !empty_) ? roundToPlaces(v) : 0;
  if (!editing_) showText(displayText());
}

void TCurrencyEdit::commitTyped() {
  if (!editing_) return;
  value_ = roundToPlaces(value_);
}

void TCurrencyEdit::focusInEvent(QFocusEvent* e) {
  editing_ = true;
  QLineEdit::setMaxLength(maxLength_);
  showText(plainText());
  QLineEdit::focusInEvent(e);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* e) {
  commitTyped();
  editing_ = false;
  // The display text may be longer than the input limit (symbol and separators), so the
  // limit only holds while typing.
  QLineEdit::setMaxLength(kNoLimit);
  showText(displayText());
  QLineEdit::focusOutEvent(e);
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  return b;
}

namespace {
// The frame the window manager adds: known once shown, otherwise a title bar's worth.
QSize FrameOf(const QWidget* w) {
  const QSize frame = w->frameGeometry().size() - w->geometry().size();
  return !w->isVisible() || frame.isEmpty() ? QSize(8, 32) : frame;
}
}  // namespace

void FitWindowToScreen(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect avail = screen->availableGeometry();
  const QSize frame = FrameOf(w);
  const QSize room = avail.size() - frame;
  // Content that needs more room than the screen has scrolls instead of being squeezed.
  if (w->minimumSizeHint().width() > room.width()) WrapWideRows(w, room.width());
  const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
  if (least.width() > room.width() || least.height() > room.height()) MakeContentScrollable(w);
  QSize want = w->size().expandedTo(w->sizeHint()).boundedTo(room);
  w->setMinimumSize(w->minimumSize().boundedTo(room));
  w->resize(want);
  w->move(avail.center() - QRect(QPoint(0, 0), want + frame).center());
}

void ShowFittingScreen(QWidget* w) {
  FitWindowToScreen(w);
  w->showMaximized();
}

bool MakeContentScrollable(QWidget* w) {
  QLayout* lay = w->layout();
  if (!lay || w->property("qw_scrollable").toBool()) return false;
  w->setProperty("qw_scrollable", true);
  QList<QWidget*> loose;
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) loose << c;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("qw_scrolled_content"));
  content->setLayout(lay);  // takes the widgets the layout places along
  // Widgets placed by hand keep their place and their showing on the content.
  for (QWidget* c : loose) {
    if (c->parentWidget() != w) continue;
    const bool hidden = c->isHidden();
    const QRect at = c->geometry();
    c->setParent(content);
    c->setGeometry(at);
    c->setHidden(hidden);
  }
  auto* area = new QScrollArea(w);
  area->setObjectName(QStringLiteral("qw_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(content);
  auto* outer = new QVBoxLayout(w);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(area);
  w->setMinimumSize(0, 0);
  return true;
}

void KeepWindowOnScreen(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect avail = screen->availableGeometry();
  const QSize frame = FrameOf(w);
  const QSize room = avail.size() - frame;
  w->ensurePolished();
  if (QLayout* lay = w->layout()) lay->activate();
  // Rows of controls too wide for the screen continue on a second line; only what still
  // needs more room than the screen has scrolls.
  if (w->minimumSizeHint().width() > room.width()) WrapWideRows(w, room.width());
  const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
  if (least.width() > room.width() || least.height() > room.height()) MakeContentScrollable(w);
  if (w->width() > room.width() || w->height() > room.height()) {
    w->setMinimumSize(w->minimumSize().boundedTo(room));
    w->resize(w->size().boundedTo(room));
  }
  // A window placed by hand (or shown before) comes back onto the screen whole.
  if (w->testAttribute(Qt::WA_Moved) || w->isVisible()) {
    const QRect outer(w->pos(), w->size() + frame);
    if (!avail.contains(outer)) {
      const int x = std::clamp(outer.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width()));
      const int y = std::clamp(outer.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height()));
      w->move(x, y);
    }
  }
}

void FitGridToColumns(TDataGrid* grid) {
  int total = 0;
  for (const TGridColumn* c : grid->visibleColumns()) total += c->width();
  QTableView* v = grid->view();
  const int chrome = 2 * v->frameWidth() + v->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 +
                     (v->verticalHeader()->isVisible() ? v->verticalHeader()->sizeHint().width() : 0);
  grid->setMinimumWidth(total + chrome);
}
