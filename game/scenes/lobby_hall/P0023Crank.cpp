// The music box's crank stage: the finger's turn about the crank, the progress bar, the twenty-note
// tune and its rhythm, the note animations, the three lamps and the autoplay that ends the game.
// Contents: 1. finger geometry  2. crank and bar  3. the tune  4. lamps  5. autoplay
#include "game/scenes/lobby_hall/P0023.h"

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/scene/ProgressTimer.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSkeletonAnimation.h"
#include "framework/core/XKSprite.h"
#include "framework/services/XKUtils.h"
#include "game/shell/Common.h"

#include <cmath>

using hall::numbered;

namespace {

const float kPi = 3.14159265358979f;
const float kDegreesPerRadian = 57.29578f;
// Angles from the touch are in radians, while m_noteAngle and node rotations are in degrees.
const float kRadiansPerDegree = 0.017453292f;
// Bar percentages at which lamps 1, 2 and 3 come on; the bar is clamped to kFull, so the third
// lamp needs it completely full.
const float kFirstLamp = 30;
const float kSecondLamp = 70;
const float kFull = 100;

// The tune: the number of each note's sound key and the least time since the note before.
const int kNoteNumbers[] = {13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
// Milliseconds, paired by index with kNoteNumbers: entry 1 (301) is the wait between note 0 and
// note 1. Both tables must keep the same length.
const int64_t kNoteDelays[] = {1800, 301, 299, 600, 600, 1800, 301, 299, 600, 600,
                               1800, 301, 299, 600, 600, 1800, 901, 299, 301, 299};

} // namespace

// Fills the vectors that playMusic() indexes without a bounds check, so it has to run before the
// first note, and m_noteCount must not exceed their length.
void P0023::loadSoundList() {
    m_noteNumbers.assign(std::begin(kNoteNumbers), std::end(kNoteNumbers));
    m_noteDelays.assign(std::begin(kNoteDelays), std::end(kNoteDelays));
    for (int number : m_noteNumbers)
        Common::sound.preloadOne(numbered("P002:sfx_%02d", number));
}

// ---- 1. finger geometry ---------------------------------------------------------------------------------------------

float P0023::fingerAngle(eng::Node* handle, const eng::Vec2& point) const {
    // The angle is 0 to the right of the centre and grows counter-clockwise to pi at the left,
    // where it jumps to -pi. computeRotateOffset and isForward are built around that jump.
    const eng::Vec2 centre = hall::nodePointInWorld(handle);
    const eng::Vec2 v = (point - centre).normalized();
    return std::atan2(v.y, v.x);
}

float P0023::fingerDistance(eng::Node* handle, eng::Touch* touch) const {
    return hall::nodePointInWorld(handle).distance(touch->getLocation());
}

// Signed turn from the earlier angle b to the later angle a; negative is clockwise, the crank's
// forward direction.
float P0023::computeRotateOffset(float a, float b) {
    const float half = kPi / 2;
    if ((a > 0 && b > 0) || (a < 0 && b < 0)) return a - b;
    if (a > 0 && b < 0) {
        // Passing the left side jumps by a full turn, which is taken out here: a = 3.0 and b =
        // -3.0 give 3.0 - 0.14 - 3.14 = -0.28, a small clockwise step instead of 6.0.
        if (a > half && b < -half) return a + (-kPi - b) - kPi;
        if (a < half && b > -half) return a - b;
        return 0;
    }
    if (a < 0 && b > 0) {
        // The mirror case: a = -3.0 and b = 3.0 give 0.14 - 3.0 + 3.14 = 0.28, counter-clockwise.
        if (a < -half && b > half) return (kPi - b) + a + kPi;
        if (a > -half && b < half) return a - b;
        return 0;
    }
    return 0;
}

// Compares with the start of the last accepted turn, so after turning back the finger must regain
// that point before the crank moves on. Angles of opposite sign cannot be ordered across the jump;
// there m_backward decides.
bool P0023::isForward(float a) const {
    const float t = m_referenceAngle;
    if (a > 0 && t >= 0) return a <= t;
    if (a < 0 && t <= 0) return a <= t;
    if ((a > 0 && t < 0) || (a < 0 && t > 0)) return !m_backward;
    return false;
}

// ---- 2. crank and bar
// -------------------------------------------------------------------------------------------------

void P0023::rotateRocker(eng::Node* handle, eng::Touch* touch) {
    const float a = fingerAngle(handle, touch->getLocation());
    const float b = fingerAngle(handle, touch->getPreviousLocation());
    // Stored ahead of the distance check because computeProgressValue and playMusic(handle, touch)
    // read the step of the same move; rotateRocker therefore has to run first.
    m_lastStep = computeRotateOffset(a, b);
    if (fingerDistance(handle, touch) < kMinFingerDistance) return;
    if (m_lastStep > 0) {
        // The reference angle stays where it was, so the crank does not follow a backward turn.
        m_backward = true;
        return;
    }
    if (!isForward(a)) return;
    m_backward = false;
    m_referenceAngle = b;
    // A finger straight below the centre (a = -pi/2) gives rotation 0, one to the right (a = 0)
    // gives -90. The sign flips because nodes turn clockwise for positive angles.
    handle->setRotation(-((a + kPi / 2) * kDegreesPerRadian));
    Common::sound.play("P002:sfx_09");
}

void P0023::computeProgressValue(eng::Node* handle, eng::Touch* touch) {
    if (fingerDistance(handle, touch) < kMinFingerDistance || m_lastStep > 0) return;
    if (!isForward(fingerAngle(handle, touch->getLocation()))) return;
    // The target comes from this single step, not from a sum, so quicker turning raises it. With a
    // divisor of 1000, a step of -0.5 gives 50.
    m_progressTarget = std::fabs(m_lastStep * 1000 / m_progressDivisor * 100);
}

void P0023::changeProgressPercentage(float) {
    if (!m_progress) return;
    const float p = m_progress->getPercentage();
    // Moves one percent per call. A bar exactly on target takes the minus branch, so with target
    // 40 it goes from 40 to 39 and then back up.
    float v = p < m_progressTarget ? p + 1 : p - 1;
    v = std::max(0.0f, std::min(kFull, v));
    m_progress->runAction(eng::ProgressTo::create(0.05f, v));
}

// ---- 3. the tune
// -------------------------------------------------------------------------------------------------------

void P0023::playMusic(eng::Node* handle, eng::Touch* touch) {
    if (fingerDistance(handle, touch) < kMinFingerDistance || m_lastStep > 0) return;
    if (isForward(fingerAngle(handle, touch->getLocation()))) m_summedAngle += std::fabs(m_lastStep);
    // With m_noteAngle at 30, the sum must pass 0.5236 radians before a note is tried.
    if (m_noteAngle * kRadiansPerDegree >= m_summedAngle) return;
    // A note attempt uses the turned angle up even when the rhythm holds the note back.
    playMusic();
    playMusicAni(nullptr, nullptr);
    m_summedAngle = 0;
}

void P0023::playMusic() {
    if (m_noteCount <= 0) return;
    int n = m_nextNote;
    const int64_t now = XKUtils::millisecond();
    // The very first note has no wait. A note that comes too early leaves n unchanged, so the next
    // attempt tries the same note again: note 1 is held back at 250 ms and plays from 301 ms.
    if ((n == 0 && m_lastNoteClock == 0) || now - m_lastNoteClock >= m_noteDelays[n]) {
        m_lastNoteClock = now;
        Common::sound.play(numbered("P002:sfx_%02d", m_noteNumbers[n]));
        ++n;
    }
    if (n == m_noteCount) n = m_loopStart;
    m_nextNote = n;
}

void P0023::playMusicAni(eng::Node*, eng::Touch*) {
    if (m_musicBox) {
        m_musicBox->setTimeScale(1);
        // A running animation is left alone, so notes in quick succession do not restart it.
        if (m_musicBox->getPlayingAnimationName(0) != "aniIdle") m_musicBox->playAnimation("aniIdle", false, 0);
    }
    playMusicNoteAni();
}

void P0023::playMusicNoteAni() {
    const int k = getMusicNoteID();
    // k is both the animation's number and its track, which is how getMusicNoteID recognises a
    // busy track.
    if (k != -1 && m_noteSkeleton) m_noteSkeleton->playAnimation(numbered("aniIdle%02d", k), false, k);
}

int P0023::getMusicNoteID() {
    if (!m_noteSkeleton) return -1;
    auto busy = [this](int k) { return m_noteSkeleton->getPlayingAnimationName(k) == numbered("aniIdle%02d", k); };
    std::vector<int> free;
    for (int k = 1; k <= kNoteTracks; ++k)
        if (!busy(k)) free.push_back(k);
    if (free.empty()) return -1;
    // Drawn again while the track is busy, a bounded number of times; then among the free tracks.
    for (int draw = 0; draw < kNoteDraws; ++draw) {
        const int k = XKUtils::randomInt(kNoteTracks) + 1;
        if (!busy(k)) return k;
    }
    return free[XKUtils::randomInt(static_cast<int>(free.size()))];
}

// ---- 4. lamps
// ------------------------------------------------------------------------------------------------------------

void P0023::openLightEx(eng::Node* lamp) {
    // Visibility doubles as the lamp's state, so repeated calls from openLight sound only when the
    // lamp changes.
    if (!lamp || lamp->isVisible()) return;
    lamp->setVisible(true);
    Common::sound.play("P002:sfx_10");
}

void P0023::setLamp(int lamp, bool on) {
    XKSprite* image = subSprite(numbered("lighton%d", lamp).c_str());
    if (on) {
        openLightEx(image);
    } else if (image->isVisible()) {
        image->setVisible(false);
        Common::sound.play("P002:sfx_11");
    }
}

void P0023::openLight(float) {
    if (!m_progress) return;
    const float p = m_progress->getPercentage();
    setLamp(1, p >= kFirstLamp);
    setLamp(2, p >= kSecondLamp);
    setLamp(3, p >= kFull);
    // The flag is cleared at once, so later calls in the 70 to 100 range do not start the voice
    // again.
    if (p >= kSecondLamp && p < kFull && m_voicePending) {
        m_voicePending = false;
        Common::sound.play("P002:pemmy_intro04");
    }
    if (p < kFull) return;
    changeDispose(4);
    if (Common::sound.isPlaying("P002:pemmy_intro04")) hall::stopKeyedSounds({"P002:pemmy_intro04"});
    Common::sound.play("Pemmy:tone");
}

// ---- 5. autoplay
// ----------------------------------------------------------------------------------------------------------

void P0023::cancelRockerTouch() {
    if (!m_crankTouch) return;
    XKSprite* handle = subSprite("handle");
    // The touch is still needed here, so the member is reset last; once it is null, a second call
    // does nothing.
    handle->cancelThisTouch(m_crankTouch.get());
    handle->setEnabled(false, true);
    m_crankTouch.reset();
}

void P0023::autoPlayMusic() {
    subSprite("handle")->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateBy::create(0.35f, m_noteAngle), eng::CallFunction::create([] {}))));
    Common::sound.playBackgroundMusic("P002:sfx_35", -1);
    scheduleOnce(
        [this](float) {
            // This key must match the one in autoPlayMusicAni, or the note animations would run on
            // after changeDispose(5).
            unschedule("autoPlayMusicAniSchedule");
            changeDispose(5);
        },
        kAutoplaySeconds, "autoPlayMusicScheudle");
}

void P0023::autoPlayMusicAni() {
    if (m_musicBox) m_musicBox->playAnimation("aniIdle", true, 0);
    schedule([this](float) { playMusicNoteAni(); }, 0.5f, eng::Scheduler::REPEAT_FOREVER, 0.2f,
             "autoPlayMusicAniSchedule");
}
