/*
 * Loads one goods row into the text fields of the editor and writes the edited fields back. A save
 * runs in two passes: first the checks and questions that need the operator, with no transaction
 * open, then one write that repeats the decisive checks against the row as it stands by then. The
 * row is found by its id, while the code loaded with it shows whether someone else has renamed the
 * goods meanwhile. Rows elsewhere that carry the code, name, unit, specification or colour are
 * updated in the same write, so they change together with the goods or not at all. The picture is
 * a file and is stored only after that write has succeeded.
 */
#include "masterdata/spxxgl_modilogic.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsrefs.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

GoodsEditRecord LoadGoodsForEdit(const QString& goodsSn) {
  GoodsEditRecord r;
  TQuery q;
  // The left join keeps a goods item whose class row is gone; its class name then comes back
  // empty. Should a code occur twice, the row with the lowest id is the one edited.
  OpenQuery(q, QStringLiteral("select g.*, c.gc_name as class_name from tzb_goods g left join tzb_goodsclass c "
                              "on g.gc_sn = c.gc_sn where g.g_sn = ? order by g.id limit 1"),
            {goodsSn});
  if (q.eof()) return r;
  r.id = q.field(QStringLiteral("id")).toLongLong();
  GoodsInput& in = r.in;
  in.classKey = q.integer(QStringLiteral("gc_cid"));
  in.classSn = q.text(QStringLiteral("gc_sn"));
  in.className = q.text(QStringLiteral("class_name"));
  in.sn = q.text(QStringLiteral("g_sn"));
  in.name = q.text(QStringLiteral("g_name"));
  in.lx = q.text(QStringLiteral("g_lx"));
  in.gg = q.text(QStringLiteral("gg_name"));
  in.color = q.text(QStringLiteral("color_name"));
  in.dw = q.text(QStringLiteral("dw_name"));
  in.hj = q.text(QStringLiteral("hj_name"));
  in.sptm = q.text(QStringLiteral("g_sptm"));
  in.sccs = q.text(QStringLiteral("g_sccs"));
  in.bz = q.text(QStringLiteral("g_bz"));
  in.iszp = q.flag(QStringLiteral("g_iszp"));
  in.gdcbj = q.flag(QStringLiteral("g_gdcbj"));
  in.tclb = q.integer(QStringLiteral("g_tclb"));
  // Fifteen significant digits give the shortest plain text for a price: 12.50 becomes "12.5", and
  // a sum such as 0.1 + 0.2 shows as "0.3" without its binary tail.
  auto num = [&](const char* c) { return QString::number(q.num(QString::fromLatin1(c)), 'g', 15); };
  in.zdkc = num("g_zdkc");
  in.jj = num("g_jj");
  in.sj = num("g_sj");
  in.sj1 = num("g_sj1");
  in.sj2 = num("g_sj2");
  in.sj3 = num("g_sj3");
  in.sj4 = num("g_sj4");
  in.sj5 = num("g_sj5");
  in.lsj = num("g_lsj");
  in.rgf = num("g_rgf");
  in.tc = num("g_tc");
  return r;
}

// Asks the same question the save asks, so the disabled code field and the refusal on saving
// follow one rule.
bool GoodsCodeLocked(const QString& goodsSn) { return !GoodsCodeChangeRefusal(goodsSn).isEmpty(); }

bool SaveEditedGoods(qint64 id, const QString& loadedSn, const GoodsInput& in, bool classWide) {
  GoodsNumbers n;
  const QString refusal = CheckGoodsInput(in, &n);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  const QString sn = in.sn.trimmed();
  const QString trimmedName = in.name.trimmed();
  const QString sptm = in.sptm.trimmed();
  // The row's own id is left out, otherwise saving with an unchanged code would collide with
  // itself.
  if (!QueryScalar(QStringLiteral("select 1 from tzb_goods where g_sn = ? and id <> ? limit 1"), {sn, id}).isEmpty()) {
    ShowInfo(QStringLiteral("商品编号已存在！"));
    return false;
  }
  if (sn != loadedSn) {
    const QString locked = GoodsCodeChangeRefusal(loadedSn);
    if (!locked.isEmpty()) {
      ShowInfo(locked);
      return false;
    }
  }
  // This is the last question put to the operator. It has to come before WriteOrTell, because a
  // dialog inside the write would hold its lock for as long as the operator thinks.
  if (!ConfirmGoodsDuplicates(sptm, trimmedName, in.nameAlert, id, QStringLiteral("商品名称已经存在，确认修改吗？")))
    return false;
  if (!in.picturePath.isEmpty()) {
    // An empty file name means that no picture can be stored under this code. Testing it here
    // refuses the whole save, instead of writing the goods and then failing on the picture.
    if (GoodsPictureFile(sn).isEmpty()) {
      ShowInfo(UnsafePictureCodeMessage());
      return false;
    }
    if (IsStorablePictureSource(in.picturePath)) LoadPictureSource(in.picturePath);
  }

  // The cleaned name is what gets stored and compared with the old one, while the duplicate
  // question and the short code work from the trimmed text.
  const QString name = SanitizeName(trimmedName);
  const QString gg = SanitizeName(in.gg);
  const double tc = CommissionValue(in.tclb, n.tc);
  const bool written = WriteOrTell([&] {
    RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
    // Everything the save depends on is looked at again with the write's lock held. The row
    // is compared by its stored code, never by the code the editor loaded: a goods item
    // renamed since the editor opened would otherwise get its old code back, and the rows
    // moved to the new code would name nothing.
    TQuery old;
    OpenQuery(old, QStringLiteral("select g_sn, g_name, dw_name, gg_name, color_name, gc_sn from tzb_goods where id = ?"), {id});
    // An empty text lets the write go on; any other text ends it with that message, so the fields
    // of old are read only when the row exists.
    RefuseInWrite(old.eof() ? QStringLiteral("该商品已被删除！") : QString());
    const QString oldSn = old.text(QStringLiteral("g_sn"));
    RefuseInWrite(oldSn != loadedSn ? QStringLiteral("该商品已被其他操作员修改（编号%1），请重新打开后再修改！").arg(oldSn)
                                    : QString());
    RefuseTaken("tzb_goods", "g_sn", sn, id, QStringLiteral("商品编号已存在！"));
    // A document saved since the question would keep the old code.
    if (sn != oldSn) RefuseInWrite(GoodsCodeChangeRefusal(oldSn));
    // The class is required to exist only when it changes, so a goods item whose class has
    // disappeared can still have its other fields edited.
    if (in.classSn != old.text(QStringLiteral("gc_sn"))) RequireGoodsClassInWrite(in.classSn);
    const QString oldName = old.text(QStringLiteral("g_name"));
    const QString oldDw = old.text(QStringLiteral("dw_name"));
    const QString oldGg = old.text(QStringLiteral("gg_name"));
    const QString oldColor = old.text(QStringLiteral("color_name"));
    // The question marks are filled by position, so a new column needs its value at the same place
    // in the list. n.jj appears three times because g_jj, g_scjj and g_pjjj all take the typed
    // purchase price.
    ExecSql(QStringLiteral(
                "update tzb_goods set gc_cid = ?, gc_sn = ?, g_sn = ?, g_name = ?, g_jm = ?, g_lx = ?, gg_name = ?, "
                "dw_name = ?, color_name = ?, hj_name = ?, g_sptm = ?, g_zdkc = ?, g_jj = ?, g_scjj = ?, g_pjjj = ?, "
                "g_sj = ?, g_sj1 = ?, g_sj2 = ?, g_sj3 = ?, g_sj4 = ?, g_sj5 = ?, g_lsj = ?, g_rgf = ?, g_sccs = ?, "
                "g_bz = ?, g_iszp = ?, g_gdcbj = ?, g_tclb = ?, g_tc = ?, g_sy = 0 where id = ?"),
            {in.classKey, in.classSn, sn, name, GoodsShortCode(trimmedName), in.lx, gg, in.dw, in.color, in.hj, sptm,
             n.zdkc, n.jj, n.jj, n.jj, n.sj, n.sj1, n.sj2, n.sj3, n.sj4, n.sj5, n.lsj, n.rgf,
             SanitizeName(in.sccs.trimmed()), SanitizeName(in.bz.trimmed()), in.iszp ? 1 : 0, in.gdcbj ? 1 : 0,
             in.tclb, tc, id});
    WriteLog(QStringLiteral("修改商品，原商品信息，编号：%1，名称：%2，规格型号：%3。新商品信息，编号：%4，名称：%5，规格型号：%6。")
                 .arg(oldSn, oldName, oldGg, sn, name, gg));
    // The move comes before the statements below, which address rows by the new code.
    if (sn != oldSn) MoveGoodsCodeRows(oldSn, sn);
    EnsureSecondUnit(sn);
    // The ledger rows of the goods follow what was just written.
    if (name != oldName)
      ExecSql(QStringLiteral("update tzb_goodslist set g_name = ? where g_sn = ? and g_name = ?"), {name, sn, oldName});
    // Only rows in the former main unit change. When the unit goes from 个 to 件, a ledger row in 个
    // becomes 件, while a row entered in 箱 keeps its unit. The name and colour updates compare with
    // the old value in the same way.
    if (in.dw != oldDw)
      ExecSql(QStringLiteral("update tzb_goodslist set dw_name = ? where g_sn = ? and dw_name = ?"), {in.dw, sn, oldDw});
    // Unlike name, unit and colour, the specification is written to every ledger row of the goods,
    // whatever the row held before.
    if (gg != oldGg) ExecSql(QStringLiteral("update tzb_goodslist set gg_name = ? where g_sn = ?"), {gg, sn});
    if (in.color != oldColor)
      ExecSql(QStringLiteral("update tzb_goodslist set color_name = ? where g_sn = ? and color_name = ?"),
              {in.color, sn, oldColor});
    // The class is the one just chosen in the editor, not the one the goods came from. The match
    // is exact: with class "01", goods in "0101" keep their commission.
    if (classWide)
      ExecSql(QStringLiteral("update tzb_goods set g_tclb = ?, g_tc = ? where gc_sn = ?"), {in.tclb, tc, in.classSn});
  });
  if (!written) return false;
  if (!in.picturePath.isEmpty()) {
    // The rows are already committed at this point, so a picture failure is only reported and the
    // function still returns true.
    try {
      SavePic(in.picturePath, sn + QStringLiteral(".jpg"));
    } catch (const AppError& e) {
      ShowInfo(QStringLiteral("商品已保存，但图片未能保存：%1").arg(e.message()));
    }
  }
  return true;
}
