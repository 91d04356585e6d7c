// Animations and their timelines. A timeline poses the skeleton at a time, blending from the pose it
// finds by `alpha` (1 = the keyed value exactly). Before its first key a timeline leaves the skeleton
// alone; after its last key it holds the last value. Event keys do not pose: the animation state
// reads them (EventTimeline::collect).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace skel {

class Skeleton;
struct EventData;
class Attachment;

// A fired or keyed event: the definition and the values of the key (defaults from the definition).
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class Timeline {
  public:
    virtual ~Timeline() = default;
    virtual void apply(Skeleton& skeleton, float time, float alpha) const = 0;
    virtual float duration() const = 0;
};

// Per-frame interpolation to the next key: linear, stepped or a cubic Bezier from (0,0) to (1,1)
// with two control points (x in time, y in value).
class CurveTimeline : public Timeline {
  public:
    explicit CurveTimeline(int frameCount) : m_curves(static_cast<size_t>(frameCount) * 5, 0.f) {}
    void setLinear(int frame) { m_curves[static_cast<size_t>(frame) * 5] = 0; }
    void setStepped(int frame) { m_curves[static_cast<size_t>(frame) * 5] = 1; }
    void setBezier(int frame, float cx1, float cy1, float cx2, float cy2);
    // Eased fraction for a linear fraction `percent` (0..1) between `frame` and the next key.
    float curvePercent(int frame, float percent) const;

  private:
    std::vector<float> m_curves; // per frame: kind, cx1, cy1, cx2, cy2
};

// Keys with `valuesPerFrame` values each: times[i], values[i * valuesPerFrame + k].
class KeyedTimeline : public CurveTimeline {
  public:
    KeyedTimeline(int frameCount, int valuesPerFrame)
        : CurveTimeline(frameCount), times(static_cast<size_t>(frameCount)),
          values(static_cast<size_t>(frameCount * valuesPerFrame)), m_stride(valuesPerFrame) {}
    std::vector<float> times;
    std::vector<float> values;
    float duration() const override { return times.empty() ? 0 : times.back(); }

  protected:
    // Interpolated values at `time` into out[0..stride); false before the first key.
    bool sample(float time, float* out) const;
    int m_stride;
};

enum class BoneProperty { Rotate, Translate, Scale, Shear };

// Rotate: degrees added to the setup rotation. Translate and shear: added to the setup values.
// Scale: multiplies the setup scale.
class BoneTimeline : public KeyedTimeline {
  public:
    BoneTimeline(BoneProperty property, int boneIndex, int frameCount)
        : KeyedTimeline(frameCount, property == BoneProperty::Rotate ? 1 : 2), property(property),
          boneIndex(boneIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    BoneProperty property;
    int boneIndex;
};

class ColorTimeline : public KeyedTimeline {
  public:
    ColorTimeline(int slotIndex, int frameCount) : KeyedTimeline(frameCount, 4), slotIndex(slotIndex) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int slotIndex;
};

// Sets the slot's attachment by name (empty name: none) at each key; not blended.
class AttachmentTimeline : public Timeline {
  public:
    AttachmentTimeline(int slotIndex, int frameCount)
        : slotIndex(slotIndex), times(static_cast<size_t>(frameCount)), names(static_cast<size_t>(frameCount)) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    int slotIndex;
    std::vector<float> times;
    std::vector<std::string> names;
};

// Vertex positions of one mesh or bounding box on one slot (2 per vertex, absolute for unweighted
// attachments, offsets for weighted ones). Applies only while the slot shows that attachment.
class DeformTimeline : public CurveTimeline {
  public:
    DeformTimeline(int slotIndex, const Attachment* attachment, int frameCount)
        : CurveTimeline(frameCount), slotIndex(slotIndex), attachment(attachment),
          times(static_cast<size_t>(frameCount)), frames(static_cast<size_t>(frameCount)) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    int slotIndex;
    const Attachment* attachment;
    std::vector<float> times;
    std::vector<std::vector<float>> frames;
};

// Per key: the slot index shown at each draw position (empty: setup order).
class DrawOrderTimeline : public Timeline {
  public:
    explicit DrawOrderTimeline(int frameCount)
        : times(static_cast<size_t>(frameCount)), orders(static_cast<size_t>(frameCount)) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    float duration() const override { return times.empty() ? 0 : times.back(); }
    std::vector<float> times;
    std::vector<std::vector<int>> orders;
};

class EventTimeline : public Timeline {
  public:
    void apply(Skeleton&, float, float) const override {}
    float duration() const override { return events.empty() ? 0 : events.back().time; }
    // Appends the keys with from < time <= to, in key order (from may be negative: keys at 0 count).
    void collect(float from, float to, std::vector<const Event*>& out) const;
    std::vector<Event> events; // sorted by time
};

class Animation {
  public:
    Animation(std::string name, float duration) : m_name(std::move(name)), m_duration(duration) {}
    const std::string& name() const { return m_name; }
    float duration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return m_timelines; }
    void addTimeline(std::unique_ptr<Timeline> t);
    // The first event timeline, or null.
    const EventTimeline* eventTimeline() const { return m_events; }

    // Poses the skeleton at `time` (wrapped into the duration when looping, else clamped to it).
    void apply(Skeleton& skeleton, float time, bool loop, float alpha) const;
    float poseTime(float time, bool loop) const;

  private:
    std::string m_name;
    float m_duration;
    std::vector<std::unique_ptr<Timeline>> m_timelines;
    const EventTimeline* m_events = nullptr;
};

} // namespace skel
