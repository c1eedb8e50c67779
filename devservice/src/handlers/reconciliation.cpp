// The statements: uploaded once by their bytes, read into lines stored once per bank account (a line
// another file already brought is counted, not stored), scored, and applied at once when they are
// exact and the association applies exact matches by itself; the list, the summary with its balance
// check, the lines page by page, one line with what it recorded, and the targets a line can be given.
#include <set>

#include "app/service.h"
#include "domain/association_settings.h"
#include "domain/bank_statements.h"
#include "domain/clock.h"
#include "domain/validation.h"
#include "handlers/reconciliation_access.h"
#include "handlers/reconciliation_handlers.h"
#include "handlers/reconciliation_posting.h"
#include "http/query.h"
#include "store/database.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace st = domain::statements;
namespace rec = reconciliation;

namespace {

// Turns an absent optional into JSON null, so the key is still present in the response with a null
// value.
json opt_text(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
// Every money figure in these responses is stored as integer bani and goes through this single
// conversion to lei on its way out.
json recon_lei(std::int64_t bani) { return domain::bani_to_lei(bani); }
json opt_lei(const std::optional<std::int64_t>& b) { return b ? recon_lei(*b) : json(nullptr); }
// Timestamps are shown in Bucharest time, and a missing one shows as null; for example,
// processed_at stays null until the statement has been processed.
json time_text(const std::optional<std::int64_t>& t) { return t ? json(domain::format_bucharest(*t)) : json(nullptr); }

// Parses without exceptions, so malformed stored text becomes a discarded value. That value is
// replaced by an empty array, so a damaged reasons or candidates column shows as an empty list
// instead of failing the whole response.
json parsed_json(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  return j.is_discarded() ? json::array() : j;
}

// One statement as it appears in the list: the uploader becomes a nested object holding only the
// name, created_at is always formatted, and processed_at is null until the statement has been
// processed.
json statement_json(const store::StatementRow& s) {
  return {{"id", s.id},
          {"file_name", s.file_name},
          {"status", s.status},
          {"format", s.format},
          {"account_iban", s.account_iban},
          {"total_transactions", s.total_transactions},
          {"parsed_lines", s.parsed_lines},
          {"matched_count", s.matched_count},
          {"unmatched_count", s.unmatched_count},
          {"duplicates_skipped", s.duplicates_skipped},
          {"period_start", opt_text(s.period_start)},
          {"period_end", opt_text(s.period_end)},
          {"uploader", {{"name", s.uploader_name}}},
          {"created_at", domain::format_bucharest(s.created_at)},
          {"processed_at", time_text(s.processed_at)}};
}

// Used both by the lines page and by the single-line view. An empty confidence string becomes
// null, the posted flag is derived from the state, and reasons and candidates are stored as JSON
// text that is parsed back here.
json line_json(const store::LineRow& l) {
  return {{"id", l.id},
          {"reconciliation_id", l.statement_id},
          {"line_no", l.line_no},
          {"value_date", l.value_date},
          {"booking_date", l.booking_date},
          {"amount", recon_lei(l.amount_bani)},
          {"direction", l.direction},
          {"currency", l.currency},
          {"details", l.details},
          {"counterparty_name", l.counterparty_name},
          {"counterparty_iban", l.counterparty_iban},
          {"counterparty_cif", l.counterparty_cif},
          {"bank_reference", l.bank_reference},
          {"state", l.state},
          {"confidence", l.confidence.empty() ? json(nullptr) : json(l.confidence)},
          {"score", l.score},
          {"reasons", parsed_json(l.reasons)},
          {"candidates", parsed_json(l.candidates)},
          {"posted", l.state == "posted"},
          {"applied_mode", opt_text(l.applied_mode)},
          {"note", opt_text(l.note)}};
}

}  // namespace

// Needs only the reader right (payments.record_bank). Paging problems are collected in errors and
// thrown before any query runs.
Reply list_statements(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 100, 500);
  http::throw_if_errors(errors);
  std::int64_t total = 0;
  json data = json::array();
  // total is an out-parameter that the repository fills with the count of all rows, not just this
  // page, so the envelope can report the full size.
  for (const auto& s : store::StatementsRepository(service.db()).list(access.tenant.id, paging.per_page, paging.offset(), total))
    data.push_back(statement_json(s));
  return {200, http::page_envelope(std::move(data), paging, total)};
}

// Outgoing lines that are still unmatched, across every statement of the association. The line's
// details are exposed as description and its state as line_state.
Reply list_outgoing_unmatched(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 100, 500);
  http::throw_if_errors(errors);
  std::int64_t total = 0;
  json data = json::array();
  for (const auto& o : store::StatementsRepository(service.db()).outgoing_unmatched(access.tenant.id, paging.per_page,
                                                                                    paging.offset(), total))
    data.push_back({{"id", o.id},
                    {"reconciliation_id", o.statement_id},
                    {"value_date", o.value_date},
                    {"amount", recon_lei(o.amount_bani)},
                    {"counterparty_name", o.counterparty_name},
                    {"description", o.details},
                    {"bank_reference", o.bank_reference},
                    {"line_state", o.state}});
  return {200, http::page_envelope(std::move(data), paging, total)};
}

// The caller is captured as well as the access, because the stored file records who uploaded it.
Reply upload_statement(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  const std::string pick = "Alege fișierul extrasului de cont.";
  if (!req.is_multipart_form_data() || !req.has_file("file"))
    throw HttpError(422, pick, {{"file", json::array({pick})}});
  const auto file = req.get_file_value("file");
  // Storing is keyed by the file's bytes, so uploading the same content again finds the earlier
  // statement instead of creating a second one.
  const auto stored = rec::store_file(service.db(), access.tenant.id, caller.user.id, file.filename, file.content,
                                      service.clock().now());
  // For a repeat upload the answer is 200 with the earlier id and its processed_at, which may
  // already be set. A new upload returns 201 with processed_at null, because processing is a
  // separate request.
  if (stored.existing)
    return {200, {{"data", {{"id", stored.statement.id}, {"processed_at", time_text(stored.statement.processed_at)}}},
                  {"message", "Fișierul a mai fost încărcat"}}};
  const auto id = stored.statement.id;
  return {201, {{"data", {{"id", id}, {"processed_at", nullptr}}}}};
}

Reply process_statement(Service& service, const Request& req) {
  http::Caller caller;
  auto access = rec::reader(service, req, &caller);
  auto statement = rec::statement_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // Both the repeat answer and the first run report the same shape: the format, the lines
  // inserted, the duplicates skipped and the number auto-applied.
  auto stats = [&](const store::StatementRow& s, std::int64_t inserted) {
    return json{{"format", s.format},
                {"inserted", inserted},
                {"duplicates", s.duplicates_skipped},
                {"auto_applied", {{"applied", s.auto_applied}}}};
  };
  // Processing runs once; asking again answers what the first run did.
  if (statement.processed_at)
    return {200, {{"data", {{"id", statement.id}, {"status", statement.status}}},
                  {"stats", stats(statement, statement.parsed_lines - statement.duplicates_skipped)}}};

  // Exact matches are applied during processing only when the association's mode is "exact" and
  // the caller may record money. A reader without that right still processes the file, and the
  // lines stay for someone else to confirm.
  const bool apply = rec::auto_apply_mode(repo, access.tenant.id) == "exact" && rec::records_money(access);
  const auto done = rec::process(service.db(), statement, apply, caller.user.id, service.clock().now());
  return {200, {{"data", {{"id", done.statement.id}, {"status", done.statement.status}}},
                {"stats", stats(done.statement, done.inserted)}}};
}

Reply statement_summary(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto s = rec::statement_of(service, access, req);
  store::StatementsRepository repo(service.db());
  // Both sides start with a count of zero and an empty by_state, and out begins as a copy of in.
  json in = {{"count", 0}, {"by_state", json::object()}};
  json out = in;
  std::int64_t credit = 0, debit = 0;
  // Figures come grouped by direction and state; any direction other than "out" counts as
  // incoming. Each by_state entry is assigned, not added to, while the side's count and the credit
  // or debit total do accumulate.
  for (const auto& f : repo.figures(s.id)) {
    auto& side = f.direction == "out" ? out : in;
    side["count"] = side["count"].get<std::int64_t>() + f.count;
    side["by_state"][f.state] = {{"count", f.count}, {"amount", recon_lei(f.amount_bani)}};
    (f.direction == "out" ? debit : credit) += f.amount_bani;
  }
  // The balance check stays unavailable, with nulls everywhere, unless the statement has both an
  // opening and a closing balance.
  json balance = {{"available", false}, {"opening", nullptr}, {"closing", nullptr}, {"expected_closing", nullptr},
                  {"difference", nullptr}, {"ok", nullptr}};
  if (s.opening_bani && s.closing_bani) {
    // The check covers the file as read, duplicates of other files included: it is the bank's own sum.
    std::int64_t file_in = 0, file_out = 0;
    // The stored content is parsed again rather than summing the stored lines, because lines
    // another file already brought were not stored here. If the parse yields no statement, both
    // totals stay zero and the expected closing equals the opening.
    const auto parsed = st::parse(repo.content(s.id));
    if (parsed.statement) {
      file_in = st::total_in(*parsed.statement);
      file_out = st::total_out(*parsed.statement);
    }
    // Opening 1000 bani, in 500 and out 200 give an expected closing of 1300. A closing of 1300
    // gives a difference of 0 and ok true, while a closing of 1250 gives a difference of -50 and
    // ok false.
    const auto expected = *s.opening_bani + file_in - file_out;
    balance = {{"available", true},
               {"opening", recon_lei(*s.opening_bani)},
               {"closing", recon_lei(*s.closing_bani)},
               {"expected_closing", recon_lei(expected)},
               {"difference", recon_lei(*s.closing_bani - expected)},
               {"ok", expected == *s.closing_bani}};
  }
  // The credit and debit totals cover only the stored lines, unlike the balance check, which
  // covers the whole file.
  return {200,
          {{"data",
            {{"id", s.id},
             {"file_name", s.file_name},
             {"status", s.status},
             {"format", s.format},
             {"account_iban", s.account_iban},
             {"currency", s.currency},
             {"period_start", opt_text(s.period_start)},
             {"period_end", opt_text(s.period_end)},
             {"parsed_lines", s.parsed_lines},
             {"duplicates_skipped", s.duplicates_skipped},
             {"credit_total", recon_lei(credit)},
             {"debit_total", recon_lei(debit)},
             {"in", in},
             {"out", out},
             {"balance", balance},
             {"auto_apply_mode", rec::auto_apply_mode(repo, access.tenant.id)}}}}};
}

Reply list_statement_lines(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto s = rec::statement_of(service, access, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 100, 500);
  store::LineQuery q;
  q.tenant_id = access.tenant.id;
  q.statement_id = s.id;
  // These are the only states a caller may filter on.
  static const std::set<std::string> states = {"matched", "review", "unmatched", "ignored", "posted"};
  const auto state = req.get_param_value("state");
  std::size_t from = 0;
  // state is a comma-separated list: "review, posted" yields two trimmed states, empty parts as in
  // "matched,," are skipped, and any unknown part sets the error while the valid ones are still
  // kept.
  while (!state.empty() && from <= state.size()) {
    auto comma = state.find(',', from);
    // When no comma is left, npos takes the rest of the string, and the break below then ends the
    // loop after this last part.
    auto part = domain::trim(state.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (!part.empty()) {
      if (!states.count(part)) errors["state"] = json::array({"Starea cerută nu există."});
      else q.states.push_back(part);
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  q.direction = req.get_param_value("direction");
  // Direction may be empty, meaning both, or exactly "in" or "out".
  if (!q.direction.empty() && q.direction != "in" && q.direction != "out")
    errors["direction"] = json::array({"Sensul este in sau out."});
  q.q = domain::trim(req.get_param_value("q"));
  q.sort = req.get_param_value("sort");
  // Sorting defaults to date, and the order is descending only when dir is exactly "desc"; any
  // other value sorts ascending.
  if (q.sort.empty()) q.sort = "date";
  if (q.sort != "date" && q.sort != "amount" && q.sort != "score")
    errors["sort"] = json::array({"Ordonarea se face după date, amount sau score."});
  q.descending = req.get_param_value("dir") == "desc";
  // The paging, state, direction and sort errors share one object, so the client gets every
  // problem in one 422.
  http::throw_if_errors(errors);
  q.limit = paging.per_page;
  q.offset = paging.offset();
  std::int64_t total = 0;
  json data = json::array();
  for (const auto& l : store::StatementsRepository(service.db()).lines(q, total)) data.push_back(line_json(l));
  return {200, http::page_envelope(std::move(data), paging, total)};
}

Reply show_statement_line(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  const auto line = rec::line_of(service, access, req);
  store::StatementsRepository repo(service.db());
  auto body = line_json(line);
  json allocations = json::array();
  // Allocations are listed only for posted lines; any other line gets an empty array, even if
  // postings exist.
  if (line.state == "posted")
    for (const auto& p : repo.postings(line.id))
      allocations.push_back({{"target_type", p.target_type},
                             {"target_id", p.target_id},
                             {"amount", recon_lei(p.amount_bani)},
                             {"confirmation_id", p.confirmation_id ? json(*p.confirmation_id) : json(nullptr)},
                             {"payment_id", p.payment_id ? json(*p.payment_id) : json(nullptr)}});
  body["allocations"] = allocations;
  return {200, {{"data", body}}};
}

Reply list_reconciliation_targets(Service& service, const Request& req) {
  auto access = rec::reader(service, req);
  // Any type other than exactly "invoice", including an empty one, searches apartments.
  const auto type = req.get_param_value("type") == "invoice" ? std::string("invoice") : std::string("apartment");
  json data = json::array();
  // The search text is trimmed, and each target carries what remains to be paid on it, converted
  // to lei.
  for (const auto& t : store::StatementsRepository(service.db()).targets(access.tenant.id, type,
                                                                        domain::trim(req.get_param_value("q"))))
    data.push_back({{"type", t.type},
                    {"id", t.id},
                    {"label", t.label},
                    {"sublabel", t.sublabel},
                    {"remaining", recon_lei(t.remaining_bani)}});
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
