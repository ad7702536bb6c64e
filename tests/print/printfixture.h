#pragma once
// Fixture documents for the print tests: master data (warehouse, handler, department,
// customer, supplier, goods in two classes) and helpers that write header and line rows
// straight into the document tables.
#include "base/datamodule.h"
#include "base/sessionfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

// insert into <table> (<keys>) values (?…) with the values bound.
inline void Insert(const QString& table, const QVariantMap& values) {
  QStringList cols, marks;
  QVariantList params;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    cols << it.key();
    marks << QStringLiteral("?");
    params << it.value();
  }
  ExecSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), marks.join(',')), params);
}

// The folder of the template sources (report/ of the source tree).
inline QString TemplateSourceDir() {
  return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../report"));
}

// The build folder's artifacts folder, for files that people look at.
QString ArtifactsDir();

class PrintTest : public SessionDbTest {
protected:
  PrintTest() {
    TSessionState& s = Session();
    s.CompanyName = QStringLiteral("杭州测试商贸有限公司");
    s.CompanyTele = QStringLiteral("0571-88886666");
    s.CompanyContact = QStringLiteral("王经理");
    s.CompanyNote = QStringLiteral("诚信经营");
    s.CompanyAddress = QStringLiteral("杭州市西湖区文三路1号");
    s.PrintLineOrder = QStringLiteral("0");
    s.TotalsDecimals = QStringLiteral("2");
    s.TotalsDecimalsOn = QStringLiteral("1");
    SeedMasterData();
  }

  // Copies every template of the source tree into the test's program folder.
  void InstallTemplates() {
    const QString target = db.dir().file(QStringLiteral("report"));
    QDir().mkpath(target);
    const QDir src(TemplateSourceDir());
    for (const QString& f : src.entryList({QStringLiteral("*.qrt")}, QDir::Files))
      QFile::copy(src.filePath(f), target + QLatin1Char('/') + f);
  }

  static void SeedMasterData() {
    Insert("tzb_ckxx", {{"ck_sn", "01"}, {"ck_name", "一号仓库"}});
    Insert("tzb_ckxx", {{"ck_sn", "02"}, {"ck_name", "二号仓库"}});
    Insert("tzb_user", {{"u_sn", "001"}, {"u_name", "张三"}, {"u_tele", "13800001111"}});
    Insert("tzb_dept", {{"de_sn", "01"}, {"de_name", "生产一部"}});
    Insert("tzb_khxx", {{"kh_sn", "K001"}, {"kh_name", "华联超市"}, {"kh_lxr", "李四"}, {"kh_tele", "0571-1234"},
                        {"kh_address", "杭州市上城区"}, {"kh_note", "月结客户"}});
    Insert("tzb_ghsxx", {{"ghs_sn", "G001"}, {"ghs_name", "宏达贸易"}, {"ghs_lxr", "赵六"}, {"ghs_tele", "0571-5678"},
                         {"ghs_address", "宁波市"}, {"gj_name", "月结"}});
    Insert("tzb_goodsclass", {{"gc_sn", "2000"}, {"gc_name", "饮料"}});
    AddGoods("A001", "苹果", "1000", "6901234567892", 12.5);
    AddGoods("B002", "香蕉", "2000", "6901234567908", 8);
    AddGoods("C003", "橙子", "1000", "6901234567915", 6);
  }

  static void AddGoods(const QString& sn, const QString& name, const QString& cls, const QString& code, double price) {
    Insert("tzb_goods", {{"g_sn", sn}, {"g_name", name}, {"gc_sn", cls}, {"g_sptm", code}, {"g_sj", price},
                         {"gg_name", "500g"}, {"color_name", "本色"}, {"hj_name", "A-1"}, {"dw_name", "箱"},
                         {"dw_name2", "个"}, {"g_zhxs", 10}, {"g_bz", "优选"}, {"g_sccs", "果园"}, {"g_jy", 0},
                         {"g_jm", sn.left(1) + QStringLiteral("PG")}});
  }

  // A customer or supplier ledger row that sets the partner's latest balance.
  static void Ledger(const QString& partner, const QString& type, double balance) {
    Insert("tzb_ysyfk", {{"k_ghskh", partner}, {"k_type", type}, {"k_rq", "2026-12-01"}, {"k_ljje", balance}});
  }

  // A sale with the given lines (goods, quantity, price); amounts due 500 and paid 200.
  static void Sale(const QString& no, int mode, int status,
                   const QList<std::tuple<QString, double, double>>& lines = {}) {
    Insert("tzb_lsxsd", {{"gl_djh", no}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                         {"ls_xsrq", "2026-12-16"}, {"ls_yfje", 500}, {"ls_sfje", 200}, {"ls_jsfs", mode},
                         {"ls_status", status}, {"ls_note", "送货上门"}, {"a_name", "admin"}, {"ls_yhje", 0},
                         {"ls_kmmc", "现金"}, {"ls_yf", 15}, {"ls_bzf", 5}, {"ls_fdmc", "MO-7"}});
    for (const auto& [g, sl, dj] : lines)
      Insert("tzb_lsxssp", {{"gl_djh", no}, {"g_sn", g}, {"ls_sl", sl}, {"ls_dj", dj}, {"ls_je", sl * dj},
                            {"ls_zje", sl * dj}, {"ls_taxdj", dj}, {"ls_dzl", 1}, {"dw_name", "箱"},
                            {"a_name", "admin"}});
  }
};
