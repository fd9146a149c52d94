/* The one translation unit that holds the stb image codecs. Everything else includes the headers
   only, through ImageCodec.h. Decoding reads memory only; file access goes through our own code. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

#include <stb_image.h>
#include <stb_image_write.h>
