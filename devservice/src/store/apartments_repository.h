// Buildings, staircases, apartments and their residents, always scoped to one association.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct ResidentRow {
  std::int64_t id = 0;
  std::int64_t apartment_id = 0;
  std::optional<std::int64_t> user_id;
  std::string first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  bool is_owner = false;
  bool is_primary_contact = false;
  std::string quality = "owner";
  std::string status = "active";
  std::optional<std::string> move_in_date;
  std::optional<std::string> move_out_date;
  // Identity and contact data (the register's answer leaves them out).
  std::optional<std::string> cnp;
  std::optional<std::string> id_series;
  std::optional<std::string> id_number;
  std::optional<std::string> phone_secondary;
  std::optional<std::string> contact_email;
};

struct ApartmentRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::optional<std::int64_t> building_id;
  std::optional<std::int64_t> staircase_id;
  std::string number;
  std::string type = "apartment";
  std::optional<std::int64_t> floor;
  std::optional<std::int64_t> rooms;
  std::optional<double> surface_mp;
  std::optional<double> shares;
  std::int64_t person_count = 0;
  std::int64_t balance_bani = 0;
  bool is_active = true;
  bool is_exempt = false;
  std::optional<std::string> exempt_reason;
  bool hot_water_disconnected = false;
  bool heating_disconnected = false;
  bool paperless_slips = false;
  // Joined names for the answer.
  std::optional<std::string> staircase_name;
  std::optional<std::int64_t> staircase_building_id;
  std::optional<std::string> staircase_building_name;
  std::optional<std::string> building_name;
  std::optional<std::string> building_address;
  std::vector<ResidentRow> residents;
};

struct ApartmentQuery {
  std::int64_t tenant_id = 0;
  std::optional<std::string> search;        // literal text, matched in the number and residents' names
  std::optional<std::int64_t> only_user_id; // a resident sees only the apartments they live in
  std::optional<std::int64_t> building_id;
  std::optional<std::int64_t> staircase_id;
  std::int64_t page = 1;
  std::int64_t per_page = 20;
  std::int64_t offset = 0;  // rows to skip (saturated by the caller, never overflowing)
};

struct ApartmentPage {
  std::vector<ApartmentRow> rows;
  std::int64_t total = 0;
};

class ApartmentsRepository {
 public:
  explicit ApartmentsRepository(Database& db) : m_db(db) {}

  std::int64_t create_building(std::int64_t tenant_id, const std::string& name, const std::string& address);
  std::int64_t create_staircase(std::int64_t tenant_id, std::int64_t building_id, const std::string& name);
  std::int64_t create(const ApartmentRow& apartment);
  std::int64_t add_resident(std::int64_t tenant_id, const ResidentRow& resident);
  // Links the resident records of an apartment that carry this e-mail to the account.
  void link_user(std::int64_t apartment_id, std::int64_t user_id);

  ApartmentPage list(const ApartmentQuery& query);
  std::optional<ApartmentRow> find(std::int64_t tenant_id, std::int64_t id,
                                   std::optional<std::int64_t> only_user_id = std::nullopt);

 private:
  void attach_residents(std::vector<ApartmentRow>& rows);
  Database& m_db;
};

}  // namespace dv::store
