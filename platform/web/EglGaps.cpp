// EGL functions the desktop's offscreen path calls that the page's EGL lacks.
// That path never runs in the browser (the page always has its canvas), so
// they only fail, as a driver without them would.

#include <EGL/egl.h>

extern "C" EGLSurface eglCreatePbufferSurface(EGLDisplay, EGLConfig, const EGLint*) { return EGL_NO_SURFACE; }
