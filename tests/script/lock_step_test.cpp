// The script thread in lock step with a frame loop on the fixed-step clock: which commands
// reach which frame, and that frames go on whatever the script does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dispatch.h"
#include "script_helpers.h"
#include "wait_until.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// The commands one frame executed: "name(a1 a2)" each, with the arguments that are not 0.
std::string describe(const std::vector<ReceivedCommand> &commands) {
    std::string text;
    for (const ReceivedCommand &command : commands) {
        text += (text.empty() ? "" : " ") + command.name + "(";
        bool first = true;
        for (float a : command.args) {
            if (a == 0) continue;
            text += (first ? "" : " ") + std::to_string(static_cast<int>(a));
            first = false;
        }
        text += ")";
    }
    return text;
}

std::vector<ReceivedCommand> executed;

// Records what the frame executes; "cleanup" runs for real and discards the runner.
bool recordOrCleanUp(Engine &engine, uint8_t kind, const char *name, const float args[5], int32_t &result) {
    if (std::string(name) == "cleanup") return dispatch(engine, kind, name, args, result);
    executed.push_back({kind, name, {args[0], args[1], args[2], args[3], args[4]}});
    result = 7;
    return true;
}

class LockStep : public ::testing::Test {
protected:
    void TearDown() override { clock::useWallClock(); }

    // Runs the script on its thread against a frame loop on this one, 20 ms a frame: before
    // each frame the loop waits for the script, executes its commands, serves it while it
    // waits for the ring, and steps the clock.
    // Returns the commands of each frame. Stops the script and waits for its thread to end.
    std::vector<std::string> runFrames(const std::string &text, int frames) {
        clock::useFixedStep(20);
        Engine engine;
        engine.table.runner.instance = std::make_unique<ScriptRunner>();
        ScriptRunner &runner = *engine.table.runner.instance;
        runner.engine = &engine;
        EXPECT_TRUE(launchScript(runner, parseScriptText(text)));
        const std::shared_ptr<ScriptSession> session = runner.session;
        std::vector<std::string> described;
        for (int f = 0; f < frames; ++f) {
            clock::waitForScripts();
            executed.clear();
            ScriptRunner *current = engine.table.runner.instance.get();
            if (current && current->running) drainCommands(*current, recordOrCleanUp);
            serveWithinFrame(engine, recordOrCleanUp);
            described.push_back(describe(executed));
            clock::advanceFrame();
        }
        if (ScriptRunner *current = engine.table.runner.instance.get()) {
            stopScript(*current);
            discardRunner(*current);
            engine.table.runner.instance.reset();
        }
        session->runFlag.store(false);
        clock::releaseScripts();
        waitUntil([&] { return session.use_count() == 1; }, "the script thread to end");
        return described;
    }
};

}  // namespace

TEST_F(LockStep, CommandsAndTimesFallOnTheSameFrames) {
    const std::vector<std::string> frames = runFrames(
        "scene a (1, time);\n"
        "sleep 30;\n"                  // wakes in the frame whose clock has reached 30: 40
        "scene b (time);\n"
        "x = status c(1);\n"            // answered (7) within that frame: the clock stays
        "scene d (x, time);\n"
        "i = 0;\n"
        "while (i < 150) { scene e (i + 1); i++; }\n"  // 100 fill the ring: it is served at once
        "sleep 0;\n"
        "scene f;\n"
        "sleep 20;\n"
        "scene g (time);\n",
        5);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0], "a(1)");
    EXPECT_EQ(frames[1], "");
    EXPECT_TRUE(frames[2].starts_with("b(40) c(1) d(7 40) e(1) e(2) ")) << frames[2];
    EXPECT_TRUE(frames[2].ends_with(" e(149) e(150) f()")) << frames[2];
    EXPECT_EQ(frames[3], "g(60)");
    EXPECT_EQ(frames[4], "");
}

TEST_F(LockStep, AScriptThatNeverBlocksPausesAtTheSamePointsOnEveryRun) {
    // The loop never sleeps and never waits: it pauses after a fixed number of rounds, so the
    // same values of i reach each frame on every run.
    const char script[] = "i = 0;\nwhile (1) { i++; if (i % 300000 == 0) scene tick (i / 300000); }\n";
    const std::vector<std::string> first = runFrames(script, 4);
    const std::vector<std::string> second = runFrames(script, 4);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[1], "") << "the loop runs on between frames";
    EXPECT_NE(first[1], first[2]);
}

TEST_F(LockStep, FramesGoOnWhenTheScriptEndsOrLosesItsRunner) {
    struct Row {
        const char *what;
        const char *script;
        std::vector<std::string> frames;
    };
    const Row rows[] = {
        {"the script ends", "scene last;", {"last()", "", ""}},
        {"a clean-up discards the runner: the waiting script is never answered",
         "scene first;\nscene cleanup;\nx = status q(1);\nscene never;",
         {"first()", "", ""}},
    };
    for (const Row &row : rows) EXPECT_EQ(runFrames(row.script, 3), row.frames) << row.what;
}

// A script that only ever waits for results is served within the frame a bounded number of
// times: the frames still go on, each with the same number of its commands.
TEST_F(LockStep, AFrameServesAScriptThatOnlyWaitsForResultsABoundedNumberOfTimes) {
    const std::vector<std::string> frames = runFrames("while (1) { x = status q(x + 1); }", 3);
    for (const std::string &frame : frames) {
        size_t commands = 0;
        for (size_t at = frame.find("q("); at != std::string::npos; at = frame.find("q(", at + 1)) ++commands;
        EXPECT_EQ(commands, size_t(servicesPerFrame) + 1);
    }
    EXPECT_TRUE(frames[0].starts_with("q(1) q(8) q(8) "));
}

// What --watch does on a save: the running script is stopped, every instance destroyed as
// "delete all" does, and the new script started; the old thread ends and sends nothing more.
TEST_F(LockStep, AScriptReplacedWhileItRunsEndsAndTheNewOneTakesOver) {
    clock::useFixedStep(20);
    Engine engine;
    startParsedScript(engine, parseScriptText("while (1) { scene old (time); sleep 20; }\n"));
    const std::weak_ptr<ScriptSession> oldSession = engine.table.runner.instance->session;
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        if (f == 2) {
            stopScript(*engine.table.runner.instance);
            destroyAll(engine);
            startParsedScript(engine, parseScriptText("scene new (time);\nsleep 1000;\n"));
        }
        clock::waitForScripts();
        executed.clear();
        if (ScriptRunner *runner = engine.table.runner.instance.get()) drainCommands(*runner, recordOrCleanUp);
        serveWithinFrame(engine, recordOrCleanUp);
        frames.push_back(describe(executed));
        clock::advanceFrame();
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"old()", "old(20)", "new(40)", ""}));
    waitUntil([&] { return oldSession.expired(); }, "the old script thread to end");
    const std::weak_ptr<ScriptSession> newSession = engine.table.runner.instance->session;
    stopScript(*engine.table.runner.instance);
    destroyAll(engine);
    waitUntil([&] { return newSession.expired(); }, "the new script thread to end");
}
