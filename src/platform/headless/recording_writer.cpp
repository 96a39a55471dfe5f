#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/headless/recording_lines.hpp"
#include "platform/headless/replay.hpp"

namespace qv {

using namespace recording_lines;

RecordingWriter::RecordingWriter(std::FILE* file, const Recording& header, bool keepText)
    : file_(file),
      keep_(keepText),
      stepsPerSecond_(std::uint64_t(std::max(header.fps, 1))),
      start_(header.startFrame),
      lastInput_(header.startFrame),
      covered_(header.startFrame) {
    line_.reserve(256);
    // "frames 0" at once: even a run killed before its first input leaves a recording.
    std::string head = headerText(header);
    appendFrames(head, start_, start_);
    if (keep_) kept_.reserve(64 * 1024);
    put(head);
    if (file_ && std::fflush(file_) != 0) ok_ = false;
}

std::unique_ptr<RecordingWriter> RecordingWriter::open(const std::filesystem::path& file,
                                                       const Recording& header, std::string& error,
                                                       bool keepText) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<RecordingWriter>(new RecordingWriter(f, header, keepText));
}

std::unique_ptr<RecordingWriter> RecordingWriter::inMemory(const Recording& header) {
    return std::unique_ptr<RecordingWriter>(new RecordingWriter(nullptr, header, true));
}

RecordingWriter::~RecordingWriter() {
    if (file_) std::fclose(file_);
}

void RecordingWriter::put(std::string_view text) {
    if (keep_) kept_.append(text);
    if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
}

void RecordingWriter::input(std::uint64_t frame, const InputEvent& event) {
    if (finished_) return;
    line_.clear();
    appendInput(line_, lastInput_, frame, event);
    lastInput_ = frame;
    covered_ = std::max(covered_, frame + 1);
    put(line_);
    pending_ = true;
}

void RecordingWriter::framesLine(std::uint64_t frames) {
    line_.clear();
    appendFrames(line_, start_, frames);
    put(line_);
    covered_ = frames;
}

void RecordingWriter::endStep(std::uint64_t frames) {
    if (finished_) return;
    // Inputs say how far the recording goes by themselves; after a simulated second without
    // any, a frames line does, so a killed run replays to within a second of where it died.
    if (frames >= covered_ + stepsPerSecond_) {
        framesLine(frames);
        pending_ = true;
    }
    if (!pending_) return;
    pending_ = false;
    if (file_ && std::fflush(file_) != 0) ok_ = false;
}

bool RecordingWriter::finish(std::uint64_t frames) {
    if (finished_) return ok_;
    finished_ = true;
    pending_ = false;
    framesLine(frames);
    if (!file_) return ok_;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_ && closed;
}

std::string RecordingWriter::textUpTo(std::uint64_t frames) const {
    if (!keep_) return {};
    if (finished_) return kept_;
    std::string out;
    out.reserve(kept_.size() + 24);
    out = kept_;
    appendFrames(out, start_, std::max(frames, covered_));
    return out;
}

}  // namespace qv
