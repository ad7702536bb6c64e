/*
 * Keeps the fixed asset register in SQL tables: cards, their change, lending and disposal records,
 * the pick lists, depreciation figures and a workbook import. Exported write operations open a
 * Transaction, ask the account's right, repeat the checks that may have gone stale, write and then
 * commit, so an error thrown on the way comes before the commit. Lending and disposal adjust the
 * card's lent or disposed count, and NormaliseQuantities then derives the available units from the
 * total. Import has two steps: StageAssetWorkbook fills a staging table with judged rows, then
 * ImportStagedAssets turns the accepted ones into cards. The text of a card number, not the row
 * id, ties records to their card.
 */
#include "finance/assetlogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "platform/excelread.h"

namespace {

// Every write of the fixed assets window asks the window's right of the account as it stands
// now, inside the write.
void RefuseAssetRight() { RefuseWithoutMenuRight(QStringLiteral("rcgl"), 9, QStringLiteral("固定资产！")); }

// An invalid date becomes today's, so a record never gets an empty date through here. The same
// holds for list bounds: AssetRecordsSql given an invalid start date filters from today.
QString Day(const QDate& d) { return (d.isValid() ? d : QDate::currentDate()).toString(kDay); }
QString Clean(const QString& s) { return SanitizeText(s.trimmed()); }

// The one rule every quantity change ends with.
void NormaliseQuantities(const QString& number) {
  // Nulls and negative counts become 0 first, in a statement of their own, because the next update
  // subtracts these columns and has to see the cleaned values. With a null left in, the
  // subtraction would give null.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_jcsl=max(coalesce(zc_jcsl,0),0), zc_bfsl=max(coalesce(zc_bfsl,0),0), "
                         "zc_zsl=max(coalesce(zc_zsl,0),0) where zc_bh=?"),
          {number});
  // Available units are derived from the other three counts: a total of 10 with 3 lent and 2
  // disposed leaves 5. If 12 were lent out of 10, the inner max turns -2 into 0. Callers therefore
  // change the lent or disposed count or the total, and call this last.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_sl=min(zc_zsl,max(zc_zsl-zc_jcsl-zc_bfsl,0)) where zc_bh=?"), {number});
}

// Records are told by their card's number. A deleted card's lending, disposal and change
// records stay, under its number: a card given that number would count them as its own
// (lent and disposed units it never had, a return of the old card's lending adding units).
bool NumberHasRecords(const QString& number) {
  // One existing row in any of the three record tables is enough, hence union all with limit 1. A
  // null result means that no record names the number.
  return !QueryValue(QStringLiteral("select 1 from tzb_gdzcjy where zc_bh=? union all select 1 from tzb_gdzcbf where "
                                    "zc_bh=? union all select 1 from tzb_gdzcbg where zc_bh=? limit 1"),
                     {number, number, number})
              .isNull();
}

// The refusal of a number for the card exceptId (0: a new card), or empty: another card
// carries it, or records of a card that is gone still name it (the card's own records, under
// the number it has, are its own). Asked before the write for the window and again inside it.
QString AssetNumberRefusal(const QString& number, qint64 exceptId) {
  // With exceptId 0 the condition id<>? leaves out no ordinary card, so a new card is compared
  // with the whole register. A stored card is not compared with itself, which lets it be saved
  // with its number unchanged.
  if (!QueryValue(QStringLiteral("select 1 from tzb_gdzc where zc_bh=? and id<>? limit 1"), {number, exceptId}).isNull())
    return kAssetNumberTaken;
  // True when the card already carries this number, in which case the records under the number
  // belong to it. A card that changes to another number is not its owner yet, so records found
  // there refuse the change.
  const bool own = exceptId != 0 && !QueryValue(QStringLiteral("select 1 from tzb_gdzc where id=? and zc_bh=?"),
                                                {exceptId, number})
                                         .isNull();
  if (!own && NumberHasRecords(number)) return kAssetNumberHasRecords;
  return {};
}

bool NumberTaken(const QString& number, qint64 exceptId) { return !AssetNumberRefusal(number, exceptId).isEmpty(); }

// Asked again inside the card's write: another workstation may have numbered a card alike.
void RefuseAssetNumberTakenInWrite(const QString& number, qint64 exceptId) {
  RefuseInWrite(AssetNumberRefusal(Clean(number), exceptId));
}

// Keyword condition over the columns: each holds the keyword anywhere.
void KeyCondition(const QString& key, const QStringList& columns, QString* where, QVariantList* params) {
  // The keyword is bound once per column, in column order, so the placeholders stay in step with
  // the parameters already collected. An empty keyword adds no condition at all.
  const QString k = SanitizeText(key.trimmed());
  if (k.isEmpty()) return;
  QStringList parts;
  for (const QString& c : columns) {
    // instr looks for the keyword literally, so % and _ in it are ordinary characters, unlike in a
    // like pattern. coalesce makes a null column count as empty text.
    parts << QStringLiteral("instr(coalesce(%1,''),?)>0").arg(c);
    *params << k;
  }
  *where += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

}  // namespace

// The position in this list is the stored method code: 0 is straight line, 1 double declining
// balance, 2 sum of the years' digits. YearlyAmounts compares against the same codes, so
// reordering the list would change how stored cards are read.
QStringList AssetMethodNames() {
  return {QStringLiteral("年限平均法"), QStringLiteral("双倍余额递减法"), QStringLiteral("年数总和法")};
}

// A name that is not in the list, an empty one included, falls back to code 0, the straight line
// method. The result is therefore a valid index into AssetMethodNames, which the import relies on.
QString AssetMethodCode(const QString& name) {
  const int i = AssetMethodNames().indexOf(name.trimmed());
  return QString::number(i < 0 ? 0 : i);
}

// ---------------------------------------------------------------- categories and parameters

QStringList AssetCategoryNames() {
  QStringList out;
  TQuery q;
  OpenQuery(q, QStringLiteral("select lb_name from tzb_gdzclb order by id"));
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("lb_name"));
  return out;
}

// The parameter lists share one table and are told apart by gs_flag, which holds the kind number
// as text.
QStringList AssetParamValues(int kind) {
  QStringList out;
  TQuery q;
  OpenQuery(q, QStringLiteral("select gs_name from tzb_gdzccs where gs_flag=? order by id"), {QString::number(kind)});
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("gs_name"));
  return out;
}

// Puts a typed text into its pick list once, so that it can be chosen next time. It opens no
// transaction and asks no right of its own: callers run it inside their write, so the new entry is
// committed together with the card or record that brought it.
void AddAssetParamIfMissing(int kind, const QString& text) {
  const QString v = Clean(text);
  if (v.isEmpty()) return;
  const QString flag = QString::number(kind);
  if (QueryValue(QStringLiteral("select count(*) from tzb_gdzccs where gs_flag=? and gs_name=?"), {flag, v}).toInt() > 0)
    return;
  ExecSql(QStringLiteral("insert into tzb_gdzccs (gs_sn,gs_name,gs_flag) values (?,?,?)"),
          {NextSerial(QStringLiteral("tzb_gdzccs"), QStringLiteral("gs_sn")), v, flag});
}

// Inserts a row with an empty name and returns its id, by which RenameAssetCategory can then name
// it. LastInsertId is read before the commit, directly after the insert it refers to.
qint64 AddAssetCategory() {
  Transaction tx;
  RefuseAssetRight();
  ExecSql(QStringLiteral("insert into tzb_gdzclb (lb_sn,lb_name) values (?,'')"),
          {NextSerial(QStringLiteral("tzb_gdzclb"), QStringLiteral("lb_sn"))});
  const qint64 id = LastInsertId().toLongLong();
  tx.commit();
  return id;
}

qint64 AddAssetParam(int kind) {
  Transaction tx;
  RefuseAssetRight();
  ExecSql(QStringLiteral("insert into tzb_gdzccs (gs_sn,gs_name,gs_flag) values (?,'',?)"),
          {NextSerial(QStringLiteral("tzb_gdzccs"), QStringLiteral("gs_sn")), QString::number(kind)});
  const qint64 id = LastInsertId().toLongLong();
  tx.commit();
  return id;
}

void RenameAssetCategory(qint64 id, const QString& name) {
  Transaction tx;
  RefuseAssetRight();
  // The text is cleaned before it is cut to 32 characters, so the cut applies to what is really
  // stored. Only the list row changes: cards that hold the old category text keep it.
  ExecSql(QStringLiteral("update tzb_gdzclb set lb_name=? where id=?"), {Clean(name).left(32), id});
  tx.commit();
}

void RenameAssetParam(qint64 id, const QString& name) {
  Transaction tx;
  RefuseAssetRight();
  ExecSql(QStringLiteral("update tzb_gdzccs set gs_name=? where id=?"), {Clean(name).left(32), id});
  tx.commit();
}

// Returns the refusal text, or an empty string when the category may go. It is separate from the
// delete so that the same rule can be asked beforehand and again inside DeleteAssetCategory.
QString AssetCategoryDeleteRefusal(qint64 id) {
  if (QueryScalar(QStringLiteral("select lb_sn from tzb_gdzclb where id=?"), {id}) == QLatin1String("100001"))
    return QStringLiteral("该类别是系统内置类别，不能删除！");
  return {};
}

QString AssetParamDeleteRefusal(qint64 id) {
  const QString sn = QueryScalar(QStringLiteral("select gs_sn from tzb_gdzccs where id=?"), {id});
  // The serials are compared as text, so the length has to be checked too: "1000012" sorts between
  // "100001" and "100002", yet it is no built-in entry. Five serials, 100001 to 100005, are
  // protected.
  if (sn >= QLatin1String("100001") && sn <= QLatin1String("100005") && sn.size() == 6)
    return QStringLiteral("该参数是系统内置参数，不能删除！");
  return {};
}

// Cards and records keep the category and parameter values as texts: deleting a list entry
// leaves them as they are, so only the built-in entries are refused, with the delete's lock held.
void DeleteAssetCategory(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  RefuseInWrite(AssetCategoryDeleteRefusal(id));
  ExecSql(QStringLiteral("delete from tzb_gdzclb where id=?"), {id});
  tx.commit();
}

void DeleteAssetParam(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  RefuseInWrite(AssetParamDeleteRefusal(id));
  ExecSql(QStringLiteral("delete from tzb_gdzccs where id=?"), {id});
  tx.commit();
}

// ---------------------------------------------------------------- cards

TAssetQuantities AssetQuantities(const QString& number) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_zsl,zc_sl,zc_jcsl,zc_bfsl from tzb_gdzc where zc_bh=? order by id limit 1"),
            {number});
  TAssetQuantities r;
  if (q.eof()) return r;
  r.total = q.num(QStringLiteral("zc_zsl"));
  r.available = q.num(QStringLiteral("zc_sl"));
  r.lent = q.num(QStringLiteral("zc_jcsl"));
  r.disposed = q.num(QStringLiteral("zc_bfsl"));
  return r;
}

namespace {
// The card's own figures and the value and salvage they make.
// A price or quantity below 0 would make a value below 0 in the asset statement.
QString CardFigureRefusal(const TAssetCard& card) {
  // The products are checked along with the entered figures, because two acceptable factors can
  // still make an unacceptable value: a price of 1e9 times a quantity of 1e9 is 1e18, far above
  // the 1e15 bound that the import writes out.
  return FiguresRefusal({{card.price, QStringLiteral("单价"), FigureSign::NotNegative},
                         {card.quantity, QStringLiteral("资产数量"), FigureSign::NotNegative},
                         {card.salvageRate, QStringLiteral("残值率")},
                         {card.cost(), QStringLiteral("资产原值")},
                         {card.salvage(), QStringLiteral("资产残值")}});
}
}  // namespace

// Returns the first refusal found, or an empty string. The id is 0 for a new card and the card's
// own id for a change, so its present number is not held against it. This runs before the
// transaction; the number is asked again inside it.
QString CheckAssetCard(const TAssetCard& card, qint64 id) {
  if (card.category.trimmed().isEmpty()) return QStringLiteral("资产类别不能为空！");
  const QString number = Clean(card.number);
  if (number.isEmpty()) return QStringLiteral("资产编号必须填写！");
  if (Clean(card.name).isEmpty()) return QStringLiteral("资产名称必须填写！");
  if (const QString r = AssetNumberRefusal(number, id); !r.isEmpty()) return r;
  return CardFigureRefusal(card);
}

// The quantity loaded here is the available one (zc_sl), not the total; lent and disposed units go
// into otherUnits. The value, price and quantity as read are kept beside the editable fields,
// because cost() and ModifyAssetCard work out the user's change from them. For a missing id the
// card comes back without its stored mark, which ModifyAssetCard takes to mean deleted.
TAssetCard StoredAssetCard(qint64 id) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_gdzc where id=?"), {id});
  TAssetCard c;
  if (q.eof()) return c;
  auto t = [&q](const char* f) { return q.text(QLatin1String(f)); };
  c.number = t("zc_bh");
  c.name = t("zc_mc");
  c.model = t("zc_ggxh");
  c.category = t("zc_lx");
  c.unit = t("zc_dw");
  c.dept = t("zc_bm");
  c.keeper = t("zc_bgr");
  c.user = t("zc_syr");
  c.location = t("zc_cfdd");
  c.maker = t("zc_sccs");
  c.state = t("zc_zt");
  c.description = t("zc_ms");
  c.remark = t("zc_bz");
  c.note = t("zc_note");
  c.barcode = t("zc_tm");
  c.quantity = q.num(QStringLiteral("zc_sl"));
  c.price = q.num(QStringLiteral("zc_dj"));
  c.salvageRate = q.num(QStringLiteral("zc_czlv"));
  c.life = q.integer(QStringLiteral("zc_synx"));
  // A code that is not a number converts to 0, and one outside the range is clamped to 0 to 2, so
  // the method can index AssetMethodNames.
  c.method = std::clamp(t("zc_zjys").toInt(), 0, 2);
  c.purchased = QDate::fromString(t("zc_rq").left(10), kDay);
  c.stored = true;
  c.otherUnits = q.num(QStringLiteral("zc_jcsl")) + q.num(QStringLiteral("zc_bfsl"));
  c.storedValue = q.num(QStringLiteral("zc_je"));
  c.storedPrice = c.price;
  c.storedQuantity = c.quantity;
  return c;
}

double TAssetCard::cost() const {
  // While the price is unchanged, the stored value is kept and only added or removed units are
  // priced. With 3 units at 333.33 stored as 1000, a fourth unit gives 1333.33, where a plain
  // product would give 1333.32. The tolerance of 1e-9 absorbs floating point noise in the price.
  if (stored && std::fabs(price - storedPrice) < 1e-9) return storedValue + (quantity - storedQuantity) * price;
  // A new card or a changed price is valued afresh over the units it counts, lent and disposed
  // ones included: 5 available plus 2 others at 400 makes 2800.
  return (quantity + otherUnits) * price;
}

QString AssetAttachmentDir() { return ProgramPath(QStringLiteral("ghsht")); }

// Copies the chosen file into the attachment folder and returns the name to store in the card. On
// failure it returns an empty string and fills error if one was passed. It touches no table, so
// the file is already in place before AddAssetCard or ModifyAssetCard records its name.
QString StoreAssetAttachment(const QString& source, const QDateTime& at, QString* error) {
  const QFileInfo fi(source.trimmed());
  QString ext = fi.suffix();
  // The stored name is built here, never taken from the chosen path: only a plain
  // extension is kept.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
  if (!plain.match(ext).hasMatch()) ext.clear();
  // The name is the given moment down to the millisecond, seventeen digits, followed by the
  // extension if there is one. This fits the digits-only pattern by which AssetAttachmentPath
  // recognises stored names.
  const QString stored = at.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
  const QString dir = AssetAttachmentDir();
  QDir().mkpath(dir);
  const QString target = QDir(dir).filePath(stored);
  // QFile::copy does not overwrite an existing file, so a target with the same name has to be
  // removed first or the copy would fail.
  if (QFile::exists(target)) QFile::remove(target);
  if (!fi.isFile() || !QFile::copy(fi.absoluteFilePath(), target)) {
    if (error) *error = QStringLiteral("附件文件复制失败：") + fi.fileName();
    return {};
  }
  return stored;
}

QString AssetAttachmentPath(const QString& storedName) {
  static const QRegularExpression plain(QStringLiteral("^[0-9]{1,20}(\\.[A-Za-z0-9]{1,10})?$"));
  // Only digits with one optional short extension are accepted, so a stored text with a slash or
  // with ".." cannot lead out of the attachment folder. Anything else returns an empty path, which
  // callers have to expect.
  if (!plain.match(storedName).hasMatch()) return {};
  return QDir(AssetAttachmentDir()).filePath(storedName);
}

QString AssetPictureName(const QString& serial) {
  // An empty serial or one with a character other than 0 to 9 has no picture name. Serial 100012
  // gives gdzc100012.jpg.
  if (serial.isEmpty() || serial.contains(QRegularExpression(QStringLiteral("[^0-9]")))) return {};
  return QStringLiteral("gdzc") + serial + QStringLiteral(".jpg");
}

QString AssetPicturePath(const QString& serial) {
  const QString name = AssetPictureName(serial);
  return name.isEmpty() ? QString() : PictureFilePath(name);
}

namespace {

// The 22 values stand in exactly the order of kCardColumns and are bound by position, so a change
// to one list needs the same change in the other. Value and salvage are computed here from cost()
// and salvage(), which means that the card passed in must already hold the quantity and stored
// figures to be valued.
QVariantList CardValues(const TAssetCard& c) {
  const int method = std::clamp(c.method, 0, 2);
  return {Clean(c.category), Clean(c.name), Clean(c.model), Clean(c.unit), Clean(c.keeper), Clean(c.user),
          c.price, c.cost(), c.salvageRate, c.salvage(), c.life, Clean(c.dept), Day(c.purchased),
          Clean(c.location), Clean(c.maker), c.state, QString::number(method), AssetMethodNames().at(method),
          Clean(c.remark), Clean(c.description), Clean(c.note), Clean(c.barcode)};
}

// Insert, update and copy share this column list. AddAssetCard also repeats its placeholder 22
// times, so a column added here needs a value in CardValues and a higher count there.
const char* kCardColumns =
    "zc_lx,zc_mc,zc_ggxh,zc_dw,zc_bgr,zc_syr,zc_dj,zc_je,zc_czlv,zc_czje,zc_synx,zc_bm,zc_rq,zc_cfdd,zc_sccs,zc_zt,"
    "zc_zjys,zc_zjtxt,zc_bz,zc_ms,zc_note,zc_tm";

void AddCardParams(const TAssetCard& c) {
  AddAssetParamIfMissing(kAssetDept, c.dept);
  AddAssetParamIfMissing(kAssetKeeper, c.keeper);
  AddAssetParamIfMissing(kAssetUser, c.user);
  AddAssetParamIfMissing(kAssetUnit, c.unit);
}

}  // namespace

// The card is checked before the transaction for a quick answer, and its number once more inside
// it. Returns the id of the new row. The attachment only supplies two names here; no file is
// copied.
qint64 AddAssetCard(const TAssetCard& card, const TAssetAttachment& attachment) {
  if (const QString r = CheckAssetCard(card, 0); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  RefuseAssetRight();
  RefuseAssetNumberTakenInWrite(card.number, 0);
  const QString serial = NextSerial(QStringLiteral("tzb_gdzc"), QStringLiteral("zc_sn"));
  QVariantList v = CardValues(card);
  // A new card has nothing lent or disposed, so the same quantity is bound twice, as the available
  // units and as the total. The order of these seven values follows the columns named after
  // kCardColumns in the insert.
  v << serial << Clean(card.number) << card.quantity << card.quantity << attachment.stored << attachment.chosenName << Op();
  ExecSql(QStringLiteral("insert into tzb_gdzc (%1,zc_sn,zc_bh,zc_sl,zc_zsl,zc_fj,zc_fjname,a_name,zc_jcsl,zc_bfsl,"
                         "zc_zjfs,zc_djrq,zc_syrq,u_name,zc_ns,zc_ys,zc_byjz,zc_ljzj,zc_byzj,zc_bf) "
                         "values (%2?,?,?,?,?,?,?,0,0,'','','','',0,0,0,0,0,0)")
              .arg(QLatin1String(kCardColumns), QStringLiteral("?,").repeated(22)),
          v);
  const qint64 id = LastInsertId().toLongLong();
  AddCardParams(card);
  tx.commit();
  return id;
}

// Merges the window's card with the row as it stands now, then writes the card, moves its records
// to a changed number and derives the quantities again. The order matters: the old number and the
// held figures must be read before the update overwrites them.
void ModifyAssetCard(qint64 id, const TAssetCard& card, bool replaceAttachment, const TAssetAttachment& attachment) {
  if (const QString r = CheckAssetCard(card, id); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  RefuseAssetRight();
  RefuseAssetNumberTakenInWrite(card.number, id);
  const QString oldNumber = QueryScalar(QStringLiteral("select zc_bh from tzb_gdzc where id=?"), {id});
  QStringList sets;
  for (const QString& c : QString::fromLatin1(kCardColumns).split(QLatin1Char(','))) sets << c + QStringLiteral("=?");
  // The value counts the units lent and disposed as the register holds them now.
  TAssetCard valued = card;
  const TAssetCard held = StoredAssetCard(id);
  RefuseInWrite(held.stored ? QString() : QStringLiteral("该资产已被删除！"));
  // The window's quantity is what it read plus the user's change: units lent, returned or
  // disposed of since it opened stay as the register holds them, and only the change is added
  // to the available units stored now.
  if (card.stored) valued.quantity = held.quantity + (card.quantity - card.storedQuantity);
  // Going below zero means that the user's reduction no longer fits what is available now. The
  // small tolerance keeps a rounding residue from being taken for a shortage.
  RefuseInWrite(valued.quantity < -1e-9 ? QStringLiteral("资产数量已被其他操作员修改，可用数量不足，请重新打开后再修改！")
                                        : QString());
  // These are the baselines cost() compares with. Taken from the row held now, they make the value
  // grow from the present stored value and not from the one the window once read.
  valued.stored = held.stored;
  valued.otherUnits = held.otherUnits;
  valued.storedValue = held.storedValue;
  valued.storedPrice = held.storedPrice;
  valued.storedQuantity = held.storedQuantity;
  // The value joins the stored one inside the transaction: it is checked again as it is written.
  if (const QString r = CardFigureRefusal(valued); !r.isEmpty()) throw AppError(r);
  QVariantList v = CardValues(valued);
  // The quantity shown is the available one: lent and disposed units stay counted in the total.
  v << SanitizeName(card.number.trimmed()) << valued.quantity << valued.quantity;
  QString sql = QStringLiteral("update tzb_gdzc set %1,zc_bh=?,zc_sl=?,zc_zsl=?+coalesce(zc_jcsl,0)+coalesce(zc_bfsl,0)")
                    .arg(sets.join(QLatin1Char(',')));
  // The attachment columns are added to the statement only on request, so an ordinary save leaves
  // the stored names alone. Their values must be appended before the id, which belongs to the
  // closing where clause.
  if (replaceAttachment) {
    sql += QStringLiteral(",zc_fj=?,zc_fjname=?");
    v << attachment.stored << attachment.chosenName;
  }
  v << id;
  ExecSql(sql + QStringLiteral(" where id=?"), v);
  const QString number = SanitizeName(card.number.trimmed());
  // An empty old number is left out, because the update would otherwise take over records that
  // carry an empty number and have nothing to do with this card.
  if (number != oldNumber && !oldNumber.isEmpty()) {
    // The records follow their card.
    for (const char* t : {"tzb_gdzcbg", "tzb_gdzcjy", "tzb_gdzcbf"})
      ExecSql(QStringLiteral("update %1 set zc_bh=? where zc_bh=?").arg(QLatin1String(t)), {number, oldNumber});
  }
  NormaliseQuantities(number);
  AddCardParams(card);
  tx.commit();
}

// Makes a new card from the stored row under another number and returns the new serial, not the
// row id. Attachment names, depreciation figures and lent and disposed counts start empty or at
// zero.
QString CopyAssetCard(qint64 id, const QString& newNumber) {
  const QString number = Clean(newNumber);
  if (number.isEmpty()) throw AppError(QStringLiteral("资产编号必须填写！"));
  if (const QString r = AssetNumberRefusal(number, 0); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  RefuseAssetRight();
  RefuseAssetNumberTakenInWrite(number, 0);
  const QString serial = NextSerial(QStringLiteral("tzb_gdzc"), QStringLiteral("zc_sn"));
  // The column list stands in both the insert and the select, so the described fields are copied
  // inside the database. zc_sl is selected twice: the source's available units become both the
  // available units and the total of the copy.
  const int n = ExecSql(
      QStringLiteral("insert into tzb_gdzc (zc_sn,zc_bh,a_name,%1,zc_sl,zc_zsl,zc_jcsl,zc_bfsl,zc_fj,zc_fjname,zc_zjfs,"
                     "zc_djrq,zc_syrq,u_name,zc_ns,zc_ys,zc_byjz,zc_ljzj,zc_byzj,zc_bf) "
                     "select ?,?,?,%1,zc_sl,zc_sl,0,0,'','','','','','',0,0,0,0,0,0 from tzb_gdzc where id=?")
          .arg(QLatin1String(kCardColumns)),
      {serial, number, Op(), id});
  // The insert takes its row from the source card, so zero inserted rows means that the source no
  // longer exists.
  if (n == 0) throw AppError(QStringLiteral("该资产已被删除！"));
  // The copy holds the available units only: its value and salvage are theirs.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_je=(select case when coalesce(o.zc_zsl,0)>0 then coalesce(o.zc_je,0)*"
                         "coalesce(o.zc_sl,0)/o.zc_zsl else o.zc_je end from tzb_gdzc o where o.id=?), zc_czje=(select case"
                         " when coalesce(o.zc_zsl,0)>0 then coalesce(o.zc_czje,0)*coalesce(o.zc_sl,0)/o.zc_zsl else"
                         " o.zc_czje end from tzb_gdzc o where o.id=?) where zc_sn=?"),
          {id, id, serial});
  tx.commit();
  return serial;
}

// Removes the card row alone. Its records stay under the number, and AssetNumberRefusal then keeps
// that number from being given to another card.
void DeleteAssetCard(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  ExecSql(QStringLiteral("delete from tzb_gdzc where id=?"), {id});
  tx.commit();
}

void SetAssetsKeeperOrLocation(const QList<qint64>& ids, const QString& mode, const QString& value) {
  // The mode picks one of two fixed column names, which is why the column can be placed in the
  // statement text. A mode other than "cfdd" writes the keeper.
  const QString column = mode == QLatin1String("cfdd") ? QStringLiteral("zc_cfdd") : QStringLiteral("zc_bgr");
  const QString v = Clean(value);
  Transaction tx;
  RefuseAssetRight();
  // The cards share one transaction, so the change is committed for the whole selection or not at
  // all. An id that no longer exists updates nothing and does not stop the rest.
  for (qint64 id : ids) ExecSql(QStringLiteral("update tzb_gdzc set %1=? where id=?").arg(column), {v, id});
  tx.commit();
}

// ---------------------------------------------------------------- records

namespace {

// The record inserts below select from the card, so without a card they would insert no row and
// raise no error, while a document number would still be returned. This check turns that case into
// a message.
void RequireCard(const QString& number) {
  if (QueryValue(QStringLiteral("select count(*) from tzb_gdzc where zc_bh=?"), {number}).toInt() == 0)
    throw AppError(QStringLiteral("该资产已被删除！"));
}

// These twelve values are bound by position in both AddAssetChange and ModifyAssetChange, whose
// column lists follow the same order. The state is the fixed text for "in use", whatever the card
// says.
QVariantList ChangeValues(const TAssetChange& c) {
  return {Day(c.date), Clean(c.reason), QStringLiteral("在用"), Clean(c.keeper), Clean(c.applicant), Clean(c.dept),
          c.value, Clean(c.location), c.quantity, Clean(c.other), Clean(c.note), Clean(c.approver)};
}

void AddChangeParams(const TAssetChange& c) {
  AddAssetParamIfMissing(kAssetDept, c.dept);
  AddAssetParamIfMissing(kAssetKeeper, c.keeper);
  AddAssetParamIfMissing(kAssetUser, c.applicant);
  AddAssetParamIfMissing(kAssetApprover, c.approver);
}

// The value and quantity a change record names are figures like the card's own.
void RequireChangeFigures(const TAssetChange& c) {
  RequireRealFigure(c.quantity, QStringLiteral("资产数量"));
  RequireRealFigure(c.value, QStringLiteral("资产原值"));
}

}  // namespace

// Stores a change record that pairs the entered values with the card's present ones, and returns
// its document number. The card row itself is not updated here.
QString AddAssetChange(const QString& number, const TAssetChange& c) {
  RequireChangeFigures(c);
  Transaction tx;
  RefuseAssetRight();
  RequireCard(number);
  const QString djh = NextDocNo(QStringLiteral("tzb_gdzcbg"), QStringLiteral("gl_djh"), QStringLiteral("ZB"), Day(c.date));
  QVariantList v = ChangeValues(c);
  v << djh << number << Op() << number;
  // The last seven columns are read from the card within the insert, so they show the card as it
  // is at that moment. Ordering by id with limit 1 keeps the insert to a single record even if
  // several cards share the number. The number is bound twice, as a value and in the where clause.
  ExecSql(QStringLiteral("insert into tzb_gdzcbg (bg_rq,bg_yy,bg_hzt,bg_hbgr,bg_hsyr,bg_hbm,bg_hje,bg_hcfdd,bg_hsl,bg_qtxx,"
                         "bg_note,bg_shr,gl_djh,zc_bh,a_name,bg_qzt,bg_qbgr,bg_qsyr,bg_qbm,bg_qje,bg_qcfdd,bg_qsl) "
                         "select ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,zc_zt,zc_bgr,zc_syr,zc_bm,zc_je,zc_cfdd,zc_zsl "
                         "from tzb_gdzc where zc_bh=? order by id limit 1"),
          v);
  AddChangeParams(c);
  tx.commit();
  return djh;
}

void ModifyAssetChange(qint64 id, const TAssetChange& c) {
  RequireChangeFigures(c);
  Transaction tx;
  RefuseAssetRight();
  QVariantList v = ChangeValues(c);
  v << id;
  // Only the entered side of the record is rewritten. The values copied from the card when the
  // record was added, the asset number and the document number stay as they were.
  ExecSql(QStringLiteral("update tzb_gdzcbg set bg_rq=?,bg_yy=?,bg_hzt=?,bg_hbgr=?,bg_hsyr=?,bg_hbm=?,bg_hje=?,bg_hcfdd=?,"
                         "bg_hsl=?,bg_qtxx=?,bg_note=?,bg_shr=? where id=?"),
          v);
  AddChangeParams(c);
  tx.commit();
}

TAssetChange StoredAssetChange(qint64 id, QString* assetNumber) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_gdzcbg where id=?"), {id});
  TAssetChange c;
  // A missing record returns the structure as constructed and leaves assetNumber untouched, so the
  // caller should give that string a starting value.
  if (q.eof()) return c;
  if (assetNumber) *assetNumber = q.text(QStringLiteral("zc_bh"));
  c.date = QDate::fromString(q.text(QStringLiteral("bg_rq")).left(10), kDay);
  c.reason = q.text(QStringLiteral("bg_yy"));
  c.dept = q.text(QStringLiteral("bg_hbm"));
  c.keeper = q.text(QStringLiteral("bg_hbgr"));
  c.applicant = q.text(QStringLiteral("bg_hsyr"));
  c.approver = q.text(QStringLiteral("bg_shr"));
  c.location = q.text(QStringLiteral("bg_hcfdd"));
  c.other = q.text(QStringLiteral("bg_qtxx"));
  c.note = q.text(QStringLiteral("bg_note"));
  c.quantity = q.num(QStringLiteral("bg_hsl"));
  c.value = q.num(QStringLiteral("bg_hje"));
  return c;
}

void DeleteAssetChange(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  ExecSql(QStringLiteral("delete from tzb_gdzcbg where id=?"), {id});
  tx.commit();
}

// Gives the most that may be lent. When a record is being edited, its own units are already taken
// off the available ones, so they are added back: 4 available and 3 in this open record allow 7. A
// returned record adds nothing, because its units are available again.
double LendableQuantity(const QString& number, qint64 recordId) {
  double previous = 0;
  if (recordId)
    previous = QueryNumber(QStringLiteral("select coalesce(jy_sl,0) from tzb_gdzcjy where id=? and coalesce(jy_gh,'0')<>'1'"),
                           {recordId});
  return AssetQuantities(number).available + previous;
}

namespace {

void CheckQuantity(double q, double limit, const QString& tooMuch) {
  // Written as not greater than 0, so that NaN is refused along with zero and negative figures; a
  // test for q <= 0 would let NaN through.
  if (!(q > 0)) throw AppError(QStringLiteral("数量必须大于0！"));
  // The tolerance lets a quantity equal to the limit pass when the two differ only by floating
  // point noise.
  if (q > limit + 1e-9) throw AppError(tooMuch);
}

const QString kLendTooMuch = QStringLiteral("借用数量不能大于当前可借数量！");
const QString kDisposeTooMuch = QStringLiteral("报废数量不能大于当前可操作数量！");

}  // namespace

// The limit is checked inside the transaction, against the units available at the time of writing.
// The record then takes the card's department and keeper from the card row, and the card's lent
// count rises by the same quantity. Returns the new document number.
QString AddAssetLending(const QString& number, const TAssetLending& l) {
  Transaction tx;
  RefuseAssetRight();
  RequireCard(number);
  CheckQuantity(l.quantity, LendableQuantity(number, 0), kLendTooMuch);
  const QString djh = NextDocNo(QStringLiteral("tzb_gdzcjy"), QStringLiteral("gl_djh"), QStringLiteral("ZY"), Day(l.date));
  ExecSql(QStringLiteral("insert into tzb_gdzcjy (gl_djh,zc_bh,jy_rq,jy_nghrq,jy_sl,jy_bm,jy_syr,jy_shr,jy_note,jy_gh,"
                         "jy_ghtxt,jy_cbm,jy_cbgr,a_name) select ?,?,?,?,?,?,?,?,?,'0','未归还',zc_bm,zc_bgr,? "
                         "from tzb_gdzc where zc_bh=? order by id limit 1"),
          {djh, number, Day(l.date), Day(l.plannedReturn), l.quantity, Clean(l.dept), Clean(l.borrower), Clean(l.approver),
           Clean(l.note), Op(), number});
  // Only the lent count is changed; NormaliseQuantities derives the available units from it. Of 10
  // units with none lent, lending 3 leaves 7. Both statements belong together, or the available
  // figure would be out of date.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_jcsl=coalesce(zc_jcsl,0)+? where zc_bh=?"), {l.quantity, number});
  NormaliseQuantities(number);
  AddAssetParamIfMissing(kAssetDept, l.dept);
  AddAssetParamIfMissing(kAssetUser, l.borrower);
  AddAssetParamIfMissing(kAssetApprover, l.approver);
  tx.commit();
  return djh;
}

// Rewrites a lending record and, while it is still open, moves the card's lent count by the
// difference. The old quantity and the returned mark are read first, because the card's correction
// depends on both.
void ModifyAssetLending(qint64 id, const TAssetLending& l) {
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_bh,coalesce(jy_sl,0) as sl,coalesce(jy_gh,'0') as gh from tzb_gdzcjy where id=?"), {id});
  if (q.eof()) throw AppError(QStringLiteral("该记录已被删除！"));
  const QString number = q.text(QStringLiteral("zc_bh"));
  const bool returned = q.text(QStringLiteral("gh")) == QLatin1String("1");
  // A returned record no longer holds units of the card: only its texts and dates change.
  if (!returned) CheckQuantity(l.quantity, LendableQuantity(number, id), kLendTooMuch);
  // A returned record holds no units of the card, yet its quantity is still written.
  RequireRealFigure(l.quantity, QStringLiteral("借用数量"));
  ExecSql(QStringLiteral("update tzb_gdzcjy set jy_rq=?,jy_nghrq=?,jy_sl=?,jy_bm=?,jy_syr=?,jy_shr=?,jy_note=? where id=?"),
          {Day(l.date), Day(l.plannedReturn), l.quantity, Clean(l.dept), Clean(l.borrower), Clean(l.approver), Clean(l.note), id});
  if (!returned) {
    // The old quantity comes off and the new one goes on in one statement: with 5 lent in total
    // and this record going from 3 to 4, the card ends at 6. The count is not clamped between the
    // two steps.
    ExecSql(QStringLiteral("update tzb_gdzc set zc_jcsl=coalesce(zc_jcsl,0)-?+? where zc_bh=?"),
            {q.num(QStringLiteral("sl")), l.quantity, number});
    NormaliseQuantities(number);
  }
  AddAssetParamIfMissing(kAssetDept, l.dept);
  AddAssetParamIfMissing(kAssetUser, l.borrower);
  AddAssetParamIfMissing(kAssetApprover, l.approver);
  tx.commit();
}

TAssetLending StoredAssetLending(qint64 id, QString* assetNumber) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_gdzcjy where id=?"), {id});
  TAssetLending l;
  if (q.eof()) return l;
  if (assetNumber) *assetNumber = q.text(QStringLiteral("zc_bh"));
  l.date = QDate::fromString(q.text(QStringLiteral("jy_rq")).left(10), kDay);
  l.plannedReturn = QDate::fromString(q.text(QStringLiteral("jy_nghrq")).left(10), kDay);
  l.dept = q.text(QStringLiteral("jy_bm"));
  l.borrower = q.text(QStringLiteral("jy_syr"));
  l.approver = q.text(QStringLiteral("jy_shr"));
  l.note = q.text(QStringLiteral("jy_note"));
  l.quantity = q.num(QStringLiteral("jy_sl"));
  return l;
}

// Marks the record as returned and gives its units back to the card. The whole recorded quantity
// is returned at once; there is no partial return here.
void ReturnAssetLending(qint64 id, const QString& remark, const QDate& on) {
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_bh,coalesce(jy_sl,0) as sl,coalesce(jy_gh,'0') as gh from tzb_gdzcjy where id=?"), {id});
  if (q.eof()) throw AppError(QStringLiteral("该记录已被删除！"));
  // A second return would take the same units off the lent count again and so raise the available
  // units without reason.
  if (q.text(QStringLiteral("gh")) == QLatin1String("1")) throw AppError(QStringLiteral("该资产已经归还！"));
  const QString number = q.text(QStringLiteral("zc_bh"));
  ExecSql(QStringLiteral("update tzb_gdzcjy set jy_ghrq=?,jy_bz=?,jy_gh='1',jy_ghtxt='已归还' where id=?"),
          {Day(on), Clean(remark), id});
  ExecSql(QStringLiteral("update tzb_gdzc set zc_jcsl=coalesce(zc_jcsl,0)-? where zc_bh=?"), {q.num(QStringLiteral("sl")), number});
  NormaliseQuantities(number);
  tx.commit();
}

void DeleteAssetLending(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_bh,coalesce(jy_sl,0) as sl,coalesce(jy_gh,'0') as gh from tzb_gdzcjy where id=?"), {id});
  // A record that is already gone counts as deleted: nothing is written and no error is raised,
  // unlike in the modify and return operations.
  if (q.eof()) return;
  const QString number = q.text(QStringLiteral("zc_bh"));
  ExecSql(QStringLiteral("delete from tzb_gdzcjy where id=?"), {id});
  // Only an open lending still weighs on the card. A returned one gave its units back in
  // ReturnAssetLending, and subtracting them again would eat into other open lendings.
  if (q.text(QStringLiteral("gh")) != QLatin1String("1")) {
    ExecSql(QStringLiteral("update tzb_gdzc set zc_jcsl=coalesce(zc_jcsl,0)-? where zc_bh=?"), {q.num(QStringLiteral("sl")), number});
    NormaliseQuantities(number);
  }
  tx.commit();
}

// Works like LendableQuantity, but disposals have no returned state, so an edited record's own
// quantity is added back without a condition.
double DisposableQuantity(const QString& number, qint64 recordId) {
  double previous = 0;
  if (recordId) previous = QueryNumber(QStringLiteral("select coalesce(bf_sl,0) from tzb_gdzcbf where id=?"), {recordId});
  return AssetQuantities(number).available + previous;
}

// A disposal leaves the total alone and raises the disposed count, so the available units fall: 10
// in total with 3 lent and 2 disposed leaves 5. The card's stored value is not changed here.
QString AddAssetDisposal(const QString& number, const TAssetDisposal& d) {
  Transaction tx;
  RefuseAssetRight();
  RequireCard(number);
  CheckQuantity(d.quantity, DisposableQuantity(number, 0), kDisposeTooMuch);
  const QString djh = NextDocNo(QStringLiteral("tzb_gdzcbf"), QStringLiteral("gl_djh"), QStringLiteral("ZF"), Day(d.date));
  ExecSql(QStringLiteral("insert into tzb_gdzcbf (gl_djh,zc_bh,bf_rq,bf_sl,bf_yy,bf_fs,a_name) values (?,?,?,?,?,?,?)"),
          {djh, number, Day(d.date), d.quantity, Clean(d.reason), d.way, Op()});
  ExecSql(QStringLiteral("update tzb_gdzc set zc_bfsl=coalesce(zc_bfsl,0)+? where zc_bh=?"), {d.quantity, number});
  NormaliseQuantities(number);
  tx.commit();
  return djh;
}

void ModifyAssetDisposal(qint64 id, const TAssetDisposal& d) {
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_bh,coalesce(bf_sl,0) as sl from tzb_gdzcbf where id=?"), {id});
  if (q.eof()) throw AppError(QStringLiteral("该记录已被删除！"));
  const QString number = q.text(QStringLiteral("zc_bh"));
  CheckQuantity(d.quantity, DisposableQuantity(number, id), kDisposeTooMuch);
  ExecSql(QStringLiteral("update tzb_gdzcbf set bf_rq=?,bf_sl=?,bf_yy=?,bf_fs=? where id=?"),
          {Day(d.date), d.quantity, Clean(d.reason), d.way, id});
  // Replaces this record's share of the disposed count. The check before it already counted the
  // old quantity as available, so raising a record from 2 to 5 needs just 3 further available
  // units.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_bfsl=coalesce(zc_bfsl,0)-?+? where zc_bh=?"),
          {q.num(QStringLiteral("sl")), d.quantity, number});
  NormaliseQuantities(number);
  tx.commit();
}

TAssetDisposal StoredAssetDisposal(qint64 id, QString* assetNumber) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_gdzcbf where id=?"), {id});
  TAssetDisposal d;
  if (q.eof()) return d;
  if (assetNumber) *assetNumber = q.text(QStringLiteral("zc_bh"));
  d.date = QDate::fromString(q.text(QStringLiteral("bf_rq")).left(10), kDay);
  d.way = q.text(QStringLiteral("bf_fs"));
  d.reason = q.text(QStringLiteral("bf_yy"));
  d.quantity = q.num(QStringLiteral("bf_sl"));
  return d;
}

void DeleteAssetDisposal(qint64 id) {
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select zc_bh,coalesce(bf_sl,0) as sl from tzb_gdzcbf where id=?"), {id});
  if (q.eof()) return;
  const QString number = q.text(QStringLiteral("zc_bh"));
  ExecSql(QStringLiteral("delete from tzb_gdzcbf where id=?"), {id});
  // Deleting a disposal undoes it: its units leave the disposed count, and NormaliseQuantities
  // makes them available again. The quantity comes from the record as read before the deletion.
  ExecSql(QStringLiteral("update tzb_gdzc set zc_bfsl=coalesce(zc_bfsl,0)-? where zc_bh=?"), {q.num(QStringLiteral("sl")), number});
  NormaliseQuantities(number);
  tx.commit();
}

// ---------------------------------------------------------------- lists

void AssetRegisterSql(const TAssetFilter& f, QString* sql, QVariantList* params) {
  // The always true condition lets each filter be appended with a leading "and", whichever of them
  // are set. Each filter adds its text and its parameter together, so the order of the
  // placeholders is kept.
  QString where = QStringLiteral(" where 1=1");
  params->clear();
  if (!f.category.isEmpty() && f.category != kAllAssetCategories) {
    where += QStringLiteral(" and zc_lx=?");
    *params << f.category;
  }
  if (!f.dept.isEmpty() && f.dept != kAllAssetDepts) {
    where += QStringLiteral(" and zc_bm=?");
    *params << f.dept;
  }
  KeyCondition(f.key, {QStringLiteral("zc_bh"), QStringLiteral("zc_mc"), QStringLiteral("zc_ggxh"), QStringLiteral("zc_ms"),
                       QStringLiteral("zc_bgr"), QStringLiteral("zc_syr")},
               &where, params);
  *sql = QStringLiteral("select * from tzb_gdzc") + where + QStringLiteral(" order by id");
}

// Builds the list query for changes (kind 2), lendings (kind 3) or, for any other kind, disposals.
// The tables differ in their date column and searchable texts; columns carry the prefix r or c
// because both sides of the join have an asset number.
void AssetRecordsSql(int kind, const QDate& from, const QDate& to, const QString& key, QString* sql, QVariantList* params) {
  params->clear();
  QString table, date;
  QStringList keys;
  if (kind == 2) {
    table = QStringLiteral("tzb_gdzcbg");
    date = QStringLiteral("bg_rq");
    keys = {QStringLiteral("r.zc_bh"), QStringLiteral("c.zc_mc"), QStringLiteral("r.bg_hbm"), QStringLiteral("r.gl_djh"),
            QStringLiteral("r.bg_yy")};
  } else if (kind == 3) {
    table = QStringLiteral("tzb_gdzcjy");
    date = QStringLiteral("jy_rq");
    keys = {QStringLiteral("r.zc_bh"), QStringLiteral("c.zc_mc"), QStringLiteral("r.jy_bz"), QStringLiteral("r.gl_djh"),
            QStringLiteral("r.jy_note")};
  } else {
    table = QStringLiteral("tzb_gdzcbf");
    date = QStringLiteral("bf_rq");
    keys = {QStringLiteral("r.zc_bh"), QStringLiteral("c.zc_mc"), QStringLiteral("r.bf_yy"), QStringLiteral("r.gl_djh")};
  }
  // Both ends of the date range are included. The bounds are bound before the keyword, matching
  // the order in which their placeholders appear.
  QString where = QStringLiteral(" where r.%1>=? and r.%1<=?").arg(date);
  *params << Day(from) << Day(to);
  // The card side of the join is grouped by number, so a record is not repeated when cards share
  // one. It is an inner join: records whose card is gone do not appear in this list.
  KeyCondition(key, keys, &where, params);
  *sql = QStringLiteral("select r.*, c.zc_mc from %1 r join (select zc_bh, min(zc_mc) as zc_mc from tzb_gdzc group by zc_bh) c "
                        "on c.zc_bh=r.zc_bh")
             .arg(table) +
         where + QStringLiteral(" order by r.id desc");
}

// Here the number is the record's document number, not the asset's. The left join still finds a
// record whose card has been deleted, only without a name. Kind 2 reads the changes and any other
// kind the lendings.
void AssetRecordPrintSql(int kind, const QString& number, QString* sql, QVariantList* params) {
  *params = {number};
  *sql = QStringLiteral("select r.*, c.zc_mc from %1 r left join (select zc_bh, min(zc_mc) as zc_mc from tzb_gdzc group by "
                        "zc_bh) c on c.zc_bh=r.zc_bh where r.gl_djh=? order by r.id")
             .arg(kind == 2 ? QStringLiteral("tzb_gdzcbg") : QStringLiteral("tzb_gdzcjy"));
}

void AssetCardPrintSql(const QList<qint64>& ids, QString* sql, QVariantList* params) {
  params->clear();
  QStringList marks;
  for (qint64 id : ids) {
    marks << QStringLiteral("?");
    *params << id;
  }
  // With no cards chosen, "in (null)" matches no row, so the query runs and returns an empty
  // result with the usual columns. In the label text below, each column goes through coalesce,
  // because one null would make the whole concatenation null.
  if (marks.isEmpty()) marks << QStringLiteral("null");
  *sql = QStringLiteral(
             "select *, '编号：'||coalesce(zc_bh,'')||',名称:'||coalesce(zc_mc,'')||',型号：'||coalesce(zc_ggxh,'')"
             "||',使用部门：'||coalesce(zc_bm,'')||',保管人：'||coalesce(zc_bgr,'')||',使用人：'||coalesce(zc_syr,'')"
             "||',单位：'||coalesce(zc_dw,'')||',购置日期：'||coalesce(zc_rq,'')||',使用年限：'||coalesce(zc_synx,0)"
             "||',存放地点：'||coalesce(zc_cfdd,'')||',备注：'||coalesce(zc_bz,'')||',附加说明：'||coalesce(zc_note,'') as ewmtxt "
             "from tzb_gdzc where id in (%1) order by id")
             .arg(marks.join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- depreciation

void AssetUsage(const QDate& purchased, const QDateTime& now, int* years, int* months) {
  *years = *months = 0;
  const QDateTime start(purchased, QTime(0, 0));
  const qint64 ms = start.msecsTo(now);
  if (!purchased.isValid() || ms <= 0) return;  // nothing is used up before the purchase
  // Average lengths are used, 365.25 days for a year and a twelfth of that, 30.4375, for a month.
  // Months count from the purchase and are not the rest after the years: 400 days give 1 year and
  // 13 months. After exactly 365 days the result is still 0 years and 11 months.
  constexpr double kDayMs = 86400000.0;
  *years = int(std::floor(double(ms) / (365.25 * kDayMs)));
  *months = int(std::floor(double(ms) / (30.4375 * kDayMs)));
}

namespace {

// The yearly amounts of the method over the life; empty for an unknown method.
std::vector<double> YearlyAmounts(double base, double cost, double salvage, int life, const QString& method) {
  std::vector<double> y;
  if (method == QLatin1String("0")) {
    y.assign(size_t(life), base / life);
  } else if (method == QLatin1String("1")) {
    // The rate applies to what is left of the full cost, with salvage ignored until the end. For a
    // cost of 10000, salvage 400 and a life of 5 the rate is 0.4: the first three years take 4000,
    // 2400 and 1440, and the last two share the remaining 1760 at 880 each.
    const double r = 2.0 / life;
    double sum = 0;
    for (int i = 1; i <= life - 2; ++i) {
      y.push_back(cost * std::pow(1 - r, i - 1) * r);
      sum += y.back();
    }
    // The last two years (the only year of a one-year life) share what is left above salvage.
    const int tail = std::min(life, 2);
    for (int i = 0; i < tail; ++i) y.push_back((cost - sum - salvage) / tail);
  } else if (method == QLatin1String("2")) {
    // The weights run from the life down to 1 and add up to s. A life of 5 gives s = 15, so a base
    // of 9600 is spread as 3200, 2560, 1920, 1280 and 640.
    const double s = life * (life + 1) / 2.0;
    for (int i = 1; i <= life; ++i) y.push_back(base * (life - i + 1) / s);
  }
  // A high salvage can make the declining balance tail negative: with cost 10000, salvage 3000 and
  // a life of 5, the last two years would be -420 each. They become 0, and Accumulated caps the
  // 7840 already taken at the base of 7000.
  for (double& v : y) v = std::max(v, 0.0);
  return y;
}

// Adds the full years and then a twelfth of the current year's amount per month. In the declining
// example with salvage 400, 30 months give 4000 + 2400 + 1440 * 6 / 12 = 7120. Months beyond the
// life add nothing.
double Accumulated(const std::vector<double>& yearly, double base, int months) {
  double a = 0;
  const int full = months / 12;
  for (int i = 0; i < full && i < int(yearly.size()); ++i) a += yearly[size_t(i)];
  if (full < int(yearly.size())) a += yearly[size_t(full)] * (months % 12) / 12.0;
  return std::min(a, base);
}

}  // namespace

TDepreciation ComputeDepreciation(double cost, double salvage, int life, const QString& method, int months) {
  TDepreciation d;
  // A life of zero or less counts as one year, because the yearly amounts divide by it. The import
  // and old rows can hold such a life.
  if (life < 1) life = 1;
  if (months < 0) months = 0;
  // Salvage above cost leaves nothing to depreciate, so the base is 0 and the net value stays at
  // cost.
  const double base = std::max(cost - salvage, 0.0);
  const std::vector<double> yearly = YearlyAmounts(base, cost, salvage, life, method);
  // An unknown method code has no yearly amounts, so the result is returned as constructed and no
  // figure is computed.
  if (yearly.empty()) return d;
  d.accumulated = Accumulated(yearly, base, months);
  // The month's amount is the difference between two accumulated totals, so it follows the cap and
  // the change of year by itself. In the same example, 7120 after 30 months less 7000 after 29
  // gives 120; once the life is over the difference is 0.
  d.monthly = months > 0 ? d.accumulated - Accumulated(yearly, base, months - 1) : 0;
  d.net = cost - d.accumulated;
  return d;
}

// Recomputes the figures of the whole register from purchase date, value, salvage, life and
// method, never from the previous run's results, so running it twice for the same moment gives the
// same figures. One transaction covers all cards: an unreal value throws and none of the run is
// committed.
TDepreciationRun RunDepreciation(const QDateTime& now) {
  TDepreciationRun run;
  Transaction tx;
  RefuseAssetRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select id,zc_bh,zc_rq,zc_zjys,coalesce(zc_synx,0) as synx,coalesce(zc_je,0) as je,"
                              "coalesce(zc_czje,0) as czje from tzb_gdzc order by id"));
  for (; !q.eof(); q.next()) {
    const QDate purchased = QDate::fromString(q.text(QStringLiteral("zc_rq")).trimmed(), kDay);
    // Without a readable purchase date no usage can be measured. The card keeps the figures it
    // had, and its number is reported in skipped.
    if (!purchased.isValid()) {
      run.skipped << q.text(QStringLiteral("zc_bh"));
      continue;
    }
    // A value that is no real figure (written by no dialog) stops the run before it spreads.
    const QString number = q.text(QStringLiteral("zc_bh"));
    RequireRealFigure(q.num(QStringLiteral("je")), QStringLiteral("资产") + number + QStringLiteral("的资产原值"));
    RequireRealFigure(q.num(QStringLiteral("czje")), QStringLiteral("资产") + number + QStringLiteral("的资产残值"));
    int years = 0, months = 0;
    AssetUsage(purchased, now, &years, &months);
    const TDepreciation d = ComputeDepreciation(q.num(QStringLiteral("je")), q.num(QStringLiteral("czje")),
                                                q.integer(QStringLiteral("synx")), q.text(QStringLiteral("zc_zjys")), months);
    ExecSql(QStringLiteral("update tzb_gdzc set zc_ns=?,zc_ys=?,zc_byjz=?,zc_ljzj=?,zc_byzj=? where id=?"),
            {years, months, d.net, d.accumulated, d.monthly, q.field(QStringLiteral("id"))});
    ++run.cards;
  }
  tx.commit();
  return run;
}

// ---------------------------------------------------------------- import

namespace {

// ok only tells whether the text was read as a number. Text such as "inf" can be read yet is not
// finite, so the fallback is returned although ok is true.
double NumberOr(const QString& text, double fallback, bool* ok = nullptr) {
  bool good = false;
  const double v = text.toDouble(&good);
  if (ok) *ok = good;
  return good && std::isfinite(v) ? v : fallback;
}

// Rows added without a key get the next serials of their table.
void GiveSerials(const QString& table, const QString& column) {
  // Rows are numbered in id order, so serials follow the order of insertion. Each serial is stored
  // before the next one is asked for, and rows that already have one are left alone.
  TQuery q;
  OpenQuery(q, QStringLiteral("select id from %1 where coalesce(%2,'')='' order by id").arg(table, column));
  for (; !q.eof(); q.next())
    ExecSql(QStringLiteral("update %1 set %2=? where id=?").arg(table, column),
            {NextSerial(table, column), q.field(QStringLiteral("id"))});
}

}  // namespace

// Reads the first sheet into the staging table and judges each row, without adding any card yet.
// Rejected rows are staged too, with the reason, so that they can be shown. Returns how many rows
// were read and rejected.
TAssetImportCount StageAssetWorkbook(const QString& path) {
  const QStringList sheets = ExcelSheetNames(path);
  if (sheets.isEmpty()) throw AppError(QStringLiteral("工作簿中没有工作表"));
  TAssetImportCount count;
  Transaction tx;
  RefuseAssetRight();
  const QString op = Op();
  // Clears what an earlier reading left under the same account and key. The other staging
  // statements use the same two conditions, so they see just these rows.
  ExecSql(QStringLiteral("delete from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {op});
  // Serials are given out by the import itself, inside its transaction: a card added by hand
  // between the reading and the import would otherwise share one.
  static const int kLen[19] = {32, 32, 64, 32, 32, 0, 0, 0, 16, 0, 16, 32, 64, 32, 32, 32, 64, 200, 200};
  // Row by row: the whole sheet is checked before the first row comes.
  ReadExcelRows(path, sheets.first(), [](const QStringList&) {}, [&](const QStringList& row) {
    ++count.read;
    // The nineteen cells follow the header order of EnsureAssetTemplate. row.value gives an empty
    // text for a cell missing at the end of a short row. A length of 0 marks the four numeric
    // columns, which are not cut, since cutting digits would change the figure.
    QString cell[19];
    for (int c = 0; c < 19; ++c) {
      cell[c] = row.value(c).trimmed();
      if (kLen[c] > 0) cell[c] = cell[c].left(kLen[c]);
    }
    const QString number = cell[0];
    // Refused for an empty number, for one that a card or leftover records hold, and for one
    // staged from an earlier row of this workbook. The first row with a number therefore wins, and
    // later ones are rejected even if that first row was rejected itself.
    const bool taken =
        number.isEmpty() ||
        NumberTaken(number, 0) ||
        QueryValue(QStringLiteral("select count(*) from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() and zc_bh=?"), {op, number}).toInt() > 0;
    const double qty = NumberOr(cell[5], 0), price = NumberOr(cell[6], 0), rate = NumberOr(cell[7], 0);
    bool lifeOk = false;
    // A life that is empty or no number becomes 5 years; a fraction is cut off, so 8.7 becomes 8.
    const double lifeNum = NumberOr(cell[9], 5, &lifeOk);
    const int life = lifeOk ? int(lifeNum) : 5;
    // Value and salvage are computed from the row and not read from the sheet: 10 units at 200
    // with a rate of 5 give 2000 and 100.
    const double je = price * qty, czje = je * rate / 100;
    // A row whose figures, or the value and salvage they make, are no real figure is kept out
    // like a taken number: the depreciation run and the statements would carry it.
    // The rule of the card's own figures: quantity and price not below 0.
    const bool unreal = !taken && !FiguresRefusal({{qty, QString(), FigureSign::NotNegative},
                                                   {price, QString(), FigureSign::NotNegative},
                                                   {rate, QString()},
                                                   {je, QString()},
                                                   {czje, QString()}})
                                       .isEmpty();
    // A figure that is not real is kept as empty on the rejected row (the data module binds none).
    const auto shown = [](double v) { return IsRealFigure(v) ? QVariant(v) : QVariant(); };
    const bool rejected = taken || unreal;
    if (rejected) ++count.rejected;
    const QString code = AssetMethodCode(cell[8]);
    const QString methodName = AssetMethodNames().at(code.toInt());
    const QString sn;
    // The last two values are the reason and the flag. ImportStagedAssets takes only rows with
    // flag 0, while flag 2 keeps a rejected row visible until the staging is cleared. A taken
    // number is reported ahead of unreal figures, which are not tested in that case.
    ExecSql(QStringLiteral("insert into tzb_gdzctmp (w_key,zc_sn,zc_bh,zc_lx,zc_mc,zc_ggxh,zc_dw,zc_bgr,zc_syr,zc_sl,zc_dj,zc_je,"
                           "zc_czlv,zc_czje,zc_synx,zc_bm,zc_rq,zc_cfdd,zc_sccs,zc_zt,zc_zjys,zc_zjtxt,zc_bz,zc_ms,zc_note,"
                           "zc_tm,a_name,zc_fj,zc_flag) values (qw_wkey(),coalesce(?,''),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'在用',?,?,?,?,'',?,?,?,?)"),
            {sn, number, cell[1], cell[2], cell[3], cell[4], cell[14], cell[13], shown(qty), shown(price), shown(je),
             shown(rate), shown(czje), life, cell[11],
             cell[10], cell[12], cell[16], code, methodName, cell[18], cell[17], cell[15], op,
             taken ? kImportRowTaken : unreal ? kImportRowUnreal : kImportRowOk,
             rejected ? QStringLiteral("2") : QStringLiteral("0")});
    return true;
  });
  tx.commit();
  return count;
}

// The caller binds one parameter, the account name the rows were staged under. Accepted and
// rejected rows both come back, in sheet order.
QString AssetStagingSql() {
  return QStringLiteral("select * from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() order by id");
}

// Turns the accepted staged rows into cards in one transaction. The order is fixed: recheck,
// insert the cards, number them, fill the category and parameter lists from the staged texts, and
// clear the staging last, since the earlier steps still read it.
void ImportStagedAssets() {
  const QString op = Op();
  Transaction tx;
  RefuseAssetRight();
  // What the reading checked is looked at again with the import's lock held: a number taken
  // since the workbook was read refuses the import.
  TQuery staged;
  OpenQuery(staged, QStringLiteral("select zc_bh from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() and zc_flag='0' order by id"), {op});
  for (; !staged.eof(); staged.next()) {
    const QString number = staged.text(QStringLiteral("zc_bh"));
    RefuseInWrite(NumberTaken(number, 0) ? StagedRowOutdated(number, QStringLiteral("资产编号已存在")) : QString());
  }
  // A staged row changed since it was checked is refused with the card's own rule (its bound,
  // kLargestFigure, written out: the data module binds no figure that large).
  if (!QueryValue(QStringLiteral("select 1 from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() and zc_flag='0' and not (coalesce(zc_sl,0)>=0 "
                                 "and coalesce(zc_dj,0)>=0 and abs(coalesce(zc_sl,0))<1e15 and abs(coalesce(zc_dj,0))<1e15 "
                                 "and abs(coalesce(zc_je,0))<1e15 and abs(coalesce(zc_czje,0))<1e15) limit 1"),
                  {op})
           .isNull())
    throw AppError(QStringLiteral("资产数量或单价不是有效的数值！"));
  // Numbers taken since the workbook was read are refused here too.
  ExecSql(QStringLiteral("insert into tzb_gdzc (zc_sn,zc_bh,zc_lx,zc_mc,zc_ggxh,zc_dw,zc_bgr,zc_syr,zc_sl,zc_dj,zc_je,zc_czlv,"
                         "zc_czje,zc_synx,zc_bm,zc_rq,zc_cfdd,zc_sccs,zc_zt,zc_zjys,zc_zjtxt,zc_bz,zc_ms,zc_tm,zc_note,a_name,"
                         "zc_jcsl,zc_bfsl,zc_zsl,zc_fj,zc_fjname,zc_ns,zc_ys,zc_byjz,zc_ljzj,zc_byzj,zc_bf) "
                         "select '',t.zc_bh,t.zc_lx,t.zc_mc,t.zc_ggxh,t.zc_dw,t.zc_bgr,t.zc_syr,t.zc_sl,t.zc_dj,t.zc_je,"
                         "t.zc_czlv,t.zc_czje,t.zc_synx,t.zc_bm,t.zc_rq,t.zc_cfdd,t.zc_sccs,t.zc_zt,t.zc_zjys,t.zc_zjtxt,"
                         "t.zc_bz,t.zc_ms,t.zc_tm,t.zc_note,t.a_name,0,0,t.zc_sl,'','',0,0,0,0,0,0 from tzb_gdzctmp t "
                         "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and t.zc_flag='0' order by t.id"),
          {op});
  // The cards were inserted with an empty serial, which is how GiveSerials finds them. It has to
  // run before the commit, or cards without a serial would become visible.
  GiveSerials(QStringLiteral("tzb_gdzc"), QStringLiteral("zc_sn"));
  // coalesce inside the subquery matters: a single null name in the list would make "not in" yield
  // null for unlisted names, and no new category would be added.
  ExecSql(QStringLiteral("insert into tzb_gdzclb (lb_name) select distinct zc_lx from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() and "
                         "coalesce(zc_lx,'')<>'' and zc_lx not in (select coalesce(lb_name,'') from tzb_gdzclb)"),
          {op});
  GiveSerials(QStringLiteral("tzb_gdzclb"), QStringLiteral("lb_sn"));
  // The position in this array plus one is the parameter kind written to gs_flag. Reordering the
  // columns would file departments, keepers, users and units under each other's lists.
  const char* columns[4] = {"zc_bm", "zc_bgr", "zc_syr", "zc_dw"};
  for (int k = 0; k < 4; ++k)
    ExecSql(QStringLiteral("insert into tzb_gdzccs (gs_name,gs_flag) select distinct %1,? from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey() "
                           "and coalesce(%1,'')<>'' and %1 not in (select coalesce(gs_name,'') from tzb_gdzccs where gs_flag=?)")
                .arg(QLatin1String(columns[k])),
            {QString::number(k + 1), op, QString::number(k + 1)});
  GiveSerials(QStringLiteral("tzb_gdzccs"), QStringLiteral("gs_sn"));
  // Rejected rows go as well, so running the import a second time finds nothing to add.
  ExecSql(QStringLiteral("delete from tzb_gdzctmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {op});
  tx.commit();
}

QString AssetImportSummary(const TAssetImportCount& c) {
  return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n重复的资产编号不能导入！")
      .arg(c.read)
      .arg(c.imported())
      .arg(c.rejected);
}

QString EnsureAssetTemplate() {
  const QString path = ProgramPath(QStringLiteral("模板文件/固定资产模板.xlsx"));
  // An existing template is returned as it is and never rewritten, so changes made to the file
  // stay. To get a fresh one, the file has to be removed first.
  if (QFileInfo::exists(path)) return path;
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    throw AppError(QStringLiteral("无法创建模板文件夹：") + QFileInfo(path).absolutePath());
  // The import reads cells by position and not by header text, so this order has to match the cell
  // numbers used in StageAssetWorkbook.
  static const char* kHeaders[] = {"资产编号", "资产类别", "资产名称", "规格型号", "计量单位", "数量", "单价",
                                   "残值率(%)", "折旧方法", "使用年限", "购置日期", "使用部门", "存放地点", "使用人",
                                   "保管人", "条码", "生产厂商", "描述", "备注"};
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw AppError(QStringLiteral("无法写入模板文件：") + path);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  for (int c = 0; c < int(std::size(kHeaders)); ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), kHeaders[c], nullptr);
  // libxlsxwriter assembles the file when the workbook is closed, so a folder or disk that cannot
  // be written shows up here and not at the single cell writes. The call also frees the workbook.
  if (workbook_close(book) != LXW_NO_ERROR) throw AppError(QStringLiteral("无法写入模板文件：") + path);
  return path;
}
