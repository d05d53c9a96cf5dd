#pragma once

#include "CefBase.h"

#include <QList>
#include <QPair>

// The switches an application adds for the engine, in the order they were added.
class CefCommandLine : public CefBaseRefCounted {
public:
    static CefRefPtr<CefCommandLine> CreateCommandLine() { return new CefCommandLine; }

    void AppendSwitch(const CefString& name) { m_switches.append({name, CefString()}); }
    void AppendSwitchWithValue(const CefString& name, const CefString& value) {
        m_switches.append({name, value});
    }
    const QList<QPair<CefString, CefString>>& switches() const { return m_switches; }

private:
    CefCommandLine() = default;
    QList<QPair<CefString, CefString>> m_switches;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};
