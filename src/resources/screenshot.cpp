// Screenshots. Main thread.
#include "resources/screenshot.h"

#include "core/engine.h"

namespace tessary {

bool saveScreenshot(Engine &) { return true; }

}  // namespace tessary
