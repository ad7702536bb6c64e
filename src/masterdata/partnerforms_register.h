#pragma once
// Registers the customer, supplier, classification, warehouse and staff windows with the
// form registry, so the main window and other subsystems open them by class name.
void RegisterPartnerForms();
