// RAII for GLib/GObject values: owned references are released exactly once.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace domusvera::util {

struct GObjectUnref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
struct GErrorFree {
    void operator()(GError* e) const { if (e) g_error_free(e); }
};
struct GBytesUnref {
    void operator()(GBytes* b) const { if (b) g_bytes_unref(b); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Takes a new reference to an object the caller does not own.
template <typename T>
GObjectPtr<T> ref(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Shared ownership of a GObject reference, for lambdas that must be copyable.
template <typename T>
std::shared_ptr<T> shared_ref(T* object) {
    return std::shared_ptr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr,
                              [](T* p) { if (p) g_object_unref(p); });
}

}  // namespace domusvera::util
