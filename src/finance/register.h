#pragma once
// Registers the windows of cash, expenses, assets and financial reports for the main window.
void RegisterFinanceForms();
