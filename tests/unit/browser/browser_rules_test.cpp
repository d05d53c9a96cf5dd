/*
 * Checks the page shown when a load fails, the data: address that carries it, and which context
 * menus EmptyPageContextMenu empties, using fakes that answer only the calls these tests make.
 */
#include "BrowserRules.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

TEST(ErrorDocument, NamesTheAddressTheErrorAndItsSignedCode) {
    // The address goes into the text unescaped, '?' and '|' included, and the code keeps its minus
    // sign inside the parentheses.
    EXPECT_EQ(
        ErrorDocument("http://127.0.0.1:1/x?a=1|b", "ERR_CONNECTION_REFUSED", -102),
        QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL http://127.0.0.1:1/x?a=1|b with "
                       "error ERR_CONNECTION_REFUSED (-102).</h2></body></html>"));
}

TEST(ErrorDocument, TravelsAsADataAddressInUtf8) {
    // Non-ASCII characters in the address show that the page is base64 of its UTF-8 bytes,
    // matching the charset named in the prefix.
    const QString address = ErrorDocumentAddress("http://服务器/页", "ERR_X", -1);
    const QString prefix = QStringLiteral("data:text/html;charset=utf-8;base64,");
    ASSERT_TRUE(address.startsWith(prefix));
    // Base64 text is plain ASCII, so toLatin1 keeps it intact for decoding.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(address.mid(prefix.size()).toLatin1())),
              ErrorDocument("http://服务器/页", "ERR_X", -1));
}

class FakeParams : public CefContextMenuParams {
public:
    explicit FakeParams(int flags) : m_flags(flags) {}
    int GetTypeFlags() override { return m_flags; }

private:
    int m_flags;
    IMPLEMENT_REFCOUNTING(FakeParams);
};

// clears counts Clear calls, and Clear also drops the item count to 0.
class FakeModel : public CefMenuModel {
public:
    explicit FakeModel(size_t count) : m_count(count) {}
    size_t GetCount() override { return m_count; }
    bool Clear() override {
        ++clears;
        m_count = 0;
        return true;
    }
    int clears = 0;

private:
    size_t m_count;
    IMPLEMENT_REFCOUNTING(FakeModel);
};

struct MenuCase {
    int flags;
    size_t items;
    bool cleared;
};

class ContextMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenu, IsEmptiedOverAPageOrAFrame) {
    const MenuCase row = GetParam();
    // The test keeps its own reference to the model so clears can be read after the call.
    const CefRefPtr<FakeModel> model = new FakeModel(row.items);
    EmptyPageContextMenu(new FakeParams(row.flags), model);
    EXPECT_EQ(model->clears, row.cleared ? 1 : 0);
}

// A page or frame flag, alone or with others, leads to clearing. Link or editable alone does not,
// and neither does a page menu that already has no items.
INSTANTIATE_TEST_SUITE_P(Flags, ContextMenu,
                         testing::Values(MenuCase{CM_TYPEFLAG_PAGE, 7, true},
                                         MenuCase{CM_TYPEFLAG_FRAME, 3, true},
                                         MenuCase{CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK, 9, true},
                                         MenuCase{CM_TYPEFLAG_LINK | CM_TYPEFLAG_EDITABLE, 5, false},
                                         MenuCase{CM_TYPEFLAG_NONE, 5, false},
                                         MenuCase{CM_TYPEFLAG_PAGE, 0, false}));

}  // namespace
