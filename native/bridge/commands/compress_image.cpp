// compress_image writes only into the program's own image cache folder, and
// only for a signed-in user: it replaces files, so no caller may aim it at
// the user's own pictures.
#include "bridge/commands/cache_folder.hpp"
#include "bridge/commands/signed_in.hpp"
#include "bridge/image/compress_image.hpp"

namespace qv::bridge::commands {

Answered compress_image(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto input = args.text("inputPath");
    if (!input) return std::move(input).take_error();
    auto output = args.text("outputPath");
    if (!output) return std::move(output).take_error();
    return as_signed_in(**state, [&](const std::string&) -> Answered {
        auto file = file_inside(image_cache_folder(**state), *output);
        if (!file) return fail(std::string(IMAGE_SAVE_FAILED) + file.error());
        auto written = compress_image_file(*input, *file, MAX_IMAGE_WIDTH);
        if (!written) return std::move(written).take_error();
        return std::string("null");
    });
}

}  // namespace qv::bridge::commands
