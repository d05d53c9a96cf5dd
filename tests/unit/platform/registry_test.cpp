/*
 * Tests Registry, which keeps the values for each root in its own JSON file under the config
 * folder, HKCU or HKLM in .config/Vantor/registry. The damaged-file rows show the layout: a
 * top-level object keyed by full key path, with each key an object of named values carrying type
 * and data fields. Tests write through one Registry and read through another, then check values,
 * key existence, file contents or untouched bytes. They cover case-insensitive names, deleteTree,
 * damaged and unparsed files, writers in other processes, a blocked config folder, the size cap
 * from state_file, and non-plain files planted at the path.
 */
#include "platform/registry.h"

#include "HostileFiles.h"
#include "TempHome.h"
#include "WriterProcesses.h"
#include "platform/state_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <string>

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a RegistryValue in failure messages as its type and content.
void PrintTo(const RegistryValue& value, std::ostream* out) {
    // Any type other than String prints as a DWORD number.
    if (value.type == RegistryValue::Type::String) {
        *out << "REG_SZ \"" << value.text.toStdString() << '"';
    } else {
        *out << "REG_DWORD " << value.number;
    }
}

namespace {

using namespace std::string_literals;

// Paths relative to the temporary home, read back directly to inspect the stored JSON.
const QString kUserFile = QStringLiteral(".config/Vantor/registry/HKCU");
const QString kMachineFile = QStringLiteral(".config/Vantor/registry/HKLM");

// Builders for expected values; the field a type does not use is left empty or zero.
RegistryValue text(const QString& text) {
    return {RegistryValue::Type::String, text, 0};
}
RegistryValue dword(quint32 number) {
    return {RegistryValue::Type::Dword, {}, number};
}

// Picks setString or setDword by the value's type, so one table can drive both setters.
bool store(Registry& registry, const QString& key, const QString& name, const RegistryValue& value) {
    return value.type == RegistryValue::Type::String ? registry.setString(key, name, value.text)
                                                     : registry.setDword(key, name, value.number);
}

class RegistryTest : public testing::Test {
protected:
    TempHome home;
};

struct RoundTripCase {
    const char* name;
    QString key;
    QString valueName;
    RegistryValue value;
};

class RegistryRoundTrip : public testing::TestWithParam<RoundTripCase> {
protected:
    TempHome home;
};

TEST_P(RegistryRoundTrip, ReadsBackWhatWasWritten) {
    const RoundTripCase& row = GetParam();
    Registry writer(RegistryRoot::CurrentUser);
    // A neighbouring value written first must survive the write under test.
    ASSERT_TRUE(writer.setString("Software\\Other", "Neighbour", "stays"));
    ASSERT_TRUE(store(writer, row.key, row.valueName, row.value));

    // A separate const Registry reads the value back, so the result does not come from the writer
    // object.
    const Registry reader(RegistryRoot::CurrentUser);
    EXPECT_EQ(reader.value(row.key, row.valueName), row.value);
    EXPECT_EQ(reader.value("Software\\Other", "Neighbour"), text("stays"));
    // Software exists because the neighbour key lies below it, including in the DwordOnRootKey
    // row, which writes to the root key "".
    EXPECT_TRUE(reader.keyExists("Software"));
}

// Rows cover the default value with its empty name, quotes and backslashes, control characters, an
// embedded NUL kept by the explicit length 4, lone surrogates, and both DWORD extremes.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRoundTrip,
    testing::Values(RoundTripCase{"DefaultValue", "Software\\Vantor\\Kestrel", "", text("/opt/vek")},
                    RoundTripCase{"EmptyString", "Software\\Vantor", "Empty", text("")},
                    RoundTripCase{"QuotesAndBackslashes", "Software\\Vantor", "Path",
                                  text(R"(say "hi" \\server\share\)")},
                    RoundTripCase{"LineBreaksAndControls", "Software\\Vantor", "Lines",
                                  text("one\r\ntwo\nthree\r\t\x01\x1f")},
                    RoundTripCase{"EmbeddedNul", "Software\\Vantor", "Nul",
                                  text(QStringView(u"a\0b\0", 4).toString())},
                    RoundTripCase{"Cjk", "Software\\Vantor", "Menu", text(QStringLiteral("登录器 Vektra 😀"))},
                    RoundTripCase{"LoneSurrogates", "Software\\Vantor", "Broken",
                                  text(QString(QChar(0xD800)) + u'x' + QChar(0xDFFF))},
                    RoundTripCase{"OddValueName", "Software\\Vantor", R"(a\b "c" 登录)", text("x")},
                    // A key a keyed lookup in the parsed file would miss.
                    RoundTripCase{"LatinLetterThenALongRunOfOthers",
                                  QStringLiteral("Ã中中中中中中中中中中中中中中中中"), "Name", text("x")},
                    RoundTripCase{"DwordZero", "Software\\Vantor", "Zero", dword(0)},
                    RoundTripCase{"DwordMax", "Software\\Vantor", "Max", dword(0xFFFFFFFFu)},
                    RoundTripCase{"DwordOnRootKey", "", "OnRoot", dword(3014)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, OverwritingAValueKeepsEverythingElse) {
    Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.setString("Software\\Vantor", "Kept", "one"));
    ASSERT_TRUE(registry.setString("Software\\Vantor\\Sub", "", "two"));
    ASSERT_TRUE(registry.setString("Software\\Vantor", "Changed", "text first"));
    // The same name was first a string, and this setDword replaces both its type and its data.
    ASSERT_TRUE(registry.setDword("Software\\Vantor", "Changed", 7));

    EXPECT_EQ(registry.value("Software\\Vantor", "Changed"), dword(7));
    EXPECT_EQ(registry.value("Software\\Vantor", "Kept"), text("one"));
    EXPECT_EQ(registry.value("Software\\Vantor\\Sub", ""), text("two"));
    EXPECT_EQ(registry.value("Software\\Vantor", "Absent"), std::nullopt);
    // Software\Vantor exists but has no default value, so the empty name reads as absent.
    EXPECT_EQ(registry.value("Software\\Vantor", ""), std::nullopt);
    // A name present under one key is absent under a key that was never written.
    EXPECT_EQ(registry.value("Software\\Absent", "Kept"), std::nullopt);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.setString("Software\\Vantor\\Kestrel", "DeviceId", "first"));
    // Creates Sub below the existing key. The stored path reuses the existing parents' spelling
    // and adds Sub as given.
    ASSERT_TRUE(registry.setString("SOFTWARE\\vantor\\KESTREL\\Sub", "DEVICEID", "second"));
    // This write reaches the first value despite the different casing, so it replaces the data
    // while the file keeps the spelling DeviceId.
    ASSERT_TRUE(registry.setString("software\\VANTOR\\kestrel", "DEVICEID", "third"));

    EXPECT_TRUE(registry.keyExists("software\\vantor\\kestrel\\sub"));
    EXPECT_EQ(registry.value("sOfTwArE\\VaNtOr\\KeStReL", "deviceid"), text("third"));
    EXPECT_EQ(registry.value("Software\\Vantor\\Kestrel\\Sub", "DeviceId"), text("second"));

    const QByteArray file = home.readFile(kUserFile);
    EXPECT_TRUE(file.contains(R"("Software\\Vantor\\Kestrel\\Sub")")) << file.toStdString();
    EXPECT_FALSE(file.contains("VANTOR") || file.contains("vantor")) << file.toStdString();
    EXPECT_EQ(file.count("DEVICEID"), 1) << file.toStdString();  // only the sub-key's own value
}

TEST_F(RegistryTest, DeleteTreeRemovesTheKeyAndItsSubKeysOnly) {
    Registry registry(RegistryRoot::LocalMachine);
    ASSERT_TRUE(registry.setString("Software\\Vek", "Value", "gone"));
    ASSERT_TRUE(registry.setDword("Software\\Vek\\Sub\\Deep", "Value", 1));
    ASSERT_TRUE(registry.setString("Software\\Vek2", "Value", "kept"));
    ASSERT_TRUE(registry.setString("Software\\Ve", "Value", "kept too"));

    // deleteTree matches without case and removes the key together with every key whose path
    // continues below it. Vek2 and Ve share letters with Vek but are not below Software\Vek.
    EXPECT_TRUE(registry.deleteTree("SOFTWARE\\vek"));

    EXPECT_FALSE(registry.keyExists("Software\\Vek"));
    EXPECT_FALSE(registry.keyExists("Software\\Vek\\Sub"));
    EXPECT_FALSE(registry.keyExists("Software\\Vek\\Sub\\Deep"));
    EXPECT_EQ(registry.value("Software\\Vek", "Value"), std::nullopt);
    EXPECT_EQ(registry.value("Software\\Vek2", "Value"), text("kept"));
    EXPECT_EQ(registry.value("Software\\Ve", "Value"), text("kept too"));
    // Software survives because Vek2 and Ve are still below it.
    EXPECT_TRUE(registry.keyExists("Software"));
    // Deleting a key that is already gone returns false, and so does deleting the root key "".
    EXPECT_FALSE(registry.deleteTree("Software\\Vek"));
    EXPECT_FALSE(registry.deleteTree(""));
}

TEST_F(RegistryTest, RootsAreSeparateFilesBelowTheConfigFolder) {
    Registry user(RegistryRoot::CurrentUser);
    Registry machine(RegistryRoot::LocalMachine);
    ASSERT_TRUE(user.setString("Software\\Vantor", "Where", "user"));
    ASSERT_TRUE(machine.setString("Software\\Vantor", "Where", "machine"));

    EXPECT_EQ(user.value("Software\\Vantor", "Where"), text("user"));
    EXPECT_EQ(machine.value("Software\\Vantor", "Where"), text("machine"));
    EXPECT_TRUE(home.readFile(kUserFile).contains("\"user\""));
    EXPECT_TRUE(home.readFile(kMachineFile).contains("\"machine\""));

    // The folder is looked up on every call.
    const QString elsewhere = home.filePath("elsewhere");
    // XDG_CONFIG_HOME now points into an empty folder, so the existing user file is no longer
    // found and the next write creates a new file there.
    qputenv("XDG_CONFIG_HOME", elsewhere.toLocal8Bit());
    EXPECT_FALSE(user.keyExists("Software\\Vantor"));
    ASSERT_TRUE(user.setDword("Software\\Vantor", "Where", 2));
    EXPECT_TRUE(QFile::exists(elsewhere + "/Vantor/registry/HKCU"));
}

struct DamagedCase {
    const char* name;
    QByteArray content;
};

class RegistryDamagedFile : public testing::TestWithParam<DamagedCase> {
protected:
    TempHome home;
};

TEST_P(RegistryDamagedFile, ReadsAsAbsentAndCanBeWrittenAgain) {
    home.writeFile(kUserFile, GetParam().content);
    Registry registry(RegistryRoot::CurrentUser);

    // The file parses but its entries are malformed, so every lookup reads as absent.
    EXPECT_EQ(registry.value("Software\\Vantor", "Kept"), std::nullopt);
    EXPECT_EQ(registry.value("Software\\Bad", ""), std::nullopt);
    EXPECT_FALSE(registry.keyExists("Software\\Bad"));

    // A write still succeeds, and a new Registry sees it as well.
    ASSERT_TRUE(registry.setString("Software\\Vantor", "New", "written"));
    EXPECT_EQ(registry.value("Software\\Vantor", "New"), text("written"));
    EXPECT_EQ(Registry(RegistryRoot::CurrentUser).value("Software\\Vantor", "New"), text("written"));

    // What the write did not understand it still carries, entry by entry.
    const QJsonObject before = QJsonDocument::fromJson(GetParam().content).object();
    const QJsonObject after = QJsonDocument::fromJson(home.readFile(kUserFile)).object();
    for (auto key = before.begin(); key != before.end(); ++key) {
        // Entries that are not objects must be copied unchanged. For object entries, each value
        // inside must be kept, whether understood or not.
        if (!key.value().isObject()) {
            EXPECT_EQ(after.value(key.key()), key.value()) << key.key().toStdString();
            continue;
        }
        const QJsonObject values = key.value().toObject();
        for (auto value = values.begin(); value != values.end(); ++value) {
            EXPECT_EQ(after.value(key.key()).toObject().value(value.key()), value.value())
                << key.key().toStdString() << " " << value.key().toStdString();
        }
    }
}

// The Empty row is rewritten here, while BlanksOnly in the unparsed table is refused. fromJson of
// empty content yields an empty object, so the loop checks nothing for that row. DwordTooBig holds
// 4294967296, one past the largest DWORD.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryDamagedFile,
    testing::Values(
        DamagedCase{"Empty", ""}, DamagedCase{"KeyNotAnObject", R"({"Software\\Bad": 5})"},
        DamagedCase{"ValueNotAnObject", R"({"Software\\Vantor": {"Kept": "text"}})"},
        DamagedCase{"UnknownType", R"({"Software\\Vantor": {"Kept": {"type": "REG_BINARY", "data": "00"}}})"},
        DamagedCase{"StringAsNumber", R"({"Software\\Vantor": {"Kept": {"type": "REG_SZ", "data": 5}}})"},
        DamagedCase{"DwordAsText", R"({"Software\\Vantor": {"Kept": {"type": "REG_DWORD", "data": "7"}}})"},
        DamagedCase{"DwordNegative", R"({"Software\\Vantor": {"Kept": {"type": "REG_DWORD", "data": -1}}})"},
        DamagedCase{"DwordTooBig",
                    R"({"Software\\Vantor": {"Kept": {"type": "REG_DWORD", "data": 4294967296}}})"},
        DamagedCase{"DwordFraction",
                    R"({"Software\\Vantor": {"Kept": {"type": "REG_DWORD", "data": 1.5}}})"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

class RegistryUnparsedFile : public testing::TestWithParam<DamagedCase> {
protected:
    TempHome home;
};

// A file that does not parse may still hold the player's keys; rewritten, it would hold only the
// new one.
TEST_P(RegistryUnparsedFile, ReadsAsAbsentAndIsNeverWrittenOver) {
    const QByteArray content = GetParam().content;
    home.writeFile(kUserFile, content);
    Registry registry(RegistryRoot::CurrentUser);

    EXPECT_EQ(registry.value("Software\\Vantor", "Kept"), std::nullopt);
    EXPECT_FALSE(registry.keyExists("Software\\Vantor"));
    // Every write, including one to another key and a delete, returns false.
    EXPECT_FALSE(registry.setString("Software\\Vantor", "New", "written"));
    EXPECT_FALSE(registry.setDword("Other", "Number", 1));
    EXPECT_FALSE(registry.deleteTree("Software\\Vantor"));
    EXPECT_EQ(home.readFile(kUserFile), content);
    // The folder holds only the file and its lock file, so a refused write leaves no other file
    // behind.
    EXPECT_EQ(QDir(QFileInfo(home.filePath(kUserFile)).path()).entryList(QDir::Files),
              QStringList({"HKCU", "HKCU.lock"}));
}

// The Garbage row is built from a std::string literal so its bytes after the embedded NUL are
// kept, since a plain character pointer would end there. A valid object followed by more text
// counts as unparsed.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistryUnparsedFile,
    testing::Values(DamagedCase{"Garbage", QByteArray::fromStdString("\xff\xfe\0{{{ not json"s)},
                    DamagedCase{"Truncated", R"({"Software\\Vantor": {"Kept": {"type": "REG_SZ", "da)"},
                    DamagedCase{"NotAnObject", R"([{"Software\\Vantor": {}}])"}, DamagedCase{"Number", "5"},
                    DamagedCase{"BlanksOnly", " \r\n"},
                    DamagedCase{
                        "TextAfterTheObject",
                        R"({"Software\\Vantor": {"Kept": {"type": "REG_SZ", "data": "x"}}} and more)"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Four processes writing at once, two to each key, each its own values.
TEST_F(RegistryTest, WritersInOtherProcessesKeepEveryValue) {
    // Writers 0 and 2 share Writer0 and writers 1 and 3 share Writer1. Each call makes a fresh
    // Registry, and 200 values are expected.
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 50;
    const auto key = [](int writer) { return QStringLiteral("Software\\Vantor\\Writer%1").arg(writer % 2); };
    const auto name = [](int writer, int value) { return QStringLiteral("w%1v%2").arg(writer).arg(value); };
    ASSERT_TRUE(RunWriterProcesses(kWriters, kValuesEach, [&](int writer, int value) {
        return Registry(RegistryRoot::CurrentUser).setDword(key(writer), name(writer, value), quint32(value));
    }));

    const Registry registry(RegistryRoot::CurrentUser);
    QStringList lost;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int value = 0; value < kValuesEach; ++value) {
            // A value that is missing or holds another number was lost to a concurrent write.
            if (registry.value(key(writer), name(writer, value)) != dword(quint32(value))) {
                lost << name(writer, value);
            }
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << kWriters * kValuesEach
                                << " values lost: " << lost.join(' ').toStdString();
}

TEST_F(RegistryTest, AFileInPlaceOfTheConfigFolderFailsEveryWriteWithoutHarm) {
    // A plain file sits where the Vantor config folder would be, so no registry folder can be made
    // below it.
    home.writeFile(".config/Vantor", "in the way");
    Registry registry(RegistryRoot::CurrentUser);

    EXPECT_FALSE(registry.setString("Software\\Vantor", "Name", "text"));
    EXPECT_FALSE(registry.setDword("Software\\Vantor", "Number", 1));
    EXPECT_FALSE(registry.deleteTree("Software\\Vantor"));
    EXPECT_FALSE(registry.keyExists("Software\\Vantor"));
    EXPECT_EQ(registry.value("Software\\Vantor", "Name"), std::nullopt);
    // The file in the way keeps its content.
    EXPECT_EQ(home.readFile(".config/Vantor"), "in the way");
}

TEST_F(RegistryTest, AValueThatWouldPassTheCapIsNotWritten) {
    Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.setString("Software\\Vantor", "Kept", "v"));
    const QByteArray before = home.readFile(kUserFile);

    // A value of kMostBytes characters already exceeds the cap on its own once stored.
    EXPECT_FALSE(registry.setString("Software\\Vantor", "Huge", QString(state_file::kMostBytes, u'x')));
    EXPECT_EQ(home.readFile(kUserFile), before);
    EXPECT_EQ(registry.value("Software\\Vantor", "Kept"), text("v"));
}

class RegistryHostileFile : public testing::TestWithParam<HostileFile> {
protected:
    TempHome home;
};

TEST_P(RegistryHostileFile, ReadsOnlyAPlainFileAndWritesNoOtherKind) {
    const HostileFile& row = GetParam();
    const QString path = home.filePath(kUserFile);
    // The lock file is created first as an ordinary empty file.
    home.writeFile(kUserFile + ".lock", {});
    // The planted content holds Kept and an empty Sub key, so a readable kind yields the text v
    // and an existing Sub.
    ASSERT_NO_FATAL_FAILURE(row.plant(
        path,
        R"({"Software\\Vantor": {"Kept": {"type": "REG_SZ", "data": "v"}}, "Software\\Vantor\\Sub": {}})"));
    const std::string before = DescribePath(home.path());

    std::optional<RegistryValue> kept;
    bool exists = false;
    // The reads use fresh Registry objects inside ReturnsAtOnce, which must report true before
    // their results are checked.
    ASSERT_TRUE(ReturnsAtOnce(
        [&] {
            kept = Registry(RegistryRoot::CurrentUser).value("Software\\Vantor", "Kept");
            exists = Registry(RegistryRoot::CurrentUser).keyExists("Software\\Vantor\\Sub");
        },
        path));
    EXPECT_EQ(kept, row.readable ? std::optional(text("v")) : std::nullopt);
    EXPECT_EQ(exists, row.readable);

    bool stringSet = false;
    bool dwordSet = false;
    bool deleted = false;
    // All three writes go through one Registry. A writable kind must accept each of them, and any
    // other kind must refuse each and leave the home's description as it was.
    ASSERT_TRUE(ReturnsAtOnce(
        [&] {
            Registry registry(RegistryRoot::CurrentUser);
            stringSet = registry.setString("Software\\Vantor", "Kept", "w");
            dwordSet = registry.setDword("Software\\Vantor", "Number", 1);
            deleted = registry.deleteTree("Software\\Vantor\\Sub");
        },
        path));
    EXPECT_EQ(stringSet, row.writable);
    EXPECT_EQ(dwordSet, row.writable);
    EXPECT_EQ(deleted, row.writable);
    const Registry registry(RegistryRoot::CurrentUser);
    if (row.writable) {
        EXPECT_EQ(registry.value("Software\\Vantor", "Kept"), text("w"));
        EXPECT_EQ(registry.value("Software\\Vantor", "Number"), dword(1));
        EXPECT_FALSE(registry.keyExists("Software\\Vantor\\Sub"));
    } else {
        EXPECT_EQ(DescribePath(home.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegistryHostileFile, testing::ValuesIn(HostileFiles()),
                         [](const testing::TestParamInfo<HostileFile>& info) {
                             // Test names come from each HostileFile's name.
                             return std::string(info.param.name);
                         });

}  // namespace
