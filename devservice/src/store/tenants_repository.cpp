/*
 * Keeps associations and the memberships that tie users to them. kTenantColumns and read_tenant
 * are shared by find, all and memberships_of, so the column order and the read indexes must change
 * together. Logos go through a hex round trip: set_logo encodes the bytes and logo decodes them.
 */
#include "store/tenants_repository.h"

namespace dv::store {

namespace {
// The columns are prefixed with the alias t so the same list works in the plain tenants query and
// in the memberships join; read_tenant reads them by position 0 to 9.
const char* kTenantColumns =
    "t.id, t.name, t.slug, t.address, t.fiscal_code, t.section_messages, t.section_interventions, "
    "t.section_emergencies, t.section_documents, t.section_polls";

TenantRow read_tenant(Statement& st) {
  TenantRow t;
  t.id = st.integer(0);
  t.name = st.text(1);
  t.slug = st.text(2);
  t.address = st.opt_text(3);
  t.fiscal_code = st.opt_text(4);
  // The section flags are stored as integers; any nonzero value counts as enabled.
  t.section_messages = st.integer(5) != 0;
  t.section_interventions = st.integer(6) != 0;
  t.section_emergencies = st.integer(7) != 0;
  t.section_documents = st.integer(8) != 0;
  t.section_polls = st.integer(9) != 0;
  return t;
}
}  // namespace

std::int64_t TenantsRepository::create(const TenantRow& t) {
  auto st = m_db.prepare(
      "INSERT INTO tenants (name, slug, address, fiscal_code, section_messages, section_interventions, "
      "section_emergencies, section_documents, section_polls) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The optional address and fiscal code are bound as they are, and the section flags as booleans.
  st.bind(1, t.name).bind(2, t.slug).bind(3, t.address).bind(4, t.fiscal_code).bind(5, t.section_messages);
  st.bind(6, t.section_interventions).bind(7, t.section_emergencies).bind(8, t.section_documents);
  st.bind(9, t.section_polls);
  st.run();
  return m_db.last_insert_id();
}

std::optional<TenantRow> TenantsRepository::find(std::int64_t id) {
  auto st = m_db.prepare(std::string("SELECT ") + kTenantColumns + " FROM tenants t WHERE t.id = ?");
  st.bind(1, id);
  if (st.step()) return read_tenant(st);
  return std::nullopt;
}

std::vector<TenantRow> TenantsRepository::all() {
  // Sorting by id after name gives associations with the same name a stable order.
  auto st = m_db.prepare(std::string("SELECT ") + kTenantColumns + " FROM tenants t ORDER BY t.name, t.id");
  std::vector<TenantRow> out;
  while (st.step()) out.push_back(read_tenant(st));
  return out;
}

std::vector<MembershipRow> TenantsRepository::memberships_of(std::int64_t user_id) {
  auto st = m_db.prepare(std::string("SELECT ") + kTenantColumns +
                         ", m.role FROM memberships m JOIN tenants t ON t.id = m.tenant_id WHERE m.user_id = ? "
                         "ORDER BY t.name, t.id");
  st.bind(1, user_id);
  std::vector<MembershipRow> out;
  while (st.step()) out.push_back({read_tenant(st), st.text(10)});
  return out;
}

std::optional<std::string> TenantsRepository::role_of(std::int64_t user_id, std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT role FROM memberships WHERE user_id = ? AND tenant_id = ?");
  st.bind(1, user_id).bind(2, tenant_id);
  if (st.step()) return st.text(0);
  return std::nullopt;
}

void TenantsRepository::set_membership(std::int64_t user_id, std::int64_t tenant_id, const std::string& role,
                                       std::int64_t now) {
  // This is an upsert on the (user_id, tenant_id) pair: a second call changes only the role and
  // keeps the created_at of the first insert.
  auto st = m_db.prepare(
      "INSERT INTO memberships (user_id, tenant_id, role, created_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (user_id, tenant_id) DO UPDATE SET role = excluded.role");
  st.bind(1, user_id).bind(2, tenant_id).bind(3, role).bind(4, now);
  st.run();
}

// The image is kept as hexadecimal text, which every statement binds and reads as plain text.
std::optional<std::string> TenantsRepository::logo(std::int64_t tenant_id) {
  // The IS NOT NULL filter makes a removed logo, stored as NULL by set_logo, come back as no row
  // and so as nullopt.
  auto st = m_db.prepare("SELECT logo_png FROM tenants WHERE id = ? AND logo_png IS NOT NULL");
  st.bind(1, tenant_id);
  if (!st.step()) return std::nullopt;
  const auto hex = st.text(0);
  std::string png;
  png.reserve(hex.size() / 2);
  // This decodes the lowercase digits set_logo writes, so "a3" gives 10 * 16 + 3 = 163. The loop
  // takes whole pairs only.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) png += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return png;
}

void TenantsRepository::set_logo(std::int64_t tenant_id, const std::string& png) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(png.size() * 2);
  for (unsigned char c : png) {
    // The high nibble comes first, so byte 163 (0xA3) becomes "a" then "3".
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  auto st = m_db.prepare("UPDATE tenants SET logo_png = ? WHERE id = ?");
  // An empty image is stored as NULL instead of an empty string, so logo() reports that there is
  // no logo.
  if (png.empty()) st.bind_null(1);
  else st.bind(1, hex);
  st.bind(2, tenant_id);
  st.run();
}

}  // namespace dv::store
