/*
 * Validates, stores, changes, deletes and lists customers and suppliers through one set of
 * functions, with table, column prefix, ledger type, texts and limits taken from a configuration
 * per side. A save checks the input, cleans the texts and then, inside one transaction, tests the
 * right and the referenced rows, writes the partner and brings the opening balance in tzb_ysyfk_dj
 * and tzb_ysyfk into line. The partner row carries a running balance that must agree with that
 * ledger, which is why amount, ledger rows and recalculation are committed together. Most refusals
 * are thrown as AppError, while the check functions and the copy to suppliers return theirs as
 * text.
 */
#include "masterdata/partnerlogic.h"
#include "platform/numfmt.h"
#include "base/rights.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/balances.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "base/sqlname.h"
#include "base/writecheck.h"

#include <QRegularExpression>
#include <cmath>

// Both sides ask under the key "qtcz" and are told apart by the number, 3 for customers and 2 for
// suppliers. The writing functions call this after opening their transaction, so the right is
// tested at the moment of writing.
void RefusePartnerRight(PartnerSide side) {
  if (side == PartnerSide::Customer)
    RefuseWithoutMenuRight(QStringLiteral("qtcz"), 3, QStringLiteral("客户管理！"));
  else
    RefuseWithoutMenuRight(QStringLiteral("qtcz"), 2, QStringLiteral("供货商管理！"));
}

namespace {

// Table, prefix and key are joined straight into SQL text, so they must be plain column and table
// names and never user input. The prefix serves both sides with one stem: "name" becomes kh_name
// here and ghs_name for suppliers.
TPartnerConfig MakeCustomerConfig() {
  TPartnerConfig c;
  c.side = PartnerSide::Customer;
  c.table = QStringLiteral("tzb_khxx");
  c.prefix = QStringLiteral("kh_");
  c.key = QStringLiteral("kh_sn");
  // Customers and suppliers share the ledger tables and the partner column k_ghskh, and their keys
  // can be equal (100001 is built in on both sides). This type is what separates their rows, so
  // ledger queries need it beside the key.
  c.ledgerType = QStringLiteral("kh");
  c.openPrefix = QStringLiteral("YS");
  // More than a label: it is stored in k_djtxt and compared later to recognise opening rows. With
  // a changed text, existing opening rows would count as business, could no longer be edited and
  // would block deletion.
  c.openText = QStringLiteral("期初应收款");
  c.openNote = QStringLiteral("客户的期初应收款");
  c.partnerWord = QStringLiteral("客户");
  c.addCaption = QStringLiteral("增加客户");
  c.modiCaption = QStringLiteral("修改客户");
  c.nameLabel = QStringLiteral("客户名称：");
  c.amountLabel = QStringLiteral("期初应收：");
  c.amountHint = QStringLiteral("(新增此客户时,如果此客户目前欠我方的货款金额,可以在往来帐款中的应收款功能输入期初金额.)");
  c.defaultLabel = QStringLiteral("默认客户");
  c.msgEmptyName = QStringLiteral("客户名称必须填写！");
  c.msgNameUsedAdd = QStringLiteral("客户已经存在，确认重复添加吗？");
  c.msgNameUsedModi = QStringLiteral("客户已经存在，确认可以重复吗？");
  c.msgHasBusiness = QStringLiteral("该客户已发生过业务，不能删除！");
  c.msgBuiltIn = QStringLiteral("该客户为系统内置客户，不能删除！");
  c.msgAskDelete = QStringLiteral("您确定要删除当前客户吗！");
  c.contactMax = 32;
  c.zoneMax = 32;
  // CheckPartnerInput already refuses a customer note above 200 characters, so the cut in
  // CleanInput takes nothing from a customer's note.
  c.noteKeep = 200;
  c.listCaption = QStringLiteral("客户信息");
  c.keyLine = QStringLiteral("请输入客户的相关信息进行查询：");
  c.forbidNote = QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)");
  c.reportName = QStringLiteral("khgl");
  c.pickerAdd = QStringLiteral("khgl_add");
  c.pickerModi = QStringLiteral("khgl_modi");
  return c;
}

TPartnerConfig MakeSupplierConfig() {
  TPartnerConfig c;
  c.side = PartnerSide::Supplier;
  c.table = QStringLiteral("tzb_ghsxx");
  c.prefix = QStringLiteral("ghs_");
  c.key = QStringLiteral("ghs_sn");
  c.ledgerType = QStringLiteral("ghs");
  c.openPrefix = QStringLiteral("YF");
  c.openText = QStringLiteral("期初应付款");
  c.openNote = QStringLiteral("供货商的期初应付款");
  c.partnerWord = QStringLiteral("供货商");
  c.addCaption = QStringLiteral("添加供货商");
  c.modiCaption = QStringLiteral("修改供货商");
  c.nameLabel = QStringLiteral("供货商名称：");
  c.amountLabel = QStringLiteral("期初应付：");
  c.amountHint = QStringLiteral(
      "(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.可以在往来帐款的应付款功能中输入期初金额.)");
  c.defaultLabel = QStringLiteral("默认供货商");
  c.msgEmptyName = QStringLiteral("供货商名称必须填写！");
  c.msgNameUsedAdd = QStringLiteral("供货商名称已经存在，确认重复添加吗？");
  c.msgNameUsedModi = QStringLiteral("供货商名称已经存在，确认可以重复吗？");
  c.msgHasBusiness = QStringLiteral("该供货商已发生过业务，不能删除！");
  c.msgBuiltIn = QStringLiteral("该供货商为系统内置供货商，不能删除！");
  c.msgAskDelete = QStringLiteral("您确定要删除当前供货商吗！");
  c.contactMax = 16;
  c.zoneMax = 16;
  // A supplier's note is not refused for its length but shortened on saving: of 80 characters
  // typed, the first 64 are kept.
  c.noteKeep = 64;
  c.listCaption = QStringLiteral("供货商信息");
  c.keyLine = QStringLiteral("请输入供货商的相关信息进行查询：");
  c.forbidNote = QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)");
  c.reportName = QStringLiteral("ghsgl");
  c.pickerAdd = QStringLiteral("ghsgl_add");
  c.pickerModi = QStringLiteral("ghsgl_modi");
  return c;
}

// One key for both sides. This partner cannot be deleted, and ModifyPartner keeps its stored
// warehouse binding and, for the customer, its type.
const QString kBuiltInPartner = QStringLiteral("100001");

// Documents and records that keep a partner from being deleted, pending ones as much as approved
// ones: a table whose rows name the partner, its partner column, a condition telling whose rows
// they are where one column names either side, and the name in the refusal. Left out are what
// belongs to the partner alone and goes or stays with it (its quotes and contact notes), lines and
// ledger or cash rows (their documents are here; their partner column also names departments),
// staging tables, and the goods' default supplier (master data).
struct Holder {
  // Table, column and condition are ASCII and go into SQL through S(); they are fixed text of this
  // program and are not escaped.
  const char* table;
  const char* partnerColumn;
  // Chinese text, so it has to be read with fromUtf8 and not with S(), which would garble it.
  const char* name;
  const char* only = "";
};
// Every entry costs one query per deletion check. Two tables may carry the same name, as both
// contract tables do here, because the refusal lists each name once.
const Holder kCustomerHolders[] = {
    {"tzb_lsxsd", "kh_sn", "销售单"},      {"tzb_posxsd", "kh_sn", "POS销售单"}, {"tzb_posthd", "kh_sn", "POS退货单"},
    {"tzb_xsthd", "kh_sn", "顾客退货单"},  {"tzb_xsd", "kh_sn", "销售订单"},    {"tzb_xshhd", "kh_sn", "换货单"},
    {"tzb_khjh", "kh_sn", "客户借货单"},   {"tzb_ckd", "kh_sn", "出库单"},      {"tzb_plan", "kh_sn", "生产计划单"},
    {"tzb_wxd", "kh_sn", "维修单"},        {"tzb_fcwxd", "kh_sn", "故障维修记录"}, {"tzb_jhgl", "kh_sn", "借货记录"},
    {"tzb_khfk", "kh_sn", "付款记录"},     {"tzb_khhtgl", "kh_sn", "合同"},
    {"tzb_htgl", "ghs_sn", "合同", "ht_type='kh'"},
};
// tzb_htgl keeps either side's key in ghs_sn. The coalesce makes a contract without a type count
// as a supplier's; a bare comparison with null would match neither side and let the partner be
// deleted.
const Holder kSupplierHolders[] = {
    {"tzb_jhd", "ghs_sn", "进货单"},       {"tzb_thd", "ghs_sn", "进货退货单"},  {"tzb_cgd", "ghs_sn", "采购订单"},
    {"tzb_rkd", "ghs_sn", "入库单"},       {"tzb_wfjgd", "ghs_sn", "委外加工单"}, {"tzb_wfshd", "ghs_sn", "委外收货单"},
    {"tzb_wftzd", "ghs_sn", "委外调整单"}, {"tzb_scrkd", "ghs_sn", "生产入库单"}, {"tzb_jgrkd", "ghs_sn", "加工入库单"},
    {"tzb_scrkdwsh", "ghs_sn", "生产入库单"}, {"tzb_shdj", "ghs_sn", "送货单"},  {"tzb_ghsfk", "ghs_sn", "付款记录"},
    {"tzb_htgl", "ghs_sn", "合同", "coalesce(ht_type,'')<>'kh'"},
};

// Latin-1 conversion, meant for ASCII identifiers and conditions only.
QString S(const char* s) { return QString::fromLatin1(s); }

// The texts of a save, trimmed and sanitised as they are stored.
struct Clean {
  QString name, contact, phone, address, note, zone;
};
// Names, contact, phone, address and zone need no cutting, since CheckPartnerInput has refused
// overlong ones by the time this is called.
Clean CleanInput(const TPartnerConfig& c, const TPartnerInput& in) {
  Clean k;
  k.name = SanitizeName(in.name.trimmed());
  k.contact = SanitizeName(in.contact.trimmed());
  k.phone = SanitizeName(in.phone.trimmed());
  k.address = SanitizeText(in.address.trimmed());
  // The cut comes before the sanitising, so the limit counts characters as typed.
  k.note = SanitizeName(in.note.trimmed().left(c.noteKeep));
  k.zone = SanitizeName(in.zone.trimmed());
  return k;
}

// Writes the opening registration and its ledger row, then the partner's running balances.
void WriteOpening(const TPartnerConfig& c, const QString& sn, double amount, const QString& note = {}) {
  // A note given by the caller replaces the side's standard text in both the registration and the
  // ledger row.
  const QString openNote = note.isEmpty() ? c.openNote : note;
  const QString today = posting::TodayText();
  const QString op = Session().CurOperatorName;
  const QString clerk = DefaultClerkSn();
  // Rows left by a deleted partner whose key is given out again.
  ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where k_type=? and k_ghskh=?"), {c.ledgerType, sn});
  ExecSql(QStringLiteral("delete from tzb_ysyfk where k_type=? and k_ghskh=?"), {c.ledgerType, sn});
  // One number is drawn and used for both rows, which ties the registration to its ledger row.
  const QString no = NextDocNo(QStringLiteral("tzb_ysyfk"), QStringLiteral("gl_djh"), c.openPrefix, today);
  posting::InsertRow("tzb_ysyfk_dj", {{"gl_djh", no},
                                      {"k_rq", today},
                                      {"k_type", c.ledgerType},
                                      {"k_ghskh", sn},
                                      {"k_djlx", c.openPrefix},
                                      {"k_djtxt", c.openText},
                                      {"k_fkfs", c.openText},
                                      {"k_note", openNote},
                                      {"k_yfje", amount},
                                      {"k_ljje", amount},
                                      {"k_sfje", 0},
                                      {"k_yhje", 0},
                                      {"k_qcje", 0},
                                      {"k_flag", 1},
                                      {"u_sn", clerk},
                                      {"a_name", op},
                                      {"k_check", 1},
                                      {"k_checker", op},
                                      {"k_chkrq", today}});
  // The same opening as a ledger row. There is nothing earlier to add up, so an opening of 500
  // stands as 500 due and 500 running, with paid, discount and previous balance at 0.
  posting::PartnerRow r;
  r.partner = sn;
  r.op = op;
  r.clerkSn = clerk;
  r.account = c.openText;
  r.paid = 0;
  r.discount = 0;
  r.opening = 0;
  r.due = amount;
  r.type = c.ledgerType;
  r.kind = c.openPrefix;
  r.kindText = c.openText;
  r.note = openNote;
  r.flag = 1;
  r.date = today;
  r.docNo = no;
  r.running = amount;
  posting::WritePartnerLedgerRow(r);
}

// The warehouse a partner is bound to, as it stands inside the write ("" or "-1": all
// warehouses): one deleted since the dialog listed it would bind him to none.
void RefuseMissingBoundWarehouse(const QString& warehouseSn) {
  if (!warehouseSn.isEmpty() && warehouseSn != QLatin1String("-1")) RefuseMissingWarehouse(warehouseSn);
}

// The customer type chosen, as it stands inside the write: one deleted since the dialog listed it
// would leave the customer under a type no list shows.
void RefuseMissingCustomerType(const TPartnerConfig& c, const QString& typeKey) {
  // An empty key passes: on a change it means that the stored type stays. Suppliers are left out
  // because their type is stored by name in gt_name, not by key.
  if (c.side == PartnerSide::Customer && !typeKey.isEmpty())
    RefuseMissing(QStringLiteral("select 1 from tzb_khtype where kt_sn=?"), {typeKey},
                  QStringLiteral("客户类别不存在，请重新选择！"));
}

// The date from which ModifyPartner has balances recalculated. Only rows with the opening text
// count, and an empty result makes it skip the recalculation.
QString OldestOpeningDate(const TPartnerConfig& c, const QString& sn) {
  return QueryScalar(QStringLiteral("select min(k_rq) from tzb_ysyfk where k_type=? and k_ghskh=? and k_djtxt=?"),
                     {c.ledgerType, sn, c.openText});
}

}  // namespace

// Each configuration is built on first use and lives until the program ends, so callers may keep
// the reference, as the partner windows do.
const TPartnerConfig& PartnerConfig(PartnerSide side) {
  static const TPartnerConfig customer = MakeCustomerConfig();
  static const TPartnerConfig supplier = MakeSupplierConfig();
  return side == PartnerSide::Customer ? customer : supplier;
}

// Builds two parallel lists with a comma after every entry, the last included: names A and B with
// keys 3 and 7 give "A,B," and "3,7,". The comma is added whatever the lookup finds, so positions
// in both lists stay matched. Where several staff share a name, the one with the lowest id is
// taken.
TClerkLists BuildClerkLists(const QStringList& checkedNames) {
  TClerkLists l;
  for (const QString& n : checkedNames) {
    l.names += n + QLatin1Char(',');
    l.keys += QueryScalar(QStringLiteral("select u_sn from tzb_user where u_name=? order by id limit 1"), {n}) +
              QLatin1Char(',');
  }
  return l;
}

// Walks tree and stored names once, side by side, moving on in the stored list only after a match;
// both must therefore be in the same order. With tree A, B, C and stored "A,C," the result is 0
// and 2.
QList<int> PrecheckedNames(const QStringList& treeNames, const QString& stored) {
  const QStringList names = stored.split(QRegularExpression(QStringLiteral("[,\\s]")));
  QList<int> out;
  int cursor = 0;
  for (int i = 0; i < treeNames.size() && cursor < names.size(); ++i) {
    // The comma ending a stored list leaves an empty last piece, which marks the end of the names.
    if (names[cursor].isEmpty()) break;
    if (treeNames[i] == names[cursor]) {
      out << i;
      ++cursor;
    }
  }
  return out;
}

// An empty phone passes, since the pattern allows zero characters. Full-width digits and signs are
// accepted beside the ASCII ones, as Chinese input methods produce them.
bool PhoneTextValid(const QString& phone) {
  static const QRegularExpression ok(QStringLiteral("^[0-9０-９\\s+\\-()（）/／#*,，;；.、转－]*$"));
  return ok.match(phone).hasMatch();
}

// Returns the first refusal found, or an empty text when all is in order; amount is set only in
// the second case. Lengths are taken after trimming, because surrounding spaces are not stored. A
// repeated name is not tested here, see PartnerNameTaken.
QString CheckPartnerInput(PartnerSide side, const TPartnerInput& in, double* amount) {
  const TPartnerConfig& c = PartnerConfig(side);
  if (in.name.trimmed().isEmpty()) return c.msgEmptyName;
  if (in.name.trimmed().size() > 128) return TooLongText(c.nameLabel, 128);
  if (in.contact.trimmed().size() > c.contactMax) return TooLongText(QStringLiteral("联系人"), c.contactMax);
  if (in.phone.trimmed().size() > 32) return TooLongText(QStringLiteral("联系电话"), 32);
  if (!PhoneTextValid(in.phone.trimmed()))
    return QStringLiteral("联系电话只能由数字、空格和 + - ( ) / # * , ; 等符号组成！");
  if (in.zone.trimmed().size() > c.zoneMax) return TooLongText(QStringLiteral("所属地区"), c.zoneMax);
  if (in.address.trimmed().size() > 128) return TooLongText(QStringLiteral("联系地址"), 128);
  if (side == PartnerSide::Customer && in.note.trimmed().size() > 200) return TooLongText(QStringLiteral("备注"), 200);
  const QString a = in.amountText.trimmed();
  bool ok = true;
  double v = 0;
  // An empty amount is valid and counts as 0.
  if (!a.isEmpty()) v = a.toDouble(&ok);
  // Ten characters as typed, and ten as the value's own digits: "1e14" is fifteen of them.
  if (!ok || a.size() > 10 || !IsRealFigure(v) || PlainAmountText(v).size() > 10) {
    QString l = c.amountLabel;
    // The label ends in a colon for the dialog; without it the label can begin the sentence.
    l.remove(QStringLiteral("："));
    return l + QStringLiteral("必须是不超过10位的数字！");
  }
  // Rounded to cents before anyone stores it: "12.346" gives 12.35, and "0.001" gives 0 and so no
  // opening entry. Callers that want only the check pass a null pointer.
  if (amount) *amount = posting::RoundTo(v, 2);
  return {};
}

// Rounds exactly as CheckPartnerInput does for its result, so the length tested there is that of
// the amount to be stored.
QString PlainAmountText(double amount) {
  return StoredNumberText(posting::RoundTo(amount, 2));
}

// AddPartner and ModifyPartner do not call this: a repeated name is allowed, and the configured
// messages ask the user to confirm it. The caller has to ask before saving.
bool PartnerNameTaken(PartnerSide side, const QString& name, const QString& exceptSn) {
  const TPartnerConfig& c = PartnerConfig(side);
  // Exact comparison, letter case included, with the name as a save stores it (sanitised) and
  // as typed (a name stored by another route).
  const QString typed = name.trimmed();
  // exceptSn leaves the partner being edited out of the search. A null QString is replaced by an
  // empty one because it would be bound as SQL NULL, and a comparison with NULL is never true, so
  // no repeated name would be found for a new partner.
  return !QueryValue(QStringLiteral("select 1 from ") + c.table + QStringLiteral(" where (") + c.col("name") +
                         QStringLiteral(" = ? collate binary or ") + c.col("name") +
                         QStringLiteral(" = ? collate binary) and coalesce(") + c.key + QStringLiteral(",'') <> ? limit 1"),
                     {SanitizeName(typed), typed, exceptSn.isNull() ? QStringLiteral("") : exceptSn})
              .isNull();
}

namespace {



// The columns a save writes, named and valued for the side; the key, the use counter and
// the warehouse binding are the caller's.
struct RowValues {
  // Column and value at the same index belong together and are bound by position, so entries
  // should be added only through add().
  QStringList columns;
  QVariantList values;
  void add(const QString& column, const QVariant& value) {
    columns << column;
    values << value;
  }
};

RowValues PartnerValues(const TPartnerConfig& c, const TPartnerInput& in, const Clean& k, double balance,
                        const QString& typeKey) {
  RowValues r;
  r.add(c.col("name"), k.name);
  // The short code is computed from the name again on every save, from the name as typed and not
  // from its sanitised form.
  r.add(c.col("jm"), SanitizeName(GetPinyinCode(in.name.trimmed())));
  r.add(c.col("lxr"), k.contact);
  r.add(c.col("tele"), k.phone);
  r.add(c.col("address"), k.address);
  r.add(c.col("note"), k.note);
  // The caller decides the balance: a new partner gets the typed opening amount, a changed one
  // either that or the balance already stored.
  r.add(c.col("lwje"), balance);
  r.add(c.col("default"), in.isDefault ? 1 : 0);
  r.add(c.col("forbid"), in.forbid ? 1 : 0);
  r.add(QStringLiteral("z_name"), k.zone);
  // Customers refer to their type by key and carry the salesmen lists; suppliers store the names
  // of type and settlement mode directly.
  if (c.side == PartnerSide::Customer) {
    const TClerkLists clerks = BuildClerkLists(in.clerkNames);
    r.add(QStringLiteral("kt_sn"), typeKey);
    r.add(QStringLiteral("kh_uname"), clerks.names);
    r.add(QStringLiteral("kh_usn"), clerks.keys);
  } else {
    r.add(QStringLiteral("gt_name"), in.typeName);
    r.add(QStringLiteral("gj_name"), in.settleName);
  }
  return r;
}

// Clears the flag on the whole table, which keeps at most one default per side. It must run before
// the row is written, or it would wipe the flag just set.
void ClearDefaults(const TPartnerConfig& c) {
  ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + c.col("default") + QStringLiteral("=0"));
}

}  // namespace

// Returns the new key. The input is checked again here, so the rules hold for callers that did not
// check it themselves.
QString AddPartner(PartnerSide side, const TPartnerInput& in) {
  const TPartnerConfig& c = PartnerConfig(side);
  double amount = 0;
  const QString refusal = CheckPartnerInput(side, in, &amount);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const Clean k = CleanInput(c, in);

  Transaction tx;
  RefusePartnerRight(side);
  RefuseMissingBoundWarehouse(in.warehouseSn);
  RefuseMissingCustomerType(c, in.typeKey);
  if (in.isDefault) ClearDefaults(c);
  // The key is drawn inside the transaction that inserts the row. ClearDefaults has already run,
  // so it cannot touch the new row.
  const QString sn = NextSerial(c.table, c.key);
  RowValues r = PartnerValues(c, in, k, amount, in.typeKey);
  r.add(c.key, sn);
  // The use counter starts at 0 here and is left out of ModifyPartner, so a change does not reset
  // it.
  r.add(c.col("pl"), 0);
  // No warehouse chosen is stored as "-1", the value that WarehouseRestriction shows to every
  // operator.
  r.add(QStringLiteral("ck_sn"), in.warehouseSn.isEmpty() ? QStringLiteral("-1") : in.warehouseSn);
  r.add(QStringLiteral("ck_name"), in.warehouseSn.isEmpty() ? QStringLiteral("所有仓库") : in.warehouseName);
  // Builds one placeholder per column: three columns give "(a,b,c) values (?,?,?)". Only names
  // from the program enter the text; what the user typed is bound.
  ExecSql(QStringLiteral("insert into ") + c.table + QStringLiteral(" (") + r.columns.join(QLatin1Char(',')) +
              QStringLiteral(") values (") + QStringList(r.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
              QLatin1Char(')'),
          r.values);
  EnsureZone(k.zone);
  // Needs the new key, so it follows the insert. An amount of 0 leaves no opening rows, while a
  // negative one is registered like any other.
  if (amount != 0) WriteOpening(c, sn, amount, in.openNote);
  tx.commit();
  return sn;
}

// An empty result means everything was saved. A text means the save went through but the typed
// amount was left out; refusals that stop the save are thrown.
QString ModifyPartner(PartnerSide side, const QString& sn, const TPartnerInput& in, bool amountEnabled) {
  const TPartnerConfig& c = PartnerConfig(side);
  double amount = 0;
  const QString refusal = CheckPartnerInput(side, in, &amount);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const Clean k = CleanInput(c, in);

  Transaction tx;
  RefusePartnerRight(side);
  TQuery old;
  // The stored row is read inside the transaction because the columns to be kept (balance, type,
  // warehouse) are written back from it.
  OpenQuery(old, QStringLiteral("select * from ") + c.table + QStringLiteral(" where ") + c.key + QStringLiteral("=?"), {sn});
  if (old.eof()) throw AppError(QStringLiteral("该") + c.partnerWord + QStringLiteral("已被删除，不能保存！"));
  const QString oldName = old.text(c.col("name"));
  const bool builtIn = sn == kBuiltInPartner;
  // The dialog decided when it opened whether the amount may change; a document posted since
  // then makes the stored balance the ledger's, and the typed amount is not written.
  const bool amountWritten = amountEnabled && OpeningAmountEditable(side, sn);
  // When the amount is not to be written, the stored balance goes back unchanged, as the update
  // always includes this column.
  const double balance = amountWritten ? amount : old.num(c.col("lwje"));
  // The built-in customer keeps its type (its list is disabled in the dialog).
  const QString type = c.side != PartnerSide::Customer ? QString()
                       : builtIn || in.typeKey.isEmpty() ? old.text(QStringLiteral("kt_sn"))
                                                         : in.typeKey;
  // No warehouse item chosen (the stored one is not offered to this operator), or the
  // built-in partner: the stored binding stays.
  const bool keepWh = builtIn || in.warehouseSn.isEmpty();
  // A binding that merely stays is not checked, so a partner whose warehouse has since been
  // deleted can still be edited.
  if (!keepWh) RefuseMissingBoundWarehouse(in.warehouseSn);
  // The built-in partner keeps its stored type, so the key handed in plays no part and is not
  // tested.
  if (!builtIn) RefuseMissingCustomerType(c, in.typeKey);
  if (in.isDefault) ClearDefaults(c);
  RowValues r = PartnerValues(c, in, k, balance, type);
  r.add(QStringLiteral("ck_sn"), keepWh ? old.text(QStringLiteral("ck_sn")) : in.warehouseSn);
  r.add(QStringLiteral("ck_name"), keepWh ? old.text(QStringLiteral("ck_name")) : in.warehouseName);
  // Joining with "=?," and closing with "=?" turns columns a, b, c into "a=?,b=?,c=?". The key is
  // appended last because its placeholder stands in the where clause.
  ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + r.columns.join(QStringLiteral("=?,")) +
              QStringLiteral("=? where ") + c.key + QStringLiteral("=?"),
          r.values << sn);
  EnsureZone(k.zone);
  // tzb_goodslist and tzb_xjyh hold copies of the name. Only rows still showing the old name under
  // this key are renamed; rows with a different text are left alone.
  if (k.name != oldName) {
    for (const char* t : {"tzb_goodslist", "tzb_xjyh"})
      ExecSql(QStringLiteral("update ") + S(t) + QStringLiteral(" set ghs_name=? where ghs_sn=? and ghs_name=?"),
              {k.name, sn, oldName});
  }
  // Registration and ledger row must show the same amount, so both are corrected, in the due and
  // in the running column.
  if (amountWritten) {
    for (const char* t : {"tzb_ysyfk", "tzb_ysyfk_dj"})
      ExecSql(QStringLiteral("update ") + S(t) +
                  QStringLiteral(" set k_yfje=?, k_ljje=? where k_type=? and k_ghskh=? and k_djtxt=?"),
              {amount, amount, c.ledgerType, sn, c.openText});
    // Running balances build on one another, so a corrected opening has to be carried forward from
    // its own date.
    const QString from = OldestOpeningDate(c, sn);
    // The walk keeps kh_lwje / ghs_lwje in step with the corrected opening row.
    if (!from.isEmpty()) RecalcPartnerBalances(sn, c.ledgerType, from);
  }
  tx.commit();
  // Built after the commit, since it reports a save that has already taken place. It appears only
  // when the dialog offered the amount for editing and other business came in between.
  if (amountEnabled && !amountWritten) {
    QString label = c.amountLabel;
    label.remove(QStringLiteral("："));
    return QStringLiteral("该") + c.partnerWord + QStringLiteral("已发生过其他业务，") + label +
           QStringLiteral("不能再修改，所填金额未保存；其余信息已保存。");
  }
  return {};
}

// True only while the newest ledger row, by id and not by date, is an opening entry. Once a sale
// or payment is posted after it, the answer is false; a partner without ledger rows gets false
// too.
bool OpeningAmountEditable(PartnerSide side, const QString& sn) {
  const TPartnerConfig& c = PartnerConfig(side);
  return QueryScalar(QStringLiteral("select k_djtxt from tzb_ysyfk where k_type=? and k_ghskh=? order by id desc limit 1"),
                     {c.ledgerType, sn}) == c.openText;
}

// Goes through all holders and does not stop at the first hit, so the user sees at once everything
// that ties the partner down. Returns an empty text when it may be deleted.
QString PartnerDeleteRefusal(PartnerSide side, const QString& sn) {
  const TPartnerConfig& c = PartnerConfig(side);
  QStringList held;
  const auto holders = side == PartnerSide::Customer ? QList<Holder>(std::begin(kCustomerHolders), std::end(kCustomerHolders))
                                                     : QList<Holder>(std::begin(kSupplierHolders), std::end(kSupplierHolders));
  for (const Holder& h : holders) {
    QString sql = QStringLiteral("select 1 from ") + S(h.table) + QStringLiteral(" where ") + S(h.partnerColumn) +
                  QStringLiteral("=?");
    if (*h.only) sql += QStringLiteral(" and ") + S(h.only);
    if (!QueryValue(sql + QStringLiteral(" limit 1"), {sn}).isNull()) held << QString::fromUtf8(h.name);
  }
  // Opening rows do not count, because DeletePartner removes them with the partner. The coalesce
  // makes rows without a text count as business.
  if (!QueryValue(QStringLiteral("select 1 from tzb_ysyfk where k_type=? and k_ghskh=? and coalesce(k_djtxt,'')<>? limit 1"),
                  {c.ledgerType, sn, c.openText})
           .isNull())
    held << QStringLiteral("往来帐款");
  if (!QueryValue(QStringLiteral("select 1 from tzb_ysyfk_dj where k_type=? and k_ghskh=? and coalesce(k_djtxt,'')<>? "
                                 "limit 1"),
                  {c.ledgerType, sn, c.openText})
           .isNull())
    held << (side == PartnerSide::Customer ? QStringLiteral("应收款/收款单") : QStringLiteral("应付款/付款单"));
  if (!QueryValue(QStringLiteral("select 1 from tzb_fpdjb where fp_type=? and fp_ghskh=? limit 1"), {c.ledgerType, sn})
           .isNull())
    held << QStringLiteral("发票记录");
  held.removeDuplicates();
  if (!held.isEmpty()) return c.msgHasBusiness + QStringLiteral("\r\n\r\n（") + held.join(QStringLiteral("、")) + QStringLiteral("）");
  // Tested last, so a built-in partner with business gets the more telling message; it is refused
  // either way.
  if (sn == kBuiltInPartner) return c.msgBuiltIn;
  return {};
}

void DeletePartner(PartnerSide side, const QString& sn) {
  const TPartnerConfig& c = PartnerConfig(side);
  // Looked at inside the delete's transaction: a document saved meanwhile on another
  // workstation would otherwise be left naming a partner that no longer exists.
  Transaction tx;
  // Right and refusal are both tested before the first delete, so a refused partner loses nothing.
  RefusePartnerRight(side);
  const QString refusal = PartnerDeleteRefusal(side, sn);
  if (!refusal.isEmpty()) throw AppError(refusal);
  ExecSql(QStringLiteral("delete from ") + c.table + QStringLiteral(" where ") + c.key + QStringLiteral("=?"), {sn});
  // What is left of the partner is its opening balance and its registration: they go with
  // the partner. Its ledger touched only the partner's own running balance.
  ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where k_type=? and k_ghskh=?"), {c.ledgerType, sn});
  // The type condition protects the other side's ledger, where a partner may have the same key.
  ExecSql(QStringLiteral("delete from tzb_ysyfk where k_type=? and k_ghskh=?"), {c.ledgerType, sn});
  tx.commit();
}

void SetPartnerForbid(PartnerSide side, const QString& sn, bool forbid) {
  const TPartnerConfig& c = PartnerConfig(side);
  Transaction tx;
  RefusePartnerRight(side);
  // Only the flag changes; documents and balance stay. A forbidden customer also drops out of
  // CopyableCustomersSql.
  ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + c.col("forbid") + QStringLiteral("=? where ") +
              c.key + QStringLiteral("=?"),
          {forbid ? 1 : 0, sn});
  tx.commit();
}

void SetPartnerShortCode(PartnerSide side, const QString& sn, const QString& code) {
  const TPartnerConfig& c = PartnerConfig(side);
  const QString jm = SanitizeName(code.trimmed().toUpper());
  // Measured on the trimmed, upper-cased and sanitised code, which is the text that gets stored.
  // An empty code is accepted.
  if (jm.size() > 20) throw AppError(QStringLiteral("简码不能超过20个字！"));
  Transaction tx;
  RefusePartnerRight(side);
  ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + c.col("jm") + QStringLiteral("=? where ") + c.key +
              QStringLiteral("=?"),
          {jm, sn});
  tx.commit();
}

namespace {
// The warehouse restriction of partner lists, as a condition on the partner row "p".
QString WarehouseRestriction(QVariantList* params) {
  *params << Session().CurOperatorSn;
  // Partners bound to "-1" are visible to every operator, others only through a warehouse the
  // operator may use. The condition needs the operator's key as parameter, so text and params must
  // go into the same query.
  return QStringLiteral("(p.ck_sn='-1' or p.ck_sn in (select ck_sn from tzb_ckxx where %1))").arg(WarehouseOperatorCond());
}
}  // namespace

void PartnerListSql(PartnerSide side, QString* sql, QVariantList* params) {
  // Emptied first, so a list reused from an earlier call does not leave extra values that match no
  // placeholder.
  params->clear();
  const bool restricted = PartiesRestrictedToWarehouse();
  const TPartnerConfig& c = PartnerConfig(side);
  // The flags also come as ticks for the grid.
  const QString marks = QStringLiteral(", case when coalesce(p.") + c.col("default") +
                        QStringLiteral(",0)<>0 then '√' else '' end as mark_default, case when coalesce(p.") +
                        c.col("forbid") + QStringLiteral(",0)<>0 then '√' else '' end as mark_forbid");
  // The inner join drops customers whose type is missing from tzb_khtype, which is why saves
  // refuse a type that no longer exists.
  if (side == PartnerSide::Customer) {
    // Salesmen are stored as a comma-ended list; the list shows them without the last comma.
    *sql = QStringLiteral("select p.*, t.kt_name as ktname, rtrim(coalesce(p.kh_uname,''), ',') as uname_list") + marks +
           QStringLiteral(" from tzb_khxx p join tzb_khtype t on t.kt_sn=p.kt_sn");
  } else {
    *sql = QStringLiteral("select p.*") + marks + QStringLiteral(" from tzb_ghsxx p");
  }
  // The restriction adds its own parameter, so params stays empty when operators are not
  // restricted.
  if (restricted) *sql += QStringLiteral(" where ") + WarehouseRestriction(params);
  *sql += QStringLiteral(" order by p.id");
}

QStringList PartnerKeyColumns(PartnerSide side) {
  const QString p = PartnerConfig(side).prefix;
  return {p + QStringLiteral("sn"), p + QStringLiteral("name"), p + QStringLiteral("jm"),
          p + QStringLiteral("lxr"), p + QStringLiteral("tele"), p + QStringLiteral("address")};
}

// An empty part matches everything, so a search field left blank does not narrow the result.
bool TextContains(const QString& value, const QString& part) {
  return part.isEmpty() || value.contains(part, Qt::CaseInsensitive);
}

void CopyableCustomersSql(QString* sql, QVariantList* params) {
  params->clear();
  *sql = QStringLiteral("select p.* from tzb_khxx p where coalesce(p.kh_forbid,0)=0");
  // Joined with "and" because the forbid condition has already opened the where clause.
  if (PartiesRestrictedToWarehouse()) *sql += QStringLiteral(" and ") + WarehouseRestriction(params);
  *sql += QStringLiteral(" order by p.id");
}

// Returns an empty text on success and the reason otherwise. Only then is newSn set, and it may be
// null.
QString CopyCustomerToSupplier(const QString& khSn, QString* newSn) {
  // The customer as he stands inside the write: another workstation may delete or change him.
  Transaction tx;
  RefusePartnerRight(PartnerSide::Customer);
  TQuery k;
  OpenQuery(k, QStringLiteral("select * from tzb_khxx where kh_sn=?"), {khSn});
  // Both early returns leave before anything has been written and without a commit.
  if (k.eof()) return QStringLiteral("该客户已被删除！");
  const QString name = k.text(QStringLiteral("kh_name"));
  // Letter case counts, so "Abc" and "ABC" are different suppliers here, as in PartnerNameTaken.
  if (!QueryValue(QStringLiteral("select 1 from tzb_ghsxx where ghs_name=? collate binary limit 1"), {name}).isNull())
    return QStringLiteral("供货商已经存在！");
  // The copy gets a key from the suppliers' own series and starts with balance, use counter and
  // flags at 0; what the customer owes is not carried over.
  const QString sn = NextSerial(QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_sn"));
  // Texts longer than the supplier's columns are cut: the customer's allow more.
  posting::InsertRow("tzb_ghsxx", {{"ghs_sn", sn},
                                   {"ghs_name", name},
                                   {"ghs_jm", GetPinyinCode(name)},
                                   {"ghs_lxr", posting::Cut(k.text(QStringLiteral("kh_lxr")), 32)},
                                   {"ghs_tele", k.text(QStringLiteral("kh_tele"))},
                                   {"ghs_address", k.text(QStringLiteral("kh_address"))},
                                   {"ghs_note", k.text(QStringLiteral("kh_note"))},
                                   {"gt_name", k.text(QStringLiteral("kt_name"))},
                                   {"z_name", k.text(QStringLiteral("z_name"))},
                                   {"ck_sn", k.text(QStringLiteral("ck_sn"))},
                                   {"ck_name", k.text(QStringLiteral("ck_name"))},
                                   {"ghs_default", 0},
                                   {"ghs_forbid", 0},
                                   {"ghs_lwje", 0},
                                   {"ghs_pl", 0}});
  tx.commit();
  if (newSn) *newSn = sn;
  return {};
}

TPartyWarehouses PartyWarehouseItems() {
  const TSessionState& s = Session();
  TPartyWarehouses w;
  // Without binding, or for an administrator, all warehouses are offered; otherwise only those
  // that WarehouseOperatorCond allows the current operator, whose key is bound as its parameter.
  if (s.BindOperatorToWarehouse != QLatin1String("1") || IsAdministratorRole()) {
    w.items = LookupComboItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                               QStringLiteral("id"), QStringLiteral("ck_sn"));
  } else {
    w.items = LookupComboWhereItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                                    QStringLiteral("where ") + WarehouseOperatorCond(), QStringLiteral("id"),
                                    QStringLiteral("ck_sn"), {s.CurOperatorSn});
  }
  w.defaultIndex = 0;
  return w;
}

// A separate setting from the one above: this one decides whether partners show a warehouse at
// all, the other which warehouses an operator may choose.
bool PartyWarehouseVisible() { return IsTrueText(Session().BindPartiesToWarehouse); }
