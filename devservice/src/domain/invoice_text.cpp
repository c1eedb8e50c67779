/*
 * Reads labelled invoice fields out of text lines. fold_ro makes labels comparable by lowering
 * ASCII letters and mapping Romanian diacritics to plain letters. read_invoices folds the part
 * before the first colon and looks it up in a fixed label table. The value fills a field of the
 * latest invoice block.
 */
#include "domain/invoice_text.h"

#include "domain/validation.h"

namespace dv::domain {

std::string fold_ro(const std::string& text) {
  static const std::pair<const char*, const char*> marks[] = {
      {"ă", "a"}, {"Ă", "a"}, {"â", "a"}, {"Â", "a"}, {"î", "i"}, {"Î", "i"}, {"ș", "s"}, {"Ș", "s"},
      {"ş", "s"}, {"Ş", "s"}, {"ț", "t"}, {"Ț", "t"}, {"ţ", "t"}, {"Ţ", "t"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (auto& [from, to] : marks) {
      const std::string f = from;
      // The diacritics are several UTF-8 bytes each, so a byte-wise comparison at i matches them
      // whole; both the cedilla and comma forms of ș and ț are listed.
      if (text.compare(i, f.size(), f) == 0) {
        out += to;
        i += f.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      char c = text[i++];
      // Only A–Z are lowered; any other byte, including unlisted non-ASCII letters, is copied
      // unchanged.
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  return out;
}

std::vector<ReadInvoice> read_invoices(const std::vector<std::string>& lines) {
  struct Label {
    const char* folded;
    std::string ReadInvoice::*field;
  };
  // Longer labels first, so "data scadentei" is not taken for a shorter one.
  static const Label labels[] = {
      {"furnizor", &ReadInvoice::provider_name},
      {"cod fiscal", &ReadInvoice::provider_cif},
      {"cif", &ReadInvoice::provider_cif},
      {"iban", &ReadInvoice::provider_iban},
      {"banca", &ReadInvoice::provider_bank},
      {"numar factura", &ReadInvoice::invoice_number},
      {"factura nr", &ReadInvoice::invoice_number},
      {"seria si numarul", &ReadInvoice::invoice_number},
      {"data emiterii", &ReadInvoice::issue_date},
      {"data facturii", &ReadInvoice::issue_date},
      {"data scadentei", &ReadInvoice::due_date},
      {"scadenta", &ReadInvoice::due_date},
      {"perioada de consum", &ReadInvoice::period},
      {"perioada", &ReadInvoice::period},
      {"total de plata", &ReadInvoice::amount_total},
      {"total factura", &ReadInvoice::amount_total},
  };
  std::vector<ReadInvoice> out;
  for (const auto& raw : lines) {
    const auto colon = raw.find(':');
    if (colon == std::string::npos) continue;
    // Example: "Data scadenței.: 12.03" gives the key "data scadentei" and the value "12.03";
    // colons after the first stay in the value.
    std::string key = fold_ro(trim(raw.substr(0, colon)));
    while (!key.empty() && key.back() == '.') key.pop_back();
    const std::string value = trim(raw.substr(colon + 1));
    if (value.empty()) continue;
    for (const auto& l : labels) {
      if (key != l.folded) continue;
      // A "furnizor" label always opens a new block; any other label seen before one opens the
      // first block.
      if (l.field == &ReadInvoice::provider_name || out.empty()) out.emplace_back();
      auto& target = out.back().*(l.field);
      // A label repeated within one block keeps its first value.
      if (target.empty()) target = value;
      break;
    }
  }
  // A block without a number and a total is not an invoice.
  std::vector<ReadInvoice> kept;
  for (auto& i : out)
    if (!i.invoice_number.empty() || !i.amount_total.empty()) kept.push_back(std::move(i));
  return kept;
}

}  // namespace dv::domain
