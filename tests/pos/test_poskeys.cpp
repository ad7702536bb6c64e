// The till's hotkeys (the table, the dialog worked by keys, the screen reloading them), the
// goods picture key, the legend and member panels, and the number column of the line list.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "pos/poshotkeys.h"
#include "pos/poskey.h"
#include "pos/posmainform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {
// Setting the text alone does not submit a code, so the signal Enter would send is emitted by
// hand.
void PoskeysScan(TF_PosMainForm& f, const QString& code) {
  f.tbh->setText(code);
  Q_EMIT f.tbh->returnPressed();
}

// A key pressed and released in a widget, as a keyboard delivers it.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // sendEvent delivers straight to the widget, without needing focus, and returns when the event
  // is handled, so the effect can be checked on the next line.
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

// The whole refusal, line breaks included, so the tests compare the complete text and the function
// it names as the key's owner.
QString Refusal(const char* owner) {
  return QStringLiteral("该键已设置为 “") + QString::fromUtf8(owner) + QStringLiteral("” 的快捷键，\r\n\r\n请选择其它键！");
}

class PosKeysTest : public ::testing::Test {
protected:
  // The terminated flag outlives a single test, so it is cleared before and after each one. The
  // two settings are written before a test creates its form.
  void SetUp() override {
    ResetApplicationTerminated();
    ExecSql(QStringLiteral("update tzb_posprint set pp_zjdy=0"));
    ExecSql(QStringLiteral("update tzb_poscs set pos_dkqx=0"));
  }
  void TearDown() override {
    // The runners capture locals of the test body, which are gone by now.
    SetModalRunner(nullptr);
    ResetApplicationTerminated();
  }
  PosDb db;
};
}  // namespace

TEST_F(PosKeysTest, EveryNamedKeyMapsToItsQtKeyAndBack) {
  int named = 0;
  for (int vk = 0; vk < 256; ++vk) {
    if (KeyName(vk).isEmpty()) continue;
    ++named;
    // Qt gives a keypad key the same key code as its twin on the main block and tells them apart
    // by a modifier. Without the flag the way back could not tell which of the two codes is meant;
    // 109, for instance, is the keypad minus.
    const bool keypad = vk == 109 || vk == 111;
    EXPECT_EQ(VirtualKeyOfQtKey(QtKeyOfVirtualKey(vk), keypad), vk) << vk;
  }
  // Pins the size of the table: a key that gains or loses its name shows up here.
  EXPECT_EQ(named, 34);
  // Letters, digits, Enter and the row keys up and down cannot be chosen.
  for (int vk : {65, 48, 13, 38, 40}) EXPECT_TRUE(KeyName(vk).isEmpty()) << vk;
  EXPECT_EQ(KeyName(34), QStringLiteral("Page Down"));
  EXPECT_EQ(KeyName(187), QStringLiteral("="));
}

TEST_F(PosKeysTest, SettingAKeyRefusesTakenKeysAndIgnoresUnnamedOnes) {
  EXPECT_EQ(GetHotkeyText(QStringLiteral("付款结账")), QStringLiteral("="));
  EXPECT_EQ(GetHotkeyText(QStringLiteral("选择会员")), QString());  // no row
  // The cases run in this order on one database. The own-key case needs 挂单 to be still on 119, so
  // it must come before the one that moves it to 45.
  const struct {
    const char* function;
    int vk;
    const char* owner;  // nullptr: not refused
    bool saved;
  } cases[] = {
      {"挂单", 116, "付款结账", false},  // F5 always pays
      {"挂单", 112, "帮助", false},      // F1 toggles the legend
      {"挂单", 118, "修改折扣", false},  // taken by another function
      {"挂单", 119, "挂单", false},      // its own key counts as taken as well
      {"挂单", 65, nullptr, false},      // a letter: ignored
      {"挂单", 45, nullptr, true},       // Insert is free
      {"选择会员", 36, nullptr, true},   // Home: the function gets its first row
  };
  for (const auto& c : cases) {
    const QString function = QString::fromUtf8(c.function);
    // Read before the call, so a refused or ignored key can be shown to leave the old code in
    // place.
    const int before = HotkeyCode(function);
    const THotkeyChange r = SetHotkey(function, c.vk);
    // An ignored key gives neither a refusal nor a save, which is why both fields are checked.
    EXPECT_EQ(r.refusal, c.owner ? Refusal(c.owner) : QString()) << c.function << " " << c.vk;
    EXPECT_EQ(r.saved, c.saved) << c.function << " " << c.vk;
    EXPECT_EQ(HotkeyCode(function), c.saved ? c.vk : before) << c.function << " " << c.vk;
  }
  // The function had no row before; the save must add exactly one.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_gnb"), QStringLiteral("gn_name='选择会员'")), 1);
  EXPECT_EQ(HotkeyOwner(36), QStringLiteral("选择会员"));
}

TEST_F(PosKeysTest, HotkeyDialogByKeyboardAndTheScreenTakesTheNewKey) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  // One line on the screen, so that suspending at the end has something to clear.
  PoskeysScan(f, QStringLiteral("6901"));
  DialogScript script;
  bool shown = false;
  // Stands in for the modal loop: the dialog is worked here while the menu item's trigger waits
  // for its result.
  SetModalRunner([&](QDialog* d) {
    auto* k = dynamic_cast<TF_PosKey*>(d);
    if (!k) return 0;
    shown = true;
    EXPECT_EQ(k->windowTitle(), QStringLiteral("快捷键设置"));
    EXPECT_EQ(k->tgd->text(), QStringLiteral("F8"));
    EXPECT_EQ(k->tfk->text(), QStringLiteral("="));
    EXPECT_FALSE(k->tgd->isEnabled());
    // Keys before the start button change nothing.
    Key(k->tgd, Qt::Key_F3);
    EXPECT_EQ(HotkeyCode(QStringLiteral("挂单")), 119);
    k->btnStartClick();
    EXPECT_TRUE(k->tgd->isEnabled());
    Key(k->tgd, Qt::Key_F3);
    EXPECT_EQ(k->tgd->text(), QStringLiteral("F3"));
    Key(k->tgd, Qt::Key_F7);  // 修改折扣's key
    EXPECT_EQ(script.lastText(), Refusal("修改折扣"));
    // B has no key name, so it is ignored without a message and the field keeps F3, as it did
    // after the refused F7.
    Key(k->tgd, Qt::Key_B);
    EXPECT_EQ(k->tgd->text(), QStringLiteral("F3"));
    // With the keypad modifier the minus is stored as 109. The code is read back while the dialog
    // is still open, so each key is written as it is pressed.
    Key(k->tqq, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(HotkeyCode(QStringLiteral("删除全部")), 109);
    QDir shots(QCoreApplication::applicationDirPath());
    shots.mkpath(QStringLiteral("screenshots"));
    k->grab().save(shots.filePath(QStringLiteral("screenshots/till_keys.png")));
    Key(k, Qt::Key_Escape);  // leaves; the keys written stay
    return 0;
  });
  QAction* item = nullptr;
  for (QAction* a : f.PopupMenu_Set->actions())
    if (a->text() == QStringLiteral("快捷键设置(&Q)")) item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  // Without this check a dialog that never opened would skip the expectations in the runner
  // unnoticed.
  ASSERT_TRUE(shown);
  EXPECT_EQ(HotkeyCode(QStringLiteral("挂单")), 114);
  // The legend of the form that was open all along shows the new key.
  EXPECT_EQ(f.RzPanel_Bottom2->findChild<QLabel*>(QStringLiteral("gd"))->text(), QStringLiteral("F3"));
  // F8 no longer suspends; F3 does.
  EXPECT_FALSE(f.FormKeyDown(Qt::Key_F8));
  EXPECT_EQ(f.cxGrid2->rowCount(), 1);
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F3));
  EXPECT_EQ(script.lastText(), QStringLiteral("挂单成功！"));
  EXPECT_EQ(f.cxGrid2->rowCount(), 0);
}

TEST_F(PosKeysTest, PictureKeyShowsTheCurrentGoodsPictureAndHidesIt) {
  // QImage::save creates no folder, so it is made first. Only G1 gets a picture.
  QDir(db.dir().path()).mkpath(QStringLiteral("picture"));
  QImage img(60, 80, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(db.dir().file(QStringLiteral("picture/G1.jpg")), "JPG"));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  EXPECT_FALSE(f.FormKeyDown(Qt::Key_F11));  // no lines: nothing to show
  EXPECT_TRUE(f.Image_Pic->isHidden());
  PoskeysScan(f, QStringLiteral("6901"));
  PoskeysScan(f, QStringLiteral("6902"));
  f.cxGrid2->setCurrentRow(0);  // G1
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F11));
  EXPECT_FALSE(f.Image_Pic->isHidden());
  ASSERT_FALSE(f.Image_Pic->pixmap().isNull());
  // The picture is held at its own size, not scaled to the area.
  EXPECT_EQ(f.Image_Pic->pixmap().size(), QSize(60, 80));
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F11));
  EXPECT_TRUE(f.Image_Pic->isHidden());
  // G2 has no picture: the area shows empty.
  f.cxGrid2->setCurrentRow(1);
  // The area was hidden by the key press before, so this one shows it again, now for G2.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F11));
  EXPECT_FALSE(f.Image_Pic->isHidden());
  EXPECT_TRUE(f.Image_Pic->pixmap().isNull());
  // A goods code never leads out of the picture folder.
  EXPECT_EQ(PosGoodsPicturePath(QStringLiteral("../G1")), QString());
  EXPECT_EQ(PosGoodsPicturePath(QStringLiteral("a\\b")), QString());
  EXPECT_TRUE(PosGoodsPicturePath(QStringLiteral("G1")).endsWith(QStringLiteral("picture/G1.jpg")));
}

TEST_F(PosKeysTest, LegendTogglesByF1AndTheMemberKeyBringsItBack) {
  // Set before the form is created, because the function has no key of its own in a fresh
  // database.
  SetHotkey(QStringLiteral("选择会员"), 36);  // Home
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  // The form is not shown in this test, so isVisible() would be false for every panel; isHidden()
  // tells what the code itself has hidden.
  EXPECT_FALSE(f.RzPanel_Bottom->isHidden());
  EXPECT_TRUE(f.RzPanel_Bottom1->isHidden());
  EXPECT_TRUE(f.btnHelp2->isHidden());
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F1));
  EXPECT_TRUE(f.RzPanel_Bottom->isHidden());
  EXPECT_FALSE(f.btnHelp2->isHidden());
  EXPECT_TRUE(f.btnHelp1->isHidden());
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F1));
  EXPECT_FALSE(f.RzPanel_Bottom->isHidden());
  EXPECT_TRUE(f.btnHelp2->isHidden());
  // Hides the legend once more, so that the member key below has something to bring back.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F1));
  PoskeysScan(f, QStringLiteral("6901"));
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_Home));
  EXPECT_FALSE(f.RzPanel_Bottom->isHidden());
  EXPECT_FALSE(f.RzPanel_Bottom2->isHidden());
  EXPECT_TRUE(f.RzPanel_Bottom1->isHidden());
  EXPECT_FALSE(f.btnHelp1->isHidden());
  // The member key leaves the running sale and its total alone.
  EXPECT_EQ(f.hjje->text(), QStringLiteral("10"));
  DialogScript script;
  // With a line on the screen, closing the panel is refused with a message and the panel stays.
  f.btnCloseClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("正在销售商品，不能隐藏会员信息！"));
  EXPECT_FALSE(f.RzPanel_Bottom->isHidden());
}

TEST_F(PosKeysTest, TheNumberColumnShowsTheSelectedRowInRed) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  DialogScript script;  // a message would fail the test rather than wait
  PoskeysScan(f, QStringLiteral("6901"));
  PoskeysScan(f, QStringLiteral("6902"));
  PoskeysScan(f, QStringLiteral("12345"));
  ASSERT_EQ(f.cxGrid2->rowCount(), 3);
  // The header needs a real size and layout before its rows have positions to measure.
  f.showNormal();
  f.resize(1024, 768);
  QCoreApplication::processEvents();
  QHeaderView* h = f.cxGrid2->view()->verticalHeader();
  ASSERT_FALSE(h->isHidden());
  EXPECT_EQ(h->width(), 40);
  // Counts the clearly red pixels in one row's band of the header image. The band is clamped to
  // the image, as a row scrolled partly out has a position above 0 or an end below the picture.
  const auto redPixels = [&](int row) {
    const QImage img = h->grab().toImage();
    int n = 0;
    const int top = h->sectionViewportPosition(row), bottom = top + h->sectionSize(row);
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // Pure red (255, 0, 0) counts; white fails on green and blue, black and grey fail as well.
        // Pale edges of smoothed digits are left out, so a handful of pixels is enough proof.
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
      }
    return n;
  };
  // Going from the first row to the last also shows that row 0 loses its red when the selection
  // leaves it.
  for (int current : {0, 2}) {
    f.cxGrid2->setCurrentRow(current);
    QCoreApplication::processEvents();
    for (int r = 0; r < 3; ++r)
      if (r == current) EXPECT_GT(redPixels(r), 5) << r;
      else EXPECT_EQ(redPixels(r), 0) << r;
  }
}
