#pragma once
// What an approval says when another workstation approved, or deleted, the document while it
// was being approved here: nothing is written twice, and nobody is told of an approval that
// did not happen on their workstation. The texts are those of every change of an approval.
#include "base/writecheck.h"
