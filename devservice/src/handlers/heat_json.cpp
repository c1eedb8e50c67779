/*
 * Turns heat request bodies into checked values and into stored or engine-ready data, and turns
 * stored rows and engine results back into reply JSON. read_config_body normalises a configuration
 * body (name, method, areas, lines, settings) into ConfigInput, and its lines and settings are
 * what gets stored. engine_config later rebuilds a domain::heat::Config from that normalised JSON,
 * whether it comes from a body or from storage. read_invoice reads the period, the totals and the
 * meter readings into integer thousandths of a Gcal and bani, while calculation_data, config_json
 * and calculation_json convert back to decimals. Every check here throws at the first bad field
 * through refuse, and require_reader and require_writer hold the role lists of the heat screens.
 */
#include "handlers/heat_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "domain/clock.h"
#include "domain/validation.h"
#include "http/server.h"

namespace dv::handlers::heat {

namespace dh = domain::heat;
using http::HttpError;

namespace {

// These are the decimal members of a line, read with the kMaxValue cap. kCountFields are radiator
// counts capped at 10000 and rounded to integers, and kBases lists the values fixed_basis may
// take.
const char* const kNumberFields[] = {"set_value",  "useful_area",     "cota",           "k_factor",
                                     "coefficient", "heated_volume",   "radiator_elements", "installed_power_kw"};
const char* const kCountFields[] = {"radiators_total", "radiators_connected"};
const char* const kBases[] = {"useful_area", "cota", "volume", "elements", "power", "set"};

// The largest area, SET, volume or count a line may carry: anything above is a typing slip.
constexpr double kMaxValue = 1e7;

// Throws at once, so fields after the first bad one are not checked and the reply names one field.
[[noreturn]] void refuse(const std::string& field, const std::string& message) {
  throw http::validation_error(field, message);
}

// True only for a boolean true, the number 1 or the texts "1" and "true". Anything else, including
// 2, "yes" or null, is false.
bool truthy(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() == 1;
  if (v.is_string()) return v.get<std::string>() == "1" || v.get<std::string>() == "true";
  return false;
}

// A number member: absent, null or an empty text is none; a number or a decimal text (a point or a
// comma as the decimal mark) is read; anything else, negative or beyond `max` is refused.
std::optional<double> number(const json& obj, const std::string& field, const std::string& message,
                             double max = kMaxValue) {
  auto it = obj.find(field);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  double value = 0;
  if (it->is_number()) value = it->get<double>();
  else if (it->is_string()) {
    auto text = domain::trim(it->get<std::string>());
    if (text.empty()) return std::nullopt;
    // A comma is taken as the decimal mark, so " 12,5 " is trimmed and read as 12.5. from_chars
    // must consume the whole text, so "12.5 m2" is refused.
    std::replace(text.begin(), text.end(), ',', '.');
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) refuse(field, message);
  } else refuse(field, message);
  // Texts such as "inf" or "nan" parse under from_chars, so isfinite is needed besides the range
  // check.
  if (!std::isfinite(value) || value < 0 || value > max) refuse(field, message);
  return value;
}

// Accepts a JSON integer or a text that is wholly an integer: "12" gives 12, while "12a" or ""
// give none.
std::optional<std::int64_t> identifier(const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    const auto& s = v.get<std::string>();
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return id;
  }
  return std::nullopt;
}

// A linear search in the tenant's apartment list; a null result means the id is not among them.
const store::HeatApartmentRow* find_apartment(const std::vector<store::HeatApartmentRow>& apartments, std::int64_t id) {
  for (const auto& a : apartments)
    if (a.id == id) return &a;
  return nullptr;
}

json or_null(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

// The state of a line: its status when it is one of the six, otherwise from the older is_connected.
std::string state_of(const json& line) {
  auto it = line.find("status");
  if (it != line.end() && it->is_string() && dh::state_from_code(it->get<std::string>())) return it->get<std::string>();
  auto c = line.find("is_connected");
  return c != line.end() && truthy(*c) ? "connected" : "disconnected_pipes";
}

// An absent or null apartments member means no lines. Each element must be an object naming one of
// the tenant's apartments, at most once. Each line is rebuilt from scratch, so members not read
// here are dropped.
json read_lines(const json& body, const std::vector<store::HeatApartmentRow>& apartments) {
  auto it = body.find("apartments");
  if (it == body.end() || it->is_null()) return json::array();
  if (!it->is_array()) refuse("apartments", "Lista apartamentelor configurării nu este validă.");
  json lines = json::array();
  std::set<std::int64_t> seen;
  const std::string negative = "Valorile apartamentelor (suprafețe, SET, coeficienți) trebuie să fie numere pozitive.";
  for (const auto& raw : *it) {
    if (!raw.is_object()) refuse("apartments", "Lista apartamentelor configurării nu este validă.");
    auto id = raw.contains("apartment_id") ? identifier(raw["apartment_id"]) : std::nullopt;
    if (!id || !find_apartment(apartments, *id))
      refuse("apartments", "Configurarea cuprinde un apartament care nu aparține asociației.");
    // set::insert reports false for an id already seen, which refuses the duplicate.
    if (!seen.insert(*id).second) refuse("apartments", "Un apartament apare de două ori în configurare.");
    const auto state = state_of(raw);
    // is_connected is derived from the state and stored beside it, so a stored line carries both
    // forms.
    json line = {{"apartment_id", *id},
                 {"status", state},
                 {"is_connected", !dh::is_disconnected(*dh::state_from_code(state))},
                 {"has_repartitor", raw.contains("has_repartitor") && truthy(raw["has_repartitor"])}};
    for (const char* f : kNumberFields) line[f] = or_null(number(raw, f, negative));
    for (const char* f : kCountFields) {
      // Counts are capped at 10000 and rounded to the nearest integer, so 7.6 gives 8.
      auto v = number(raw, f, negative, 10000);
      line[f] = v ? json(static_cast<std::int64_t>(std::llround(*v))) : json(nullptr);
    }
    // A label is copied only when it is a text; otherwise engine_config and config_json fall back
    // to the apartment's own label.
    if (raw.contains("label") && raw["label"].is_string()) line["label"] = raw["label"];
    lines.push_back(std::move(line));
  }
  return lines;
}

json read_settings(const json& body) {
  const json empty = json::object();
  auto it = body.find("settings");
  // A missing or null settings member reads as an empty object, so every setting takes its
  // default. A non-object, such as an array, is refused.
  const json& s = it != body.end() && it->is_object() ? *it : empty;
  if (it != body.end() && !it->is_null() && !it->is_object()) refuse("settings", "Setările metodei nu sunt valide.");
  json out = json::object();
  auto zone = s.find("temperature_zone");
  // An absent, null or empty zone is stored as null; any other value must be temperate or cold.
  if (zone == s.end() || zone->is_null() || (zone->is_string() && zone->get<std::string>().empty()))
    out["temperature_zone"] = nullptr;
  else if (zone->is_string() && (zone->get<std::string>() == "temperate" || zone->get<std::string>() == "cold"))
    out["temperature_zone"] = *zone;
  else refuse("settings.temperature_zone", "Zona de temperatură nu este cunoscută.");
  auto mode = s.find("common_percent_mode");
  // A mode that is not a text falls back to table; a text must be table or manual.
  std::string m = mode != s.end() && mode->is_string() ? mode->get<std::string>() : "table";
  if (m != "table" && m != "manual") refuse("settings.common_percent_mode", "Modul procentului comun nu este cunoscut.");
  out["common_percent_mode"] = m;
  const std::string percent = "Procentul trebuie să fie între 0 și 100.";
  out["common_percent_manual"] = or_null(number(s, "common_percent_manual", percent, 100));
  // Percentages are capped at 100. fixed_percent defaults to 30 and disconnected_pipes_percent to
  // 0, while the manual common percent, the cap and the minimum stay null when not given.
  out["fixed_percent"] = number(s, "fixed_percent", percent, 100).value_or(30);
  auto basis = s.find("fixed_basis");
  std::string b = basis != s.end() && basis->is_string() ? basis->get<std::string>() : "useful_area";
  if (std::find(std::begin(kBases), std::end(kBases), b) == std::end(kBases))
    refuse("settings.fixed_basis", "Baza părții fixe nu este cunoscută.");
  out["fixed_basis"] = b;
  out["disconnected_pipes_percent"] = number(s, "disconnected_pipes_percent", percent, 100).value_or(0);
  out["cap_multiple_of_average"] =
      or_null(number(s, "cap_multiple_of_average", "Plafonul trebuie să fie un număr pozitiv de ori media.", 1000));
  out["min_percent_of_average"] = or_null(number(s, "min_percent_of_average", percent, 100));
  return out;
}

// Reads only JSON numbers and treats anything else as none. It is used on normalised lines and
// settings, where texts were already converted.
std::optional<double> opt_number(const json& v) {
  if (v.is_number()) return v.get<double>();
  return std::nullopt;
}

// Converts integer amounts back to decimals for replies: 1250 bani gives 12.5 lei, and 2500
// thousandths give 2.5 Gcal.
double lei(dv::domain::Bani bani) { return static_cast<double>(bani) / 100.0; }
double gcal(dh::MilliGcal milli) { return static_cast<double>(milli) / 1000.0; }

// Reads a non-negative decimal into thousandths, rounding the fourth decimal on its digits (not on
// the binary value), the way amounts are read into bani.
std::optional<std::int64_t> thousandths(double value) {
  // Values above 1e12 are refused, so whole * 1000 stays well within int64.
  if (!std::isfinite(value) || value < 0 || value > 1e12) return std::nullopt;
  char buffer[64];
  // Without a precision, to_chars writes the shortest fixed text that reads back as the same
  // double, so the digits are the decimal the value came from.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;
  std::string text(buffer, end);
  auto dot = text.find('.');
  std::string whole = text.substr(0, dot), fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // For example, 12.3456 gives "12.3456", with whole 12 and fraction 3456, so 12 * 1000 + 345 =
  // 12345, and the fourth digit 6 rounds it up to 12346. The value 7 gives "7", whose empty
  // fraction is padded to "0000", so 7000.
  fraction.resize(4, '0');
  std::int64_t out = std::stoll(whole) * 1000 + std::stoll(fraction.substr(0, 3));
  if (fraction[3] >= '5') ++out;
  return out;
}

}  // namespace

// These are the roles allowed to see the heat screens; require_role refuses any other.
void require_reader(const http::TenantAccess& access) {
  http::require_role(access, {"admin", "president", "vice_president", "treasurer", "censor", "committee_member",
                              "accountant"});
}

// Only these three roles may change configurations or store a calculation.
void require_writer(const http::TenantAccess& access) {
  http::require_role(access, {"admin", "president", "accountant"});
}

std::string apartment_label(const store::HeatApartmentRow& a) {
  // Gives "Ap. 12 · sc. B" when the staircase is known and not empty, and "Ap. 12" otherwise.
  return a.staircase && !a.staircase->empty() ? "Ap. " + a.number + " · sc. " + *a.staircase : "Ap. " + a.number;
}

ConfigInput read_config_body(const json& body, const std::vector<store::HeatApartmentRow>& apartments,
                             bool require_name) {
  ConfigInput in;
  auto name = body.find("name");
  if (name != body.end() && name->is_string()) in.name = domain::trim(name->get<std::string>());
  // The name is required only when require_name is set, but the 120-character limit counts UTF-8
  // characters in every case.
  if (require_name && in.name.empty()) refuse("name", "Dă un nume configurării.");
  if (domain::utf8_length(in.name) > 120) refuse("name", "Denumirea poate avea cel mult 120 de caractere.");
  auto method = body.find("method");
  in.method = method != body.end() && method->is_string() ? method->get<std::string>() : "";
  // repartitoare is accepted as another spelling of repartitor and is stored as repartitor.
  if (in.method == "repartitoare") in.method = "repartitor";
  if (!dh::is_known_method(in.method)) refuse("method", "Metoda de repartizare nu este cunoscută.");
  // Absent or empty areas and loss percent read as 0, and the loss is capped at 100.
  in.total_heated_area = number(body, "total_heated_area", "Suprafața termică trebuie să fie un număr pozitiv.").value_or(0);
  in.common_area_set = number(body, "common_area_set", "SET-ul spațiilor comune trebuie să fie un număr pozitiv.").value_or(0);
  in.loss_percent = number(body, "substation_loss_percent", "Pierderea la punctul termic e un procent între 0 și 100.", 100)
                        .value_or(0);
  // is_active is left unset when absent or null, so an updated row keeps its current flag.
  if (body.contains("is_active") && !body["is_active"].is_null()) in.is_active = truthy(body["is_active"]);
  in.lines = read_lines(body, apartments);
  // Legacy methods carry no settings; the null here makes the stored settings_json none.
  in.settings = dh::is_legacy_method(in.method) ? json(nullptr) : read_settings(body);
  return in;
}

dh::Config engine_config(const std::string& method, double total_heated_area, double common_area_set,
                         double loss_percent, const json& settings, const json& lines,
                         const std::vector<store::HeatApartmentRow>& apartments) {
  dh::Config c;
  c.method = method;
  c.total_heated_area = total_heated_area;
  c.common_area_set = common_area_set;
  c.loss_percent = loss_percent;
  // A settings value that is not an object, such as null or a discarded parse result, leaves the
  // engine settings at their own defaults. For an object, each missing key gets the same default
  // that read_settings would give.
  if (settings.is_object()) {
    auto& s = c.settings;
    if (settings.value("temperature_zone", json()).is_string()) s.temperature_zone = settings["temperature_zone"].get<std::string>();
    s.common_percent_mode = settings.value("common_percent_mode", std::string("table"));
    s.common_percent_manual = opt_number(settings.value("common_percent_manual", json()));
    s.fixed_percent = opt_number(settings.value("fixed_percent", json())).value_or(30);
    s.fixed_basis = settings.value("fixed_basis", std::string("useful_area"));
    s.disconnected_pipes_percent = opt_number(settings.value("disconnected_pipes_percent", json())).value_or(0);
    s.cap_multiple_of_average = opt_number(settings.value("cap_multiple_of_average", json()));
    s.min_percent_of_average = opt_number(settings.value("min_percent_of_average", json()));
  }
  // Lines may come from a body just read by read_lines or from stored JSON. The label therefore
  // falls back to the apartment's label, and then to "Ap." with the id when the apartment is not
  // in the list.
  for (const auto& l : lines) {
    dh::Line line;
    line.apartment_id = l["apartment_id"].get<std::int64_t>();
    const auto* a = find_apartment(apartments, line.apartment_id);
    line.label = l.contains("label") && l["label"].is_string() && !l["label"].get<std::string>().empty()
                     ? l["label"].get<std::string>()
                     : (a ? apartment_label(*a) : "Ap. " + std::to_string(line.apartment_id));
    // A state code the engine does not know counts as connected.
    line.state = dh::state_from_code(state_of(l)).value_or(dh::State::Connected);
    line.has_repartitor = l.contains("has_repartitor") && truthy(l["has_repartitor"]);
    // Only JSON numbers count here. k_factor and coefficient stay optional for the engine, while
    // the other amounts default to 0.
    auto num = [&](const char* f) { return l.contains(f) ? opt_number(l[f]) : std::nullopt; };
    line.set_value = num("set_value").value_or(0);
    line.useful_area = num("useful_area").value_or(0);
    line.cota = num("cota").value_or(0);
    line.k_factor = num("k_factor");
    line.coefficient = num("coefficient");
    line.heated_volume = num("heated_volume").value_or(0);
    line.radiator_elements = num("radiator_elements").value_or(0);
    line.installed_power_kw = num("installed_power_kw").value_or(0);
    if (auto t = num("radiators_total")) line.radiators_total = std::llround(*t);
    if (auto t = num("radiators_connected")) line.radiators_connected = std::llround(*t);
    c.lines.push_back(std::move(line));
  }
  return c;
}

dh::Invoice read_invoice(const json& body, const std::vector<store::HeatApartmentRow>& apartments, int default_year,
                         int default_month) {
  dh::Invoice inv;
  // A period member that is absent or null takes the default. Otherwise it must be an integer or
  // integer text within range: year 2000–2099 and month 1–12.
  auto period = [&](const char* f, int min, int max, int fallback) {
    auto v = body.find(f);
    if (v == body.end() || v->is_null()) return fallback;
    auto n = identifier(*v);
    if (!n || *n < min || *n > max) refuse(f, "Perioada nu este validă.");
    return static_cast<int>(*n);
  };
  inv.year = period("period_year", 2000, 2099, default_year);
  inv.month = period("period_month", 1, 12, default_month);
  const std::string energy_message = "Scrie energia totală în Gcal (număr pozitiv).";
  const std::string cost_message = "Scrie costul total din factură (număr pozitiv).";
  auto energy = number(body, "total_energy", energy_message, 1e9);
  // Energy is kept in thousandths and must be above zero after rounding, so 0.0004 Gcal becomes 0
  // and is refused, while 0.0005 becomes 1.
  auto milli = energy ? thousandths(*energy) : std::nullopt;
  if (!milli || *milli <= 0) refuse("total_energy", energy_message);
  auto cost = number(body, "total_cost", cost_message, 1e12);
  // The cost is converted to bani by bani_from_double and must likewise be above zero.
  auto bani = cost ? domain::bani_from_double(*cost) : std::nullopt;
  if (!bani || *bani <= 0) refuse("total_cost", cost_message);
  inv.energy = *milli;
  inv.cost = *bani;
  auto readings = body.find("readings");
  // Readings are optional, but each must be an object naming one of the tenant's apartments. A
  // reading without units is skipped rather than stored as zero.
  if (readings != body.end() && !readings->is_null()) {
    if (!readings->is_array()) refuse("readings", "Citirile nu sunt valide.");
    for (const auto& r : *readings) {
      if (!r.is_object()) refuse("readings", "Citirile nu sunt valide.");
      auto id = r.contains("apartment_id") ? identifier(r["apartment_id"]) : std::nullopt;
      if (!id || !find_apartment(apartments, *id))
        refuse("readings", "O citire este pentru un apartament care nu aparține asociației.");
      if (auto units = number(r, "units", "Citirile trebuie să fie numere pozitive.", 1e9)) inv.readings[*id] = *units;
    }
  }
  return inv;
}

json config_json(const store::HeatConfigRow& row, const std::vector<store::HeatApartmentRow>& apartments) {
  // Stored lines are parsed without exceptions, so an unreadable value shows as an empty list.
  json lines = json::parse(row.apartments_json, nullptr, false);
  if (!lines.is_array()) lines = json::array();
  for (auto& l : lines) {
    const auto* a = find_apartment(apartments, l.value("apartment_id", std::int64_t{0}));
    // Each line gains the apartment's id, number and staircase, or null when the apartment is not
    // found. A missing label is filled in from the apartment.
    l["apartment"] = a ? json{{"id", a->id}, {"number", a->number}, {"staircase", a->staircase ? json(*a->staircase) : json(nullptr)}}
                       : json(nullptr);
    if (a && !l.contains("label")) l["label"] = apartment_label(*a);
  }
  json out = {{"id", row.id},
              {"name", row.name},
              {"method", row.method},
              {"method_label", dh::method_label(row.method)},
              {"total_heated_area", row.total_heated_area},
              {"common_area_set", row.common_area_set},
              {"substation_loss_percent", row.substation_loss_percent},
              {"is_active", row.is_active},
              {"apartments_count", lines.size()},
              {"apartments", lines},
              {"created_at", domain::format_bucharest(row.created_at)},
              {"updated_at", domain::format_bucharest(row.updated_at)}};
  // Settings appear only when stored, so legacy methods omit them.
  if (row.settings_json) out["settings"] = json::parse(*row.settings_json, nullptr, false);
  return out;
}

json calculation_data(const dh::Result& r, const std::string& method, const dh::Invoice& inv) {
  json per_apartment = json::array();
  for (const auto& a : r.apartments) {
    json energy = json::object(), cost = json::object();
    for (const auto& [k, v] : a.energy) energy[k] = gcal(v);
    for (const auto& [k, v] : a.cost) cost[k] = lei(v);
    // Units are rounded to three decimals, so 12.34567 gives 12.346. is_connected is derived from
    // the state, as in read_lines.
    per_apartment.push_back({{"apartment_id", a.apartment_id},
                             {"label", a.label},
                             {"status", dh::state_code(a.state)},
                             {"set_value", a.set_value},
                             {"is_connected", !dh::is_disconnected(a.state)},
                             {"units", a.units ? json(std::round(*a.units * 1000) / 1000) : json(nullptr)},
                             {"estimated", a.estimated},
                             {"energy_share", gcal(a.energy_share)},
                             {"cost_share", lei(a.cost_share)},
                             {"energy", energy},
                             {"cost", cost},
                             {"notes", a.notes}});
  }
  json energy_totals = json::object(), cost_totals = json::object();
  for (const auto& [k, v] : r.energy_totals) energy_totals[k] = gcal(v);
  for (const auto& [k, v] : r.cost_totals) cost_totals[k] = lei(v);
  json warnings = json::array();
  for (const auto& w : r.warnings)
    warnings.push_back({{"severity", w.severity}, {"message", w.message}, {"basis", w.basis.empty() ? json(nullptr) : json(w.basis)}});
  const auto& p = r.parameters;
  json parameters = json::object();
  // Parameters the engine left unset are omitted rather than sent as null.
  auto put = [&](const char* key, const std::optional<double>& v) {
    if (v) parameters[key] = *v;
  };
  put("common_percent", p.common_percent);
  put("disconnection_degree", p.disconnection_degree);
  if (p.temperature_zone) parameters["temperature_zone"] = *p.temperature_zone;
  if (p.month_band) parameters["month_band"] = *p.month_band;
  put("X1", p.x1);
  put("X2", p.x2);
  put("X3", p.x3);
  put("X4", p.x4);
  put("fixed_percent", p.fixed_percent);
  put("disconnected_pipes_percent", p.disconnected_pipes_percent);
  put("loss_percent", p.loss_percent);
  // difference_cost is the invoice cost minus what the engine allocated, in lei: 100000 bani
  // invoiced and 99998 allocated give 0.02.
  return {{"engine", r.engine},
          {"method", method},
          {"method_label", dh::method_label(method)},
          {"period_year", inv.year},
          {"period_month", inv.month},
          {"per_apartment", per_apartment},
          {"warnings", warnings},
          {"parameters", parameters},
          {"totals", {{"energy", energy_totals}, {"cost", cost_totals}}},
          {"summary",
           {{"energy_common", gcal(r.energy_common)},
            {"energy_connected", gcal(r.energy_connected)},
            {"energy_disconnected", gcal(r.energy_disconnected)},
            {"cost_common", lei(r.cost_common)},
            {"cost_connected", lei(r.cost_connected)},
            {"cost_disconnected", lei(r.cost_disconnected)}}},
          {"reconciliation", {{"total_cost", lei(inv.cost)}, {"difference_cost", lei(inv.cost - r.allocated_cost)}}}};
}

json calculation_json(const store::HeatCalculationRow& row) {
  // The stored detail text is parsed without exceptions, so reading it does not throw while the
  // reply is built.
  return {{"id", row.id},
          {"config_id", row.config_id},
          {"period_year", row.period_year},
          {"period_month", row.period_month},
          {"total_energy", gcal(row.total_energy_milli)},
          {"total_cost", lei(row.total_cost_bani)},
          {"energy_common", gcal(row.energy_common_milli)},
          {"energy_connected", gcal(row.energy_connected_milli)},
          {"energy_disconnected", gcal(row.energy_disconnected_milli)},
          {"cost_common", lei(row.cost_common_bani)},
          {"cost_connected", lei(row.cost_connected_bani)},
          {"cost_disconnected", lei(row.cost_disconnected_bani)},
          {"calculated_at", domain::format_bucharest(row.calculated_at)},
          {"calculation_data", json::parse(row.calculation_data_json, nullptr, false)}};
}

}  // namespace dv::handlers::heat
