/*
 * Turns a stored provider invoice into the answer body. Amounts go out through lei, and the
 * members the register derives are worked out here from the row and an InvoiceJsonContext, which
 * supplies today's date, staircase names and a document link maker. provider_invoice_json spreads
 * the total over the distribution months into a schedule and resolves staircase ids to names. It
 * also reports a sent payment still awaiting bank confirmation, with its age in days.
 * duplicate_json gives the short form a duplicate warning lists, labelling a trimmed,
 * case-insensitive number match as exact.
 */
#include "handlers/provider_invoice_json.h"


#include "domain/clock.h"
#include "domain/distribution.h"
#include "domain/validation.h"
#include "handlers/presenters.h"

namespace dv::handlers {

using nlohmann::json;

namespace {

// Day count of a YYYY-MM-DD text read at fixed positions; text shorter than ten characters counts
// as day 0 instead of reaching substr.
std::int64_t day_number(const std::string& date) {
  if (date.size() < 10) return 0;
  return domain::days_from_civil(std::stoi(date.substr(0, 4)), static_cast<unsigned>(std::stoi(date.substr(5, 2))),
                                 static_cast<unsigned>(std::stoi(date.substr(8, 2))));
}

}  // namespace

json lei(std::int64_t bani) {
  // Dividing whole bani by 100 gives the double nearest the decimal amount, and the answer prints the
  // shortest text that reads back as that double: exactly the two decimals, never a binary artefact.
  return static_cast<double>(bani) / 100.0;
}

json provider_invoice_json(const store::ProviderInvoiceRow& r, const InvoiceJsonContext& ctx) {
  // Overpayment makes this negative; paid treats it as settled, and amount_remaining below clamps
  // it to zero.
  const std::int64_t remaining = r.amount_total_bani - r.amount_paid_bani;
  const bool paid = remaining <= 0;
  // A stored month count of zero or less is treated as one month, so the spread and the schedule
  // always cover at least one month.
  const std::int64_t months = std::max<std::int64_t>(r.distribution_months, 1);
  const auto parts = domain::spread_over_months(r.amount_total_bani, months);
  std::int64_t y = r.distribution_start_year.value_or(r.year);
  std::int64_t m = r.distribution_start_month.value_or(r.month);
  // The stored start is used only when both year and month are present; with either one missing,
  // the schedule starts at the invoice's own period.
  if (!r.distribution_start_year || !r.distribution_start_month) {
    y = r.year;
    m = r.month;
  }
  json schedule = json::array();
  for (auto part : parts) {
    schedule.push_back({{"year", y}, {"month", m}, {"amount", lei(part)}});
    // Rolls past December: starting at month 11 of year Y over three months gives 11/Y, 12/Y, then
    // 1/Y+1.
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  json staircase_names = json::array();
  for (auto id : r.staircase_ids) {
    // Ids with no name in the context are skipped, so staircase_names can be shorter than
    // staircase_ids.
    auto it = ctx.staircase_names.find(id);
    if (it != ctx.staircase_names.end()) staircase_names.push_back(it->second);
  }
  // A sent payment counts as awaiting confirmation only while a balance remains and the invoice is
  // not cancelled.
  const bool pending = r.sent_payment && !paid && r.status != "cancelled";
  json pending_since = nullptr;
  json pending_days = nullptr;
  if (pending) {
    const auto sent_date = domain::bucharest_date(r.sent_payment->sent_at);
    pending_since = sent_date;
    // Whole days from the Bucharest date the payment was sent to today, never negative: sent on
    // the 3rd with today the 10th gives 7.
    pending_days = std::max<std::int64_t>(0, day_number(ctx.today) - day_number(sent_date));
  }
  // Distributed bani above the total are capped, so remaining_to_distribute never goes negative
  // and is_fully_distributed holds once the cap is reached.
  const std::int64_t distributed = std::min(r.distributed_bani, r.amount_total_bani);
  return {
      {"id", r.id},
      {"provider_id", r.provider_id},
      {"provider_name", r.provider_name},
      {"provider", {{"id", r.provider_id}, {"name", r.provider_name}}},
      {"expense_category_id", r.expense_category_id},
      {"expense_category_name", r.category_name},
      {"category", {{"id", r.expense_category_id}, {"name", r.category_name}}},
      {"distribution_method", domain::canonical_method(r.category_method)},
      {"invoice_number", r.invoice_number},
      {"period", {{"year", r.year}, {"month", r.month}}},
      {"year", r.year},
      {"month", r.month},
      {"issue_date", r.issue_date},
      {"due_date", opt(r.due_date)},
      {"amount_total", lei(r.amount_total_bani)},
      {"amount_paid", lei(r.amount_paid_bani)},
      {"amount_remaining", lei(std::max<std::int64_t>(remaining, 0))},
      {"status", r.status},
      {"paid_at", r.paid_at ? json(domain::format_bucharest(*r.paid_at)) : json(nullptr)},
      {"currency", r.currency},
      {"notes", opt(r.notes)},
      {"staircase_ids", r.staircase_ids},
      {"staircase_names", staircase_names},
      {"excluded_apartment_ids", r.excluded_apartment_ids},
      {"eligible_units", opt(r.eligible_units)},
      {"distribution_months", months},
      {"monthly_distribution_amount", lei(parts.front())},
      {"distribution_start_year", opt(r.distribution_start_year)},
      {"distribution_start_month", opt(r.distribution_start_month)},
      {"is_multi_month", months > 1},
      {"distribution_schedule", schedule},
      {"hold_until", opt(r.hold_until)},
      {"is_on_hold", r.hold_until.has_value() && *r.hold_until > ctx.today},
      {"is_held", r.is_held},
      {"distributed_amount", lei(distributed)},
      {"remaining_to_distribute", lei(r.amount_total_bani - distributed)},
      {"is_fully_distributed", distributed >= r.amount_total_bani},
      {"in_generated_list", r.in_generated_list},
      {"document_path", opt(r.document_path)},
      {"document_url", r.document_path && ctx.document_url ? json(ctx.document_url(*r.document_path)) : json(nullptr)},
      {"source", r.source},
      {"needs_review", r.needs_review},
      {"split_group", opt(r.split_group)},
      {"split_percent", r.split_percent ? lei(*r.split_percent) : json(nullptr)},
      {"split_label", opt(r.split_label)},
      {"bank_confirmation_pending", pending},
      {"bank_confirmation_pending_amount", pending ? lei(r.sent_payment->amount_bani) : json(nullptr)},
      {"bank_confirmation_pending_since", pending_since},
      {"bank_confirmation_pending_days", pending_days},
      {"bank_confirmation_provider_payment_id", pending ? json(r.sent_payment->id) : json(nullptr)},
      {"created_at", domain::format_bucharest(r.created_at)},
      {"updated_at", domain::format_bucharest(r.updated_at)},
  };
}

json duplicate_json(const store::ProviderInvoiceRow& r, const std::string& number) {
  // Numbers compare after trimming and ASCII lowercasing, so " ab12 " and "AB12" give exact; any
  // other row passed in is labelled amount_date.
  const bool exact = domain::lower_ascii(domain::trim(r.invoice_number)) == domain::lower_ascii(domain::trim(number));
  return {{"id", r.id},
          {"invoice_number", r.invoice_number},
          {"amount_total", lei(r.amount_total_bani)},
          {"issue_date", r.issue_date},
          {"year", r.year},
          {"month", r.month},
          {"match", exact ? "exact" : "amount_date"}};
}

}  // namespace dv::handlers
