// The desktop links Debian's libstb for these; the web build compiles them.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#endif
#include <stb_image_write.h>
#include <stb_truetype.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
