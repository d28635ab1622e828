/* stb's image writer, compiled once here for the screenshot's PNG encoder.
   Only the encoding into memory is built: files are written through os/.
   The code is stb's, so the project's warnings are not its author's (the
   build compiles this file without them). */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
