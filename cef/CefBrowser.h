#pragma once

#include "CefBase.h"

#include <QRect>

class QWidget;
class CefBrowser;
class CefBrowserHost;
class CefClient;

// A browser's window: the widget that shows the page.
using CefWindowHandle = QWidget*;

// A frame as the engine reports it: the main frame or a sub-frame, and its address in the
// engine's text form (reserved characters such as "|" literal, UTF-8 bytes still escaped).
class CefFrame : public virtual CefBaseRefCounted {
public:
    virtual bool IsMain() const = 0;
    virtual CefString GetURL() const = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() const = 0;
    // Only the main frame can be navigated; a sub-frame ignores this.
    virtual void LoadURL(const CefString& url) = 0;
};

class CefRequest : public virtual CefBaseRefCounted {
public:
    virtual CefString GetURL() const = 0;
};

class CefBrowser : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    // Unique in the process, from 1 up.
    virtual int GetIdentifier() const = 0;
    virtual bool IsPopup() const = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual void Reload() = 0;
    virtual void ReloadIgnoreCache() = 0;
};

// Where a browser is created: a child of a window of the application at the given bounds
// (in the parent's coordinates), or a top-level window of its own when there is no parent.
struct CefWindowInfo {
    void SetAsChild(CefWindowHandle parent, const QRect& windowBounds) {
        parent_window = parent;
        bounds = windowBounds;
    }
    CefWindowHandle parent_window = nullptr;
    QRect bounds;
};

// Every browser keeps the engine's default settings.
struct CefBrowserSettings {};

class CefBrowserHost : public virtual CefBaseRefCounted {
public:
    // Creates the browser at once and loads `url` (nothing for an empty one); the client
    // hears OnAfterCreated later, from the event loop, as with an engine that creates
    // browsers on another thread. The two pointers are unused; pass nullptr. False when the
    // runtime is not initialised.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefString& url, const CefBrowserSettings& settings, void* extraInfo,
                              void* requestContext);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // Without `force` the page's unload handlers run first and may keep it open; the client's
    // DoClose decides what else happens. With `force` the browser goes at once.
    virtual void CloseBrowser(bool forceClose) = 0;
    // Null once the browser has closed.
    virtual CefWindowHandle GetWindowHandle() = 0;
    virtual void SetAudioMuted(bool mute) = 0;
    virtual bool IsAudioMuted() = 0;
    // Takes the page out of fullscreen as the player's Esc would; the page hears of it and the
    // client's display handler is told. `willCauseResize` is unused: the view is never resized
    // for fullscreen.
    virtual void ExitFullscreen(bool willCauseResize) = 0;
};

// Answers a request the engine asked about (continue or cancel); either once.
class CefCallback : public virtual CefBaseRefCounted {
public:
    virtual void Continue() = 0;
    virtual void Cancel() = 0;
};

enum cef_context_menu_type_flags_t {
    CM_TYPEFLAG_NONE = 0,
    CM_TYPEFLAG_PAGE = 1 << 0,
    CM_TYPEFLAG_FRAME = 1 << 1,
    CM_TYPEFLAG_LINK = 1 << 2,
    CM_TYPEFLAG_MEDIA = 1 << 3,
    CM_TYPEFLAG_SELECTION = 1 << 4,
    CM_TYPEFLAG_EDITABLE = 1 << 5,
};

class CefContextMenuParams : public virtual CefBaseRefCounted {
public:
    virtual int GetTypeFlags() = 0;
};

// The items of a context menu about to open; a menu left empty is not shown.
class CefMenuModel : public virtual CefBaseRefCounted {
public:
    virtual size_t GetCount() = 0;
    virtual bool Clear() = 0;
};

enum cef_key_event_type_t { KEYEVENT_RAWKEYDOWN = 0, KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR };

enum cef_event_flags_t {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
};

// A key as the page is about to get it: the Windows virtual-key code and the modifiers.
struct CefKeyEvent {
    cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
    uint32_t modifiers = EVENTFLAG_NONE;
    int windows_key_code = 0;
    int native_key_code = 0;
    bool is_system_key = false;
};

using CefEventHandle = void*;

// How a page asked for a new window.
enum cef_window_open_disposition_t {
    CEF_WOD_UNKNOWN = 0,
    CEF_WOD_NEW_FOREGROUND_TAB = 3,
    CEF_WOD_NEW_BACKGROUND_TAB = 4,
    CEF_WOD_NEW_POPUP = 5,
    CEF_WOD_NEW_WINDOW = 6,
};

// How a page's render process ended, when not by an ordinary exit. The kernel's out-of-memory
// killer ends a process with SIGKILL, so the engine tells it as killed.
enum cef_termination_status_t {
    TS_ABNORMAL_TERMINATION = 0,  // exited with a failure status
    TS_PROCESS_WAS_KILLED = 1,    // ended by a signal meant to end it (SIGKILL, SIGTERM)
    TS_PROCESS_CRASHED = 2,       // ended by a fault (SIGSEGV, SIGABRT)
};

// Network error codes the launcher looks at; others arrive as the engine's numbers.
enum cef_errorcode_t : int {
    ERR_NONE = 0,
    ERR_ABORTED = -3,
};
