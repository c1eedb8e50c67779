// Photos sent with portal readings: the image, what the photo reading found on it, and how many a
// person sent since a moment (the daily quota).
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace dv::store {

struct PhotoRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t user_id = 0;
  std::int64_t meter_id = 0;
  std::string content_type;
  std::string image;
  bool readable = false;
  std::optional<std::int64_t> ocr_index_e3;
  std::optional<std::int64_t> ocr_confidence;
  std::optional<std::string> ocr_serial;
  std::int64_t created_at = 0;
};

class ReadingPhotosRepository {
 public:
  explicit ReadingPhotosRepository(Database& db) : m_db(db) {}

  std::int64_t create(const PhotoRow& row);
  // The photo without its image bytes.
  std::optional<PhotoRow> find(std::int64_t tenant_id, std::int64_t id);
  // The photo's image bytes; nothing when there is no such photo.
  std::optional<std::string> image(std::int64_t tenant_id, std::int64_t id);
  std::int64_t count_since(std::int64_t tenant_id, std::int64_t user_id, std::int64_t since);

 private:
  Database& m_db;
};

}  // namespace dv::store
