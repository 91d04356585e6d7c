#include "RefCounted.h"

#include <algorithm>
#include <cassert>

namespace eng {

RefCounted::~RefCounted() = default;

void RefCounted::retain() { ++m_refCount; }

void RefCounted::release() {
    assert(m_refCount > 0);
    if (--m_refCount == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(RefCounted* obj) { m_objects.push_back(obj); }

void AutoreleasePool::drain() {
    if (m_draining) return;
    m_draining = true;
    std::vector<RefCounted*> objs;
    objs.swap(m_objects);
    for (RefCounted* o : objs) o->release();
    m_draining = false;
}

bool AutoreleasePool::contains(const RefCounted* obj) const {
    return std::find(m_objects.begin(), m_objects.end(), obj) != m_objects.end();
}

} // namespace eng
