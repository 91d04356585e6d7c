// The action lists of XKUtils::readBezierActionPlist: the actions of one curve, reference counted,
// to be run one after the other (a placement, then the Bezier moves).
#pragma once

#include "framework/services/XKUtils.h"

#include "engine/actions/Action.h"
#include "engine/base/RefCounted.h"

class XKUtils::BezierActionList : public eng::RefVector<eng::FiniteTimeAction> {};
