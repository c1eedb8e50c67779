// The heat cost engine, as a table of worked examples with the amounts each apartment pays, plus the
// invariants every split keeps: each component and the whole add up to the invoice to the ban (and to
// the thousandth of a Gcal), and common + connected + disconnected is the invoice.
#include <gtest/gtest.h>

#include <numeric>

#include "domain/heat_engine.h"

namespace dv::domain::heat {
namespace {

Line line(std::int64_t id, State state, double area, double set = 0) {
  Line l;
  l.apartment_id = id;
  l.label = "Ap. " + std::to_string(id);
  l.state = state;
  l.useful_area = area;
  l.set_value = set;
  return l;
}

Line with_allocator(Line l) {
  l.has_repartitor = true;
  return l;
}

Line partial(Line l, std::int64_t connected, std::int64_t total) {
  l.radiators_connected = connected;
  l.radiators_total = total;
  return l;
}

Config config(const std::string& method, std::vector<Line> lines) {
  Config c;
  c.method = method;
  c.lines = std::move(lines);
  return c;
}

Config set_example(double association_set) {
  auto c = config("ordin483_set", {line(1, State::Connected, 50, 50), line(2, State::Connected, 60, 60),
                                   line(3, State::Connected, 70, 70), line(4, State::DisconnectedPipes, 50, 5),
                                   line(5, State::DisconnectedNoPipes, 50, 0)});
  c.total_heated_area = association_set;
  c.common_area_set = 15;
  return c;
}

Config ordin7_example() {
  auto c = config("ordin7_repartitoare",
                  {with_allocator(line(1, State::Connected, 50)), with_allocator(line(2, State::Connected, 60)),
                   with_allocator(line(3, State::Connected, 70)), line(4, State::DisconnectedPipes, 40)});
  c.settings.temperature_zone = "temperate";
  c.settings.common_percent_mode = "manual";
  c.settings.common_percent_manual = 40;
  return c;
}

Invoice invoice(Bani cost, MilliGcal energy, std::map<std::int64_t, double> readings = {}) {
  Invoice i;
  i.year = 2026;
  i.month = 2;
  i.cost = cost;
  i.energy = energy;
  i.readings = std::move(readings);
  return i;
}

std::vector<Bani> costs(const Result& r) {
  std::vector<Bani> out;
  for (const auto& a : r.apartments) out.push_back(a.cost_share);
  return out;
}

// Every column and the whole add up exactly, whatever the method.
void expect_adds_up(const Result& r, const Invoice& inv, const std::string& name) {
  ASSERT_FALSE(r.error) << name << ": " << *r.error;
  EXPECT_EQ(r.allocated_cost, inv.cost) << name;
  EXPECT_EQ(r.allocated_energy, inv.energy) << name;
  EXPECT_EQ(r.cost_common + r.cost_connected + r.cost_disconnected, inv.cost) << name;
  EXPECT_EQ(r.energy_common + r.energy_connected + r.energy_disconnected, inv.energy) << name;
  Bani component_sum = 0;
  for (const auto& [key, total] : r.cost_totals) {
    Bani column = 0;
    for (const auto& a : r.apartments) {
      auto it = a.cost.find(key);
      if (it != a.cost.end()) column += it->second;
    }
    EXPECT_EQ(column, total) << name << " column " << key;
    component_sum += total;
  }
  EXPECT_EQ(component_sum, inv.cost) << name;
  for (const auto& a : r.apartments) {
    const Bani parts = std::accumulate(a.cost.begin(), a.cost.end(), Bani{0},
                                       [](Bani s, const auto& kv) { return s + kv.second; });
    EXPECT_EQ(parts, a.cost_share) << name << " apartment " << a.apartment_id;
  }
}

TEST(HeatEngine, WorkedExamplesAddUpToTheBan) {
  auto set_loss = set_example(200);
  set_loss.loss_percent = 3;
  auto equal_areas = config("suprafata_utila", {line(1, State::Connected, 60), line(2, State::Connected, 60),
                                                 line(3, State::Connected, 60)});
  auto ordin7_missing = ordin7_example();
  auto free_pipes = config("suprafata_utila", {line(1, State::Connected, 50), line(2, State::Connected, 50),
                                               line(3, State::DisconnectedPipes, 50), line(4, State::DisconnectedNoPipes, 50)});
  free_pipes.settings.common_percent_manual = 20;
  free_pipes.settings.disconnected_pipes_percent = 50;
  auto half_radiators = config("ordin483_set", {partial(line(1, State::Partial, 50, 100), 2, 4),
                                                line(2, State::Connected, 50, 50)});
  auto meters = config("contoare_individuale", {line(1, State::Connected, 50), line(2, State::Connected, 50)});
  auto legacy = config("set", {line(1, State::Connected, 0, 60), line(2, State::DisconnectedPipes, 0, 40)});
  legacy.total_heated_area = 110;
  legacy.common_area_set = 10;

  struct Case {
    const char* name;
    Config config;
    Invoice invoice;
    std::vector<Bani> expected;
  };
  const Case cases[] = {
      {"SET: T 200 = 180 connected + 5 pipes + 15 common, 5.250 lei", set_example(200), invoice(525000, 10500),
       {138281, 165938, 193594, 20156, 7031}},
      {"allocators at a manual 40 %, the fourth disconnected", ordin7_example(),
       invoice(100000, 2000, {{1, 100}, {2, 200}, {3, 300}}), {19091, 30909, 42727, 7273}},
      {"100 lei over three equal areas: the first takes the extra ban", equal_areas, invoice(10000, 1000),
       {3334, 3333, 3333}},
      // Block average 300 units over 110 m² read → 70 m² × 2,7272… = 190,9 units for apartment 3.
      {"a missing reading is the block average per m²", ordin7_missing,
       invoice(100000, 2000, {{1, 100}, {2, 200}}), {21313, 35354, 36060, 7273}},
      // 20 % common by area (25 lei each); 80 lei by area over 50 + 50 + half of 50.
      {"free method: pipes at half the base, common by area", free_pipes, invoice(10000, 1000),
       {3700, 3700, 2100, 500}},
      {"partial line pays for its remaining radiators", half_radiators, invoice(10000, 1000), {5000, 5000}},
      // 1,5 + 0,5 Gcal metered of 2,5: 0,5 common by area, each its own Gcal at 40 lei.
      {"individual meters: own Gcal × price plus the common rest", meters,
       invoice(10000, 2500, {{1, 1.5}, {2, 0.5}}), {7000, 3000}},
      // Common 10/110 of 1.100 lei = 100 by SET 60/40, the rest 1.000 by SET too.
      {"old SET formula", legacy, invoice(110000, 1100), {66000, 44000}},
  };
  for (const auto& c : cases) {
    const auto r = calculate(c.config, c.invoice);
    expect_adds_up(r, c.invoice, c.name);
    EXPECT_EQ(costs(r), c.expected) << c.name;
  }
  // Losses come off the invoice first, by useful area of everyone; the rest still adds up.
  const auto with_loss = calculate(set_loss, invoice(525000, 10500));
  expect_adds_up(with_loss, invoice(525000, 10500), "SET with 3 % losses");
  EXPECT_EQ(with_loss.cost_totals.at("loss"), 15750);
}

TEST(HeatEngine, SetDifferenceGoesToTheConnected) {
  // T 220 typed against components of 200: the 20 missing go to the connected, by their SET.
  const auto r = calculate(set_example(220), invoice(525000, 10500));
  expect_adds_up(r, invoice(525000, 10500), "T − S");
  EXPECT_NEAR(*r.parameters.x1, 200.0 / 220, 1e-12);
  EXPECT_NEAR(*r.parameters.x3, 15.0 / 220, 1e-12);
  const Bani connected = r.apartments[0].cost.at("fixed") + r.apartments[1].cost.at("fixed") + r.apartments[2].cost.at("fixed");
  EXPECT_EQ(connected, r.cost_totals.at("fixed"));
  EXPECT_EQ(r.cost_totals.at("fixed"), 477273);  // 5.250 × 200/220
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_EQ(r.warnings[0].message, "SET-ul asociației diferă de suma componentelor. Diferența se alocă apartamentelor branșate.");

  // Within 1 % no note; below the components the sum is used.
  EXPECT_TRUE(calculate(set_example(201), invoice(525000, 10500)).warnings.empty());
  const auto smaller = calculate(set_example(150), invoice(525000, 10500));
  EXPECT_EQ(costs(smaller), (std::vector<Bani>{138281, 165938, 193594, 20156, 7031}));
}

TEST(HeatEngine, Annex2BandsByZoneMonthAndDisconnectionDegree) {
  struct Case {
    const char* zone;
    int month;
    double degree;
    double percent;
    const char* band;
  };
  const Case cases[] = {
      {"temperate", 1, 0, 35, "XII–II"},     {"temperate", 12, 9.99, 35, "XII–II"},
      {"temperate", 2, 10, 40, "XII–II"},    {"temperate", 1, 24.99, 40, "XII–II"},
      {"temperate", 1, 25, 45, "XII–II"},    {"temperate", 1, 40, 50, "XII–II"},
      {"temperate", 11, 0, 40, "XI, III"},   {"temperate", 3, 30, 50, "XI, III"},
      {"temperate", 10, 0, 45, "X, IV–IX"},  {"temperate", 4, 100, 60, "X, IV–IX"},
      {"cold", 1, 0, 30, "XII–II"},          {"cold", 3, 45, 50, "XI, III"},
      {"cold", 10, 12, 45, "X, IV–IX"},
  };
  for (const auto& c : cases) {
    const auto r = annex2_common_percent(c.zone, c.month, c.degree);
    EXPECT_EQ(r.percent, c.percent) << c.zone << " " << c.month << " " << c.degree;
    EXPECT_EQ(r.month_band, c.band) << c.zone << " " << c.month << " " << c.degree;
  }
  // The table drives the split: the example block is 40 m² disconnected of 220 (18,18 %) in February.
  auto table = ordin7_example();
  table.settings.common_percent_mode = "table";
  const auto r = calculate(table, invoice(100000, 2000, {{1, 100}, {2, 200}, {3, 300}}));
  expect_adds_up(r, invoice(100000, 2000), "table percent");
  EXPECT_EQ(*r.parameters.common_percent, 40);
  EXPECT_NEAR(*r.parameters.disconnection_degree, 18.18, 1e-9);
  EXPECT_EQ(r.cost_totals.at("common"), 40000);
}

TEST(HeatEngine, AllocatorRulesForMissingReadingsAndMissingAllocators) {
  auto c = ordin7_example();
  c.lines[2].has_repartitor = false;  // 70 m², no SET: 2 × R_max × area
  c.lines[2].set_value = 0;
  const auto r = calculate(c, invoice(100000, 2000, {{1, 100}, {2, 200}}));
  expect_adds_up(r, invoice(100000, 2000), "no allocator");
  // R_max = 200 / 60 units per m²; 2 × R_max × 70 = 466,67 units.
  ASSERT_TRUE(r.apartments[2].units);
  EXPECT_NEAR(*r.apartments[2].units, 2 * 200.0 / 60 * 70, 1e-9);
  EXPECT_TRUE(r.apartments[2].estimated);
  EXPECT_FALSE(r.apartments[3].units);  // disconnected: no individual consumption
  EXPECT_EQ(r.apartments[3].cost.count("variable"), 0u);

  // A cap of 1,5 × the average per m² holds the heaviest consumer down.
  auto capped = ordin7_example();
  capped.settings.cap_multiple_of_average = 1.5;
  const auto rc = calculate(capped, invoice(100000, 2000, {{1, 10}, {2, 10}, {3, 600}}));
  expect_adds_up(rc, invoice(100000, 2000), "cap");
  const double average = 620.0 / 180;
  EXPECT_NEAR(*rc.apartments[2].units, 1.5 * average * 70, 1e-9);
}

TEST(HeatEngine, RefusesWhatCannotBeSplitAndNeverLosesABan) {
  EXPECT_EQ(*calculate(config("ordin483_set", {line(1, State::Connected, 50)}), invoice(1000, 100)).error,
            "Metoda SET are nevoie de SET-urile din tabelul centralizator (apartamente și spații comune).");
  EXPECT_TRUE(calculate(config("suprafata_utila", {}), invoice(1000, 100)).error);
  EXPECT_TRUE(calculate(config("necunoscuta", {line(1, State::Connected, 50)}), invoice(1000, 100)).error);

  // No readings at all: the variable part has no base and goes by area instead of vanishing.
  const auto r = calculate(ordin7_example(), invoice(100001, 2001));
  expect_adds_up(r, invoice(100001, 2001), "no readings");
  // Everyone disconnected under a free method: the base part falls back to areas too.
  auto off = config("volum", {line(1, State::DisconnectedNoPipes, 30), line(2, State::DisconnectedNoPipes, 70)});
  expect_adds_up(calculate(off, invoice(777, 13)), invoice(777, 13), "all disconnected");
  // Awkward thirds across many components still add up.
  auto mixed = config("mixt", {line(1, State::Connected, 33.33), line(2, State::Partial, 41.7),
                               line(3, State::OwnBoiler, 29.1), line(4, State::Commercial, 51)});
  mixed.lines[1] = partial(mixed.lines[1], 1, 3);
  mixed.settings.common_percent_manual = 17;
  mixed.settings.disconnected_pipes_percent = 33;
  mixed.loss_percent = 2.5;
  expect_adds_up(calculate(mixed, invoice(1234567, 98765, {{1, 17}, {4, 3}})), invoice(1234567, 98765), "mixt");
}

}  // namespace
}  // namespace dv::domain::heat
