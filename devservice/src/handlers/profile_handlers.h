// Entry points of the user's own settings (profile.cpp, profile_security.cpp) and of the notifications
// with their preferences and devices (notifications.cpp, notification_preferences.cpp). routes.cpp maps
// paths to them.
#pragma once

#include "handlers/handlers.h"

namespace dv::handlers {

// profile.cpp: the full /me record, profile changes and e-mail addresses.
Reply show_me_with_profile(Service&, const Request&);
Reply update_me(Service&, const Request&);
Reply add_my_email(Service&, const Request&);
Reply remove_my_email(Service&, const Request&);

// profile_security.cpp: password change and two-step sign-in.
Reply change_my_password(Service&, const Request&);
Reply two_factor_status(Service&, const Request&);
Reply enable_two_factor(Service&, const Request&);
Reply disable_two_factor(Service&, const Request&);

// notifications.cpp: the feed and the devices.
Reply list_notifications(Service&, const Request&);
Reply notifications_unread_count(Service&, const Request&);
Reply mark_notification_read(Service&, const Request&);
Reply mark_all_notifications_read(Service&, const Request&);
Reply list_my_devices(Service&, const Request&);
Reply register_my_device(Service&, const Request&);
Reply update_my_device(Service&, const Request&);
Reply delete_my_device(Service&, const Request&);
Reply test_my_devices(Service&, const Request&);

// notification_preferences.cpp: preferences and the push configuration.
Reply show_notification_preferences(Service&, const Request&);
Reply update_notification_preferences(Service&, const Request&);
Reply push_config(Service&, const Request&);

}  // namespace dv::handlers
