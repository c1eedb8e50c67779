// Entry points of the register's write side (apartments_write.cpp) and of the expense columns
// (expense_categories.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"
#include "http/access.h"

namespace dv::handlers {

// Who writes the register (the apartments and their people): administrators and presidents, the legacy
// "administrator" role, and platform administrators. Everyone else who may open a unit only reads it.
bool is_register_writer(const http::TenantAccess& access);
// 403 with the usual refusal unless the caller writes the register.
void require_register_writer(const http::TenantAccess& access);

// apartments_write.cpp
Reply create_apartment(Service&, const Request&);
Reply update_apartment(Service&, const Request&);
Reply deactivate_apartment(Service&, const Request&);
Reply declare_persons(Service&, const Request&);
Reply declare_persons_bulk(Service&, const Request&);
Reply apartment_ledger(Service&, const Request&);
Reply set_apartment_paperless(Service&, const Request&);
Reply paperless_summary(Service&, const Request&);
Reply message_staircases(Service&, const Request&);

// residents.cpp
Reply list_apartment_residents(Service&, const Request&);
Reply add_apartment_resident(Service&, const Request&);
Reply update_apartment_resident(Service&, const Request&);
Reply moderate_apartment_resident(Service&, const Request&);
Reply apartment_ownership(Service&, const Request&);
Reply add_apartment_co_owner(Service&, const Request&);
Reply add_apartment_tenant(Service&, const Request&);

// payments_overview.cpp
Reply apartment_payments_overview(Service&, const Request&);

// expense_categories.cpp
Reply list_expense_categories(Service&, const Request&);
Reply create_expense_category(Service&, const Request&);
Reply update_expense_category(Service&, const Request&);
Reply delete_expense_category(Service&, const Request&);
Reply list_utility_types(Service&, const Request&);

}  // namespace dv::handlers
