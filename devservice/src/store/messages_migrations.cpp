#include "store/messages_migrations.h"

namespace dv::store {

// Notices: the online notice board. A notice is never updated in place: a change publishes a new one
// and withdraws the old. `notify_pending` marks a notice whose feed items are still owed to the
// members (a scheduled notice is announced only once its publication time has come).
//
// Messages: announcements (target "all", one "apartment" or a list of "apartments", the list in
// message_apartments) and direct messages (type "direct"), whose `conversation` names both sides:
// "apartment:<id>" is the association with the residents of an apartment, "users:<a>:<b>" two
// members (a < b). Read state is kept per user in message_reads: a row means that user read it.
const char* const kNoticesMessagesMigration = R"SQL(
CREATE TABLE notices (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  published_at INTEGER NOT NULL,
  expires_at INTEGER,
  is_pinned INTEGER NOT NULL DEFAULT 0,
  author_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  notify_pending INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX notices_tenant ON notices(tenant_id, published_at DESC, id DESC);
CREATE INDEX notices_pending ON notices(notify_pending, published_at) WHERE notify_pending = 1;
CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  priority TEXT NOT NULL DEFAULT 'normal',
  subject TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL DEFAULT '',
  sender_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  target_type TEXT NOT NULL,
  target_id INTEGER,
  conversation TEXT,
  parent_id INTEGER REFERENCES messages(id) ON DELETE SET NULL,
  attachment_url TEXT,
  sent_at INTEGER NOT NULL
);
CREATE INDEX messages_tenant ON messages(tenant_id, type, sent_at DESC, id DESC);
CREATE INDEX messages_conversation ON messages(tenant_id, conversation, sent_at, id);
CREATE TABLE message_apartments (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  PRIMARY KEY (message_id, apartment_id)
);
CREATE INDEX message_apartments_apartment ON message_apartments(apartment_id);
CREATE TABLE message_reads (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  read_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, message_id)
) WITHOUT ROWID;
)SQL";

}  // namespace dv::store
