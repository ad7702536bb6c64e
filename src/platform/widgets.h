#pragma once
// Small edit widgets shared by the forms of both programs: a combo box whose items carry
// a key, a date field in yyyy-MM-dd, and a numeric field for amounts and quantities that
// number formats can be applied to.
#include "platform/numfmt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

// A combo box whose items show a name and carry a key (a serial such as a customer's or a
// handler's). The "all" entry of a list carries the key "-1". Items added without a key
// carry the empty key. Refilling the box (clear()) discards the keys with the items.
class TKeyedComboBox : public QComboBox {
public:
  explicit TKeyedComboBox(QWidget* parent = nullptr);

  void addKeyedItem(const QString& text, const QString& key);
  // The key of an item; "" for an index that names no item.
  QString key(int index) const;
  // The key of the current item; "" when no item is chosen.
  QString currentKey() const;
  // The first item with this key, or -1.
  int findKey(const QString& key) const;
  // Chooses the first item with this key; false (and the choice unchanged) when none has it.
  bool setCurrentKey(const QString& key);
  // Chooses the first item with exactly this text; false when none has it.
  bool setCurrentName(const QString& text);
};

// A date field that shows and reads dates as "yyyy-MM-dd", with a drop-down calendar.
class TDateEdit : public QDateEdit {
public:
  explicit TDateEdit(QWidget* parent = nullptr);
  explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);
  QString dateText() const;  // "yyyy-MM-dd"
  // Sets the date from "yyyy-MM-dd" (a time part after it is ignored); false when the text
  // is no valid date, which leaves the field unchanged.
  bool setDateText(const QString& text);
};

// A numeric edit field for amounts, prices and quantities. While it has the focus it shows
// the plain number for typing (no separators, no symbol); otherwise it shows the value
// through its display format. Typed input is limited to a sign, digits and at most the
// set number of decimal places; the value is kept rounded to those places.
class TCurrencyEdit : public QLineEdit, public NumberFormatTarget {
public:
  explicit TCurrencyEdit(QWidget* parent = nullptr);

  double value() const { return value_; }
  void setValue(double v);
  // The plain text of the value as typed or set ("" when the field is empty).
  QString editText() const;
  bool isEmpty() const { return empty_; }
  void clearValue();  // empty field, value 0

  // NumberFormatTarget
  void setDisplayFormat(const QString& format) override;
  void setDecimalPlaces(int places) override;
  void setMaxLength(int length) override;
  void useCurrencyEditProperties() override {}  // it is a currency edit already

  QString displayFormat() const { return format_; }
  int decimalPlaces() const { return decimals_; }
  int maxLength() const { return maxLength_; }

  // The text shown while the field has no focus.
  QString displayText() const;
  // Rounds v to the decimal places of this field (halves away from zero).
  double roundToPlaces(double v) const;

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  void showText(const QString& text);
  void onTextChanged(const QString& text);
  void commitTyped();
  void updateValidator();
  QString plainText() const;

  static constexpr int kNoLimit = 32767;
  double value_ = 0;
  bool empty_ = true;
  int maxLength_ = kNoLimit;
  int decimals_ = 2;
  QString format_;
  bool updating_ = false;
  bool editing_ = false;
};

// A form button that never becomes the dialog's default: Enter belongs to the edit
// fields (barcode scanners end with Enter), the buttons answer their own keys.
QPushButton* MakeButton(const QString& text, QWidget* parent);

// Sizes a window to its content (its size hint, or the size it was given when larger) but
// never beyond the available area of its screen, leaving room for the window frame, and
// centres it there. Forms call it once their layout is built.
void FitWindowToScreen(QWidget* w);
// Shows a program's main window maximized, fitted to the screen first: also where the
// desktop leaves it unmaximized (behind the login dialog, a desktop without that notion) it
// never opens larger than the screen.
void ShowFittingScreen(QWidget* w);
// Keeps a window about to be shown within the available area of its screen, frame included:
// one larger than the area is made smaller, its rows of controls that are too wide continuing
// on a further line (WrapWideRows), its content scrolling only when it still needs more room
// than the screen has; one placed partly off the area is moved onto it. Every modal window
// passes through here (RunModal).
void KeepWindowOnScreen(QWidget* w);
// Moves a window's laid-out content into a scroll area filling the window, once; false when
// the window has no layout or was made scrollable before.
bool MakeContentScrollable(QWidget* w);

// Makes a grid at least as wide as its visible columns (with its frame and a vertical
// scroll bar), so that a window sized to its content shows every column whole.
class TDataGrid;
void FitGridToColumns(TDataGrid* grid);
