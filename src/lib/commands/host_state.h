// The host's only mutable state: whether the payment page may load inside the window.
#pragma once

#include <atomic>

namespace domusvera::commands {

struct HostState {
    // Written by set_payment_embed, read by the navigation policy; the last write wins.
    std::atomic<bool> payment_embed_active{false};
};

}  // namespace domusvera::commands
