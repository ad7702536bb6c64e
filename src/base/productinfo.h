#pragma once
#include <QString>

// The product settings: brand and company texts shown in titles and written into
// some default rows. They are settings of this build, not values derived from anything.
struct ProductInfo {
  // A short brand that reads before the program's name: "启航Quarrow管理系统", "启航旗舰店".
  QString ProductBrand = QStringLiteral("启航");
  QString ProductCompany = QStringLiteral("本公司");
  QString ProductBrandSoftware = QStringLiteral("Quarrow进销存");
  QString ProductPhone = QStringLiteral("");
  QString ProductWebAddress = QStringLiteral("");
  QString ProductVersion = QStringLiteral("2025V1");
  QString ProductTitle = QStringLiteral("Quarrow进销存管理系统");
};

ProductInfo& GetProductInfo();
// One product setting by its name ("ProductBrand", ...); "" for an unknown name.
QString ProductSetting(const QString& name);
