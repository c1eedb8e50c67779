// Entry points of the endpoints, one source file per resource family. routes.cpp maps paths to them.
#pragma once

#include <httplib.h>

#include "http/server.h"

namespace dv::app {
class Service;
}

namespace dv::handlers {

using Request = httplib::Request;
using Response = httplib::Response;
using app::Service;
using http::Reply;

// auth.cpp: sign-in, two-step verification, registration, password recovery.
Reply login(Service&, const Request&);
Reply verify_two_factor(Service&, const Request&);
Reply register_account(Service&, const Request&);
Reply forgot_password(Service&, const Request&);
Reply reset_password(Service&, const Request&);

// invitations.cpp
Reply show_invitation(Service&, const Request&);
Reply accept_invitation(Service&, const Request&);

// me.cpp: the signed-in user.
Reply show_me(Service&, const Request&);
Reply accept_privacy(Service&, const Request&);
Reply logout(Service&, const Request&);
Reply my_permissions(Service&, const Request&);

// tenants.cpp: the user's associations and what residents may see.
Reply my_tenants(Service&, const Request&);
Reply resident_sections(Service&, const Request&);
// POST (multipart field "logo": PNG, JPEG or WebP, at most 2 MB) and DELETE /tenants/{id}/logo.
Reply upload_tenant_logo(Service&, const Request&);
Reply delete_tenant_logo(Service&, const Request&);

// apartments.cpp
Reply list_apartments(Service&, const Request&);
Reply show_apartment(Service&, const Request&);

// pages.cpp: health, run-time configuration, the stand-in browser sign-in and the policy pages.
Reply health(Service&, const Request&);
void runtime_config(Service&, const Request&, Response&);
void google_sign_in_page(Service&, const Request&, Response&);
void google_sign_in_choose(Service&, const Request&, Response&);
void privacy_policy_page(Service&, const Request&, Response&);
void data_protection_page(Service&, const Request&, Response&);

// test_support.cpp: loopback-only helpers for tests.
Reply test_outbox(Service&, const Request&);
Reply test_clear_outbox(Service&, const Request&);
Reply test_reset(Service&, const Request&);
Reply test_clock(Service&, const Request&);
Reply test_set_clock(Service&, const Request&);
Reply test_create_invitation(Service&, const Request&);

// ui_files.cpp: the built interface with the single-page fallback.
void serve_ui(Service&, const Request&, Response&);

// Shared by auth and invitations: a new bearer token for the user (returned once, stored hashed).
std::string issue_token(Service& service, std::int64_t user_id, const std::string& device);

}  // namespace dv::handlers
