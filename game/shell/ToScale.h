// The ratios of the visible area to the design resolution (1363 x 768): visible width / 1363 and
// visible height / 768. The start-up sets them once at launch, before any scene is built; the scene
// base, the scene utilities and the scenes read them. 1 until then.
#pragma once

extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;
