#pragma once

#include <QtMessageHandler>

// While an object of this class lives, a Qt GUI started in this process neither loads nor probes
// an OpenGL driver. For processes that never draw with OpenGL: on a software rasteriser loading
// and probing the driver is most of the GUI's start-up. A choice the user made in the
// environment (QT_XCB_GL_INTEGRATION) stands, and processes started after the object is gone
// choose for themselves. Qt's warning that it then has no OpenGL context is expected, and kept
// out of the player's terminal.
class GuiWithoutOpenGl {
public:
    GuiWithoutOpenGl();
    ~GuiWithoutOpenGl();
    GuiWithoutOpenGl(const GuiWithoutOpenGl&) = delete;
    GuiWithoutOpenGl& operator=(const GuiWithoutOpenGl&) = delete;

private:
    bool m_chosen = false;
    QtMessageHandler m_previousHandler = nullptr;
};

// True when the X server offers direct rendering (DRI3 or DRI2), so that OpenGL may run on the
// graphics hardware. Without it OpenGL could only ever be a software rasteriser. Asked over a
// connection of its own, before any GUI exists; false when there is no X server to ask.
bool DisplayRendersDirectly();
