/*
 * Runs an Application inside a desktop process: it prepares folders and settings, starts the Java
 * VM, makes a GL surface, attaches the Director and then drives frames until the window closes,
 * the Director ends, a signal arrives or the frame count is reached. Each frame takes input from
 * the SDL window and the input script, steps time, runs the Director's main loop, takes
 * screenshots and swaps. Both input sources end in the same GLView touch calls, key dispatch and
 * LifeCycle state. A headless run has no window and steps a virtual clock by fixed amounts instead
 * of measuring time. The tear-down order at the end matters, because GL objects need their
 * context.
 */
#include "host/Host.h"

#include "android/Jni.h"
#include "audio/AudioEngine.h"
#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "host/InputScript.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace eng {
namespace host {

namespace {

// ---- the SDL window's GL context ---------------------------------------------------------------
class SdlWindowContext : public GLContext {
  public:
    // Gives null with a log line when video, window or context cannot be had. A window whose
    // context fails is destroyed here; once both exist, the returned object owns them.
    static std::unique_ptr<SdlWindowContext> create(int width, int height, const GLContextAttrs& attrs) {
        // Has to be set before the video subsystem starts. On X11 it makes SDL create contexts
        // through EGL, the native route to GLES, instead of GLX.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logPrint(LogPriority::Error, "host", "SDL video: %s", SDL_GetError());
            return nullptr;
        }
        // SDL reads these attributes when it creates the window and the context, so they must all
        // be set before both calls; set later they would have no effect on this window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* window = SDL_CreateWindow("Pemmy's Christmas house", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) {
            logPrint(LogPriority::Error, "host", "SDL window: %s", SDL_GetError());
            return nullptr;
        }
        SDL_GLContext gl = SDL_GL_CreateContext(window);
        if (!gl) {
            logPrint(LogPriority::Error, "host", "GLES2 context: %s", SDL_GetError());
            SDL_DestroyWindow(window);
            return nullptr;
        }
        // Asks for vsync. The answer is not checked, because waitForFrameEnd() paces the loop when
        // the driver does not.
        SDL_GL_SetSwapInterval(1);
        std::unique_ptr<SdlWindowContext> ctx(new SdlWindowContext(window, gl, width, height));
        ctx->makeCurrent();
        return ctx;
    }
    // Unregisters this context first, so that current() does not go on pointing at a destroyed
    // object. The GL context goes before the window it was made for.
    ~SdlWindowContext() override {
        if (current() == this) setCurrent(nullptr);
        SDL_GL_DeleteContext(m_gl);
        SDL_DestroyWindow(m_window);
    }
    // The engine's current context changes only after SDL's switch has succeeded, so the two do
    // not disagree on failure. Framebuffer 0 is the window itself, the same value
    // screenFramebuffer() gives.
    bool makeCurrent() override {
        if (SDL_GL_MakeCurrent(m_window, m_gl) != 0) return false;
        setCurrent(this);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    void swapBuffers() override { SDL_GL_SwapWindow(m_window); }
    unsigned screenFramebuffer() const override { return 0; }
    SDL_Window* window() const { return m_window; }

  private:
    SdlWindowContext(SDL_Window* w, SDL_GLContext gl, int width, int height)
        : GLContext(width, height), m_window(w), m_gl(gl) {}
    SDL_Window* m_window;
    SDL_GLContext m_gl;
};

// ---- screenshots ---------------------------------------------------------------------------------
bool writeScreenshot(const GLContext& ctx, const std::string& path) {
    // The readback takes whatever framebuffer is bound, and drawing may have left an off-screen
    // one bound. Rows are asked for top first, the order image files use, while GL itself reads
    // from the bottom.
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.screenFramebuffer());
    std::vector<uint8_t> px = ctx.readFramebuffer(RowOrder::TopRowFirst);
    if (px.empty()) return false;
    RefPtr<Image> img = Image::create();
    if (!img->initWithRawData(px.data(), px.size(), ctx.width(), ctx.height(), PixelFormat::RGBA8888, true))
        return false;
    // The screen has no meaningful alpha once composed: keep it opaque in the file.
    if (!img->saveToFile(path, false)) {
        logPrint(LogPriority::Error, "host", "screenshot not written: %s", path.c_str());
        return false;
    }
    return true;
}

// A '%' in the screenshot path selects a numbered series written during the run; a path without
// one means a single picture after the last frame.
bool hasNumberFormat(const std::string& path) { return path.find('%') != std::string::npos; }

// The pattern is the printf format and n its argument: "run%03d.png" with 7 gives "run007.png". A
// result longer than 1023 characters is cut to fit the buffer.
std::string numbered(const std::string& pattern, int n) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    return buf;
}

// ---- stopping on a signal -------------------------------------------------------------------------
// SIGINT and SIGTERM end the run at the next frame, through the same tear-down as the last frame.
volatile std::sig_atomic_t g_stopRequested = 0;

// Only sets a flag, since very little else is allowed inside a signal handler. runFrames() looks
// at it at the start of each frame.
void onStopSignal(int) { g_stopRequested = 1; }

void installStopHandlers() {
    // Clears a request left by an earlier run in the same process, which would otherwise stop this
    // one at frame 0.
    g_stopRequested = 0;
    // SDL's own handlers would only post a quit event, which a headless run never polls.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// ---- paths ---------------------------------------------------------------------------------------
std::string fromWorkingFolder(const std::string& path) {
    // An absolute or empty path comes back unchanged, as does a relative one when the working
    // folder cannot be read. With "/work" as the working folder, "shots" becomes "/work/shots".
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    // For an empty file the insertion sets the fail bit on `text`, not on `in`, so an empty file
    // still counts as read and gives an empty string.
    return static_cast<bool>(in) || in.eof();
}

// ---- input -----------------------------------------------------------------------------------------
void sendTouch(GLView* view, InputEvent::Kind kind, intptr_t id, const Vec2& design) {
    // Scripts give points in design coordinates, but the view's touch handlers take window
    // coordinates. Converting back first lets scripted touches run through the same entry points
    // as real ones.
    Vec2 w = view->designToWindow(design);
    float x = w.x, y = w.y;
    switch (kind) {
    case InputEvent::Kind::Down:
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case InputEvent::Kind::Move:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    case InputEvent::Kind::Up:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    default:
        break;
    }
}

// Sends a whole press, down and then up, within one call. That is why pollWindow() calls it on key
// release only: auto-repeated key-down events then cause no extra presses.
void sendKey(KeyCode code) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    EventKeyboard down(code, true);
    d->dispatchEvent(&down);
    EventKeyboard up(code, false);
    d->dispatchEvent(&up);
}

} // namespace

// Command-line entry: bad arguments print the error and usage to stderr and give 2, a help request
// prints usage to stdout and gives 0. Otherwise the result is that of the run itself.
int runHost(int argc, const char* const argv[], const ApplicationFactory& makeApplication) {
    HostOptions options;
    std::string error;
    const std::string program = argc > 0 ? argv[0] : "pemmy_host";
    if (!parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), hostUsage(program).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(hostUsage(program).c_str(), stdout);
        return 0;
    }
    return runHost(options, makeApplication);
}

namespace {

// ---- the run's parts ------------------------------------------------------------------------------
// The asset pack, the writable folder and the settings in it.
bool setUpFiles(const HostOptions& options) {
    FileUtils* files = FileUtils::getInstance();
    std::string assets = options.assets.empty() ? std::string(PEMMY_DEMO_ASSETS) : options.assets;
    if (!FileUtils::isDirectoryExist(assets)) {
        logPrint(LogPriority::Error, "host", "asset folder not found: %s", assets.c_str());
        return false;
    }
    files->setDefaultResourceRootPath(assets);
    std::string data = options.data.empty() ? defaultDataFolder() : options.data;
    if (!FileUtils::createDirectory(data)) {
        logPrint(LogPriority::Error, "host", "cannot create the data folder: %s", data.c_str());
        return false;
    }
    // Must come before the settings store is opened on this path, and before startJavaSide(),
    // which builds the Java side's root folder from it.
    files->setWritablePath(data);
    SettingsStore::getInstance()->openAt(files->getWritablePath());
    return true;
}

// Having no script is not an error and leaves `script` empty. With one, its text is parsed
// completely before the run starts, so a bad line fails at once and not in the middle of a run.
bool readInputScript(const HostOptions& options, std::vector<InputEvent>& script) {
    if (options.input.empty()) return true;
    std::string text;
    std::string error;
    if (!readTextFile(fromWorkingFolder(options.input), text)) {
        logPrint(LogPriority::Error, "host", "input script not readable: %s", options.input.c_str());
        return false;
    }
    if (!parseInputScript(text, script, error)) {
        logPrint(LogPriority::Error, "host", "input script: %s", error.c_str());
        return false;
    }
    // Only script lines ask for these shots, so the folder is made only when there is a script.
    if (!options.shots.empty() && !FileUtils::createDirectory(fromWorkingFolder(options.shots))) {
        logPrint(LogPriority::Error, "host", "cannot create the shots folder: %s", options.shots.c_str());
        return false;
    }
    return true;
}

// The Java side and the sound device.
void startJavaSide(const HostOptions& options) {
    // -Xrs: the JVM leaves SIGINT and SIGTERM to the host's handlers.
    jni::startVm(jni::projectClassPath(),
                 {"-Xrs", "-Dxk.utils.root=" + FileUtils::getInstance()->getWritablePath() + "java"});
    if (options.headless) {
        // The virtual clock has to be in place before its time is passed to Java on the next call;
        // both sides then start from the same moment.
        clock::installVirtual();
        // The Java side's delayed answers (an ad closing) then come on that clock too.
        jni::callStaticVoid(jni::kJavaClass, "useVirtualTime", "(ZJ)V", true, static_cast<long long>(clock::nowMs()));
        // The dummy driver accepts sound without a device. The last argument, 0, keeps a driver
        // that the environment already names.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
}

// `window` is a second, non-owning pointer to the returned context. It stays null in a headless
// run, which is how pollWindow() knows there are no events to read. The GL attributes apply to the
// window surface only.
std::unique_ptr<GLContext> makeSurface(const HostOptions& options, const GLContextAttrs& attrs,
                                       SdlWindowContext*& window) {
    window = nullptr;
    if (options.headless) return GLContext::createHeadless(options.width, options.height);
    auto w = SdlWindowContext::create(options.width, options.height, attrs);
    window = w.get();
    return w;
}

RefPtr<GLView> attachDirector(const HostOptions& options, GLContext* ctx) {
    Director* director = Director::getInstance();
    RefPtr<GLView> view = GLView::create("Pemmy's Christmas house");
    view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    director->setOpenGLView(view.get());
    director->setRenderer(&Renderer::instance());
    // The hook puts the screen framebuffer and the viewport back, since drawing to a texture can
    // change both. It holds the raw `ctx`, so the context must outlive the frames.
    director->setFrameHooks(
        [ctx, director] {
            glBindFramebuffer(GL_FRAMEBUFFER, ctx->screenFramebuffer());
            director->setViewport();
        },
        nullptr);
    return view;
}

void sendPointer(GLView* view, const SDL_Event& ev, const HostOptions& options) {
    intptr_t id = 0;
    float x = 0, y = 0;
    bool down = false, up = false;
    if (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP || ev.type == SDL_FINGERMOTION) {
        // The mouse uses touch id 0, so fingers are shifted up by one: finger 0 becomes 1, and
        // finger 2003 becomes 2003 % 1000 + 1 = 4.
        id = static_cast<intptr_t>(ev.tfinger.fingerId % 1000) + 1;
        // SDL gives finger positions as fractions of the window, while the mouse comes in pixels.
        // In a window 960 wide, 0.5 becomes 480.
        x = ev.tfinger.x * static_cast<float>(options.width);
        y = ev.tfinger.y * static_cast<float>(options.height);
        down = ev.type == SDL_FINGERDOWN;
        up = ev.type == SDL_FINGERUP;
    } else {
        // Motion counts as a touch move only while the left button is held; plain hovering has no
        // counterpart on a touch screen.
        if (ev.type == SDL_MOUSEMOTION && !(ev.motion.state & SDL_BUTTON_LMASK)) return;
        if (ev.type != SDL_MOUSEMOTION && ev.button.button != SDL_BUTTON_LEFT) return;
        // SDL also makes mouse button events out of touches. The finger events already report
        // those, so passing these on would press twice.
        if (ev.type != SDL_MOUSEMOTION && ev.button.which == SDL_TOUCH_MOUSEID) return;
        x = static_cast<float>(ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x);
        y = static_cast<float>(ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y);
        down = ev.type == SDL_MOUSEBUTTONDOWN;
        up = ev.type == SDL_MOUSEBUTTONUP;
    }
    if (down)
        view->handleTouchesBegin(1, &id, &x, &y);
    else if (up)
        view->handleTouchesEnd(1, &id, &x, &y);
    else
        view->handleTouchesMove(1, &id, &x, &y);
}

// ---- the app's life cycle -------------------------------------------------------------------------
// The window's focus and the input script's background and foreground lines take this one path.
struct LifeCycle {
    Application* app = nullptr;
    bool background = false;

    // Does nothing when already in the background. Focus loss and a script line can both arrive,
    // and the application still hears of one change only.
    void toBackground() {
        if (background) return;
        background = true;
        // A phone lifts the fingers that are down when the app goes away: nothing stays pressed.
        TouchInput::instance().cancelAll();
        app->applicationDidEnterBackground();
    }
    // Ignored unless toBackground() ran before, so a window's first focus event does not wake an
    // app that never slept. The application's handler runs before the event, so listeners are told
    // after the application has resumed.
    void toForeground() {
        if (!background) return;
        background = false;
        app->applicationWillEnterForeground();
        // What the engine tells its nodes when the app is back (GL objects may be rebuilt).
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground");
    }
};

void onWindowEvent(const SDL_WindowEvent& ev, LifeCycle& life) {
    if (ev.event == SDL_WINDOWEVENT_FOCUS_LOST)
        life.toBackground();
    else if (ev.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        life.toForeground();
}

// The window's events of one frame; answers false once the window is closed. An app in the
// background gets no touches or keys.
bool pollWindow(SdlWindowContext* window, GLView* view, const HostOptions& options, LifeCycle& life) {
    bool open = true;
    SDL_Event ev;
    while (window && SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            // Does not leave the loop: the remaining events are still drained, and runFrames()
            // finishes this frame before it stops.
            open = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (!life.background) sendPointer(view, ev, options);
            break;
        case SDL_KEYUP:
            // Only the key is dropped; window events are still handled in the background, or a
            // focus gain could never bring the app back.
            if (life.background) break;
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)
                sendKey(KeyCode::Back);
            else if (ev.key.keysym.sym == SDLK_MENU || ev.key.keysym.sym == SDLK_F1)
                sendKey(KeyCode::Menu);
            break;
        case SDL_WINDOWEVENT:
            onWindowEvent(ev.window, life);
            break;
        default:
            break;
        }
    }
    return open;
}

// The script's lines of one frame that come before drawing it (all but the shots).
void playScript(const std::vector<InputEvent>& script, size_t& nextEvent, int frame, GLView* view, LifeCycle& life) {
    // `nextEvent` belongs to the caller and only moves forward, so each line is played once. This
    // relies on the script being in ascending frame order: with lines at frames 0, 5 and 5, frame
    // 5 plays the last two. Touches and keys that fall in the background are used up, not kept for
    // later.
    for (; nextEvent < script.size() && script[nextEvent].frame <= frame; ++nextEvent) {
        const InputEvent& e = script[nextEvent];
        switch (e.kind) {
        case InputEvent::Kind::Background:
            life.toBackground();
            break;
        case InputEvent::Kind::Foreground:
            life.toForeground();
            break;
        case InputEvent::Kind::Shot:
            break;
        case InputEvent::Kind::KeyBack:
        case InputEvent::Kind::KeyMenu:
            if (!life.background) sendKey(e.kind == InputEvent::Kind::KeyBack ? KeyCode::Back : KeyCode::Menu);
            break;
        default:
            if (!life.background) sendTouch(view, e.kind, e.id, e.point);
            break;
        }
    }
}

// The script's shots of a drawn frame, numbered in the order they are taken.
void takeShots(const std::vector<InputEvent>& script, size_t& nextShot, int frame, const HostOptions& options,
               const GLContext& ctx, int& taken) {
    // Walks the same script with its own position, because shots must wait until the frame is
    // drawn while the other lines come before it.
    for (; nextShot < script.size() && script[nextShot].frame <= frame; ++nextShot) {
        const InputEvent& e = script[nextShot];
        if (e.kind != InputEvent::Kind::Shot || options.shots.empty()) continue;
        char number[16];
        // The counter grows before use, so numbering starts at 01: a third shot named "menu"
        // becomes "03-menu.png". The prefix keeps the files in order and apart even when names
        // repeat.
        std::snprintf(number, sizeof number, "%02d-", ++taken);
        writeScreenshot(ctx, fromWorkingFolder(options.shots) + "/" + number + e.name + ".png");
    }
}

// The time step of one frame: the virtual clock's in a headless run, the wall clock's otherwise.
float frameStep(const HostOptions& options, std::chrono::steady_clock::time_point& last) {
    Director* director = Director::getInstance();
    if (options.headless) {
        // The clock moves first, then Java is told the new time, then background work is settled,
        // so that whatever falls due at this time is ready before the frame runs.
        clock::advanceUs(clock::nextFrameStepUs());
        // Whatever the frame would pick up is there first, however fast this machine is.
        jni::callStaticVoid(jni::kJavaClass, "advanceTime", "(J)V", static_cast<long long>(clock::nowMs()));
        // The callback runs functions queued for the engine thread while settling, so work that
        // hands its result over through that queue is delivered before the frame.
        background::settle([director] { director->getScheduler()->runFunctionsFromEngineThreadQueue(); });
        // A constant step makes animation independent of the machine's speed.
        return 1.0f / 60.0f;
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Caps the step after a stall, so animation does not leap: a pause of 3 seconds counts as
    // 0.25.
    return dt > 0.25f ? 0.25f : dt;
}

// Keeps to the frame interval when vsync does not.
void waitForFrameEnd(const std::chrono::steady_clock::time_point& last) {
    // `last` was set by frameStep() in this same frame, so the time spent includes update, drawing
    // and swap. With an interval of 1/60 s (about 16.7 ms) and 5 ms spent, it sleeps about 11.7
    // ms; when vsync has already used up the interval, it does not sleep.
    auto spent = std::chrono::steady_clock::now() - last;
    auto want = std::chrono::duration<float>(Director::getInstance()->getAnimationInterval());
    if (spent < want) std::this_thread::sleep_for(want - spent);
}

void runFrames(const HostOptions& options, const std::vector<InputEvent>& script, SdlWindowContext* window,
               GLContext& ctx, GLView* view, Application* app) {
    Director* director = Director::getInstance();
    size_t nextEvent = 0, nextShot = 0;
    int shotsTaken = 0;
    bool quit = false;
    LifeCycle life;
    life.app = app;
    auto last = std::chrono::steady_clock::now();
    // A frame count of 0 means no limit.
    for (int frame = 0; !quit && (options.frames == 0 || frame < options.frames); ++frame) {
        if (g_stopRequested) {
            logPrint(LogPriority::Info, "host", "stopped by a signal at frame %d", frame);
            break;
        }
        // Window events come first, then script lines, then the main loop, so input takes effect
        // in the frame it belongs to.
        quit = !pollWindow(window, view, options, life);
        playScript(script, nextEvent, frame, view, life);
        director->mainLoop(frameStep(options, last));
        // Ends the loop only after this frame's shots and swap.
        if (director->isEnding()) quit = true;
        takeShots(script, nextShot, frame, options, ctx, shotsTaken);
        // Frames are counted from 1 here: with `every` at 10, pictures are written after the 10th
        // and 20th frames and carry the numbers 10 and 20.
        if (!options.screenshot.empty() && hasNumberFormat(options.screenshot) && (frame + 1) % options.every == 0)
            writeScreenshot(ctx, numbered(options.screenshot, frame + 1));
        // Comes after the shots of the frame, because a window's back buffer has no defined
        // contents once it is swapped.
        ctx.swapBuffers();
        if (!options.headless) waitForFrameEnd(last);
    }
}

} // namespace

int runHost(const HostOptions& options, const ApplicationFactory& makeApplication) {
    // Installed before the JVM starts; its -Xrs option then leaves these two signals alone.
    installStopHandlers();
    std::vector<InputEvent> script;
    // The files come first because the Java side needs the writable path. Failures up to the
    // launch handler give 1 and no frame is run.
    if (!setUpFiles(options) || !readInputScript(options, script)) return 1;
    startJavaSide(options);

    // The application asks for its GL attributes before the surface exists.
    std::unique_ptr<Application> app = makeApplication ? makeApplication() : nullptr;
    if (!app) {
        logPrint(LogPriority::Error, "host", "no application");
        return 1;
    }
    app->initGLContextAttrs();
    SdlWindowContext* window = nullptr;
    std::unique_ptr<GLContext> context = makeSurface(options, Application::getGLContextAttrs(), window);
    if (!context) {
        logPrint(LogPriority::Error, "host", "no GL surface");
        return 1;
    }
    RefPtr<GLView> view = attachDirector(options, context.get());
    if (!app->applicationDidFinishLaunching()) {
        logPrint(LogPriority::Error, "host", "the launch handler failed");
        return 1;
    }
    runFrames(options, script, window, *context, view.get(), app.get());

    int rc = 0;
    // Only this final picture affects the exit code; a failed picture during the frames does not.
    if (!options.screenshot.empty() && !hasNumberFormat(options.screenshot))
        rc = writeScreenshot(*context, options.screenshot) ? 0 : 1;

    audio::AudioEngine::end();
    Director::getInstance()->reset();
    app.reset();
    // The renderer lets go of its GL objects while the context still exists; deleting them later
    // would have no context to act on.
    Renderer::instance().reset();
    SettingsStore::getInstance()->flush();
    // Destroys the window and its GL context through SDL calls, so it has to happen before SDL
    // itself shuts down.
    context.reset();
    SDL_Quit();
    return rc;
}

} // namespace host
} // namespace eng
