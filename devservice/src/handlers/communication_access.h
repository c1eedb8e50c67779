// Shared by the notice board and the messages: who is calling and what they may do, the feed items
// that announce a new notice or message, and the JSON of a message.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "handlers/handlers.h"
#include "http/access.h"
#include "store/messages_repository.h"

namespace dv::handlers::communication {

struct Reader {
  http::Caller caller;
  http::TenantAccess access;
  bool staff = false;   // sees every notice and announcement of the association
  bool writer = false;  // publishes, and speaks for the association in direct conversations
  store::MessageViewer viewer() const;
};

// The signed-in caller in the X-Tenant-ID association. `messages` refuses residents of an association
// whose messages section is turned off.
Reader read_access(Service& service, const Request& req, bool messages);
// 403 unless the caller publishes for the association.
void require_writer(const Reader& reader);

std::int64_t path_id(const Request& req);

// Whether the caller is one side of the direct conversation `key`: a member of a two-member
// conversation, a resident of the apartment, or a writer speaking for the association.
bool takes_part(Service& service, const Reader& reader, const std::string& key);

// A list of identifiers (numbers or digit strings) under `field`; messages go to the body's errors.
// `required` refuses an absent or empty list with `missing`.
std::vector<std::int64_t> id_list(const nlohmann::json& body, const std::string& field, bool required,
                                  const std::string& missing, std::map<std::string, std::string>& errors);

// One feed item of `type` for each of the users whose "new announcements" switch is on in the
// association, leaving out `except` (the author).
void notify(Service& service, std::int64_t tenant_id, const std::vector<std::int64_t>& users, const std::string& type,
            nlohmann::json data, std::int64_t except);

nlohmann::json message_json(const store::MessageRow& message);

}  // namespace dv::handlers::communication
