// Meters created in bulk from a spreadsheet: every row checked first (the dry run stores nothing), then
// the accepted rows created in the request's single transaction. A request carries at most 500 rows.
#include "app/service.h"
#include "domain/meters_import.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace mi = domain::meters_import;

namespace {

// The row cap per request; a larger list is refused whole.
constexpr size_t kMaxRows = 500;
// The only cells read from each row; any other member of a row object is ignored.
const char* kFields[] = {"apartment", "building", "staircase", "utility", "serial", "initial_index", "install_date",
                         "location", "calibration_date", "next_calibration_date", "notes"};

// Shape problems throw 422 for the whole request on the first one found, unlike the per-row
// findings of check_rows, which come back row by row.
std::vector<mi::FileRow> read_rows(const json& raw) {
  if (!raw.is_object() || !raw.contains("rows") || !raw["rows"].is_array() || raw["rows"].empty())
    throw HttpError(422, "Trimite rândurile fișierului.", {{"rows", json::array({"Trimite rândurile fișierului."})}});
  const auto& list = raw["rows"];
  if (list.size() > kMaxRows)
    throw HttpError(422, "Trimite cel mult 500 de rânduri într-o cerere.", {{"rows", json::array({"Trimite cel mult 500 de rânduri într-o cerere."})}});
  std::vector<mi::FileRow> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& item = list[i];
    if (!item.is_object())
      throw HttpError(422, "Fiecare rând trebuie să fie un obiect.", {{"rows", json::array({"Fiecare rând trebuie să fie un obiect."})}});
    mi::FileRow r;
    // A positive integer "row" is kept, presumably the sheet's own line number; otherwise the
    // row's 1-based position in the list is used.
    r.row = item.contains("row") && item["row"].is_number_integer() && item["row"].get<std::int64_t>() > 0
                ? item["row"].get<std::int64_t>()
                : static_cast<std::int64_t>(i + 1);
    for (const char* field : kFields) {
      if (!item.contains(field) || item[field].is_null()) continue;
      const auto& v = item[field];
      // A cell is text; a number the sheet kept as a number reads as its plain form.
      std::string text = v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
      r.cells[field] = domain::utf8_prefix(domain::trim(text), 2000);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// initial_index goes out as a decimal after dividing the stored thousandths by 1000, so 1234 gives
// 1.234.
json verdict_json(const mi::Verdict& v) {
  json resolved = nullptr;
  if (v.resolved) {
    const auto& r = *v.resolved;
    auto opt = [](const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); };
    resolved = {{"apartment_id", r.apartment_id}, {"apartment", r.apartment}, {"utility_type_id", r.utility_type_id},
                {"utility", r.utility}, {"serial", r.serial}, {"initial_index", static_cast<double>(r.initial_index_e3) / 1000.0},
                {"install_date", opt(r.install_date)}, {"calibration_date", opt(r.calibration_date)},
                {"next_calibration_date", opt(r.next_calibration_date)}, {"location", opt(r.location)}, {"notes", opt(r.notes)}};
  }
  return {{"row", v.row}, {"status", v.ok() ? "ok" : "error"}, {"errors", v.errors}, {"warnings", v.warnings}, {"resolved", resolved}};
}

}  // namespace

Reply import_meters(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  http::Body body(req);
  const auto rows = read_rows(body.raw());
  // A dry run checks and reports every row but creates nothing.
  const bool dry_run = body.boolean("dry_run").value_or(false);
  body.throw_if_errors();

  mi::Context context;
  store::ApartmentQuery query;
  query.tenant_id = access.tenant.id;
  // A page size far above any tenant's apartment count, so one list call returns every apartment.
  query.per_page = 1'000'000;
  for (const auto& a : store::ApartmentsRepository(service.db()).list(query).rows) {
    // Inactive apartments are not offered to check_rows, so no row can attach a meter to them.
    if (!a.is_active) continue;
    // An apartment filed only under a staircase takes its staircase's building name; it falls back
    // to empty when neither is known.
    context.apartments.push_back({a.id, a.number, a.building_name.value_or(a.staircase_building_name.value_or("")),
                                  a.staircase_name.value_or("")});
  }
  for (const auto& t : store::ExpenseCategoriesRepository(service.db()).utility_types(access.tenant.id))
    context.types.push_back({t.id, t.name});
  store::MetersRepository meters(service.db());
  // Checks against stored meters only. All rows are checked before any is created, so two rows in
  // the same file with the same serial are not caught by this lookup.
  context.serial_taken = [&](std::int64_t type_id, const std::string& serial) {
    return meters.serial_taken(access.tenant.id, type_id, serial, std::nullopt);
  };
  const auto verdicts = mi::check_rows(rows, context);

  json list = json::array();
  std::int64_t created = 0;
  for (const auto& v : verdicts) {
    list.push_back(verdict_json(v));
    // A row without a resolved meter is listed with its errors and not created.
    if (dry_run || !v.resolved) continue;
    const auto& r = *v.resolved;
    store::MeterRow m;
    m.tenant_id = access.tenant.id;
    m.apartment_id = r.apartment_id;
    m.utility_type_id = r.utility_type_id;
    m.serial = r.serial;
    m.location = r.location;
    m.initial_index_e3 = r.initial_index_e3;
    m.installed_at = r.install_date;
    m.calibration_date = r.calibration_date;
    m.next_calibration_date = r.next_calibration_date;
    m.notes = r.notes;
    // free_slot is asked after each earlier create, so two rows for the same apartment and type
    // are given their slots one at a time.
    m.slot = meters.free_slot(m.tenant_id, m.apartment_id, m.utility_type_id);
    m.created_at = service.clock().now();
    m.is_active = true;
    meters.create(m);
    ++created;
  }
  // A real run that creates nothing is answered 422, with every row's reasons still in the body.
  if (!dry_run && created == 0)
    return {422, {{"message", "Niciun rând nu poate fi creat; vezi motivele fiecărui rând."}, {"data", {{"created", 0}, {"rows", list}}}}};
  return {200, {{"data", {{"dry_run", dry_run}, {"created", created}, {"rows", list}}}}};
}

// Sends the import's sample file, which is semicolon-separated with CRLF line ends.
void meters_import_template(Service& service, const Request& req, Response& res) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  // The header the import reads, and one example row to overwrite.
  const std::string text =
      "Apartament;Bloc;Scara;Utilitate;Serie;Index inițial;Data montării;Locație;Următoarea verificare\r\n"
      "12;Bloc A;Scara 1;apă rece;AR-000123;0;01.03.2026;baie;01.03.2031\r\n";
  res.status = 200;
  // The UTF-8 byte-order mark is put first so spreadsheet programs read the diacritics as UTF-8.
  res.set_content("\xEF\xBB\xBF" + text, "text/csv; charset=utf-8");
}

}  // namespace dv::handlers
