// What is done with a statement's lines: a candidate confirmed or an allocation typed by hand (money:
// admin and president only), the safe matches applied a batch at a time (a failing line goes to review
// with its reason), a line ignored or restored, a posted line undone, the statement matched again and
// the deterministic suggestion of a unit for incoming lines nothing else explains.
#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/validation.h"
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

// A lenient parse, like the reading handlers use: stored JSON that cannot be parsed counts as an
// empty list.
json line_parsed_json(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  return j.is_discarded() ? json::array() : j;
}

// The allocations of a candidate as stored with the line.
std::vector<rc::Allocation> candidate_allocations(const store::LineRow& line, std::size_t index) {
  // A candidate index past the stored list, or a list that is not an array, is refused with 422
  // asking for the line to be matched again. This happens when the candidates changed after the
  // client last saw them.
  const auto candidates = line_parsed_json(line.candidates);
  if (!candidates.is_array() || index >= candidates.size())
    throw http::validation_error("candidate", "Candidatul ales nu mai există; potrivește din nou linia.");
  std::vector<rc::Allocation> out;
  // Missing fields fall back to an empty type, target 0, amount 0 or an empty label. The amount is
  // stored in lei and converted back to bani.
  for (const auto& a : candidates[index].value("allocations", json::array())) {
    std::int64_t bani = 0;
    domain::lei_to_bani(a.value("amount", 0.0), bani);
    out.push_back({a.value("target_type", ""), a.value("target_id", std::int64_t{0}), bani, a.value("label", "")});
  }
  return out;
}

// Hand-typed allocations are validated with 1 to 200 entries, each needing an object, an integer
// target_id and a numeric amount that converts to bani.
std::vector<rc::Allocation> typed_allocations(const json& raw) {
  const auto it = raw.find("allocations");
  if (it == raw.end() || !it->is_array() || it->empty())
    throw http::validation_error("allocations", "Alege cel puțin o țintă.");
  if (it->size() > 200) throw http::validation_error("allocations", "Prea multe ținte pentru o singură linie.");
  std::vector<rc::Allocation> out;
  for (const auto& a : *it) {
    if (!a.is_object()) throw http::validation_error("allocations", "Alege cel puțin o țintă.");
    rc::Allocation x;
    // Any target type other than provider_invoice, including a missing one, is treated as an
    // apartment.
    x.target_type = a.value("target_type", "") == "provider_invoice" ? "provider_invoice" : "apartment";
    const auto id = a.find("target_id");
    if (id == a.end() || !id->is_number_integer()) throw http::validation_error("allocations", "Alege cel puțin o țintă.");
    x.target_id = id->get<std::int64_t>();
    const auto amount = a.find("amount");
    if (amount == a.end() || !amount->is_number() || !domain::lei_to_bani(amount->get<double>(), x.amount))
      throw http::validation_error("allocations", "Completează suma pe fiecare rând.");
    out.push_back(x);
  }
  return out;
}

// Gathers the tenant, the user, the clock's time and the mode, so that every posting path hands
// rec::post the same kind of request.
void post_line(Service& service, const http::TenantAccess& access, const http::Caller& caller,
               const store::LineRow& line, std::vector<rc::Allocation> allocations, const std::string& mode) {
  rec::PostAsk ask;
  ask.tenant_id = access.tenant.id;
  ask.allocations = std::move(allocations);
  ask.mode = mode;
  ask.user_id = caller.user.id;
  ask.now = service.clock().now();
  rec::post(service.db(), line, ask);
}

}  // namespace

Reply confirm_statement_line(Service& service, const Request& req) {
  http::Caller caller;
  // The caller's id is needed because the posting records who made it.
  auto access = rec::reader(service, req, &caller);
  // Confirming records money, so it is refused for readers without full control.
  rec::require_money(access);
  const auto line = rec::line_of(service, access, req);
  http::Body body(req);
  const auto& raw = body.raw();
  std::vector<rc::Allocation> allocations;
  // When the body carries both allocations and candidate, the typed allocations win and candidate
  // is ignored.
  if (raw.contains("allocations")) {
    allocations = typed_allocations(raw);
  } else {
    const auto c = raw.find("candidate");
    if (c == raw.end() || !c->is_number_integer() || c->get<std::int64_t>() < 0)
      throw http::validation_error("candidate", "Alege candidatul sau ținta potrivirii.");
    // The 409 for an already posted line is raised here only on the candidate path.
    if (line.state == "posted") throw HttpError(409, "Linia este deja înregistrată.");
    allocations = candidate_allocations(line, static_cast<std::size_t>(c->get<std::int64_t>()));
  }
  post_line(service, access, caller, line, std::move(allocations), "manual");
  // The message depends on the direction: an outgoing line settles a provider invoice, while an
  // incoming one records a collection.
  return {200, {{"message", line.direction == "out" ? "Plata a fost înregistrată; factura este achitată la data valutei"
                                                    : "Încasarea a fost înregistrată"}}};
}

Reply ignore_statement_line(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto line = rec::line_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // A posted line must be undone before it can be ignored.
  if (line.state == "posted") throw HttpError(409, "Linia este înregistrată; desfă potrivirea înainte să o ignori.");
  // The move succeeds only from matched, review or unmatched, so a failure here means the line is
  // already ignored. The line's note is passed on unchanged.
  if (!repo.move_state(line.id, {"matched", "review", "unmatched"}, "ignored", std::nullopt, std::nullopt, line.note))
    throw HttpError(409, "Linia este deja ignorată.");
  // The statement's status is recomputed after every change to a line's state.
  repo.refresh_status(line.statement_id);
  return {200, {{"message", "Linia a fost ignorată"}}};
}

Reply restore_statement_line(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto line = rec::line_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // Only an ignored line can be restored, and it comes back as unmatched.
  if (!repo.move_state(line.id, {"ignored"}, "unmatched", std::nullopt, std::nullopt, line.note))
    throw HttpError(409, "Linia nu este ignorată.");
  // The line is read again after the move so that matching sees its new state rather than the copy
  // fetched before.
  const auto fresh = *repo.line(access.tenant.id, line.statement_id, line.id);
  // The restored line is scored afresh, so it gets current candidates instead of the ones it had
  // when it was ignored.
  rec::rematch(repo, fresh, rec::match_data(service.db(), access.tenant.id));
  repo.refresh_status(line.statement_id);
  return {200, {{"message", "Linia a fost restaurată"}}};
}

Reply undo_statement_line(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  rec::require_money(access);
  const auto line = rec::line_of(service, access, req);
  http::Body body(req);
  auto reason = body.text("reason");
  // A reason that trims to nothing is treated as no reason at all.
  if (reason) {
    reason = domain::trim(*reason);
    if (reason->empty()) reason.reset();
  }
  body.throw_if_errors();
  const auto now = service.clock().now();
  // The reversal's date is taken from the same instant as its timestamp, in Bucharest time, so the
  // two always agree.
  rec::undo(service.db(), line, access.tenant.id, reason, caller.user.id, domain::bucharest_date(now), now);
  return {200, {{"message", "Potrivirea a fost desfăcută"}}};
}

Reply rematch_statement(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto s = rec::statement_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // The matching data is loaded once and shared by every line of the statement.
  const auto data = rec::match_data(service.db(), access.tenant.id);
  std::int64_t count = 0;
  // Posted and ignored lines are left alone; every other line is scored again, and the count says
  // how many were.
  for (const auto& line : repo.lines_in_states(s.id, {"matched", "review", "unmatched"}, 1000000)) {
    rec::rematch(repo, line, data);
    ++count;
  }
  repo.refresh_status(s.id);
  return {200, {{"data", {{"rematched", count}}}, {"message", "Potrivirile au fost recalculate"}}};
}

Reply apply_statement(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  rec::require_money(access);
  const auto s = rec::statement_of(service, access, req);
  http::Body body(req);
  // The limit defaults to 300, and when given it must lie between 1 and 1000.
  std::int64_t limit = 300;
  if (body.raw().contains("limit")) limit = body.integer_in("limit", 1, 1000, "Limita este între 1 și 1000.").value_or(300);
  body.throw_if_errors();
  store::StatementsRepository repo(service.db());
  std::int64_t applied = 0, failed = 0;
  json errors = json::array();
  // Only matched lines are applied, each one with its first, top-ranked candidate.
  for (const auto& line : repo.lines_in_states(s.id, {"matched"}, limit)) {
    try {
      // Each line in its own savepoint: one that fails leaves nothing half-posted and the others go on.
      store::Transaction sp(service.db());
      post_line(service, access, caller, line, candidate_allocations(line, 0), "manual");
      sp.commit();
      ++applied;
    } catch (const HttpError& e) {
      // An HttpError sends the line to review with the error text as its note. Any other exception
      // is not caught here and stops the batch.
      repo.move_state(line.id, {"matched"}, "review", std::nullopt, std::nullopt, std::string(e.what()));
      ++failed;
      errors.push_back({{"transaction_id", line.id}, {"message", e.what()}});
    }
  }
  repo.refresh_status(s.id);
  // With 450 matched lines and a limit of 300, where 290 apply and 10 fail, 150 lines remain
  // matched for the next run.
  return {200, {{"data",
                 {{"applied", applied},
                  {"failed", failed},
                  {"remaining", repo.count_state(s.id, "matched")},
                  {"errors", errors}}}}};
}

// Without an outside model: an incoming line nothing matched gets, as a low-confidence candidate for
// review, the one unit whose debt equals its amount exactly, when exactly one unit has that debt.
Reply suggest_statement(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto s = rec::statement_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // The units and their debts are loaded once for the whole statement.
  const auto units = repo.units(access.tenant.id);
  std::int64_t suggested = 0;
  for (const auto& line : repo.lines_in_states(s.id, {"unmatched"}, 1000000)) {
    if (line.direction == "out") continue;
    const rc::Unit* only = nullptr;
    int same = 0;
    // Only units with a positive debt equal to the line's amount, in bani, count toward the match.
    for (const auto& u : units)
      if (u.debt > 0 && u.debt == line.amount_bani) {
        only = &u;
        ++same;
      }
    // No matching unit, or two or more, gives no suggestion: two apartments that each owe 250 lei
    // leave the line unmatched.
    if (same != 1) continue;
    rc::Candidate c;
    c.type = "apartment";
    c.label = "Ap. " + only->number + (only->staircase.empty() ? "" : " · Sc. " + only->staircase);
    // The score is fixed at 40, so the candidate always carries the confidence that score maps to.
    c.score = 40;
    c.confidence = rc::confidence_of(c.score);
    c.amount_exact = true;
    c.reasons.push_back({"suggested", "Singurul apartament cu datoria egală cu suma (" + domain::lei_text(only->debt) +
                                          " lei); plătitorul nu e cunoscut, verifică.", 40});
    c.allocations.push_back({"apartment", only->id, line.amount_bani, c.label});
    // The line moves to review with this single candidate, replacing any stored candidates, while
    // its existing reasons are kept.
    repo.save_match(line.id, "review", c.score, c.confidence, line.reasons, rec::candidates_json({c}).dump());
    ++suggested;
  }
  repo.refresh_status(s.id);
  // The error field is always null here.
  return {200, {{"data", {{"suggested", suggested}, {"error", nullptr}}}}};
}

}  // namespace dv::handlers
