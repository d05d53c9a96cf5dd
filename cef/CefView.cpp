/*
 * Builds each browser widget's context menu from the engine's standard one and lets the client's
 * context menu handler see it before it opens. The handler receives flags describing what lies
 * under the mouse and a model over the menu that it may count or clear. A menu left with no
 * actions is deleted instead of shown.
 */
#include "CefView.h"

#include "BrowserImpl.h"
#include "CefUrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

namespace {

class ContextMenuParams : public CefContextMenuParams {
public:
    explicit ContextMenuParams(int flags) : m_flags(flags) {}
    int GetTypeFlags() override { return m_flags; }

private:
    int m_flags;
    IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

class MenuModel : public CefMenuModel {
public:
    explicit MenuModel(QMenu* menu) : m_menu(menu) {}
    // Held by QPointer, so once the menu is deleted the count reads zero instead of touching a
    // dead object.
    size_t GetCount() override { return m_menu ? static_cast<size_t>(m_menu->actions().size()) : 0; }
    bool Clear() override {
        if (m_menu) {
            m_menu->clear();
        }
        return true;
    }

private:
    QPointer<QMenu> m_menu;
    IMPLEMENT_REFCOUNTING(MenuModel);
};

// What the engine says lies under the mouse. A page is always there; whether the point is in
// a sub-frame cannot be told.
int typeFlagsOf(const QWebEngineContextMenuRequest& request) {
    int flags = CM_TYPEFLAG_PAGE;
    if (!request.linkUrl().isEmpty()) {
        flags |= CM_TYPEFLAG_LINK;
    }
    if (request.mediaType() != QWebEngineContextMenuRequest::MediaTypeNone) {
        flags |= CM_TYPEFLAG_MEDIA;
    }
    if (!request.selectedText().isEmpty()) {
        flags |= CM_TYPEFLAG_SELECTION;
    }
    if (request.isContentEditable()) {
        flags |= CM_TYPEFLAG_EDITABLE;
    }
    return flags;
}

}  // namespace

CefView::CefView(QWidget* parent) : QWebEngineView(parent) {
    // Found by this name when the host resizes its browser.
    setObjectName(QStringLiteral("CefBrowserWindow"));
}

void CefView::contextMenuEvent(QContextMenuEvent* event) {
    const CefRefPtr<BrowserImpl> browser = BrowserImpl::Containing(this);
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    // Without a containing browser or a pending engine request nothing is offered and no menu
    // opens.
    if (!browser || !request) {
        return;
    }
    QMenu* menu = createStandardContextMenu();
    // The shown menu deletes itself when closed; the empty one below is never shown, so it is
    // deleted by hand.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (const CefRefPtr<CefContextMenuHandler> handler = browser->client()->GetContextMenuHandler()) {
        handler->OnBeforeContextMenu(browser.get(), browser->GetMainFrame(),
                                     new ContextMenuParams(typeFlagsOf(*request)), new MenuModel(menu));
    }
    // A handler that called Clear() leaves zero actions here, so it suppresses the menu entirely.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}
