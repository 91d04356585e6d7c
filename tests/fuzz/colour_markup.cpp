// The colour markup of the game's texts.
#include "FuzzSupport.h"

#include "game/scene_base/SimpleHtmlParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    SimpleHtmlParse::parseString(fuzz::text(data, size));
    return 0;
}
