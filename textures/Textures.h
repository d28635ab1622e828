#pragma once
// Image files into OpenGL textures. OpenGL enums and names are passed as
// 32-bit unsigned values so that callers need no GL header.
#include <cstdint>
#include <string>

// Picks the reader by the extension (".BMP", ".JPG", ".TGA", any case);
// any other name loads nothing and says nothing.
void LoadTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                 std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);

// Each reader shows its own message box on failure, leaves Texture as it was
// and returns false.
bool LoadTGATexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);
bool LoadBMPTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);
bool LoadJPGTexture(const std::string& FileName, std::uint32_t& Texture, bool LoadFromResource,
                    std::uint32_t MagFilter, std::uint32_t MinFilter, bool Compress);

// Uploads a pixel buffer (rows 4-byte aligned, first row = texture row 0) and
// returns the new texture name.
std::uint32_t CreateTexture(std::uint16_t Width, std::uint16_t Height, std::uint32_t Format,
                            const std::uint8_t* Data, std::uint32_t MagFilter,
                            std::uint32_t MinFilter, bool Compress);
