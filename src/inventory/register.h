#pragma once
// Registers the inventory windows for the main window: the current stock query (TF_Kccx),
// its top-bar variant (TF_Kccx2), the stock transfer (TF_Kcdb), the stocktaking (TF_Kcpd), the
// losses and overflows (TF_Bsby), the stock check and average cost dialogs the query opens, the
// opening stock window and the stock reports.
void RegisterInventoryForms();
