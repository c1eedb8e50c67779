/*
 * Splits a building's heat invoice, both its cost in bani and its energy in thousandths, over a
 * configuration's apartment lines. calculate checks the method, seeds one ApartmentShare per line,
 * and calls one planning function chosen by method. That function fills a Plan: the invoice
 * fraction of each component and a weight per line for each component. divide then spreads the
 * invoice over the components and each component over the lines by largest remainder, so the parts
 * add back exactly. Planners and consumption helpers append notes, warnings and parameters to the
 * shared Result as they go.
 */
#include "domain/heat_engine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dv::domain::heat {

namespace {

// One row per method code. `reads` feeds reads_consumption, `pipes` feeds uses_pipes_percent and
// `legacy` marks the old formulas that calculate routes to plan_legacy.
struct MethodInfo {
  const char* code;
  const char* label;
  bool legacy;
  bool reads;
  bool pipes;
};

const MethodInfo kMethods[] = {
    {"ordin7_repartitoare", "Repartitoare de costuri — Ordin ANRE 7/2024", false, true, false},
    {"ordin483_set", "Suprafață echivalent termică (SET) — Ordin 483/2008", false, false, false},
    {"contoare_individuale", "Contoare individuale de căldură (distribuție orizontală)", false, true, false},
    {"suprafata_utila", "Pe suprafață utilă", false, false, true},
    {"cota_indiviza", "Pe cotă-parte indiviză", false, false, true},
    {"volum", "Pe volum încălzit", false, false, true},
    {"elemente", "Pe număr de elemente de calorifer", false, false, true},
    {"putere_instalata", "Pe putere termică instalată", false, false, true},
    {"mixt", "Mixt: parte fixă + parte variabilă (binom)", false, true, true},
    {"set", "SET (formula veche, simplificată)", true, false, false},
    {"repartitor", "Repartitoare (formula veche, simplificată)", true, false, false},
};

// Unknown codes give nullptr, which the public queries turn into false and method_label into the
// code itself.
const MethodInfo* method_info(const std::string& method) {
  for (const auto& m : kMethods)
    if (method == m.code) return &m;
  return nullptr;
}

// Position i holds the code of State value i: state_from_code casts the index it finds and
// state_code indexes by the enum, so this order must follow the enum.
const char* const kStateCodes[] = {"connected", "disconnected_pipes", "disconnected_no_pipes",
                                   "own_boiler", "partial",            "commercial"};

// Component weights are fractions of the invoice scaled to whole numbers; 10¹² keeps the ratios
// exact to far below a ban for any invoice the service accepts.
constexpr double kFractionScale = 1e12;
// Apartment weights (areas, SET, units) in millionths.
constexpr double kWeightScale = 1e6;

// Written as !(value > 0) so that NaN also weighs 0.
std::int64_t to_weight(double value, double scale) {
  if (!(value > 0) || !std::isfinite(value)) return 0;
  return std::llround(value * scale);
}

double positive_or(std::optional<double> v, double fallback) { return v && *v > 0 ? *v : fallback; }

// The share of a partial line's radiators still connected; 1 when the count is missing or invalid.
double radiator_factor(const Line& l) {
  // Only a partial line is scaled; a count of connected radiators above the total, or a
  // non-positive total, falls back to full weight.
  if (l.state != State::Partial || !l.radiators_total || !l.radiators_connected) return 1;
  if (*l.radiators_total <= 0 || *l.radiators_connected < 0 || *l.radiators_connected > *l.radiators_total) return 1;
  return static_cast<double>(*l.radiators_connected) / static_cast<double>(*l.radiators_total);
}

std::string percent_text(double value) {
  // Two decimals at most, with a decimal comma and no trailing zeros, for warning texts.
  const auto hundredths = std::llround(value * 100);
  std::string out = std::to_string(hundredths / 100);
  const auto rest = std::llabs(hundredths % 100);
  if (rest != 0) {
    out += ",";
    out += static_cast<char>('0' + rest / 10);
    if (rest % 10) out += static_cast<char>('0' + rest % 10);
  }
  return out;
}

double round_to(double v, double step) { return std::round(v / step) * step; }

// What a method decides before the money is divided: the weight of each component in the invoice
// and, per component, the weight of each apartment line.
struct Plan {
  // Fractions need not add up to one; divide only uses their ratios.
  std::map<std::string, double> component;  // fractions of the invoice (relative weights)
  std::map<std::string, std::vector<double>> per_line;
};

// Negative areas count as 0, so they never pull weight off other lines.
std::vector<double> useful_areas(const Config& c) {
  std::vector<double> w;
  for (const auto& l : c.lines) w.push_back(std::max(0.0, l.useful_area));
  return w;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Units of the lines that read consumption: read, estimated from the block's average per m², or
// (allocator method, no allocator) computed from the highest consumption per m².
struct Consumption {
  // Empty for disconnected lines, which take no variable part.
  std::vector<std::optional<double>> units;
  std::vector<bool> estimated;
};

// The first pass averages consumption per m² and finds the highest per-m² reading, R_max, over
// connected lines with a valid reading and positive area. Under allocator rules a line must also
// have an allocator. The second pass gives every connected line its units: allocator-less lines by
// R_max, unread lines by the average, read lines their reading.
Consumption consumption_for(const Config& c, const Invoice& inv, Result& out, bool allocator_rules) {
  const auto n = c.lines.size();
  Consumption k{std::vector<std::optional<double>>(n), std::vector<bool>(n, false)};
  double read_sum = 0, read_area = 0, r_max = 0;
  for (const auto& l : c.lines) {
    if (is_disconnected(l.state)) continue;
    if (allocator_rules && !l.has_repartitor) continue;
    auto it = inv.readings.find(l.apartment_id);
    // Negative or NaN readings are ignored, as if the line were unread.
    if (it == inv.readings.end() || !(it->second >= 0)) continue;
    if (l.useful_area > 0) {
      read_sum += it->second;
      read_area += l.useful_area;
      r_max = std::max(r_max, it->second / l.useful_area);
    }
  }
  const double average = read_area > 0 ? read_sum / read_area : 0;
  std::size_t estimated = 0, without_allocator = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& l = c.lines[i];
    auto& share = out.apartments[i];
    if (is_disconnected(l.state)) continue;
    if (allocator_rules && !l.has_repartitor) {
      // With R_max 2 units per m², a SET of 50 gives 1.1 × 2 × 50 = 110; with no SET, 60 m² gives
      // 2 × 2 × 60 = 240.
      k.units[i] = l.set_value > 0 ? 1.1 * r_max * l.set_value : 2 * r_max * l.useful_area;
      k.estimated[i] = true;
      ++without_allocator;
      share.notes.push_back(l.set_value > 0 ? "fără repartitor: 1,1 × R_max × SET (art. 9 și 17)"
                                            : "fără repartitor: 2 × R_max × suprafața (art. 9 și 17)");
      continue;
    }
    auto it = inv.readings.find(l.apartment_id);
    if (it != inv.readings.end() && it->second >= 0) {
      k.units[i] = it->second;
      continue;
    }
    // With no valid reading anywhere the average is 0, so estimates are 0 and the warning below
    // reports that nothing is left to divide.
    k.units[i] = average * std::max(0.0, l.useful_area);
    k.estimated[i] = true;
    ++estimated;
    share.notes.push_back(allocator_rules ? "estimat: media din bloc (art. 8)" : "estimat: media din bloc pe m²");
  }
  if (estimated > 0)
    out.warnings.push_back({"info",
                            plural(estimated, "apartament fără citire a fost estimat",
                                   "apartamente fără citire au fost estimate") +
                                " după media pe m² a celor citite.",
                            allocator_rules ? "Ordin ANRE 7/2024, art. 8" : ""});
  if (without_allocator > 0)
    out.warnings.push_back({"info",
                            plural(without_allocator, "apartament fără repartitor are", "apartamente fără repartitor au") +
                                " unitățile calculate cu 1,1 × R_max × SET (sau 2 × R_max × suprafață).",
                            "Ordin ANRE 7/2024, art. 9 și 17"});
  // Fires only when no line had a usable reading and at least one line was filled in by estimate.
  if (read_area <= 0 && estimated + without_allocator > 0)
    out.warnings.push_back({"warn", "Nicio citire a lunii: partea variabilă nu are după ce se împărți.", ""});
  return k;
}

// The cap and the minimum some assemblies put on consumption per m², around the block's average.
void apply_cap_and_minimum(const Config& c, Consumption& k, Result& out) {
  const auto& s = c.settings;
  if (!s.cap_multiple_of_average && !s.min_percent_of_average) return;
  double sum = 0, area = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    if (k.units[i] && c.lines[i].useful_area > 0) {
      sum += *k.units[i];
      area += c.lines[i].useful_area;
    }
  if (area <= 0 || sum <= 0) return;
  const double average = sum / area;
  std::size_t capped = 0, raised = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const auto& l = c.lines[i];
    if (!k.units[i] || l.useful_area <= 0) continue;
    const double per_m2 = *k.units[i] / l.useful_area;
    // With an average of 1.5 per m² and a cap of 2, the limit is 3 per m²; a 60 m² line holding
    // 240 units drops to 180.
    if (s.cap_multiple_of_average && *s.cap_multiple_of_average > 0 && per_m2 > *s.cap_multiple_of_average * average) {
      k.units[i] = *s.cap_multiple_of_average * average * l.useful_area;
      out.apartments[i].notes.push_back("plafonat la " + percent_text(*s.cap_multiple_of_average) + " × media");
      ++capped;
    } else if (s.min_percent_of_average && *s.min_percent_of_average > 0 &&
               per_m2 < *s.min_percent_of_average / 100 * average) {
      k.units[i] = *s.min_percent_of_average / 100 * average * l.useful_area;
      out.apartments[i].notes.push_back("ridicat la minimul de " + percent_text(*s.min_percent_of_average) + "% din medie");
      ++raised;
    }
  }
  if (capped + raised > 0)
    out.warnings.push_back({"warn", "Plafonul / minimul la consum s-a aplicat la " +
                                        plural(capped + raised, "apartament", "apartamente") +
                                        "; nu există în Ordinul 7/2024.",
                            "Ordin ANRE 7/2024, art. 16"});
}

// Must run after any capping, so Result shows the units that were actually divided.
void set_units(Result& out, const Consumption& k) {
  for (std::size_t i = 0; i < k.units.size(); ++i) {
    out.apartments[i].units = k.units[i];
    out.apartments[i].estimated = k.estimated[i];
  }
}

// The loss percent is clamped to 0–100 and returned as a fraction.
double loss_fraction(const Config& c) { return std::clamp(c.loss_percent, 0.0, 100.0) / 100; }

// Connected and partial lines weigh SET × k × the share of radiators connected. Disconnected lines
// with pipes weigh their bare SET, and commercial lines SET × k. Disconnected lines without pipes
// take no SET-based part and pay only loss and common by useful area.
std::optional<std::string> plan_set(const Config& c, Plan& p, Result& out) {
  const auto n = c.lines.size();
  std::vector<double> connected(n, 0), pipes(n, 0), economic(n, 0);
  double s1 = 0, s2 = 0, s4 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& l = c.lines[i];
    const double set = std::max(0.0, l.set_value);
    const double k = positive_or(l.k_factor, 1);
    if (l.state == State::Connected || l.state == State::Partial) {
      connected[i] = set * k * radiator_factor(l);
      s1 += connected[i];
    } else if (has_pipes(l.state)) {
      pipes[i] = set;
      s2 += set;
    } else if (l.state == State::Commercial) {
      economic[i] = set * k;
      s4 += economic[i];
    }
  }
  const double s3 = std::max(0.0, c.common_area_set);
  const double s = s1 + s2 + s3 + s4;
  if (!(s > 0)) return "Metoda SET are nevoie de SET-urile din tabelul centralizator (apartamente și spații comune).";
  // A typed association SET below the component sum is raised to it. One more than 1 % above the
  // sum is kept and only reported.
  double t = c.total_heated_area > 0 ? c.total_heated_area : s;
  if (t < s) {
    out.warnings.push_back({"warn",
                            "SET-ul asociației e mai mic decât suma componentelor; s-a folosit suma componentelor.",
                            "Ordin ANRSC 483/2008, art. 12 alin. 2 lit. b)"});
    t = s;
  } else if ((t - s) / t > 0.01) {
    out.warnings.push_back({"info", "SET-ul asociației diferă de suma componentelor. Diferența se alocă apartamentelor branșate.",
                            "Ordin ANRSC 483/2008, art. 12 alin. 2 lit. b)"});
  }
  // What the typed association SET holds beyond its components is heat of the connected lines.
  const double x1 = (s1 + (t - s)) / t, x2 = s2 / t, x3 = s3 / t, x4 = s4 / t;
  // x1 to x4 add up to 1 because the surplus t − s goes into x1. With s1 800, s2 100, s3 100 and t
  // 1100, x1 = 900 ÷ 1100 ≈ 0.818, and x2 = x3 ≈ 0.091.
  const double rest = 1 - loss_fraction(c);
  p.component["loss"] = loss_fraction(c);
  p.component["fixed"] = rest * x1;
  p.component["pipes"] = rest * x2;
  p.component["common"] = rest * x3;
  p.component["economic"] = rest * x4;
  // Loss and common spaces go by useful area over every line, connected or not.
  p.per_line["loss"] = useful_areas(c);
  p.per_line["common"] = useful_areas(c);
  p.per_line["fixed"] = connected;
  p.per_line["pipes"] = pipes;
  p.per_line["economic"] = economic;
  out.parameters.x1 = x1;
  out.parameters.x2 = x2;
  out.parameters.x3 = x3;
  out.parameters.x4 = x4;
  return std::nullopt;
}

// The share of useful area on disconnected lines, as a percent from 0 to 100; 0 when no line has
// area.
double disconnection_degree(const Config& c) {
  double all = 0, off = 0;
  for (const auto& l : c.lines) {
    const double a = std::max(0.0, l.useful_area);
    all += a;
    if (is_disconnected(l.state)) off += a;
  }
  return all > 0 ? off / all * 100 : 0;
}

std::optional<std::string> plan_allocators(const Config& c, const Invoice& inv, Plan& p, Result& out) {
  const auto& s = c.settings;
  const double degree = disconnection_degree(c);
  const std::string zone = s.temperature_zone.value_or("temperate");
  double percent = 0;
  // The manual percent is used only when the mode is manual and a value is present; otherwise the
  // table decides.
  if (s.common_percent_mode == "manual" && s.common_percent_manual) {
    percent = std::clamp(*s.common_percent_manual, 0.0, 100.0);
    out.warnings.push_back({"warn", "Procentul comun e introdus manual. Ordinul 7/2024 impune valoarea din tabel (anexa 2).",
                            "Ordin ANRE 7/2024, art. 12–15 și anexa 2"});
  } else {
    const auto table = annex2_common_percent(zone, inv.month, degree);
    percent = table.percent;
    out.parameters.month_band = table.month_band;
  }
  if (!s.temperature_zone)
    out.warnings.push_back({"warn", "Zona de temperatură nu e aleasă: s-a folosit „caldă și temperată”.",
                            "Ordin ANRE 7/2024, anexa 2 și Legea 226/2021 anexa 2"});
  out.parameters.common_percent = percent;
  out.parameters.disconnection_degree = round_to(degree, 0.01);
  out.parameters.temperature_zone = zone;

  // The order matters: units are estimated, then capped or raised, then recorded, so the variable
  // weights below and the reported units agree.
  auto k = consumption_for(c, inv, out, true);
  apply_cap_and_minimum(c, k, out);
  set_units(out, k);
  std::vector<double> variable(c.lines.size(), 0);
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    if (k.units[i]) variable[i] = *k.units[i] * positive_or(c.lines[i].coefficient, 1);
  const double rest = 1 - loss_fraction(c);
  p.component["loss"] = loss_fraction(c);
  // With 10 % loss and a 40 % common percent, the fractions are loss 0.1, common 0.36 and variable
  // 0.54.
  p.component["common"] = rest * percent / 100;
  p.component["variable"] = rest * (1 - percent / 100);
  p.per_line["loss"] = useful_areas(c);
  p.per_line["common"] = useful_areas(c);
  p.per_line["variable"] = variable;
  return std::nullopt;
}

std::optional<std::string> plan_meters(const Config& c, const Invoice& inv, Plan& p, Result& out) {
  auto k = consumption_for(c, inv, out, false);
  set_units(out, k);
  std::vector<double> own(c.lines.size(), 0);
  double metered = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i)
    if (k.units[i]) {
      // Readings are Gcal; the split keeps them to the thousandth like the invoice.
      own[i] = std::round(*k.units[i] * 1000) / 1000;
      metered += own[i];
    }
  // The invoice energy is kept in thousandths, so dividing by 1000 gives the same unit as the
  // readings. What the meters do not account for is common consumption.
  const double energy = static_cast<double>(inv.energy) / 1000;
  double common = energy - metered;
  // If the apartment meters exceed the building meter, the typed common percent replaces the
  // measurement; 0 when none is set.
  if (common < 0) {
    const double estimate = positive_or(c.settings.common_percent_manual, 0);
    out.warnings.push_back({"warn",
                            "Suma contoarelor din apartamente depășește contorul de branșament; consumul comun s-a luat din "
                            "procentul estimat (" + percent_text(estimate) + "%).",
                            "Proiect ANRE (oct. 2025)"});
    p.component["common"] = estimate / 100;
    p.component["variable"] = 1 - estimate / 100;
    out.parameters.common_percent = estimate;
  } else {
    // This method has no loss component, and calculate does not report a loss percent for it.
    p.component["common"] = common / energy;
    p.component["variable"] = metered / energy;
    out.parameters.common_percent = round_to(common / energy * 100, 0.01);
  }
  if (c.loss_percent > 0)
    out.warnings.push_back({"info", "La contoare individuale, pierderile sunt deja în consumul comun; procentul nu se mai aplică.", ""});
  p.per_line["common"] = useful_areas(c);
  p.per_line["variable"] = own;
  return std::nullopt;
}

// Unknown bases fall back to useful area.
double base_of(const std::string& basis, const Line& l) {
  if (basis == "useful_area") return l.useful_area;
  if (basis == "cota") return l.cota;
  if (basis == "volume") return l.heated_volume;
  if (basis == "elements") return l.radiator_elements;
  if (basis == "power") return l.installed_power_kw;
  if (basis == "set") return l.set_value;
  return l.useful_area;
}

std::string basis_of_method(const std::string& method) {
  if (method == "cota_indiviza") return "cota";
  if (method == "volum") return "volume";
  if (method == "elemente") return "elements";
  if (method == "putere_instalata") return "power";
  return "useful_area";
}

// Free methods: the common percent by useful area over everyone, the rest by the method's base ×
// coefficient over the connected, the disconnected with pipes at the chosen share of their base.
// The mixed method takes its fixed part that way and the rest by the month's units.
std::optional<std::string> plan_free(const Config& c, const Invoice& inv, Plan& p, Result& out) {
  const auto& s = c.settings;
  const bool mixed = c.method == "mixt";
  const std::string basis = mixed ? s.fixed_basis : basis_of_method(c.method);
  const double common = std::clamp(s.common_percent_manual.value_or(0), 0.0, 100.0) / 100;
  const double pipes_share = std::clamp(s.disconnected_pipes_percent, 0.0, 100.0) / 100;
  std::vector<double> fixed(c.lines.size(), 0), pipes(c.lines.size(), 0);
  double wf = 0, wp = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const auto& l = c.lines[i];
    // Every line not disconnected is scaled by its radiator share, commercial lines included.
    // Disconnected lines with pipes pay the chosen fraction of their base; those without pipes get
    // no fixed weight.
    const double base = std::max(0.0, base_of(basis, l)) * positive_or(l.coefficient, 1);
    if (!is_disconnected(l.state)) {
      fixed[i] = base * radiator_factor(l);
      wf += fixed[i];
    } else if (has_pipes(l.state)) {
      pipes[i] = base * pipes_share;
      wp += pipes[i];
    }
  }
  // Loss comes off first, then the common percent, and what remains is shared by fixed, pipes and
  // (when mixed) variable.
  const double rest = (1 - loss_fraction(c)) * (1 - common);
  const double fixed_part = mixed ? std::clamp(s.fixed_percent, 0.0, 100.0) / 100 : 1.0;
  const double base_total = wf + wp;
  p.component["loss"] = loss_fraction(c);
  p.component["common"] = (1 - loss_fraction(c)) * common;
  // The fixed part is split between connected and piped lines in proportion to their base sums. wf
  // 900, wp 100 and a rest of 0.9 give fixed 0.81 and pipes 0.09. With no base at all, fixed takes
  // everything and divide falls back to areas.
  p.component["fixed"] = base_total > 0 ? rest * fixed_part * wf / base_total : rest * fixed_part;
  p.component["pipes"] = base_total > 0 ? rest * fixed_part * wp / base_total : 0;
  p.per_line["loss"] = useful_areas(c);
  p.per_line["common"] = useful_areas(c);
  p.per_line["fixed"] = fixed;
  p.per_line["pipes"] = pipes;
  // Only the mixed method reads consumption; the variable part gets what the fixed percent leaves.
  if (mixed) {
    auto k = consumption_for(c, inv, out, false);
    set_units(out, k);
    std::vector<double> variable(c.lines.size(), 0);
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      if (k.units[i]) variable[i] = *k.units[i] * positive_or(c.lines[i].coefficient, 1);
    p.component["variable"] = rest * (1 - fixed_part);
    p.per_line["variable"] = variable;
    out.parameters.fixed_percent = s.fixed_percent;
  }
  out.parameters.common_percent = common * 100;
  out.parameters.disconnected_pipes_percent = s.disconnected_pipes_percent;
  return std::nullopt;
}

// The old simplified formula, kept so that past figures do not change: the common spaces' SET share of
// the invoice and the rest, both by each apartment's SET, with no losses, readings or areas.
std::optional<std::string> plan_legacy(const Config& c, Plan& p, Result& out) {
  std::vector<double> set(c.lines.size(), 0);
  double sum = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    set[i] = std::max(0.0, c.lines[i].set_value);
    sum += set[i];
  }
  if (!(sum > 0)) return "Formula veche are nevoie de SET-ul apartamentelor.";
  const double total = c.total_heated_area > 0 ? c.total_heated_area : sum;
  // The common fraction is clamped to 0–1, so a common SET above the total cannot make the fixed
  // fraction negative.
  const double common = std::clamp(std::max(0.0, c.common_area_set) / total, 0.0, 1.0);
  p.component["common"] = common;
  p.component["fixed"] = 1 - common;
  p.per_line["common"] = set;
  p.per_line["fixed"] = set;
  out.parameters.x3 = common;
  return std::nullopt;
}

// Share ids are line positions, so a spread over these shares lines up index by index with
// out.apartments.
std::vector<Share> shares_of(const std::vector<double>& weights, double scale) {
  std::vector<Share> out;
  out.reserve(weights.size());
  for (std::size_t i = 0; i < weights.size(); ++i)
    out.push_back({static_cast<std::int64_t>(i), to_weight(weights[i], scale)});
  return out;
}

bool any_weight(const std::vector<Share>& shares) {
  return std::any_of(shares.begin(), shares.end(), [](const Share& s) { return s.weight > 0; });
}

const char* component_label(const std::string& key) {
  if (key == "common") return "Consum comun";
  if (key == "loss") return "Pierderi punct termic";
  if (key == "fixed") return "Componentă fixă";
  if (key == "variable") return "Componentă variabilă";
  if (key == "pipes") return "Debranșat: țevi";
  return "Spațiu comercial";
}

// Components are taken in kComponents order, skipping absent, zero or NaN fractions. Cost and
// energy are spread over the same shares, so both split in identical proportions at every level.
void divide(const Plan& p, const Config& c, const Invoice& inv, Result& out) {
  std::vector<std::string> keys;
  std::vector<double> fractions;
  for (const auto& key : kComponents) {
    auto it = p.component.find(key);
    if (it == p.component.end() || !(it->second > 0)) continue;
    keys.push_back(key);
    fractions.push_back(it->second);
  }
  // Fractions become integers at 10¹² so spread can divide them exactly; only their ratios matter.
  const auto component_shares = shares_of(fractions, kFractionScale);
  const auto cost_parts = spread(inv.cost, component_shares);
  const auto energy_parts = spread(inv.energy, component_shares);

  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto& key = keys[k];
    const Bani cost = cost_parts.amounts[k].amount;
    const MilliGcal energy = energy_parts.amounts[k].amount;
    auto weights = shares_of(p.per_line.at(key), kWeightScale);
    // A component with money or energy but no line carrying its base is given to every line by
    // useful area, or equally if no line has area. The amount is never dropped.
    if (!any_weight(weights) && (cost != 0 || energy != 0)) {
      // Nobody carries this component's base: it goes to everyone by useful area (or equally)
      // rather than being lost, and the calculation says so.
      weights = shares_of(useful_areas(c), kWeightScale);
      if (!any_weight(weights))
        for (auto& w : weights) w.weight = 1;
      out.warnings.push_back({"warn", std::string("Componenta „") + component_label(key) +
                                          "” nu are pe cine să se împartă după baza ei; s-a împărțit pe suprafața utilă a tuturor.",
                              ""});
    }
    const auto by_cost = spread(cost, weights);
    const auto by_energy = spread(energy, weights);
    out.cost_totals[key] = cost;
    out.energy_totals[key] = energy;
    for (std::size_t i = 0; i < out.apartments.size(); ++i) {
      auto& a = out.apartments[i];
      const Bani bc = by_cost.amounts[i].amount;
      const MilliGcal be = by_energy.amounts[i].amount;
      // Lines receiving nothing from this component are left untouched.
      if (bc == 0 && be == 0) continue;
      a.cost[key] += bc;
      a.energy[key] += be;
      a.cost_share += bc;
      a.energy_share += be;
      out.allocated_cost += bc;
      out.allocated_energy += be;
      // Loss and common count as common whatever the line's state; every other component is booked
      // by the line's connection state.
      if (key == "common" || key == "loss") {
        out.cost_common += bc;
        out.energy_common += be;
      } else if (is_disconnected(a.state)) {
        out.cost_disconnected += bc;
        out.energy_disconnected += be;
      } else {
        out.cost_connected += bc;
        out.energy_connected += be;
      }
    }
  }
}

}  // namespace

std::optional<State> state_from_code(const std::string& code) {
  // Six is the number of codes in kStateCodes.
  for (int i = 0; i < 6; ++i)
    if (code == kStateCodes[i]) return static_cast<State>(i);
  return std::nullopt;
}

std::string state_code(State state) { return kStateCodes[static_cast<int>(state)]; }

bool is_disconnected(State s) {
  return s == State::DisconnectedPipes || s == State::DisconnectedNoPipes || s == State::OwnBoiler;
}

bool has_pipes(State s) { return s == State::DisconnectedPipes || s == State::OwnBoiler; }

bool is_known_method(const std::string& method) { return method_info(method) != nullptr; }
bool is_legacy_method(const std::string& method) {
  auto m = method_info(method);
  return m && m->legacy;
}
bool reads_consumption(const std::string& method) {
  auto m = method_info(method);
  return m && m->reads;
}
bool uses_pipes_percent(const std::string& method) {
  auto m = method_info(method);
  return m && m->pipes;
}
std::string method_label(const std::string& method) {
  auto m = method_info(method);
  return m ? m->label : method;
}

// Picks a percent from the heating-season band of the month and the disconnection band of the
// degree. January with a degree of 30 gives row 0, column 2, so 45, or 40 in the cold zone.
CommonPercent annex2_common_percent(const std::string& zone, int month, double degree) {
  // Annex 2, entered as data: rows are the bands of the heating season (the coldest months first),
  // columns the disconnection degree bands (below 10 %, 10–25 %, 25–40 %, 40 % and above). The cold
  // zone takes 5 points less, since more of its heat is individual consumption.
  static const double kTemperate[3][4] = {{35, 40, 45, 50}, {40, 45, 50, 55}, {45, 50, 55, 60}};
  static const char* const kBands[3] = {"XII–II", "XI, III", "X, IV–IX"};
  int band = 2;
  if (month == 12 || month == 1 || month == 2) band = 0;
  else if (month == 11 || month == 3) band = 1;
  // A degree exactly on a boundary belongs to the higher column: 10 goes to the second.
  const int column = degree < 10 ? 0 : degree < 25 ? 1 : degree < 40 ? 2 : 3;
  const double value = kTemperate[band][column] - (zone == "cold" ? 5 : 0);
  return {value, kBands[band]};
}

Result calculate(const Config& config, const Invoice& invoice) {
  Result out;
  // The engine tag is set before any check, so even an error result says which formula family it
  // came from.
  out.engine = is_legacy_method(config.method) ? "v1" : "v2";
  if (config.lines.empty()) {
    out.error = "Configurarea nu are apartamente: calculul n-ar avea pe cine să împartă costul.";
    return out;
  }
  if (!is_known_method(config.method)) {
    out.error = "Metoda de repartizare nu este cunoscută.";
    return out;
  }
  // Lines are seeded in configuration order; the planners and divide address apartments by this
  // position.
  for (const auto& l : config.lines) {
    ApartmentShare a;
    a.apartment_id = l.apartment_id;
    a.label = l.label;
    a.state = l.state;
    a.set_value = l.set_value;
    out.apartments.push_back(std::move(a));
  }
  Plan plan;
  std::optional<std::string> error;
  const auto& m = config.method;
  if (is_legacy_method(m)) error = plan_legacy(config, plan, out);
  else if (m == "ordin483_set") error = plan_set(config, plan, out);
  else if (m == "ordin7_repartitoare") error = plan_allocators(config, invoice, plan, out);
  else if (m == "contoare_individuale") error = plan_meters(config, invoice, plan, out);
  else error = plan_free(config, invoice, plan, out);
  // A planning error returns a fresh Result with only the engine and the error, dropping the
  // apartments and warnings gathered so far.
  if (error) {
    Result failed;
    failed.engine = out.engine;
    failed.error = error;
    return failed;
  }
  // Legacy formulas and individual meters apply no loss percent, so none is reported for them.
  if (!is_legacy_method(m) && m != "contoare_individuale") out.parameters.loss_percent = config.loss_percent;
  divide(plan, config, invoice, out);
  return out;
}

}  // namespace dv::domain::heat
