// The quick import of a statement: the file kept and read as an upload is (the same bytes reopen their
// statement, a line another file brought is not stored again), nothing applied by itself, and the
// incoming lines still open proposed with the unit their best candidate names; then the ticked ones
// recorded, each on its own, so one refusal does not stop the others.
#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "handlers/reconciliation_access.h"
#include "handlers/reconciliation_handlers.h"
#include "handlers/reconciliation_posting.h"
#include "http/body.h"
#include "store/database.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace rec = reconciliation;
namespace rc = domain::reconciliation;

namespace {

// Upper bound on matches in one confirmation request, checked before any line is read.
constexpr std::size_t kQuickMaxMatches = 5000;

json quick_parsed(const std::string& text) {
  // Unreadable or non-array candidates text becomes an empty array, so quick_match returns null
  // for that line.
  auto j = json::parse(text, nullptr, false);
  return j.is_array() ? j : json::array();
}

// The unit an incoming line's best candidate names, when it names exactly one.
json quick_match(const store::LineRow& line) {
  const auto candidates = quick_parsed(line.candidates);
  if (candidates.empty() || !candidates[0].is_object()) return nullptr;
  const auto& c = candidates[0];
  const auto allocations = c.value("allocations", json::array());
  // A first candidate split across several targets, or of any type other than apartment, yields no
  // match. The line is still listed, just without a proposed unit.
  if (c.value("type", "") != "apartment" || allocations.size() != 1 || !allocations[0].is_object()) return nullptr;
  return {{"apartment_id", allocations[0].value("target_id", std::int64_t{0})},
          {"label", c.value("label", "")},
          {"score", c.value("score", 0)},
          {"confidence", c.contains("confidence") ? c["confidence"] : json(nullptr)},
          {"amount_exact", c.value("amount_exact", false)},
          {"reasons", c.value("reasons", json::array())}};
}

}  // namespace

// Stores the upload, processes it without automatic posting only if it was not processed before,
// and lists the still-open incoming lines with their proposed unit. A re-upload of the same bytes
// therefore shows the earlier statement's current state.
Reply import_statement(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  const std::string pick = "Alege fișierul extrasului de cont.";
  if (!req.is_multipart_form_data() || !req.has_file("file"))
    throw HttpError(422, pick, {{"file", json::array({pick})}});
  const auto file = req.get_file_value("file");
  const auto now = service.clock().now();
  auto stored = rec::store_file(service.db(), access.tenant.id, caller.user.id, file.filename, file.content, now);
  auto statement = stored.statement;
  // Here the user confirms what is sure, so processing applies nothing by itself.
  if (!statement.processed_at) statement = rec::process(service.db(), statement, false, caller.user.id, now).statement;

  store::StatementsRepository repo(service.db());
  json suggestions = json::array();
  std::int64_t matched = 0, review = 0, unmatched = 0;
  // Reads every open line of the statement and skips outgoing ones. Only incoming lines are
  // counted and suggested here.
  for (const auto& line : repo.lines_in_states(statement.id, {"matched", "review", "unmatched"}, 1000000)) {
    if (line.direction == "out") continue;
    (line.state == "matched" ? matched : line.state == "review" ? review : unmatched) += 1;
    json s = {{"id", line.id},
              {"line_no", line.line_no},
              {"value_date", line.value_date},
              {"amount", domain::bani_to_lei(line.amount_bani)},
              {"currency", line.currency},
              {"description", line.details},
              {"counterparty_name", line.counterparty_name},
              {"state", line.state},
              {"score", line.score},
              {"confidence", line.confidence.empty() ? json(nullptr) : json(line.confidence)}};
    auto match = quick_match(line);
    if (!match.is_null()) s["match"] = std::move(match);
    suggestions.push_back(std::move(s));
  }
  // incoming is the sum of the three counts, the number of suggestions returned.
  return {200,
          {{"data",
            {{"reconciliation_id", statement.id},
             {"file_name", statement.file_name},
             {"format", statement.format},
             {"status", statement.status},
             {"currency", statement.currency},
             {"existing", stored.existing},
             {"summary", {{"matched", matched}, {"review", review}, {"unmatched", unmatched},
                          {"incoming", matched + review + unmatched}}},
             {"suggestions", suggestions}}}}};
}

// Posts each ticked line in full to the unit the request names. Per-line refusals are collected in
// errors instead of failing the request.
Reply confirm_quick_import(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  rec::require_money(access);
  http::Body body(req);
  const auto& raw = body.raw();
  const auto sid = raw.find("reconciliation_id");
  // The statement id must be a JSON integer; a string or float is refused.
  if (sid == raw.end() || !sid->is_number_integer())
    throw http::validation_error("reconciliation_id", "Alege extrasul ale cărui potriviri le confirmi.");
  const auto matches = raw.find("matches");
  if (matches == raw.end() || !matches->is_array() || matches->empty())
    throw http::validation_error("matches", "Bifează cel puțin o potrivire.");
  if (matches->size() > kQuickMaxMatches)
    throw http::validation_error("matches", "Prea multe potriviri într-o singură confirmare.");
  store::StatementsRepository repo(service.db());
  const auto statement = repo.find(access.tenant.id, sid->get<std::int64_t>());
  if (!statement) throw HttpError(404, "Extrasul nu a fost găsit.");

  std::int64_t created = 0, failed = 0;
  json errors = json::array();
  for (const auto& m : *matches) {
    // A non-object entry gives null ids, which are refused inside the try, so that entry counts as
    // failed.
    const auto tid = m.is_object() ? m.value("transaction_id", json(nullptr)) : json(nullptr);
    const auto unit = m.is_object() ? m.value("apartment_id", json(nullptr)) : json(nullptr);
    try {
      if (!tid.is_number_integer() || !unit.is_number_integer())
        throw HttpError(422, "Fiecare potrivire numește linia și apartamentul.");
      // The line is looked up within this tenant and this statement, so an id from another
      // statement gets a 404.
      const auto line = repo.line(access.tenant.id, statement->id, tid.get<std::int64_t>());
      if (!line) throw HttpError(404, "Linia " + std::to_string(tid.get<std::int64_t>()) + " nu este în acest extras.");
      if (line->direction == "out") throw HttpError(422, "Linia " + std::to_string(line->line_no) + " este o plată, nu o încasare.");
      rec::PostAsk ask;
      ask.tenant_id = access.tenant.id;
      // The whole line amount goes to one unit. The label is left empty because post fills it from
      // the unit.
      ask.allocations.push_back({"apartment", unit.get<std::int64_t>(), line->amount_bani, ""});
      ask.mode = "manual";
      ask.user_id = caller.user.id;
      ask.now = service.clock().now();
      // Each line in its own savepoint: one that is refused leaves nothing half-posted.
      store::Transaction sp(service.db());
      rec::post(service.db(), *line, ask);
      sp.commit();
      ++created;
    } catch (const HttpError& e) {
      ++failed;
      // Errors echo the transaction_id as sent, null when it was missing.
      errors.push_back({{"transaction_id", tid}, {"message", e.what()}});
    }
  }
  // Refreshes the statement once at the end; post also refreshes it after each posted line.
  repo.refresh_status(statement->id);
  return {200, {{"data", {{"payments_created", created}, {"failed", failed}, {"errors", errors}}}}};
}

}  // namespace dv::handlers
