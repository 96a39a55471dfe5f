// Writes every sound effect and the first 30 s of each song as WAV files, so they can be
// listened to (or measured with `sox FILE -n stat`) without starting the game.
//
//   qv_synth_preview OUTPUT_FOLDER

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "music/clips.hpp"
#include "music/synth_effects.hpp"
#include "music/synth_format.hpp"
#include "music/synth_song_stream.hpp"

namespace {

constexpr int kSongSeconds = 30;

void putLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The canonical 44-byte header of 16-bit PCM: a RIFF chunk holding "fmt " and "data".
std::vector<char> wavHeader(std::uint32_t dataBytes) {
    using qv::synth::kChannels;
    using qv::synth::kSampleRate;
    std::vector<char> header;
    header.reserve(44);
    auto tag = [&header](std::string_view text) {
        header.insert(header.end(), text.begin(), text.end());
    };
    tag("RIFF");
    putLittleEndian(header, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(header, 16, 4);  // size of the fmt chunk
    putLittleEndian(header, 1, 2);   // PCM
    putLittleEndian(header, kChannels, 2);
    putLittleEndian(header, kSampleRate, 4);
    putLittleEndian(header, kSampleRate * kChannels * 2, 4);  // bytes per second
    putLittleEndian(header, kChannels * 2, 2);                // bytes per frame
    putLittleEndian(header, 16, 2);                           // bits per sample
    tag("data");
    putLittleEndian(header, dataBytes, 4);
    return header;
}

bool writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    std::ofstream file(path, std::ios::binary);
    std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    std::vector<char> data = wavHeader(bytes);
    for (std::int16_t sample : samples) putLittleEndian(data, std::uint16_t(sample), 2);
    file.write(data.data(), std::streamsize(data.size()));
    return bool(file);
}

std::string fileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ') {
            out += '_';
        } else if (c >= 'A' && c <= 'Z') {
            out += char(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    namespace clips = qv::clips;
    const qv::ClipId effects[] = {clips::buttonClick, clips::rayShot,     clips::explosion,
                                  clips::medalBronze, clips::medalSilver, clips::medalGold,
                                  clips::gameOver,    clips::bootVoice};
    int failures = 0;
    for (qv::ClipId effect : effects) {
        std::filesystem::path path = folder / (std::string(effect.name) + ".wav");
        if (!writeWav(path, qv::synth::renderEffect(effect))) ++failures;
        std::printf("%s\n", path.string().c_str());
    }
    for (int song = 0; song < qv::synth::kSongCount; ++song) {
        qv::synth::SongStream stream(song);
        std::vector<std::int16_t> samples(std::size_t(kSongSeconds) * qv::synth::kSampleRate *
                                          qv::synth::kChannels);
        auto started = std::chrono::steady_clock::now();
        stream.render(samples.data(), kSongSeconds * qv::synth::kSampleRate);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::filesystem::path path = folder / fileName(clips::songs[song].name);
        if (!writeWav(path, samples)) ++failures;
        // How much faster than real time the song renders: the share of one core it takes.
        std::printf("%s (%.0fx real time)\n", path.string().c_str(), kSongSeconds / took.count());
    }
    return failures == 0 ? 0 : 1;
}
