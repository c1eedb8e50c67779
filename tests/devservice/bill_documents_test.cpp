// The official payment-list documents: the demo's last generated month read back from the PDFs (the
// totals are the bills' own, to the ban; the draft carries its watermark; Romanian letters stay
// Romanian), the refusals, and the association's logo.
#include <numeric>

#include "domain/bill_documents.h"
#include "domain/pdf_text.h"
#include "domain/simple_pdf.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

namespace docs = domain::documents;

// Flattens the text the PDF reader finds into one string, each line followed by a newline, so
// tests can search it with find. A phrase broken across two lines will not be found.
std::string joined(const std::string& pdf) {
  auto lines = domain::pdf_text_lines(pdf);
  return std::accumulate(lines.begin(), lines.end(), std::string(), [](std::string a, const std::string& b) {
    return a + b + "\n";
  });
}

// The reader gives each byte of a shown string as the Latin-1 character of that code.
bool has(const std::string& text, const std::string& utf8) {
  std::string expected;
  // to_pdf_text_ro gives one byte per letter. Bytes from 0x80 up are re-encoded as the two UTF-8
  // bytes of that Latin-1 character, so 0xE3 becomes 0xC3 0xA3 and matches what the reader
  // returns.
  for (unsigned char c : domain::to_pdf_text_ro(utf8)) {
    if (c < 0x80) {
      expected += static_cast<char>(c);
    } else {
      expected += static_cast<char>(0xC0 | (c >> 6));
      expected += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text.find(expected) != std::string::npos;
}

// money_text takes bani and prints lei, with a dot between thousands and a comma before two-digit
// bani, keeping the sign. So 123456 prints as 1.234,56 and -5 as -0,05.
TEST(BillDocumentsDomain, MoneyAndApartmentOrder) {
  const std::vector<std::pair<std::int64_t, std::string>> money = {
      {0, "0,00"}, {5, "0,05"}, {-5, "-0,05"}, {123456, "1.234,56"}, {100000000, "1.000.000,00"}, {-99999, "-999,99"}};
  for (const auto& [bani, text] : money) EXPECT_EQ(docs::money_text(bani), text) << bani;

  // apartment_before puts a name with no digits first and compares numbers by value, not text. So
  // 10 follows 3, and 3 comes before 3A.
  std::vector<std::string> numbers = {"10", "2", "3A", "3", "1", "B"};
  std::sort(numbers.begin(), numbers.end(), docs::apartment_before);
  EXPECT_EQ(numbers, (std::vector<std::string>{"B", "1", "2", "3", "3A", "10"}));
}

TEST(BillDocumentsDomain, RomanianLettersAndWatermarkOnEveryPage) {
  domain::PdfPages pdf(595, 842);
  pdf.text(40, 40, "Fond de reparații — scara Ș, Țară, „ăâî”", 10);
  pdf.new_page();
  pdf.text(40, 40, "a doua pagină", 10);
  // The watermark is set after both pages exist, yet the count below expects it on each of the two
  // pages.
  pdf.set_watermark("PENTRU VERIFICARE");
  const auto bytes = pdf.render("Probă");
  // Every one of the letters has its own code, so nothing is written as "?" or without its mark.
  EXPECT_EQ(domain::to_pdf_text_ro("ăĂșȘțȚşţ").find('?'), std::string::npos);
  EXPECT_NE(domain::to_pdf_text_ro("ș"), domain::to_pdf_text_ro("s"));
  // /Count 2 in the output shows that both pages were written.
  EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
  EXPECT_NE(bytes.find("/Title <FEFF00500072006F00620103>"), std::string::npos);  // "Probă"
  const auto text = joined(bytes);
  EXPECT_TRUE(has(text, "Fond de reparații — scara Ș, Țară, „ăâî”"));
  // Searching again from at + 1 finds every occurrence; one per page gives 2.
  size_t marks = 0;
  for (auto at = text.find("PENTRU VERIFICARE"); at != std::string::npos; at = text.find("PENTRU VERIFICARE", at + 1))
    ++marks;
  EXPECT_EQ(marks, 2u);
}

class BillDocumentsTest : public ServiceTest {
 protected:
  // Fetches one of the payment-list PDFs for a month. Draft is sent as a number, and the tenant
  // defaults to 1.
  Answer document(const std::string& kind, int year, int month, int draft, const std::string& token,
                  const std::string& tenant = "1") {
    return api("GET",
               "/bills/" + kind + "-pdf?year=" + std::to_string(year) + "&month=" + std::to_string(month) +
                   "&draft=" + std::to_string(draft),
               nullptr, token, tenant);
  }
};

TEST_F(BillDocumentsTest, TheDocumentsPrintTheStoredBillsToTheBan) {
  const auto token = sign_in("demo.admin");
  // The last generated month before the working one (February 2026 under the fixed clock).
  const auto bills = api("GET", "/bills/all?year=2026&month=1&per_page=500", nullptr, token, "1").body["data"];
  ASSERT_FALSE(bills.empty());
  // The expected totals are summed in bani from the same stored bills that the documents print.
  std::int64_t total = 0, penalties = 0;
  for (const auto& b : bills) {
    // Rounding after scaling to bani absorbs binary error: 12,34 lei times 100 can come out just
    // under 1234, and truncating would lose a ban.
    total += std::llround(b["total_due"].get<double>() * 100);
    penalties += std::llround(b["penalties"].get<double>() * 100);
  }

  struct Case {
    std::string kind, file;
  };
  // Each document kind with the file name stem its download must carry; a draft adds _draft before
  // .pdf.
  for (const auto& c : std::vector<Case>{{"cheltuieli", "cheltuieli_2026_1"},
                                         {"centralizator", "centralizator_2026_1"},
                                         {"baza-calcul", "baza_calcul_2026_1"}}) {
    for (int draft : {0, 1}) {
      SCOPED_TRACE(c.kind + " draft=" + std::to_string(draft));
      auto a = document(c.kind, 2026, 1, draft, token);
      ASSERT_EQ(a.status, 200) << a.body.dump();
      const auto bytes = a.body.get<std::string>();
      // Every PDF begins with %PDF-, and rfind at position 0 tests only the start.
      EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
      EXPECT_EQ(a.headers.find("Content-Type")->second, "application/pdf");
      EXPECT_NE(a.headers.find("Content-Disposition")->second.find(c.file + (draft ? "_draft" : "") + ".pdf"),
                std::string::npos);
      const auto text = joined(bytes);
      // The grand total is the sum of the bills' totals, printed once per document at least.
      EXPECT_TRUE(has(text, docs::money_text(total))) << docs::money_text(total);
      EXPECT_TRUE(has(text, "Asociația de Proprietari Bloc Demo"));
      // The watermark appears in the draft and only there.
      EXPECT_EQ(text.find("PENTRU VERIFICARE") != std::string::npos, draft == 1);
      // Only the calculation basis carries the signatures and the month's penalties total.
      if (c.kind == "baza-calcul") {
        EXPECT_TRUE(has(text, "Președinte"));
        EXPECT_TRUE(has(text, "Cenzor"));
        EXPECT_TRUE(has(text, docs::money_text(penalties)));
      }
      if (c.kind == "cheltuieli") {
        // Every apartment's own total is on the list.
        for (const auto& b : bills)
          EXPECT_TRUE(has(text, docs::money_text(std::llround(b["total_due"].get<double>() * 100))))
              << b["apartment"]["number"];
        EXPECT_TRUE(has(text, "Termen de plată (scadența)"));
      }
    }
  }
}

TEST_F(BillDocumentsTest, RefusalsAndMissingMonths) {
  const auto admin = sign_in("demo.admin");
  const auto resident = sign_in("demo.locatar");
  // The working month has no lists yet.
  auto none = document("centralizator", 2026, 2, 0, admin);
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body["message"], "Nu există liste de plată generate pentru această perioadă.");
  // A resident may not print even a month that exists, so this is 403, not 404.
  auto refused = document("cheltuieli", 2026, 1, 0, resident);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["message"], "Nu ai dreptul să tipărești listele de plată ale acestei asociații.");
  // Month 13 and draft 2 are out of range and refused with 422; an empty token gets 401.
  EXPECT_EQ(document("cheltuieli", 2026, 13, 0, admin).status, 422);
  EXPECT_EQ(document("cheltuieli", 2026, 1, 2, admin).status, 422);
  EXPECT_EQ(document("cheltuieli", 2026, 1, 0, "").status, 401);
}

TEST_F(BillDocumentsTest, TheAssociationRecordNamesItsLogo) {
  const auto token = sign_in("demo.admin");
  // Tenant 1 is the demo association, which has a logo; tenant 2 has none.
  auto demo = api("GET", "/tenants/1", nullptr, token, "1").body["data"];
  EXPECT_EQ(demo["fiscal_code"], "31894520");
  EXPECT_EQ(demo["iban"], "RO56RNCB0082044112340001");
  ASSERT_TRUE(demo["logo_url"].is_string());
  // Served as a plain image, without the session.
  auto logo = request("GET", demo["logo_url"].get<std::string>());
  ASSERT_EQ(logo.status, 200);
  EXPECT_EQ(logo.headers.find("Content-Type")->second, "image/png");
  EXPECT_EQ(logo.body.get<std::string>().rfind("\x89PNG\r\n\x1a\n", 0), 0u);

  EXPECT_TRUE(api("GET", "/tenants/2", nullptr, token, "2").body["data"]["logo_url"].is_null());
  // With no logo stored, the image address answers 404.
  EXPECT_EQ(request("GET", "/api/v1/tenants/2/logo").status, 404);
}

// Replacing and removing the logo: the image is judged by its bytes, never by its name or declared type.
TEST_F(BillDocumentsTest, TheLogoIsReplacedByAnImageAndRemovedByAdministratorsOnly) {
  // The upload goes through httplib directly because it is a multipart form. If no reply comes,
  // the Answer is returned default-constructed, and a body that is not JSON is parsed without
  // throwing.
  const auto upload = [&](const std::string& bytes, const std::string& name, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items = {{"logo", bytes, name, "image/png"}};
    auto r = client.Post("/api/v1/tenants/1/logo", headers, items);
    Answer a;
    if (r) {
      a.status = r->status;
      a.body = json::parse(r->body, nullptr, false);
    }
    return a;
  };
  const auto admin = sign_in("demo.admin");
  const std::string png = docs::emblem_png(64, 0x8A2F2F);
  // Only the four leading bytes of a JPEG followed by filler; the explicit length keeps exactly
  // those four bytes.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, '\x11');
  struct Case {
    std::string what, bytes, name, token;
    int status;
    std::string message;
  };
  // The cases run in order against one stored logo. The JPEG is the last accepted upload, so each
  // later refusal must leave it in place and the final Content-Type is image/jpeg. Every upload
  // declares image/png, so only the bytes decide.
  const std::vector<Case> cases = {
      {"a PNG", png, "sigla.png", admin, 200, ""},
      {"a JPEG named .png", jpeg, "sigla.png", admin, 200, ""},
      {"a PDF named .png", "%PDF-1.4 not an image", "sigla.png", admin, 422, "Sigla trebuie să fie o imagine PNG, JPG sau WebP."},
      {"an empty file", "", "sigla.png", admin, 422, "Imaginea e goală."},
      {"over 2 MB", png + std::string(2 * 1024 * 1024, '\0'), "mare.png", admin, 422, "Sigla are peste 2 MB; alege o imagine mai mică."},
      {"the accountant", png, "sigla.png", sign_in("demo.contabil"), 403, "Doar administratorul asociației poate schimba sigla."},
      {"a resident", png, "sigla.png", sign_in("demo.locatar"), 403, "Doar administratorul asociației poate schimba sigla."},
  };
  for (const auto& c : cases) {
    // The logo before each upload; the demo starts with one, so the first read already has a body.
    const auto before = request("GET", "/api/v1/tenants/1/logo").body.get<std::string>();
    auto a = upload(c.bytes, c.name, c.token);
    EXPECT_EQ(a.status, c.status) << c.what;
    const auto after = request("GET", "/api/v1/tenants/1/logo");
    if (c.status == 200) {
      EXPECT_EQ(a.body["data"]["logo_url"], "/api/v1/tenants/1/logo") << c.what;
      // An accepted image is served back byte for byte.
      EXPECT_EQ(after.body.get<std::string>(), c.bytes) << c.what;
    } else {
      EXPECT_EQ(a.body["message"], c.message) << c.what;
      EXPECT_EQ(after.body.get<std::string>(), before) << c.what << ": a refused image changes nothing";
    }
  }
  // The last one stored is the JPEG, served as what it is.
  EXPECT_EQ(request("GET", "/api/v1/tenants/1/logo").headers.find("Content-Type")->second, "image/jpeg");

  // Removing the logo also needs an administrator; a resident gets 403.
  EXPECT_EQ(api("DELETE", "/tenants/1/logo", nullptr, sign_in("demo.locatar")).status, 403);
  auto removed = api("DELETE", "/tenants/1/logo", nullptr, admin);
  EXPECT_EQ(removed.status, 200);
  EXPECT_TRUE(removed.body["data"]["logo_url"].is_null());
  // After removal the image answers 404 and the association record shows a null logo_url.
  EXPECT_EQ(request("GET", "/api/v1/tenants/1/logo").status, 404);
  EXPECT_TRUE(api("GET", "/tenants/1", nullptr, admin, "1").body["data"]["logo_url"].is_null());
}

}  // namespace
}  // namespace dv::test
