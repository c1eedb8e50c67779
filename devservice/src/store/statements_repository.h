// Uploaded bank statements and their lines: the file kept by its SHA-256, each line stored once per
// bank account by its key, the lines' match and state, what a posted line recorded, the payment
// confirmations it issued, and what matching reads (the units with their residents, debts and known IBANs; the
// open provider invoices). Amounts in bani.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/reconciliation.h"
#include "store/database.h"

namespace dv::store {

struct StatementRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> bank_account_id;
  std::string file_name;
  std::string sha256;
  std::string format;
  std::string status = "pending";
  std::string account_iban;
  std::string currency = "RON";
  std::optional<std::string> period_start;
  std::optional<std::string> period_end;
  std::optional<std::int64_t> opening_bani;
  std::optional<std::int64_t> closing_bani;
  std::int64_t total_transactions = 0;
  std::int64_t parsed_lines = 0;
  std::int64_t duplicates_skipped = 0;
  std::int64_t auto_applied = 0;
  std::optional<std::int64_t> uploaded_by;
  std::string uploader_name;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> processed_at;
  std::int64_t unmatched_count = 0;  // open lines still to resolve (unmatched or review)
  std::int64_t matched_count = 0;
};

struct LineRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t statement_id = 0;
  std::int64_t bank_account_id = 0;
  std::int64_t line_no = 0;
  std::string value_date;
  std::string booking_date;
  std::string direction;  // in, out
  std::int64_t amount_bani = 0;
  std::string currency = "RON";
  std::string details;
  std::string counterparty_name;
  std::string counterparty_iban;
  std::string counterparty_cif;  // the counterparty's fiscal code as the bank wrote it ("RO12345678")
  std::string bank_reference;
  std::string line_key;
  std::string state = "unmatched";
  int score = 0;
  std::string confidence;
  std::string reasons = "[]";
  std::string candidates = "[]";
  std::optional<std::string> applied_mode;
  std::optional<std::string> note;
  std::optional<std::int64_t> posted_at;
};

struct LineQuery {
  std::int64_t tenant_id = 0;
  std::int64_t statement_id = 0;
  std::vector<std::string> states;  // empty: all
  std::string direction;            // empty: both
  std::string q;
  std::string sort = "date";        // date, amount, score
  bool descending = false;
  std::int64_t limit = 100;
  std::int64_t offset = 0;
};

struct StateFigure {
  std::string direction;
  std::string state;
  std::int64_t count = 0;
  std::int64_t amount_bani = 0;
};

struct PostingRow {
  std::int64_t id = 0;
  std::int64_t line_id = 0;
  std::string target_type;
  std::int64_t target_id = 0;
  std::int64_t amount_bani = 0;
  std::int64_t fee_bani = 0;
  std::optional<std::int64_t> payment_id;
  std::optional<std::int64_t> confirmation_id;
};

struct TargetRow {
  std::string type;
  std::int64_t id = 0;
  std::string label;
  std::string sublabel;
  std::int64_t remaining_bani = 0;
};

struct OutgoingRow {
  std::int64_t id = 0;
  std::int64_t statement_id = 0;
  std::string value_date;
  std::int64_t amount_bani = 0;
  std::string counterparty_name;
  std::string details;
  std::string bank_reference;
  std::string state;
};

class StatementsRepository {
 public:
  explicit StatementsRepository(Database& db) : m_db(db) {}

  std::optional<StatementRow> by_sha(std::int64_t tenant_id, const std::string& sha256);
  std::int64_t create(const StatementRow& row, const std::string& content);
  std::optional<StatementRow> find(std::int64_t tenant_id, std::int64_t id);
  std::string content(std::int64_t id);
  std::vector<StatementRow> list(std::int64_t tenant_id, std::int64_t limit, std::int64_t offset, std::int64_t& total);
  void save_processed(const StatementRow& row);
  // reviewed while a line is still open, completed otherwise.
  void refresh_status(std::int64_t statement_id);

  // The account whose IBAN (compared without blanks, any case) is `iban`; the primary active one for "".
  std::optional<std::int64_t> account_by_iban(std::int64_t tenant_id, const std::string& iban);

  // Stores the line unless its key is already stored for the account; the new id or nothing.
  std::optional<std::int64_t> insert_line(const LineRow& row);
  std::optional<LineRow> line(std::int64_t tenant_id, std::int64_t statement_id, std::int64_t line_id);
  std::vector<LineRow> lines(const LineQuery& q, std::int64_t& total);
  std::vector<LineRow> lines_in_states(std::int64_t statement_id, const std::vector<std::string>& states,
                                       std::int64_t limit);
  std::int64_t count_state(std::int64_t statement_id, const std::string& state);
  void save_match(std::int64_t line_id, const std::string& state, int score, const std::string& confidence,
                  const std::string& reasons, const std::string& candidates);
  // Moves the line from one of `from` to `to`; false when it was in none of them (nothing changed).
  bool move_state(std::int64_t line_id, const std::vector<std::string>& from, const std::string& to,
                  const std::optional<std::string>& applied_mode, std::optional<std::int64_t> posted_at,
                  const std::optional<std::string>& note);
  std::vector<StateFigure> figures(std::int64_t statement_id);

  std::int64_t add_posting(std::int64_t tenant_id, const PostingRow& row, std::int64_t now);
  std::vector<PostingRow> postings(std::int64_t line_id);
  void reverse_postings(std::int64_t line_id, std::int64_t now);

  // The association's payment confirmation of money received for a unit by transfer, numbered in its
  // own series ("CB-1", "CB-2" …); cancelled when the line is undone.
  std::int64_t add_confirmation(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& paid_on,
                                std::int64_t amount_bani, std::int64_t now);
  std::string confirmation_number(std::int64_t id);
  void cancel_confirmation(std::int64_t id);

  std::vector<domain::reconciliation::Unit> units(std::int64_t tenant_id);
  std::vector<domain::reconciliation::Invoice> open_invoices(std::int64_t tenant_id);
  // Takes back what a posted line paid of the invoice; `paid_at` goes once it is no longer settled.
  void unpay_invoice(std::int64_t tenant_id, std::int64_t invoice_id, std::int64_t amount_bani);

  // The association's stored settings (JSON text; "{}" when empty).
  std::string settings_text(std::int64_t tenant_id);

  std::vector<TargetRow> targets(std::int64_t tenant_id, const std::string& type, const std::string& q);
  std::vector<OutgoingRow> outgoing_unmatched(std::int64_t tenant_id, std::int64_t limit, std::int64_t offset,
                                              std::int64_t& total);

 private:
  Database& m_db;
};

}  // namespace dv::store
