/*
 * Loads and saves the print settings row, fills a receipt report from a stored sale or return, and
 * sends it to the preview or the receipt printer's queue. PrintStoredPosReceipt calls
 * PrintPosReceipt, which has PreparePosReceipt pick the template, set the variables and bind the
 * lines before OutputPosReport prints. The lines travel in the shared dataset
 * F_DataModule->Q_GoodsPrin, which has to stay open until the output is done and is closed on
 * success and failure alike. A number starting with XT is handled as a return.
 */
#include "pos/posreceipt.h"

#include "base/datamodule.h"
#include "base/productinfo.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "platform/report.h"
#include "pos/posdevices.h"
#include "print/printdoc.h"

// With an empty table the result keeps its initial values and exists stays false, which tells the
// settings dialog to leave its controls alone.
TPosPrintSettings LoadPosPrintSettings() {
  TPosPrintSettings s;
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_posprint order by id limit 1"));
  if (q.eof()) return s;
  s.exists = true;
  s.printAfterCheckout = q.flag(QStringLiteral("pp_zjdy"));
  s.preview = q.flag(QStringLiteral("pp_bzxx"));
  const QVariant kd = q.field(QStringLiteral("pp_kd"));
  // -1 keeps an unset width apart from 0, which stands for 58mm; PosPaperTemplate treats the two
  // differently.
  s.paperWidth = (kd.isNull() || VariantText(kd).isEmpty()) ? -1 : kd.toInt();
  s.title1 = q.text(QStringLiteral("pp_bt1"));
  s.title2 = q.text(QStringLiteral("pp_bt2"));
  s.footer1 = q.text(QStringLiteral("pp_jz1"));
  s.footer2 = q.text(QStringLiteral("pp_jz2"));
  s.copies = q.text(QStringLiteral("pp_fs"));
  s.blankLines = q.text(QStringLiteral("pp_khs"));
  s.cutPaper = q.flag(QStringLiteral("pp_zdqz"));
  s.openDrawer = q.flag(QStringLiteral("pp_dkqx"));
  s.memberPoints = q.flag(QStringLiteral("pp_xfjf"));
  s.payKind = q.flag(QStringLiteral("pp_fkfs"));
  s.amountInWords = q.flag(QStringLiteral("pp_jedx"));
  s.printMode = q.integer(QStringLiteral("pp_dyfs"));
  s.printer = q.integer(QStringLiteral("pp_dyj"));
  return s;
}

// Takes the settings by value because the blank line count is normalised in place: empty or all
// spaces becomes 5.
void SavePosPrintSettings(TPosPrintSettings s) {
  s.blankLines = s.blankLines.trimmed();
  if (s.blankLines.isEmpty()) s.blankLines = QStringLiteral("5");
  // Delete and insert share one transaction, so the table is not left without its row if the
  // insert fails.
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_posprint"));
  // Values are cut to fit here whatever the caller passes: an unset width of -1 becomes 0, a copy
  // count of 12 becomes 1, and blank lines of 123 become 12.
  posting::InsertRow("tzb_posprint", {{"pp_zjdy", s.printAfterCheckout ? 1 : 0},
                                      {"pp_bzxx", s.preview ? 1 : 0},
                                      {"pp_kd", s.paperWidth < 0 ? 0 : s.paperWidth},
                                      {"pp_bt1", s.title1.trimmed()},
                                      {"pp_bt2", s.title2.trimmed()},
                                      {"pp_jz1", s.footer1.trimmed()},
                                      {"pp_jz2", s.footer2.trimmed()},
                                      {"pp_fs", s.copies.trimmed().left(1)},
                                      {"pp_khs", s.blankLines.left(2)},
                                      {"pp_zdqz", s.cutPaper ? 1 : 0},
                                      {"pp_dkqx", s.openDrawer ? 1 : 0},
                                      {"pp_xfjf", s.memberPoints ? 1 : 0},
                                      {"pp_fkfs", s.payKind ? 1 : 0},
                                      {"pp_jedx", s.amountInWords ? 1 : 0},
                                      {"pp_dyfs", s.printMode},
                                      {"pp_dyj", s.printer}});
  tx.commit();
}

QString PosReceiptTemplate(const TPosPrintSettings& s) { return PosPaperTemplate(s, QStringLiteral("posxp")); }

// Width 0 adds 58 to the name, so posxp becomes posxp58; 1 and the unset -1 both use the plain
// name.
QString PosPaperTemplate(const TPosPrintSettings& s, const QString& name) {
  return s.paperWidth == 0 ? name + QStringLiteral("58") : name;
}

// The preview gets the queue and copy count bound in advance and returns at once, so nothing is
// printed here unless the user prints from it.
void OutputPosReport(TReport& report, const TPosPrintSettings& s, int copies) {
  const QString queue = PosReceiptQueue();
  if (s.preview) {
    // Printed from the preview, a receipt still goes to the receipt printer at its own width.
    report.bindToQueue(queue, copies);
    ShowReport(report);
    return;
  }
  // The report is prepared once and then sent once per copy; a count of 0 or less sends nothing.
  report.prepare();
  for (int i = 0; i < copies; ++i) PrintReportToQueue(report, queue);
}

// The first positive amount gives its own name and any further one turns the text into 联合结账: cash
// 50 with wechat 30 goes from 现金结账 to 联合结账. With no positive amount the text is empty.
QString PosPayKindText(double cash, double card, double bank, double voucher, double wechat, double alipay) {
  const std::pair<double, const char16_t*> kinds[] = {{cash, u"现金结账"},   {card, u"储值卡结账"}, {bank, u"银行卡结账"},
                                                      {voucher, u"代金券结账"}, {wechat, u"微信结账"},  {alipay, u"支付宝结账"}};
  QString text;
  for (const auto& [amount, own] : kinds) {
    if (!(amount > 0)) continue;
    text = text.isEmpty() ? QString::fromUtf16(own) : QStringLiteral("联合结账");
  }
  return text;
}

TPosReceiptTexts PosReceiptTexts(const TPosPrintSettings& s) {
  // The settings row a database comes with names the program's brand, not the shop: a title
  // left empty or at that default prints the company name of 公司信息, a footer left at its
  // default prints nothing. What the till's 打印设置 stored otherwise prints as typed.
  const QString brand = GetProductInfo().ProductBrand;
  // Trimming serves the comparison; a title that is kept goes out with its own spaces.
  const QString title = s.title1.trimmed();
  TPosReceiptTexts t;
  t.title1 = title.isEmpty() || title == brand + QStringLiteral("旗舰店") ? Session().CompanyName : s.title1;
  t.title2 = s.title2;
  t.footer1 = s.footer1.trimmed() == QStringLiteral("欢迎使用") + brand + QStringLiteral("tzb") ? QString() : s.footer1;
  t.footer2 = s.footer2.trimmed() == QStringLiteral("管理软件 ") + brand + QStringLiteral("是专家") ? QString() : s.footer2;
  return t;
}

// Fills the report in a fixed order: template, variables, then the goods lines, which are bound
// last. It leaves Q_GoodsPrin open for the output, so the caller has to close it.
void PreparePosReceipt(TReport& report, const QString& number) {
  const TPosPrintSettings s = LoadPosPrintSettings();
  LoadReportTemplate(report, PosReceiptTemplate(s));
  const TPosReceiptTexts texts = PosReceiptTexts(s);
  report.setVariable(QStringLiteral("bt1"), texts.title1);
  report.setVariable(QStringLiteral("bt2"), texts.title2);
  report.setVariable(QStringLiteral("jz1"), texts.footer1);
  report.setVariable(QStringLiteral("jz2"), texts.footer2);

  TQuery h;
  OpenQuery(h,
            QStringLiteral("select h.*, k.kh_name, u.u_name from tzb_posxsd h left join tzb_khxx k on k.kh_sn=h.kh_sn"
                           " left join tzb_user u on u.u_sn=h.u_sn where h.gl_djh=? order by h.id limit 1"),
            {number});
  // Both readers fall back to 0 or an empty text when the number has no header row, so the
  // variables are still set.
  const auto num = [&h](const char* col) { return h.eof() ? 0.0 : h.num(QString::fromLatin1(col)); };
  const auto txt = [&h](const char* col) { return h.eof() ? QString() : h.text(QString::fromLatin1(col)); };
  const QString member = txt("hy_sn");
  const double paid = num("pos_sfje"), change = num("pos_zlje");
  const bool isReturn = number.startsWith(QLatin1String("XT"));
  report.setVariable(QStringLiteral("jhDate"), txt("pos_xsrq"));
  report.setVariable(QStringLiteral("khName"), txt("kh_name"));
  report.setVariable(QStringLiteral("yfje"), VariantText(num("pos_yfje")));
  // For a sale the change is added back to show what was handed over: 87 paid and 13 change print
  // as 100. A return prints the paid amount alone.
  report.setVariable(QStringLiteral("sfje"), VariantText(isReturn ? paid : paid + change));
  report.setVariable(QStringLiteral("mlje"), VariantText(num("pos_mlje")));
  // Adds up the same six payment columns that PosPayKindText names below.
  report.setVariable(QStringLiteral("fkje"), VariantText(num("pos_xj") + num("pos_czk") + num("pos_yhk") + num("pos_djq") +
                                                         num("pos_wxje") + num("pos_zfbje")));
  // No change prints as an empty text, not as 0.
  report.setVariable(QStringLiteral("zlje"), change > 0 ? VariantText(change) : QString());
  report.setVariable(QStringLiteral("zffs"), PosPayKindText(num("pos_xj"), num("pos_czk"), num("pos_yhk"), num("pos_djq"),
                                                            num("pos_wxje"), num("pos_zfbje")));
  report.setVariable(QStringLiteral("uName"), txt("u_name"));
  report.setVariable(QStringLiteral("bcjf"), member.isEmpty() ? QString() : VariantText(num("pos_bcjf")));
  // The points total is the sum of two columns of the sale: 20 and 500 print as 520. Without a
  // member it stays empty.
  report.setVariable(QStringLiteral("zjf"), member.isEmpty() ? QString() : VariantText(num("pos_bcjf") + num("pos_zjf")));
  report.setVariable(QStringLiteral("Note"), txt("pos_note"));
  report.setVariable(QStringLiteral("aName"), txt("a_name"));
  report.setVariable(QStringLiteral("djh"), number);
  TQuery m;
  // Without a member this query is never opened, and the loop below relies on eof() being true for
  // it so that the member variables are set to empty.
  if (!member.isEmpty())
    OpenQuery(m, QStringLiteral("select hy_bh, hy_name, hy_zhje, hy_jf, hy_tele, hy_mobile from tzb_hyxx where hy_sn=?"
                                " order by id limit 1"),
              {member});
  for (const auto& [var, col] : {std::pair{"hybh", "hy_bh"}, {"hyname", "hy_name"}, {"hyye", "hy_zhje"},
                                 {"hyjf", "hy_jf"}, {"hytele", "hy_tele"}, {"hymobile", "hy_mobile"}})
    report.setVariable(QString::fromLatin1(var), m.eof() ? QString() : m.text(QString::fromLatin1(col)));

  // In SQL, joining text with a null gives null, so each part is wrapped in coalesce; otherwise
  // one missing suffix would blank the whole goods name. The left join keeps lines whose goods
  // record is gone.
  OpenQuery(F_DataModule->Q_GoodsPrin,
            QStringLiteral("select a.*, coalesce(b.g_name,'')||coalesce(a.g_tmbz,'')||coalesce(a.t_zp,'') as g_name,"
                           " b.g_sccs, b.gg_name, b.color_name from tzb_posxssp a left join tzb_goods b on b.g_sn=a.g_sn"
                           " where a.gl_djh=? order by a.id"),
            {number});
  BindPrintQuery(report);
}

void PrintPosReceipt(const QString& number, int copies) {
  TReport report;
  try {
    PreparePosReceipt(report, number);
    OutputPosReport(report, LoadPosPrintSettings(), copies);
  } catch (...) {
    // The dataset is shared, so it is closed before the error travels on.
    F_DataModule->Q_GoodsPrin.close();
    throw;
  }
  F_DataModule->Q_GoodsPrin.close();
}

// For a sale or return that is already stored: a failed print must not look like a failed sale, so
// the error text gains a note that the document is saved and can be reprinted. Exceptions other
// than AppError pass through unchanged.
void PrintStoredPosReceipt(const QString& number, int copies) {
  try {
    PrintPosReceipt(number, copies);
  } catch (const AppError& e) {
    const QString kind = number.startsWith(QLatin1String("XT")) ? QStringLiteral("退货单") : QStringLiteral("销售单");
    throw AppError(e.message() + QStringLiteral("\n\n%1%2已保存，小票可以用“补打小票”重新打印。").arg(kind, number));
  }
}
