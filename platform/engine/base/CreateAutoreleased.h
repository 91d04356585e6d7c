// The body of the engine's `create…` functions: a new object handed to `init`, released again when
// `init` fails, autoreleased when it succeeds. `init` takes the object and answers whether it is ready.
#pragma once

namespace eng {

template <class T, class Init> T* createAutoreleased(Init&& init) {
    auto* object = new T();
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace eng
