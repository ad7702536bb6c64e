/*
 * Loads, checks and stores the settings, sends the test mail and restores the defaults. One table
 * of ParamControl entries ties each system parameter's control to its column; the window is built
 * from it, and loading and saving walk the same table. LoadSettingsPage() fills a SettingsPage and
 * keeps a snapshot in loadedValues. SaveSettingsPage() takes that page back, runs its checks and
 * questions, then writes all tables in one go, refusing if the snapshot no longer matches the
 * database. A page must therefore be loaded before it can be saved.
 */
#include "shell/settingslogic.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/schema.h"
#include "ledger/upgrade.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"
#include "shell/mail.h"
#include "shell/roleslogic.h"
#include "shell/secrets.h"

#include <QSettings>
#include <cmath>

namespace {

using K = ParamKind;

// The arguments are not in the field order of ParamControl: page comes before items here and after
// maxLength there. Control and column names go through fromLatin1() and so should be plain ASCII.
// A maxLength of 0 means no limit, and decimals 0 makes a Number a whole figure when saved.
ParamControl C(const char* control, const char* column, K kind, const QString& caption,
               const QString& page = QStringLiteral("xt"), QStringList items = {}, int decimals = 0,
               int maxLength = 0, bool shown = true, const QString& after = {}) {
  return ParamControl{QString::fromLatin1(control), QString::fromLatin1(column), kind, caption,
                      std::move(items), decimals, maxLength, page, shown, after};
}

// The order of entries is the order in the window. For a Combo the position in the item list is
// what the column stores, so reordering a list changes the meaning of saved rows: cs_cgdj 1 is the
// second item here. Each column must exist in tzb_xtcs, because the save inserts all of them; only
// loading puts up with a missing one.
std::vector<ParamControl> MakeControls() {
  const QString xt = QStringLiteral("xt"), pos = QStringLiteral("pos");
  auto S = [](const char* s) { return QString::fromUtf8(s); };
  auto L = [](std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
  };
  return {
      // Prices, amounts and costs
      C("comCgdj", "cs_cgdj", K::Combo, S("采购进货、采购退货的单价显示为："), xt, L({"平均进价", "最近进价", "预设进价"})),
      C("comXsdj", "cs_xsdj", K::Combo, S("销售时默认销售价格显示为："), xt, L({"预设售价", "该客户上次售价"})),
      C("chkXgdj", "cs_xgdj", K::Check, S("销售时允许修改销售单价")),
      C("chkXscbj", "cs_cs002", K::Check, S("销售时允许修改销售成本价")),
      C("comXsjgts", "cs_xsjgts", K::Combo, S("应收应付与实收实付之间的差额用"), xt, L({"平摊法", "优惠商品"}), 0, 0, true, S("平衡")),
      C("comActivatets", "cs_activatets", K::Combo, S("支付方式默认为"), xt, L({"实付结算", "余额记帐"})),
      C("comCgje", "cs_cgje", K::Combo, S("采购进货实付金额默认为"), xt, L({"应付金额", "零"})),
      C("comXsje", "cs_xsje", K::Combo, S("商品销售实收金额默认为"), xt, L({"应收金额", "零"})),
      C("chkHs", "cs_hs", K::Check, S("启用商品含税功能(采购、销售类单据)")),
      C("tTax", "cs_tax", K::Number, S("默认税率："), xt, {}, 4, 9, true, S("%")),
      C("comDbdj", "cs_dbdj", K::Combo, S("库存调拨单价使用"), xt, L({"成本均价", "预设售价", "预设进价"})),
      C("comDjrq", "cs_djrq", K::Combo, S("采购、销售单据日期默认为"), xt, L({"系统日期", "上单日期"})),
      C("chkJhzk", "cs_jhzk", K::Check, S("启用商品折扣功能")),
      C("tzdzk", "cs_zdzk", K::Number, S("最低销售折扣："), xt, {}, 4, 9, true, S("1为不打折,0.8为打8折")),
      C("chkDjpfj", "cs_cs013", K::Check, S("启用商品等级批发价(1--5级)")),
      C("chkLsj", "cs_lsj", K::Check, S("启用商品销售零售价")),
      C("chkGdcbj", "cs_cs009", K::Check, S("使用固定成本价--成本均价")),
      C("chkTbcbj", "cs_cs027", K::Check, S("商品销售单审核时自动同步成本价")),
      C("comCBlr", "cs_cs032", K::Combo, S("软件中成本、利润计算方法采用"), xt, L({"加权平均法", "先进先出法"}), 0, 0, false),
      // Document flow and functions
      C("chkKc", "cs_kc", K::Check, S("库存为零时允许采购退货、销售")),
      C("chkCt", "cs_ct", K::Check, S("采购退货时只能退该供货商供应的商品")),
      C("chkXt", "cs_xt", K::Check, S("销售退货时只能退向该客户销售过的商品")),
      C("chkShdj", "cs_shdj", K::Check, S("单据保存后直接审核(选中后审核权限将被忽略)")),
      C("chkYsdh", "cs_ysdh", K::Check, S("采购进货或销售时有原始单号")),
      C("chkSprk", "cs_sprk", K::Check, S("启用商品入库功能")),
      C("chkSpck", "cs_spck", K::Check, S("启用商品出库功能")),
      C("chkScrk", "cs_scrk", K::Check, S("启用产品加工入库功能")),
      C("chkPosBlur", "cs_posblur", K::Check, S("启用生产入库、生产退库功能")),
      C("chkScjh", "cs_scjh", K::Check, S("启用生产计划功能(需要退出系统,重新进入)")),
      C("chkCgdd", "cs_cs007", K::Check, S("启用采购订单功能")),
      C("chkXsdd", "cs_cs008", K::Check, S("启用销售订单功能")),
      C("chkHt", "cs_ht", K::Check, S("启用采购销售合同功能")),
      C("chkKp", "cs_kp", K::Check, S("启用发票记录功能")),
      C("chkXjyh", "cs_xjyh", K::Check, S("启用现金银行功能")),
      C("chkBarunique", "cs_barunique", K::Check, S("启用单据付款功能")),
      C("chkZerocost", "cs_zerocost", K::Check, S("启用单据收款功能")),
      C("chkKhyfk", "cs_cs001", K::Check, S("客户预付款不足时给出提醒")),
      C("chkRgf", "cs_rgf", K::Check, S("启用加工费或人工费功能")),
      C("chkRgfCb", "cs_cs024", K::Check, S("加工费或人工费记入产品成本")),
      C("chkXstime", "cs_cs014", K::Check, S("销售单日期记录到分秒")),
      C("chkTzbhzje", "cs_cs023", K::Check, S("tzb汇总表显示差额")),
      C("chkKddy", "cs_kddy", K::Check, S("启用快递单打印功能(只打印销售单)"), xt, {}, 0, 0, false),
      C("comDjsh", "cs_djsh", K::Combo, S("运费、包装费默认由"), xt, L({"收货方支付", "发货方支付"}), 0, 0, false),
      // Goods, pickers and bindings
      C("chkSpbh", "cs_spbh", K::Check, S("增加商品基本信息时商品自动编号")),
      C("chkFzdw", "cs_fzdw", K::Check, S("启用商品辅助单位、一品多码功能")),
      C("chkFzdwsl", "cs_cs003", K::Check, S("商品库存中显示第一个辅助单位的数量")),
      C("chkHuojia", "cs_cs012", K::Check, S("在商品信息中加入库位信息")),
      C("chkHcj", "cs_hcj", K::Check, S("选择商品时，按回车键开始查询")),
      C("chkTmzdsc", "cs_tmzdsc", K::Check, S("选择商品时，双击商品可以自动选择")),
      C("chkEmploy", "cs_employ", K::Check, S("采购时显示当前供货商历史信息")),
      C("chkActivate", "cs_activate", K::Check, S("销售时显示当前客户历史信息")),
      C("chkGhsKhlh", "cs_cs021", K::Check, S("采购、销售增加补充备注")),
      C("chkCgyh", "cs_cgyh", K::IntCheck, S("操作员与仓库绑定")),
      C("chkShtc", "cs_shtc", K::Check, S("操作员、供货商、客户、经办人与仓库绑定")),
      C("chkXsyh", "cs_xsyh", K::IntCheck, S("商品销售时业务员与客户绑定")),
      // Printing
      C("chkDjzddy", "cs_djzddy", K::Check, S("销售单据保存时自动打印")),
      C("chkDjzddycg", "cs_cs016", K::Check, S("采购单保存时自动打印")),
      C("chkBcqdy", "cs_bcqdy", K::Check, S("单据保存之前不能打印")),
      C("chkXsdgs", "cs_cs010", K::Check, S("打印销售单时选择打印格式")),
      C("chkCgdgs", "cs_cs011", K::Check, S("打印采购单时选择打印格式")),
      C("comDysx", "cs_dysx", K::Combo, S("采购单、销售单商品打印顺序"), xt, L({"默认顺序", "商品编号顺序", "商品名称顺序", "商品类别顺序"})),
      C("chkXsdhs", "cs_cs015", K::Check, S("销售单使用固定")),
      C("txsdhs", "cs_cs005", K::Number, {}, xt, {}, 0, 2, true, S("行打印")),
      C("chkCgdhs", "cs_cs019", K::Check, S("采购单使用固定")),
      C("tcgdhs", "cs_cs006", K::Number, {}, xt, {}, 0, 2, true, S("行打印")),
      // Numbers and display
      C("tXsws", "cs_xsws", K::Number, S("系统金额小数位数："), xt, {}, 0, 1),
      C("tCbjs", "cs_cbjs", K::Number, S("系统数量小数位数："), xt, {}, 0, 1),
      C("chkZjews", "cs_zjews", K::Check, S("合计金额保留")),
      C("tzjews", "cs_jews", K::Number, {}, xt, {}, 0, 1, true, S("位小数，单价位数不变")),
      C("tXshbfh", "cs_hbfh", K::Text, S("金额前面货币符号："), xt, {}, 0, 3),
      C("comFontSize", "cs_cs031", K::Combo, S("界面字体大小："), xt, L({"8号(最佳)", "9号", "10号", "11号(不推荐)", "12号(不推荐)"})),
      // Point of sale and payment
      C("chkPosdj", "cs_posdj", K::Check, S("POS前端允许修改单价和折扣"), pos),
      C("chkPoshooktoday", "cs_poshooktoday", K::Check, S("POS前端仅保存当天挂单信息"), pos),
      C("tPosfkws", "cs_posfkws", K::Number, S("POS端结账小数位数："), pos, {}, 0, 1),
      C("chkPossk", "cs_possk", K::Check, S("同一条码重复扫描时数量自动累加"), pos),
      C("comKxsl", "cs_cs004", K::Combo, S("客显速率："), pos, L({"2400", "9600"}), 0, 0, true, S("双行数字选择：9600")),
      C("chkWxzf", "cs_wxzf", K::Check, S("启用微信支付宝支付功能"), pos, {}, 0, 0, false),
      C("tmchid", "cs_mchid", K::Text, S("商户ID："), pos, {}, 0, 50, false),
      C("tkey", "cs_key", K::Text, S("商户KEY："), pos, {}, 0, 50, false),
      C("tpayhost", "cs_payhost", K::Text, S("支付网关地址："), pos, {}, 0, 128, false),
  };
}

// Brings a prefix to one form, so that equal numbers compare equal: "024" becomes "24". Text that
// is empty or not a number becomes "0".
QString PrefixText(const SettingsPage& p, const QString& c) {
  return QString::number(qint64(p.text(c).trimmed().toLongLong()));
}

// The purchase line (greatest id) still waiting for stock-in, as shown in the refusal.
QString OpenPurchaseLine() {
  // A line is open while jh_sl exceeds jh_rksl plus jh_qxsl, a null counting as 0: with 10, 6 and
  // 3 it is open, with 10, 6 and 4 it is done. An empty result tells the callers that nothing is
  // open.
  TQuery& q = OpenSelect(QStringLiteral(
      "select j_sn,g_sn from tzb_jhsp where ifnull(jh_sl,0)>ifnull(jh_rksl,0)+ifnull(jh_qxsl,0) "
      "order by id desc limit 1"));
  if (q.eof()) return {};
  return QStringLiteral("单据号：") + q.text(QStringLiteral("j_sn")) + QStringLiteral("，商品编号：") +
         q.text(QStringLiteral("g_sn"));
}

QString OpenSalesLine() {
  TQuery& q = OpenSelect(QStringLiteral(
      "select gl_djh,g_sn from tzb_lsxssp where ifnull(ls_sl,0)>ifnull(ls_cksl,0)+ifnull(ls_qxsl,0) "
      "order by id desc limit 1"));
  if (q.eof()) return {};
  return QStringLiteral("单据号：") + q.text(QStringLiteral("gl_djh")) + QStringLiteral("，商品编号：") +
         q.text(QStringLiteral("g_sn"));
}

QString OpenProcessingLine() {
  TQuery& q = OpenSelect(QStringLiteral(
      "select gl_djh,g_sn from tzb_scjgdlb where ifnull(jg_sl,0)>ifnull(jg_rksl,0)+ifnull(jg_bfsl,0) "
      "order by id desc limit 1"));
  if (q.eof()) return {};
  return QStringLiteral("单据号：") + q.text(QStringLiteral("gl_djh")) + QStringLiteral("，商品编号：") +
         q.text(QStringLiteral("g_sn"));
}

void SettingslogicInfo(const QString& text) {
  ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

// maxChars counts characters after trimming and SanitizeName(), so spaces around the text do not
// use up the length; a negative value leaves the length alone.
QString Clean(const QString& s, int maxChars = -1) {
  QString t = SanitizeName(s.trimmed());
  return maxChars >= 0 ? t.left(maxChars) : t;
}

// Rounds to the nearest whole number, halves away from zero, and keeps the result within 0 to 8:
// 2.5 gives 3, -1 gives 0, 12 gives 8. std::lround() needs a finite figure of ordinary size, which
// the save has checked before it calls this.
int Clamp08(double v) {
  const int i = int(std::lround(v));
  return i < 0 ? 0 : (i > 8 ? 8 : i);
}

}  // namespace

// Built at the first call and never changed afterwards, so the pointers FindParamControl() returns
// into it stay valid while the program runs.
const std::vector<ParamControl>& ParamControls() {
  static const std::vector<ParamControl> controls = MakeControls();
  return controls;
}

// A name outside the parameter table, such as tname or tjews, gives nullptr, so callers must test
// the result.
const ParamControl* FindParamControl(const QString& control) {
  for (const ParamControl& c : ParamControls())
    if (c.control == control) return &c;
  return nullptr;
}

// For this list and the ones below, the index is what is stored (here in pos_qxjk), so existing
// items must keep their places.
QStringList CashDrawerPortItems() {
  return {QStringLiteral("无"), QStringLiteral("接小票机USB"), QStringLiteral("接小票机LPT ")};
}
QStringList CashDrawerCommandItems() {
  return {QStringLiteral("无"), QStringLiteral("2,77"), QStringLiteral("27,112,0,128,128"), QStringLiteral("7,28")};
}
QStringList CustomerDisplayPortItems() {
  QStringList l{QStringLiteral("无")};
  for (int i = 1; i <= 8; ++i) l << QStringLiteral("COM%1").arg(i);
  return l;
}
QStringList ScaleBarcodeItems() {
  return {QStringLiteral("无"), QStringLiteral("数量(13位)"), QStringLiteral("金额(13位)"),
          QStringLiteral("数量+金额(18位)"), QStringLiteral("数量+单价(18位)"),
          QStringLiteral("金额+数量(18位)"), QStringLiteral("单价+数量(18位)")};
}
// The index is the mail mode, tested as a number elsewhere: 0 sends nothing, 1 uses the user's own
// server and password, 2 the shared mailbox.
QStringList MailModeItems() {
  return {QStringLiteral("无"), QStringLiteral("我有邮箱授权密码"), QStringLiteral("使用公共邮箱发送")};
}

QString PresetSmtp(int item) {
  switch (item) {
    case 0: return QStringLiteral("smtp.163.com");
    case 1: return QStringLiteral("smtp.qq.com");
    case 2: return QStringLiteral("smtp.sina.com");
    default: return {};
  }
}

// Reads the first row by id of each of the four tables. A missing row is no error: its values take
// the defaults given here, so a page can be shown before anything has been saved.
SettingsPage LoadSettingsPage() {
  SettingsPage p;
  {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_company order by id limit 1"));
    const bool has = !q.eof();
    for (const char* c : {"tname:c_name", "tjc:c_jc", "ttele:c_tele", "tlxr:c_lxr", "taddress:c_address", "tnote:c_note"}) {
      const QStringList parts = QString::fromLatin1(c).split(u':');
      p.set(parts[0], has ? q.text(parts[1]) : QString());
    }
  }
  {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_xtcs order by id limit 1"));
    const bool has = !q.eof();
    p.LoadedSchemaVersion = has ? q.text(QStringLiteral("cs_employdate")) : QString();
    for (const ParamControl& c : ParamControls()) {
      // A column missing from the table counts like a missing row, so a parameter whose column
      // does not exist yet loads as 0, unticked or empty.
      const bool col = has && q.hasField(c.column);
      switch (c.kind) {
        case K::Combo: p.set(c.control, col ? q.integer(c.column) : 0); break;
        case K::Check: p.set(c.control, col ? q.flag(c.column) : false); break;
        // Ticked only when the column's text is exactly "1"; any other stored value loads as
        // unticked.
        case K::IntCheck: p.set(c.control, col && q.text(c.column) == QStringLiteral("1")); break;
        case K::Number: p.set(c.control, col ? q.num(c.column) : 0.0); break;
        case K::Text: p.set(c.control, col ? q.text(c.column) : QString()); break;
      }
    }
    // Courier printing is always loaded off, so every save writes it off.
    p.set(QStringLiteral("chkKddy"), false);
  }
  // Taken after the loop, from the values just loaded. The save compares them with the boxes to
  // tell a function being switched from one left as it was.
  p.ReceiptWasOn = p.on(QStringLiteral("chkSprk"));
  p.IssueWasOn = p.on(QStringLiteral("chkSpck"));
  p.ProcessingReceiptWasOn = p.on(QStringLiteral("chkScrk"));
  {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_poscs order by id limit 1"));
    const bool has = !q.eof();
    for (const char* c : {"comQxjk:pos_qxjk", "comQxzl:pos_jkzl", "comKxjk:pos_kxjk", "comTmlx:pos_tmlx"}) {
      const QStringList parts = QString::fromLatin1(c).split(u':');
      p.set(parts[0], has ? q.integer(parts[1]) : 0);
    }
    p.set(QStringLiteral("chkDkqx"), has ? q.flag(QStringLiteral("pos_dkqx")) : true);
    p.set(QStringLiteral("tjzqz"), has ? q.text(QStringLiteral("pos_jzqz")) : QStringLiteral("24"));
    p.set(QStringLiteral("tjsqz"), has ? q.text(QStringLiteral("pos_jsqz")) : QStringLiteral("25"));
    for (const char* c : {"tjews:pos_jews", "tdjws:pos_djws", "tzlws:pos_zlws"}) {
      const QStringList parts = QString::fromLatin1(c).split(u':');
      p.set(parts[0], has ? q.num(parts[1]) : 2.0);
    }
  }
  {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_email order by id limit 1"));
    const bool has = !q.eof();
    p.set(QStringLiteral("tsmtp"), has ? q.text(QStringLiteral("e_smtp")) : QString());
    p.set(QStringLiteral("temail"), has ? q.text(QStringLiteral("e_email")) : QString());
    p.set(QStringLiteral("comLx"), has ? q.integer(QStringLiteral("e_lx")) : 0);
    for (int i = 1; i <= 4; ++i)
      p.set(QStringLiteral("chkFj%1").arg(i), has ? q.flag(QStringLiteral("e_fj%1").arg(i)) : false);
    // The password is revealed only to learn whether there is one that can be read. The page gets
    // an empty tsqpwd, and e_sqpwd joins loadedValues in its stored form, so a password changed by
    // another workstation also makes a later save stale. Without a row the stored text is empty.
    QString pwd;
    const QString stored = has ? q.text(QStringLiteral("e_sqpwd")) : QString();
    p.mailPasswordUnreadable = !RevealSecret(stored, kMailSecretPurpose, &pwd);
    p.mailPasswordStored = !pwd.isEmpty();
    p.mailPasswordServer = has ? q.text(QStringLiteral("e_smtp")).trimmed() : QString();
    p.set(QStringLiteral("tsqpwd"), QString());
    p.loadedValues = p.v;
    p.loadedValues.insert(QStringLiteral("e_sqpwd"), stored);
  }
  return p;
}

namespace {
// Typed wins over Stored. ServerChanged means that a password is stored but the page names another
// server; None means neither typed nor stored.
enum class MailPwd { Typed, Stored, ServerChanged, None };

// Where the mailbox password of the page comes from: typed anew, or stored for this very server.
MailPwd MailPasswordSource(const SettingsPage& p) {
  // A password of spaces alone counts as not typed. The server comparison ignores case and the
  // spaces around the typed name, so "SMTP.QQ.COM" still matches a password stored for
  // "smtp.qq.com".
  if (!p.text(QStringLiteral("tsqpwd")).trimmed().isEmpty()) return MailPwd::Typed;
  if (!p.mailPasswordStored) return MailPwd::None;
  return p.text(QStringLiteral("tsmtp")).trimmed().compare(p.mailPasswordServer, Qt::CaseInsensitive) == 0
             ? MailPwd::Stored
             : MailPwd::ServerChanged;
}

QString StoredMailSecret() {
  return QueryScalar(QStringLiteral("select coalesce(e_sqpwd,'') from tzb_email order by id limit 1"));
}
}  // namespace

// Shows the message for the first rule that fails and returns false. Mode 0 passes without a look
// at the other fields, mode 2 needs only the address, and mode 1 needs a server and a password as
// well.
bool CheckMailSettings(const SettingsPage& p) {
  const int mode = p.index(QStringLiteral("comLx"));
  if (mode == 0) return true;
  const QString addr = p.text(QStringLiteral("temail")).trimmed();
  if (addr.isEmpty()) {
    SettingslogicInfo(QStringLiteral("邮箱地址必须输入！"));
    return false;
  }
  if (!addr.contains(u'@') || !addr.contains(u'.') || HasMailControlCharacter(addr)) {
    SettingslogicInfo(QStringLiteral("邮箱地址不对，请重新输入！"));
    return false;
  }
  if (mode == 1) {
    const QString smtp = p.text(QStringLiteral("tsmtp")).trimmed();
    const MailPwd pwd = MailPasswordSource(p);
    if (smtp.isEmpty() || pwd == MailPwd::None) {
      SettingslogicInfo(QStringLiteral("SMTP邮件服务器和邮箱授权密码必须输入！"));
      return false;
    }
    if (!smtp.contains(u'.')) {
      SettingslogicInfo(QStringLiteral("SMTP邮件服务器不正确，请重新输入！"));
      return false;
    }
    if (pwd == MailPwd::ServerChanged) {
      SettingslogicInfo(kMailRetypePassword);
      return false;
    }
  }
  return true;
}

namespace {

// What switching a stock function off leaves behind: refused while lines still wait for a
// function that was on; the lines left from a time it was off are marked done by the save.
QString StockFunctionsRefusal(const SettingsPage& p, bool* markReceived, bool* markIssued) {
  *markReceived = *markIssued = false;
  // For receipt and issue alike, a ticked box skips the test. With the box off and a line open,
  // the WasOn flag decides: on before means refusal, off before means the matching mark flag is
  // set. Both mark flags start as false at every call, so a second call gives a fresh answer.
  if (!p.on(QStringLiteral("chkSprk"))) {
    const QString line = OpenPurchaseLine();
    if (!line.isEmpty()) {
      if (p.ReceiptWasOn)
        return QStringLiteral("至少有一种商品没有完成入库，\r\n\r\n") + line + QStringLiteral("\r\n\r\n") +
               QStringLiteral("不能取消商品入库功能！");
      *markReceived = true;
    }
  }
  if (!p.on(QStringLiteral("chkSpck"))) {
    const QString line = OpenSalesLine();
    if (!line.isEmpty()) {
      if (p.IssueWasOn)
        return QStringLiteral("至少有一种商品没有完成出库，\r\n\r\n") + line + QStringLiteral("\r\n\r\n") +
               QStringLiteral("不能取消商品出库功能！");
      *markIssued = true;
    }
  }
  if (!p.on(QStringLiteral("chkScrk"))) {
    const QString line = OpenProcessingLine();
    if (!line.isEmpty())
      return QStringLiteral("至少有一种产品没有完成入库，\r\n\r\n") + line + QStringLiteral("\r\n\r\n") +
             QStringLiteral("不能取消产品加工入库功能！");
  }
  return {};
}

}  // namespace

// Works in stages: checks and questions, preparing the values, the write, and a fresh snapshot.
// When a check fails, its message has been shown before false is returned. p is changed on the
// way: a question answered No clears its box, decimal places are brought into range, and
// loadedValues is renewed after a save.
bool SaveSettingsPage(SettingsPage& p) {
  // ---- Checks: nothing is written until every one has passed ----
  // A number box holds a real figure: a value handed in without the window (not a number,
  // infinite, beyond any amount) is refused with its caption.
  for (const ParamControl& c : ParamControls()) {
    if (c.kind != ParamKind::Number || !p.v.contains(c.control)) continue;
    const QString caption = c.caption.isEmpty() ? c.control : QString(c.caption).remove(QChar(0xFF1A)).trimmed();
    // Must come before Clamp08() and std::llround() below, which give no usable result for a
    // figure that is not finite or does not fit.
    if (const QString r = RealFigureRefusal(p.number(c.control), caption); !r.isEmpty()) {
      SettingslogicInfo(r);
      return false;
    }
  }
  if (p.text(QStringLiteral("tname")).trimmed().isEmpty() || p.text(QStringLiteral("tjc")).trimmed().isEmpty()) {
    SettingslogicInfo(QStringLiteral("公司信息必须填写！"));
    return false;
  }
  if (p.number(QStringLiteral("tjews")) > 3 || p.number(QStringLiteral("tdjws")) > 3 ||
      p.number(QStringLiteral("tzlws")) > 3) {
    SettingslogicInfo(QStringLiteral("POS金额小数位数、POS单价小数位数、\r\n\r\nPOS重量小数位数，不能超过3位"));
    return false;
  }
  // A negative minimum discount is a typing error, not "no minimum": say so instead of
  // quietly storing 0.
  if (p.on(QStringLiteral("chkJhzk")) && p.number(QStringLiteral("tzdzk")) < 0) {
    SettingslogicInfo(QStringLiteral("最低销售折扣不能小于0！"));
    return false;
  }
  // Compared as numbers, so "024" and "24" clash, and so do two empty boxes, both read as 0.
  if (PrefixText(p, QStringLiteral("tjzqz")) == PrefixText(p, QStringLiteral("tjsqz"))) {
    SettingslogicInfo(QStringLiteral("计重前缀和计数前缀不能相同！"));
    return false;
  }
  const bool sprk = p.on(QStringLiteral("chkSprk")), spck = p.on(QStringLiteral("chkSpck")),
             scrk = p.on(QStringLiteral("chkScrk"));
  // Asked only when the function goes from off to on. No clears the box in p and gives up the
  // whole save; saveValue() then copies the box back to the window, and the user has to save
  // again.
  if (sprk && !p.ReceiptWasOn &&
      !AskYesNo(QStringLiteral("正常情况不需要【启用商品入库功能】，只有在仓库独立管理时才可以考虑启用本功能。\r\n\r\n"
                               "启用商品入库功能后，采购进货不会改变库存数量，必须经过【商品入库】操作才会改变库存数量。\r\n\r\n"
                               "不了解本功能工作过程的用户【不要启用商品入库功能】，以免增加您的工作量。\r\n\r\n"
                               "确认启用商品入库功能吗？"))) {
    p.set(QStringLiteral("chkSprk"), false);
    return false;
  }
  if (spck && !p.IssueWasOn &&
      !AskYesNo(QStringLiteral("正常情况不需要【启用商品出库功能】，只有在仓库独立管理时才可以考虑启用本功能。\r\n\r\n"
                               "启用商品出库功能后，商品销售不会改变库存数量，必须经过【商品出库】操作才会改变库存数量。\r\n\r\n"
                               "不了解本功能工作过程的用户【不要启用商品出库功能】，以免增加您的工作量。\r\n\r\n"
                               "确认启用商品出库功能吗？"))) {
    p.set(QStringLiteral("chkSpck"), false);
    return false;
  }
  // The questions come one after another. A No here leaves the boxes confirmed above ticked, and
  // as nothing was written they are asked about again at the next save.
  if (scrk && !p.ProcessingReceiptWasOn &&
      !AskYesNo(QStringLiteral("正常情况不需要【启用产品加工入库功能】，只有在仓库独立管理时才可以考虑启用本功能。\r\n\r\n"
                               "启用产品加工入库功能后，产品加工不会改变库存数量，必须经过【产品加工入库】操作才会改变库存数量。\r\n\r\n"
                               "不了解本功能工作过程的用户【不要启用产品加工入库功能】，以免增加您的工作量。\r\n\r\n"
                               "确认启用启用产品加工入库功能吗？"))) {
    p.set(QStringLiteral("chkScrk"), false);
    return false;
  }
  // A first look, so that a refusal comes before any secret is protected. The answer that counts
  // is taken again inside the write, where both flags are set anew.
  bool markReceived = false, markIssued = false;
  if (const QString r = StockFunctionsRefusal(p, &markReceived, &markIssued); !r.isEmpty()) {
    SettingslogicInfo(r);
    return false;
  }
  // The e-mail group is the administrator's (the window hides it from everyone else): a save
  // by anyone else keeps the stored row, whatever the page carries.
  const bool mailPrepared = IsAdministratorRole();
  if (mailPrepared && !CheckMailSettings(p)) return false;

  // ---- Values as they will be written ----
  for (const char* c : {"tXsws", "tzjews", "tCbjs"})
    p.set(QString::fromLatin1(c), double(Clamp08(p.number(QString::fromLatin1(c)))));
  const int mode = p.index(QStringLiteral("comLx"));
  const QString smtp = p.text(QStringLiteral("tsmtp")).trimmed().left(64);
  const QString addr = p.text(QStringLiteral("temail")).trimmed().left(64);
  const QString pwd = p.text(QStringLiteral("tsqpwd")).trimmed().left(32);
  // Protected before the transaction: a password that cannot be protected stops the save
  // with nothing written. Left empty, the stored password stays for its own server only: it
  // is never carried over to a server typed in its place.
  QString storedPwd;
  // With None or ServerChanged storedPwd stays empty and the save clears the stored password.
  // CheckMailSettings() lets an administrator's page get here that way only in modes 0 and 2,
  // where no password of the user's own is needed.
  if (!mailPrepared)
    ;  // the stored row stays: nothing of the group is read from the page
  else if (!pwd.isEmpty())
    storedPwd = ProtectSecret(pwd, kMailSecretPurpose, 64);
  else if (MailPasswordSource(p) == MailPwd::Stored)
    storedPwd = StoredSecretForm(StoredMailSecret(), kMailSecretPurpose, 64);
  // The merchant key is carried unseen in its stored form; one still in the clear is
  // protected now (and never cut to the text box's length).
  const QString storedKey = StoredSecretForm(p.text(QStringLiteral("tkey")).trimmed(), kPayKeySecretPurpose, 64);

  QStringList cols;
  QVariantList vals;
  for (const ParamControl& c : ParamControls()) {
    QVariant v;
    switch (c.kind) {
      case K::Combo: v = p.index(c.control); break;
      case K::Check: v = p.on(c.control) ? 1 : 0; break;
      case K::IntCheck: v = p.on(c.control) ? 1 : 0; break;
      case K::Number:
        // Whole-number parameters are rounded, 2.6 to 3; the two with decimals, tTax and tzdzk,
        // keep the figure as entered.
        v = c.decimals > 0 ? QVariant(p.number(c.control)) : QVariant(qint64(std::llround(p.number(c.control))));
        break;
      case K::Text: v = p.text(c.control).trimmed().left(c.maxLength > 0 ? c.maxLength : -1); break;
    }
    const QString& n = c.control;
    // A parameter that depends on a switch is stored as 0 while the switch is off: a tax of 13
    // with chkHs unticked is saved as 0. Only v is replaced, so the page itself keeps the figure.
    if (n == QStringLiteral("tzdzk") && (!p.on(QStringLiteral("chkJhzk")) || p.number(n) < 0)) v = 0;
    if (n == QStringLiteral("chkFzdwsl") && !p.on(QStringLiteral("chkFzdw"))) v = 0;
    if (n == QStringLiteral("tzjews") && !p.on(QStringLiteral("chkZjews"))) v = 0;
    if (n == QStringLiteral("tTax") && !p.on(QStringLiteral("chkHs"))) v = 0;
    if (n == QStringLiteral("txsdhs") && !p.on(QStringLiteral("chkXsdhs"))) v = 0;
    if (n == QStringLiteral("tcgdhs") && !p.on(QStringLiteral("chkCgdhs"))) v = 0;
    if (n == QStringLiteral("chkRgfCb") && !p.on(QStringLiteral("chkRgf"))) v = 0;
    if (n == QStringLiteral("comCBlr")) v = 0;
    if (n == QStringLiteral("tkey")) v = storedKey;
    cols << c.column;
    vals << v;
  }
  cols << QStringLiteral("cs_barcode");
  vals << 0;

  // ---- Writes: all or nothing ----
  return WriteOrTell([&] {
  RefuseWithoutAdminRight(AdminCommand::Settings);
  // Every value stored now is the one the window read, and the open lines are looked at
  // again: another workstation may have changed a setting since (a stock function switched,
  // with documents booked under it), which this save would otherwise silently overwrite.
  {
    // The snapshot covers company, parameters, POS and mail together, so a change by someone else
    // in any of them refuses this save. A match also shows that the WasOn flags used just below
    // still hold.
    if (LoadSettingsPage().loadedValues != p.loadedValues)
      RefuseInWrite(QStringLiteral("系统参数已被其他操作员修改，请重新打开后再修改！"));
    RefuseInWrite(StockFunctionsRefusal(p, &markReceived, &markIssued));
  }
  // Closes the lines left open: 10, 6 and 1 become 10, 10 and 0. Otherwise they would count as
  // waiting once the function is switched on, and would block switching it off again.
  if (markReceived)
    ExecSql(QStringLiteral("update tzb_jhsp set jh_rksl=jh_sl, jh_qxsl=0 "
                           "where ifnull(jh_sl,0)>ifnull(jh_rksl,0)+ifnull(jh_qxsl,0)"));
  if (markIssued)
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_cksl=ls_sl, ls_qxsl=0 "
                           "where ifnull(ls_sl,0)>ifnull(ls_cksl,0)+ifnull(ls_qxsl,0)"));
  ExecSql(QStringLiteral("update tzb_company set c_name=?, c_jc=?, c_tele=?, c_lxr=?, c_address=?, c_note=?"),
          {Clean(p.text(QStringLiteral("tname")), 64), Clean(p.text(QStringLiteral("tjc")), 16),
           Clean(p.text(QStringLiteral("ttele")), 32), Clean(p.text(QStringLiteral("tlxr")), 32),
           Clean(p.text(QStringLiteral("taddress")), 128), Clean(p.text(QStringLiteral("tnote")), 200)});

  // The schema marker is written back as the database holds it now, so a save can never
  // move it (an upgrade that ran while the window was open stays recorded).
  QString marker = p.LoadedSchemaVersion;
  {
    // Must be read before the delete below removes the row. The marker from the loaded page serves
    // only when the table is empty.
    TQuery& q = OpenSelect(QStringLiteral("select cs_employdate from tzb_xtcs order by id limit 1"));
    if (!q.eof()) marker = q.text(QStringLiteral("cs_employdate"));
  }
  cols << QStringLiteral("cs_employdate");
  vals << marker;
  // Delete and insert leave exactly one row. A column missing from cols would get its database
  // default and not its former value, so every column worth keeping has to be listed.
  ExecSql(QStringLiteral("delete from tzb_xtcs"));
  QStringList marks;
  for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
  ExecSql(QStringLiteral("insert into tzb_xtcs (%1) values (%2)").arg(cols.join(u','), marks.join(u',')), vals);

  // The order must match both posSet and the column list of the insert, which share this one list
  // of values. Prefixes are stored in the form PrefixText() gives, so "05" becomes "5".
  const QVariantList posVals{p.index(QStringLiteral("comQxjk")), p.index(QStringLiteral("comQxzl")),
                             p.index(QStringLiteral("comKxjk")), p.index(QStringLiteral("comTmlx")),
                             p.on(QStringLiteral("chkDkqx")) ? 1 : 0, PrefixText(p, QStringLiteral("tjzqz")),
                             PrefixText(p, QStringLiteral("tjsqz")), qint64(std::llround(p.number(QStringLiteral("tjews")))),
                             qint64(std::llround(p.number(QStringLiteral("tdjws")))),
                             qint64(std::llround(p.number(QStringLiteral("tzlws"))))};
  const QString posSet = QStringLiteral("pos_qxjk=?, pos_jkzl=?, pos_kxjk=?, pos_tmlx=?, pos_dkqx=?, pos_jzqz=?, "
                                        "pos_jsqz=?, pos_jews=?, pos_djws=?, pos_zlws=?");
  // An update alone would change nothing in an empty table. With several rows only the one with
  // the smallest id is written, the same row LoadSettingsPage() reads.
  if (QueryScalar(QStringLiteral("select count(*) from tzb_poscs")).toInt() == 0)
    ExecSql(QStringLiteral("insert into tzb_poscs (pos_qxjk,pos_jkzl,pos_kxjk,pos_tmlx,pos_dkqx,pos_jzqz,pos_jsqz,"
                           "pos_jews,pos_djws,pos_zlws) values (?,?,?,?,?,?,?,?,?,?)"),
            posVals);
  else
    ExecSql(QStringLiteral("update tzb_poscs set ") + posSet +
                QStringLiteral(" where id=(select min(id) from tzb_poscs)"),
            posVals);

  // Made by the administrator as his account stands now, with the group prepared for him.
  if (mailPrepared && IsAdministratorInWrite()) {
    // Index 0 stays unused, so that fj[i] belongs to the chkFj box and the e_fj column with the
    // same number.
    bool fj[5] = {false, false, false, false, false};
    bool anyReport = false;
    for (int i = 1; i <= 4; ++i) {
      fj[i] = mode != 0 && p.on(QStringLiteral("chkFj%1").arg(i));
      anyReport = anyReport || p.on(QStringLiteral("chkFj%1").arg(i));
    }
    // Sending is switched on only when all it needs is there: mode 2 with an address and one
    // report gives 1, while mode 1 needs a server and a stored password too.
    const bool send = mode != 0 && !addr.isEmpty() && (mode != 1 || (!smtp.isEmpty() && !storedPwd.isEmpty())) && anyReport;
    // Eleven values in the order of both statements below. e_fj9 is written as 0 and e_date as an
    // empty text each time this row is saved.
    const QVariantList mailVals{fj[1] ? 1 : 0, fj[2] ? 1 : 0, fj[3] ? 1 : 0, fj[4] ? 1 : 0, 0,
                                smtp, storedPwd, addr, mode, QString(), send ? 1 : 0};
    if (QueryScalar(QStringLiteral("select count(*) from tzb_email")).toInt() == 0)
      ExecSql(QStringLiteral("insert into tzb_email (e_fj1,e_fj2,e_fj3,e_fj4,e_fj9,e_smtp,e_sqpwd,e_email,e_lx,"
                             "e_date,e_send) values (?,?,?,?,?,?,?,?,?,?,?)"),
              mailVals);
    else
      ExecSql(QStringLiteral("update tzb_email set e_fj1=?, e_fj2=?, e_fj3=?, e_fj4=?, e_fj9=?, e_smtp=?, e_sqpwd=?, "
                             "e_email=?, e_lx=?, e_date=?, e_send=? where id=(select min(id) from tzb_email)"),
              mailVals);
  }
  // What this page holds now is what is stored: saving it again is no stale save.
  p.loadedValues = LoadSettingsPage().loadedValues;
  });
}

bool RestoreDefaultSettings() {
  // Open purchase or sales lines refuse the restore before the user is asked, whether or not the
  // two functions are on; nothing is marked done here.
  QString line = OpenPurchaseLine();
  if (!line.isEmpty()) {
    SettingslogicInfo(QStringLiteral("至少有一种商品没有完成入库，\r\n\r\n") + line + QStringLiteral("\r\n\r\n") +
         QStringLiteral("不能取消商品入库功能！"));
    return false;
  }
  line = OpenSalesLine();
  if (!line.isEmpty()) {
    SettingslogicInfo(QStringLiteral("至少有一种商品没有完成出库，\r\n\r\n") + line + QStringLiteral("\r\n\r\n") +
         QStringLiteral("不能取消商品出库功能！"));
    return false;
  }
  if (!AskDestructive(QStringLiteral("您的操作要恢复系统默认设置，确认吗？"))) return false;
  // After a restore the caller's page may no longer match the database, and a save from it would
  // then be refused. It must be loaded again, as btnDefaultClick() does through FormActivate().
  return WriteOrTell([] {
    RefuseWithoutAdminRight(AdminCommand::Settings);
    // The schema marker stays: the default row must not make the old upgrade steps run again
    // on live data at the next login.
    RecreateXtcsKeepingMarker();
    CreatePoscsTable();
    // The e-mail group is the administrator's: anyone else's restore keeps it.
    if (IsAdministratorInWrite()) CreateEmailTable();
  });
}

QString SharedMailboxFile() { return ProgramPath(QStringLiteral("settings/sharedmail.ini")); }

// Fills acc and from for the mode and returns true, or returns false with the reason in error. On
// false acc may be partly filled and must not be used. The address, server and password passed in
// matter only for mode 1.
bool MailSenderAccount(int mode, const QString& address, const QString& server, const QString& password,
                       SmtpAccount& acc, QString& from, QString& error) {
  if (mode == 1) {
    acc.server = server;
    acc.user = address;
    acc.password = password;
    from = address;
    return true;
  }
  if (mode != 2) {
    error = QStringLiteral("没有选择邮箱类型。");
    return false;
  }
  QString pwd;
  // A password still in the clear there is used and stored protected from now on.
  const bool readable = RevealAndProtectSetting(SharedMailboxFile(), QStringLiteral("password"), kSharedMailSecretPurpose, &pwd);
  // Opened after RevealAndProtectSetting(), which may rewrite the password in this same file.
  QSettings s(SharedMailboxFile(), QSettings::IniFormat);
  acc.server = s.value(QStringLiteral("server")).toString().trimmed();
  acc.user = s.value(QStringLiteral("address")).toString().trimmed();
  if (!readable) {
    error = QStringLiteral("公共邮箱的授权密码无法读取。");
    return false;
  }
  acc.password = pwd;
  from = acc.user;
  if (acc.server.isEmpty() || acc.user.isEmpty()) {
    error = QStringLiteral("本系统没有设置公共邮箱。");
    return false;
  }
  return true;
}

// Works from the page as it stands and saves none of it. The result carries either the reason for
// not sending or what SendMail() reports; for mode 0 it goes back as constructed, which is why the
// window asks for a mode first.
MailResult SendTestMail(const SettingsPage& p) {
  MailResult r;
  if (!IsAdministratorRole()) {
    r.error = QStringLiteral("只有系统管理员可以发送测试邮件。");
    return r;
  }
  const int mode = p.index(QStringLiteral("comLx"));
  if (mode == 0) return r;
  const QString addr = p.text(QStringLiteral("temail")).trimmed();
  SmtpAccount acc;
  MailMessage m;
  QString pwd;
  if (mode == 1) {
    // Only mode 1 needs a password from here; for mode 2 pwd stays empty, because
    // MailSenderAccount() takes it from the shared mailbox file.
    switch (MailPasswordSource(p)) {
      case MailPwd::Typed: pwd = p.text(QStringLiteral("tsqpwd")).trimmed(); break;
      case MailPwd::Stored:
        // Revealed from the database, as the page's password box is empty in this case; an empty
        // result is treated like an unreadable one.
        if (!RevealSecret(StoredMailSecret(), kMailSecretPurpose, &pwd) || pwd.isEmpty()) {
          r.error = QStringLiteral("邮箱授权密码无法读取，请重新输入邮箱授权密码。");
          return r;
        }
        break;
      case MailPwd::ServerChanged: r.error = kMailRetypePassword; return r;
      case MailPwd::None: r.error = QStringLiteral("SMTP邮件服务器和邮箱授权密码必须输入！"); return r;
    }
  }
  if (!MailSenderAccount(mode, addr, p.text(QStringLiteral("tsmtp")).trimmed(), pwd, acc, m.from, r.error)) return r;
  m.to = QStringList{addr};
  m.subject = QStringLiteral("测试邮件");
  m.body = QStringLiteral("这是一封测试邮件，收到本邮件说明邮件设置正确。");
  return SendMail(acc, m);
}
