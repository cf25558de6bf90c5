#include "app/KeysAtStart.h"

#include <QGuiApplication>

#include <dlfcn.h>

namespace {

// Asks the X server for the state of the Escape key. libX11 is loaded at run time, so the program
// needs no X11 development files and still starts on other platforms (Escape then counts as up).
bool EscapeHeldOnX11() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return false;
    }
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        return false;
    }
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using QueryKeymap = int (*)(void*, char[32]);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(lib, "XCloseDisplay"));
    auto query = reinterpret_cast<QueryKeymap>(dlsym(lib, "XQueryKeymap"));
    auto toKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(lib, "XKeysymToKeycode"));
    bool held = false;
    if (open && closeDisplay && query && toKeycode) {
        if (void* display = open(nullptr)) {
            char keys[32] = {};
            query(display, keys);
            const unsigned char code = toKeycode(display, 0xFF1B /* XK_Escape */);
            held = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
            closeDisplay(display);
        }
    }
    dlclose(lib);
    return held;
}

} // namespace

KeysAtStart QueryKeysAtStart() {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    KeysAtStart keys;
    keys.shift = mods.testFlag(Qt::ShiftModifier);
    keys.ctrl = mods.testFlag(Qt::ControlModifier);
    keys.escape = keys.shift && EscapeHeldOnX11(); // Escape only matters together with Shift
    return keys;
}
