// The body of the engine's `create…` functions: a new object handed to `init`, released again when
// `init` fails, autoreleased when it succeeds. `init` takes the object and answers whether it is ready.
//
// A class whose constructor only it may call names the one-argument form its friend:
//     template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
#pragma once

#include <utility>

namespace eng {

// The same for an object the caller has just constructed itself (where only the caller may call the
// constructor): `made` carries its creator's one reference.
template <class T, class Init> T* autoreleaseWhenReady(T* made, Init&& init) {
    if (!init(made)) {
        made->release();
        return nullptr;
    }
    made->autorelease();
    return made;
}

template <class T, class Init> T* createAutoreleased(Init&& init) {
    return autoreleaseWhenReady(new T(), std::forward<Init>(init));
}

// The same for a class whose constructor takes arguments: they follow `init`.
template <class T, class Init, class First, class... Rest>
T* createAutoreleased(Init&& init, First&& first, Rest&&... rest) {
    return autoreleaseWhenReady(new T(std::forward<First>(first), std::forward<Rest>(rest)...),
                                std::forward<Init>(init));
}

// An object that is ready as soon as it is constructed.
template <class T> T* createAutoreleased() {
    return createAutoreleased<T>([](T*) { return true; });
}

} // namespace eng
