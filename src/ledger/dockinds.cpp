/*
 * Holds two constant tables, one of stock movement codes and one of document kinds, and the
 * lookups that read them. Rows are filled by position, so each value must stand in the order of
 * the fields of MovementCode or DocKind, and a new field in either struct shifts what follows it.
 * The lookups scan their table from the top and hand out pointers or references into it, so
 * nothing is copied and nothing needs freeing. A kind's comma-separated movement codes are the
 * link between the tables: codes() splits them, and FindMovementCode resolves each one to its
 * stock group and cost rules.
 */
#include "ledger/dockinds.h"

namespace {

using G = StockGroup;
using R = CostRule;

// code, group, recompute average, zero stock takes price, sets kc_cbj, caption, caption (-), writers,
// leaves at cost
const QList<MovementCode> kCodes = {
    {"qc", G::In, R::Always, R::Never, true, "期初数", "", "opening stock, goods import, stock synchronisation"},
    {"cj", G::In, R::Always, R::Always, true, "采购入库单", "", "purchase receipt; payment round-off (pseudo goods)"},
    {"ct", G::In, R::Always, R::Always, true, "采购退货单", "", "purchase return; goods stock-in cancellation"},
    {"pd", G::In, R::Always, R::Always, true, "库存盘点单", "", "stocktaking", true},
    {"db", G::In, R::Always, R::WhenIncoming, true, "库存调拨入库", "库存调拨出库", "stock transfer", true},
    {"bs", G::In, R::Never, R::Never, false, "商品报损", "", "loss"},
    {"by", G::In, R::Never, R::Never, false, "商品报溢", "", "overflow"},
    {"cf", G::In, R::WhenIncoming, R::WhenIncoming, true, "拆分入库", "被拆分出库", "split of goods", true},
    {"kb", G::In, R::Always, R::Always, true, "捆绑入库", "被捆绑出库", "bundle of goods", true},
    {"jg", G::In, R::Always, R::Always, true, "加工入库", "", "processing order, products"},
    {"pl", G::In, R::Never, R::Never, false, "配料出库", "", "processing order, materials"},
    {"bf", G::In, R::Never, R::Never, false, "", "", "scrap of processed goods", true},
    {"sc", G::In, R::Always, R::Always, true, "生产入库单", "", "production receipt"},
    {"st", G::In, R::Always, R::Always, true, "次品返工单", "", "production return"},
    {"ws", G::In, R::Always, R::Always, true, "外发加工收货", "", "outsourced receipt"},
    {"wp", G::In, R::Never, R::Never, false, "外发配料消耗", "", "outsourced order, materials sent"},
    {"wt", G::In, R::Never, R::Never, false, "外发配料调整", "", "outsourced material adjustment"},
    {"hh", G::In, R::Never, R::Never, false, "客户还货", "", "customer loan return"},
    {"xs", G::Out, R::Never, R::Never, false, "商品销售单", "顾客退货单", "sale, exchange; collection round-off (pseudo goods)"},
    {"xt", G::Out, R::Never, R::Never, false, "顾客退货单", "", "sales return; goods issue cancellation"},
    {"ly", G::Out, R::Never, R::Never, false, "部门领用单", "", "department requisition"},
    {"lt", G::Out, R::Never, R::Never, false, "部门退回单", "", "department return"},
    {"jh", G::Out, R::Never, R::Never, false, "客户借货", "", "customer loan"},
    // Points redemption: no document writes it, but the walk and the statistics know it so
    // that rows carried over from older data keep their meaning.
    {"dh", G::Out, R::Never, R::Never, false, "积分换赠品", "", "points redemption (no writer)"},
};

// The shared texts open with a closing quotation mark because they are appended after the goods
// code; whoever builds the message has to supply the opening quote and the code. Kinds with
// wording of their own, such as XS or LY, spell it out in their row.
const char* const kAskOut = "”：出库将会出现负库存，是否继续？";
// Also closes the stop message of JG and WF, whose question speaks of materials, so a change of
// wording here reaches those kinds too.
const char* const kStopOut = "”：不能出库！";
// Used by CT and ST only. The customer return XT and the department return LT take the general
// stock-out pair above, so the word "return" in a kind's name does not tell which text it shows.
const char* const kAskReturn = "”：退货将会出现负库存，是否继续？";
const char* const kStopReturn = "”：不能退货！";

// prefix, caption, header, number, lines, line number, materials, status, checker, check date,
// date, codes, posted by, un-posted by, stock check column, ask text, stop text, renumbered
const QList<DocKind> kKinds = {
    // Kinds that write stock-ledger rows.
    {"CJ", "采购进货单", "tzb_jhd", "j_sn", "tzb_jhsp", "j_sn", "", "j_status", "j_checker", "j_chkrq", "j_jhrq",
     "cj", "PostPurchaseReceipt", "UnpostPurchaseReceipt", "jh_zsl", kAskOut, kStopOut, true},
    {"CT", "采购退货单", "tzb_thd", "gl_djh", "tzb_thsp", "gl_djh", "", "th_status", "th_checker", "th_chkrq",
     "th_thrq", "ct", "PostPurchaseReturn", "UnpostPurchaseReturn", "th_zsl", kAskReturn, kStopReturn, true},
    {"XS", "商品销售单", "tzb_lsxsd", "gl_djh", "tzb_lsxssp", "gl_djh", "", "ls_status", "ls_checker", "ls_chkrq",
     "ls_xsrq", "xs", "PostSalesDoc", "UnpostSalesDoc", "ls_zsl", "”：销售将会出现负库存，是否继续？",
     "”：不能销售！", true},
    {"XT", "顾客退货单", "tzb_xsthd", "gl_djh", "tzb_xsthsp", "gl_djh", "", "th_status", "th_checker", "th_chkrq",
     "th_xsrq", "xt", "PostSalesReturn", "UnpostSalesReturn", "th_zsl", kAskOut, kStopOut, true},
    {"XH", "商品换货单", "tzb_xshhd", "gl_djh", "tzb_xshhsp", "gl_djh", "", "ls_status", "ls_checker", "ls_chkrq",
     "ls_xsrq", "xs", "TF_Xshh.checkDj", "UnpostSalesExchange", "", "", "", false},
    {"DB", "库存调拨单", "tzb_kcdbd", "gl_djh", "tzb_dbsp", "gl_djh", "", "db_status", "db_checker", "db_chkrq",
     "db_dbrq", "db", "TF_Kcdb.checkDj", "UnpostStockTransfer", "db_zsl", kAskOut, kStopOut, false},
    {"PD", "库存盘点单", "tzb_kcpd", "gl_djh", "tzb_kcpdsp", "gl_djh", "", "pd_status", "pd_checker", "pd_chkrq",
     "pd_rq", "pd", "TF_Kcpd.checkDj", "UnpostStocktaking", "", "", "", false},
    {"CF", "商品拆分单", "tzb_cfd", "gl_djh", "tzb_cfsp", "gl_djh", "", "cf_status", "cf_checker", "cf_chkrq",
     "cf_cfrq", "cf", "TF_Cfkb.checkDj", "UnpostSplitDoc", "", "", "", false},
    {"KB", "商品捆绑单", "tzb_kbd", "gl_djh", "tzb_kbsp", "gl_djh", "", "kb_status", "kb_checker", "kb_chkrq",
     "kb_kbrq", "kb", "TF_Cfkb.checkDjKb", "UnpostBundleDoc", "", "", "", false},
    {"BS", "商品报损单", "tzb_bsd", "gl_djh", "tzb_bssp", "gl_djh", "", "bs_status", "bs_checker", "bs_chkrq",
     "bs_bsrq", "bs", "TF_Bsby.checkDJ", "UnpostLossDoc", "", "", "", false},
    {"BY", "商品报溢单", "tzb_byd", "gl_djh", "tzb_bysp", "gl_djh", "", "by_status", "by_checker", "by_chkrq",
     "by_byrq", "by", "TF_Bsby.checkDJBy", "UnpostOverflowDoc", "", "", "", false},
    {"JG", "生产加工单", "tzb_scjgd", "gl_djh", "tzb_scjgdlb", "gl_djh", "tzb_scjgdpl", "jg_status", "jg_checker",
     "jg_chkrq", "jg_scrq", "jg,pl", "TF_Cpjg.checkDj", "UnpostProcessingOrder", "pl_zsl",
     "”：配料将会出现负库存，是否继续？", kStopOut, false},
    {"SC", "生产入库单", "tzb_scrkd", "gl_djh", "tzb_scrksp", "gl_djh", "", "sc_status", "sc_checker", "sc_chkrq",
     "sc_rq", "sc", "TF_Scrk.checkDj", "UnpostProductionReceipt", "sc_sl", kAskOut, kStopOut, false},
    {"ST", "次品返工单", "tzb_scrkd", "gl_djh", "tzb_scrksp", "gl_djh", "", "sc_status", "sc_checker", "sc_chkrq",
     "sc_rq", "st", "TF_Sctk.checkDj", "UnpostProductionReturn", "sc_sl", kAskReturn, kStopReturn, false},
    {"LY", "部门领用单", "tzb_bmlyd", "gl_djh", "tzb_bmlysp", "gl_djh", "", "ly_status", "ly_checker", "ly_chkrq",
     "ly_rq", "ly", "TF_Bmly.checkDj", "UnpostRequisition", "ly_zsl", "”：领用将会出现负库存，是否继续？",
     "”：不能领用！", false},
    {"LT", "部门退回单", "tzb_bmlyd", "gl_djh", "tzb_bmlysp", "gl_djh", "", "ly_status", "ly_checker", "ly_chkrq",
     "ly_rq", "lt", "TF_Bmth.checkDj", "UnpostRequisitionReturn", "ly_zsl", kAskOut, kStopOut, false},
    {"WF", "外发加工单", "tzb_wfjgd", "gl_djh", "", "gl_djh", "tzb_wfjgdpl", "wf_status", "wf_checker", "wf_chkrq",
     "wf_fdrq", "wp", "TF_Wfjg.checkDj", "UnpostOutsourcingOrder", "pl_zsl",
     "”：配料将会出现负库存，是否继续？", kStopOut, false},
    {"WS", "外发加工收货单", "tzb_wfshd", "gl_djh", "", "gl_djh", "", "ws_status", "ws_checker", "ws_chkrq",
     "ws_shrq", "ws", "TF_Wfsh.checkDj", "UnpostOutsourcingReceipt", "", "", "", false},
    {"WT", "外发配料调整单", "tzb_wftzd", "gl_djh", "", "gl_djh", "tzb_wftzdpl", "wt_status", "wt_checker",
     "wt_chkrq", "wt_rq", "wt", "TF_Wftz.checkDj", "UnpostOutsourcingAdjustment", "", "", "", false},
    {"JH", "客户借货单", "tzb_khjh", "gl_djh", "tzb_khjhsp", "gl_djh", "", "jh_status", "jh_checker", "jh_chkrq",
     "jh_rq", "jh", "TF_Khjhgl.checkDj", "UnpostCustomerLoan", "jh_sl", "”：借货将会出现负库存，是否继续？",
     "”：不能借货！", false},
    {"HH", "客户还货单", "tzb_khjh", "gl_djh", "tzb_khjhsp", "gl_djh", "", "jh_status", "jh_checker", "jh_chkrq",
     "jh_rq", "hh", "TF_Khjhgl_Hh.btnOKClick", "UnpostCustomerLoanReturn", "", "", "", false},

    // Kinds without stock-ledger rows.
    {"CD", "采购订单", "tzb_cgd", "gl_djh", "tzb_cgsp", "gl_djh", "", "j_status", "j_checker", "j_chkrq", "j_jhrq",
     "", "TF_Cgd.checkDj", "TF_Cgd", "", "", "", true},
    {"XD", "销售订单", "tzb_xsd", "gl_djh", "tzb_xssp", "gl_djh", "", "ls_status", "ls_checker", "ls_chkrq",
     "ls_xsrq", "", "TF_Spdd.checkDj", "TF_Spdd.btn_UnChkClick", "", "", "", true},
    {"RK", "商品入库单", "tzb_rkd", "gl_djh", "tzb_rksp", "gl_djh", "", "rk_status", "rk_checker", "rk_chkrq",
     "rk_rq", "", "TF_Cgrk.checkDj", "TF_Cgrk.unCheck", "", "", "", false},
    {"CK", "商品出库单", "tzb_ckd", "gl_djh", "tzb_cksp", "gl_djh", "", "ck_status", "ck_checker", "ck_chkrq",
     "ck_rq", "", "TF_Spck.checkDj", "TF_Spck.unCheck", "", "", "", false},
    {"JR", "加工入库单", "tzb_jgrkd", "gl_djh", "tzb_jgrksp", "gl_djh", "", "sc_status", "sc_checker", "sc_chkrq",
     "sc_rq", "", "TF_Cprk.checkDj", "TF_Cprk.unCheck", "", "", "", false},
    {"PL", "生产计划单", "tzb_plan", "gl_djh", "tzb_planlb", "gl_djh", "tzb_planpl", "jg_status", "jg_checker",
     "jg_chkrq", "jg_rq", "", "status only", "status only", "", "", "", false},
    {"YS", "增加应收款", "tzb_ysyfk_dj", "gl_djh", "", "gl_djh", "", "k_check", "k_checker", "k_chkrq", "k_rq", "",
     "receivables form", "receivables form", "", "", "", false},
    {"SK", "收款单", "tzb_ysyfk_dj", "gl_djh", "", "gl_djh", "", "k_check", "k_checker", "k_chkrq", "k_rq", "",
     "PostCollection", "receivables form", "", "", "", false},
    {"YF", "增加应付款", "tzb_ysyfk_dj", "gl_djh", "", "gl_djh", "", "k_check", "k_checker", "k_chkrq", "k_rq", "",
     "payables form", "payables form", "", "", "", false},
    {"FK", "付款单", "tzb_ysyfk_dj", "gl_djh", "", "gl_djh", "", "k_check", "k_checker", "k_chkrq", "k_rq", "",
     "PostPayment", "payables form", "", "", "", false},
    {"CP", "进货发票", "tzb_fpdjb", "gl_djh", "", "gl_djh", "", "fp_check", "fp_checker", "fp_chkrq", "fp_rq", "",
     "invoice forms", "invoice forms", "", "", "", false},
    {"XP", "销售发票", "tzb_fpdjb", "gl_djh", "", "gl_djh", "", "fp_check", "fp_checker", "fp_chkrq", "fp_rq", "",
     "invoice forms", "invoice forms", "", "", "", false},
    {"FY", "费用单", "tzb_yyfy", "gl_djh", "", "gl_djh", "", "fy_chk", "", "", "fy_rq", "", "expense dialog",
     "expense dialog", "", "", "", false},
    {"SR", "收入单", "tzb_yyfy", "gl_djh", "", "gl_djh", "", "fy_chk", "", "", "fy_rq", "", "income dialog",
     "income dialog", "", "", "", false},
    {"XJ", "存款", "tzb_xjyh", "gl_djh", "", "gl_djh", "", "xj_chk", "", "", "xj_rq", "", "TF_Xjyh_Jk",
     "TF_Xjyh_Jk", "", "", "", false},
    {"XC", "取款", "tzb_xjyh", "gl_djh", "", "gl_djh", "", "xj_chk", "", "", "xj_rq", "", "TF_Xjyh_Ck",
     "TF_Xjyh_Ck", "", "", "", false},
    {"XZ", "转帐", "tzb_xjyh", "gl_djh", "", "gl_djh", "", "xj_chk", "", "", "xj_rq", "", "TF_Xjyh_Zz",
     "TF_Xjyh_Zz", "", "", "", false},
    {"ZB", "固定资产变更", "tzb_gdzcbg", "gl_djh", "", "gl_djh", "", "", "", "", "bg_rq", "", "asset forms",
     "asset forms", "", "", "", false},
    {"ZY", "固定资产借用", "tzb_gdzcjy", "gl_djh", "", "gl_djh", "", "", "", "", "jy_rq", "", "asset forms",
     "asset forms", "", "", "", false},
    {"ZF", "固定资产报废", "tzb_gdzcbf", "gl_djh", "", "gl_djh", "", "", "", "", "bf_rq", "", "asset forms",
     "asset forms", "", "", "", false},
    {"XF", "会员消费", "tzb_hyxf", "gl_djh", "", "gl_djh", "", "", "", "", "xf_rq", "", "ProcessMemberTopUpGifts",
     "", "", "", "", false},
};

}  // namespace

// The order of the codes is that of the row: "jg,pl" gives "jg" (products) and then "pl"
// (materials). Parts are not trimmed, so the table must be written without blanks around the
// comma.
QStringList DocKind::codes() const {
  // Skipping empty parts makes a kind without stock rows give an empty list. Otherwise "" would
  // split into one empty code, and a caller testing isEmpty(), as PostStockDocumentLayers does
  // with its codes, would carry on with a code that matches no row.
  return QString::fromLatin1(movementCodes).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The list is constant and is never rebuilt after start-up, so pointers to its rows stay valid
// while the program runs.
const QList<DocKind>& DocKinds() { return kKinds; }
const QList<MovementCode>& MovementCodes() { return kCodes; }

// Accepts a prefix or a whole number in either case: "cj0001" is cut to "cj", raised to "CJ" and
// finds the purchase receipt. The first match wins, so prefixes must stay unique. The prefix is
// also what tells apart kinds that share a header table, as SC and ST do. Do not pass a movement
// code: "pl" would find the production plan PL, while the ledger code "pl" belongs to the
// processing order JG.
const DocKind* FindDocKind(const QString& prefixOrNumber) {
  // Nothing is trimmed here, unlike in FindMovementCode: a leading blank becomes part of the two
  // characters and the lookup fails. Text shorter than two characters matches no row either.
  const QString p = prefixOrNumber.left(2).toUpper();
  // The loop variable has to be a reference, since its address is returned; with a copy the
  // pointer would dangle once the loop ends.
  for (const DocKind& k : kKinds)
    if (p == QLatin1String(k.prefix)) return &k;
  return nullptr;
}

// Compares the whole code, not its beginning: " XS " finds "xs", but "xs01" finds nothing. The
// result may be nullptr, so test it before use, as MovementCaption does.
const MovementCode* FindMovementCode(const QString& code) {
  const QString c = code.trimmed().toLower();
  for (const MovementCode& m : kCodes)
    if (c == QLatin1String(m.code)) return &m;
  return nullptr;
}

// The sign of the quantity picks between two captions where a code has both: "db" with 5 gives
// 库存调拨入库, with -5 库存调拨出库. A quantity of 0 counts as positive.
QString MovementCaption(const QString& code, double quantity) {
  const MovementCode* m = FindMovementCode(code);
  // An unknown code gives a null string. The scrap code "bf" gives an empty one too, because its
  // captions are blank in the table, so an empty result does not prove that the code is unknown.
  if (!m) return {};
  // Looks at the first character of the negative caption, so a row must hold "" and not a null
  // pointer when it has none. "pd" with -3 therefore falls through to its single caption.
  if (quantity < 0 && *m->captionNegative) return QString::fromUtf8(m->captionNegative);
  // Captions are Chinese text and need the UTF-8 conversion; the Latin-1 one used for codes and
  // prefixes suits only their plain ASCII letters.
  return QString::fromUtf8(m->caption);
}

// The group says how gl_sl is signed, not which way the goods go: from a stock of 10, an In row of
// -3 and an Out row of 3 both leave 7. A statement that sums stock therefore has to add the In
// codes and subtract the Out codes, whatever the kind of document.
QStringList MovementCodesOf(StockGroup group) {
  QStringList out;
  // Codes come out in table order and without quotes, ready to bind as parameters. "dh" is among
  // the Out codes although no document writes it, so older rows still count.
  for (const MovementCode& m : kCodes)
    if (m.group == group) out << QString::fromLatin1(m.code);
  return out;
}
