#include "RefCounted.h"

#include "Check.h"

#include <algorithm>

namespace eng {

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
