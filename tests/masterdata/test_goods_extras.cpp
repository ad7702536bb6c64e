// Extra units, extra barcodes, lookup lists and pictures.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "common/testdb.h"
#include "goodsfixture.h"
#include "masterdata/extraunitlogic.h"
#include "masterdata/lookuplistlogic.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgllogic.h"
#include "masterdata/spxxgl_addlogic.h"
#include "platform/workkey.h"
#include "platform/apperror.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using GoodsExtrasTest = GoodsDbTest;

// Builds the context for goods G1. The test must create G1 itself, with MAIN as its main barcode,
// where that matters. The row id stays 0 for the adding modes and names the edited row for Modi
// and Modi2.
ExtraRowContext Ctx(StageMode m, qint64 row = 0) {
  ExtraRowContext c;
  c.mode = m;
  c.rowId = row;
  c.goodsSn = "G1";
  c.baseUnit = "个";
  c.mainBarcode = "MAIN";
  return c;
}

// The default factor of 2 is valid, so a test that names just a unit can be refused only for the
// unit, barcode or price it is about.
ExtraUnitInput Unit(const QString& dw, const QString& tm = {}, const QString& factor = "2") {
  ExtraUnitInput u;
  u.dw = dw;
  u.sptm = tm;
  u.factor = factor;
  return u;
}

// Folds both outcomes into one string: "ok" for a save, otherwise the message shown. The dialog
// script is created anew for each call, so the text belongs to this attempt.
QString TryUnit(const ExtraRowContext& c, const ExtraUnitInput& u) {
  DialogScript s;
  return SaveExtraUnit(c, u) ? QString("ok") : s.lastText();
}

QString TryBarcode(const ExtraRowContext& c, const QString& tm, const QString& bz = {}) {
  DialogScript s;
  return SaveExtraBarcode(c, tm, bz) ? QString("ok") : s.lastText();
}

// Table and condition are joined into the statement as text; values go through the parameters. A
// query that finds nothing converts to 0, which is also the row id Ctx uses for a new row.
qint64 IdOf(const QString& table, const QString& where, const QVariantList& p = {}) {
  return QueryScalar("select id from " + table + " " + where, p).toLongLong();
}

// The steps share one database and build on each other: later refusals need the rows that earlier
// successful saves left behind, so the order of the calls matters.
TEST_F(GoodsExtrasTest, ExtraUnitChecksByMode) {
  GoodsInput g = Input("G1", "胶带");
  g.sptm = "MAIN";
  AddGoods(g);
  AddGoods("G2", "别的");
  ExecSql("update tzb_goods set g_sptm = 'OTHER' where g_sn = 'G2'");
  ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('G2', 'EXTRA2')");

  // Staged for a new goods item.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("")), "商品单位必须填写！");
  // Zero and negative factors are refused while 0.0001 is accepted below, so the rule is "greater
  // than 0" and not "at least 1".
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", "", "0")), "转换系数必须大于0！");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", "", "-3")), "转换系数必须大于0！");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", "", "abc")), "转换系数必须是数字！");
  // Staging has a message of its own for the base unit; the same unit in Add2 mode is reported
  // further down as an existing unit.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("个")), "辅助单位不能与主单位重复！");
  // Walks over pointers to members so that one price at a time is negative. The three members must
  // share one type, or the braced list would not compile. Nothing is stored, so 件 can be used
  // again in each round.
  for (const auto& [field, message] : {std::pair{&ExtraUnitInput::jj, "预设进价不能小于0！"},
                                       std::pair{&ExtraUnitInput::sj2, "二级批发价不能小于0！"},
                                       std::pair{&ExtraUnitInput::lsj, "零售价不能小于0！"}}) {
    ExtraUnitInput negative = Unit("件");
    negative.*field = "-1";
    EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), negative), QString::fromUtf8(message));
  }
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", "EXTRA2", "0.0001")), "ok");  // checked at the goods save
  // The unit 盒 is new here, so only the barcode can clash, with the row just staged. The next line
  // turns it round: no barcode, but a unit that is already staged.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("盒", "EXTRA2")), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱")), "您添加的单位已经存在，不能重复添加！");
  // A staged row has no goods code yet and carries -1 in its place, together with the name of the
  // operator.
  EXPECT_EQ(QueryScalar("select g_sn || '/' || a_name from tzb_goodsdwtmp"), "-1/admin");
  // Without a condition this relies on the staging table holding exactly one row, the 箱 that was
  // accepted above.
  const qint64 staged = IdOf("tzb_goodsdwtmp", "");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Modi, staged), Unit("箱", "EXTRA2", "6")), "ok");  // its own barcode

  // The goods editor writes at once and checks every stored barcode.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), Unit("个")), "您添加的单位已经存在，不能重复添加！");
  // Three sources of a clash: MAIN is the main barcode of G1 itself, OTHER the main barcode of G2,
  // and EXTRA2 an extra barcode of G2. EXTRA2 was accepted while staging, but is refused here.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), Unit("箱", "MAIN")), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), Unit("箱", "OTHER")), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), Unit("箱", "EXTRA2")), "您添加的商品条码已经存在，不能重复添加！");
  ExtraUnitInput box = Unit("箱", "BOX", "24");
  box.sj = "36";
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), box), "ok");
  // The goods row carries a copy of the extra unit's name and factor: saving 箱 with 24 gives 箱/24,
  // and the edit below moves the factor to 12.
  EXPECT_EQ(QueryScalar("select dw_name2 || '/' || g_zhxs from tzb_goods where g_sn = 'G1'"), "箱/24");
  EXPECT_EQ(TryUnit(Ctx(StageMode::Add2), Unit("箱")), "您添加的单位已经存在，不能重复添加！");
  const qint64 row = IdOf("tzb_goodsdw", "where g_sn = 'G1'");
  // Unit and barcode are unchanged, so the duplicate checks have to leave out the row being
  // edited.
  EXPECT_EQ(TryUnit(Ctx(StageMode::Modi2, row), Unit("箱", "BOX", "12")), "ok");
  EXPECT_EQ(QueryScalar("select g_zhxs from tzb_goods where g_sn = 'G1'"), "12");
  DeleteExtraUnit(row, "G1");
  // With its last extra unit gone, the goods row falls back to the base unit 个 and the factor 1,
  // instead of keeping 箱/12.
  EXPECT_EQ(QueryScalar("select dw_name2 || '/' || g_zhxs from tzb_goods where g_sn = 'G1'"), "个/1");
}

TEST_F(GoodsExtrasTest, ExtraBarcodeChecksByMode) {
  GoodsInput g = Input("G1", "胶带");
  g.sptm = "MAIN";
  AddGoods(g);
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('G1', '箱', 'UNIT', 5)");
  // Blanks alone count as empty. The remark on the next line has 17 characters, one over the limit
  // of 16.
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add), "   "), "商品条码不能为空！");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add), "B1", QString(17, 'x')), "条码备注不能超过16个字符！");
  // Another operator's staging counts.
  ExecSql("insert into tzb_goodstmp (g_sn, g_sptm, a_name) values ('-1', 'TAKEN', '别人')");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add), "TAKEN"), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add), "B1"), "ok");
  // The lookup needs the barcode as its condition, because the staging table also holds the other
  // operator's TAKEN row.
  const qint64 staged = IdOf("tzb_goodstmp", "where g_sptm = 'B1'");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Modi, staged), "B1", "新备注"), "ok");

  // MAIN sits in the goods row and UNIT in an extra unit of the same goods, so an extra barcode
  // may repeat neither.
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add2), "MAIN"), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add2), "UNIT"), "您添加的商品条码已经存在，不能重复添加！");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add2), "E1"), "ok");
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Add2), "E1"), "您添加的商品条码已经存在，不能重复添加！");
  const qint64 row = IdOf("tzb_goodstm", "where g_sptm = 'E1'");
  // Keeping E1 on its own row is no duplicate, so a remark can be changed without touching the
  // barcode.
  EXPECT_EQ(TryBarcode(Ctx(StageMode::Modi2, row), "E1", "只改备注"), "ok");
  EXPECT_EQ(QueryScalar("select g_sn || '/' || g_tmbz from tzb_goodstm where id = ?", {row}), "G1/只改备注");
  StageMode m;
  // The text "add" is not accepted as a mode. After the failed parse m is not read, since nothing
  // has set it here.
  EXPECT_FALSE(ParseStageMode("add", &m));
}

TEST_F(GoodsExtrasTest, LookupLists) {
  DialogScript s;
  // AddLookupValue returns the code of the new entry, and an empty string when it refuses, so the
  // reason has to be read from the dialog.
  EXPECT_EQ(AddLookupValue(LookupKind::Unit, "  "), "");
  EXPECT_EQ(s.lastText(), "单位名称必须填写！");
  EXPECT_EQ(AddLookupValue(LookupKind::Unit, "箱"), "100003");
  // The list depends on the caller: this one gets an entry for adding a unit first, then the units
  // with the new one ahead of 盒 and 套. The caller spxxgl_dw gets nothing.
  EXPECT_EQ(LookupCallerItems(LookupKind::Unit, "spxxgl_add"), (QStringList{"增加新单位...", "箱", "盒", "套"}));
  EXPECT_TRUE(LookupCallerItems(LookupKind::Unit, "spxxgl_dw").isEmpty());
  AddLookupValue(LookupKind::Colour, "Tom's red");
  // Names are converted before they are stored: the apostrophe becomes ‘ here, and the hyphen of
  // the shelf A-1 becomes the wide －.
  EXPECT_EQ(QueryScalar("select color_name from tzb_color where color_sn = '100003'"), "Tom‘s red");
  AddLookupValue(LookupKind::Shelf, "A-1");
  // The default shelf stays ahead of the new one. The edit window's list has the entry for adding
  // a shelf, the entry window's list does not.
  EXPECT_EQ(LookupCallerItems(LookupKind::Shelf, "spxxgl_modi"), (QStringList{"增加新库位...", "默认库位", "A－1"}));
  EXPECT_EQ(LookupCallerItems(LookupKind::Shelf, "spxxgl_add"), (QStringList{"默认库位", "A－1"}));
  EXPECT_EQ(AddLookupValue(LookupKind::Unit, QString(33, QChar(u'长'))), "");
  // A value that is already in its list is refused with its name, whatever the list.
  const struct {
    LookupKind kind;
    const char* name;
    const char* message;
  } dup[] = {{LookupKind::Unit, "盒", "单位名称“盒”已经存在，不能重复添加！"},
             {LookupKind::Colour, "tom's RED", "颜色名称“tom‘s RED”已经存在，不能重复添加！"},
             {LookupKind::Shelf, "A-1", "货架名称“A－1”已经存在，不能重复添加！"}};
  // Names are compared after conversion and without regard to letter case, so "tom's RED" meets
  // the stored "Tom‘s red". The message quotes the converted name, and the row count shows that
  // the refusal stored nothing.
  for (const auto& d : dup) {
    const int before = RowCount(LookupInfo(d.kind).table);
    EXPECT_EQ(AddLookupValue(d.kind, QString::fromUtf8(d.name)), "") << d.name;
    EXPECT_EQ(s.lastText(), QString::fromUtf8(d.message));
    EXPECT_EQ(RowCount(LookupInfo(d.kind).table), before) << d.name;
  }
  EXPECT_FALSE(DeleteLookupValue(LookupKind::Shelf, "100001"));
  EXPECT_EQ(s.lastText(), "默认库位不能删除！");
  // The answer has to be scripted before the call that asks. No keeps the unit 100003, which lets
  // the same code be deleted with Yes afterwards.
  s.answer(MsgResult::No);
  EXPECT_FALSE(DeleteLookupValue(LookupKind::Unit, "100003"));
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeleteLookupValue(LookupKind::Unit, "100003"));
  EXPECT_EQ(s.lastText(), "您确定要删除该单位信息吗！");
  EXPECT_EQ(RowCount("tzb_dw"), 2);
}

class PictureTest : public GoodsDbTest {
protected:
  // The name sets the extension and the format sets the encoding, independently of each other. The
  // fill is half transparent, which PNG can hold and JPEG cannot.
  QString MakeImage(const QString& name, const char* format) {
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30, 128));
    const QString path = db.dir().file(name);
    EXPECT_TRUE(img.save(path, format));
    return path;
  }
  static QStringList FilesUnder(const QString& dir) {
    QStringList out;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) out << fi.fileName();
    return out;
  }
};

TEST_F(PictureTest, SavePicStoresJpegByExtension) {
  const QString png = MakeImage("src.png", "PNG");
  EXPECT_TRUE(SavePic(png, "G1.jpg"));
  QImage stored(GoodsPictureFile("G1"));
  ASSERT_FALSE(stored.isNull());
  EXPECT_EQ(stored.size(), QSize(40, 30));
  // The reader goes by the data as well as the name: PNG bytes merely copied under a .jpg name
  // would be reported as "png".
  EXPECT_EQ(QImageReader(GoodsPictureFile("G1")).format(), "jpeg");
  // A ".JPG" is a jpg; it is copied unchanged and replaces the older file.
  const QString jpg = MakeImage("SRC.JPG", "JPEG");
  EXPECT_TRUE(SavePic(jpg, "G1.jpg"));
  QFile a(jpg), b(GoodsPictureFile("G1"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  // ".jpeg" and other extensions are not stored; an unreadable picture raises.
  EXPECT_FALSE(SavePic(MakeImage("x.jpeg", "JPEG"), "G2.jpg"));
  EXPECT_FALSE(QFile::exists(GoodsPictureFile("G2")));
  QFile bad(db.dir().file("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  // The .png extension is accepted, so the failure comes from reading the content, and it is an
  // exception instead of a false result.
  EXPECT_THROW(SavePic(bad.fileName(), "G3.jpg"), AppError);
  EXPECT_EQ(FilesUnder(PictureFolder()), QStringList{"G1.jpg"});
}

TEST_F(PictureTest, CodesThatCouldLeaveTheFolderWriteNothing) {
  // Covers path separators, a drive colon, a wildcard, two dots even inside a name, a leading dot
  // and the empty code. An empty path is the sign of refusal.
  for (const char* code : {"../x", "..", "a/b", "a\\b", "c:x", "a*b", "x..y", ".hidden", ""})
    EXPECT_TRUE(GoodsPictureFile(QString::fromUtf8(code)).isEmpty()) << code;
  EXPECT_FALSE(GoodsPictureFile("螺丝-01 (大)").isEmpty());
  const QString png = MakeImage("src.png", "PNG");
  // The source picture is valid, so the exception is due to the target name: SavePic checks it
  // itself and does not leave that to its callers.
  EXPECT_THROW(SavePic(png, "../x.jpg"), AppError);

  // The goods code itself may hold such characters; only its picture is refused.
  GoodsInput in = Input("../x", "越界");
  in.picturePath = png;
  {
    DialogScript s;
    // The whole save is refused, not just the picture. The same input goes through below once the
    // picture path is cleared.
    EXPECT_FALSE(SaveNewGoods(in).saved);
    EXPECT_EQ(s.lastText(), UnsafePictureCodeMessage());
  }
  in.picturePath.clear();
  AddGoods(in);
  // A file beside the picture folder survives the deletion of the goods "../x".
  QFile outside(db.dir().file("x.jpg"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("keep");
  outside.close();
  DeleteGoods("../x");
  EXPECT_TRUE(QFile::exists(db.dir().file("x.jpg")));
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = '../x'"), 0);
  // The filter leaves out src.png. Just the file written by the test remains, so no picture was
  // stored outside the folder under another name.
  EXPECT_EQ(FilesUnder(db.dir().path()).filter(".jpg"), QStringList{"x.jpg"});
}

TEST_F(PictureTest, EntrySavesTheChosenAndTheCameraPicture) {
  GoodsInput in = Input("P1", "相机");
  in.picturePath = MakeImage("p.png", "PNG");
  AddGoods(in);
  EXPECT_TRUE(QFile::exists(GoodsPictureFile("P1")));
  // A camera picture taken before the code existed moves to the code's name.
  QImage frame(10, 10, QImage::Format_RGB32);
  frame.fill(Qt::blue);
  SavePictureImage(frame, "tzb.jpg");
  GoodsInput cam = Input("P2", "相机2");
  // This flag tells the save to take over the waiting tzb.jpg. The file is moved, not copied, so
  // it is gone afterwards.
  cam.pendingCameraPicture = true;
  AddGoods(cam);
  EXPECT_TRUE(QFile::exists(GoodsPictureFile("P2")));
  EXPECT_FALSE(QFile::exists(PictureFilePath("tzb.jpg")));
  DeleteGoods("P2");
  EXPECT_FALSE(QFile::exists(GoodsPictureFile("P2")));
}

}  // namespace

namespace {

// Two new-goods windows of one operator: each keeps the extra units and barcodes it staged
// when the other opens (and clears its staging), shows, changes or saves.
TEST_F(GoodsExtrasTest, TwoEntryWindowsOfOneOperatorKeepTheirStagedExtras) {
  const QString first = NewWorkKey(), second = NewWorkKey();
  {
    // The scope makes this key the current one until the block ends. The staging calls take no key
    // parameter; their rows carry it in w_key.
    TWorkKeyScope key(first);
    ClearGoodsStaging();
    EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", "T-BOX", "12")), "ok");
    EXPECT_EQ(TryBarcode(Ctx(StageMode::Add), "T-A"), "ok");
    EXPECT_EQ(RowCount("tzb_goodsdwtmp", "w_key = ?", {first}), 1);
  }
  {
    TWorkKeyScope key(second);
    ClearGoodsStaging();  // the second window opens
    EXPECT_EQ(TryUnit(Ctx(StageMode::Add), Unit("箱", {}, "6")), "ok");  // its own 箱, not the first's
    // IdOf does not filter by work key, so it can fetch the id of a row that belongs to the first
    // window.
    const qint64 theirs = IdOf("tzb_goodsdwtmp", "where g_sptm = 'T-BOX'");
    TryUnit(Ctx(StageMode::Modi, theirs), Unit("盒", "T-BOX", "3"));  // a stale id changes nothing
    EXPECT_EQ(AddGoods("G8", "第二"), "G8");
  }
  EXPECT_EQ(RowCount("tzb_goodsdwtmp", "w_key = ?", {first}), 1);
  EXPECT_EQ(RowCount("tzb_goodstmp", "w_key = ?", {first}), 1);
  // group_concat joins the rows of the goods, so "箱/6" also proves that there is just one and the
  // first window's 箱/12 was not taken along. The %g format prints 6.0 as 6.
  EXPECT_EQ(QueryScalar("select group_concat(dw_name||'/'||printf('%g',g_zhxs)) from tzb_goodsdw where g_sn = 'G8'"), "箱/6");
  EXPECT_EQ(RowCount("tzb_goodstm", "g_sn = 'G8'"), 0);
  // The first key is current again, and the save collects what that window staged before the
  // second one opened. 箱/12/T-BOX shows that the edit with the foreign id had no effect.
  TWorkKeyScope key(first);
  EXPECT_EQ(AddGoods("G9", "第一"), "G9");
  EXPECT_EQ(QueryScalar("select group_concat(dw_name||'/'||printf('%g',g_zhxs)||'/'||g_sptm) from tzb_goodsdw where g_sn = 'G9'"), "箱/12/T-BOX");
  EXPECT_EQ(QueryScalar("select group_concat(g_sptm) from tzb_goodstm where g_sn = 'G9'"), "T-A");
  // Counted without a key: both saves have removed their own staged rows, so nothing is left for
  // either window.
  EXPECT_EQ(RowCount("tzb_goodsdwtmp"), 0);
  EXPECT_EQ(RowCount("tzb_goodstmp"), 0);
}

}  // namespace
