// Entry points of the files the readings import cannot read on the user's computer and of the history
// it weighs readings against (meter_readings_files.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// POST /meters/readings/ocr-pdf (multipart `file`): the readings a scanned sheet names, matched to
// the association's meters by serial; a stand-in that reads only the document's own text layer.
Reply ocr_meter_readings_pdf(Service&, const Request&);
// POST /meters/readings/import-preview (multipart `file`, `year`, `month`): an old binary .xls.
Reply preview_meter_readings_xls(Service&, const Request&);
// GET /consumptions (months, year, month, per_page, page): monthly totals per apartment and type.
Reply list_consumption_totals(Service&, const Request&);

}  // namespace dv::handlers
