// The one translation unit that compiles the stb image reader and writer.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "platform/render/detail/Stb.h"
