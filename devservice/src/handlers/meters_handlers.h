// Entry points of the apartments' meters and their readings (meters.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

Reply list_meters(Service&, const Request&);
Reply create_meter(Service&, const Request&);
Reply update_meter(Service&, const Request&);
Reply replace_meter(Service&, const Request&);
Reply deactivate_meter(Service&, const Request&);
Reply list_meter_readings(Service&, const Request&);
Reply record_meter_reading(Service&, const Request&);
// The month's readings grid (meters_grid.cpp).
Reply meters_grid_summary(Service&, const Request&);
Reply meters_grid(Service&, const Request&);
Reply meters_grid_first_missing(Service&, const Request&);
Reply import_meter_readings(Service&, const Request&);
// meters_import.cpp: POST /meters/import (rows, dry_run): meters created in bulk from a spreadsheet.
Reply import_meters(Service&, const Request&);
// GET /meters/import-template: the CSV header the import reads, with an example row.
void meters_import_template(Service&, const Request&, Response&);
Reply update_reading(Service&, const Request&);
Reply delete_reading(Service&, const Request&);
// The residents' reading portal (reading_portal.cpp).
Reply reading_portal(Service&, const Request&);
Reply assess_portal_reading(Service&, const Request&);
Reply submit_portal_reading(Service&, const Request&);
Reply withdraw_portal_reading(Service&, const Request&);
Reply read_portal_photo(Service&, const Request&);             // reading_portal_photos.cpp
Reply propose_convention(Service&, const Request&);            // reading_portal_conventions.cpp
Reply withdraw_convention_proposal(Service&, const Request&);

}  // namespace dv::handlers
