/*
 * Pins down ChromiumFlags, which turns a switch list and engine settings into command-line flags,
 * and MergeChromiumFlags, which adds those flags to an existing flag text.
 */
#include "ChromiumFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(ChromiumFlags, KeepTheSwitchOrderThenLanguageAndLogLevel) {
    CefSettings settings;
    settings.locale = "zh-CN";
    settings.log_severity = LOGSEVERITY_ERROR;
    const QStringList flags =
        ChromiumFlags({{"user-data-dir", "/home/p/a b/User Data"}, {"disable-web-security", {}}}, settings);
    // Switches come first in their own order, then --lang from the locale, then logging; a value
    // with a blank is not quoted at this stage.
    EXPECT_EQ(flags, (QStringList{"--user-data-dir=/home/p/a b/User Data", "--disable-web-security",
                                  "--lang=zh-CN", "--enable-logging", "--log-level=2"}));
}

TEST(ChromiumFlags, LeaveLoggingAloneUnlessAsked) {
    // Default and disabled severity add no logging flags, while ERROR gives level 2 above and INFO
    // gives level 0 below.
    for (int severity : {LOGSEVERITY_DEFAULT, LOGSEVERITY_DISABLE}) {
        CefSettings settings;
        settings.log_severity = severity;
        EXPECT_TRUE(ChromiumFlags({}, settings).isEmpty()) << severity;
    }
    CefSettings verbose;
    verbose.log_severity = LOGSEVERITY_INFO;
    EXPECT_EQ(ChromiumFlags({}, verbose), (QStringList{"--enable-logging", "--log-level=0"}));
}

TEST(ChromiumFlags, WithoutTheSandboxNoUnsandboxedZygoteIsKept) {
    CefSettings settings;
    settings.no_sandbox = 1;
    EXPECT_EQ(ChromiumFlags({}, settings), QStringList{"--no-unsandboxed-zygote"});
}

TEST(ChromiumFlags, MergeAfterTheUsersOwnAndQuoteBlanks) {
    EXPECT_EQ(MergeChromiumFlags("--disable-gpu ", {"--lang=zh-CN", "--user-data-dir=/a b/c"}),
              QByteArray("--disable-gpu --lang=zh-CN \"--user-data-dir=/a b/c\""));
    EXPECT_EQ(MergeChromiumFlags({}, {"--x"}), QByteArray("--x"));
    EXPECT_EQ(MergeChromiumFlags("--y", {}), QByteArray("--y"));
}

TEST(ChromiumFlags, AreNotRepeatedForALauncherStartedByAnother) {
    const QStringList flags{"--lang=zh-CN", "--user-data-dir=/a b/c", "--x"};
    const QByteArray once = MergeChromiumFlags("--disable-gpu", flags);
    // Merging again adds nothing because each flag is already present. A flag counts as present
    // only in the same exact form, so --x is still added after --x=1.
    EXPECT_EQ(MergeChromiumFlags(once, flags), once);
    EXPECT_EQ(MergeChromiumFlags("--x=1", {"--x"}), QByteArray("--x=1 --x"));
}

}  // namespace
