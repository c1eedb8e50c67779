// Residents' submitted indexes (the reading portal): stored per meter and month, one pending at a
// time, found again by the author's client request id so a repeated send makes nothing new.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct SubmissionRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t meter_id = 0;
  std::int64_t period_year = 0;
  std::int64_t period_month = 0;
  std::int64_t index_e3 = 0;
  std::int64_t consumption_e3 = 0;
  std::string status = "submitted";  // submitted, in_review, superseded, withdrawn (and the review's verdicts)
  bool reset_requested = false;
  std::optional<std::string> reset_reason;
  std::int64_t user_id = 0;
  std::string client_request_id;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> photo_id;  // the photo it was sent with
  // The review's verdict: the final index recorded, the reason of a correction or rejection, who
  // decided and when, and whether it was taken without review.
  std::optional<std::int64_t> final_index_e3;
  std::optional<std::string> decision_reason;
  std::optional<std::int64_t> decided_by;
  std::optional<std::int64_t> decided_at;
  bool auto_accepted = false;
};

struct Decision {
  std::string status;  // verified, corrected, rejected
  std::optional<std::int64_t> final_index_e3;
  std::optional<std::string> reason;
  std::optional<std::int64_t> user_id;
  std::int64_t at = 0;
  bool auto_accepted = false;
};

class ReadingSubmissionsRepository {
 public:
  explicit ReadingSubmissionsRepository(Database& db) : m_db(db) {}

  std::optional<SubmissionRow> by_request(std::int64_t tenant_id, std::int64_t user_id, const std::string& request_id);
  std::optional<SubmissionRow> find(std::int64_t tenant_id, std::int64_t id);
  // Marks the meter's pending submission of the month (submitted or in review) superseded, then
  // stores the new one.
  std::int64_t submit(const SubmissionRow& row);
  void set_status(std::int64_t id, const std::string& status);
  // Records the review's verdict on a submission still pending; false when it was no longer pending
  // (decided or withdrawn meanwhile), and then nothing changes.
  bool decide(std::int64_t tenant_id, std::int64_t id, const Decision& d);
  // The month's submissions the review deals with (pending and decided; not superseded or withdrawn),
  // oldest first.
  std::vector<SubmissionRow> of_month(std::int64_t tenant_id, std::int64_t year, std::int64_t month);
  // The apartment's submissions, newest first.
  std::vector<SubmissionRow> of_apartment(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t limit);

 private:
  Database& m_db;
};

}  // namespace dv::store
