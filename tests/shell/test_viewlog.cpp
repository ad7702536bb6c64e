// The log viewer's filter, date menu and clearing.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "platform/dialogs.h"
#include "shell/viewlogform.h"
#include "shell/viewloglogic.h"
#include "platform/datagrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ViewLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    const char* rows[][3] = {
        {"2026-03-09 23:59:59", "admin", "前一天"},
        {"2026-03-10 00:00:00", "admin", "开始当天"},
        {"2026-03-11 10:00:00", "张三", "修改了商品"},
        {"2026-03-12 23:59:30", "李四", "张三的单据已审核"},
        {"2026-03-13 00:00:00", "张三", "后一天"},
    };
    for (const auto& r : rows)
      ExecSql(QStringLiteral("insert into tzb_log (log_time,a_name,log_note) values (?,?,?)"),
              {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
  }
  void TearDown() override { Session().clear(); }
  QStringList Notes(const QString& text) {
    TQuery q;
    SearchLog(q, QDate(2026, 3, 10), QDate(2026, 3, 12), text);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text(QStringLiteral("log_note"));
    return out;
  }
  TestDb db;
};

TEST_F(ViewLogTest, FiltersByWholeDaysAndText) {
  // The whole end day counts, newest first.
  EXPECT_EQ(Notes({}), (QStringList{QStringLiteral("张三的单据已审核"), QStringLiteral("修改了商品"), QStringLiteral("开始当天")}));
  // An operator's name finds his rows and every note that names him.
  EXPECT_EQ(Notes(QStringLiteral(" 张三 ")), (QStringList{QStringLiteral("张三的单据已审核"), QStringLiteral("修改了商品")}));
  EXPECT_EQ(Notes(QStringLiteral("ADMIN")), QStringList{QStringLiteral("开始当天")});
  // A percent sign is text, not a pattern that matches everything.
  EXPECT_TRUE(Notes(QStringLiteral("%")).isEmpty());
}

TEST_F(ViewLogTest, ClearingNeedsTheRightAndClearsEverything) {
  ExecSql(QStringLiteral("insert into tzb_role (r_sn,r_name,qtcz) values ('100002','查看','111111111111')"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','查看员','100002',0)"));
  Session().CurOperatorName = QStringLiteral("查看员");
  Session().CurRoleSn = QStringLiteral("100002");
  DialogScript s;
  EXPECT_FALSE(ClearLog(false));
  EXPECT_EQ(s.lastText(), QStringLiteral("您没有权限进行清除日志！"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 5);

  Session().CurOperatorName = QStringLiteral("admin");
  Session().CurRoleSn = QStringLiteral("100001");
  s.clear();
  EXPECT_FALSE(ClearLog(true));  // nothing listed: nothing happens
  EXPECT_TRUE(s.shown().empty());
  s.answer(MsgResult::No);
  EXPECT_FALSE(ClearLog(false));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 5);
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(ClearLog(false));
  EXPECT_EQ(s.lastText(), QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？"));
  EXPECT_EQ(s.shown().back().defaultAnswer, MsgResult::No);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 0);
}

// Enter in the search box searches; it never reaches the clearing button, however often
// it is pressed (a queued Yes would let a wrongly fired question clear the log).
TEST_F(ViewLogTest, EnterInTheSearchBoxNeverClears) {
  Session().CurOperatorName = QStringLiteral("admin");
  Session().CurRoleSn = QStringLiteral("100001");
  DialogScript s;
  s.answer(MsgResult::Yes);
  s.answer(MsgResult::Yes);
  TF_ViewLog f;
  f.menuItemClick(7);
  f.show();
  f.tkey->setFocus();
  f.tkey->setText(QStringLiteral("张三"));
  for (int i = 0; i < 2; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.tkey, &press);
  }
  for (const RecordedDialog& d : s.shown()) EXPECT_NE(d.text, QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 5);
  EXPECT_EQ(f.grid->shownRows().size(), 3u);  // the search ran
  for (QPushButton* b : f.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
}

}  // namespace
