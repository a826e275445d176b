// Checking a script without running it. Main thread.
#include "script/script_check.h"

#include <algorithm>

#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/dispatch.h"
#include "core/exit_status.h"
#include "platform/platform.h"
#include "resources/image.h"
#include "script/compiler.h"
#include "script/runner.h"
#include "script/script_errors.h"

namespace tessary {

namespace {

// Calls visit on every node of the main program and of every function body, without
// recursion: a tree may be as deep as the parser's stack allows.
template <typename Visit>
void forEachNode(const ScriptProgram &program, Visit visit) {
    std::vector<const ScriptNode *> pending{program.root};
    for (const ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next)
        if (symbol->kind == symbolFunction) pending.push_back(symbol->body);
    while (!pending.empty()) {
        const ScriptNode *node = pending.back();
        pending.pop_back();
        if (!node) continue;
        visit(*node);
        pending.insert(pending.end(), {node->child1, node->child2, node->child3, node->child4, node->child5});
    }
}

// A scene statement whose name no keyword of its table matches stops the script where it
// runs; texture graphics ignore such a name, and the sky box takes it as its faces' name.
void checkCommandName(const ScriptNode &node, std::vector<ScriptMessage> &findings) {
    const SceneStatement *statement = statementOfNode(node.kind);
    if (!statement || node.kind == nodeLoad || node.kind == nodeSkyboxCommand) return;
    const char *name = node.symbol->name.get();
    if (matchedCommand(statement->word, name)) return;
    if (node.kind == nodeTexgfxCommand)
        findings.push_back({node.line, unmatchedCommandText(statement->word, name) + ": it is ignored", Severity::warning});
    else
        findings.push_back({node.line, unmatchedCommandText(statement->word, name), Severity::mistake});
}

// The files a load, a sky box and the scene's cube map read: missing ones are warnings, as
// the script may make them before they are read (the baker writes meshes and light maps).
void checkFiles(const ScriptNode &node, const std::string &dataFolder, std::vector<ScriptMessage> &findings) {
    if (!node.symbol) return;
    const std::string name = node.symbol->name.get();
    std::string missing;
    if (node.kind == nodeLoad && !loadFileExists(name, dataFolder)) missing = missingLoadText(name, dataFolder);
    if (node.kind == nodeSkyboxCommand && !matchedCommand("skybox", name))
        missing = missingFacesText("sky box", dataFolder, name, skyboxFaceSuffixes);
    const char *command = node.kind == nodeSceneCommand ? matchedCommand("scene", name) : nullptr;
    if (command && std::string(command) == "cubemap")
        missing = missingFacesText("cube map", dataFolder, "CUBEMAP", cubeMapFaceSuffixes);
    if (!missing.empty()) findings.push_back({node.line, missing, Severity::warning});
}

}  // namespace

std::vector<ScriptMessage> checkFindings(const ParseResult &parsed, const std::string &dataFolder) {
    std::vector<ScriptMessage> findings = parsed.messages;
    if (parsed.errorCount == 0) {
        const ScriptCode code = compileScript(*parsed.program);
        if (!code.error.empty()) findings.push_back({code.errorLine, code.error});
    }
    if (parsed.program->root) {
        forEachNode(*parsed.program, [&](const ScriptNode &node) {
            checkCommandName(node, findings);
            checkFiles(node, dataFolder, findings);
        });
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const ScriptMessage &a, const ScriptMessage &b) { return a.line < b.line; });
    return findings;
}

bool hasErrors(const std::vector<ScriptMessage> &findings) {
    return std::any_of(findings.begin(), findings.end(), [](const ScriptMessage &f) { return f.severity != Severity::warning; });
}

std::string checkLine(const ScriptMessage &finding) {
    return scriptErrorText(finding.line, (finding.severity == Severity::warning ? "warning: " : "") + finding.what);
}

std::string checkReport(const std::vector<ScriptMessage> &findings) {
    std::string report;
    for (const ScriptMessage &finding : findings) report += checkLine(finding) + "\n";
    return report;
}

int checkScript(const std::string &dataFolder, FILE *out) {
    // Found as the engine finds it: a script.txt that is there but is no regular file or is
    // too large is refused, never waited on.
    std::string problem;
    if (!findScript(dataFolder, problem)) {
        std::fprintf(out, "%s: %s\n", messageTitle, problem.c_str());
        return exitNoScript;
    }
    FILE *file = openDataFile(platform::resolvePath(dataFolder, scriptFileName), scriptFileLimit);
    if (!file) return exitNoScript;
    ParseResult parsed = parseScript(file);
    std::fclose(file);
    const std::vector<ScriptMessage> findings = checkFindings(parsed, dataFolder);
    std::fputs(checkReport(findings).c_str(), out);
    return hasErrors(findings) ? exitScriptError : exitSuccess;
}

}  // namespace tessary
