#pragma once
// Dialogs that exist only for an opener: the opener hands its context over, the registry
// creates the dialog of that class with it, and the dialog runs modally. A registered name
// opened without a context (from a menu, say) creates nothing.
#include "forms/formhost.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

// Registers name for the dialogs of one purchase kind, each built from the context in next.
template <class Dialog, class Context, class Kind>
void RegisterHandedOver(const QString& name, Kind kind, std::optional<Context>& next) {
  RegisterForm(name, [kind, &next](QWidget* owner) -> QDialog* {
    if (!next || next->kind != kind) return nullptr;
    auto* dialog = new Dialog(*next, owner);
    next.reset();
    return dialog;
  });
}

// Creates the registered dialog for the context; null when the build has none of that name.
template <class Dialog, class Context>
std::unique_ptr<Dialog> CreateHandedOver(const QString& name, std::optional<Context>& next, const Context& ctx,
                                         QWidget* owner) {
  next = ctx;
  std::unique_ptr<QDialog> created(CreateRegisteredForm(name, owner));
  next.reset();
  auto* dialog = dynamic_cast<Dialog*>(created.get());
  if (!dialog) return nullptr;
  created.release();
  return std::unique_ptr<Dialog>(dialog);
}
