/*
 * Turns requests for model animations into a log line and null, and builds the action that would
 * play one. The action's two factories pass a null animation straight on. Its copies go back
 * through the same factory, so they meet the same checks as the first action.
 */
#include "engine/scene3d/Animation3D.h"

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cctype>

namespace eng {

Animation3D* Animation3D::create(const std::string& modelFile, const std::string& animationName) {
    if (modelFile.empty() || !FileUtils::getInstance()->isFileExist(modelFile)) {
        logPrint(LogPriority::Warn, "engine", "3D animation: model %s not found", modelFile.c_str());
        return nullptr;
    }
    // Without a dot find_last_of gives npos, and the min turns that into the size, so substr
    // yields an empty extension instead of throwing. "Hero.OBJ" ends up as ".obj".
    std::string ext = modelFile.substr(std::min(modelFile.size(), modelFile.find_last_of('.')));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".obj")
        logPrint(LogPriority::Warn, "engine", "3D animation \"%s\": OBJ model %s has no animations",
                 animationName.c_str(), modelFile.c_str());
    else
        logPrint(LogPriority::Warn, "engine", "3D animation \"%s\": no animation reader for %s", animationName.c_str(),
                 modelFile.c_str());
    return nullptr;
}

Animate3D* Animate3D::create(Animation3D* animation) {
    return animation ? create(animation, 0, animation->getDuration()) : nullptr;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    // Written as !(duration > 0) so that NaN is refused along with zero and negative lengths.
    if (!animation || !(duration > 0) || fromTime < 0) return nullptr;
    return createAutoreleased<Animate3D>([&](Animate3D* a) {
        a->m_animation = animation;
        a->m_from = fromTime;
        return a->initWithDuration(duration);
    });
}

Animate3D* Animate3D::clone() const { return create(m_animation.get(), m_from, m_duration); }

Animate3D* Animate3D::reverse() const { return create(m_animation.get(), m_from, m_duration); }

} // namespace eng
