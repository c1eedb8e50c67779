// Every endpoint of the service, in one list. JSON endpoints go through `api` and pages through
// `page`: both read the body before taking anything, run a writing request in one transaction, and
// turn every failure into the one JSON error shape.
#include "http/routes.h"

#include <iostream>

#include "app/service.h"
#include "handlers/handlers.h"
#include "handlers/communication_handlers.h"
#include "handlers/config_handlers.h"
#include "handlers/heat_handlers.h"
#include "handlers/dashboard_handlers.h"
#include "handlers/bills_handlers.h"
#include "handlers/pay_links_handlers.h"
#include "handlers/online_payments_handlers.h"
#include "handlers/receipts_handlers.h"
#include "handlers/cash_register_handlers.h"
#include "handlers/reconciliation_handlers.h"
#include "handlers/bill_documents_handlers.h"
#include "handlers/distribution_handlers.h"
#include "handlers/invoice_handlers.h"
#include "handlers/meters_handlers.h"
#include "handlers/meter_readings_files_handlers.h"
#include "handlers/profile_handlers.h"
#include "handlers/registry_handlers.h"
#include "handlers/consumption_conventions_handlers.h"
#include "handlers/reading_review_handlers.h"
#include "handlers/person_declaration_handlers.h"
#include "handlers/updates.h"
#include "http/body.h"
#include "http/server.h"
#include "store/database.h"

namespace dv::http {

namespace {

using JsonHandler = Reply (*)(app::Service&, const httplib::Request&);
using PageHandler = void (*)(app::Service&, const httplib::Request&, httplib::Response&);

// How a handler shares the database with the requests running beside it.
enum class Turn {
  // Reads run side by side; any other method runs in one write transaction, committed only when
  // the answer is a success, so a refused request leaves nothing half-written.
  ByMethod,
  // The handler opens its own transactions: it hashes or checks a password first, and must not
  // hold the write turn while it does.
  OwnTransactions,
  // Alone: no other request runs meanwhile (emptying the test database).
  Exclusive,
};

bool writes(const httplib::Request& req) { return req.method != "GET" && req.method != "HEAD"; }

template <class Fn>
void guarded(httplib::Response& res, Fn&& fn) {
  try {
    fn();
  } catch (const HttpError& e) {
    write_error(res, e.status, e.what(), e.errors);
  } catch (const std::exception& e) {
    std::cerr << "domusvera-devservice: " << e.what() << "\n";
    write_error(res, 500, "A apărut o eroare internă a serviciului.");
  } catch (...) {
    write_error(res, 500, "A apărut o eroare internă a serviciului.");
  }
}

// Runs `call` under the turn; `call` answers whether its outcome may be committed.
template <class Fn>
void in_turn(app::Service& service, const httplib::Request& req, httplib::Response& res, Turn turn, Fn&& call) {
  guarded(res, [&] {
    if (req.body.size() > body_limit(req)) throw HttpError(413, "Cererea este prea mare.");
    // Parsed here, before any lock or transaction, so a large body never holds up other requests.
    ParsedBody parsed(req);
    auto& db = service.db();
    if (turn == Turn::Exclusive) {
      auto alone = db.exclusive();
      call();
      return;
    }
    auto shared = db.shared();
    if (turn == Turn::ByMethod && writes(req)) {
      store::Transaction tx(db);
      if (call()) tx.commit();
      return;
    }
    call();
  });
}

httplib::Server::Handler api(app::Service& service, JsonHandler handler, Turn turn = Turn::ByMethod) {
  return [&service, handler, turn](const httplib::Request& req, httplib::Response& res) {
    Reply reply;
    bool answered = false;
    in_turn(service, req, res, turn, [&] {
      reply = handler(service, req);
      answered = true;
      return reply.status < 400;
    });
    // Written after the commit: a success is only reported once it is stored.
    if (answered) guarded(res, [&] { write_json(res, reply.status, reply.body); });
  };
}

httplib::Server::Handler page(app::Service& service, PageHandler handler) {
  return [&service, handler](const httplib::Request& req, httplib::Response& res) {
    in_turn(service, req, res, Turn::ByMethod, [&] {
      handler(service, req, res);
      return res.status < 400;
    });
  };
}

// The /__test/* helpers: answered only when the service was started with --test-helpers, and only to a
// loopback caller that names this service's own address as its Host, so a page of another site whose
// name was rebound to 127.0.0.1 cannot reach them.
httplib::Server::Handler test_api(app::Service& service, JsonHandler handler, Turn turn = Turn::ByMethod) {
  return [&service, handler, inner = api(service, handler, turn)](const httplib::Request& req,
                                                                  httplib::Response& res) {
    if (!service.options().test_helpers || !is_loopback(req) || !is_own_host(req, service.origin())) {
      write_error(res, 404, "Adresa cerută nu există.");
      return;
    }
    inner(req, res);
  };
}

}  // namespace

void register_routes(httplib::Server& s, app::Service& svc) {
  namespace h = handlers;
  const std::string v1 = "/api/v1";
  const std::string token = "([^/]+)";

  s.Get(v1 + "/health", api(svc, h::health));

  // Accounts (anonymous).
  s.Post(v1 + "/auth/login", api(svc, h::login, Turn::OwnTransactions));
  s.Post(v1 + "/auth/verify-2fa", api(svc, h::verify_two_factor, Turn::OwnTransactions));
  s.Post(v1 + "/auth/register", api(svc, h::register_account, Turn::OwnTransactions));
  s.Post(v1 + "/auth/forgot-password", api(svc, h::forgot_password));
  s.Post(v1 + "/auth/reset-password", api(svc, h::reset_password, Turn::OwnTransactions));
  s.Get(v1 + "/invitations/" + token, api(svc, h::show_invitation));
  s.Post(v1 + "/invitations/" + token + "/accept", api(svc, h::accept_invitation, Turn::OwnTransactions));

  // The signed-in user.
  s.Get(v1 + "/me", api(svc, h::show_me_with_profile));
  s.Post(v1 + "/me/accept-privacy", api(svc, h::accept_privacy));
  s.Get(v1 + "/me/permissions", api(svc, h::my_permissions));
  s.Post(v1 + "/logout", api(svc, h::logout));
  s.Get(v1 + "/tenants/mine", api(svc, h::my_tenants));
  s.Get(v1 + "/resident/sections", api(svc, h::resident_sections));

  // The user's own settings.
  s.Put(v1 + "/me", api(svc, h::update_me));
  s.Post(v1 + "/me/emails", api(svc, h::add_my_email));
  s.Delete(v1 + R"(/me/emails/(\d+))", api(svc, h::remove_my_email));
  s.Put(v1 + "/me/password", api(svc, h::change_my_password, Turn::OwnTransactions));
  s.Get(v1 + "/auth/2fa/status", api(svc, h::two_factor_status));
  s.Post(v1 + "/auth/2fa/enable", api(svc, h::enable_two_factor, Turn::OwnTransactions));
  s.Post(v1 + "/auth/2fa/disable", api(svc, h::disable_two_factor, Turn::OwnTransactions));

  // Notifications, their preferences and the devices that receive them.
  s.Get(v1 + "/notifications", api(svc, h::list_notifications));
  s.Get(v1 + "/notifications/unread-count", api(svc, h::notifications_unread_count));
  s.Put(v1 + R"(/notifications/(\d+)/read)", api(svc, h::mark_notification_read));
  s.Post(v1 + "/notifications/mark-all-read", api(svc, h::mark_all_notifications_read));
  s.Get(v1 + "/notification-preferences", api(svc, h::show_notification_preferences));
  s.Put(v1 + "/notification-preferences", api(svc, h::update_notification_preferences));
  s.Get(v1 + "/push/config", api(svc, h::push_config));
  s.Get(v1 + "/me/devices", api(svc, h::list_my_devices));
  s.Post(v1 + "/me/devices", api(svc, h::register_my_device));
  s.Put(v1 + R"(/me/devices/(\d+))", api(svc, h::update_my_device));
  s.Delete(v1 + R"(/me/devices/(\d+))", api(svc, h::delete_my_device));
  s.Post(v1 + "/me/devices-test", api(svc, h::test_my_devices));

  // Association registry.
  s.Get(v1 + "/apartments", api(svc, h::list_apartments));
  s.Get(v1 + R"(/apartments/(\d+))", api(svc, h::show_apartment));
  s.Post(v1 + "/apartments", api(svc, h::create_apartment));
  s.Put(v1 + R"(/apartments/(\d+))", api(svc, h::update_apartment));
  s.Delete(v1 + R"(/apartments/(\d+))", api(svc, h::deactivate_apartment));
  s.Post(v1 + R"(/apartments/(\d+)/person-declaration)", api(svc, h::declare_persons));
  s.Post(v1 + "/apartments/person-declaration/bulk", api(svc, h::declare_persons_bulk));
  // Person-list imports: their journal, and a document read into rows of apartments and persons.
  s.Get(v1 + "/apartments/person-declaration/history", api(svc, h::person_import_history));
  s.Post(v1 + "/apartments/person-declaration/history", api(svc, h::record_person_import));
  s.Post(v1 + "/apartments/person-declaration/ocr", api(svc, h::read_person_list_document));
  s.Post(v1 + R"(/apartments/(\d+)/residents)", api(svc, h::add_apartment_resident, Turn::OwnTransactions));
  // The people of an apartment: residents (identity data for writers only) and ownership records.
  s.Get(v1 + R"(/apartments/(\d+)/residents)", api(svc, h::list_apartment_residents));
  s.Put(v1 + R"(/apartments/(\d+)/residents/(\d+))", api(svc, h::update_apartment_resident));
  s.Post(v1 + R"(/apartments/(\d+)/residents/(\d+)/moderate)", api(svc, h::moderate_apartment_resident));
  s.Get(v1 + R"(/apartments/(\d+)/ownership)", api(svc, h::apartment_ownership));
  s.Post(v1 + R"(/apartments/(\d+)/co-owners)", api(svc, h::add_apartment_co_owner));
  s.Post(v1 + R"(/apartments/(\d+)/tenants)", api(svc, h::add_apartment_tenant));
  s.Get(v1 + R"(/apartments/(\d+)/ledger)", api(svc, h::apartment_ledger));
  s.Get(v1 + R"(/apartments/(\d+)/payments-overview)", api(svc, h::apartment_payments_overview));
  s.Put(v1 + R"(/apartments/(\d+)/paperless)", api(svc, h::set_apartment_paperless));
  s.Get(v1 + "/paperless/summary", api(svc, h::paperless_summary));
  s.Get(v1 + "/messages/staircases", api(svc, h::message_staircases));

  // Expense columns and meter types.
  s.Get(v1 + "/expense-categories", api(svc, h::list_expense_categories));
  s.Post(v1 + "/expense-categories", api(svc, h::create_expense_category));
  s.Put(v1 + R"(/expense-categories/(\d+))", api(svc, h::update_expense_category));
  s.Delete(v1 + R"(/expense-categories/(\d+))", api(svc, h::delete_expense_category));
  s.Get(v1 + "/utility-types", api(svc, h::list_utility_types));

  // The apartments' meters, one at a time: list, add, edit, replace, take out of use, and one
  // month's reading under the reading rules.
  s.Get(v1 + "/meters", api(svc, h::list_meters));
  s.Post(v1 + "/meters", api(svc, h::create_meter));
  s.Put(v1 + R"(/meters/(\d+))", api(svc, h::update_meter));
  s.Post(v1 + R"(/meters/(\d+)/replace)", api(svc, h::replace_meter));
  s.Post(v1 + R"(/meters/(\d+)/deactivate)", api(svc, h::deactivate_meter));
  s.Get(v1 + R"(/meters/(\d+)/readings)", api(svc, h::list_meter_readings));
  s.Post(v1 + R"(/meters/(\d+)/readings)", api(svc, h::record_meter_reading));
  // The month's readings grid: column model and counters, rows in pages, the next apartment without
  // a reading, the batch save, and corrections or deletions of one reading with their reason.
  s.Get(v1 + "/meters/grid/summary", api(svc, h::meters_grid_summary));
  s.Get(v1 + "/meters/grid", api(svc, h::meters_grid));
  s.Get(v1 + "/meters/grid/first-missing", api(svc, h::meters_grid_first_missing));
  s.Post(v1 + "/meters/readings/import-confirm", api(svc, h::import_meter_readings));
  // Files the readings import sends here (a scanned sheet, an old .xls) and the history it weighs.
  s.Post(v1 + "/meters/readings/ocr-pdf", api(svc, h::ocr_meter_readings_pdf));
  s.Post(v1 + "/meters/readings/import-preview", api(svc, h::preview_meter_readings_xls));
  s.Get(v1 + "/consumptions", api(svc, h::list_consumption_totals));
  // Meters created in bulk from a spreadsheet: a dry run with each row's verdict, then the creation.
  s.Post(v1 + "/meters/import", api(svc, h::import_meters));
  s.Get(v1 + "/meters/import-template", page(svc, h::meters_import_template));
  s.Put(v1 + R"(/readings/(\d+))", api(svc, h::update_reading));
  s.Delete(v1 + R"(/readings/(\d+))", api(svc, h::delete_reading));
  // The residents' reading portal: their apartment's meters, sending an index (typed or read from a
  // photo), withdrawing it, and proposing a consumption convention.
  s.Get(v1 + "/reading-portal", api(svc, h::reading_portal));
  s.Post(v1 + "/reading-portal/assess", api(svc, h::assess_portal_reading));
  s.Post(v1 + "/reading-portal/submissions", api(svc, h::submit_portal_reading));
  s.Delete(v1 + R"(/reading-portal/submissions/(\d+))", api(svc, h::withdraw_portal_reading));
  s.Post(v1 + "/reading-portal/ocr", api(svc, h::read_portal_photo));
  s.Post(v1 + "/reading-portal/convention-proposals", api(svc, h::propose_convention));
  s.Delete(v1 + R"(/reading-portal/convention-proposals/(\d+))", api(svc, h::withdraw_convention_proposal));

  // Consumption conventions kept by the administration: the lists, each apartment's state in a month,
  // the preview and creation for many apartments, and editing, ending and deleting one.
  s.Get(v1 + "/consumption-conventions", api(svc, h::list_consumption_conventions));
  s.Get(v1 + "/consumption-conventions/effective", api(svc, h::effective_conventions));
  s.Post(v1 + "/consumption-conventions/preview", api(svc, h::preview_conventions));
  s.Post(v1 + "/consumption-conventions/bulk", api(svc, h::create_conventions));
  s.Put(v1 + R"(/consumption-conventions/(\d+))", api(svc, h::update_convention));
  s.Post(v1 + R"(/consumption-conventions/(\d+)/end)", api(svc, h::end_convention));
  s.Delete(v1 + R"(/consumption-conventions/(\d+))", api(svc, h::delete_convention));
  s.Get(v1 + R"(/apartments/(\d+)/consumption-conventions)", api(svc, h::list_apartment_conventions));
  s.Get(v1 + "/consumption-history", api(svc, h::consumption_history));

  // The review of residents' submitted readings: the month's summary and queue, verifying, correcting
  // and rejecting, the apartments that have not sent and reminders, the photos, residents' convention
  // proposals decided, and the submission window with its rules.
  s.Get(v1 + "/reading-review/summary", api(svc, h::reading_review_summary));
  s.Get(v1 + "/reading-review/submissions", api(svc, h::reading_review_submissions));
  s.Post(v1 + R"(/reading-review/submissions/(\d+)/verify)", api(svc, h::verify_reading_submission));
  s.Post(v1 + R"(/reading-review/submissions/(\d+)/reject)", api(svc, h::reject_reading_submission));
  s.Get(v1 + R"(/reading-review/submissions/(\d+)/photo)", page(svc, h::reading_submission_photo));
  s.Post(v1 + "/reading-review/bulk-verify", api(svc, h::bulk_verify_readings));
  s.Post(v1 + "/reading-review/bulk-reject", api(svc, h::bulk_reject_readings));
  s.Get(v1 + "/reading-review/missing", api(svc, h::reading_review_missing));
  s.Post(v1 + "/reading-review/remind", api(svc, h::remind_missing_readings));
  s.Get(v1 + "/reading-review/convention-proposals", api(svc, h::list_convention_proposals));
  s.Post(v1 + R"(/reading-review/convention-proposals/(\d+)/approve)", api(svc, h::approve_convention_proposal));
  s.Post(v1 + R"(/reading-review/convention-proposals/(\d+)/reject)", api(svc, h::reject_convention_proposal));
  s.Get(v1 + "/reading-window", api(svc, h::show_reading_window));
  s.Put(v1 + "/reading-window", api(svc, h::update_reading_window));

  // Heat cost distribution: configurations, the preview and the monthly calculations.
  s.Get(v1 + "/heat-distribution/configs", api(svc, h::list_heat_configs));
  s.Post(v1 + "/heat-distribution/configs", api(svc, h::create_heat_config));
  s.Get(v1 + R"(/heat-distribution/configs/(\d+))", api(svc, h::show_heat_config));
  s.Put(v1 + R"(/heat-distribution/configs/(\d+))", api(svc, h::update_heat_config));
  s.Post(v1 + R"(/heat-distribution/configs/(\d+)/calculate)", api(svc, h::calculate_heat_month));
  s.Get(v1 + R"(/heat-distribution/configs/(\d+)/calculations)", api(svc, h::list_heat_calculations));
  s.Post(v1 + "/heat-distribution/preview", api(svc, h::preview_heat_distribution));

  // Provider invoices with their distribution options, providers and payments sent to them.
  s.Get(v1 + "/provider-invoices", api(svc, h::list_provider_invoices));
  s.Post(v1 + "/provider-invoices", api(svc, h::create_provider_invoice));
  s.Get(v1 + "/provider-invoices/check-duplicate", api(svc, h::check_provider_invoice_duplicate));
  s.Post(v1 + "/provider-invoices/simulate-distribution", api(svc, h::simulate_invoice_distribution));
  s.Post(v1 + "/provider-invoices/upload-ocr", api(svc, h::upload_provider_invoice_ocr));
  s.Post(v1 + R"(/provider-invoices/(\d+)/document)", api(svc, h::attach_provider_invoice_document));
  s.Get(v1 + "/invoice-documents/file", page(svc, h::serve_invoice_document));
  s.Get(v1 + R"(/provider-invoices/(\d+))", api(svc, h::show_provider_invoice));
  s.Put(v1 + R"(/provider-invoices/(\d+))", api(svc, h::update_provider_invoice));
  s.Delete(v1 + R"(/provider-invoices/(\d+))", api(svc, h::delete_provider_invoice));
  s.Get(v1 + "/providers", api(svc, h::list_providers));
  s.Post(v1 + "/providers", api(svc, h::create_provider));
  s.Get(v1 + "/invoice-intake/counters", api(svc, h::invoice_intake_counters));
  s.Get(v1 + "/provider-payments/unconfirmed", api(svc, h::unconfirmed_provider_payments));
  s.Post(v1 + R"(/provider-payments/(\d+)/cancel-sent)", api(svc, h::cancel_sent_provider_payment));

  // The association's configuration: members and pending changes, the association's record and
  // settings, bank accounts, card payments, payment documents, funds, apartment parameters and areas.
  s.Get(v1 + "/tenant-users", api(svc, h::list_tenant_users));
  s.Post(v1 + "/tenant-users", api(svc, h::invite_tenant_user));
  s.Put(v1 + R"(/tenant-users/(\d+)/role)", api(svc, h::change_tenant_user_role));
  s.Delete(v1 + R"(/tenant-users/(\d+))", api(svc, h::remove_tenant_user));
  s.Get(v1 + "/tenant-invitations", api(svc, h::list_tenant_invitations));
  s.Post(v1 + R"(/tenant-invitations/(\d+)/confirm)", api(svc, h::confirm_tenant_invitation));
  s.Post(v1 + R"(/tenant-invitations/(\d+)/resend)", api(svc, h::resend_tenant_invitation));
  s.Delete(v1 + R"(/tenant-invitations/(\d+))", api(svc, h::cancel_tenant_invitation));
  s.Get(v1 + "/tenant-role-changes", api(svc, h::list_tenant_role_changes));
  s.Post(v1 + R"(/tenant-role-changes/(\d+)/confirm)", api(svc, h::confirm_tenant_role_change));
  s.Delete(v1 + R"(/tenant-role-changes/(\d+))", api(svc, h::cancel_tenant_role_change));
  s.Get(v1 + R"(/tenants/(\d+))", api(svc, h::show_association));
  s.Put(v1 + R"(/tenants/(\d+))", api(svc, h::update_association));
  s.Post(v1 + "/anaf/lookup", api(svc, h::anaf_lookup));
  s.Get(v1 + "/bank-accounts", api(svc, h::list_bank_accounts));
  s.Post(v1 + "/bank-accounts", api(svc, h::create_bank_account));
  s.Put(v1 + R"(/bank-accounts/(\d+))", api(svc, h::update_bank_account));
  s.Get(v1 + "/payments/online-config", api(svc, h::show_online_payments));
  s.Put(v1 + "/payments/online-config", api(svc, h::update_online_payments));
  s.Post(v1 + "/payments/online-config/verify", api(svc, h::verify_online_payments));
  s.Post(v1 + "/payments/online-config/enable", api(svc, h::enable_online_payments));
  s.Post(v1 + "/payments/online-config/disable", api(svc, h::disable_online_payments));
  s.Get(v1 + "/payment-confirmations/settings", api(svc, h::payment_confirmation_settings));
  s.Get(v1 + "/payment-confirmations", api(svc, h::list_payment_confirmations));
  s.Get(v1 + R"(/payment-confirmations/(\d+)/pdf)", page(svc, h::payment_confirmation_pdf));
  s.Get(v1 + "/funds/settings", api(svc, h::show_funds_settings));
  s.Put(v1 + "/funds/settings", api(svc, h::update_funds_settings));
  s.Get(v1 + "/apartment-parameters", api(svc, h::list_apartment_parameters));
  s.Put(v1 + "/apartment-parameters", api(svc, h::save_apartment_parameters));
  s.Get(v1 + R"(/apartments/(\d+)/parameters/history)", api(svc, h::apartment_parameter_history));
  s.Get(v1 + "/apartment-groups", api(svc, h::list_apartment_groups));
  s.Post(v1 + "/apartment-groups", api(svc, h::create_apartment_group));
  s.Put(v1 + R"(/apartment-groups/(\d+))", api(svc, h::update_apartment_group));
  s.Delete(v1 + R"(/apartment-groups/(\d+))", api(svc, h::delete_apartment_group));
  s.Get(v1 + "/distribution/overview", api(svc, h::distribution_overview));

  // Monthly distribution: the invoices' distribution lines and the spread preview of a line.
  s.Post(v1 + R"(/provider-invoices/(\d+)/distribution-lines)", api(svc, h::create_distribution_line));
  s.Put(v1 + R"(/distribution-lines/(\d+))", api(svc, h::update_distribution_line));
  s.Delete(v1 + R"(/distribution-lines/(\d+))", api(svc, h::delete_distribution_line));
  s.Post(v1 + "/distribution-lines/preview", api(svc, h::preview_distribution_line));

  // The notice board, announcements and direct conversations.
  s.Get(v1 + "/notices", api(svc, h::list_notices));
  s.Post(v1 + "/notices", api(svc, h::create_notice));
  s.Delete(v1 + R"(/notices/(\d+))", api(svc, h::withdraw_notice));
  s.Get(v1 + "/messages", api(svc, h::list_messages));
  s.Post(v1 + "/messages", api(svc, h::send_message));
  s.Post(v1 + "/messages/broadcast", api(svc, h::broadcast_message));
  s.Post(v1 + "/messages/mark-all-read", api(svc, h::mark_all_messages_read));
  s.Post(v1 + "/messages/bulk-read", api(svc, h::mark_messages_read));
  s.Get(v1 + "/messages/apartments-list", api(svc, h::message_apartments));
  s.Get(v1 + "/messages/direct", api(svc, h::list_direct_conversations));
  s.Get(v1 + "/messages/direct-contacts", api(svc, h::list_direct_contacts));
  s.Post(v1 + "/messages/reply", api(svc, h::reply_message));
  s.Get(v1 + R"(/messages/(\d+))", api(svc, h::show_message));

  // The home screen: the administrator's figures and actions, the resident's summary, and the analyses
  // it draws, all computed from the stored records on every call.
  s.Get(v1 + "/dashboard/admin", api(svc, h::dashboard_admin));
  s.Get(v1 + "/dashboard", api(svc, h::dashboard_resident));
  s.Get(v1 + "/analytics/cashflow", api(svc, h::analytics_cashflow));
  s.Get(v1 + "/analytics/debtors", api(svc, h::analytics_debtors));
  s.Get(v1 + "/analytics/expenses", api(svc, h::analytics_expenses));
  s.Get(v1 + R"(/analytics/apartment/(\d+))", api(svc, h::analytics_apartment));

  // The month's bills: generation and deletion with their checks, the register (staff and residents),
  // a bill's PDF, the month's small reads around them, and late-payment penalties.
  s.Post(v1 + "/bills/generate", api(svc, h::generate_bills));
  s.Post(v1 + "/bills/delete-period", api(svc, h::delete_bills_period));
  s.Get(v1 + "/bills/generation-status", api(svc, h::bills_generation_status));
  s.Get(v1 + "/bills/generation-checks", api(svc, h::bills_generation_checks));
  s.Get(v1 + "/bills/all", api(svc, h::list_all_bills));
  s.Get(v1 + "/bills", api(svc, h::list_my_bills));
  s.Get(v1 + R"(/bills/(\d+))", api(svc, h::show_bill));
  s.Get(v1 + R"(/bills/(\d+)/pdf)", page(svc, h::bill_pdf));
  // The month's official payment-list documents (staff only), and the association's logo they and the
  // interface's own documents print.
  s.Get(v1 + "/bills/cheltuieli-pdf", page(svc, h::bills_expenses_pdf));
  s.Get(v1 + "/bills/centralizator-pdf", page(svc, h::bills_summary_pdf));
  s.Get(v1 + "/bills/baza-calcul-pdf", page(svc, h::bills_calculation_pdf));
  s.Get(v1 + R"(/tenants/(\d+)/logo)", page(svc, h::tenant_logo));
  // The logo replaced (an image checked by its content) or removed by the association's administrators.
  s.Post(v1 + R"(/tenants/(\d+)/logo)", api(svc, h::upload_tenant_logo));
  s.Delete(v1 + R"(/tenants/(\d+)/logo)", api(svc, h::delete_tenant_logo));
  s.Get(v1 + "/readings/progress", api(svc, h::readings_progress));
  s.Get(v1 + "/accounting-periods", api(svc, h::list_accounting_periods));
  s.Get(v1 + "/reports/monthly-info", api(svc, h::monthly_info));
  s.Get(v1 + "/employees", api(svc, h::list_employees));
  s.Get(v1 + "/payroll", api(svc, h::list_payroll));
  s.Get(v1 + "/payments/online-available", api(svc, h::online_payments_available));
  s.Get(v1 + "/penalties", api(svc, h::list_penalties));
  s.Post(v1 + "/penalties/preview", api(svc, h::preview_penalties));
  s.Get(v1 + "/penalties/preview/" + token, api(svc, h::preview_penalties_page));
  s.Post(v1 + "/penalties/calculate", api(svc, h::calculate_penalties));
  s.Post(v1 + "/penalties/waive-bulk", api(svc, h::waive_penalties));

  // Receipts: a collection issued at once with its numbered receipts (bills settled, cash or bank book
  // written), the listing, one receipt and its PDF, the cancellation, the unit's debt by kind, the
  // series' next numbers and the fund types.
  s.Get(v1 + R"(/apartments/(\d+)/debt-breakdown)", api(svc, h::apartment_debt_breakdown));
  s.Get(v1 + "/receipts/next-number", api(svc, h::receipts_next_number));
  s.Post(v1 + "/receipts", api(svc, h::issue_receipts));
  s.Get(v1 + "/receipts", api(svc, h::list_receipts));
  s.Get(v1 + R"(/receipts/(\d+))", api(svc, h::show_receipt));
  s.Get(v1 + R"(/receipts/(\d+)/pdf)", page(svc, h::receipt_pdf));
  s.Post(v1 + R"(/receipts/(\d+)/cancel)", api(svc, h::cancel_receipt));
  s.Get(v1 + "/funds/types", api(svc, h::list_fund_types));

  // Cash book and bank books: a range's cash entries (newest first) and totals with the balance at its
  // end, a cash operation (optionally paying a provider invoice), one account's movements with the
  // balance after each, and a movement recorded by hand.
  s.Get(v1 + "/cash-register", api(svc, h::list_cash_register));
  s.Get(v1 + "/cash-register/summary", api(svc, h::cash_register_summary));
  s.Post(v1 + "/cash-register", api(svc, h::add_cash_operation));
  s.Get(v1 + R"(/bank-accounts/(\d+)/transactions)", api(svc, h::list_bank_transactions));
  s.Post(v1 + R"(/bank-accounts/(\d+)/transactions)", api(svc, h::add_bank_transaction));

  // Bank reconciliation: statements uploaded once by their bytes and processed into lines (each payment
  // stored once per account), the summary and lines, line actions (confirm, ignore, restore, undo), the
  // statement matched again, its safe matches applied in batches, and the targets a line can be given.
  s.Get(v1 + "/reconciliation", api(svc, h::list_statements));
  s.Get(v1 + "/reconciliation/outgoing-unmatched", api(svc, h::list_outgoing_unmatched));
  s.Get(v1 + "/reconciliation/targets", api(svc, h::list_reconciliation_targets));
  s.Post(v1 + "/reconciliation/upload", api(svc, h::upload_statement));
  s.Post(v1 + R"(/reconciliation/(\d+)/process)", api(svc, h::process_statement));
  s.Get(v1 + R"(/reconciliation/(\d+)/summary)", api(svc, h::statement_summary));
  s.Get(v1 + R"(/reconciliation/(\d+)/lines)", api(svc, h::list_statement_lines));
  s.Get(v1 + R"(/reconciliation/(\d+)/transactions/(\d+))", api(svc, h::show_statement_line));
  s.Post(v1 + R"(/reconciliation/(\d+)/transactions/(\d+)/confirm)", api(svc, h::confirm_statement_line));
  s.Post(v1 + R"(/reconciliation/(\d+)/transactions/(\d+)/ignore)", api(svc, h::ignore_statement_line));
  s.Post(v1 + R"(/reconciliation/(\d+)/transactions/(\d+)/restore)", api(svc, h::restore_statement_line));
  s.Post(v1 + R"(/reconciliation/(\d+)/transactions/(\d+)/undo)", api(svc, h::undo_statement_line));
  s.Post(v1 + R"(/reconciliation/(\d+)/rematch)", api(svc, h::rematch_statement));
  s.Post(v1 + R"(/reconciliation/(\d+)/apply)", api(svc, h::apply_statement));
  s.Post(v1 + R"(/reconciliation/(\d+)/ai-suggest)", api(svc, h::suggest_statement));
  s.Post(v1 + "/reconciliation/import-statement", api(svc, h::import_statement));
  s.Post(v1 + "/reconciliation/import-statement/confirm", api(svc, h::confirm_quick_import));

  // Online payment links for the payment slips (none without card payments) and the stand-in card page
  // they open, signed per unit and month.
  s.Post(v1 + "/payments/pay-links", api(svc, h::create_pay_links));
  s.Get("/plata-card", page(svc, h::pay_link_page));

  // Card payments from the application: the start (bills and amount checked), the payer's status, the
  // stand-in processor's page and its signed server notification (booked once); the resident's own
  // paperless-slip choice.
  s.Post(v1 + "/payments/euplatesc/initiate", api(svc, h::initiate_online_payment));
  s.Post(v1 + "/payments/euplatesc/notify", api(svc, h::online_payment_notification));
  s.Get(v1 + R"(/payments/(\d+))", api(svc, h::show_online_payment));
  s.Get("/plata-card/euplatesc", page(svc, h::online_payment_page));
  s.Get(v1 + "/me/paperless", api(svc, h::my_paperless));
  s.Put(v1 + "/me/paperless", api(svc, h::set_my_paperless));

  // Test helpers (with --test-helpers, loopback and own Host only).
  s.Get("/__test/outbox", test_api(svc, h::test_outbox));
  s.Delete("/__test/outbox", test_api(svc, h::test_clear_outbox));
  s.Post("/__test/reset", test_api(svc, h::test_reset, Turn::Exclusive));
  s.Get("/__test/clock", test_api(svc, h::test_clock));
  s.Post("/__test/clock", test_api(svc, h::test_set_clock));
  s.Post("/__test/invitations", test_api(svc, h::test_create_invitation));
  s.Put(R"(/__test/updates/packages/([^/]+))", test_api(svc, h::test_put_update_package));
  s.Post("/__test/updates/release", test_api(svc, h::test_publish_update));
  s.Delete("/__test/updates", test_api(svc, h::test_clear_updates));

  // Web pages of the service's site.
  s.Get("/runtime-config.js", page(svc, h::runtime_config));
  s.Get("/desktop/auth/google", page(svc, h::google_sign_in_page));
  s.Post("/desktop/auth/google", page(svc, h::google_sign_in_choose));
  s.Get("/politica-de-confidentialitate", page(svc, h::privacy_policy_page));
  s.Get("/politica-gdpr", page(svc, h::data_protection_page));
  s.Get(R"(/desktop/updates/packages/([^/]+))", page(svc, h::update_package));
  s.Get(R"(/desktop/updates/([^/]+)/([^/]+)/([^/]+))", page(svc, h::update_manifest));

  // Anything else: the interface (or a JSON 404 under /api).
  s.Get(".*", page(svc, h::serve_ui));
}

}  // namespace dv::http
