// The text of a text PDF, as far as a simple reader can take it: the strings shown by the Tj and TJ
// operators of every content stream (plain or Flate-compressed), one line per text line. Scanned pages
// (images) give no text. Pure: bytes in, lines out.
#pragma once

#include <string>
#include <vector>

namespace dv::domain {

std::vector<std::string> pdf_text_lines(const std::string& bytes);

// The text lines of each page. Every content stream that carries text counts as one page: the simple
// reader does not follow the page tree, and a document's pages keep their streams in order.
std::vector<std::vector<std::string>> pdf_text_pages(const std::string& pdf);

}  // namespace dv::domain
