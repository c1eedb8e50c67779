// The photo reading of a meter in the substitute service. It does not recognise digits: it reads only
// an annotation carried inside the image (a PNG text chunk or a JPEG comment whose text starts with
// "meter-reading", then "index=…;serial=…;confidence=…"), which the test fixtures write. Any other
// image is reported unreadable, never given an invented index. No SQL, no HTTP.
#pragma once

#include <optional>
#include <string>

namespace dv::domain {

enum class ImageKind { Unknown, Png, Jpeg, Webp };

// The kind of image the bytes start with.
ImageKind image_kind(const std::string& bytes);

struct PhotoReading {
  std::optional<std::int64_t> index_e3;  // nothing when the annotation carries no readable index
  std::optional<std::string> serial;
  std::optional<std::int64_t> confidence;  // percent, 0–100
};

// The annotation of a PNG or JPEG image; nothing when the image carries none (or is damaged).
std::optional<PhotoReading> read_photo_annotation(const std::string& bytes);

}  // namespace dv::domain
