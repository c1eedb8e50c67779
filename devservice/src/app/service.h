// The running service: its settings, database, clock and outbox, and the HTTP server that serves them.
#pragma once

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>

#include "app/options.h"
#include "domain/clock.h"
#include "domain/login_throttle.h"
#include "domain/mail.h"
#include "store/database.h"

namespace dv::app {

class Service {
 public:
  // Opens and migrates the database and seeds it as the options say.
  explicit Service(Options options);
  ~Service();

  // Binds the listening socket; answers the port (the chosen one when the options say 0).
  int bind();
  // Serves until stop(); call after bind().
  bool listen();
  void stop();

  // "http://127.0.0.1:PORT": the service's own origin, also the site address used in mail links.
  const std::string& origin() const { return m_origin; }
  const Options& options() const { return m_options; }

  // Empties an in-memory database and seeds it again (the test reset). The caller holds
  // db().exclusive().
  void reset();

  store::Database& db() { return m_db; }
  domain::Clock& clock() { return m_clock; }
  domain::Outbox& outbox() { return m_outbox; }
  domain::LoginThrottle& login_throttle() { return m_login_throttle; }
  // A hash of a random password, checked when a sign-in names an unknown address so that the
  // answer takes as long as for a known one.
  const std::string& dummy_password_hash();
  // "2025-03-16T10:00:00+02:00" of the clock's now.
  std::string now_text() const { return domain::format_bucharest(m_clock.now()); }

 private:
  void prepare_database(bool fresh);

  Options m_options;
  store::Database m_db;
  domain::Clock m_clock;
  domain::Outbox m_outbox;
  domain::LoginThrottle m_login_throttle;
  std::once_flag m_dummy_once;
  std::string m_dummy_hash;
  std::string m_origin;
  int m_listen_socket = -1;
  std::unique_ptr<httplib::Server> m_server;
};

}  // namespace dv::app
