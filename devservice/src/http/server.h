// HTTP plumbing shared by every endpoint: the one JSON error shape, JSON answers, CORS and the
// handlers that turn failures and exceptions into answers.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace dv::http {

using nlohmann::json;

// Thrown by handlers; becomes {"message": ..., "errors": {...}} with the status.
struct HttpError : std::runtime_error {
  HttpError(int status, const std::string& message, json errors = nullptr)
      : std::runtime_error(message), status(status), errors(std::move(errors)) {}
  int status;
  json errors;
};

// A 422 with one field's message.
HttpError validation_error(const std::string& field, const std::string& message);

struct Reply {
  int status = 200;
  json body;  // null with status 204 means no body
};

void write_json(httplib::Response& res, int status, const json& body);
void write_error(httplib::Response& res, int status, const std::string& message, const json& errors = nullptr);

// The caller came over the loopback interface.
bool is_loopback(const httplib::Request& req);

// The largest body a request may carry: 1 MB of JSON (or of a body without a type), 25 MB for a
// document upload, more for the test helpers' update packages. Larger ones get 413 "Cererea este
// prea mare.": at once, from the declared length, above 25 MB; after reading below that.
constexpr size_t kJsonBodyLimit = 1u << 20;
constexpr size_t kUploadBodyLimit = 25u << 20;
constexpr size_t kTestUploadBodyLimit = 256u << 20;
size_t body_limit(const httplib::Request& req);

// The request's Host header names this service's own address ("127.0.0.1:PORT" of the origin).
bool is_own_host(const httplib::Request& req, const std::string& own_origin);

// Origins allowed to call the API from a page: the host's app origin, the service's own origin and
// loopback development origins (http://localhost:*, http://127.0.0.1:*).
bool allowed_origin(const std::string& origin, const std::string& own_origin);

// CORS (answers and preflight), the JSON error shape for empty error answers (unknown routes) and
// the exception handler.
void install_common_handlers(httplib::Server& server, const std::string& own_origin);

}  // namespace dv::http
