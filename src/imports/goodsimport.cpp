/*
 * Brings workbook data into the goods tables along separate paths: new goods with opening stock,
 * one price column, shelf names and extra units. New goods are first listed by ListGoodsRows and
 * then read again from the same sheet by ImportGoods. Prices and shelves are written in one pass
 * that also records a result for each row in tzb_tempspxf, while extra units are staged in
 * tzb_tempspxf2 and written later by ImportStagedExtraUnits. Each of these writes runs in one
 * transaction and checks the goods right inside it. A row that fails its checks gets a message and
 * the run goes on, whereas an AppError ends the run.
 */
#include "imports/goodsimport.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/openingstock.h"
#include "ledger/postingutil.h"
#include "masterdata/extraunitlogic.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsfields.h"
#include "masterdata/spxxgl_addlogic.h"
#include "platform/apperror.h"

#include <cmath>

namespace {


const QString kGoods = QStringLiteral("tzb_goods");

// Every import of the goods list writes goods: the goods list's right (qtcz 1) of the account as
// it stands inside the import's write, refused with the main window's text.
void RefuseGoodsRight() { RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！")); }

// The next code after a running automatic code, keeping its width.
QString NextRunningCode(const QString& code) {
  // "0099" becomes "0100", and "999" grows to "1000". A code that is not a whole number, or too
  // long for 64 bits, comes back unchanged, and CodeCounter then finds it taken and looks up a new
  // one.
  bool ok = false;
  const qlonglong n = code.toLongLong(&ok);
  if (!ok) return code;
  return QString::number(n + 1).rightJustified(code.size(), QLatin1Char('0'));
}

// Adds a name to a pick table once; an empty or known name changes nothing. Table and column names
// are pasted into the SQL text, so they must be constants of the program, while the name from the
// workbook is bound.
void AddToList(const QString& table, const QString& snColumn, const QString& nameColumn, const QString& name) {
  if (name.isEmpty()) return;
  if (!QueryScalar(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(table, nameColumn), {name}).isEmpty()) return;
  ExecSql(QStringLiteral("insert into %1 (%2, %3) values (?,?)").arg(table, snColumn, nameColumn),
          {NextSerial(table, snColumn), name});
}

// Number fields of the goods catalogue: the columns they fill.
struct NumberField {
  // One workbook value can fill several columns: a g_jj of 12.5 is written to g_jj, g_scjj, g_cbj
  // and g_pjjj alike.
  const char* field;
  std::vector<const char*> columns;
};
// The order of this list decides which column a row with several bad numbers is refused for.
const std::vector<NumberField>& GoodsNumberFields() {
  static const std::vector<NumberField> k = {
      {"g_jj", {"g_jj", "g_scjj", "g_cbj", "g_pjjj"}},
      {"g_sj", {"g_sj"}},   {"g_sj1", {"g_sj1"}}, {"g_sj2", {"g_sj2"}}, {"g_sj3", {"g_sj3"}},
      {"g_sj4", {"g_sj4"}}, {"g_sj5", {"g_sj5"}}, {"g_lsj", {"g_lsj"}}, {"g_zdkc", {"g_zdkc"}},
      {"g_kc", {"g_kc"}}};
  return k;
}

// Looks up the caption of a field so that messages name the column as the import catalogue does.
QString Caption(const QString& fieldId) {
  return QueryScalar(QStringLiteral("select i_fieldname from tzb_import where i_tablename='tzb_goods' and i_fieldid=? "
                                    "order by id limit 1"),
                     {fieldId});
}

// Automatic codes of one run: the class's next code is looked up once and then counted on
// (looking it up per row walks all codes of the class, which grows with every row).
class CodeCounter {
public:
  // The counted code is used only while it belongs to the class and is free. Class 7 has the start
  // "700", so a count from 700999 to 701000 has left it and NextGoodsSn is asked again. The same
  // happens when an earlier row brought that very code with it.
  QString next(int classKey) {
    const QString prefix = QString::number(classKey);
    QString code = next_.value(classKey);
    if (code.isEmpty() || !code.startsWith(prefix.size() >= 3 ? prefix : prefix.leftJustified(3, QLatin1Char('0'))) ||
        ValueExists(kGoods, QStringLiteral("g_sn"), code))
      code = NextGoodsSn(prefix);
    // Stored already counted on: after handing out 700005 the class holds 700006 for its next row.
    next_[classKey] = NextRunningCode(code);
    return code;
  }

private:
  QHash<int, QString> next_;
};

}  // namespace

QStringList GoodsTemplateHeaders() {
  QStringList h;
  for (const TImportField& f : ImportCatalogue(kGoods)) h << f.caption;
  return h;
}

// Replaces the import list with one line for each named row and returns their number. ImportGoods
// needs this list and refuses to run when it is empty.
int ListGoodsRows(const ExcelRows& sheet, const TGoodsImportOptions& opt, bool selectAll) {
  const TImportColumns cols(sheet);
  Transaction tx;
  ClearImportRows();
  int listed = 0;
  // Without a name column nothing can be listed; the old list is still cleared and the result is
  // 0.
  if (cols.bound(QStringLiteral("g_name"))) {
    // These codes are only for display. ImportGoods draws its own through CodeCounter, so the ones
    // finally given can differ.
    QString running = opt.autoCode ? NextGoodsSn(QString::number(opt.classKey)) : QString();
    sheet.forEach([&](const QStringList& row) {
      QString code = opt.autoCode ? running : ImportText(cols.cell(row, QStringLiteral("g_sn")));
      if (opt.autoCode) running = NextRunningCode(running);
      const QString name = ImportText(cols.cell(row, QStringLiteral("g_name"))).left(64);
      if (name.isEmpty()) return true;
      // Marks a row without its own code; ImportGoods gives it an automatic one.
      if (code.isEmpty()) code = QStringLiteral("------");
      AddImportRow(QLatin1Char('[') + code + QLatin1Char(']') + name, selectAll);
      ++listed;
      return true;
    });
  }
  tx.commit();
  return listed;
}

TImportCount ImportGoods(const ExcelRows& sheet, const TGoodsImportOptions& opt) {
  // Asked before the transaction opens, like the warehouse, so these refusals touch no data.
  if (ImportRowIds().empty()) throw AppError(kImportNoData);
  const QString warehouseName =
      QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {opt.warehouseSn});
  // An unknown warehouse code gives an empty name, so a missing choice and a deleted warehouse get
  // the same message.
  if (opt.warehouseSn.isEmpty() || warehouseName.isEmpty()) throw AppError(QStringLiteral("请选择导入仓库！"));
  // The chosen warehouse and class, as every goods entry holds them, read again with the
  // import's lock held: another workstation may have deleted either since the dialog listed it,
  // and goods, stock and opening rows would name what no longer exists.
  Transaction tx;
  RefuseGoodsRight();
  RefuseMissingWarehouse(opt.warehouseSn);
  // An empty class means that each row names its own, which importRow looks up.
  if (!opt.classSn.isEmpty()) RequireGoodsClassInWrite(opt.classSn);
  const TImportColumns cols(sheet);
  // Every imported goods item gets this supplier; with several defaults the lowest id wins.
  const QString defaultSupplier =
      QueryScalar(QStringLiteral("select ghs_sn from tzb_ghsxx where coalesce(ghs_default,0)<>0 order by id limit 1"));
  const bool classPerRow = opt.classSn.isEmpty();
  auto cell = [&](const QStringList& row, const char* f) { return ImportText(cols.cell(row, QLatin1String(f))); };

  CodeCounter codes;
  // Handles one row. Each refusal returns before codes.next and before the first write, so a
  // refused row leaves nothing behind in the shared transaction and uses up no code.
  auto importRow = [&](const QStringList& row) -> TImportRowResult {
    const QString rawName = cell(row, "g_name");
    // A straight apostrophe is stored as the character U+2018, in names here and in codes below.
    // Comparisons with stored values must use the changed text.
    const QString name = QString(rawName).replace(QLatin1Char('\''), QChar(0x2018)).left(128);
    const QString unitRaw = cols.cell(row, QStringLiteral("dw_name"));
    if (ImportText(unitRaw).isEmpty()) {
      return {false, QStringLiteral("导入失败,单位不能为空!")};
    }
    // Copies, because with a class per row each row sets its own.
    QString classSn = opt.classSn;
    int classKey = opt.classKey;
    if (classPerRow) {
      const QString className = cell(row, "gc_name");
      if (className.isEmpty()) {
        return {false, QStringLiteral("导入失败,商品类别不能为空!")};
      }
      // Class names need not be unique: the lowest id that has a class code is taken.
      TQuery c;
      OpenQuery(c, QStringLiteral("select gc_sn, gc_cid from tzb_goodsclass where gc_name=? and coalesce(gc_sn,'')<>'' "
                                  "order by id limit 1"),
                {className});
      if (c.eof()) {
        return {false, QStringLiteral("导入失败,商品类别不存在!")};
      }
      classSn = c.text(QStringLiteral("gc_sn"));
      classKey = c.integer(QStringLiteral("gc_cid"));
    }
    // Number cells are checked before anything is written, so that a row either goes in
    // whole or is refused with the column it stumbled on.
    QHash<QString, double> numbers;
    QString badNumber;
    for (const NumberField& f : GoodsNumberFields()) {
      const QString id = QLatin1String(f.field);
      const QString text = cell(row, f.field);
      double v = 0;
      // An empty cell is not an error and counts as 0.
      if (!text.isEmpty() && !ImportNumber(text, &v)) {
        badNumber = id;
        break;
      }
      numbers.insert(id, v);
    }
    if (!badNumber.isEmpty()) {
      return {false, QStringLiteral("导入失败,%1必须为数字!").arg(Caption(badNumber))};
    }
    // Prices and the opening stock are never negative (a negative price would become a negative
    // opening value and average cost); the lower limit is a whole number, as the entry rounds it.
    for (const NumberField& f : GoodsNumberFields()) {
      const QString id = QLatin1String(f.field);
      if (id != QLatin1String("g_zdkc") && numbers.value(id) < 0)
        return {false, QStringLiteral("导入失败,%1不能为负数!").arg(Caption(id))};
    }
    // Every figure, and the opening value price and stock make together, within the money
    // columns' range, as the goods entry holds them.
    for (const NumberField& f : GoodsNumberFields()) {
      const QString id = QLatin1String(f.field);
      if (!IsRealFigure(numbers.value(id)))
        return {false, QStringLiteral("导入失败,%1不是有效的数值!").arg(Caption(id))};
    }
    // Price and stock can each be in range while their product is not: 1e9 times 1e8 is 1e17.
    if (!IsRealFigure(numbers.value(QStringLiteral("g_jj")) * numbers.value(QStringLiteral("g_kc"))))
      return {false, QStringLiteral("导入失败,期初金额不是有效的数值!")};
    // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    numbers[QStringLiteral("g_zdkc")] = std::round(numbers.value(QStringLiteral("g_zdkc")));
    // The opening stock as the goods entry keeps it (at the quantity decimals), in the goods' stock
    // as in its opening rows.
    numbers[QStringLiteral("g_kc")] = posting::KeptQty(numbers.value(QStringLiteral("g_kc")));
    // A drawn code is taken only by a row that passes every check, so codes stay gapless.
    QString code;
    // With automatic codes the workbook's own code is ignored and code stays empty until
    // codes.next.
    if (!opt.autoCode) {
      code = cell(row, "g_sn").replace(QLatin1Char('\''), QChar(0x2018));
      // Refused rather than cut, since a cut code would be a different one and could meet another
      // item's.
      if (code.size() > 32) {
        return {false, QStringLiteral("导入失败,商品编号太长!")};
      }
      // Goods inserted earlier in this run count too, so the second of two rows with the same code
      // is refused.
      if (!code.isEmpty() && ValueExists(kGoods, QStringLiteral("g_sn"), code)) {
        return {false, QStringLiteral("导入失败,商品编号已经存在!")};
      }
    }
    // Cut before the comparison, so that the text compared is the text stored.
    const QString barcode = cell(row, "g_sptm").left(64);
    // A goods item without a barcode never collides with another one without.
    if (opt.uniqueBarcode && BarcodeOfOtherGoods(barcode, {})) {
      return {false, QStringLiteral("导入失败,商品条码已经存在!")};
    }
    // Compares the name as it will be stored, with its apostrophes replaced and its length cut.
    if (opt.uniqueName && ValueExists(kGoods, QStringLiteral("g_name"), name)) {
      return {false, QStringLiteral("导入失败,商品名称已经存在!")};
    }
    // Covers automatic coding and also a row with an empty code cell in the other mode.
    if (code.isEmpty()) code = codes.next(classKey);
    // An unknown or missing type does not refuse the row. It is stored as 其他, and typeKnown only
    // chooses the message, so a row that says 其他 itself gets the plain success text.
    QString type = QStringLiteral("其他");
    bool typeKnown = false;
    if (cols.bound(QStringLiteral("g_lx"))) {
      const QString t = cell(row, "g_lx");
      if (t == QStringLiteral("成品") || t == QStringLiteral("半成品") || t == QStringLiteral("原材料") ||
          t == QStringLiteral("其他")) {
        type = t;
        typeKnown = true;
      }
    }
    const QString unit = unitRaw.left(64);
    // The unit goes into both unit columns with the factor g_zhxs 1, so a new item starts with its
    // base unit alone.
    posting::Fields f = {{"g_sn", code},
                         {"g_name", name},
                         {"g_jm", GetPinyinCode(name).left(32)},
                         {"g_zhxs", 1},
                         {"dw_name", unit},
                         {"dw_name2", unit},
                         {"hj_name", cols.cell(row, QStringLiteral("hj_name")).left(64)},
                         {"g_lx", type},
                         {"ghs_sn", defaultSupplier},
                         {"gc_cid", classKey},
                         {"gc_sn", classSn}};
    for (const NumberField& nf : GoodsNumberFields()) {
      // The lower limit is left out of the insert when the workbook has no such column; the other
      // number fields are then written as 0.
      if (QLatin1String(nf.field) == QLatin1String("g_zdkc") && !cols.bound(QStringLiteral("g_zdkc"))) continue;
      for (const char* c : nf.columns) f.append({c, numbers.value(QLatin1String(nf.field))});
    }
    // A column the workbook lacks is left out of the insert, instead of being stored as an empty
    // text.
    for (const char* t : {"g_sccs", "g_bz"})
      if (cols.bound(QLatin1String(t))) f.append({t, cell(row, t).left(200)});
    if (cols.bound(QStringLiteral("g_sptm"))) f.append({"g_sptm", barcode});
    if (cols.bound(QStringLiteral("gg_name"))) f.append({"gg_name", cell(row, "gg_name").left(64)});
    if (cols.bound(QStringLiteral("color_name"))) f.append({"color_name", cell(row, "color_name").left(64)});
    for (const char* z : {"g_tjsp", "g_cgpl", "g_xspl", "g_jy", "g_jgpl", "g_plpl", "g_iszp", "g_tclb", "g_tc",
                          "g_gdcbj", "g_sy", "g_rgf", "g_hyrdz"})
      f.append({z, 0});
    f.append({"g_dzll", 1});
    posting::InsertRow("tzb_goods", f);
    // Names new to the unit, specification and colour tables are added there as well. Each is cut
    // as in the goods row, so both hold the same text.
    AddToList(QStringLiteral("tzb_dw"), QStringLiteral("dw_sn"), QStringLiteral("dw_name"), unit);
    if (cols.bound(QStringLiteral("gg_name")))
      AddToList(QStringLiteral("tzb_ggxh"), QStringLiteral("gg_sn"), QStringLiteral("gg_name"), cell(row, "gg_name").left(64));
    if (cols.bound(QStringLiteral("color_name")))
      AddToList(QStringLiteral("tzb_color"), QStringLiteral("color_sn"), QStringLiteral("color_name"),
                cell(row, "color_name").left(64));
    // Gets the same rounded stock that went into g_kc, so the goods row and the opening rows
    // agree.
    WriteGoodsOpeningStock(code, opt.warehouseSn, numbers.value(QStringLiteral("g_kc")),
                           numbers.value(QStringLiteral("g_jj")));
    return {true, typeKnown ? QStringLiteral("导入成功") : QStringLiteral("类型未定义,默认为其他")};
  };
  // The test must accept the same rows as ListGoodsRows, which skips rows without a name;
  // otherwise the list and the sheet would no longer correspond.
  const TImportCount n =
      RunListedRows(sheet, [&](const QStringList& row) { return !cell(row, "g_name").isEmpty(); }, importRow);
  tx.commit();
  return n;
}

// ---------------------------------------------------------------- prices and shelves

namespace {

struct PriceChoice {
  const char* text;
  const char* column;
};
// GoodsPriceChoices picks the grade prices by position, entries 2 to 6, so a new entry must not be
// put before or among them.
const PriceChoice kPriceChoices[] = {{"预设售价", "g_sj"},     {"预设进价", "g_jj"},     {"一级批发价", "g_sj1"},
                                     {"二级批发价", "g_sj2"}, {"三级批发价", "g_sj3"}, {"四级批发价", "g_sj4"},
                                     {"五级批发价", "g_sj5"}, {"零售价", "g_lsj"},      {"人工费", "g_rgf"}};

// The table's columns carry other meanings here: ghs_sn holds the mark ("0" written, "2" refused),
// ts_note the name or shelf and t_zp the message. Code and note are cut because a refused row can
// hold text of any length.
void AddResult(const QString& mark, const QString& sn, const QVariant& price, const QString& note,
               const QString& text) {
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, ghs_sn, g_sn, ts_dj, ts_note, t_zp, a_name) values (qw_wkey(), ?,?,?,?,?,?)"),
          {mark, sn.left(32), price, note.left(200), text, Op()});
}

bool GoodsExists(const QString& sn) { return ValueExists(kGoods, QStringLiteral("g_sn"), sn); }

}  // namespace

// Offers the first two prices to everyone and the others only when the session has them switched
// on.
QStringList GoodsPriceChoices() {
  QStringList out = {QStringLiteral("预设售价"), QStringLiteral("预设进价")};
  if (IsTrueText(Session().GradePricesEnabled))
    for (int i = 2; i <= 6; ++i) out << QString::fromUtf8(kPriceChoices[i].text);
  if (IsTrueText(Session().RetailPriceEnabled)) out << QStringLiteral("零售价");
  if (IsTrueText(Session().LabourCostEnabled)) out << QStringLiteral("人工费");
  return out;
}

// An unknown choice gives an empty string, which ImportGoodsPrices turns into an error before it
// opens its transaction.
QString GoodsPriceColumn(const QString& choice) {
  for (const PriceChoice& c : kPriceChoices)
    if (choice == QString::fromUtf8(c.text)) return QLatin1String(c.column);
  return {};
}

// There is no staging step: a row that passes is written at once, and if a code comes twice the
// later price stays. Only the chosen column changes, so 预设进价 sets g_jj but not the three further
// columns ImportGoods fills from it.
TImportCount ImportGoodsPrices(const ExcelRows& sheet, const QString& choice) {
  const QString column = GoodsPriceColumn(choice);
  if (column.isEmpty()) throw AppError(QStringLiteral("请选择导入的单价！"));
  TImportCount n;
  Transaction tx;
  RefuseGoodsRight();
  ExecSql(QStringLiteral("delete from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  sheet.forEach([&](const QStringList& row) {
    ++n.seen;
    const QString sn = ImportText(row.value(0)), name = ImportText(row.value(1)), priceText = ImportText(row.value(2));
    double price = 0;
    const bool isNumber = ImportNumber(priceText, &price);
    QString text;
    // The first failing question gives the text, unlike in StageExtraUnits, where the last one
    // does. A price of 0 is accepted.
    if (!GoodsExists(sn)) text = QStringLiteral("商品不存在");
    else if (priceText.isEmpty()) text = QStringLiteral("单价不能为空");
    else if (!isNumber) text = QStringLiteral("单价必须为数字");
    else if (!IsRealFigure(price)) text = QStringLiteral("单价不是有效的数值");
    else if (price < 0) text = QStringLiteral("单价不能为负数");
    // Text and out-of-range figures are recorded as null; a negative price is still shown as it
    // was read.
    const QVariant shown = isNumber && IsRealFigure(price) ? QVariant(price) : QVariant();
    if (!text.isEmpty()) {
      ++n.failed;
      AddResult(QStringLiteral("2"), sn, shown, name, text);
      return true;
    }
    // The column comes from our own table of choices, never from the workbook.
    ExecSql(QStringLiteral("update tzb_goods set %1=? where g_sn=?").arg(column), {price, sn});
    ++n.imported;
    AddResult(QStringLiteral("0"), sn, shown, name, QStringLiteral("可顺利导入"));
    return true;
  });
  tx.commit();
  return n;
}

// Works like ImportGoodsPrices, with the shelf in the third column. The name in the second column
// is not read or compared.
TImportCount ImportGoodsShelves(const ExcelRows& sheet) {
  TImportCount n;
  Transaction tx;
  RefuseGoodsRight();
  ExecSql(QStringLiteral("delete from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  sheet.forEach([&](const QStringList& row) {
    ++n.seen;
    const QString sn = ImportText(row.value(0)), shelf = ImportText(row.value(2));
    QString text;
    // A shelf name over 64 characters is refused here, while ImportGoods cuts it to that length.
    if (!GoodsExists(sn)) text = QStringLiteral("商品不存在");
    else if (shelf.isEmpty()) text = QStringLiteral("库位不能为空");
    else if (shelf.size() > 64) text = QStringLiteral("库位名称太长");
    if (!text.isEmpty()) {
      ++n.failed;
      AddResult(QStringLiteral("2"), sn, {}, shelf, text);
      return true;
    }
    ExecSql(QStringLiteral("update tzb_goods set hj_name=? where g_sn=?"), {shelf, sn});
    ++n.imported;
    AddResult(QStringLiteral("0"), sn, {}, shelf, QStringLiteral("可顺利导入"));
    return true;
  });
  tx.commit();
  return n;
}

// Lists the outcome of the last price or shelf import. For a price row with an unknown code the
// name falls back to the one from the workbook, kept in ts_note.
void PriceShelfResultsSql(QString* sql, QVariantList* params) {
  *sql = QStringLiteral("select t.id, t.ghs_sn as mark, t.g_sn, coalesce(g.g_name, t.ts_note) as g_name, t.ts_dj, "
                        "t.ts_note, t.t_zp from tzb_tempspxf t left join tzb_goods g on g.g_sn=t.g_sn "
                        "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
  *params = {Op()};
}

// ---------------------------------------------------------------- extra units

TImportCount StageExtraUnits(const ExcelRows& sheet) {
  // Checks the workbook and fills tzb_tempspxf2 only; the units themselves are written by
  // ImportStagedExtraUnits.
  TImportCount n;
  Transaction tx;
  RefuseGoodsRight();  // the check adds its units to the unit list
  ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  sheet.forEach([&](const QStringList& row) {
    ++n.seen;
    const QString sn = ImportText(row.value(0)), name = ImportText(row.value(1)), unit = ImportText(row.value(2)).left(64),
                  factorText = ImportText(row.value(3)), barcode = ImportText(row.value(4));
    // An unknown code leaves this query at its end, so the questions about name and base unit ask
    // for that first.
    TQuery g;
    OpenQuery(g, QStringLiteral("select g_name, dw_name from tzb_goods where g_sn=? order by id limit 1"), {sn});
    double factor = 0;
    const bool isNumber = ImportNumber(factorText, &factor);
    QString text = QStringLiteral("可顺利导入"), mark = QStringLiteral("0");
    // Sets text and mark together, so a later failure replaces both. A wrong name alone gives mark
    // "1", but with a factor of 0 as well the row ends with the factor text and "2".
    auto fail = [&](const char* t, const char* m) {
      text = QString::fromUtf8(t);
      mark = QLatin1String(m);
    };
    // Every check runs; the last one that fails decides the text.
    if (g.eof()) fail("商品不存在", "2");
    if (!g.eof() && g.text(QStringLiteral("g_name")) != name) fail("商品名称和编号不一致", "1");
    if (factorText.isEmpty() || factorText == QLatin1String("0") || factorText == QLatin1String("1"))
      fail("转换系数不能为0或1", "2");
    else if (!isNumber) fail("转换系数必须为数字", "2");
    // Catches what the text comparison above lets through, such as "-2" or "0.0".
    if (isNumber && factor <= 0) fail("转换系数不能为零或负数", "2");
    else if (isNumber && !UnitFactorRefusal(factor).isEmpty()) fail("转换系数不是有效的数值", "2");
    // One barcode, one goods: every goods item's barcodes count, and so do the rows of this
    // workbook already found importable.
    if (!barcode.isEmpty() &&
        (BarcodeOfOtherGoods(barcode, {}) ||
         !QueryScalar(QStringLiteral("select 1 from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn='0' and g_sptm=? limit 1"),
                      {Op(), barcode})
              .isEmpty()))
      fail("商品条码已存在", "2");
    if (barcode.size() > 64) fail("商品条码太长", "2");
    // The base unit has the factor 1 already, so it cannot be an extra unit too.
    if (!g.eof() && g.text(QStringLiteral("dw_name")) == unit) fail("单位不能重复", "2");
    // One factor per unit of a goods item: a later row of the workbook giving the same unit
    // again would silently replace the one already found importable.
    if (!QueryScalar(QStringLiteral("select 1 from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn='0' and g_sn=? and dw_name=? "
                                    "limit 1"),
                     {Op(), sn.left(32), unit})
             .isEmpty())
      fail("单位不能重复", "2");
    // Stands last, so for a row without a unit this message wins over all others.
    if (unit.isEmpty()) fail("单位不能为空", "2");
    // Counted from the final mark and not inside fail, which can run several times for one row.
    if (mark != QLatin1String("0")) ++n.failed;
    // Here ts_sl holds the factor, ts_note the message and ghs_sn the mark. The insert must follow
    // the repeat questions, or a row would find itself.
    ExecSql(QStringLiteral("insert into tzb_tempspxf2 (w_key, g_sn, ts_sl, ts_note, ghs_sn, a_name, dw_name, g_sptm) "
                           "values (qw_wkey(), ?,?,?,?,?,?,?)"),
            {sn.left(32), isNumber && IsRealFigure(factor) ? QVariant(factor) : QVariant(), text, mark, Op(), unit,
             barcode.left(64)});
    AddToList(QStringLiteral("tzb_dw"), QStringLiteral("dw_sn"), QStringLiteral("dw_name"), unit);
    return true;
  });
  tx.commit();
  // Every mark other than "0" counts as failed, so 10 rows with 3 refused leave 7 importable.
  n.imported = n.seen - n.failed;
  return n;
}

void ExtraUnitStagingSql(QString* sql, QVariantList* params) {
  *sql = QStringLiteral("select t.id, t.ghs_sn as mark, t.g_sn, g.g_name, g.gg_name, g.color_name, t.dw_name, t.ts_sl, "
                        "t.g_sptm, t.ts_note from tzb_tempspxf2 t left join tzb_goods g on g.g_sn=t.g_sn "
                        "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
  *params = {Op()};
}

// Writes the rows marked "0" and returns their number. One outdated row refuses the whole import,
// so the operator never gets half a workbook.
int ImportStagedExtraUnits() {
  Transaction tx;
  RefuseGoodsRight();
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn, dw_name, g_sptm, ts_sl from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn='0' "
                              "order by id"),
            {Op()});
  QStringList touched;
  int written = 0;
  for (; !q.eof(); q.next()) {
    const QString sn = q.text(QStringLiteral("g_sn")), unit = q.text(QStringLiteral("dw_name"));
    const QString barcode = q.text(QStringLiteral("g_sptm"));
    // A null factor reads as 0 here and goes through the same factor question as the others.
    const double factor = q.field(QStringLiteral("ts_sl")).toDouble();
    // What the staging found is looked at again with the import's lock held: the goods item
    // and its base unit, and a barcode that another goods item (or another unit) took meanwhile.
    RefuseMissing(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {sn},
                  StagedRowOutdated(sn, QStringLiteral("商品不存在")));
    RefuseFound(QStringLiteral("select 1 from tzb_goods where g_sn=? and dw_name=? limit 1"), {sn, unit},
                StagedRowOutdated(sn, QStringLiteral("单位不能重复")));
    // Asked again inside the write: the staged row may have been changed since it was checked.
    if (const QString r = UnitFactorRefusal(factor); !r.isEmpty()) throw AppError(r);
    // A unit the item already has is replaced. Its old row must go before the barcode question, or
    // bringing in the same unit with its own barcode again would be refused.
    ExecSql(QStringLiteral("delete from tzb_goodsdw where g_sn=? and dw_name=?"), {sn, unit});
    // The empty second argument exempts no goods item, so a barcode held by another unit of the
    // same item is refused too.
    if (BarcodeOfOtherGoods(barcode, {})) RefuseInWrite(StagedRowOutdated(barcode, QStringLiteral("商品条码已存在")));
    // Each price is the goods item's own multiplied by the factor: 2.5 with a factor of 12 gives
    // 30. The bound list holds the factor twelve times, once for g_zhxs and once for each of the
    // eleven prices, so a new price column needs one more in the same place.
    ExecSql(QStringLiteral("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, g_sj3, "
                           "g_sj4, g_sj5, g_lsj, g_scjj, g_cbj, g_pjjj) select g_sn, ?, ?, ?, g_jj*?, g_sj*?, g_sj1*?, "
                           "g_sj2*?, g_sj3*?, g_sj4*?, g_sj5*?, g_lsj*?, g_scjj*?, g_cbj*?, g_pjjj*? from tzb_goods "
                           "where g_sn=? order by id limit 1"),
            {unit, q.text(QStringLiteral("g_sptm")), factor, factor, factor, factor, factor, factor, factor, factor,
             factor, factor, factor, factor, sn});
    ++written;
    // An item with several new units is noted once, and EnsureSecondUnit runs for it after all its
    // units are in.
    if (!touched.contains(sn)) touched << sn;
  }
  for (const QString& sn : touched) EnsureSecondUnit(sn);
  // Refused rows are removed as well, in the same transaction as the units, so the staging cannot
  // be imported twice.
  ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  tx.commit();
  return written;
}
