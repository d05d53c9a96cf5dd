#include "platform/keys.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr int kReadyTimeoutMs = 15000;
constexpr int kKeyTimeoutMs = 5000;

// A key-listener child: "listen" reports every key of the display, "edit" is a focused window
// echoing the keys it receives. Its output is read line by line as it comes.
class KeyListener {
public:
    explicit KeyListener(const QString& mode) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VEK_KEY_LISTENER), {mode});
        m_process.waitForStarted();
    }
    ~KeyListener() {
        m_process.kill();
        m_process.waitForFinished();
    }
    KeyListener(const KeyListener&) = delete;
    KeyListener& operator=(const KeyListener&) = delete;

    // The words of the next line that starts with `prefix`; the lines before it are passed over.
    std::optional<QStringList> next(const QStringList& prefix, int timeoutMs = kKeyTimeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QStringList words =
                    QString::fromUtf8(m_process.readLine()).trimmed().split(' ', Qt::SkipEmptyParts);
                if (words.mid(0, prefix.size()) == prefix) {
                    return words;
                }
            }
            if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
                return std::nullopt;
            }
            m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        }
    }

private:
    QProcess m_process;
};

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

// Puts the keyboard layout found at the start back at the end.
class LayoutRestorer {
public:
    LayoutRestorer() {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {"-query"});
        query.waitForFinished(10000);
        const auto match =
            QRegularExpression(QStringLiteral("^layout:\\s*(\\S+)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(query.readAllStandardOutput()));
        m_layout = match.hasMatch() ? match.captured(1) : QStringLiteral("us");
    }
    ~LayoutRestorer() { run(QStringLiteral("setxkbmap"), {m_layout}); }
    LayoutRestorer(const LayoutRestorer&) = delete;
    LayoutRestorer& operator=(const LayoutRestorer&) = delete;

private:
    QString m_layout;
};

// Releases what a test holds down, even when it fails halfway.
class HeldKey {
public:
    explicit HeldKey(const QString& key) : m_key(key) { m_held = xdotool({"keydown", m_key}); }
    ~HeldKey() { xdotool({"keyup", m_key}); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    bool held() const { return m_held; }

private:
    QString m_key;
    bool m_held;
};

struct Typed {
    const char* keys;  // as xdotool names them
    int virtualKey;
    int modifiers;
};

// The focused window belongs to one process, the listener is another with no window at all.
class GlobalKeys : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
        ASSERT_TRUE(m_focused.next({"ready"}, kReadyTimeoutMs)) << "the edit window never got the focus";
        ASSERT_TRUE(m_listener.next({"ready"}, kReadyTimeoutMs)) << "the listener did not start";
    }

    // The listener's "down" line for the key, checked against the modifier set; its last
    // word is CurrentModifiers() in the listener, the tracked set.
    void expectListenerSees(const Typed& typed) {
        SCOPED_TRACE(typed.keys);
        const auto down = m_listener.next({"down", QString::number(typed.virtualKey)});
        ASSERT_TRUE(down);
        EXPECT_EQ(down->value(2).toInt(), typed.modifiers);
        EXPECT_EQ(down->value(3).toInt(), typed.modifiers);
    }

    void expectFocusedWindowGets(const Typed& typed) {
        SCOPED_TRACE(typed.keys);
        const auto press = m_focused.next({"press", QString::number(typed.virtualKey)});
        ASSERT_TRUE(press) << "the key was taken from the focused window";
        EXPECT_EQ(press->value(3).toInt(), typed.modifiers);
    }

    KeyListener m_focused{QStringLiteral("edit")};
    KeyListener m_listener{QStringLiteral("listen")};
};

TEST_F(GlobalKeys, ListenerSeesKeysTypedIntoAnotherProcessWindowWhichStillGetsThem) {
    const Typed cases[] = {
        {"F10", 121, 0},    {"ctrl+q", 81, 2}, {"ctrl+shift+Tab", 9, 6}, {"alt+x", 88, 1},
        {"shift+a", 65, 4}, {"Escape", 27, 0}, {"Next", 34, 0},
    };
    for (const Typed& typed : cases) {
        ASSERT_TRUE(xdotool({"key", typed.keys}));
        expectListenerSees(typed);
        EXPECT_TRUE(m_listener.next({"up", QString::number(typed.virtualKey)})) << typed.keys;
        expectFocusedWindowGets(typed);
    }
    // X keeps this press from every window (it is a VT switch); the listener sees it all the same.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+F10"}));
    expectListenerSees({"ctrl+alt+F10", 121, 3});
    // Of the keys above only Alt+X and Shift+A type a character in a line edit.
    ASSERT_TRUE(xdotool({"key", "v"}));
    EXPECT_TRUE(m_focused.next({"text", "xAv"})) << "typed text did not arrive whole";
}

// xdotool presses Num_Lock for every keypad digit, which flips the lock, and xkb unlocks on
// the key's release rather than its press: only the server's own state gets every case right.
TEST_F(GlobalKeys, KeypadFollowsNumLockAsTheServerHasIt) {
    const Typed cases[] = {
        {"KP_5", 101, 0},     // the Num_Lock press before it locks
        {"KP_Home", 103, 0},  // the KP_7 key, NumLock still on
        {"KP_7", 103, 0},     // Num_Lock pressed again, but it unlocks only after KP_7
        {"KP_Home", 36, 0},   // NumLock off
        {"KP_Subtract", 109, 0},
    };
    // Start from NumLock off, whatever came before: with it on the server makes KP_Home KP_7.
    ASSERT_TRUE(xdotool({"key", "KP_Home"}));
    const auto probe = m_focused.next({"press"});
    ASSERT_TRUE(probe);
    if (probe->value(1) == "103") {
        ASSERT_TRUE(xdotool({"key", "Num_Lock"}));
    }
    for (const Typed& typed : cases) {
        ASSERT_TRUE(xdotool({"key", typed.keys}));
        expectListenerSees(typed);
        expectFocusedWindowGets(typed);
    }
}

TEST_F(GlobalKeys, BothFollowALayoutChangeAndNameShiftedDigitsByTheDigit) {
    if (QStandardPaths::findExecutable("setxkbmap").isEmpty()) {
        GTEST_SKIP() << "setxkbmap is not installed";
    }
    const LayoutRestorer restorer;
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {"fr"}));
    // On AZERTY 'a' sits where the US layout has 'q', and '&' shares its key with '1'. The
    // focused window must name the keys alike, or a hotkey captured there would never match.
    const Typed cases[] = {{"a", 65, 0}, {"ampersand", 49, 0}, {"shift+ampersand", 49, 4}};
    for (const Typed& typed : cases) {
        ASSERT_TRUE(xdotool({"key", typed.keys}));
        expectListenerSees(typed);
        expectFocusedWindowGets(typed);
    }
}

TEST_F(GlobalKeys, CurrentModifiersAsksTheServerWithoutAListener) {
    {
        const HeldKey ctrl(QStringLiteral("ctrl"));
        ASSERT_TRUE(ctrl.held());
        ASSERT_TRUE(xdotool({"key", "q"}));
        const auto press = m_focused.next({"press", "81"});
        ASSERT_TRUE(press);
        EXPECT_EQ(press->value(4).toInt(), 2);
    }
    ASSERT_TRUE(xdotool({"key", "q"}));
    const auto press = m_focused.next({"press", "81"});
    ASSERT_TRUE(press);
    EXPECT_EQ(press->value(4).toInt(), 0);
}

TEST_F(GlobalKeys, RealKeysCarryTheirScanCodeAndTheMarkerDoesNot) {
    const struct {
        const char* keys;
        int virtualKey;
        quint64 scanCode;
        quint64 extended;
    } cases[] = {
        {"F10", 121, 0x44, 0},     {"q", 81, 0x10, 0},          {"Home", 36, 0x47, 1},
        {"KP_Enter", 13, 0x1c, 1}, {"KP_Divide", 111, 0x35, 1},
    };
    ASSERT_EQ((LAUNCHER_MARKER >> 16) & 0xff, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(xdotool({"key", c.keys}));
        for (const char* kind : {"press", "release"}) {
            const auto line = m_focused.next({kind, QString::number(c.virtualKey)});
            ASSERT_TRUE(line) << kind;
            bool ok = false;
            const quint64 lParam = line->value(2).toULongLong(&ok, 16);
            ASSERT_TRUE(ok) << line->join(' ').toStdString();
            const quint64 released = QString(kind) == "release";
            EXPECT_EQ(lParam & 0xffff, 1u);
            EXPECT_EQ((lParam >> 16) & 0xff, c.scanCode);
            EXPECT_EQ((lParam >> 24) & 1, c.extended);
            EXPECT_EQ((lParam >> 30) & 1, released);
            EXPECT_EQ((lParam >> 31) & 1, released);
            EXPECT_NE(lParam, LAUNCHER_MARKER);
        }
    }
}

}  // namespace
