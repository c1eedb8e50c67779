#include "store/database.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace dv::store {

namespace {
void check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}
}  // namespace

Statement::Statement(sqlite3* db, const std::string& sql) : m_db(db) {
  check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr), "prepare");
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement& Statement::bind(int index, std::int64_t value) {
  check(m_db, sqlite3_bind_int64(m_stmt, index, value), "bind");
  return *this;
}
Statement& Statement::bind(int index, double value) {
  check(m_db, sqlite3_bind_double(m_stmt, index, value), "bind");
  return *this;
}
Statement& Statement::bind(int index, const std::string& value) {
  check(m_db, sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        "bind");
  return *this;
}
Statement& Statement::bind_null(int index) {
  check(m_db, sqlite3_bind_null(m_stmt, index), "bind");
  return *this;
}

bool Statement::step() {
  // A statement that has not yet given a row and runs outside an explicit transaction may simply be run
  // again when the file is busy: in WAL mode SQLite answers SQLITE_BUSY without calling the busy handler
  // in a few cases (a reader meeting a connection that is rebuilding the WAL index, a snapshot that went
  // stale before its write). Inside a transaction, or once rows were read, the caller's work cannot be
  // repeated here, so the error goes up.
  const bool fresh = !sqlite3_stmt_busy(m_stmt);
  int rc = sqlite3_step(m_stmt);
  for (int attempt = 0; fresh && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && sqlite3_get_autocommit(m_db) && attempt < 400;
       ++attempt) {
    sqlite3_reset(m_stmt);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rc = sqlite3_step(m_stmt);
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  check(m_db, rc, "step");
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
double Statement::real(int col) const { return sqlite3_column_double(m_stmt, col); }
std::string Statement::text(int col) const {
  auto p = sqlite3_column_text(m_stmt, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(m_stmt, col)))
           : std::string();
}
bool Statement::is_null(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
std::optional<std::int64_t> Statement::opt_integer(int col) const {
  return is_null(col) ? std::nullopt : std::optional(integer(col));
}
std::optional<double> Statement::opt_real(int col) const {
  return is_null(col) ? std::nullopt : std::optional(real(col));
}
std::optional<std::string> Statement::opt_text(int col) const {
  return is_null(col) ? std::nullopt : std::optional(text(col));
}

namespace {

std::atomic<std::uint64_t> g_next_instance{1};

// The calling thread's last connection, so most calls skip the pool's lock.
struct CachedConnection {
  std::uint64_t instance = 0;
  std::uint64_t generation = 0;
  sqlite3* db = nullptr;
};
thread_local CachedConnection t_cached;

std::string temp_root() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

Database::Database(const std::string& path) : m_path(path), m_instance(g_next_instance++) {
  if (in_memory()) {
    std::string pattern = temp_root() + "/domusvera-devservice-XXXXXX";
    if (!mkdtemp(pattern.data())) throw DatabaseError("cannot create a folder for the throwaway database");
    m_temp_dir = pattern;
    m_file = m_temp_dir + "/service.sqlite";
  } else {
    m_file = m_path;
  }
  connection();  // fails here, at start-up, when the file cannot be opened
}

Database::~Database() {
  close_all();
  if (!m_temp_dir.empty()) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((m_file + suffix).c_str());
    ::rmdir(m_temp_dir.c_str());
  }
}

sqlite3* Database::open_connection(bool first) {
  sqlite3* db = nullptr;
  // Each connection is used by one thread at a time, so SQLite's own per-connection mutex is not needed.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(m_file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw DatabaseError("cannot open database " + m_path + ": " + msg);
  }
  // Opening pragmas read the file's header and the WAL index. While another connection is recovering
  // the WAL index or holds the write lock for a moment, SQLite may answer SQLITE_BUSY without calling
  // the busy handler, so a new connection retries for a while before giving up.
  auto pragma = [&](const char* sql) {
    for (int attempt = 0;; ++attempt) {
      char* err = nullptr;
      int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
      if (rc == SQLITE_OK) return;
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && attempt < 500) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      sqlite3_close(db);
      throw DatabaseError(std::string(sql) + ": " + msg);
    }
  };
  // Writers of another process (or a read that must wait for a checkpoint) wait instead of failing.
  sqlite3_busy_timeout(db, 10000);
  // WAL is a property of the file: the first connection sets it, the others find it there.
  if (first) pragma("PRAGMA journal_mode = WAL");
  // A throwaway database need not survive a power cut; a real one keeps WAL's usual durability.
  pragma(in_memory() ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
  pragma("PRAGMA foreign_keys = ON");
  return db;
}

sqlite3* Database::connection() {
  auto generation = m_generation.load();
  if (t_cached.instance == m_instance && t_cached.generation == generation && t_cached.db) return t_cached.db;
  std::lock_guard g(m_pool_mutex);
  const bool first = std::none_of(m_connections.begin(), m_connections.end(), [](auto& c) { return c.second; });
  auto& slot = m_connections[std::this_thread::get_id()];
  if (!slot) slot = open_connection(first);
  t_cached = CachedConnection{m_instance, generation, slot};
  return slot;
}

void Database::close_all() {
  std::lock_guard g(m_pool_mutex);
  for (auto& [thread, db] : m_connections) sqlite3_close_v2(db);
  m_connections.clear();
  ++m_generation;
}

void Database::reopen_empty(const std::string& start_from) {
  if (!in_memory()) throw DatabaseError("only a throwaway database can be emptied");
  close_all();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((m_file + suffix).c_str());
  if (!start_from.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(start_from, m_file, ec);
    if (ec) throw DatabaseError("cannot copy " + start_from + ": " + ec.message());
  }
  connection();
}

void Database::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(connection(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw DatabaseError(msg);
  }
}

std::int64_t Database::last_insert_id() { return sqlite3_last_insert_rowid(connection()); }
int Database::changes() { return sqlite3_changes(connection()); }
bool Database::in_transaction() { return sqlite3_get_autocommit(connection()) == 0; }

Transaction::Transaction(Database& db) : m_db(db) {
  if (m_db.in_transaction()) {
    static std::atomic<std::uint64_t> next{1};
    m_savepoint = "sp" + std::to_string(next++);
    m_db.exec("SAVEPOINT " + m_savepoint);
    return;
  }
  m_turn = std::unique_lock(m_db.write_mutex());
  m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (m_done) return;
  try {
    if (m_savepoint.empty()) {
      m_db.exec("ROLLBACK");
    } else {
      m_db.exec("ROLLBACK TO " + m_savepoint);
      m_db.exec("RELEASE " + m_savepoint);
    }
  } catch (...) {
  }
}

void Transaction::commit() {
  m_db.exec(m_savepoint.empty() ? "COMMIT" : "RELEASE " + m_savepoint);
  m_done = true;
}

}  // namespace dv::store
