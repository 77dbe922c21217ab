#pragma once

namespace engine {

// Whether this build can start threads. The browser build runs on the page's one thread (threads
// there need a cross-origin isolated page): work that would go to a helper thread is done in place,
// and nothing waits on a thread that cannot exist.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace engine
