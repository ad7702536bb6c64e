#include "platform/excelread.h"
#include "platform/apperror.h"

QStringList ExcelSheetNames(const QString& path) {
  throw AppError(QStringLiteral("无法读取Excel文件：%1").arg(path));
}

ExcelSheet ReadExcelSheet(const QString& path, const QString& sheetName) {
  Q_UNUSED(sheetName);
  throw AppError(QStringLiteral("无法读取Excel文件：%1").arg(path));
}
