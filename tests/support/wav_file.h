#pragma once
// A 16-bit mono WAV file at 44,100 Hz, for the sound tests.
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testsupport {

inline void writeWav(const std::filesystem::path& file, const std::int16_t* samples,
                     std::uint32_t frames) {
    const std::uint32_t bytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(44100);
    u32(88200);  // bytes a second
    u16(2);      // bytes a frame
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples), bytes);
}

}  // namespace testsupport
