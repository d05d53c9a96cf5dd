// The window layer between real processes: each test drives window agents (one window each,
// in a process of its own) through their line commands and checks what they report.
#include "WaitUntil.h"
#include "WindowAgent.h"
#include "XWindows.h"
#include "platform/x11/WindowMessages.h"

#include <QElapsedTimer>
#include <QRect>
#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr quint64 kLowWord = 0x123456789ABCDEF0;
constexpr quint64 kHighWord = 0xFEDCBA9876543210;

class XDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    }
};

using PostedMessages = XDisplayTest;
using CopyData = XDisplayTest;
using ForeignWindows = XDisplayTest;
using FindWindows = XDisplayTest;
using WindowWatch = XDisplayTest;

TEST_F(PostedMessages, CarryFull64BitValuesBothWaysAndToTheSendersOwnWindow) {
    Agent a("A"), b("B");
    ASSERT_NE(a.handle(), 0u);
    ASSERT_NE(b.handle(), 0u);
    const QString values = QStringLiteral("%1 %2").arg(kLowWord).arg(kHighWord);

    EXPECT_EQ(a.ask("post " + b.id() + " 1025 " + values), "post 1");
    EXPECT_EQ(b.take("msg"), "msg 1025 " + values);
    EXPECT_EQ(b.ask("post " + a.id() + " 1038 " + values), "post 1");
    EXPECT_EQ(a.take("msg"), "msg 1038 " + values);
    EXPECT_EQ(a.ask("post " + a.id() + " 1037 0 0"), "post 1");
    EXPECT_EQ(a.take("msg"), "msg 1037 0 0");
}

TEST_F(PostedMessages, ABurstArrivesCompleteAndInOrder) {
    Agent a("A"), b("B");
    QString burst;
    for (int i = 0; i < 200; ++i) {
        burst += QStringLiteral("post %1 1029 %2 %3\n").arg(b.id()).arg(i).arg(199 - i);
    }
    a.send(burst.chopped(1));
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(a.take("post"), "post 1") << i;
        ASSERT_EQ(b.take("msg"), QStringLiteral("msg 1029 %1 %2").arg(i).arg(199 - i));
    }
}

TEST_F(PostedMessages, ToAGoneWindowFail) {
    Agent a("A");
    WindowHandle gone;
    {
        Agent b("B");
        gone = b.handle();
    }
    EXPECT_EQ(a.ask(QStringLiteral("post %1 1025 1 2").arg(gone)), "post 0");
    EXPECT_EQ(a.ask("post 0 1025 1 2"), "post 0");
}

// After its first post a window is taken to be alive until its destruction is heard of: a
// destruction that never reached the poster would leave every later post "delivered".
TEST_F(PostedMessages, ToAWindowThatWentAfterEarlierPostsFailOnceItsDestructionIsHeard) {
    Agent a("A");
    WindowHandle gone;
    {
        Agent b("B");
        gone = b.handle();
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(a.ask(QStringLiteral("post %1 1025 %2 0").arg(gone).arg(i)), "post 1");
            ASSERT_EQ(b.take("msg"), QStringLiteral("msg 1025 %1 0").arg(i));
        }
    }
    // The kill has ended b's process; the server may still be tearing its windows down.
    EXPECT_TRUE(waitUntil([&] { return a.ask(QStringLiteral("post %1 1025 9 0").arg(gone)) == "post 0"; }));
    EXPECT_EQ(a.ask(QStringLiteral("post %1 1025 10 0").arg(gone)), "post 0");
}

TEST_F(PostedMessages, LocalOnlyNumbersAreDroppedFromOutsideButDeliveredWithin) {
    Agent a("A"), b("B");
    ASSERT_EQ(a.ask("keeplocal 1034"), "keeplocal");

    EXPECT_EQ(b.ask("post " + a.id() + " 1034 0 140737488355328"), "post 1");
    EXPECT_EQ(b.ask("post " + a.id() + " 1025 1 2"), "post 1");
    // Posts arrive in order: the first one to show up proves the forged one was dropped.
    EXPECT_EQ(a.take("msg"), "msg 1025 1 2");

    EXPECT_EQ(a.ask("postlocal " + a.id() + " 1034 0 42"), "postlocal");
    EXPECT_EQ(a.take("msg"), "msg 1034 0 42");
}

TEST_F(CopyData, AnswersAcceptedOnceThenRefused) {
    Agent main("Main"), login("Login");
    const QString to = "copydata " + main.id();

    EXPECT_EQ(numbersOf(login.ask(to + " S1-alice 2000")).value(0), 1);
    EXPECT_EQ(main.take("data"), "data 0 18 S1-alice");
    EXPECT_EQ(numbersOf(login.ask(to + " S1-alice 2000")).value(0), 0);
    EXPECT_EQ(numbersOf(login.ask(to + " S2-alice 2000")).value(0), 1);
    ASSERT_EQ(main.ask("refuse S3-bob"), "refuse");
    EXPECT_EQ(numbersOf(login.ask(to + " S3-bob 2000")).value(0), 0);
}

TEST_F(CopyData, CarriesLongTextsIntactUpToTheLimit) {
    Agent main("Main"), login("Login");
    const QString to = "copydata " + main.id() + ' ';

    QString cjk;
    for (int i = 0; i < 8191; ++i) {
        cjk += QChar(0x4E00 + i % 0x5000);
    }
    EXPECT_EQ(numbersOf(login.ask(to + cjk + " 5000")).value(0), 1);
    EXPECT_EQ(main.take("data"), "data 0 16384 " + cjk);

    // UTF-16 with its zero: exactly the limit arrives, one character more is refused unsent.
    const QString largest(kMaxCopyDataBytes / 2 - 1, 'a');
    EXPECT_EQ(numbersOf(login.ask(to + largest + " 5000", 10000)).value(0), 1);
    EXPECT_EQ(main.take("data"), QStringLiteral("data 0 %1 ").arg(kMaxCopyDataBytes) + largest);
    EXPECT_EQ(numbersOf(login.ask(to + largest + "b 5000")).value(0), 0);
    EXPECT_EQ(numbersOf(login.ask(to + "after 5000")).value(0), 1);
    EXPECT_EQ(main.take("data"), "data 0 12 after");
}

TEST_F(CopyData, GivesUpAfterTheTimeoutWhenTheTargetHangs) {
    Agent main("Main"), login("Login");
    ASSERT_EQ(main.ask("busy 2000"), "busy");

    const QList<qint64> answer = numbersOf(login.ask("copydata " + main.id() + " S1-alice 700"));
    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[0], 0);
    EXPECT_GE(answer[1], 690);
    EXPECT_LT(answer[1], 1200);
    // The late request finds its sender gone and is dropped; the target serves the next one.
    EXPECT_EQ(numbersOf(login.ask("copydata " + main.id() + " S2-alice 5000")).value(0), 1);
    EXPECT_EQ(main.take("data"), "data 0 18 S2-alice");
}

TEST_F(CopyData, ReturnsPromptlyWhenTheTargetDiesWhileTheSenderWaits) {
    Agent main("Main"), login("Login");
    ASSERT_EQ(main.ask("stall 5000"), "stall");
    login.send("copydata " + main.id() + " S1-alice 5000");
    ASSERT_EQ(main.take("data"), "data 0 18 S1-alice");

    QElapsedTimer sinceKill;
    sinceKill.start();
    main.kill();
    EXPECT_EQ(numbersOf(login.take("copydata")).value(0), 0);
    EXPECT_LT(sinceKill.elapsed(), 1000);
    EXPECT_EQ(numbersOf(login.ask("copydata " + main.id() + " S1-alice 5000")).value(0), 0);
}

TEST_F(ForeignWindows, WindowShownRightAfterAttachingKeepsItsPlace) {
    Agent main("Main"), page("Page", "Frame", true);
    ASSERT_EQ(page.ask("attach " + main.id() + " 20 40 show"), "attach 1");
    ASSERT_TRUE(waitUntil([&] { return main.ask("mapped " + page.id()) == "mapped 1"; }));
    EXPECT_TRUE(waitUntil([&] {
        return rectOf(main, page.handle()).topLeft() ==
               rectOf(main, main.handle()).topLeft() + QPoint(20, 40);
    }));
}

TEST_F(ForeignWindows, AttachedWindowIsPlacedMovedHiddenShownAndDetachedByTheOtherProcess) {
    Agent main("Main"), page("Page", "Frame", true);
    ASSERT_EQ(page.ask("attach " + main.id() + " 4 30"), "attach 1");
    ASSERT_EQ(page.ask("show"), "show");
    const QString pageId = page.id();
    // As the page frame does, to learn when the main window's death takes its window along.
    ASSERT_EQ(page.ask("watch " + pageId), "watch 1");
    ASSERT_TRUE(waitUntil([&] { return main.ask("mapped " + pageId) == "mapped 1"; }));

    EXPECT_EQ(treePlaceOf(page.handle()).parent, main.handle());
    // Against the main window's place now: a window manager moves it when it frames it.
    const auto placedInMain = [&](QPoint offset, QSize size) {
        return waitUntil([&] {
            const QRect mainRect = rectOf(main, main.handle());
            return rectOf(main, page.handle()) == QRect(mainRect.topLeft() + offset, size);
        });
    };
    EXPECT_TRUE(placedInMain({4, 30}, {400, 300}));

    EXPECT_EQ(main.ask("move " + pageId + " 10 40 200 150"), "move 1");
    EXPECT_TRUE(placedInMain({10, 40}, {200, 150}));
    EXPECT_EQ(main.ask("showwindow " + pageId + " 0"), "showwindow 1");
    EXPECT_EQ(main.ask("mapped " + pageId), "mapped 0");
    EXPECT_EQ(main.ask("showwindow " + pageId + " 1"), "showwindow 1");
    EXPECT_EQ(main.ask("mapped " + pageId), "mapped 1");

    // Qt would leave the focus with the container; the page takes it on a press. The main
    // window has it first, the way a window manager gives it to a new window in its own time.
    ASSERT_EQ(main.ask("activate " + main.id()), "activate 1");
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == main.handle(); }));
    ASSERT_TRUE(clickInWindow(XWindow{pageId, rectOf(main, page.handle())}, QPoint(20, 20)));
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == page.handle(); }))
        << "focus on " << focusedWindow() << ", page " << page.handle();

    // Hidden first, as the main window detaches a tab it closes: a window manager would take a
    // shown one for a new window of its own and frame it.
    EXPECT_EQ(main.ask("showwindow " + pageId + " 0"), "showwindow 1");
    EXPECT_EQ(main.ask("detach " + pageId + " 10 40"), "detach 1");
    const TreePlace place = treePlaceOf(page.handle());
    EXPECT_EQ(place.parent, place.root);
    EXPECT_EQ(rectOf(main, page.handle()), QRect(10, 40, 200, 150));
}

TEST_F(ForeignWindows, ActivateRaisesAndFocusesAnotherProcesssWindow) {
    Agent a("A"), b("B");
    EXPECT_EQ(b.ask("activate " + a.id()), "activate 1");
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == a.handle(); }));
    EXPECT_EQ(a.ask("activate " + b.id()), "activate 1");
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == b.handle(); }));
}

TEST_F(FindWindows, MatchesClassAndExactTitleHiddenWindowsIncluded) {
    Agent shown("Vektra", "#32770"), hidden("Vektra", "#32770", true), other("Vektra", "Other"),
        message("来自网页的消息", "#32770");

    const QList<qint64> found = numbersOf(shown.ask("find #32770 Vektra"));
    EXPECT_EQ(QSet<qint64>(found.begin(), found.end()), (QSet<qint64>{shown.handle(), hidden.handle()}));
    EXPECT_EQ(shown.ask("find #32770 vektra"), "find");
    EXPECT_EQ(other.ask("find #32770 来自网页的消息"), "find " + message.id());
}

TEST_F(WindowWatch, ReportsAnotherProcesssWindowGoneWithItsProcess) {
    Agent main("Main"), page("Page");
    ASSERT_EQ(page.ask("watch " + main.id()), "watch 1");
    main.kill();
    EXPECT_EQ(page.take("destroyed"), "destroyed " + main.id());
    EXPECT_EQ(page.ask("iswindow " + main.id()), "iswindow 0");
    EXPECT_EQ(page.ask("watch " + main.id()), "watch 0");
}

TEST_F(WindowWatch, ReportsTheOwnWindowDestroyedWithTheWindowItIsAttachedTo) {
    Agent main("Main"), page("Page", "Frame", true);
    ASSERT_EQ(page.ask("attach " + main.id() + " 4 30"), "attach 1");
    ASSERT_EQ(page.ask("show"), "show");
    ASSERT_EQ(page.ask("watch " + page.id()), "watch 1");

    main.kill();
    EXPECT_EQ(page.take("destroyed"), "destroyed " + page.id());
    EXPECT_EQ(page.ask("iswindow " + page.id()), "iswindow 0");
}

}  // namespace
