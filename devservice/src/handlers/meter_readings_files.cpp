// The files of the readings import that the service reads for the interface, and the consumption
// history the import weighs new readings against.
//
// Recognising the readings of a photographed sheet stands in for the cloud's OCR honestly: the service
// reads the text a PDF already holds (plain or Flate-compressed content streams) and takes each line
// naming a serial and an index; a page that is only a picture has no text and gives no readings, never
// invented ones. Old binary workbooks (.xls) are not read here: the answer is a 422 that says so, and
// the interface asks for the workbook saved as .xlsx, which it reads itself.
#include <algorithm>
#include <map>

#include "app/service.h"
#include "domain/pdf_text.h"
#include "domain/readings_ocr.h"
#include "handlers/config_access.h"
#include "handlers/meter_readings_files_handlers.h"
#include "handlers/meters_rules.h"
#include "http/access.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/consumption_totals_repository.h"
#include "store/meters_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

constexpr size_t kOcrMaxBytes = 10u << 20;
constexpr std::int64_t kTotalsDefaultMonths = 8;
constexpr std::int64_t kTotalsLongestMonths = 36;

[[noreturn]] void files_refuse(const std::string& field, const std::string& message) {
  throw HttpError(422, message, {{field, json::array({message})}});
}

// A page count as the document declares it (its /Type /Page objects), at least 1.
std::int64_t files_page_count(const std::string& pdf) {
  std::int64_t count = 0;
  size_t at = 0;
  while ((at = pdf.find("/Type", at)) != std::string::npos) {
    at += 5;
    size_t i = at;
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r')) ++i;
    if (pdf.compare(i, 5, "/Page") == 0 && (i + 5 >= pdf.size() || !std::isalpha(static_cast<unsigned char>(pdf[i + 5]))))
      ++count;
  }
  return std::max<std::int64_t>(count, 1);
}

struct FilesMeter {
  std::int64_t id = 0;
  std::string serial;
  std::string apartment, building, staircase;
};

json files_text_or_null(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

}  // namespace

Reply ocr_meter_readings_pdf(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  if (!req.is_multipart_form_data() || !req.has_file("file")) files_refuse("file", "Alege documentul de citit.");
  const auto file = req.get_file_value("file");
  if (file.content.empty()) files_refuse("file", "Documentul este gol.");
  if (file.content.size() > kOcrMaxBytes)
    files_refuse("file", "Documentul depășește 10 MB. Împarte-l în părți sau folosește fotografii mai mici.");
  if (file.content.compare(0, 4, "%PDF") != 0) files_refuse("file", "Trimite un document PDF.");

  // The association's active meters by serial key, with the place of each.
  auto& db = service.db();
  store::ApartmentQuery query;
  query.tenant_id = access.tenant.id;
  query.per_page = 1'000'000;
  std::map<std::int64_t, store::ApartmentRow> apartments;
  for (auto& a : store::ApartmentsRepository(db).list(query).rows) apartments.emplace(a.id, std::move(a));
  store::MeterQuery mq;
  mq.tenant_id = access.tenant.id;
  mq.limit = 0;
  std::map<std::string, std::vector<FilesMeter>> by_serial;
  for (const auto& m : store::MetersRepository(db).list(mq).rows) {
    if (!m.serial || m.serial->empty()) continue;
    FilesMeter f{m.id, *m.serial, "", "", ""};
    if (auto a = apartments.find(m.apartment_id); a != apartments.end()) {
      f.apartment = a->second.number;
      f.building = a->second.building_name.value_or(a->second.staircase_building_name.value_or(""));
      f.staircase = a->second.staircase_name.value_or("");
    }
    by_serial[domain::reading_serial_key(*m.serial)].push_back(std::move(f));
  }

  const auto readings = domain::read_meter_readings(
      domain::pdf_text_pages(file.content), [&](const std::string& key) { return !key.empty() && by_serial.count(key) > 0; });
  json matched = json::array(), unmatched = json::array();
  for (const auto& r : readings) {
    const FilesMeter* meter = nullptr;
    if (auto it = by_serial.find(domain::reading_serial_key(r.serial)); it != by_serial.end()) {
      // Several meters with one serial: the line's apartment decides, else the reading stays unmatched.
      std::vector<const FilesMeter*> fits;
      for (const auto& m : it->second)
        if (r.apartment.empty() || domain::reading_serial_key(m.apartment) == domain::reading_serial_key(r.apartment))
          fits.push_back(&m);
      if (fits.size() == 1) meter = fits.front();
    }
    json row = {{"nr_apt", files_text_or_null(r.apartment.empty() && meter ? meter->apartment : r.apartment)},
                {"building", files_text_or_null(r.building.empty() && meter ? meter->building : r.building)},
                {"staircase", files_text_or_null(r.staircase.empty() && meter ? meter->staircase : r.staircase)},
                {"serie", r.serial},
                {"index_nou", r.new_index},
                {"page", r.page}};
    if (meter) {
      row["meter_id"] = meter->id;
      matched.push_back(std::move(row));
    } else {
      unmatched.push_back(std::move(row));
    }
  }
  return {200, {{"data", {{"matched", matched}, {"unmatched", unmatched}, {"pages", files_page_count(file.content)}}}}};
}

Reply preview_meter_readings_xls(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "meters.manage");
  if (!req.is_multipart_form_data() || !req.has_file("file")) files_refuse("file", "Alege fișierul .xls.");
  const auto file = req.get_file_value("file");
  static const std::string kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (file.content.compare(0, kCompoundFile.size(), kCompoundFile) != 0)
    files_refuse("file", "fișierul nu este un registru Excel .xls");
  // The binary format is not read here: saying so is better than reading half of it wrong.
  files_refuse("file", "serverul nu citește formatul Excel 97–2003");
}

Reply list_consumption_totals(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!config::holds(access, "meters.validate") && !config::holds(access, "meters.manage"))
    throw HttpError(403, config::kRefused);
  json errors = json::object();
  const auto asked = http::query_integer(req, "months", errors);
  const auto year = http::query_integer(req, "year", errors);
  const auto month = http::query_integer(req, "month", errors);
  auto paging = http::read_paging(req, errors, 5000, 5000);
  if (year && (*year < 2000 || *year > 2100)) errors["year"] = json::array({"Alege un an între 2000 și 2100."});
  if (month && (*month < 1 || *month > 12)) errors["month"] = json::array({"Alege o lună între 1 și 12."});
  http::throw_if_errors(errors);
  const auto months = std::clamp<std::int64_t>(asked.value_or(kTotalsDefaultMonths), 1, kTotalsLongestMonths);
  std::int64_t to;
  if (year && month) {
    to = *year * 12 + *month - 1;
  } else {
    const auto today = meter_rules::today(service);
    to = std::stoll(today.substr(0, 4)) * 12 + std::stoll(today.substr(5, 2)) - 1;
  }
  const auto from = to - months + 1;
  store::ConsumptionTotalsRepository totals(service.db());
  json data = json::array();
  for (const auto& r : totals.totals(access.tenant.id, from, to, paging.per_page, paging.offset()))
    data.push_back({{"apartment_id", r.apartment_id},
                    {"utility_type_id", r.utility_type_id},
                    {"period_year", r.year},
                    {"period_month", r.month},
                    {"total_consumption", meter_rules::quantity_json(r.consumption_e3)}});
  return {200, http::page_envelope(data, paging, totals.count(access.tenant.id, from, to))};
}

}  // namespace dv::handlers
