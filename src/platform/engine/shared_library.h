#pragma once
// A shared library loaded at run time, not linked: opened local (its symbols, and its
// dependencies', stay out of the scope later loads search) and its functions bound by name.
#include <dlfcn.h>

#include <string>

namespace wyr::shared_library {

// The library, or null with `why` saying why.
inline void* open(const char* soname, std::string& why) {
    why.clear();
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* error = dlerror();
        why = error ? error : std::string("cannot load ") + soname;
    }
    return lib;
}

// Binds `fn` to the function `name`; false (the first missing one named in `why`) when absent.
template <class Fn>
bool bind(void* lib, const char* name, Fn& fn, std::string& why) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!fn && why.empty()) why = std::string("no ") + name + " in it";
    return fn != nullptr;
}

// Closes a library some function was missing from, `why` naming it.
inline void giveUp(void* lib, const char* soname, std::string& why) {
    why = std::string(soname) + ": " + why;
    dlclose(lib);
}

}  // namespace wyr::shared_library
