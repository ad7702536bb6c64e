#pragma once
// Registers the windows of receivables and payables for the main window and the queries
// that open them by name.
void RegisterReceivablesForms();
