/*
 * Scans the switches in the order they were added and compares names exactly, so the first of two
 * same-named switches wins; a missing switch reads as empty.
 */
#include "CefCommandLine.h"

bool CefCommandLine::HasSwitch(const CefString& name) const {
    for (const auto& [switchName, value] : m_switches) {
        if (switchName == name) {
            return true;
        }
    }
    return false;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const {
    for (const auto& [switchName, value] : m_switches) {
        if (switchName == name) {
            return value;
        }
    }
    return {};
}
