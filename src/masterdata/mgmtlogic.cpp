/*
 * Supplies the settings, SQL and writes behind the management windows for customers, suppliers and
 * salesmen. A kind selects a configuration built once, and the query builders put its constant
 * table and column names into SQL text while the keys chosen by the user travel as bound
 * parameters. The list builders hand text and parameters back for the caller to run, whereas
 * balances, totals and notes are queried here directly. The three writes share one order: open a
 * transaction, check the menu right, execute, commit. Session state supplies the operator's
 * warehouse limits, price visibility and print templates.
 */
#include "masterdata/mgmtlogic.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "masterdata/stafflogic.h"
#include "platform/apperror.h"
#include "platform/numfmt.h"
#include "base/sqlname.h"

#include <cmath>
#include <vector>

namespace {

// These three rights share one menu key and differ in the number and the window title. They stand
// above the record tables because objects in one file are initialised in order of definition, and
// the tables below take them as initial values.
const TMenuRight kCustomerMgmtRight{QStringLiteral("rcgl"), 2, QStringLiteral("客户综合管理！")};
const TMenuRight kSupplierMgmtRight{QStringLiteral("rcgl"), 1, QStringLiteral("供货商管理！")};
const TMenuRight kSalesmanMgmtRight{QStringLiteral("rcgl"), 5, QStringLiteral("业务员管理！")};

const TDatedNoteTable kCustomerContacts{QStringLiteral("tzb_khlx"), QStringLiteral("lx_rq"), QStringLiteral("lx_note"),
                                        QStringLiteral("kh_sn"), true, QStringLiteral("联系内容必须填写！"), kCustomerMgmtRight};
const TDatedNoteTable kSupplierContacts{QStringLiteral("tzb_ghslx"), QStringLiteral("lx_rq"), QStringLiteral("lx_note"),
                                        QStringLiteral("ghs_sn"), true, QStringLiteral("联系内容必须填写！"), kSupplierMgmtRight};
// The journal is the one table without a handler column: the false flag makes the code below leave
// out u_sn as handler, since here u_sn names the owner of the record.
const TDatedNoteTable kJournal{QStringLiteral("tzb_ywyrz"), QStringLiteral("rz_rq"), QStringLiteral("rz_note"),
                               QStringLiteral("u_sn"), false, QStringLiteral("日志内容必须填写！"), kSalesmanMgmtRight};

TMgmtConfig MakeCustomer() {
  TMgmtConfig c;
  c.kind = MgmtKind::Customer;
  c.formClass = QStringLiteral("TF_Khzhgl");
  c.caption = QStringLiteral("客户管理");
  c.keyCaption = QStringLiteral("输入客户名称或编号：");
  c.listButton = QStringLiteral("客户管理");
  c.listForm = QStringLiteral("TF_Khgl");
  c.extraButton = QStringLiteral("客户账务");
  c.accountForm = QStringLiteral("TF_WlzwKh");
  c.infoBox = QStringLiteral("客户信息");
  c.infoCaptions = {QStringLiteral("客户名称："), QStringLiteral("联系人："), QStringLiteral("联系电话："),
                    QStringLiteral("客户地址：")};
  // The fields follow the order of the captions above, so kh_lxr stands third in neither list but
  // second in both; insert or remove entries in both together.
  c.infoFields = {QStringLiteral("kh_name"), QStringLiteral("kh_lxr"), QStringLiteral("kh_tele"), QStringLiteral("kh_address")};
  c.amountCaptions = {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("欠款金额：")};
  c.page1 = QStringLiteral("客户销售情况");
  c.page2 = QStringLiteral("备注联系记录");
  c.docGroup = QStringLiteral("销售/退货/付款记录");
  // This becomes the alias of the document-kind column in MgmtDocsSql, so a grid reading that
  // result has to use the same name. Customers get fktype, the other two kinds zflx.
  c.kindField = QStringLiteral("fktype");
  c.partyKey = QStringLiteral("kh_sn");
  c.pickerFields = {QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_lxr"), QStringLiteral("kh_tele"),
                    QStringLiteral("kh_address")};
  c.pickerCaptions = {QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                      QStringLiteral("联系地址")};
  c.searchFields = {QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_sn")};
  // The note table, its column and partyKey are pasted into SQL by MgmtNote and SaveMgmtNote, so
  // they must stay plain constants and never come from input.
  c.noteTable = QStringLiteral("tzb_khxx");
  c.noteCol = QStringLiteral("kh_note");
  c.recordsCaption = QStringLiteral("联系记录");
  c.recordsCountPrefix = true;
  c.noteDialogCaption = QStringLiteral("客户联系记录");
  c.noteDateCaption = QStringLiteral("联系时间：");
  c.noteTextCaption = QStringLiteral("联系内容");
  // Only numbers starting with one of these prefixes can be opened for viewing. A prefix added
  // here also needs a branch in MgmtDocView, or it falls through to the XH result.
  c.viewPrefixes = {QStringLiteral("XS"), QStringLiteral("XT"), QStringLiteral("XH")};
  c.records = kCustomerContacts;
  return c;
}

TMgmtConfig MakeSupplier() {
  // Starts from the customer settings and overrides what differs. The second page title, the
  // records caption, the count prefix and the date and text captions are inherited, so changing
  // them for customers changes them for suppliers too.
  TMgmtConfig c = MakeCustomer();
  c.kind = MgmtKind::Supplier;
  c.formClass = QStringLiteral("TF_GhsZhgl");
  c.caption = QStringLiteral("供货商管理");
  c.keyCaption = QStringLiteral("输入供货商名称或编号：");
  c.listButton = QStringLiteral("供货商管理");
  c.listForm = QStringLiteral("TF_Ghsgl");
  c.extraButton = QStringLiteral("供货商账务");
  c.accountForm = QStringLiteral("TF_WlzwGhs");
  c.infoBox = QStringLiteral("供货商信息");
  c.infoCaptions = {QStringLiteral("供货商名称："), QStringLiteral("联系人："), QStringLiteral("联系电话："),
                    QStringLiteral("供货商地址：")};
  c.infoFields = {QStringLiteral("ghs_name"), QStringLiteral("ghs_lxr"), QStringLiteral("ghs_tele"),
                  QStringLiteral("ghs_address")};
  c.amountCaptions = {QStringLiteral("我方应付："), QStringLiteral("我方实付："), QStringLiteral("我方欠款：")};
  c.page1 = QStringLiteral("供货商供货情况");
  c.docGroup = QStringLiteral("采购/退货/付款记录");
  c.kindField = QStringLiteral("zflx");
  c.partyKey = QStringLiteral("ghs_sn");
  c.pickerFields = {QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"), QStringLiteral("ghs_lxr"),
                    QStringLiteral("ghs_tele"), QStringLiteral("ghs_address")};
  // Only the name heading differs; the number, contact, telephone and address headings copied from
  // the customer list fit the supplier fields in the same positions.
  c.pickerCaptions[1] = QStringLiteral("供货商名称");
  c.searchFields = {QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn")};
  c.noteTable = QStringLiteral("tzb_ghsxx");
  c.noteCol = QStringLiteral("ghs_note");
  c.noteDialogCaption = QStringLiteral("供货商联系记录");
  c.viewPrefixes = {QStringLiteral("CJ"), QStringLiteral("CT")};
  c.records = kSupplierContacts;
  return c;
}

// Built from scratch, not from the customer settings, so a setting not assigned here keeps its
// default. That applies to accountForm, as a salesman has no account window.
TMgmtConfig MakeSalesman() {
  TMgmtConfig c;
  c.kind = MgmtKind::Salesman;
  c.formClass = QStringLiteral("TF_Ywygl");
  c.caption = QStringLiteral("业务员管理");
  c.keyCaption = QStringLiteral("输入业务员姓名：");
  c.listButton = QStringLiteral("业务员管理");
  c.listForm = QStringLiteral("TF_User");
  c.extraButton = QStringLiteral("业务员业绩");
  c.infoBox = QStringLiteral("业务员信息");
  c.infoCaptions = {QStringLiteral("员工姓名："), QStringLiteral("员工职务："), QStringLiteral("联系电话："),
                    QStringLiteral("联系地址：")};
  c.infoFields = {QStringLiteral("u_name"), QStringLiteral("u_duty"), QStringLiteral("u_tele"), QStringLiteral("u_address")};
  // Two captions instead of three, matching the two figures SalesmanTotals produces, purchases
  // first and sales second.
  c.amountCaptions = {QStringLiteral("采购金额："), QStringLiteral("销售金额：")};
  c.page1 = QStringLiteral("单据记录");
  c.page2 = QStringLiteral("备注/日志");
  c.docGroup = QStringLiteral("采购/销售情况");
  c.kindField = QStringLiteral("zflx");
  c.partyKey = QStringLiteral("u_sn");
  c.pickerFields = {QStringLiteral("u_name"), QStringLiteral("u_duty"), QStringLiteral("u_tele"), QStringLiteral("u_address")};
  c.pickerCaptions = {QStringLiteral("员工姓名"), QStringLiteral("职务"), QStringLiteral("联系电话"), QStringLiteral("联系地址")};
  c.searchFields = {QStringLiteral("u_name"), QStringLiteral("u_jm"), QStringLiteral("u_sn")};
  c.noteTable = QStringLiteral("tzb_user");
  c.noteCol = QStringLiteral("u_note");
  c.recordsCaption = QStringLiteral("日志");
  c.recordsCountPrefix = true;
  c.noteDialogCaption = QStringLiteral("业务员日志");
  c.noteDateCaption = QStringLiteral("日志日期：");
  c.noteTextCaption = QStringLiteral("日志内容");
  c.viewPrefixes = {QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"), QStringLiteral("XT"),
                    QStringLiteral("XH")};
  c.records = kJournal;
  return c;
}

// One kind of document in a party's list.
struct DocSel {
  // Describes the header table of one document kind, so one SELECT pattern can serve four tables
  // whose columns are named differently. The text is UTF-8 and has to pass through L before it
  // enters a QString.
  const char* table;
  const char* number;
  const char* partner;       // the partner key column of the header
  const char* partnerTable;  // where the partner must exist
  const char* yf;
  const char* sf;
  const char* status;
  const char* text;
  // Sorts the kinds within the combined list; ids from different tables can't be compared, so this
  // value has to decide first.
  int dsort;
};
const DocSel kSale{"tzb_lsxsd", "gl_djh", "kh_sn", "tzb_khxx", "ls_yfje", "ls_sfje", "ls_status", "销售单", 1};
const DocSel kSaleReturn{"tzb_xsthd", "gl_djh", "kh_sn", "tzb_khxx", "th_yfje", "th_sfje", "th_status", "退货单", 2};
const DocSel kReceipt{"tzb_jhd", "j_sn", "ghs_sn", "tzb_ghsxx", "j_yfje", "j_sfje", "j_status", "进货单", 1};
const DocSel kPurchaseReturn{"tzb_thd", "gl_djh", "ghs_sn", "tzb_ghsxx", "th_yfje", "th_sfje", "th_status", "退货单", 2};

std::vector<DocSel> DocKinds(MgmtKind kind) {
  switch (kind) {
    case MgmtKind::Customer: return {kSale, kSaleReturn};
    case MgmtKind::Supplier: return {kReceipt, kPurchaseReturn};
    case MgmtKind::Salesman: {
      // Works on copies, so the new labels and sort values don't leak into the customer and
      // supplier lists. Sales move to 4 and 5 because with their own 1 and 2 they would mix with
      // receipts and purchase returns by id.
      DocSel r = kReceipt, pr = kPurchaseReturn, s = kSale, sr = kSaleReturn;
      r.text = "采购进货";
      pr.text = "采购退货";
      s.text = "商品销售";
      s.dsort = 4;
      sr.text = "销售退货";
      sr.dsort = 5;
      return {r, pr, s, sr};
    }
  }
  return {};
}

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Each configuration is built on the first call and lives until the program ends, which is why the
// windows may keep a reference to it. Don't call this while another file's static objects are
// being initialised, as the constants copied here might not exist yet.
const TMgmtConfig& MgmtConfig(MgmtKind kind) {
  static const TMgmtConfig customer = MakeCustomer(), supplier = MakeSupplier(), salesman = MakeSalesman();
  switch (kind) {
    case MgmtKind::Customer: return customer;
    case MgmtKind::Supplier: return supplier;
    case MgmtKind::Salesman: break;
  }
  return salesman;
}

// Salesmen get their SQL straight from StaffListSql. For the other two kinds the shared list query
// is opened with an empty filter first, and its text and parameters are then copied out, so
// calling this also reopens that shared query.
void MgmtPickerSql(MgmtKind kind, QString* sql, QVariantList* params) {
  params->clear();
  if (kind == MgmtKind::Salesman) return StaffListSql(sql, params);
  // The data module's lists: opened there, read here.
  TQuery& q = kind == MgmtKind::Customer ? Q_Khxx() : Q_Ghsxx();
  if (kind == MgmtKind::Customer)
    OpenCustomerList(QString());
  else
    OpenSupplierList(QString());
  *sql = q.sql();
  *params = q.params();
}

// Returns a reference into the session, not a copy: assigning to the result changes the session
// state that other code reads.
QString& MgmtPickedKey(MgmtKind kind) {
  TSessionState& s = Session();
  switch (kind) {
    case MgmtKind::Customer: return s.PickedCustomerSn;
    case MgmtKind::Supplier: return s.PickSupplierSn;
    case MgmtKind::Salesman: break;
  }
  return s.PickedGoodsSn;
}

// Builds one SELECT per document kind and joins them with UNION ALL, so all branches must keep the
// same columns in the same order. Only headers whose status is 1 are listed. The inner joins also
// drop a header whose partner, salesman or warehouse row is missing.
void MgmtDocsSql(MgmtKind kind, const QString& partySn, QString* sql, QVariantList* params) {
  const TMgmtConfig& c = MgmtConfig(kind);
  const TSessionState& s = Session();
  const bool restrict = OperatorBoundToWarehouses();
  QStringList parts;
  params->clear();
  // Every table and column name below is a constant of this file.
  for (const DocSel& d : DocKinds(kind)) {
    // The first arg call fills %1 to %9 and the second fills %10 and %11. Qt replaces the lowest
    // remaining numbers first, so the second call must stay after the first. A salesman's
    // documents are matched on u_sn, those of a partner on the partner column.
    QString part = QStringLiteral(
                       "select d.%1 as djh, d.%2 as party_sn, d.%3 as yfje, d.%4 as sfje, '%5' as %6, u.u_name as u_name, "
                       "c.ck_name as ck_name, d.u_sn as u_sn, %7 as dsort, d.id as did from %8 d "
                       "join %9 p on p.%2 = d.%2 join tzb_user u on u.u_sn = d.u_sn join tzb_ckxx c on c.ck_sn = d.ck_sn "
                       "where d.%10 = 1 and d.%11 = ?")
                       .arg(L(d.number), L(d.partner), L(d.yf), L(d.sf), L(d.text), c.kindField, QString::number(d.dsort),
                            L(d.table), L(d.partnerTable))
                       .arg(L(d.status), kind == MgmtKind::Salesman ? QStringLiteral("u_sn") : L(d.partner));
    *params << partySn;
    // The condition goes into every branch, and its value must follow that branch's party key
    // because placeholders are bound by position. A restricted operator viewing a salesman thus
    // binds eight values: party, operator, four times over.
    if (restrict) {
      part += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
      *params << s.CurOperatorSn;
    }
    parts << part;
  }
  *sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
         QStringLiteral(") order by dsort, did");
}

// The parameter is set before the number is examined, so on a false result params is already
// filled while sql is left untouched; callers must test the result before running anything.
bool MgmtLinesSql(MgmtKind kind, const QString& number, QString* sql, QVariantList* params) {
  *params = {number};
  // Ledger rows carry a single unit price, so gl_dj fills both dj and taxdj. The inner join leaves
  // out lines whose goods row no longer exists, while the supplier query further down keeps them
  // with an empty name.
  if (kind != MgmtKind::Supplier) {
    // Sales-side and salesman documents show what their posting wrote to the stock ledger.
    *sql = QStringLiteral(
        "select l.g_sn, g.g_name, g.dw_name, l.gl_sl as sl, l.gl_dj as dj, l.gl_zje as je, l.gl_tax as tax, "
        "l.gl_dj as taxdj, l.gl_taxje as taxje, l.gl_zje as zje from tzb_goodslist l join tzb_goods g on g.g_sn = l.g_sn "
        "where l.gl_djh = ? order by l.id");
    return true;
  }
  // The first two letters choose the line table, regardless of case: a number starting "ct" reads
  // tzb_thsp by gl_djh with columns such as th_sl, and one starting "CJ" reads tzb_jhsp by j_sn
  // with jh_sl.
  const QString prefix = number.left(2).toUpper();
  const char* t = nullptr;
  const char* key = nullptr;
  const char* p = nullptr;
  if (prefix == QLatin1String("CJ")) {
    t = "tzb_jhsp", key = "j_sn", p = "jh";
  } else if (prefix == QLatin1String("CT")) {
    t = "tzb_thsp", key = "gl_djh", p = "th";
  } else {
    return false;  // no lines kept for such a number
  }
  *sql = QStringLiteral(
             "select l.g_sn, g.g_name, g.dw_name, l.%1_sl as sl, l.%1_dj as dj, l.%1_je as je, l.%1_tax as tax, "
             "l.%1_taxdj as taxdj, l.%1_taxje as taxje, l.%1_zje as zje from %2 l left join tzb_goods g on g.g_sn = l.g_sn "
             "where l.%3 = ? order by l.id")
             .arg(L(p), L(t), L(key));
  return true;
}

// Takes the running balance from the newest ledger row, with the higher id deciding between rows
// of the same k_rq. Any kind other than customer is looked up as a supplier, so this isn't meant
// for salesmen.
bool PartnerLedgerBalance(MgmtKind kind, const QString& partnerSn, double* balance) {
  const QVariant v = QueryValue(
      QStringLiteral("select coalesce(k_ljje, 0) from tzb_ysyfk where k_type = ? and k_ghskh = ? order by k_rq desc, id desc limit 1"),
      {kind == MgmtKind::Customer ? QStringLiteral("kh") : QStringLiteral("ghs"), partnerSn});
  // A balance stored as null has already become 0 through coalesce, so null here stands for no
  // ledger row. In that case balance is not written, and the caller must not read it.
  if (v.isNull()) return false;
  *balance = v.toDouble();
  return true;
}

// Adds receipts and purchase returns into one figure, sales and sales returns into the other,
// using the amounts as stored. Coalesce makes the sum 0 for a salesman without rows in a table.
void SalesmanTotals(const QString& sn, double* purchase, double* sales) {
  auto sum = [&](const char* table, const char* col) {
    return QueryNumber(QStringLiteral("select coalesce(sum(%1), 0) from %2 where u_sn = ?").arg(L(col), L(table)), {sn});
  };
  *purchase = sum("tzb_jhd", "j_yfje") + sum("tzb_thd", "th_yfje");
  *sales = sum("tzb_lsxsd", "ls_yfje") + sum("tzb_xsthd", "th_yfje");
}

QString MgmtAmountText(double v) { return MoneyText(v); }

// Pairs the visibility of prices with that of the tax columns. For customers the tax columns need
// both the sale price right and the tax setting, so hiding sale prices hides them as well.
TMgmtPriceColumns MgmtPriceColumns(MgmtKind kind) {
  const TSessionState& s = Session();
  switch (kind) {
    case MgmtKind::Customer:
      return {s.CanSeeSalePrice, s.CanSeeSalePrice && IsTrueText(s.TaxInclusiveEnabled)};
    case MgmtKind::Supplier:
      return {s.CanSeeCostPrice, PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("cj"))};
    case MgmtKind::Salesman: break;
  }
  // A salesman's list mixes purchases and sales, so prices appear only to an operator who may see
  // both cost and sale prices.
  return {s.CanSeeCostPrice && s.CanSeeSalePrice, PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("all"))};
}

QString MgmtNote(MgmtKind kind, const QString& sn) {
  const TMgmtConfig& c = MgmtConfig(kind);
  return QueryScalar(QStringLiteral("select %1 from %2 where %3 = ? limit 1").arg(c.noteCol, c.noteTable, c.partyKey), {sn});
}

// The window shares its right with the dated records, so changing the right in a record table also
// changes who may open the window and save its note.
const TMenuRight& MgmtWindowRight(MgmtKind kind) { return MgmtConfig(kind).records.right; }

// Replaces the whole note with the trimmed text; blank input is accepted and clears it, unlike a
// dated record, which must have content.
void SaveMgmtNote(MgmtKind kind, const QString& sn, const QString& text) {
  const TMgmtConfig& c = MgmtConfig(kind);
  Transaction tx;
  RefuseWithoutMenuRight(c.records.right);
  ExecSql(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(c.noteTable, c.noteCol, c.partyKey), {text.trimmed(), sn});
  tx.commit();
}

// Returns five columns for tables with a handler and three for the journal, so a reader must check
// hasHandler before using u_sn or u_name. Rows come in order of entry, not of their date, so a
// backdated record still appears last.
void DatedNotesSql(const TDatedNoteTable& t, const QString& ownerSn, QString* sql, QVariantList* params) {
  *params = {ownerSn};
  if (t.hasHandler)
    // A record stays listed even when its handler's row is gone (data from before deletes were checked).
    *sql = QStringLiteral("select x.id, x.%1, x.%2, x.u_sn, u.u_name from %3 x left join tzb_user u on u.u_sn = x.u_sn "
                          "where x.%4 = ? order by x.id")
               .arg(t.dateCol, t.noteCol, t.table, t.ownerCol);
  else
    *sql = QStringLiteral("select x.id, x.%1, x.%2 from %3 x where x.%4 = ? order by x.id")
               .arg(t.dateCol, t.noteCol, t.table, t.ownerCol);
}

// Offers staff whose u_jy is 0 or null and who have a name. An older record may therefore show a
// handler who can't be chosen here.
TLookupItems DatedNoteHandlers() {
  return LookupComboWhereItems(QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                               QStringLiteral("where coalesce(u_jy, 0) = 0 and coalesce(u_name, '') <> ''"),
                               QStringLiteral("id"), QStringLiteral("u_sn"));
}

// An id of 0 inserts a record for the owner; any other id updates that row. Invalid input is
// refused by exception before the transaction opens, so nothing has been written by then.
void SaveDatedNote(const TDatedNoteTable& t, qint64 id, const QString& ownerSn, const QString& date, const QString& text,
                   const QString& handlerSn) {
  const QString note = text.trimmed();
  // Tested after trimming, so a text of spaces alone is refused with the message belonging to this
  // table.
  if (note.isEmpty()) throw AppError(t.emptyNote);
  // A record without its handler would vanish from the list, which joins the handler.
  if (t.hasHandler && handlerSn.isEmpty()) throw AppError(QStringLiteral("请选择经办人！"));
  const QString clean = SanitizeName(note);
  Transaction tx;
  // Must stay ahead of the statements below, so that an operator without the right is turned away
  // before anything is written.
  RefuseWithoutMenuRight(t.right);
  if (id == 0) {
    if (t.hasHandler)
      ExecSql(QStringLiteral("insert into %1 (%2, %3, u_sn, %4) values (?, ?, ?, ?)").arg(t.table, t.dateCol, t.noteCol, t.ownerCol),
              {date, clean, handlerSn, ownerSn});
    else
      ExecSql(QStringLiteral("insert into %1 (%2, %3, %4) values (?, ?, ?)").arg(t.table, t.dateCol, t.noteCol, t.ownerCol),
              {date, clean, ownerSn});
  } else if (t.hasHandler) {
    // The owner column isn't part of the update, so ownerSn has no effect on an existing record
    // and it stays with its party.
    ExecSql(QStringLiteral("update %1 set %2 = ?, %3 = ?, u_sn = ? where id = ?").arg(t.table, t.dateCol, t.noteCol),
            {date, clean, handlerSn, id});
  } else {
    ExecSql(QStringLiteral("update %1 set %2 = ?, %3 = ? where id = ?").arg(t.table, t.dateCol, t.noteCol), {date, clean, id});
  }
  tx.commit();
}

// Deletes by id alone, so the caller must pass an id that was listed from this same table; equal
// ids can exist in the other record tables.
void DeleteDatedNote(const TDatedNoteTable& t, qint64 id) {
  Transaction tx;
  RefuseWithoutMenuRight(t.right);
  ExecSql(QStringLiteral("delete from %1 where id = ?").arg(t.table), {id});
  tx.commit();
}

TDocView MgmtDocView(MgmtKind kind, const QString& number) {
  const QString prefix = number.left(2).toUpper();
  // An empty result means the document can't be viewed from this window. For example, an XS number
  // yields nothing in the supplier window, whose prefixes are CJ and CT.
  if (!MgmtConfig(kind).viewPrefixes.contains(prefix)) return {};
  const TSessionState& s = Session();
  if (prefix == QLatin1String("CJ")) return {QStringLiteral("cgjh"), s.PurchaseTemplate, QStringLiteral("cgjh"), prefix};
  // Purchase returns use a different template when the operator may not see cost prices.
  if (prefix == QLatin1String("CT"))
    return {{}, s.CanSeeCostPrice ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3"), QStringLiteral("cgth"), prefix};
  if (prefix == QLatin1String("XS")) return {QStringLiteral("spxs"), s.SalesTemplate, QStringLiteral("spxs"), prefix};
  if (prefix == QLatin1String("XT")) return {{}, s.SalesReturnTemplate, QStringLiteral("xsth"), prefix};
  // Only XH can arrive here, because the prefix check above admits five prefixes in total and the
  // other four have returned already.
  return {{}, QStringLiteral("xshh.fr3"), QStringLiteral("xshh"), prefix};
}
