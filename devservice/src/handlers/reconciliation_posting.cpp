/*
 * Turns uploaded bank statements into bookkeeping. store_file keeps a file once by its hash.
 * process splits it into lines, scores the new ones with rematch and, when asked, posts the
 * matched ones. post records each allocation of a line, and undo reverses what post recorded. A
 * line's state is moved by a guarded move_state before any money is written, so a line already
 * posted, or already undone, is refused instead of being written twice. rematch stores candidates
 * as JSON text in lei, and process reads back the first candidate's allocations from it when it
 * posts automatically.
 */
#include "handlers/reconciliation_posting.h"

#include "domain/association_settings.h"
#include "domain/bank_statements.h"
#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/validation.h"
#include "handlers/bills_engine.h"
#include "http/server.h"
#include "store/books_repository.h"
#include "store/receipts_repository.h"

namespace dv::handlers::reconciliation {

using http::HttpError;
using nlohmann::json;
namespace rc = domain::reconciliation;

namespace {

// The states a line may be posted from. move_state refuses anything outside them, so a posted or
// ignored line never gets a second posting.
const std::vector<std::string> kOpen = {"matched", "review", "unmatched"};

// Builds a label such as "Ap. 12 · Sc. A" for an active unit of this tenant. An empty string means
// the unit is missing, inactive or belongs to another tenant, and post treats that as a refusal.
std::string unit_label(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id) {
  auto st = db.prepare(
      "SELECT 'Ap. ' || a.number || CASE WHEN s.name IS NULL THEN '' ELSE ' · Sc. ' || s.name END FROM apartments a "
      "LEFT JOIN staircases s ON s.id = a.staircase_id WHERE a.tenant_id = ? AND a.id = ? AND a.is_active = 1");
  st.bind(1, tenant_id).bind(2, apartment_id);
  return st.step() ? st.text(0) : std::string();
}

// Writes one bank-book movement on the line's bank account. signed_bani is positive for money in
// and negative for money out, so callers pass the negated amount for supplier payments, fees and
// reversed receipts. The bank reference is copied only when the line has one.
void book(store::BooksRepository& books, const store::LineRow& line, std::int64_t tenant_id, std::int64_t signed_bani,
          const std::string& description, const std::string& category, const std::optional<std::string>& document,
          std::optional<std::int64_t> user_id, const std::string& date) {
  store::BankMovementRow m;
  m.tenant_id = tenant_id;
  m.bank_account_id = line.bank_account_id;
  m.date = date;
  m.description = description;
  m.signed_bani = signed_bani;
  m.document_number = document;
  m.category = category;
  if (!line.bank_reference.empty()) m.reference = line.bank_reference;
  m.created_by = user_id;
  books.add_bank_movement(m);
}

// Fallback payer name for movement descriptions when the statement gave no counterparty.
std::string payer_of(const store::LineRow& line) {
  return line.counterparty_name.empty() ? std::string("plătitor necunoscut") : line.counterparty_name;
}

}  // namespace

// Loads units and open invoices once, so process can score every new line without querying per
// line.
MatchData match_data(store::Database& db, std::int64_t tenant_id) {
  store::StatementsRepository repo(db);
  return {repo.units(tenant_id), repo.open_invoices(tenant_id)};
}

json reasons_json(const std::vector<rc::Reason>& reasons) {
  json out = json::array();
  // Reasons without text are left out of the stored JSON.
  for (const auto& r : reasons)
    if (!r.text.empty()) out.push_back({{"code", r.code}, {"text", r.text}, {"points", r.points}});
  return out;
}

json candidates_json(const std::vector<rc::Candidate>& candidates) {
  json out = json::array();
  for (const auto& c : candidates) {
    json allocations = json::array();
    for (const auto& a : c.allocations)
      allocations.push_back({{"target_type", a.target_type},
                             {"target_id", a.target_id},
                             {"amount", domain::bani_to_lei(a.amount)},
                             {"label", a.label}});
    out.push_back({{"type", c.type},
                   {"label", c.label},
                   {"score", c.score},
                   {"confidence", c.confidence.empty() ? json(nullptr) : json(c.confidence)},
                   {"amount_exact", c.amount_exact},
                   {"partial", c.partial},
                   {"allocations", allocations},
                   {"reasons", reasons_json(c.reasons)}});
  }
  return out;
}

void rematch(store::StatementsRepository& repo, const store::LineRow& line, const MatchData& data) {
  // Any direction other than "out" counts as incoming. Incoming lines are scored against units,
  // outgoing ones against open invoices.
  rc::LineFacts facts{line.direction != "out", line.amount_bani, line.details, line.counterparty_name,
                      line.counterparty_iban, line.counterparty_cif};
  const auto outcome = facts.incoming ? rc::match_incoming(facts, data.units) : rc::match_outgoing(facts, data.invoices);
  // Overwrites the line's state with whatever the matcher decided, together with its score,
  // confidence, reasons and candidates.
  repo.save_match(line.id, outcome.state, outcome.score, outcome.confidence, reasons_json(outcome.reasons).dump(),
                  candidates_json(outcome.candidates).dump());
}

void post(store::Database& db, const store::LineRow& line, const PostAsk& ask) {
  store::StatementsRepository repo(db);
  store::BooksRepository books(db);
  // These checks only give clearer messages. The guard against a concurrent second posting is the
  // move_state call further down.
  if (line.state == "posted") throw HttpError(409, "Linia este deja înregistrată.");
  if (line.state == "ignored") throw HttpError(422, "Linia este ignorată; restaureaz-o întâi.");
  const bool incoming = line.direction != "out";

  // The targets are read again: an invoice may have been paid and a unit removed since matching.
  std::vector<rc::Ask> asks;
  for (const auto& a : ask.allocations) {
    // remaining starts at 0 and is filled only for invoices. Apartments get their label from the
    // database, and any other target type keeps the caller's label.
    rc::Ask x{a.target_type, a.target_id, a.amount, 0, a.label};
    if (a.target_type == "provider_invoice") {
      auto due = books.invoice_due(ask.tenant_id, a.target_id);
      if (!due || due->status == "cancelled") throw HttpError(422, "Factura aleasă nu există sau este anulată.");
      // Example: total 50000 bani with 20000 paid gives remaining 30000. check_allocations and the
      // settle test below both use this freshly read figure, not the one from matching time.
      x.remaining = due->total_bani - due->paid_bani;
      x.label = due->provider_name + " · factura " + due->invoice_number;
    } else if (a.target_type == "apartment") {
      x.label = unit_label(db, ask.tenant_id, a.target_id);
      if (x.label.empty()) throw HttpError(422, "Apartamentul ales nu există în asociație.");
    }
    asks.push_back(x);
  }
  // Any problem text refuses the whole post before anything is written. checked.fee is what is
  // booked further down as a separate fee posting.
  const auto checked = rc::check_allocations(incoming, line.amount_bani, asks);
  if (!checked.problem.empty()) throw HttpError(422, checked.problem);

  // The guarded move makes a second confirmation running beside this one change nothing.
  if (!repo.move_state(line.id, kOpen, "posted", ask.mode, ask.now, std::nullopt))
    throw HttpError(409, "Linia este deja înregistrată.");

  // The line's value date, not today, dates every payment, confirmation and bank movement written
  // here.
  const auto date = line.value_date;
  for (const auto& a : asks) {
    store::PostingRow p;
    p.line_id = line.id;
    p.target_type = a.target_type;
    p.target_id = a.target_id;
    p.amount_bani = a.amount;
    if (incoming) {
      // The payment goes on the unit's bills first. A confirmation is then added, and its number
      // becomes the bank movement's document number.
      p.payment_id = bills::record_payment(db, ask.tenant_id, a.target_id, a.amount, date,
                                           "Transfer bancar · " + payer_of(line), ask.now);
      p.confirmation_id = repo.add_confirmation(ask.tenant_id, a.target_id, date, a.amount, ask.now);
      const auto number = repo.confirmation_number(*p.confirmation_id);
      book(books, line, ask.tenant_id, a.amount, "Încasare extras · " + a.label + " · " + payer_of(line),
           "incasare_extras", number, ask.user_id, date);
    } else {
      // The invoice gets a paid date, the line's date, only when this allocation pays exactly its
      // remainder. With remaining 30000, an amount of 30000 settles it, while 25000 passes nullopt
      // and leaves it open.
      const bool settles = a.amount == a.remaining;
      books.pay_invoice(ask.tenant_id, a.target_id, a.amount, settles ? domain::parse_iso(date) : std::nullopt);
      book(books, line, ask.tenant_id, -a.amount, "Plată extras · " + a.label, "plata_furnizor", std::nullopt,
           ask.user_id, date);
    }
    // The posting keeps the payment and confirmation ids, so undo can reverse exactly these
    // records.
    repo.add_posting(ask.tenant_id, p, ask.now);
  }
  // The fee is stored as its own posting with target type "fee" and booked as a debit. undo's last
  // branch books it back as a credit.
  if (checked.fee > 0) {
    store::PostingRow fee;
    fee.line_id = line.id;
    fee.target_type = "fee";
    fee.fee_bani = checked.fee;
    fee.amount_bani = checked.fee;
    repo.add_posting(ask.tenant_id, fee, ask.now);
    book(books, line, ask.tenant_id, -checked.fee, "Comision bancar · " + payer_of(line), "comision_bancar",
         std::nullopt, ask.user_id, date);
  }
  // Recomputes the statement's status now that one of its lines changed state.
  repo.refresh_status(line.statement_id);
}

Stored store_file(store::Database& db, std::int64_t tenant_id, std::int64_t user_id, const std::string& file_name,
                  const std::string& content, std::int64_t now) {
  namespace st = domain::statements;
  // 20 MiB, counted in bytes.
  constexpr std::size_t kMaxStatementBytes = 20 * 1024 * 1024;
  std::string problem;
  if (content.empty()) problem = "Fișierul e gol.";
  else if (content.size() > kMaxStatementBytes) problem = "Fișierul depășește 20 MB.";
  // Field errors are keyed "file", so the form can show them under the upload control.
  if (!problem.empty()) throw HttpError(422, problem, {{"file", json::array({problem})}});

  store::StatementsRepository repo(db);
  const auto sha = st::sha256_hex(content);
  // Identical bytes return the earlier statement with existing = true before any parsing, so a
  // re-upload never creates a second statement.
  if (auto existing = repo.by_sha(tenant_id, sha)) return {*existing, true};

  // A file that cannot be read (a scan, an unknown layout) or that names another account is refused
  // here, so nothing is kept of it.
  const auto parsed = st::parse(content);
  if (!parsed.statement) throw HttpError(422, parsed.problem, {{"file", json::array({parsed.problem})}});
  // The lookup also runs with an empty IBAN. The message below tells that case (no active account
  // found) apart from an IBAN that belongs to no account of the association.
  const auto account = repo.account_by_iban(tenant_id, parsed.statement->iban);
  if (!account) {
    const auto message = parsed.statement->iban.empty()
                             ? std::string("Asociația nu are un cont bancar activ în care să intre extrasul. Adaugă contul la „Conturi bancare”.")
                             : "Contul " + parsed.statement->iban +
                                   " din extras nu este un cont al asociației. Adaugă-l la „Conturi bancare”, apoi încarcă din nou extrasul.";
    throw HttpError(422, message, {{"file", json::array({message})}});
  }
  store::StatementRow row;
  row.tenant_id = tenant_id;
  row.bank_account_id = account;
  row.file_name = domain::trim(file_name);
  if (domain::utf8_length(row.file_name) > 255) row.file_name = row.file_name.substr(0, 255);
  row.sha256 = sha;
  row.format = parsed.statement->format;
  row.account_iban = parsed.statement->iban;
  row.uploaded_by = user_id;
  row.created_at = now;
  // create stores the row together with the raw bytes, which process later reads back with
  // repo.content. processed_at is left unset on the new row.
  row.id = repo.create(row, content);
  return {row, false};
}

std::string auto_apply_mode(store::StatementsRepository& repo, std::int64_t tenant_id) {
  // Malformed settings text gives a discarded value, which fails is_object and falls through to
  // "exact". Only the exact string "off" turns automatic application off.
  auto settings = json::parse(repo.settings_text(tenant_id), nullptr, false);
  if (settings.is_object() && settings.contains("reconciliation") && settings["reconciliation"].is_object()) {
    const auto& r = settings["reconciliation"];
    if (r.contains("auto_apply") && r["auto_apply"] == "off") return "off";
  }
  return "exact";
}

Processed process(store::Database& db, store::StatementRow statement, bool auto_apply,
                  std::optional<std::int64_t> user_id, std::int64_t now) {
  namespace st = domain::statements;
  store::StatementsRepository repo(db);
  const auto tenant_id = statement.tenant_id;
  // Parses the stored bytes again and re-checks the account, since it may have stopped being the
  // association's after upload.
  const auto parsed = st::parse(repo.content(statement.id));
  if (!parsed.statement) throw HttpError(422, parsed.problem);
  const auto& s = *parsed.statement;
  const auto account = repo.account_by_iban(tenant_id, s.iban);
  if (!account) throw HttpError(422, "Contul din extras nu mai este un cont al asociației.");

  std::vector<std::int64_t> inserted;
  std::int64_t duplicates = 0;
  std::optional<std::string> first, last;
  std::int64_t line_no = 0;
  for (const auto& l : s.lines) {
    ++line_no;
    // The period is bounded by the earliest and latest value dates, compared as ISO strings, which
    // sort in date order.
    if (!first || l.value_date < *first) first = l.value_date;
    if (!last || l.value_date > *last) last = l.value_date;
    store::LineRow row;
    row.tenant_id = tenant_id;
    row.statement_id = statement.id;
    row.bank_account_id = *account;
    row.line_no = line_no;
    row.value_date = l.value_date;
    // A line without a booking date takes its value date.
    row.booking_date = l.booking_date.empty() ? l.value_date : l.booking_date;
    row.direction = l.incoming ? "in" : "out";
    row.amount_bani = l.amount_bani;
    row.details = l.details;
    row.counterparty_name = l.counterparty_name;
    row.counterparty_iban = l.counterparty_iban;
    row.counterparty_cif = l.counterparty_cif;
    row.bank_reference = l.bank_reference;
    row.line_key = st::line_key(l);
    // insert_line returns no id when the line's key is already stored for the account. Such a line
    // is only counted; it is never scored or posted.
    if (auto id = repo.insert_line(row)) inserted.push_back(*id);
    else ++duplicates;
  }

  // Only lines inserted by this call are scored. Each is read back first, so rematch sees the
  // stored row.
  const auto data = match_data(db, tenant_id);
  for (auto id : inserted)
    if (auto line = repo.line(tenant_id, statement.id, id)) rematch(repo, *line, data);

  std::int64_t applied = 0;
  if (auto_apply) {
    // Only lines scored "matched" are posted automatically, with a row cap of 1000000.
    for (const auto& line : repo.lines_in_states(statement.id, {"matched"}, 1000000)) {
      const auto candidates = json::parse(line.candidates, nullptr, false);
      // A line whose candidates text is unreadable or empty stays "matched" for a person to
      // handle.
      if (!candidates.is_array() || candidates.empty()) continue;
      PostAsk ask;
      ask.tenant_id = tenant_id;
      ask.mode = "auto";
      ask.user_id = user_id;
      ask.now = now;
      // Only the first candidate's allocations are used. Amounts come back from lei to bani, and
      // missing fields default to empty or 0.
      for (const auto& a : candidates[0].value("allocations", json::array())) {
        std::int64_t bani = 0;
        domain::lei_to_bani(a.value("amount", 0.0), bani);
        ask.allocations.push_back({a.value("target_type", ""), a.value("target_id", std::int64_t{0}), bani,
                                   a.value("label", "")});
      }
      try {
        // One savepoint per line. When post throws, sp is never committed, so that line's partial
        // writes are not kept and the loop goes on.
        store::Transaction sp(db);
        post(db, line, ask);
        sp.commit();
        ++applied;
      } catch (const HttpError& e) {
        // The refusal message becomes the line's review note. Only HttpError is caught; any other
        // exception ends the whole process call.
        repo.move_state(line.id, {"matched"}, "review", std::nullopt, std::nullopt, std::string(e.what()));
      }
    }
  }

  statement.format = s.format;
  statement.account_iban = s.iban;
  statement.bank_account_id = account;
  statement.period_start = first;
  statement.period_end = last;
  statement.opening_bani = s.opening_bani;
  statement.closing_bani = s.closing_bani;
  // Both counts are the number of parsed lines, duplicates included.
  statement.total_transactions = static_cast<std::int64_t>(s.lines.size());
  statement.parsed_lines = static_cast<std::int64_t>(s.lines.size());
  statement.duplicates_skipped = duplicates;
  statement.auto_applied = applied;
  statement.processed_at = now;
  // "reviewed" is set first, and refresh_status then recomputes the status from the lines' states.
  statement.status = "reviewed";
  repo.save_processed(statement);
  repo.refresh_status(statement.id);
  // Returns the statement as re-read from storage, and the number of newly stored lines,
  // duplicates excluded.
  return {*repo.find(tenant_id, statement.id), static_cast<std::int64_t>(inserted.size())};
}

void undo(store::Database& db, const store::LineRow& line, std::int64_t tenant_id,
          const std::optional<std::string>& reason, std::optional<std::int64_t> user_id, const std::string& today,
          std::int64_t now) {
  store::StatementsRepository repo(db);
  store::BooksRepository books(db);
  store::ReceiptsRepository receipts(db);
  const auto postings = repo.postings(line.id);
  // Both refusals are checked before the line's state changes, so a refused undo leaves everything
  // as it was.
  for (const auto& p : postings)
    if (p.target_type == "book")
      throw HttpError(422, "Linia corespunde unei mișcări scrise direct în registrul de bancă; corectează din „Registre bancă”.");
  for (const auto& p : postings)
    if (p.payment_id && receipts.settled_carried_bill(*p.payment_id))
      throw HttpError(422, "Plata a stins o listă de plată reportată deja într-o listă mai nouă; potrivirea nu se mai "
                           "poate desface. Corectează prin fișa apartamentului.");
  // Guarded move from "posted" to "review". A second undo running alongside this one finds the
  // line no longer posted and gets a 409.
  if (!repo.move_state(line.id, {"posted"}, "review", std::nullopt, std::nullopt, reason))
    throw HttpError(409, "Linia nu este înregistrată; nu ai ce desface.");

  // Example: reference "R1" and reason "greșit" give "Storno extras R1 · greșit".
  const std::string label = "Storno extras" + (line.bank_reference.empty() ? "" : " " + line.bank_reference) +
                            (reason ? " · " + *reason : "");
  for (const auto& p : postings) {
    if (p.target_type == "apartment") {
      if (p.payment_id) {
        // The receipt is reversed first, then settle recomputes the unit's bills as of today.
        receipts.reverse_payment(*p.payment_id, today, label);
        bills::settle(db, p.target_id, today);
      }
      if (p.confirmation_id) repo.cancel_confirmation(*p.confirmation_id);
      // Reversals are dated today. Here the movement is negative, offsetting the credit that post
      // booked.
      book(books, line, tenant_id, -p.amount_bani, label, "storno_incasare", std::nullopt, user_id, today);
    } else if (p.target_type == "provider_invoice") {
      // Lowers the invoice's paid amount and books a positive movement, offsetting the earlier
      // debit.
      repo.unpay_invoice(tenant_id, p.target_id, p.amount_bani);
      book(books, line, tenant_id, p.amount_bani, label, "storno_plata", std::nullopt, user_id, today);
    } else {
      book(books, line, tenant_id, p.amount_bani, label + " · comision", "storno_comision", std::nullopt, user_id,
           today);
    }
  }
  // Marks this line's postings as reversed at now, after all the offsetting records are written.
  repo.reverse_postings(line.id, now);
  repo.refresh_status(line.statement_id);
}

}  // namespace dv::handlers::reconciliation
