/*
 * Converts hotkeys between the stored "modifiers,code" text, the shown text and the set of keys a
 * hotkey may use. Reading goes from the file through ParseHotkey. The shown text is built by
 * HotkeyText from ModifierPrefix and KeyName, and MayUseKey limits which codes capture may accept.
 */
#include "Hotkey.h"

#include "platform/keys.h"

#include <QHash>

#include <limits>

namespace {

// Reads the leading digits, clamping at INT_MAX at each step so the 64-bit sum never overflows.
// For example, "12ab" gives 12, "" or "x1" gives 0, and "99999999999" gives 2147483647.
int leadingNumber(QStringView text) {
    qint64 value = 0;
    for (qsizetype at = 0; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = std::min<qint64>(value * 10 + (text[at].unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

const QHash<int, QString>& namedKeys() {
    static const QHash<int, QString> names{
        {8, "Back"},       {9, "Tab"},          {13, "Enter"},        {16, "Shift"},  {17, "Ctrl"},
        {18, "Alt"},       {19, "Pause Break"}, {20, "Caps"},         {27, "Esc"},    {33, "Page Up"},
        {34, "Page Down"}, {35, "End"},         {36, "Home"},         {37, "Left"},   {38, "Up"},
        {39, "Right"},     {40, "Down"},        {45, "Insert"},       {46, "Del"},    {91, "LWin"},
        {92, "RWin"},      {106, "Num *"},      {107, "Num +"},       {109, "Num -"}, {110, "Num Del"},
        {111, "Num /"},    {144, "Num Lock"},   {145, "Scroll Lock"}, {186, ";"},     {187, "+"},
        {188, ","},        {189, "-"},          {190, "."},           {191, "/"},     {192, "`"},
        {219, "["},        {220, "\\"},         {221, "]"},           {222, "'"},
    };
    return names;
}

}  // namespace

Hotkey ParseHotkey(QStringView stored) {
    const qsizetype comma = stored.indexOf(u',');
    if (comma < 0) {
        // With no comma, "3" gives modifiers 3 and key 0, a hotkey that never matches.
        return {leadingNumber(stored), 0};
    }
    // "2,88" gives Ctrl (2) with code 88. In "2,88,5", leadingNumber stops at the second comma, so
    // the key is still 88.
    return {leadingNumber(stored.left(comma)), leadingNumber(stored.mid(comma + 1))};
}

Hotkey ReadHotkey(const QString& file, const ProfileKey& key) {
    return ParseHotkey(settings::readSetting(file, key));
}

Hotkeys ReadHotkeys() {
    return ReadHotkeys(settings::programStatisticFilePath());
}

Hotkeys ReadHotkeys(const QString& file) {
    return {ReadHotkey(file, settings::program::kBossKey),
            ReadHotkey(file, settings::program::kWindowSwitchKey),
            ReadHotkey(file, settings::program::kSoundKey)};
}

QString KeyName(int virtualKey) {
    if ((virtualKey >= VK_0 && virtualKey <= VK_9) || (virtualKey >= VK_A && virtualKey <= VK_Z)) {
        // Digit and letter codes are their own characters, so the code itself becomes the name.
        return QString(QChar(virtualKey));
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        return QStringLiteral("Num %1").arg(virtualKey - VK_NUMPAD0);
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) {
        return QStringLiteral("F%1").arg(virtualKey - VK_F1 + 1);
    }
    // Any other code missing from the table yields an empty QString from QHash::value.
    return namedKeys().value(virtualKey);
}

QString ModifierPrefix(int modifiers) {
    QString text;
    if (modifiers & ModifierCtrl) {
        text += QStringLiteral("Ctrl  +  ");
    }
    if (modifiers & ModifierShift) {
        text += QStringLiteral("Shift  +  ");
    }
    if (modifiers & ModifierAlt) {
        text += QStringLiteral("Alt  +  ");
    }
    return text;
}

QString HotkeyText(const Hotkey& hotkey) {
    // No key reads "无" whatever the modifiers, so a stored "3,0" also shows as "无".
    if (hotkey.virtualKey == 0) {
        return QStringLiteral("无");
    }
    return ModifierPrefix(hotkey.modifiers) + KeyName(hotkey.virtualKey);
}

bool MayUseKey(int virtualKey, bool windowSwitchKey) {
    const auto within = [virtualKey](int low, int high) { return virtualKey >= low && virtualKey <= high; };
    // Tab counts only when windowSwitchKey is set; every other code is decided by the same fixed
    // ranges for all three fields.
    return (windowSwitchKey && virtualKey == VK_TAB) || virtualKey == VK_CAPITAL || within(33, 40) ||
           virtualKey == VK_INSERT || within(48, 57) || within(65, 90) || within(96, 107) ||
           within(109, 122) || virtualKey == VK_NUMLOCK || within(186, 192) || within(219, 222);
}
