// Reference counting for engine objects.
//
// Every engine object starts with a count of 1 owned by its creator. `autorelease()` hands that
// reference to the pool, which drops it at the end of the current frame (the director drains
// the pool after each frame, the frame stepper of the tests too). Counts are exact and readable:
// callers test "count is exactly 1" to find objects nobody else holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

class RefCounted {
  public:
    // Made in the engine's own build, so that whether the owner is recorded is the engine's choice.
    RefCounted();
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    void retain();
    void release();
    RefCounted* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

    // Engine objects are made and freed by the thousand when a scene's layout is built and torn
    // down. A freed object's block is kept on the freeing thread, by size, for the next object of
    // that size, so the next scene's nodes do not each go through the heap's bookkeeping.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* memory, std::size_t bytes) noexcept;
    // Blocks kept on this thread and their bytes (0 where the build keeps none).
    static size_t keptBlockBytes();

  private:
    unsigned m_refCount = 1;
    // Counts are touched on the engine thread or on the thread that made the object; set and read
    // only where checks are on. It is there in every build, so code compiled with or without them
    // sees one layout of every engine object.
    std::thread::id m_owner;
};

// The pool of autoreleased objects. One per process; drained by the frame loop.
class AutoreleasePool {
  public:
    static AutoreleasePool& instance();
    void add(RefCounted* obj);
    // Releases every pooled object once. Objects autoreleased while draining are kept for the next drain.
    void drain();
    bool contains(const RefCounted* obj) const;
    size_t size() const { return m_objects.size(); }

  private:
    std::vector<RefCounted*> m_objects;
    bool m_draining = false;
};

// Strong pointer to a reference-counted object (platform internals).
template <class T> class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : m_p(o.m_p) {
        if (m_p) m_p->retain();
    }
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefPtr() {
        if (m_p) m_p->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.m_p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (m_p) m_p->release();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (m_p) m_p->release();
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const T* p) const { return m_p == p; }
    bool operator!=(const T* p) const { return m_p != p; }

  private:
    T* m_p = nullptr;
};

// An allocator drawing on the blocks kept for engine objects: the child lists and such of a scene's
// nodes are made and freed with them, most of them a few pointers long.
template <class T> struct KeptBlockAllocator {
    using value_type = T;
    KeptBlockAllocator() = default;
    template <class U> KeptBlockAllocator(const KeptBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(RefCounted::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { RefCounted::operator delete(p, n * sizeof(T)); }
    template <class U> bool operator==(const KeptBlockAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const KeptBlockAllocator<U>&) const noexcept { return false; }
};

// A vector that holds a reference to each element (the engine's reference-holding vector).
template <class T> class RefVector {
  public:
    RefVector() = default;
    RefVector(const RefVector& o) : m_items(o.m_items) {
        for (T* p : m_items)
            p->retain();
    }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            for (T* p : o.m_items)
                p->retain();
            clear();
            m_items = o.m_items;
        }
        return *this;
    }
    RefVector(RefVector&& o) noexcept : m_items(std::move(o.m_items)) { o.m_items.clear(); }
    ~RefVector() { clear(); }

    void pushBack(T* p) {
        if (!p) return;
        p->retain();
        m_items.push_back(p);
    }
    void reserve(size_t count) { m_items.reserve(count); }
    void insert(size_t index, T* p) {
        if (!p) return;
        if (index > m_items.size()) index = m_items.size();
        p->retain();
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), p);
    }
    void popBack() {
        if (m_items.empty()) return;
        T* p = m_items.back();
        m_items.pop_back();
        p->release();
    }
    void erase(size_t index) {
        if (index >= m_items.size()) return;
        T* p = m_items[index];
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        p->release();
    }
    // Removes the first occurrence; answers whether it was there.
    bool eraseObject(T* p) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == p) {
                erase(i);
                return true;
            }
        return false;
    }
    void clear() {
        auto items = std::move(m_items);
        m_items.clear();
        for (T* p : items)
            p->release();
    }
    long indexOf(const T* p) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == p) return static_cast<long>(i);
        return -1;
    }
    bool contains(const T* p) const { return indexOf(p) >= 0; }
    T* at(size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
    T* front() const { return m_items.empty() ? nullptr : m_items.front(); }
    T* back() const { return m_items.empty() ? nullptr : m_items.back(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    using Items = std::vector<T*, KeptBlockAllocator<T*>>;
    typename Items::const_iterator begin() const { return m_items.begin(); }
    typename Items::const_iterator end() const { return m_items.end(); }
    const Items& data() const { return m_items; }

  private:
    Items m_items;
};

} // namespace eng
