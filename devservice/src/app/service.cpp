#include "app/service.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>

#include "domain/tokens.h"
#include "http/routes.h"
#include "http/server.h"
#include "seed/demo_seed.h"
#include "store/migrations.h"

namespace dv::app {

namespace {
constexpr size_t kWorkers = 64;
constexpr size_t kKeepAliveRequests = 1000;
constexpr int kListenBacklog = 512;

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

const std::string& Service::dummy_password_hash() {
  std::call_once(m_dummy_once, [this] { m_dummy_hash = domain::hash_password(domain::random_token()); });
  return m_dummy_hash;
}

int Service::bind() {
  m_server = std::make_unique<httplib::Server>();
  // A worker serves one kept-alive connection at a time, so there are enough for a browser's six
  // connections per window, several windows and test clients, with slow password checks among them.
  m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // Answers go out at once instead of waiting for the peer's delayed acknowledgement (~40 ms a request).
  m_server->set_tcp_nodelay(true);
  m_server->set_keep_alive_max_count(kKeepAliveRequests);
  m_server->set_payload_max_length(http::kTestUploadBodyLimit);
  m_server->set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    m_listen_socket = sock;
  });
  int port = m_options.port == 0 ? m_server->bind_to_any_port(m_options.host)
                                 : (m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
  if (port <= 0) throw std::runtime_error("cannot listen on " + m_options.host + ":" + std::to_string(m_options.port));
  // The library listens with a backlog of 5, which resets connections once about 20 clients connect
  // at once; listening again on the bound socket raises it.
  if (m_listen_socket >= 0) ::listen(m_listen_socket, kListenBacklog);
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
