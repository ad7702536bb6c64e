// Contracts: stored attachment names, saving and deleting, the list's search, the FTP transfers
// against a server the test starts on 127.0.0.1, and the windows offscreen.
#include "base/contracts.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "platform/apperror.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/partnerpanel.h"
#include "ledger/postfixture.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/spxs.h"
#include "salesext/htglftp.h"
#include "salesext/htglforms.h"
#include "salesext/htgllogic.h"
#include "shell/secrets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString HtToday() { return QDate::currentDate().toString("yyyy-MM-dd"); }

void WriteHtFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QByteArray ReadHtFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ContractDb : public PostingDb {
public:
  ContractDb() {
    TSessionState& s = Session();
    s.CurOperatorName = "amy";
    s.CurRoleSn = "100001";
    addCustomer("K1", "甲(上海)-公司");
    addSupplier("S1", "丙供应");
    ExecSql("update tzb_khxx set kt_sn=(select kt_sn from tzb_khtype order by id limit 1)");
    ExecSql("update tzb_user set u_name='张三', u_jy=0 where u_sn='100001'");
  }
  static TContractInput input(bool customer, const QString& name) {
    TContractInput in;
    in.customer = customer;
    in.partnerSn = customer ? "K1" : "S1";
    in.name = name;
    in.date = HtToday();
    in.handlerSn = "100001";
    in.note = "交货期三十天";
    return in;
  }
};

class ContractLogic : public ::testing::Test {
protected:
  ContractDb db;
  QTemporaryDir src;  // the files an operator chooses
  QString file(const QString& name, const QByteArray& data = "data") {
    const QString p = src.filePath(name);
    WriteHtFile(p, data);
    return p;
  }
  static QString stored(const QString& name) { return ContractFilePath(name); }
};

TEST_F(ContractLogic, StoredNamesAndRefusedFiles) {
  struct Case {
    bool customer;
    int slot;
    QString chosen, stored;
    bool refused;
  };
  const QString longName = QString(60, 'a') + ".pdf";  // 64 characters: kept
  const Case cases[] = {
      {true, 1, "/x/合同.pdf", "kh100002.pdf", false},
      {true, 3, "/x/scan.JPG", "kh100002_3.JPG", false},
      {false, 2, "/x/c", "ghs100002_2", false},           // no extension
      {false, 1, "/x/.profile", "ghs100002", false},      // a leading dot is no extension
      {true, 1, "/x/" + longName, "kh100002.pdf", false},
      {true, 1, "/x/a" + longName, "", true},             // display name over 64
      {true, 2, "/x/a.tar-gz", "", true},                 // not letters or digits
      {true, 2, "/x/a.verylongext", "", true},            // over 8
  };
  for (const Case& c : cases) {
    QString refusal;
    EXPECT_EQ(ContractStoredName(c.customer, "100002", c.slot, c.chosen, &refusal), c.stored) << c.chosen.toStdString();
    EXPECT_EQ(refusal.isEmpty(), !c.refused) << c.chosen.toStdString();
  }
  // The stored name itself over 32 characters.
  QString refusal;
  EXPECT_EQ(ContractStoredName(false, QString(24, '9'), 3, "/x/a.pdf", &refusal), "");
  EXPECT_TRUE(refusal.contains("32")) << refusal.toStdString();
}

TEST_F(ContractLogic, AddWithoutAttachmentsThenWithThreeFiles) {
  TContractSaveResult r = SaveContract(ContractDb::input(false, "年度采购"));
  ASSERT_EQ(r.refusal, "");
  EXPECT_EQ(r.contractSn, "100001");
  EXPECT_EQ(Text("select coalesce(ht_path,'')||'/'||ht_type||'/'||ht_jm from tzb_htgl"), "/ghs/NDCG");
  EXPECT_FALSE(QDir(ProgramDir() + "/tzbht").exists());

  TContractInput in = ContractDb::input(false, "设备采购");
  in.files[0] = file("a.pdf", "A");
  in.files[1] = file("b.docx", "B");
  in.files[2] = file("c", "C");
  r = SaveContract(in);
  ASSERT_EQ(r.refusal, "");
  EXPECT_TRUE(r.notes.isEmpty());
  EXPECT_EQ(Text("select ht_fujian||'|'||ht_fujian2||'|'||ht_fujian3||'|'||ht_fjname2 from tzb_htgl where ht_sn=?",
                 {r.contractSn}),
            "ghs100002.pdf|ghs100002_2.docx|ghs100002_3|b.docx");
  EXPECT_EQ(ReadHtFile(stored("ghs100002_2.docx")), "B");
  EXPECT_EQ(ReadHtFile(stored("ghs100002_3")), "C");
  EXPECT_TRUE(Text("select ht_path from tzb_htgl where ht_sn=?", {r.contractSn}).endsWith("tzbht/"));
}

TEST_F(ContractLogic, RefusalsAndAFailedCopy) {
  struct Case {
    QString partner, name, handler, refusal;
  };
  const Case cases[] = {{"", "x", "100001", "必须选择合同单位！"},
                        {"S1", "  ", "100001", "合同名称必须填写！"},
                        {"S1", "x", "", "请选择经办人！"}};
  for (const Case& c : cases) {
    TContractInput in = ContractDb::input(false, c.name);
    in.partnerSn = c.partner;
    in.handlerSn = c.handler;
    EXPECT_EQ(SaveContract(in).refusal, c.refusal);
  }
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
  // A file that cannot be copied is reported and not recorded; the contract is saved.
  TContractInput in = ContractDb::input(true, "销售合同");
  in.files[0] = src.filePath("gone.pdf");
  in.files[1] = file("ok.png", "P");
  const TContractSaveResult r = SaveContract(in);
  ASSERT_EQ(r.refusal, "");
  ASSERT_EQ(r.notes.size(), 1);
  EXPECT_TRUE(r.notes[0].contains("gone.pdf"));
  EXPECT_EQ(Text("select coalesce(ht_fujian,'')||'|'||ht_fujian2 from tzb_htgl"), "|kh100001_2.png");
}

TEST_F(ContractLogic, ModifyReplacingAttachmentTwoOnly) {
  TContractInput in = ContractDb::input(true, "销售合同");
  in.files[0] = file("a.pdf", "A");
  in.files[1] = file("b.pdf", "B1");
  in.files[2] = file("c.txt", "C");
  const QString sn = SaveContract(in).contractSn;
  const QString pathBefore = Text("select ht_path from tzb_htgl");
  ExecSql("update tzb_htgl set ht_path='elsewhere/', gl_djh='XS1'");

  TContractInput m = ContractDb::input(true, "销售合同（修订）");
  m.modify = true;
  m.contractSn = sn;
  m.files[1] = file("new.xlsx", "B2");
  ASSERT_EQ(SaveContract(m).refusal, "");
  EXPECT_EQ(Text("select ht_name||'|'||ht_fujian||'|'||ht_fjname||'|'||ht_fujian2||'|'||ht_fjname2||'|'||ht_fujian3||'|'||"
                 "ht_path||'|'||gl_djh from tzb_htgl"),
            "销售合同（修订）|kh100001.pdf|a.pdf|kh100001_2.xlsx|new.xlsx|kh100001_3.txt|elsewhere/|XS1");
  EXPECT_EQ(ReadHtFile(stored("kh100001_2.xlsx")), "B2");
  EXPECT_EQ(ReadHtFile(stored("kh100001_2.pdf")), "B1");  // the earlier file stays behind
  EXPECT_FALSE(pathBefore.isEmpty());
}

TEST_F(ContractLogic, AttachmentDeletionStaysInItsFolder) {
  TContractInput in = ContractDb::input(false, "采购合同");
  in.files[0] = file("a.pdf", "A");
  const QString sn = SaveContract(in).contractSn;
  const qint64 id = qint64(Num("select id from tzb_htgl"));
  // A file beside the program folder that a crafted stored name points at.
  const QString outside = ProgramDir() + "/victim.txt";
  WriteHtFile(outside, "keep");
  EXPECT_FALSE(DeleteContractAttachment(id, 2, ""));
  EXPECT_FALSE(DeleteContractAttachment(id, 2, "../victim.txt"));
  EXPECT_EQ(ReadHtFile(outside), "keep");
  EXPECT_TRUE(DeleteContractAttachment(id, 1, "ghs100001.pdf"));
  EXPECT_EQ(Text("select coalesce(ht_fujian,'')||coalesce(ht_fjname,'') from tzb_htgl"), "");
  EXPECT_FALSE(QFile::exists(stored("ghs100001.pdf")));
  EXPECT_EQ(sn, "100001");
}

TEST_F(ContractLogic, DeletingALinkedContractEmptiesTheSaleAndRemovesItsFiles) {
  TContractInput in = ContractDb::input(true, "销售合同");
  in.files[0] = file("a.pdf", "A");
  in.files[2] = file("c.pdf", "C");
  const QString sn = SaveContract(in).contractSn;
  LinkContract(sn, "K1", "XS2601010001");
  ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, ht_sn) values ('XS2601010001', 'K1', ?), ('XS2601010002', 'K1', ?)",
          {sn, sn});
  ExecSql("insert into tzb_jhd (j_sn, ghs_sn, ht_sn) values ('XS2601010001', 'S1', ?)", {sn});
  DeleteContractAndLink(sn);
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
  EXPECT_EQ(Text("select group_concat(coalesce(ht_sn,'-'), '|') from (select ht_sn from tzb_lsxsd order by gl_djh)"),
            "|" + sn);
  EXPECT_EQ(Text("select ht_sn from tzb_jhd"), sn);  // only the sales header carried it
  EXPECT_FALSE(QFile::exists(stored("kh100001.pdf")));
  EXPECT_FALSE(QFile::exists(stored("kh100001_3.pdf")));
}

TEST_F(ContractLogic, ListSearchMatchesNormalisedNamesAndTheWholeToDay) {
  for (const QString& name : {QString("甲'乙%协议"), QString("设备(二期)-采购")}) {
    TContractInput in = ContractDb::input(false, name);
    ASSERT_EQ(SaveContract(in).refusal, "");
  }
  ExecSql("update tzb_htgl set ht_rq=? where ht_sn='100002'", {HtToday() + " 18:30:00"});
  const auto count = [](bool customer, const QString& key, const QString& to = HtToday()) {
    const TQueryStatement st = ContractListStatement({customer, "2000-01-01", to, key});
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    return q.recordCount();
  };
  struct Case {
    QString key;
    int rows;
  };
  const Case cases[] = {{"", 2}, {"甲'乙", 1}, {"%协议", 1}, {"(二期)-", 1}, {"丙供", 2}, {"s1", 2}, {"SB", 1}, {"无", 0}};
  for (const Case& c : cases) EXPECT_EQ(count(false, c.key), c.rows) << c.key.toStdString();
  EXPECT_EQ(count(true, ""), 0);  // customer contracts only
  EXPECT_EQ(count(false, "", QDate::currentDate().addDays(-1).toString("yyyy-MM-dd")), 0);
}

// ============================================================================ FTP transfers

// An FTP server with explicit TLS on 127.0.0.1 (pyftpdlib), one account, its folder "ht".
// cutNext() makes it cut the next uploads or downloads short the way a broken data channel
// does: the server keeps (or sends) only the first bytes and still answers that all went well.
class FtpServer {
public:
  FtpServer() {
    const QString cert = dir_.filePath("cert.pem"), key = dir_.filePath("key.pem");
    QProcess ssl;
    ssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                          "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (!ssl.waitForFinished(60000) || ssl.exitCode() != 0) return;
    QDir(dir_.path()).mkpath("root/ht");
    const QString script = QStringLiteral(R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
from pyftpdlib.filesystems import AbstractedFS
import os
CUTS = sys.argv[4]
def take(kind):
    try:
        w, r = open(CUTS).read().split()
    except Exception:
        return False
    n = {'w': int(w), 'r': int(r)}
    if n[kind] <= 0:
        return False
    n[kind] -= 1
    open(CUTS, 'w').write('%d %d' % (n['w'], n['r']))
    return True
class Cut:
    def __init__(self, f, limit):
        self.f, self.left = f, limit
    def write(self, b):
        keep = b[:max(self.left, 0)]
        self.left -= len(keep)
        self.f.write(keep)
        return len(b)
    def read(self, n=-1):
        if self.left <= 0:
            return b''
        b = self.f.read(min(n, self.left) if n >= 0 else self.left)
        self.left -= len(b)
        return b
    def __getattr__(self, name):
        return getattr(self.f, name)
def mode():
    try:
        return open(CUTS + '.mode').read().strip()
    except Exception:
        return ''
class Drop(Cut):
    def __init__(self, f, limit, channel):
        Cut.__init__(self, f, limit)
        self.channel = channel
    def write(self, b):
        n = Cut.write(self, b)
        if self.left <= 0:
            self.channel.close()  # the connection drops in the middle of the file
        return n
class CutFS(AbstractedFS):
    def open(self, filename, mode_):
        writing = 'w' in mode_ or 'a' in mode_
        # Unbuffered: the server answers 226 before it closes the file, and a SIZE right after
        # would otherwise see the bytes still in its buffer missing.
        f = open(filename, mode_, buffering=0) if writing and 'b' in mode_ else super().open(filename, mode_)
        if writing and mode() == 'drop':
            return Drop(f, 1000, self.cmd_channel)
        if take('w' if writing else 'r'):
            return Cut(f, 1000)
        return f
class Dtp(TLS_DTPHandler):
    # A client may finish the data channel's TLS handshake before it sends the transfer command.
    def readable(self):
        if self._ssl_requested and not self._ssl_established:
            return True
        return super().readable()
a = DummyAuthorizer()
a.add_user('ht', 'secret', sys.argv[1], perm='elradfmwMT')
class Handler(TLS_FTPHandler):
    def ftp_RNTO(self, path):
        if mode() == 'norename':
            self.respond('550 Rename refused.')
            return
        return TLS_FTPHandler.ftp_RNTO(self, path)
    def ftp_SIZE(self, path):
        if mode() == 'badsize':
            self.respond('213 7')
            return
        return TLS_FTPHandler.ftp_SIZE(self, path)
h = Handler
h.certfile = sys.argv[2]
h.keyfile = sys.argv[3]
h.authorizer = a
h.dtp_handler = Dtp
h.abstracted_fs = CutFS
h.tls_control_required = True
h.tls_data_required = True
h.auth_failed_timeout = 0
s = FTPServer(('127.0.0.1', 0), h)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever()
)");
    proc_.start("/usr/bin/python3", {"-c", script, root(), cert, key, dir_.filePath("cuts")});
    if (!proc_.waitForReadyRead(30000)) return;
    port_ = QString::fromUtf8(proc_.readLine()).trimmed();
    ca_ = cert;
  }
  ~FtpServer() {
    proc_.kill();
    proc_.waitForFinished(5000);
  }
  bool up() const { return !port_.isEmpty(); }
  // The next `uploads` stored files and the next `downloads` sent files keep 1,000 bytes.
  void cutNext(int uploads, int downloads) const {
    QFile f(dir_.filePath("cuts"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(uploads) + " " + QByteArray::number(downloads));
  }
  // How the server misbehaves from now on: "norename" refuses every rename, "badsize" gives
  // 7 as every file's size, "drop" closes the connection after a stored file's first 1,000
  // bytes; "" behaves.
  void misbehave(const QString& mode) const {
    QFile f(dir_.filePath("cuts.mode"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(mode.toUtf8());
  }
  QString root() const { return dir_.filePath("root"); }
  QString folderFile(const QString& name) const { return root() + "/ht/" + name; }
  TFtpSettings settings(const QString& password = "secret") const {
    TFtpSettings s{"127.0.0.1", "ht", password, port_, "ht"};
    s.caFile = ca_;
    s.timeoutSeconds = 10;
    return s;
  }

private:
  QTemporaryDir dir_;
  QProcess proc_;
  QString port_, ca_;
};

class ContractFtp : public ContractLogic {
protected:
  FtpServer server;
  // Puts the settings into tzb_ftpcs as the settings dialog saves them.
  void useServer(const QString& password = "secret") {
    SaveFtpSettings(server.settings(password));
    // This workplace trusts the test server's certificate as a private server's.
    QDir().mkpath(ProgramDir() + "/settings");
    QFile::remove(ProgramDir() + "/settings/ftpca.pem");
    QFile::copy(server.settings().caFile, ProgramDir() + "/settings/ftpca.pem");
  }
};

TEST_F(ContractFtp, SettingsKeepThePasswordProtectedAndReadOldPlainValues) {
  useServer();
  const QString stored = Text("select ftp_pwd from tzb_ftpcs");
  EXPECT_TRUE(IsProtectedSecret(stored));
  EXPECT_FALSE(stored.contains("secret"));
  EXPECT_EQ(ReadFtpSettings().password, "secret");
  ExecSql("update tzb_ftpcs set ftp_pwd='plain1'");
  EXPECT_EQ(ReadFtpSettings().password, "plain1");
  SaveFtpSettings(ReadFtpSettings());
  EXPECT_TRUE(IsProtectedSecret(Text("select ftp_pwd from tzb_ftpcs")));
  EXPECT_EQ(RowCount("tzb_ftpcs"), 1);
}

TEST_F(ContractFtp, UploadOnSaveAndDownloadForTheViewer) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  TContractInput in = ContractDb::input(true, "销售合同");
  in.files[0] = file("a.pdf", QByteArray("%PDF\0\r\n\x01", 8));
  in.files[1] = file("b.bin", "second");
  const TContractSaveResult r = SaveContract(in);
  ASSERT_EQ(r.refusal, "");
  EXPECT_FALSE(r.ftpFailed);
  EXPECT_EQ(ReadHtFile(server.folderFile("kh100001.pdf")), QByteArray("%PDF\0\r\n\x01", 8));  // binary
  EXPECT_EQ(Text("select ht_path from tzb_htgl"), kContractRemotePath);

  // Another workplace changed the server copy: the viewer fetches it over the local one.
  WriteHtFile(server.folderFile("kh100001_2.bin"), "changed");
  bool failed = true;
  EXPECT_EQ(FetchContractAttachment("kh100001_2.bin", &failed), stored("kh100001_2.bin"));
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadHtFile(stored("kh100001_2.bin")), "changed");

  // A download that fails (no such server file) leaves the local copy as it was.
  QFile::remove(server.folderFile("kh100001_2.bin"));
  EXPECT_EQ(FetchContractAttachment("kh100001_2.bin", &failed), stored("kh100001_2.bin"));
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadHtFile(stored("kh100001_2.bin")), "changed");
  EXPECT_EQ(QDir(ProgramDir() + "/tzbht").entryList(QDir::Files).size(), 2);  // no partial file left
}

TEST_F(ContractFtp, WrongPasswordShowsTheFailureAndKeepsRowAndCopies) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer("wrong");
  TContractInput in = ContractDb::input(false, "采购合同");
  in.files[0] = file("a.pdf", "A");
  const TContractSaveResult r = SaveContract(in);
  EXPECT_TRUE(r.ftpFailed);
  EXPECT_EQ(RowCount("tzb_htgl"), 1);
  EXPECT_EQ(ReadHtFile(stored("ghs100001.pdf")), "A");
  EXPECT_FALSE(QFile::exists(server.folderFile("ghs100001.pdf")));
  // The viewer cannot log in: the folder is opened in place of the file, the copy unchanged.
  bool failed = false;
  EXPECT_EQ(FetchContractAttachment("ghs100001.pdf", &failed), ProgramDir() + "/tzbht");
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadHtFile(stored("ghs100001.pdf")), "A");
  // A port that is no number fails the same way without a connection.
  ExecSql("update tzb_ftpcs set ftp_port='2x'");
  EXPECT_EQ(FtpUpload(ReadFtpSettings(), stored("ghs100001.pdf"), "ghs100001.pdf"), FtpOutcome::NotConnected);
}

// A cut upload never replaces the server copy: the second try goes through whole, a second cut
// keeps the earlier copy and is reported, and a modified contract's save says so.
TEST_F(ContractFtp, CutUploadsLeaveTheServerCopyWholeOrAreReported) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  const auto content = [](int i) {
    QByteArray b(1 << 20, char('a' + i % 26));
    b[0] = char(i);
    return b;
  };
  const TFtpSettings ftp = ReadFtpSettings();
  const QString local = ProgramDir() + "/big.bin";
  QByteArray onServer;
  int reported = 0;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    WriteHtFile(local, content(i));
    server.cutNext(i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0, 0);  // both tries cut, the first one cut, none
    const FtpOutcome o = FtpUpload(ftp, local, "big.bin");
    if (i % 3 == 0) {
      EXPECT_EQ(o, FtpOutcome::Failed);
      ++reported;
    } else {
      EXPECT_EQ(o, FtpOutcome::Done);
      onServer = content(i);
    }
    if (!onServer.isEmpty()) EXPECT_TRUE(ReadHtFile(server.folderFile("big.bin")) == onServer);
    else EXPECT_FALSE(QFile::exists(server.folderFile("big.bin")));
    // No temporary copy stays behind.
    EXPECT_EQ(QDir(server.root() + "/ht").entryList(QDir::Files), onServer.isEmpty() ? QStringList() : QStringList{"big.bin"});
  }
  EXPECT_EQ(reported, 10);

  // Through the entry dialog's save: the row is saved all the same and the user is told.
  TContractInput in = ContractDb::input(false, "采购合同");
  in.files[0] = file("a.pdf", QByteArray(5000, 'A'));
  const TContractSaveResult first = SaveContract(in);
  ASSERT_FALSE(first.ftpFailed);
  server.cutNext(2, 0);
  in.modify = true;
  in.contractSn = first.contractSn;
  in.files[0] = file("a2.pdf", QByteArray(6000, 'B'));
  const TContractSaveResult r = SaveContract(in);
  EXPECT_TRUE(r.ftpFailed);
  EXPECT_EQ(ReadHtFile(server.folderFile("ghs100001.pdf")), QByteArray(5000, 'A'));
}

// A download that comes back short is dropped and reported; the local copy stays as it was.
TEST_F(ContractFtp, ShortDownloadIsReportedAndNotOpened) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  TContractInput in = ContractDb::input(true, "销售合同");
  in.files[0] = file("a.pdf", QByteArray(5000, 'A'));
  ASSERT_FALSE(SaveContract(in).ftpFailed);
  WriteHtFile(server.folderFile("kh100001.pdf"), QByteArray(8000, 'C'));  // changed elsewhere
  server.cutNext(0, 1);
  bool failed = false;
  EXPECT_EQ(FetchContractAttachment("kh100001.pdf", &failed), stored("kh100001.pdf"));
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadHtFile(stored("kh100001.pdf")), QByteArray(5000, 'A'));
  EXPECT_EQ(QDir(ProgramDir() + "/tzbht").entryList(QDir::Files), QStringList{"kh100001.pdf"});
  // Workstation B without a local copy gets nothing to open but the report.
  QFile::remove(stored("kh100001.pdf"));
  server.cutNext(0, 1);
  EXPECT_EQ(FetchContractAttachment("kh100001.pdf", &failed), stored("kh100001.pdf"));
  EXPECT_TRUE(failed);
  EXPECT_FALSE(QFile::exists(stored("kh100001.pdf")));
  // Uncut, the server's copy arrives whole.
  EXPECT_EQ(FetchContractAttachment("kh100001.pdf", &failed), stored("kh100001.pdf"));
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadHtFile(stored("kh100001.pdf")), QByteArray(8000, 'C'));
}

// Names that would leave the configured folder are refused before any connection.
TEST_F(ContractFtp, RemoteNamesOutsideTheFolderAreRefused) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  const TFtpSettings ftp = ReadFtpSettings();
  const QString local = ProgramDir() + "/x.bin";
  WriteHtFile(local, "x");
  for (const char* name : {"../x.bin", "..", "sub/x.bin", "sub\\x.bin", "/x.bin", "x\r\nDELE y"}) {
    EXPECT_EQ(FtpUpload(ftp, local, name), FtpOutcome::Failed) << name;
    EXPECT_EQ(FtpDownload(ftp, name, local), FtpOutcome::Failed) << name;
  }
  EXPECT_FALSE(QFile::exists(server.root() + "/x.bin"));
  EXPECT_TRUE(QDir(server.root() + "/ht").entryList(QDir::Files).isEmpty());
  EXPECT_EQ(ReadHtFile(local), "x");
}

// A server that refuses the rename, gives a wrong size or drops the connection in the middle
// of the file: the earlier server copy stays whole, no temporary copy stays behind or takes the
// stored name, and the upload is reported; a download checked against a wrong size is dropped.
TEST_F(ContractFtp, MisbehavingServersNeverLeaveACutOrTemporaryCopy) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  const TFtpSettings ftp = ReadFtpSettings();
  const QString local = ProgramDir() + "/c.bin";
  const QByteArray good(20000, 'G');
  WriteHtFile(local, good);
  ASSERT_EQ(FtpUpload(ftp, local, "c.bin"), FtpOutcome::Done);
  WriteHtFile(local, QByteArray(30000, 'N'));
  for (const char* mode : {"norename", "badsize", "drop"}) {
    SCOPED_TRACE(mode);
    server.misbehave(QString::fromLatin1(mode));
    EXPECT_NE(FtpUpload(ftp, local, "c.bin"), FtpOutcome::Done);  // told "FTP连接失败！" either way
    server.misbehave({});
    EXPECT_EQ(ReadHtFile(server.folderFile("c.bin")), good);
    EXPECT_EQ(QDir(server.root() + "/ht").entryList(QDir::Files), QStringList{"c.bin"});
  }
  // A download whose size the server misstates is dropped; the local copy stays.
  const QString copy = ProgramDir() + "/copy.bin";
  WriteHtFile(copy, "old");
  server.misbehave("badsize");
  EXPECT_EQ(FtpDownload(ftp, "c.bin", copy), FtpOutcome::Failed);
  server.misbehave({});
  EXPECT_EQ(ReadHtFile(copy), "old");
  // A file that is not on the server: reported, nothing written.
  QFile::remove(copy);
  EXPECT_EQ(FtpDownload(ftp, "missing.bin", copy), FtpOutcome::Failed);
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_EQ(FtpDownload(ftp, "c.bin", copy), FtpOutcome::Done);
  EXPECT_EQ(ReadHtFile(copy), good);
}

// Names: a unicode name and a name as long as the server's file system takes go and come back
// whole; empty names, control characters and names that leave the folder are refused.
TEST_F(ContractFtp, RemoteNamesUnicodeLongAndRefused) {
  ASSERT_TRUE(server.up()) << "pyftpdlib server did not start";
  useServer();
  const TFtpSettings ftp = ReadFtpSettings();
  const QString local = ProgramDir() + "/n.bin";
  WriteHtFile(local, QByteArray(3000, 'U'));
  for (const QString& name : {QStringLiteral("合同（二）附件 v2.pdf"), QString(250, u'L') + QStringLiteral(".pdf")}) {
    SCOPED_TRACE(name.left(20).toStdString());
    EXPECT_EQ(FtpUpload(ftp, local, name), FtpOutcome::Done);
    EXPECT_EQ(ReadHtFile(server.folderFile(name)), QByteArray(3000, 'U'));
    const QString back = ProgramDir() + "/back.bin";
    EXPECT_EQ(FtpDownload(ftp, name, back), FtpOutcome::Done);
    EXPECT_EQ(ReadHtFile(back), QByteArray(3000, 'U'));
    QFile::remove(server.folderFile(name));
  }
  for (const QString& name : {QString(), QStringLiteral("  "), QStringLiteral("a\x01b"), QStringLiteral("a\tb"),
                              QStringLiteral("a..b"), QStringLiteral("..\\x")}) {
    EXPECT_EQ(FtpUpload(ftp, local, name), FtpOutcome::Failed) << name.toStdString();
    EXPECT_EQ(FtpDownload(ftp, name, local), FtpOutcome::Failed) << name.toStdString();
  }
  EXPECT_TRUE(QDir(server.root() + "/ht").entryList(QDir::Files).isEmpty());
}

// ================================================================================ the forms

class ContractForm : public ContractLogic {
protected:
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
};

TEST_F(ContractForm, EntryDialogSavesAndTheListShowsViewsAndDeletes) {
  RegisterContractForms();
  Session().ContractsEnabled = "1";
  TF_Htgl list;
  list.show();
  EXPECT_EQ(list.grid->rowCount(), 0);
  list.comType->setCurrentIndex(1);  // customer contracts
  const QString chosen = file("报价单.pdf", "Q");
  {
    DialogScript d;
    d.choose(chosen);
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* sele = dynamic_cast<TF_Htgl_Sele*>(dlg);
      if (!sele) return int(QDialog::Rejected);
      sele->show();
      EXPECT_FALSE(sele->btnOkClick());  // no partner yet
      sele->btnPartner->click();
      sele->panel->filter("K1");
      EXPECT_TRUE(sele->panel->pick());
      sele->tName->setText("年度供货合同");
      sele->browse(1);
      sele->tNote->setPlainText("按月结算");
      QCoreApplication::processEvents();
      EXPECT_TRUE(sele->grab().save(screens() + "/htgl_sele.png"));
      sele->btnOkClick();
      sele->hide();
      return sele->result();
    });
    list.btnAddClick();
    EXPECT_EQ(d.texts().value(0), "必须选择合同单位！");
  }
  ASSERT_EQ(list.grid->rowCount(), 1);
  EXPECT_EQ(list.grid->value(0, "ghs_name").toString(), "甲(上海)-公司");
  EXPECT_EQ(list.grid->value(0, "ht_fjname").toString(), "报价单.pdf");
  EXPECT_TRUE(list.grid->columnByField("gl_djh")->visible());
  EXPECT_FALSE(list.grid->columnByField("ht_path")->visible());
  QCoreApplication::processEvents();
  ASSERT_TRUE(list.grab().save(screens() + "/htgl.png"));

  // The viewer shows the contract; a click opens the local copy (no server set).
  QStringList opened;
  SetDesktopOpener([&](const QUrl& u) { opened << u.toLocalFile(); });
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* v = dynamic_cast<TF_Htgl_Chakan*>(dlg);
      if (!v) return int(QDialog::Rejected);
      v->show();
      EXPECT_EQ(v->lName->text(), "年度供货合同");
      EXPECT_EQ(v->lFj[0]->text(), "报价单.pdf");
      v->openAttachment(1);
      v->hide();
      return int(QDialog::Accepted);
    });
    list.btnChakanClick();
  }
  SetDesktopOpener({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), "kh100001.pdf");

  DialogScript d;
  d.answer(MsgResult::Yes);
  list.btn_DeleClick();
  EXPECT_EQ(list.grid->rowCount(), 0);
  EXPECT_FALSE(QFile::exists(stored("kh100001.pdf")));
  list.hide();
}

TEST_F(ContractForm, AddContractOnTheSalesFormOpensTheEntryDialog) {
  RegisterContractForms();
  Session().ContractsEnabled = "1";
  TF_Spxs f;
  f.FormActivate();
  Session().PickedCustomerSn = "K1";
  QString shownPartner;
  bool partnerLocked = false;
  ScopedModalRunner run([&](QDialog* dlg) {
    auto* sele = dynamic_cast<TF_Htgl_Sele*>(dlg);
    if (!sele) return int(QDialog::Rejected);
    sele->show();
    shownPartner = sele->tPartner->text();
    partnerLocked = !sele->btnPartner->isEnabled();
    sele->tName->setText("门店供货");
    sele->btnOkClick();
    sele->hide();
    return sele->result();
  });
  f.btnHtClick();
  EXPECT_EQ(shownPartner, "甲(上海)-公司");
  EXPECT_TRUE(partnerLocked);
  EXPECT_EQ(f.LHtMsg->text(), "合同编号：100001");
  EXPECT_EQ(Text("select ht_type||'/'||ghs_sn||'/'||ht_name from tzb_htgl"), "kh/K1/门店供货");
  Session().DialogArgument.clear();
}

TEST_F(ContractForm, SettingsDialogShowsPortTwentyOneAndSavesOneRow) {
  TF_Htgl_Ftp f;
  f.show();
  EXPECT_EQ(f.tPort->text(), "21");
  EXPECT_EQ(f.tIp->text(), "");
  f.tIp->setText(" 10.0.0.5 ");
  f.tPwd->setText("pw");
  ASSERT_TRUE(f.btnOKClick());
  EXPECT_EQ(Text("select ftp_ip||'/'||ftp_port from tzb_ftpcs"), "10.0.0.5/21");
  EXPECT_EQ(ReadFtpSettings().password, "pw");
}

// Saving and deleting a contract ask the contracts window's right (rcgl 3) of the account as
// it stands when they write: without it, or with it withdrawn after the window let him in, the
// operator is refused with the main window's text and nothing is written; the administrator
// and an operator holding it do both.
TEST_F(ContractLogic, SavingAndDeletingAskTheWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  const QString sn = SaveContract(ContractDb::input(false, "年度采购")).contractSn;
  ASSERT_FALSE(sn.isEmpty());
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"SaveContract", [] { SaveContract(ContractDb::input(false, "季度采购")); }},
      {"DeleteContractAndLink", [sn] { DeleteContractAndLink(sn); }},
      {"SaveFtpSettings", [] {
         TFtpSettings f;
         f.host = QStringLiteral("127.0.0.1");
         f.user = QStringLiteral("his-own");
         f.password = QStringLiteral("his-code");
         f.port = QStringLiteral("21");
         f.folder = QStringLiteral("contracts");
         SaveFtpSettings(f);
       }},
  };
  const struct {
    const char* actor;
    void (*afterTheWindowsCheck)();
    bool refused;
  } actors[] = {{"nobody", nullptr, true}, {"gone", nullptr, true}, {"boss", &rl::WithdrawEveryRight, true},
                {"chief", nullptr, false}, {"boss", nullptr, false}};
  for (const auto& a : actors) {
    for (const auto& [name, run] : writes) {
      SCOPED_TRACE(std::string(a.actor) + (a.afterTheWindowsCheck ? " withdrawn " : " ") + name);
      TestUndo undo;
      rl::Login(QString::fromLatin1(a.actor));
      if (a.afterTheWindowsCheck) {
        ASSERT_TRUE(HasRight(QStringLiteral("rcgl"), 3));
        a.afterTheWindowsCheck();
      }
      const QString before = DatabaseSnapshot();
      QString refusal;
      try {
        run();
      } catch (const AppError& e) {
        refusal = e.message();
      }
      EXPECT_EQ(refusal.toStdString(), a.refused ? MenuRefusalText(QStringLiteral("合同管理！")).toStdString() : std::string());
      EXPECT_EQ(DatabaseSnapshot() == before, a.refused);
      rl::Logout();
    }
  }
}

}  // namespace
