/*
 * Writes small PDF files by hand. simple_pdf lays out one page of left-aligned lines in standard
 * Helvetica, with Romanian letters reduced to plain ASCII. PdfPages gathers drawing operators per
 * page in top-left coordinates, and render() wraps them, with an optional watermark, in fonts
 * whose encoding gives the Romanian letters codes of their own. Both paths end in pdf_file, which
 * numbers the objects, records their byte offsets and writes the cross-reference table and
 * trailer.
 */
#include "domain/simple_pdf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace dv::domain {

namespace {

// The code points of the next UTF-8 character; advances `i`. Malformed bytes read as '?'.
std::uint32_t next_code_point(const std::string& s, size_t& i) {
  // The lead byte decides how many continuation bytes follow (1 to 3); e.g. "ă" as C4 83 gives
  // (0x04<<6)|0x03 = 0x103. A stray or missing continuation byte returns '?' and leaves i past the
  // bytes already read.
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

// Parentheses and backslash end or escape a PDF literal string, so each of them gets a backslash.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Romanian letters lose their marks, and typographic dashes and quotes become ASCII. Code points
// 0xA0..0xFF pass as single bytes, which WinAnsiEncoding shows as the same letters; everything
// else, control characters included, becomes '?'.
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

namespace {

// The file around numbered objects (object 1 is the catalog): header, bodies, cross-reference table
// and trailer, with `trailer_extra` added to the trailer's dictionary.
std::string pdf_file(const std::vector<std::string>& objects, const std::string& trailer_extra) {
  // Each offset is taken before its object is appended, so it points at "N 0 obj" as the
  // cross-reference table needs; object numbers are the vector index plus one.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The table starts with the free entry for object 0, hence Size is the object count plus one.
  // Each entry written by %010zu is 20 bytes including its trailing space and newline.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto off : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailer_extra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

std::string simple_pdf(const std::vector<PdfLine>& lines) {
  std::string content = "BT\n";
  // Lines start 800 points up the 842-point page and step down 1.6 times their size; e.g. sizes 12
  // then 10 put the second baseline at 780.8. Nothing wraps or starts a new page.
  double y = 800;
  for (const auto& line : lines) {
    char head[96];
    std::snprintf(head, sizeof head, "/%s %d Tf 1 0 0 1 56 %.1f Tm\n", line.bold ? "F2" : "F1", line.size, y);
    content += head;
    content += "(" + escape(to_pdf_text(line.text)) + ") Tj\n";
    y -= line.size * 1.6;
  }
  content += "ET\n";

  // Order fixes the object numbers that the references use: catalog 1, pages 2, page 3, fonts 4
  // and 5, content 6.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
      "/Contents 6 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  return pdf_file(objects, "");
}

namespace {

// Advance widths (thousandths of the size) of the standard Helvetica faces for the printable ASCII
// characters 32..126.
constexpr short kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778,
    722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278,
    278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr short kHelveticaBold[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667, 611, 778,
    722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333,
    278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// Codes left free (or little needed) by Windows-1252 that carry the Romanian letters instead.
constexpr const char* kDifferences =
    "[129 /Abreve 141 /abreve 142 /uni021B 143 /Scommaaccent 144 /scommaaccent 157 /uni021A]";

// A text string in UTF-16BE with its byte-order mark, so the document information keeps every letter.
std::string utf16_hex(const std::string& utf8) {
  // Code points above 0xFFFF become a surrogate pair; e.g. 0x1F600 minus 0x10000 is 0xF600, giving
  // D83D then DE00.
  std::string out = "<FEFF";
  char buf[8];
  size_t i = 0;
  while (i < utf8.size()) {
    auto cp = next_code_point(utf8, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(0xD800 + (cp >> 10)));
      out += buf;
      cp = 0xDC00 + (cp & 0x3FF);
    }
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
    out += buf;
  }
  return out + ">";
}

// The advance widths of codes 32..255 written out, so that a viewer substituting the standard face
// spaces the added Romanian letters (which the standard metrics do not list) like their base letters.
std::string widths(bool bold) {
  // Codes 32..126 take the table, and the codes kDifferences reassigns borrow their base letter's
  // width, e.g. 0x8E uses 't'. The punctuation codes that to_pdf_text_ro writes get fixed widths.
  // Codes 0xC0..0xDE and 0xDF..0xFF take A's or a's width, the 0xCC..0xCF and 0xEC..0xEF groups
  // take i's, and anything else takes 556.
  const auto& table = bold ? kHelveticaBold : kHelvetica;
  std::string out = " /FirstChar 32 /LastChar 255 /Widths [";
  for (int code = 32; code <= 255; ++code) {
    int w = 556;
    if (code <= 126) w = table[code - 32];
    else if (code == 0x81) w = table['A' - 32];
    else if (code == 0x8D) w = table['a' - 32];
    else if (code == 0x8F) w = table['S' - 32];
    else if (code == 0x90) w = table['s' - 32];
    else if (code == 0x9D) w = table['T' - 32];
    else if (code == 0x8E) w = table['t' - 32];
    else if (code == 0x84 || code == 0x93 || code == 0x94) w = bold ? 500 : 333;
    else if (code == 0x96 || code == 0xA0) w = code == 0xA0 ? 278 : 556;
    else if (code == 0x97) w = 1000;
    else if (code == 0x85) w = 1000;
    else if (code == 0xB7) w = 278;
    else if ((code >= 0xCC && code <= 0xCF) || (code >= 0xEC && code <= 0xEF)) w = table['i' - 32];
    else if (code >= 0xC0 && code <= 0xDE) w = table['A' - 32];
    else if (code >= 0xDF && code <= 0xFF) w = table['a' - 32];
    out += std::to_string(w) + (code < 255 ? " " : "");
  }
  return out + "]";
}

// Coordinates, sizes and grays are all written with two decimals, e.g. 0.82 or 786.00.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// Unlike to_pdf_text, this keeps the Romanian letters by writing the codes kDifferences assigns
// them. â and î need no case because they are already Latin-1 bytes, and dashes, quotes, ellipsis
// and euro take their Windows-1252 codes.
std::string to_pdf_text_ro(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto cp = next_code_point(utf8, i);
    switch (cp) {
      case 0x102: out += '\x81'; break;                 // Ă
      case 0x103: out += '\x8D'; break;                 // ă
      case 0x218: case 0x15E: out += '\x8F'; break;     // Ș Ş
      case 0x219: case 0x15F: out += '\x90'; break;     // ș ş
      case 0x21A: case 0x162: out += '\x9D'; break;     // Ț Ţ
      case 0x21B: case 0x163: out += '\x8E'; break;     // ț ţ
      case 0x2013: out += '\x96'; break;
      case 0x2014: out += '\x97'; break;
      case 0x201E: out += '\x84'; break;
      case 0x201C: out += '\x93'; break;
      case 0x201D: out += '\x94'; break;
      case 0x2026: out += '\x85'; break;
      case 0x20AC: out += '\x80'; break;
      default:
        if (cp >= 0x20 && cp < 0x7F) out += static_cast<char>(cp);
        else if (cp >= 0xA0 && cp <= 0xFF) out += static_cast<char>(cp);
        else out += '?';
    }
  }
  return out;
}

// The result is in points: table units times size over 1000. Bytes outside 32..126 count 556
// units, the same default that widths() uses.
double PdfPages::text_width(const std::string& utf8, double size, bool bold) {
  const auto& table = bold ? kHelveticaBold : kHelvetica;
  double units = 0;
  // The marks do not change a letter's width, so the unmarked text measures the same.
  for (unsigned char c : to_pdf_text(utf8)) units += (c >= 32 && c <= 126) ? table[c - 32] : 556;
  return units * size / 1000.0;
}

// Drawing before any new_page() opens the first page, so callers need not start one.
std::string& PdfPages::page() {
  if (m_pages.empty()) new_page();
  return m_pages.back();
}

void PdfPages::new_page() { m_pages.emplace_back(); }

// y is measured down from the page top and flipped with m_height. Right alignment moves x left by
// the full width and Center by half, so x names the right edge or the centre. Empty text draws
// nothing and opens no page.
void PdfPages::text(double x, double y, const std::string& utf8, double size, bool bold, PdfAlign align, double gray) {
  if (utf8.empty()) return;
  if (align != PdfAlign::Left) {
    const auto w = text_width(utf8, size, bold);
    x -= align == PdfAlign::Right ? w : w / 2;
  }
  auto& out = page();
  out += number(gray) + " g BT /" + (bold ? "F2 " : "F1 ") + number(size) + " Tf 1 0 0 1 " + number(x) + " " +
         number(m_height - y) + " Tm (" + escape(to_pdf_text_ro(utf8)) + ") Tj ET\n";
}

// Sets the stroke gray G, not the fill gray, and a line width; both stay in effect for later
// operators in the same page stream.
void PdfPages::rule(double x1, double y1, double x2, double y2, double line_width, double gray) {
  page() += number(gray) + " G " + number(line_width) + " w " + number(x1) + " " + number(m_height - y1) + " m " +
            number(x2) + " " + number(m_height - y2) + " l S\n";
}

// A PDF rectangle starts at its bottom-left corner, hence m_height - y - h, with y the band's top
// edge measured from the page top.
void PdfPages::band(double x, double y, double w, double h, double gray) {
  page() += number(gray) + " g " + number(x) + " " + number(m_height - y - h) + " " + number(w) + " " + number(h) +
            " re f\n";
}

// With no pages drawn, one empty page is still written. The watermark is put before each page's
// own content, so it is painted first and lies underneath.
std::string PdfPages::render(const std::string& title) const {
  std::vector<std::string> pages = m_pages.empty() ? std::vector<std::string>{""} : m_pages;
  std::string mark;
  if (!m_watermark.empty()) {
    // Centred on the page along its diagonal, in a light grey that leaves the figures readable.
    const double size = std::min(m_width, m_height) / 9.0;
    const double angle = std::atan2(m_height, m_width);
    const double w = text_width(m_watermark, size, true);
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = m_width / 2 - c * w / 2 + s * size / 3, y = m_height / 2 - s * w / 2 - c * size / 3;
    mark = "q 0.82 g BT /F2 " + number(size) + " Tf " + number(c) + " " + number(s) + " " + number(-s) + " " +
           number(c) + " " + number(x) + " " + number(y) + " Tm (" + escape(to_pdf_text_ro(m_watermark)) +
           ") Tj ET Q\n";
  }
  // Objects: 1 catalog, 2 page tree, 3 and 4 the fonts, 5 the information, then a page and its
  // content for every page.
  std::vector<std::string> objects(5);
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Page i is object 6+2i and its content 7+2i; e.g. the second page (i=1) is 8, with contents
    // 9.
    const auto page_id = 6 + 2 * i;
    kids += std::to_string(page_id) + " 0 R ";
    const auto content = mark + pages[i];
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(m_width) + " " + number(m_height) +
                      "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + std::to_string(page_id + 1) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  // Both fonts share this encoding, Windows-1252 with the kDifferences codes renamed to the
  // Romanian glyphs, which matches the bytes to_pdf_text_ro writes.
  const std::string encoding = "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences " +
                               std::string(kDifferences) + " >>";
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + encoding + widths(false) + " >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding " + encoding + widths(true) + " >>";
  objects[4] = "<< /Title " + utf16_hex(title) + " /Creator (DomusVera) /Producer (DomusVera) >>";

  // The trailer names object 5 as the document information, where the UTF-16 title lives.
  return pdf_file(objects, " /Info 5 0 R");
}

}  // namespace dv::domain
