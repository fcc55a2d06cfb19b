/*
 * Implements the shell plugin. Its injected script catches clicks on links with target _blank
 * whose address starts with http, https, mailto or tel, and sends them as plugin:shell|open.
 * handle checks the path argument against the shell-open rule, then asks GIO to launch the
 * desktop's default handler. The reply goes to the heap with the async launch, and on_launched
 * answers it once: null on success, or a refusal carrying GIO's message.
 */
#include <string>

#include <gio/gio.h>

#include "bridge/args.hpp"
#include "host/core/shell_open_rule.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/builtin_plugins.hpp"
#include "host/gtk/gobject_ptr.hpp"

namespace qv::host::gtk {

namespace {

// Runs inside the framework's closure, which provides send(command, args).
constexpr std::string_view SHELL_SCRIPT = R"js(
const watchLinks = () => {
  if (!document.body) return;
  document.body.addEventListener('click', (event) => {
    const start = event.target instanceof Element ? event.target : null;
    const link = start ? start.closest('a') : null;
    if (!link) return;
    const address = typeof link.href === 'string' ? link.href : '';
    const external = /^(https?:\/\/|mailto:|tel:)/.test(address);
    if (address !== '' && external && link.target === '_blank') {
      event.preventDefault();
      send('plugin:shell|open', { path: address }).catch(() => {});
    }
  });
};
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', watchLinks, { once: true });
} else {
  watchLinks();
}
)js";

void answer_refused(const bridge::Reply& reply, const std::string& text) {
    reply(bridge::Answer{.ok = false, .json = bridge::refusal_json(text)});
}

// Takes back ownership of the reply handed over as data, so it is freed after answering on either
// path.
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<bridge::Reply> reply(static_cast<bridge::Reply*>(data));
    GErrorOut error;
    if (!g_app_info_launch_default_for_uri_finish(result, error.out())) {
        answer_refused(*reply, error.message());
        return;
    }
    (*reply)(bridge::Answer{.ok = true, .json = "null"});
}

class ShellPlugin final : public Plugin {
public:
    std::string_view name() const override { return "shell"; }
    std::string_view init_script() const override { return SHELL_SCRIPT; }

    bool handle(App&, PluginCall& call) override {
        // Any other command is left unclaimed by returning false. Every other path returns true,
        // having either answered or scheduled an answer.
        if (call.command != "open") return false;
        bridge::ArgReader args(call.command, call.payload);
        Result<std::string> path = args.text("path");
        if (!path) {
            answer_refused(call.reply, path.error());
            return true;
        }
        if (!shell_open_allowed(*path)) {
            // The refusal names both the address and the rule, so the page can show why it was
            // turned down.
            answer_refused(call.reply, "the address " + *path + " does not match the rule " + std::string(SHELL_OPEN_RULE));
            return true;
        }
        // The desktop's default handler for the address; never a command line.
        g_app_info_launch_default_for_uri_async(path->c_str(), nullptr, nullptr, on_launched,
                                                new bridge::Reply(std::move(call.reply)));
        return true;
    }
};

}  // namespace

std::unique_ptr<Plugin> make_shell_plugin() { return std::make_unique<ShellPlugin>(); }

}  // namespace qv::host::gtk
