/*
 * Builds the error page shown in place of a failed load and wraps it as a base64 data address, so
 * it loads with no base address, and empties page context menus; both browser clients call these,
 * so their rules live in one place.
 */
#include "BrowserRules.h"

QString ErrorDocument(const QString& failedUrl, const QString& errorText, int errorCode) {
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl +
           QStringLiteral(" with error ") + errorText + QStringLiteral(" (") + QString::number(errorCode) +
           QStringLiteral(").</h2></body></html>");
}

QString ErrorDocumentAddress(const QString& failedUrl, const QString& errorText, int errorCode) {
    return QStringLiteral("data:text/html;charset=utf-8;base64,") +
           QString::fromLatin1(ErrorDocument(failedUrl, errorText, errorCode).toUtf8().toBase64());
}

void ShowErrorDocument(CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode, const QString& errorText,
                       const QString& failedUrl) {
    // A cancelled load is no failure to report, so the frame is left to whatever navigation
    // cancelled it.
    if (errorCode != ERR_ABORTED) {
        frame->LoadURL(ErrorDocumentAddress(failedUrl, errorText, errorCode));
    }
}

void EmptyPageContextMenu(CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
    if ((params->GetTypeFlags() & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) != 0 && model->GetCount() > 0) {
        model->Clear();
    }
}
