// A one-page PDF of plain text lines in a standard font, for the service's own small documents (the
// stand-in payment confirmation). Romanian letters outside the standard font's encoding are written
// without their marks.
#pragma once

#include <string>
#include <vector>

namespace dv::domain {

struct PdfLine {
  std::string text;   // UTF-8
  int size = 11;      // points
  bool bold = false;
};

// A complete A4 PDF file holding the lines from the top, one under the other.
std::string simple_pdf(const std::vector<PdfLine>& lines);

// The text in the standard font's single-byte encoding (Windows-1252): Romanian marks dropped, other
// characters outside it written as "?".
std::string to_pdf_text(const std::string& utf8);

// Multi-page documents laid out by the caller: text placed at given points (left, right or centred),
// thin rules, grey bands and a diagonal watermark repeated on every page. Helvetica and Helvetica-Bold
// with an encoding that carries the Romanian letters ă, ș and ț besides Windows-1252, so diacritics
// print as written. Coordinates are in points from the page's top-left corner.
enum class PdfAlign { Left, Right, Center };

class PdfPages {
 public:
  PdfPages(double width, double height) : m_width(width), m_height(height) {}

  double width() const { return m_width; }
  double height() const { return m_height; }
  size_t page_count() const { return m_pages.size(); }

  void new_page();
  void text(double x, double y, const std::string& utf8, double size, bool bold = false,
            PdfAlign align = PdfAlign::Left, double gray = 0);
  void rule(double x1, double y1, double x2, double y2, double line_width = 0.5, double gray = 0);
  void band(double x, double y, double w, double h, double gray);
  // Written diagonally across every page, beneath everything else drawn on it.
  void set_watermark(const std::string& utf8) { m_watermark = utf8; }

  // The whole file; the title goes into the document information.
  std::string render(const std::string& title) const;

  // The printed width of the text in points.
  static double text_width(const std::string& utf8, double size, bool bold);

 private:
  std::string& page();
  double m_width;
  double m_height;
  std::vector<std::string> m_pages;
  std::string m_watermark;
};

// The text in PdfPages' single-byte encoding (Windows-1252 plus ă Ă ș Ș ț Ț, the cedilla forms read as
// the comma forms); characters outside it are written as "?".
std::string to_pdf_text_ro(const std::string& utf8);

}  // namespace dv::domain
