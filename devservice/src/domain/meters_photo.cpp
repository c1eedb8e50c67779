/*
 * Reads a meter reading only from a text annotation embedded in a PNG or JPEG image. image_kind
 * identifies the format from its leading signature bytes, and read_photo_annotation then passes
 * the image to a chunk walker (PNG) or a segment walker (JPEG). The first annotation whose payload
 * starts with the keyword and its separator goes to parse_fields, which fills only the fields it
 * can read. A length field that runs past the end makes the walker give up, so a damaged image
 * reads as having no annotation. WebP is recognised but never read.
 */
#include "domain/meters_photo.h"

#include <cstdint>

#include "domain/meters.h"

namespace dv::domain {

namespace {

constexpr const char* kKeyword = "meter-reading";

// Big-endian four-byte read starting at `at`. from_png calls it only after checking that at + 12
// fits in the buffer, so all four bytes exist.
std::uint32_t be32(const std::string& b, size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::string trim_text(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  // Cuts from the first to the last non-blank character: "  ab \n" gives a = 2 and last = 3, so
  // the result is "ab".
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// "index=1234.5;serial=AR-1;confidence=92": unknown keys are ignored, unreadable values left out.
PhotoReading parse_fields(const std::string& text) {
  PhotoReading r;
  size_t at = 0;
  // Uses `<=` so the piece after the last ';', or the whole text when there is none, is still
  // read. After that piece, at = size + 1 ends the loop. An empty piece, such as the one after a
  // trailing ';', has no '=' and is skipped.
  while (at <= text.size()) {
    auto end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const auto part = text.substr(at, end - at);
    at = end + 1;
    const auto eq = part.find('=');
    if (eq == std::string::npos) continue;
    const auto key = trim_text(part.substr(0, eq));
    const auto value = trim_text(part.substr(eq + 1));
    if (key == "index") {
      // A negative or unparsable index leaves index_e3 empty. A repeated key with a valid value
      // overwrites the earlier one.
      if (auto q = parse_quantity(value); q && *q >= 0) r.index_e3 = quantity_e3(*q);
    } else if (key == "serial" && !value.empty() && value.size() <= 50) {
      r.serial = value;
    } else if (key == "confidence") {
      // Rounded half up to a whole percent, so 91.5 gives 92. A value outside 0–100 leaves
      // confidence empty.
      if (auto q = parse_quantity(value); q && *q >= 0 && *q <= 100) r.confidence = static_cast<std::int64_t>(*q + 0.5);
    }
  }
  return r;
}

// The text after the keyword, when `payload` is an annotation.
std::optional<std::string> annotation_text(const std::string& payload, char separator) {
  // PNG tEXt data is the keyword, a NUL, then the text. The JPEG comment uses a space instead of
  // the NUL.
  const std::string head = std::string(kKeyword) + separator;
  if (payload.compare(0, head.size(), head) != 0) return std::nullopt;
  return payload.substr(head.size());
}

std::optional<PhotoReading> from_png(const std::string& b) {
  // Skips the 8-byte PNG signature. Each chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte CRC, hence the 12.
  size_t at = 8;
  while (at + 12 <= b.size()) {
    const auto length = be32(b, at);
    const auto type = b.substr(at + 4, 4);
    // Because the loop guard keeps at + 12 within size, this subtraction cannot go below zero.
    if (length > b.size() - at - 12) return std::nullopt;  // a chunk running past the end
    // Only a tEXt chunk that starts with the keyword is used, and the first such chunk wins. Other
    // tEXt chunks are stepped over, and CRCs are not checked.
    if (type == "tEXt")
      if (auto text = annotation_text(b.substr(at + 8, length), '\0')) return parse_fields(*text);
    if (type == "IEND") break;
    at += 12 + length;
  }
  return std::nullopt;
}

std::optional<PhotoReading> from_jpeg(const std::string& b) {
  // Starts after the 2-byte start-of-image marker.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xD9 || marker == 0xDA) break;  // end of image, or the compressed data begins
    // The big-endian segment length counts its own two bytes, so the payload is length − 2 bytes
    // starting at at + 4. A length of 2 means an empty payload.
    const size_t length = (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
    if (length < 2 || at + 2 + length > b.size()) return std::nullopt;
    if (marker == 0xFE)
      if (auto text = annotation_text(b.substr(at + 4, length - 2), ' ')) return parse_fields(*text);
    // The next marker follows the two marker bytes plus the length.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

ImageKind image_kind(const std::string& b) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return ImageKind::Png;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return ImageKind::Jpeg;
  // WebP is identified here, but read_photo_annotation returns nothing for it.
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return ImageKind::Webp;
  return ImageKind::Unknown;
}

std::optional<PhotoReading> read_photo_annotation(const std::string& bytes) {
  switch (image_kind(bytes)) {
    case ImageKind::Png: return from_png(bytes);
    case ImageKind::Jpeg: return from_jpeg(bytes);
    default: return std::nullopt;
  }
}

}  // namespace dv::domain
