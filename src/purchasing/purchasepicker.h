#pragma once
// The goods lists of the purchase receipt picker without widgets: which goods a list shows
// for the two check boxes ("只显示所选仓库的商品信息", "只显示当前供货商的商品信息"), the
// class chosen in the tree, the search text and the column the operator sorts by.
#include <QString>
#include <QVariantList>

// The shape of a list: goods alone (stock is the goods' total), goods with the document
// warehouse's stock row, or goods the supplier delivered (total stock).
enum class PickerListShape { Goods, WarehouseStock, SupplierGoods };

struct TPickerListOptions {
  bool warehouseOnly = false;  // chkCk
  bool supplierOnly = false;   // chkGhs
  bool bindOperator = false;   // BindOperatorToWarehouse on: every goods, with W's stock where it has some
  QString warehouseSn, supplierSn;
  QString classSn;             // empty: every class
  QString search;              // typed text; matched in name, short code, code, barcode, spec, colour
  QString sortField;           // a list column; empty: most purchased first
  bool descending = false;
  bool fromOrders = false;     // the supplier's goods are those of its approved orders, not receipts
  // The return picker's two switches (PurchaseReturnPickerList).
  bool returnOnlySupplier = true;  // only goods bought from the supplier
  bool allowZeroStock = false;     // also goods without stock in the warehouse (shown as 0)
};

struct TPickerListQuery {
  PickerListShape shape = PickerListShape::Goods;
  QString sql;
  QVariantList params;
};

// Columns: id, g_sn, g_name, dw_name, gg_name, color_name, g_jj, kc_sl.
TPickerListQuery PurchasePickerList(const TPickerListOptions& o);

// The return picker's list: the goods a return may take out of the warehouse, with their
// stock there (always the warehouse's: the shape is WarehouseStock). Without allowZeroStock
// only goods with stock above 0; with returnOnlySupplier only goods on approved receipts of
// the supplier (into the warehouse, unless allowZeroStock). Same columns.
TPickerListQuery PurchaseReturnPickerList(const TPickerListOptions& o);
