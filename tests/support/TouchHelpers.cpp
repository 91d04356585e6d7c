/*
 * Turns gestures into a sequence of touch reports with frames stepped between them. Every touch
 * passes through one send function, which picks the GL view or the touch input, while taps, drags
 * and two-finger gestures differ only in the points they compute and the order of reports. The
 * replaceable frame stepper is the only state kept here, so it stays installed from one test to
 * the next until it is set again. Gestures end on the up report without a further frame, so a test
 * that needs one must step it itself.
 */
#include "support/TouchHelpers.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FrameStepper.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchInput.h"

#include <cmath>

using eng::Vec2;

namespace testtouch {

namespace {

std::function<void()>& stepper() {
    static std::function<void()> s;
    return s;
}

enum class Phase { Down, Move, Up, Cancel };

// Up to two fingers in one report.
void send(Phase phase, int n, const intptr_t ids[], const Vec2 pts[]) {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (!view) {
        auto& input = eng::TouchInput::instance();
        switch (phase) {
        case Phase::Down:
            input.began(n, ids, pts);
            break;
        case Phase::Move:
            input.moved(n, ids, pts);
            break;
        case Phase::Up:
            input.ended(n, ids, pts);
            break;
        case Phase::Cancel:
            input.cancelled(n, ids, pts);
            break;
        }
        return;
    }
    // Room for two fingers only, so n must not exceed 2.
    float xs[2], ys[2];
    for (int i = 0; i < n; ++i) {
        const Vec2 w = view->designToWindow(pts[i]);
        xs[i] = w.x;
        ys[i] = w.y;
    }
    switch (phase) {
    case Phase::Down:
        view->handleTouchesBegin(n, ids, xs, ys);
        break;
    case Phase::Move:
        view->handleTouchesMove(n, ids, xs, ys);
        break;
    case Phase::Up:
        view->handleTouchesEnd(n, ids, xs, ys);
        break;
    case Phase::Cancel:
        view->handleTouchesCancel(n, ids, xs, ys);
        break;
    }
}

// The addresses of the single id and point serve as arrays of length one.
void one(Phase phase, const Vec2& p, intptr_t finger) { send(phase, 1, &finger, &p); }

Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }

// These ids differ from the default finger 1, so a finger held with down() stays distinct from
// those of a gesture.
constexpr intptr_t kFirst = 9001;
constexpr intptr_t kSecond = 9002;

// Two fingers: first down, a frame, second down, then `steps` moves of both, then both up.
template <class Points> void twoFingers(int steps, Points at) {
    // At least one step keeps the division below valid and makes the gesture reach its end.
    if (steps < 1) steps = 1;
    const intptr_t ids[2] = {kFirst, kSecond};
    Vec2 pts[2];
    at(0.0f, pts);
    one(Phase::Down, pts[0], kFirst);
    stepFrame();
    one(Phase::Down, pts[1], kSecond);
    stepFrame();
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps t runs 0.25, 0.5, 0.75, 1; t = 0 was already used for the downs.
        at(static_cast<float>(i) / static_cast<float>(steps), pts);
        send(Phase::Move, 2, ids, pts);
        stepFrame();
    }
    // pts still holds the positions at t = 1, so the fingers lift where they last moved.
    send(Phase::Up, 2, ids, pts);
}

} // namespace

void setFrameStepper(std::function<void()> s) { stepper() = std::move(s); }

void stepFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (stepper()) {
            stepper()();
            continue;
        }
        // The eng:: qualifier matters: a plain stepFrame() would call this function again without
        // end.
        eng::stepFrame();
    }
}

void down(const Vec2& p, intptr_t finger) { one(Phase::Down, p, finger); }
void move(const Vec2& p, intptr_t finger) { one(Phase::Move, p, finger); }
void up(const Vec2& p, intptr_t finger) { one(Phase::Up, p, finger); }
void cancel(const Vec2& p, intptr_t finger) { one(Phase::Cancel, p, finger); }

void tap(const Vec2& p, int holdFrames) {
    one(Phase::Down, p, kFirst);
    // With holdFrames 0 the loop does not run, and the up follows the down within the same frame.
    stepFrame(holdFrames);
    one(Phase::Up, p, kFirst);
}

void drag(const Vec2& from, const Vec2& to, int steps) {
    if (steps < 1) steps = 1;
    one(Phase::Down, from, kFirst);
    stepFrame();
    for (int i = 1; i <= steps; ++i) {
        one(Phase::Move, lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)), kFirst);
        stepFrame();
    }
    one(Phase::Up, to, kFirst);
}

void pinch(const Vec2& center, float fromDist, float toDist, int steps) {
    twoFingers(steps, [&](float t, Vec2 pts[2]) {
        // Half the current distance lies on each side: from 40 to 80 at t = 0.5 the distance is
        // 60, so the fingers are 30 left and right of the centre.
        const float half = (fromDist + (toDist - fromDist) * t) * 0.5f;
        pts[0] = Vec2(center.x - half, center.y);
        pts[1] = Vec2(center.x + half, center.y);
    });
}

void twoFingerRotate(const Vec2& center, float radius, float fromDeg, float toDeg, int steps) {
    twoFingers(steps, [&](float t, Vec2 pts[2]) {
        // The angle is that of the second finger; the first is always opposite. A toDeg below
        // fromDeg turns clockwise.
        const float rad = eng::degToRad(fromDeg + (toDeg - fromDeg) * t);
        const Vec2 arm(radius * std::cos(rad), radius * std::sin(rad));
        pts[0] = center - arm;
        pts[1] = center + arm;
    });
}

void key(eng::KeyCode code) {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    if (!d) return;
    // Press and release go out back to back with no frame between them, so a scheduler never sees
    // the key held.
    eng::EventKeyboard press(code, true);
    d->dispatchEvent(&press);
    eng::EventKeyboard release(code, false);
    d->dispatchEvent(&release);
}

void backKey() { key(eng::KeyCode::Back); }
void menuKey() { key(eng::KeyCode::Menu); }

} // namespace testtouch
