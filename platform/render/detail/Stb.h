#pragma once
// Internal to the renderer: the image reader and PNG writer (stb), declared
// with the warnings their headers raise under our flags silenced. They are
// compiled once, in Stb.cpp.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop
