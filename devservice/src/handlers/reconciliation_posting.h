// Matching and posting statement lines, inside the caller's transaction: a line's candidates worked
// out against the association's units and open invoices, a line posted once (an incoming amount as a
// payment on each unit's bills with its confirmation and a bank-book credit; an outgoing amount paying
// each invoice, a bank-book debit and a small rest as a bank fee), and a posted line undone. Refusals
// are HttpErrors with the Romanian message.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/reconciliation.h"
#include "store/database.h"
#include "store/statements_repository.h"

namespace dv::handlers::reconciliation {

// What matching reads, loaded once for a whole statement.
struct MatchData {
  std::vector<domain::reconciliation::Unit> units;
  std::vector<domain::reconciliation::Invoice> invoices;
};
MatchData match_data(store::Database& db, std::int64_t tenant_id);

// Scores the line and stores its state, score, reasons and candidates.
void rematch(store::StatementsRepository& repo, const store::LineRow& line, const MatchData& data);

nlohmann::json reasons_json(const std::vector<domain::reconciliation::Reason>& reasons);
nlohmann::json candidates_json(const std::vector<domain::reconciliation::Candidate>& candidates);

struct PostAsk {
  std::int64_t tenant_id = 0;
  std::vector<domain::reconciliation::Allocation> allocations;  // amounts in bani
  std::string mode = "manual";                                   // manual, auto
  std::optional<std::int64_t> user_id;
  std::int64_t now = 0;
};

// Posts an open line: 409 when it is already posted (or was posted meanwhile), 422 when ignored or
// when the allocation fails its checks (each invoice's remainder and each unit read again here).
void post(store::Database& db, const store::LineRow& line, const PostAsk& ask);

// A statement file kept by its bytes: the statement the same bytes made before (`existing`), else a
// new pending statement for the account its IBAN names. A file that cannot be read, or names no
// account of the association, is refused (422) and nothing is kept.
struct Stored {
  store::StatementRow statement;
  bool existing = false;
};
Stored store_file(store::Database& db, std::int64_t tenant_id, std::int64_t user_id, const std::string& file_name,
                  const std::string& content, std::int64_t now);

// "off" when the association turned automatic application off, else "exact".
std::string auto_apply_mode(store::StatementsRepository& repo, std::int64_t tenant_id);

struct Processed {
  store::StatementRow statement;  // as saved, with its period, balances and counts
  std::int64_t inserted = 0;
};

// Reads the statement's stored file into lines, each stored unless its key is already stored for the
// account (counted as duplicate), scores the new lines and, with `auto_apply`, posts the exact ones
// (each in its own savepoint: one that fails goes to review with its reason).
Processed process(store::Database& db, store::StatementRow statement, bool auto_apply,
                  std::optional<std::int64_t> user_id, std::int64_t now);

// Reverses everything a posted line recorded; the line goes back to `review` with the reason as note.
// 409 when the line is not posted.
void undo(store::Database& db, const store::LineRow& line, std::int64_t tenant_id,
          const std::optional<std::string>& reason, std::optional<std::int64_t> user_id, const std::string& today,
          std::int64_t now);

}  // namespace dv::handlers::reconciliation
