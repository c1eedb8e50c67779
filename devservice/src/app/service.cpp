#include "app/service.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "domain/tokens.h"
#include "http/routes.h"
#include "http/server.h"
#include "seed/demo_seed.h"
#include "store/migrations.h"

namespace dv::app {

namespace {
bool database_is_empty(store::Database& db) {
  auto st = db.prepare("SELECT COUNT(*) FROM users");
  st.step();
  return st.integer(0) == 0;
}
}  // namespace

Service::Service(Options options) : m_options(std::move(options)), m_db(m_options.db_path), m_clock(m_options.now) {
  domain::init_crypto();
  prepare_database(false);
}

Service::~Service() { stop(); }

void Service::prepare_database(bool fresh) {
  auto guard = m_db.lock();
  if (fresh) m_db.reopen_empty();
  store::migrate(m_db);
  // A file database is seeded only when it holds no account yet, so a restart keeps the user's data.
  if (m_options.seed == "demo" && database_is_empty(m_db)) {
    seed::seed_demo(m_db, seed::DemoSettings{m_options.demo_password, m_options.mail_domain, m_clock.now()});
  }
}

void Service::reset() {
  if (!m_db.in_memory()) throw std::logic_error("only an in-memory database can be reset");
  prepare_database(true);
  m_outbox.clear();
}

int Service::bind() {
  m_server = std::make_unique<httplib::Server>();
  // More workers than the default, so slow password checks do not hold up the other requests.
  m_server->new_task_queue = [] {
    return new httplib::ThreadPool(std::max(16u, std::thread::hardware_concurrency() * 4));
  };
  int port = m_options.port == 0 ? m_server->bind_to_any_port(m_options.host)
                                 : (m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
  if (port <= 0) throw std::runtime_error("cannot listen on " + m_options.host + ":" + std::to_string(m_options.port));
  m_origin = "http://" + m_options.host + ":" + std::to_string(port);
  http::install_common_handlers(*m_server, m_origin);
  http::register_routes(*m_server, *this);
  return port;
}

bool Service::listen() { return m_server && m_server->listen_after_bind(); }

void Service::stop() {
  if (m_server) m_server->stop();
}

}  // namespace dv::app
