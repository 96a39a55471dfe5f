#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::sdl {

// Which SDL renderer the window uses. On a real GPU the accelerated one is fastest; on a
// software GL (Mesa's llvmpipe under Xvfb, a VM without a GPU) SDL's own software renderer
// presenting straight to the window costs a fraction of the CPU that either GL path does.
struct RendererChoice {
    bool software = false;
    std::string reason;  // for the log: what was found
};

// True for the GL_RENDERER strings of CPU rasterizers.
bool isSoftwareGl(std::string_view glRenderer);
// Decides from a throwaway GL context, made in a child process where there is one (call it
// before SDL's video starts, or it is made here). `forceSoftware` is --software-renderer.
// Without a GPU device node (/dev/dri) any GL is a CPU rasterizer, so nothing is asked. The
// answer is kept per display and GPU device in `cacheFolder` (when given): making a GL
// context costs more than a hundred milliseconds of the window's start.
RendererChoice chooseRenderer(bool forceSoftware, const std::filesystem::path& cacheFolder = {});

}  // namespace qv::sdl
