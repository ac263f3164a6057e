// Platform string, widget stacking and meta objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "phone/phone.h"

namespace {

// findRev gives the index of the last match or −1, and is case-sensitive, as "AbA" shows.
// Truncating to found + 1 keeps up to and including the match, or empties the string when found is
// −1. The Latin-1 byte 0xE9 counts as one character, so the slash is at 4.
TEST(QStringTest, FindRevAndTruncate) {
    const struct {
        const char* text;
        const char* needle;
        int found;
        const char* truncatedAfterIt;  // truncate(found + 1)
    } cases[] = {
        {"/mnt/app/player/brelko", "/", 15, "/mnt/app/player/"},
        {"brelko", "/", -1, ""},
        {"/", "/", 0, "/"},
        {"", "/", -1, ""},
        {"a/b/ab", "ab", 4, "a/b/a"},
        {"Caf\xE9/x", "/", 4, "Caf\xE9/"},
        {"AbA", "a", -1, ""},
    };
    for (const auto& c : cases) {
        QString s = QString::fromLatin1(c.text);
        EXPECT_EQ(s.findRev(c.needle), c.found) << c.text;
        s.truncate(static_cast<unsigned int>(c.found + 1));
        EXPECT_STREQ(s.latin1(), c.truncatedAfterIt) << c.text;
    }
    // Truncating past the length changes nothing; a null string reads as "".
    QString s("abc");
    s.truncate(10);
    EXPECT_STREQ(s.latin1(), "abc");
    EXPECT_STREQ(QString(nullptr).latin1(), "");
}

TEST(Widgets, RaiseAndShowFullScreenBringToTheFront) {
    // Without an application there is no stack, so a raised widget is visible but not frontmost.
    QWidget alone(nullptr, "alone", 0);
    alone.raise();
    EXPECT_TRUE(alone.isVisible());
    EXPECT_FALSE(alone.isFrontmost()) << "no application, no front";

    // The application keeps the stack.
    char pattern[] = "/tmp/objects-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ApplicationOptions options;
    options.eventSocket = std::string(pattern) + "/events";
    int argc = 1;
    char name[] = "tester";
    char* argv[] = {name, nullptr};
    // The application's socket goes into a temporary directory, which can be removed once the
    // application is reset.
    auto app = std::make_unique<QApplication>(argc, argv, QApplication::GuiClient, options);

    ZMainWidget a(nullptr, "a", 0);
    QWidget b(nullptr, "b", 0);
    QWidget child(&a, "child", 0);
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(a.isFrontmost());

    a.showFullScreen();
    EXPECT_TRUE(a.isVisible() && a.isFullScreen() && a.isFrontmost());
    b.raise();
    EXPECT_TRUE(b.isFrontmost());
    EXPECT_FALSE(a.isFrontmost());
    EXPECT_FALSE(b.isFullScreen());

    child.raise();  // brings its window along
    EXPECT_TRUE(a.isFrontmost() && child.isFrontmost());
    EXPECT_FALSE(b.isFrontmost());
    {
        // When c is destroyed, the window below it comes back to the front.
        QWidget c(nullptr, "c", 0);
        c.raise();
        EXPECT_FALSE(a.isFrontmost());
    }
    EXPECT_TRUE(a.isFrontmost());  // a closed window leaves the next one in front
    // Destroying the application also clears which window is frontmost.
    app.reset();
    EXPECT_FALSE(a.isFrontmost());
    rmdir(pattern);
}

TEST(MetaObjects, ClassChainIsRegisteredByNameAndRemovedByItsCleanUp) {
    QMetaObject* z = ZApplication::staticMetaObject();
    ASSERT_NE(z, nullptr);
    // The same pointer on a second call shows the meta object is built only once.
    EXPECT_EQ(ZApplication::staticMetaObject(), z);  // built once
    EXPECT_STREQ(z->className(), "ZApplication");
    EXPECT_STREQ(z->superClassName(), "QApplication");
    ASSERT_NE(z->superClass(), nullptr);
    EXPECT_STREQ(z->superClass()->superClassName(), "QObject");
    EXPECT_EQ(QObjectDictionary::find("ZApplication"), z);

    {
        // The clean-up object's destructor removes "Probe" from the dictionary at the end of this
        // scope.
        QMetaObjectCleanUp cleanUp("Probe");
        QMetaObject* probe = QMetaObject::create("Probe", "ZApplication");
        EXPECT_EQ(probe->superClass(), z);
        EXPECT_EQ(QObjectDictionary::find("Probe"), probe);
    }
    EXPECT_EQ(QObjectDictionary::find("Probe"), nullptr);
}

}  // namespace
