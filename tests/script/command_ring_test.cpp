// The command ring between two threads, the runner's poll with a fake dispatcher, and
// script start-up from a data folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/data_file.h"
#include "core/dispatch.h"
#include "script/script_check.h"
#include "script_helpers.h"
#include "wait_until.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// The 2.5 in args[1] is a marker that execute looks for, to see that arguments as well as names
// come through the ring. A name longer than the slot's buffer is cut short but still terminated.
void fill(CommandSlot &command, const std::string &name, uint8_t kind = 1) {
    command.kind.store(kind);
    std::snprintf(command.name, sizeof command.name, "%s", name.c_str());
    command.args[1] = 2.5f;
}

// Posts commands "c<first>" .. "c<last>" from a thread of its own, counting them. A ring in
// lock step makes the thread take part in the frame gate, so that clock::waitForScripts
// returns once it waits for a slot.
struct Poster {
    CommandRing &ring;
    std::atomic<bool> running{true};
    // Counted after postCommand returns, so a post that is still waiting for a slot is not
    // included.
    std::atomic<int> posted{0};
    std::thread thread;

    Poster(CommandRing &r, int first, int last) : ring(r) {
        // Joined here, before the thread exists: a clock::waitForScripts right after the
        // constructor then cannot run ahead of a poster that has not started yet.
        if (ring.lockStep) clock::joinLockStep();
        thread = std::thread([this, first, last] {
            for (int i = first; i <= last; ++i) {
                CommandSlot command;
                fill(command, "c" + std::to_string(i));
                postCommand(ring, command, false, running);
                posted.fetch_add(1);
            }
            // Without this a later clock::waitForScripts would go on waiting for a thread that has
            // nothing more to post.
            if (ring.lockStep) clock::leaveLockStep();
        });
    }
    // A post still waiting gives up once running is clear.
    ~Poster() {
        // The order matters: the flag is cleared first, so that a post let through the gate finds
        // it clear and gives up. The join comes last because the thread uses the ring and this
        // object's members until it ends.
        running.store(false);
        if (ring.lockStep) clock::releaseScripts();
        thread.join();
    }
};

// Executes the pending command, checking it is the expected one.
void execute(CommandRing &ring, const std::string &name, int32_t result = 0) {
    CommandSlot *command = pendingCommand(ring);
    // The assertion leaves this helper, not the test that called it, so a missing command shows up
    // as a failure for each name expected after it.
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(std::string(command->name), name);
    EXPECT_EQ(command->args[1], 2.5f);
    // The slot is read before this call, since completing the command frees the slot for a waiting
    // post to overwrite.
    completeCommand(ring, result);
}

// An engine without a window whose slot 1604 holds a runner with a fresh session.
struct RunnerOnly {
    Engine engine;
    ScriptRunner *runner;
    // Shared with the runner, so the ring can still be inspected after a command has destroyed the
    // runner.
    std::shared_ptr<ScriptSession> session = std::make_shared<ScriptSession>();

    RunnerOnly() {
        engine.table.runner.instance = std::make_unique<ScriptRunner>();
        // A plain pointer into the engine's table, which owns the runner; it dangles once the
        // table's instance is reset.
        runner = engine.table.runner.instance.get();
        runner->engine = &engine;
        runner->running = true;
        runner->session = session;
        resetRing(session->ring);
        session->runFlag.store(true);
    }
    void post(const std::string &name, uint8_t kind = 1, int32_t line = 0) {
        CommandSlot command;
        fill(command, name, kind);
        command.line = line;
        // Does not wait for a result, so a test can queue several commands on its own thread and
        // drain them afterwards.
        postCommand(session->ring, command, false, session->runFlag);
    }
};

// Returning false tells drainCommands that the command is unknown, which makes it report the
// command and stop the runner.
bool refuseEverything(Engine &, uint8_t, const char *, const float *, int32_t &) { return false; }

}  // namespace

TEST(CommandRing, TheHundredAndFirstPostWaitsForAFreeSlot) {
    CommandRing ring;
    resetRing(ring);
    // Set before the Poster is built, because its constructor reads the flag to decide whether to
    // join the gate.
    ring.lockStep = true;
    Poster poster(ring, 0, 100);
    clock::waitForScripts();
    EXPECT_EQ(poster.posted.load(), 100) << "the ring is full: the 101st post waits";
    execute(ring, "c0");
    // The freed slot alone does not wake the poster: it is blocked on the gate until this release.
    clock::releaseScripts();
    clock::waitForScripts();  // until the poster has left the gate: it posted its last command
    EXPECT_EQ(poster.posted.load(), 101);
    EXPECT_EQ(ring.writePosition, 1) << "the write position wrapped from 99 to 0 and on";
    for (int i = 1; i <= 100; ++i) execute(ring, "c" + std::to_string(i));
    EXPECT_EQ(pendingCommand(ring), nullptr);
}

TEST(CommandRing, CommandsKeepTheirOrderAcrossTheWrap) {
    CommandRing ring;
    resetRing(ring);
    // No lock step here: poster and test run freely, so the loop below has to wait for each
    // command to arrive.
    Poster poster(ring, 0, 249);
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(waitUntil([&] { return pendingCommand(ring) != nullptr; }, "command c" + std::to_string(i)));
        execute(ring, "c" + std::to_string(i));
    }
    // 250 commands through 100 slots are two full rounds and 50 more.
    EXPECT_EQ(ring.readPosition, 50);
}

TEST(CommandRing, AWaitingPostReturnsAfterEveryEarlierCommandWithItsResult) {
    RunnerOnly setup;
    std::vector<ReceivedCommand> received;
    // A dispatcher has no parameter for a test's own data, so recordingDispatch finds the record
    // and the answer to give in these two variables.
    receiving = &received;
    answering = -1;
    std::atomic<int> result{0};
    std::atomic<bool> returned{false}, earlierDone{false};
    // In lock step the script thread's wait for the result blocks on the frame gate, where
    // clock::waitForScripts sees it.
    setup.session->ring.lockStep = true;
    clock::joinLockStep();
    std::thread script([&] {
        // These three do not wait and land in slots 0 to 2; the query after them is the one that
        // blocks.
        for (const char *name : {"a", "b", "c"}) setup.post(name);
        CommandSlot query;
        fill(query, "d", 53);
        result.store(postCommand(setup.session->ring, query, true, setup.session->runFlag));
        // Slot 2 holds "c", the last command before the query. It is looked at as soon as the
        // query's post returns, so it shows that "c" was done by then.
        earlierDone.store(setup.session->ring.slots[2].kind.load() == commandDone);
        returned.store(true);
        clock::leaveLockStep();
    });
    clock::waitForScripts();
    EXPECT_FALSE(returned.load()) << "nothing was polled: the waiting post blocks";
    // The commands run on the test's thread while the script thread is held at the gate; the
    // release after it lets that thread fetch its result.
    drainCommands(*setup.runner, recordingDispatch);
    clock::releaseScripts();
    script.join();
    EXPECT_EQ(result.load(), -1) << "-1 travels back to the script";
    EXPECT_TRUE(earlierDone.load());
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].name + received[1].name + received[2].name + received[3].name, "abcd");
    EXPECT_EQ(received[3].kind, 53);
}

// A dispatcher whose commands meet a refused file, as the data-file layer reports it.
bool refuseAFile(Engine &, uint8_t, const char *name, const float *, int32_t &) {
    // The problem is reported, yet the command counts as recognised, so the polling goes on.
    if (std::string(name) == "refuses") reportFileProblem("/data/x.png", "not a regular file, not read");
    return true;
}

TEST(CommandRing, TheFileProblemsOfACommandAreErrorsOfItsStatement) {
    RunnerOnly setup;
    setup.post("refuses", 1, 7);
    setup.post("fine", 1, 8);
    // The failure state lives outside the test, so one left by an earlier script would satisfy the
    // check below.
    clearScriptFailure();
    ::testing::internal::CaptureStderr();
    drainCommands(*setup.runner, refuseAFile);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessary: script.txt:7: x.png: not a regular file, not read\n");
    EXPECT_TRUE(scriptFailed());
    EXPECT_TRUE(setup.runner->running) << "the script goes on";
    EXPECT_EQ(pendingCommand(setup.session->ring), nullptr) << "both commands ran";
}

TEST(CommandRing, AnUnrecognisedCommandStopsThePolling) {
    RunnerOnly setup;
    setup.post("bogus", 1, 12);
    setup.post("later", 1, 13);
    clearScriptFailure();
    ::testing::internal::CaptureStderr();
    drainCommands(*setup.runner, refuseEverything);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: script.txt:12: object has no command 'bogus' (tessary --commands lists them)\n");
    EXPECT_TRUE(scriptFailed()) << "the program's exit status says so";
    EXPECT_FALSE(setup.runner->running);
    // A refused command is not completed, so it is still at the read position and "later" behind
    // it was not reached.
    CommandSlot *pending = pendingCommand(setup.session->ring);
    ASSERT_NE(pending, nullptr) << "the command stays pending";
    EXPECT_STREQ(pending->name, "bogus");
}

TEST(CommandRing, ACommandWithoutANameCompletesWithoutDispatch) {
    RunnerOnly setup;
    setup.post("");
    // With this dispatcher any dispatch would stop the runner, so a runner still running proves
    // there was none.
    drainCommands(*setup.runner, refuseEverything);
    EXPECT_TRUE(setup.runner->running);
    EXPECT_EQ(pendingCommand(setup.session->ring), nullptr);
    EXPECT_EQ(setup.session->ring.slots[0].args[0], 0.0f);
}

TEST(CommandRing, ThePollRunsAtMostOncePerInterval) {
    RunnerOnly setup;
    setup.engine.now = 1000;
    // At 1000 the poll is not yet due; at exactly 1005 it is, and the next one is set 10 later, at
    // 1015.
    setup.runner->nextPollTime = 1005;
    setup.post("anything", 20);  // a kind the dispatcher accepts and ignores
    pollCommands(*setup.runner);
    EXPECT_NE(pendingCommand(setup.session->ring), nullptr) << "too early";
    setup.engine.now = 1005;
    pollCommands(*setup.runner);
    EXPECT_EQ(pendingCommand(setup.session->ring), nullptr);
    EXPECT_EQ(setup.runner->nextPollTime, 1015);
}

TEST(CommandRing, ACommandThatDiscardsTheRunnerEndsThePoll) {
    RunnerOnly setup;
    setup.post("cleanup", 0);
    setup.post("anything", 20);
    // Uses the real dispatcher, whose clean-up destroys the runner while its own commands are
    // being drained. From here on setup.runner must not be used.
    drainCommands(*setup.runner, dispatch);
    EXPECT_EQ(setup.engine.table.runner.instance, nullptr);
    CommandSlot *next = pendingCommand(setup.session->ring);
    ASSERT_NE(next, nullptr) << "no command after the clean-up is served";
    EXPECT_STREQ(next->name, "anything");
    EXPECT_EQ(setup.session->ring.slots[0].kind.load(), commandDone);
}

// Gives each test an engine whose data folder is a fresh temporary one, and discards whatever
// runner the test leaves behind.
class ScriptStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // An array, not a pointer to a literal, because mkdtemp writes the folder's final name
        // into it.
        char pattern[] = "/tmp/tessary-script-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        engine.dataFolder = folder;
    }
    void TearDown() override {
        if (ScriptRunner *runner = engine.table.runner.instance.get()) discardRunner(*runner);
        std::filesystem::remove_all(folder);
    }
    // The upper-case name also shows that start-up finds the script whatever its case. Binary mode
    // keeps the line ends as given, and the temporary stream closes the file before startScript
    // reads it.
    void writeScript(const std::string &text) { std::ofstream(folder + "SCRIPT.TXT", std::ios::binary) << text; }
    void waitUntilDone(const ScriptSession &session) {
        waitUntil([&] { return !session.runFlag.load(); }, "the script to end");
    }

    std::string folder;
    Engine engine;
};

TEST_F(ScriptStartUp, RunsTheDataFoldersScript) {
    writeScript("x = 1;\r\ny = x + 1;\r\n");
    startScript(engine);
    ScriptRunner *runner = engine.table.runner.instance.get();
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->running);
    EXPECT_EQ(runner->nextPollTime, engine.now + 10);
    waitUntilDone(*runner->session);
    EXPECT_EQ(value(*runner->session, "y"), 2);
}

TEST_F(ScriptStartUp, NoFileOrABadScriptStartsNothing) {
    startScript(engine);
    EXPECT_EQ(engine.table.runner.instance, nullptr);
    writeScript("x = 1;\nfunction f(a) { }\nf();\n");
    ::testing::internal::CaptureStderr();
    startScript(engine);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: script.txt:3: wrong number of arguments in call to 'f' (0 instead of 1)\n");
    EXPECT_EQ(engine.table.runner.instance, nullptr);
}

TEST_F(ScriptStartUp, AScriptNestedTooDeepIsReportedAndDoesNotRun) {
    std::string nested;
    for (int i = 0; i < maxNesting; ++i) nested += "-(";
    nested += "1";
    for (int i = 0; i < maxNesting; ++i) nested += ")";
    writeScript("x = 1;\ny = " + nested + ";\n");
    ::testing::internal::CaptureStderr();
    startScript(engine);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: script.txt:2: expressions or statements nested more than " + std::to_string(maxNesting) + " deep\n");
    EXPECT_EQ(engine.table.runner.instance, nullptr);
    EXPECT_EQ(checkReport(checkFindings(parseScriptText("x = 1;\ny = " + nested + ";\n"), folder)),
              "script.txt:2: expressions or statements nested more than " + std::to_string(maxNesting) + " deep\n")
        << "--check says so too";
}

TEST_F(ScriptStartUp, ASecondStartStopsTheFirstScript) {
    // Ends only when it is told to, so the first session can expire only if the second start
    // stopped it.
    writeScript("while (1) { }");
    startScript(engine);
    ASSERT_NE(engine.table.runner.instance, nullptr);
    // A weak pointer, since a shared one would itself keep the session alive and the wait below
    // could not succeed.
    const std::weak_ptr<ScriptSession> first = engine.table.runner.instance->session;
    startScript(engine);
    EXPECT_TRUE(waitUntil([&] { return first.expired(); }, "the first script thread to end and let go of its session"));
    ASSERT_NE(engine.table.runner.instance, nullptr);
    // The second script loops without end as well; clearing its flag lets its thread finish.
    engine.table.runner.instance->session->runFlag.store(false);
}
