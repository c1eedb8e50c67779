// The residents' reading portal: the meters of an apartment the caller lives in (any apartment for
// holders of `meters.manage`) with their last index and this month's submission, the association's
// submission window, the conventions in force and the caller's proposals; the check of a typed value;
// the sending of an index (idempotent on the author's client_request_id; a newer one supersedes the
// pending one; refused outside the window except for meter managers) and its withdrawal.
#include <algorithm>
#include <map>

#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/meters.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/presenters.h"
#include "handlers/reading_portal_access.h"
#include "handlers/reading_review_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/association_repository.h"
#include "store/meters_conventions_repository.h"
#include "store/readings_photos_repository.h"
#include "store/readings_submissions_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace meter_rules;

namespace portal {

// Reads the year from the first four characters of today's date text and the month from the two
// characters after the separator at position 4. std::stoll throws if those characters are not
// digits.
Month current_month(Service& service) {
  const auto d = today(service);
  return {std::stoll(d.substr(0, 4)), std::stoll(d.substr(5, 2))};
}

// Holders of `meters.manage` pass without a database lookup. Anyone else passes only when an
// apartment row exists for this tenant, this apartment and this user.
bool may_use(Service& service, const http::TenantAccess& access, std::int64_t user_id, std::int64_t apartment_id) {
  if (config::holds(access, "meters.manage")) return true;
  return store::ApartmentsRepository(service.db()).find(access.tenant.id, apartment_id, user_id).has_value();
}

// A missing meter_id, an unknown id and an inactive meter all give the same 404. The permission
// check runs only after the meter is found, so a real meter of someone else's apartment gives 403.
store::MeterRow portal_meter(Service& service, const http::TenantAccess& access, std::int64_t user_id,
                             std::optional<std::int64_t> meter_id) {
  auto m = meter_id ? store::MetersRepository(service.db()).find(access.tenant.id, *meter_id) : std::nullopt;
  if (!m || !m->is_active) throw HttpError(404, "Contorul nu a fost găsit.");
  if (!may_use(service, access, user_id, m->apartment_id)) throw HttpError(403, config::kRefused);
  return *m;
}

// Stored settings that fail to parse give a discarded value, because exceptions are disabled.
// Those, and an association without a profile, fall back to an empty object, so complete_settings
// supplies every default of `meter_reading`.
json reading_setting(Service& service, std::int64_t tenant_id) {
  json stored = json::object();
  if (auto profile = store::AssociationRepository(service.db()).find(tenant_id)) {
    stored = json::parse(profile->settings, nullptr, false);
    if (stored.is_discarded()) stored = json::object();
  }
  return domain::complete_settings(stored)["meter_reading"];
}

// The window depends on the meter's utility type, passed as the slug of its name, together with
// the association's setting and today's date.
domain::ReadingWindow meter_window(Service& service, const http::TenantAccess& access, const store::MeterRow& m) {
  const auto type = type_info(service, m.tenant_id, m.utility_type_id);
  return domain::reading_window(reading_setting(service, access.tenant.id), domain::meter_type_slug(type.name),
                                today(service));
}

}  // namespace portal

using namespace portal;

namespace {

// The apartments the caller may send readings for: where they live, or all for meter managers.
std::vector<store::ApartmentRow> portal_apartments(Service& service, const http::TenantAccess& access,
                                                   std::int64_t user_id) {
  // Only the first 1000 apartments are returned. Without `meters.manage` the query is limited to
  // the caller's own apartments, so managers see every apartment of the tenant.
  store::ApartmentQuery q;
  q.tenant_id = access.tenant.id;
  q.per_page = 1000;
  if (!config::holds(access, "meters.manage")) q.only_user_id = user_id;
  return store::ApartmentsRepository(service.db()).list(q).rows;
}

// An empty message is sent as null rather than as an empty string.
json window_json(const domain::ReadingWindow& w) {
  return {{"open", w.open},
          {"message", w.message.empty() ? json(nullptr) : json(w.message)},
          {"closes_on", opt(w.closes_on)},
          {"next_open_date", opt(w.next_open_date)}};
}

// A quantity in thousandths, or null.
json opt_quantity(const std::optional<std::int64_t>& e3) { return e3 ? json(quantity_json(*e3)) : json(nullptr); }

// The utility's name and unit are sent twice: under `utility`, and under `utility_type` together
// with its id.
json rule_json(Service& service, std::int64_t tenant_id, const store::ConventionRule& r) {
  const auto type = type_info(service, tenant_id, r.utility_type_id);
  return {{"utility_type_id", r.utility_type_id},
          {"utility", {{"name", type.name}, {"unit", type.unit}}},
          {"utility_type", {{"id", r.utility_type_id}, {"name", type.name}, {"unit", type.unit}}},
          {"rule_type", r.rule_type},
          {"monthly_value", opt_quantity(r.monthly_e3)},
          {"per_person_value", opt_quantity(r.per_person_e3)},
          {"average_months", opt(r.average_months)},
          {"valid_from", r.valid_from},
          {"valid_until", opt(r.valid_until)}};
}

// `source` is derived only from whether a photo is attached; a submission without photo_id counts
// as typed.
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
          {"source", s.photo_id ? "photo" : "typed"},
          {"photo_id", opt(s.photo_id)},
          {"created_at", s.created_at},
          // The review's verdict as the resident reads it: why it was rejected, the index recorded.
          {"rejection_reason", s.status == "rejected" ? opt(s.decision_reason) : json(nullptr)},
          {"final_index", s.final_index_e3 ? json(quantity_json(*s.final_index_e3)) : json(nullptr)}};
}

// The message quotes the previous index already formatted, with the unit from the same input. The
// same text serves the live check and the refused submission.
std::string index_lower_message(const domain::ReadingInput& in) {
  return "Indexul e sub ultimul index înregistrat (" + domain::format_quantity(in.previous_e3) + " " + in.unit +
         "). Dacă s-a schimbat contorul, alege „Contorul a fost resetat sau înlocuit”.";
}

}  // namespace

// Builds the whole portal page for one apartment: its meters with their windows, last indexes and
// pending submission, its submission history, conventions in force and proposals. With no
// apartment available every list stays empty.
Reply reading_portal(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  json errors = json::object();
  // A malformed apartment_id is collected in errors and thrown before any apartment is loaded.
  auto wanted = http::query_integer(req, "apartment_id", errors);
  http::throw_if_errors(errors);
  const auto apartments = portal_apartments(service, access, caller.user.id);
  const store::ApartmentRow* chosen = nullptr;
  // Without apartment_id the first listed apartment is chosen; with one, the matching apartment
  // is. An id missing from the caller's list gives 403, whether it does not exist or belongs to
  // someone else.
  for (const auto& a : apartments)
    if (!chosen && (!wanted || a.id == *wanted)) chosen = &a;
  if (wanted && !chosen) throw HttpError(403, config::kRefused);
  json list = json::array();
  for (const auto& a : apartments) list.push_back({{"id", a.id}, {"number", a.number}});
  // The current month is computed once and used for the last index, the pending submission and the
  // returned period, so all three agree.
  const auto now = current_month(service);
  json meters = json::array(), history = json::array(), proposals = json::array(), conventions = json::array(),
       types = json::array();
  // The window of the portal as a whole: open while any of the apartment's meters may be read, else
  // the first meter's (or, without meters, the association's general one).
  std::optional<domain::ReadingWindow> overall;
  // When the caller has no apartment, this block is skipped and the window falls back to the
  // general one below.
  if (chosen) {
    store::MeterQuery q;
    q.tenant_id = access.tenant.id;
    q.apartment_id = chosen->id;
    q.limit = 0;
    store::ReadingsRepository readings(service.db());
    store::ReadingSubmissionsRepository submissions(service.db());
    const auto mine = submissions.of_apartment(access.tenant.id, chosen->id, 50);
    std::vector<std::int64_t> type_ids;
    for (const auto& m : store::MetersRepository(service.db()).list(q).rows) {
      const auto type = type_info(service, m.tenant_id, m.utility_type_id);
      const auto window = meter_window(service, access, m);
      // The first meter sets the window; a later meter replaces it only when it is open and the
      // current one is not. Example: meters with closed, open, open windows make the second
      // meter's window the overall one.
      if (!overall || (window.open && !overall->open)) overall = window;
      // Utility types are listed once each, in the order their first meter appears.
      if (std::find(type_ids.begin(), type_ids.end(), m.utility_type_id) == type_ids.end()) {
        type_ids.push_back(m.utility_type_id);
        types.push_back({{"id", m.utility_type_id}, {"name", type.name}, {"unit", type.unit}});
      }
      // The last index is the latest reading before the current month. A meter without earlier
      // readings shows its initial index with a null period.
      auto before = readings.before(m.id, now.year, now.month);
      json last = before ? json{{"index_value", quantity_json(*before->index_e3)}, {"period_year", before->period_year},
                                {"period_month", before->period_month}}
                         : json{{"index_value", quantity_json(m.initial_index_e3)}, {"period_year", nullptr},
                                {"period_month", nullptr}};
      json current = nullptr;
      // Only a submission for this meter, in the current month and still `submitted`, counts as
      // this month's. Withdrawn or decided ones appear only in the history.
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
                        {"window", window_json(window)},
                        {"last", last},
                        {"submission", current}});
    }
    // Each history line names its meter's utility and unit.
    std::map<std::int64_t, json> meter_of;
    // The lookup is built from the meters list just produced. A history line whose meter is not in
    // that list gets `meter` as null.
    for (const auto& m : meters)
      meter_of[m["id"].get<std::int64_t>()] = {{"utility", m["utility"]["name"]}, {"unit", m["utility"]["unit"]}};
    for (const auto& s : mine) {
      auto line = submission_json(s);
      auto it = meter_of.find(s.meter_id);
      line["meter"] = it != meter_of.end() ? it->second : json(nullptr);
      history.push_back(std::move(line));
    }
    store::ConventionsRepository rules(service.db());
    // Conventions in force are those valid today for the chosen apartment.
    for (const auto& c : rules.in_force(access.tenant.id, chosen->id, today(service))) {
      auto line = rule_json(service, access.tenant.id, c.rule);
      line["id"] = c.id;
      line["is_auto"] = c.is_auto;
      conventions.push_back(std::move(line));
    }
    // Every proposal for the apartment is listed, not only the caller's. `mine` marks those the
    // caller wrote, which are the ones they may withdraw.
    for (const auto& p : rules.proposals_of(access.tenant.id, chosen->id)) {
      auto line = rule_json(service, access.tenant.id, p.rule);
      line["id"] = p.id;
      line["reason"] = p.reason;
      line["status"] = p.status;
      line["decision_note"] = opt(p.decision_note);
      line["mine"] = p.user_id == caller.user.id;
      proposals.push_back(std::move(line));
    }
  }
  // Reached when no apartment was chosen or the apartment has no meters. The association's general
  // window, under the "all" slug, is used instead.
  if (!overall) {
    overall = domain::reading_window(reading_setting(service, access.tenant.id), "all", today(service));
  }
  // `submit_enabled` is always true; the window decides nothing here, and submit_portal_reading
  // refuses closed windows itself.
  return {200,
          {{"data",
            {{"apartment_id", chosen ? json(chosen->id) : json(nullptr)},
             {"apartment", chosen ? json{{"number", chosen->number}, {"building", opt(chosen->building_name)}} : json(nullptr)},
             {"apartments", list},
             {"period", {{"year", now.year}, {"month", now.month}}},
             {"window", window_json(*overall)},
             {"submit_enabled", true},
             {"meters", meters},
             {"submissions", history},
             {"proposals", proposals},
             {"conventions", conventions},
             {"utility_types", types}}}}};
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
  // Meter lookup and permission failures are thrown as 404 or 403 errors, not reported as problems
  // of the typed value.
  const auto m = portal_meter(service, access, caller.user.id, meter_id);
  json problems = json::array();
  auto problem = [&](const std::string& code, const std::string& message, bool blocking) {
    problems.push_back({{"code", code}, {"message", message}, {"blocking", blocking}});
  };
  // An unusable value stops the check at once: no consumption, and a single blocking problem.
  if (index.unreadable || !index.value || *index.value < 0) {
    problem("index_invalid", "Scrie un index valid (număr, cel puțin 0).", true);
    return {200, {{"consumption", nullptr}, {"problems", problems}, {"blocking", true}, {"needs_jump_confirmation", false}}};
  }
  // The reset's own fields are read from the same body; a failure of theirs is a problem of the
  // value, not a refused request, so the resident sees it while typing.
  std::optional<Reset> reset;
  // read_reset records its failures in the body instead of throwing. Those failures are checked
  // here by field name.
  if (wants_reset) {
    reset = read_reset(body);
    if (body.failed("reset_reason")) {
      problem("reset_reason_required", "Scrie motivul resetării (cel puțin 3 caractere).", true);
      // On a reset field failure the reset stays present but default-constructed, so the value is
      // still evaluated as a reset.
      reset = Reset{};
    } else if (body.failed("reset_initial_index")) {
      problem("reset_initial_invalid", "Scrie un index de pornire valid (număr, cel puțin 0).", true);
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
  // A Negative outcome gets the same message as an index below the previous one.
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
  // Warnings are shown but never block.
  for (const auto& w : v.warnings) problem("warning", w, false);
  bool blocking = false;
  // The value is blocking if any single problem is.
  for (const auto& p : problems) blocking = blocking || p["blocking"].get<bool>();
  // Consumption is shown for an accepted value and for a large jump, so the resident sees the jump
  // they are asked to confirm.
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
  // The request id must be present, not blank after trimming, and at most 100 bytes. The length is
  // measured before trimming.
  auto request_id = body.text("client_request_id");
  if (!request_id || domain::trim(*request_id).empty() || request_id->size() > 100)
    body.fail("client_request_id", "Cererea nu are un identificator valid.");
  auto meter_id = body.integer("meter_id");
  auto index = read_quantity(body.raw(), "index_value");
  if (index.unreadable || !index.value || *index.value < 0)
    body.fail("index_value", "Scrie un index valid (număr, cel puțin 0).");
  // Reset field errors join the others, so one throw_if_errors reports every invalid field at
  // once.
  const auto reset = read_reset(body);
  body.throw_if_errors();

  // The replay lookup comes before the meter, window and photo checks. A resent request therefore
  // still gets its submission after the window closes or the meter changes.
  store::ReadingSubmissionsRepository submissions(service.db());
  // The same request sent again (a lost answer, a double click) gets the submission it made.
  if (auto again = submissions.by_request(access.tenant.id, caller.user.id, domain::trim(*request_id)))
    return {200, {{"data", submission_json(*again)}, {"status", again->status}, {"replayed", true}}};

  const auto m = portal_meter(service, access, caller.user.id, meter_id);
  // Outside the window only meter managers send; the others learn that it closed meanwhile.
  if (const auto window = meter_window(service, access, m); !window.open && !config::holds(access, "meters.manage")) {
    // The window's own message is appended to the fixed sentence.
    const std::string message = "Fereastra de transmitere e închisă. " + window.message;
    return {422, {{"message", message}, {"code", "window_closed"}}};
  }
  // A photo goes with the submission only when the same person took it of the same meter.
  std::optional<std::int64_t> photo_id;
  // Without photo_id the submission is typed; with one, the photo must exist in this tenant, be
  // the caller's and be of this meter, or the request fails with 422.
  if (auto wanted = body.integer("photo_id")) {
    auto photo = store::ReadingPhotosRepository(service.db()).find(access.tenant.id, *wanted);
    if (!photo || photo->user_id != caller.user.id || photo->meter_id != m.id)
      throw HttpError(422, "Poza nu este a acestui contor. Fă o poză nouă.",
                      {{"photo_id", json::array({"Poza nu este a acestui contor. Fă o poză nouă."})}});
    photo_id = photo->id;
  }
  const auto now = current_month(service);
  auto in = reading_input(service, m, now.year, now.month, reset);
  const auto index_e3 = *domain::quantity_e3(*index.value);
  // previous_e3 comes from reading_input built with the reset, so the comparison uses the baseline
  // the reset gives. This refusal comes before the jump evaluation.
  if (index_e3 < in.previous_e3) {
    const auto message = index_lower_message(in);
    return {422, {{"message", message}, {"code", "index_lower"}, {"errors", {{"index_value", json::array({message})}}}}};
  }
  in.index_e3 = index_e3;
  in.confirm_jump = body.boolean("confirm_jump").value_or(false);
  // Of the verdict's outcomes, only JumpLarge refuses the request here.
  if (const auto v = domain::evaluate_reading(in); v.outcome == domain::ReadingVerdict::Outcome::JumpLarge)
    return {422, {{"message", v.message}, {"code", "jump_large"}, {"errors", {{"index_value", json::array({v.message})}}}}};
  store::SubmissionRow s;
  s.tenant_id = access.tenant.id;
  s.apartment_id = m.apartment_id;
  s.meter_id = m.id;
  s.period_year = now.year;
  s.period_month = now.month;
  s.index_e3 = index_e3;
  // Example: previous 1000 and index 1250 (in thousandths) store a consumption of 250. The check
  // above keeps this from being negative.
  s.consumption_e3 = index_e3 - in.previous_e3;
  s.status = "submitted";
  s.reset_requested = reset.has_value();
  if (reset) s.reset_reason = reset->reason;
  s.user_id = caller.user.id;
  s.client_request_id = domain::trim(*request_id);
  s.created_at = service.clock().now();
  s.photo_id = photo_id;
  // The id returned by the store is kept, so the response and accept_if_clean refer to the stored
  // row.
  s.id = submissions.submit(s);
  // The association may take clean readings that the photo confirms without waiting for review.
  if (review::accept_if_clean(service, caller, s)) s = *submissions.find(access.tenant.id, s.id);
  // When accept_if_clean succeeds, the row is reloaded, so the reply shows the status and final
  // index the association recorded.
  return {201, {{"data", submission_json(s)}, {"status", s.status}}};
}

Reply withdraw_portal_reading(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  store::ReadingSubmissionsRepository submissions(service.db());
  // The lookup is scoped to the caller's tenant, so an id from another association gives 404.
  auto s = submissions.find(access.tenant.id, config::path_id(req));
  if (!s) throw HttpError(404, "Transmiterea nu a fost găsită.");
  // Only the author withdraws, and only while it waits for verification.
  if (s->user_id != caller.user.id) throw HttpError(403, config::kRefused);
  // Only `submitted` can be withdrawn; decided or already withdrawn submissions give 422.
  if (s->status != "submitted") throw HttpError(422, "Transmiterea nu mai poate fi retrasă.");
  submissions.set_status(s->id, "withdrawn");
  return {200, {{"message", "Indexul a fost retras."}}};
}

}  // namespace dv::handlers
