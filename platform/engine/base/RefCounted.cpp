#include "RefCounted.h"

#include "Check.h"

#include <algorithm>
#include <new>

namespace eng {

namespace {

// Sizes are kept in steps of 16 bytes up to 1 KiB; larger objects (few, and made rarely) go to the
// heap directly. A thread keeps at most kMaxKeptBytes; blocks freed beyond that go back at once.
constexpr size_t kStep = 16;
constexpr size_t kSizes = 64;
constexpr size_t kMaxKeptBytes = size_t{4} << 20;
#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block goes back to the heap, so a use after release is reported.
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Each size's blocks are handed out in the order they were freed: a scene torn down frees its nodes
// in tree order, and the next one built in the same order gets them back in the order they lay in
// memory, as fresh memory from the heap would be. Plain data, so reaching it costs no guard;
// `Reaper` hands the blocks back when the thread ends and closes the lists, so objects freed after
// that (statics at exit) go straight to the heap.
struct KeptBlocks {
    FreeBlock* lists[kSizes];
    FreeBlock* lasts[kSizes];
    size_t bytes;
    bool armed;
    bool closed;
};
thread_local KeptBlocks t_kept{};

struct Reaper {
    void arm() {}
    ~Reaper() {
        t_kept.closed = true;
        for (FreeBlock*& list : t_kept.lists)
            while (FreeBlock* b = list) {
                list = b->next;
                ::operator delete(b);
            }
        for (FreeBlock*& last : t_kept.lasts)
            last = nullptr;
        t_kept.bytes = 0;
    }
};
thread_local Reaper t_reaper;

} // namespace

void* RefCounted::operator new(std::size_t bytes) {
    const size_t size = (bytes + kStep - 1) / kStep;
    if (size == 0 || size > kSizes) return ::operator new(bytes);
    const size_t block = size * kStep;
    FreeBlock*& list = t_kept.lists[size - 1];
    if (FreeBlock* b = list) {
        list = b->next;
        if (!list) t_kept.lasts[size - 1] = nullptr;
        t_kept.bytes -= block;
        return b;
    }
    return ::operator new(block);
}

void RefCounted::operator delete(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    const size_t size = (bytes + kStep - 1) / kStep;
    const size_t block = size * kStep;
    if (!kKeep || size == 0 || size > kSizes || t_kept.closed || t_kept.bytes + block > kMaxKeptBytes) {
        ::operator delete(memory);
        return;
    }
    if (!t_kept.armed) {
        t_kept.armed = true;
        t_reaper.arm(); // made on first use on this thread, so it runs when the thread ends
    }
    auto* b = static_cast<FreeBlock*>(memory);
    b->next = nullptr;
    if (FreeBlock* last = t_kept.lasts[size - 1])
        last->next = b;
    else
        t_kept.lists[size - 1] = b;
    t_kept.lasts[size - 1] = b;
    t_kept.bytes += block;
}

size_t RefCounted::keptBlockBytes() { return t_kept.bytes; }

RefCounted::RefCounted() {
#ifdef PEMMY_CHECKS
    m_owner = std::this_thread::get_id();
#endif
}

RefCounted::~RefCounted() = default;

#ifdef PEMMY_CHECKS
#define CHECK_OWNER(what) ENG_CHECK(engine_thread::isCurrentOr(m_owner), what " off the engine thread")
#else
#define CHECK_OWNER(what) static_cast<void>(0)
#endif

void RefCounted::retain() {
    CHECK_OWNER("retain");
    ENG_CHECK(m_refCount > 0, "retain of a destroyed object");
    ++m_refCount;
}

void RefCounted::release() {
    CHECK_OWNER("release");
    ENG_CHECK(m_refCount > 0, "release of a destroyed object");
    if (--m_refCount == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    ENG_CHECK_ENGINE_THREAD("autorelease");
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(RefCounted* obj) { m_objects.push_back(obj); }

void AutoreleasePool::drain() {
    ENG_CHECK_ENGINE_THREAD("pool drain");
    if (m_draining) return;
    m_draining = true;
    std::vector<RefCounted*> objs;
    objs.swap(m_objects);
    for (RefCounted* o : objs)
        o->release();
    m_draining = false;
}

bool AutoreleasePool::contains(const RefCounted* obj) const {
    return std::find(m_objects.begin(), m_objects.end(), obj) != m_objects.end();
}

} // namespace eng
