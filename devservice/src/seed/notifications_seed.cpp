/*
 * Fills the notification feed of every member of one association with the fixed demo list below.
 * For each member the repository returns, the list is walked from its last entry to its first.
 * Each entry becomes a JSON payload with the type, the message and the tenant id, plus the title,
 * deep link or urgent priority when they are given. Each entry is backdated by ninety minutes per
 * position. Entries flagged as read are marked read after they are created.
 */
#include "seed/notifications_seed.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/notifications_repository.h"

namespace dv::seed {

namespace {

// One seeded notification. An empty title or deep link is tested by its first character in
// seed_notifications and then left out of the payload entirely.
struct Demo {
  const char* type;
  const char* title;  // empty: the client uses the type's own title
  const char* message;
  const char* deep_link;  // empty: the type's route
  // When set, the payload gets "priority": "urgent". When false, no priority key is written.
  bool urgent;
  bool read;
};

// Newest first; the first few stay unread so the bell has something to show.
const Demo kDemo[] = {
    {"bill_issued", "", "Lista de plată pentru luna trecută a fost emisă.", "/bills", false, false},
    {"payment_confirmed", "", "Plata de 210,40 lei a fost confirmată.", "", false, false},
    {"notice_published", "", "Apa caldă se oprește joi între 09:00 și 14:00.", "/messages", true, false},
    {"meeting_convened", "", "Adunarea generală are loc pe 28 ale lunii, ora 18:00.", "", false, false},
    {"meter_reading_reminder", "", "Transmite indexurile până pe 25 ale lunii.", "", false, false},
    {"bill_due_soon", "", "Factura de întreținere e scadentă peste 3 zile.", "", false, true},
    {"new_announcement", "", "Curățenia generală a scărilor are loc sâmbătă.", "", false, true},
    {"broadcast_message", "", "Administrația vă mulțumește pentru plata la timp.", "", false, true},
    {"maintenance_status", "", "Cererea de intervenție pentru lift a fost rezolvată.", "", false, true},
    {"meeting_reminder", "Reamintire adunare", "Adunarea generală are loc mâine.", "", false, true},
    {"poll_opened", "", "Votează montarea unei bariere la parcare.", "", false, true},
    {"reading_window_open", "Citirea contoarelor a început", "Poți transmite indexurile de azi.", "", false, true},
    {"reading_window_reminder", "Mai sunt 2 zile pentru indexuri", "Perioada de citire se încheie curând.", "", false,
     true},
    {"provider_payment_approval", "", "O plată către furnizorul de apă așteaptă aprobarea ta.", "", false, true},
};

}  // namespace

void seed_notifications(store::Database& db, std::int64_t tenant_id, std::int64_t now) {
  store::NotificationsRepository repo(db);
  const auto members = repo.members_of(tenant_id);
  // Derived from the array size, so a row added to kDemo is seeded with no other change.
  const std::int64_t count = sizeof(kDemo) / sizeof(kDemo[0]);
  for (auto user : members) {
    // Oldest first, so ids grow with time as they would in a live feed.
    for (std::int64_t i = count - 1; i >= 0; --i) {
      const auto& d = kDemo[i];
      // The tenant id goes into the payload as a string, not a number.
      nlohmann::json data = {{"type", d.type}, {"message", d.message}, {"tenant_id", std::to_string(tenant_id)}};
      if (*d.title) data["title"] = d.title;
      if (*d.deep_link) data["deep_link"] = d.deep_link;
      if (d.urgent) data["priority"] = "urgent";
      // Position 0 (the newest entry) is created 5400 s (1.5 h) before now. The last of the
      // fourteen entries, at position 13, is created 14 × 5400 s = 21 h before now.
      auto created = now - (i + 1) * 5400;
      auto id = repo.create(user, d.type, data, created);
      // The read time is 600 s after creation, so an entry is never read before it exists.
      if (d.read) repo.mark_read(user, id, created + 600);
    }
  }
}

}  // namespace dv::seed
