// Online payment links over a real socket: none while card payments are off, one signed link per unit
// of the association once they are on (never for another association's unit), the stand-in card page
// they open, a changed link refused, and the request's own checks and access.
#include "service_fixture.h"
#include "store/association_repository.h"
#include "store/database.h"

namespace dv::test {
namespace {

class PayLinksServiceTest : public ServiceTest {
 protected:
  std::int64_t scalar(const std::string& sql) {
    auto st = service->db().prepare(sql);
    EXPECT_TRUE(st.step()) << sql;
    return st.integer(0);
  }

  static std::string page_path(const std::string& url) { return url.substr(url.find("/plata-card")); }
};

TEST_F(PayLinksServiceTest, OneSignedLinkPerUnitOnlyWithCardPaymentsOn) {
  const auto admin = sign_in("demo.admin");
  const auto villa = scalar("SELECT id FROM tenants WHERE name LIKE '%Vila Test'");
  const auto villa_unit = scalar("SELECT id FROM apartments WHERE tenant_id = " + std::to_string(villa) + " LIMIT 1");
  const auto a = scalar("SELECT id FROM apartments WHERE tenant_id = 1 ORDER BY id LIMIT 1");
  const auto b = scalar("SELECT id FROM apartments WHERE tenant_id = 1 ORDER BY id LIMIT 1 OFFSET 1");
  const json ask = {{"year", 2026}, {"month", 1}, {"apartment_ids", {a, std::to_string(b), villa_unit, a}}};

  // With card payments off: no links, and the slips print the transfer only.
  store::AssociationRepository(service->db()).save_online_payments(1, store::OnlinePaymentRow{});
  auto off = api("POST", "/payments/pay-links", ask, admin, "1");
  ASSERT_EQ(off.status, 200) << off.body.dump();
  EXPECT_EQ(off.body["data"], json::object());

  store::OnlinePaymentRow on;
  on.merchant_id = "DEMO1234";
  on.secret_key = "00112233445566778899aabbccddeeff";
  on.verified = true;
  on.enabled = true;
  store::AssociationRepository(service->db()).save_online_payments(1, on);

  auto links = api("POST", "/payments/pay-links", ask, admin, "1");
  ASSERT_EQ(links.status, 200) << links.body.dump();
  ASSERT_EQ(links.body["data"].size(), 2u) << links.body.dump();
  const auto url_a = links.body["data"][std::to_string(a)]["url"].get<std::string>();
  const auto url_b = links.body["data"][std::to_string(b)]["url"].get<std::string>();
  EXPECT_EQ(url_a.rfind("http://127.0.0.1:", 0), 0u) << url_a;
  EXPECT_NE(url_a, url_b);
  EXPECT_FALSE(links.body["data"].contains(std::to_string(villa_unit)));

  // The link opens the stand-in card page with what the unit's January list leaves to pay.
  auto page = request("GET", page_path(url_a));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.get<std::string>().find("Rest de plată"), std::string::npos) << page.body.dump();
  // Pointed at another unit, the same signature is refused.
  auto moved = page_path(url_a);
  moved.replace(moved.find("apartment=" + std::to_string(a)), 10 + std::to_string(a).size(),
                "apartment=" + std::to_string(b));
  EXPECT_EQ(request("GET", moved).status, 403);

  // Vila Test has no card payments: its own units get no link either.
  auto villa_links = api("POST", "/payments/pay-links",
                         {{"year", 2026}, {"month", 1}, {"apartment_ids", {villa_unit}}}, admin, std::to_string(villa));
  ASSERT_EQ(villa_links.status, 200) << villa_links.body.dump();
  EXPECT_EQ(villa_links.body["data"], json::object());

  struct Refused {
    const char* name;
    json body;
    std::string who;
    int status;
    const char* field;
  };
  const std::vector<Refused> refused = {
      {"no list", {{"year", 2026}, {"month", 1}}, "demo.admin", 422, "apartment_ids"},
      {"an id that is not a number", {{"year", 2026}, {"month", 1}, {"apartment_ids", {"12a"}}}, "demo.admin", 422, "apartment_ids"},
      {"month outside the year", {{"year", 2026}, {"month", 13}, {"apartment_ids", {a}}}, "demo.admin", 422, "month"},
      {"a resident", {{"year", 2026}, {"month", 1}, {"apartment_ids", {a}}}, "demo.locatar", 403, ""},
  };
  for (const auto& c : refused) {
    auto r = api("POST", "/payments/pay-links", c.body, sign_in(c.who), "1");
    EXPECT_EQ(r.status, c.status) << c.name << " " << r.body.dump();
    if (*c.field) {
      EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.name << " " << r.body.dump();
    }
  }
}

}  // namespace
}  // namespace dv::test
