// Platform layer on SDL2: windows, GL contexts, messages, dialogs, time, threads, files.
// Main thread, except postQuit, postClose, messageBox, dialogsWait, tick and sleep (any thread).
// Owns nothing beyond the SDL objects it hands out.
#include "platform/platform.h"

#include <SDL.h>
#include <dirent.h>
#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace platform {

// Everything the program asks of the operating system passes through here, mostly as thin wrappers
// over SDL2 calls. Windows, contexts and threads are handed out as small heap objects around the
// SDL handle, and the matching destroy, delete or forget call frees both. Input flows one way:
// peekMessage pulls SDL events, translate turns the useful ones into messages, and postQuit and
// postClose feed the same queue. init comes first, since it decides whether dialogs can be shown
// and registers the close event that later calls depend on. The case-insensitive path lookup at
// the end uses the file system directly, without SDL.
struct Window {
    SDL_Window *sdl;
};
struct GLContext {
    SDL_GLContext sdl;
};
struct Thread {
    SDL_Thread *sdl;
};

namespace {

bool batch = false;
// False before init and after shutdown, so messageBox falls back to standard error whenever SDL
// has no display to use.
bool canShowDialogs = false;
// 0 means none is registered: postClose then does nothing and translate matches no event against
// it.
uint32_t closeEventType = 0;  // our own event: close the window as its frame button does
// Index 0 is the arrow, 1 the wait cursor; each is created at its first use and freed by shutdown.
SDL_Cursor *cursors[2] = {};

// SDL key codes to Windows virtual-key codes, for keys outside the letter and digit runs.
struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};
// Left and right modifier keys share one code, and the keypad's Enter gives the same 13 as Return,
// so the receiver cannot tell them apart. A key absent here and from the runs in virtualKey
// produces no message.
constexpr KeyPair keyTable[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},          {SDLK_RETURN, 13},       {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},       {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},        {SDLK_LALT, 18},
    {SDLK_RALT, 18},         {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},     {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},     {SDLK_END, 35},
    {SDLK_HOME, 36},         {SDLK_LEFT, 37},        {SDLK_UP, 38},           {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},         {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},       {SDLK_DELETE, 46},
    {SDLK_KP_0, 96},         {SDLK_KP_1, 97},        {SDLK_KP_2, 98},         {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},        {SDLK_KP_5, 101},       {SDLK_KP_6, 102},        {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},       {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_ENTER, 13},     {SDLK_KP_MINUS, 109},   {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},
    {SDLK_F1, 112},          {SDLK_F2, 113},         {SDLK_F3, 114},          {SDLK_F4, 115},
    {SDLK_F5, 116},          {SDLK_F6, 117},         {SDLK_F7, 118},          {SDLK_F8, 119},
    {SDLK_F9, 120},          {SDLK_F10, 121},        {SDLK_F11, 122},         {SDLK_F12, 123},
    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145}, {SDLK_SEMICOLON, 186},  {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},       {SDLK_MINUS, 189},      {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},   {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},  {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// 0 when the key has no virtual-key code.
uint32_t virtualKey(SDL_Keycode key) {
    // SDL's letter codes are the lower-case characters while virtual-key codes are the upper-case
    // ones: SDLK_c gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    for (const KeyPair &pair : keyTable)
        if (pair.sdl == key) return pair.vk;
    return 0;
}

// Each value keeps its low 16 bits, so a negative one survives as two's complement: packWords(-1,
// 5) is 0x0005FFFF. The reader must sign-extend a word to get -1 back.
uint32_t packWords(int low, int high) {
    return (static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16);
}

// Translates one SDL event; false when the engine has no message for it.
bool translate(const SDL_Event &event, Message &message) {
    // The message is overwritten even when false is returned. The quit type set here is already
    // the answer for SDL_QUIT.
    message = {MessageType::quit, 0, 0};
    switch (event.type) {
    case SDL_QUIT:
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            message.type = MessageType::close;
            return true;
        }
        // SDL sends this event for every size change, whether the user or the program caused it;
        // SDL_WINDOWEVENT_RESIZED would miss the program's own.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            message.type = MessageType::size;
            message.lParam = packWords(event.window.data1, event.window.data2);
            return true;
        }
        return false;
    case SDL_KEYDOWN:
        message.type = MessageType::keyDown;
        message.wParam = virtualKey(event.key.keysym.sym);
        return message.wParam != 0;
    case SDL_MOUSEMOTION:
        message.type = MessageType::mouseMove;
        message.lParam = packWords(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT)
            message.type = down ? MessageType::leftDown : MessageType::leftUp;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            message.type = down ? MessageType::rightDown : MessageType::rightUp;
        else
            return false;
        message.lParam = packWords(event.button.x, event.button.y);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // Purely sideways scrolling has y 0 and is dropped.
        if (event.wheel.y == 0) return false;
        // Several notches in one event add up: y = 2 gives 240. One notch down gives -120, which
        // packWords stores as 0xFF88 in the high word.
        int delta = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        message.type = MessageType::wheel;
        message.wParam = packWords(0, delta);
        return true;
    }
    default:
        // The number is known only at run time, so it cannot be a case label.
        if (closeEventType != 0 && event.type == closeEventType) {
            message.type = MessageType::close;
            return true;
        }
        return false;
    }
}

// These attributes are global to SDL and are read when a window is created. Every one is set on
// each attempt, so a retry without samples or stencil does not inherit the values of the failed
// one.
void setWindowAttributes(int samples, int stencilBits) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// The window is created hidden and stays so until showWindow.
SDL_Window *openWindow(const WindowRequest &request, int samples, int stencilBits) {
    setWindowAttributes(samples, stencilBits);
    return SDL_CreateWindow(request.title, request.x, request.y, request.width, request.height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
}

// True for files and folders alike; stat follows links, so a link with no target counts as
// missing.
bool exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

bool init(bool batchMode) {
    batch = batchMode;
    // Mesa's software renderer allocates and frees memory on every draw call; by default
    // glibc hands each freed top of the heap back to the system and faults it in again on
    // the next draw (measured on llvmpipe: three times the page faults, on which the shadow
    // benchmark's scene without shadows spent a third of its frame time). Freed memory up
    // to 64 MB stays in the process.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Otherwise SDL would add a quit event of its own when the last window closes.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Must be set before SDL_Init. SIGINT and SIGTERM then keep their usual effect instead of
    // arriving as SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    // The offscreen and dummy drivers show nothing, so nobody could answer a dialog there and the
    // program would wait for ever.
    canShowDialogs = driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                     std::strcmp(driver, "dummy") != 0;
    closeEventType = SDL_RegisterEvents(1);
    // SDL_RegisterEvents returns this value when no event numbers are left.
    if (closeEventType == static_cast<uint32_t>(-1)) closeEventType = 0;
    return true;
}

void shutdown() {
    // Cursors are freed while SDL's video system is still up. Clearing the pointers lets setCursor
    // create new ones after another init.
    for (SDL_Cursor *&cursor : cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    SDL_Quit();
    canShowDialogs = false;
}

bool batchMode() { return batch; }

const char *lastError() { return SDL_GetError(); }

// With samples = 4 the attempts are 4 samples and 8 stencil bits, then 0 and 8, then 0 and 0. With
// samples = 0 the second attempt is skipped, as it would repeat the first.
Window *createWindow(const WindowRequest &request) {
    SDL_Window *sdl = openWindow(request, request.samples, 8);
    if (!sdl && request.samples > 0) sdl = openWindow(request, 0, 8);
    // Without a stencil buffer the engine still runs; it draws no shadows and no CSG.
    if (!sdl) sdl = openWindow(request, 0, 0);
    if (!sdl) return nullptr;
    return new Window{sdl};
}

GLContext *createContext(Window *window) {
    if (!window) return nullptr;
    SDL_GLContext sdl = SDL_GL_CreateContext(window->sdl);
    if (!sdl) return nullptr;
    return new GLContext{sdl};
}

bool makeCurrent(Window *window, GLContext *context) {
    if (!window || !context) return false;
    return SDL_GL_MakeCurrent(window->sdl, context->sdl) == 0;
}

void deleteContext(GLContext *context) {
    if (!context) return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

void destroyWindow(Window *window) {
    if (!window) return;
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void showWindow(Window *window) {
    if (!window) return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowInputFocus(window->sdl);
}

void clientSize(Window *window, int &width, int &height) {
    width = height = 0;
    if (window) SDL_GL_GetDrawableSize(window->sdl, &width, &height);
}

// Events without a message are skipped within the loop, so false means that the queue is empty,
// not that the next event was of no use.
bool peekMessage(Message &message) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (translate(event, message)) return true;
    return false;
}

void postQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// The window is ignored: the close message carries no window, so the receiver cannot tell which
// one was meant.
void postClose(Window *) {
    if (closeEventType == 0) return;
    SDL_Event event{};
    event.type = closeEventType;
    SDL_PushEvent(&event);
}

// The dialog is opened by the condition's last operand, so the text also reaches standard error
// when SDL fails to show the box.
void messageBox(const char *title, const char *text) {
    if (batch || !canShowDialogs ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", title, text);
}

bool dialogsWait() { return !batch && canShowDialogs; }

// The sum is made in 64 bits and then cut to 32: at 4,294,968 s it is 4,294,968,000 ms and the
// result is 704. Compare two ticks by their unsigned difference, which stays right across the
// wrap.
uint32_t tick() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void sleep(uint32_t milliseconds) {
    timespec span{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in span, so the loop sleeps only
    // the rest.
    while (nanosleep(&span, &span) != 0) {
    }
}

// fn may already be running before this returns. SDL detaches the thread only in forgetThread,
// which also frees the handle.
Thread *startThread(int (*fn)(void *), void *argument, size_t stackSize) {
    SDL_Thread *sdl = SDL_CreateThreadWithStackSize(fn, "script", stackSize, argument);
    if (!sdl) return nullptr;
    return new Thread{sdl};
}

void forgetThread(Thread *thread) {
    if (!thread) return;
    SDL_DetachThread(thread->sdl);
    delete thread;
}

void setCursor(Cursor cursor) {
    const int index = cursor == Cursor::wait ? 1 : 0;
    // A cursor that could not be created stays null: the pointer keeps its present shape and the
    // next call tries again.
    if (!cursors[index])
        cursors[index] = SDL_CreateSystemCursor(index ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
    if (cursors[index]) SDL_SetCursor(cursors[index]);
}

std::string programFolder() {
    char *base = SDL_GetBasePath();
    if (!base) return "./";
    std::string folder = base;
    SDL_free(base);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void *glProcAddress(const char *name) { return SDL_GL_GetProcAddress(name); }

bool swapControlSupported() {
    // Writing back the interval just read tests whether the driver accepts one; this needs a
    // current context.
    return SDL_GL_GetCurrentContext() != nullptr && SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int swapInterval() { return SDL_GL_GetSwapInterval(); }

void swapBuffers(Window *window) {
    if (window) SDL_GL_SwapWindow(window->sdl);
}

std::string findInFolder(const std::string &folder, const std::string &name) {
    if (name.empty()) return {};
    if (exists(folder + name)) return folder + name;
    DIR *directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return {};
    std::string found;
    // The result takes the spelling found on disk. If several entries differ from name only in
    // case, the first one readdir returns wins, and that order is not defined.
    while (const dirent *entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = folder + entry->d_name;
            break;
        }
    }
    closedir(directory);
    return found;
}

// With folder "data/", relative "TEX/a.png" and "tex/A.png" on disk, path grows from "data/" to
// "data/tex", "data/tex/" and "data/tex/A.png". Empty components, as from a doubled or final
// slash, are not looked up.
std::string resolvePath(const std::string &folder, const std::string &relative) {
    std::string path = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string component = relative.substr(start, end - start);
        const bool last = end == relative.size();
        if (!component.empty()) {
            std::string found = findInFolder(path, component);
            // Corrections made to earlier components are dropped as well.
            if (found.empty()) return folder + relative;
            path = found;
        }
        // findInFolder joins folder and name directly, so the slash must be there before the next
        // component.
        if (!last) path += '/';
        start = end + 1;
    }
    return path;
}

}  // namespace platform
