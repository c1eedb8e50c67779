// Heat configurations: the list (announcing the engine), one configuration with its lines, creation
// and update. Readers are the roles that see the heat screen; writers the ones that keep it.
#include <charconv>

#include "app/service.h"
#include "handlers/heat_handlers.h"
#include "handlers/heat_json.h"
#include "http/access.h"
#include "http/body.h"
#include "store/heat_repository.h"
#include "handlers/config_access.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

using config::path_id;

// Fetches the configuration by tenant and id, or answers 404; show and update both use it.
store::HeatConfigRow found(store::HeatRepository& repo, std::int64_t tenant, std::int64_t id) {
  auto row = repo.config(tenant, id);
  if (!row) throw HttpError(404, "Configurarea de căldură nu există.");
  return *row;
}

// Copies a validated body onto the row, replacing every field except is_active, which changes only
// when the body sent it. Settings become none for the legacy methods, whose settings
// read_config_body leaves null.
void apply(store::HeatConfigRow& row, const heat::ConfigInput& in) {
  row.name = in.name;
  row.method = in.method;
  row.total_heated_area = in.total_heated_area;
  row.common_area_set = in.common_area_set;
  row.substation_loss_percent = in.loss_percent;
  if (in.is_active) row.is_active = *in.is_active;
  row.settings_json = in.settings.is_null() ? std::nullopt : std::optional<std::string>(in.settings.dump());
  row.apartments_json = in.lines.dump();
}

}  // namespace

Reply list_heat_configs(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_reader(access);
  store::HeatRepository repo(service.db());
  // The apartments are loaded once and passed to config_json to attach apartment details to each
  // line.
  const auto apartments = repo.apartments(access.tenant.id);
  json data = json::array();
  for (const auto& row : repo.configs(access.tenant.id)) data.push_back(heat::config_json(row, apartments));
  // The engine version is sent once in meta rather than on each configuration.
  return {200, {{"data", data}, {"meta", {{"engine_version", heat::kEngineVersion}}}}};
}

Reply show_heat_config(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_reader(access);
  store::HeatRepository repo(service.db());
  return {200, {{"data", heat::config_json(found(repo, access.tenant.id, path_id(req)), repo.apartments(access.tenant.id))}}};
}

Reply create_heat_config(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_writer(access);
  store::HeatRepository repo(service.db());
  const auto apartments = repo.apartments(access.tenant.id);
  // true here means creation refuses a configuration without a name.
  const auto in = heat::read_config_body(http::request_json(req), apartments, true);
  store::HeatConfigRow row;
  row.tenant_id = access.tenant.id;
  apply(row, in);
  // Both timestamps start equal.
  row.created_at = row.updated_at = service.clock().now();
  row.id = repo.create_config(row);
  return {201, {{"data", heat::config_json(row, apartments)}, {"id", row.id}}};
}

Reply update_heat_config(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  heat::require_writer(access);
  store::HeatRepository repo(service.db());
  auto row = found(repo, access.tenant.id, path_id(req));
  const auto apartments = repo.apartments(access.tenant.id);
  // The whole body is read again rather than merged: an update without apartments stores an empty
  // line list, and the name is required as on creation.
  const auto in = heat::read_config_body(http::request_json(req), apartments, true);
  apply(row, in);
  row.updated_at = service.clock().now();
  repo.update_config(row);
  // The reply is built from the row in memory rather than read back.
  return {200, {{"data", heat::config_json(row, apartments)}, {"id", row.id}}};
}

}  // namespace dv::handlers
