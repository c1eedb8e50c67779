// Bank reconciliation: statements uploaded (kept by their SHA-256) and processed into lines stored once
// per account, each line scored against the units and the open provider invoices, and the lines
// confirmed, split, applied in bulk, ignored, restored or undone.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// reconciliation.cpp: the statements and their reading.
Reply list_statements(Service&, const Request&);
Reply list_outgoing_unmatched(Service&, const Request&);
Reply upload_statement(Service&, const Request&);
Reply process_statement(Service&, const Request&);
Reply statement_summary(Service&, const Request&);
Reply list_statement_lines(Service&, const Request&);
Reply show_statement_line(Service&, const Request&);
Reply list_reconciliation_targets(Service&, const Request&);

// reconciliation_lines.cpp: what is done with the lines.
Reply confirm_statement_line(Service&, const Request&);
Reply ignore_statement_line(Service&, const Request&);
Reply restore_statement_line(Service&, const Request&);
Reply undo_statement_line(Service&, const Request&);
Reply rematch_statement(Service&, const Request&);
Reply apply_statement(Service&, const Request&);
Reply suggest_statement(Service&, const Request&);

// reconciliation_quick.cpp: a statement's incoming payments proposed and confirmed in one dialog.
Reply import_statement(Service&, const Request&);
Reply confirm_quick_import(Service&, const Request&);

}  // namespace dv::handlers
