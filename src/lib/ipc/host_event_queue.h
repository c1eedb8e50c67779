// When a host event may reach the interface: held while no page of the window listens, then
// delivered in order, each exactly once; an event with a key (a forwarded sign-in link) is
// delivered at most once in the life of the program, however often it arrives.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace domusvera::ipc {

struct HostEvent {
    std::string name;
    std::string payload_json;  // a JSON value
    bool operator==(const HostEvent&) const = default;
};

// The window's page goes through: a navigation starts (the old document may still be shown),
// the new document commits, its interface attaches its host-event listener and says so, the load
// finishes. An event is delivered only to a committed document whose interface listens: the
// load's end is not enough, since a script-built interface attaches its listener later (or, on a
// loaded machine, much later). Every function returns the events to deliver now, in order.
class HostEventQueue {
public:
    std::vector<HostEvent> send(HostEvent event);
    // As send, but an event whose key was already sent (delivered or waiting) is dropped.
    std::vector<HostEvent> send_once(const std::string& key, HostEvent event);

    // A main-frame navigation started: hold events until it commits or ends, since a document
    // about to be replaced would lose them.
    std::vector<HostEvent> load_started();
    // A new document replaced the old one; it has no listener yet.
    std::vector<HostEvent> load_committed();
    // The load ended (finished or failed). A navigation that failed before committing leaves the
    // old document, and its listener, in place.
    std::vector<HostEvent> load_finished();
    // The current document's interface listens for host events.
    std::vector<HostEvent> page_listening();
    // The page's process ended: nothing listens until a new document says so.
    std::vector<HostEvent> page_gone();

    bool deliverable() const { return m_listening && !m_navigating; }
    std::size_t waiting() const { return m_waiting.size(); }

private:
    std::vector<HostEvent> flush_if_deliverable();

    bool m_listening = false;
    bool m_navigating = false;
    std::vector<HostEvent> m_waiting;
    std::set<std::string, std::less<>> m_sent_keys;
};

}  // namespace domusvera::ipc
