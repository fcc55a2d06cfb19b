// export_json: the page hands in the finished export text; the user picks a
// place in the save dialog and the text is written there byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "bridge/args.hpp"
#include "bridge/commands/commands.hpp"

namespace qv::bridge::commands {
namespace {

// The OS's own text for an error number (thread-safe, unlike strerror).
Error os_error(int number) { return fail(std::generic_category().message(number)); }

// Creates or empties the file and writes every byte; the OS's text on failure.
Result<void> write_file(const std::filesystem::path& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return os_error(errno);
    const char* next = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return os_error(error);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    // A delayed write error (a full disk on some file systems) shows up here.
    if (::close(fd) != 0) return os_error(errno);
    return {};
}

Answered run(SaveDialog* dialog, const Call& call) {
    ArgReader args("export_json", call.payload);
    auto default_name = args.text("defaultName");
    if (!default_name) return std::move(default_name).take_error();
    auto content = args.text("content");
    if (!content) return std::move(content).take_error();
    if (dialog == nullptr) return fail("no save dialog is available");

    const std::optional<std::filesystem::path> chosen = dialog->choose({*default_name, "JSON", {"json"}});
    if (!chosen) return std::string("null");
    auto written = write_file(*chosen, *content);
    if (!written) return std::move(written).take_error();
    return text_json(chosen->string());
}

}  // namespace

void export_json(SaveDialog* dialog, const Call& call) {
    Answered answered = [&]() -> Answered {
        try {
            return run(dialog, call);
        } catch (const std::exception& error) {
            return fail(error.what());
        }
    }();
    answer_call(call, std::move(answered));
}

}  // namespace qv::bridge::commands
