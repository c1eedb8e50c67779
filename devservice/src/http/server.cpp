#include "http/server.h"

#include <algorithm>
#include <charconv>


namespace dv::http {

HttpError validation_error(const std::string& field, const std::string& message) {
  return HttpError(422, message, json{{field, json::array({message})}});
}

void write_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  if (status == 204) return;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

void write_error(httplib::Response& res, int status, const std::string& message, const json& errors) {
  json body{{"message", message}};
  if (!errors.is_null()) body["errors"] = errors;
  write_json(res, status, body);
}

bool is_loopback(const httplib::Request& req) {
  const auto& a = req.remote_addr;
  return a == "127.0.0.1" || a == "::1" || a.rfind("127.", 0) == 0 || a == "::ffff:127.0.0.1";
}

size_t body_limit(const httplib::Request& req) {
  if (req.path.rfind("/__test/", 0) == 0) return kTestUploadBodyLimit;
  auto type = req.get_header_value("Content-Type");
  if (type.empty() || type.find("json") != std::string::npos) return kJsonBodyLimit;
  return kUploadBodyLimit;
}

bool is_own_host(const httplib::Request& req, const std::string& own_origin) {
  const std::string scheme = "http://";
  if (own_origin.rfind(scheme, 0) != 0) return false;
  return req.get_header_value("Host") == own_origin.substr(scheme.size());
}

bool allowed_origin(const std::string& origin, const std::string& own_origin) {
  if (origin == "dvapp://localhost" || origin == own_origin) return true;
  // Loopback development origins: http://localhost, http://127.0.0.1 or http://[::1], with a port or not.
  for (const std::string host : {"http://localhost", "http://127.0.0.1", "http://[::1]"}) {
    if (origin.compare(0, host.size(), host) != 0) continue;
    auto port = origin.substr(host.size());
    if (port.empty()) return true;
    return port.size() >= 2 && port.size() <= 6 && port[0] == ':' &&
           port.find_first_not_of("0123456789", 1) == std::string::npos;
  }
  return false;
}

namespace {

std::string default_message(int status) {
  switch (status) {
    case 400: return "Cererea nu este validă.";
    case 401: return "Sesiunea nu este validă. Conectează-te din nou.";
    case 403: return "Nu ai dreptul pentru această acțiune.";
    case 404: return "Adresa cerută nu există.";
    case 405: return "Metoda nu este permisă pentru această adresă.";
    case 413: return "Cererea este prea mare.";
    default: return status >= 500 ? "A apărut o eroare internă a serviciului." : "Cererea nu a putut fi procesată.";
  }
}

void add_cors_headers(const httplib::Request& req, httplib::Response& res, const std::string& own_origin) {
  auto origin = req.get_header_value("Origin");
  if (!origin.empty() && allowed_origin(origin, own_origin)) {
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Expose-Headers", "Content-Disposition");
    res.set_header("Vary", "Origin");
  }
}

}  // namespace

void install_common_handlers(httplib::Server& server, const std::string& own_origin) {
  server.set_pre_routing_handler([own_origin](const httplib::Request& req, httplib::Response& res) {
    // The declared length is known before the body is read: beyond what any request may carry,
    // refuse at once rather than read megabytes that would be thrown away, and close the connection,
    // since the body stays unread. A body over its own kind's limit but within that is read and then
    // refused (in the handler's wrapper), so that a browser, which sends the whole body before it
    // reads, still gets the answer instead of a broken connection.
    if (req.has_header("Content-Length")) {
      const auto declared = req.get_header_value("Content-Length");
      size_t length = 0;
      auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
      if (ec != std::errc() || end != declared.data() + declared.size() ||
          length > std::max(body_limit(req), kUploadBodyLimit)) {
        res.set_header("Connection", "close");
        add_cors_headers(req, res, own_origin);
        write_error(res, 413, default_message(413));
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    // Preflight: allowed origins get the methods and headers the client sends; others get no CORS headers.
    res.status = 204;
    auto origin = req.get_header_value("Origin");
    if (allowed_origin(origin, own_origin)) {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      auto asked = req.get_header_value("Access-Control-Request-Headers");
      res.set_header("Access-Control-Allow-Headers",
                     asked.empty() ? "Accept, Authorization, Content-Type, X-Tenant-ID, X-Device-Id" : asked);
      // Chromium keeps a preflight for at most two hours; asking for that saves an OPTIONS per address.
      res.set_header("Access-Control-Max-Age", "7200");
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_post_routing_handler([own_origin](const httplib::Request& req, httplib::Response& res) {
    if (!res.has_header("Access-Control-Allow-Origin")) add_cors_headers(req, res, own_origin);
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        write_error(res, res.status, default_message(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    write_error(res, 500, default_message(500));
  });
}

}  // namespace dv::http
