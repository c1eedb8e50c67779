// Person-list imports over the socket: a document's text read into rows of apartments and persons
// (candidates among the association's apartments, identity codes masked, unsure readings flagged, a
// scanned page giving nothing), and the journal of finished imports with its checks and access.
#include <map>

#include "domain/simple_pdf.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

class PersonImportTest : public ServiceTest {
 protected:
  // Posts straight to the reading endpoint as multipart form data, because the shared api helper
  // sends JSON bodies; the answer is packed into the same Answer shape the other helpers return.
  Answer upload(const std::string& token, const std::string& bytes, const std::string& name = "lista.pdf") {
    httplib::Client client("127.0.0.1", port);
    // Gives the service up to 20 seconds to answer, since reading a whole document happens inside
    // this one request.
    client.set_read_timeout(20);
    httplib::Headers headers = {{"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}, {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items;
    // An empty byte string sends a decoy field instead of "file", so the request is still a valid
    // multipart form but has no document, which is the "no file" refusal below.
    if (!bytes.empty()) items.push_back({"file", bytes, name, "application/pdf"});
    else items.push_back({"other", "x", "", ""});
    auto r = client.Post("/api/v1/apartments/person-declaration/ocr", headers, items);
    Answer a;
    // With no HTTP response at all, the default Answer comes back untouched and the caller's
    // status check fails.
    if (!r) return a;
    a.status = r->status;
    // Parsing with exceptions off turns a body that is not JSON into a discarded value instead of
    // throwing inside the helper.
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }
};

TEST_F(PersonImportTest, ReadsListsAndKeepsTheJournal) {
  const auto admin = sign_in("demo.admin");
  const auto committee = sign_in("demo.comitet");
  std::map<std::string, std::int64_t> ids;
  const auto apartments = api("GET", "/apartments?per_page=999", nullptr, admin, "1").body["data"];
  for (const auto& a : apartments)
    ids[a["number"].get<std::string>()] = a["id"].get<std::int64_t>();
  // Rows below are checked against the ids of demo units 7, 21 and 12, so the test stops early if
  // the seed lacks any of them.
  ASSERT_TRUE(ids.count("7") && ids.count("21") && ids.count("12"));

  domain::PdfPages doc(595, 842);
  doc.new_page();
  doc.text(40, 60, "Tabel locatari, martie", 12, true);
  // "007" is kept as written in the row's apartment field but still matched to unit 7; building,
  // staircase, the two comma-separated names, the owner word and a spaced phone number are all
  // read from this one line.
  doc.text(40, 90, "Ap. 007 Bl. Demo Sc. A 3 persoane Popescu Ion, Popescu Maria proprietar tel 0722 123 456", 10);
  doc.text(40, 110, "Ap. 21 2 pers Ionescu Ana 1850101123456", 10);
  // A line of two bare numbers is read as apartment 12 with 4 persons, but marked low confidence.
  doc.text(40, 130, "12 4", 10);
  doc.new_page();
  doc.text(40, 60, "Ap. 99 1 pers", 10);
  doc.text(40, 80, "Ap. 5 Sc. B 2 pers", 10);
  const auto read = upload(admin, doc.render("Lista"));
  ASSERT_EQ(read.status, 200) << read.body.dump();
  const auto& rows = read.body["data"];
  // The title line gives no row, so the two pages yield exactly the five apartment lines, in
  // document order.
  ASSERT_EQ(rows.size(), 5u) << rows.dump();

  struct Expect {
    std::string apartment;
    json persons;
    json candidates;
    std::string match;
    int page;
    bool low;
  };
  const Expect expected[] = {
      {"007", 3, {ids["7"]}, "matched", 1, false},
      {"21", 2, {ids["21"]}, "matched", 1, false},
      {"12", 4, {ids["12"]}, "matched", 1, true},  // a bare number: read, but flagged for a look
      {"99", 1, json::array(), "notfound", 2, false},
      {"5", 2, json::array(), "notfound", 2, false},  // apartment 5 is on staircase A, not B
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(rows[i]["apartment"], expected[i].apartment);
    EXPECT_EQ(rows[i]["persons_count"], expected[i].persons);
    EXPECT_EQ(rows[i]["candidates"], expected[i].candidates);
    EXPECT_EQ(rows[i]["match"], expected[i].match);
    EXPECT_EQ(rows[i]["page"], expected[i].page);
    EXPECT_EQ(rows[i]["low_confidence"], expected[i].low);
    EXPECT_TRUE(rows[i]["confidence"].is_number());
  }
  EXPECT_EQ(rows[0]["building"], "Demo");
  EXPECT_EQ(rows[0]["staircase"], "A");
  EXPECT_EQ(rows[0]["names"], json({"Popescu Ion", "Popescu Maria"}));
  EXPECT_EQ(rows[0]["role"], "owner");
  EXPECT_EQ(rows[0]["phone"], "0722123456");
  // An identity code is never read as anything and never leaves the service.
  EXPECT_EQ(rows[1]["names"], json({"Ionescu Ana"}));
  EXPECT_TRUE(rows[1]["phone"].is_null());
  // The 13-digit code appears neither in names, phone nor snippet; the snippet shows 13 asterisks
  // in its place.
  EXPECT_EQ(rows[1]["snippet"].get<std::string>().find("1850101123456"), std::string::npos);
  EXPECT_NE(rows[1]["snippet"].get<std::string>().find("*************"), std::string::npos);

  // A scan has only images: no rows rather than invented ones.
  const std::string scan =
      "%PDF-1.4\n1 0 obj << /Type /XObject /Subtype /Image /Filter /DCTDecode /Length 4 >>\nstream\n\xff\xd8\xff\xd9\n"
      "endstream\nendobj\ntrailer << >>\n%%EOF\n";
  // The document holds one image object and no text, so the reading succeeds with an empty list.
  const auto scanned = upload(admin, scan);
  EXPECT_EQ(scanned.status, 200);
  EXPECT_EQ(scanned.body["data"], json::array());

  struct Refusal {
    std::string what;
    Answer answer;
    int status;
  };
  // Each upload runs while the array is built, in order, before any status is checked.
  const Refusal refusals[] = {
      {"not a PDF", upload(admin, "Ap;Persoane\n1;2\n", "lista.csv"), 422},
      {"no file", upload(admin, ""), 422},
      {"committee reads only", upload(committee, doc.render("Lista")), 403},
  };
  for (const auto& r : refusals) EXPECT_EQ(r.answer.status, r.status) << r.what << " " << r.answer.body.dump();

  // The journal: empty at first, one entry once written, bad entries refused field by field.
  EXPECT_EQ(api("GET", "/apartments/person-declaration/history", nullptr, admin, "1").body["data"], json::array());
  const json entry = {{"source", "csv"}, {"file_name", "persoane.csv"}, {"year", 2026}, {"month", 3},
                      {"rows", 12}, {"applied", 9}, {"failed", 1}, {"residents_added", 2}};
  EXPECT_EQ(api("POST", "/apartments/person-declaration/history", entry, admin, "1").status, 201);
  // Four fields are wrong at once: an unknown source, a 151-character file name, month 13 and a
  // negative row count; the zero counts are accepted.
  const auto bad = api("POST", "/apartments/person-declaration/history",
                       {{"source", "doc"}, {"file_name", std::string(151, 'a')}, {"year", 2026}, {"month", 13},
                        {"rows", -1}, {"applied", 0}, {"failed", 0}, {"residents_added", 0}},
                       admin, "1");
  EXPECT_EQ(bad.status, 422);
  for (const char* field : {"source", "file_name", "month", "rows"}) EXPECT_TRUE(bad.body["errors"].contains(field)) << field;
  const auto history = api("GET", "/apartments/person-declaration/history", nullptr, admin, "1").body["data"];
  // Only the valid entry was stored; the refused one left no trace.
  ASSERT_EQ(history.size(), 1u);
  for (const char* field : {"source", "file_name", "year", "month", "rows", "applied", "failed", "residents_added"})
    EXPECT_EQ(history[0][field], entry[field]) << field;
  EXPECT_EQ(history[0]["created_at"].get<std::string>().substr(0, 10), "2026-03-16");
  // The committee may read imports but not add journal entries.
  EXPECT_EQ(api("POST", "/apartments/person-declaration/history", entry, committee, "1").status, 403);
}

}  // namespace
}  // namespace dv::test
