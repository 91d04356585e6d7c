// The tablecloth: a tap off the table's things puts a new cloth on and sweeps a shine across it.
//
// The cloth's plain program state is taken once, when the touch is set up, and both cloths get it
// back when a shine ends; the cloth stays busy until its shine has ended even when a reset between
// the steps comes in the middle of it, so the shine's update never runs twice and the plain state
// is never the shine's own.
#include "engine/actions/Actions.h"
#include "engine/render/Program.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderSources.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "framework/core/XKTouchEvent.h"
#include "game/scene_base/PemmyUtils.h"
#include "game/scenes/dining_dadroom/P005.h"
#include "game/shell/Common.h"

namespace {

constexpr const char* kShineProgram = "shaderFrag";
constexpr float kShineFactor = 0.15f;
// Half-width of the band, measured in u + v: at a distance of 0.08 from the offset the fall-off
// reaches zero.
constexpr float kShineWidth = 0.08f;
constexpr float kShineSeconds = 1;
constexpr float kShineSpeed = 3;
constexpr float kFadeSeconds = 0.5f;
constexpr int kClothImages = 5;
// Sprites lying on the table that swallow a tap: when one of them is hit, the cloth under it is
// not changed.
const char* const kBarriers[] = {"zhuagnshi01", "zhuagnshi02", "zhuagnshi03", "plates",
                                 "plate01",     "plate02",     "plate03",     "plate04"};

// A bright band along the diagonal u + v = offset, weighted by the texel's alpha.
const char* const kShineFragment = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float factor;
uniform float width;
uniform float offset;
uniform vec3 color;
void main() {
    lowp vec4 texColor = texture2D(u_texture, v_texCoord);
    lowp float d = abs(v_texCoord.x + v_texCoord.y - offset);
    d = max(0.0, 1.0 - d / width);
    lowp float a = d * texColor.a;
    texColor.rgb = texColor.rgb + color * d * a * factor;
    gl_FragColor = v_color * texColor;
}
)";

} // namespace

std::string P005::clothImage(int n) { return "game/p005_dining/cloth/cloth0" + std::to_string(n) + ".png"; }

// The program is built on the first call and kept in the cache under kShineProgram, so later taps
// only fetch its shared state. Returns null when the sources don't build; the cloth is then
// changed without a shine.
eng::ProgramState* P005::shineProgramState() {
    eng::ProgramCache& cache = eng::ProgramCache::getInstance();
    eng::Program* program = cache.getProgram(kShineProgram);
    if (!program) {
        program = eng::Program::createWithSources(eng::shader::kPositionTextureColorNoMVPVert, kShineFragment);
        if (!program) return nullptr;
        cache.addProgram(program, kShineProgram);
    }
    return cache.getSharedState(program);
}

void P005::setClothLayerTouch() {
    XKLayer* clothLayer = layer("clothLayer");
    // This must run while cloth01 still wears its plain state, because whatever is read here is
    // what clothShineEnded puts back on both cloths.
    if (cloth01) clothPlainState = cloth01->getProgramState();
    if (!clothLayer) return;
    using namespace std::placeholders;
    clothLayer->noClickMoveEffect();
    clothLayer->setOnTouchAble(std::bind(&P005::onClothLayerTouchAbe, this, _1, _2));
    clothLayer->setOnWillMoveTo(std::bind(&P005::onClothLayerWillMoveTo, this, _1, _2));
    clothLayer->setOnTouchEnded(std::bind(&P005::onClothLayerTouchEnded, this, _1, _2));
}

// Leaves its answer in onBarrier as well, where onClothLayerTouchEnded reads it. The flag is
// cleared first, so a hit from an earlier tap can't linger, and the search stops at the first
// thing hit.
bool P005::getIsBarrier(XKTouchEvent* event) {
    onBarrier = false;
    for (const char* name : kBarriers) {
        XKSprite* thing = sprite(name);
        if (thing && PemmyUtils::isClickSpriteHaveColor(thing, event)) {
            onBarrier = true;
            break;
        }
    }
    return onBarrier;
}

// The touch is accepted even on a barrier; the hit is only remembered here and turned down when
// the finger lifts.
bool P005::onClothLayerTouchAbe(eng::Node*, XKTouchEvent* event) {
    getIsBarrier(event);
    return true;
}

bool P005::onClothLayerWillMoveTo(eng::Node*, XKTouchEvent*) { return false; }

void P005::onClothLayerTouchEnded(eng::Node*, XKTouchEvent* event) {
    if (!clothIdle || onBarrier || !cloth01 || !cloth02) return;
    getIsBarrier(event);
    Common::sound.play("Effect:change01");
    // The cloth with the higher z order is the one in view. Equal orders count cloth02 as the
    // front one.
    if (cloth02->getLocalZOrder() < cloth01->getLocalZOrder()) {
        clothFront = cloth01;
        clothBack = cloth02;
    } else {
        clothFront = cloth02;
        clothBack = cloth01;
    }
    const int n = clothBag.getFilerRandomData();
    // The new picture goes on the covered cloth, so nothing changes on screen until the front
    // cloth fades and uncovers it.
    clothBack->loadSpriteTexture(clothImage(n).c_str(), false, true);
    clothShineState = shineProgramState();
    if (clothShineState) {
        clothBack->setProgramState(clothShineState.get());
        clothShineState->setUniformFloat("factor", kShineFactor);
        clothShineState->setUniformFloat("width", kShineWidth);
        clothShineState->setUniformVec3("color", eng::Vec3(1, 1, 1));
        clothShineState->setUniformFloat("offset", 0);
    }
    // The bag is filled anew after the draw and n is marked at once, so the cloth just chosen is
    // already spent when the next tap draws.
    fillBag(clothBag, kClothImages);
    markUsed(clothBag, n);
    clothFront->stopAllActions();
    clothFront->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeSeconds), eng::CallFunction::create([this]() {
                                                    clothTime = 0;
                                                    schedule([this](float dt) { updateTableCloth(dt); }, 0,
                                                             "updateTableCloth");
                                                    // The two cloths trade places: with the front at 2
                                                    // and the back at 1, the back one goes to 3 and is
                                                    // the front at the next tap. Only then does the
                                                    // faded cloth get its opacity back, or it would
                                                    // flash up over the new one.
                                                    clothBack->setLocalZOrder(clothFront->getLocalZOrder() + 1);
                                                    clothFront->setOpacity(255);
                                                    clothBack->setOpacity(255);
                                                })));
    // Set at the tap and not when the fade ends, so a second tap during the fade is turned away
    // too. clothShineEnded opens the cloth again.
    clothIdle = false;
    clothShining = true;
}

void P005::updateTableCloth(float dt) {
    clothTime += dt;
    if (clothTime <= kShineSeconds) {
        // The offset grows by 3 a second. With texture coordinates from 0 to 1, u + v ends at 2,
        // so the band has left the far corner after about 0.7 seconds. Time runs on without a
        // shine state too, so the cloth still becomes idle again.
        if (clothShineState) clothShineState->setUniformFloat("offset", static_cast<float>(clothTime * kShineSpeed));
        return;
    }
    clothShineEnded();
}

void P005::clothShineEnded() {
    clothIdle = true;
    clothShining = false;
    clothTime = 0;
    unschedule("updateTableCloth");
    for (XKSprite* cloth : {cloth01, cloth02})
        if (cloth && clothPlainState) cloth->setProgramState(clothPlainState.get());
}
