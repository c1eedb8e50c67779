// One SQLite connection with a lock, prepared statements with bound parameters, and transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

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
  // path is a file name or ":memory:".
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Closes and reopens an in-memory database empty (used by the test reset).
  void reopen_empty();
  bool in_memory() const { return m_path == ":memory:"; }

  void exec(const std::string& sql);
  Statement prepare(const std::string& sql) { return Statement(m_db, sql); }
  std::int64_t last_insert_id() const;
  int changes() const;

  // Every request works under this lock: one connection serves all threads.
  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

 private:
  void open();
  std::string m_path;
  sqlite3* m_db = nullptr;
  std::recursive_mutex m_mutex;
};

// Commits on commit(), rolls back when left without it.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();

 private:
  Database& m_db;
  bool m_done = false;
};

}  // namespace dv::store
