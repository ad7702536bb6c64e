/*
 * Saves a new goods item with its staged units, extra barcodes, opening stock and picture, and
 * supplies the values for a copied item. SaveNewGoods first checks and asks, then writes the rows
 * in one WriteOrTell call that repeats the decisive checks, and stores the picture last. Units and
 * barcodes wait in tzb_goodsdwtmp and tzb_goodstmp under the operator's name and qw_wkey(), marked
 * with g_sn '-1', until the save copies or drops them. Afterwards HandBackNewGoods passes the code
 * and quantity to a document opener through the session, which is also where the operator's name
 * comes from.
 */
#include "masterdata/spxxgl_addlogic.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/openingstock.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "masterdata/goodsclass.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QFile>

namespace {

// The code is compared as given, so callers pass it trimmed. QueryScalar gives an empty text when
// no row matches.
bool GoodsCodeExists(const QString& sn) {
  return !QueryScalar(QStringLiteral("select 1 from tzb_goods where g_sn = ? limit 1"), {sn}).isEmpty();
}

// Staged barcodes that stand anywhere already, and staged units whose barcode any goods item
// has or which repeat the base unit, are left behind (g_sn := '') before the staging is copied.
void DropDuplicateStaging(const QString& op, const QString& baseUnit) {
  TQuery q;
  // Limits the work to this operator's rows under the present qw_wkey(); coalesce makes a null
  // w_key match an empty one. '-1' marks rows still waiting to be saved.
  OpenQuery(q, QStringLiteral("select id, g_sptm from tzb_goodstmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' order by id desc"),
            {op});
  for (q.first(); !q.eof(); q.next()) {
    const QString tm = q.text(QStringLiteral("g_sptm"));
    const QVariantList p{tm, tm, tm, tm};
    // A row without a barcode cannot clash here. The staged units are searched without an operator
    // filter, so a barcode another operator has staged for a unit also counts as taken. The value
    // is bound four times, once for each placeholder.
    const bool taken =
        !tm.isEmpty() &&
        !QueryScalar(QStringLiteral("select 1 where exists (select 1 from tzb_goods where g_sptm = ?) "
                                    "or exists (select 1 from tzb_goodstm where g_sptm = ?) "
                                    "or exists (select 1 from tzb_goodsdwtmp where g_sptm = ?) "
                                    "or exists (select 1 from tzb_goodsdw where g_sptm = ?)"),
                     p)
             .isEmpty();
    // Emptying the mark is enough to leave the row out, since the later copies select '-1' only;
    // the row itself is deleted at the end of the save.
    if (taken) ExecSql(QStringLiteral("update tzb_goodstmp set g_sn = '' where id = ?"), {q.field(QStringLiteral("id"))});
  }
  // The second pass judges the staged units, again only those still marked '-1'.
  OpenQuery(q, QStringLiteral("select id, g_sptm, dw_name from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' "
                              "order by id desc"),
            {op});
  for (q.first(); !q.eof(); q.next()) {
    const QString tm = q.text(QStringLiteral("g_sptm"));
    // The unit name matters only when the barcode is empty: with base unit "个", a staged "个"
    // without a barcode is dropped and "箱" without one is kept. A unit with a barcode is judged by
    // the barcode alone.
    bool drop;
    // Every goods item's main, extra-unit and extra barcodes count (the new goods' main barcode
    // included: its row is already written).
    if (!tm.isEmpty())
      drop = BarcodeOfOtherGoods(tm, {});
    else
      drop = q.text(QStringLiteral("dw_name")) == baseUnit;
    if (drop) ExecSql(QStringLiteral("update tzb_goodsdwtmp set g_sn = '' where id = ?"), {q.field(QStringLiteral("id"))});
  }
}

}  // namespace

// Empties both staging tables in one transaction, so units and barcodes go together. Only rows of
// the current operator and qw_wkey() are touched, so entries open elsewhere keep theirs.
void ClearGoodsStaging() {
  const QString op = Session().CurOperatorName;
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey()"), {op});
  ExecSql(QStringLiteral("delete from tzb_goodstmp where a_name = ? and coalesce(w_key,'')=qw_wkey()"), {op});
  tx.commit();
}

// Automatic codes are on unless the setting is exactly "0" or "False"; an empty setting therefore
// counts as on.
bool AutoGoodsSnOn() {
  const QString v = Session().AutoGoodsSn;
  return v != QLatin1String("0") && v != QLatin1String("False");
}

void RefuseWithoutGoodsDialogRight() {
  RefuseWithoutAnyRight({{QStringLiteral("qtcz"), 1}, {QStringLiteral("cggl"), 18}},
                        MenuRefusalText(QStringLiteral("商品信息管理！")));
}

// Each early return hands back saved = false and leaves the database as it was. The questions are
// asked before the write begins, so no lock is held while the user thinks, and that is why some
// checks appear twice. Only a question about a missing purchase price sets focus.
GoodsSaveResult SaveNewGoods(const GoodsInput& in) {
  GoodsSaveResult r;
  GoodsNumbers n;
  // Returns the refusal text and fills n, which is used only once that text is empty.
  const QString refusal = CheckGoodsInput(in, &n);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return r;
  }
  const QString sn = in.sn.trimmed();
  const QString name = in.name.trimmed();
  const QString sptm = in.sptm.trimmed();
  if (GoodsCodeExists(sn)) {
    ShowInfo(QStringLiteral("商品编号已经存在，请重新输入！"));
    return r;
  }
  if (!ConfirmGoodsDuplicates(sptm, name, in.nameAlert, 0, QStringLiteral("商品名称已经存在，确认输入吗？"))) return r;
  // The price becomes the cost of the opening stock, so a quantity of 10 at price 0 is questioned,
  // while quantity 0 passes without a question. Answering no names the field the dialog should
  // focus.
  if (n.jj == 0 && n.kc > 0 &&
      !AskYesNo(QStringLiteral("建立期初库存时，预设价格将作为商品成品价格。您确定是否继续保存？\r\n\r\n"
                               "点击“是”保存数据，点击“否”修改预设进价。"))) {
    r.focus = QStringLiteral("g_jj");
    return r;
  }
  const bool hasPicture = !in.picturePath.isEmpty() || in.pendingCameraPicture;
  // The code must be usable as a file name when a picture is to follow. It is checked now because
  // after the write a picture failure can only be reported, not undone.
  if (hasPicture && GoodsPictureFile(sn).isEmpty()) {
    ShowInfo(UnsafePictureCodeMessage());
    return r;
  }
  // A warehouse is needed only when there is opening stock to put into it.
  if (n.kc > 0 && QueryScalar(QStringLiteral("select 1 from tzb_ckxx where ck_sn = ? limit 1"), {in.warehouseSn}).isEmpty()) {
    ShowInfo(QStringLiteral("请选择期初仓库！"));
    return r;
  }
  // A picture that cannot be read stops the save before anything is written.
  if (!in.picturePath.isEmpty() && IsStorablePictureSource(in.picturePath)) LoadPictureSource(in.picturePath);

  const QString op = Session().CurOperatorName;
  // The steps inside depend on their order: checks, goods row, staged rows, opening stock,
  // clearing of the staging. A throw in a check comes before the first insert.
  const bool written = WriteOrTell([&] {
    // As the account stands after the questions.
    RefuseWithoutGoodsDialogRight();
    // Looked at again with the write's lock held: another workstation may have taken the code,
    // removed the class or the opening warehouse since the questions.
    RequireGoodsClassInWrite(in.classSn);
    RefuseTaken("tzb_goods", "g_sn", sn, 0, QStringLiteral("商品编号已经存在，请重新输入！"));
    if (n.kc > 0)
      RefuseMissing(QStringLiteral("select 1 from tzb_ckxx where ck_sn = ? limit 1"), {in.warehouseSn},
                    QStringLiteral("请选择期初仓库！"));
    // The default supplier with the lowest id is used; without one the goods gets an empty
    // supplier code.
    const QString supplier =
        QueryScalar(QStringLiteral("select ghs_sn from tzb_ghsxx where ghs_default <> 0 order by id limit 1"));
    // One purchase price fills four columns: 12.5 goes into g_jj, g_scjj, g_cbj and g_pjjj alike.
    // The base unit likewise fills dw_name and dw_name2 with a factor of 1.
    posting::InsertRow("tzb_goods", {{"g_sn", sn},
                                     {"g_name", SanitizeName(name)},
                                     {"g_jm", GoodsShortCode(name)},
                                     {"gc_cid", in.classKey},
                                     {"gc_sn", in.classSn},
                                     {"g_lx", in.lx},
                                     {"dw_name", in.dw},
                                     {"dw_name2", in.dw},
                                     {"g_zhxs", 1},
                                     {"gg_name", SanitizeKeyword(in.gg)},
                                     {"color_name", in.color},
                                     {"hj_name", in.hj},
                                     {"g_sptm", sptm},
                                     {"g_zdkc", n.zdkc},
                                     {"g_jj", n.jj},
                                     {"g_scjj", n.jj},
                                     {"g_cbj", n.jj},
                                     {"g_pjjj", n.jj},
                                     {"g_sj", n.sj},
                                     {"g_sj1", n.sj1},
                                     {"g_sj2", n.sj2},
                                     {"g_sj3", n.sj3},
                                     {"g_sj4", n.sj4},
                                     {"g_sj5", n.sj5},
                                     {"g_lsj", n.lsj},
                                     {"g_rgf", n.rgf},
                                     {"g_kc", n.kc > 0 ? n.kc : 0.0},
                                     {"g_sccs", SanitizeName(in.sccs.trimmed())},
                                     {"g_bz", SanitizeName(in.bz.trimmed())},
                                     {"g_iszp", in.iszp ? 1 : 0},
                                     {"g_gdcbj", in.gdcbj ? 1 : 0},
                                     {"g_tclb", in.tclb},
                                     {"g_tc", CommissionValue(in.tclb, n.tc)},
                                     {"ghs_sn", supplier},
                                     {"g_tjsp", 0},
                                     {"g_cgpl", 0},
                                     {"g_xspl", 0},
                                     {"g_jy", 0},
                                     {"g_jgpl", 0},
                                     {"g_plpl", 0},
                                     {"g_sy", 0},
                                     {"g_hyrdz", 0}});
    // Has to stand between the insert above and the copies below: the new item's main barcode must
    // already be found, and the copies take only the rows this call leaves at '-1'.
    DropDuplicateStaging(op, in.dw);
    // Moves the remaining staged units under the real code, in the order they were entered. The
    // second unit is adjusted only if at least one row was copied; otherwise dw_name2 stays the
    // base unit.
    if (ExecSql(QStringLiteral(
            "insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, "
            "g_lsj, g_scjj, g_cbj, g_pjjj) select ?, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, "
            "g_sj5, g_lsj, g_scjj, g_cbj, g_pjjj from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' order by id"),
                {sn, op}) > 0)
      EnsureSecondUnit(sn);
    // The extra barcodes follow by the same rule, with rows marked '' left behind.
    ExecSql(QStringLiteral("insert into tzb_goodstm (g_sn, g_sptm, g_tmbz) select ?, g_sptm, g_tmbz from tzb_goodstmp "
                           "where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' order by id"),
            {sn, op});
    // Books the opening quantity in the chosen warehouse at the purchase price. With quantity 0
    // nothing is booked, and the goods row holds 0 as well.
    if (n.kc > 0) WriteGoodsOpeningStock(sn, in.warehouseSn, n.kc, n.jj);
    // Here the g_sn mark is not tested, so dropped rows go too and cannot turn up in the next
    // entry. As these are the last steps, a throw before them does not reach the clearing.
    ExecSql(QStringLiteral("delete from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey()"), {op});
    ExecSql(QStringLiteral("delete from tzb_goodstmp where a_name = ? and coalesce(w_key,'')=qw_wkey()"), {op});
  });
  if (!written) return r;
  // Set before the picture is handled, so a picture failure still counts as a saved item and the
  // dialog does not try to insert the same code again.
  r.saved = true;
  r.goodsSn = sn;

  // The picture follows the rows: a goods item is never left half written for a file.
  try {
    if (!in.picturePath.isEmpty()) SavePic(in.picturePath, sn + QStringLiteral(".jpg"));
    // Comes after the browsed file, so when both are given the camera shot is the one that
    // remains.
    if (in.pendingCameraPicture) {
      const QString camera = PictureFilePath(QStringLiteral("tzb.jpg"));
      if (QFile::exists(camera)) {
        SavePic(camera, sn + QStringLiteral(".jpg"));
        // Reached only when SavePic did not throw, so a shot that could not be stored is kept.
        // Removing it stops the next camera dialog from showing it as an existing picture.
        QFile::remove(camera);
      }
    }
  } catch (const AppError& e) {
    ShowInfo(QStringLiteral("商品已保存，但图片未能保存：%1").arg(e.message()));
  }
  return r;
}

// Normalises the typed quantity: " 2.50 " gives "2.5", while "abc", "" and "-3" give "0". Fifteen
// significant digits keep 0.1 as "0.1" and do not show binary rounding.
QString QtyHandBackText(const QString& typed) {
  bool ok = false;
  const double v = typed.trimmed().toDouble(&ok);
  if (!ok || v <= 0) return QStringLiteral("0");
  return QString::number(v, 'g', 15);
}

// Returns true only for the listed document kinds, which tells the dialog to close. For other
// kinds, the goods list among them, the session is left alone and the dialog decides for itself.
bool HandBackNewGoods(const QString& kind, const QString& goodsSn, const QString& openingQty) {
  static const QStringList kDocKinds{QStringLiteral("spxs"), QStringLiteral("spxssh"), QStringLiteral("cgjh"),
                                     QStringLiteral("cgjhsh"), QStringLiteral("scrk"), QStringLiteral("scrk_wsh")};
  if (!kDocKinds.contains(kind)) return false;
  Session().PickedGoodsSn = goodsSn;
  // The dialog hides the stock field for "cgjh", so its quantity is fixed at "0"; the other kinds
  // get the typed one.
  Session().DialogResult = kind == QLatin1String("cgjh") ? QStringLiteral("0") : QtyHandBackText(openingQty);
  return true;
}

// Fills the input from an existing item to start a similar one. Barcode, picture, opening stock
// and the further sales prices are not taken over. An unknown id gives false and leaves the input
// untouched.
bool LoadGoodsCopy(qint64 goodsId, GoodsInput* in) {
  TQuery q;
  // The left join keeps an item whose class row is gone; it then loads with an empty class name.
  OpenQuery(q, QStringLiteral("select g.*, c.gc_name as class_name from tzb_goods g left join tzb_goodsclass c "
                              "on g.gc_sn = c.gc_sn where g.id = ?"),
            {goodsId});
  if (q.eof()) return false;
  in->classKey = q.integer(QStringLiteral("gc_cid"));
  in->classSn = q.text(QStringLiteral("gc_sn"));
  in->className = q.text(QStringLiteral("class_name"));
  in->name = q.text(QStringLiteral("g_name"));
  in->gg = q.text(QStringLiteral("gg_name"));
  in->dw = q.text(QStringLiteral("dw_name"));
  in->color = q.text(QStringLiteral("color_name"));
  in->lx = q.text(QStringLiteral("g_lx"));
  in->hj = q.text(QStringLiteral("hj_name"));
  in->zdkc = q.text(QStringLiteral("g_zdkc"));
  in->jj = q.text(QStringLiteral("g_jj"));
  in->sj = q.text(QStringLiteral("g_sj"));
  in->sccs = q.text(QStringLiteral("g_sccs"));
  in->bz = q.text(QStringLiteral("g_bz"));
  // The copy gets the next code of its class instead of the source's, which would be refused as
  // taken. This happens even with automatic codes switched off.
  in->sn = NextGoodsSn(QString::number(in->classKey));
  return true;
}
