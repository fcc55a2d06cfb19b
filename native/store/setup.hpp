// Start-up's way into the store: open it or end the process with the report.
#pragma once

#include <filesystem>
#include <memory>

#include "store/database.hpp"

namespace qv::store {

// Database::open, or a fatal "Veritabanı başlatılamadı: \"<error>\"" and exit 101.
std::unique_ptr<Database> open_or_exit(const std::filesystem::path& data_dir);

}  // namespace qv::store
