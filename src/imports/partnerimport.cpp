/*
 * Brings customers or suppliers from a header-bound sheet into the partner tables in two steps.
 * ListPartnerRows first fills the operator's row list from the name column, and ImportPartners
 * later goes through the same sheet and saves the rows still selected. The two steps share no row
 * key: RunListedRows pairs sheet rows and list rows by order alone, so both must use the same test
 * for a listed row, and the column binding must not change in between. A refused row gets its
 * reason in the list and does not stop the others.
 */
#include "imports/partnerimport.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "platform/apperror.h"

#include <cmath>

namespace {

QString NameField(PartnerSide side) {
  return side == PartnerSide::Customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
}

}  // namespace

// Both sets are built on first use and live until the program ends, so the reference may be kept.
// The initialisers follow the member order of TPartnerImportTexts; as all members are strings, a
// swapped pair would still compile.
const TPartnerImportTexts& PartnerImportTexts(PartnerSide side) {
  static const TPartnerImportTexts kh = {QStringLiteral("tzb_khxx"),
                                         QStringLiteral("客户模板.xlsx"),
                                         QStringLiteral("选择要导入的 客户资料（共"),
                                         QStringLiteral("客户名称"),
                                         QStringLiteral("说明：不能导入重复的客户名称"),
                                         QStringLiteral("导入失败,客户名称不能为空!"),
                                         QStringLiteral("导入失败,客户已经存在!")};
  static const TPartnerImportTexts ghs = {QStringLiteral("tzb_ghsxx"),
                                          QStringLiteral("供货商模板.xlsx"),
                                          QStringLiteral("选择要导入的 供货商资料（共"),
                                          QStringLiteral("供货商名称"),
                                          QStringLiteral("说明：不能导入重复的供货商名称"),
                                          QStringLiteral("导入失败,供货商名称不能为空!"),
                                          QStringLiteral("导入失败,供货商已经存在!")};
  return side == PartnerSide::Customer ? kh : ghs;
}

// The headers are the catalogue captions themselves, and BindImportColumns binds a header equal to
// a caption, so an unchanged template binds without manual work.
QStringList PartnerTemplateHeaders(PartnerSide side) {
  QStringList h;
  for (const TImportField& f : ImportCatalogue(PartnerImportTexts(side).table)) h << f.caption;
  return h;
}

int ListPartnerRows(PartnerSide side, const ExcelRows& sheet, bool selectAll) {
  const TImportColumns cols(sheet);
  const QString nameField = NameField(side);
  Transaction tx;
  ClearImportRows();
  int listed = 0;
  // Without a bound name column the old list is still emptied and 0 is returned.
  if (cols.bound(nameField))
    sheet.forEach([&](const QStringList& row) {
      // A name of blanks is listed; it fails at import with the empty-name text.
      const QString name = cols.cell(row, nameField);
      // The raw cell is tested, untrimmed, exactly as in the predicate at the end of
      // ImportPartners. Cells "A", "", " ", "B" list three rows; trimming in one place only would
      // pair every later row with the wrong list entry.
      if (name.isEmpty()) return true;
      AddImportRow(name.left(128), selectAll);
      ++listed;
      return true;
    });
  tx.commit();
  return listed;
}

TImportCount ImportPartners(PartnerSide side, const ExcelRows& sheet) {
  const TPartnerConfig& c = PartnerConfig(side);
  const TPartnerImportTexts& t = PartnerImportTexts(side);
  const TImportColumns cols(sheet);
  const bool customer = side == PartnerSide::Customer;
  const QString nameField = NameField(side);
  // Builds the side's own field id from a common suffix and returns the trimmed cell, so one
  // importRow serves both sides.
  auto cell = [&](const QStringList& row, const char* suffix) {
    return ImportText(cols.cell(row, c.col(suffix)));
  };
  auto importRow = [&](const QStringList& row) -> TImportRowResult {
    // The name is compared as it is stored (cut to its column), so a long name imported
    // twice is still recognised.
    const QString name = cell(row, "name").left(128);
    if (name.isEmpty()) {
      return {false, t.emptyName};
    }
    if (PartnerNameTaken(side, name)) {
      return {false, t.nameTaken};
    }
    TPartnerInput in;
    in.name = name;
    in.contact = cell(row, "lxr").left(c.contactMax);
    in.phone = cell(row, "tele").left(32);
    in.address = cell(row, "address").left(128);
    in.note = cell(row, "note").left(200);
    in.zone = ImportText(cols.cell(row, QStringLiteral("z_name"))).left(c.zoneMax);
    const QString amountText = cell(row, "lwje");
    double amount = 0;
    // An empty amount counts as 0 and passes. "１２.５" is read as 12.5, while "abc" refuses the row.
    if (!amountText.isEmpty() && !ImportNumber(amountText, &amount)) {
      return {false, QStringLiteral("导入失败,%1必须为数字!").arg(customer ? QStringLiteral("期初应收") : QStringLiteral("期初应付"))};
    }
    in.amountText = PlainAmountText(amount);
    in.openNote = customer ? QStringLiteral("导入时应收款") : QStringLiteral("导入时应付款");
    if (customer) {
      const QString typeName = ImportText(cols.cell(row, QStringLiteral("kt_name"))).left(16);
      QString key = typeName.isEmpty()
                        ? QString()
                        : QueryScalar(QStringLiteral("select kt_sn from tzb_khtype where kt_name=? order by id limit 1"),
                                      {typeName});
      // An unknown or missing customer type falls back to "1000"; no new type is created here,
      // unlike for suppliers below.
      in.typeKey = key.isEmpty() ? QStringLiteral("1000") : key;
    } else {
      in.typeName = ImportText(cols.cell(row, QStringLiteral("gt_name"))).left(16);
    }
    const QString refusal = CheckPartnerInput(side, in, nullptr);
    if (!refusal.isEmpty()) {
      return {false, QStringLiteral("导入失败,") + refusal};
    }
    AddPartner(side, in);
    // Runs after AddPartner, so a refused row leaves no new supplier type behind. The second
    // supplier with the same new type finds the row inserted for the first.
    if (!customer && !in.typeName.isEmpty() &&
        QueryScalar(QStringLiteral("select 1 from tzb_ghstype where gt_name=? limit 1"), {in.typeName}).isEmpty())
      ExecSql(QStringLiteral("insert into tzb_ghstype (gt_sn, gt_name, gt_default) values (?,?,0)"),
              {NextSerial(QStringLiteral("tzb_ghstype"), QStringLiteral("gt_sn")), in.typeName});
    return {true, QStringLiteral("导入成功")};
  };
  return RunListedRows(sheet, [&](const QStringList& row) { return !cols.cell(row, nameField).isEmpty(); }, importRow);
}
