#pragma once
// What a scanned code stands for: the goods whose main barcode it is, or (with extra units
// on) the goods one of whose extra units or extra barcodes carries it, limited to goods with
// a stock row in the warehouse (holding stock when stock may not go below zero).
#include <QString>

struct TBarcodeMatch {
  bool found = false;     // a goods item with a stock row in the warehouse
  bool disabled = false;  // found, but the goods item is disabled (g_jy)
  QString goods;
  QString unit;           // the line's unit: the base unit or the extra unit of the code
  double factor = 1;      // base units per line unit
  double retail = 0;      // retail price of that unit
  QString remark;         // " " + remark of an extra barcode, else ""
  bool extraUnit = false; // the code is an extra unit's: price it in that unit
};

TBarcodeMatch FindBarcode(const QString& code, const QString& warehouse, bool extraUnits, bool stockRequired);
// The same lookup for goods coming in (receipts): any goods item, stock row or not.
TBarcodeMatch FindIncomingBarcode(const QString& code, bool extraUnits);
