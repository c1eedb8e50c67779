/*
 * Checks and reads the records of an apartment's people. check_person gathers one message per
 * failing field into a map keyed by field name, using the quality and CNP rules defined here and
 * the length, e-mail and date helpers it includes. has_moved_out and parse_share stand alone and
 * read a resident's status on a day and a co-owner's share.
 */
#include "domain/residents.h"

#include <charconv>
#include <cmath>

#include "domain/association_settings.h"
#include "domain/validation.h"

namespace dv::domain {

bool is_person_quality(const std::string& quality) {
  return quality == "owner" || quality == "tenant" || quality == "family_member" || quality == "other";
}

bool is_valid_cnp(const std::string& cnp) {
  // Size is checked first, so cnp[0] is read only on a 13-byte string.
  if (cnp.size() != 13 || cnp[0] == '0') return false;
  for (char c : cnp)
    if (c < '0' || c > '9') return false;
  return true;
}

std::map<std::string, std::string> check_person(const PersonFields& p, bool last_name_required) {
  std::map<std::string, std::string> errors;
  // emplace keeps the first message stored for a field, and the if/else chains below give each
  // field at most one.
  auto fail = [&](const std::string& field, const std::string& message) { errors.emplace(field, message); };
  if (p.first_name.empty()) fail("first_name", "Scrie prenumele.");
  else if (utf8_length(p.first_name) > 100) fail("first_name", "Prenumele nu poate depăși 100 de caractere.");
  if (!p.last_name) {
    if (last_name_required) fail("last_name", "Scrie numele de familie.");
  } else if (utf8_length(*p.last_name) > 100) {
    fail("last_name", "Numele nu poate depăși 100 de caractere.");
  }
  if (!is_person_quality(p.quality)) fail("quality", "Alege calitatea persoanei.");
  if (p.cnp && !is_valid_cnp(*p.cnp)) fail("cnp", "CNP-ul are 13 cifre și nu începe cu 0.");
  if (p.id_series && utf8_length(*p.id_series) > 10) fail("id_series", "Seria actului are cel mult 10 caractere.");
  if (p.id_number && utf8_length(*p.id_number) > 20) fail("id_number", "Numărul actului are cel mult 20 de caractere.");
  if (p.phone && utf8_length(*p.phone) > 20) fail("phone", "Telefonul are cel mult 20 de caractere.");
  if (p.phone_secondary && utf8_length(*p.phone_secondary) > 20)
    fail("phone_secondary", "Telefonul are cel mult 20 de caractere.");
  if (p.contact_email && !is_valid_email(*p.contact_email)) fail("contact_email", "Adresa de e-mail nu pare corectă.");
  if (p.move_in_date && !is_calendar_date(*p.move_in_date)) fail("move_in_date", "Alege o dată validă.");
  if (p.move_out_date && !is_calendar_date(*p.move_out_date)) fail("move_out_date", "Alege o dată validă.");
  else if (p.move_out_date && p.move_in_date && is_calendar_date(*p.move_in_date) && *p.move_out_date <= *p.move_in_date)
    fail("move_out_date", "Data plecării trebuie să fie după data mutării.");
  return errors;
}

bool has_moved_out(const std::optional<std::string>& move_out_date, const std::string& today) {
  // Only the first ten characters are compared, so a value with a time after the date counts by
  // its day; a move-out equal to today already counts as moved out.
  return move_out_date && !move_out_date->empty() && move_out_date->substr(0, 10) <= today;
}

std::optional<double> parse_share(const std::string& text) {
  std::string s = trim(text);
  // Only the first comma becomes a point, so "33,5" reads as 33.5. from_chars must consume the
  // whole text and the value must be finite, so "33,5%" and "1,2,3" give nothing.
  if (auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace dv::domain
