// Script start-up and ring poll. Main thread.
#include "script/runner.h"

#include <memory>

#include "core/engine.h"
#include "platform/platform.h"

namespace tessary {

void startScript(Engine &engine) {
    if (ScriptRunner *old = engine.table.runner.instance.get()) discardRunner(*old);
    engine.table.runner.instance.reset();
    auto runner = std::make_unique<ScriptRunner>();
    runner->engine = &engine;
    runner->nextPollTime = engine.now + runner->pollInterval;
    engine.table.runner.instance = std::move(runner);
}

void pollCommands(ScriptRunner &runner) {
    if (runner.engine->now < runner.nextPollTime) return;
    runner.nextPollTime = runner.engine->now + runner.pollInterval;
}

void discardRunner(ScriptRunner &runner) {
    runner.running = false;
    platform::forgetThread(runner.thread);
    runner.thread = nullptr;
}

}  // namespace tessary
