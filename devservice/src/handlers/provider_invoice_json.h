// How a provider invoice is answered: amounts in lei with two decimals from whole bani, and the members
// the register derives (remaining amount, holds, the monthly share and schedule, a payment awaiting its
// bank confirmation).
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "store/provider_invoices_repository.h"

namespace dv::handlers {

struct InvoiceJsonContext {
  std::string today;  // the association's local date, "YYYY-MM-DD"
  std::map<std::int64_t, std::string> staircase_names;
  // The signed address of a stored document; empty gives no link.
  std::function<std::string(const std::string&)> document_url;
};

nlohmann::json lei(std::int64_t bani);
nlohmann::json provider_invoice_json(const store::ProviderInvoiceRow& row, const InvoiceJsonContext& ctx);
// The short form a duplicate warning lists.
nlohmann::json duplicate_json(const store::ProviderInvoiceRow& row, const std::string& number);

}  // namespace dv::handlers
