/*
 * Builds the JSON objects that replies carry from user, tenant and apartment store rows. Optional
 * members become null through opt(), and timestamps pass through format_bucharest. apartment_json
 * nests each resident under a display name from resident_name. It also nests the apartment's own
 * building and its staircase, with that staircase's building, as separate objects.
 */
#include "handlers/presenters.h"

#include "domain/clock.h"
#include "domain/permissions.h"

namespace dv::handlers {

using nlohmann::json;

// Example: last name "Pop" and first name "Ana" give "Pop Ana". Only one known name gives that
// name alone. Neither gives the fixed placeholder.
std::string resident_name(const store::ResidentRow& r) {
  const std::string last = r.last_name.value_or("");
  if (!last.empty() && !r.first_name.empty()) return last + " " + r.first_name;
  if (!last.empty()) return last;
  if (!r.first_name.empty()) return r.first_name;
  return "Fără nume";
}

json user_json(const store::UserRow& u) {
  return {{"id", u.id},
          {"name", u.name},
          {"email", u.email},
          {"phone", opt(u.phone)},
          {"is_platform_admin", u.is_platform_admin},
          {"privacy_accepted", u.privacy_accepted},
          {"two_factor_enabled", u.two_factor_enabled},
          {"created_at", domain::format_bucharest(u.created_at)}};
}

// The role comes from the caller's membership rather than the tenant row. role_label turns it into
// the text shown next to it.
json tenant_json(const store::TenantRow& t, const std::string& role) {
  return {{"id", t.id},
          {"name", t.name},
          {"slug", t.slug},
          {"address", opt(t.address)},
          {"fiscal_code", opt(t.fiscal_code)},
          {"role", role},
          {"role_label", domain::role_label(role)}};
}

json apartment_json(const store::ApartmentRow& a) {
  json residents = json::array();
  for (const auto& r : a.residents) {
    residents.push_back({{"id", r.id},
                         {"apartment_id", r.apartment_id},
                         {"user_id", opt(r.user_id)},
                         {"name", resident_name(r)},
                         {"first_name", r.first_name},
                         {"last_name", opt(r.last_name)},
                         {"email", opt(r.email)},
                         {"phone", opt(r.phone)},
                         {"is_owner", r.is_owner},
                         {"is_primary_contact", r.is_primary_contact},
                         {"quality", r.quality},
                         {"status", r.status},
                         {"move_in_date", opt(r.move_in_date)},
                         {"move_out_date", opt(r.move_out_date)}});
  }
  // staircase stays null without staircase_id. Its nested building is null unless
  // staircase_building_id is set.
  json staircase = nullptr;
  if (a.staircase_id) {
    staircase = {{"id", *a.staircase_id},
                 {"name", opt(a.staircase_name)},
                 {"building", a.staircase_building_id
                                  ? json{{"id", *a.staircase_building_id}, {"name", opt(a.staircase_building_name)}}
                                  : json(nullptr)}};
  }
  // This is the apartment's own building, filled only from building_id and independent of the
  // staircase's building above.
  json building = nullptr;
  if (a.building_id) {
    building = {{"id", *a.building_id}, {"name", opt(a.building_name)}, {"address", opt(a.building_address)}};
  }
  // balance is sent in lei as a double: balance_bani divided by 100, so 12345 bani becomes 123.45.
  return {{"id", a.id},
          {"number", a.number},
          {"type", a.type},
          {"building_id", opt(a.building_id)},
          {"staircase_id", opt(a.staircase_id)},
          {"building", building},
          {"staircase", staircase},
          {"floor", opt(a.floor)},
          {"rooms", opt(a.rooms)},
          {"surface_mp", opt(a.surface_mp)},
          {"shares", opt(a.shares)},
          {"person_count", a.person_count},
          {"balance", static_cast<double>(a.balance_bani) / 100.0},
          {"is_active", a.is_active},
          {"is_exempt", a.is_exempt},
          {"exempt_reason", opt(a.exempt_reason)},
          {"hot_water_disconnected", a.hot_water_disconnected},
          {"heating_disconnected", a.heating_disconnected},
          {"paperless_slips", a.paperless_slips},
          {"residents", residents}};
}

}  // namespace dv::handlers
