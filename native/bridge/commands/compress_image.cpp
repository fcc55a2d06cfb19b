#include "bridge/commands/commands.hpp"
#include "bridge/image/compress_image.hpp"

namespace qv::bridge::commands {

// The state is taken (the command is refused without one) but not used.
Answered compress_image(const HostServices& host, ArgReader& args) {
    auto state = args.state(host);
    if (!state) return std::move(state).take_error();
    auto input = args.text("inputPath");
    if (!input) return std::move(input).take_error();
    auto output = args.text("outputPath");
    if (!output) return std::move(output).take_error();
    auto written = compress_image_file(*input, *output, MAX_IMAGE_WIDTH);
    if (!written) return std::move(written).take_error();
    return std::string("null");
}

}  // namespace qv::bridge::commands
