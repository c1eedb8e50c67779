// What the readings import asks the service to read: a document's own text read into serial and index
// pairs and matched to the association's meters (a page of pictures giving nothing), an old .xls
// refused with its reason, and the monthly consumption totals the import weighs new readings against.
#include <map>

#include "domain/readings_ocr.h"
#include "domain/simple_pdf.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

// Page one has six lines, of which the three with both a serial and an index become rows, and page
// two adds the fourth. Commas are read as decimal points, so "140,794" gives 140.794 and "7,25"
// gives 7.25. Pages are counted from 1.
TEST(ReadingsOcrLines, SerialAndIndexPairsAreTakenFromTheirLines) {
  const std::vector<std::vector<std::string>> pages = {
      {"Centralizator citiri apa rece, martie 2026",
       "Ap. 3 Bl. A Sc. 1 Serie AR-00123 Index nou 140,794",
       "Apartament 4 contor 555 index 12",            // a serial the association knows, found without a label
       "Ap.5 seria BX-9 31.5 mc 2026",                // no index label: the last number that is not taken
       "Ap. 6 Index 17",                              // no serial: not a reading
       "Seria ZZ-1 index citit"},                     // no index: not a reading
      {"serie 0042 index 7,25"}};
  // The callback tells the reader which serials the association knows. Only "555" is known here,
  // which lets the fourth line be read without a serial label.
  const auto rows = domain::read_meter_readings(pages, [](const std::string& key) { return key == "555"; });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].apartment, "3");
  EXPECT_EQ(rows[0].building, "A");
  EXPECT_EQ(rows[0].staircase, "1");
  EXPECT_EQ(rows[0].serial, "AR-00123");
  EXPECT_DOUBLE_EQ(rows[0].new_index, 140.794);
  EXPECT_EQ(rows[1].serial, "555");
  EXPECT_EQ(rows[1].apartment, "4");
  EXPECT_DOUBLE_EQ(rows[1].new_index, 12);
  EXPECT_EQ(rows[2].apartment, "5");
  EXPECT_EQ(rows[2].serial, "BX-9");
  EXPECT_DOUBLE_EQ(rows[2].new_index, 2026);  // the stand-in takes the line's last free number, as documented
  EXPECT_EQ(rows[3].page, 2);
  EXPECT_DOUBLE_EQ(rows[3].new_index, 7.25);

  // The key is lower-cased, keeps letters and digits only, and drops leading zeros from its start.
  // For example, "00123-A" becomes "123a", "AR 0042" keeps its inner zeros as "ar0042", "000"
  // becomes "0" and "Ș" becomes "s".
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"00123-A", "123a"}, {"123a", "123a"}, {"AR 0042", "ar0042"}, {"000", "0"}, {"Ș-7", "s7"}};
  for (const auto& [text, key] : keys) EXPECT_EQ(domain::reading_serial_key(text), key) << text;
}

class MeterReadingsFilesTest : public ServiceTest {
 protected:
  // Posts a multipart form as the caller in association 1, with year 2026 and month 3 fixed. The
  // file part is left out when bytes is empty. A failed connection returns a default Answer, and a
  // body that is not JSON parses to a discarded value instead of throwing.
  Answer upload(const std::string& path, const std::string& token, const std::string& bytes, const std::string& name,
                const std::string& type) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items;
    if (!bytes.empty()) items.push_back({"file", bytes, name, type});
    items.push_back({"year", "2026", "", ""});
    items.push_back({"month", "3", "", ""});
    auto r = client.Post("/api/v1" + path, headers, items);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }
};

TEST_F(MeterReadingsFilesTest, AScannedSheetIsReadFromItsTextAndAPictureGivesNothing) {
  const auto admin = sign_in("demo.admin");
  const auto committee = sign_in("demo.comitet");
  // per_page=0 asks for every meter. Only meters with a non-empty serial can be named on the
  // sheet.
  const auto meters = api("GET", "/meters?per_page=0", nullptr, admin, "1").body["data"];
  std::vector<json> serial_meters;
  for (const auto& m : meters)
    if (m["serial_number"].is_string() && !m["serial_number"].get<std::string>().empty()) serial_meters.push_back(m);
  ASSERT_GE(serial_meters.size(), 2u);
  const auto first = serial_meters[0], second = serial_meters[1];

  // A one-page document of 595 by 842 points, with text lines placed at growing heights.
  domain::PdfPages doc(595, 842);
  doc.new_page();
  doc.text(40, 60, "Citiri apometre", 12, true);
  doc.text(40, 90, "Serie " + first["serial_number"].get<std::string>() + " index 1234,5", 10);
  // The serial written without its dashes and with leading zeros still names the meter.
  std::string loose = "00";
  for (char c : second["serial_number"].get<std::string>())
    if (std::isalnum(static_cast<unsigned char>(c))) loose.push_back(c);
  doc.text(40, 110, "contor " + loose + " 99", 10);
  // An unknown serial on an apartment that does not exist. It must come back unmatched, keeping
  // the apartment number it was written with.
  doc.text(40, 130, "Ap. 99 Serie NU-EXISTA-1 index 5", 10);
  const auto read = upload("/meters/readings/ocr-pdf", admin, doc.render("Citiri"), "citiri.pdf", "application/pdf");
  ASSERT_EQ(read.status, 200) << read.body.dump();
  const auto& data = read.body["data"];
  // Matched rows follow the order of the lines. serie echoes the text as written, not the meter's
  // stored serial.
  ASSERT_EQ(data["matched"].size(), 2u) << data.dump();
  EXPECT_EQ(data["matched"][0]["meter_id"], first["id"]);
  EXPECT_EQ(data["matched"][0]["index_nou"], 1234.5);
  EXPECT_TRUE(data["matched"][0]["nr_apt"].is_string());  // the meter's apartment when the line names none
  EXPECT_EQ(data["matched"][1]["meter_id"], second["id"]);
  EXPECT_EQ(data["matched"][1]["serie"], loose);
  EXPECT_EQ(data["matched"][1]["index_nou"], 99);
  ASSERT_EQ(data["unmatched"].size(), 1u) << data.dump();
  EXPECT_EQ(data["unmatched"][0]["serie"], "NU-EXISTA-1");
  EXPECT_EQ(data["unmatched"][0]["nr_apt"], "99");
  EXPECT_FALSE(data["unmatched"][0].contains("meter_id"));
  EXPECT_EQ(data["pages"], 1);

  // A PDF that holds only an image object and no text. It is still accepted with 200 but yields no
  // rows at all.
  const std::string scan =
      "%PDF-1.4\n1 0 obj << /Type /XObject /Subtype /Image /Filter /DCTDecode /Length 4 >>\nstream\n\xff\xd8\xff\xd9\n"
      "endstream\nendobj\ntrailer << >>\n%%EOF\n";
  const auto scanned = upload("/meters/readings/ocr-pdf", admin, scan, "poza.pdf", "application/pdf");
  ASSERT_EQ(scanned.status, 200);
  EXPECT_EQ(scanned.body["data"]["matched"], json::array());
  EXPECT_EQ(scanned.body["data"]["unmatched"], json::array());

  struct Refusal {
    std::string what;
    Answer answer;
    int status;
  };
  // Each upload runs once while the array is built. The large file is "%PDF" plus 10 MiB of
  // spaces, so just over the limit, and the committee may look but not read in.
  const Refusal refusals[] = {
      {"not a PDF", upload("/meters/readings/ocr-pdf", admin, "Serie;Index\n1;2\n", "citiri.csv", "text/csv"), 422},
      {"no file", upload("/meters/readings/ocr-pdf", admin, "", "", ""), 422},
      {"over 10 MB", upload("/meters/readings/ocr-pdf", admin, "%PDF" + std::string(10u << 20, ' '), "mare.pdf", "application/pdf"), 422},
      {"committee reads only", upload("/meters/readings/ocr-pdf", committee, scan, "poza.pdf", "application/pdf"), 403},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(r.answer.status, r.status) << r.what << " " << r.answer.body.dump();
    EXPECT_TRUE(r.answer.body["message"].is_string()) << r.what;
  }
}

TEST_F(MeterReadingsFilesTest, AnOldWorkbookIsRefusedWithItsReason) {
  const auto admin = sign_in("demo.admin");
  const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
  // The first header gets the Excel 97–2003 message. The second, a different header under the same
  // name and type, gets the not-a-workbook message, so the refusal follows the bytes and not the
  // name.
  const auto old = upload("/meters/readings/import-preview", admin, xls, "citiri.xls", "application/vnd.ms-excel");
  EXPECT_EQ(old.status, 422);
  EXPECT_EQ(old.body["message"], "serverul nu citește formatul Excel 97–2003");
  const auto other = upload("/meters/readings/import-preview", admin, "PK\x03\x04", "citiri.xls", "application/vnd.ms-excel");
  EXPECT_EQ(other.status, 422);
  EXPECT_EQ(other.body["message"], "fișierul nu este un registru Excel .xls");
}

TEST_F(MeterReadingsFilesTest, ConsumptionTotalsAddAnApartmentsMetersPerMonth) {
  const auto admin = sign_in("demo.admin");
  const auto resident = sign_in("demo.locatar");
  // Eight months ending March 2026. Months are numbered year*12 + month - 1, so March 2026 is
  // 2026*12 + 2 and the window starts 7 months earlier, in August 2025.
  const auto answer = api("GET", "/consumptions?months=8&year=2026&month=3&per_page=5000", nullptr, admin, "1");
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  const auto& rows = answer.body["data"];
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(answer.body["total"], rows.size());

  // The totals are the sums of each apartment's meters' own readings, a replaced meter's included.
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, double> expected;
  // status=all includes replaced meters, whose readings must count toward their apartment's totals
  // too.
  const auto meters = api("GET", "/meters?per_page=0&status=all", nullptr, admin, "1");
  for (const auto& m : meters.body["data"]) {
    const auto readings = api("GET", "/meters/" + std::to_string(m["id"].get<std::int64_t>()) + "/readings?per_page=100", nullptr, admin, "1");
    for (const auto& r : readings.body["data"]) {
      const auto month = r["year"].get<std::int64_t>() * 12 + r["month"].get<std::int64_t>() - 1;
      // Keeps only readings inside the eight-month window computed above.
      if (month < 2026 * 12 + 2 - 7 || month > 2026 * 12 + 2) continue;
      expected[{m["apartment_id"].get<std::int64_t>(), m["utility_type_id"].get<std::int64_t>(), month}] += r["consumption"].get<double>();
    }
  }
  // Starts above any real month number, about 24300 for 2026, so the first row always passes the
  // newest-first check.
  std::int64_t previous = 1 << 30;
  for (const auto& r : rows) {
    const auto month = r["period_year"].get<std::int64_t>() * 12 + r["period_month"].get<std::int64_t>() - 1;
    EXPECT_LE(month, previous);  // newest first
    previous = month;
    const auto key = std::make_tuple(r["apartment_id"].get<std::int64_t>(), r["utility_type_id"].get<std::int64_t>(), month);
    // Each row must match an expected total and is then erased. A duplicate row therefore fails
    // here, and whatever is left over counts as missing below.
    ASSERT_TRUE(expected.count(key)) << r.dump();
    EXPECT_NEAR(r["total_consumption"].get<double>(), expected[key], 1e-6) << r.dump();
    expected.erase(key);
  }
  EXPECT_TRUE(expected.empty()) << expected.size() << " totals missing";

  // Residents may not see the totals, and a month of 13 is refused as invalid.
  EXPECT_EQ(api("GET", "/consumptions", nullptr, resident, "1").status, 403);
  EXPECT_EQ(api("GET", "/consumptions?month=13&year=2026", nullptr, admin, "1").status, 422);
}

}  // namespace
}  // namespace dv::test
