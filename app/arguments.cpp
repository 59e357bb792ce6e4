#include "app/arguments.h"

#include <array>

namespace kestrova {
namespace {

struct QtOption {
    std::string_view name;
    bool takesValue;  // the value follows as the next argument unless given after "="
};

// The options every Qt program takes (a session manager restarts a program with -session).
constexpr std::array<QtOption, 17> kQtOptions = {{
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-session", true},
    {"-display", true},
    {"-geometry", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-qmljsdebugger", false},
    {"-dialogs", false},
    {"-fontengine", false},
    {"-reverse", false},
    {"-widgetcount", false},
}};

// The Qt option `argument` names ("--platform" as "-platform", "-style=x" as "-style"), or
// nothing.
const QtOption* QtOptionOf(std::string_view argument) {
    if (argument.starts_with("--"))
        argument.remove_prefix(1);
    const std::string_view name = argument.substr(0, argument.find('='));
    for (const QtOption& option : kQtOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

}  // namespace

Arguments ReadArguments(const std::vector<std::string_view>& arguments) {
    Arguments read;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            read.request = StartRequest::Help;
            return read;
        }
        if (argument == "--version" || argument == "-V") {
            read.request = StartRequest::Version;
        } else if (const QtOption* option = QtOptionOf(argument)) {
            const bool valueFollows = option->takesValue && argument.find('=') == argument.npos;
            if (valueFollows && ++i == arguments.size())
                return {StartRequest::UsageError, std::string(argument)};
        } else {
            return {StartRequest::UsageError, std::string(argument)};
        }
    }
    return read;
}

}  // namespace kestrova
