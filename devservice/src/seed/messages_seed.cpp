/*
 * Fills an association's notice board, broadcast messages and two direct conversations from the
 * constant tables. Authors and senders are resolved by e-mail address and apartments by number.
 * Notice times are anchored to the start of the Bucharest date of `now`, and message times to
 * `now` minus a fractional number of days. Read state is written right after each message is
 * created, using the id that create returns. Replies in a conversation are chained by parent_id to
 * the message before them.
 */
#include "seed/messages_seed.h"

#include <map>
#include <vector>

#include "domain/messages.h"
#include "store/message_directory_repository.h"
#include "store/messages_repository.h"
#include "store/notices_repository.h"
#include "store/users_repository.h"

namespace dv::seed {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

struct DemoNotice {
  const char* title;
  const char* content;
  const char* author;     // account before the @
  int published_days;     // days from now; negative is the past
  int expires_days;       // days from now to the expiry (the end of that day); 0 for none
  bool pinned;
};

// Listed in board order, not by time. The last two entries have both day counts negative, so they
// are already expired.
const DemoNotice kNotices[] = {
    {"Programul administrației", "Administrația primește locatarii marțea între 18:00 și 20:00 și joia între 9:00 și 11:00, la parterul scării A.\nÎn afara programului ne puteți scrie din aplicație.", "demo.admin", -10, 0, true},
    {"Oprirea apei calde, joi 19 martie", "Furnizorul oprește apa caldă joi, 19 martie, între 9:00 și 14:00, pentru lucrări la punctul termic.", "demo.admin", -1, 3, false},
    {"Curățenia generală a scărilor", "Sâmbătă, 21 martie, de la ora 10:00, firma de curățenie spală scările și geamurile. Vă rugăm să nu lăsați obiecte pe palier.", "demo.secretar", -3, 12, false},
    {"Revizia anuală a ascensorului", "Ascensorul scării B nu funcționează miercuri între 8:00 și 12:00, cât durează revizia anuală ISCIR.", "demo.admin", -5, 0, false},
    {"Adunarea generală a asociației", "Adunarea generală ordinară are loc pe 28 martie, ora 18:00, în sala de la parter. Pe ordinea de zi: bugetul pe 2026 și alegerea comitetului.", "demo.presedinte", -7, 15, false},
    {"Citirea contoarelor de apă", "Transmiteți indexurile contoarelor de apă până pe 25 martie, din aplicație sau pe formularul de la avizier.", "demo.admin", -2, 9, false},
    {"Deratizare în subsol", "Firma autorizată face deratizarea subsolului vineri dimineață. Țineți animalele de companie departe de subsol până duminică.", "demo.secretar", -12, 0, false},
    {"Lista de plată pentru februarie", "Lista de plată pentru luna februarie este afișată la avizier și în aplicație. Scadența este 31 martie.", "demo.admin", -6, 0, false},
    {"Locurile de parcare din curte", "Locurile din curte au fost marcate și numerotate. Cererile de închiriere se depun la administrație până la sfârșitul lunii.", "demo.presedinte", -20, 0, false},
    {"Verificarea instalației de gaz", "Distribuitorul verifică instalația de gaz din fiecare apartament între 19 și 27 martie. Programarea pe apartamente va fi afișată la intrare.", "demo.admin", 3, 11, false},
    {"Întrerupere curent electric", "Distribuitorul de energie a întrerupt curentul pe 20 februarie, între 10:00 și 13:00, pentru lucrări în rețea.", "demo.admin", -30, -25, false},
    {"Colectarea deșeurilor voluminoase", "Containerul pentru deșeuri voluminoase a stat în curte între 5 și 8 februarie.", "demo.secretar", -40, -33, false},
};

struct DemoAnnouncement {
  const char* type;
  const char* priority;
  const char* subject;
  const char* body;
  const char* sender;      // account before the @
  const char* target;      // "all", an apartment number, or numbers separated by commas
  // Fractional days are allowed: 0.2 is 4.8 hours before now.
  double days_ago;
  bool read_by_resident;   // demo.locatar, when the message reaches them
  bool read_by_staff;      // every staff account of the association
};

// Listed newest first; the loop below inserts them from the end.
const DemoAnnouncement kAnnouncements[] = {
    {"announcement", "important", "Adunarea generală din 28 martie", "Vă așteptăm la adunarea generală pe 28 martie, ora 18:00. Pe ordinea de zi: bugetul pe 2026 și alegerea comitetului.", "demo.presedinte", "all", 0.2, false, false},
    {"maintenance", "urgent", "Apă caldă oprită joi", "Joi, între 9:00 și 14:00, apa caldă este oprită pentru lucrări la punctul termic.", "demo.admin", "all", 0.6, false, true},
    {"financial", "normal", "Restanță la întreținere", "Apartamentul dumneavoastră are o restanță de 210,40 lei. Vă rugăm să o achitați până la scadență.", "demo.admin", "5", 1.1, false, true},
    {"reminder", "normal", "Transmiteți indexurile", "Mai sunt câteva zile pentru transmiterea indexurilor contoarelor de apă.", "demo.admin", "all", 1.8, false, true},
    {"notice", "important", "Lucrări la acoperiș", "Începând de luni se hidroizolează acoperișul scării B. Schela rămâne montată două săptămâni.", "demo.vicepresedinte", "all", 2.5, false, true},
    {"administrative", "normal", "Actualizarea datelor de contact", "Vă rugăm să verificați în aplicație numărul de telefon și adresa de e-mail.", "demo.secretar", "5,6,12", 3.4, true, true},
    {"financial", "urgent", "Infiltrație în apartamentul de dedesubt", "Vecinii de la etajul inferior reclamă o infiltrație. Vă rugăm să permiteți accesul instalatorului.", "demo.admin", "7", 3.9, false, true},
    {"announcement", "normal", "Program nou la administrație", "De luna aceasta administrația primește locatarii marțea și joia.", "demo.admin", "all", 4.7, true, true},
    {"maintenance", "important", "Revizia ascensorului", "Ascensorul scării B nu funcționează miercuri dimineață, cât durează revizia.", "demo.admin", "all", 5.5, true, true},
    {"reminder", "urgent", "Scadența listei de plată", "Lista de plată pentru februarie are scadența pe 31 martie.", "demo.admin", "all", 6.2, true, false},
    {"notice", "normal", "Curățenia scărilor", "Firma de curățenie spală scările sâmbătă dimineață.", "demo.secretar", "all", 7.0, true, true},
    {"administrative", "important", "Documente pentru locurile de parcare", "Cererile pentru locurile de parcare se depun la administrație până la sfârșitul lunii.", "demo.presedinte", "all", 8.3, true, true},
    {"financial", "important", "Fondul de reparații", "Comitetul propune majorarea fondului de reparații. Detaliile sunt la avizier.", "demo.presedinte", "all", 9.1, true, true},
    {"announcement", "urgent", "Ușa de la intrare", "Interfonul de la intrarea scării A a fost reparat. Vă rugăm să închideți ușa după dumneavoastră.", "demo.comitet", "all", 10.4, true, true},
    {"maintenance", "normal", "Schimbarea becurilor pe scară", "Electricianul înlocuiește becurile de pe scara A cu becuri cu senzor.", "demo.admin", "5,6,7,8", 11.6, true, true},
    {"reminder", "important", "Declarația persoanelor", "Vă rugăm să actualizați numărul de persoane declarate până pe 20 ale lunii.", "demo.admin", "all", 12.9, true, true},
    {"notice", "urgent", "Deratizare în subsol", "Vineri se face deratizarea subsolului. Nu lăsați animalele de companie nesupravegheate.", "demo.secretar", "all", 14.2, true, true},
    {"administrative", "urgent", "Acces la contoare", "Instalatorul verifică sigiliile contoarelor de apă din apartamentele 5 și 6.", "demo.admin", "5,6", 15.5, true, true},
    {"financial", "normal", "Confirmarea plății", "Plata dumneavoastră de 185,20 lei a fost înregistrată. Vă mulțumim!", "demo.admin", "5", 17.0, true, true},
    {"announcement", "important", "Parcarea din curte", "Locurile din curte au fost marcate și numerotate.", "demo.presedinte", "all", 19.8, true, true},
    {"maintenance", "urgent", "Avarie la coloana de apă rece", "O avarie la coloana de apă rece a scării B a oprit apa două ore. Avaria a fost remediată.", "demo.admin", "all", 22.3, true, true},
    {"reminder", "normal", "Colectarea separată a deșeurilor", "Vă reamintim că deșeurile reciclabile se pun în containerele galbene și albastre.", "demo.secretar", "all", 25.0, true, true},
    {"notice", "important", "Deșeuri voluminoase", "Containerul pentru deșeuri voluminoase stă în curte între 5 și 8 februarie.", "demo.secretar", "all", 38.5, true, true},
    {"administrative", "normal", "Raportul comitetului", "Raportul comitetului pentru anul trecut poate fi citit la administrație.", "demo.presedinte", "all", 41.0, true, true},
    {"financial", "urgent", "Penalități de întârziere", "De luna viitoare se aplică penalități de 0,2 % pe zi pentru restanțele mai vechi de 30 de zile.", "demo.admin", "all", 44.7, true, true},
    {"announcement", "normal", "Bun venit în aplicație", "De acum găsiți listele de plată, anunțurile și mesajele administrației în aplicație.", "demo.admin", "all", 48.0, true, true},
    {"maintenance", "normal", "Curățarea jgheaburilor", "Jgheaburile blocului au fost curățate înainte de iarnă.", "demo.vicepresedinte", "all", 52.5, true, true},
    {"reminder", "important", "Verificarea centralelor", "Proprietarii de centrale termice de apartament au obligația verificării la doi ani.", "demo.admin", "all", 55.1, true, true},
    {"notice", "normal", "Iluminatul din curte", "Au fost montate două corpuri de iluminat noi în curtea blocului.", "demo.comitet", "all", 58.6, true, true},
    {"administrative", "important", "Actualizarea regulamentului", "Regulamentul de ordine interioară a fost actualizat. Îl găsiți la avizier.", "demo.presedinte", "7,8,9", 60.2, true, true},
};

// Each of these eight accounts marks a message read when read_by_staff is set.
const char* const kStaff[] = {"demo.admin", "demo.presedinte", "demo.vicepresedinte", "demo.secretar",
                              "demo.trezorier", "demo.cenzor", "demo.comitet", "demo.contabil"};

struct DemoDirect {
  const char* sender;
  const char* body;
  double days_ago;
  bool read;  // by the other side (every writer, for an apartment's conversation)
};

}  // namespace

void seed_messages(store::Database& db, std::int64_t tenant_id, domain::UnixTime now, const std::string& mail_domain) {
  store::UsersRepository users(db);
  // Returns 0 when no account has that address, and that 0 is then stored as author, sender or
  // reader.
  auto user = [&](const char* local) -> std::int64_t {
    auto u = users.find_by_email(std::string(local) + "@" + mail_domain);
    return u ? u->id : 0;
  };
  store::MessageDirectoryRepository directory(db);
  std::map<std::string, std::int64_t> apartment_ids;
  // Looking up a number that is not listed inserts it and returns 0.
  for (const auto& a : directory.apartments(tenant_id)) apartment_ids[a.number] = a.id;
  // Midnight of today's Bucharest date as parse_iso reads it; if the date does not parse, `now` is
  // used instead.
  const auto day_start = domain::parse_iso(domain::bucharest_date(now)).value_or(now);

  store::NoticesRepository notices(db);
  for (const auto& n : kNotices) {
    store::NoticeRow row;
    row.tenant_id = tenant_id;
    row.title = n.title;
    row.content = n.content;
    // Past notices went up at 9:00 of their day; the scheduled one opens at the start of its day.
    row.published_at = n.published_days > 0 ? day_start + n.published_days * kDay : day_start + n.published_days * kDay + 9 * kHour;
    // The last second of the expiry day: 3 gives day_start + 4 days − 1. −25 gives 24 days before
    // today's start minus one second, which is already past.
    if (n.expires_days != 0) row.expires_at = day_start + (n.expires_days + 1) * kDay - 1;
    row.is_pinned = n.pinned;
    row.author_id = user(n.author);
    // A scheduled notice was created two hours ago; past ones are created at their publication
    // time.
    row.created_at = n.published_days > 0 ? now - 2 * kHour : row.published_at;
    notices.create(row, false);
  }

  store::MessagesRepository messages(db);
  const auto resident = user("demo.locatar");
  std::vector<std::int64_t> staff;
  // Resolved once, so every staff read below uses the same eight ids.
  for (auto* s : kStaff) staff.push_back(user(s));
  // Oldest first, so identifiers grow with time.
  for (auto i = static_cast<std::int64_t>(std::size(kAnnouncements)) - 1; i >= 0; --i) {
    const auto& a = kAnnouncements[i];
    store::MessageRow m;
    m.tenant_id = tenant_id;
    m.type = a.type;
    m.priority = a.priority;
    m.subject = a.subject;
    m.body = a.body;
    m.sender_id = user(a.sender);
    // The cast drops fractional seconds; 1.1 days is 95040 seconds.
    m.sent_at = now - static_cast<std::int64_t>(a.days_ago * kDay);
    std::string target = a.target;
    // A target without a comma is a single apartment id; one with commas becomes a list of ids.
    if (target == "all") {
      m.target_type = "all";
    } else if (target.find(',') == std::string::npos) {
      m.target_type = "apartment";
      m.target_id = apartment_ids[target];
    } else {
      m.target_type = "apartments";
      size_t start = 0;
      // Splits on commas: "5,6,12" yields "5" (comma at 1) and "6" (comma at 3), then "12", where
      // no comma is found and the loop stops.
      while (start <= target.size()) {
        auto comma = target.find(',', start);
        auto number = target.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        m.apartment_ids.push_back(apartment_ids[number]);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    auto id = messages.create(m);
    // Marked read two hours after sending. A false flag leaves that side unread, as with the
    // newest announcement for both sides.
    const auto read_at = m.sent_at + 2 * kHour;
    if (a.read_by_resident) messages.mark_read(resident, {id}, read_at);
    if (a.read_by_staff)
      for (auto s : staff) messages.mark_read(s, {id}, read_at);
  }

  // Two conversations: the resident of apartment 5 with the association, and the administrator with
  // the president.
  const auto admin = user("demo.admin");
  const auto president = user("demo.presedinte");
  const auto apartment5 = apartment_ids["5"];
  const DemoDirect with_apartment[] = {
      {"demo.locatar", "Bună ziua! Interfonul de la apartamentul 5 nu mai sună de câteva zile. Puteți trimite pe cineva să se uite?", 3.2, true},
      {"demo.admin", "Bună ziua! Am anunțat firma de întreținere; trece joi după-amiază. Vă rugăm să fiți acasă între 15:00 și 17:00.", 2.9, true},
      {"demo.locatar", "Mulțumesc! Voi fi acasă.", 0.9, false},
  };
  // Holds the id of the previous message so each reply points at it; the first message has no
  // parent.
  std::int64_t parent = 0;
  for (const auto& d : with_apartment) {
    store::MessageRow m;
    m.tenant_id = tenant_id;
    m.type = "direct";
    m.subject = "Interfonul de la apartamentul 5";
    m.body = d.body;
    m.sender_id = user(d.sender);
    const bool from_resident = m.sender_id == resident;
    // The resident writes to the association and replies go to the apartment. Both carry apartment
    // 5 as target_id and the key apartment_conversation gives for it.
    m.target_type = from_resident ? "association" : "apartment";
    m.target_id = apartment5;
    m.conversation = domain::apartment_conversation(apartment5);
    if (parent) m.parent_id = parent;
    m.sent_at = now - static_cast<std::int64_t>(d.days_ago * kDay);
    parent = messages.create(m);
    // The writers answer for the association together: each has read what the others sent.
    if (d.read || !from_resident)
      for (auto* writer : {"demo.admin", "demo.presedinte", "demo.vicepresedinte", "demo.secretar", "demo.comitet"})
        messages.mark_read(user(writer), {parent}, m.sent_at + kHour);
    // The resident reads a staff reply only when its flag is set; the single reply here has it.
    if (d.read && !from_resident) messages.mark_read(resident, {parent}, m.sent_at + kHour);
  }
  const DemoDirect with_president[] = {
      {"demo.presedinte", "Andrei, putem muta ședința comitetului pe joi seara? Miercuri nu pot ajunge.", 1.4, true},
      {"demo.admin", "Sigur, joi la 19:00 la administrație. Trimit eu convocarea.", 1.3, true},
      {"demo.presedinte", "Perfect, mulțumesc! Adu te rog și situația restanțelor.", 0.4, false},
  };
  // Reset so the second conversation starts without a parent.
  parent = 0;
  for (const auto& d : with_president) {
    store::MessageRow m;
    m.tenant_id = tenant_id;
    m.type = "direct";
    m.subject = "Ședința comitetului";
    m.body = d.body;
    m.sender_id = user(d.sender);
    m.target_type = "user";
    // Each message goes to the other of the two users; the conversation key comes from both ids in
    // the same order every time.
    m.target_id = m.sender_id == admin ? president : admin;
    m.conversation = domain::users_conversation(admin, president);
    if (parent) m.parent_id = parent;
    m.sent_at = now - static_cast<std::int64_t>(d.days_ago * kDay);
    parent = messages.create(m);
    // Only the recipient is marked, so the president's last message stays unread by the
    // administrator.
    if (d.read) messages.mark_read(*m.target_id, {parent}, m.sent_at + kHour);
  }
}

}  // namespace dv::seed
