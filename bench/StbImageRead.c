/* stb's image reader, compiled once here for the benchmarks' PNG files.
   Only the PNG decoder is built. The code is stb's, so the project's
   warnings are not its author's (the build compiles this file without
   them). */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
