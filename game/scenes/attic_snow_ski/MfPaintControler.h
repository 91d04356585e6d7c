// MfPaintControler: the life timer of a rub-away canvas (MfCanvus). While it runs, the canvas
// takes strokes; once lifeTime whole seconds have passed since `start`, the canvas fades out,
// `gone` becomes true and the canvas leaves the stage. Moving `start` back makes that sooner.
#pragma once

#include <cstdint>

struct MfPaintControler {
    bool running = false;    // the life timer runs
    int64_t start = 0;       // ms (XKUtils::millisecond) the timer counts from
    float lifeTime = 0;      // s; after it the canvas fades out
    bool gone = false;       // the fade has finished and the canvas has left the stage
    float rubDelay = 0;      // s; after it rubAllowed becomes true
    bool rubAllowed = false; // set once rubDelay has passed (nothing reads it to decide a stroke)
};
