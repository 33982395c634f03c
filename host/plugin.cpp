// The stand-in host's plug-in loader and call.
#include <stdexcept>

#include "array_store.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace host {

namespace {

#if defined(_WIN32)
constexpr const char* pluginExtension = ".mexw64";
void* openLibrary(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
std::string executablePath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}
#else
constexpr const char* pluginExtension = ".mexa64";
// RTLD_NOW resolves every undefined function while loading, so a plug-in that lacks one yields a
// null handle here instead of failing in the middle of a call.
void* openLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* findSymbol(void* library, const char* name) { return dlsym(library, name); }
void closeLibrary(void* library) { dlclose(library); }
std::string executablePath() {
    char path[4096];
    // readlink appends no terminating zero, so the returned length alone bounds the string; a
    // failure, -1, gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
#endif

}  // namespace

std::string pluginPath(const std::string& name) {
    const std::string executable = executablePath();
    const size_t slash = executable.find_last_of("/\\");
    // For "/opt/bin/host" slash is 8, and the first 9 characters keep "/opt/bin/". With no slash,
    // npos + 1 wraps to 0 and the bare file name remains.
    return executable.substr(0, slash + 1) + name + pluginExtension;
}

Plugin::Plugin(const std::string& path) : library_(openLibrary(path)), gateway_(nullptr) {
    if (!library_) throw std::runtime_error("cannot load plug-in " + path);
    gateway_ = reinterpret_cast<Gateway>(findSymbol(library_, "mexFunction"));
    if (!gateway_) {
        // A constructor that throws never gets its destructor run, so the handle must be released
        // here.
        closeLibrary(library_);
        throw std::runtime_error("plug-in " + path + " has no mexFunction");
    }
}

// The handle is never null here, as the constructor throws otherwise; gateway_ points into the
// library and dies with it.
Plugin::~Plugin() { closeLibrary(library_); }

CallResult Plugin::call(int nlhs, const std::vector<const mxArray*>& inputs) const {
    // A MEX function may set plhs[0] even when nlhs is 0, so one slot always exists.
    std::vector<mxArray*> outputs(nlhs > 0 ? nlhs : 1, nullptr);
    std::vector<const mxArray*> arguments = inputs;
    CallResult result;
    beginCall();
    try {
        gateway_(nlhs, outputs.data(), static_cast<int>(arguments.size()), arguments.data());
    } catch (const CallError& error) {
        result.error = error.what();
    } catch (const std::bad_alloc&) {
        result.error = "Out of memory";
    }
    // A refused call's arrays are all released; a successful one keeps plhs[0].
    mxArray* output = result.ok() ? outputs[0] : nullptr;
    endCall(output);
    // Whatever nlhs asks for, only the first output reaches the caller; after an error this is
    // null.
    result.output.reset(output);
    return result;
}

}  // namespace host
