// The photo of a meter sent from the reading portal: stored, read by the service's stand-in photo
// reading (domain/meters_photo.h: only an annotation carried inside the image is read; any other
// image is answered unreadable, without an index), and counted against a daily quota per person.
#include "app/service.h"
#include "domain/clock.h"
#include "domain/meters.h"
#include "domain/meters_photo.h"
#include "domain/validation.h"
#include "handlers/meters_handlers.h"
#include "handlers/meters_rules.h"
#include "handlers/reading_portal_access.h"
#include "store/readings_photos_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

// Photos a person may have read in one day; the reading costs the real service money.
constexpr std::int64_t kDailyPhotoReads = 20;
constexpr size_t kMaxPhotoBytes = 10 * 1024 * 1024;
// Below this confidence the digits are flagged for checking.
constexpr std::int64_t kSureConfidence = 75;

const char* content_type_of(domain::ImageKind kind) {
  switch (kind) {
    case domain::ImageKind::Png: return "image/png";
    case domain::ImageKind::Jpeg: return "image/jpeg";
    case domain::ImageKind::Webp: return "image/webp";
    default: return "";
  }
}

// Serials compared without case, blanks or dashes: "ar 40217" is "AR-40217".
std::string serial_key(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == ' ' || c == '-' || c == '_' || c == '.' || c == '/') continue;
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return out;
}

// The start of today in Romanian local time.
domain::UnixTime local_midnight(domain::UnixTime now) {
  const auto local = now + domain::bucharest_offset(now);
  return now - ((local % 86400) + 86400) % 86400;
}

}  // namespace

Reply read_portal_photo(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  if (!req.is_multipart_form_data() || !req.has_file("image"))
    throw HttpError(422, "Alege o poză a contorului.", {{"image", json::array({"Alege o poză a contorului."})}});
  std::optional<std::int64_t> meter_id;
  if (req.has_file("meter_id")) {
    const auto text = domain::trim(req.get_file_value("meter_id").content);
    if (!text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string::npos)
      meter_id = std::stoll(text);
  }
  const auto m = portal::portal_meter(service, access, caller.user.id, meter_id);
  const auto file = req.get_file_value("image");
  const auto kind = domain::image_kind(file.content);
  std::string problem;
  if (file.content.empty()) problem = "Poza e goală.";
  else if (file.content.size() > kMaxPhotoBytes) problem = "Poza are peste 10 MB; fă una mai mică.";
  else if (kind == domain::ImageKind::Unknown) problem = "Alege o poză JPG, PNG sau WebP.";
  if (!problem.empty()) throw HttpError(422, problem, {{"image", json::array({problem})}});

  store::ReadingPhotosRepository photos(service.db());
  const auto now = service.clock().now();
  if (photos.count_since(access.tenant.id, caller.user.id, local_midnight(now)) >= kDailyPhotoReads) {
    const std::string message = "Ai folosit azi toate cele " + std::to_string(kDailyPhotoReads) +
                                " citiri din poză. Scrie indexul de pe contor sau încearcă mâine.";
    return {429, {{"message", message}, {"code", "ocr_quota"}}};
  }

  const auto found = domain::read_photo_annotation(file.content);
  store::PhotoRow row;
  row.tenant_id = access.tenant.id;
  row.user_id = caller.user.id;
  row.meter_id = m.id;
  row.content_type = content_type_of(kind);
  row.image = file.content;
  row.readable = found && found->index_e3.has_value();
  if (found) {
    row.ocr_index_e3 = found->index_e3;
    row.ocr_confidence = found->confidence;
    row.ocr_serial = found->serial;
  }
  row.created_at = now;
  row.id = photos.create(row);

  json serial_matches = nullptr;
  if (row.ocr_serial && m.serial && !serial_key(*m.serial).empty())
    serial_matches = serial_key(*row.ocr_serial) == serial_key(*m.serial);
  json warning = nullptr;
  if (!row.readable) warning = "Nu am găsit un index lizibil în poză.";
  else if (row.ocr_confidence && *row.ocr_confidence < kSureConfidence)
    warning = "Unele cifre nu se văd clar; verifică indexul înainte să-l transmiți.";
  return {200,
          {{"data",
            {{"photo_id", row.id},
             {"readable", row.readable},
             {"proposed_index", row.readable ? json(meter_rules::quantity_json(*row.ocr_index_e3)) : json(nullptr)},
             {"confidence", row.readable && row.ocr_confidence ? json(*row.ocr_confidence) : json(nullptr)},
             {"serial", row.ocr_serial ? json(*row.ocr_serial) : json(nullptr)},
             {"serial_matches", serial_matches},
             {"warning", warning}}}}};
}

}  // namespace dv::handlers
