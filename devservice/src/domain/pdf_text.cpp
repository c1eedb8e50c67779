/*
 * Pulls text lines out of a PDF by scanning raw bytes rather than parsing objects. pdf_text_lines
 * finds each stream/endstream pair and inflates FlateDecode streams with zlib, emptying streams
 * with any other filter. Each stream that contains "BT" goes through read_content, which turns the
 * string operands of text operators into UTF-8 lines. pdf_text_pages cuts the file into one slice
 * per stream, runs pdf_text_lines on each slice, and keeps the slices that yield lines. Fonts and
 * encodings are not interpreted; each byte is read as Latin-1.
 */
#include "domain/pdf_text.h"

#include <zlib.h>

namespace dv::domain {

namespace {

// Streams above this size are not inflated: a text invoice is small, and a bomb must not fill memory.
constexpr size_t kMaxInflated = 8u << 20;

std::string inflate(const std::string& in) {
  z_stream zs{};
  // An init failure gives an empty result, the same as undecodable data.
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  // Stops once the output reaches 8 MiB (8 << 20). The last buffer can take it up to 16 KiB past
  // that.
  while (rc == Z_OK && out.size() < kMaxInflated) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = ::inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  }
  inflateEnd(&zs);
  // Z_BUF_ERROR, meaning input ran out before the stream end, and Z_OK, meaning the size cap was
  // hit, still return what was inflated. Other errors, such as corrupt data, give nothing.
  return rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR ? out : std::string();
}

// Latin-1 (WinAnsi for the letters that matter here) to UTF-8.
void append_latin1(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    // Two-byte UTF-8 encoding of a Latin-1 byte: 0xE9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Reads a literal string starting after '(' at i; leaves i after the closing ')'.
std::string literal(const std::string& s, size_t& i) {
  std::string out;
  // Balanced unescaped parentheses stay in the text; only the ')' that brings depth back to zero
  // ends the string.
  int depth = 1;
  while (i < s.size()) {
    char c = s[i++];
    if (c == '\\' && i < s.size()) {
      char e = s[i++];
      switch (e) {
        // \r, \b, \f and a backslash before a newline are dropped, and \t becomes a space.
        case 'n': out.push_back('\n'); break;
        case 'r': break;
        case 't': out.push_back(' '); break;
        case 'b': case 'f': break;
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            // Reads up to three octal digits: \351 gives 0xE9 (é). The & 0xFF keeps \777 within
            // one byte.
            for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
            append_latin1(out, static_cast<unsigned char>(v & 0xFF));
          } else {
            // \(, \) and \\, and any other escaped character, give the character itself.
            out.push_back(e);
          }
      }
    } else if (c == '(') {
      ++depth;
      out.push_back(c);
    } else if (c == ')') {
      if (--depth == 0) break;
      out.push_back(c);
    } else {
      append_latin1(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

// Walks one content stream: strings of Tj/TJ/'/" join into the current line; T*, Td, TD, Tm, ET and
// the quote operators end it.
void read_content(const std::string& s, std::vector<std::string>& lines) {
  std::string line;
  // Numbers, names and other operands are skipped by the final branch, so only string operands
  // collect here.
  std::string pending;  // strings read since the last operator
  auto flush = [&] {
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '(') {
      ++i;
      pending += literal(s, i);
    } else if (c == '[' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
      // A hex string: two digits a byte.
      ++i;
      std::string hex;
      while (i < s.size() && s[i] != '>') hex.push_back(s[i++]);
      // Steps over the closing '>'.
      ++i;
      auto digit = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      std::string digits;
      for (char h : hex)
        if (digit(h) >= 0) digits.push_back(h);
      // Characters that are not hex, such as spaces, are ignored. An odd final digit is dropped:
      // "<414>" gives "A".
      for (size_t k = 0; k + 1 < digits.size(); k += 2)
        append_latin1(pending, static_cast<unsigned char>(digit(digits[k]) * 16 + digit(digits[k + 1])));
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"' || c == '*') {
      // An operator token is a run of letters, '*', '\'' or '"', so "T*" and "Tj" are read whole.
      size_t j = i;
      while (j < s.size() && ((s[j] >= 'A' && s[j] <= 'Z') || (s[j] >= 'a' && s[j] <= 'z') || s[j] == '*' ||
                              s[j] == '\'' || s[j] == '"'))
        ++j;
      const std::string op = s.substr(i, j - i);
      i = j;
      if (op == "Tj" || op == "TJ") {
        // For TJ, the kerning numbers between array strings are skipped and the strings join
        // without spaces.
        line += pending;
      } else if (op == "'" || op == "\"") {
        // The quote operators move to a new line before showing text, so the current line is
        // closed first.
        flush();
        line += pending;
      } else if (op == "T*" || op == "Td" || op == "TD" || op == "Tm" || op == "ET" || op == "BT") {
        flush();
      }
      // Any operator, recognised or not, discards the strings gathered before it. A name such as
      // /F1 is read as the token "F" and only clears these strings.
      pending.clear();
    } else {
      ++i;
    }
  }
  // Keeps text that no line-ending operator followed.
  flush();
}

}  // namespace

std::vector<std::string> pdf_text_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while ((pos = bytes.find("stream", pos)) != std::string::npos) {
    // Steps over the "stream" inside "endstream".
    if (pos >= 3 && bytes.compare(pos - 3, 3, "end") == 0) {
      pos += 6;
      continue;
    }
    // The dictionary is taken as the text from the nearest "<<" before the keyword; filter names
    // are looked for only there.
    const size_t dict_start = bytes.rfind("<<", pos);
    const std::string dict = dict_start == std::string::npos ? "" : bytes.substr(dict_start, pos - dict_start);
    size_t data = pos + 6;
    // Skips the end-of-line after the keyword, either CRLF or LF.
    if (data < bytes.size() && bytes[data] == '\r') ++data;
    if (data < bytes.size() && bytes[data] == '\n') ++data;
    const size_t end = bytes.find("endstream", data);
    // A stream with no endstream ends the scan.
    if (end == std::string::npos) break;
    std::string content = bytes.substr(data, end - data);
    if (dict.find("/FlateDecode") != std::string::npos) content = inflate(content);
    else if (dict.find("/Filter") != std::string::npos) content.clear();  // images and other encodings
    // Only content streams carry text operators; fonts and images are skipped by what they hold.
    if (content.find("BT") != std::string::npos) read_content(content, lines);
    // Resumes after the 9 characters of "endstream".
    pos = end + 9;
  }
  return lines;
}

std::vector<std::vector<std::string>> pdf_text_pages(const std::string& pdf) {
  std::vector<std::vector<std::string>> pages;
  size_t from = 0;
  size_t end;
  while ((end = pdf.find("endstream", from)) != std::string::npos) {
    // The end == 0 test keeps end − 1 from wrapping around.
    const size_t keyword = end == 0 ? std::string::npos : pdf.rfind("stream", end - 1);
    // The keyword must fall after the previous endstream, so each slice holds exactly one stream.
    if (keyword != std::string::npos && keyword >= from) {
      const size_t dict = pdf.rfind("<<", keyword);
      // Starts the slice at the stream's dictionary when that lies within this segment, so
      // pdf_text_lines still sees its filter.
      const size_t slice_from = dict == std::string::npos || dict < from ? keyword : dict;
      auto lines = pdf_text_lines(pdf.substr(slice_from, end + 9 - slice_from));
      if (!lines.empty()) pages.push_back(std::move(lines));
    }
    // The next search starts after this endstream.
    from = end + 9;
  }
  return pages;
}

}  // namespace dv::domain
