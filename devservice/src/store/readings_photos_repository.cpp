/*
 * Stores photos sent with readings and reads them back per association: every query filters on
 * tenant_id as well as id, so a photo of another association reads as absent. The image bytes are
 * written on creation but read back only through image(), which keeps find() light.
 */
#include "store/readings_photos_repository.h"

namespace dv::store {

// Binds the ten columns in the insert's order, image included, and returns the id the database
// assigned to the new row.
std::int64_t ReadingPhotosRepository::create(const PhotoRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO reading_photos (tenant_id, user_id, meter_id, content_type, image, readable, ocr_index_e3, "
      "ocr_confidence, ocr_serial, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.user_id).bind(3, row.meter_id).bind(4, row.content_type).bind(5, row.image);
  st.bind(6, row.readable).bind(7, row.ocr_index_e3).bind(8, row.ocr_confidence).bind(9, row.ocr_serial);
  st.bind(10, row.created_at);
  st.run();
  return m_db.last_insert_id();
}

std::optional<PhotoRow> ReadingPhotosRepository::find(std::int64_t tenant_id, std::int64_t id) {
  // The image column is left out of this select, so the returned row's image stays empty.
  auto st = m_db.prepare(
      "SELECT id, tenant_id, user_id, meter_id, content_type, readable, ocr_index_e3, ocr_confidence, ocr_serial, "
      "created_at FROM reading_photos WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  PhotoRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.user_id = st.integer(2);
  r.meter_id = st.integer(3);
  r.content_type = st.text(4);
  r.readable = st.integer(5) != 0;
  r.ocr_index_e3 = st.opt_integer(6);
  r.ocr_confidence = st.opt_integer(7);
  r.ocr_serial = st.opt_text(8);
  r.created_at = st.integer(9);
  return r;
}

std::optional<std::string> ReadingPhotosRepository::image(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT image FROM reading_photos WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::int64_t ReadingPhotosRepository::count_since(std::int64_t tenant_id, std::int64_t user_id, std::int64_t since) {
  // created_at >= since also counts a photo made exactly at `since`; COUNT(*) yields one row even
  // when nothing matches, so the single step needs no check.
  auto st = m_db.prepare("SELECT COUNT(*) FROM reading_photos WHERE tenant_id = ? AND user_id = ? AND created_at >= ?");
  st.bind(1, tenant_id).bind(2, user_id).bind(3, since);
  st.step();
  return st.integer(0);
}

}  // namespace dv::store
