// Entry points of the association's configuration: members and pending changes (members.cpp), the
// association record, the fiscal lookup and bank accounts (association_settings.cpp), card payments,
// payment documents and funds (payment_settings.cpp), apartment parameters and areas
// (apartment_parameters.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// members.cpp
Reply list_tenant_users(Service&, const Request&);
// The members and pending changes entry points: invitations and role changes can each be listed,
// confirmed and cancelled, and invitations can also be resent.
Reply invite_tenant_user(Service&, const Request&);
Reply change_tenant_user_role(Service&, const Request&);
Reply remove_tenant_user(Service&, const Request&);
Reply list_tenant_invitations(Service&, const Request&);
Reply confirm_tenant_invitation(Service&, const Request&);
Reply resend_tenant_invitation(Service&, const Request&);
Reply cancel_tenant_invitation(Service&, const Request&);
Reply list_tenant_role_changes(Service&, const Request&);
Reply confirm_tenant_role_change(Service&, const Request&);
Reply cancel_tenant_role_change(Service&, const Request&);

// association_settings.cpp
Reply show_association(Service&, const Request&);
Reply update_association(Service&, const Request&);
// The fiscal lookup of the association settings.
Reply anaf_lookup(Service&, const Request&);
Reply list_bank_accounts(Service&, const Request&);
Reply create_bank_account(Service&, const Request&);
Reply update_bank_account(Service&, const Request&);

// payment_settings.cpp
Reply show_online_payments(Service&, const Request&);
Reply update_online_payments(Service&, const Request&);
Reply verify_online_payments(Service&, const Request&);
Reply enable_online_payments(Service&, const Request&);
Reply disable_online_payments(Service&, const Request&);
Reply payment_confirmation_settings(Service&, const Request&);
Reply list_payment_confirmations(Service&, const Request&);
// Unlike the other entry points, it returns nothing and writes the reply into the given Response
// itself, just as bill_pdf does.
void payment_confirmation_pdf(Service&, const Request&, Response&);
// The funds settings are read and updated through this pair; both live in payment_settings.cpp.
Reply show_funds_settings(Service&, const Request&);
Reply update_funds_settings(Service&, const Request&);

// apartment_parameters.cpp
Reply list_apartment_parameters(Service&, const Request&);
// Apartment parameters are saved here and their earlier values read back through
// apartment_parameter_history.
Reply save_apartment_parameters(Service&, const Request&);
Reply apartment_parameter_history(Service&, const Request&);
Reply list_apartment_groups(Service&, const Request&);
// Apartment groups have a full create, update and delete set, next to the list.
Reply create_apartment_group(Service&, const Request&);
Reply update_apartment_group(Service&, const Request&);
Reply delete_apartment_group(Service&, const Request&);
Reply distribution_overview(Service&, const Request&);

}  // namespace dv::handlers
