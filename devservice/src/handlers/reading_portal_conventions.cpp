// A resident's proposal of a consumption convention for their apartment (a fixed quantity, a norm
// per person or the average of past months, from a month and for a number of months), and its
// withdrawal by its author while it waits for the administrator's decision.

#include "app/service.h"
#include "domain/clock.h"
#include "domain/conventions.h"
#include "domain/meters.h"
#include "domain/validation.h"
#include "handlers/config_access.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/reading_portal_access.h"
#include "http/body.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Months ahead a convention may start: the current one and the eleven after it.
constexpr std::int64_t kMonthsAhead = 11;
// The longest duration a proposal may ask for, in months; 0 means no end date.
constexpr std::int64_t kLongestConventionMonths = 120;

using domain::conventions::first_day;
using domain::conventions::last_day;
using domain::conventions::month_index;

// A positive quantity member, or a message for it.
std::optional<std::int64_t> positive_quantity(http::Body& body, const std::string& field, const std::string& message) {
  // Missing, unreadable, zero or negative values fail the field. The value is then converted to
  // thousandths.
  const auto q = meter_rules::read_quantity(body.raw(), field);
  if (q.unreadable || !q.value || *q.value <= 0) {
    body.fail(field, message);
    return std::nullopt;
  }
  const auto e3 = domain::quantity_e3(*q.value);
  // A value that is positive as written but yields no thousandths, or zero thousandths, also
  // fails. The result is still returned, but throw_if_errors stops the request before it is used.
  if (!e3 || *e3 <= 0) body.fail(field, message);
  return e3;
}

}  // namespace

// Every field is validated first, so all errors are reported together. Only then come the
// apartment permission, the one-pending-proposal rule and the insert.
Reply propose_convention(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  http::Body body(req);
  const auto apartment_id = body.integer("apartment_id");
  const auto type_id = body.integer("utility_type_id");
  store::ProposalRow p;
  // A missing rule_type becomes an empty string and falls through to the failure branch below.
  p.rule.rule_type = body.text("rule_type").value_or("");
  if (p.rule.rule_type == "fixed") {
    p.rule.monthly_e3 = positive_quantity(body, "monthly_value", "Scrie o cantitate pe lună mai mare de 0.");
  } else if (p.rule.rule_type == "per_person") {
    p.rule.per_person_e3 = positive_quantity(body, "per_person_value", "Scrie o normă pe persoană mai mare de 0.");
  } else if (p.rule.rule_type == "average") {
    // Only averages over 3, 6 or 12 months are accepted.
    p.rule.average_months = body.integer("average_months");
    if (!p.rule.average_months || (*p.rule.average_months != 3 && *p.rule.average_months != 6 && *p.rule.average_months != 12))
      body.fail("average_months", "Alege media ultimelor 3, 6 sau 12 luni.");
  } else {
    body.fail("rule_type", "Alege cum să se calculeze: cantitate fixă, pe persoană sau media lunilor.");
  }
  const auto now = portal::current_month(service);
  // Months are counted continuously: month 1 gives year*12 and month 12 gives year*12+11. The
  // value is compared with month_index's result, so both must use this scale.
  const auto current = now.year * 12 + now.month - 1;
  const auto from = month_index(body.text("from_month").value_or(""));
  // The start may be the current month or one of the 11 after it.
  if (!from || *from < current || *from > current + kMonthsAhead)
    body.fail("from_month", "Alege luna de început: luna aceasta sau una din următoarele 11.");
  // months must lie between 0 and 120; 0 leaves the convention open-ended.
  const auto months = body.integer_in("months", 0, kLongestConventionMonths, "Alege pentru câte luni (0 = fără dată de sfârșit).");
  auto reason = body.text("reason");
  const auto trimmed = reason ? domain::trim(*reason) : std::string();
  // The reason's length is counted in UTF-8 characters after trimming and must be 3 to 1000.
  if (domain::utf8_length(trimmed) < 3) body.fail("reason", "Scrie motivul propunerii (cel puțin 3 caractere).");
  else if (domain::utf8_length(trimmed) > 1000) body.fail("reason", "Motivul poate avea cel mult 1000 de caractere.");
  // The utility type must exist for this association.
  if (!type_id || !store::ExpenseCategoriesRepository(service.db()).utility_type(access.tenant.id, *type_id))
    body.fail("utility_type_id", "Alege utilitatea.");
  body.throw_if_errors();

  // A missing apartment_id gives 403 rather than a field error, because it is checked only after
  // validation.
  if (!apartment_id || !portal::may_use(service, access, caller.user.id, *apartment_id))
    throw HttpError(403, config::kRefused);
  store::ConventionsRepository conventions(service.db());
  // Only one pending proposal is allowed per apartment and utility type; the author must withdraw
  // it before sending another.
  if (conventions.has_pending(access.tenant.id, *apartment_id, *type_id))
    throw HttpError(422, "Ai deja o propunere în așteptare pentru această utilitate. Retrage-o dacă vrei să trimiți alta.");
  p.tenant_id = access.tenant.id;
  p.apartment_id = *apartment_id;
  p.user_id = caller.user.id;
  p.rule.utility_type_id = *type_id;
  p.rule.valid_from = first_day(*from);
  // The end is the last day of the final covered month. Example: a start month F with months = 3
  // ends on the last day of F+2. A value of 0 leaves valid_until unset.
  if (months && *months > 0) p.rule.valid_until = last_day(*from + *months - 1);
  p.reason = trimmed;
  p.created_at = service.clock().now();
  p.id = conventions.propose(p);
  return {201, {{"data", {{"id", p.id}, {"status", p.status}, {"valid_from", p.rule.valid_from},
                          {"valid_until", p.rule.valid_until ? json(*p.rule.valid_until) : json(nullptr)}}}}};
}

Reply withdraw_convention_proposal(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  store::ConventionsRepository conventions(service.db());
  // The lookup is scoped to the caller's tenant, so a proposal of another association gives 404.
  auto p = conventions.proposal(access.tenant.id, config::path_id(req));
  if (!p) throw HttpError(404, "Propunerea nu a fost găsită.");
  // Only its author withdraws it, and only before the decision.
  if (p->user_id != caller.user.id) throw HttpError(403, config::kRefused);
  // Only `pending` proposals can be withdrawn; decided or already withdrawn ones give 422.
  if (p->status != "pending") throw HttpError(422, "Propunerea a fost deja decisă și nu mai poate fi retrasă.");
  conventions.set_proposal_status(p->id, "withdrawn");
  return {200, {{"message", "Propunerea a fost retrasă."}}};
}

}  // namespace dv::handlers
