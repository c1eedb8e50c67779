/*
 * Declares the bank statement schema and its counterparty fiscal code column.
 */
#pragma once

namespace dv::store {

extern const char* const kStatementsMigration;
extern const char* const kStatementCifMigration;

}  // namespace dv::store
