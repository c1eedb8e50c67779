#include "store/migrations.h"
#include "store/heat_migrations.h"
#include "store/distribution_migrations.h"
#include "store/meters_migrations.h"

#include "store/config_migrations.h"
#include "store/profile_migrations.h"
#include "store/registry_migrations.h"
#include "store/invoices_migrations.h"
#include "store/messages_migrations.h"
#include "store/residents_migrations.h"
#include "store/dashboard_migrations.h"
#include "store/bills_migrations.h"
#include "store/receipts_migrations.h"
#include "store/books_migrations.h"
#include "store/statements_migrations.h"
#include "store/reading_review_migrations.h"
#include "store/person_declaration_migrations.h"
#include "store/bill_documents_migrations.h"
#include "store/online_payments_migrations.h"

#include <string>
#include <vector>

namespace dv::store {

namespace {

// Times are Unix seconds (UTC); money is held in whole bani.
const std::vector<std::string> kMigrations = {
    // 1: accounts, associations and memberships, sessions and one-time tokens.
    R"SQL(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  is_platform_admin INTEGER NOT NULL DEFAULT 0,
  privacy_accepted INTEGER NOT NULL DEFAULT 0,
  two_factor_enabled INTEGER NOT NULL DEFAULT 0,
  phone TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE tenants (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  address TEXT,
  fiscal_code TEXT,
  section_messages INTEGER NOT NULL DEFAULT 1,
  section_interventions INTEGER NOT NULL DEFAULT 1,
  section_emergencies INTEGER NOT NULL DEFAULT 1,
  section_documents INTEGER NOT NULL DEFAULT 1,
  section_polls INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE memberships (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, tenant_id)
);
CREATE TABLE api_tokens (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  device_name TEXT,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER
);
CREATE TABLE two_factor_challenges (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  temp_token_hash TEXT NOT NULL UNIQUE,
  code_hash TEXT NOT NULL,
  device_name TEXT,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE password_resets (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL
);
)SQL",
    // 2: the building structure, apartments and the people living in them.
    R"SQL(
CREATE TABLE buildings (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  address TEXT
);
CREATE TABLE staircases (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  building_id INTEGER NOT NULL REFERENCES buildings(id) ON DELETE CASCADE,
  name TEXT NOT NULL
);
CREATE TABLE apartments (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  building_id INTEGER REFERENCES buildings(id),
  staircase_id INTEGER REFERENCES staircases(id),
  number TEXT NOT NULL,
  type TEXT NOT NULL DEFAULT 'apartment',
  floor INTEGER,
  rooms INTEGER,
  surface_mp REAL,
  shares REAL,
  person_count INTEGER NOT NULL DEFAULT 0,
  balance_bani INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  is_exempt INTEGER NOT NULL DEFAULT 0,
  exempt_reason TEXT,
  hot_water_disconnected INTEGER NOT NULL DEFAULT 0,
  heating_disconnected INTEGER NOT NULL DEFAULT 0,
  paperless_slips INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX apartments_tenant ON apartments(tenant_id, is_active);
CREATE TABLE residents (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  first_name TEXT NOT NULL,
  last_name TEXT,
  email TEXT,
  phone TEXT,
  is_owner INTEGER NOT NULL DEFAULT 0,
  is_primary_contact INTEGER NOT NULL DEFAULT 0,
  quality TEXT NOT NULL DEFAULT 'owner',
  status TEXT NOT NULL DEFAULT 'active',
  move_in_date TEXT,
  move_out_date TEXT
);
CREATE INDEX residents_apartment ON residents(apartment_id);
CREATE INDEX residents_user ON residents(user_id);
)SQL",
    // 3: invitations into an association.
    R"SQL(
CREATE TABLE invitations (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  email TEXT NOT NULL COLLATE NOCASE,
  role TEXT NOT NULL,
  apartment_id INTEGER REFERENCES apartments(id),
  token_hash TEXT NOT NULL UNIQUE,
  requires_confirmation INTEGER NOT NULL DEFAULT 0,
  confirmed INTEGER NOT NULL DEFAULT 0,
  accepted_at INTEGER,
  expires_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
)SQL",
    // 4: the apartments' account sheets and person declarations.
    kApartmentLedgerMigration,
    // 5: meter types and expense columns.
    kExpenseCategoriesMigration,
    // 6: account language, e-mail addresses, notification preferences, devices and notifications.
    kProfileNotificationsMigration,
    // 7: providers, their invoices, payments sent to them and the audit log.
    kProviderInvoicesMigration,
    // 8: members' pending changes, the association's record and settings, bank accounts, card-payment
    // keys, payment confirmations, dated apartment parameters and areas.
    kAssociationConfigMigration,
    // 9: the notice board, announcements, direct messages and their read marks.
    kNoticesMessagesMigration,
    // Heat configurations and their monthly calculations.
    kHeatDistributionMigration,
    // The apartments' meters and their monthly readings.
    kMetersReadingsMigration,
    // The distribution lines of provider invoices.
    kDistributionLinesMigration,
    // The dashboard's monthly sums over the account sheets.
    kDashboardIndexesMigration,
    // Residents' identity and contact data; co-owners and tenants of the apartments.
    kResidentsOwnershipMigration,
    // Meters' technical state, verifications, notes, and how they were taken out of use or replaced.
    kMeterRecordsMigration,
    // Bills, payments and their allocations, accounting months, penalties, staff and payroll.
    kBillsMigration,
    // Readings that restart a meter's count, and the journal of corrected and deleted readings.
    kReadingCorrectionsMigration,
    // The association's logo.
    kTenantLogoMigration,
    // Receipts with their items, and the cash book.
    kReceiptsMigration,
    // Residents' submitted indexes from the reading portal.
    kReadingSubmissionsMigration,
    // Photos of portal readings, consumption conventions and residents' proposals of them.
    kReadingPortalExtrasMigration,
    // Bank-book movements typed by hand: the bank's reference, a note and their author.
    kBooksMigration,
    // Bank statements with their lines and what each posted line recorded.
    kStatementsMigration,
    // The journal of person-list imports.
    kPersonDeclarationImportsMigration,
    // The reason, approval and author of consumption conventions, their journal, and the review's
    // verdicts on submitted readings.
    kReadingReviewMigration,
    // Card payments started from the application and the bills each one names.
    kOnlinePaymentsMigration,
    // The counterparty's fiscal code on bank statement lines.
    kStatementCifMigration,
};

}  // namespace

void migrate(Database& db) {
  auto st = db.prepare("PRAGMA user_version");
  st.step();
  auto version = static_cast<size_t>(st.integer(0));
  for (size_t i = version; i < kMigrations.size(); ++i) {
    Transaction tx(db);
    db.exec(kMigrations[i]);
    db.exec("PRAGMA user_version = " + std::to_string(i + 1));
    tx.commit();
  }
}

}  // namespace dv::store
