// Who is who for messages: the apartments a user lives in, the apartments and members one may write
// to, and the people an announcement reaches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct MessageApartmentRow {
  std::int64_t id = 0;
  std::string number;
  std::optional<std::string> staircase_name;
  // The primary contact (else the owner, else the first resident) as "Last First".
  std::optional<std::string> contact_name;
};

struct MessageMemberRow {
  std::int64_t user_id = 0;
  std::string name;
  std::string role;
  std::vector<std::string> apartment_numbers;
};

class MessageDirectoryRepository {
 public:
  explicit MessageDirectoryRepository(Database& db) : m_db(db) {}

  // The active apartments of the association, by staircase then number (numbers before other labels).
  std::vector<MessageApartmentRow> apartments(std::int64_t tenant_id);
  std::optional<MessageApartmentRow> apartment(std::int64_t tenant_id, std::int64_t id);
  // The active apartments of the association the user lives in, as apartments() orders them.
  std::vector<MessageApartmentRow> apartments_of(std::int64_t tenant_id, std::int64_t user_id);
  // How many of the identifiers are active apartments of the association (each counted once).
  std::int64_t count_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids);

  // The members of the association with their role and apartments, by name.
  std::vector<MessageMemberRow> members(std::int64_t tenant_id);
  std::optional<MessageMemberRow> member(std::int64_t tenant_id, std::int64_t user_id);
  // The members of the association who live in any of the apartments.
  std::vector<std::int64_t> residents_of(std::int64_t tenant_id, const std::vector<std::int64_t>& apartment_ids);

 private:
  std::vector<std::string> numbers_of(std::int64_t tenant_id, std::int64_t user_id);
  Database& m_db;
};

}  // namespace dv::store
