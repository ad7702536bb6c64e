/*
 * Checks and stores the extra units and extra barcodes of goods. The mode in the context picks the
 * tables: Add and Modi work on staged rows of a goods item not saved yet, Add2 and Modi2 on the
 * rows of an existing one. Both save functions take the same path: check the input, look for
 * duplicates, then look again inside the write before storing. A refused input is shown to the
 * user and returned as false, which keeps the calling dialog open. Changes to saved units are
 * followed by EnsureSecondUnit in the same write.
 */
#include "masterdata/extraunitlogic.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "masterdata/goodsfields.h"
#include "platform/dialogs.h"

namespace {

const QString kBarcodeTaken = QStringLiteral("您添加的商品条码已经存在，不能重复添加！");
const QString kUnitTaken = QStringLiteral("您添加的单位已经存在，不能重复添加！");

// The queries passed in select the constant 1, so a non-empty result means that a row was found.
bool Exists(const QString& sql, const QVariantList& p) { return !QueryScalar(sql, p).isEmpty(); }

// Whether the barcode stands as g_sptm in any row of the table (other than the row excluded).
bool BarcodeIn(const char* table, const QString& code, qint64 exceptId = 0) {
  // A table name cannot be bound as a parameter, so it is put into the text; the callers here pass
  // literals. An exceptId of 0 leaves out no row as long as ids start at 1.
  return Exists(QStringLiteral("select 1 from %1 where g_sptm = ? and id <> ? limit 1").arg(QLatin1String(table)),
                {code, exceptId});
}

// Returns "" when unit and barcode are free, else the message to show. An empty barcode is not
// compared, so several units may go without one. When changing a row, its own id is left out,
// otherwise saving it unchanged would clash with itself.
QString UnitRefusal(const ExtraRowContext& c, const QString& dw, const QString& tm) {
  const QString op = Session().CurOperatorName;
  switch (c.mode) {
    case StageMode::Add:
      if (dw == c.baseUnit) return QStringLiteral("辅助单位不能与主单位重复！");
      if (!tm.isEmpty() &&
          Exists(QStringLiteral("select 1 from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sptm = ? limit 1"), {op, tm}))
        return kBarcodeTaken;
      if (Exists(QStringLiteral("select 1 from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' and dw_name = ? limit 1"),
                 {op, dw.trimmed()}))
        return kUnitTaken;
      return {};
    case StageMode::Modi:
      if (!tm.isEmpty() &&
          Exists(QStringLiteral("select 1 from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sptm = ? and id <> ? limit 1"),
                 {op, tm, c.rowId}))
        return kBarcodeTaken;
      // Only this operator's staged units of the new goods item count: another operator's staging
      // belongs to another goods item.
      if (Exists(QStringLiteral("select 1 from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' and dw_name = ? "
                                "and id <> ? limit 1"),
                 {op, dw, c.rowId}))
        return kUnitTaken;
      if (dw == c.baseUnit) return QStringLiteral("辅助单位不能与主单位重复！");
      return {};
    case StageMode::Add2:
    case StageMode::Modi2: {
      const qint64 except = c.mode == StageMode::Modi2 ? c.rowId : 0;
      // Only the search in tzb_goodsdw leaves out a row: rowId is an id of that table and would
      // mean a different row in the other two. The main barcode comes from the context and is
      // compared as well.
      if (!tm.isEmpty() && (tm == c.mainBarcode || BarcodeIn("tzb_goodsdw", tm, except) || BarcodeIn("tzb_goods", tm) ||
                            BarcodeIn("tzb_goodstm", tm)))
        return kBarcodeTaken;
      if (dw == c.baseUnit ||
          Exists(QStringLiteral("select 1 from tzb_goodsdw where g_sn = ? and dw_name = ? and id <> ? limit 1"),
                 {c.goodsSn, dw, except}))
        return kUnitTaken;
      return {};
    }
  }
  return {};
}

}  // namespace

// Returns false for any other text and leaves *mode untouched, so the caller must test the result
// before using it.
bool ParseStageMode(const QString& editMode, StageMode* mode) {
  if (editMode == QLatin1String("spxxgl_add")) *mode = StageMode::Add;
  else if (editMode == QLatin1String("spxxgl_modi")) *mode = StageMode::Modi;
  else if (editMode == QLatin1String("spxxgl_add2")) *mode = StageMode::Add2;
  else if (editMode == QLatin1String("spxxgl_modi2")) *mode = StageMode::Modi2;
  else return false;
  return true;
}

QString UnitFactorRefusal(double factor) {
  return FigureRefusal(factor, QStringLiteral("转换系数"), FigureSign::Positive);
}

bool SaveExtraUnit(const ExtraRowContext& c, const ExtraUnitInput& in) {
  // The entry that opens the unit list can arrive as text too, and it is no unit.
  if (in.dw.isEmpty() || in.dw == kNewUnitItem) {
    ShowInfo(QStringLiteral("商品单位必须填写！"));
    return false;
  }
  QString msg;
  double factor = 0;
  if (!ParseNumberField(in.factor, QStringLiteral("转换系数"), &factor, &msg)) {
    ShowInfo(msg);
    return false;
  }
  if (const QString r = UnitFactorRefusal(factor); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  const QString tm = in.sptm.trimmed();
  if (tm.size() > 64) {
    ShowInfo(QStringLiteral("商品条码不能超过64个字符！"));
    return false;
  }
  // Index 0 is the purchase price, 1 the sales price, 2 to 6 the grade prices and 7 the retail
  // price; the parameters below rely on this order.
  double p[8] = {};
  const QString* texts[8] = {&in.jj, &in.sj, &in.sj1, &in.sj2, &in.sj3, &in.sj4, &in.sj5, &in.lsj};
  static const char* captions[8] = {"预设进价", "预设售价", "一级批发价", "二级批发价",
                                    "三级批发价", "四级批发价", "五级批发价", "零售价"};
  for (int i = 0; i < 8; ++i) {
    if (!ParseNumberField(*texts[i], QString::fromUtf8(captions[i]), &p[i], &msg)) {
      ShowInfo(msg);
      return false;
    }
    // A price of 0 is allowed, a negative one is not.
    if (p[i] < 0) {
      ShowInfo(QString::fromUtf8(captions[i]) + QStringLiteral("不能小于0！"));
      return false;
    }
  }
  // This first look tells the user about a duplicate before a write is started.
  const QString refusal = UnitRefusal(c, in.dw, tm);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  const bool staged = IsStagedMode(c.mode);
  const QString table = staged ? QStringLiteral("tzb_goodsdwtmp") : QStringLiteral("tzb_goodsdw");
  return WriteOrTell([&] {
  // Looked at again with the write's lock held: another workstation may have taken the
  // barcode or given the goods the unit since the look above.
  RefuseInWrite(UnitRefusal(c, in.dw, tm));
  if (IsChangingMode(c.mode)) {
    // The purchase price goes into four columns: with p[0] = 30, g_jj, g_cbj, g_scjj and g_pjjj
    // all become 30. The goods key and the operator of the row are left alone.
    ExecSql(QStringLiteral("update %1 set dw_name = ?, g_sptm = ?, g_zhxs = ?, g_jj = ?, g_cbj = ?, g_scjj = ?, "
                           "g_pjjj = ?, g_sj = ?, g_sj1 = ?, g_sj2 = ?, g_sj3 = ?, g_sj4 = ?, g_sj5 = ?, g_lsj = ? "
                           "where %2")
                .arg(table, staged ? posting::OwnWorkRowById() : QStringLiteral("id = ?")),
            {in.dw, tm, factor, p[0], p[0], p[0], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], c.rowId});
  } else {
    // A staged row has no goods key yet and carries "-1". Together with a_name, added below, this
    // is what UnitRefusal searches by.
    posting::Fields f{{"g_sn", staged ? QStringLiteral("-1") : c.goodsSn},
                      {"dw_name", in.dw},
                      {"g_sptm", tm},
                      {"g_zhxs", factor},
                      {"g_jj", p[0]},
                      {"g_cbj", p[0]},
                      {"g_scjj", p[0]},
                      {"g_pjjj", p[0]},
                      {"g_sj", p[1]},
                      {"g_sj1", p[2]},
                      {"g_sj2", p[3]},
                      {"g_sj3", p[4]},
                      {"g_sj4", p[5]},
                      {"g_sj5", p[6]},
                      {"g_lsj", p[7]}};
    if (staged) f.append({"a_name", Session().CurOperatorName});
    posting::InsertRow(staged ? "tzb_goodsdwtmp" : "tzb_goodsdw", f);
  }
  if (!staged) {
    QString sn = c.goodsSn;
    // For a changed row the goods key is read from the row itself, not from the context.
    if (c.mode == StageMode::Modi2)
      sn = QueryScalar(QStringLiteral("select g_sn from tzb_goodsdw where id = ?"), {c.rowId});
    EnsureSecondUnit(sn);
  }
  });
}

// Barcode and remark are trimmed before their lengths are checked, so spaces around them do not
// count. The barcode is required, the remark may be empty.
bool SaveExtraBarcode(const ExtraRowContext& c, const QString& barcodeIn, const QString& remarkIn) {
  const QString tm = barcodeIn.trimmed();
  const QString bz = remarkIn.trimmed();
  if (tm.isEmpty()) {
    ShowInfo(QStringLiteral("商品条码不能为空！"));
    return false;
  }
  if (tm.size() > 60) {
    ShowInfo(QStringLiteral("商品条码不能超过60个字符！"));
    return false;
  }
  if (bz.size() > 16) {
    ShowInfo(QStringLiteral("条码备注不能超过16个字符！"));
    return false;
  }
  // Kept as a lambda because it is asked twice, and each call queries the tables afresh.
  auto taken = [&] {
    switch (c.mode) {
      case StageMode::Add: return BarcodeIn("tzb_goodstmp", tm);
      case StageMode::Modi: return BarcodeIn("tzb_goodstmp", tm, c.rowId);
      case StageMode::Add2:
      case StageMode::Modi2:
        // In Modi2 the row's own id is left out, so changing just the remark is not refused
        // because of its own barcode. The id belongs to tzb_goodstm and is not used for the other
        // tables.
        return tm == c.mainBarcode || BarcodeIn("tzb_goodstm", tm, c.mode == StageMode::Modi2 ? c.rowId : 0) ||
               BarcodeIn("tzb_goods", tm) || BarcodeIn("tzb_goodsdw", tm);
    }
    return false;
  };
  if (taken()) {
    ShowInfo(kBarcodeTaken);
    return false;
  }
  return WriteOrTell([&] {
  // Looked at again with the write's lock held (another workstation may have taken it).
  RefuseInWrite(taken() ? kBarcodeTaken : QString());
  switch (c.mode) {
    case StageMode::Add:
      posting::InsertRow("tzb_goodstmp",
                         {{"g_sn", QStringLiteral("-1")}, {"g_sptm", tm}, {"g_tmbz", bz}, {"a_name", Session().CurOperatorName}});
      break;
    case StageMode::Add2:
      posting::InsertRow("tzb_goodstm", {{"g_sn", c.goodsSn}, {"g_sptm", tm}, {"g_tmbz", bz}});
      break;
    case StageMode::Modi:
    case StageMode::Modi2:
      // A staged row is found through OwnWorkRowById, a saved one by its id. Both statements take
      // barcode, remark and row id in this order.
      ExecSql(c.mode == StageMode::Modi
                  ? QStringLiteral("update tzb_goodstmp set g_sptm = ?, g_tmbz = ? where ") + posting::OwnWorkRowById()
                  : QStringLiteral("update tzb_goodstm set g_sptm = ?, g_tmbz = ? where id = ?"),
              {tm, bz, c.rowId});
      break;
  }
  });
}

// Removes a unit of an existing goods item; staged rows are not touched. The goods key is passed
// in because it can no longer be read from the row once that is deleted. Delete and
// EnsureSecondUnit share one transaction, so they take effect together.
void DeleteExtraUnit(qint64 rowId, const QString& goodsSn) {
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_goodsdw where id = ?"), {rowId});
  EnsureSecondUnit(goodsSn);
  tx.commit();
}
