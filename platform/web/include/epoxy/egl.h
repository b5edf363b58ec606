#pragma once
// The browser build's stand-in for libepoxy's EGL header (see gl.h beside it):
// the page has no EGL displays of its own, so no extension is there.

#include <EGL/egl.h>

inline bool epoxy_has_egl_extension(EGLDisplay, const char*) { return false; }

// Names of the desktop's offscreen path, which never runs in the page (there is
// no such extension above), so that Window.cpp compiles unchanged.
#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif
#ifndef EGL_NO_CONFIG_KHR
#define EGL_NO_CONFIG_KHR ((EGLConfig)0)
#endif
inline EGLDisplay eglGetPlatformDisplayEXT(EGLenum, EGLNativeDisplayType, const EGLint*) { return EGL_NO_DISPLAY; }
