#include "seed/meters_seed.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "store/apartments_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"
#include "store/meters_repository.h"
#include "store/readings_photos_repository.h"
#include "store/readings_repository.h"
#include "store/readings_submissions_repository.h"

namespace dv::seed {

namespace {

// How many months of readings come before the working month's one.
constexpr std::int64_t kMonthsBefore = 11;
// The first unit's cold-water meter was replaced this many months before the working month.
constexpr std::int64_t kReplacedMonthsAgo = 4;

std::string date_of(std::int64_t days) {
  int y = 0;
  unsigned m = 0, d = 0;
  domain::civil_from_days(days, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

std::int64_t days_of(const std::string& date) {
  return domain::days_from_civil(std::stoi(date.substr(0, 4)), static_cast<unsigned>(std::stoi(date.substr(5, 2))),
                                 static_cast<unsigned>(std::stoi(date.substr(8, 2))));
}

// A household's month: the working month's consumption, a little higher in winter, never zero.
std::int64_t month_consumption(std::int64_t base_e3, std::int64_t month, std::int64_t k) {
  const bool winter = month == 12 || month <= 2;
  const std::int64_t swing = ((k * 7 + month * 3) % 9) - 4;  // -4 … +4 percent
  return std::max<std::int64_t>(200, base_e3 * (100 + (winter ? 8 : 0) + swing) / 100);
}

// A second cold-water meter (in the kitchen) on some apartments. The apartment's water was read all
// along, so each month's consumption is shared between its two meters: the apartment's total, and
// with it every bill computed from it, stays what it was with one meter.
void second_cold_meters(store::Database& db, std::int64_t tenant_id, domain::UnixTime now) {
  std::optional<std::int64_t> cold;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(tenant_id))
    if (t.name == "Apă rece") cold = t.id;
  if (!cold) return;
  store::MetersRepository meters(db);
  store::ReadingsRepository readings(db);
  store::MeterQuery q;
  q.tenant_id = tenant_id;
  q.limit = 0;
  std::vector<std::int64_t> apartments;
  std::vector<store::MeterRow> firsts;
  for (const auto& m : meters.list(q).rows) {
    if (!m.is_active || std::find(apartments.begin(), apartments.end(), m.apartment_id) != apartments.end()) continue;
    apartments.push_back(m.apartment_id);
  }
  std::sort(apartments.begin(), apartments.end());
  for (const auto& m : meters.list(q).rows) {
    if (!m.is_active || m.utility_type_id != *cold || m.slot != 0) continue;
    const auto position = std::find(apartments.begin(), apartments.end(), m.apartment_id) - apartments.begin();
    if (position % 7 == 3 && position > 3) firsts.push_back(m);
  }
  for (auto first : firsts) {
    store::MeterRow second = first;
    second.slot = 1;
    second.serial = *first.serial + "-B";
    second.location = "Bucătărie";
    second.initial_index_e3 = 2000 + first.apartment_id * 311;
    second.replaced_by_meter_id.reset();
    second.created_at = now;
    second.id = meters.create(second);
    meters.update(second);  // the record's dates and notes, as the first meter's
    auto all = readings.of_meter(first.id, std::nullopt, std::nullopt, 1000, 0);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.period_year * 12 + a.period_month < b.period_year * 12 + b.period_month;
    });
    std::int64_t one = first.initial_index_e3, two = second.initial_index_e3;
    for (auto r : all) {
      const auto share = r.consumption_e3 * 2 / 5;
      auto kitchen = r;
      kitchen.id = 0;
      kitchen.meter_id = second.id;
      kitchen.consumption_e3 = share;
      two += share;
      kitchen.index_e3 = two;
      readings.save(kitchen);
      r.consumption_e3 -= share;
      one += r.consumption_e3;
      r.index_e3 = one;
      readings.save(r);
    }
  }
}

// A resident's photo of a water meter's counter showing `index_e3` (five whole digits on black, three
// decimals on grey), as a small grayscale PNG. The stand-in photo reading does not look at pixels:
// the seeded photo row carries what it "read".
std::string meters_seed_photo(std::int64_t index_e3) {
  constexpr int W = 176, H = 96;
  std::vector<std::uint8_t> px(static_cast<size_t>(W * H), 70);
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) px[static_cast<size_t>(y * W + x)] = v;
  };
  fill(6, 6, W - 6, H - 6, 226);
  fill(14, 76, 60, 80, 150);  // a printed line under the counter
  static const int kSegments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05lld%03lld", static_cast<long long>(index_e3 / 1000 % 100000),
                static_cast<long long>(index_e3 % 1000));
  for (int i = 0; i < 8; ++i) {
    const int x = 12 + i * 19 + (i >= 5 ? 4 : 0);
    fill(x, 26, x + 17, 66, i < 5 ? 25 : 105);
    const int seg = kSegments[digits[i] - '0'];
    const int lx = x + 3, rx = x + 14, ty = 30, my = 46, by = 62, w = 3;
    const std::uint8_t on = 245;
    if (seg & 0x01) fill(lx, ty, rx, ty + w, on);
    if (seg & 0x02) fill(rx - w, ty, rx, my + 1, on);
    if (seg & 0x04) fill(rx - w, my, rx, by, on);
    if (seg & 0x08) fill(lx, by - w, rx, by, on);
    if (seg & 0x10) fill(lx, my, lx + w, by, on);
    if (seg & 0x20) fill(lx, ty, lx + w, my + 1, on);
    if (seg & 0x40) fill(lx, my - 1, rx, my + 2, on);
  }
  // PNG with one stored (uncompressed) deflate block: the picture is small.
  std::string raw;
  for (int y = 0; y < H; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(&px[static_cast<size_t>(y * W)]), W);
  }
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    out += body;
    be32(out, crc ^ 0xFFFFFFFFu);
  };
  std::string ihdr;
  be32(ihdr, W);
  be32(ihdr, H);
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);
  std::string z = "\x78\x01";
  const auto len = static_cast<std::uint16_t>(raw.size());
  z.push_back('\x01');
  z.push_back(static_cast<char>(len & 0xFF));
  z.push_back(static_cast<char>(len >> 8));
  z.push_back(static_cast<char>(~len & 0xFF));
  z.push_back(static_cast<char>((~len >> 8) & 0xFF));
  z += raw;
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// The review's month (the portal's, today's) for the owner of apartment 6, who has an account: an
// index refused for a blurred photo and sent again with an unusual jump, a hot-water index with a
// photo whose reading differs from what was typed, and a convention proposal for the coming months.
void meters_seed_review(store::Database& db, std::int64_t tenant_id, domain::UnixTime now, std::int64_t current) {
  store::ApartmentQuery aq;
  aq.tenant_id = tenant_id;
  aq.search = "6";
  aq.per_page = 100;
  std::optional<store::ApartmentRow> home;
  for (const auto& a : store::ApartmentsRepository(db).list(aq).rows)
    if (a.number == "6") home = a;
  if (!home) return;
  std::optional<std::int64_t> user;
  for (const auto& r : home->residents)
    if (r.user_id) user = r.user_id;
  if (!user) return;
  std::optional<std::int64_t> cold, hot;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(tenant_id)) {
    if (t.name == "Apă rece") cold = t.id;
    if (t.name == "Apă caldă") hot = t.id;
  }
  store::MeterQuery q;
  q.tenant_id = tenant_id;
  q.apartment_id = home->id;
  q.limit = 0;
  store::ReadingsRepository readings(db);
  store::ReadingSubmissionsRepository submissions(db);
  const std::int64_t working = current - 1;
  for (const auto& m : store::MetersRepository(db).list(q).rows) {
    if (!m.is_active || m.slot != 0) continue;
    if (readings.at(m.id, current / 12, current % 12 + 1)) continue;
    const auto last = readings.at(m.id, working / 12, working % 12 + 1);
    if (!last || !last->index_e3) continue;
    store::SubmissionRow s;
    s.tenant_id = tenant_id;
    s.apartment_id = home->id;
    s.meter_id = m.id;
    s.period_year = current / 12;
    s.period_month = current % 12 + 1;
    s.user_id = *user;
    if (cold && m.utility_type_id == *cold) {
      s.consumption_e3 = last->consumption_e3;
      s.index_e3 = *last->index_e3 + s.consumption_e3;
      s.client_request_id = "seed-review-refused";
      s.created_at = now - 2 * 86400;
      s.id = submissions.submit(s);
      store::Decision refused;
      refused.status = "rejected";
      refused.reason = "Poza e neclară: cifrele nu se văd.";
      refused.at = now - 86400;
      submissions.decide(tenant_id, s.id, refused);
      s.consumption_e3 = last->consumption_e3 * 6;  // a leaking tap, or a digit too many
      s.index_e3 = *last->index_e3 + s.consumption_e3;
      s.client_request_id = "seed-review-jump";
      s.created_at = now - 3 * 3600;
      submissions.submit(s);
    } else if (hot && m.utility_type_id == *hot) {
      const auto consumption = last->consumption_e3 > 0 ? last->consumption_e3 : 1500;
      store::PhotoRow photo;
      photo.tenant_id = tenant_id;
      photo.user_id = *user;
      photo.meter_id = m.id;
      photo.content_type = "image/png";
      photo.readable = true;
      photo.ocr_index_e3 = *last->index_e3 + consumption;
      photo.ocr_confidence = 87;
      photo.image = meters_seed_photo(*photo.ocr_index_e3);
      photo.created_at = now - 5 * 3600;
      s.photo_id = store::ReadingPhotosRepository(db).create(photo);
      s.index_e3 = *photo.ocr_index_e3 + 1000;  // one unit more than the counter shows: a typo
      s.consumption_e3 = s.index_e3 - *last->index_e3;
      s.client_request_id = "seed-review-photo";
      s.created_at = photo.created_at;
      submissions.submit(s);
    }
  }
  if (!hot) return;
  store::ProposalRow p;
  p.tenant_id = tenant_id;
  p.apartment_id = home->id;
  p.user_id = *user;
  p.rule.utility_type_id = *hot;
  p.rule.rule_type = "fixed";
  p.rule.monthly_e3 = 1500;
  auto first_of = [](std::int64_t index) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-%02lld-01", static_cast<long long>(index / 12),
                  static_cast<long long>(index % 12 + 1));
    return std::string(text);
  };
  // The four months after this one: from the first day of the next to the last day of the fourth.
  p.rule.valid_from = first_of(current + 1);
  p.rule.valid_until = date_of(days_of(first_of(current + 5)) - 1);
  p.reason = "Lucrez în străinătate patru luni; nu poate citi nimeni contorul de apă caldă.";
  p.created_at = now - 26 * 3600;
  store::ConventionsRepository(db).propose(p);
}

}  // namespace

void seed_meter_history(store::Database& db, std::int64_t tenant_id, domain::UnixTime now) {
  store::MetersRepository meters(db);
  store::ReadingsRepository readings(db);
  const auto today = domain::bucharest_date(now);
  const std::int64_t current = std::stoll(today.substr(0, 4)) * 12 + std::stoll(today.substr(5, 2)) - 1;
  const std::int64_t working = current - 1;  // the month the distribution's seed read
  auto year_of = [](std::int64_t index) { return index / 12; };
  auto month_of = [](std::int64_t index) { return index % 12 + 1; };
  auto date_in = [&](std::int64_t index) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-%02lld-25", static_cast<long long>(year_of(index)),
                  static_cast<long long>(month_of(index)));
    return std::string(text);
  };

  store::MeterQuery q;
  q.tenant_id = tenant_id;
  q.limit = 0;
  const auto page = meters.list(q);
  std::int64_t k = 0;
  for (auto m : page.rows) {
    ++k;
    auto last = readings.at(m.id, year_of(working), month_of(working));
    if (!last || !last->index_e3) continue;
    const bool replaced = k == 1;  // the first apartment's first meter
    const std::int64_t months = replaced ? kReplacedMonthsAgo - 1 : kMonthsBefore;

    // Walk back from the working month: each earlier month ends where the next one started.
    std::int64_t index = m.initial_index_e3;
    std::vector<store::ReadingRow> earlier;
    for (std::int64_t i = 1; i <= months; ++i) {
      const auto period = working - i;
      store::ReadingRow r;
      r.tenant_id = tenant_id;
      r.meter_id = m.id;
      r.period_year = year_of(period);
      r.period_month = month_of(period);
      r.consumption_e3 = month_consumption(last->consumption_e3, r.period_month, k);
      r.index_e3 = index;
      r.reading_date = date_in(period);
      r.created_at = now;
      index -= r.consumption_e3;
      earlier.push_back(r);
    }
    for (const auto& r : earlier) readings.save(r);
    m.initial_index_e3 = index;
    m.calibration_date = "2021-04-01";
    m.next_calibration_date = "2027-04-01";
    if (k == 2) m.next_calibration_date = date_of(days_of(today) + 40);  // due soon
    if (k == 4) m.next_calibration_date = date_of(days_of(today) - 20);  // already past
    if (replaced) m.installed_at = date_in(working - kReplacedMonthsAgo);
    meters.update(m);

    if (!replaced) continue;
    // The meter it replaced: read until its final month, then closed with its final index.
    store::MeterRow old = m;
    old.serial = *m.serial + "-V";
    old.initial_index_e3 = 12000;
    old.installed_at = "2016-05-10";
    old.calibration_date = "2016-05-10";
    old.next_calibration_date = "2021-05-10";
    old.created_at = now;
    old.id = meters.create(old);
    std::int64_t old_index = old.initial_index_e3 + 520000;
    for (std::int64_t period = working - kMonthsBefore; period <= working - kReplacedMonthsAgo; ++period) {
      store::ReadingRow r;
      r.tenant_id = tenant_id;
      r.meter_id = old.id;
      r.period_year = year_of(period);
      r.period_month = month_of(period);
      r.consumption_e3 = month_consumption(last->consumption_e3, r.period_month, k);
      old_index += r.consumption_e3;
      r.index_e3 = old_index;
      r.reading_date = date_in(period);
      r.created_at = now;
      readings.save(r);
    }
    meters.retire(old.id, date_in(working - kReplacedMonthsAgo), "Contor înlocuit", old_index, m.id);
  }

  second_cold_meters(db, tenant_id, now);

  // The current month is under way: about two apartments in three are read (never the first six,
  // which keep the month open for trying the grid), and one reading stands out as a jump.
  const auto fresh = meters.list(q);
  std::vector<std::int64_t> apartments;
  for (const auto& m : fresh.rows)
    if (m.is_active && std::find(apartments.begin(), apartments.end(), m.apartment_id) == apartments.end())
      apartments.push_back(m.apartment_id);
  std::sort(apartments.begin(), apartments.end());
  bool jumped = false;
  for (const auto& m : fresh.rows) {
    if (!m.is_active) continue;
    const auto position = std::find(apartments.begin(), apartments.end(), m.apartment_id) - apartments.begin();
    if (position < 6 || position % 3 == 2) continue;
    auto last = readings.at(m.id, year_of(working), month_of(working));
    if (!last || !last->index_e3) continue;
    const bool jump = position == 7 && !jumped;
    jumped = jumped || jump;
    store::ReadingRow r;
    r.tenant_id = tenant_id;
    r.meter_id = m.id;
    r.period_year = year_of(current);
    r.period_month = month_of(current);
    r.consumption_e3 = jump ? last->consumption_e3 * 6 : month_consumption(last->consumption_e3, r.period_month, position);
    r.index_e3 = *last->index_e3 + r.consumption_e3;
    r.reading_date = today;
    r.is_anomaly = jump;
    r.created_at = now;
    readings.save(r);
  }

  // Unit 5 is billed on a convention for cold water in months without a reading, decided by the
  // general assembly: its meter has not been read this month.
  std::optional<std::int64_t> cold;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(tenant_id))
    if (t.name == "Apă rece") cold = t.id;
  store::ApartmentQuery aq;
  aq.tenant_id = tenant_id;
  aq.search = "5";
  aq.per_page = 100;
  for (const auto& a : store::ApartmentsRepository(db).list(aq).rows) {
    if (a.number != "5" || !cold) continue;
    store::ConventionRow c;
    c.tenant_id = tenant_id;
    c.apartment_id = a.id;
    c.rule.utility_type_id = *cold;
    c.rule.rule_type = "fixed";
    c.rule.monthly_e3 = 4500;
    char from[32];
    std::snprintf(from, sizeof from, "%04lld-%02lld-01", static_cast<long long>(year_of(working - 3)),
                  static_cast<long long>(month_of(working - 3)));
    c.rule.valid_from = from;
    c.basis = "Hotărârea AGA nr. 3/2025";
    c.reason = "Contorul nu poate fi citit: acces refuzat în apartament.";
    c.approved_by = c.basis;
    c.created_at = now;
    store::ConventionsRepository(db).create(c);
  }

  meters_seed_review(db, tenant_id, now, current);
}

}  // namespace dv::seed
