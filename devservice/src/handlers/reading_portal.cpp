// The residents' reading portal: the meters of an apartment the caller lives in (any apartment for
// holders of `meters.manage`) with their last index and this month's submission, the sending of an
// index (idempotent on the author's client_request_id; a newer one supersedes the pending one) and
// its withdrawal. No submission window is configured, so the portal is open every day of the month.
#include <map>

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

// The meter a portal body names, when the caller may send readings for it.
store::MeterRow portal_meter(Service& service, const http::TenantAccess& access, std::int64_t user_id,
                             std::optional<std::int64_t> meter_id) {
  auto m = meter_id ? store::MetersRepository(service.db()).find(access.tenant.id, *meter_id) : std::nullopt;
  if (!m || !m->is_active) throw HttpError(404, "Contorul nu a fost găsit.");
  if (!may_use(service, access, user_id, m->apartment_id)) throw HttpError(403, config::kRefused);
  return *m;
}

std::string index_lower_message(const domain::ReadingInput& in) {
  return "Indexul e sub ultimul index înregistrat (" + domain::format_quantity(in.previous_e3) + " " + in.unit +
         "). Dacă s-a schimbat contorul, alege „Contorul a fost resetat sau înlocuit”.";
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
    // Each history line names its meter's utility and unit.
    std::map<std::int64_t, json> meter_of;
    for (const auto& m : meters)
      meter_of[m["id"].get<std::int64_t>()] = {{"utility", m["utility"]["name"]}, {"unit", m["utility"]["unit"]}};
    for (const auto& s : mine) {
      auto line = submission_json(s);
      auto it = meter_of.find(s.meter_id);
      line["meter"] = it != meter_of.end() ? it->second : json(nullptr);
      history.push_back(std::move(line));
    }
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

// Checks a value while the resident types it: the consumption it gives and what stands in its way. A
// value under the last index asks for the reset choice; a reset without its reason says so; a large
// jump asks for a confirmation and blocks until it is given.
Reply assess_portal_reading(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  http::Body body(req);
  auto meter_id = body.integer("meter_id");
  auto index = read_quantity(body.raw(), "index_value");
  const bool wants_reset = body.boolean("reset").value_or(false);
  const bool confirm_jump = body.boolean("confirm_jump").value_or(false);
  const auto m = portal_meter(service, access, caller.user.id, meter_id);
  json problems = json::array();
  auto problem = [&](const std::string& code, const std::string& message, bool blocking) {
    problems.push_back({{"code", code}, {"message", message}, {"blocking", blocking}});
  };
  if (index.unreadable || !index.value || *index.value < 0) {
    problem("index_invalid", "Scrie un index valid (număr, cel puțin 0).", true);
    return {200, {{"consumption", nullptr}, {"problems", problems}, {"blocking", true}, {"needs_jump_confirmation", false}}};
  }
  std::optional<Reset> reset;
  if (wants_reset) {
    http::Body probe(req);
    reset = read_reset(probe);
    if (probe.has_errors()) {
      problem("reset_reason_required", "Scrie motivul resetării (cel puțin 3 caractere).", true);
      reset = Reset{};
    }
  }
  const auto now = current_month(service);
  auto in = reading_input(service, m, now.year, now.month, reset);
  in.index_e3 = *domain::quantity_e3(*index.value);
  in.confirm_jump = confirm_jump;
  const auto v = domain::evaluate_reading(in);
  bool needs_jump = false;
  using Outcome = domain::ReadingVerdict::Outcome;
  if (v.outcome == Outcome::BelowPrevious || v.outcome == Outcome::Negative) {
    problem("index_lower", index_lower_message(in), true);
  } else if (v.outcome == Outcome::JumpLarge) {
    needs_jump = true;
    problem("jump_large", v.message, true);
  } else if (v.outcome != Outcome::Accepted) {
    problem("invalid", v.message, true);
  } else if (v.anomaly && confirm_jump) {
    needs_jump = true;  // confirmed: the checkbox stays offered, ticked
  }
  for (const auto& w : v.warnings) problem("warning", w, false);
  bool blocking = false;
  for (const auto& p : problems) blocking = blocking || p["blocking"].get<bool>();
  const bool known = v.outcome == Outcome::Accepted || v.outcome == Outcome::JumpLarge;
  return {200,
          {{"consumption", known ? json(quantity_json(v.consumption_e3)) : json(nullptr)},
           {"problems", problems},
           {"blocking", blocking},
           {"needs_jump_confirmation", needs_jump}}};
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

  const auto m = portal_meter(service, access, caller.user.id, meter_id);
  const auto now = current_month(service);
  auto in = reading_input(service, m, now.year, now.month, reset);
  const auto index_e3 = *domain::quantity_e3(*index.value);
  if (index_e3 < in.previous_e3) {
    const auto message = index_lower_message(in);
    return {422, {{"message", message}, {"code", "index_lower"}, {"errors", {{"index_value", json::array({message})}}}}};
  }
  in.index_e3 = index_e3;
  in.confirm_jump = body.boolean("confirm_jump").value_or(false);
  if (const auto v = domain::evaluate_reading(in); v.outcome == domain::ReadingVerdict::Outcome::JumpLarge)
    return {422, {{"message", v.message}, {"code", "jump_large"}, {"errors", {{"index_value", json::array({v.message})}}}}};
  store::SubmissionRow s;
  s.tenant_id = access.tenant.id;
  s.apartment_id = m.apartment_id;
  s.meter_id = m.id;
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
