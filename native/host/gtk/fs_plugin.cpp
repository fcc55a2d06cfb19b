#include "host/gtk/builtin_plugins.hpp"

namespace qv::host::gtk {

namespace {

class FsPlugin final : public Plugin {
public:
    std::string_view name() const override { return "fs"; }
    // The page calls no file-system command; allowed keys end as "not found".
    bool handle(App&, PluginCall&) override { return false; }
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace qv::host::gtk
