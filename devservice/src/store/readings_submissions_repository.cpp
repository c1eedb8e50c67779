/*
 * Stores residents' submitted meter indexes in reading_submissions and reads them back for
 * lookups, the review and the apartment's history. Every read shares one column list and one row
 * reader, so the SELECT order and the reader's positions must change together. submit retires what
 * is still pending for the meter and month before inserting, so a new send replaces the earlier
 * one. decide then records a verdict once, only while the submission is pending. by_request lets a
 * caller find an earlier send with the same client request id before calling submit.
 */
#include "store/readings_submissions_repository.h"

namespace dv::store {

namespace {

// The column order here is the index order read_submission reads by, so a column inserted in the
// middle shifts every later index. The trailing space lets a WHERE clause be appended directly.
constexpr const char* kSubmissionColumns =
    "SELECT id, tenant_id, apartment_id, meter_id, period_year, period_month, index_e3, consumption_e3, status, "
    "reset_requested, reset_reason, user_id, client_request_id, created_at, photo_id, final_index_e3, "
    "decision_reason, decided_by, decided_at, auto_accepted FROM reading_submissions ";

// Flags are stored as integers and any nonzero value reads as true.
SubmissionRow read_submission(const Statement& st) {
  SubmissionRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.apartment_id = st.integer(2);
  r.meter_id = st.integer(3);
  r.period_year = st.integer(4);
  r.period_month = st.integer(5);
  r.index_e3 = st.integer(6);
  r.consumption_e3 = st.integer(7);
  r.status = st.text(8);
  r.reset_requested = st.integer(9) != 0;
  r.reset_reason = st.opt_text(10);
  r.user_id = st.integer(11);
  r.client_request_id = st.text(12);
  r.created_at = st.integer(13);
  r.photo_id = st.opt_integer(14);
  r.final_index_e3 = st.opt_integer(15);
  r.decision_reason = st.opt_text(16);
  r.decided_by = st.opt_integer(17);
  r.decided_at = st.opt_integer(18);
  r.auto_accepted = st.integer(19) != 0;
  return r;
}

}  // namespace

// The request id is scoped by tenant and author, so two users may send the same client request id
// without matching each other's submission.
std::optional<SubmissionRow> ReadingSubmissionsRepository::by_request(std::int64_t tenant_id, std::int64_t user_id,
                                                                      const std::string& request_id) {
  auto st = m_db.prepare(std::string(kSubmissionColumns) + "WHERE tenant_id = ? AND user_id = ? AND client_request_id = ?");
  st.bind(1, tenant_id).bind(2, user_id).bind(3, request_id);
  if (!st.step()) return std::nullopt;
  return read_submission(st);
}

// The tenant condition makes an id belonging to another association read as absent.
std::optional<SubmissionRow> ReadingSubmissionsRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kSubmissionColumns) + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_submission(st);
}

std::int64_t ReadingSubmissionsRepository::submit(const SubmissionRow& row) {
  // Runs before the insert so the new row is never caught by it. For example, if meter 5 has
  // submission 10 'in_review' for month 3, submitting again marks 10 'superseded' and inserts 11.
  // Decided submissions keep their verdict. The match is by meter and month only, not by apartment
  // or author.
  auto old = m_db.prepare(
      "UPDATE reading_submissions SET status = 'superseded' WHERE tenant_id = ? AND meter_id = ? AND period_year = ? "
      "AND period_month = ? AND status IN ('submitted', 'in_review')");
  old.bind(1, row.tenant_id).bind(2, row.meter_id).bind(3, row.period_year).bind(4, row.period_month);
  old.run();
  // The review columns are left out, so a new row always starts undecided whatever the passed row
  // holds. Its status comes from row.status.
  auto st = m_db.prepare(
      "INSERT INTO reading_submissions (tenant_id, apartment_id, meter_id, period_year, period_month, index_e3, "
      "consumption_e3, status, reset_requested, reset_reason, user_id, client_request_id, created_at, photo_id) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.meter_id).bind(4, row.period_year);
  st.bind(5, row.period_month).bind(6, row.index_e3).bind(7, row.consumption_e3).bind(8, row.status);
  st.bind(9, row.reset_requested).bind(10, row.reset_reason).bind(11, row.user_id).bind(12, row.client_request_id);
  st.bind(13, row.created_at).bind(14, row.photo_id);
  st.run();
  return m_db.last_insert_id();
}

void ReadingSubmissionsRepository::set_status(std::int64_t id, const std::string& status) {
  // No tenant or status condition: this changes any row by id, a decided one included.
  auto st = m_db.prepare("UPDATE reading_submissions SET status = ? WHERE id = ?");
  st.bind(1, status).bind(2, id);
  st.run();
}

bool ReadingSubmissionsRepository::decide(std::int64_t tenant_id, std::int64_t id, const Decision& d) {
  // Numbered parameters let the tenant and id come first in the bind order. The status guard makes
  // a verdict land once: a second decide, or one after a supersede or withdrawal, matches no row.
  auto st = m_db.prepare(
      "UPDATE reading_submissions SET status = ?3, final_index_e3 = ?4, decision_reason = ?5, decided_by = ?6, "
      "decided_at = ?7, auto_accepted = ?8 WHERE tenant_id = ?1 AND id = ?2 AND status IN ('submitted', 'in_review')");
  st.bind(1, tenant_id).bind(2, id).bind(3, d.status).bind(4, d.final_index_e3).bind(5, d.reason).bind(6, d.user_id);
  st.bind(7, d.at).bind(8, d.auto_accepted);
  st.run();
  // changes() is read as the number of rows this UPDATE touched, so 0 means the guard rejected it.
  return m_db.changes() > 0;
}

std::vector<SubmissionRow> ReadingSubmissionsRepository::of_month(std::int64_t tenant_id, std::int64_t year,
                                                                 std::int64_t month) {
  // Only superseded and withdrawn are dropped, so every verdict status is listed along with
  // pending ones. ORDER BY id gives insertion order.
  auto st = m_db.prepare(std::string(kSubmissionColumns) +
                         "WHERE tenant_id = ? AND period_year = ? AND period_month = ? "
                         "AND status NOT IN ('superseded', 'withdrawn') ORDER BY id");
  st.bind(1, tenant_id).bind(2, year).bind(3, month);
  std::vector<SubmissionRow> out;
  while (st.step()) out.push_back(read_submission(st));
  return out;
}

std::vector<SubmissionRow> ReadingSubmissionsRepository::of_apartment(std::int64_t tenant_id, std::int64_t apartment_id,
                                                                     std::int64_t limit) {
  // Unlike of_month, every status is returned, superseded and withdrawn included; `limit` caps the
  // row count.
  auto st = m_db.prepare(std::string(kSubmissionColumns) + "WHERE tenant_id = ? AND apartment_id = ? ORDER BY id DESC LIMIT ?");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, limit);
  std::vector<SubmissionRow> out;
  while (st.step()) out.push_back(read_submission(st));
  return out;
}

}  // namespace dv::store
