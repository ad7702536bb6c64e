/*
 * Keeps one ProductInfo for the whole process and answers lookups of its texts by exact,
 * case-sensitive name.
 */
#include "base/productinfo.h"

// Hands out a writable reference, built with the header's defaults on the first call; later
// ProductSetting calls see a change.
ProductInfo& GetProductInfo() {
  static ProductInfo info;
  return info;
}

QString ProductSetting(const QString& name) {
  const ProductInfo& p = GetProductInfo();
  if (name == QLatin1String("ProductBrand")) return p.ProductBrand;
  if (name == QLatin1String("ProductCompany")) return p.ProductCompany;
  if (name == QLatin1String("ProductBrandSoftware")) return p.ProductBrandSoftware;
  if (name == QLatin1String("ProductPhone")) return p.ProductPhone;
  if (name == QLatin1String("ProductWebAddress")) return p.ProductWebAddress;
  if (name == QLatin1String("ProductVersion")) return p.ProductVersion;
  if (name == QLatin1String("ProductTitle")) return p.ProductTitle;
  return {};
}
