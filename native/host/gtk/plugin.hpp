// A plug-in of the host: a named set of commands the page may call as
// "plugin:<name>|<command>", and optionally a script placed in every page load.
#pragma once

#include <string>
#include <string_view>

#include "bridge/dispatcher.hpp"

namespace qv::host::gtk {

class App;

// One plug-in command that passed the permission check.
struct PluginCall {
    std::string key;      // "plugin:<plug-in>|<command>" as the page wrote it
    std::string command;  // the part after "|"
    bridge::Payload payload;
    bridge::Reply reply;  // answers exactly once
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Runs at document start in every page load, before the page's own scripts.
    virtual std::string_view init_script() const { return {}; }
    // False: the plug-in has no such command; the call is still unanswered.
    virtual bool handle(App& app, PluginCall& call) = 0;
};

}  // namespace qv::host::gtk
