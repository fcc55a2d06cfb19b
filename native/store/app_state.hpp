// The one shared state that the setup hook registers and every command but
// export_json borrows. The session lives only here, never on disk.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/guarded.hpp"
#include "store/database.hpp"

namespace qv::store {

struct User {
    std::string id;
    std::string email;
};

struct AppState {
    std::filesystem::path data_dir;
    std::unique_ptr<Database> db;
    Guarded<std::optional<User>> current_user;
};

}  // namespace qv::store
