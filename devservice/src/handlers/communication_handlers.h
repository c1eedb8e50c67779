// Entry points of the notice board (notices.cpp), the announcements (messages.cpp) and the direct
// conversations (direct_messages.cpp). routes.cpp maps paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// notices.cpp
Reply list_notices(Service&, const Request&);
Reply create_notice(Service&, const Request&);
Reply withdraw_notice(Service&, const Request&);

// messages.cpp
Reply list_messages(Service&, const Request&);
Reply show_message(Service&, const Request&);
Reply send_message(Service&, const Request&);
Reply broadcast_message(Service&, const Request&);
Reply mark_all_messages_read(Service&, const Request&);
Reply mark_messages_read(Service&, const Request&);
Reply message_apartments(Service&, const Request&);

// direct_messages.cpp
Reply list_direct_conversations(Service&, const Request&);
Reply list_direct_contacts(Service&, const Request&);
Reply reply_message(Service&, const Request&);

// Puts the feed items of scheduled notices whose publication time has come. The notification feed
// calls it before it reads, so a scheduled notice is announced when its day arrives.
void deliver_due_notices(Service&);

}  // namespace dv::handlers
