#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(DialogScript, AnswersQuestionsInOrderAndRecords) {
  DialogScript s;
  s.answer(MsgResult::No);
  s.answer(MsgResult::Yes);
  EXPECT_FALSE(AskYesNo("one?"));
  EXPECT_TRUE(AskYesNo("two?"));
  ShowInfo("done");
  ASSERT_EQ(s.shown().size(), 3u);
  EXPECT_EQ(s.shown()[0].caption, "信息提醒");
  EXPECT_EQ(s.shown()[2].caption, "系统提示");
  EXPECT_EQ(s.lastText(), "done");
  // A question nobody scripted fails loudly instead of passing silently.
  EXPECT_THROW(AskYesNo("three?"), std::logic_error);
}

TEST(DialogScript, FileChoicesAndNesting) {
  DialogScript outer;
  outer.choose("/tmp/a.xlsx");
  {
    DialogScript inner;
    inner.choose("");
    EXPECT_EQ(ChooseOpenFile("打开", "*.xlsx"), "");
  }
  EXPECT_EQ(ChooseOpenFile("打开", "*.xlsx"), "/tmp/a.xlsx");
}
