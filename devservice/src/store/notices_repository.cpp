/*
 * Stores a tenant's board notices and reads them back with the author's account name. A shared
 * WHERE fragment shows either every notice or only those visible at a given moment, and list
 * applies it to both its count and its page query. The notify_pending flag set by create is later
 * consumed by any_due and take_due, which look at notices of every tenant whose publication time
 * has come.
 */
#include "store/notices_repository.h"

namespace dv::store {

namespace {

// The LEFT JOIN keeps notices with no author or no matching user; author_name is then empty.
const char* kNoticeSelect =
    "SELECT n.id, n.tenant_id, n.title, n.content, n.published_at, n.expires_at, n.is_pinned, n.author_id, u.name, "
    "n.created_at FROM notices n LEFT JOIN users u ON u.id = n.author_id ";

NoticeRow read_notice(Statement& st) {
  NoticeRow n;
  n.id = st.integer(0);
  n.tenant_id = st.integer(1);
  n.title = st.text(2);
  n.content = st.text(3);
  n.published_at = st.integer(4);
  n.expires_at = st.opt_integer(5);
  n.is_pinned = st.integer(6) != 0;
  n.author_id = st.opt_integer(7);
  n.author_name = st.opt_text(8);
  n.created_at = st.integer(9);
  return n;
}

// ?1 tenant, ?2 the moment a resident looks (NULL: every notice).
const char* kNoticeWhere =
    "WHERE n.tenant_id = ?1 AND (?2 IS NULL OR (n.published_at <= ?2 AND (n.expires_at IS NULL OR n.expires_at > ?2))) ";

}  // namespace

std::int64_t NoticesRepository::create(const NoticeRow& n, bool notify_pending) {
  auto st = m_db.prepare(
      "INSERT INTO notices (tenant_id, title, content, published_at, expires_at, is_pinned, author_id, notify_pending, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, n.tenant_id).bind(2, n.title).bind(3, n.content).bind(4, n.published_at).bind(5, n.expires_at);
  st.bind(6, n.is_pinned).bind(7, n.author_id).bind(8, notify_pending).bind(9, n.created_at);
  st.run();
  return m_db.last_insert_id();
}

NoticePage NoticesRepository::list(std::int64_t tenant_id, std::optional<std::int64_t> visible_at,
                                   std::int64_t offset, std::int64_t per_page) {
  NoticePage page;
  // The alias n is needed because kNoticeWhere names its columns n.*, even though this count needs
  // no join.
  auto count = m_db.prepare(std::string("SELECT COUNT(*) FROM notices n ") + kNoticeWhere);
  count.bind(1, tenant_id).bind(2, visible_at);
  count.step();
  page.total = count.integer(0);
  auto st = m_db.prepare(std::string(kNoticeSelect) + kNoticeWhere + "ORDER BY n.published_at DESC, n.id DESC LIMIT ?3 OFFSET ?4");
  // Visibility includes published_at equal to the moment and excludes expiry at it: published 100
  // and expiring 200 is shown at 150 but not at 200. per_page is bound unchanged.
  st.bind(1, tenant_id).bind(2, visible_at).bind(3, per_page).bind(4, offset);
  while (st.step()) page.rows.push_back(read_notice(st));
  return page;
}

std::optional<NoticeRow> NoticesRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kNoticeSelect) + "WHERE n.tenant_id = ? AND n.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_notice(st);
}

bool NoticesRepository::remove(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM notices WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
  // changes() counts this DELETE's rows: 0 when the id is missing or belongs to another tenant.
  return m_db.changes() > 0;
}

bool NoticesRepository::any_due(std::int64_t now) {
  // No tenant condition, so this answers for the whole board across tenants.
  auto st = m_db.prepare("SELECT 1 FROM notices WHERE notify_pending = 1 AND published_at <= ? LIMIT 1");
  st.bind(1, now);
  return st.step();
}

std::vector<NoticeRow> NoticesRepository::take_due(std::int64_t now) {
  std::vector<NoticeRow> due;
  auto st = m_db.prepare(std::string(kNoticeSelect) + "WHERE n.notify_pending = 1 AND n.published_at <= ? ORDER BY n.id");
  st.bind(1, now);
  while (st.step()) due.push_back(read_notice(st));
  // Clears with the same condition the SELECT used. Inside one write transaction the cleared set
  // equals the returned set, so no notice loses its flag without being returned.
  auto clear = m_db.prepare("UPDATE notices SET notify_pending = 0 WHERE notify_pending = 1 AND published_at <= ?");
  clear.bind(1, now);
  clear.run();
  return due;
}

}  // namespace dv::store
