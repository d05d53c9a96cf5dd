#pragma once

#include "CefBrowser.h"

#include <QString>
#include <QStringView>

// The rules both clients share, free of any browser so they can be checked on their own.

// The document a game page shows in place of a page that failed to load: the failed address,
// the error's name and its code, negative codes with their sign.
QString ErrorDocument(const QString& failedUrl, const QString& errorText, int errorCode);
// The same as an address a frame can load: no base address, so nothing in it matches the
// addresses the launcher watches for.
QString ErrorDocumentAddress(const QString& failedUrl, const QString& errorText, int errorCode);

// Shows the error document in place of the frame that failed; a load that was cancelled (by
// a new navigation, or one that became a download) is no error and shows nothing.
void ShowErrorDocument(CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode, const QString& errorText,
                       const QString& failedUrl);

// A page's context menu is emptied, so none opens, when the page or a frame is under the mouse.
void EmptyPageContextMenu(CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model);
