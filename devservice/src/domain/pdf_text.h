// The text of a text PDF, as far as a simple reader can take it: the strings shown by the Tj and TJ
// operators of every content stream (plain or Flate-compressed), one line per text line. Scanned pages
// (images) give no text. Pure: bytes in, lines out.
#pragma once

#include <string>
#include <vector>

namespace dv::domain {

std::vector<std::string> pdf_text_lines(const std::string& bytes);

}  // namespace dv::domain
