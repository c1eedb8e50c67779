// Late-payment penalties. A calculation is first simulated: the simulation is stored under a random
// single-use token (only its hash is kept) with a fingerprint of the association's bills, payments and
// penalties; applying it is refused once it was used, after it lapsed, or when that fingerprint moved,
// so what is applied is exactly what was shown. Applying replaces the row of each apartment and
// period (waived rows and rows already on a bill stay), so a second run on the same day changes nothing.
#include <map>
#include <set>

#include "app/service.h"
#include "domain/bills.h"
#include "domain/clock.h"
#include "domain/tokens.h"
#include "domain/validation.h"
#include "handlers/bills_engine.h"
#include "handlers/bills_handlers.h"
#include "handlers/config_access.h"
#include "handlers/invoice_access.h"
#include "handlers/provider_invoice_json.h"
#include "http/access.h"
#include "http/body.h"
#include "http/query.h"
#include "store/billing_month_repository.h"
#include "store/bills_repository.h"
#include "store/penalties_repository.h"
#include "store/provider_invoices_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace pb = domain::bills;

namespace {

// Lifetime of a stored simulation: 15 × 60 = 900 seconds after it was made, compared against the
// service clock.
constexpr std::int64_t kPreviewSeconds = 15 * 60;

// Every penalty endpoint needs the bills.generate permission. When out is given it receives the
// caller, for handlers that write the user id into the audit log.
http::TenantAccess penalty_reader(Service& service, const Request& req, http::Caller* out = nullptr) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  config::require_permission(access, "bills.generate");
  if (out) *out = caller;
  return access;
}

// Writing also requires one of four tenant roles, on top of the reader checks.
http::TenantAccess penalty_writer(Service& service, const Request& req, http::Caller* out = nullptr) {
  auto access = penalty_reader(service, req, out);
  http::require_role(access, {"admin", "president", "secretary", "accountant"});
  return access;
}

// Rates are stored as integers in ten-thousandths: 250 becomes 0.025.
json rate_json(std::int64_t rate_e4) { return static_cast<double>(rate_e4) / 10000.0; }

// The same period label fills both bill_period and period.label, and calculated_at is also sent as
// created_at. billed is true once the row carries a billed_in value.
json penalty_json(const store::PenaltyRow& p) {
  const auto label = bills::period_label(p.year, p.month);
  const auto at = domain::format_bucharest(p.calculated_at);
  return {{"id", p.id},
          {"apartment_id", p.apartment_id},
          {"apartment_number", p.apartment_number},
          {"bill_period", label},
          {"period", {{"year", p.year}, {"month", p.month}, {"label", label}}},
          {"overdue_amount", lei(p.overdue_bani)},
          {"days_overdue", p.days_overdue},
          {"penalty_rate_percent", rate_json(p.rate_e4)},
          {"amount", lei(p.amount_bani)},
          {"status", p.status},
          {"waive_reason", p.waive_reason ? json(*p.waive_reason) : json(nullptr)},
          {"billed", p.billed_in.has_value()},
          {"calculated_at", at},
          {"created_at", at}};
}

// The calculation as of today: for each apartment, the penalty of every overdue period and what it
// changes against the stored rows.
json simulate(Service& service, std::int64_t tenant_id) {
  // The date is fixed once, so every apartment is computed against the same day, and it is stored
  // in the payload for the apply step.
  const auto today = domain::bucharest_date(service.clock().now());
  const auto rule = bills::penalty_rule(service.db(), tenant_id);
  store::BillsRepository bills_repo(service.db());
  store::PenaltiesRepository penalties(service.db());
  // The key uses a single period index, year × 12 + month; for example 2024/3 gives 24291. If two
  // stored rows share a key, the later one overwrites the earlier.
  std::map<std::pair<std::int64_t, std::int64_t>, store::PenaltyRow> stored;  // (apartment, period index)
  for (auto& p : penalties.of_tenant(tenant_id)) stored[{p.apartment_id, p.year * 12 + p.month}] = p;

  json rows = json::array(), apply = json::array();
  domain::Bani t_before = 0, t_after = 0, d_before = 0, d_after = 0;
  std::int64_t apartments = 0, changed_periods = 0;
  // Units with no bills are skipped and add nothing to the totals.
  for (const auto& unit : store::BillingMonthRepository(service.db()).billable(tenant_id)) {
    const auto all = bills_repo.of_apartment(unit.id, today);
    if (all.empty()) continue;
    std::vector<pb::PeriodCharge> periods;
    domain::Bani debt = 0;
    for (const auto& b : all) {
      // Each bill's expenses are split into its penalizable base and the rest. Only bills that are
      // not superseded and still have a positive rest count toward the current debt.
      periods.push_back({b.year, b.month, b.due_date, b.penalizable_bani, b.money.expenses - b.penalizable_bani,
                         b.money.penalties, b.money.rolling, b.money.repair});
      if (!b.superseded_by && b.rest() > 0) debt += b.rest();
    }
    domain::Bani before = 0, unbilled_before = 0;
    // before adds up the unit's stored penalties that are not waived. The unbilled ones are also
    // kept apart, because billed ones already show in the bills' rest and would otherwise be
    // counted twice in the debt.
    for (const auto& [key, p] : stored)
      if (key.first == unit.id && p.status != "waived") {
        before += p.amount_bani;
        if (!p.billed_in) unbilled_before += p.amount_bani;
      }
    domain::Bani after = before;
    std::int64_t changed = 0;
    // Penalties are computed per period from the bill charges, the unit's total paid, the tenant's
    // rule and today.
    for (const auto& r : pb::penalties_on(periods, bills_repo.paid_total(unit.id), rule, today)) {
      auto it = stored.find({unit.id, r.year * 12 + r.month});
      domain::Bani old = 0;
      if (it != stored.end()) {
        // Stored rows that are no longer active, or that already sit on a bill, are left exactly
        // as they are.
        if (it->second.status != "active" || it->second.billed_in) continue;
        old = it->second.amount_bani;
      }
      // A period whose amount, base and days all match the stored row is skipped. This is why a
      // second run on the same day produces an empty apply list.
      if (old == r.amount && it != stored.end() && it->second.overdue_bani == r.base &&
          it->second.days_overdue == r.days_overdue)
        continue;
      // Only the difference counts: a stored 1000 bani recomputed as 1500 bani adds 500 to after.
      after += r.amount - old;
      ++changed;
      apply.push_back({{"apartment_id", unit.id}, {"year", r.year}, {"month", r.month}, {"base", r.base},
                       {"days", r.days_overdue}, {"amount", r.amount}});
    }
    // Apartments with no changed period appear neither in rows nor in the totals.
    if (changed == 0) continue;
    ++apartments;
    changed_periods += changed;
    // Debt after is debt before plus the change in penalties. For example, debt 20000 with 1000
    // unbilled gives 21000 before; with after − before = 500 it gives 21500 after.
    const auto debt_before = debt + unbilled_before;
    const auto debt_after = debt_before + (after - before);
    t_before += before;
    t_after += after;
    d_before += debt_before;
    d_after += debt_after;
    rows.push_back({{"apartment_id", unit.id},
                    {"apartment_number", unit.number},
                    {"bills_changed", changed},
                    {"penalties_before", lei(before)},
                    {"penalties_after", lei(after)},
                    {"debt_before", lei(debt_before)},
                    {"debt_after", lei(debt_after)},
                    {"debt_delta", lei(debt_after - debt_before)},
                    {"unexplained", lei(0)}});
  }
  // The calculation writes nothing but penalty rows, so the debt moves exactly by the penalties.
  const auto unexplained = (d_after - d_before) - (t_after - t_before);
  // An anomaly is flagged only when the unexplained difference exceeds one bani either way.
  json totals = {{"apartments", apartments},
                 {"bills", changed_periods},
                 {"penalties_before", lei(t_before)},
                 {"penalties_after", lei(t_after)},
                 {"debt_before", lei(d_before)},
                 {"debt_after", lei(d_after)},
                 {"debt_delta", lei(d_after - d_before)},
                 {"unexplained", lei(unexplained)},
                 {"anomaly", unexplained > 1 || unexplained < -1},
                 {"anomaly_apartments", 0}};
  // The payload carries the exact rows to write, the rate and the day, so applying replays the
  // simulation instead of computing it again.
  return {{"rows", rows}, {"totals", totals}, {"apply", apply}, {"rate_e4", rule.rate_e4}, {"today", today}};
}

// last_page is never below 1, even with no rows. With 45 rows at 20 per page, last is 3 and page 3
// holds rows 40–44; a page past the end returns empty data.
json preview_page(const json& payload, const std::string& token, std::int64_t page, std::int64_t per_page) {
  const auto& rows = payload["rows"];
  const auto total = static_cast<std::int64_t>(rows.size());
  const auto last = std::max<std::int64_t>(1, (total + per_page - 1) / per_page);
  json data = json::array();
  for (auto i = (page - 1) * per_page; i < std::min(total, page * per_page); ++i) data.push_back(rows[i]);
  return {{"preview_token", token},
          {"data", data},
          {"totals", payload["totals"]},
          {"meta", {{"current_page", page}, {"last_page", last}, {"per_page", per_page}, {"total", total}}}};
}

// Query parameters are read first and body values override them. Defaults are page 1 and 20 per
// page; page is raised to at least 1 and per_page clamped to 1–200, so 500 becomes 200.
std::pair<std::int64_t, std::int64_t> page_of(const Request& req, http::Body* body) {
  json errors = json::object();
  auto page = http::query_integer(req, "page", errors);
  auto per_page = http::query_integer(req, "per_page", errors);
  if (body) {
    if (auto p = body->integer("per_page")) per_page = p;
    if (auto p = body->integer("page")) page = p;
    body->throw_if_errors();
  }
  http::throw_if_errors(errors);
  return {std::max<std::int64_t>(1, page.value_or(1)), std::clamp<std::int64_t>(per_page.value_or(20), 1, 200)};
}

}  // namespace

// The status filter accepts only active, waived or paid; an empty value means no filter, and
// anything else is a validation error. A search that trims to empty is ignored.
Reply list_penalties(Service& service, const Request& req) {
  auto access = penalty_reader(service, req);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 50, 500);
  http::throw_if_errors(errors);
  store::PenaltyQuery q;
  q.tenant_id = access.tenant.id;
  if (req.has_param("status")) {
    auto s = req.get_param_value("status");
    if (s == "active" || s == "waived" || s == "paid") q.status = s;
    else if (!s.empty()) throw http::validation_error("status", "Starea aleasă nu este cunoscută.");
  }
  if (req.has_param("search")) {
    auto s = domain_trim(req.get_param_value("search"));
    if (!s.empty()) q.search = s;
  }
  q.offset = paging.offset();
  q.limit = paging.per_page;
  store::PenaltiesRepository repo(service.db());
  std::int64_t total = 0;
  json data = json::array();
  for (const auto& p : repo.list(q, total)) data.push_back(penalty_json(p));
  auto s = repo.summary(q);
  auto out = http::page_envelope(data, paging, total);
  out["summary"] = {{"total_count", s.total_count},     {"total_amount", lei(s.total_bani)},
                    {"overdue_total", lei(s.overdue_bani)}, {"active_count", s.active_count},
                    {"active_amount", lei(s.active_bani)}, {"waived_count", s.waived_count},
                    {"waived_amount", lei(s.waived_bani)}};
  return {200, out};
}

// The plain token is returned only here. Only its hash is stored, together with the tenant
// fingerprint, the full simulation and the expiry time.
Reply preview_penalties(Service& service, const Request& req) {
  auto access = penalty_writer(service, req);
  http::Body body(req);
  auto [page, per_page] = page_of(req, &body);
  auto payload = simulate(service, access.tenant.id);
  store::PenaltiesRepository repo(service.db());
  const auto token = domain::random_token();
  repo.save_preview(access.tenant.id, domain::token_hash(token), repo.fingerprint(access.tenant.id), payload.dump(),
                    service.clock().now() + kPreviewSeconds);
  return {200, preview_page(payload, token, page, per_page)};
}

// Later pages come from the stored payload, not from a new simulation, so every page reflects the
// same calculation. A token that is unknown, used or expired gives 404.
Reply preview_penalties_page(Service& service, const Request& req) {
  auto access = penalty_reader(service, req);
  const std::string token = req.matches[1];
  auto [page, per_page] = page_of(req, nullptr);
  auto p = store::PenaltiesRepository(service.db()).preview(access.tenant.id, domain::token_hash(token));
  if (!p || p->used || p->expires_at < service.clock().now())
    throw HttpError(404, "Simularea nu mai este disponibilă. Rulează din nou simularea.");
  return {200, preview_page(json::parse(p->payload), token, page, per_page)};
}

Reply calculate_penalties(Service& service, const Request& req) {
  http::Caller caller;
  auto access = penalty_writer(service, req, &caller);
  http::Body body(req);
  auto token = body.text("preview_token");
  auto confirm = body.boolean("confirm_anomaly");
  // A missing or empty token fails, unless the field has already failed on its type. The
  // dereference below relies on throw_if_errors having thrown in that case.
  if (!body.failed("preview_token") && (!token || token->empty()))
    body.fail("preview_token", "Rulează întâi simularea.");
  body.throw_if_errors();
  store::PenaltiesRepository repo(service.db());
  const auto hash = domain::token_hash(*token);
  auto p = repo.preview(access.tenant.id, hash);
  // Checks run in a fixed order: unknown token is a validation error, then used, expired and
  // changed fingerprint each give 409. Any change to bills, payments or penalties since the
  // simulation blocks applying it.
  if (!p) throw http::validation_error("preview_token", "Simularea nu a fost găsită. Rulează din nou simularea.");
  if (p->used) throw HttpError(409, "Simularea a fost deja aplicată. Rulează din nou simularea.");
  if (p->expires_at < service.clock().now()) throw HttpError(409, "Simularea a expirat. Rulează din nou simularea.");
  if (p->fingerprint != repo.fingerprint(access.tenant.id))
    throw HttpError(409, "Listele de plată sau plățile s-au schimbat de la simulare. Rulează din nou simularea.");
  const auto payload = json::parse(p->payload);
  // When the simulation flagged an anomaly, confirm_anomaly must be true before anything is
  // written.
  if (payload["totals"]["anomaly"].get<bool>() && !confirm.value_or(false))
    throw http::validation_error("confirm_anomaly", "Confirmă că ai verificat lanțul de liste înainte să aplici.");
  const auto now = service.clock().now();
  const auto today = payload["today"].get<std::string>();
  // Each apply entry is upserted with the simulation's rate and day and one shared timestamp.
  for (const auto& a : payload["apply"]) {
    store::PenaltyRow row;
    row.tenant_id = access.tenant.id;
    row.apartment_id = a["apartment_id"];
    row.year = a["year"];
    row.month = a["month"];
    row.overdue_bani = a["base"];
    row.days_overdue = a["days"];
    row.rate_e4 = payload["rate_e4"];
    row.amount_bani = a["amount"];
    row.calculated_at = now;
    row.calculated_on = today;
    repo.upsert(row);
  }
  // The preview is marked used only after the rows are written; any later attempt with the same
  // token then gets 409.
  repo.use_preview(hash);
  // The audit entry has no single entity, so it uses id 0, and it records how many periods were
  // written and the debt change.
  store::ProviderInvoicesRepository(service.db())
      .audit(access.tenant.id, caller.user.id, "penalties.calculated", "penalties", 0,
             json({{"periods", payload["apply"].size()}, {"debt_delta", payload["totals"]["debt_delta"]}}).dump(), now);
  return {200,
          {{"message", "Penalizările au fost calculate."},
           {"bills_processed", payload["totals"]["bills"]},
           {"debt_delta", payload["totals"]["debt_delta"]}}};
}

Reply waive_penalties(Service& service, const Request& req) {
  http::Caller caller;
  auto access = penalty_writer(service, req, &caller);
  http::Body body(req);
  const auto& raw = body.raw();
  std::vector<std::int64_t> ids;
  // penalty_ids must be a non-empty array of positive integers or numeric strings. A string that
  // fails to parse stays 0 and is rejected, and the first bad item stops the scan.
  if (!raw.contains("penalty_ids") || !raw["penalty_ids"].is_array() || raw["penalty_ids"].empty())
    body.fail("penalty_ids", "Alege cel puțin o penalizare.");
  else
    for (const auto& v : raw["penalty_ids"]) {
      std::int64_t id = 0;
      if (v.is_number_integer()) id = v.get<std::int64_t>();
      else if (v.is_string()) try {
          id = std::stoll(v.get<std::string>());
        } catch (...) {
        }
      if (id <= 0) {
        body.fail("penalty_ids", "Lista de penalizări nu este validă.");
        break;
      }
      ids.push_back(id);
    }
  auto reason = body.text("reason");
  const auto trimmed = reason ? domain_trim(*reason) : std::string();
  // After trimming, the reason must be at least 5 UTF-8 characters, counted as characters rather
  // than bytes.
  if (!body.failed("reason") && domain::utf8_length(trimmed) < 5)
    body.fail("reason", "Motivul este obligatoriu (cel puțin 5 caractere).");
  body.throw_if_errors();

  store::PenaltiesRepository repo(service.db());
  store::BillingMonthRepository months(service.db());
  store::ProviderInvoicesRepository audit(service.db());
  const auto now = service.clock().now();
  std::int64_t waived = 0;
  json skipped = json::array();
  std::set<std::int64_t> seen;
  for (auto id : ids) {
    // Repeated ids are handled once and silently; they do not appear in skipped.
    if (!seen.insert(id).second) continue;
    auto p = repo.find(access.tenant.id, id);
    std::string why;
    // Each id gets at most one reason, checked in order: not found, already waived, already
    // billed, then closed month. A period with no recorded status counts as open.
    if (!p) why = "Penalizarea nu a fost găsită.";
    else if (p->status == "waived") why = "Penalizarea este deja scutită.";
    else if (p->billed_in) why = "Penalizarea este deja pe o listă de plată.";
    else if (months.period_status(access.tenant.id, p->year, p->month).value_or("open") == "closed")
      why = "Luna penalizării este închisă contabil.";
    if (!why.empty()) {
      skipped.push_back({{"id", id}, {"reason", why}});
      continue;
    }
    // Each waiver is written and audited on its own. The reply is 200 even when nothing was
    // waived, with the reasons listed in skipped.
    repo.waive(id, trimmed);
    audit.audit(access.tenant.id, caller.user.id, "penalty.waived", "penalty", id,
                json({{"reason", trimmed}, {"amount", lei(p->amount_bani)}}).dump(), now);
    ++waived;
  }
  return {200,
          {{"message", waived == 0 ? "Nicio penalizare nu a fost scutită." : "Penalizările au fost scutite."},
           {"waived", waived},
           {"skipped", skipped}}};
}

}  // namespace dv::handlers
