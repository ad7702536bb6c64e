/*
 * Checks the typed goods fields, turns the number texts into figures and asks the user about
 * duplicates before a save. CheckGoodsInput stops at the first failure and returns its message, so
 * the figures count only when it returns an empty text. ConfirmGoodsDuplicates is a separate step
 * that can end in a refusal by the user, not in an error.
 */
#include "masterdata/goodsfields.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/textutil.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"

#include <cmath>

namespace {

// Points at the checked text, so the strings must outlive the table.
struct LengthRule {
  const QString* value;
  int max;
  const char* caption;
};

}  // namespace

// On failure *out keeps its old value and *message is set.
bool ParseNumberField(const QString& text, const QString& caption, double* out, QString* message) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *out = 0;
    return true;
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) {
    *message = caption + QStringLiteral("必须是数字！");
    return false;
  }
  if (!IsRealFigure(v)) {
    *message = QStringLiteral("%1不是有效的数值！").arg(caption);
    return false;
  }
  *out = v;
  return true;
}

QString GoodsShortCode(const QString& trimmedName) { return GetPinyinCode(trimmedName).left(32); }

QString CheckGoodsInput(const GoodsInput& in, GoodsNumbers* n) {
  if (in.className.isEmpty()) return QStringLiteral("类别名称必须填写！");
  if (in.sn.trimmed().isEmpty()) return QStringLiteral("商品编号必须填写！");
  if (in.name.trimmed().isEmpty()) return QStringLiteral("商品名称必须填写！");
  if (in.dw.isEmpty() || in.dw == kNewUnitItem) return QStringLiteral("商品单位必须填写！");
  if (in.gg == kNewSpecItem) return QStringLiteral("商品规格型号错误，请重新填写！");
  if (in.color == kNewColourItem) return QStringLiteral("商品颜色错误，请重新填写！");

  // These copies serve the length checks only. The input is const, so the caller still holds the
  // text as typed.
  const QString sn = in.sn.trimmed();
  const QString name = SanitizeName(in.name.trimmed());
  const QString sccs = SanitizeName(in.sccs.trimmed());
  const QString bz = SanitizeName(in.bz.trimmed());
  const QString sptm = in.sptm.trimmed();
  const LengthRule rules[] = {
      {&sn, 32, "商品编号"},  {&name, 128, "商品名称"}, {&sptm, 64, "商品条码"}, {&in.dw, 64, "商品单位"},
      {&in.gg, 64, "规格型号"}, {&in.color, 64, "颜色"},   {&in.hj, 64, "所在库位"}, {&sccs, 60, "生产厂商"},
      {&bz, 200, "备注"},     {&in.lx, 16, "商品类型"},
  };
  for (const auto& r : rules)
    if (r.value->size() > r.max)
      return QStringLiteral("%1不能超过%2个字符！").arg(QString::fromUtf8(r.caption)).arg(r.max);

  QString msg;
  struct NumRule {
    const QString* text;
    double* out;
    const char* caption;
  };
  // The order matters: the negative-price loop below takes the first eight entries, jj to lsj, by
  // index. A new price belongs before rgf, with the loop's bound raised.
  const NumRule nums[] = {
      {&in.jj, &n->jj, "预设进价"},     {&in.sj, &n->sj, "预设售价"},     {&in.sj1, &n->sj1, "一级批发价"},
      {&in.sj2, &n->sj2, "二级批发价"}, {&in.sj3, &n->sj3, "三级批发价"}, {&in.sj4, &n->sj4, "四级批发价"},
      {&in.sj5, &n->sj5, "五级批发价"}, {&in.lsj, &n->lsj, "零售价"},     {&in.rgf, &n->rgf, "人工费"},
      {&in.tc, &n->tc, "提成金额"},     {&in.kc, &n->kc, "期初库存"},
  };
  for (const auto& r : nums)
    if (!ParseNumberField(*r.text, QString::fromUtf8(r.caption), r.out, &msg)) return msg;
  // A negative price would become a negative opening value and average cost.
  for (int i = 0; i < 8; ++i)
    if (*nums[i].out < 0) return QString::fromUtf8(nums[i].caption) + QStringLiteral("不能小于0！");

  double limit = 0;
  if (!ParseNumberField(in.zdkc, QStringLiteral("库存下限"), &limit, &msg)) return msg;
  // Tested as a double before the cast, so a huge value cannot overflow the int. For example 12.5
  // fails against its floor 12, and 1000000 is over the limit.
  if (limit != std::floor(limit) || std::fabs(limit) > 999999)
    return QStringLiteral("库存下限必须是不超过6位的整数！");
  n->zdkc = int(limit);
  if (n->kc < 0) return QStringLiteral("期初库存不能小于0！");
  // The opening stock as the quantity field keeps it: the goods' stock and its opening row move
  // by no digit the stock rows and the ledger's running stock do not keep.
  n->kc = posting::KeptQty(n->kc);
  // Each figure within range can still make an opening value no money column holds.
  if (!IsRealFigure(n->jj * n->kc)) return QStringLiteral("期初金额不是有效的数值！");
  return {};
}

bool BarcodeOfOtherGoods(const QString& code, const QString& exceptGoodsSn) {
  if (code.isEmpty()) return false;
  // "is not" compares null as a value: with a null own code every stored code counts as another
  // goods item, where "<>" would match no row.
  return !QueryScalar(QStringLiteral("select 1 where exists (select 1 from tzb_goods where g_sptm = ? and g_sn is not ?) "
                                     "or exists (select 1 from tzb_goodsdw where g_sptm = ? and g_sn is not ?) "
                                     "or exists (select 1 from tzb_goodstm where g_sptm = ? and g_sn is not ?)"),
                      {code, exceptGoodsSn, code, exceptGoodsSn, code, exceptGoodsSn})
              .isEmpty();
}

bool ConfirmGoodsDuplicates(const QString& sptm, const QString& name, bool nameAlert, qint64 exceptId,
                            const QString& nameQuestion) {
  // The barcode tables name the goods by code, so the id is turned into its code first. A new item
  // has none to exclude.
  const QString ownSn =
      exceptId == 0 ? QString() : QueryScalar(QStringLiteral("select g_sn from tzb_goods where id = ?"), {exceptId});
  // A question appears only if its query finds a duplicate, and the first "no" ends the save, so
  // the name is not asked about after a refused barcode.
  if (BarcodeOfOtherGoods(sptm, ownSn) &&
      !AskYesNo(QStringLiteral("商品条码已经存在，确认输入吗？")))
    return false;
  if (nameAlert &&
      !QueryScalar(QStringLiteral("select 1 from tzb_goods where g_name = ? and id <> ? limit 1"), {name, exceptId})
           .isEmpty() &&
      !AskYesNo(nameQuestion))
    return false;
  return true;
}
