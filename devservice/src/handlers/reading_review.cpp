// The administration's review of residents' submitted indexes: the month's summary, the queue with
// its filters and signals, verifying (the index becomes the month's reading under the same rules as
// one typed by the administration) or correcting or rejecting one or many, the apartments that have
// not sent their indexes and reminders to them, residents' convention proposals decided, the photo a
// submission was sent with, and the submission window with its rules.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "domain/conventions.h"
#include "domain/meters.h"
#include "domain/meters_photo.h"
#include "domain/meters_window.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_rules.h"
#include "handlers/reading_portal_access.h"
#include "handlers/reading_review_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/association_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"
#include "store/meters_grid_repository.h"
#include "store/meters_repository.h"
#include "store/notifications_repository.h"
#include "store/readings_photos_repository.h"
#include "store/readings_repository.h"
#include "store/readings_submissions_repository.h"
#include "store/users_repository.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace meter_rules;

namespace {

// Ids in one bulk call; the interface sends slices of this size.
constexpr size_t kMaxBulkIds = 200;
// Submissions verified by one call of the clean run; the interface calls again while some remain.
constexpr size_t kCleanRound = 200;

// Resolves the caller's tenant first and only then checks the "meters.validate" permission on it.
// Most review handlers go through here; the photo route, the convention decisions and the window
// update check their own permissions instead.
http::TenantAccess reviewer(Service& service, const Request& req, http::Caller& caller) {
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.validate");
  return access;
}

// Both "submitted" and "in_review" count as waiting for a decision. Every other status (verified,
// corrected, rejected or any other) is treated as already decided, both in the queue and in the
// missing-apartment count.
bool is_pending(const std::string& status) { return status == "submitted" || status == "in_review"; }

// Lowercases byte by byte, casting to unsigned char so bytes above 127 are valid input to tolower.
// Multibyte UTF-8 letters such as Romanian diacritics pass through unchanged, so the search
// ignores case only for ASCII.
std::string review_lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The month reviewed: the one asked for, else the portal's current month.
portal::Month review_month(Service& service, const Request& req) {
  // The parse errors collected here are never reported. A malformed or out-of-range year or month
  // silently falls back to the current month.
  json errors = json::object();
  const auto year = http::query_integer(req, "year", errors);
  const auto month = http::query_integer(req, "month", errors);
  // Both values must be present and in range, or neither is used. For example, year=1999&month=5,
  // or month=3 alone, both give the portal's current month.
  if (year && month && *year >= 2000 && *year <= 2100 && *month >= 1 && *month <= 12) return {*year, *month};
  return portal::current_month(service);
}

// One submission with what the review shows about it.
struct Item {
  // A copy of the submission row. Every other field of the Item is derived from it.
  store::SubmissionRow s;
  // Stays default-constructed when the meter can no longer be found, so its utility type then
  // matches no type in the month.
  store::MeterRow meter;
  // Points into the ReviewMonth's apartments vector. It is null when the apartment is not in that
  // month's grid, so an Item must not outlive the ReviewMonth it was built from.
  const store::GridApartmentRow* apartment = nullptr;
  std::string utility;
  std::string unit;
  // Not stored anywhere; it is rebuilt as the written index minus the recorded consumption.
  std::int64_t previous_e3 = 0;
  std::optional<store::PhotoRow> photo;
  std::string submitter;
  // The reading rules' messages. They are filled only while the submission is pending, so a
  // decided submission always shows no signals.
  std::vector<std::string> flags;
};

// What the month's submissions are read against: the apartments with their places, utility names.
struct ReviewMonth {
  std::int64_t year = 0, month = 0;
  std::vector<store::GridApartmentRow> apartments;
  // Holds pointers to elements of this object's own apartments vector. They stay valid only while
  // that vector is not changed after load_month fills it.
  std::map<std::int64_t, const store::GridApartmentRow*> by_id;
  // Keyed by utility type id. The unit falls back to "mc" when the category has none.
  std::map<std::int64_t, TypeInfo> types;
};

// Loads the month's grid once, then indexes it by apartment id and maps utility types to name and
// unit. Every handler that shows or decides submissions builds one of these first.
ReviewMonth load_month(Service& service, std::int64_t tenant_id, std::int64_t year, std::int64_t month) {
  ReviewMonth m;
  m.year = year;
  m.month = month;
  m.apartments = store::MetersGridRepository(service.db()).month(tenant_id, year, month);
  // Must run after the vector is fully assigned, because it takes element addresses. Any later
  // push_back could invalidate them.
  for (const auto& a : m.apartments) m.by_id[a.id] = &a;
  for (const auto& t : store::ExpenseCategoriesRepository(service.db()).utility_types(tenant_id))
    m.types[t.id] = {t.name, t.unit.value_or("mc")};
  return m;
}

// The signals of a submission: what the reading rules say about its index today (a jump, an index
// below the previous one or past the next month's, and the rules' warnings). A photo that reads
// another index and a declared reset are shown apart, not as signals.
std::vector<std::string> signals(Service& service, const Item& it, std::int64_t year, std::int64_t month) {
  // Runs the same rule evaluation the verification uses. A declared reset is passed along with the
  // resident's reason, or an empty reason when none was given.
  std::vector<std::string> out;
  auto in = reading_input(service, it.meter, year, month,
                          it.s.reset_requested ? std::optional<Reset>(Reset{it.s.reset_reason.value_or(""), 0})
                                               : std::nullopt);
  // The index and unit come from the submission and its utility, not from whatever reading_input
  // prefilled.
  in.index_e3 = it.s.index_e3;
  in.unit = it.unit;
  // Jump confirmation is forced off so that a large jump surfaces as a signal instead of passing
  // as confirmed.
  in.confirm_jump = false;
  const auto v = domain::evaluate_reading(in);
  // A refusing outcome contributes its message. The warnings are added even when the outcome is
  // Accepted, so an accepted index can still carry signals.
  if (v.outcome != domain::ReadingVerdict::Outcome::Accepted) out.push_back(v.message);
  for (const auto& w : v.warnings) out.push_back(w);
  return out;
}

// Builds the review view of one submission: the meter, the apartment from the month's grid, the
// utility name and unit, the photo, the submitter's name and, for pending ones, the signals. Each
// call makes several repository lookups and, when pending, a rule evaluation.
Item item_of(Service& service, const ReviewMonth& month, const store::SubmissionRow& s) {
  Item it;
  it.s = s;
  auto& db = service.db();
  if (auto m = store::MetersRepository(db).find(s.tenant_id, s.meter_id)) it.meter = *m;
  if (auto a = month.by_id.find(s.apartment_id); a != month.by_id.end()) it.apartment = a->second;
  // When the meter's type is unknown the utility stays empty (shown as null) and the unit defaults
  // to "mc".
  if (auto t = month.types.find(it.meter.utility_type_id); t != month.types.end()) {
    it.utility = t->second.name;
    it.unit = t->second.unit;
  } else {
    it.unit = "mc";
  }
  // For example, index 1250 with consumption 50 gives a previous index of 1200.
  it.previous_e3 = s.index_e3 - s.consumption_e3;
  if (s.photo_id) it.photo = store::ReadingPhotosRepository(db).find(s.tenant_id, *s.photo_id);
  if (auto u = store::UsersRepository(db).find(s.user_id)) it.submitter = u->name;
  // The rule evaluation runs only for pending submissions; decided ones keep an empty flag list.
  if (is_pending(s.status)) it.flags = signals(service, it, month.year, month.month);
  return it;
}

// Returns one Item per submission of the month, in the order the repository returns them. Later
// sorting, filtering and counting all work on this list.
std::vector<Item> month_items(Service& service, const ReviewMonth& month, std::int64_t tenant_id) {
  std::vector<Item> out;
  for (const auto& s : store::ReadingSubmissionsRepository(service.db()).of_month(tenant_id, month.year, month.month))
    out.push_back(item_of(service, month, s));
  return out;
}

// Pending, free of signals and with no declared reset. This is the set the summary counts as clean
// and the clean bulk run verifies without a reviewer looking.
bool clean(const Item& it) { return is_pending(it.s.status) && it.flags.empty() && !it.s.reset_requested; }

// The same URL serves both the thumbnail and the full image. It goes through
// reading_submission_photo, which checks who may see it.
std::string photo_url(const Item& it) {
  return "/api/v1/reading-review/submissions/" + std::to_string(it.s.id) + "/photo";
}

// Empty building, staircase, utility and submitter become null. Both reason fields read the same
// decision_reason, and each is filled only under its own status.
json item_json(const Item& it) {
  json flags = json::array();
  for (const auto& f : it.flags) flags.push_back({{"message", f}});
  const auto* a = it.apartment;
  return {{"id", it.s.id},
          {"apartment_id", it.s.apartment_id},
          {"apartment_number", a ? json(a->number) : json(nullptr)},
          {"building", a && !a->building.empty() ? json(a->building) : json(nullptr)},
          {"staircase", a && !a->staircase.empty() ? json(a->staircase) : json(nullptr)},
          {"utility", it.utility.empty() ? json(nullptr) : json(it.utility)},
          {"utility_type_id", it.meter.utility_type_id},
          {"meter", {{"id", it.meter.id}, {"serial_number", opt(it.meter.serial)}, {"name", opt(it.meter.location)}}},
          {"thumb_url", it.photo ? json(photo_url(it)) : json(nullptr)},
          {"image_url", it.photo ? json(photo_url(it)) : json(nullptr)},
          {"index_value", quantity_json(it.s.index_e3)},
          {"ocr_value", it.photo && it.photo->ocr_index_e3 ? json(quantity_json(*it.photo->ocr_index_e3)) : json(nullptr)},
          {"ocr_confidence", it.photo && it.photo->ocr_confidence ? json(*it.photo->ocr_confidence) : json(nullptr)},
          {"previous_index", quantity_json(it.previous_e3)},
          {"consumption", quantity_json(it.s.consumption_e3)},
          {"unit", it.unit},
          {"status", it.s.status},
          {"auto_accepted", it.s.auto_accepted},
          {"flags", flags},
          {"rejection_reason", it.s.status == "rejected" ? opt(it.s.decision_reason) : json(nullptr)},
          {"correction_reason", it.s.status == "corrected" ? opt(it.s.decision_reason) : json(nullptr)},
          {"created_at", domain::format_bucharest(it.s.created_at)},
          {"submitter", it.submitter.empty() ? json(nullptr) : json(it.submitter)},
          {"is_reset", it.s.reset_requested},
          {"final_index", it.s.final_index_e3 ? json(quantity_json(*it.s.final_index_e3)) : json(nullptr)}};
}

// The queue's filters, shared by the list and the bulk verification.
struct Filters {
  // An unset optional means that filter is not applied.
  std::optional<std::int64_t> building_id, staircase_id, utility_type_id;
  // Expected already trimmed and lowercased; both readers of filters do this before matching.
  std::string q;
};

// A building or staircase filter also drops items whose apartment is not in the grid.
bool matches(const Item& it, const Filters& f) {
  const auto* a = it.apartment;
  if (f.building_id && (!a || a->building_id != f.building_id)) return false;
  if (f.staircase_id && (!a || a->staircase_id != f.staircase_id)) return false;
  if (f.utility_type_id && it.meter.utility_type_id != *f.utility_type_id) return false;
  if (!f.q.empty()) {
    // Everything is joined with spaces into one lowercased text, so a query can span fields. For
    // example, "3 a" matches apartment number 3 in building "A".
    const auto hay = review_lower((a ? a->number + " " + a->building + " " + a->staircase : std::string()) + " " +
                           it.utility + " " + it.meter.serial.value_or("") + " " + it.submitter);
    if (hay.find(f.q) == std::string::npos) return false;
  }
  return true;
}

// Apartments with a meter that has neither a reading of the month nor a submission waiting for review.
struct Missing {
  const store::GridApartmentRow* apartment = nullptr;
  std::vector<std::string> utilities;
};

// Any pending submission counts its meter as covered. A rejected one does not, so its apartment
// shows as missing again.
std::vector<Missing> missing_of(const ReviewMonth& month, const std::vector<Item>& items) {
  std::set<std::int64_t> waiting;
  for (const auto& it : items)
    if (is_pending(it.s.status)) waiting.insert(it.s.meter_id);
  std::vector<Missing> out;
  for (const auto& a : month.apartments) {
    Missing m{&a, {}};
    for (const auto& meter : a.meters) {
      // A meter is covered by a reading already recorded for the month or by a submission still
      // waiting.
      if (meter.reading_id || waiting.count(meter.id)) continue;
      const auto t = month.types.find(meter.utility_type_id);
      // An unknown utility type is listed under the generic name "Contor".
      const auto name = t == month.types.end() ? std::string("Contor") : t->second.name;
      // Each utility name appears at most once per apartment, even when several of its meters are
      // missing.
      if (std::find(m.utilities.begin(), m.utilities.end(), name) == m.utilities.end()) m.utilities.push_back(name);
    }
    // Apartments with every meter covered are left out.
    if (!m.utilities.empty()) out.push_back(std::move(m));
  }
  return out;
}

// An outcome code the interface acts on, with the rule's message.
Reply coded(const std::string& code, const std::string& message, const std::string& field = "index_value") {
  return {422, {{"message", message}, {"code", code}, {"errors", {{field, json::array({message})}}}}};
}

struct VerifyAsk {
  std::optional<std::int64_t> index_e3;  // a corrected index; the written one otherwise
  // Serves both as the correction's reason and, when given, as the reset's reason. It is stored on
  // the decision whenever it is not empty.
  std::string reason;
  // When set, a large jump is accepted instead of refused with jump_large.
  bool confirm_jump = false;
  // Applies a reset only when asked here. A reset the resident declared is not applied on its own,
  // and the bulk run never asks for one.
  bool reset = false;
};

// Verifies one pending submission: the index (written or corrected) goes through the reading rules
// and becomes the month's reading of the meter; the submission records the verdict. A refusal is
// answered with its code and changes nothing.
std::optional<Reply> verify_one(Service& service, const http::Caller& caller, const ReviewMonth& month,
                                const store::SubmissionRow& s, const VerifyAsk& ask) {
  // Verified or corrected submissions get already_verified. Any other non-pending status, such as
  // rejected, gets not_pending.
  if (s.status == "verified" || s.status == "corrected")
    return coded("already_verified", "Citirea a fost deja verificată.", "id");
  if (!is_pending(s.status)) return coded("not_pending", "Citirea nu mai așteaptă verificarea.", "id");
  auto meter = store::MetersRepository(service.db()).find(s.tenant_id, s.meter_id);
  // A meter that is gone or inactive is refused with the same not_pending code.
  if (!meter || !meter->is_active) return coded("not_pending", "Contorul nu mai este în folosință.", "id");
  const auto index = ask.index_e3.value_or(s.index_e3);
  // A correction is detected by comparing indexes. Sending back exactly the written index counts
  // as a plain verification and needs no reason.
  const bool corrected = index != s.index_e3;
  // The length is counted in UTF-8 characters, so diacritics count as one each. Callers pass an
  // already-trimmed reason.
  if (corrected && domain::utf8_length(ask.reason) < 3)
    return coded("reason_required", "Scrie motivul corecției (cel puțin 3 caractere).", "reason");
  std::optional<Reset> reset;
  if (ask.reset) {
    // The reviewer's reason wins. The resident's declared reset reason is the fallback, and it
    // must still reach 3 characters after trimming.
    const auto why = !ask.reason.empty() ? ask.reason : s.reset_reason.value_or("");
    if (domain::utf8_length(domain::trim(why)) < 3)
      return coded("reset_reason_required", "Scrie motivul resetării (cel puțin 3 caractere).", "reason");
    reset = Reset{domain::trim(why), 0};
  }
  const auto type = month.types.find(meter->utility_type_id);
  auto in = reading_input(service, *meter, s.period_year, s.period_month, reset);
  in.index_e3 = index;
  in.confirm_jump = ask.confirm_jump;
  // The unit is overridden only when the meter's type is known in the month.
  if (type != month.types.end()) in.unit = type->second.unit;
  const auto v = domain::evaluate_reading(in);
  using Outcome = domain::ReadingVerdict::Outcome;
  // Each blocking outcome maps to the code the interface acts on. A negative index is reported
  // like one below the previous index.
  if (v.outcome == Outcome::BelowPrevious || v.outcome == Outcome::Negative) return coded("index_lower", v.message);
  if (v.outcome == Outcome::AboveNext) return coded("exceeds_next", v.message);
  if (v.outcome == Outcome::JumpLarge) return coded("jump_large", v.message);
  // The reading is written first, under the same rules as a typed reading, with "self_reading" as
  // its source. The submission's decision follows.
  save_reading(service, caller, *meter, s.period_year, s.period_month, v, "self_reading", reset);
  store::Decision d;
  d.status = corrected ? "corrected" : "verified";
  d.final_index_e3 = v.index_e3;
  // An empty reason is left unset rather than stored as empty text.
  if (!ask.reason.empty()) d.reason = ask.reason;
  d.user_id = caller.user.id;
  d.at = service.clock().now();
  // If decide returns false, this throws a 409. The single-verify route surfaces it, and the bulk
  // run catches it and lists the id under failed.
  if (!store::ReadingSubmissionsRepository(service.db()).decide(s.tenant_id, s.id, d))
    throw HttpError(409, "Citirea s-a schimbat între timp. Reîncarcă lista.");
  return std::nullopt;
}

// Reads the queue filters from the query string. Unparsable ids are collected in errors that are
// discarded, so a bad filter is simply not applied.
Filters read_filters_query(const Request& req) {
  json errors = json::object();
  Filters f;
  f.building_id = http::query_integer(req, "building_id", errors);
  f.staircase_id = http::query_integer(req, "staircase_id", errors);
  f.utility_type_id = http::query_integer(req, "utility_type_id", errors);
  // Trimmed and lowercased here so it compares directly with the lowercased haystack in matches.
  if (req.has_param("q")) f.q = review_lower(domain::trim(req.get_param_value("q")));
  return f;
}

// The portal's review rules as stored with the window (the settings' completion keeps only the periods).
json stored_portal_rules(Service& service, std::int64_t tenant_id) {
  auto profile = store::AssociationRepository(service.db()).find(tenant_id);
  if (!profile) return json::object();
  const auto stored = json::parse(profile->settings, nullptr, false);
  if (!stored.is_object() || !stored.contains("meter_reading") || !stored["meter_reading"].is_object()) return json::object();
  const auto& m = stored["meter_reading"];
  return m.contains("portal") && m["portal"].is_object() ? m["portal"] : json::object();
}

// Describes the submission window and portal rules for the settings screen. The window state shown
// is for the "all" slug as of today.
json window_json(Service& service, std::int64_t tenant_id) {
  const auto setting = portal::reading_setting(service, tenant_id);
  json utilities = json::array();
  std::set<std::string> slugs;
  for (const auto& t : store::ExpenseCategoriesRepository(service.db()).utility_types(tenant_id)) {
    const auto slug = domain::meter_type_slug(t.name);
    // Skips the "all" slug and duplicate slugs, so when two utility names give the same slug only
    // the first is listed.
    if (slug == "all" || !slugs.insert(slug).second) continue;
    utilities.push_back({{"slug", slug}, {"name", t.name}});
  }
  const auto now = domain::reading_window(setting, "all", today(service));
  const json portal_rules = stored_portal_rules(service, tenant_id);
  // The portal defaults shown are off, tolerance 0, reminders off and 2 days before close. They
  // apply when nothing is stored.
  return {{"mode", setting.value("mode", "all")},
          {"periods", setting.value("periods", json::object())},
          {"default_start_day", 1},
          {"default_end_day", 31},
          {"utilities", utilities},
          {"portal",
           {{"auto_accept_within_tolerance", portal_rules.value("auto_accept_within_tolerance", false)},
            {"auto_accept_tolerance", portal_rules.value("auto_accept_tolerance", 0.0)},
            {"reminders_enabled", portal_rules.value("reminders_enabled", false)},
            {"reminder_days_before_close", portal_rules.value("reminder_days_before_close", 2)}}},
          {"configured", now.configured},
          {"window",
           {{"message", now.message.empty() ? json(nullptr) : json(now.message)},
            {"open", now.open},
            {"closes_on", opt(now.closes_on)},
            {"next_open_date", opt(now.next_open_date)}}}};
}

}  // namespace

namespace review {

// Auto-accepts a new submission only when auto-accept is on, the photo's OCR agrees with the
// written index within the tolerance, and the reading rules raise nothing. Returns whether the
// submission ended up verified.
bool accept_if_clean(Service& service, const http::Caller& caller, const store::SubmissionRow& s) {
  const auto rules = stored_portal_rules(service, s.tenant_id);
  // A declared reset or a missing photo always leaves the submission for a reviewer.
  if (!rules.value("auto_accept_within_tolerance", false) || s.reset_requested || !s.photo_id) return false;
  const auto photo = store::ReadingPhotosRepository(service.db()).find(s.tenant_id, *s.photo_id);
  if (!photo || !photo->ocr_index_e3) return false;
  const auto tolerance = rules.value("auto_accept_tolerance", 0.0);
  // A negative tolerance counts as 0, and one that quantity_e3 cannot convert also becomes 0,
  // which means an exact match is required.
  const auto tolerance_e3 = domain::quantity_e3(tolerance < 0 ? 0.0 : tolerance).value_or(0);
  // For example, with tolerance_e3 of 500, an OCR of 12345 against a written 12600 differs by 255
  // and passes, while 12900 differs by 555 and fails.
  if (std::llabs(*photo->ocr_index_e3 - s.index_e3) > tolerance_e3) return false;
  // The whole month is loaded just to build the item, because its signals decide the case. Any
  // signal stops the auto-accept.
  const auto month = load_month(service, s.tenant_id, s.period_year, s.period_month);
  const auto it = item_of(service, month, s);
  if (!it.flags.empty()) return false;
  auto meter = store::MetersRepository(service.db()).find(s.tenant_id, s.meter_id);
  if (!meter) return false;
  auto in = reading_input(service, *meter, s.period_year, s.period_month);
  in.index_e3 = s.index_e3;
  const auto v = domain::evaluate_reading(in);
  // Evaluated again without a reset and with default jump handling. An accepted verdict that still
  // marks an anomaly also goes to review.
  if (v.outcome != domain::ReadingVerdict::Outcome::Accepted || v.anomaly) return false;
  save_reading(service, caller, *meter, s.period_year, s.period_month, v, "self_reading");
  // Records no reason and no reviewer. The last field is true here, whereas the manual decisions
  // in this file pass false.
  store::Decision d{"verified", v.index_e3, std::nullopt, std::nullopt, service.clock().now(), true};
  // The reading is already saved before decide runs. The return value reflects only decide's
  // result.
  return store::ReadingSubmissionsRepository(service.db()).decide(s.tenant_id, s.id, d);
}

}  // namespace review

// Counts the month's submissions by status, along with pending ones with signals and clean pending
// ones. It also counts pending convention proposals and missing apartments, and lists the
// buildings, staircases and utilities the queue can be filtered by.
Reply reading_review_summary(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  const auto when = review_month(service, req);
  const auto month = load_month(service, access.tenant.id, when.year, when.month);
  const auto items = month_items(service, month, access.tenant.id);
  std::int64_t submitted = 0, in_review = 0, anomalies = 0, verified = 0, corrected = 0, rejected = 0, clean_pending = 0;
  for (const auto& it : items) {
    const auto& st = it.s.status;
    // Each comparison adds 1 when true and 0 otherwise.
    submitted += st == "submitted";
    in_review += st == "in_review";
    verified += st == "verified";
    corrected += st == "corrected";
    rejected += st == "rejected";
    // Only pending submissions with signals count as anomalies, since decided ones carry no flags.
    if (is_pending(st) && !it.flags.empty()) ++anomalies;
    if (clean(it)) ++clean_pending;
  }
  std::int64_t proposals = 0;
  proposals = static_cast<std::int64_t>(store::ConventionsRepository(service.db()).proposals(access.tenant.id, "pending").size());
  json buildings = json::array(), staircases = json::array(), utilities = json::array();
  for (const auto& b : store::MetersGridRepository(service.db()).buildings(access.tenant.id)) {
    buildings.push_back({{"id", b.id}, {"name", b.name}});
    for (const auto& [id, name] : b.staircases) staircases.push_back({{"id", id}, {"name", name}, {"building_id", b.id}});
  }
  for (const auto& [id, t] : month.types) utilities.push_back({{"id", id}, {"name", t.name}});
  return {200,
          {{"data",
            {{"year", when.year},
             {"month", when.month},
             {"pending", submitted + in_review},
             {"submitted", submitted},
             {"in_review", in_review},
             {"anomalies", anomalies},
             {"verified", verified},
             {"corrected", corrected},
             {"rejected", rejected},
             {"missing_apartments", missing_of(month, items).size()},
             {"apartments_with_meters", month.apartments.size()},
             {"proposals_pending", proposals},
             {"clean_pending", clean_pending},
             {"filters", {{"buildings", buildings}, {"staircases", staircases}, {"utilities", utilities}}}}}}};
}

// Lists the month's queue after filters, status and anomaly selection, sorted and paged. Each
// returned row comes from an Item held in items, so shown points into that vector, which must not
// change afterwards.
Reply reading_review_submissions(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  const auto when = review_month(service, req);
  const auto month = load_month(service, access.tenant.id, when.year, when.month);
  auto items = month_items(service, month, access.tenant.id);
  const auto filters = read_filters_query(req);
  const auto status = req.has_param("status") ? req.get_param_value("status") : std::string();
  const auto anomaly = req.has_param("anomaly") ? req.get_param_value("anomaly") : std::string();
  std::vector<const Item*> shown;
  for (const auto& it : items) {
    if (!matches(it, filters)) continue;
    // "pending" covers both waiting statuses. Any other non-empty value must equal the status
    // exactly.
    if (status == "pending" && !is_pending(it.s.status)) continue;
    if (!status.empty() && status != "pending" && it.s.status != status) continue;
    // Only "1" and "0" filter by signals; any other value is ignored.
    if (anomaly == "1" && it.flags.empty()) continue;
    if (anomaly == "0" && !it.flags.empty()) continue;
    shown.push_back(&it);
  }
  const auto sort = req.has_param("sort") ? req.get_param_value("sort") : std::string("anomaly");
  auto number = [](const Item* it) { return it->apartment ? it->apartment->number : std::string(); };
  // The sort is stable, so ties keep the repository's order. "received" puts the newest id first.
  // The default, also used for any unknown value, puts the most signals first and then the oldest
  // id.
  std::stable_sort(shown.begin(), shown.end(), [&](const Item* a, const Item* b) {
    if (sort == "received") return a->s.id > b->s.id;
    if (sort == "apartment") {
      const auto na = number(a), nb = number(b);
      // Compares the leading number first and the full text on a tie. For example, "9A" comes
      // before "10" (9 < 10), and "3" before "3B" (equal 3, then by text).
      const auto da = std::atoll(na.c_str()), db = std::atoll(nb.c_str());
      return da != db ? da < db : na < nb;
    }
    if (a->flags.size() != b->flags.size()) return a->flags.size() > b->flags.size();
    return a->s.id < b->s.id;
  });
  json errors = json::object();
  const auto paging = http::read_paging(req, errors, 60, 200);
  json rows = json::array();
  const auto total = static_cast<std::int64_t>(shown.size());
  // Takes the page's slice, clipped to the total. An offset past the end yields an empty page.
  for (auto i = paging.offset(); i < total && i < paging.offset() + paging.per_page; ++i)
    rows.push_back(item_json(*shown[static_cast<size_t>(i)]));
  auto out = http::page_envelope(rows, paging, total);
  return {200, out};
}

Reply verify_reading_submission(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  http::Body body(req);
  VerifyAsk ask;
  // An unreadable value, a negative one, or one quantity_e3 cannot convert is refused. An absent
  // value means verifying the written index as it is.
  const auto q = read_quantity(body.raw(), "index_value");
  if (q.unreadable || (q.value && (*q.value < 0 || !domain::quantity_e3(*q.value))))
    body.fail("index_value", "Scrie un index valid (număr, cel puțin 0).");
  else if (q.value)
    ask.index_e3 = domain::quantity_e3(*q.value);
  ask.reason = domain::trim(body.text("reason").value_or(""));
  ask.confirm_jump = body.boolean("confirm_jump").value_or(false);
  ask.reset = body.boolean("reset").value_or(false);
  // Body errors are raised before the lookup, so an invalid body is reported even when the id does
  // not exist.
  body.throw_if_errors();
  auto s = store::ReadingSubmissionsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!s) throw HttpError(404, "Citirea transmisă nu a fost găsită.");
  // Loaded for the submission's own period, not for any month in the query.
  const auto month = load_month(service, access.tenant.id, s->period_year, s->period_month);
  // A refusal goes back unchanged as the 422 from coded.
  if (auto refused = verify_one(service, caller, month, *s, ask)) return *refused;
  // Re-read so the reply shows the decided status and final index.
  const auto after = store::ReadingSubmissionsRepository(service.db()).find(access.tenant.id, s->id);
  return {200, {{"data", item_json(item_of(service, month, *after))}}};
}

Reply reject_reading_submission(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  http::Body body(req);
  const auto reason = domain::trim(body.text("reason").value_or(""));
  // At least 3 characters after trimming, counted in UTF-8 characters.
  if (domain::utf8_length(reason) < 3) body.fail("reason", "Scrie motivul respingerii (cel puțin 3 caractere).");
  body.throw_if_errors();
  store::ReadingSubmissionsRepository submissions(service.db());
  auto s = submissions.find(access.tenant.id, config::path_id(req));
  if (!s) throw HttpError(404, "Citirea transmisă nu a fost găsită.");
  // Only pending submissions can be rejected.
  if (!is_pending(s->status)) return coded("not_pending", "Citirea nu mai așteaptă verificarea.", "id");
  store::Decision d{"rejected", std::nullopt, reason, caller.user.id, service.clock().now(), false};
  // A false from decide is answered with the same code as an already-decided submission.
  if (!submissions.decide(access.tenant.id, s->id, d)) return coded("not_pending", "Citirea nu mai așteaptă verificarea.", "id");
  return {200, {{"message", "Citirea a fost respinsă."}}};
}

// Verifies the chosen ids, or with only_clean the month's clean pending submissions, each through
// verify_one. It reports the number verified, the failures with their messages, and how many clean
// ones a further call would still find.
Reply bulk_verify_readings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  http::Body body(req);
  const auto ids = config::id_list(body.raw(), "ids", body);
  const bool only_clean = body.boolean("only_clean").value_or(false);
  // Both year and month must be valid to be used; otherwise the current month is used.
  auto year = body.integer_in("year", 2000, 2100, "Alege luna.");
  auto month_no = body.integer_in("month", 1, 12, "Alege luna.");
  Filters f;
  f.building_id = body.integer("building_id");
  f.staircase_id = body.integer("staircase_id");
  f.utility_type_id = body.integer("utility_type_id");
  f.q = review_lower(domain::trim(body.text("q").value_or("")));
  // The ids may be omitted only for the clean run.
  if (!only_clean && (!ids || ids->empty())) body.fail("ids", "Bifează cel puțin o citire.");
  if (ids && ids->size() > kMaxBulkIds) body.fail("ids", "Cel mult 200 de citiri într-un apel.");
  body.throw_if_errors();
  // Only submissions of this month are considered, so an id from another month is neither verified
  // nor listed as failed.
  const auto when = year && month_no ? portal::Month{*year, *month_no} : portal::current_month(service);
  const auto month = load_month(service, access.tenant.id, when.year, when.month);
  const auto items = month_items(service, month, access.tenant.id);
  std::set<std::int64_t> wanted;
  if (ids) wanted.insert(ids->begin(), ids->end());
  std::int64_t verified = 0;
  json failed = json::array();
  size_t tried = 0;
  for (const auto& it : items) {
    // The filters apply even when ids are given, so a checked id hidden by the current filters is
    // skipped silently.
    if (!matches(it, f)) continue;
    if (ids && !wanted.count(it.s.id)) continue;
    if (only_clean && !clean(it)) continue;
    // Failures count towards the round, so a round stops after 200 attempts, not after 200
    // successes.
    if (only_clean && tried == kCleanRound) break;
    ++tried;
    // Each one in its own savepoint: a refusal leaves the others verified and itself untouched.
    store::Transaction one(service.db());
    std::optional<Reply> refused;
    try {
      // An empty ask verifies the written index with no reason, no reset and no jump confirmation,
      // so a large jump is refused with jump_large.
      refused = verify_one(service, caller, month, it.s, {});
    } catch (const HttpError& e) {
      // Only HttpError is caught, such as the 409 from decide. Any other exception ends the whole
      // call.
      refused = Reply{e.status, {{"message", e.what()}}};
    }
    if (refused) {
      // Takes the message from the refusal's body, with a fixed text when there is none.
      failed.push_back({{"id", it.s.id}, {"message", refused->body.value("message", "Citirea nu a putut fi verificată.")}});
      continue;
    }
    // Committed only after a full success; a refused item never reaches this line.
    one.commit();
    ++verified;
  }
  // What a further clean round would still find.
  std::int64_t remaining = 0;
  // The count reloads the month, so it reflects what this run verified. Ids that just failed are
  // excluded, so submissions that keep refusing do not keep the interface calling again.
  if (only_clean) {
    std::set<std::int64_t> failed_ids;
    for (const auto& x : failed) failed_ids.insert(x["id"].get<std::int64_t>());
    for (const auto& it : month_items(service, month, access.tenant.id))
      if (matches(it, f) && clean(it) && !failed_ids.count(it.s.id)) ++remaining;
  }
  return {200, {{"data", {{"verified", verified}, {"failed", failed}, {"remaining", remaining}}}}};
}

Reply bulk_reject_readings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  http::Body body(req);
  const auto ids = config::id_list(body.raw(), "ids", body);
  const auto reason = domain::trim(body.text("reason").value_or(""));
  if (!ids || ids->empty()) body.fail("ids", "Bifează cel puțin o citire.");
  if (ids && ids->size() > kMaxBulkIds) body.fail("ids", "Cel mult 200 de citiri într-un apel.");
  if (domain::utf8_length(reason) < 3) body.fail("reason", "Scrie motivul respingerii (cel puțin 3 caractere).");
  body.throw_if_errors();
  store::ReadingSubmissionsRepository submissions(service.db());
  std::int64_t rejected = 0;
  // Applies no month, filter or status check here. The count adds 1 for each id where decide
  // returned true.
  for (auto id : *ids) {
    store::Decision d{"rejected", std::nullopt, reason, caller.user.id, service.clock().now(), false};
    rejected += submissions.decide(access.tenant.id, id, d);
  }
  return {200, {{"data", {{"rejected", rejected}}}, {"message", "Citirile au fost respinse."}}};
}

// Lists the apartments still missing indexes in the month, paged, with a contact name and whether
// anyone there has an account.
Reply reading_review_missing(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  const auto when = review_month(service, req);
  const auto month = load_month(service, access.tenant.id, when.year, when.month);
  const auto items = month_items(service, month, access.tenant.id);
  const auto filters = read_filters_query(req);
  std::vector<Missing> shown;
  for (auto& m : missing_of(month, items)) {
    const auto* a = m.apartment;
    if (filters.building_id && a->building_id != filters.building_id) continue;
    if (filters.staircase_id && a->staircase_id != filters.staircase_id) continue;
    // Unlike the queue, the text search looks only at the apartment number. The utility filter is
    // not applied here.
    if (!filters.q.empty() && review_lower(a->number).find(filters.q) == std::string::npos) continue;
    shown.push_back(std::move(m));
  }
  json errors = json::object();
  const auto paging = http::read_paging(req, errors, 80, 200);
  store::ApartmentsRepository apartments(service.db());
  json rows = json::array();
  const auto total = static_cast<std::int64_t>(shown.size());
  for (auto i = paging.offset(); i < total && i < paging.offset() + paging.per_page; ++i) {
    const auto& m = shown[static_cast<size_t>(i)];
    std::optional<std::string> owner;
    bool has_account = false;
    // The full apartment is loaded only for the rows on the current page.
    if (auto full = apartments.find(access.tenant.id, m.apartment->id)) {
      for (const auto& r : full->residents) {
        if (r.status != "active") continue;
        // The first active resident is taken, then replaced by any later primary contact. With
        // residents A, B (primary) and C (primary), C is shown.
        if (!owner || r.is_primary_contact)
          owner = r.first_name + (r.last_name ? " " + *r.last_name : std::string());
        // True as soon as any active resident is linked to a user account.
        has_account = has_account || r.user_id.has_value();
      }
    }
    rows.push_back({{"id", m.apartment->id},
                    {"apartment_id", m.apartment->id},
                    {"number", m.apartment->number},
                    {"building", m.apartment->building.empty() ? json(nullptr) : json(m.apartment->building)},
                    {"staircase", m.apartment->staircase.empty() ? json(nullptr) : json(m.apartment->staircase)},
                    {"owner", opt(owner)},
                    {"missing_utilities", m.utilities},
                    {"has_account", has_account}});
  }
  return {200, http::page_envelope(rows, paging, total)};
}

// Stores a reminder notification for each active account holder of each chosen missing apartment,
// then mails each of them. Apartments are taken from the missing list computed now, so ids that
// are not missing are skipped.
Reply remind_missing_readings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  http::Body body(req);
  const bool all = body.boolean("all_missing").value_or(false);
  const auto ids = config::id_list(body.raw(), "apartment_ids", body);
  auto year = body.integer_in("year", 2000, 2100, "Alege luna.");
  auto month_no = body.integer_in("month", 1, 12, "Alege luna.");
  if (!all && (!ids || ids->empty())) body.fail("apartment_ids", "Bifează cel puțin un apartament.");
  body.throw_if_errors();
  // Falls back to the current month unless both year and month are valid.
  const auto when = year && month_no ? portal::Month{*year, *month_no} : portal::current_month(service);
  const auto month = load_month(service, access.tenant.id, when.year, when.month);
  const auto missing = missing_of(month, month_items(service, month, access.tenant.id));
  std::set<std::int64_t> wanted;
  if (ids) wanted.insert(ids->begin(), ids->end());
  store::ApartmentsRepository apartments(service.db());
  store::NotificationsRepository notifications(service.db());
  store::UsersRepository users(service.db());
  const auto now = service.clock().now();
  std::int64_t queued = 0;
  std::vector<std::pair<std::string, std::string>> mails;
  for (const auto& m : missing) {
    if (!all && !wanted.count(m.apartment->id)) continue;
    // Counted per apartment selected, even one that cannot be loaded or has no active account
    // holder.
    ++queued;
    auto full = apartments.find(access.tenant.id, m.apartment->id);
    if (!full) continue;
    std::set<std::int64_t> told;
    for (const auto& r : full->residents) {
      // The told set stops a user linked twice to the same apartment from getting two reminders. A
      // user in two missing apartments gets one per apartment.
      if (r.status != "active" || !r.user_id || !told.insert(*r.user_id).second) continue;
      json data = {{"apartment_id", m.apartment->id},
                   {"apartment_number", m.apartment->number},
                   {"year", when.year},
                   {"month", when.month},
                   {"utilities", m.utilities},
                   {"tenant_id", access.tenant.id},
                   {"route", "/resident/readings"}};
      notifications.create(*r.user_id, "meter_reading_reminder", data, now);
      // A mail is queued only when the user record is found; the notification is stored either
      // way.
      if (auto u = users.find(*r.user_id)) mails.emplace_back(u->email, m.apartment->number);
    }
  }
  // Mail leaves once the reminders are stored.
  for (const auto& [to, number] : mails)
    service.outbox().send(to, "Transmite indexul contoarelor — " + access.tenant.name,
                          "Bună ziua,\n\nNu am primit încă indexul contoarelor pentru apartamentul " + number +
                              ". Îl poți transmite din aplicație, la „Transmite indexul”.\n\nMulțumim,\n" +
                              access.tenant.name,
                          service.now_text());
  return {200, {{"data", {{"queued", queued}}}, {"message", "Mementoul e în coadă."}}};
}

// Serves a submission's photo as raw bytes. Any member of the tenant may call it, not only
// reviewers.
void reading_submission_photo(Service& service, const Request& req, Response& res) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  auto s = store::ReadingSubmissionsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  // The reviewers see every photo; a resident only the ones they sent.
  if (!s || (!config::holds(access, "meters.validate") && s->user_id != caller.user.id))
    throw HttpError(404, "Poza nu a fost găsită.");
  std::optional<std::string> image;
  if (s->photo_id) image = store::ReadingPhotosRepository(service.db()).image(access.tenant.id, *s->photo_id);
  // No photo, a missing image and an empty image all answer 404.
  if (!image || image->empty()) throw HttpError(404, "Poza nu a fost găsită.");
  const auto kind = domain::image_kind(*image);
  const char* type = kind == domain::ImageKind::Png    ? "image/png"
                     : kind == domain::ImageKind::Webp ? "image/webp"
                                                       : "image/jpeg";
  res.status = 200;
  // Allows caching for 300 seconds, but only in the caller's own browser. nosniff keeps the
  // browser from guessing a type other than the one sent.
  res.set_header("Cache-Control", "private, max-age=300");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(*image, type);
}

Reply list_convention_proposals(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  // Any value other than "all" lists pending proposals.
  const auto status = req.has_param("status") ? req.get_param_value("status") : std::string("pending");
  auto& db = service.db();
  const auto proposals = store::ConventionsRepository(db).proposals(access.tenant.id, status == "all" ? "" : "pending");
  std::map<std::int64_t, TypeInfo> types;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(access.tenant.id))
    types[t.id] = {t.name, t.unit.value_or("mc")};
  json errors = json::object();
  // The whole list is fetched and then sliced. Apartment, utility and user lookups run only for
  // the rows on the page.
  const auto paging = http::read_paging(req, errors, 60, 200);
  store::ApartmentsRepository apartments(db);
  store::UsersRepository users(db);
  json rows = json::array();
  const auto total = static_cast<std::int64_t>(proposals.size());
  for (auto i = paging.offset(); i < total && i < paging.offset() + paging.per_page; ++i) {
    const auto& p = proposals[static_cast<size_t>(i)];
    const auto a = apartments.find(access.tenant.id, p.apartment_id);
    const auto t = types.find(p.rule.utility_type_id);
    const auto u = users.find(p.user_id);
    auto quantity = [](const std::optional<std::int64_t>& e3) { return e3 ? json(quantity_json(*e3)) : json(nullptr); };
    rows.push_back({{"id", p.id},
                    {"apartment_id", p.apartment_id},
                    {"apartment_number", a ? json(a->number) : json(nullptr)},
                    {"building", a ? opt(a->staircase_building_name ? a->staircase_building_name : a->building_name) : json(nullptr)},
                    {"staircase", a ? opt(a->staircase_name) : json(nullptr)},
                    {"utility", t == types.end() ? json(nullptr) : json(t->second.name)},
                    {"utility_type_id", p.rule.utility_type_id},
                    {"rule_type", p.rule.rule_type},
                    {"monthly_value", quantity(p.rule.monthly_e3)},
                    {"per_person_value", quantity(p.rule.per_person_e3)},
                    {"average_months", p.rule.average_months ? json(*p.rule.average_months) : json(nullptr)},
                    {"unit", t == types.end() ? json("mc") : json(t->second.unit)},
                    {"valid_from", p.rule.valid_from},
                    {"valid_until", opt(p.rule.valid_until)},
                    {"requester", u ? json(u->name) : json(nullptr)},
                    {"created_at", domain::format_bucharest(p.created_at)},
                    {"reason", p.reason},
                    {"status", p.status},
                    {"decision_note", opt(p.decision_note)}});
  }
  return {200, http::page_envelope(rows, paging, total)};
}

// Turns a pending proposal into a convention: it creates the convention, journals it, marks the
// proposal approved and notifies the proposer. It needs "billing.configure", not the review
// permission.
Reply approve_convention_proposal(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "billing.configure");
  http::Body body(req);
  const auto basis = domain::trim(body.text("basis").value_or(""));
  auto note = body.text("note");
  // The basis must reach 3 characters after trimming. The note is optional.
  if (domain::utf8_length(basis) < 3) body.fail("basis", "Scrie baza deciziei (cel puțin 3 caractere).");
  body.throw_if_errors();
  store::ConventionsRepository conventions(service.db());
  auto p = conventions.proposal(access.tenant.id, config::path_id(req));
  if (!p) throw HttpError(404, "Propunerea nu a fost găsită.");
  // Decided or withdrawn proposals cannot be approved again.
  if (p->status != "pending") throw HttpError(422, "Propunerea a fost deja decisă sau retrasă.");
  // Any manual convention on the same apartment and utility that overlaps the proposed period
  // blocks approval.
  const auto clash = conventions.overlapping_manual(access.tenant.id, p->apartment_id, p->rule.utility_type_id,
                                                    p->rule.valid_from, p->rule.valid_until);
  if (!clash.empty())
    throw HttpError(422, "Apartamentul are deja o convenție pe aceeași utilitate în perioada propusă. Încheie-o mai "
                         "întâi din lista de convenții.");
  store::ConventionRow c;
  c.tenant_id = access.tenant.id;
  c.apartment_id = p->apartment_id;
  c.rule = p->rule;
  c.reason = p->reason;
  // The basis text is stored both here and under basis, while the approving user goes into
  // created_by.
  c.approved_by = basis;
  // The approval is dated with the service's today, and created_at with the clock's current time.
  c.approved_at = today(service);
  c.basis = basis;
  c.created_by = caller.user.id;
  c.created_at = service.clock().now();
  // The id returned by create is needed by the journal entry that follows.
  c.id = conventions.create(c);
  conventions.journal(c.tenant_id, c.id, "created", json{{"proposal_id", p->id}, {"basis", basis}}.dump(),
                      caller.user.id, c.created_at);
  const auto trimmed = note ? domain::trim(*note) : std::string();
  // The decision note is the basis alone, or the basis and the note joined by " — ".
  conventions.decide_proposal(p->id, "approved", trimmed.empty() ? basis : basis + " — " + trimmed);
  store::NotificationsRepository(service.db())
      .create(p->user_id, "convention_proposal_decided",
              {{"proposal_id", p->id}, {"status", "approved"}, {"tenant_id", access.tenant.id}}, c.created_at);
  return {200, {{"data", {{"convention_id", c.id}}}, {"message", "Propunerea a fost aprobată."}}};
}

// Closes a pending proposal as rejected, with the reason as its decision note, and notifies the
// proposer. It needs "billing.configure".
Reply reject_convention_proposal(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "billing.configure");
  http::Body body(req);
  const auto reason = domain::trim(body.text("reason").value_or(""));
  if (domain::utf8_length(reason) < 3) body.fail("reason", "Scrie motivul respingerii (cel puțin 3 caractere).");
  body.throw_if_errors();
  store::ConventionsRepository conventions(service.db());
  auto p = conventions.proposal(access.tenant.id, config::path_id(req));
  if (!p) throw HttpError(404, "Propunerea nu a fost găsită.");
  if (p->status != "pending") throw HttpError(422, "Propunerea a fost deja decisă sau retrasă.");
  conventions.decide_proposal(p->id, "rejected", reason);
  store::NotificationsRepository(service.db())
      .create(p->user_id, "convention_proposal_decided",
              {{"proposal_id", p->id}, {"status", "rejected"}, {"tenant_id", access.tenant.id}},
              service.clock().now());
  return {200, {{"message", "Propunerea a fost respinsă."}}};
}

// Reviewers may read the window; changing it needs "meters.manage".
Reply show_reading_window(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = reviewer(service, req, caller);
  return {200, {{"data", window_json(service, access.tenant.id)}}};
}

// Validates the window mode, the per-slug periods and, when sent, the portal rules. It then writes
// them under meter_reading in the stored settings and answers with the window as recomputed from
// what was saved.
Reply update_reading_window(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  http::Body body(req);
  const auto& raw = body.raw();
  const auto mode = body.text("mode").value_or("all");
  if (mode != "all" && mode != "per_type") body.fail("mode", "Alege aceeași fereastră pentru toate sau una pe utilitate.");
  json periods = json::object();
  // Periods are required as an object. Each slug's failure is reported under its own
  // "periods.<slug>" key while the other slugs are still checked.
  if (raw.contains("periods") && raw["periods"].is_object()) {
    for (const auto& [slug, p] : raw["periods"].items()) {
      auto day = [&](const char* key) -> std::optional<std::int64_t> {
        if (!p.is_object() || !p.contains(key) || !p[key].is_number_integer()) return std::nullopt;
        const auto v = p[key].get<std::int64_t>();
        if (v < 1 || v > 31) return std::nullopt;
        return v;
      };
      // Each day must be a whole number from 1 to 31. A start day after the end day, such as 25 to
      // 5, is stored as given.
      const auto start = day("start_day"), end = day("end_day");
      if (!start || !end) {
        body.fail("periods." + slug, "Zilele ferestrei sunt numere întregi de la 1 la 31.");
        continue;
      }
      periods[slug] = {{"start_day", *start}, {"end_day", *end}};
    }
  } else {
    body.fail("periods", "Trimite perioadele ferestrei.");
  }
  json portal_rules = json::object();
  // When portal is omitted, portal_rules stays empty, so the stored portal rules are left as they
  // were.
  if (raw.contains("portal") && raw["portal"].is_object()) {
    const auto& p = raw["portal"];
    portal_rules["auto_accept_within_tolerance"] = p.value("auto_accept_within_tolerance", false);
    portal_rules["reminders_enabled"] = p.value("reminders_enabled", false);
    // A missing tolerance counts as 0. Values up to 1e6 are accepted.
    const auto tolerance = p.contains("auto_accept_tolerance") ? p["auto_accept_tolerance"] : json(0);
    if (!tolerance.is_number() || tolerance.get<double>() < 0 || tolerance.get<double>() > 1e6)
      body.fail("portal.auto_accept_tolerance", "Toleranța e un număr, 0 sau mai mare.");
    else
      portal_rules["auto_accept_tolerance"] = tolerance.get<double>();
    // A missing value is stored as 0, while window_json shows 2 only when nothing is stored.
    const auto days = p.contains("reminder_days_before_close") ? p["reminder_days_before_close"] : json(0);
    if (!days.is_number_integer() || days.get<std::int64_t>() < 0 || days.get<std::int64_t>() > 31)
      body.fail("portal.reminder_days_before_close", "Zilele dinainte de închidere sunt un număr întreg de la 0 la 31.");
    else
      portal_rules["reminder_days_before_close"] = days.get<std::int64_t>();
  }
  body.throw_if_errors();
  // An "all" period is always present afterwards, covering days 1 to 31 unless one was sent.
  if (!periods.contains("all")) periods["all"] = {{"start_day", 1}, {"end_day", 31}};
  store::AssociationRepository associations(service.db());
  auto profile = associations.find(access.tenant.id);
  if (!profile) throw HttpError(404, "Asociația nu a fost găsită.");
  json stored = json::parse(profile->settings, nullptr, false);
  // Unreadable or non-object settings are replaced by an empty object before meter_reading is
  // written into it.
  if (stored.is_discarded() || !stored.is_object()) stored = json::object();
  // operator[] creates meter_reading when it is absent; a non-object value is then reset to an
  // object.
  auto& meter_reading = stored["meter_reading"];
  if (!meter_reading.is_object()) meter_reading = json::object();
  meter_reading["mode"] = mode;
  meter_reading["periods"] = periods;
  // Sent portal rules replace the stored ones as a whole.
  if (!portal_rules.empty()) meter_reading["portal"] = portal_rules;
  profile->settings = stored.dump();
  associations.update(*profile);
  return {200, {{"data", window_json(service, access.tenant.id)}, {"message", "Fereastra de transmitere a fost salvată."}}};
}

}  // namespace dv::handlers
