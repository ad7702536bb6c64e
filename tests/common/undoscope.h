#pragma once
// A test's undo scope: everything written inside it is rolled back at its end. It is the test's
// own arrangement, not a write of the program, so the messages the code under test shows inside
// it do not count as shown while a write holds the database (the code's own transactions nest
// in it and are not seen as writes of their own either).
#include "base/datamodule.h"
#include "platform/dialogs.h"

class TestUndo {
public:
  TestUndo() { NoteWriteLock(false); }
  ~TestUndo() { NoteWriteLock(true); }
  TestUndo(const TestUndo&) = delete;
  TestUndo& operator=(const TestUndo&) = delete;

private:
  Transaction tx_;  // begun before the constructor's body, rolled back after the destructor's
};
