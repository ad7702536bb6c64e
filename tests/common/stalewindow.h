#pragma once
// Stale windows for the random drivers: a window read a line of a document into its grid, then
// another window saved the draft, approved the document (or cancelled and approved it again),
// deleted it, or the window shows another document; the stale window now calls one of the
// kind's line writers with the scope it believes in. Nothing may change: the line is no
// longer the window's draft's nor the named pending document's. The books stay whole.
#include <cmath>
#include <functional>

#include "common/randomsteps.h"
#include "document/linegate.h"
#include "platform/dialogs.h"

// What a driver tells about one kind of document.
struct StaleKind {
  const char* name;
  // A document with lines on a fresh number: pending (a saved header) or the operator's draft.
  // Empty when it could not be made.
  std::function<QString(bool pending)> make;
  std::function<qint64(const QString& number)> firstLine;
  std::function<bool(const QString& number)> save;     // the draft becomes a pending document
  std::function<bool(const QString& number)> approve;  // a pending document is approved
  std::function<bool(const QString& number)> cancel;   // an approved document is pending again
  std::function<bool(const QString& number)> remove;   // a pending document is deleted
  // The kind's line writers as a window calls them: the scope it believes in, the line, and a
  // figure the dialog accepts. True when the writer changed something.
  struct Writer {
    const char* name;
    std::function<bool(const TLineScope& scope, qint64 line, double value)> write;
  };
  QList<Writer> writers;
};

class StaleWindows {
public:
  enum class Since { Saved, Approved, ApprovedAgain, Deleted, OtherDocument };

  StaleWindows(RandomSteps& steps, QList<StaleKind> kinds) : steps_(steps), kinds_(std::move(kinds)) {}

  void run(int count, const LedgerCheckOptions& o) {
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
      const StaleKind& k = kinds_[steps_.index(kinds_.size())];
      SCOPED_TRACE(QStringLiteral("step %1, %2").arg(i).arg(QLatin1String(k.name)).toStdString());
      staleEdit(k);
      RandomSteps::checkBooks(o);
    }
  }

  int refused = 0;

private:
  // Runs one of the document's changes (refusals are answered Yes and may throw).
  static bool tried(const std::function<bool(const QString&)>& f, const QString& no) {
    DialogScript s;
    for (int i = 0; i < 6; ++i) s.answer(MsgResult::Yes);
    try {
      return f && f(no);
    } catch (const AppError&) {
      return false;
    }
  }

  void staleEdit(const StaleKind& k) {
    const Since since = Since(steps_.index(5));
    const QString no = k.make(since != Since::Saved);
    if (no.isEmpty()) return;
    const qint64 line = k.firstLine(no);
    if (!line) return;
    TLineScope scope = TLineScope::Pending(no);
    switch (since) {
      case Since::Saved:
        scope = TLineScope::Draft(no);
        if (!tried(k.save, no)) return;
        break;
      case Since::Approved:
      case Since::ApprovedAgain:
        if (!tried(k.approve, no)) return;
        if (since == Since::ApprovedAgain && (!tried(k.cancel, no) || !tried(k.approve, no))) return;
        break;
      case Since::Deleted:
        if (!tried(k.remove, no)) return;
        break;
      case Since::OtherDocument: {
        const QString other = k.make(true);
        if (other.isEmpty()) return;
        scope = TLineScope::Pending(other);
        break;
      }
    }
    const StaleKind::Writer& w = k.writers[steps_.index(k.writers.size())];
    const QString before = DatabaseSnapshot();
    DialogScript s;
    for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
    bool edited = false;
    try {
      edited = w.write(scope, line, std::round(steps_.pick(2, 9)));
    } catch (const AppError&) {
      edited = false;
    }
    EXPECT_FALSE(edited) << w.name << " of a stale window wrote line " << line << " of " << no.toStdString();
    if (edited) return;
    ++refused;
    EXPECT_TRUE(DatabaseSnapshot() == before) << w.name << " of a stale window, refused, wrote";
  }

  RandomSteps& steps_;
  QList<StaleKind> kinds_;
};
