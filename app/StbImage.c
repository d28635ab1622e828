/* stb's image reader, compiled once here for the reference images: PNG only,
   decoded from memory, since files are read through os/. The code is stb's,
   so the project's warnings are not its author's (the build compiles this
   file without them). */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
