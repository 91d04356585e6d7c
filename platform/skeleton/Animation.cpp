/*
 * Turns keyed values into bone, colour, attachment, mesh and draw order state at a given time.
 * Animation::apply maps the time into the duration once and hands the result to its timelines in
 * the order they were added; the posing ones write straight into the skeleton. A timeline looks up
 * the key at or before the time and, where values can be blended, eases the fraction to the next
 * key through the frame's curve. The skeleton is the shared state: a partial alpha blends from
 * whatever earlier calls left there.
 */
#include "skeleton/Animation.h"

#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {

float wrap180(float deg) {
    // fmod keeps the sign of its argument, so one correction either way lands in -180..180: 350
    // becomes -10 and -190 becomes 170.
    deg = std::fmod(deg, 360.f);
    if (deg > 180)
        deg -= 360;
    else if (deg < -180)
        deg += 360;
    return deg;
}

float cubic(float p1, float p2, float s) { // from 0 to 1 with controls p1, p2
    const float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

float cubicSlope(float p1, float p2, float s) {
    const float u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

// Index of the last key at or before `time` (times sorted, time >= times[0]).
size_t keyBefore(const std::vector<float>& times, float time) {
    // upper_bound steps past keys with equal times, so the last of them wins: for times 0, 1, 1, 2
    // and time 1 it stops at index 3 and the result is 2.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<size_t>(it - times.begin()) - 1;
}

} // namespace

void CurveTimeline::setBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
    float* c = &m_curves[static_cast<size_t>(frame) * 5];
    c[0] = 2;
    c[1] = std::min(1.f, std::max(0.f, cx1)); // time must not run backwards inside a segment
    // The y controls stay unclamped, so an eased value can overshoot either key.
    c[2] = cy1;
    c[3] = std::min(1.f, std::max(0.f, cx2));
    c[4] = cy2;
}

float CurveTimeline::curvePercent(int frame, float percent) const {
    const size_t i = static_cast<size_t>(frame) * 5;
    if (i >= m_curves.size()) return percent;
    const float* c = &m_curves[i];
    if (c[0] == 0) return percent;
    // Stepped: the fraction stays 0, which holds this key's value until the next key's time.
    if (c[0] == 1) return 0;
    // Solve x(s) = percent (x is monotonic: controls clamped to 0..1): Newton, bisection when it strays.
    float lo = 0, hi = 1, s = percent;
    for (int k = 0; k < 12; ++k) {
        // With controls (0,1) and (0,1), x(s) is s cubed. For percent 0.125, Newton would jump
        // from 0.125 to 2.75, so the middle of the bracket, 0.5625, is tried instead; s settles at
        // 0.5 and the eased result is 0.875.
        const float x = cubic(c[1], c[3], s) - percent;
        if (std::fabs(x) < 1e-6f) break;
        if (x > 0)
            hi = s;
        else
            lo = s;
        const float slope = cubicSlope(c[1], c[3], s);
        float next = slope > 1e-6f ? s - x / slope : (lo + hi) / 2;
        if (next <= lo || next >= hi) next = (lo + hi) / 2;
        s = next;
    }
    return cubic(c[2], c[4], s);
}

bool KeyedTimeline::sample(float time, float* out) const {
    if (times.empty() || time < times[0]) return false;
    const size_t stride = static_cast<size_t>(m_stride);
    // Taking the last key here also guarantees that key i + 1 exists below.
    if (time >= times.back()) {
        const float* v = &values[(times.size() - 1) * stride];
        std::copy(v, v + stride, out);
        return true;
    }
    const size_t i = keyBefore(times, time);
    const float t0 = times[i], t1 = times[i + 1];
    const float lin = t1 > t0 ? (time - t0) / (t1 - t0) : 0;
    const float p = curvePercent(static_cast<int>(i), lin);
    const float* a = &values[i * stride];
    const float* b = &values[(i + 1) * stride];
    for (size_t k = 0; k < stride; ++k)
        out[k] = a[k] + (b[k] - a[k]) * p;
    return true;
}

void BoneTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (boneIndex < 0 || static_cast<size_t>(boneIndex) >= skeleton.bones().size()) return;
    Bone& bone = *skeleton.bones()[static_cast<size_t>(boneIndex)];
    const BoneData& d = bone.data;
    float v[2];
    if (property == BoneProperty::Rotate) {
        // Rotation keys take the short way round between neighbours.
        if (times.empty() || time < times[0]) return;
        float r;
        if (time >= times.back())
            r = values.back();
        else {
            const size_t i = keyBefore(times, time);
            const float lin = times[i + 1] > times[i] ? (time - times[i]) / (times[i + 1] - times[i]) : 0;
            // From 170 to -170 the wrapped difference is 20, so halfway on a linear curve gives
            // 180 and not 0.
            r = values[i] + wrap180(values[i + 1] - values[i]) * curvePercent(static_cast<int>(i), lin);
        }
        r += d.rotation;
        if (alpha >= 1)
            bone.rotation = r;
        else
            bone.rotation += wrap180(r - bone.rotation) * alpha;
        return;
    }
    if (!sample(time, v)) return;
    switch (property) {
    case BoneProperty::Translate:
        bone.x += (d.x + v[0] - bone.x) * alpha;
        bone.y += (d.y + v[1] - bone.y) * alpha;
        break;
    case BoneProperty::Scale:
        bone.scaleX += (d.scaleX * v[0] - bone.scaleX) * alpha;
        bone.scaleY += (d.scaleY * v[1] - bone.scaleY) * alpha;
        break;
    case BoneProperty::Shear:
        bone.shearX += (d.shearX + v[0] - bone.shearX) * alpha;
        bone.shearY += (d.shearY + v[1] - bone.shearY) * alpha;
        break;
    case BoneProperty::Rotate:
        break;
    }
}

void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= skeleton.slots().size()) return;
    float v[4];
    if (!sample(time, v)) return;
    Color& c = skeleton.slots()[static_cast<size_t>(slotIndex)]->color;
    c.r += (v[0] - c.r) * alpha;
    c.g += (v[1] - c.g) * alpha;
    c.b += (v[2] - c.b) * alpha;
    c.a += (v[3] - c.a) * alpha;
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= skeleton.slots().size()) return;
    if (times.empty() || time < times[0]) return;
    // Names can't be blended, so alpha is ignored and even a mix that has just begun switches the
    // attachment at once.
    const std::string& name = names[keyBefore(times, time)];
    Slot& slot = *skeleton.slots()[static_cast<size_t>(slotIndex)];
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slotIndex, name));
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= skeleton.slots().size()) return;
    if (times.empty() || time < times[0]) return;
    Slot& slot = *skeleton.slots()[static_cast<size_t>(slotIndex)];
    const Attachment* shown = slot.attachment();
    if (!shown) return;
    bool applies = shown == attachment;
    if (!applies && shown->type() == AttachmentType::Mesh)
        applies = static_cast<const MeshAttachment*>(shown)->appliesDeformOf(attachment);
    if (!applies) return;

    const std::vector<float>* a;
    const std::vector<float>* b = nullptr;
    float p = 0;
    if (time >= times.back())
        a = &frames.back();
    else {
        const size_t i = keyBefore(times, time);
        a = &frames[i];
        b = &frames[i + 1];
        const float lin = times[i + 1] > times[i] ? (time - times[i]) / (times[i + 1] - times[i]) : 0;
        p = curvePercent(static_cast<int>(i), lin);
    }
    const size_t n = a->size();
    std::vector<float>& out = slot.deform;
    // At full alpha every element is overwritten, so only a partial blend needs a starting shape;
    // a different size means the stored deform doesn't fit this key.
    if (alpha < 1 && out.size() != n) {
        // Blend from the setup shape: absolute positions for unweighted vertices, zero offsets otherwise.
        const VertexAttachment* va = static_cast<const VertexAttachment*>(shown);
        out.assign(n, 0.f);
        if (!va->isWeighted())
            for (size_t k = 0; k < n && k < va->vertices.size(); ++k)
                out[k] = va->vertices[k];
    }
    out.resize(n);
    for (size_t k = 0; k < n; ++k) {
        float v = (*a)[k];
        if (b && k < b->size()) v += ((*b)[k] - v) * p;
        out[k] = alpha >= 1 ? v : out[k] + (v - out[k]) * alpha;
    }
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (times.empty() || time < times[0]) return;
    const std::vector<int>& order = orders[keyBefore(times, time)];
    std::vector<Slot*>& drawOrder = skeleton.drawOrder();
    const std::vector<Slot*>& slots = skeleton.slots();
    if (order.empty() || order.size() != slots.size()) {
        drawOrder = slots;
        return;
    }
    // Draw position i gets slot order[i]: with order 2, 0, 1 the third slot comes first. The
    // values must be valid slot indices and drawOrder as long as slots.
    for (size_t i = 0; i < order.size(); ++i)
        drawOrder[i] = slots[static_cast<size_t>(order[i])];
}

void EventTimeline::collect(float from, float to, std::vector<const Event*>& out) const {
    // The open lower end keeps back-to-back steps from reporting a key twice: a key at 1 belongs
    // to the step 0.5..1, not to 1..1.5. The pointers go into events and last only while that
    // vector is unchanged.
    auto it = std::upper_bound(events.begin(), events.end(), from, [](float t, const Event& e) { return t < e.time; });
    for (; it != events.end() && it->time <= to; ++it)
        out.push_back(&*it);
}

void Animation::addTimeline(std::unique_ptr<Timeline> t) {
    // The cast must come before the move, which empties t. The raw pointer stays good when
    // m_timelines grows, since the vector moves the owners and not the timelines.
    if (!m_events) m_events = dynamic_cast<const EventTimeline*>(t.get());
    m_timelines.push_back(std::move(t));
}

float Animation::poseTime(float time, bool loop) const {
    if (m_duration <= 0) return 0;
    if (loop) {
        // With duration 2, time 5 gives 1, time 4 gives 2 and time -0.5 gives 1.5.
        float t = std::fmod(time, m_duration);
        if (t < 0) t += m_duration;
        // A loop that has run at least once shows its last frame at the exact end, not the first.
        if (t == 0 && time > 0) t = m_duration;
        return t;
    }
    return std::min(std::max(time, 0.f), m_duration);
}

void Animation::apply(Skeleton& skeleton, float time, bool loop, float alpha) const {
    const float t = poseTime(time, loop);
    // Order matters within one call: a deform timeline tests the attachment the slot shows at that
    // moment, so an attachment timeline for the same slot has to be added before it to count at
    // once.
    for (auto& tl : m_timelines)
        tl->apply(skeleton, t, alpha);
}

} // namespace skel
