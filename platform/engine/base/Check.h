// Checks for broken invariants: programmer errors that no input can cause.
//
// With PEMMY_CHECKS defined (debug and test builds) a failed check writes one fatal "engine" line
// naming the place and aborts; without it (release) the checks compile to nothing and their
// conditions are not evaluated. Errors a user or a file can cause are logged and handled instead.
//
// The engine thread is the thread that made the director. Reference counts, nodes, the GL state
// cache and the renderer belong to it; a reference-counted object made on another thread (a
// loader's image) also belongs to the thread that made it until the engine thread takes it over.
#pragma once

#include <thread>

namespace eng {

// Whether the checks are compiled in.
constexpr bool checksEnabled() {
#ifdef PEMMY_CHECKS
    return true;
#else
    return false;
#endif
}

[[noreturn]] void checkFailed(const char* file, int line, const char* condition, const char* what);

namespace engine_thread {
// The calling thread becomes the engine thread (the director does this when it is made).
void bind();
// True on the engine thread, and on every thread while none is bound.
bool isCurrent();
// True on the engine thread or on `owner` (the thread that made an object).
bool isCurrentOr(std::thread::id owner);
} // namespace engine_thread

} // namespace eng

#ifdef PEMMY_CHECKS
#define ENG_CHECK(cond, what) ((cond) ? static_cast<void>(0) : ::eng::checkFailed(__FILE__, __LINE__, #cond, what))
#else
#define ENG_CHECK(cond, what) static_cast<void>(sizeof(static_cast<bool>(cond)))
#endif

// The caller must be on the engine thread.
#define ENG_CHECK_ENGINE_THREAD(what) ENG_CHECK(::eng::engine_thread::isCurrent(), what " off the engine thread")
