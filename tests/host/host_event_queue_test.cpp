/*
 * Checks HostEventQueue, which holds events for the page and releases them as navigation goes on;
 * each call returns the events that may be delivered at that moment. run_steps plays a script of
 * sends and window events against one queue and records each delivered event as "step>event", so
 * the table checks both when and in what order events go out. As the cases show, delivery needs a
 * committed load and then page_listening; a navigation that starts holds events until the new page
 * listens; and send_once drops a key already seen, even across pages.
 */
#include "ipc/host_event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace di = domusvera::ipc;

namespace {

// One step of the window's life. "send:X" sends event X; "once:K:X" sends X under key K; the
// other steps name the queue's functions.
std::vector<std::string> run_steps(const std::vector<std::string>& steps) {
    di::HostEventQueue queue;
    std::vector<std::string> delivered;
    for (const auto& step : steps) {
        std::vector<di::HostEvent> now;
        if (step.rfind("send:", 0) == 0) {
            // Every scripted event carries the payload "null"; only names are recorded.
            now = queue.send({step.substr(5), "null"});
        } else if (step.rfind("once:", 0) == 0) {
            // The key runs from after "once:" to the next colon and the rest is the name, so
            // "once:t1:auth" sends "auth" under key "t1".
            const auto colon = step.find(':', 5);
            now = queue.send_once(step.substr(5, colon - 5), {step.substr(colon + 1), "null"});
        } else if (step == "started") {
            now = queue.load_started();
        } else if (step == "committed") {
            now = queue.load_committed();
        } else if (step == "finished") {
            now = queue.load_finished();
        } else if (step == "listening") {
            now = queue.page_listening();
        } else if (step == "gone") {
            now = queue.page_gone();
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
        // The step that released an event is recorded with it, so an event delivered at the wrong
        // moment fails the check even if the final order is right.
        for (const auto& event : now) delivered.push_back(step + ">" + event.name);
    }
    return delivered;
}

}  // namespace

TEST(HostEventQueue, DeliveryTable) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> delivered;  // "<step that delivered it>><event>"
    };
    const Case cases[] = {
        {"nothing is delivered before a page exists", {"send:a"}, {}},
        {"a link that starts the program waits for the interface",
         {"once:t1:auth", "started", "committed", "finished", "listening"}, {"listening>auth"}},
        {"a hand-over before the first navigation starts waits",
         {"started", "once:t1:auth", "committed", "finished", "listening"}, {"listening>auth"}},
        {"the load's end alone is not enough: the listener comes later",
         {"started", "committed", "once:t1:auth", "finished"}, {}},
        {"the interface may listen before the load ends",
         {"started", "committed", "listening", "send:a", "finished"}, {"send:a>a"}},
        {"a listening page gets events at once", {"started", "committed", "listening", "finished", "send:a"},
         {"send:a>a"}},
        {"events held during a load go out in order, each once",
         {"started", "send:a", "once:t1:auth", "send:b", "committed", "listening", "finished"},
         {"listening>a", "listening>auth", "listening>b"}},
        {"the same link twice is delivered once",
         {"started", "committed", "listening", "finished", "once:t1:auth", "once:t1:auth"}, {"once:t1:auth>auth"}},
        {"the same link twice while loading is delivered once",
         {"once:t1:auth", "once:t1:auth", "started", "committed", "listening"}, {"listening>auth"}},
        {"a link delivered to one page is not sent again to the next",
         {"started", "committed", "listening", "once:t1:auth", "started", "committed", "listening", "once:t1:auth"},
         {"once:t1:auth>auth"}},
        {"two different links are both delivered",
         {"once:t1:auth", "once:t2:auth", "started", "committed", "listening"}, {"listening>auth", "listening>auth"}},
        {"unkeyed events repeat (progress events may carry the same figures)",
         {"started", "committed", "listening", "send:p", "send:p"}, {"send:p>p", "send:p>p"}},
        {"a reload holds events until the new page listens",
         {"started", "committed", "listening", "finished", "started", "send:a", "committed", "finished", "listening"},
         {"listening>a"}},
        {"the old page does not get events while a navigation may replace it",
         {"started", "committed", "listening", "finished", "started", "send:a"}, {}},
        {"a navigation that fails before committing leaves the old listener",
         {"started", "committed", "listening", "finished", "started", "send:a", "finished"}, {"finished>a"}},
        {"a new document does not inherit the old one's listener",
         {"started", "committed", "listening", "finished", "started", "committed", "finished", "send:a"}, {}},
        {"the old page saying it listens during a navigation does not count for the new one",
         {"started", "committed", "finished", "started", "listening", "send:a", "committed", "finished"}, {}},
        {"a crashed page's process holds events until a new page listens",
         {"started", "committed", "listening", "finished", "gone", "send:a", "started", "committed", "listening"},
         {"listening>a"}},
        {"saying it listens twice delivers nothing twice",
         {"send:a", "started", "committed", "listening", "listening"}, {"listening>a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_steps(c.steps), c.delivered) << c.name;
    }
}

// An event sent before any page is held, counted by waiting(), and not deliverable; a start, a
// commit and then listening release it with its name and payload unchanged, without a
// load_finished, and the queue is then empty and deliverable.
TEST(HostEventQueue, KeepsNameAndPayload) {
    di::HostEventQueue queue;
    EXPECT_TRUE(queue.send_once("abc", {"domusvera://auth", "\"abc\""}).empty());
    EXPECT_EQ(queue.waiting(), 1u);
    EXPECT_FALSE(queue.deliverable());
    queue.load_started();
    queue.load_committed();
    const auto now = queue.page_listening();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now.front(), (di::HostEvent{"domusvera://auth", "\"abc\""}));
    EXPECT_EQ(queue.waiting(), 0u);
    EXPECT_TRUE(queue.deliverable());
}
