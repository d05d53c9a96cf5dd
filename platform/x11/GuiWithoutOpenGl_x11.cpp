#include "GuiWithoutOpenGl.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kIntegration[] = "QT_XCB_GL_INTEGRATION";

QtMessageHandler g_forwardTo = nullptr;

void withoutTheNoContextWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL"))) {
        return;
    }
    g_forwardTo(type, context, message);
}

}  // namespace

GuiWithoutOpenGl::GuiWithoutOpenGl() : m_chosen(qEnvironmentVariableIsEmpty(kIntegration)) {
    if (m_chosen) {
        qputenv(kIntegration, QByteArrayLiteral("none"));
        m_previousHandler = qInstallMessageHandler(withoutTheNoContextWarning);
        g_forwardTo = m_previousHandler;
    }
}

GuiWithoutOpenGl::~GuiWithoutOpenGl() {
    if (m_chosen) {
        qInstallMessageHandler(m_previousHandler);
        qunsetenv(kIntegration);
    }
}

bool DisplayRendersDirectly() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool direct = false;
    if (xcb_connection_has_error(connection) == 0) {
        for (const char* extension : {"DRI3", "DRI2"}) {
            const xcb_query_extension_cookie_t cookie =
                xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(extension)), extension);
            xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
            direct = direct || (reply && reply->present);
            free(reply);
        }
    }
    xcb_disconnect(connection);
    return direct;
}
