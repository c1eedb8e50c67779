/*
 * Builds message queries from shared SQL fragments whose numbered placeholders the bind helpers
 * fill: ?1 is the association, ?2 the viewer, ?3 a viewer flag or a query's own value, and ?4
 * onward paging, an id or a time. kMessageSelect yields each message with a per-viewer read flag
 * and its apartment list as text, and read_message maps that column layout onto MessageRow, so the
 * two must change together. Visibility rules live in kVisibleAnnouncement and kMyDirect. find and
 * conversation filter only by association, type and key.
 */
#include "store/messages_repository.h"

namespace dv::store {

namespace {

// Every query binds ?1 the association and ?2 the viewer; ?3 is the viewer's standing where a query needs it.
const char* kMessageSelect =
    "SELECT m.id, m.tenant_id, m.type, m.priority, m.subject, m.body, m.sender_id, u.name, m.target_type, m.target_id, "
    "m.conversation, m.parent_id, m.attachment_url, m.sent_at, "
    "(m.sender_id = ?2 OR EXISTS (SELECT 1 FROM message_reads mr WHERE mr.user_id = ?2 AND mr.message_id = m.id)), "
    "(SELECT group_concat(ma.apartment_id) FROM message_apartments ma WHERE ma.message_id = m.id) "
    "FROM messages m LEFT JOIN users u ON u.id = m.sender_id ";

// The active apartments of the association the viewer lives in.
#define DV_MY_APARTMENTS                                                                                   \
  "(SELECT r.apartment_id FROM residents r JOIN apartments a ON a.id = r.apartment_id WHERE r.user_id = ?2 " \
  "AND r.status <> 'rejected' AND a.tenant_id = ?1 AND a.is_active = 1)"

// ?3: the viewer sees every announcement.
const char* kVisibleAnnouncement =
    "m.tenant_id = ?1 AND m.type <> 'direct' AND (?3 = 1 OR m.sender_id = ?2 "
    "OR m.target_type = 'all' "
    "OR (m.target_type = 'apartment' AND m.target_id IN " DV_MY_APARTMENTS ") "
    "OR (m.target_type = 'apartments' AND EXISTS (SELECT 1 FROM message_apartments ma WHERE ma.message_id = m.id "
    "AND ma.apartment_id IN " DV_MY_APARTMENTS "))) ";

// ?3: the viewer speaks for the association.
const char* kMyDirect =
    "m.tenant_id = ?1 AND m.type = 'direct' AND ("
    "(m.target_type = 'user' AND (m.sender_id = ?2 OR m.target_id = ?2)) "
    "OR (?3 = 1 AND m.conversation LIKE 'apartment:%') "
    "OR m.conversation IN (SELECT 'apartment:' || x.apartment_id FROM " DV_MY_APARTMENTS " x)) ";

#undef DV_MY_APARTMENTS

// Fills only ?1 and ?2; a query that uses ?3 binds it separately.
void bind_reader(Statement& st, const MessageViewer& v) { st.bind(1, v.tenant_id).bind(2, v.user_id); }

void bind_announcements(Statement& st, const MessageViewer& v) {
  bind_reader(st, v);
  st.bind(3, v.sees_all_announcements);
}

void bind_direct(Statement& st, const MessageViewer& v) {
  bind_reader(st, v);
  st.bind(3, v.speaks_for_association);
}

// Turns group_concat text such as "12,7,30" into 12, 7, 30. Any non-digit ends the current number,
// and a run of separators adds nothing.
std::vector<std::int64_t> read_ids(const std::string& list) {
  std::vector<std::int64_t> ids;
  std::int64_t value = 0;
  bool any = false;
  for (char c : list) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (any) {
      ids.push_back(value);
      value = 0;
      any = false;
    }
  }
  if (any) ids.push_back(value);
  return ids;
}

// The column indexes follow the order of the select list in kMessageSelect.
MessageRow read_message(Statement& st) {
  MessageRow m;
  m.id = st.integer(0);
  m.tenant_id = st.integer(1);
  m.type = st.text(2);
  m.priority = st.text(3);
  m.subject = st.text(4);
  m.body = st.text(5);
  m.sender_id = st.opt_integer(6);
  m.sender_name = st.opt_text(7);
  m.target_type = st.text(8);
  m.target_id = st.opt_integer(9);
  m.conversation = st.opt_text(10);
  m.parent_id = st.opt_integer(11);
  m.attachment_url = st.opt_text(12);
  m.sent_at = st.integer(13);
  // When sender_id is NULL and there is no read mark, `NULL = ?2 OR 0` evaluates to NULL, and that
  // counts as unread.
  m.is_read = !st.is_null(14) && st.integer(14) != 0;
  // group_concat returns NULL when message_apartments has no rows for the message, which leaves
  // the list empty.
  if (!st.is_null(15)) m.apartment_ids = read_ids(st.text(15));
  return m;
}

}  // namespace

std::int64_t MessagesRepository::create(const MessageRow& m) {
  auto st = m_db.prepare(
      "INSERT INTO messages (tenant_id, type, priority, subject, body, sender_id, target_type, target_id, conversation, "
      "parent_id, attachment_url, sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, m.tenant_id).bind(2, m.type).bind(3, m.priority).bind(4, m.subject).bind(5, m.body);
  st.bind(6, m.sender_id).bind(7, m.target_type).bind(8, m.target_id).bind(9, m.conversation);
  st.bind(10, m.parent_id).bind(11, m.attachment_url).bind(12, m.sent_at);
  st.run();
  // The id is read before the list inserts, since each of those inserts would replace the last
  // insert id.
  const auto id = m_db.last_insert_id();
  if (m.target_type == "apartments") {
    for (auto apartment : m.apartment_ids) {
      // The primary key turns a repeated id into an ignored row, so {3, 3} stores one link. Ids
      // given for any other target are not stored.
      auto add = m_db.prepare("INSERT OR IGNORE INTO message_apartments (message_id, apartment_id) VALUES (?, ?)");
      add.bind(1, id).bind(2, apartment);
      add.run();
    }
  }
  return id;
}

MessagePage MessagesRepository::announcements(const MessageViewer& viewer, std::int64_t offset,
                                              std::int64_t per_page) {
  MessagePage page;
  // The total uses the same filter without paging. With 23 visible announcements, per_page 10 and
  // offset 20, the page holds 3 rows and total is 23.
  auto count = m_db.prepare(std::string("SELECT COUNT(*) FROM messages m WHERE ") + kVisibleAnnouncement);
  bind_announcements(count, viewer);
  count.step();
  page.total = count.integer(0);
  auto st = m_db.prepare(std::string(kMessageSelect) + "WHERE " + kVisibleAnnouncement +
                         "ORDER BY m.sent_at DESC, m.id DESC LIMIT ?4 OFFSET ?5");
  bind_announcements(st, viewer);
  st.bind(4, per_page).bind(5, offset);
  while (st.step()) page.rows.push_back(read_message(st));
  return page;
}

std::optional<MessageRow> MessagesRepository::announcement(const MessageViewer& viewer, std::int64_t id) {
  // The fragment ends with a space, so "AND" can follow it directly.
  auto st = m_db.prepare(std::string(kMessageSelect) + "WHERE " + kVisibleAnnouncement + "AND m.id = ?4");
  bind_announcements(st, viewer);
  st.bind(4, id);
  if (!st.step()) return std::nullopt;
  return read_message(st);
}

std::optional<MessageRow> MessagesRepository::find(const MessageViewer& viewer, std::int64_t id) {
  // The id takes ?3 because this query needs no viewer flag, and ?2 is still bound so the read
  // flag is computed for the viewer.
  auto st = m_db.prepare(std::string(kMessageSelect) + "WHERE m.tenant_id = ?1 AND m.id = ?3");
  bind_reader(st, viewer);
  st.bind(3, id);
  if (!st.step()) return std::nullopt;
  return read_message(st);
}

std::vector<MessageRow> MessagesRepository::direct_messages(const MessageViewer& viewer) {
  // Messages to a user match when they are sent by or to the viewer. Apartment conversations match
  // for speakers, or for residents of that apartment.
  auto st = m_db.prepare(std::string(kMessageSelect) + "WHERE " + kMyDirect + "ORDER BY m.sent_at, m.id");
  bind_direct(st, viewer);
  std::vector<MessageRow> rows;
  while (st.step()) rows.push_back(read_message(st));
  return rows;
}

std::vector<MessageRow> MessagesRepository::conversation(const MessageViewer& viewer, const std::string& key) {
  auto st = m_db.prepare(std::string(kMessageSelect) +
                         "WHERE m.tenant_id = ?1 AND m.type = 'direct' AND m.conversation = ?3 "
                         "ORDER BY m.sent_at, m.id");
  bind_reader(st, viewer);
  // The key is compared exactly, for example "users:3:8"; this query does not check whether the
  // viewer belongs to that conversation.
  st.bind(3, key);
  std::vector<MessageRow> rows;
  while (st.step()) rows.push_back(read_message(st));
  return rows;
}

int MessagesRepository::mark_read(std::int64_t user_id, const std::vector<std::int64_t>& ids, std::int64_t now) {
  int marked = 0;
  for (auto id : ids) {
    auto st = m_db.prepare("INSERT OR IGNORE INTO message_reads (message_id, user_id, read_at) VALUES (?, ?, ?)");
    st.bind(1, id).bind(2, user_id).bind(3, now);
    st.run();
    // changes() is 1 after a new mark and 0 when the pair already exists, so ids that were already
    // read add nothing to the count.
    marked += m_db.changes();
  }
  return marked;
}

int MessagesRepository::mark_all_announcements_read(const MessageViewer& viewer, std::int64_t now) {
  auto st = m_db.prepare(
      std::string("INSERT OR IGNORE INTO message_reads (message_id, user_id, read_at) SELECT m.id, ?2, ?4 "
                  "FROM messages m WHERE ") +
      kVisibleAnnouncement + "AND (m.sender_id IS NULL OR m.sender_id <> ?2)");
  bind_announcements(st, viewer);
  st.bind(4, now);
  st.run();
  // The single INSERT ... SELECT lets changes() report every mark that was added.
  return m_db.changes();
}

}  // namespace dv::store
