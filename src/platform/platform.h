// Platform layer: the services the engine asks of the operating system, on SDL2.
// The only module that includes SDL. Runs on the main thread, except where a function
// says it may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Messages in the shape of the window procedure's: a type and two parameters.
enum class MessageType : uint8_t {
    size,        // lParam: client width (low word), height (high word)
    close,       // the window's close button, or postClose()
    keyDown,     // wParam: Windows virtual-key code
    mouseMove,   // lParam: x (low word), y (high word)
    leftDown,    // lParam as mouseMove
    leftUp,
    rightDown,   // lParam as mouseMove
    rightUp,
    wheel,       // wParam high word: +120 or -120 per notch, as unsigned 16 bits
    quit,        // a quit request (postQuit)
};

struct Message {
    MessageType type;
    uint32_t wParam;
    uint32_t lParam;
};

struct Window;     // a top-level window with its GL drawable
struct GLContext;  // an OpenGL rendering context
struct Thread;     // a detached worker thread

// Starts the layer. batch: message boxes go to standard error and never wait.
// Returns false when no video driver can be opened.
bool init(bool batch);
void shutdown();
bool batchMode();
// Why the last of init, createWindow, createContext or makeCurrent failed, as the layer says it.
const char *lastError();

// A window with a double-buffered GL context: 24 colour bits, 8 alpha, at least 16 depth,
// 8 stencil and, when samples > 0, that many samples per pixel. When the multisampled
// format cannot be had the window is made without multisampling, and as a last resort
// without a stencil buffer.
struct WindowRequest {
    const char *title;
    int x, y, width, height;  // client area position and size
    int samples;              // 0: no multisampling
};
Window *createWindow(const WindowRequest &request);
GLContext *createContext(Window *window);
bool makeCurrent(Window *window, GLContext *context);
void deleteContext(GLContext *context);  // also makes no context current
void destroyWindow(Window *window);
void showWindow(Window *window);          // show, raise, give the keyboard focus
void clientSize(Window *window, int &width, int &height);

// Takes the next message when one waits. Messages the engine does not use are dropped.
bool peekMessage(Message &message);
void postQuit();                 // any thread
void postClose(Window *window);  // any thread: as if the close button was pressed

// Title and text. A modal dialog when a display can show it and batch mode is off,
// otherwise one line "title: text" on standard error, returning at once. Any thread.
void messageBox(const char *title, const char *text);
// True when messageBox shows a dialog that waits for the user. Any thread.
bool dialogsWait();

uint32_t tick();  // milliseconds since system start, wrapping at 2^32
void sleep(uint32_t milliseconds);

// Starts fn(argument) on a new detached thread with the given stack size; null on failure.
Thread *startThread(int (*fn)(void *), void *argument, size_t stackSize);
void forgetThread(Thread *thread);  // closes the handle; the thread runs on

enum class Cursor : uint8_t { arrow, wait };
void setCursor(Cursor cursor);

std::string programFolder();  // folder of the running executable, ending in '/'

void *glProcAddress(const char *name);
bool swapControlSupported();  // the context can set a swap interval
bool setSwapInterval(int interval);
int swapInterval();
void swapBuffers(Window *window);

// Path of an existing entry named `name` inside `folder`, matching letters without regard
// to case (an exact match first); empty when none exists. folder ends in '/'.
std::string findInFolder(const std::string &folder, const std::string &name);
// Resolves folder + relative path one component at a time without regard to case.
// Returns the path as given when some component does not exist.
std::string resolvePath(const std::string &folder, const std::string &relative);

}  // namespace platform
