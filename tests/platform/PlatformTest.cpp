#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include "platform/Platform.h"

namespace {

// The toolkit's own services, with no fake installed.
class QtServicesTest : public ::testing::Test {
protected:
    int argc = 1;
    char arg0[8] = "keyloft";
    char* argv[2] = {arg0, nullptr};
    QApplication application{argc, argv};
};

TEST_F(QtServicesTest, AMessageBoxLaysOutABoundedText)
{
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    platform::dialogs().MsgBox(QString(1 << 20, QLatin1Char('x')));
    EXPECT_GT(shown.size(), 1000);
    EXPECT_LE(shown.size(), 10000);
}

TEST_F(QtServicesTest, ASecretCopyCarriesTheHintAndOnlyOurCopyIsCleared)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    platform::clipboard().SetSecretText(QStringLiteral("s3cret"));
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(clipboard->mimeData()->data(platform::PasswordManagerHint), QByteArray("secret"));

    platform::clipboard().SetText(QStringLiteral("user name"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("user name"));
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(platform::PasswordManagerHint));
    platform::clipboard().ClearIfOurs();
    EXPECT_EQ(clipboard->text(), QString());

    // Whatever another program copied after us stays.
    platform::clipboard().SetSecretText(QStringLiteral("s3cret"));
    clipboard->setText(QStringLiteral("theirs"));
    platform::clipboard().ClearIfOurs();
    EXPECT_EQ(clipboard->text(), QStringLiteral("theirs"));
}

}  // namespace
