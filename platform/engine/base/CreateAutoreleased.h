// The body of the engine's `create…` functions: a new object handed to `init`, released again when
// `init` fails, autoreleased when it succeeds. `init` takes the object and answers whether it is ready.
//
// A class whose constructor only it may call names the one-argument form its friend:
//     template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
#pragma once

#include <utility>

namespace eng {

namespace detail {
template <class T, class Init> T* autoreleaseWhenReady(T* object, Init& init) {
    if (!init(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}
} // namespace detail

template <class T, class Init> T* createAutoreleased(Init&& init) {
    return detail::autoreleaseWhenReady(new T(), init);
}

// The same for a class whose constructor takes arguments: they follow `init`.
template <class T, class Init, class First, class... Rest>
T* createAutoreleased(Init&& init, First&& first, Rest&&... rest) {
    return detail::autoreleaseWhenReady(new T(std::forward<First>(first), std::forward<Rest>(rest)...), init);
}

// An object that is ready as soon as it is constructed.
template <class T> T* createAutoreleased() {
    return createAutoreleased<T>([](T*) { return true; });
}

} // namespace eng
