// The residents' reading portal: the meters of an apartment the caller lives in (any apartment for
// holders of `meters.manage`) with their last index and this month's submission, the sending of an
// index (idempotent on the author's client_request_id; a newer one supersedes the pending one) and
// its withdrawal. No submission window is configured, so the portal is open every day of the month.
#include "app/service.h"
#include "domain/meters.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/readings_submissions_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace meter_rules;

namespace {

struct Month {
  std::int64_t year = 0, month = 0;
};

Month current_month(Service& service) {
  const auto d = today(service);
  return {std::stoll(d.substr(0, 4)), std::stoll(d.substr(5, 2))};
}

// The apartments the caller may send readings for: where they live, or all for meter managers.
std::vector<store::ApartmentRow> portal_apartments(Service& service, const http::TenantAccess& access,
                                                   std::int64_t user_id) {
  store::ApartmentQuery q;
  q.tenant_id = access.tenant.id;
  q.per_page = 1000;
  if (!config::holds(access, "meters.manage")) q.only_user_id = user_id;
  return store::ApartmentsRepository(service.db()).list(q).rows;
}

bool may_use(Service& service, const http::TenantAccess& access, std::int64_t user_id, std::int64_t apartment_id) {
  if (config::holds(access, "meters.manage")) return true;
  return store::ApartmentsRepository(service.db()).find(access.tenant.id, apartment_id, user_id).has_value();
}

json submission_json(const store::SubmissionRow& s) {
  return {{"id", s.id},
          {"meter_id", s.meter_id},
          {"status", s.status},
          {"index_value", quantity_json(s.index_e3)},
          {"consumption", quantity_json(s.consumption_e3)},
          {"period_year", s.period_year},
          {"period_month", s.period_month},
          {"reset", s.reset_requested},
          {"client_request_id", s.client_request_id},
          {"created_at", s.created_at}};
}

}  // namespace

Reply reading_portal(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  json errors = json::object();
  auto wanted = http::query_integer(req, "apartment_id", errors);
  http::throw_if_errors(errors);
  const auto apartments = portal_apartments(service, access, caller.user.id);
  const store::ApartmentRow* chosen = nullptr;
  for (const auto& a : apartments)
    if (!chosen && (!wanted || a.id == *wanted)) chosen = &a;
  if (wanted && !chosen) throw HttpError(403, config::kRefused);
  json list = json::array();
  for (const auto& a : apartments) list.push_back({{"id", a.id}, {"number", a.number}});
  const auto now = current_month(service);
  json meters = json::array(), history = json::array();
  if (chosen) {
    store::MeterQuery q;
    q.tenant_id = access.tenant.id;
    q.apartment_id = chosen->id;
    q.limit = 0;
    store::ReadingsRepository readings(service.db());
    store::ReadingSubmissionsRepository submissions(service.db());
    const auto mine = submissions.of_apartment(access.tenant.id, chosen->id, 50);
    for (const auto& m : store::MetersRepository(service.db()).list(q).rows) {
      const auto type = type_info(service, m.tenant_id, m.utility_type_id);
      auto before = readings.before(m.id, now.year, now.month);
      json last = before ? json{{"index_value", quantity_json(*before->index_e3)}, {"period_year", before->period_year},
                                {"period_month", before->period_month}}
                         : json{{"index_value", quantity_json(m.initial_index_e3)}, {"period_year", nullptr},
                                {"period_month", nullptr}};
      json current = nullptr;
      for (const auto& s : mine)
        if (s.meter_id == m.id && s.period_year == now.year && s.period_month == now.month && s.status == "submitted") {
          current = submission_json(s);
          break;
        }
      meters.push_back({{"id", m.id},
                        {"name", type.name},
                        {"serial_number", opt(m.serial)},
                        {"location", opt(m.location)},
                        {"utility", {{"name", type.name}, {"unit", type.unit}}},
                        {"window", {{"open", true}, {"next_open_date", nullptr}, {"message", nullptr}}},
                        {"last", last},
                        {"submission", current}});
    }
    for (const auto& s : mine) history.push_back(submission_json(s));
  }
  return {200,
          {{"data",
            {{"apartment_id", chosen ? json(chosen->id) : json(nullptr)},
             {"apartment", chosen ? json{{"number", chosen->number}, {"building", opt(chosen->building_name)}} : json(nullptr)},
             {"apartments", list},
             {"period", {{"year", now.year}, {"month", now.month}}},
             {"window", {{"open", true}, {"message", nullptr}, {"next_open_date", nullptr}}},
             {"submit_enabled", true},
             {"meters", meters},
             {"submissions", history}}}}};
}

Reply submit_portal_reading(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  http::Body body(req);
  auto request_id = body.text("client_request_id");
  if (!request_id || domain::trim(*request_id).empty() || request_id->size() > 100)
    body.fail("client_request_id", "Cererea nu are un identificator valid.");
  auto meter_id = body.integer("meter_id");
  auto index = read_quantity(body.raw(), "index_value");
  if (index.unreadable || !index.value || *index.value < 0)
    body.fail("index_value", "Scrie un index valid (număr, cel puțin 0).");
  const auto reset = read_reset(body);
  body.throw_if_errors();

  store::ReadingSubmissionsRepository submissions(service.db());
  // The same request sent again (a lost answer, a double click) gets the submission it made.
  if (auto again = submissions.by_request(access.tenant.id, caller.user.id, domain::trim(*request_id)))
    return {200, {{"data", submission_json(*again)}, {"status", again->status}, {"replayed", true}}};

  auto m = meter_id ? store::MetersRepository(service.db()).find(access.tenant.id, *meter_id) : std::nullopt;
  if (!m || !m->is_active) throw HttpError(404, "Contorul nu a fost găsit.");
  if (!may_use(service, access, caller.user.id, m->apartment_id)) throw HttpError(403, config::kRefused);
  const auto now = current_month(service);
  auto in = reading_input(service, *m, now.year, now.month, reset);
  const auto index_e3 = *domain::quantity_e3(*index.value);
  if (index_e3 < in.previous_e3) {
    const auto message = "Indexul e sub ultimul index înregistrat (" + domain::format_quantity(in.previous_e3) + " " +
                         in.unit + "). Dacă s-a schimbat contorul, alege „Contorul a fost resetat sau înlocuit”.";
    return {422, {{"message", message}, {"code", "index_lower"}, {"errors", {{"index_value", json::array({message})}}}}};
  }
  store::SubmissionRow s;
  s.tenant_id = access.tenant.id;
  s.apartment_id = m->apartment_id;
  s.meter_id = m->id;
  s.period_year = now.year;
  s.period_month = now.month;
  s.index_e3 = index_e3;
  s.consumption_e3 = index_e3 - in.previous_e3;
  s.status = "submitted";
  s.reset_requested = reset.has_value();
  if (reset) s.reset_reason = reset->reason;
  s.user_id = caller.user.id;
  s.client_request_id = domain::trim(*request_id);
  s.created_at = service.clock().now();
  s.id = submissions.submit(s);
  return {201, {{"data", submission_json(s)}, {"status", s.status}}};
}

Reply withdraw_portal_reading(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  store::ReadingSubmissionsRepository submissions(service.db());
  auto s = submissions.find(access.tenant.id, config::path_id(req));
  if (!s) throw HttpError(404, "Transmiterea nu a fost găsită.");
  // Only the author withdraws, and only while it waits for verification.
  if (s->user_id != caller.user.id) throw HttpError(403, config::kRefused);
  if (s->status != "submitted") throw HttpError(422, "Transmiterea nu mai poate fi retrasă.");
  submissions.set_status(s->id, "withdrawn");
  return {200, {{"message", "Indexul a fost retras."}}};
}

}  // namespace dv::handlers
