#pragma once
// Extra units (tzb_goodsdw) and extra barcodes (tzb_goodstm) of a goods item: their checks and
// writes for the four modes of the two dialogs. While a goods item is being entered the rows are
// staged under the goods code "-1" and the operator's name (tzb_goodsdwtmp, tzb_goodstmp); the
// goods editor writes the real tables at once. No widgets.
#include <QString>

// The factor of an extra unit (base units in one of it): a real figure above 0. The unit editor
// and the extra-unit import share it; prices of the unit are the base prices times it.
QString UnitFactorRefusal(double factor);

enum class StageMode { Add, Modi, Add2, Modi2 };
// "spxxgl_add", "spxxgl_modi", "spxxgl_add2", "spxxgl_modi2"; false for any other text.
bool ParseStageMode(const QString& editMode, StageMode* mode);
inline bool IsStagedMode(StageMode m) { return m == StageMode::Add || m == StageMode::Modi; }
inline bool IsChangingMode(StageMode m) { return m == StageMode::Modi || m == StageMode::Modi2; }

struct ExtraRowContext {
  StageMode mode = StageMode::Add;
  qint64 rowId = 0;       // the row being changed (changing modes)
  QString goodsSn;        // the goods item (editor modes)
  QString baseUnit;       // the caller's base unit
  QString mainBarcode;    // the editor's main barcode (editor modes)
};

struct ExtraUnitInput {
  QString dw;
  QString factor;
  QString sptm;
  QString jj, sj, sj1, sj2, sj3, sj4, sj5, lsj;  // as typed
};

// Checks and writes one extra unit; a refusal is shown and nothing is written. In the editor
// modes the goods' second unit follows (EnsureSecondUnit). Returns whether it saved.
bool SaveExtraUnit(const ExtraRowContext& ctx, const ExtraUnitInput& in);

// Checks and writes one extra barcode with its remark. Returns whether it saved.
bool SaveExtraBarcode(const ExtraRowContext& ctx, const QString& barcode, const QString& remark);

// Deletes an extra unit of the editor and lets the second unit follow.
void DeleteExtraUnit(qint64 rowId, const QString& goodsSn);
