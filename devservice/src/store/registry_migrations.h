// Schema steps of the apartment ledger and of the expense columns with their meter types; migrations.cpp
// lists them after its own steps.
#pragma once

namespace dv::store {

extern const char* const kApartmentLedgerMigration;
extern const char* const kExpenseCategoriesMigration;

}  // namespace dv::store
