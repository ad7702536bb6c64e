// Requisition and production receipt lines from a workbook: checks with a reason per row (also
// for a text quantity or cost and for over-long cells, the rows after them still read), the
// cost priced from the warehouse, the name fallback, only passing rows written, and the draft
// moving to the next free number when another operator took its number meanwhile.
#include <QCoreApplication>

#include "document/lineimport.h"
#include "common/screens.h"
#include "imports/importfixture.h"
#include "imports/importkit.h"
#include "ledger/postfixture.h"
#include "imports/lineimportform.h"
#include "platform/datagrid.h"
#include "platform/excelfixture.h"
#include "platform/modal.h"
#include "forms/formhost.h"
#include "imports/importforms.h"

namespace {

// Covers requisition and production receipt lines, which use the same staging as the other line
// imports but are written by ImportStagedDraftLines. That call returns the number the lines went
// under, which differs from the target's when another operator holds it. The tests go from the
// bare functions to the dialog and then to a dialog opened through the form registry, where the
// number travels back to the host window. The goods T1 and T2 share a name and have no stock.
class ProdLineImportTest : public ImportTest {
protected:
  ProdLineImportTest() {
    for (const char* sn : {"G1", "G2", "T1", "T2"})
      ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_sptm, g_jy) values (?,?,'支',?,0)",
              {sn, QString(sn) == "G1" ? "铅笔" : QString(sn) == "G2" ? "橡皮" : "同名", QString(sn) + "TM"});
    // The costs 5 and 2.5 are what requisition lines are priced with when the sheet brings no
    // price.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj) values ('G1','100001',10,10,5), "
            "('G2','100001',10,10,2.5)");
    Session().TotalsDecimalsOn = "0";
    // In the order number, warehouse, date; the last member stays empty.
    target = {"LY26121700001", "100001", "2026-12-17", {}};
  }
  // Gives status:goods code:reason per staged row, with 0 for passing and 2 for refused, in the
  // order of staging.
  static QStringList notes() {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select ghs_sn, g_sn, ts_note from tzb_tempspxf2 where a_name='admin' order by id");
    for (; !q.eof(); q.next()) out << q.text("ghs_sn") + ":" + q.text("g_sn") + ":" + q.text("ts_note");
    return out;
  }
  TLineImportTarget target;
};

TEST_F(ProdLineImportTest, RequisitionCountsPricesAndWritesOnlyPassingRows) {
  std::vector<QVariantList> rows = {{"编号", "名称", "数量", "备注"}};
  // Even rows are G2 and odd rows G1, with quantities 1 to 10, except that i = 3 and i = 7 get 0
  // and must fail. That leaves eight rows to import.
  for (int i = 0; i < 10; ++i) rows.push_back({i % 2 ? "G1" : "G2", "", i == 3 || i == 7 ? 0.0 : double(i + 1), ""});
  const TLineImportCount n = StageImportLines(LineImportKind::Requisition, ReadImportSheet(book("ly.xlsx", rows)), target);
  EXPECT_EQ(n.read, 10);
  EXPECT_EQ(n.failed, 2);
  EXPECT_EQ(ImportSummary(n.read, n.imported(), n.failed), "导入完毕\r\n\r\n共10条记录\r\n\r\n成功导入8条\r\n\r\n失败2条");
  int written = 0;
  // Nobody else holds the number, so it is returned as given. The number of lines written comes
  // back through the pointer.
  EXPECT_EQ(ImportStagedDraftLines(LineImportKind::Requisition, target, &written), target.number);
  EXPECT_EQ(written, 8);
  EXPECT_EQ(Num("select count(*) from tzb_bmlysp where gl_djh=? and a_name='admin' and ly_flag=1 and g_zhxs=1",
                {target.number}),
            8);
  // The first row: G2 × 1 at the warehouse's cost 2.5.
  EXPECT_EQ(Text("select g_sn||'/'||ly_sl||'/'||ly_zsl||'/'||ly_dj||'/'||ly_zje||'/'||dw_name from tzb_bmlysp order by id "
                 "limit 1"),
            "G2/1/1/2.5/2.5/支");
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2 where a_name='admin'"), 0);
}

TEST_F(ProdLineImportTest, RequisitionRowsWithBadCellsAreMarkedAndTheRestImport) {
  // An .xls workbook: a text quantity, an over-long remark and code, an unknown code whose name
  // matches (the first goods of that name), an unknown goods.
  const QString longRemark(65, QChar(u'备'));
  std::vector<XlsFixtureCell> cells = {{0, 0, QString("编号")}, {0, 1, QString("名称")}, {0, 2, QString("数量")},
                                       {0, 3, QString("备注")}};
  const std::vector<QVariantList> data = {{"G1", "", QString("两个"), ""},
                                          {"G1", "", 2.0, longRemark},
                                          {QString(33, 'G'), "铅笔", 1.0, ""},
                                          {"XX", "同名", 3.0, "按名称"},
                                          {"NO", "没有", 1.0, ""},
                                          {"G1", "", 4.0, "好"}};
  // Empty values are left out, so the workbook has real gaps and no cells with empty text. The
  // data starts one row lower, below the header.
  for (int r = 0; r < int(data.size()); ++r)
    for (int c = 0; c < 4; ++c)
      if (!data[r][c].toString().isEmpty()) cells.push_back({r + 1, c, data[r][c]});
  ASSERT_TRUE(WriteXlsWorkbook(tmp.filePath("ly.xls"), {{"Sheet1", cells}}));
  const TLineImportCount n =
      StageImportLines(LineImportKind::Requisition, ReadImportSheet(tmp.filePath("ly.xls")), target);
  EXPECT_EQ(n.read, 6);
  EXPECT_EQ(n.failed, 4);
  // The row with the over-long code is still matched by its name, as the G1 in the note shows, but
  // refused all the same. T1 passes without stock, being the first goods named 同名.
  EXPECT_EQ(notes(), QStringList({"2:G1:数量必须为数字", "2:G1:备注不能超过64个字符", "2:G1:商品编号不能超过32个字符",
                                  "0:T1:可顺利导入", "2::商品不存在", "0:G1:可顺利导入"}));
  ImportStagedDraftLines(LineImportKind::Requisition, target);
  // The rows are sorted in an inner query because group_concat joins them as they come. The remark
  // of the sheet is found in t_ph.
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ly_sl||':'||t_ph, ';') from (select * from tzb_bmlysp order by id)"),
            "T1:3:按名称;G1:4:好");
}

TEST_F(ProdLineImportTest, ReceiptCostsAndTheNumberTakenMeanwhile) {
  // The fixture's target is for a requisition, so number and prefix are replaced for the receipt.
  target = {"SC26121700001", "100001", "2026-12-17", {}};
  const TLineImportCount n = StageImportLines(
      LineImportKind::ProductionReceipt,
      ReadImportSheet(book("sc.xlsx", {{"编号", "名称", "单价", "数量", "备注"},
                                       {"G1", "", "", 2.0, "无价"},
                                       {"G2", "", 1.255, 3.0, ""},
                                       {"G2", "", "贵", 1.0, ""},
                                       {"G2", "", 1.0, -1.0, ""}})),
      target);
  EXPECT_EQ(n.failed, 2);
  // A blank price is accepted, whereas a price that is text is refused.
  EXPECT_EQ(notes(), QStringList({"0:G1:可顺利导入", "0:G2:可顺利导入", "2:G2:单价必须为数字", "2:G2:数量不能为零或负数"}));
  // Another operator's lines took the shown number; the operator's own draft line moves along.
  ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, a_name) values (?,'G2',1,0,0,'other'), "
          "(?,'G1',9,9,0,'admin')",
          {target.number, target.number});
  // The shown number is now held by another operator, so the call has to choose a new one and
  // return it.
  const QString number = ImportStagedDraftLines(LineImportKind::ProductionReceipt, target);
  EXPECT_NE(number, target.number);
  // The new number is made from the prefix and the target's date, 2026-12-17 giving 261217.
  EXPECT_TRUE(number.startsWith("SC261217"));
  // The operator's older line comes first, unchanged. The blank price is written as 0 and not
  // taken from the stock, unlike a requisition. The total uses the rounded price, 1.26 × 3 = 3.78,
  // while 1.255 itself is kept.
  EXPECT_EQ(Text("select group_concat(g_sn||':'||sc_dj||':'||sc_sl||':'||sc_zje||':'||coalesce(sc_bz,''), ';') from "
                 "(select * from tzb_scrksp where gl_djh=? order by id)",
                 {number}),
            "G1:9:9:0:;G1:0:2:0:无价;G2:1.255:3:3.78:");
  // What is left under the old number is the other operator's line.
  EXPECT_EQ(Num("select count(*) from tzb_scrksp where gl_djh=?", {target.number}), 1);
}

TEST_F(ProdLineImportTest, ReceiptDialogStepsRenderAndReportTheNewNumber) {
  target = {"SC26121700001", "100001", "2026-12-17", {}};
  const QString path = book("sc.xlsx", {{"编号", "名称", "单价", "数量", "备注"},
                                        {"G1", "", 2.0, 2.0, ""},
                                        {"XX", "没有", 1.0, 1.0, ""}});
  TF_Scrk_Import dlg;
  EXPECT_EQ(dlg.windowTitle(), "采购单据导入");
  // Stands in for a host window. The target is read when the dialog asks for it, not copied here.
  dlg.targetOf = [this] { return target; };
  dlg.btnImportClick();  // nothing read
  EXPECT_EQ(script.lastText(), kImportNoData);
  script.choose(path);
  dlg.btnOpenClick();
  // The next step opens up after a file has been read.
  ASSERT_TRUE(dlg.btnNext3->isEnabled());
  dlg.btnNext3Click();
  ASSERT_EQ(dlg.cxGrid4View->rowCount(), 2);
  dlg.show();
  // Lets pending events run so that the dialog is laid out before its picture is taken.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg.grab().save(ScreenFile("scrk_import.png")));
  // "上一步" forgets what was read: importing then says there is nothing.
  dlg.btnPrev4Click();
  dlg.btnImportClick();
  EXPECT_EQ(script.lastText(), kImportNoData);
  // Going back must clear the staging table as well as the grid, or the rows could still be
  // imported.
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
  script.choose(path);
  dlg.btnOpenClick();
  // The number is taken between reading the file and importing, the moment at which staging can no
  // longer notice it.
  ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, a_name) values (?,'G2',1,'other')", {target.number});
  dlg.btnImportClick();
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条");
  // The dialog keeps the number that was really used, and the passing line is looked up under it.
  EXPECT_NE(dlg.importedNumber, target.number);
  EXPECT_EQ(Num("select count(*) from tzb_scrksp where gl_djh=? and a_name='admin'", {dlg.importedNumber}), 1);
  TF_Bmly_Import ly;
  EXPECT_EQ(ly.windowTitle(), "部门领用单数据导入");
}

// A requisition window as the registry-opened dialog sees it.
class RequisitionHostWindow : public QDialog, public TLineImportHost {
public:
  // Builds the target from the current number, so a later import would go on under the number
  // reported last.
  TLineImportTarget lineImportTarget() const override { return {number, "100001", "2026-12-17", {}}; }
  // Called with the number that the lines went under. The window takes it over, which the test
  // reads back through the member.
  void linesImported(const QString& n) override { number = n; }
  QString number = "LY26121700001";
};

TEST_F(ProdLineImportTest, RegisteredRequisitionImportTalksToItsHostWindow) {
  RegisterImportForms();
  const QString path = book("ly.xlsx", {{"编号", "名称", "数量", "备注"}, {"G1", "", 3.0, "急"}});
  // Another operator holds the window's number from the start, which forces a new one.
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, a_name) values ('LY26121700001','G2',1,'other')");
  RequisitionHostWindow w;
  ScopedModalRunner runner([&](QDialog* d) {
    auto* imp = dynamic_cast<TF_Bmly_Import*>(d);
    // A dialog of another type is rejected, and the checks after the run then fail.
    if (!imp) return int(QDialog::Rejected);
    script.choose(path);
    imp->btnOpenClick();
    imp->btnImportClick();
    return imp->result();
  });
  // The window is passed as the host, and the dialog gets its target and reports its number
  // through the TLineImportHost interface.
  EXPECT_TRUE(RunRegisteredForm("TF_Bmly_Import", &w));
  EXPECT_NE(w.number, "LY26121700001");
  // The sheet has no price column, so the price 5 is the cost of G1 in the warehouse.
  EXPECT_EQ(Text("select g_sn||'/'||ly_sl||'/'||ly_dj||'/'||t_ph from tzb_bmlysp where gl_djh=?", {w.number}), "G1/3/5/急");
}

}  // namespace
