// Receipts, print settings, the drawer and the pole display.
#include "posfixture.h"

#include "base/productinfo.h"
#include "base/progdir.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "pos/posdevices.h"
#include "pos/posprinset.h"
#include "pos/posreceipt.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
void PosprintCopyTemplates(const TestDb& db) {
  QDir().mkpath(db.dir().file(QStringLiteral("report")));
  for (const char* t : {"posxp.qrt", "posxp58.qrt"})
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + QString::fromLatin1(t),
                            db.dir().file(QStringLiteral("report/") + QString::fromLatin1(t))));
}

// A sale of one G1 paid 20.00 in cash on 10.00 due.
QString PaidSale() {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosPayment pay;
  pay.cash = 20;
  return PosCheckout(PosDb::sale(n, 10, pay));
}
}  // namespace

TEST(PosReceipt, PayKindText) {
  EXPECT_EQ(PosPayKindText(12.3, 0, 0, 0, 0, 0), QStringLiteral("现金结账"));
  EXPECT_EQ(PosPayKindText(10, 0, 0, 0, 2.3, 0), QStringLiteral("联合结账"));
  EXPECT_EQ(PosPayKindText(0, 0, 0, 0, 2.3, 0), QStringLiteral("微信结账"));
  EXPECT_EQ(PosPayKindText(-5, 0, 0, 0, 0, 0), QString());
}

class PosPrintTest : public ::testing::Test {
protected:
  void SetUp() override { PosprintCopyTemplates(db); }
  void TearDown() override { SetReportPrinter(nullptr); SetReportViewer(nullptr); }
  PosDb db;
};

TEST_F(PosPrintTest, ReceiptVariablesTemplateAndPdf) {
  const QString n = PaidSale();
  TPosPrintSettings s = LoadPosPrintSettings();  // the row the database comes with: width unset
  EXPECT_EQ(PosReceiptTemplate(s), QStringLiteral("posxp"));
  s.paperWidth = 0;
  EXPECT_EQ(PosReceiptTemplate(s), QStringLiteral("posxp58"));

  TReport r;
  PreparePosReceipt(r, n);
  EXPECT_EQ(r.variable("sfje"), QStringLiteral("20"));
  EXPECT_EQ(r.variable("zlje"), QStringLiteral("10"));
  EXPECT_EQ(r.variable("fkje"), QStringLiteral("20"));
  EXPECT_EQ(r.variable("zffs"), QStringLiteral("现金结账"));
  EXPECT_EQ(r.variable("khName"), QStringLiteral("甲公司"));
  EXPECT_EQ(r.variable("uName"), QStringLiteral("张三"));
  EXPECT_EQ(r.variable("bcjf"), QString());  // no member
  QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("screenshots"));
  EXPECT_FALSE(r.exportPng(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/receipt.png")).isEmpty());

  // Preview off: two copies go to the printer, here PDF files.
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=0, pp_kd=0"));
  QStringList pdfs;
  SetReportPrinter([&](TReport& rep) {
    EXPECT_TRUE(rep.fileName().endsWith(QStringLiteral("posxp58.qrt")));
    const QString pdf = db.dir().file(QStringLiteral("receipt%1.pdf").arg(pdfs.size()));
    rep.exportPdf(pdf);
    pdfs << pdf;
  });
  PrintPosReceipt(n, 2);
  ASSERT_EQ(pdfs.size(), 2);
  EXPECT_GT(QFileInfo(pdfs[0]).size(), 1000);
  // Preview on: shown once whatever the copies.
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=1"));
  int previews = 0;
  SetReportViewer([&](TReport&) { ++previews; });
  PrintPosReceipt(n, 3);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(pdfs.size(), 2);
}

// A fresh database's receipt reads the shop's name from 公司信息 and no product name; what the
// till's 打印设置 stores prints as typed.
TEST_F(PosPrintTest, ADefaultReceiptCarriesTheCompanyNameAndNoProductName) {
  Session().CompanyName = QStringLiteral("木禾家具工坊");
  const QString n = PaidSale();
  const QString brand = GetProductInfo().ProductBrand;
  ASSERT_FALSE(brand.isEmpty());
  auto rendered = [&] {
    TReport r;
    PreparePosReceipt(r, n);
    QStringList texts;
    for (const char* v : {"bt1", "bt2", "jz1", "jz2"}) texts << r.variable(QString::fromLatin1(v));
    const QString pdf = db.dir().file(QStringLiteral("receipt-texts.pdf"));
    r.exportPdf(pdf);
    return texts;
  };
  const QStringList fresh = rendered();
  EXPECT_EQ(fresh[0], QStringLiteral("木禾家具工坊"));
  EXPECT_EQ(fresh[1], QStringLiteral("欢迎惠顾"));
  for (const QString& t : fresh) EXPECT_FALSE(t.contains(brand)) << t.toStdString();
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {db.dir().file(QStringLiteral("receipt-texts.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
  EXPECT_TRUE(printed.contains(QStringLiteral("木禾家具工坊"))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(brand)) << printed.toStdString();
  ExecSql(QStringLiteral("update tzb_posprint set pp_bt1='', pp_jz1='谢谢', pp_jz2='再会'"));
  EXPECT_EQ(rendered(), (QStringList{"木禾家具工坊", "欢迎惠顾", "谢谢", "再会"}));
  ExecSql(QStringLiteral("update tzb_posprint set pp_bt1='东门店'"));
  EXPECT_EQ(rendered().first(), QStringLiteral("东门店"));
}

TEST_F(PosPrintTest, SettingsDialogSavesTheRow) {
  Session().PickerCaller = QStringLiteral("posxs");
  TF_PosPrinSet dlg;
  dlg.FormActivate();
  EXPECT_TRUE(dlg.pp_zjdy->isEnabled());
  EXPECT_EQ(dlg.comKd->currentText(), QStringLiteral("58mm"));
  dlg.comKd->setCurrentIndex(1);
  dlg.pp_zjdy->setChecked(true);
  dlg.pp_bt1->setText(QStringLiteral("  本店 "));
  dlg.pp_khs->clear();
  dlg.pp_fs->setText(QStringLiteral("2"));
  DialogScript d;
  dlg.btnSaveClick();
  EXPECT_EQ(d.lastText(), QStringLiteral("保存成功！"));
  Session().PickerCaller.clear();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posprint")), 1);
  const TPosPrintSettings s = LoadPosPrintSettings();
  EXPECT_EQ(s.paperWidth, 1);
  EXPECT_TRUE(s.printAfterCheckout);
  EXPECT_EQ(s.title1, QStringLiteral("本店"));
  EXPECT_EQ(s.blankLines, QStringLiteral("5"));
  EXPECT_EQ(s.copies, QStringLiteral("2"));
}

// A pseudo-terminal pair standing in for a serial device: the program opens the slave, the
// test reads what arrives at the master.
class Pty {
public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = QString::fromLatin1(ptsname(master_));
    // Keep one slave descriptor open so the master never sees a hang-up between writes;
    // raw mode so that no byte is translated.
    keep_ = ::open(slave_.toLatin1().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(keep_, &t);
    cfmakeraw(&t);
    tcsetattr(keep_, TCSANOW, &t);
  }
  ~Pty() {
    if (keep_ >= 0) ::close(keep_);
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return master_ >= 0 && keep_ >= 0; }
  QString path() const { return slave_; }
  QByteArray read() {
    QByteArray out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, int(n));
    }
    return out;
  }
  termios attributes() const {
    termios t{};
    tcgetattr(keep_, &t);
    return t;
  }

private:
  int master_ = -1;
  int keep_ = -1;
  QString slave_;
};

TEST(PosDevices, CommandBytes) {
  EXPECT_EQ(DrawerCommand(), QByteArray::fromHex("1b70008080"));
  EXPECT_EQ(DisplayCommand(QStringLiteral("12.35")), QByteArray("\x0c\x1bs2\x1bQA" "12.35\r"));
  EXPECT_EQ(DisplayCommand(QString()), QByteArray("\x0c\x1bs2\x1bQA" "0.00\r"));
}

TEST(PosDevices, DisplayAndDrawerOnAPseudoTerminal) {
  TempProgramDir dir;
  Pty display, printer;
  ASSERT_TRUE(display.ok() && printer.ok());
  const QString lpt = dir.file(QStringLiteral("lp0"));
  ASSERT_EQ(mkfifo(QFile::encodeName(lpt).constData(), 0600), 0);
  const int lptReader = ::open(QFile::encodeName(lpt).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(lptReader, 0);
  {
    QSettings ini(dir.file(QStringLiteral("pos.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Devices/COM3"), display.path());
    ini.setValue(QStringLiteral("Devices/ReceiptPrinter"), printer.path());
    ini.setValue(QStringLiteral("Devices/LPT1"), lpt);
  }
  TPosSettings s;
  s.displayPort = 3;
  ASSERT_TRUE(ConfigureDisplayPort(s, 2400));
  // Each write runs at 2400 baud, 8 data bits, no parity, one stop bit.
  int checked = 0;
  SetDisplayOpenObserver([&] {
    const termios t = display.attributes();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
    ++checked;
  });
  ASSERT_TRUE(ShowOnDisplay(s, QStringLiteral("12.35")));
  SetDisplayOpenObserver(nullptr);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(display.read(), DisplayCommand(QStringLiteral("12.35")));

  s.drawerPort = 1;
  EXPECT_TRUE(OpenCashDrawer(s));
  EXPECT_EQ(printer.read(), DrawerCommand());
  s.drawerPort = 2;
  EXPECT_TRUE(OpenCashDrawer(s));
  char got[16] = {};
  EXPECT_EQ(::read(lptReader, got, sizeof got), DrawerCommand().size());
  EXPECT_EQ(QByteArray(got, int(DrawerCommand().size())), DrawerCommand());
  ::close(lptReader);
  // With nobody reading the FIFO the drawer stays shut at once; the till does not wait.
  EXPECT_FALSE(OpenCashDrawer(s));

  // No device set, or one that is missing: nothing sent, nothing thrown.
  s.displayPort = 0;
  s.drawerPort = 0;
  EXPECT_FALSE(ShowOnDisplay(s, QStringLiteral("1")));
  EXPECT_FALSE(OpenCashDrawer(s));
  s.displayPort = 5;  // /dev/ttyS4 by default, absent or not a display here
  QSettings(dir.file(QStringLiteral("pos.ini")), QSettings::IniFormat).setValue(QStringLiteral("Devices/COM5"),
                                                                              dir.file(QStringLiteral("none")));
  EXPECT_FALSE(ShowOnDisplay(s, QStringLiteral("1")));
}

// A device path that names a regular file (here a copy of the database) is refused with a
// message: the file is neither written, truncated nor created, whichever device it was set for.
TEST(PosDevices, ARegularFileIsNeverUsedAsADevice) {
  TempProgramDir dir;
  const QString db = dir.file(QStringLiteral("tzb.db"));
  const QByteArray content = QByteArray("SQLite format 3", 16) + QByteArray(4080, 'x');
  {
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  const QString missing = dir.file(QStringLiteral("nodevice"));
  {
    QSettings ini(dir.file(QStringLiteral("pos.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Devices/ReceiptPrinter"), db);
    ini.setValue(QStringLiteral("Devices/LPT1"), missing);
    ini.setValue(QStringLiteral("Devices/COM2"), db);
  }
  TPosSettings s;
  QString refusal;
  s.drawerPort = 1;
  EXPECT_FALSE(OpenCashDrawer(s, &refusal));
  EXPECT_EQ(refusal, QStringLiteral("钱箱设备“") + db + QStringLiteral("”不是设备文件，未打开！"));
  s.displayPort = 2;
  refusal.clear();
  EXPECT_FALSE(ConfigureDisplayPort(s, 9600, &refusal));
  EXPECT_EQ(refusal, QStringLiteral("客显设备“") + db + QStringLiteral("”不是设备文件，未打开！"));
  EXPECT_FALSE(ShowOnDisplay(s, QStringLiteral("12.35")));
  QFile f(db);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), content);
  // A missing device stays silent and is not created.
  s.drawerPort = 2;
  refusal.clear();
  EXPECT_FALSE(OpenCashDrawer(s, &refusal));
  EXPECT_TRUE(refusal.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(missing));
}
