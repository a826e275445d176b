// Script start-up, the script thread and the ring poll. Start-up and poll on the main thread;
// the thread's entry on the script thread, which uses only the session handed to it.
#include "script/runner.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "core/clock.h"
#include "core/data_file.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/random.h"
#include "platform/platform.h"
#include "script/script_errors.h"

namespace tessary {

namespace {

// The script thread: runs the script once, leaves the lock step and lets go of the session.
int runScriptThread(void *argument) {
    const std::unique_ptr<std::shared_ptr<ScriptSession>> session(static_cast<std::shared_ptr<ScriptSession> *>(argument));
    runScript(**session);
    (*session)->runFlag.store(false);
    if ((*session)->ring.lockStep) clock::leaveLockStep();
    return 1;
}

}  // namespace

bool findScript(const std::string &dataFolder, std::string &problem) {
    std::error_code error;
    if (!std::filesystem::is_directory(dataFolder, error)) {
        problem = "no data folder " + dataFolder;
        return false;
    }
    const std::string path = platform::resolvePath(dataFolder, scriptFileName);
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        problem = std::string("no ") + scriptFileName + " in " + dataFolder;
        return false;
    }
    gatherFileProblems();
    FILE *file = openDataFile(path, scriptFileLimit);
    problem = dataFolder + takeFileProblems();
    if (!file) return false;
    std::fclose(file);
    return true;
}

void startScript(Engine &engine) {
    // No script file: the engine runs without a script, silently. A script.txt that is not
    // a regular file or is too large is refused with a message (core/data_file.h).
    std::optional<ParseResult> parsed;
    if (FILE *file = openDataFile(dataFilePath(engine, "script", "txt"), scriptFileLimit)) {
        parsed = parseScript(file);
        std::fclose(file);
    }
    startParsedScript(engine, std::move(parsed));
}

void startParsedScript(Engine &engine, std::optional<ParseResult> parsed) {
    clearScriptFailure();
    auto &slot = engine.table.runner.instance;
    if (slot) {
        stopScript(*slot);
        discardRunner(*slot);
        slot.reset();
    }
    auto runner = std::make_unique<ScriptRunner>();
    runner->engine = &engine;
    runner->nextPollTime = static_cast<int32_t>(clock::later(static_cast<uint32_t>(engine.now), runner->pollInterval));
    if (parsed && launchScript(*runner, std::move(*parsed))) slot = std::move(runner);
}

bool launchScript(ScriptRunner &runner, ParseResult parsed) {
    for (const ScriptMessage &message : parsed.messages)
        if (message.severity == Severity::error) reportScriptError(message.line, message.what);
    if (parsed.quitRequested) platform::postQuit();
    if (parsed.errorCount != 0) return false;

    ScriptCode code = compileScript(*parsed.program);
    if (!code.error.empty()) {
        reportScriptError(code.errorLine, code.error);
        return false;
    }
    auto session = std::make_shared<ScriptSession>();
    session->code = std::move(code);
    session->program = std::move(parsed.program);
    // Under the fixed step a fixed seed, so that a recorded scene is the same on every run.
    session->randomSeed = startupRandomSeed(clock::fixedStep(), std::time(nullptr));
    resetRing(session->ring);
    session->runFlag.store(true);
    runner.session = session;

    // On the fixed-step clock the script takes part in the lock step from its first
    // instruction on, so the first frame already waits for it.
    session->ring.lockStep = clock::fixedStep();
    if (session->ring.lockStep) clock::joinLockStep();
    auto *handOver = new std::shared_ptr<ScriptSession>(session);
    runner.thread = platform::startThread(runScriptThread, handOver, scriptStackSize);
    if (!runner.thread) {
        delete handOver;
        session->runFlag.store(false);
        if (session->ring.lockStep) clock::leaveLockStep();
        platform::postQuit();
        return true;
    }
    runner.running = true;
    return true;
}

void pollCommands(ScriptRunner &runner) {
    const auto now = static_cast<uint32_t>(runner.engine->now);
    if (!clock::reached(now, static_cast<uint32_t>(runner.nextPollTime))) return;
    runner.nextPollTime = static_cast<int32_t>(clock::later(now, runner.pollInterval));
    drainCommands(runner, dispatch);
}

void drainCommands(ScriptRunner &runner, Dispatcher dispatcher) {
    Engine &engine = *runner.engine;
    // Held here so that the ring outlives a runner that a command ("cleanup") discards.
    const std::shared_ptr<ScriptSession> session = runner.session;
    while (CommandSlot *command = pendingCommand(session->ring)) {
        int32_t result = 0;
        const uint8_t kind = command->kind.load(std::memory_order_relaxed);
        // The problems of the files a command reads are errors of its statement.
        gatherFileProblems();
        const bool recognised = command->name[0] == '\0' || dispatcher(engine, kind, command->name, command->args, result);
        const std::string problems = takeFileProblems();
        if (!recognised) {
            runner.running = false;
            const std::string text = unrecognizedText(engine, kind, command->name);
            reportScriptError(command->line, problems.empty() ? text : text + "; " + problems);
            platform::postQuit();
            return;
        }
        if (!problems.empty())
            reportScriptError(command->line, kind == kindLoad ? "loading \"" + std::string(command->name) + "\": " + problems
                                                               : problems);
        completeCommand(session->ring, result);
        if (engine.table.runner.instance.get() != &runner) return;
    }
}

bool commandWaiting(const ScriptRunner &runner, bool (*is)(uint8_t kind, const char *name)) {
    if (!runner.session) return false;
    const CommandRing &ring = runner.session->ring;
    // The pending commands follow one another from the one running; the first done slot ends them.
    for (int32_t k = 1; k < commandRingSize; ++k) {
        const CommandSlot &slot = ring.slots[(ring.readPosition + k) % commandRingSize];
        const uint8_t kind = slot.kind.load(std::memory_order_acquire);
        if (kind == commandDone) return false;
        if (is(kind, slot.name)) return true;
    }
    return false;
}

void serveWithinFrame(Engine &engine, Dispatcher dispatcher) {
    // A command ("cleanup") may discard the runner: it is looked up for every drain.
    const auto drain = [&] {
        ScriptRunner *runner = engine.table.runner.instance.get();
        if (!runner || !runner->running) return false;
        drainCommands(*runner, dispatcher);
        return true;
    };
    int32_t served = 0;
    for (; served < servicesPerFrame && clock::scriptsAwaitService(); ++served) {
        if (!drain()) return;
        clock::releaseScripts();
        clock::waitForScripts();
    }
    // What the script posted before it blocked again belongs to this frame too.
    if (served > 0) drain();
}

void stopScript(ScriptRunner &runner) {
    if (runner.session) runner.session->runFlag.store(false);
    clock::releaseScripts();
}

void discardRunner(ScriptRunner &runner) {
    runner.running = false;
    platform::forgetThread(runner.thread);
    runner.thread = nullptr;
}

}  // namespace tessary
