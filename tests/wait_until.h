// Waiting for another thread in a test. A fault that keeps the condition false fails the test
// with a message instead of hanging the run; the limit is a guard, never a measurement.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace tessary::testing {

// Polls condition every millisecond until it holds; after a minute records a failure naming
// what was awaited and returns false.
template <typename Condition>
bool waitUntil(const Condition &condition, const std::string &what) {
    for (int i = 0; i < 60000; ++i) {
        if (condition()) return true;
        platform::sleep(1);
    }
    ADD_FAILURE() << "gave up waiting for " << what;
    return condition();
}

}  // namespace tessary::testing
