// The gate over many lines at once: it writes exactly the lines the one-line gate writes, in
// every chunk of a large document, and nothing of a document approved meanwhile, of another
// login's draft, of another draft of the same login, or a line gone meanwhile.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/docspec.h"
#include "document/linegate.h"
#include "ledger/postfixture.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kPending = QStringLiteral("XS25011010001");
const QString kDraft = QStringLiteral("XS25011010002");
const QString kOtherDraft = QStringLiteral("XS25011010003");

class LineGate : public ::testing::Test {
protected:
  PostingDb db;
  TDocSpec xs;
  void SetUp() override {
    FillSpecFromKind(xs, "XS");
    Session().CurOperatorName = "amy";
    ExecSql("insert into tzb_lsxsd (gl_djh, ls_status, a_name) values (?, 0, 'bob')", {kPending});
    // 300 lines of the pending document (past two chunks), bob's and amy's under it alike.
    ExecSql("with recursive n(i) as (select 1 union all select i+1 from n where i<300) insert into tzb_lsxssp (gl_djh, "
            "g_sn, a_name) select ?, 'G1', case when i%2=0 then 'amy' else 'bob' end from n",
            {kPending});
    // Drafts under no header: amy's two, bob's under amy's number.
    for (const auto& [no, op] : {std::pair{kDraft, "amy"}, std::pair{kDraft, "amy"}, std::pair{kDraft, "bob"},
                                 std::pair{kOtherDraft, "amy"}})
      ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name) values (?, 'G2', ?)", {no, QString::fromLatin1(op)});
  }
  // The ids of every line, and one deleted meanwhile.
  static QList<qint64> everyLine() {
    TQuery q;
    OpenQuery(q, "select id from tzb_lsxssp order by id");
    QList<qint64> ids;
    for (const QVariantList& r : q.rows()) ids << r.value(0).toLongLong();
    ids << ids.last() + 1000;
    return ids;
  }
  static QSet<qint64> written() {
    TQuery q;
    OpenQuery(q, "select id from tzb_lsxssp where ls_cbj=7");
    QSet<qint64> ids;
    for (const QVariantList& r : q.rows()) ids << r.value(0).toLongLong();
    return ids;
  }
  static QSet<qint64> linesWhere(const QString& cond) {
    TQuery q;
    OpenQuery(q, "select id from tzb_lsxssp where " + cond);
    QSet<qint64> ids;
    for (const QVariantList& r : q.rows()) ids << r.value(0).toLongLong();
    return ids;
  }
  // What each gate writes given every line, each undone after.
  QSet<qint64> byOneStatement(const TLineScope& scope) {
    QList<QVariantList> rows;
    for (qint64 id : everyLine()) rows << QVariantList{id, 7};
    return undone([&] { GatedLinesUpdate(xs, "tzb_lsxssp", scope, "i,c", "ls_cbj=v.c", rows); });
  }
  QSet<qint64> lineByLine(const TLineScope& scope) {
    return undone([&] {
      for (qint64 id : everyLine()) GatedLineUpdate(xs, "tzb_lsxssp", scope, id, "ls_cbj=?", {7});
    });
  }
  // The lines a write leaves written, the write then taken back.
  static QSet<qint64> undone(const std::function<void()>& write) {
    ExecSql("savepoint gate_w");
    write();
    const QSet<qint64> ids = written();
    ExecSql("rollback to gate_w");
    ExecSql("release gate_w");
    return ids;
  }
};

TEST_F(LineGate, ManyLinesPassExactlyWhereOneLinePasses) {
  const struct {
    const char* name;
    TLineScope scope;
    std::function<void()> meanwhile;
    QString expected;  // the lines written
  } cases[] = {
      {"the pending document, every line of it", TLineScope::Pending(kPending), [] {}, "gl_djh='" + kPending + "'"},
      {"the pending document approved meanwhile", TLineScope::Pending(kPending),
       [] { ExecSql("update tzb_lsxsd set ls_status=1"); }, "0"},
      {"the pending document deleted meanwhile", TLineScope::Pending(kPending), [] { ExecSql("delete from tzb_lsxsd"); },
       "0"},
      {"a draft number named as pending", TLineScope::Pending(kDraft), [] {}, "0"},
      {"amy's draft: not bob's lines under it", TLineScope::Draft(kDraft), [] {},
       "gl_djh='" + kDraft + "' and a_name='amy'"},
      {"amy's draft saved meanwhile by another desk", TLineScope::Draft(kDraft),
       [] { ExecSql("insert into tzb_lsxsd (gl_djh, ls_status, a_name) values (?, 0, 'amy')", {kDraft}); }, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExecSql("savepoint gate_c");
    c.meanwhile();
    const QSet<qint64> many = byOneStatement(c.scope);
    EXPECT_EQ(many, lineByLine(c.scope));
    EXPECT_EQ(many, linesWhere(c.expected));
    ExecSql("rollback to gate_c");
    ExecSql("release gate_c");
  }
  EXPECT_EQ(linesWhere("gl_djh='" + kPending + "'").size(), 300);
}

}  // namespace
