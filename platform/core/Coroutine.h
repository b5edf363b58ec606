#pragma once
// The C++20 coroutine library under its standard names. The browser build's
// libc++ (Emscripten 3.1.6, clang 14) has only the Coroutines TS header, whose
// types its compiler looks up in std::experimental; the names the routines use
// are brought into std from there, so routine code reads the same everywhere.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
