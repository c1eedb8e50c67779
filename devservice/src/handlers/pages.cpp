// Pages the service's web site offers the program: health, the run-time configuration of the served
// interface, the stand-in for the browser sign-in with Google, and the two policy pages.
#include "app/service.h"
#include "domain/validation.h"
#include "handlers/handlers.h"
#include "store/database.h"
#include "store/users_repository.h"

namespace dv::handlers {

using nlohmann::json;

namespace {

// Wraps a title and body into a complete HTML document with inline styles. The title is escaped
// for both the tab title and the heading, but the body is inserted as given, so each caller must
// escape any data it puts into the body.
std::string page(const std::string& title, const std::string& body) {
  return "<!doctype html><html lang=\"ro\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\"><title>" +
         domain::html_escape(title) +
         "</title><style>body{font-family:system-ui,sans-serif;max-width:42rem;margin:3rem auto;padding:0 1rem;"
         "line-height:1.5;color:#1f2937}button{display:block;width:100%;margin:.4rem 0;padding:.6rem 1rem;"
         "font-size:1rem;text-align:left;border:1px solid #cbd5e1;border-radius:.5rem;background:#fff;"
         "cursor:pointer}button:hover{background:#f1f5f9}.note{background:#fef3c7;padding:.6rem 1rem;"
         "border-radius:.5rem}</style></head><body><h1>" +
         domain::html_escape(title) + "</h1>" + body + "</body></html>";
}

// Demonstration accounts at the service's mail domain: the only ones the stand-in signs in.
bool is_demo_account(const std::string& email, const std::string& domain_name) {
  auto at = email.find('@');
  return at != std::string::npos && email.rfind("demo.", 0) == 0 &&
         domain::lower_ascii(email.substr(at + 1)) == domain::lower_ascii(domain_name);
}

}  // namespace

// Answers with the service's own current time, so a caller can check both that the service is up
// and which clock it runs on.
Reply health(Service& service, const Request&) {
  return {200, {{"status", "ok"}, {"time", service.now_text()}}};
}

// Returns a script that sets a global configuration object from the service's origin. "no-store"
// keeps browsers from reusing a copy that still holds an old origin.
void runtime_config(Service& service, const Request&, Response& res) {
  json config = {{"apiBase", service.origin() + "/api/v1"}, {"siteUrl", service.origin()}};
  res.set_header("Cache-Control", "no-store");
  res.set_content("window.__DOMUSVERA_CONFIG__ = " + config.dump() + ";\n", "text/javascript; charset=utf-8");
}

void google_sign_in_page(Service& service, const Request& req, Response& res) {
  // Any value other than exactly "web", including a missing one, sends the user back to the
  // desktop app.
  std::string ret = req.get_param_value("return") == "web" ? "web" : "desktop";
  // The SQL prefix filter only narrows the rows. The domain check is applied to each row below.
  auto st = service.db().prepare("SELECT email, name FROM users WHERE email LIKE 'demo.%' ORDER BY email");
  std::string buttons;
  while (st.step()) {
    auto email = st.text(0);
    // Rows with the demo prefix but another mail domain get no button.
    if (!is_demo_account(email, service.options().mail_domain)) continue;
    buttons += "<button type=\"submit\" name=\"email\" value=\"" + domain::html_escape(email) + "\">" +
               domain::html_escape(st.text(1)) + " — " + domain::html_escape(email) + "</button>";
  }
  // With no buttons, the form holds only a message, so nothing can be submitted.
  if (buttons.empty()) buttons = "<p>Nu există conturi demonstrative în această bază de date.</p>";
  // The form posts the chosen button's email together with the hidden return target to the handler
  // below.
  res.set_content(page("Conectare cu Google",
                       "<p class=\"note\">Pagină de test a serviciului local: Google nu este contactat. Alege "
                       "contul demonstrativ cu care vrei să intri; pagina te trimite înapoi în DomusVera.</p>"
                       "<form method=\"post\" action=\"/desktop/auth/google\"><input type=\"hidden\" "
                       "name=\"return\" value=\"" +
                           ret + "\">" + buttons + "</form>"),
                  "text/html; charset=utf-8");
}

// The posted email is checked again here because a client can post any value, not only one offered
// as a button.
void google_sign_in_choose(Service& service, const Request& req, Response& res) {
  auto email = req.get_param_value("email");
  auto user = store::UsersRepository(service.db()).find_by_email(email);
  // An unknown user and a non-demo account both get the same 422 page, so the answer does not show
  // whether an address exists.
  if (!user || !is_demo_account(user->email, service.options().mail_domain)) {
    res.status = 422;
    res.set_content(page("Conectare cu Google", "<p>Alege unul dintre conturile demonstrative.</p>"
                                                "<p><a href=\"/desktop/auth/google\">Înapoi</a></p>"),
                    "text/html; charset=utf-8");
    return;
  }
  // Issues a session token for the chosen demo user with "google" as its source.
  auto token = issue_token(service, user->id, "google");
  res.status = 302;
  // For the web, the token goes in the URL fragment, which browsers do not send to the server in
  // the next request. The desktop app receives it through its own URL scheme.
  if (req.get_param_value("return") == "web") {
    res.set_header("Location", "/auth/google-complete#token=" + token);
  } else {
    res.set_header("Location", "domusvera://auth?token=" + token);
  }
}

// A fixed page with no stored data; the service is unused.
void privacy_policy_page(Service&, const Request&, Response& res) {
  res.set_content(
      page("Politica de confidențialitate",
           "<p class=\"note\">Text demonstrativ al serviciului local de test.</p>"
           "<p>DomusVera prelucrează datele asociației și ale locatarilor (nume, adresă de e-mail, apartament, "
           "consumuri și plăți) numai pentru administrarea asociației de proprietari.</p>"
           "<p>Datele sunt păstrate cât timp contul este activ și nu sunt vândute terților.</p>"),
      "text/html; charset=utf-8");
}

void data_protection_page(Service&, const Request&, Response& res) {
  res.set_content(page("Politica GDPR",
                       "<p class=\"note\">Text demonstrativ al serviciului local de test.</p>"
                       "<p>Ai dreptul de acces, rectificare, ștergere și portabilitate a datelor tale, precum și "
                       "dreptul de a te opune prelucrării, conform Regulamentului (UE) 2016/679.</p>"),
                  "text/html; charset=utf-8");
}

}  // namespace dv::handlers
