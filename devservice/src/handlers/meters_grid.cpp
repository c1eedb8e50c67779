// The month's readings grid: its column model and counters (summary), its apartment rows in pages
// with their group headers, the next apartment still missing a reading, the batch save of new
// readings, and the correction or deletion of one saved reading with its reason kept in the journal.
// Every figure comes from the stored meters and readings; a client's own consumption or last index
// is never trusted.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "app/service.h"
#include "domain/meters.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/convention_quantities.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/presenters.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/apartment_parameters_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"
#include "store/meters_grid_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
using namespace meter_rules;

namespace {

// Rows in one call of the batch save; the interface sends slices of 200.
constexpr size_t kMaxImportRows = 500;
// The month count handed to place_history for each meter's "hist" list, used only when a page is
// asked for with with_history=1.
constexpr std::int64_t kHistoryMonths = 8;

// The query filters shared by the summary, the page and the first-missing lookup. read_filters
// fills it, and the caller must run throw_if_errors before using it, since bad values are only
// recorded.
struct GridFilters {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::optional<std::int64_t> building_id, staircase_id, utility_type_id;
  std::string status;  // "", missing, read, convention, anomaly
  std::string q;       // lower-cased
};

// Lower-cases byte by byte. The cast to unsigned char keeps std::tolower defined for bytes above
// 127, which would otherwise reach it as negative values. Those bytes come back unchanged in the
// default C locale, so only ASCII letters fold.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An absent parameter and one that trims to nothing both give the empty string, so callers treat
// them alike.
std::string param(const Request& req, const char* name) {
  return req.has_param(name) ? domain::trim(req.get_param_value(name)) : std::string();
}

// Gathers every problem into `errors` instead of throwing on the first one, so one reply can list
// them all. Year and month default to the ones in today(service), taken from its first four
// characters and from characters five and six. The range checks run on the default too.
GridFilters read_filters(Service& service, const Request& req, json& errors) {
  GridFilters f;
  const auto now = today(service);
  f.year = http::query_integer(req, "year", errors).value_or(std::stoll(now.substr(0, 4)));
  f.month = http::query_integer(req, "month", errors).value_or(std::stoll(now.substr(5, 2)));
  if (f.year < 2000 || f.year > 2100) errors["year"] = json::array({"Alege anul citirii (2000–2100)."});
  if (f.month < 1 || f.month > 12) errors["month"] = json::array({"Alege luna citirii."});
  f.building_id = http::query_integer(req, "building_id", errors);
  f.staircase_id = http::query_integer(req, "staircase_id", errors);
  f.utility_type_id = http::query_integer(req, "utility_type_id", errors);
  f.status = param(req, "status");
  // Only the four named states or no state pass; any other text is recorded as an error rather
  // than ignored.
  if (!f.status.empty() && f.status != "missing" && f.status != "read" && f.status != "convention" &&
      f.status != "anomaly")
    errors["status"] = json::array({"Starea poate fi „missing”, „read”, „convention” sau „anomaly”."});
  // Lowered once here, so filtered_rows can match it against lowered apartment numbers and serials
  // without regard to case.
  f.q = lower(param(req, "q"));
  return f;
}

// An apartment's meters narrowed to the type filter, with their 0-based position among the
// apartment's meters of the same type (the grid's slot, whatever slot numbers retirements left).
struct Placed {
  // Points into the vector month_grid returned, which must outlive every Row built from it.
  const store::GridMeterRow* meter;
  // Counted over all of the apartment's meters of this type before the type filter drops any, so a
  // meter keeps the same column whatever type is filtered.
  std::int64_t slot;
};

// One apartment as the grid shows it, with status flags derived from its placed meters only.
struct Row {
  const store::GridApartmentRow* apartment;
  std::vector<Placed> meters;
  bool missing = false;     // a meter neither read in the month nor on a convention
  // Set when any placed meter carries the stored anomaly mark.
  bool anomaly = false;
  bool complete = false;    // every meter read
  bool convention = false;  // a meter billed on a convention
};

// The month's meters with, for those not read, the quantity their apartment's convention bills
// (a convention made by hand before an automatic one of the same utility).
std::vector<store::GridApartmentRow> month_grid(Service& service, std::int64_t tenant_id, std::int64_t year,
                                                std::int64_t month) {
  // Note that this file also fills convention_e3 below, so it is the repository row plus the
  // computed convention quantity.
  auto all = store::MetersGridRepository(service.db()).month(tenant_id, year, month);
  char first[32];
  // Builds the first day of the month in the form "YYYY-MM-01", with a zero-padded four-digit year
  // and two-digit month. all_in_force uses it to choose the conventions valid for the month.
  std::snprintf(first, sizeof first, "%04lld-%02lld-01", static_cast<long long>(year), static_cast<long long>(month));
  // emplace leaves an existing key untouched, so for each (apartment, utility type) pair the first
  // rule all_in_force lists is the one used. The preference for hand-made conventions rests on
  // that listing order.
  std::map<std::pair<std::int64_t, std::int64_t>, store::ConventionRule> rules;
  for (const auto& c : store::ConventionsRepository(service.db()).all_in_force(tenant_id, first))
    rules.emplace(std::pair{c.apartment_id, c.rule.utility_type_id}, c.rule);
  // With no convention in force, the rows are returned untouched and no quantities are computed.
  if (rules.empty()) return all;
  for (auto& a : all)
    for (auto& m : a.meters) {
      // A meter already read this month is billed on its reading, never on a convention.
      if (m.reading_id) continue;
      auto it = rules.find({a.id, m.utility_type_id});
      if (it == rules.end()) continue;
      // The quantity is computed with the meter's stored slot, not the 0-based position
      // filtered_rows later gives it.
      m.convention_e3 = convention_quantities::quantity(service.db(), tenant_id, a.id, it->second, year, month, m.slot);
    }
  return all;
}

// Turns the month's apartments into Rows. It first applies the place and utility-type filters.
// Then, when with_status_and_search is set, it also applies the status and text filters. The
// summary passes false so its counters cover every status.
std::vector<Row> filtered_rows(const std::vector<store::GridApartmentRow>& all, const GridFilters& f,
                               bool with_status_and_search) {
  std::vector<Row> out;
  for (const auto& a : all) {
    // The optionals are compared whole, so an apartment without a staircase never matches a
    // staircase filter.
    if (f.staircase_id && a.staircase_id != f.staircase_id) continue;
    // An apartment in another building is dropped. One with no building but with a staircase is
    // kept for now, and building_filtered then checks that the staircase lies in the chosen
    // building.
    if (f.building_id && a.building_id != f.building_id) {
      // An apartment filed only under a staircase belongs to that staircase's building.
      if (a.building_id) continue;
      if (!a.staircase_id) continue;
    }
    // complete starts true only as a placeholder; it is recomputed once all meters are seen.
    Row r{&a, {}, false, false, true};
    std::map<std::int64_t, std::int64_t> per_type;
    for (const auto& m : a.meters) {
      // The counter advances before the type check, so positions count every meter of the type in
      // the order a.meters lists them. With meters cold, hot, cold, the colds get positions 0 and
      // 1 and the hot gets 0.
      const auto slot = per_type[m.utility_type_id]++;
      if (f.utility_type_id && m.utility_type_id != *f.utility_type_id) continue;
      r.meters.push_back({&m, slot});
      // Unread with no convention quantity means missing; unread with one means on convention. A
      // read meter sets neither flag.
      if (!m.reading_id && !m.convention_e3) r.missing = true;
      if (!m.reading_id && m.convention_e3) r.convention = true;
      if (m.anomaly) r.anomaly = true;
    }
    // An apartment with no meter of the filtered type gets no row at all, so it is left out of
    // every count and page.
    if (r.meters.empty()) continue;
    r.complete = !r.missing && !r.convention;
    if (with_status_and_search) {
      if (f.status == "missing" && !r.missing) continue;
      // "read" selects rows with every placed meter actually read; a convention does not count as
      // read here.
      if (f.status == "read" && !r.complete) continue;
      if (f.status == "anomaly" && !r.anomaly) continue;
      if (f.status == "convention" && !r.convention) continue;
      if (!f.q.empty()) {
        // A hit on the apartment number, or on the serial of any meter still shown after the type
        // filter.
        bool hit = lower(a.number).find(f.q) != std::string::npos;
        for (const auto& p : r.meters)
          if (!hit && p.meter->serial && lower(*p.meter->serial).find(f.q) != std::string::npos) hit = true;
        if (!hit) continue;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

// Finishes the building filter that filtered_rows leaves open. When a building is chosen,
// apartments filed only under a staircase stay only if that staircase belongs to the building.
// Without a building filter the rows pass through as they are.
std::vector<Row> building_filtered(const std::vector<store::GridApartmentRow>& all, const GridFilters& f,
                                   bool with_status_and_search, Service& service, std::int64_t tenant_id) {
  auto rows = filtered_rows(all, f, with_status_and_search);
  if (!f.building_id) return rows;
  // Apartments without a building of their own are kept only when their staircase is in the building.
  std::set<std::int64_t> staircases;
  // Collects the ids of the chosen building's staircases from the building list; the first member
  // of each staircase pair is its id.
  for (const auto& b : store::MetersGridRepository(service.db()).buildings(tenant_id))
    if (b.id == *f.building_id)
      for (const auto& s : b.staircases) staircases.insert(s.first);
  // Apartments that have their own building_id already passed the exact check in filtered_rows, so
  // only the ones without a building are tested here.
  std::erase_if(rows, [&](const Row& r) {
    return !r.apartment->building_id && !(r.apartment->staircase_id && staircases.count(*r.apartment->staircase_id));
  });
  return rows;
}

// Builds one page row, one JSON object per placed meter. "slot" is the 0-based position from
// filtered_rows, which the interface uses as the column.
json row_json(Service& service, std::int64_t tenant_id, const Row& r, const GridFilters& f, bool with_history) {
  const auto& a = *r.apartment;
  json meters = json::array();
  store::ReadingsRepository readings(service.db());
  for (const auto& p : r.meters) {
    const auto& m = *p.meter;
    json j = {{"id", m.id}, {"u", m.utility_type_id}, {"slot", p.slot}, {"serial", opt(m.serial)},
              {"old_index", quantity_json(m.old_e3)}, {"anomaly", m.anomaly}};
    // A read meter shows its reading id and values. An unread one shows only the convention
    // quantity when it has one. A missing one shows neither.
    if (m.reading_id) {
      j["reading_id"] = *m.reading_id;
      // A saved reading may have no index, for example when only a consumption was entered, so the
      // index becomes null rather than 0.
      j["index"] = m.index_e3 ? json(quantity_json(*m.index_e3)) : json(nullptr);
      j["consumption"] = quantity_json(m.consumption_e3.value_or(0));
    } else if (m.convention_e3) {
      j["convention"] = quantity_json(*m.convention_e3);
    }
    if (with_history) {
      json hist = json::array();
      // One place_history query per meter on each row of the page, which makes history pages cost
      // more than plain ones.
      for (auto v : readings.place_history(tenant_id, a.id, m.utility_type_id, m.slot, f.year, f.month, kHistoryMonths))
        hist.push_back(quantity_json(v));
      j["hist"] = hist;
    }
    meters.push_back(std::move(j));
  }
  // An empty staircase name goes out as null; the grouping in meters_grid uses the same rule so
  // the headers match the rows.
  return {{"id", a.id},
          {"number", a.number},
          {"building", a.building},
          {"staircase", a.staircase.empty() ? json(nullptr) : json(a.staircase)},
          {"building_id", opt(a.building_id)},
          {"staircase_id", opt(a.staircase_id)},
          {"meters", std::move(meters)}};
}

// Reading the grid needs either meters.validate or meters.manage. Saving, correcting and deleting
// readings check meters.manage on their own.
http::TenantAccess grid_reader(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!config::holds(access, "meters.validate") && !config::holds(access, "meters.manage"))
    throw HttpError(403, config::kRefused);
  return access;
}

// The reading a correction or deletion names, with its meter, for a caller holding meters.manage.
struct ReadingToChange {
  http::Caller caller;
  store::ReadingRow reading;
  store::MeterRow meter;
};

// The permission is checked before any lookup, so a caller without it is refused whether or not
// the reading exists. Both lookups are limited to the tenant, so an id from another tenant gives
// 404.
ReadingToChange reading_to_change(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  auto found = store::ReadingsRepository(service.db()).find(access.tenant.id, config::path_id(req));
  if (!found) throw HttpError(404, "Citirea nu a fost găsită.");
  auto m = store::MetersRepository(service.db()).find(access.tenant.id, found->meter_id);
  if (!m) throw HttpError(404, "Contorul nu a fost găsit.");
  return {std::move(caller), std::move(*found), std::move(*m)};
}

}  // namespace

// Counters and column model for the month. They are computed over the rows narrowed by place and
// utility type only, since status and search are not applied, so the figures stay the same while
// the user switches status tabs.
Reply meters_grid_summary(Service& service, const Request& req) {
  auto access = grid_reader(service, req);
  json errors = json::object();
  auto f = read_filters(service, req, errors);
  http::throw_if_errors(errors);
  // Used only for the building list below.
  store::MetersGridRepository grid(service.db());
  const auto all = month_grid(service, access.tenant.id, f.year, f.month);
  const auto rows = building_filtered(all, f, false, service, access.tenant.id);

  std::int64_t meters = 0, missing = 0, on_convention = 0, anomalies = 0, complete = 0, covered = 0;
  std::map<std::int64_t, std::int64_t> slots, consumption;
  std::map<std::int64_t, bool> with_serial;
  for (const auto& r : rows) {
    // An apartment can be covered but not complete: covered allows conventions, complete does not.
    if (r.complete) ++complete;
    if (!r.missing) ++covered;
    for (const auto& p : r.meters) {
      const auto& m = *p.meter;
      ++meters;
      // Each meter lands in at most one of on_convention and missing; read meters are counted only
      // in meters.
      if (!m.reading_id && m.convention_e3) ++on_convention;
      else if (!m.reading_id) ++missing;
      if (m.anomaly) ++anomalies;
      // Keeps the highest position plus one per type, which is how many columns the type needs.
      // Positions 0 and 1 give 2 columns.
      slots[m.utility_type_id] = std::max(slots[m.utility_type_id], p.slot + 1);
      // Sums saved consumptions only. Unread meters add 0, and convention quantities are not
      // included.
      consumption[m.utility_type_id] += m.consumption_e3.value_or(0);
      // A type shows a serial column once any of its meters has a serial that is not blank.
      if (m.serial && !domain::trim(*m.serial).empty()) with_serial[m.utility_type_id] = true;
    }
  }
  json options = json::array(), utilities = json::array();
  // Every utility type goes into the filter options. Only the types with at least one placed meter
  // become grid columns, because slots has a key only for those.
  for (const auto& t : store::ExpenseCategoriesRepository(service.db()).utility_types(access.tenant.id)) {
    json type = {{"id", t.id}, {"name", t.name}, {"unit", opt(t.unit)}};
    options.push_back(type);
    if (!slots.count(t.id)) continue;
    type["slots"] = slots[t.id];
    type["with_serial"] = with_serial[t.id];
    type["consumption"] = quantity_json(consumption[t.id]);
    utilities.push_back(std::move(type));
  }
  json buildings = json::array();
  // The full building list, not narrowed by the filters, so the pickers always offer every place.
  for (const auto& b : grid.buildings(access.tenant.id)) {
    json staircases = json::array();
    for (const auto& [id, name] : b.staircases) staircases.push_back({{"id", id}, {"name", name}});
    buildings.push_back({{"id", b.id}, {"name", b.name}, {"staircases", staircases}});
  }
  const auto apartments = static_cast<std::int64_t>(rows.size());
  return {200,
          {{"data",
            {{"year", f.year},
             {"month", f.month},
             {"utility_options", options},
             {"utilities", utilities},
             {"buildings", buildings},
             {"apartments", apartments},
             {"apartments_complete", complete},
             // Covered: every meter read or billed on a convention.
             {"apartments_covered", covered},
             {"meters", meters},
             {"meters_missing", missing},
             {"meters_convention", on_convention},
             {"anomalies", anomalies}}}}};
}

// One page of grid rows, plus group headers built over all filtered rows. The filtered list is
// rebuilt on every call, and the cursor is just the index of the next row in it.
Reply meters_grid(Service& service, const Request& req) {
  auto access = grid_reader(service, req);
  json errors = json::object();
  auto f = read_filters(service, req, errors);
  // The page size defaults to 100 and is capped at 500 further down; a limit below 1 is an error.
  const auto limit = http::query_integer(req, "limit", errors).value_or(100);
  if (limit < 1) errors["limit"] = json::array({"limit trebuie să fie cel puțin 1."});
  std::int64_t start = http::query_integer(req, "offset", errors).value_or(0);
  if (start < 0) errors["offset"] = json::array({"offset nu poate fi negativ."});
  // The cursor is the position of the next row under the same filters.
  if (const auto after = param(req, "after"); !after.empty()) {
    if (after.size() > 12 || !std::all_of(after.begin(), after.end(), [](unsigned char c) { return std::isdigit(c); }))
      errors["after"] = json::array({"Cursorul paginii nu este valid."});
    else start = std::stoll(after);
  }
  http::throw_if_errors(errors);
  const auto page_size = std::min<std::int64_t>(limit, 500);
  const bool with_history = param(req, "with_history") == "1";

  const auto all = month_grid(service, access.tenant.id, f.year, f.month);
  const auto rows = building_filtered(all, f, true, service, access.tenant.id);
  const auto total = static_cast<std::int64_t>(rows.size());
  json data = json::array();
  // A start past the end gives an empty page rather than an error.
  for (std::int64_t i = start; i < total && i < start + page_size; ++i)
    data.push_back(row_json(service, access.tenant.id, rows[static_cast<size_t>(i)], f, with_history));
  // Groups are runs of consecutive rows sharing building and staircase, taken over all rows and
  // not just the page, so each header's counts are the same on every page. If the repository order
  // splits a place, that place yields two groups.
  json groups = json::array();
  for (const auto& r : rows) {
    const auto& a = *r.apartment;
    if (groups.empty() || groups.back()["building"] != a.building ||
        groups.back()["staircase"] != (a.staircase.empty() ? json(nullptr) : json(a.staircase)))
      groups.push_back({{"building", a.building},
                        {"staircase", a.staircase.empty() ? json(nullptr) : json(a.staircase)},
                        {"count", 0},
                        {"missing", 0}});
    groups.back()["count"] = groups.back()["count"].get<std::int64_t>() + 1;
    if (r.missing) groups.back()["missing"] = groups.back()["missing"].get<std::int64_t>() + 1;
  }
  // With start 0, page size 100 and 250 rows, the cursors are "100" and then "200". From 200, 300
  // is not below 250, so the cursor is null.
  const bool more = start + page_size < total;
  return {200,
          {{"data", std::move(data)},
           {"meta",
            {{"total", total},
             {"offset", start},
             {"groups", std::move(groups)},
             {"next_cursor", more ? json(std::to_string(start + page_size)) : json(nullptr)}}}}};
}

// Finds the next apartment at or after after_offset plus one that still misses a reading. The
// status filter is cleared, so the returned offset indexes the rows filtered by place, type and
// search under every status.
Reply meters_grid_first_missing(Service& service, const Request& req) {
  auto access = grid_reader(service, req);
  json errors = json::object();
  auto f = read_filters(service, req, errors);
  const auto after = http::query_integer(req, "after_offset", errors).value_or(-1);
  http::throw_if_errors(errors);
  f.status.clear();
  const auto all = month_grid(service, access.tenant.id, f.year, f.month);
  const auto rows = building_filtered(all, f, true, service, access.tenant.id);
  // after_offset defaults to -1, so the scan starts at row 0. Negative values below that are also
  // raised to 0.
  for (std::int64_t i = std::max<std::int64_t>(after + 1, 0); i < static_cast<std::int64_t>(rows.size()); ++i)
    if (rows[static_cast<size_t>(i)].missing)
      return {200, {{"data", {{"offset", i}, {"apartment_id", rows[static_cast<size_t>(i)].apartment->id}}}}};
  // With no missing apartment left from that point, data is null rather than an error.
  return {200, {{"data", nullptr}}};
}

// Saves new readings for a list of meters. The whole request is refused only for problems with the
// period, the row list or permission. Each row is then checked and saved or reported on its own,
// so one bad row does not stop the others.
Reply import_meter_readings(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  http::Body body(req);
  std::int64_t year = 0, month = 0;
  read_period(body, year, month);
  const auto& raw = body.raw();
  if (!raw.contains("rows") || !raw["rows"].is_array()) body.fail("rows", "Trimite rândurile de salvat.");
  else if (raw["rows"].size() > kMaxImportRows)
    body.fail("rows", "Trimite cel mult " + std::to_string(kMaxImportRows) + " de rânduri într-un apel.");
  // Any source other than exactly "import" is stored as "admin".
  const std::string source = raw.value("source", "") == "import" ? "import" : "admin";
  body.throw_if_errors();

  store::MetersRepository meters(service.db());
  store::ReadingsRepository readings(service.db());
  std::int64_t imported = 0;
  json skipped_rows = json::array(), errs = json::array();
  std::int64_t n = 0;
  // n counts rows from 1 and names each error and skipped row in the reply.
  for (const auto& row : raw["rows"]) {
    ++n;
    // Captures n by reference, so each message carries the number of the row being handled.
    auto fail = [&](const std::string& message) { errs.push_back({{"row", n}, {"message", message}}); };
    // The meter's id as a number or as its digits in text.
    std::optional<std::int64_t> meter_id;
    if (row.is_object() && row.contains("meter_id")) {
      const auto& id = row["meter_id"];
      if (id.is_number_integer()) meter_id = id.get<std::int64_t>();
      else if (id.is_string()) {
        const auto text = id.get<std::string>();
        // At most 18 digits, so std::stoll cannot overflow.
        if (!text.empty() && text.size() < 19 &&
            std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
          meter_id = std::stoll(text);
      }
    }
    if (!meter_id) {
      fail("Rândul nu are contorul.");
      continue;
    }
    // Looked up within the tenant, so a meter id from another tenant reads as not found.
    auto m = meters.find(access.tenant.id, *meter_id);
    if (!m) { fail("Contorul nu a fost găsit."); continue; }
    if (!m->is_active) { fail("Contorul e scos din uz; nu mai primește citiri."); continue; }
    // A meter read meanwhile (by someone else, or twice in the batch) keeps its reading.
    if (readings.at(m->id, year, month)) { skipped_rows.push_back(n); continue; }
    auto index = read_quantity(row, "new_index");
    auto consumption = read_quantity(row, "input_consumption");
    // A row needs at least one readable value; an unreadable value in either field refuses the row
    // even if the other is fine.
    if (index.unreadable || consumption.unreadable || (!index.value && !consumption.value)) {
      fail("Valoarea nu este un număr.");
      continue;
    }
    auto in = reading_input(service, *m, year, month);
    // When both are given, the index wins and the consumption is ignored.
    if (index.value) in.index_e3 = domain::quantity_e3(*index.value);
    else in.consumption_e3 = domain::quantity_e3(*consumption.value);
    // An unusual jump in a batch is stored and flagged for review rather than refused.
    in.refuse_jump = false;
    const auto verdict = domain::evaluate_reading(in);
    if (verdict.outcome != domain::ReadingVerdict::Outcome::Accepted) { fail(verdict.message); continue; }
    // save_reading also keeps the next month's consumption in step with this reading.
    save_reading(service, caller, *m, year, month, verdict, source);
    ++imported;
  }
  return {200,
          {{"data",
            {{"imported", imported},
             {"skipped", static_cast<std::int64_t>(skipped_rows.size())},
             {"skipped_rows", skipped_rows},
             {"errors", errs}}}}};
}

// Corrects a saved reading in its own month. It needs a new index of at least 0, a reason, and
// optionally a reset and confirmation of a large jump. The old row is journalled with the new
// index before the save overwrites it.
Reply update_reading(Service& service, const Request& req) {
  auto [caller, found, m] = reading_to_change(service, req);
  store::ReadingsRepository readings(service.db());
  http::Body body(req);
  auto index = read_quantity(body.raw(), "index_value");
  if (index.unreadable || !index.value || *index.value < 0)
    body.fail("index_value", "Scrie un index valid (număr, cel puțin 0).");
  std::optional<std::string> reason = body.text("reason");
  if (auto problem = domain::check_reason(reason))
    body.fail("reason", "Motivul corecției este obligatoriu (cel puțin 3 caractere).");
  const bool confirm = body.boolean("confirm_jump").value_or(false);
  const auto reset = read_reset(body);
  body.throw_if_errors();

  auto in = reading_input(service, m, found.period_year, found.period_month, reset);
  in.index_e3 = domain::quantity_e3(*index.value);
  // Lets evaluate_reading accept a jump it would otherwise refuse until the user confirms it.
  in.confirm_jump = confirm;
  const auto verdict = domain::evaluate_reading(in);
  // The refusal is tied to index_value so the interface can show it next to the field.
  if (verdict.outcome != domain::ReadingVerdict::Outcome::Accepted) return refusal(verdict, "index_value");
  readings.journal(found, "update", domain::trim(*reason), verdict.index_e3, caller.user.id, service.clock().now());
  // The reading keeps its original source, so a correction does not turn an imported reading into
  // an "admin" one.
  auto saved = save_reading(service, caller, m, found.period_year, found.period_month, verdict, found.source, reset);
  return {200, {{"data", reading_json(saved)}, {"warnings", verdict.warnings}}};
}

Reply delete_reading(Service& service, const Request& req) {
  auto [caller, found, m] = reading_to_change(service, req);
  store::ReadingsRepository readings(service.db());
  http::Body body(req);
  std::optional<std::string> reason = body.text("reason");
  if (domain::check_reason(reason))
    body.fail("reason", "Motivul ștergerii este obligatoriu (cel puțin 3 caractere).");
  body.throw_if_errors();
  // Journals the row before it is removed, while its values can still be read.
  readings.journal(found, "delete", domain::trim(*reason), std::nullopt, caller.user.id, service.clock().now());
  readings.remove(found.id);
  // Run after removal, so the next month's consumption is worked out from the reading that now
  // precedes it.
  recompute_next(service, m, found.period_year, found.period_month);
  return {200, {{"message", "Citirea a fost ștearsă."}}};
}

}  // namespace dv::handlers
