// The bake's progress bar and its end on demand. Main thread, GL context current.
#include "bake/bake_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "platform/platform.h"
#include "script/runner.h"

namespace tessary {

namespace {

// Keeps a bake responsive while it holds the main thread: a call turns the finished views into a
// percentage, redraws the bar when that is due, then gathers reasons to stop. Requests are only
// flagged in the shared progress record, and nothing here clears its cancelled flag again. Resize,
// close and quit are carried out by the closing call, which must come after the bake.
constexpr uint32_t escapeKey = 27;  // Windows virtual-key code
// Milliseconds between looks at the window's messages and the ring, and between two pictures
// of the bar: presenting a frame takes a software renderer several milliseconds.
constexpr int32_t lookEvery = 100, showEvery = 1000;
constexpr int32_t barHalfHeight = 10, barFrame = 2;  // pixels

// Takes the messages that came while the bake held the frame loop.
void takeWindowMessages(BakeProgress &progress) {
    platform::Message message;
    while (platform::peekMessage(message)) {
        switch (message.type) {
        case platform::MessageType::keyDown:
            if (message.wParam == escapeKey) progress.cancelled = true;
            break;
        case platform::MessageType::close:
            // The message is consumed here, so closeAfter is what lets endBakeProgress post the
            // close again afterwards.
            progress.cancelled = progress.closeAfter = true;
            break;
        case platform::MessageType::quit:
            progress.cancelled = progress.quitAfter = true;
            break;
        case platform::MessageType::size:
            progress.resizeAfter = true;
            break;
        default:  // input meant for the scene, which the bake holds: dropped
            break;
        }
    }
}

// tenth must lie in 0..10: 10 - tenth becomes a size_t, and a negative value would ask for an
// enormous string. At 45 percent it is 4, which gives four marks and six dots.
void printProgress(int64_t done, int64_t total, int32_t tenth) {
    const std::string bar = std::string(size_t(tenth), '#') + std::string(size_t(10 - tenth), '.');
    std::fprintf(stderr, "tessary: baking light maps [%s] %lld%% (%lld of %lld sample views)\n", bar.c_str(),
                 static_cast<long long>(total > 0 ? done * 100 / total : 100), static_cast<long long>(done),
                 static_cast<long long>(total));
}

}  // namespace

bool continueBake(Engine &e, BakeProgress &progress, int64_t done) {
    // The clamp keeps percent in 0..100, which printProgress relies on for its bar.
    done = std::clamp<int64_t>(done, 0, progress.total);
    const int32_t percent = progress.total > 0 ? int32_t(done * 100 / progress.total) : 100;
    const int32_t tenth = percent / 10;
    // tenthPrinted starts at -1, so 0% gets a line too; a jump from 10% to 40% prints one line,
    // not three.
    if (platform::batchMode() && tenth > progress.tenthPrinted) {
        printProgress(done, progress.total, tenth);
        progress.tenthPrinted = tenth;
    }
    const uint32_t now = platform::tick();
    // Within 100 ms of the last look only the flag is reported, which keeps frequent calls cheap.
    // Before the first look lookedAt holds no real time, hence the test of looked.
    if (progress.looked && clock::elapsed(progress.lookedAt, now) < lookEvery) return !progress.cancelled;
    if (!progress.looked || clock::elapsed(progress.shownAt, now) >= showEvery) {
        drawBakeProgress(e, percent / 100.0);
        progress.shownAt = now;
    }
    progress.looked = true;
    progress.lookedAt = now;
    takeWindowMessages(progress);
    const ScriptRunner *runner = e.table.runner.instance.get();
    if (runner && commandWaiting(*runner, isStopCommand)) progress.cancelled = true;
    return !progress.cancelled;
}

void endBakeProgress(Engine &e, const BakeProgress &progress) {
    if (progress.resizeAfter) resize(e, -1, -1, 0);
    if (progress.closeAfter) platform::postClose(e.window);
    if (progress.quitAfter) platform::postQuit();
}

void drawBakeProgress(Engine &e, double share) {
    const int32_t w = e.windowWidth, h = e.windowHeight;
    if (w <= 0 || h <= 0) return;
    const int32_t x0 = w / 5, x1 = w - w / 5, y0 = h / 2 - barHalfHeight, y1 = h / 2 + barHalfHeight;
    const int32_t inside = x1 - x0 - 4 * barFrame;
    // With w = 1000 the frame runs from 200 to 800 and inside is 600 - 8 = 592; a share of 0.5
    // fills 296, from x 204 to 500.
    const int32_t filled = static_cast<int32_t>(std::clamp(share, 0.0, 1.0) * inside);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glDrawBuffer(GL_BACK);
    // glClear obeys the scissor box, so with the test on only part of the window might turn black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is global GL state, so the earlier value goes back as soon as the clear is
    // done.
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel with y upwards, so the rectangles below take window pixels directly.
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glColor3ub(128, 128, 128);
        glRecti(x0, y0, x1, y1);
        glColor3ub(0, 0, 0);
        glRecti(x0 + barFrame, y0 + barFrame, x1 - barFrame, y1 - barFrame);
        glColor3ub(255, 255, 255);
        glRecti(x0 + 2 * barFrame, y0 + 2 * barFrame, x0 + 2 * barFrame + filled, y1 - 2 * barFrame);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    platform::swapBuffers(e.window);
}

}  // namespace tessary
