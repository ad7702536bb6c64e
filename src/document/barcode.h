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

struct TDocSpec;
// A code scanned again when scans accumulate: the operator's line of that goods and code under
// the number takes one more (base quantity + factor), its amounts follow from its price,
// discount and tax rate (totals rounded as the totals decimals say), its cost total from its
// cost, and it counts as delivered at once when the kind delivers nothing later. Returns the
// line's id, or 0 when there is no such line (nothing written).
qint64 AccumulateScannedLine(const TDocSpec& spec, const QString& number, const QString& goods, const QString& code,
                             double factor);

// The checks a scan into the draft of a goods-out kind runs before it writes, in order: the
// entry right (noEntryRight shown without it), a warehouse, a goods item of the code with a
// stock row there (holding stock unless stock may go below zero), the goods item enabled,
// and with refuseDuplicates no line of the number with that goods item yet (that refusal
// clears the field). Each refusal is shown; go is false after one.
struct TScanStart {
  bool go = false;
  bool clearField = false;
  TBarcodeMatch match;
};
TScanStart CheckScannedCode(const TDocSpec& spec, const QString& code, const QString& number,
                            const QString& warehouseSn, bool refuseDuplicates, const QString& noEntryRight);
