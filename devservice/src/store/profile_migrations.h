// Schema step of the user's own settings and of the notifications: the account language, e-mail
// addresses, notification preferences, devices and the notification feed. migrations.cpp lists it.
#pragma once

namespace dv::store {

extern const char* const kProfileNotificationsMigration;

}  // namespace dv::store
