// Loaded by the engine into each web process. Gives the app's own start page one function,
// __domusveraStageBytes(bytes), that writes a document's bytes straight to a staged file from the
// page's process and answers its token (or null). open_bytes then takes the token instead of
// the bytes, which spares copying large documents through a request body.
#include "commands/staging.h"
#include "policy/navigation_policy.h"

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <string_view>

namespace {

constexpr const char* kFunctionName = "__domusveraStageBytes";

JSCValue* stage(JSCValue* bytes, gpointer) {
    JSCContext* context = jsc_value_get_context(bytes);
    const void* data = nullptr;
    gsize size = 0;
    if (jsc_value_is_typed_array(bytes)) {
        gsize elements = 0;
        data = jsc_value_typed_array_get_data(bytes, &elements);
        size = jsc_value_typed_array_get_size(bytes);
    } else if (jsc_value_is_array_buffer(bytes)) {
        data = jsc_value_array_buffer_get_data(bytes, &size);
    } else {
        return jsc_value_new_null(context);
    }
    static const char kEmpty = 0;
    auto token = domusvera::commands::stage_bytes(g_get_tmp_dir(), data ? data : &kEmpty, data ? size : 0);
    return token ? jsc_value_new_string(context, token->c_str()) : jsc_value_new_null(context);
}

bool is_app_page(WebKitFrame* frame) {
    if (!webkit_frame_is_main_frame(frame)) return false;
    const char* uri = webkit_frame_get_uri(frame);
    const std::string prefix = std::string(domusvera::policy::kAppOrigin) + "/";
    return uri && std::string_view(uri).substr(0, prefix.size()) == prefix;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    if (!is_app_page(frame)) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* function = jsc_value_new_function(context, kFunctionName, G_CALLBACK(stage), nullptr, nullptr,
                                                JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE);
    JSCValue* global = jsc_context_get_global_object(context);
    // Not writable, enumerable or configurable: the page cannot swap it for something else.
    jsc_value_object_define_property_data(global, kFunctionName, static_cast<JSCValuePropertyFlags>(0), function);
    g_object_unref(global);
    g_object_unref(function);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
