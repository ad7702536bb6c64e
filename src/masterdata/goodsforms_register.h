#pragma once
// Registers the goods windows (goods list, entry, lookup lists, pictures) with the form
// registry, so the main window and other subsystems open them by class name.
void RegisterGoodsForms();
