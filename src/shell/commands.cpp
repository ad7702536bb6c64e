/*
 * Keeps the main window's commands as one table and answers questions about it: which command a
 * button runs, what stands on a page, who may use it and which icon it has. BuildTable turns the
 * rows of kRows into TCommand objects once, and the lookups hand out pointers into that list.
 * Rights and the settings in Session() are not stored in the table but read when CommandAllowed,
 * HiddenButtons or CentrePicture is called, so their answers can change while the table stays the
 * same.
 */
#include "shell/commands.h"

#include "base/rights.h"
#include "base/session.h"

#include <QHash>

namespace {

// "cggl 1|6|10" (any of), "scjg 1&qtcz 16" (all of), "" (no test).
void ParseRights(const QString& expr, TCommand& c) {
  if (expr.isEmpty()) return;
  auto term = [](const QString& t) {
    // value() gives an empty text or 0 for a missing part instead of failing, so a term without a
    // number asks for right 0.
    const QStringList p = t.trimmed().split(u' ', Qt::SkipEmptyParts);
    return TRightTerm{p.value(0), p.value(1).toInt()};
  };
  // In the "&" form each term names its own module: "scjg 1&qtcz 16" gives {scjg, 1} and {qtcz,
  // 16} in c.all. The two signs can't be mixed in one row, because a number part such as "1|2"
  // would not convert and would become 0.
  if (expr.contains(u'&')) {
    for (const QString& t : expr.split(u'&')) c.all << term(t);
    return;
  }
  // In the "|" form one module serves all the numbers: "cggl 1|6|10" splits at the space into
  // "cggl" and "1|6|10" and gives three terms in c.any. A single right such as "tjgl 11" also
  // comes this way and gives one term. The numbers must be written without spaces, since a part
  // after a second space is dropped.
  const QStringList p = expr.trimmed().split(u' ', Qt::SkipEmptyParts);
  for (const QString& n : p.value(1).split(u'|')) c.any << TRightTerm{p.value(0), n.toInt()};
}

// One line of the command table. The texts are UTF-8 and are converted in BuildTable. The button
// name is the key and must be unique; a form name is not, since many rows open the same form, such
// as TF_Kccx.
struct Row {
  const char* button;
  // 0 is the top bar, 1 to 9 are the menu pages and 10 is the point-of-sale report menu, whose
  // rows have no position of their own and carry 0, 0.
  int page;
  // Two rows may hold the same place when they are variants of which HiddenButtons leaves one:
  // btn_Menu1_Btn1 and btn_Menu1_Btn8 both stand at 49, 8. A new row on a taken place needs a
  // matching rule there.
  int x, y;
  bool right;
  const char* name;
  // Written in the notation that ParseRights reads. Rows with an empty text here have an empty
  // name too, and CommandAllowed lets everyone use them.
  const char* rights;
  const char* form;
  const char* caption;
  char after;  // 'k' kept, 'f' freed, '-' none
  // Rows that do the same work name one shared handler, such as btn_Menu1_Btn1Click for
  // btn_Menu1_Btn9.
  const char* handler;  // empty: the button's own handler
};

// clang-format off
const Row kRows[] = {
  // Top bar
  {"btn_Bqjl", 0, 38, 10, false, "", "", "TF_Bqjl", "便签记录", 'k', ""},
  {"btn_Hbgl", 0, 122, 10, false, "", "", "TF_Login", "换班登录", 'k', ""},
  {"btn_Djcx", 0, 206, 10, false, "单据查询！", "tjgl 11", "TF_Djcx", "单据查询", 'k', ""},
  {"btn_Xsfx", 0, 290, 10, false, "营业分析！", "tjgl 9", "TF_Yyfx", "营业分析", 'k', "btn_Menu4_BtnAClick"},
  {"btn_Kccx", 0, 374, 10, false, "库存查询！", "tjgl 12", "TF_Kccx2", "库存查询", 'k', ""},
  {"btn_Help", 0, 458, 10, false, "", "", "", "帮助文档", '-', ""},
  {"btn_Rjbz", 0, 542, 10, false, "", "", "TF_Rjbz", "软件帮助", 'f', ""},
  {"btn_Tcxt", 0, 626, 10, false, "", "", "", "退出系统", '-', ""},
  // Page 1, purchasing
  {"btn_Menu1_Btn1", 1, 49, 8, false, "采购进货！", "cggl 1|6|10", "TF_Cgjh", "采购进货", 'k', ""},
  {"btn_Menu1_Btn8", 1, 49, 8, false, "采购订单！", "cggl 13|14|15", "TF_Cgd", "采购订单", 'k', ""},
  {"btn_Menu1_Btn9", 1, 148, 8, false, "采购进货！", "cggl 1|6|10", "TF_Cgjh", "采购进货", 'k', "btn_Menu1_Btn1Click"},
  {"btn_Menu1_Btn6", 1, 198, 8, false, "商品入库！", "cggl 8|9|12", "TF_Cgrk", "商品入库", 'k', ""},
  {"btn_Menu1_Btn7", 1, 198, 8, false, "采购进货！", "cggl 1|6|10", "TF_Cgjh", "采购进货", 'k', "btn_Menu1_Btn1Click"},
  {"btn_Menu1_BtnA", 1, 248, 8, false, "商品入库！", "cggl 8|9|12", "TF_Cgrk", "商品入库", 'k', "btn_Menu1_Btn6Click"},
  {"btn_Menu1_Btn2", 1, 348, 8, false, "采购退货！", "cggl 2|7|11", "TF_Cgth", "采购退货", 'k', ""},
  {"img_Menu1_Cangku", 1, 198, 153, false, "当前库存查询！", "cggl 5", "TF_Kccx", "当前库存查询", 'k', "btn_Menu1_Btn5Click"},
  {"btn_Menu1_Btn3", 1, 49, 302, false, "往来账务！", "cggl 3", "TF_WlzwGhs", "往来账务(供货商)", 'k', ""},
  {"btn_Menu1_Btn4", 1, 198, 302, false, "进退货查询！", "cggl 4", "TF_Jthcx", "进退货查询", 'k', ""},
  {"btn_Menu1_Btn5", 1, 348, 302, false, "当前库存查询！", "cggl 5", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu1_Right1", 1, 86, 20, true, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', "btn_Menu6_Btn1Click"},
  {"btn_Menu1_Right2", 1, 86, 113, true, "供货商管理！", "qtcz 2", "TF_Ghsgl", "供货商信息", 'k', "btn_Menu6_Btn2Click"},
  {"btn_Menu1_Right3", 1, 86, 213, true, "仓库设置！", "qtcz 5", "TF_Ckgl", "仓库管理", 'f', "btn_Menu6_Btn5Click"},
  {"btn_Menu1_Right4", 1, 86, 311, true, "员工管理！", "qtcz 4", "TF_User", "员工信息", 'f', "btn_Menu6_Btn7Click"},
  {"btn_Menu1_Right5", 1, 86, 407, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 2, sales
  {"btn_Menu2_Btn1", 2, 24, 7, false, "商品销售！", "xsgl 1|7|11", "TF_Spxs", "商品销售", 'k', ""},
  {"btn_Menu2_BtnB", 2, 24, 7, false, "销售订单！", "xsgl 18|19|20", "TF_Spdd", "销售订单", 'k', ""},
  {"btn_Menu2_BtnA", 2, 150, 7, false, "商品销售！", "xsgl 1|7|11", "TF_Spxs", "商品销售", 'k', "btn_Menu2_Btn1Click"},
  {"btn_Menu2_Btn8", 2, 217, 7, false, "商品换货！", "xsgl 14|15|16", "TF_Xshh", "商品换货", 'k', ""},
  {"btn_Menu2_Btn9", 2, 282, 7, false, "商品换货！", "xsgl 14|15|16", "TF_Xshh", "商品换货", 'k', "btn_Menu2_Btn8Click"},
  {"btn_Menu2_Btn4", 2, 415, 7, false, "顾客退货！", "xsgl 2|8|12", "TF_Xsth", "顾客退货", 'k', ""},
  {"img_Menu2_Cangku", 2, 217, 168, false, "当前库存查询！", "xsgl 5", "TF_Kccx", "当前库存查询", 'k', "btn_Menu2_Btn7Click"},
  {"btn_Menu2_Btn3", 2, 365, 168, false, "商品出库！", "xsgl 6|9|13", "TF_Spck", "商品出库", 'k', ""},
  {"btn_Menu2_Btn5", 2, 24, 349, false, "往来账务！", "xsgl 3", "TF_WlzwKh", "往来账务(客户)", 'k', ""},
  {"btn_Menu2_Btn6", 2, 210, 349, false, "销售退货查询！", "xsgl 4", "TF_Xsdjcx", "销售退货查询", 'k', ""},
  {"btn_Menu2_Btn7", 2, 415, 349, false, "当前库存查询！", "xsgl 5", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu2_Btn2", 2, 415, 349, false, "快递打印！", "xsgl 10", "TF_Kdddy", "快递单打印", 'k', ""},
  {"btn_Menu2_Right1", 2, 86, 20, true, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', "btn_Menu6_Btn1Click"},
  {"btn_Menu2_Right2", 2, 86, 113, true, "客户管理！", "qtcz 3", "TF_Khgl", "客户信息", 'k', "btn_Menu6_Btn6Click"},
  {"btn_Menu2_Right3", 2, 86, 213, true, "仓库设置！", "qtcz 5", "TF_Ckgl", "仓库管理", 'f', "btn_Menu6_Btn5Click"},
  {"btn_Menu2_Right4", 2, 86, 311, true, "员工管理！", "qtcz 4", "TF_User", "员工信息", 'f', "btn_Menu6_Btn7Click"},
  {"btn_Menu2_Right5", 2, 86, 407, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 3, inventory
  {"btn_Menu3_Btn1", 3, 49, 4, false, "库存调拨！", "kcgl 1|8|12", "TF_Kcdb", "库存调拨", 'k', ""},
  {"btn_Menu3_Btn2", 3, 198, 4, false, "拆分、捆绑！", "kcgl 5|11|15", "TF_Cfkb", "商品拆分捆绑保存", 'k', ""},
  {"btn_Menu3_Btn3", 3, 346, 4, false, "报损报溢！", "kcgl 3|10|14", "TF_Bsby", "商品报损/报溢", 'k', ""},
  {"img_Menu3_Cangku", 3, 198, 157, false, "库存商品变动查询！", "kcgl 6", "TF_Kccx", "当前库存查询", 'k', "btn_Menu3_Btn5Click"},
  {"btn_Menu3_Btn4", 3, 49, 304, false, "库存盘点！", "kcgl 2|9|13", "TF_Kcpd", "库存盘点", 'k', ""},
  {"btn_Menu3_Btn5", 3, 198, 304, false, "库存商品变动查询！", "kcgl 6", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu3_Btn6", 3, 346, 304, false, "库存报警查询！", "kcgl 4", "TF_Kcbj", "库存报警查询", 'f', ""},
  {"btn_Menu3_Right1", 3, 86, 20, true, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', "btn_Menu6_Btn1Click"},
  {"btn_Menu3_Right2", 3, 86, 124, true, "仓库设置！", "qtcz 5", "TF_Ckgl", "仓库管理", 'f', "btn_Menu6_Btn5Click"},
  {"btn_Menu3_Right3", 3, 82, 236, true, "库存成本统计！", "kcgl 7", "TF_Kccb", "库存成本统计", 'k', ""},
  {"btn_Menu3_Right4", 3, 86, 343, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 7, production and outsourcing
  {"btn_Menu7_Btn1", 7, 5, 26, false, "产品配料！", "scjg 1&qtcz 16", "TF_Cppl", "产品配料", 'k', ""},
  {"btn_Menu7_Btn2", 7, 130, 26, false, "产品加工！", "scjg 2|15|26", "TF_Cpjg", "产品加工", 'k', ""},
  {"btn_Menu7_Btn4", 7, 253, 26, false, "报损报溢！", "scjg 4", "TF_Bsby", "商品报损/报溢", 'k', ""},
  {"btn_Menu7_BtnE", 7, 253, 26, false, "产品入库！", "scjg 23|24|34", "TF_Cprk", "加工产品入库", 'k', ""},
  {"btn_Menu7_Btn3", 7, 376, 26, false, "库存调拨！", "scjg 3", "TF_Kcdb", "库存调拨", 'k', ""},
  {"btn_Menu7_BtnH", 7, 376, 26, false, "单据追踪！", "scjg 25", "TF_Cpzz", "单据追踪", 'k', ""},
  {"btn_Menu7_Btn5", 7, 497, 26, false, "生产查询！", "scjg 5", "TF_Cpjgcx", "生产加工查询", 'k', ""},
  {"btn_Menu7_BtnA", 7, 5, 210, false, "生产入库！", "scjg 11|19|30", "TF_Scrk", "生产入库", 'k', ""},
  {"btn_Menu7_BtnF", 7, 85, 210, false, "部门领用！", "scjg 12|20|31", "TF_Bmly", "部门领用", 'k', "btn_Menu7_BtnBClick"},
  {"btn_Menu7_BtnC", 7, 135, 210, false, "生产退库！", "scjg 13|21|32", "TF_Sctk", "生产退库", 'k', ""},
  {"img_Menu7_Cangku", 7, 253, 210, false, "当前库存查询！", "scjg 6", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu7_BtnB", 7, 373, 210, false, "部门领用！", "scjg 12|20|31", "TF_Bmly", "部门领用", 'k', ""},
  {"btn_Menu7_BtnG", 7, 421, 210, false, "部门退回！", "scjg 14|22|33", "TF_Bmth", "部门退回", 'k', "btn_Menu7_BtnDClick"},
  {"btn_Menu7_BtnD", 7, 497, 210, false, "部门退回！", "scjg 14|22|33", "TF_Bmth", "部门退回", 'k', ""},
  {"btn_Menu7_Btn6", 7, 8, 382, false, "外发加工！", "scjg 7|16|27", "TF_Wfjg", "外发加工", 'k', ""},
  {"btn_Menu7_Btn7", 7, 130, 382, false, "外发收货！", "scjg 8|17|28", "TF_Wfsh", "外发收货", 'k', ""},
  {"btn_Menu7_BtnI", 7, 253, 382, false, "集中收货！", "scjg 35|36", "TF_Wfshjz", "集中收货", 'k', ""},
  {"btn_Menu7_Btn8", 7, 376, 382, false, "物料调整！", "scjg 9|18|29", "TF_Wftz", "外发加工物料调整", 'k', ""},
  {"btn_Menu7_Btn9", 7, 497, 382, false, "外发查询！", "scjg 10", "TF_Wfcx", "外发加工查询", 'k', ""},
  {"btn_Menu7_Right1", 7, 86, 20, true, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', "btn_Menu6_Btn1Click"},
  {"btn_Menu7_Right2", 7, 86, 113, true, "供货商管理！", "qtcz 2", "TF_Ghsgl", "供货商信息", 'k', "btn_Menu6_Btn2Click"},
  {"btn_Menu7_Right3", 7, 86, 213, true, "客户管理！", "qtcz 3", "TF_Khgl", "客户信息", 'k', "btn_Menu6_Btn6Click"},
  {"btn_Menu7_Right4", 7, 86, 319, true, "仓库设置！", "qtcz 5", "TF_Ckgl", "仓库管理", 'f', "btn_Menu6_Btn5Click"},
  {"btn_Menu7_Right5", 7, 86, 417, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 8, receivables, payables and invoices
  {"btn_Menu8_Btn1", 8, 23, 7, false, "应收登记！", "wlzk 1", "TF_Yskdj", "应收款登记", 'k', ""},
  {"btn_Menu8_Btn2", 8, 217, 7, false, "收款登记！", "wlzk 2", "TF_Ysksk", "收款登记", 'k', ""},
  {"btn_Menu8_Btn3", 8, 413, 7, false, "应收帐表！", "wlzk 3", "TF_Yskgl", "应收款管理", 'k', ""},
  {"btn_Menu8_Btn7", 8, 26, 170, false, "进货发票！", "wlzk 12", "TF_Fpcg", "进货发票管理", 'k', ""},
  {"img_Menu8_Cangku", 8, 218, 170, false, "库存商品变动查询！", "kcgl 6", "TF_Kccx", "当前库存查询", 'k', "btn_Menu3_Btn5Click"},
  {"btn_Menu8_Btn8", 8, 413, 170, false, "销售发票！", "wlzk 13", "TF_Fpxs", "销售发票管理", 'k', ""},
  {"btn_Menu8_Btn4", 8, 26, 351, false, "应付登记！", "wlzk 4", "TF_Yfkdj", "应付款登记", 'k', ""},
  {"btn_Menu8_Btn5", 8, 218, 351, false, "付款登记！", "wlzk 5", "TF_Yfkfk", "付款登记", 'k', ""},
  {"btn_Menu8_Btn6", 8, 413, 351, false, "应付帐表！", "wlzk 6", "TF_Yfkgl", "应付款管理", 'k', ""},
  {"btn_Menu8_Right1", 8, 84, 41, true, "费用及收入！", "rcgl 7", "TF_Fyjsr", "费用及收入", 'k', "btn_Menu5_Right1Click"},
  {"btn_Menu8_Right2", 8, 84, 146, true, "现金银行！", "rcgl 8", "TF_Xjyh", "现金银行", 'k', "btn_Menu5_Right2Click"},
  {"btn_Menu8_Right3", 8, 84, 256, true, "固定资产！", "rcgl 9", "TF_Gdzc", "固定资产管理", 'k', "btn_Menu5_Right3Click"},
  {"btn_Menu8_Right4", 8, 84, 364, true, "财务报表！", "rcgl 10", "TF_Cwbb", "财务报表管理", 'k', "btn_Menu5_Right4Click"},
  // Page 4, statistics
  {"btn_Menu4_BtnJ", 4, 75, 10, false, "tzb统计！", "tjgl 13", "TF_Tzbtj", "tzb统计", 'k', ""},
  {"btn_Menu4_Btn1", 4, 203, 10, false, "进货月报！", "tjgl 1", "TF_Rkrbyb", "入库日报月报", 'k', ""},
  {"btn_Menu4_Btn2", 4, 330, 10, false, "商品采购统计！", "tjgl 2", "TF_Spcgtj", "商品采购统计", 'k', ""},
  {"btn_Menu4_Btn3", 4, 462, 10, false, "业务员采购统计！", "tjgl 3", "TF_Ywycgtj", "业务员采购统计", 'k', ""},
  {"btn_Menu4_Btn5", 4, 78, 176, false, "库存商品变动查询！", "tjgl 7", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu4_BtnC", 4, 78, 175, false, "微信支付宝查询！", "tjgl 19", "TF_Wxcx", "微信支付宝业务查询", 'k', ""},
  {"img_Menu4_Cangku", 4, 270, 176, false, "库存商品变动查询！", "tjgl 7", "TF_Kccx", "当前库存查询", 'k', "btn_Menu4_Btn5Click"},
  {"btn_Menu4_Btn4", 4, 454, 176, false, "库存成本统计！", "tjgl 8", "TF_Kccb", "库存成本统计", 'k', ""},
  {"btn_Menu4_Btn6", 4, 22, 353, false, "出库月报！", "tjgl 4", "TF_Ckrbyb", "出库日报月报", 'k', ""},
  {"btn_Menu4_BtnB", 4, 115, 353, false, "", "", "", "POS报表", '-', ""},
  {"btn_Menu4_Btn7", 4, 221, 353, false, "业务员销售统计！", "tjgl 6", "TF_Ywyxstj", "业务员销售统计", 'k', ""},
  {"btn_Menu4_Btn8", 4, 315, 353, false, "商品销售统计！", "tjgl 5", "TF_Spxstj", "商品销售统计", 'k', ""},
  {"btn_Menu4_Btn9", 4, 413, 353, false, "商品销售排行！", "tjgl 10", "TF_Spxsph", "商品销售排行", 'k', ""},
  {"btn_Menu4_BtnA", 4, 508, 353, false, "营业分析！", "tjgl 9", "TF_Yyfx", "营业分析", 'k', ""},
  {"btn_Menu4_Right1", 4, 86, 20, true, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', "btn_Menu6_Btn1Click"},
  {"btn_Menu4_Right2", 4, 86, 113, true, "供货商管理！", "qtcz 2", "TF_Ghsgl", "供货商信息", 'k', "btn_Menu6_Btn2Click"},
  {"btn_Menu4_Right3", 4, 86, 213, true, "客户管理！", "qtcz 3", "TF_Khgl", "客户信息", 'k', "btn_Menu6_Btn6Click"},
  {"btn_Menu4_Right4", 4, 86, 312, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 5, daily management
  {"btn_Menu5_Btn1", 5, 33, 9, false, "供货商管理！", "rcgl 1", "TF_GhsZhgl", "供货商管理", 'k', ""},
  {"btn_Menu5_Btn2", 5, 160, 9, false, "合同管理！", "rcgl 3", "TF_Htgl", "合同管理", 'k', ""},
  {"btn_Menu5_Btn3", 5, 295, 9, false, "业务员管理！", "rcgl 5", "TF_Ywygl", "业务员管理", 'k', ""},
  {"btn_Menu5_Btn4", 5, 424, 8, false, "报价管理！", "rcgl 6", "TF_Bjgl", "报价管理", 'k', ""},
  {"img_Menu5_Cangku", 5, 227, 156, false, "库存变动查询！", "rcgl 11", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu5_Btn5", 5, 25, 304, false, "客户综合管理！", "rcgl 2", "TF_Khzhgl", "客户管理", 'k', ""},
  {"btn_Menu5_Btn6", 5, 219, 304, false, "客户借货管理！", "rcgl 4", "TF_Khjhgl", "客户借货管理", 'k', ""},
  {"btn_Menu5_BtnA", 5, 424, 304, false, "维修管理！", "rcgl 12", "TF_Fcwxgl", "返厂维修管理", 'k', ""},
  {"btn_Menu5_Right1", 5, 86, 20, true, "费用及收入！", "rcgl 7", "TF_Fyjsr", "费用及收入", 'k', ""},
  {"btn_Menu5_Right2", 5, 86, 113, true, "现金银行！", "rcgl 8", "TF_Xjyh", "现金银行", 'k', ""},
  {"btn_Menu5_Right3", 5, 86, 213, true, "固定资产！", "rcgl 9", "TF_Gdzc", "固定资产管理", 'k', ""},
  {"btn_Menu5_Right4", 5, 86, 311, true, "财务报表！", "rcgl 10", "TF_Cwbb", "财务报表管理", 'k', ""},
  {"btn_Menu5_Right5", 5, 86, 407, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Page 6, master data and system
  {"btn_Menu6_Btn1", 6, 33, 10, false, "商品信息管理！", "qtcz 1", "TF_Spxxgl", "商品信息管理", 'k', ""},
  {"btn_Menu6_Btn2", 6, 160, 9, false, "供货商管理！", "qtcz 2", "TF_Ghsgl", "供货商信息", 'k', ""},
  {"btn_Menu6_Btn3", 6, 294, 10, false, "操作员设置！", "qtcz 6", "TF_Admin", "操作员设置", 'f', ""},
  {"btn_Menu6_Btn4", 6, 422, 9, false, "系统设置！", "qtcz 10", "TF_Xtcs", "系统设置", 'f', ""},
  {"btn_Menu6_Btn5", 6, 33, 309, false, "仓库设置！", "qtcz 5", "TF_Ckgl", "仓库管理", 'f', ""},
  {"btn_Menu6_Btn6", 6, 164, 309, false, "客户管理！", "qtcz 3", "TF_Khgl", "客户信息", 'k', ""},
  {"btn_Menu6_Btn7", 6, 297, 308, false, "员工管理！", "qtcz 4", "TF_User", "员工信息", 'f', ""},
  {"btn_Menu6_Btn9", 6, 424, 309, false, "", "", "TF_Xtwh", "系统维护", 'f', ""},
  {"btn_Menu6_Right5", 6, 86, 98, true, "", "", "TF_Skin", "更换皮肤", 'k', ""},
  // Page 9, planning
  {"btn_Menu9_Btn1", 9, 198, 39, false, "进货排单！", "scjh 4", "TF_Cgpd", "进货排单", 'k', ""},
  {"btn_Menu9_Btn3", 9, 53, 152, false, "销售排单！", "scjh 2", "TF_Xspd", "销售排单", 'k', ""},
  {"img_Menu9_Cangku", 9, 198, 152, false, "库存查询！", "scjh 3", "TF_Kccx", "当前库存查询", 'k', ""},
  {"btn_Menu9_Btn2", 9, 348, 151, false, "生产计划！", "scjh 1", "TF_Plan", "计划制定", 'k', ""},
  {"btn_Menu9_Right1", 9, 84, 15, true, "", "", "TF_Skin", "更换皮肤", 'k', "btn_Menu6_Right5Click"},
  // Point-of-sale report menu (page 4's btn_Menu4_BtnB)
  {"btn_Poslsz", 10, 0, 0, false, "POS销售流水账！", "tjgl 14", "TF_Posxs_Lsz", "POS销售流水账", 'k', ""},
  {"btn_Posxstj", 10, 0, 0, false, "POS商品销售统计！", "tjgl 15", "TF_Posxs_Tj", "POS 商品销售统计", 'k', ""},
  {"btn_Posxsph", 10, 0, 0, false, "POS销售排行！", "tjgl 16", "TF_Posxs_Ph", "POS 销售排行", 'k', ""},
  {"btn_Syytj", 10, 0, 0, false, "收银员收银统计！", "tjgl 17", "TF_Posxs_Sytj", "收银员收银统计", 'k', ""},
  {"btn_Syycrk", 10, 0, 0, false, "收银员出入款管理！", "tjgl 18", "TF_Posxs_Crk", "POS 出入款管理", 'k', ""},
  {"btn_Posrj", 10, 0, 0, false, "POS销售提成！", "tjgl 19", "TF_Posxs_Tc", "POS销售提成", 'k', ""},
};
// clang-format on

// Menu captions of the point-of-sale report menu differ from the forms' captions.
const char* kPosMenuText[][2] = {
    {"btn_Poslsz", "POS销售流水账(&T)"},   {"btn_Posxstj", "POS商品销售统计(&U)"},
    {"btn_Posxsph", "POS销售排行(&V)"},    {"btn_Syytj", "收银员收银统计(&X)"},
    {"btn_Syycrk", "收银员出入款管理(&Y)"}, {"btn_Posrj", "POS销售提成(&Z)"},
};

// Converts kRows in order, so the order of the rows is also the order in which PageCommands
// returns them. What the columns can't express is added afterwards by form or button name;
// renaming a form or a button in kRows therefore means changing the comparisons below as well.
QList<TCommand> BuildTable() {
  QList<TCommand> out;
  for (const Row& r : kRows) {
    TCommand c;
    c.button = QString::fromUtf8(r.button);
    c.page = r.page;
    c.rightColumn = r.right;
    c.x = r.x;
    c.y = r.y;
    c.name = QString::fromUtf8(r.name);
    ParseRights(QString::fromUtf8(r.rights), c);
    c.form = QString::fromUtf8(r.form);
    c.caption = QString::fromUtf8(r.caption);
    // A letter other than 'k' and 'f' ends as None, so a mistyped letter is not reported.
    c.after = r.after == 'k' ? AfterUse::Kept : r.after == 'f' ? AfterUse::Freed : AfterUse::None;
    // An empty handler is made from the button's name: btn_Djcx gets "btn_DjcxClick".
    c.handler = *r.handler ? QString::fromUtf8(r.handler) : c.button + QStringLiteral("Click");
    // Commands that do more than open a form are marked here. Login, skin and maintenance go by
    // form, so the skin buttons of the different pages are all caught by one test. Help, exit and
    // the report menu have no form and go by button. The remaining rows keep the action a new
    // TCommand starts with.
    if (c.form == QLatin1String("TF_Login")) c.action = CommandAction::Relogin;
    else if (c.form == QLatin1String("TF_Skin")) c.action = CommandAction::Skin;
    else if (c.form == QLatin1String("TF_Xtwh")) c.action = CommandAction::Maintenance;
    else if (c.button == QLatin1String("btn_Help")) c.action = CommandAction::HelpPage;
    else if (c.button == QLatin1String("btn_Tcxt")) c.action = CommandAction::Exit;
    else if (c.button == QLatin1String("btn_Menu4_BtnB")) c.action = CommandAction::PosMenu;
    // Replaces the caption from kRows by the menu text for the six report commands; the "&" in it
    // marks the shortcut letter. It has to follow the assignment of c.caption above, which would
    // otherwise overwrite it.
    for (const auto& m : kPosMenuText)
      if (c.button == QLatin1String(m[0])) c.caption = QString::fromUtf8(m[1]);
    // Goes by form, so variants get the flag too: btn_Menu1_Btn1, btn_Menu1_Btn7 and
    // btn_Menu1_Btn9 all open TF_Cgjh and all carry it.
    if (c.form == QLatin1String("TF_Cgjh") || c.form == QLatin1String("TF_Cgd") ||
        c.form == QLatin1String("TF_Spxs"))
      c.setsDialogReturnCode = true;
    // Copies the caption as it stands now, so c.caption must have its final text by this point.
    if (c.form == QLatin1String("TF_WlzwGhs") || c.form == QLatin1String("TF_WlzwKh"))
      c.captionBeforeShow = c.caption;
    out << c;
  }
  return out;
}

// Asks at the moment of the test, for whoever is logged in then. The table itself stores just the
// module and the number, which is why it needs no rebuilding after a change of operator.
bool HasTerm(const TRightTerm& t) { return HasRight(t.module, t.right); }

}  // namespace

// The list is built on the first call and lives until the program ends. It is handed out as const
// because FindCommand and PageCommands return pointers into it, and those would dangle if the list
// were changed or rebuilt.
const QList<TCommand>& CommandTable() {
  static const QList<TCommand> table = BuildTable();
  return table;
}

// The index maps a button's name to its position in the table and is built on the first call.
// Names must match exactly, including case; an unknown one gives a null pointer that the caller
// has to test. If two rows had the same button name, the later row would replace the earlier one
// in the index.
const TCommand* FindCommand(const QString& button) {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> h;
    const auto& t = CommandTable();
    for (int i = 0; i < t.size(); ++i) h.insert(t[i].button, i);
    return h;
  }();
  auto it = index.constFind(button);
  return it == index.constEnd() ? nullptr : &CommandTable()[*it];
}

// Returns the page's commands in table order, including variants that the settings hide; a caller
// that wants the visible ones has to take out the names from HiddenButtons. A page number without
// rows gives an empty list.
QList<const TCommand*> PageCommands(int page) {
  QList<const TCommand*> out;
  for (const TCommand& c : CommandTable())
    if (c.page == page) out << &c;
  return out;
}

// ParseRights fills at most one of the two lists. For "scjg 1&qtcz 16" an operator with just scjg
// 1 fails at the second term; for "cggl 1|6|10" an operator with just right 6 passes at the
// second. A command without terms falls through the first loop and is allowed by the test for an
// empty any list. Without that test it would be refused to everyone.
bool CommandAllowed(const TCommand& cmd) {
  for (const TRightTerm& t : cmd.all)
    if (!HasTerm(t)) return false;
  if (cmd.any.isEmpty()) return true;
  for (const TRightTerm& t : cmd.any)
    if (HasTerm(t)) return true;
  return false;
}

QString RefusalText(const QString& name) { return MenuRefusalText(name); }

QString NotInBuildText() { return QStringLiteral("该功能尚未包含在本版本中。"); }

QString PageName(int page) {
  // The empty first entry lets the page number serve as the index directly: page 7 reads names[7],
  // "生产加工". Pages 0 and 10 have commands but no name and give an empty text, like other numbers
  // outside 1 to 9.
  static const char* names[] = {"",         "采购管理", "销售管理", "库存管理", "统计报表",
                                "日常管理", "其它操作", "生产加工", "往来帐款", "生产计划"};
  return page >= 1 && page <= 9 ? QString::fromUtf8(names[page]) : QString();
}

const QList<int>& PageOrder() {
  // The order differs from the numbering: production (7) and accounts (8) come before statistics
  // (4). The values are page numbers, so the fourth place holds page 7. Code that has a position
  // must go through this list before it calls PageName, PageCommands or HiddenButtons.
  static const QList<int> order{1, 2, 3, 7, 8, 4, 5, 6, 9};
  return order;
}

// Names the variant buttons that the current settings switch off. The settings are read from the
// session at each call, so a changed setting shows when the caller asks again. Pages without a
// case hide nothing.
QStringList HiddenButtons(int page) {
  const TSessionState& s = Session();
  QStringList hidden;
  switch (page) {
    case 1: {
      const bool receipt = IsTrueText(s.GoodsReceiptEnabled);
      const bool orders = IsTrueText(s.PurchaseOrdersEnabled);
      // Four combinations of two settings share one row of places. With both off, purchasing alone
      // stands at 49. One setting on gives two buttons, at 49 and 198; both on give three, at 49,
      // 148 and 248, in the order purchase order, purchase, goods receipt.
      QStringList shown;
      if (!receipt && !orders) shown = {QStringLiteral("btn_Menu1_Btn1")};
      else if (receipt && !orders) shown = {QStringLiteral("btn_Menu1_Btn1"), QStringLiteral("btn_Menu1_Btn6")};
      else if (!receipt && orders) shown = {QStringLiteral("btn_Menu1_Btn8"), QStringLiteral("btn_Menu1_Btn7")};
      else shown = {QStringLiteral("btn_Menu1_Btn8"), QStringLiteral("btn_Menu1_Btn9"), QStringLiteral("btn_Menu1_BtnA")};
      // Hides those of the six variants that are not in shown. With receipt on and orders off,
      // shown holds Btn1 and Btn6, so Btn8, Btn9, Btn7 and BtnA are hidden. A new variant must be
      // added to this list too, or it stays visible under every setting.
      for (const char* b : {"btn_Menu1_Btn1", "btn_Menu1_Btn8", "btn_Menu1_Btn9", "btn_Menu1_Btn6",
                            "btn_Menu1_Btn7", "btn_Menu1_BtnA"})
        if (!shown.contains(QLatin1String(b))) hidden << QString::fromLatin1(b);
      break;
    }
    case 2:
      // With sales orders on, the order button takes the place at 24 and sales and exchange move
      // to 150 and 282; with them off, sales stands at 24 and exchange at 217. Each branch must
      // hide the whole other set, or buttons would overlap.
      if (IsTrueText(s.SalesOrdersEnabled)) hidden << QStringLiteral("btn_Menu2_Btn1") << QStringLiteral("btn_Menu2_Btn8");
      else hidden << QStringLiteral("btn_Menu2_BtnB") << QStringLiteral("btn_Menu2_BtnA") << QStringLiteral("btn_Menu2_Btn9");
      if (!IsTrueText(s.GoodsIssueEnabled)) hidden << QStringLiteral("btn_Menu2_Btn3");
      // Courier printing and the stock query share the place 415, 349. When the query's button
      // gives way, the picture img_Menu2_Cangku still leads to it, since its row names the same
      // handler.
      if (IsTrueText(s.CourierPrintEnabled)) hidden << QStringLiteral("btn_Menu2_Btn7");
      else hidden << QStringLiteral("btn_Menu2_Btn2");
      break;
    case 4:
      // Both buttons stand at nearly the same place (78, 176 and 78, 175), so exactly one is
      // hidden. The stock query remains reachable through img_Menu4_Cangku.
      hidden << (IsTrueText(s.WxPayEnabled) ? QStringLiteral("btn_Menu4_Btn5") : QStringLiteral("btn_Menu4_BtnC"));
      break;
    case 7:
      // Btn4 and BtnE share 253, 26, and Btn3 and BtnH share 376, 26. The two settings are
      // independent, so each pair loses one button in its own right.
      hidden << (IsTrueText(s.ProcessingReceiptEnabled) ? QStringLiteral("btn_Menu7_Btn4") : QStringLiteral("btn_Menu7_BtnE"));
      hidden << (IsTrueText(s.ProductionPlanEnabled) ? QStringLiteral("btn_Menu7_Btn3") : QStringLiteral("btn_Menu7_BtnH"));
      // With production receipts on, four buttons remain: receipt, its return, issue to a
      // department and the department's return. With them off, BtnF and BtnG offer the last two at
      // other places, using the handlers of BtnB and BtnD, so both commands exist in either state.
      if (IsTrueText(s.ProductionReceiptEnabled)) hidden << QStringLiteral("btn_Menu7_BtnF") << QStringLiteral("btn_Menu7_BtnG");
      else
        hidden << QStringLiteral("btn_Menu7_BtnA") << QStringLiteral("btn_Menu7_BtnC") << QStringLiteral("btn_Menu7_BtnB")
               << QStringLiteral("btn_Menu7_BtnD");
      break;
    case 8:
      if (!IsTrueText(s.InvoicesEnabled)) hidden << QStringLiteral("btn_Menu8_Btn7") << QStringLiteral("btn_Menu8_Btn8");
      break;
    default: break;
  }
  return hidden;
}

// Picks the middle picture from the same settings that HiddenButtons uses for these pages. Change
// the two together, or the picture will no longer fit the buttons around it.
QString CentrePicture(int page) {
  const TSessionState& s = Session();
  switch (page) {
    case 1: {
      const bool receipt = IsTrueText(s.GoodsReceiptEnabled), orders = IsTrueText(s.PurchaseOrdersEnabled);
      if (!receipt && !orders) return QStringLiteral("img_Menu1_Center");
      if (receipt && orders) return QStringLiteral("img_Menu1_Center2");
      // Reached when exactly one of the two settings is on, whichever it is.
      return QStringLiteral("img_Menu1_Center1");
    }
    // The suffix has no fixed meaning: here the plain name belongs to the setting being on,
    // whereas on page 1 it belongs to both settings being off.
    case 2: return IsTrueText(s.SalesOrdersEnabled) ? QStringLiteral("img_Menu2_Center") : QStringLiteral("img_Menu2_Center2");
    case 7: return IsTrueText(s.ProductionReceiptEnabled) ? QStringLiteral("img_Menu7_Center") : QStringLiteral("img_Menu7_Center2");
    case 8: return IsTrueText(s.InvoicesEnabled) ? QStringLiteral("img_Menu8_Center") : QStringLiteral("img_Menu8_Center2");
    // The number is put in without a range check: page 3 gives "img_Menu3_Center", and a number
    // that is no page still gives a name.
    default: return QStringLiteral("img_Menu%1_Center").arg(page);
  }
}

QString CommandIconName(const TCommand& c) {
  // One icon per command: buttons that run the same command (a page's variants) share it.
  static const QHash<QString, QString> icons = [] {
    // The left text must equal a command's caption character for character. Changing a caption in
    // kRows without changing it here costs that command its icon.
    static const char* const pairs[][2] = {
      {"POS 出入款管理", "financial-payees"},
      {"POS 商品销售统计", "folder-chart"},
      {"POS 销售排行", "view-sort-descending"},
      {"POS报表", "folder-table"},
      {"POS销售提成", "percent"},
      {"POS销售流水账", "utilities-log-viewer"},
      {"tzb统计", "applications-office"},
      {"业务员管理", "system-users"},
      {"业务员采购统计", "preferences-system-users"},
      {"业务员销售统计", "folder-image-people"},
      {"产品加工", "applications-engineering"},
      {"产品配料", "kalzium"},
      {"仓库管理", "utilities-file-archiver"},
      {"付款登记", "financial-schedule"},
      {"供货商信息", "office-address-book"},
      {"供货商管理", "kaddressbook"},
      {"便签记录", "knotes"},
      {"入库日报月报", "folder-calculate"},
      {"出库日报月报", "office-calendar"},
      {"加工产品入库", "archive-insert"},
      {"单据查询", "kfind"},
      {"单据追踪", "go-jump"},
      {"合同管理", "document-edit-sign"},
      {"员工信息", "preferences-desktop-user"},
      {"商品信息管理", "folder-library"},
      {"商品入库", "archive-insert-directory"},
      {"商品出库", "archive-extract"},
      {"商品报损/报溢", "dialog-warning"},
      {"商品拆分捆绑保存", "view-group"},
      {"商品换货", "document-replace"},
      {"商品采购统计", "application-vnd.oasis.opendocument.spreadsheet"},
      {"商品销售", "document-export"},
      {"商品销售排行", "view-sort-ascending"},
      {"商品销售统计", "office-chart-pie"},
      {"固定资产管理", "institution"},
      {"外发加工", "mail-forward"},
      {"外发加工查询", "mail-forwarded"},
      {"外发加工物料调整", "mail-reply-custom"},
      {"外发收货", "mail-replied"},
      {"客户信息", "kontact"},
      {"客户借货管理", "bookmark-new"},
      {"客户管理", "kuser"},
      {"帮助文档", "help-browser"},
      {"库存成本统计", "taxes-finances"},
      {"库存报警查询", "mail-mark-important"},
      {"库存查询", "folder-database"},
      {"库存盘点", "kcalc"},
      {"库存调拨", "folder-sync"},
      {"应付款登记", "financial-list"},
      {"应付款管理", "skrooge"},
      {"应收款登记", "financial-account"},
      {"应收款管理", "homebank"},
      {"当前库存查询", "application-vnd.oasis.opendocument.database"},
      {"往来账务(供货商)", "folder-bookmark"},
      {"往来账务(客户)", "folder-book"},
      {"微信支付宝业务查询", "view-barcode-qr"},
      {"快递单打印", "document-print"},
      {"报价管理", "document-new-from-template"},
      {"换班登录", "system-switch-user"},
      {"操作员设置", "preferences-system-login"},
      {"收款登记", "kmymoney"},
      {"收银员收银统计", "qalculate"},
      {"更换皮肤", "preferences-desktop-theme"},
      {"现金银行", "financial-budget"},
      {"生产入库", "folder-build"},
      {"生产加工查询", "utilities-system-monitor"},
      {"生产退库", "document-revert"},
      {"系统维护", "preferences-system"},
      {"系统设置", "systemsettings"},
      {"营业分析", "kchart"},
      {"计划制定", "korganizer"},
      {"财务报表管理", "libreoffice-calc"},
      {"费用及收入", "calligrasheets"},
      {"软件帮助", "ktip"},
      {"返厂维修管理", "tools"},
      {"进货发票管理", "application-pdf"},
      {"销售发票管理", "folder-sign"},
      {"进货排单", "appointment-new"},
      {"进退货查询", "folder-recent"},
      {"退出系统", "application-exit"},
      {"部门退回", "edit-undo"},
      {"部门领用", "edit-redo"},
      {"采购订单", "folder-notes"},
      {"采购进货", "folder-download"},
      {"采购退货", "mail-reply-sender"},
      {"销售排单", "view-calendar-holiday"},
      {"销售订单", "mail-message-new"},
      {"销售退货查询", "view-filter"},
      {"集中收货", "kget"},
      {"顾客退货", "mail-reply-all"},
    };
    // Built on the first call and kept, so later calls cost one lookup. The captions are read as
    // UTF-8; the icon names are plain ASCII.
    QHash<QString, QString> h;
    for (const auto& p : pairs) h.insert(QString::fromUtf8(p[0]), QString::fromLatin1(p[1]));
    return h;
  }();
  // A caption that is not listed gives an empty name rather than an error. btn_Menu1_Btn1 and
  // btn_Menu1_Btn9 both have the caption "采购进货" and so both get "folder-download".
  return icons.value(c.caption);
}

QString PageIconName(int page) {
  // In page number order 1..9: 采购管理、销售管理、库存管理、统计报表、日常管理、其它操作、生产加工、往来帐款、生产计划.
  static const char* const names[] = {"folder-downloads", "folder-publicshare", "folder-tar", "folder-presentation", "folder-documents", "folder-extension", "folder-development", "folder-public", "folder-templates"};
  // Unlike the list in PageName this one has no empty first entry, hence the minus one: page 4
  // reads names[3], "folder-presentation". The range test comes first because page 0 would
  // otherwise read in front of the array.
  return page >= 1 && page <= 9 ? QString::fromLatin1(names[page - 1]) : QString();
}
