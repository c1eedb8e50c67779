#include "web/user_scripts.h"

#include "platform/test_hooks.h"

#include <nlohmann/json.hpp>

namespace domusvera::web {
namespace {

// A primary click (no Meta/Alt) on a target=_blank link, or any click with Ctrl or Shift, on
// an http/https/mailto/tel link goes to the system's handler. Only the app's own pages can
// reach the command bridge; in other frames the new-window refusal does the same job.
constexpr const char* kClickInterceptor = R"JS((() => {
  if (window.__domusveraOpener || location.protocol !== 'dvapp:') return;
  window.__domusveraOpener = true;
  document.addEventListener('click', (event) => {
    if (event.defaultPrevented) return;
    const start = event.target instanceof Element ? event.target : null;
    const link = start && start.closest('a[href]');
    if (!link) return;
    let url;
    try { url = new URL(link.href, location.href); } catch (_) { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    const blank = (link.getAttribute('target') || '').toLowerCase() === '_blank';
    const plain = event.button === 0 && !event.metaKey && !event.altKey;
    if (!((plain && blank) || event.ctrlKey || event.shiftKey)) return;
    event.preventDefault();
    fetch('dvipc://localhost/opener/open_url', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ url: url.href }),
    }).catch(() => {});
  }, true);
})();)JS";

// Host events reach the interface only once it listens (see ipc/host_event_queue.h): the first
// listener the app's page attaches for them tells the host, which then delivers what it holds.
// Listeners attached through EventTarget.prototype directly (the test probes) do not count.
constexpr const char* kListenerSignal = R"JS((() => {
  if (window.__domusveraHostEventSignal || location.protocol !== 'dvapp:' || window !== window.top) return;
  window.__domusveraHostEventSignal = true;
  const add = window.addEventListener;
  let told = false;
  const tell = () => {
    if (told) return;
    told = true;
    fetch('dvipc://localhost/host-events/listening', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}',
    }).catch(() => { told = false; });
  };
  window.addEventListener = function (type, listener, options) {
    const result = add.call(this === undefined ? window : this, type, listener, options);
    if (type === 'domusvera-host-event' && listener) tell();
    return result;
  };
})();)JS";

void add_script(WebKitUserContentManager* manager, const char* source,
                WebKitUserContentInjectedFrames frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES) {
    WebKitUserScript* script = webkit_user_script_new(
        source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

void install_user_scripts(WebKitUserContentManager* manager) {
    add_script(manager, kClickInterceptor);
    add_script(manager, kListenerSignal, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    if (auto probe = platform::test_probe_script()) add_script(manager, probe->c_str());
}

std::string host_event_script(std::string_view event, std::string_view payload_json) {
    const std::string name = nlohmann::json(std::string(event)).dump(-1, ' ', true);
    return "window.dispatchEvent(new CustomEvent('domusvera-host-event', {detail: {event: " + name +
           ", payload: " + std::string(payload_json) + "}}));";
}

}  // namespace domusvera::web
