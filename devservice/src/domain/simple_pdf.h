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

}  // namespace dv::domain
