/*
 * Scores bank statement lines against the association's units or open provider invoices, and
 * checks allocations typed by hand. Text is compared through words(), which folds and lowercases
 * it and splits letters from a following number, so details, names, invoice numbers and fiscal
 * codes meet as common tokens. match_incoming and match_outgoing build one Candidate per plausible
 * target and award points through add(), which keeps a Reason for each award. They then clamp each
 * candidate with finish(), and decide() ranks them, keeps three and picks matched, review or
 * unmatched. check_allocations stands apart and returns only the first failing check, or the fee
 * left on an outgoing payment.
 */
#include "domain/reconciliation.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "domain/distribution.h"
#include "domain/invoice_text.h"

namespace dv::domain::reconciliation {

namespace {

// Folded words of a text: letters and digits only, so "ap.12/sc.B" gives ap, 12, sc, b.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  const auto folded = fold_ro(text);
  // Any byte that is not a letter or digit ends the current word and is dropped.
  for (char c : folded) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      // A letter run followed by digits ("ap12") splits into the marker and the number.
      if (!cur.empty() && std::isdigit(u) && std::isalpha(static_cast<unsigned char>(cur.back()))) flush();
      // Letters after digits do not split, so "12B" stays the single word "12b"; folded_key relies
      // on this to compare unit numbers such as "12B" with "ap 12b".
      cur.push_back(static_cast<char>(std::tolower(u)));
    } else {
      flush();
    }
  }
  // The final flush keeps a word that runs to the end of the text.
  flush();
  return out;
}

// Only whole folded words count as markers, so the marker must stand as its own token after
// words() has split it from any number.
bool is_unit_marker(const std::string& w) {
  return w == "ap" || w == "apt" || w == "apart" || w == "apartament" || w == "apartamentul" || w == "apartamentului";
}
bool is_staircase_marker(const std::string& w) { return w == "sc" || w == "scara" || w == "scarii"; }

// Drops whitespace and upper-cases, so "ro12 abcd" and "RO12ABCD" compare equal.
std::string compact(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// Joins the folded words with nothing between them, so "Sc. B-2" and "scb2" both give "scb2". Unit
// numbers, staircases and provider names are compared this way, regardless of punctuation and
// case.
std::string folded_key(const std::string& s) {
  std::string out;
  for (const auto& w : words(s)) out += w;
  return out;
}

struct Named {
  std::string unit;       // folded number written after a unit marker
  std::string staircase;  // folded name written after a staircase marker
};

// Takes the word after the first unit marker whose next word starts with a digit, and the word
// after the first staircase marker; e.g. "plata ap.12 sc.B" gives unit "12" and staircase "b". A
// marker that is the last word is ignored, because the loop stops one word short.
Named named_in(const std::string& details) {
  Named n;
  const auto w = words(details);
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (n.unit.empty() && is_unit_marker(w[i]) && std::isdigit(static_cast<unsigned char>(w[i + 1][0])))
      n.unit = w[i + 1];
    if (n.staircase.empty() && is_staircase_marker(w[i])) n.staircase = w[i + 1];
  }
  return n;
}

// Each award both moves the score and leaves a Reason with the same points, so the reasons explain
// the total before it is clamped.
void add(Candidate& c, std::string code, std::string text, int points) {
  c.score += points;
  c.reasons.push_back({std::move(code), std::move(text), points});
}

// Must run after the last add(). The score is clamped to 0..100 and the confidence comes from the
// clamped score; e.g. 50+10+40+30+20 = 150 becomes 100, "high".
void finish(Candidate& c) {
  c.score = std::clamp(c.score, 0, 100);
  c.confidence = confidence_of(c.score);
}

// Ranks best first with stable_sort, so equal scores keep the order in which the candidates were
// built (the units' or invoices' order). Only the top three are kept and reported.
Outcome decide(std::vector<Candidate> cands, std::vector<Reason> line_reasons, const std::string& none_text) {
  std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  if (cands.size() > 3) cands.resize(3);
  Outcome out;
  out.reasons = std::move(line_reasons);
  if (cands.empty()) {
    out.state = "unmatched";
    out.reasons.push_back({"none", none_text, 0});
    return out;
  }
  const auto& top = cands.front();
  bool blocked = false;
  // Line reasons coded "ambiguous" or "conflict" forbid an automatic match whatever the top score.
  for (const auto& r : out.reasons)
    if (r.code == "ambiguous" || r.code == "conflict") blocked = true;
  // Another candidate that also fits the amount exactly and is plausible makes the choice a person's.
  bool alone = true;
  // Index 0 is the top itself. A runner-up counts against it only when it also pays an exact
  // amount and scores 50 or more.
  for (std::size_t i = 1; i < cands.size(); ++i)
    if (cands[i].amount_exact && cands[i].score >= 50) alone = false;
  // Example: a top that is exact at 80 with a runner-up exact at 60 makes alone false, so the line
  // goes to review. A runner-up at 45, or one that is not exact, leaves the line matched.
  out.state = top.amount_exact && top.score >= 80 && alone && !blocked ? "matched" : "review";
  // When the top would pass on its own but a close second exists, this reason tells the person why
  // nothing was matched. A low or inexact top adds no reason here.
  if (out.state == "review" && top.amount_exact && top.score >= 80 && !alone)
    out.reasons.push_back({"ambiguous", "Mai mulți candidați au scoruri apropiate; alege tu.", 0});
  // The outcome carries the top candidate's score and confidence, both already clamped by
  // finish().
  out.score = top.score;
  out.confidence = top.confidence;
  out.candidates = std::move(cands);
  return out;
}

}  // namespace

// A score of 0 gives an empty label; finish() produces 0 when penalties such as -10 outweigh the
// awards.
std::string confidence_of(int score) {
  if (score >= 80) return "high";
  if (score >= 50) return "medium";
  if (score > 0) return "low";
  return "";
}

// A unit becomes a candidate only when the details name its number or the payer is tied to it by
// IBAN or resident name; the amount then only adjusts the score.
Outcome match_incoming(const LineFacts& line, const std::vector<Unit>& units) {
  const auto named = named_in(line.details);
  // The payer's words come from the counterparty name, or from the details when the bank gave no
  // name, so a name typed in the details can still match.
  const auto payer_words = words(line.counterparty_name + " " + (line.counterparty_name.empty() ? line.details : ""));
  const std::set<std::string> payer(payer_words.begin(), payer_words.end());
  // The stored IBANs of each unit are compared as they are, so they match only when stored in this
  // compact, upper-case form.
  const auto iban = compact(line.counterparty_iban);

  // Units carrying the number named in the details, narrowed by the staircase when it is named.
  std::vector<const Unit*> by_number;
  if (!named.unit.empty())
    for (const auto& u : units)
      if (folded_key(u.number) == named.unit) by_number.push_back(&u);
  // Narrowing applies only when several units share the number. A staircase that matches none of
  // them is ignored and all the units stay; e.g. ap 5 on staircases A and B with "sc C" keeps
  // both, and the line is marked ambiguous below.
  if (by_number.size() > 1 && !named.staircase.empty()) {
    std::vector<const Unit*> narrowed;
    for (const auto* u : by_number)
      if (folded_key(u->staircase) == named.staircase) narrowed.push_back(u);
    if (!narrowed.empty()) by_number = narrowed;
  }

  std::vector<Reason> line_reasons;
  std::vector<Candidate> cands;
  const Unit* by_payer = nullptr;
  for (const auto& u : units) {
    Candidate c;
    c.type = "apartment";
    c.label = "Ap. " + u.number + (u.staircase.empty() ? "" : " · Sc. " + u.staircase);
    const bool numbered = std::find(by_number.begin(), by_number.end(), &u) != by_number.end();
    if (numbered) {
      add(c, "unit_named", "Detaliile numesc apartamentul " + u.number + (named.staircase.empty() ? "" : ", scara " + u.staircase), 50);
      // The extra 10 points go only when the number, after narrowing by staircase, picks out a
      // single unit.
      if (by_number.size() == 1) add(c, "unit_unique", "Un singur apartament are acest număr", 10);
    }
    bool paid_by = false;
    // Only a non-empty line IBAN can match, so lines without one never earn these 40 points.
    if (!iban.empty() && std::find(u.ibans.begin(), u.ibans.end(), iban) != u.ibans.end()) {
      add(c, "iban_known", "IBAN-ul plătitorului a mai plătit pentru acest apartament", 40);
      paid_by = true;
    }
    // Only name words of three letters or more count. Finding all of them, when there are at least
    // two, gives 30; finding some gives 15, and the first resident that matches ends the search.
    // E.g. "Ion Popescu" against payer "POPESCU ION" gives 30, and "Al Pop" gives 15.
    for (const auto& name : u.names) {
      const auto nw = words(name);
      std::size_t found = 0, long_words = 0;
      for (const auto& w : nw)
        if (w.size() >= 3) {
          ++long_words;
          if (payer.count(w)) ++found;
        }
      if (long_words == 0 || found == 0) continue;
      if (found == long_words && long_words >= 2) add(c, "name", "Plătitorul, " + name + ", locuiește în apartament", 30);
      else add(c, "name_partial", "Numele plătitorului seamănă cu al unui locatar (" + name + ")", 15);
      paid_by = true;
      break;
    }
    // Units with neither a named number nor a payer tie are skipped, so the amount alone never
    // proposes a unit.
    if (!numbered && !paid_by) continue;
    // Remembers the last unit in order that is tied to the payer but not named; with exactly one
    // named unit this becomes a conflict below.
    if (paid_by && !numbered) by_payer = &u;
    // Amount against debt: exact gives +20, below a positive debt gives +5, and anything else
    // gives -10. E.g. with a debt of 15000 bani, 15000 is exact, 9000 is partial, and 20000 or any
    // amount against no debt is over.
    if (u.debt > 0 && line.amount == u.debt) {
      c.amount_exact = true;
      add(c, "amount_exact", "Suma este exact datoria apartamentului (" + lei_text(u.debt) + " lei)", 20);
    } else if (u.debt > 0 && line.amount < u.debt) {
      c.partial = true;
      add(c, "amount_partial", "Suma acoperă o parte din datorie (" + lei_text(u.debt) + " lei)", 5);
    } else {
      add(c, "amount_over", u.debt > 0 ? "Suma depășește datoria (" + lei_text(u.debt) + " lei); restul rămâne avans"
                                       : "Apartamentul nu are datorie; suma rămâne avans",
          -10);
    }
    // The whole line amount goes to the unit even when it exceeds the debt.
    c.allocations.push_back({"apartment", u.id, line.amount, c.label});
    finish(c);
    cands.push_back(std::move(c));
  }
  // The -20 points of these line reasons change no score; decide() reads only their codes, to
  // block an automatic match.
  if (by_number.size() > 1)
    line_reasons.push_back({"ambiguous", "Numărul " + by_number.front()->number +
                                             " există pe mai multe scări, iar detaliile nu spun care.", -20});
  if (by_number.size() == 1 && by_payer)
    line_reasons.push_back({"conflict", "Detaliile numesc ap. " + by_number.front()->number +
                                            ", dar plătitorul este legat de ap. " + by_payer->number + ".", -20});
  return decide(std::move(cands), std::move(line_reasons),
                "Nici detaliile, nici plătitorul nu numesc un apartament al asociației.");
}

// Only invoices with something left to pay are considered. An invoice becomes a candidate when the
// line identifies its provider (by IBAN, fiscal code or name) or mentions its number. Candidates
// wait in `scored` so that the per-provider passes below see them all before anything is finished.
Outcome match_outgoing(const LineFacts& line, const std::vector<Invoice>& invoices) {
  const auto iban = compact(line.counterparty_iban);
  // The line's fiscal code is reduced to its digits, so "RO123456" and "123456" compare equal.
  std::string line_cif;
  for (char ch : line.counterparty_cif)
    if (std::isdigit(static_cast<unsigned char>(ch))) line_cif.push_back(ch);
  const auto detail_words = words(line.details + " " + line.counterparty_name);
  const std::set<std::string> dw(detail_words.begin(), detail_words.end());
  const auto payee = folded_key(line.counterparty_name);
  const auto details_key = folded_key(line.details);

  std::vector<Candidate> cands;
  // Per provider (by name), the invoices it could be and how many fit the amount exactly.
  struct Scored {
    const Invoice* inv;
    Candidate c;
    bool identified;  // by the provider's IBAN, fiscal code or name, not only by an invoice number
  };
  std::vector<Scored> scored;
  for (const auto& inv : invoices) {
    if (inv.remaining <= 0) continue;
    Candidate c;
    c.type = "provider_invoice";
    c.label = inv.provider + " · factura " + inv.number;
    int identity = 0;
    if (!iban.empty() && compact(inv.provider_iban) == iban) {
      add(c, "provider_iban", "IBAN-ul beneficiarului este al furnizorului " + inv.provider, 50);
      ++identity;
    }
    std::string cif;
    for (char ch : inv.provider_cif)
      if (std::isdigit(static_cast<unsigned char>(ch))) cif.push_back(ch);
    // The fiscal code counts once: either the line's own fiscal code field matches, or a word of
    // the details or payee name equals the code's digits, e.g. "CUI RO123456" yields the word
    // 123456. Codes of fewer than two digits are ignored.
    if (cif.size() >= 2 && !line_cif.empty() && line_cif == cif) {
      add(c, "provider_cif", "Codul fiscal al beneficiarului este al furnizorului " + inv.provider, 30);
      ++identity;
    } else if (cif.size() >= 2 && (dw.count(cif) || dw.count("ro" + cif))) {
      add(c, "provider_cif", "Detaliile conțin codul fiscal al furnizorului (" + inv.provider_cif + ")", 30);
      ++identity;
    }
    const auto pname = folded_key(inv.provider);
    // The provider's joined name must have at least three characters and lie inside the joined
    // payee name, contain it, or lie inside the joined details; e.g. "Alfa Instal" gives
    // "alfainstal", found in the payee "ALFA INSTAL SRL".
    if (pname.size() >= 3 && ((!payee.empty() && (payee.find(pname) != std::string::npos || pname.find(payee) != std::string::npos)) ||
                              details_key.find(pname) != std::string::npos)) {
      add(c, "provider_name", "Beneficiarul este furnizorul " + inv.provider, 20);
      ++identity;
    }
    const auto number = folded_key(inv.number);
    // "E-1" is written "E1", "E 1" or "E-1": compared without separators, a short number only when it
    // has a letter (a bare "12" would be found in any date or amount).
    bool lettered = false;
    for (char ch : number)
      if (std::isalpha(static_cast<unsigned char>(ch))) lettered = true;
    // A number matches as a whole word of the details or name. When it has at least four
    // characters, or a letter and two characters, it also matches anywhere in the joined details;
    // e.g. "E-1" gives "e1", which is found in "fact E 1".
    const bool numbered = !number.empty() && (dw.count(number) || ((number.size() >= 4 || (lettered && number.size() >= 2)) &&
                                                                  details_key.find(number) != std::string::npos));
    if (numbered) add(c, "invoice_number", "Detaliile conțin numărul facturii " + inv.number, 30);
    if (identity == 0 && !numbered) continue;
    Bani allocated = line.amount;
    if (line.amount == inv.remaining) {
      c.amount_exact = true;
      add(c, "amount_exact", "Suma este exact restul de plată (" + lei_text(inv.remaining) + " lei)", 20);
    } else if (line.amount > inv.remaining && line.amount - inv.remaining <= kFeeLimitBani) {
      allocated = inv.remaining;
      add(c, "fee", "Diferența de " + lei_text(line.amount - inv.remaining) + " lei ar fi comision bancar", 5);
    } else if (line.amount < inv.remaining) {
      c.partial = true;
      add(c, "amount_partial", "Plată parțială: restul facturii este " + lei_text(inv.remaining) + " lei", 0);
    } else {
      add(c, "amount_over", "Suma depășește restul facturii (" + lei_text(inv.remaining) + " lei)", -20);
      allocated = inv.remaining;
    }
    c.allocations.push_back({"provider_invoice", inv.id, allocated, c.label});
    // `identified` records that the provider's identity, not only an invoice number, brought the
    // invoice in. Only identified invoices join the combined candidate below.
    scored.push_back({&inv, std::move(c), identity > 0});
  }
  // An exact amount that only one invoice of its provider has is the invoice being paid.
  for (auto& [inv, c, identified] : scored) {
    // The bonus goes only when no other scored invoice of the same provider name also fits
    // exactly; `same` counts the invoice itself.
    if (!c.amount_exact) continue;
    int same = 0;
    for (const auto& o : scored)
      if (o.inv->provider == inv->provider && o.c.amount_exact) ++same;
    if (same == 1) add(c, "invoice_unique", "Singura factură deschisă a furnizorului cu această sumă", 10);
  }
  // Several open invoices of one provider adding up to the amount: one payment for all of them.
  std::set<std::string> providers;
  for (const auto& s : scored)
    if (s.identified) providers.insert(s.inv->provider);
  // For each identified provider, all of its identified invoices form one extra candidate when
  // there are at least two and their remainders add up exactly to the line. E.g. remainders 30000
  // and 20000 against a line of 50000 give full remainders and a fixed 80 points.
  for (const auto& p : providers) {
    Candidate all;
    Bani sum = 0;
    int count = 0;
    for (const auto& s : scored)
      if (s.identified && s.inv->provider == p) {
        sum += s.inv->remaining;
        ++count;
        all.allocations.push_back({"provider_invoice", s.inv->id, s.inv->remaining, s.c.label});
      }
    if (count < 2 || sum != line.amount) continue;
    all.type = "provider_invoice";
    all.label = p + " · " + std::to_string(count) + " facturi";
    all.amount_exact = true;
    add(all, "provider", "Beneficiarul este furnizorul " + p, 50);
    add(all, "amount_sum", "Suma este exact totalul facturilor deschise ale furnizorului", 30);
    finish(all);
    cands.push_back(std::move(all));
  }
  // Single-invoice candidates are finished only now, after invoice_unique may have added its
  // points.
  for (auto& s : scored) {
    finish(s.c);
    cands.push_back(std::move(s.c));
  }
  // No line reasons are passed, so only a close second candidate can stop an outgoing line from
  // matching.
  return decide(std::move(cands), {},
                "Nicio factură deschisă nu are IBAN-ul, codul fiscal, numele sau numărul din linie.");
}

// Returns at the first failing check with fee 0, so the order of the checks below is the order in
// which problems are reported.
Checked check_allocations(bool incoming, Bani line_amount, const std::vector<Ask>& asks) {
  Checked out;
  if (asks.empty()) return {"Alege cel puțin o țintă.", 0};
  // Targets are keyed by kind and id, so the same id under another kind is not a repeat.
  std::set<std::pair<std::string, std::int64_t>> seen;
  Bani sum = 0;
  for (const auto& a : asks) {
    if (a.amount <= 0) return {"Completează suma pe fiecare rând.", 0};
    if (!seen.insert({a.target_type, a.target_id}).second) return {"Aceeași țintă apare de două ori.", 0};
    if (incoming && a.target_type != "apartment") return {"O încasare se potrivește doar cu apartamente.", 0};
    if (!incoming && a.target_type != "provider_invoice")
      return {"O plată se potrivește doar cu facturi de furnizor.", 0};
    sum += a.amount;
  }
  // Incoming amounts must add up to the line exactly; e.g. a line of 10000 with rows of 6000 and
  // 3000 reports 1000 bani missing. Remainders are not checked, because a unit may take more than
  // its debt.
  if (incoming) {
    if (sum != line_amount)
      return {"Sumele trebuie să însumeze " + lei_text(line_amount) + " lei (mai " +
                  (sum < line_amount ? "lipsesc " : "sunt în plus ") + lei_text(sum < line_amount ? line_amount - sum : sum - line_amount) +
                  " lei).",
              0};
    return out;
  }
  // Outgoing: each row must stay within its invoice's remainder, then the total within the amount
  // paid.
  for (const auto& a : asks)
    if (a.amount > a.remaining)
      return {"Suma depășește restul de plată al facturii «" + a.label + "» (" + lei_text(a.remaining) + " lei).", 0};
  if (sum > line_amount) return {"Ai alocat cu " + lei_text(sum - line_amount) + " lei mai mult decât s-a plătit.", 0};
  // What the rows leave of the line, up to 200 bani, is returned as the fee; e.g. a line of 50150
  // with rows totalling 50000 gives a fee of 150, while 50300 fails.
  const auto rest = line_amount - sum;
  if (rest > kFeeLimitBani)
    return {"Din suma plătită rămân nealocați " + lei_text(rest) +
                " lei; alocă-i pe alte facturi (sau ignoră linia ca plată fără factură).",
            0};
  out.fee = rest;
  return out;
}

}  // namespace dv::domain::reconciliation
