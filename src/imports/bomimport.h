#pragma once
// Bills of materials from a workbook, without widgets: the rows of the first sheet are checked
// and staged in the operator's rows of tzb_plxxtmp (pl_dzl 0 importable, 2 refused, pl_msg the
// message of the last failing check), then the passing rows are appended to tzb_plxx in one
// transaction. Nothing is replaced: a component a product has already is refused.
//
// One product (the caller's): component code, name (unused), quantity, warehouse name, note,
// position numbers. Many products: product code, name (unused), component code, name (unused),
// quantity, warehouse name, note, position numbers.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/excelread.h"

struct TBomImportCount {
  int read = 0, failed = 0;
  int imported() const { return read - failed; }
};

QString BomImportTemplate(bool manyProducts);
QStringList BomImportHeaders(bool manyProducts);

// product: the product of the one-product import; empty for the many-product import.
TBomImportCount StageBomRows(const ExcelRows& sheet, const QString& product);
// The staged rows with the goods names (product g_name2 and component g_name), in workbook
// order: id, pl_dzl, g_sn, g_name2, pl_gsn (component), g_name, pl_sl, ck_name, pl_msg.
void BomStagedSql(bool manyProducts, QString* sql, QVariantList* params);
// Appends the passing rows to tzb_plxx and clears the operator's staging, in one transaction.
// Kind: the one-product import "2" for a raw material product, else "1"; the many-product
// import "1". Returns the lines written.
int ImportStagedBom(const QString& product);
void ClearStagedBom();
