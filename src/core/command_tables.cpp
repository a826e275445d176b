// Gathers every module's command table for the listing and the reference skeleton.
#include "core/command_tables.h"

namespace tessary {

std::vector<CommandTable> commandTables() {
    return {
        {"scene", sceneCommandList()},         {"object", objectCommandList()},       {"light", lightCommandList()},
        {"shadow", shadowCommandList()},       {"csg", csgCommandList()},             {"flare", flareCommandList()},
        {"blur", blurCommandList()},           {"glow", glowCommandList()},           {"bloom", bloomCommandList()},
        {"particle", particleCommandList()},   {"water", waterCommandList()},         {"fluide", fluidCommandList()},
        {"skybox", skyboxCommandList()},       {"deform", deformCommandList()},       {"texgfx", texgfxCommandList()},
        {"framer", framerCommandList()},       {"radio", radioCommandList()},         {"load", loadCommandList()},
        {"new", newCommandList()},             {"delete", deleteCommandList()},       {"status", statusCommandList()},
    };
}

std::string commandListing() {
    std::string text;
    for (const CommandTable &table : commandTables())
        for (const CommandInfo &command : table.commands)
            text += std::string(table.statement) + " " + command.keyword + " " + std::to_string(command.args) + "\n";
    return text;
}

std::string commandSkeleton() {
    std::string text;
    for (const CommandTable &table : commandTables()) {
        text += "## `" + std::string(table.statement) + "`\n";
        for (const CommandInfo &command : table.commands)
            text += "### `" + std::string(command.keyword) + "` (" + std::to_string(command.args) + ")\n";
    }
    return text;
}

}  // namespace tessary
