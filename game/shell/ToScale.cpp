/*
 * Defines the two shared ratios; 1 leaves a multiplied length unchanged.
 */
#include "game/shell/ToScale.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;
