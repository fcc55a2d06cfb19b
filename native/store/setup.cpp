/*
 * Turns a failed Database::open into a fatal report quoting its error, so start-up either holds a
 * database or ends.
 */
#include "store/setup.hpp"

#include "common/fatal.hpp"

namespace qv::store {

std::unique_ptr<Database> open_or_exit(const std::filesystem::path& data_dir) {
    auto opened = Database::open(data_dir);
    if (!opened) {
        fatal_exit("main", report_location(), "Veritabanı başlatılamadı: " + quote_for_report(opened.error()));
    }
    return std::move(opened).value();
}

}  // namespace qv::store
