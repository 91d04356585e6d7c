/*
 * Fetches the fallback state for quad commands from the program cache by name.
 */
#include "engine/render/QuadCommand.h"

#include "engine/render/ProgramCache.h"

namespace eng {

ProgramState* QuadCommand::defaultState() {
    return ProgramCache::getInstance().getProgramState(ProgramCache::kPositionTextureColorNoMVP);
}

} // namespace eng
