// Messages of an association: announcements (to everyone, one apartment or a list of apartments),
// direct messages grouped in conversations, and the read marks each user keeps for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct MessageRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string type = "announcement";
  std::string priority = "normal";
  std::string subject;
  std::string body;
  std::optional<std::int64_t> sender_id;
  std::optional<std::string> sender_name;  // the sender's account name, read with the message
  // all | apartment | apartments (announcements); apartment | association | user (direct messages).
  std::string target_type = "all";
  std::optional<std::int64_t> target_id;
  std::optional<std::string> conversation;  // direct messages only
  std::optional<std::int64_t> parent_id;
  std::optional<std::string> attachment_url;
  std::int64_t sent_at = 0;
  // Read by the user the row was read for; a sender's own message counts as read.
  bool is_read = false;
  std::vector<std::int64_t> apartment_ids;  // target "apartments"
};

struct MessagePage {
  std::vector<MessageRow> rows;
  std::int64_t total = 0;
};

// Whose eyes a query reads with.
struct MessageViewer {
  std::int64_t tenant_id = 0;
  std::int64_t user_id = 0;
  // Staff see every announcement of the association; residents those sent to everyone or to an
  // apartment they live in.
  bool sees_all_announcements = false;
  // The writers speak for the association: they see every apartment's conversation.
  bool speaks_for_association = false;
};

class MessagesRepository {
 public:
  explicit MessagesRepository(Database& db) : m_db(db) {}

  // Stores the message and, for target "apartments", its list.
  std::int64_t create(const MessageRow& message);

  // The announcements the viewer may see, newest first. offset: rows to skip.
  MessagePage announcements(const MessageViewer& viewer, std::int64_t offset, std::int64_t per_page);
  // One announcement the viewer may see.
  std::optional<MessageRow> announcement(const MessageViewer& viewer, std::int64_t id);
  // One message of the association of any type, read for the viewer, without checking who may see it.
  std::optional<MessageRow> find(const MessageViewer& viewer, std::int64_t id);

  // Every direct message of the viewer's conversations, oldest first.
  std::vector<MessageRow> direct_messages(const MessageViewer& viewer);
  // One conversation, oldest first.
  std::vector<MessageRow> conversation(const MessageViewer& viewer, const std::string& key);

  // Marks the messages read for the user (already read ones are left alone); answers how many changed.
  int mark_read(std::int64_t user_id, const std::vector<std::int64_t>& ids, std::int64_t now);
  // Marks every announcement the viewer may see as read for them.
  int mark_all_announcements_read(const MessageViewer& viewer, std::int64_t now);

 private:
  Database& m_db;
};

}  // namespace dv::store
