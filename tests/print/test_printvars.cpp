/*
 * These tests pin down which variables a stored document hands to its print template, and with
 * what values. Rows go straight into the tables, DocPrintVars reads them back by document number
 * and kind, and the resulting name and value pairs are checked; SetDocPrintVars is then tried on a
 * loaded TReport. Partner balances get the closest attention, because the figures before and after
 * a document depend on its settlement mode, its status and its date. Seeding must come before the
 * call under test, and ledger rows written without a running balance need RecalcPartnerBalances
 * first.
 */
#include "base/textutil.h"
#include "platform/report.h"
#include "ledger/balances.h"
#include "print/printvars.h"
#include "printfixture.h"

#include <gtest/gtest.h>

namespace {

// Collects the names in a fixed order so that the comparison ignores the order in which variables
// were set. Duplicates are kept, so a variable set twice makes the list longer than expected and
// fails the test.
QStringList Names(const TPrintVars& v) {
  QStringList n;
  for (const auto& p : v.values) n << p.first;
  n.sort(Qt::CaseInsensitive);
  return n;
}

// Must sort exactly as Names does, or equal sets would compare as different. The list is taken by
// value, so the caller's list keeps its order.
QStringList Sorted(QStringList l) {
  l.sort(Qt::CaseInsensitive);
  return l;
}

// The company block shared by the kinds. Its names are what templates quote in brackets, so
// renaming one here means the templates have to change with it.
const QStringList kCompany = {"comName", "comTele", "comLxr", "comNote", "comAddress"};
// The production kinds JG and SC set this subset, without contact and note.
const QStringList kShortCompany = {"comName", "comTele", "comAddress"};
// Kinds that set no khNote, such as xsth and khjh, spell out the other four names instead of using
// this list.
const QStringList kCustomer = {"khName", "khLxr", "khTele", "khAddress", "khNote"};
const QStringList kSupplier = {"ghsName", "ghsLxr", "ghsTele", "ghsAddress"};

// One stored document of every kind, written straight into its tables.
class DocPrintVarsTest : public PrintTest {
protected:
  // GoogleTest builds a new fixture for each test, so each one starts with customer K001 at 1000
  // and supplier G001 at 2000. The expected balances below are worked out from these two figures.
  // This runs before SetUp, so the base class has to be ready for writes once its own constructor
  // ends.
  DocPrintVarsTest() {
    Ledger("K001", "kh", 1000);
    Ledger("G001", "ghs", 2000);
  }

  // Called only by the tests that need many kinds. Tests that create their own XS2612160001 leave
  // it out, so that number has a single header there. The amounts are chosen so that the expected
  // sums and capitals can be worked out by hand.
  static void SeedAllKinds() {
    Sale("XS2612160001", 1, 0, {{"A001", 2, 150}, {"B002", 1, 200}});
    // The remainder is 300 - 100 = 200, in mode 1 and approved, so the supplier's 2000 already
    // contains it and the balance before is 1800. Two dates are stored: the printed jhRq comes
    // from j_dhdid (the 12th), not from j_jhrq (the 10th). This table keeps its document number in
    // j_sn, where the others use gl_djh.
    Insert("tzb_jhd", {{"j_sn", "CJ2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                       {"j_jhrq", "2026-12-10"}, {"j_dhdid", "2026-12-12"}, {"j_yfje", 300}, {"j_sfje", 100},
                       {"j_jsfs", 1}, {"j_status", 1}, {"j_kmmc", "银行"}, {"j_sn2", "CD2612010001"}, {"j_yf", 12},
                       {"j_bzf", 3}, {"j_fpno", "FP-1"}, {"j_checker", "admin"}, {"j_chkrq", "2026-12-11"},
                       {"j_yhje", 0}, {"a_name", "admin"}, {"j_note", "首批"}});
    // Returns are stored negative but printed without the sign: -150 becomes 壹佰伍拾元整 and -50
    // becomes 伍拾元整.
    Insert("tzb_thd", {{"gl_djh", "CT2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                       {"th_thrq", "2026-12-13"}, {"th_yfje", -150}, {"th_sfje", -50}, {"th_kmmc", "现金"},
                       {"th_note", "质量问题"}, {"th_checker", "admin"}, {"th_chkrq", "2026-12-14"}});
    // Status 0 means the ledger does not hold this return yet, so the balance including it is 1000
    // + (-80 - 0) = 920.
    Insert("tzb_xsthd", {{"gl_djh", "XT2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                         {"th_xsrq", "2026-12-15"}, {"th_yfje", -80}, {"th_sfje", 0}, {"th_jsfs", 1},
                         {"th_status", 0}, {"th_note", "退货"}, {"th_kmmc", "现金"}});
    // Paid in full: the remainder is 40 - 40 = 0, so the balances before and after are both 1000
    // although the mode is 1 and the status approved.
    Insert("tzb_xshhd", {{"gl_djh", "XH2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                         {"ls_xsrq", "2026-12-15"}, {"ls_yfje", 40}, {"ls_sfje", 40}, {"ls_jsfs", 1},
                         {"ls_status", 1}, {"gl_djh2", "XS2612010009"}, {"a_name", "admin"}});
    Insert("tzb_kcdbd", {{"gl_djh", "DB2612160001"}, {"ck_out", "01"}, {"ck_in", "02"}, {"u_sn", "001"},
                         {"db_dbrq", "2026-12-14"}, {"db_note", "补货"}});
    // Transfer lines carry a quantity and no price, so the printed total has to be valued from the
    // goods' own data.
    Insert("tzb_dbsp", {{"gl_djh", "DB2612160001"}, {"g_sn", "A001"}, {"db_sl", 2}});
    Insert("tzb_dbsp", {{"gl_djh", "DB2612160001"}, {"g_sn", "B002"}, {"db_sl", 3}});
    // gl_djh2 holds free text here, not the number of another stored document, and is printed as
    // it stands in gldjh2.
    Insert("tzb_cgd", {{"gl_djh", "CD2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                       {"j_jhrq", "2026-12-09"}, {"j_yfje", 1000}, {"j_sfje", 0}, {"j_kmmc", "银行"},
                       {"gl_djh2", "HT-3"}, {"a_name", "admin"}});
    // An order leaves 700 - 100 = 600 unpaid in mode 1, yet both printed balances stay at 1000.
    // Orders do not touch the partner's account, unlike a pending sale with the same mode and
    // status.
    Insert("tzb_xsd", {{"gl_djh", "XD2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                       {"ls_xsrq", "2026-12-09"}, {"ls_yfje", 700}, {"ls_sfje", 100}, {"ls_jsfs", 1},
                       {"ls_status", 0}, {"a_name", "admin"}});
    // A split document with two header rows: the one with the highest id is printed.
    Insert("tzb_cfd", {{"gl_djh", "CF2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"g_sn", "B002"},
                       {"cf_cfrq", "2026-12-01"}, {"cf_cbj", 1}, {"cf_sl", 1}});
    // The total is cost times quantity, 2.5 × 4 = 10. Goods, date and note also differ from the
    // first row, so picking the wrong row shows up in several values.
    Insert("tzb_cfd", {{"gl_djh", "CF2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"g_sn", "A001"},
                       {"cf_cfrq", "2026-12-02"}, {"cf_cbj", 2.5}, {"cf_sl", 4}, {"cf_note", "拆箱"},
                       {"a_name", "admin"}});
    // Shares the cf variable names with the split document although its columns start with kb_;
    // cfZje is 3 × 5 = 15.
    Insert("tzb_kbd", {{"gl_djh", "KB2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"g_sn", "C003"},
                       {"kb_kbrq", "2026-12-03"}, {"kb_cbj", 3}, {"kb_sl", 5}, {"kb_note", "礼盒"}});
    Insert("tzb_bsd", {{"gl_djh", "BS2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"bs_bsrq", "2026-12-04"},
                       {"bs_note", "破损"}, {"a_name", "admin"}});
    Insert("tzb_byd", {{"gl_djh", "BY2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"by_byrq", "2026-12-05"},
                       {"by_note", "盘盈"}, {"a_name", "admin"}});
    // Uses warehouse 02 where most rows use 01, so a warehouse name taken from the wrong place
    // would be noticed.
    Insert("tzb_kcpd", {{"gl_djh", "PD2612160001"}, {"ck_sn", "02"}, {"u_sn", "001"}, {"pd_rq", "2026-12-06"},
                        {"pd_note", "月末盘点"}});
    // Lending and returning share this table and the kind khjh. The number tells them apart: JH
    // prints the title 借货, and the HH row below prints 还货.
    Insert("tzb_khjh", {{"gl_djh", "JH2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                        {"jh_rq", "2026-12-07"}, {"jh_note", "试用"}});
    Insert("tzb_khjh", {{"gl_djh", "HH2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                        {"jh_rq", "2026-12-08"}});
    Insert("tzb_scjgd", {{"gl_djh", "JG2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"de_sn", "01"},
                         {"jg_scrq", "2026-12-08"}, {"jg_note", "加急"}});
    // The header has no totals of its own; they are summed over the lines: 10 + 5 = 15 pieces, 100
    // + 40 = 140 cost and 1 + 0 = 1 scrapped.
    Insert("tzb_scjgdlb", {{"gl_djh", "JG2612160001"}, {"g_sn", "A001"}, {"jg_sl", 10}, {"jg_zcb", 100}, {"jg_bfsl", 1}});
    Insert("tzb_scjgdlb", {{"gl_djh", "JG2612160001"}, {"g_sn", "B002"}, {"jg_sl", 5}, {"jg_zcb", 40}, {"jg_bfsl", 0}});
    Insert("tzb_scrkd", {{"gl_djh", "SC2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"de_sn", "01"},
                         {"sc_rq", "2026-12-09"}, {"sc_checker", "admin"}, {"sc_chkrq", "2026-12-09"}});
    // The ST number is printed under the kind SC, so the kind passed to DocPrintVars need not
    // match the prefix of the number.
    Insert("tzb_scrkd", {{"gl_djh", "ST2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"de_sn", "01"},
                         {"sc_rq", "2026-12-10"}, {"sc_note", "退库"}});
    // The checker's name is expected twice, as checker and as chker, so both spellings have to
    // stay filled.
    Insert("tzb_bmlyd", {{"gl_djh", "LY2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"de_sn", "01"},
                         {"ly_rq", "2026-12-10"}, {"ly_checker", "审核员"}, {"ly_note", "领料"}});
    // This kind has no separate line table: each goods item is a full row, and rows with the same
    // number form one document. Header values repeat on the rows, while quantity and cost are
    // summed: 10 + 4 = 14 and 30 + 8 = 38.
    Insert("tzb_wfjgd", {{"gl_djh", "WF2612160001"}, {"g_sn", "A001"}, {"ghs_sn", "G001"}, {"de_sn", "01"},
                         {"u_sn", "001"}, {"ck_sn", "01"}, {"wf_fdrq", "2026-12-11"}, {"wf_sl", 10}, {"wf_yfje", 30},
                         {"wf_dj", 3}, {"wf_note", "外发"}});
    Insert("tzb_wfjgd", {{"gl_djh", "WF2612160001"}, {"g_sn", "B002"}, {"ghs_sn", "G001"}, {"de_sn", "01"},
                         {"u_sn", "001"}, {"ck_sn", "01"}, {"wf_fdrq", "2026-12-11"}, {"wf_sl", 4}, {"wf_yfje", 8},
                         {"wf_dj", 2}});
    // The row holds no supplier, handler or department. Those printed values can only be reached
    // through gl_djh2, which names the WF document above, so that document must be seeded too. The
    // warehouse is the receipt's own, 02.
    Insert("tzb_wfshd", {{"gl_djh", "WS2612160001"}, {"gl_djh2", "WF2612160001"}, {"g_sn", "A001"}, {"ck_sn", "02"},
                         {"ws_shrq", "2026-12-12"}, {"ws_sl", 6}, {"ws_dj", 3}, {"ws_note", "第一批"},
                         {"ws_shbz", "0"}, {"id2", 1}});
    Insert("tzb_wftzd", {{"gl_djh", "WT2612160001"}, {"ck_sn", "01"}, {"ghs_sn", "G001"}, {"u_sn", "001"},
                         {"wt_rq", "2026-12-13"}, {"wt_note", "调整"}});
  }
};

// Every kind sets exactly its own variables, and the kinds that clear say so.
TEST_F(DocPrintVarsTest, EveryKindSetsItsVariableList) {
  SeedAllKinds();
  struct Case {
    const char* kind;
    const char* number;
    // Whether the template's own variable list is emptied before these variables are set.
    bool clears;
    QStringList names;
  };
  // The lists are exact: a variable added to or dropped from a kind must be changed here as well.
  // WF and WS use de_name where JG, SC and LY use deName; the two spellings are separate
  // variables.
  const QList<Case> cases = {
      {"cgjh", "CJ2612160001", true,
       kCompany + kSupplier +
           QStringList{"ckName", "jhDate", "jhRq", "uName", "Kmmc", "Note", "gldjh2", "yunfei", "baozfei", "fpno",
                       "checker", "chkrq", "xxyh", "xxyf", "xxsf", "aName", "khqk", "ljqkje", "ghsJsfs", "yf", "sf"}},
      {"cgth", "CT2612160001", true,
       kCompany + kSupplier + QStringList{"ckName", "jhDate", "uName", "Kmmc", "Note", "checker", "chkrq", "yf", "sf"}},
      {"spxs", "XS2612160001", true,
       kCompany + kCustomer +
           QStringList{"ckName", "jhDate", "Note", "gldjh2", "yunfei", "baozfei", "fpje", "fpno", "checker", "chkrq",
                       "ddh", "uName", "Kmmc", "xxyh", "xxyf", "xxsf", "aName", "khqk", "ljqkje", "yf", "yf2", "sf"}},
      {"xsth", "XT2612160001", true,
       kCompany + QStringList{"khName", "khLxr", "khTele", "khAddress", "ckName", "jhDate", "Note", "uName", "Kmmc",
                              "checker", "chkrq", "khqk", "ljqkje", "yf", "sf"}},
      {"xshh", "XH2612160001", true,
       kCompany + kCustomer +
           QStringList{"ckName", "jhDate", "Note", "gldjh2", "uName", "checker", "chkrq", "xxyf", "xxsf", "aName",
                       "khqk", "ljqkje", "yf", "sf"}},
      {"kcdb", "DB2612160001", false, kCompany + QStringList{"yf", "jhDate", "uName", "ckOut", "ckIn", "Note"}},
      {"cgd", "CD2612160001", true,
       kCompany + kSupplier +
           QStringList{"ckName", "jhDate", "uName", "uTele", "Kmmc", "Note", "checker", "chkrq", "xxyf", "xxsf",
                       "aName", "gldjh2", "ghsBh", "yf", "sf"}},
      {"spdd", "XD2612160001", true,
       kCompany + kCustomer +
           QStringList{"ckName", "jhDate", "Note", "checker", "chkrq", "uName", "Kmmc", "xxyf", "xxsf", "aName",
                       "gldjh2", "khqk", "ljqkje", "yf", "sf"}},
      {"spcf", "CF2612160001", false,
       kCompany + QStringList{"jhDate", "aName", "ckName", "uName", "gName", "gSn", "dwName", "ggName", "colorName",
                              "cfCbj", "cfSl", "cfZje", "cfNote"}},
      {"spkb", "KB2612160001", false,
       kCompany + QStringList{"jhDate", "aName", "ckName", "uName", "gName", "gSn", "dwName", "ggName", "colorName",
                              "cfCbj", "cfSl", "cfZje", "cfNote"}},
      {"spbs", "BS2612160001", false, kCompany + QStringList{"title", "jhDate", "aName", "ckName", "uName", "dNote"}},
      {"spby", "BY2612160001", false, kCompany + QStringList{"title", "jhDate", "aName", "ckName", "uName", "dNote"}},
      {"kcpd", "PD2612160001", false, kCompany + QStringList{"ckName", "jhDate", "Note"}},
      {"khjh", "JH2612160001", true,
       kCompany + QStringList{"djName", "ckName", "jhDate", "Note", "uName", "khName", "khLxr", "khTele", "khAddress"}},
      {"JG", "JG2612160001", false,
       kShortCompany + QStringList{"ckName", "uName", "jhDate", "deName", "Note", "zsl", "zcb", "bfsl"}},
      {"SC", "SC2612160001", false,
       kShortCompany + QStringList{"ckName", "uName", "jhDate", "deName", "checker", "chkrq", "Note"}},
      {"LY", "LY2612160001", false,
       kCompany + QStringList{"ckName", "uName", "jhDate", "deName", "checker", "chkrq", "Note", "chker"}},
      {"WF", "WF2612160001", false,
       kCompany + kSupplier + QStringList{"gldjh", "uName", "jhDate", "de_name", "Note", "zsl", "zfy"}},
      {"WS", "WS2612160001", false,
       kCompany + kSupplier + QStringList{"gldjh", "uName", "de_name", "ckName", "Note", "jhDate"}},
      {"WT", "WT2612160001", false, kCompany + kSupplier + QStringList{"gldjh", "uName", "jhDate", "ckName", "Note"}},
  };
  for (const Case& c : cases) {
    // Names the kind in each failure message, since the loop goes on after a failed EXPECT.
    SCOPED_TRACE(c.kind);
    const TPrintVars v = DocPrintVars(c.number, c.kind);
    EXPECT_EQ(v.clearFirst, c.clears);
    EXPECT_EQ(Names(v), Sorted(c.names));
    // The header was found: the date of every kind is filled.
    EXPECT_FALSE(v.value("jhDate").isEmpty());
    if (v.has("comName")) EXPECT_EQ(v.value("comName"), Session().CompanyName);
  }
}

TEST_F(DocPrintVarsTest, HeaderPartnerAndSumValues) {
  SeedAllKinds();
  struct Case {
    const char* kind;
    const char* number;
    QList<QPair<const char*, QString>> expect;
  };
  // Only the telling values of each kind are listed; the full set of names is checked by the test
  // above. khjh appears twice, once for each number prefix.
  const QList<Case> cases = {
      {"cgjh", "CJ2612160001",
       {{"ckName", "一号仓库"}, {"jhRq", "2026-12-12"}, {"uName", "张三"}, {"gldjh2", "CD2612010001"},
        {"yunfei", "12"}, {"ghsName", "宏达贸易"}, {"ghsJsfs", "月结"}, {"xxyf", "300"},
        // Approved with the remainder to the supplier's account: the balance before it.
        {"khqk", "1800"}, {"ljqkje", "2000"}, {"yf", "叁佰元整"}, {"sf", "壹佰元整"}}},
      {"cgth", "CT2612160001", {{"ghsName", "宏达贸易"}, {"yf", "壹佰伍拾元整"}, {"sf", "伍拾元整"}}},
      {"xsth", "XT2612160001",
       {{"khName", "华联超市"}, {"yf", "捌拾元整"}, {"sf", "零元整"}, {"khqk", "1000"}, {"ljqkje", "920"}}},
      {"xshh", "XH2612160001", {{"gldjh2", "XS2612010009"}, {"khqk", "1000"}, {"ljqkje", "1000"}, {"yf", "肆拾元整"}}},
      {"kcdb", "DB2612160001",
       // 2 × 12.5 + 3 × 8 at the goods' preset selling prices.
       {{"ckOut", "一号仓库"}, {"ckIn", "二号仓库"}, {"Note", "补货"}, {"yf", "肆拾玖元整"}}},
      {"cgd", "CD2612160001", {{"uTele", "13800001111"}, {"ghsBh", "G001"}, {"gldjh2", "HT-3"}, {"yf", "壹仟元整"}}},
      {"spdd", "XD2612160001", {{"khqk", "1000"}, {"ljqkje", "1000"}, {"yf", "柒佰元整"}}},
      {"spcf", "CF2612160001",
       {{"gSn", "A001"}, {"gName", "苹果"}, {"jhDate", "2026-12-02"}, {"cfCbj", "2.5"}, {"cfSl", "4"},
        {"cfZje", "10"}, {"cfNote", "拆箱"}, {"dwName", "箱"}}},
      {"spkb", "KB2612160001", {{"gSn", "C003"}, {"cfZje", "15"}, {"cfNote", "礼盒"}, {"jhDate", "2026-12-03"}}},
      {"spbs", "BS2612160001", {{"title", "商品报损"}, {"dNote", "破损"}}},
      {"spby", "BY2612160001", {{"title", "商品报溢单"}, {"dNote", "盘盈"}}},
      {"kcpd", "PD2612160001", {{"ckName", "二号仓库"}, {"Note", "月末盘点"}}},
      {"khjh", "JH2612160001", {{"djName", "借货"}, {"khName", "华联超市"}, {"khTele", "0571-1234"}}},
      {"khjh", "HH2612160001", {{"djName", "还货"}, {"jhDate", "2026-12-08"}}},
      {"JG", "JG2612160001", {{"deName", "生产一部"}, {"zsl", "15"}, {"zcb", "140"}, {"bfsl", "1"}}},
      // A production return shares the header table and prints with the same variables.
      {"SC", "ST2612160001", {{"deName", "生产一部"}, {"Note", "退库"}, {"jhDate", "2026-12-10"}}},
      {"LY", "LY2612160001", {{"checker", "审核员"}, {"chker", "审核员"}, {"deName", "生产一部"}}},
      {"WF", "WF2612160001",
       {{"gldjh", "WF2612160001"}, {"de_name", "生产一部"}, {"zsl", "14"}, {"zfy", "38"}, {"ghsName", "宏达贸易"}}},
      {"WS", "WS2612160001",
       {{"gldjh", "WS2612160001"}, {"ckName", "二号仓库"}, {"uName", "张三"}, {"de_name", "生产一部"},
        {"ghsName", "宏达贸易"}, {"Note", "第一批"}}},
      {"WT", "WT2612160001", {{"gldjh", "WT2612160001"}, {"ghsTele", "0571-5678"}, {"Note", "调整"}}},
  };
  for (const Case& c : cases) {
    // The number is part of the trace because the kind alone does not identify a case here.
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.kind, c.number).toStdString());
    const TPrintVars v = DocPrintVars(c.number, c.kind);
    for (const auto& [name, value] : c.expect) EXPECT_EQ(v.value(name), value) << name;
  }
}

// The balance before and including a sale, by settlement mode and status.
TEST_F(DocPrintVarsTest, SaleBalancesFollowModeAndStatus) {
  // Without explicit amounts the sale is 500 with 200 paid, so 300 goes to the account. Still
  // pending, it is added on top of the ledger: 1000 + 300 = 1300.
  Sale("XS2612160001", 1, 0);
  TPrintVars v = DocPrintVars("XS2612160001", "spxs");
  EXPECT_EQ(v.value("khqk"), "1000");
  EXPECT_EQ(v.value("ljqkje"), "1300");

  // Approved: the ledger now holds the sale.
  ExecSql("update tzb_lsxsd set ls_status=1");
  Ledger("K001", "kh", 1300);
  // Moves the new ledger row to the day of the sale, because the balance is looked up as of the
  // document's date. With status 1 the 300 is now subtracted to get the balance before, 1300 - 300
  // = 1000, so the printed figures do not change on approval.
  ExecSql("update tzb_ysyfk set k_rq='2026-12-16' where k_ljje=1300");
  v = DocPrintVars("XS2612160001", "spxs");
  EXPECT_EQ(v.value("khqk"), "1000");
  EXPECT_EQ(v.value("ljqkje"), "1300");

  // Settled by the amount paid: both show the latest balance unchanged.
  ExecSql("update tzb_lsxsd set ls_jsfs=0");
  v = DocPrintVars("XS2612160001", "spxs");
  EXPECT_EQ(v.value("khqk"), "1300");
  EXPECT_EQ(v.value("ljqkje"), "1300");
}

// Balances as of the document: a customer owing nothing buys for 500 (200 paid) on the 16th,
// pays 100 on the 18th and returns goods for 254 on the 20th (now owing -54). Whatever is
// printed later, a document shows the balance before it and after it as it was then.
TEST_F(DocPrintVarsTest, BalancesAreThoseOfTheDocumentsOwnDay) {
  // Writes a ledger row without its running balance k_ljje, so the figures are usable only after
  // RecalcPartnerBalances has run.
  auto ledger = [](const char* no, const char* date, double due, double paid) {
    Insert("tzb_ysyfk", {{"k_ghskh", "K001"}, {"k_type", "kh"}, {"k_rq", date}, {"gl_djh", no},
                         {"k_yfje", due}, {"k_sfje", paid}});
  };
  Sale("XS2612160001", 1, 1);
  ledger("XS2612160001", "2026-12-16", 500, 200);
  ledger("SK2612180001", "2026-12-18", 0, 100);
  ledger("XT2612200001", "2026-12-20", -254, 0);
  // Recalculates from a date earlier than the rows added here. The 1000 from the constructor does
  // not survive it: 500 - 200 - 100 - 254 = -54. The ASSERT stops the test if this base is wrong,
  // as the later cases rest on it.
  RecalcPartnerBalances("K001", "kh", "2000-01-01");
  ASSERT_EQ(GetPartnerBalanceNow("K001", "kh"), "-54");
  // A pending sale dated the 19th starts from the balance of that day's end (200).
  Sale("XS2612190001", 1, 0);
  // The date is changed afterwards because Sale gives no way here to pass one. On the 19th the
  // ledger stands at 300 - 100 = 200, and the pending 300 brings it to 500; the return of the 20th
  // must not count.
  ExecSql("update tzb_lsxsd set ls_xsrq='2026-12-19' where gl_djh='XS2612190001'");
  // An approved one settled by the amount paid moves no balance: both are that day's.
  Sale("XS2612180002", 0, 1);
  // This header date has a time of day while the ledger rows have only a date, and the rows of the
  // 18th must still be counted for it.
  ExecSql("update tzb_lsxsd set ls_xsrq='2026-12-18 10:30:00' where gl_djh='XS2612180002'");
  ledger("XS2612180002", "2026-12-18", 200, 200);
  // The row just added lies before the one of the 20th, so the running balances are worked out
  // again. Due and paid are both 200, so it moves nothing.
  RecalcPartnerBalances("K001", "kh", "2000-01-01");
  struct Case {
    const char* number;
    const char* before;
    const char* after;
  };
  // For the first sale the ledger shows 300 at the end of the 16th, and taking off its own
  // remainder of 300 gives 0 before it.
  const Case cases[] = {{"XS2612160001", "0", "300"}, {"XS2612190001", "200", "500"}, {"XS2612180002", "200", "200"}};
  for (const Case& c : cases) {
    const TPrintVars v = DocPrintVars(c.number, "spxs");
    EXPECT_EQ(v.value("khqk"), c.before) << c.number;
    EXPECT_EQ(v.value("ljqkje"), c.after) << c.number;
  }
}

// Checks the arithmetic alone, without the fixture. The remainder is due minus paid. In mode 1 a
// pending document (status 0) adds it to the latest balance to get "including", and an approved
// one subtracts it to get "before". In mode 0 both figures are the latest balance.
TEST(DocBalances, AdjustsOnlyTheRemainderToAccountMode) {
  struct Case {
    const char* latest;
    double due, paid;
    int mode, status;
    const char* before;
    const char* including;
  };
  // The last case runs backwards through a negative amount: 99.99 - (-80 - 0) = 179.99. In the one
  // before it, 0.1 - 0.3 is not exactly -0.2 in doubles, so the result has to be rounded before it
  // becomes text.
  const Case cases[] = {
      {"1000", 500, 200, 1, 0, "1000", "1300"},
      {"1300", 500, 200, 1, 1, "1000", "1300"},
      {"1000", 500, 200, 0, 0, "1000", "1000"},
      {"1000", 500, 200, 0, 1, "1000", "1000"},
      {"0", 0.1, 0.3, 1, 0, "0", "-0.2"},         // no binary noise in the printed figure
      {"99.99", -80, 0, 1, 1, "179.99", "99.99"}, // a return stored negative
  };
  for (const Case& c : cases) {
    const TDocBalances b = DocBalances(c.latest, c.due, c.paid, c.mode, c.status);
    EXPECT_EQ(b.before, c.before) << c.latest << " " << c.mode << c.status;
    EXPECT_EQ(b.including, c.including) << c.latest << " " << c.mode << c.status;
  }
}

TEST_F(DocPrintVarsTest, SaleCapitalsAndLineTotal) {
  // yf comes from the amount in the header, while yf2 is added up from the sale lines, so the
  // price with a fraction is there to test the sum: twice 150.5 gives a whole 301.
  Sale("XS2612160001", 1, 0, {{"A001", 2, 150.5}, {"B002", 1, 199}});
  TPrintVars v = DocPrintVars("XS2612160001", "spxs");
  EXPECT_EQ(v.value("yf"), MoneyToChineseUpper("500"));
  EXPECT_EQ(v.value("yf"), "伍佰元整");
  EXPECT_EQ(v.value("yf2"), "伍佰元整");  // 301 + 199
  EXPECT_EQ(v.value("sf"), "贰佰元整");
  // Without lines the line total is ".00".
  Sale("XS2612160002", 1, 0);
  v = DocPrintVars("XS2612160002", "spxs");
  EXPECT_EQ(v.value("yf2"), MoneyToChineseUpper(".00"));
  EXPECT_EQ(v.value("yf2"), "零元整");
}

TEST_F(DocPrintVarsTest, MissingHeaderOrJoinedRows) {
  // No header at all: every header variable empty, balance of an empty partner.
  TPrintVars v = DocPrintVars("XS0000000000", "spxs");
  EXPECT_EQ(v.value("jhDate"), "");
  EXPECT_EQ(v.value("khName"), "");
  EXPECT_EQ(v.value("khqk"), "0");
  EXPECT_EQ(v.value("yf"), MoneyToChineseUpper(""));
  EXPECT_EQ(v.value("comName"), Session().CompanyName);

  // A handler row that has gone missing empties the handler's name only.
  Sale("XS2612160003", 0, 1);
  // No user has the number 999. If the handler were joined in a way that needs a match, the whole
  // header row would vanish with it, which is why the date, warehouse and amount are checked as
  // well.
  ExecSql("update tzb_lsxsd set u_sn='999' where gl_djh='XS2612160003'");
  v = DocPrintVars("XS2612160003", "spxs");
  EXPECT_EQ(v.value("uName"), "");
  EXPECT_EQ(v.value("jhDate"), "2026-12-16");
  EXPECT_EQ(v.value("ckName"), "一号仓库");
  EXPECT_EQ(v.value("yf"), "伍佰元整");
}

TEST_F(DocPrintVarsTest, ValuesAreDataNeverExpressions) {
  // Mixes single and double quotes with bracketed names that the report would expand if they stood
  // in a template. The text is passed to the update as a bound parameter, so the quotes reach the
  // table unchanged.
  const QString note = QStringLiteral("客户'王五\"的 [Page#] 备注 [khName] ''");
  Sale("XS2612160004", 0, 1);
  ExecSql("update tzb_lsxsd set ls_note=? where gl_djh='XS2612160004'", {note});
  ExecSql("update tzb_khxx set kh_name=? where kh_sn='K001'", {QStringLiteral("O'Neil [\"批发\"]")});
  TReport report;
  report.loadFromString(R"(<report name="t"><variables><var name="Note">x</var></variables>
    <band type="title" height="10"><text x="0" y="0" w="180" h="10">[Note]|[khName]</text></band></report>)");
  // Has to follow the load, which brings the template's own value x for Note; the document's note
  // must replace it.
  SetDocPrintVars(report, "XS2612160004", "spxs");
  EXPECT_EQ(report.variable("Note"), note);
  EXPECT_EQ(report.variable("khName"), QStringLiteral("O'Neil [\"批发\"]"));
  // Expands the template text. The brackets inside the note must come out as written: a second
  // pass over the inserted text would turn its [khName] into the customer's name.
  const auto& pages = report.prepare();
  // Stops here when there is no page, since the loop below reads pages[0].
  ASSERT_FALSE(pages.empty());
  bool found = false;
  for (const auto& item : pages[0].items)
    if (item.text == note + QStringLiteral("|O'Neil [\"批发\"]")) found = true;
  EXPECT_TRUE(found);
}

TEST_F(DocPrintVarsTest, ClearingKindsReplaceTheTemplateListOthersKeepIt) {
  SeedAllKinds();
  const char* tpl = R"(<report name="t"><variables>
      <var name="comLxr">模板联系人</var><var name="extra">模板值</var>
    </variables><band type="title" height="5"><text x="0" y="0" w="10" h="5">x</text></band></report>)";
  TReport report;
  report.loadFromString(tpl);
  // kcpd does not clear the list. comLxr is in both the template and the document's variables, so
  // its value is replaced; extra is only in the template and stays.
  SetDocPrintVars(report, "PD2612160001", "kcpd");
  EXPECT_EQ(report.variable("comLxr"), "王经理");
  EXPECT_TRUE(report.hasVariable("extra"));
  EXPECT_EQ(report.variable("extra"), "模板值");

  // Loading again puts back the template's own two variables, so each part starts from the same
  // list and not from what the previous kind left behind.
  report.loadFromString(tpl);
  SetDocPrintVars(report, "XS2612160001", "spxs");
  EXPECT_FALSE(report.hasVariable("extra"));
  // Equal counts show that nothing from the template is left over after clearing, beyond the one
  // name checked above.
  EXPECT_EQ(report.variableNames().size(), DocPrintVars("XS2612160001", "spxs").size());

  // An unknown kind leaves the list as loaded.
  report.loadFromString(tpl);
  // The document exists, so it is the kind alone that prevents any change: nothing is cleared and
  // not even the company variables are set.
  SetDocPrintVars(report, "XS2612160001", "nosuch");
  EXPECT_EQ(report.variable("extra"), "模板值");
  EXPECT_EQ(report.variable("comLxr"), "模板联系人");
  EXPECT_EQ(report.variableNames().size(), 2);
}

}  // namespace
