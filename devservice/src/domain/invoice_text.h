// Reading provider invoices from the text lines of a document: labelled fields ("Furnizor: …",
// "Total de plata: 1.234,56 lei"), compared without diacritics or case. A document may hold several
// invoices: each "Furnizor" label starts a new one. Pure.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dv::domain {

struct ReadInvoice {
  std::string provider_name;
  std::string provider_cif;
  std::string provider_iban;
  std::string provider_bank;
  std::string invoice_number;
  std::string amount_total;  // as printed: the interface reads it
  std::string issue_date;    // as printed
  std::string due_date;
  std::string period;
};

std::vector<ReadInvoice> read_invoices(const std::vector<std::string>& lines);

// Lower case without Romanian diacritics (ă â î ș ş ț ţ), for comparing names and labels.
std::string fold_ro(const std::string& text);

}  // namespace dv::domain
