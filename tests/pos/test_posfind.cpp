// The goods search index behind the till's lookup: it narrows, never changes, what is found,
// and follows every change of the goods, a re-created goods table and an upgrade.
#include "posfixture.h"

#include "ledger/goodsfind.h"
#include "ledger/schema.h"
#include "ledger/upgrade.h"

namespace {
QStringList Found(const QString& text) {
  QStringList out;
  for (const TPosGoodsRow& r : PosFindGoods(text, PosDb::wh())) out << r.goods;
  return out;
}

void DropGoodsFindIndex() {
  for (const char* t : {"goods_find_ai", "goods_find_ad", "goods_find_au"})
    ExecSql(QStringLiteral("drop trigger %1").arg(QString::fromLatin1(t)));
  ExecSql(QStringLiteral("drop table goods_find"));
}

class PosFindTest : public ::testing::Test {
protected:
  void SetUp() override {
    addGoodsWithStock("G4", "赠品6901套装", 3);
    addGoodsWithStock("G5", "Usb Hub 4口", 2);
    addGoodsWithStock("G6", "usb_hub", 4);
    ExecSql(QStringLiteral("update tzb_goods set g_jm='LSTZ', g_sptm='6970000000017' where g_sn='G4'"));
  }
  PosDb db;
};
}  // namespace

TEST_F(PosFindTest, IndexedLookupFindsWhatTheFullSearchFinds) {
  ASSERT_TRUE(GoodsFindIndexReady());
  const QStringList texts = {QStringLiteral("6901"),  QStringLiteral("690"),   QStringLiteral("69"),
                             QStringLiteral("6970000000017"), QStringLiteral("USB"), QStringLiteral("usb h"),
                             QStringLiteral("USB_H"), QStringLiteral("螺丝"),  QStringLiteral("套装"),
                             QStringLiteral("LST"),   QStringLiteral("G"),     QStringLiteral("NOSUCH"),
                             QStringLiteral("01套")};
  QList<QStringList> narrowed;
  for (const QString& t : texts) narrowed << Found(t);
  // The code that is one goods' barcode and part of another's name still offers both.
  EXPECT_EQ(narrowed[0], (QStringList{QStringLiteral("G1"), QStringLiteral("G4")}));
  EXPECT_EQ(narrowed[4], (QStringList{QStringLiteral("G5"), QStringLiteral("G6")}));
  DropGoodsFindIndex();
  ASSERT_FALSE(GoodsFindIndexReady());
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(narrowed[i], Found(texts[i])) << texts[i].toStdString();
}

TEST_F(PosFindTest, IndexFollowsGoodsChanges) {
  addGoodsWithStock("G7", "不锈钢保温杯", 5);
  EXPECT_EQ(Found(QStringLiteral("保温杯")), QStringList{QStringLiteral("G7")});
  ExecSql(QStringLiteral("update tzb_goods set g_name='陶瓷马克杯', g_sptm='6911122233344' where g_sn='G7'"));
  EXPECT_TRUE(Found(QStringLiteral("保温杯")).isEmpty());
  EXPECT_EQ(Found(QStringLiteral("马克杯")), QStringList{QStringLiteral("G7")});
  EXPECT_EQ(Found(QStringLiteral("6911122233344")), QStringList{QStringLiteral("G7")});
  ExecSql(QStringLiteral("update tzb_goods set g_sn='G8' where g_sn='G7'"));
  ExecSql(QStringLiteral("update tzb_kcsp set g_sn='G8' where g_sn='G7'"));
  EXPECT_EQ(Found(QStringLiteral("马克杯")), QStringList{QStringLiteral("G8")});
  ExecSql(QStringLiteral("delete from tzb_goods where g_sn='G8'"));
  EXPECT_TRUE(Found(QStringLiteral("马克杯")).isEmpty());
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from goods_find")), QueryNumber(QStringLiteral("select count(*) from tzb_goods")));
}

TEST_F(PosFindTest, RecreatedGoodsTableAndUpgradeBuildTheIndexAgain) {
  // A re-created goods table loses the triggers; it gets a fresh index with it.
  CreateTableFromDesc(QStringLiteral("tzb_goods"));
  EXPECT_TRUE(GoodsFindIndexReady());
  addGoodsWithStock("G9", "电热水壶", 1);
  EXPECT_EQ(Found(QStringLiteral("热水壶")), QStringList{QStringLiteral("G9")});
  // A database of the previous layout gets the index, filled, from the upgrade.
  DropGoodsFindIndex();
  ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate='2026-12-17'"));
  UpgradeDatabaseSchema();
  EXPECT_TRUE(GoodsFindIndexReady());
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from goods_find where t like '%热水壶%'")), 1);
  EXPECT_EQ(Found(QStringLiteral("热水壶")), QStringList{QStringLiteral("G9")});
}
