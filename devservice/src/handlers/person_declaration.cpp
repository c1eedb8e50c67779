// Person-list imports: the journal the import wizard writes when it finishes, and the reading of a
// document into rows of apartments and persons. The reading stands in for the cloud's OCR honestly: it
// reads the text layer of a PDF (which is what the wizard's photos become when they come from a text
// source); a page that holds only an image has no text, so it gives no rows rather than invented ones.
#include <algorithm>
#include <map>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/pdf_text.h"
#include "domain/person_list.h"
#include "handlers/person_declaration_handlers.h"
#include "handlers/registry_handlers.h"
#include "http/access.h"
#include "http/body.h"
#include "store/apartments_repository.h"
#include "store/person_declaration_imports_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Upper bound on an uploaded document: 10 << 20 bytes, which is 10 MiB. read_person_list_document
// rejects anything larger before the PDF is parsed.
constexpr size_t kMaxDocumentBytes = 10u << 20;
// The most journal entries person_import_history returns. It is passed as the limit to latest().
constexpr std::int64_t kHistoryLength = 20;
// Longest accepted file_name, counted in characters by utf8_length rather than in bytes.
constexpr size_t kMaxFileName = 150;
// The only source values record_person_import accepts. A missing source or any other string fails
// the field.
const char* const kSources[] = {"xlsx", "csv", "pdf", "ocr", "image"};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ă", two bytes, counts as
// one. The text is not checked to be valid UTF-8.
size_t utf8_length(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Shape of one journal entry, shared by the history reply and the reply to a new record.
// created_at is rendered through format_bucharest.
json import_json(const store::PersonImportRow& r) {
  return {{"id", r.id},
          {"source", r.source},
          {"file_name", r.file_name},
          {"year", r.year},
          {"month", r.month},
          {"rows", r.rows},
          {"applied", r.applied},
          {"failed", r.failed},
          {"residents_added", r.residents_added},
          {"created_at", domain::format_bucharest(r.created_at)}};
}

// An active apartment reduced to what row matching needs. building holds the apartment's own
// building name, else its staircase's building name, else "".
struct Place {
  std::int64_t id;
  std::string number, building, staircase;
};

}  // namespace

// Needs a signed-in user with register-writer rights in the tenant. It returns at most
// kHistoryLength entries, all from the caller's tenant.
Reply person_import_history(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  json data = json::array();
  for (const auto& r : store::PersonImportsRepository(service.db()).latest(access.tenant.id, kHistoryLength))
    data.push_back(import_json(r));
  return {200, {{"data", data}}};
}

Reply record_person_import(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  // Every field is checked in turn and each problem is collected in body. throw_if_errors then
  // reports all of them together, so no early return skips later checks.
  http::Body body(req);
  store::PersonImportRow row;
  const auto source = body.text("source");
  if (!source || std::none_of(std::begin(kSources), std::end(kSources), [&](const char* s) { return *source == s; }))
    body.fail("source", "Sursa importului nu este cunoscută.");
  else row.source = *source;
  const auto name = body.text("file_name");
  // The name checks run only if body.text has not already failed the field, for example on a
  // non-text value, so the field carries one message.
  if (!body.failed("file_name")) {
    if (!name || name->empty()) body.fail("file_name", "Lipsește numele fișierului.");
    else if (utf8_length(*name) > kMaxFileName) body.fail("file_name", "Numele fișierului are cel mult 150 de caractere.");
    else row.file_name = *name;
  }
  const auto year = body.integer_in("year", 2000, 2100, "Alege un an între 2000 și 2100.");
  const auto month = body.integer_in("month", 1, 12, "Alege o lună între 1 și 12.");
  // integer_in gives no value both when the field is absent and when it is out of range.
  // body.failed tells the cases apart: out of range already has its message, and only absence gets
  // "choose".
  if (!year && !body.failed("year")) body.fail("year", "Alege anul.");
  if (!month && !body.failed("month")) body.fail("month", "Alege luna.");
  // Each count must be a whole number from 0 to 1000000. A missing count fails the field.
  // value_or(0) only fills the row, because throw_if_errors stops before a failed row is stored.
  auto count = [&](const char* field) -> std::int64_t {
    const auto v = body.integer_in(field, 0, 1000000, "Trimite un număr întreg, cel puțin 0.");
    if (!v && !body.failed(field)) body.fail(field, "Trimite un număr întreg, cel puțin 0.");
    return v.value_or(0);
  };
  row.rows = count("rows");
  row.applied = count("applied");
  row.failed = count("failed");
  row.residents_added = count("residents_added");
  body.throw_if_errors();
  row.tenant_id = access.tenant.id;
  row.user_id = caller.user.id;
  // year and month are known to hold values here, because throw_if_errors would have thrown
  // otherwise.
  row.year = *year;
  row.month = *month;
  row.created_at = service.clock().now();
  // The id from create is put into row before replying, so the 201 reply carries it.
  row.id = store::PersonImportsRepository(service.db()).create(row);
  return {201, {{"data", import_json(row)}}};
}

Reply read_person_list_document(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  require_register_writer(access);
  if (!req.is_multipart_form_data() || !req.has_file("file"))
    throw HttpError(422, "Alege documentul de citit.", {{"file", json::array({"Alege documentul de citit."})}});
  const auto file = req.get_file_value("file");
  std::string problem;
  // Checks run in order: empty, then too large, then the "%PDF" signature. Content shorter than
  // four bytes fails the compare and gets the PDF message.
  if (file.content.empty()) problem = "Documentul este gol.";
  else if (file.content.size() > kMaxDocumentBytes) problem = "Documentul depășește 10 MB. Împarte-l în fișiere mai mici.";
  else if (file.content.compare(0, 4, "%PDF") != 0) problem = "Trimite un document PDF.";
  if (!problem.empty()) throw HttpError(422, problem, {{"file", json::array({problem})}});

  // The association's apartments by their number key, to give each row its candidates.
  store::ApartmentQuery query;
  query.tenant_id = access.tenant.id;
  // Asks for one very large page so that all of the tenant's apartments come back from a single
  // list call.
  query.per_page = 100000;
  std::map<std::string, std::vector<Place>> by_number;
  for (const auto& a : store::ApartmentsRepository(service.db()).list(query).rows) {
    // Inactive apartments are left out, so they never appear as candidates.
    if (!a.is_active) continue;
    Place p{a.id, a.number, a.building_name.value_or(a.staircase_building_name.value_or("")), a.staircase_name.value_or("")};
    // Apartments are grouped under person_list_key of their number, so one key can hold several
    // apartments, for example the same number in two staircases.
    by_number[domain::person_list_key(a.number)].push_back(std::move(p));
  }

  json rows = json::array();
  // Rows come from the text layer only. A PDF without text yields no pages' text and therefore no
  // rows.
  for (const auto& r : domain::read_person_list(domain::pdf_text_pages(file.content))) {
    const auto key = domain::person_list_key(r.apartment);
    const auto building = domain::person_list_key(r.building);
    const auto staircase = domain::person_list_key(r.staircase);
    json candidates = json::array();
    if (auto it = by_number.find(key); it != by_number.end()) {
      for (const auto& p : it->second) {
        // Building and staircase narrow the candidates only when the row names them. An empty
        // value on the row keeps every apartment with that number.
        if (!building.empty() && domain::person_list_key(p.building) != building) continue;
        if (!staircase.empty() && domain::person_list_key(p.staircase) != staircase) continue;
        candidates.push_back(p.id);
      }
    }
    json names = json::array();
    for (const auto& n : r.names) names.push_back(n);
    // Exactly one candidate is "matched", none is "notfound", and more are "ambiguous". Example:
    // number 12 exists in staircases A and B, and the row names no staircase, giving two
    // candidates, so "ambiguous".
    const char* match = candidates.size() == 1 ? "matched" : candidates.empty() ? "notfound" : "ambiguous";
    // Empty optional fields become JSON null. low_confidence is true when the reading's confidence
    // is below kSurePersonListReading.
    rows.push_back({{"apartment", r.apartment},
                    {"building", r.building.empty() ? json(nullptr) : json(r.building)},
                    {"staircase", r.staircase.empty() ? json(nullptr) : json(r.staircase)},
                    {"persons_count", r.persons ? json(*r.persons) : json(nullptr)},
                    {"names", names},
                    {"role", r.role.empty() ? json(nullptr) : json(r.role)},
                    {"since", r.since.empty() ? json(nullptr) : json(r.since)},
                    {"phone", r.phone.empty() ? json(nullptr) : json(r.phone)},
                    {"candidates", candidates},
                    {"match", match},
                    {"confidence", r.confidence},
                    {"page", r.page},
                    {"snippet", r.snippet},
                    {"low_confidence", r.confidence < domain::kSurePersonListReading}});
  }
  return {200, {{"data", rows}}};
}

}  // namespace dv::handlers
