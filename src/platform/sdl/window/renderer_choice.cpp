#include "platform/sdl/window/renderer_choice.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv::sdl {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL_RENDERER of a context made on a hidden window, or empty when there is no GL.
std::string probeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (getString) {
            if (const unsigned char* text = getString(kGlRenderer))
                name = reinterpret_cast<const char*>(text);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

#if defined(__linux__)
// Asks in a child process, so the GL driver loaded for the question never lives in the game's
// own: a CPU rasterizer such as llvmpipe stays mapped once loaded, about 60 MB of it.
std::string probeInChild() {
    // SDL's display connection cannot be shared with a child; with video running already the
    // question is asked here.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return probeGlRenderer();
    int fds[2];
    if (pipe(fds) != 0) return probeGlRenderer();
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return probeGlRenderer();
    }
    if (child == 0) {
        close(fds[0]);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            std::string name = probeGlRenderer();
            ssize_t written = write(fds[1], name.data(), name.size());
            (void)written;
        }
        _exit(0);
    }
    close(fds[1]);
    std::string name;
    char buffer[256];
    pollfd wait{fds[0], POLLIN, 0};
    // A driver that hangs is no driver to draw with.
    while (poll(&wait, 1, 5000) > 0) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        name.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return name;
}
#endif

// The GPU device nodes there are, in a fixed order; none: no GPU to draw with.
std::vector<std::string> gpuNodes() {
    std::vector<std::string> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        nodes.push_back(entry.path().filename().string());
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// Where the answer for this display and these devices is kept: one file per display.
std::filesystem::path cachedAnswerFile(const std::filesystem::path& folder) {
    std::string display;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) {
            display = v;
            break;
        }
    for (char& c : display)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return folder / ("gl-renderer-" + (display.empty() ? std::string("none") : display) + ".txt");
}

// The first line names the devices the answer was found with, the second is the answer.
std::string devicesLine(const std::vector<std::string>& nodes) {
    std::string line = "devices";
    for (const std::string& n : nodes) line += " " + n;
    return line;
}

}  // namespace

bool isSoftwareGl(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (std::string_view word :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

RendererChoice chooseRenderer(bool forceSoftware, const std::filesystem::path& cacheFolder) {
    if (forceSoftware) return {true, "software renderer, as asked by --software-renderer"};
#if defined(__linux__)
    std::vector<std::string> nodes = gpuNodes();
    if (nodes.empty()) return {true, "software renderer: no GPU device here"};
    std::string gl;
    bool known = false;
    std::filesystem::path file = cacheFolder.empty() ? cacheFolder : cachedAnswerFile(cacheFolder);
    if (!file.empty()) {
        std::ifstream in(file);
        std::string devices;
        known = std::getline(in, devices) && devices == devicesLine(nodes) && std::getline(in, gl);
    }
    if (!known) {
        gl = probeInChild();
        if (!file.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            std::ofstream out(file, std::ios::trunc);
            out << devicesLine(nodes) << "\n" << gl << "\n";
        }
    }
#else
    std::string gl = probeGlRenderer();
#endif
    if (gl.empty()) return {true, "software renderer: no OpenGL here"};
    if (isSoftwareGl(gl))
        return {true, "software renderer: the OpenGL here is " + gl + ", a CPU rasterizer"};
    return {false, "accelerated renderer on " + gl};
}

}  // namespace qv::sdl
