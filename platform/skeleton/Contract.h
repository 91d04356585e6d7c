// The skeleton runtime: what it reads and how its animation state behaves.
//
// Include "skeleton/SkeletonRuntime.h" for everything. Namespace `skel`. Log lines use the tag
// "skeleton" at debug priority. Nothing here throws across the API: bad input gives a log line and
// null / false.
//
// ---- Files ------------------------------------------------------------------------------------
// A skeleton is "name.json" (the version-3 JSON export of the skeletal-animation editor) with a text
// atlas "name.atlas" (format in Atlas.h). The JSON reader (SkeletonJson) reads this subset:
//  - "skeleton": hash, x, y, width, height (kept, not used); other members are ignored.
//  - "bones" (parents before children): name, parent, length, x, y, rotation, scaleX, scaleY, shearX,
//    shearY, inheritRotation, inheritScale; or "transform" (onlyTranslation = neither,
//    noRotationOrReflection = no rotation, noScale / noScaleOrReflection = no scale).
//  - "slots": name, bone, color ("rrggbbaa"), attachment, blend (normal, additive, multiply, screen).
//  - "skins": {"skin": {"slot": {"key": attachment}}} or the array form [{"name", "attachments"}].
//    "default" is the default skin. Attachment types: region (x, y, scaleX, scaleY, rotation, width,
//    height, color, path), mesh (uvs, triangles, vertices, hull, width, height, color, path;
//    weighted when "vertices" is longer than "uvs": per vertex the bone count, then bone index, x, y,
//    weight per bone; "skinnedmesh" / "weightedmesh" are read the same), linkedmesh (parent, skin,
//    deform) and boundingbox (vertexCount, vertices, also weighted). path, point and clipping
//    attachments are skipped with a log line; any other type fails the read.
//  - "events": name -> int, float, string.
//  - "animations": per bone rotate ("angle" or "value"), translate, scale (a multiplier of the setup
//    scale), shear; per slot attachment and color; "deform" (or "ffd") per skin, slot, attachment
//    with offset and vertices; "drawOrder" (or "draworder") with slot offsets; "events" with name
//    and optional int, float, string. Curves: absent (linear), "stepped", [cx1, cy1, cx2, cy2], or
//    curve = cx1 with c2, c3, c4. Duration = the last key of any timeline.
//  - "ik", "transform" and "path" constraints are ignored (log line).
// Any fault (JSON that does not parse, a missing parent, bone, slot, skin, event or region, an unknown
// attachment type, indexes out of range, keys out of time order) fails the whole read: null, the
// reason in SkeletonJson::error(), one log line. A skeleton is never half made: a missing region
// is reported, never drawn as nothing.
//
// ---- Skeleton instance ------------------------------------------------------------------------
// Skeleton::setSkin follows the format's rule: with a skin already set, slots showing one of its
// attachments switch to the new skin's attachment of the same name; without one, slots take the new
// skin's attachment for their setup name. Attachment lookups try the skin, then the default skin.
//
// ---- Animation state --------------------------------------------------------------------------
// Stepping: update(dt) advances each track's current entry by dt * state timeScale * entry timeScale,
// then sends notifications; apply(skeleton) only poses. Tracks apply in index order, higher tracks
// over lower ones.
// Time: an entry's time grows without bound while it loops (the pose wraps); a one-shot's pose holds
// its last frame. A negative step runs the entry backwards; a one-shot stops at time 0 and stays
// current (no complete, no end). Backwards steps send no event keys and no complete.
// Notifications, each to the entry's listener first and then to the state's:
//  - start: the entry became current (setAnimation, or a queued entry whose time came).
//  - interrupt: a current entry was replaced (by setAnimation or by the next queued entry).
//  - end: the entry will not be applied again (replaced without a mix, its mix-out finished, its track
//    cleared, or a one-shot finished with nothing queued).
//  - complete (loop count): a step reached the end of the animation; a one-shot once (count 1), a
//    loop once per step that crosses the end of a loop (count = whole loops played so far).
//  - event: a step passed an event key (from < key time <= to, keys at 0 included on the first step).
//    However large a step is, each key fires at most once per step and complete at most once.
// Order within one step of a track: event keys up to the end, complete, then (when a queued entry
// is due) interrupt(old), end(old) when not mixed, start(new), then the new entry's keys in its first
// part of the step. So "complete" of a finishing entry always comes before "start" of the one queued
// after it. setAnimation sends interrupt(old), end(old) (without mix), start(new) after the state has
// changed, so listeners always see the new entry as current.
// Queues: addAnimation with delay > 0 starts the entry when the entry before it has played that many
// seconds; delay <= 0 adds the duration of the entry before it (for a loop that is playing: the end
// of the loop under way), so the queued entry never starts before that end, whatever the mix.
// On an empty track addAnimation is setAnimation (the delay is ignored). Clearing a track drops its
// queued entries silently (they never started) and ends the current one and the one mixing out.
// A one-shot that finishes with nothing queued leaves its track empty (end), and its last frame is
// posed once more by the next apply().
// Only the current entry of a track sends event keys and completion; one being mixed out is silent.
// Mixing: when an entry replaces another, the mix duration of the ordered pair (else the default)
// blends from the old one (still advancing, applied at full weight) to the new one, whose weight is
// mix time / mix duration. Only one entry mixes out at a time. Bones and slots the new animation
// does not key keep the pose they have; reset to the setup pose when that is wanted.
// Entries live until the update after their "end"; a pointer to an ended entry must not be kept.
// A listener may set, add or clear animations on any track; calling update() from a listener is
// ignored.
//
// ---- Engine node ------------------------------------------------------------------------------
// SkeletonNode (SkeletonNode.h) owns one skeleton instance and one state and steps them by
// dt * its time scale in its scheduled update. It builds its quads in draw(); they live until the
// next draw of the same node, so a node is drawn at most once per renderer run.
//
// ---- Threads ----------------------------------------------------------------------------------
// Reading (JSON, atlases, skeleton data) may run on any thread; the hooks and the file reader are
// set once before. Skeletons, states, bounds and nodes belong to the engine thread.
#pragma once
