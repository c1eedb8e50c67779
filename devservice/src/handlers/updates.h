// Desktop updates on the service's site: the manifest at /desktop/updates/{target}/{arch}/{version}
// and the packages it points to, plus loopback-only helpers that publish a release for tests.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

void update_manifest(Service&, const Request&, Response&);
void update_package(Service&, const Request&, Response&);

// Loopback only. PUT /__test/updates/packages/{name}: the package's bytes as the body.
Reply test_put_update_package(Service&, const Request&);
// Loopback only. POST /__test/updates/release: {target, arch, version, notes, pub_date, required,
// min_version, package, signature}; publishes that release for target/arch.
Reply test_publish_update(Service&, const Request&);
// Loopback only. DELETE /__test/updates: no release and no package any more.
Reply test_clear_updates(Service&, const Request&);

}  // namespace dv::handlers
