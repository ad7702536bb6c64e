// Paper of the printed layouts: roll paper as long as its content, names that wrap in lists
// and stay on one line on labels.
#include "platform/apperror.h"
#include "platform/report.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Looks in the report folder beside the test binary, so the templates have to stand there before
// the tests run.
QString PaperTemplatePath(const char* name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QString::fromLatin1(name);
}

// The text items of a page that show `text`.
std::vector<TPreparedItem> PaperItemsShowing(const TPreparedPage& page, const QString& text) {
  // The items are copied out, so the result does not depend on the page staying as it was.
  std::vector<TPreparedItem> out;
  for (const TPreparedItem& it : page.items)
    if (it.kind == TPreparedItem::Kind::Text && it.text == text) out.push_back(it);
  return out;
}

// Thirty-two full-width characters without a space, so a wrap has to break between characters and
// not at a blank.
const QString kLongName = QStringLiteral("不锈钢十字沉头自攻螺丝加长型家用装修专用五百只装含收纳盒及说明书");

}  // namespace

TEST(PrintPaper, RollPaperEndsBelowItsContentOnOnePage) {
  const char* xml = R"(<report name="卷纸" width="58" height="auto" margins="5,2,5,3">
    <band type="title" height="10"><text x="0" y="0" w="48" h="10">标题</text></band>
    <band type="data" dataset="d" height="5"><text x="0" y="0" w="48" h="5">[d."v"]</text></band>
    <band type="pagefooter" height="6"><text x="0" y="0" w="48" h="6">第[Page#]页</text></band>
  </report>)";
  // One row gives 2 + 10 + 5 + 6 + 3 = 26 mm of paper and a hundred give 521 mm, longer than an A4
  // sheet, yet neither may start a second page.
  for (int rows : {1, 100}) {
    SCOPED_TRACE(rows);
    TReport r;
    r.loadFromString(QString::fromUtf8(xml));
    std::vector<QVariantList> data(size_t(rows), QVariantList{QStringLiteral("行")});
    r.setDataset(QStringLiteral("d"), {QStringLiteral("v")}, data);
    ASSERT_EQ(r.pageCount(), 1);
    const TPreparedPage& page = r.pages().front();
    EXPECT_DOUBLE_EQ(page.size.width(), 58);
    // top margin 2 + title 10 + rows × 5 + page footer 6 + bottom margin 3
    EXPECT_NEAR(page.size.height(), 2 + 10 + rows * 5 + 6 + 3, 1e-6);
    const auto footer = PaperItemsShowing(page, QStringLiteral("第1页"));
    ASSERT_EQ(footer.size(), 1u);
    // The footer closes the content, so nothing but the 3 mm bottom margin may follow it: with one
    // row it ends at 23 mm of 26.
    EXPECT_NEAR(footer[0].rect.bottom(), page.size.height() - 3, 1e-6);
  }
  TReport bad;
  // The length of a roll follows from its content, so there is no fixed sheet to turn: landscape
  // together with an automatic height is refused at loading.
  EXPECT_THROW(bad.loadFromString(QStringLiteral(
                   R"(<report width="58" height="auto" orientation="landscape"><band type="title" height="5"/></report>)")),
               AppError);
}

TEST(PrintPaper, GoodsListWrapsLongNamesWhileLabelsKeepOneLine) {
  TReport list;
  list.load(PaperTemplatePath("spxxgl.qrt"));
  list.setDataset(QStringLiteral("frxDB_Goods"), {QStringLiteral("g_sn"), QStringLiteral("g_name")},
                  {{QStringLiteral("G1"), kLongName}, {QStringLiteral("G2"), QStringLiteral("螺母")}});
  const TPreparedPage& page = list.pages().front();
  const auto longCell = PaperItemsShowing(page, kLongName), shortCell = PaperItemsShowing(page, QStringLiteral("螺母"));
  ASSERT_EQ(longCell.size(), 1u);
  ASSERT_EQ(shortCell.size(), 1u);
  EXPECT_TRUE(longCell[0].wrap);
  // The 3 mm margin keeps a rounding difference from passing for a second line.
  EXPECT_GT(longCell[0].rect.height(), shortCell[0].rect.height() + 3);  // two lines or more, all shown
  // The row's code cell grows with it, so the frame stays one row.
  const auto code = PaperItemsShowing(page, QStringLiteral("G1"));
  ASSERT_EQ(code.size(), 1u);
  EXPECT_DOUBLE_EQ(code[0].rect.height(), longCell[0].rect.height());

  for (const char* label : {"txm.qrt", "goodsprice.qrt"}) {
    SCOPED_TRACE(label);
    TReport r;
    r.load(PaperTemplatePath(label));
    r.setDataset(QStringLiteral("frxDBDataset1"), {QStringLiteral("g_name"), QStringLiteral("g_sptm")},
                 {{kLongName, QStringLiteral("6901234567892")}});
    const auto name = PaperItemsShowing(r.pages().front(), kLongName);
    ASSERT_EQ(name.size(), 1u);
    // The name that wraps in the list has to come through here as one item with wrapping off.
    EXPECT_FALSE(name[0].wrap);
  }
}
