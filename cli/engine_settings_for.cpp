#include "cli/engine_settings_for.h"

namespace kestrova {
namespace {

// The proxy and the output stream are recent engine settings: the command builds against an
// engine with or without them, so that its front end and the engine can land one at a time.
template <typename Settings>
bool SetProxy(Settings& settings, const std::string& proxy) {
    if constexpr (requires { settings.proxy = proxy; }) {
        settings.proxy = proxy;
        return true;
    }
    return proxy.empty();
}

template <typename Settings>
void SetOutputStream(Settings& settings, std::FILE* stream) {
    if constexpr (requires { settings.outputStream = stream; }) {
        settings.outputStream = stream;
    } else {
        // Standard output reopened by name: the same pipe or file, written like any output.
        settings.outputPath = "/proc/self/fd/" + std::to_string(::fileno(stream));
    }
}

}  // namespace

EngineSettings EngineSettingsFor(const FetchArgs& args, const std::filesystem::path& tempFile,
                                 std::FILE* standardOutput) {
    EngineSettings settings;
    settings.siteHost = args.host;
    settings.tempFile = tempFile;
    settings.spotPause = args.delay;
    SetProxy(settings, args.proxy);
    if (args.outputToStdout)
        SetOutputStream(settings, standardOutput);
    else
        settings.outputPath = args.output;
    return settings;
}

std::string UnsupportedByEngine(const FetchArgs& args) {
    EngineSettings probe;
    if (!SetProxy(probe, args.proxy))
        return "this build cannot reach the site through a proxy";
    return {};
}

}  // namespace kestrova
