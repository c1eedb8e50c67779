#include "store/meters_migrations.h"

namespace dv::store {

// Quantities (indexes and consumptions) keep three decimals, stored as integers in thousandths
// (e3) so that sums of consumptions are exact. A meter belongs to one apartment and one meter type;
// its slot is its place among the apartment's meters of that type. A reading is one meter's index
// for one month; the consumption is stored with it (the index minus the previous one, or typed
// directly), so a month's consumption never depends on reading the previous month again.
const char* const kMetersReadingsMigration = R"SQL(
CREATE TABLE meters (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  utility_type_id INTEGER NOT NULL REFERENCES utility_types(id),
  slot INTEGER NOT NULL DEFAULT 0,
  serial TEXT,
  location TEXT,
  initial_index_e3 INTEGER NOT NULL DEFAULT 0,
  installed_at TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE INDEX meters_apartment ON meters(tenant_id, apartment_id, utility_type_id, slot);
CREATE INDEX meters_type ON meters(tenant_id, utility_type_id);
CREATE TABLE meter_readings (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  meter_id INTEGER NOT NULL REFERENCES meters(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  index_e3 INTEGER,
  consumption_e3 INTEGER NOT NULL,
  source TEXT NOT NULL DEFAULT 'admin',
  reading_date TEXT,
  is_anomaly INTEGER NOT NULL DEFAULT 0,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (meter_id, period_year, period_month)
);
CREATE INDEX meter_readings_period ON meter_readings(tenant_id, period_year, period_month);
)SQL";

// What the unit sheet keeps about each meter besides its place: the technical state, the last and
// the next verification, free notes, and, once it is taken out of use, why, when, its final index
// and the meter that replaced it (the replacement takes over its slot, so the place's consumption
// series goes on across meters).
const char* const kMeterRecordsMigration = R"SQL(
ALTER TABLE meters ADD COLUMN status TEXT NOT NULL DEFAULT 'functional';
ALTER TABLE meters ADD COLUMN calibration_date TEXT;
ALTER TABLE meters ADD COLUMN next_calibration_date TEXT;
ALTER TABLE meters ADD COLUMN notes TEXT;
ALTER TABLE meters ADD COLUMN deactivation_reason TEXT;
ALTER TABLE meters ADD COLUMN deactivated_at TEXT;
ALTER TABLE meters ADD COLUMN final_index_e3 INTEGER;
ALTER TABLE meters ADD COLUMN replaced_by_meter_id INTEGER REFERENCES meters(id) ON DELETE SET NULL;
CREATE INDEX meters_serial ON meters(tenant_id, utility_type_id, serial);
)SQL";

// A reading may restart the count (a meter reset or replaced in place): its consumption then runs
// from the stated starting index, not from the month before. Corrections and deletions of readings
// keep their reason, the values before and after, who made them and when.
const char* const kReadingCorrectionsMigration = R"SQL(
ALTER TABLE meter_readings ADD COLUMN is_reset INTEGER NOT NULL DEFAULT 0;
ALTER TABLE meter_readings ADD COLUMN reset_reason TEXT;
ALTER TABLE meter_readings ADD COLUMN reset_initial_e3 INTEGER;
CREATE TABLE meter_reading_journal (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  meter_id INTEGER NOT NULL,
  reading_id INTEGER NOT NULL,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  action TEXT NOT NULL,
  reason TEXT NOT NULL,
  index_before_e3 INTEGER,
  index_after_e3 INTEGER,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX meter_reading_journal_meter ON meter_reading_journal(tenant_id, meter_id);
)SQL";

// Indexes sent by residents from the portal: one pending submission per meter and month (a newer one
// supersedes it), withdrawn by its author while pending. A repeated request with the same
// client_request_id from the same person is answered with the submission it already made.
const char* const kReadingSubmissionsMigration = R"SQL(
CREATE TABLE reading_submissions (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  meter_id INTEGER NOT NULL REFERENCES meters(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  index_e3 INTEGER NOT NULL,
  consumption_e3 INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'submitted',
  reset_requested INTEGER NOT NULL DEFAULT 0,
  reset_reason TEXT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  client_request_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (tenant_id, user_id, client_request_id)
);
CREATE INDEX reading_submissions_meter ON reading_submissions(tenant_id, meter_id, period_year, period_month);
)SQL";

// Photos sent with portal readings, with what the photo reading found on them (the daily quota counts
// them per person); a submission names the photo it was sent with. Consumption conventions in force
// per apartment and utility type, and the residents' proposals of one, decided by the administrator.
// Months are stored as their first day ("2026-04-01"); a convention without an end has no valid_until.
const char* const kReadingPortalExtrasMigration = R"SQL(
CREATE TABLE reading_photos (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  meter_id INTEGER NOT NULL REFERENCES meters(id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  image BLOB NOT NULL,
  readable INTEGER NOT NULL DEFAULT 0,
  ocr_index_e3 INTEGER,
  ocr_confidence INTEGER,
  ocr_serial TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX reading_photos_user ON reading_photos(tenant_id, user_id, created_at);
ALTER TABLE reading_submissions ADD COLUMN photo_id INTEGER REFERENCES reading_photos(id) ON DELETE SET NULL;
CREATE TABLE consumption_conventions (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  utility_type_id INTEGER NOT NULL REFERENCES utility_types(id),
  rule_type TEXT NOT NULL,
  monthly_e3 INTEGER,
  per_person_e3 INTEGER,
  average_months INTEGER,
  valid_from TEXT NOT NULL,
  valid_until TEXT,
  is_auto INTEGER NOT NULL DEFAULT 0,
  basis TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX consumption_conventions_apartment ON consumption_conventions(tenant_id, apartment_id, utility_type_id);
CREATE TABLE convention_proposals (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  utility_type_id INTEGER NOT NULL REFERENCES utility_types(id),
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  rule_type TEXT NOT NULL,
  monthly_e3 INTEGER,
  per_person_e3 INTEGER,
  average_months INTEGER,
  valid_from TEXT NOT NULL,
  valid_until TEXT,
  reason TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  decision_note TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX convention_proposals_apartment ON convention_proposals(tenant_id, apartment_id, status);
)SQL";

}  // namespace dv::store
