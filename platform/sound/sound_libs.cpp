#include "platform/sound/sound_libs.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::sound {
namespace {

// The sonames of the packages built against.
constexpr const char* kSdlFile = "libSDL2-2.0.so.0";
constexpr const char* kFluidFile = "libfluidsynth.so.3";

// The loader's state is never destroyed: outputs that outlive it at exit (the
// current output is a static too) still call through its tables.
std::mutex& LoaderLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

struct Names {
    std::string sdl = kSdlFile;
    std::string fluid = kFluidFile;
};
Names& CurrentNames() {
    static auto* names = new Names;
    return *names;
}

// Resolves every function of the table from `file`; false (after one line on
// stderr) when the library or a function is missing. The library stays loaded.
template <typename Table>
bool Resolve(const std::string& file, Table& table, void (*each)(Table&, void*, bool&, const char*&)) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "No sound: %s cannot be loaded: %s\n", file.c_str(), why ? why : "unknown error");
        return false;
    }
    bool ok = true;
    const char* missing = nullptr;
    each(table, handle, ok, missing);
    if (!ok) {
        std::fprintf(stderr, "No sound: %s has no %s\n", file.c_str(), missing);
        dlclose(handle);
    }
    return ok;
}

#define KESTRUNE_SOUND_RESOLVE(name)                                                      \
    if (ok) {                                                                             \
        table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, #name));        \
        if (!table.name) {                                                                \
            ok = false;                                                                   \
            missing = #name;                                                              \
        }                                                                                 \
    }

void ResolveSdl(SdlApi& table, void* handle, bool& ok, const char*& missing) {
    KESTRUNE_SDL_FUNCTIONS(KESTRUNE_SOUND_RESOLVE)
}
void ResolveFluid(FluidApi& table, void* handle, bool& ok, const char*& missing) {
    KESTRUNE_FLUID_FUNCTIONS(KESTRUNE_SOUND_RESOLVE)
}
#undef KESTRUNE_SOUND_RESOLVE

// One table per file name tried, kept for the program's life: outputs hold
// pointers into them, and a name that failed is not tried (nor said) again.
template <typename Table>
const Table* Load(const std::string& file, void (*each)(Table&, void*, bool&, const char*&)) {
    static auto* loaded = new std::map<std::string, std::unique_ptr<Table>>;
    auto [it, fresh] = loaded->try_emplace(file);
    if (fresh) {
        auto table = std::make_unique<Table>();
        if (Resolve(file, *table, each)) it->second = std::move(table);
    }
    return it->second.get();
}

}  // namespace

const SdlApi* Sdl() {
    std::lock_guard hold(LoaderLock());
    return Load<SdlApi>(CurrentNames().sdl, ResolveSdl);
}

const FluidApi* Fluid() {
    std::lock_guard hold(LoaderLock());
    return Load<FluidApi>(CurrentNames().fluid, ResolveFluid);
}

void SetSoundLibraryFileForTests(SoundLibrary library, const char* fileName) {
    std::lock_guard hold(LoaderLock());
    std::string& name = library == SoundLibrary::kSdl ? CurrentNames().sdl : CurrentNames().fluid;
    name = fileName ? fileName : (library == SoundLibrary::kSdl ? kSdlFile : kFluidFile);
}

}  // namespace platform::sound
