#pragma once
// Goods from a workbook: new goods items bound by header (with their opening stock), and the
// positional imports that change existing goods: a price column, the shelf, extra units.
// Each run writes in one transaction: an error leaves nothing of it behind. No widgets.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "imports/importkit.h"

// ---------------------------------------------------------------- new goods

struct TGoodsImportOptions {
  QString classSn;        // the chosen class; empty: each row names its class
  int classKey = 1;       // its gc_cid (the root's when classSn is empty)
  bool autoCode = true;   // "自动编号"
  bool uniqueName = false;     // "商品名称不允许重复"
  bool uniqueBarcode = false;  // "条码不能重复"
  QString warehouseSn;    // warehouse of the opening stock
};

inline const QString kGoodsTemplate = QStringLiteral("商品信息模板.xlsx");
QStringList GoodsTemplateHeaders();

// Fills the operator's row list from the sheet: one row per sheet row with a name,
// "[" + code + "]" + name, the code being the running automatic code or the code cell
// ("------" when empty). Returns the number listed.
int ListGoodsRows(const ExcelRows& sheet, const TGoodsImportOptions& opt, bool selectAll);

// Imports the selected listed rows, each with its result in the list. AppError(kImportNoData)
// when nothing is listed; AppError when no warehouse is given.
TImportCount ImportGoods(const ExcelRows& sheet, const TGoodsImportOptions& opt);

// ---------------------------------------------------------------- prices and shelves

// The price choices of the price import, in list order, as the switches allow.
QStringList GoodsPriceChoices();
// The goods column of a price choice; "" for an unknown choice.
QString GoodsPriceColumn(const QString& choice);

inline const QString kPriceTemplate = QStringLiteral("商品单价模板.xlsx");
inline const QString kShelfTemplate = QStringLiteral("商品库位信息模板.xlsx");
inline const QString kUnitTemplate = QStringLiteral("商品辅助单位模板.xlsx");

// Sets the chosen price of existing goods from the rows (code, name, price). The operator's
// result rows (tzb_tempspxf) are replaced by this run's, marked "0" or "2" with their text.
TImportCount ImportGoodsPrices(const ExcelRows& sheet, const QString& choice);
// Sets the shelf of existing goods from the rows (code, name, shelf), results as above.
TImportCount ImportGoodsShelves(const ExcelRows& sheet);
// The operator's result rows of the price and shelf imports, with the goods name.
void PriceShelfResultsSql(QString* sql, QVariantList* params);

// ---------------------------------------------------------------- extra units

// Checks the rows (code, name, unit, factor, barcode) into the operator's staging rows
// (tzb_tempspxf2), marked "0" importable, "1" problem, "2" refused. New unit names are added
// to the unit list. Returns the rows read and those not importable.
TImportCount StageExtraUnits(const ExcelRows& sheet);
void ExtraUnitStagingSql(QString* sql, QVariantList* params);
// Writes the staged rows marked "0" as extra units (replacing a unit of the same name), with
// the goods item's prices times the factor, and clears the staging rows.
int ImportStagedExtraUnits();
