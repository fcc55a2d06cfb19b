#include "host/gtk/navigation_lock.hpp"

#include "host/core/ipc_admission.hpp"
#include "host/core/local_origin.hpp"

namespace qv::host::gtk {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // WebKit names no frame here, so the rule covers every frame; a
            // srcdoc frame cannot be the main frame and keeps working. It
            // reports no method for our scheme either: a form is known by
            // its navigation type.
            const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
            const bool form = kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                              kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
            if (address && navigation_allowed(address, form)) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

bool is_local_address(std::string_view address) {
    if (!address.starts_with(LOCAL_ORIGIN)) return false;
    const std::string_view rest = address.substr(LOCAL_ORIGIN.size());
    // "quorvane://localhost.example" or "quorvane://localhost:8080" is not ours.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool navigation_allowed(std::string_view address, bool form_submission) {
    if (address == "about:srcdoc") return !form_submission;
    if (!is_local_address(address) || form_submission) return false;
    const std::string_view rest = address.substr(LOCAL_ORIGIN.size());
    return !rest.substr(0, rest.find_first_of("?#")).starts_with(IPC_PATH_PREFIX);
}

void lock_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace qv::host::gtk
