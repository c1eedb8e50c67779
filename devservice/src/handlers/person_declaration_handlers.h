// Entry points of the person-list imports (person_declaration.cpp): the journal of finished imports
// and the reading of a scanned or photographed list. routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// GET: the association's latest imports, newest first.
Reply person_import_history(Service&, const Request&);
// POST: one finished import (source, file_name, year, month and its counts).
Reply record_person_import(Service&, const Request&);
// POST (multipart field "file", a PDF of at most 10 MB): the rows of apartments and persons read from
// the document's text, each with its candidates among the association's apartments.
Reply read_person_list_document(Service&, const Request&);

}  // namespace dv::handlers
