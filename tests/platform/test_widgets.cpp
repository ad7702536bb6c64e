#include "platform/widgets.h"
#include "platform/wraprow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void FocusIn(QWidget& w) {
  QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&w, &e);
}
void FocusOut(QWidget& w) {
  QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(&w, &e);
}

// Typing goes through the field's input rules (validator, length limit) as keystrokes do.
void Type(TCurrencyEdit& e, const QString& text) {
  for (QChar c : text) e.insert(QString(c));
}

}  // namespace

TEST(KeyedComboBox, KeysOfItems) {
  TKeyedComboBox box;
  box.addKeyedItem("所有仓库", "-1");
  box.addKeyedItem("总仓", "001");
  box.addKeyedItem("分仓", "002");
  box.addItem("无键");
  EXPECT_EQ(box.currentKey(), "-1");  // the first item is chosen
  EXPECT_EQ(box.key(2), "002");
  EXPECT_EQ(box.key(3), "");
  EXPECT_EQ(box.key(4), "");
  EXPECT_EQ(box.key(-1), "");
  EXPECT_EQ(box.findKey("002"), 2);
  EXPECT_EQ(box.findKey("003"), -1);
  EXPECT_TRUE(box.setCurrentKey("001"));
  EXPECT_EQ(box.currentText(), "总仓");
  EXPECT_FALSE(box.setCurrentKey("999"));  // unknown key: the choice stays
  EXPECT_EQ(box.currentKey(), "001");
  EXPECT_TRUE(box.setCurrentName("分仓"));
  EXPECT_EQ(box.currentKey(), "002");
  EXPECT_FALSE(box.setCurrentName("分"));  // names match exactly
  box.clear();  // refilling discards the keys
  EXPECT_EQ(box.currentKey(), "");
  EXPECT_EQ(box.findKey("001"), -1);
}

TEST(DateEdit, ReadsAndWritesIsoDates) {
  TDateEdit d(QDate(2024, 2, 29));
  EXPECT_EQ(d.dateText(), "2024-02-29");
  EXPECT_EQ(d.text(), "2024-02-29");  // what the user sees
  EXPECT_TRUE(d.setDateText("2023-12-31 23:59:59"));  // a time part is ignored
  EXPECT_EQ(d.dateText(), "2023-12-31");
  for (const char* bad : {"2023-02-29", "31/12/2023", "", "abc"}) {
    EXPECT_FALSE(d.setDateText(bad)) << bad;
    EXPECT_EQ(d.dateText(), "2023-12-31");
  }
}

TEST(CurrencyEdit, ShowsTheValueThroughItsDisplayFormat) {
  struct Case {
    QString format;
    int decimals;
    double value;
    QString shown;
  };
  const std::vector<Case> cases{
      {"￥,0.00;-￥,0.00", 2, 1234.5, "￥1,234.50"},
      {"￥,0.00;-￥,0.00", 2, -1234.5, "-￥1,234.50"},
      {"#,0.00;-#,0.00", 2, 1234.5, "1,234.50"},  // no currency symbol
      {"#;-#", 0, 0, ""},                        // quantity 0 with no decimals shows nothing
      {"#;-#", 0, 7, "7"},
      {"#0.00;-#.00", 2, -0.5, "-.50"},
      {"", 2, 3.14159, "3.14"},                  // no format: the value with its decimals
      {"￥,0.00;-￥,0.00", 2, 2.345, "￥2.35"},  // the value is kept rounded, half away from zero
      {"￥,0.00;-￥,0.00", 2, -2.345, "-￥2.35"},
  };
  for (const Case& c : cases) {
    TCurrencyEdit e;
    NumberFormatTarget& t = e;
    t.setDecimalPlaces(c.decimals);
    t.setDisplayFormat(c.format);
    e.setValue(c.value);
    EXPECT_EQ(e.text(), c.shown) << c.format.toStdString() << " " << c.value;
  }
}

TEST(CurrencyEdit, TypingShowsThePlainNumberAndKeepsTheValue) {
  TCurrencyEdit e;
  NumberFormatTarget& t = e;
  t.setDecimalPlaces(2);
  t.setMaxLength(2 + 13);
  t.setDisplayFormat("￥,0.00;-￥,0.00");
  EXPECT_EQ(e.text(), "");  // a new field is empty
  EXPECT_TRUE(e.isEmpty());
  e.setValue(1234.5);
  FocusIn(e);
  EXPECT_EQ(e.text(), "1234.50");  // no symbol, no separators while typing
  e.clear();
  Type(e, "-98.765");  // the third decimal is refused
  EXPECT_EQ(e.text(), "-98.76");
  EXPECT_DOUBLE_EQ(e.value(), -98.76);  // the value follows the typing
  FocusOut(e);
  EXPECT_EQ(e.text(), "-￥98.76");
  EXPECT_DOUBLE_EQ(e.value(), -98.76);

  FocusIn(e);
  e.clear();
  Type(e, "12a3");  // letters are refused
  EXPECT_EQ(e.text(), "123");
  FocusOut(e);
  EXPECT_EQ(e.text(), "￥123.00");
  FocusIn(e);
  e.clear();
  FocusOut(e);
  EXPECT_TRUE(e.isEmpty());
  EXPECT_EQ(e.value(), 0);
  EXPECT_EQ(e.text(), "");
}

// A form that recomputes on each keystroke reads the value just typed, not the one before it.
TEST(CurrencyEdit, ValueIsCurrentWhenTheKeystrokeIsAnnounced) {
  TCurrencyEdit e;
  e.setValue(1);
  FocusIn(e);
  QList<double> heard;
  QObject::connect(&e, &QLineEdit::textEdited, [&] { heard << e.value(); });
  e.selectAll();
  Type(e, "5");
  Type(e, "0");
  EXPECT_EQ(heard, (QList<double>{5, 50}));
}

TEST(CurrencyEdit, LengthLimitHoldsForTypingNotForTheDisplay) {
  TCurrencyEdit e;
  NumberFormatTarget& t = e;
  t.setDecimalPlaces(0);
  t.setMaxLength(13);
  t.setDisplayFormat("￥,0;-￥,0");
  EXPECT_EQ(e.maxLength(), 13);
  e.setValue(1234567890123.0);
  EXPECT_EQ(e.text(), "￥1,234,567,890,123");  // longer than 13 characters, shown whole
  EXPECT_DOUBLE_EQ(e.value(), 1234567890123.0);
  FocusIn(e);
  e.clear();
  Type(e, "12345678901234567");
  EXPECT_EQ(e.text(), "1234567890123");  // typing stops at the limit
}

TEST(CurrencyEdit, DecimalsChangeRoundsAndTextFromOutsideIsRead) {
  TCurrencyEdit e;
  e.setDecimalPlaces(3);
  e.setValue(1.23456);
  EXPECT_DOUBLE_EQ(e.value(), 1.235);
  e.setDecimalPlaces(1);
  EXPECT_DOUBLE_EQ(e.value(), 1.2);
  EXPECT_EQ(e.editText(), "1.2");
  e.setDisplayFormat("#,0.00;-#,0.00");
  e.setText("2500.4");  // a form that sets the text directly
  EXPECT_DOUBLE_EQ(e.value(), 2500.4);
  EXPECT_EQ(e.text(), "2,500.40");
  e.clearValue();
  EXPECT_TRUE(e.isEmpty());
  EXPECT_EQ(e.text(), "");
}

// Two tall panes side by side, too wide for the screen, continue one below the other; in a
// window no taller than the screen they share its height down to their least heights, so that
// the buttons below them stay inside the window.
TEST(WrapRow, WrappedPanesShareTheWindowsHeightAndKeepTheButtonsBelowThemInside) {
  QWidget w;
  auto* v = new QVBoxLayout(&w);
  auto* row = new QHBoxLayout;
  QTextEdit* panes[2] = {new QTextEdit(&w), new QTextEdit(&w)};
  for (QTextEdit* p : panes) {
    p->setMinimumSize(400, 60);
    row->addWidget(p);
  }
  v->addLayout(row);
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"), &w);
  v->addWidget(ok);
  ASSERT_TRUE(WrapWideRows(&w, 600));
  for (int height : {320, 2 * panes[0]->sizeHint().height() + ok->sizeHint().height() + 60}) {
    SCOPED_TRACE(height);
    w.resize(600, height);
    w.show();
    QApplication::processEvents();
    EXPECT_LE(panes[0]->geometry().bottom(), panes[1]->geometry().top());  // one below the other
    EXPECT_GE(panes[1]->height(), panes[1]->minimumHeight());
    EXPECT_LE(panes[1]->geometry().bottom(), ok->geometry().top());
    EXPECT_LE(ok->geometry().bottom(), height);
  }
}
