// The skeleton runtime in one include. Its contract: Contract.h.
#pragma once

#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Attachment.h"
#include "skeleton/AttachmentLoader.h"
#include "skeleton/Contract.h"
#include "skeleton/Json.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonBounds.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
