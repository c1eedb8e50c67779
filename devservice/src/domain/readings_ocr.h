// The readings a text document names, one per line that carries a meter serial and an index: the
// service's stand-in for recognising a photographed reading sheet. It reads only the text a PDF
// already holds; it never guesses digits from pictures. Pure: lines in, rows out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

struct OcrReading {
  std::string apartment;  // empty when the line names none
  std::string building;
  std::string staircase;
  std::string serial;
  double new_index = 0;   // rounded to 3 decimals
  int page = 1;
};

// A serial reduced to what comparing needs: lower-case letters and digits, leading zeros removed
// ("00123-A" and "123a" give "123a"; a lone 0 stays).
std::string reading_serial_key(const std::string& serial);

// The readings of a document; pages[i] holds the text lines of page i + 1. A line gives a reading when
// it names a serial (after "serie"/"seria"/"serial", or a token the association knows as a serial)
// and an index (after "index", else the last number on the line that is not the apartment or the
// serial). At most 5000 readings.
std::vector<OcrReading> read_meter_readings(const std::vector<std::vector<std::string>>& pages,
                                            const std::function<bool(const std::string& serial_key)>& known_serial);

}  // namespace dv::domain
