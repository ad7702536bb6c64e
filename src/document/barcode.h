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
// A code scanned again when scans accumulate: the operator's charged (not gift) line of that
// goods and code under the number takes one more (base quantity + factor), its amounts follow from its price,
// discount and tax rate (totals rounded as the totals decimals say), its cost total from its
// cost, and it counts as delivered at once when the kind delivers nothing later. Returns the
// line's id, or 0 when there is no such line (nothing written).
qint64 AccumulateScannedLine(const TDocSpec& spec, const QString& number, const QString& goods, const QString& code,
                             double factor);

// Weighing-scale codes: 13 or 18 characters, a two-character prefix (weighed or counted
// goods, decoded alike), the goods' five-character barcode, then one or two five-digit value
// fields with an implied decimal point, and a check character that is not read. The layout
// says what the fields hold: 1 quantity; 2 amount; 3 quantity + amount; 4 quantity + unit
// price; 5 amount + quantity; 6 unit price + quantity (0: scale codes are not decoded).
struct TScaleLayout {
  int layout = 0;
  QString weighPrefix = QStringLiteral("24");
  QString countPrefix = QStringLiteral("25");
  int amountDecimals = 2;
  int priceDecimals = 2;
  int qtyDecimals = 2;
};

// A value field read with an implied decimal point: "01234" with 3 decimals is 1.234.
double ScaleField(const QString& digits, int decimals);

struct TScaleCode {
  bool ok = false;   // the code is a scale code of the layout
  int layout = 0;
  QString barcode;   // positions 3 to 7
  double quantity = 0;
  double price = 0;  // unit price field (layouts 4 and 6)
  double amount = 0; // amount field (layouts 2, 3 and 5)
};
// Reads a code by the layout. A two-field layout needs the 18-character form; a code whose
// fields are not all digits is not a scale code.
TScaleCode ParseScaleBarcode(const QString& code, const TScaleLayout& layout);

struct TScaleLine {
  double quantity = 0, price = 0, amount = 0;
};
// Quantity, unit price and amount of a parsed code for goods whose unit price is goodsPrice
// (quotients rounded to 3 decimals half away from zero).
TScaleLine ScaleLineValues(const TScaleCode& code, double goodsPrice);

// The goods of a scale code's barcode in the warehouse, always with stock above 0: an extra
// unit with that barcode first, else the goods' main or an additional barcode (lowest code).
struct TScaleGoods {
  bool found = false;
  QString goods, unit;
  double price = 0, retail = 0, factor = 1;
};
TScaleGoods FindScaleGoods(const QString& barcode, const QString& warehouse);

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
