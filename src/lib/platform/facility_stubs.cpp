#include "platform/facility_stubs.h"

#include <string>

namespace domusvera::platform {

void register_facility_stubs(ipc::Router& router) {
    for (const char* name : {
             "notification/permission_state", "notification/request_permission", "notification/notify",
             "window/set_badge_count",
             "updater/check", "updater/download_and_install",
             "process/restart"}) {
        router.add_sync(name, [](const ipc::Request&) {
            return ipc::Response::error(501, std::string(ipc::kNotAvailableText));
        });
    }
}

}  // namespace domusvera::platform
