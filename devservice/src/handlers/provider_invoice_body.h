// Reading a provider invoice from a request body: every check of the entry form and of its
// distribution options, enforced again here with the same Romanian messages under the body's field
// names (splits.0.percent and so on).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/access.h"
#include "http/body.h"
#include "store/provider_invoices_repository.h"

namespace dv::app {
class Service;
}

namespace dv::handlers {

// One line of a percentage split, asked for on creation only.
struct SplitLine {
  std::int64_t percent = 0;  // hundredths of a percent
  std::optional<std::string> label;
  std::optional<std::int64_t> expense_category_id;
  std::optional<std::vector<std::int64_t>> excluded_apartment_ids;
};

struct InvoiceInput {
  std::vector<SplitLine> splits;  // empty: no split
  bool force_duplicate = false;
};

// Applies the members present in the body onto `row` (on creation every required member must be
// there; on modification a member not sent is kept and a nullable one sent as null is cleared), then
// throws the 422 with every failed field at once.
InvoiceInput read_invoice(app::Service& service, const http::TenantAccess& access, const httplib::Request& req,
                          store::ProviderInvoiceRow& row, bool creating);

// An identifier list member: absent → nullopt; null → empty; else integers or digit strings.
std::optional<std::vector<std::int64_t>> read_id_list(const nlohmann::json& raw, const std::string& field,
                                                      http::Body& body);

// "YYYY-MM-DD" naming a real day.
bool is_date(const std::string& text);

// An amount in lei as a JSON number or a decimal text with a point; nullopt when absent, null or empty
// text; an unreadable value fails the field with `unreadable`.
std::optional<std::int64_t> read_amount(const nlohmann::json& raw, const std::string& field, http::Body& body,
                                        const std::string& unreadable);

}  // namespace dv::handlers
