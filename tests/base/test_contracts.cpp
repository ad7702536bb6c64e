/*
 * Checks contract linking, deletion and file lookup against real rows and real files. Each test
 * inserts rows into tzb_htgl, creates the files it needs under the program folder, calls the
 * contract routine and then looks at both the table and the disk. The fixture is built anew for
 * each test, so the row counts include only the rows that test added.
 */
#include "base/contracts.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"

#include <QDir>
#include <QFile>

class ContractTest : public SessionDbTest {
protected:
  // A file argument left out is a null QString and is bound as NULL, while an explicit "" is
  // stored as an empty text, so both kinds of absent file get tested. ghs_sn and gl_djh start as
  // '' because || with a NULL operand yields NULL, and the check on an unlinked row expects "|".
  static void Contract(const QString& sn, const QString& f1 = {}, const QString& f2 = {}, const QString& f3 = {}) {
    ExecSql("insert into tzb_htgl (ht_sn, ghs_sn, gl_djh, ht_fujian, ht_fujian2, ht_fujian3) values (?, '', '', ?, ?, ?)",
            {sn, f1, f2, f3});
  }
  // The folder is made first because QFile::open does not create one. The file closes when f goes
  // out of scope, before the caller deletes anything.
  static QString Touch(const QString& rel) {
    const QString path = ProgramPath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
  }
};

TEST_F(ContractTest, LinkRecordsPartnerAndDocumentOnlyOnItsOwnRow) {
  Contract("00000001");
  Contract("00000002");
  LinkContract("00000001", "K0001", "XS25010510001");
  EXPECT_EQ(QueryScalar("select ghs_sn || '|' || gl_djh from tzb_htgl where ht_sn='00000001'"), "K0001|XS25010510001");
  EXPECT_EQ(QueryScalar("select ghs_sn || '|' || gl_djh from tzb_htgl where ht_sn='00000002'"), "|");
  // A serial without a row changes nothing and adds nothing.
  LinkContract("00000099", "K0002", "XS25010510002");
  EXPECT_EQ(RowCount("tzb_htgl"), 2);
  EXPECT_EQ(RowCount("tzb_htgl", "gl_djh='XS25010510002'"), 0);
}

TEST_F(ContractTest, DeleteRemovesRowAndItsFilesButNoOthers) {
  const QString a = Touch("tzbht/a.pdf"), b = Touch("tzbht/b.doc"), other = Touch("tzbht/other.pdf");
  Contract("00000001", "a.pdf", "b.doc", "");
  Contract("00000002", "other.pdf");
  DeleteContract("00000001");
  EXPECT_EQ(RowCount("tzb_htgl"), 1);
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_TRUE(QFile::exists(other));
}

TEST_F(ContractTest, DeleteWithEmptyOrMissingFilesStillDeletesTheRow) {
  Contract("00000001");
  Contract("00000002", "gone.pdf", "gone2.pdf", "gone3.pdf");
  DeleteContract("00000001");
  DeleteContract("00000002");
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
}

TEST_F(ContractTest, StoredPathsNeverReachFilesOutsideTheContractFolder) {
  // Files outside tzbht named by stored paths that climb out of it, with both separators:
  // neither may go.
  const QString up = Touch("secret.txt"), data = Touch("data/keep.db");
  Contract("00000001", "../secret.txt", "..\\data\\keep.db");
  DeleteContract("00000001");
  EXPECT_EQ(RowCount("tzb_htgl"), 0);
  EXPECT_TRUE(QFile::exists(up));
  EXPECT_TRUE(QFile::exists(data));
  // The plain name is looked up inside the folder instead.
  const QString inside = Touch("tzbht/secret.txt");
  Contract("00000002", "../secret.txt");
  DeleteContract("00000002");
  EXPECT_FALSE(QFile::exists(inside));
  EXPECT_TRUE(QFile::exists(up));
  const QString abs = Touch("tmp/abs.txt");
  // Only the last part of a path counts: an absolute .../tmp/abs.txt becomes tzbht/abs.txt, while
  // ".." and blanks name no file and give an empty path.
  EXPECT_EQ(ContractFilePath(abs), ProgramPath("tzbht/abs.txt"));
  EXPECT_EQ(ContractFilePath(".."), "");
  EXPECT_EQ(ContractFilePath("  "), "");
}
