// Attaching programs to objects, without GL.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "resources/programs.h"
#include "scene/object.h"

using namespace tessary;

TEST(ProgramAttachment, NeedsTheCapabilityAndAnId) {
    Engine e;
    cObject object(e);
    // The flag picks the slot, false for vertex and true for fragment; the differing ids 7 and 9
    // would show a mix-up.
    attachProgram(e, object, false, 7);
    attachProgram(e, object, true, 9);
    EXPECT_EQ(object.vertexProgram, 7);
    EXPECT_EQ(object.fragmentProgram, 9);
    attachProgram(e, object, false, -1);
    EXPECT_EQ(object.vertexProgram, 7) << "-1 detaches nothing";
    // Id 3 would otherwise be accepted, so the 9 that stays shows the switch blocks new
    // attachments and keeps the earlier one.
    e.fragmentPrograms = false;
    attachProgram(e, object, true, 3);
    EXPECT_EQ(object.fragmentProgram, 9);
    e.vertexPrograms = false;
    attachProgram(e, object, false, 3);
    EXPECT_EQ(object.vertexProgram, 7);
}
