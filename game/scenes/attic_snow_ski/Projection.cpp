/*
 * Decides overlap by ruling out both ways of lying apart.
 */
#include "game/scenes/attic_snow_ski/Projection.h"

bool Projection::overlap(const Projection* other) const {
    if (!other) return false;
    return !(m_min > other->m_max || m_max < other->m_min);
}
