#pragma once
// Customers and suppliers from a workbook bound by header, with their opening receivable or
// payable written through the partner save (registration and partner ledger row). One
// transaction per run. No widgets.
#include <QString>
#include <QStringList>

#include "imports/importkit.h"
#include "masterdata/partnerlogic.h"

struct TPartnerImportTexts {
  QString table;          // tzb_khxx / tzb_ghsxx
  QString templateFile;   // "客户模板.xlsx" / "供货商模板.xlsx"
  QString listCaption;    // "选择要导入的 客户资料（共"
  QString nameColumn;     // "客户名称" / "供货商名称"
  QString note;           // "说明：不能导入重复的客户名称"
  QString emptyName, nameTaken;
};
const TPartnerImportTexts& PartnerImportTexts(PartnerSide side);
QStringList PartnerTemplateHeaders(PartnerSide side);

// Fills the operator's row list with the name cells of the sheet (rows without a name are
// not listed). Returns the number listed.
int ListPartnerRows(PartnerSide side, const ExcelRows& sheet, bool selectAll);
// Imports the selected listed rows, each with its result in the list. AppError(kImportNoData)
// when nothing is listed.
TImportCount ImportPartners(PartnerSide side, const ExcelRows& sheet);
