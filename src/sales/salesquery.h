#pragma once
// The three views of sales documents for the kit's query tab: documents, a summary per
// goods, and the lines in detail, over the documents dated in a range.
#include "document/docwidgets.h"

TDocQuerySpec SalesQuerySpec();
