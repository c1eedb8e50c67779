/*
 * Tracks two flags, whether a navigation is in progress and whether the current document listens,
 * and holds sent events until both allow delivery. Only send, send_once, load_finished and
 * page_listening can release the backlog; the other transitions just change flags.
 */
#include "ipc/host_event_queue.h"

#include <utility>

namespace domusvera::ipc {

std::vector<HostEvent> HostEventQueue::send(HostEvent event) {
    m_waiting.push_back(std::move(event));
    return flush_if_deliverable();
}

std::vector<HostEvent> HostEventQueue::send_once(const std::string& key, HostEvent event) {
    // The key is recorded before the event is queued, so a repeat is dropped even while the first
    // one still waits.
    if (!m_sent_keys.insert(key).second) return {};
    return send(std::move(event));
}

std::vector<HostEvent> HostEventQueue::load_started() {
    m_navigating = true;
    return {};
}

std::vector<HostEvent> HostEventQueue::load_committed() {
    m_navigating = false;
    m_listening = false;
    return {};
}

std::vector<HostEvent> HostEventQueue::load_finished() {
    m_navigating = false;
    return flush_if_deliverable();
}

std::vector<HostEvent> HostEventQueue::page_listening() {
    m_listening = true;
    return flush_if_deliverable();
}

std::vector<HostEvent> HostEventQueue::page_gone() {
    m_listening = false;
    return {};
}

std::vector<HostEvent> HostEventQueue::flush_if_deliverable() {
    if (!deliverable()) return {};
    return std::exchange(m_waiting, {});
}

}  // namespace domusvera::ipc
