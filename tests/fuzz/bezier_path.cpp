// Bezier path files, read as point lists and as move actions.
#include "FuzzSupport.h"

#include "engine/base/RefCounted.h"
#include "framework/services/XKUtils.h"
#include "framework/services/XKUtilsBezier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const std::string file = fuzz::writeInput(data, size, "path.plist");
    XKUtils::readBezierPonitsFromPlist(file, 4, 10);
    XKUtils::readBezierActionPlist(file, 1.0f, true);
    eng::AutoreleasePool::instance().drain();
    return 0;
}
