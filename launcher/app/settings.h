#pragma once

#include <QString>
#include <QStringView>

// Where the launcher keeps its state, and the formats of its profile files.

// One key of a profile file: where it lives, what a missing key reads as, and how many
// characters a read keeps.
struct ProfileKey {
    QStringView section;
    QStringView key;
    QStringView defaultValue;
    int maxChars;
};

namespace settings {

// "Oraven.ini" beside the program: read only.
inline constexpr QStringView kProgramSettingsFile = u"Oraven.ini";
inline constexpr QStringView kLoginSection = u"Login";
inline constexpr QStringView kLoginUrlKey = u"loginUrl";

// Both statistics files share this name and their section.
inline constexpr QStringView kStatisticFile = u"Statistic.ini";
inline constexpr QStringView kStatisticSection = u"vek";

// The user statistics file, below the local application data folder.
namespace user {
inline constexpr ProfileKey kPortalStarts{kStatisticSection, u"Vantor", u"0", 31};
inline constexpr ProfileKey kInstallStarts{kStatisticSection, u"Inst", u"0", 31};
inline constexpr ProfileKey kUninstallStarts{kStatisticSection, u"UnInst", u"0", 31};
inline constexpr ProfileKey kGameStarts{kStatisticSection, u"Game", u"0", 31};
inline constexpr ProfileKey kUpdates{kStatisticSection, u"Update", u"0", 31};
inline constexpr ProfileKey kInstallDay{kStatisticSection, u"installDay", u"", 31};
inline constexpr ProfileKey kLastActiveDate{kStatisticSection, u"lstTime", u"0", 15};
inline constexpr ProfileKey kKeepDays{kStatisticSection, u"keepdays", u"1", 31};
inline constexpr ProfileKey kWeekdays{kStatisticSection, u"weekdays", u"0", 31};
}  // namespace user

// The program-folder statistics file: notice state and hotkeys.
namespace program {
inline constexpr ProfileKey kNoticeRecord{kStatisticSection, u"PopInfo", u"", 1023};
inline constexpr ProfileKey kNoticeEnabled{kStatisticSection, u"PopEnable", u"", 31};
inline constexpr ProfileKey kBossKey{kStatisticSection, u"ShortKey", u"0,121", 31};
inline constexpr ProfileKey kWindowSwitchKey{kStatisticSection, u"AltWndKey", u"2,9", 31};
inline constexpr ProfileKey kSoundKey{kStatisticSection, u"SndKey", u"2,81", 31};
}  // namespace program

// Registry keys (below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE).
inline constexpr QStringView kDeviceIdKey = u"Software\\Vantor\\Kestrel";
inline constexpr QStringView kUrlProtocolKey = u"SOFTWARE\\Classes\\vekvantor";
inline constexpr QStringView kMachineKey = u"Software\\Vantor\\Halvard\\vek";

// Folder and file names below the special folders and the program folder.
inline constexpr QStringView kDataFolder = u"VantorKestrel";
inline constexpr QStringView kBrowserCacheFolder = u"vek/cache";
inline constexpr QStringView kBrowserLogFile = u"vek/debug.log";
inline constexpr QStringView kBrowserUserDataFolder = u"vek/User Data";
inline constexpr QStringView kDumpFolder = u"Vantor/dump";
inline constexpr QStringView kUserStatisticFolder = u"Vantor/Halvard";
inline constexpr QStringView kRemoteConfigFile = u"Configvek.htm";
inline constexpr QStringView kNoticeImageFile = u"PopWnd.jpg";
inline constexpr QStringView kUpdaterProgram = u"Update";
inline constexpr QStringView kCrashReporterProgram = u"Mendrel";
inline constexpr QStringView kUninstallerProgram = u"unins000";

// The user statistics file's path; its folder chain is created when missing.
QString userStatisticFilePath();
// The program-folder statistics file's path; empty when the program path is unusable.
QString programStatisticFilePath();

QString readSetting(const QString& file, const ProfileKey& key);
bool writeSetting(const QString& file, const ProfileKey& key, QStringView value);

// A counter: the leading signed decimal digits of the stored text; anything else reads as 0.
qint32 readCounter(const QString& file, const ProfileKey& key);
// The 7-bit week mask: bit 0 today, bit n n days ago. A value above 128 reads as 0.
quint32 readWeekdays(const QString& file);

}  // namespace settings
