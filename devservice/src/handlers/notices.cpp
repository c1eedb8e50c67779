// The online notice board: notices listed newest first (residents see only those published and not
// expired), published by the writers of the association, and withdrawn. A notice is never changed in
// place; the board publishes a new version and withdraws the old one. A new notice may announce
// itself in the members' feeds, a scheduled one once its publication time has come.
#include "app/service.h"
#include "domain/notices.h"
#include "domain/validation.h"
#include "handlers/communication_access.h"
#include "handlers/communication_handlers.h"
#include "http/body.h"
#include "http/query.h"
#include "store/notices_repository.h"
#include "store/notifications_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;

namespace {

constexpr std::int64_t kNoticesPerPage = 100;

json notice_json(const store::NoticeRow& n, domain::UnixTime now) {
  return {{"id", n.id},
          {"title", n.title},
          {"content", n.content},
          {"published_at", domain::format_bucharest(n.published_at)},
          {"expires_at", n.expires_at ? json(domain::format_bucharest(*n.expires_at)) : json(nullptr)},
          {"created_at", domain::format_bucharest(n.created_at)},
          {"is_pinned", n.is_pinned},
          {"status", domain::notice_status_code(domain::notice_status(now, n.published_at, n.expires_at))},
          {"author", {{"id", n.author_id ? json(*n.author_id) : json(nullptr)}, {"name", n.author_name.value_or("")}}}};
}

// A date member: absent, null or blank means none.
std::optional<std::string> date_member(http::Body& body, const std::string& field) {
  auto value = body.text(field);
  if (!value) return std::nullopt;
  auto trimmed = domain::trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

void announce(Service& service, const store::NoticeRow& notice) {
  store::NotificationsRepository feed(service.db());
  communication::notify(service, notice.tenant_id, feed.members_of(notice.tenant_id), "notice_published",
                        {{"message", notice.title}, {"notice_id", std::to_string(notice.id)}}, 0);
}

}  // namespace

Reply list_notices(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, false);
  json errors = json::object();
  auto paging = http::read_paging(req, errors, 20, kNoticesPerPage);
  http::throw_if_errors(errors);
  const auto now = service.clock().now();
  // Residents read the board as it hangs today; the administration also sees what is scheduled or over.
  std::optional<std::int64_t> visible_at;
  if (!reader.staff) visible_at = now;
  auto page = store::NoticesRepository(service.db())
                  .list(reader.access.tenant.id, visible_at, paging.offset(), paging.per_page);
  json data = json::array();
  for (const auto& n : page.rows) data.push_back(notice_json(n, now));
  return {200, http::page_envelope(std::move(data), paging, page.total)};
}

Reply create_notice(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, false);
  communication::require_writer(reader);
  http::Body body(req);
  domain::NoticeDraft draft;
  auto title = body.text("title");
  auto content = body.text("content");
  draft.title = domain::trim(title.value_or(""));
  draft.content = domain::trim(content.value_or(""));
  draft.published_at = date_member(body, "published_at");
  draft.expires_at = date_member(body, "expires_at");
  const bool pinned = body.boolean("is_pinned").value_or(false);
  const bool notify = body.boolean("notify").value_or(false);
  const auto now = service.clock().now();
  auto check = domain::check_notice(draft, now);
  // A member already refused for its type or length keeps that message.
  for (const auto& [field, message] : check.errors)
    if (!body.failed(field)) body.fail(field, message);
  body.throw_if_errors();

  store::NoticeRow notice;
  notice.tenant_id = reader.access.tenant.id;
  notice.title = draft.title;
  notice.content = draft.content;
  notice.published_at = check.times.published_at;
  notice.expires_at = check.times.expires_at;
  notice.is_pinned = pinned;
  notice.author_id = reader.caller.user.id;
  notice.created_at = now;
  store::NoticesRepository notices(service.db());
  const bool scheduled = notice.published_at > now;
  notice.id = notices.create(notice, notify && scheduled);
  if (notify && !scheduled) announce(service, notice);
  auto stored = notices.find(notice.tenant_id, notice.id);
  return {201, {{"data", notice_json(*stored, now)}}};
}

Reply withdraw_notice(Service& service, const Request& req) {
  auto reader = communication::read_access(service, req, false);
  communication::require_writer(reader);
  if (!store::NoticesRepository(service.db()).remove(reader.access.tenant.id, communication::path_id(req)))
    throw HttpError(404, "Anunțul nu există sau a fost deja retras.");
  return {200, {{"message", "Anunțul a fost retras."}}};
}

void deliver_due_notices(Service& service) {
  const auto now = service.clock().now();
  store::NoticesRepository notices(service.db());
  if (!notices.any_due(now)) return;
  // The write turn is taken only when something is owed; inside it the due notices are read again
  // and cleared, so two readers never announce one notice twice.
  store::Transaction tx(service.db());
  for (const auto& notice : notices.take_due(now)) {
    if (domain::notice_status(now, notice.published_at, notice.expires_at) == domain::NoticeStatus::Expired) continue;
    announce(service, notice);
  }
  tx.commit();
}

}  // namespace dv::handlers
