#pragma once
// The coroutine types under one name. Standard libraries that predate C++20's <coroutine>
// (the one Emscripten's browser toolchain ships) have the same types in
// <experimental/coroutine>; the compiler looks for them there.
#if __has_include(<coroutine>)
#include <coroutine>
namespace qv::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace qv::coro
#else
#include <experimental/coroutine>
namespace qv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace qv::coro
#endif
