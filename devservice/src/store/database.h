// The database: one SQLite file in WAL mode, a connection per worker thread (readers run in
// parallel, writers take turns one transaction each), prepared statements with bound parameters,
// and transactions.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

namespace dv::store {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value for a bound parameter: absent optionals bind as NULL.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, const std::string& value);
  Statement& bind(int index, const char* value) { return bind(index, std::string(value)); }
  Statement& bind_null(int index);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind_null(index);
  }

  // Advances to the next row; false when done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  std::int64_t integer(int col) const;
  double real(int col) const;
  std::string text(int col) const;
  bool is_null(int col) const;
  std::optional<std::int64_t> opt_integer(int col) const;
  std::optional<double> opt_real(int col) const;
  std::optional<std::string> opt_text(int col) const;

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
};

class Database {
 public:
  // path is a file name, or ":memory:" for a throwaway database: a private temporary file that is
  // removed on close, so that it runs exactly like a file database (WAL, a connection per thread).
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Empties a throwaway database (the test reset), or starts it over as a copy of the database file
  // start_from. The caller holds exclusive().
  void reopen_empty(const std::string& start_from = {});
  bool in_memory() const { return m_path == ":memory:"; }

  // These work on the calling thread's own connection, opened on first use.
  void exec(const std::string& sql);
  Statement prepare(const std::string& sql) { return Statement(connection(), sql); }
  std::int64_t last_insert_id();
  int changes();
  bool in_transaction();

  // Every request holds shared(); the test reset takes exclusive(), so it never closes a connection
  // that a request is using.
  std::shared_lock<std::shared_mutex> shared() { return std::shared_lock(m_reset_mutex); }
  std::unique_lock<std::shared_mutex> exclusive() { return std::unique_lock(m_reset_mutex); }

  // Writers of this process queue here rather than polling SQLite's lock (held by Transaction).
  std::mutex& write_mutex() { return m_write_mutex; }

 private:
  sqlite3* connection();
  sqlite3* open_connection(bool first);
  void close_all();

  std::string m_path;  // as given
  std::string m_file;  // the file opened
  std::string m_temp_dir;  // the private folder of a throwaway database
  const std::uint64_t m_instance;
  std::atomic<std::uint64_t> m_generation{0};
  std::mutex m_pool_mutex;
  std::unordered_map<std::thread::id, sqlite3*> m_connections;
  std::shared_mutex m_reset_mutex;
  std::mutex m_write_mutex;
};

// One write transaction: BEGIN IMMEDIATE (or a savepoint inside an open one); commits on commit(),
// rolls back when left without it. The outermost one holds the process's write turn.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& m_db;
  std::unique_lock<std::mutex> m_turn;
  std::string m_savepoint;  // empty for the outermost transaction
  bool m_done = false;
};

}  // namespace dv::store
