// The apartments' meters and their readings, one meter at a time: listing a unit's meters, adding and
// editing one, replacing it (the old meter closes with a final reading, the new one takes its place
// and the consumption goes on from its initial index), taking it out of use, and recording one
// month's reading under the reading rules of domain/meters. Staff read; holders of `meters.manage`
// write; a resident reads only the meters of their own apartment.
#include <array>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/meters.h"
#include "domain/permissions.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_repository.h"
#include "store/readings_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace meter_rules {

// How many earlier months of a meter's place the jump rule looks at.
constexpr std::int64_t kHistoryMonths = 12;

// Month names indexed by month minus one, so month 1 maps to the first entry, "Ianuarie".
const std::array<const char*, 12> kMonthNames = {"Ianuarie", "Februarie", "Martie",     "Aprilie",
                                                 "Mai",      "Iunie",     "Iulie",      "August",
                                                 "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};

// Builds the label used in user messages. For example, year 2024 and month 3 give "Martie 2024".
// It assumes the month has already been checked to be between 1 and 12.
std::string period_label(std::int64_t year, std::int64_t month) {
  return std::string(kMonthNames[static_cast<size_t>(month - 1)]) + " " + std::to_string(year);
}

// Quantities are kept as integer thousandths (the `_e3` fields) and shown as decimals. For
// example, 12345 becomes 12.345.
double quantity_json(std::int64_t e3) { return static_cast<double>(e3) / 1000.0; }

// Today's calendar date in Bucharest, as text. Callers slice the year from its first four
// characters and the month from the two characters that begin at position 5.
std::string today(Service& service) { return domain::bucharest_date(service.clock().now()); }

void require_manager(const http::TenantAccess& access) { config::require_permission(access, "meters.manage"); }

// Reads a quantity member that may be a JSON number or text. An absent, null or blank member gives
// neither a value nor the unreadable flag, so callers can tell "not sent" from "sent but wrong".
// Text goes through `parse_quantity`. Booleans, arrays and objects are unreadable.
Quantity read_quantity(const json& raw, const std::string& field) {
  Quantity q;
  auto it = raw.find(field);
  if (it == raw.end() || it->is_null()) return q;
  if (it->is_number()) {
    q.value = it->get<double>();
  } else if (it->is_string()) {
    const auto text = domain::trim(it->get<std::string>());
    if (text.empty()) return q;
    q.value = domain::parse_quantity(text);
    q.unreadable = !q.value;
  } else {
    q.unreadable = true;
  }
  // A value that `quantity_e3` cannot turn into thousandths is dropped and marked unreadable.
  // Every value returned can therefore be stored.
  if (q.value && !domain::quantity_e3(*q.value)) {
    q.value.reset();
    q.unreadable = true;
  }
  return q;
}

// A trimmed text member: absent → untouched, null or blank → cleared.
void read_text(http::Body& body, const std::string& field, std::optional<std::string>& target) {
  if (!body.has(field)) return;
  auto v = body.text(field);
  if (v) v = domain::trim(*v);
  // `body.text` can yield no value for a null member, and trimming can leave an empty string. Both
  // cases reach the same clearing branch.
  target = v && !v->empty() ? v : std::nullopt;
}

// Gives the name and unit of a utility type for messages and the reading rules. "Contor" and "mc"
// stand in when the type is not found in this tenant or its trimmed name or unit is blank.
TypeInfo type_info(Service& service, std::int64_t tenant_id, std::int64_t type_id) {
  auto t = store::ExpenseCategoriesRepository(service.db()).utility_type(tenant_id, type_id);
  TypeInfo info{"Contor", "mc"};
  if (t) {
    if (!domain::trim(t->name).empty()) info.name = domain::trim(t->name);
    if (t->unit && !domain::trim(*t->unit).empty()) info.unit = domain::trim(*t->unit);
  }
  return info;
}

// The period is sent twice, flat and nested. `index_value` is null for a reading stored from a
// consumption alone, which has no index.
json reading_json(const store::ReadingRow& r) {
  return {{"id", r.id},
          {"meter_id", r.meter_id},
          {"year", r.period_year},
          {"month", r.period_month},
          {"period", {{"year", r.period_year}, {"month", r.period_month}}},
          {"index_value", r.index_e3 ? json(quantity_json(*r.index_e3)) : json(nullptr)},
          {"consumption", quantity_json(r.consumption_e3)},
          {"source", r.source},
          {"reading_date", opt(r.reading_date)},
          {"is_anomaly", r.is_anomaly}};
}

// Serialises a meter with its latest reading, if one exists. `today` is passed in so a list
// computes it once for every row.
json meter_json(const store::MeterRow& m, const std::optional<store::ReadingRow>& latest, const std::string& today) {
  json latest_reading = nullptr;
  if (latest) {
    latest_reading = {{"id", latest->id},
                      {"index_value", latest->index_e3 ? json(quantity_json(*latest->index_e3)) : json(nullptr)},
                      {"consumption", quantity_json(latest->consumption_e3)},
                      {"period", {{"year", latest->period_year}, {"month", latest->period_month}}}};
  }
  return {{"id", m.id},
          {"apartment_id", m.apartment_id},
          {"utility_type_id", m.utility_type_id},
          {"slot", m.slot},
          {"serial_number", opt(m.serial)},
          {"initial_index", quantity_json(m.initial_index_e3)},
          {"install_date", opt(m.installed_at)},
          {"location", opt(m.location)},
          {"status", m.status},
          {"calibration_date", opt(m.calibration_date)},
          {"next_calibration_date", opt(m.next_calibration_date)},
          {"calibration_expired", m.next_calibration_date.has_value() && *m.next_calibration_date < today},
          {"notes", opt(m.notes)},
          {"is_active", m.is_active},
          {"scope", "apartment"},
          {"latest_reading", latest_reading},
          {"deactivation_reason", opt(m.deactivation_reason)},
          {"deactivated_at", opt(m.deactivated_at)},
          {"final_index", m.final_index_e3 ? json(quantity_json(*m.final_index_e3)) : json(nullptr)},
          {"replaced_by_meter_id", opt(m.replaced_by_meter_id)}};
}

// Fetches the latest reading for just this meter. It is used after a write, when only one meter is
// returned.
json meter_json(Service& service, const store::MeterRow& m) {
  auto latest = store::ReadingsRepository(service.db()).latest({m.id});
  auto it = latest.find(m.id);
  return meter_json(m, it == latest.end() ? std::nullopt : std::optional(it->second), today(service));
}

// The lookup is scoped to the caller's tenant, so another association's meter id also answers 404.
store::MeterRow load_meter(Service& service, const http::TenantAccess& access, const Request& req) {
  auto m = store::MetersRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!m) throw HttpError(404, "Contorul nu a fost găsit.");
  return *m;
}

void require_active(const store::MeterRow& m, const std::string& message) {
  if (!m.is_active) throw HttpError(422, message);
}

// A refusal of the reading rules: the message under its field, and for a large jump the code the
// interface answers with a confirmation.
Reply refusal(const domain::ReadingVerdict& v, const std::string& field) {
  // The message appears both at the top of the body and under the field. This lets the interface
  // show it beside the right input.
  json body = {{"message", v.message}, {"errors", {{field, json::array({v.message})}}}};
  if (v.outcome == domain::ReadingVerdict::Outcome::JumpLarge) body["code"] = "jump_large";
  return {422, body};
}

// The reading's month from the body; both are required.
void read_period(http::Body& body, std::int64_t& year, std::int64_t& month) {
  // `integer_in` checks the range. The two checks that follow make an absent or null member fail
  // as well, so both year and month are required. Any failure leaves 0 in the outputs, but every
  // caller throws on body errors before it uses them.
  auto y = body.integer_in("year", 2000, 2100, "Alege anul citirii (2000–2100).");
  auto m = body.integer_in("month", 1, 12, "Alege luna citirii.");
  if (!body.has("year") || body.raw()["year"].is_null()) body.fail("year", "Alege anul citirii (2000–2100).");
  if (!body.has("month") || body.raw()["month"].is_null()) body.fail("month", "Alege luna citirii.");
  year = y.value_or(0);
  month = m.value_or(0);
}

// Gathers what `evaluate_reading` weighs. The starting index comes from a reset's start if given,
// else the reading just before this month, else the meter's initial index. For example, with an
// initial index of 100 and a January index of 120, February starts from 120.
domain::ReadingInput reading_input(Service& service, const store::MeterRow& m, std::int64_t year,
                                   std::int64_t month, const std::optional<Reset>& reset) {
  store::ReadingsRepository readings(service.db());
  domain::ReadingInput in;
  auto before = readings.before(m.id, year, month);
  in.previous_e3 = reset ? reset->initial_e3 : before ? *before->index_e3 : m.initial_index_e3;
  // A later reading that restarts the count does not bound this one.
  if (auto after = readings.after(m.id, year, month); after && !after->is_reset) in.next_e3 = after->index_e3;
  // History is taken by place (apartment, utility type, slot), not by meter. The months of a
  // replaced meter in the same slot therefore still count for the jump rule.
  in.history_e3 = readings.place_history(m.tenant_id, m.apartment_id, m.utility_type_id, m.slot, year, month,
                                         kHistoryMonths);
  in.unit = type_info(service, m.tenant_id, m.utility_type_id).unit;
  return in;
}

// Once a month is written, the reading right after it must be counted from its new predecessor.
// For example, January 120 and March 150 give March a consumption of 30. Saving February at 140
// turns March into 10. Readings after that keep their predecessor and are not touched.
void recompute_next(Service& service, const store::MeterRow& m, std::int64_t year, std::int64_t month) {
  store::ReadingsRepository readings(service.db());
  auto next = readings.after(m.id, year, month);
  if (!next || !next->index_e3) return;
  std::int64_t start = m.initial_index_e3;
  // A reset reading counts from its own declared start, or from 0 if none is stored, never from
  // the month before.
  if (next->is_reset) start = next->reset_initial_e3.value_or(0);
  else if (auto before = readings.before(m.id, next->period_year, next->period_month)) start = *before->index_e3;
  readings.set_consumption(next->id, *next->index_e3 - start);
}

// Stores the verdict's index and consumption for this meter and month. `reading_date` is always
// today, whatever period is recorded.
store::ReadingRow save_reading(Service& service, const http::Caller& caller, const store::MeterRow& m,
                               std::int64_t year, std::int64_t month, const domain::ReadingVerdict& v,
                               const std::string& source, const std::optional<Reset>& reset) {
  store::ReadingsRepository readings(service.db());
  store::ReadingRow r;
  r.tenant_id = m.tenant_id;
  r.meter_id = m.id;
  r.period_year = year;
  r.period_month = month;
  r.index_e3 = v.index_e3;
  r.consumption_e3 = v.consumption_e3;
  r.source = source;
  r.reading_date = today(service);
  // A reset is always worth a second look, so it carries the anomaly mark.
  r.is_anomaly = v.anomaly || reset.has_value();
  r.created_by = caller.user.id;
  r.created_at = service.clock().now();
  if (reset) {
    r.is_reset = true;
    r.reset_reason = reset->reason;
    r.reset_initial_e3 = reset->initial_e3;
  }
  // Saving comes first, because `recompute_next` must find this row as the predecessor of the next
  // reading.
  readings.save(r);
  recompute_next(service, m, year, month);
  // The row is read back by meter and month, so the reply carries what the store holds, including
  // the id the row in memory never had.
  return *readings.at(m.id, year, month);
}

// A final reading may not leave later readings behind it on a meter that closes.
void refuse_later_readings(Service& service, const store::MeterRow& m, std::int64_t year, std::int64_t month) {
  if (auto later = store::ReadingsRepository(service.db()).after(m.id, year, month)) {
    // The message names the month of the first later reading, so the user sees which month blocks
    // the close.
    throw http::validation_error("month", "Contorul are deja citire pe " + period_label(later->period_year, later->period_month) +
                                              ". Alege luna ultimei citiri sau una ulterioară.");
  }
}

// The members of a meter body onto `m`; absent members keep their values.
domain::MeterFields read_meter(http::Body& body, store::MeterRow& m) {
  read_text(body, "serial_number", m.serial);
  read_text(body, "location", m.location);
  // A status sent as null or blank falls back to "functional", and so does a meter that never had
  // one.
  if (body.has("status")) m.status = domain::trim(body.text("status").value_or("functional"));
  if (m.status.empty()) m.status = "functional";
  read_text(body, "install_date", m.installed_at);
  read_text(body, "calibration_date", m.calibration_date);
  read_text(body, "next_calibration_date", m.next_calibration_date);
  read_text(body, "notes", m.notes);
  domain::MeterFields f;
  f.serial = m.serial;
  f.location = m.location;
  f.status = m.status;
  f.install_date = m.installed_at;
  f.calibration_date = m.calibration_date;
  f.next_calibration_date = m.next_calibration_date;
  f.notes = m.notes;
  // Only a sent `initial_index` changes the stored start. A non-negative value is stored in
  // thousandths, and null or blank resets it to 0. A negative or unreadable value leaves `m` as it
  // was, while `f` still carries it so `check_meter` can judge it.
  if (body.has("initial_index")) {
    auto q = read_quantity(body.raw(), "initial_index");
    f.initial_index = q.value;
    f.initial_index_unreadable = q.unreadable;
    if (q.value && *q.value >= 0) m.initial_index_e3 = *domain::quantity_e3(*q.value);
    else if (!q.value && !q.unreadable) m.initial_index_e3 = 0;
  }
  return f;
}

// Adds every problem `check_meter` reports to the body. Nothing throws until `throw_if_errors`.
void check_meter_body(http::Body& body, const domain::MeterFields& f) {
  for (const auto& [field, message] : domain::check_meter(f)) body.fail(field, message);
}

// Uniqueness is checked per tenant and utility type. `except_id` leaves one meter out: the meter
// itself on edit, or the outgoing meter on replacement, so a new meter may keep the old serial.
void check_serial_free(Service& service, http::Body& body, const store::MeterRow& m,
                       std::optional<std::int64_t> except_id) {
  if (body.failed("serial_number") || !m.serial) return;
  if (store::MetersRepository(service.db()).serial_taken(m.tenant_id, m.utility_type_id, *m.serial, except_id))
    body.fail("serial_number", "Există deja un contor activ cu seria " + *m.serial + " pentru această utilitate.");
}

// Returns no value unless `reset` is true. It returns a Reset even after a failed member, and the
// caller's `throw_if_errors` stops the request before that Reset is used.
std::optional<Reset> read_reset(http::Body& body) {
  if (!body.boolean("reset").value_or(false)) return std::nullopt;
  Reset reset;
  std::optional<std::string> reason;
  read_text(body, "reset_reason", reason);
  // The length limits count UTF-8 characters, not bytes, so diacritics count as one character
  // each.
  if (!reason || domain::utf8_length(*reason) < 3)
    body.fail("reset_reason", "La „Contor resetat” scrie motivul (cel puțin 3 caractere).");
  else if (domain::utf8_length(*reason) > 255)
    body.fail("reset_reason", "Motivul poate avea cel mult 255 de caractere.");
  else reset.reason = *reason;
  // An absent start index leaves `initial_e3` at Reset's default. A negative or unreadable one
  // fails the field.
  auto start = read_quantity(body.raw(), "reset_initial_index");
  if (start.unreadable || (start.value && *start.value < 0))
    body.fail("reset_initial_index", "Scrie un index valid (număr, cel puțin 0).");
  else if (start.value) reset.initial_e3 = *domain::quantity_e3(*start.value);
  return reset;
}

}  // namespace meter_rules

using namespace meter_rules;

// Lists meters one page at a time, each with its latest reading. Staff can list any apartment.
// Anyone else must name an apartment that the lookup ties to their own user id.
Reply list_meters(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  json errors = json::object();
  store::MeterQuery q;
  q.tenant_id = access.tenant.id;
  q.apartment_id = http::query_integer(req, "apartment_id", errors);
  // With no `status` parameter, only active meters are listed. "inactive" and "retired" are two
  // names for the same filter.
  const std::string status = req.has_param("status") ? req.get_param_value("status") : "active";
  if (status == "all") q.status = store::MeterStatus::All;
  else if (status == "inactive" || status == "retired") q.status = store::MeterStatus::Retired;
  else if (status == "active" || status.empty()) q.status = store::MeterStatus::Active;
  else errors["status"] = json::array({"Starea poate fi „active”, „inactive” sau „all”."});
  // per_page 0 asks for every meter at once (a unit's page); the cap still holds.
  const bool everything = req.has_param("per_page") && req.get_param_value("per_page") == "0";
  http::Paging paging;
  // The unit view gets up to 500 rows with the default offset, instead of the usual 100 per page.
  if (everything) paging.per_page = 500;
  else paging = http::read_paging(req, errors, 100, 500);
  http::throw_if_errors(errors);

  if (!access.platform_admin && !domain::is_staff_role(access.role)) {
    // A resident sees the meters of their own apartment, and only by naming it.
    if (!q.apartment_id ||
        !store::ApartmentsRepository(service.db()).find(access.tenant.id, *q.apartment_id, caller.user.id))
      throw HttpError(403, config::kRefused);
  }
  q.limit = paging.per_page;
  q.offset = paging.offset();
  auto page = store::MetersRepository(service.db()).list(q);
  std::vector<std::int64_t> ids;
  for (const auto& m : page.rows) ids.push_back(m.id);
  // The latest readings for the whole page come from one query, not one query per meter.
  auto latest = store::ReadingsRepository(service.db()).latest(ids);
  const auto now = today(service);
  json data = json::array();
  for (const auto& m : page.rows) {
    auto it = latest.find(m.id);
    data.push_back(meter_json(m, it == latest.end() ? std::nullopt : std::optional(it->second), now));
  }
  return {200, http::page_envelope(std::move(data), paging, page.total)};
}

// Creates a meter under `meters.manage`. The apartment and utility type must belong to the tenant.
// Each failing member is recorded so that all problems come back together.
Reply create_meter(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_manager(access);
  http::Body body(req);
  store::MeterRow m;
  m.tenant_id = access.tenant.id;
  auto apartment_id = body.integer("apartment_id");
  if (!apartment_id || !store::ApartmentsRepository(service.db()).find(access.tenant.id, *apartment_id))
    body.fail("apartment_id", "Alege un apartament al asociației.");
  else m.apartment_id = *apartment_id;
  auto type_id = body.integer("utility_type_id");
  if (!type_id || !store::ExpenseCategoriesRepository(service.db()).utility_type(access.tenant.id, *type_id))
    body.fail("utility_type_id", "Alege utilitatea contorului.");
  else m.utility_type_id = *type_id;
  auto fields = read_meter(body, m);
  // An absent initial index is judged as 0, which is what the new row holds.
  if (!body.has("initial_index")) fields.initial_index = 0.0;
  check_meter_body(body, fields);
  // The serial check needs a valid utility type, because uniqueness is per type.
  if (!body.failed("utility_type_id")) check_serial_free(service, body, m, std::nullopt);
  body.throw_if_errors();

  store::MetersRepository meters(service.db());
  // The store picks a free slot for this apartment and type. `replace_meter` reuses a slot so a
  // place's history continues; this path does not.
  m.slot = meters.free_slot(m.tenant_id, m.apartment_id, m.utility_type_id);
  m.created_at = service.clock().now();
  m.is_active = true;
  m.id = meters.create(m);
  // The meter is read back after insert so the reply matches the stored row.
  return {201, {{"data", meter_json(service, *meters.find(access.tenant.id, m.id))}}};
}

// Edits an active meter. Members left out of the body keep their values. The utility type is
// fixed: a null or equal value passes, and a different one fails.
Reply update_meter(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_manager(access);
  auto found = load_meter(service, access, req);
  require_active(found, "Contorul e scos din uz; datele lui nu se mai modifică.");
  http::Body body(req);
  if (body.has("utility_type_id") && !body.raw()["utility_type_id"].is_null()) {
    auto type_id = body.integer("utility_type_id");
    if (type_id && *type_id != found.utility_type_id)
      body.fail("utility_type_id", "Utilitatea unui contor nu se schimbă. Înlocuiește-l sau adaugă alt contor.");
  }
  store::MeterRow m = found;
  auto fields = read_meter(body, m);
  // When no initial index is sent, the current one is judged, converted back from thousandths.
  if (!body.has("initial_index")) fields.initial_index = static_cast<double>(m.initial_index_e3) / 1000.0;
  check_meter_body(body, fields);
  check_serial_free(service, body, m, m.id);
  // The first reading's consumption was counted from the initial index: once read, the start stays.
  if (!body.failed("initial_index") && m.initial_index_e3 != found.initial_index_e3 &&
      store::ReadingsRepository(service.db()).count_of_meter(m.id, std::nullopt, std::nullopt) > 0)
    body.fail("initial_index", "Indexul inițial nu se mai poate schimba: contorul are deja citiri.");
  body.throw_if_errors();
  store::MetersRepository(service.db()).update(m);
  return {200, {{"data", meter_json(service, m)}}};
}

// Records one month for an active meter. The body must hold exactly one of `index_value` or
// `consumption`. For example, sending both fails on `consumption`, and sending neither fails on
// `index_value`.
Reply record_meter_reading(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_manager(access);
  auto m = load_meter(service, access, req);
  require_active(m, "Contorul e scos din uz; nu mai primește citiri.");
  http::Body body(req);
  std::int64_t year = 0, month = 0;
  read_period(body, year, month);
  auto index = read_quantity(body.raw(), "index_value");
  auto consumption = read_quantity(body.raw(), "consumption");
  if (index.unreadable) body.fail("index_value", "Indexul trebuie să fie un număr, 0 sau mai mare.");
  if (consumption.unreadable) body.fail("consumption", "Consumul trebuie să fie un număr, 0 sau mai mare.");
  if (!index.unreadable && !consumption.unreadable) {
    if (!index.value && !consumption.value) body.fail("index_value", "Scrie indexul sau consumul.");
    else if (index.value && consumption.value) body.fail("consumption", "Trimite fie indexul, fie consumul, nu amândouă.");
  }
  // `confirm_jump` lets a large jump through once the user has confirmed the warning that
  // `refusal` signalled with "jump_large".
  const bool confirm = body.boolean("confirm_jump").value_or(false);
  const auto reset = read_reset(body);
  body.throw_if_errors();

  auto in = reading_input(service, m, year, month, reset);
  if (index.value) in.index_e3 = domain::quantity_e3(*index.value);
  else in.consumption_e3 = domain::quantity_e3(*consumption.value);
  in.confirm_jump = confirm;
  const auto verdict = domain::evaluate_reading(in);
  // The verdict names the field its refusal belongs to, so the message lands beside the input that
  // caused it.
  if (verdict.outcome != domain::ReadingVerdict::Outcome::Accepted) return refusal(verdict, verdict.field);
  // Existence is checked before saving, so the status can tell a new month (201) from an
  // overwritten one (200).
  const bool existed = store::ReadingsRepository(service.db()).at(m.id, year, month).has_value();
  auto saved = save_reading(service, caller, m, year, month, verdict, "admin", reset);
  return {existed ? 200 : 201, {{"data", reading_json(saved)}, {"warnings", verdict.warnings}}};
}

// Readings history for one meter, for staff only. Unlike `list_meters`, residents are refused here
// even for their own apartment. An optional year or month narrows the results.
Reply list_meter_readings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!access.platform_admin && !domain::is_staff_role(access.role)) throw HttpError(403, config::kRefused);
  auto m = load_meter(service, access, req);
  json errors = json::object();
  auto year = http::query_integer(req, "year", errors);
  auto month = http::query_integer(req, "month", errors);
  auto paging = http::read_paging(req, errors, 24, 200);
  http::throw_if_errors(errors);
  store::ReadingsRepository readings(service.db());
  json data = json::array();
  for (const auto& r : readings.of_meter(m.id, year, month, paging.per_page, paging.offset())) data.push_back(reading_json(r));
  return {200, http::page_envelope(std::move(data), paging, readings.count_of_meter(m.id, year, month))};
}

// Replaces an active meter. The old meter's final reading is judged under the usual jump rule and
// saved. The new meter is created in the old meter's slot, and the old one is retired and linked
// to it. Checks run before any write.
Reply replace_meter(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_manager(access);
  auto old = load_meter(service, access, req);
  require_active(old, "Contorul e deja scos din uz; nu mai poate fi înlocuit.");
  http::Body body(req);
  domain::ReplaceFields f;
  read_text(body, "serial_number", f.serial);
  auto final_index = read_quantity(body.raw(), "final_index");
  f.final_index = final_index.value;
  f.final_index_unreadable = final_index.unreadable;
  auto initial_index = read_quantity(body.raw(), "initial_index");
  f.initial_index = initial_index.value;
  f.initial_index_unreadable = initial_index.unreadable;
  read_text(body, "reason", f.reason);
  read_text(body, "install_date", f.install_date);
  // The new meter inherits the old location unless one is sent. A blank location clears it.
  std::optional<std::string> location = old.location;
  read_text(body, "location", location);
  for (const auto& [field, message] : domain::check_replacement(f)) body.fail(field, message);
  if (location && domain::utf8_length(*location) > 50) body.fail("location", "Locația poate avea cel mult 50 de caractere.");
  std::int64_t year = 0, month = 0;
  read_period(body, year, month);
  const bool confirm = body.boolean("confirm_jump").value_or(false);
  store::MeterRow fresh;
  fresh.tenant_id = old.tenant_id;
  fresh.utility_type_id = old.utility_type_id;
  fresh.serial = f.serial;
  check_serial_free(service, body, fresh, old.id);
  body.throw_if_errors();
  // This runs after the body checks and throws its own validation error. A final reading must be
  // the last reading of the closing meter.
  refuse_later_readings(service, old, year, month);

  auto in = reading_input(service, old, year, month);
  in.index_e3 = domain::quantity_e3(*f.final_index);
  in.confirm_jump = confirm;
  const auto verdict = domain::evaluate_reading(in);
  if (verdict.outcome != domain::ReadingVerdict::Outcome::Accepted) return refusal(verdict, "final_index");
  save_reading(service, caller, old, year, month, verdict);

  // The new meter takes the old one's place (its slot), so the place's series of consumptions goes on.
  store::MetersRepository meters(service.db());
  fresh.apartment_id = old.apartment_id;
  fresh.slot = old.slot;
  fresh.location = location;
  // The new meter counts from 0 unless an initial index is given. Its install date defaults to
  // today.
  fresh.initial_index_e3 = f.initial_index ? *domain::quantity_e3(*f.initial_index) : 0;
  fresh.installed_at = f.install_date ? *f.install_date : today(service);
  fresh.status = "functional";
  fresh.created_at = service.clock().now();
  fresh.id = meters.create(fresh);
  // Retiring comes last so it can record the new meter's id as the replacement.
  meters.retire(old.id, today(service), domain::trim(*f.reason), verdict.index_e3, fresh.id);
  return {201,
          {{"data",
            {{"old", meter_json(service, *meters.find(access.tenant.id, old.id))},
             {"new", meter_json(service, *meters.find(access.tenant.id, fresh.id))}}},
           {"warnings", verdict.warnings}}};
}

// Takes a meter out of use, with an optional final reading. Without one, the meter is retired with
// no final index and no reading is saved.
Reply deactivate_meter(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_manager(access);
  auto m = load_meter(service, access, req);
  require_active(m, "Contorul e deja scos din uz.");
  http::Body body(req);
  std::optional<std::string> reason;
  read_text(body, "reason", reason);
  if (auto problem = domain::check_reason(reason)) body.fail("reason", *problem);
  auto final_index = read_quantity(body.raw(), "final_index");
  if (final_index.unreadable || (final_index.value && *final_index.value < 0))
    body.fail("final_index", "Indexul final trebuie să fie un număr, 0 sau mai mare.");
  std::int64_t year = 0, month = 0;
  if (final_index.value) {
    // Without a month the final reading belongs to the current one.
    const auto now = today(service);
    // Sending only one of year or month goes to `read_period`, which then requires both.
    if (!body.has("year") && !body.has("month")) {
      year = std::stoll(now.substr(0, 4));
      month = std::stoll(now.substr(5, 2));
    } else {
      read_period(body, year, month);
    }
  }
  body.throw_if_errors();

  std::optional<std::int64_t> final_e3;
  std::vector<std::string> warnings;
  if (final_index.value) {
    // The same order as replacement: refuse later readings, judge the final reading, save it, then
    // retire the meter.
    refuse_later_readings(service, m, year, month);
    auto in = reading_input(service, m, year, month);
    in.index_e3 = domain::quantity_e3(*final_index.value);
    // Closing a meter: an unusual last consumption is recorded and flagged rather than refused.
    in.refuse_jump = false;
    const auto verdict = domain::evaluate_reading(in);
    if (verdict.outcome != domain::ReadingVerdict::Outcome::Accepted) return refusal(verdict, "final_index");
    save_reading(service, caller, m, year, month, verdict);
    final_e3 = verdict.index_e3;
    warnings = verdict.warnings;
  }
  store::MetersRepository meters(service.db());
  // A deactivated meter has no replacement, so no successor id is recorded.
  meters.retire(m.id, today(service), domain::trim(*reason), final_e3, std::nullopt);
  return {200, {{"data", meter_json(service, *meters.find(access.tenant.id, m.id))}, {"warnings", warnings}}};
}

}  // namespace dv::handlers
