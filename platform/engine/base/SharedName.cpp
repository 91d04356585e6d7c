#include "SharedName.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace eng {

namespace {

struct Kept {
    std::mutex lock;
    // Keys view the kept strings, which never move: each is its own heap object.
    std::unordered_map<std::string_view, std::unique_ptr<const std::string>> names;
};

Kept& kept() {
    static Kept* k = new Kept(); // never destroyed: names are read by objects freed at exit
    return *k;
}

const std::string& emptyName() {
    static const std::string* empty = new std::string();
    return *empty;
}

// The names this thread asked for last, one per slot: a layout names the same few files again and
// again, and a hit here takes neither the lock nor a full hash. Kept copies never go away, so a
// slot stays valid for the life of the thread.
class RecentNames {
  public:
    const std::string*& slot(std::string_view name) { return m_slots[slotOf(name)]; }

  private:
    static constexpr unsigned kBits = 6;
    // File names mostly differ near their end ("button_normal.png", "button_pressed.png"), so the
    // length and the last eight bytes pick the slot.
    static unsigned slotOf(std::string_view name) {
        uint64_t tail = 0;
        const size_t n = name.size() < 8 ? name.size() : 8;
        std::memcpy(&tail, name.data() + name.size() - n, n);
        const uint64_t x = (tail ^ name.size()) * 0x9E3779B97F4A7C15ull;
        return static_cast<unsigned>(x >> (64 - kBits));
    }
    const std::string* m_slots[1u << kBits] = {};
};

const std::string& keepShared(std::string_view name) {
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    auto found = k.names.find(name);
    if (found != k.names.end()) return *found->second;
    auto copy = std::make_unique<const std::string>(name);
    const std::string& ref = *copy;
    k.names.emplace(std::string_view(ref), std::move(copy));
    return ref;
}

} // namespace

const std::string& SharedName::keep(std::string_view name) {
    if (name.empty()) return emptyName();
    thread_local RecentNames recent;
    const std::string*& slot = recent.slot(name);
    if (slot && *slot == name) return *slot;
    const std::string& kept = keepShared(name);
    slot = &kept;
    return kept;
}

} // namespace eng
