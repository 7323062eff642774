/*
 * Checks the picture accessors against the bundled resources and against a temporary folder. The
 * accessors share static state, the folder and the pictures already loaded, so the fixture resets
 * it around each test. Results are compared by pointer, because a repeated call has to give back
 * the same object.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "TempFolder.h"
#include "platform/Pictures.h"

namespace {

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override { Pictures::ResetForTests(); }
    void TearDown() override
    {
        // Runs even when an ASSERT ends a test early, so a temporary folder never stays set for
        // the next test.
        Pictures::SetFolder(QStringLiteral(":/Resources"));
        Pictures::ResetForTests();
    }

    // QGuiApplication keeps using argc and argv, so they are declared before app and outlive it.
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QGuiApplication app{argc, argv};
};

TEST_F(PicturesTest, EveryPictureLoadsOnceAndTheSameObjectComesBack)
{
    int count = 0;
// A null picture ends the whole test here, before the count is compared.
#define CHECK_PICTURE(name, file)                                                \
    {                                                                            \
        const QPixmap* first = Pictures::name();                                 \
        ASSERT_NE(first, nullptr) << file;                                       \
        EXPECT_FALSE(first->isNull()) << file;                                   \
        EXPECT_EQ(Pictures::name(), first) << file;                              \
        EXPECT_EQ(Pictures::FileName(Pictures::Id::name), QStringLiteral(file)); \
        ++count;                                                                 \
    }
    KEYLOFT_PICTURES(CHECK_PICTURE)
#undef CHECK_PICTURE
    EXPECT_EQ(count, 55);
}

TEST_F(PicturesTest, FilesOfOneStemInTwoFormatsAreTwoPictures)
{
    // Two pictures that both failed to load would be equal null pointers and fail here too.
    EXPECT_NE(Pictures::eraser_24(), Pictures::eraser_241());
    EXPECT_NE(Pictures::gear_16(), Pictures::gear_161());
    EXPECT_EQ(Pictures::FileName(Pictures::Id::bg_topcopy), QStringLiteral("bg_top copy.png"));
    EXPECT_EQ(Pictures::FileName(Pictures::Id::close_161), QStringLiteral("close_16.gif"));
}

TEST_F(PicturesTest, AMissingFileIsLookedForAgainUntilItLoadsThenNeverReloaded)
{
    TempFolder folder;
    Pictures::SetFolder(folder.path());
    EXPECT_EQ(Pictures::urgent_48(), nullptr);
    EXPECT_EQ(Pictures::urgent_48(), nullptr);

    folder.write(QStringLiteral("urgent_48.png"), QByteArray("not a picture"));
    EXPECT_EQ(Pictures::urgent_48(), nullptr) << "a file that is no picture loads nothing";

    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Replaces the unreadable file under the same name, so the next call succeeds only if the
    // earlier failures were not remembered.
    ASSERT_TRUE(image.save(folder.file(QStringLiteral("urgent_48.png")), "PNG"));
    const QPixmap* loaded = Pictures::urgent_48();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(48, 48));

    QFile::remove(folder.file(QStringLiteral("urgent_48.png")));
    EXPECT_EQ(Pictures::urgent_48(), loaded) << "a loaded picture stays";
}

}  // namespace
