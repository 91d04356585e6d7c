// The application object the engine drives (one per process).
//
// The host creates the GL surface with the attributes the application asks for, then calls the
// launch handler once. Going to the background and coming back call the two life-cycle handlers.
// Virtual slots, in this order: destructor, launch handler, background handler, foreground
// handler, frame-interval setter, GL context attribute request.
#pragma once

namespace eng {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

// Language codes as the engine numbers them.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC
};

class Application {
  public:
    Application();
    virtual ~Application();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float seconds);
    virtual void initGLContextAttrs() {}

    // The instance made most recently (the game makes one at app-init and never frees it).
    static Application* getInstance();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // The device language: taken from the environment's LANG (zh* -> Chinese, else English).
    LanguageType getCurrentLanguage() const;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

} // namespace eng
