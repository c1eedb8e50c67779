#include "app/service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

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

std::string hex_hash(const std::string& text) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016zx", std::hash<std::string>{}(text));
  return buf;
}

// Test runs start hundreds of throwaway services on the same demo at the same fixed clock, and
// seeding (password hashes, a year of months) is most of each start. The first one seeds a database
// file in the temporary folder and the others copy it. The file's name carries this program's build
// (path, size and time of its file), the clock, the password and the mail domain, so a rebuilt
// program never copies an older seed; building it is serialised between processes by a lock file.
// Answers "" when the file cannot be made, and the caller seeds as usual.
std::string seeded_demo_file(const Options& o) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  struct stat st {};
  if (ec || ::stat(exe.c_str(), &st) != 0 || !o.now) return "";
  const char* tmp = std::getenv("TMPDIR");
  const fs::path dir = tmp && *tmp ? tmp : "/tmp";
  const std::string prefix = "domusvera-seeded-" + hex_hash(exe.string()) + "-";
  const std::string build = exe.string() + '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtim.tv_sec) +
                            '.' + std::to_string(st.st_mtim.tv_nsec) + '|' + std::to_string(*o.now) + '|' +
                            o.demo_password + '|' + o.mail_domain;
  const fs::path file = dir / (prefix + hex_hash(build) + ".sqlite");
  if (fs::exists(file, ec)) return file.string();

  const std::string lock_name = dir / (prefix + "lock");
  int fd = ::open(lock_name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return "";
  ::flock(fd, LOCK_EX);
  std::string answer;
  if (fs::exists(file, ec)) {
    answer = file.string();
  } else {
    const std::string part = file.string() + ".part";
    auto remove_part = [&] {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((part + suffix).c_str());
    };
    remove_part();
    try {
      {
        store::Database db(part);
        store::migrate(db);
        seed::seed_demo(db, seed::DemoSettings{o.demo_password, o.mail_domain, *o.now});
        // One self-contained file, without a write-ahead log beside it, is what gets copied.
        db.exec("PRAGMA journal_mode = DELETE");
      }
      fs::rename(part, file);
      answer = file.string();
      // Seeds of this program's earlier builds are of no further use.
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path() != file && name != prefix + "lock") fs::remove(entry.path(), ec);
      }
    } catch (const std::exception&) {
      remove_part();
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return answer;
}
}  // namespace

Service::Service(Options options) : m_options(std::move(options)), m_db(m_options.db_path), m_clock(m_options.now) {
  domain::init_crypto();
  prepare_database(false);
}

Service::~Service() { stop(); }

void Service::prepare_database(bool fresh) {
  const std::string seeded = m_db.in_memory() && m_options.test_helpers && m_options.seed == "demo"
                                 ? seeded_demo_file(m_options)
                                 : std::string();
  if (!seeded.empty()) {
    m_db.reopen_empty(seeded);
  } else if (fresh) {
    m_db.reopen_empty();
  }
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
