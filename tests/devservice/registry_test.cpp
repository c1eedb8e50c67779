// Associations, permissions and the apartment register over a real socket: envelopes, paging,
// association isolation, literal search, and many concurrent requests.
#include <atomic>
#include <set>

#include "service_fixture.h"
#include "domain/validation.h"
#include "store/apartments_repository.h"

namespace dv::test {
namespace {

using RegistryTest = ServiceTest;

// Reads the apartment register, associations and permissions through real HTTP calls against the
// demo data, with 41 units in association 1 and 6 in association 2. The tests check the paging
// envelope and its limits, rejection of malformed query values, isolation between associations,
// role-based permission keys and resident sections. They also check literal matching of quotes,
// percent signs and underscores in search, after inserting rows straight through the repository,
// and 200 concurrent requests. Every test signs in first and passes the association id as the last
// argument of api.
TEST_F(RegistryTest, ListsApartmentsInPagesWithEmbeddedStructure) {
  auto token = sign_in("demo.admin");
  auto page2 = api("GET", "/apartments?per_page=10&page=2", nullptr, token, "1");
  ASSERT_EQ(page2.status, 200) << page2.body.dump();
  EXPECT_EQ(page2.body["current_page"], 2);
  EXPECT_EQ(page2.body["per_page"], 10);
  EXPECT_EQ(page2.body["total"], 41);
  // last_page is 41 units divided into pages of 10 and rounded up, which gives 5.
  EXPECT_EQ(page2.body["last_page"], 5);
  ASSERT_EQ(page2.body["data"].size(), 10u);
  const auto& first = page2.body["data"][0];
  EXPECT_EQ(first["number"], "10");  // S1 and 1–9 fill the first page
  EXPECT_EQ(first["staircase"]["name"], "A");
  EXPECT_EQ(first["staircase"]["building"]["name"], "Bloc Demo");
  EXPECT_EQ(first["building"]["name"], "Bloc Demo");
  EXPECT_TRUE(first["residents"].is_array() && !first["residents"].empty());
  EXPECT_TRUE(first["surface_mp"].is_number() && first["shares"].is_number() && first["balance"].is_number());

  // Every page together holds every unit once.
  std::set<int> ids;
  // Collecting ids from pages 1 to 5 into a set shows that pages neither overlap nor skip a unit.
  for (int p = 1; p <= 5; ++p) {
    auto page = api("GET", "/apartments?per_page=10&page=" + std::to_string(p), nullptr, token, "1");
    for (const auto& a : page.body["data"]) ids.insert(a["id"].get<int>());
  }
  EXPECT_EQ(ids.size(), 41u);

  auto all = api("GET", "/apartments?per_page=999", nullptr, token, "1");
  EXPECT_EQ(all.body["data"].size(), 41u);
  EXPECT_EQ(all.body["last_page"], 1);
  // A page size above the cap is clamped to 999 rather than refused.
  auto capped = api("GET", "/apartments?per_page=5000", nullptr, token, "1");
  EXPECT_EQ(capped.body["per_page"], 999);
  // With 20 per page there are 3 pages, so page 9 is empty but still reports the full total.
  auto beyond = api("GET", "/apartments?per_page=20&page=9", nullptr, token, "1");
  EXPECT_EQ(beyond.body["data"].size(), 0u);
  EXPECT_EQ(beyond.body["total"], 41);

  // A non-numeric size, page 0, size 0, a fractional page and a non-numeric staircase are each
  // refused with a 422 and an errors object.
  for (auto bad : {"per_page=abc", "page=0", "per_page=0", "page=1.5", "staircase_id=x"}) {
    auto a = api("GET", std::string("/apartments?") + bad, nullptr, token, "1");
    EXPECT_EQ(a.status, 422) << bad;
    EXPECT_TRUE(a.body["errors"].is_object()) << bad;
  }
  // This call omits the association argument.
  EXPECT_EQ(api("GET", "/apartments", nullptr, token).status, 422) << "no association chosen";
  auto one = api("GET", "/apartments/" + std::to_string(first["id"].get<int>()), nullptr, token, "1");
  EXPECT_EQ(one.body["data"]["number"], "10");
  // An unknown id answers 404.
  EXPECT_EQ(api("GET", "/apartments/999999", nullptr, token, "1").status, 404);
}

TEST_F(RegistryTest, KeepsAssociationsApart) {
  auto locatar = sign_in("demo.locatar");
  for (auto path : {"/apartments", "/me/permissions", "/resident/sections"}) {
    // The resident belongs only to association 1, so another association, an unknown id, a
    // non-numeric id and a negative id all answer 403 with a message.
    for (auto tenant : {"2", "999", "abc", "-1"}) {
      auto a = api("GET", path, nullptr, locatar, tenant);
      EXPECT_EQ(a.status, 403) << path << " " << tenant;
      EXPECT_TRUE(a.body["message"].is_string());
    }
  }
  // demo.admin belongs to both; each association shows only its own units.
  auto admin = sign_in("demo.admin");
  auto villa = api("GET", "/apartments?per_page=999", nullptr, admin, "2");
  ASSERT_EQ(villa.status, 200);
  EXPECT_EQ(villa.body["total"], 6);
  auto demo_ids = api("GET", "/apartments?per_page=999", nullptr, admin, "1").body["data"];
  auto other_id = std::to_string(demo_ids[0]["id"].get<int>());
  // A unit of association 1 asked for under association 2 answers 404 rather than 403, so its
  // existence is not revealed across associations.
  EXPECT_EQ(api("GET", "/apartments/" + other_id, nullptr, admin, "2").status, 404);

  // A resident sees only the apartments they live in.
  auto own = api("GET", "/apartments?per_page=999", nullptr, locatar, "1");
  ASSERT_EQ(own.status, 200);
  ASSERT_EQ(own.body["data"].size(), 1u);
  EXPECT_EQ(own.body["data"][0]["number"], "5");
  // The same unit is hidden from the resident, because it is not among the units they live in.
  EXPECT_EQ(api("GET", "/apartments/" + other_id, nullptr, locatar, "1").status, 404);
}

TEST_F(RegistryTest, PermissionsFollowTheRoleInTheChosenAssociation) {
  struct Case {
    const char* account;
    const char* role;
    const char* has;
    // A null has or lacks entry skips that check for the row.
    const char* lacks;
  } cases[] = {{"demo.admin", "admin", "users.manage", nullptr},
               {"demo.presedinte", "president", "settings.manage", nullptr},
               {"demo.trezorier", "treasurer", "payments.record_cash", "users.manage"},
               {"demo.cenzor", "censor", "accounting.audit_period", "accounting.close_period"},
               {"demo.contabil", "accountant", "accounting.close_period", "declarations.manage"},
               {"demo.secretar", "secretary", "meetings.view", "payments.record_cash"},
               {"demo.locatar", "resident", nullptr, "apartments.view"}};
  for (const auto& c : cases) {
    auto a = api("GET", "/me/permissions", nullptr, sign_in(c.account), "1");
    ASSERT_EQ(a.status, 200) << c.account;
    const auto& d = a.body["data"];
    EXPECT_EQ(d["role"], c.role);
    EXPECT_EQ(d["tenant_id"], 1);
    EXPECT_EQ(d["tenant_name"], "Asociația de Proprietari Bloc Demo");
    EXPECT_EQ(d["is_platform_admin"], false);
    // The permission list is converted to a set so membership can be checked regardless of order.
    std::set<std::string> keys = d["permissions"];
    if (c.has) {
      EXPECT_TRUE(keys.count(c.has)) << c.account << " " << c.has;
    }
    if (c.lacks) {
      EXPECT_FALSE(keys.count(c.lacks)) << c.account << " " << c.lacks;
    }
  }
  // Without an association chosen, the role and association id are null and the permission list is
  // empty.
  auto none = api("GET", "/me/permissions", nullptr, sign_in("demo.admin")).body["data"];
  EXPECT_TRUE(none["tenant_id"].is_null());
  EXPECT_TRUE(none["role"].is_null());
  EXPECT_TRUE(none["permissions"].empty());

  // The platform administrator reaches every association with every key.
  auto platform = sign_in("demo.platforma");
  EXPECT_EQ(api("GET", "/tenants/mine", nullptr, platform).body["data"].size(), 2u);
  auto p = api("GET", "/me/permissions", nullptr, platform, "2").body["data"];
  EXPECT_EQ(p["is_platform_admin"], true);
  // Reaching association 2 yields the platform flag and at least 20 keys.
  EXPECT_GE(p["permissions"].size(), 20u);
}

TEST_F(RegistryTest, ResidentSectionsComeFromTheAssociation) {
  auto admin = sign_in("demo.admin");
  auto demo = api("GET", "/resident/sections", nullptr, admin, "1").body["data"];
  // Association 1 enables all five resident sections, while association 2 turns off documents and
  // polls.
  EXPECT_EQ(demo, (json{{"messages", true}, {"interventions", true}, {"emergencies", true}, {"documents", true},
                        {"polls", true}}));
  auto villa = api("GET", "/resident/sections", nullptr, admin, "2").body["data"];
  EXPECT_EQ(villa["documents"], false);
  EXPECT_EQ(villa["polls"], false);
}

TEST_F(RegistryTest, SearchFindsQuotesAndPercentLiterally) {
  {
    // The lock object lives until the block closes, so it is released before any HTTP request
    // below is sent.
    auto lock = service->db().shared();
    store::ApartmentsRepository repo(service->db());
    auto add = [&](const std::string& number, const std::string& last, const std::string& first) {
      store::ApartmentRow a;
      a.tenant_id = 1;
      a.number = number;
      a.id = repo.create(a);
      store::ResidentRow r;
      r.apartment_id = a.id;
      r.last_name = last;
      r.first_name = first;
      repo.add_resident(1, r);
    };
    // T1 and T2 differ only where a quote or percent sign sits. T3 and T4 differ by an underscore
    // versus a letter, so a pattern that treated those characters as wildcards would match extra
    // rows. T5 carries SQL text.
    add("T1", "O'Brien", "\"Nelu\" 100%");
    add("T2", "Brien", "Nelu 1000");
    add("T3", "Ana_Maria", "Pop");
    add("T4", "AnaXMaria", "Pop");
    add("T5", "Robert'); DROP TABLE apartments;--", "X");
  }
  auto token = sign_in("demo.admin");
  struct Case {
    const char* search;
    std::vector<std::string> numbers;
  } cases[] = {{"O'Brien", {"T1"}},
               {"\"Nelu\"", {"T1"}},
               {"100%", {"T1"}},
               {"%", {"T1"}},
               {"Ana_Maria", {"T3"}},
               {"_", {"T3"}},
               {"DROP TABLE", {"T5"}},
               {"'); DROP", {"T5"}},
               {"Nelu", {"T1", "T2"}}};
  for (const auto& c : cases) {
    // The search text is URL-encoded so quotes, percent signs and spaces reach the server intact.
    auto a = api("GET", "/apartments?per_page=999&search=" + domain::url_encode(c.search), nullptr,
                 token, "1");
    ASSERT_EQ(a.status, 200) << c.search;
    std::vector<std::string> numbers;
    for (const auto& ap : a.body["data"]) numbers.push_back(ap["number"]);
    EXPECT_EQ(numbers, c.numbers) << c.search;
  }
  // The total is the 41 demo units plus the 5 inserted, so T5's text left the table and its rows
  // intact.
  EXPECT_EQ(api("GET", "/apartments?per_page=999", nullptr, token, "1").body["total"], 46);
}

TEST_F(RegistryTest, AnswersTwoHundredConcurrentRequests) {
  auto token = sign_in("demo.admin");
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 200; ++i) {
    // Each thread captures its own index; odd indices list apartments and even ones read
    // permissions, so both endpoints run in parallel.
    threads.emplace_back([&, i] {
      auto a = i % 2 ? api("GET", "/apartments?per_page=50", nullptr, token, "1")
                     : api("GET", "/me/permissions", nullptr, token, "1");
      // A success needs both status 200 and a data member, and the counter is atomic because all
      // threads increment it.
      if (a.status == 200 && a.body.contains("data")) ++ok;
    });
  }
  // All threads are joined before the count is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 200);
}

}  // namespace
}  // namespace dv::test
