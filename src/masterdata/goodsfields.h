#pragma once
// What the goods entry and edit dialogs gather, and the checks both run before they write.
// No widgets: the dialogs fill a GoodsInput from their controls and call the save routines of
// spxxgl_addlogic.h and spxxgl_modilogic.h.
#include <QString>

struct GoodsInput {
  // Class taken in the class panel.
  QString className;
  QString classSn;
  int classKey = 0;

  QString sn, name, lx, gg, color, dw, hj, sptm, sccs, bz;
  bool nameAlert = false;  // "重名提醒"
  bool iszp = false;       // "该商品可作为赠品"
  bool gdcbj = false;      // "预设进价作为销售成本价"
  int tclb = 0;            // commission type index

  // Numbers as typed ("" counts as 0).
  QString zdkc, jj, sj, sj1, sj2, sj3, sj4, sj5, lsj, rgf, tc, kc;

  // Opening stock warehouse (entry only).
  QString warehouseSn;

  // Picture: a chosen file to store at the save, or the camera picture taken under "tzb.jpg"
  // before the goods had a code.
  QString picturePath;
  bool pendingCameraPicture = false;
};

struct GoodsNumbers {
  int zdkc = 0;
  double jj = 0, sj = 0, sj1 = 0, sj2 = 0, sj3 = 0, sj4 = 0, sj5 = 0, lsj = 0, rgf = 0, tc = 0, kc = 0;
};

// The unit list's first item, and the items of the other lists that open a list dialog.
inline const QString kNewUnitItem = QStringLiteral("增加新单位...");
inline const QString kNewSpecItem = QStringLiteral("增加新规格型号...");
inline const QString kNewColourItem = QStringLiteral("增加新颜色...");
inline const QString kNewShelfItem = QStringLiteral("增加新库位...");

// Checks 1 to 6 of both dialogs (class, code, name, unit, specification and colour), then what
// the columns can hold (lengths, numbers). Returns the message of the first failure, "" when
// the input can be written; fills numbers.
QString CheckGoodsInput(const GoodsInput& in, GoodsNumbers* numbers);

// Whether another goods item than exceptGoodsSn ("" for none) has the barcode as its main
// barcode, as the barcode of an extra unit or as an extra barcode.
bool BarcodeOfOtherGoods(const QString& code, const QString& exceptGoodsSn);

// The two questions of a save: a barcode another goods item has as main, extra-unit or extra
// barcode ("商品条码已经存在，确认输入吗？")
// and, with the name alert ticked, a name another goods item has (nameQuestion). exceptId is
// the goods being edited (0 for a new one). True when the save goes on.
bool ConfirmGoodsDuplicates(const QString& sptm, const QString& name, bool nameAlert, qint64 exceptId,
                            const QString& nameQuestion);

// A number field as typed: "" is 0; anything else must read as a number. Returns false with
// the message "<caption>必须是数字！" otherwise.
bool ParseNumberField(const QString& text, const QString& caption, double* out, QString* message);

// The pinyin short code stored for a goods name (first 32 characters).
QString GoodsShortCode(const QString& trimmedName);

// The commission value stored for a type: 0 for "不提成".
inline double CommissionValue(int tclb, double tc) { return tclb == 0 ? 0.0 : tc; }
