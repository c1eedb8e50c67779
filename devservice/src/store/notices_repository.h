// The notices of the online notice board, with the feed items they still owe the members.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct NoticeRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string title;
  std::string content;
  std::int64_t published_at = 0;
  std::optional<std::int64_t> expires_at;
  bool is_pinned = false;
  std::optional<std::int64_t> author_id;
  std::optional<std::string> author_name;  // the author's account name, read with the notice
  std::int64_t created_at = 0;
};

struct NoticePage {
  std::vector<NoticeRow> rows;
  std::int64_t total = 0;
};

class NoticesRepository {
 public:
  explicit NoticesRepository(Database& db) : m_db(db) {}

  // `notify_pending` owes the members their feed items once the publication time has come.
  std::int64_t create(const NoticeRow& notice, bool notify_pending);
  // Newest publication first. With `visible_at`, only the notices published by then and not yet
  // expired (what a resident sees). offset: rows to skip.
  NoticePage list(std::int64_t tenant_id, std::optional<std::int64_t> visible_at, std::int64_t offset,
                  std::int64_t per_page);
  std::optional<NoticeRow> find(std::int64_t tenant_id, std::int64_t id);
  // False when the association has no such notice.
  bool remove(std::int64_t tenant_id, std::int64_t id);

  // Whether any notice owes feed items at `now` (a cheap read before taking the write turn).
  bool any_due(std::int64_t now);
  // The notices that owe feed items at `now`, no longer marked as owing them. Call inside a write
  // transaction, so two callers never announce one notice twice.
  std::vector<NoticeRow> take_due(std::int64_t now);

 private:
  Database& m_db;
};

}  // namespace dv::store
