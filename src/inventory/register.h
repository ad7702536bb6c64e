#pragma once
// Registers the inventory windows for the main window: the current stock query (TF_Kccx),
// its top-bar variant (TF_Kccx2) and the stock transfer (TF_Kcdb).
void RegisterInventoryForms();
