#include "domain/simple_pdf.h"

#include <cstdint>
#include <cstdio>

namespace dv::domain {

namespace {

// The code points of the next UTF-8 character; advances `i`. Malformed bytes read as '?'.
std::uint32_t next_code_point(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string to_pdf_text(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto cp = next_code_point(utf8, i);
    switch (cp) {
      case 0x103: case 0xE2: out += 'a'; break;   // ă â
      case 0x102: case 0xC2: out += 'A'; break;   // Ă Â
      case 0xEE: out += 'i'; break;               // î
      case 0xCE: out += 'I'; break;               // Î
      case 0x219: case 0x15F: out += 's'; break;  // ș ş
      case 0x218: case 0x15E: out += 'S'; break;  // Ș Ş
      case 0x21B: case 0x163: out += 't'; break;  // ț ţ
      case 0x21A: case 0x162: out += 'T'; break;  // Ț Ţ
      case 0x2013: case 0x2014: out += '-'; break;
      case 0x201E: case 0x201D: case 0x201C: out += '"'; break;
      default:
        if (cp >= 0x20 && cp < 0x7F) out += static_cast<char>(cp);
        else if (cp >= 0xA0 && cp <= 0xFF) out += static_cast<char>(cp);
        else out += '?';
    }
  }
  return out;
}

std::string simple_pdf(const std::vector<PdfLine>& lines) {
  std::string content = "BT\n";
  double y = 800;
  for (const auto& line : lines) {
    char head[96];
    std::snprintf(head, sizeof head, "/%s %d Tf 1 0 0 1 56 %.1f Tm\n", line.bold ? "F2" : "F1", line.size, y);
    content += head;
    content += "(" + escape(to_pdf_text(line.text)) + ") Tj\n";
    y -= line.size * 1.6;
  }
  content += "ET\n";

  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
      "/Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto off : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace dv::domain
