#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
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

// The entry windows ask for a tip 20 pixels below the pointer, and there it shows: the toolkit's
// own room for the pointer (which would put it about 36 pixels below) is taken back.
TEST_F(QtServicesTest, ATooltipShowsWhereItWasAsked)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint asked = screen.center();
    for (const QString& text : {QStringLiteral("Name Generator"), QStringLiteral("<b>typed</b>")}) {
        SCOPED_TRACE(text.toStdString());
        platform::tooltip().Show(text, asked);
        QWidget* tip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
        }
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->x(), asked.x());
        EXPECT_EQ(tip->y(), asked.y());
    }
    // At the screen's lower right corner the toolkit keeps the tip on the screen; it shows.
    platform::tooltip().Show(QStringLiteral("Password Generator"), screen.bottomRight());
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("QTipLabel") || !widget->isVisible()) continue;
        ++shown;
        const auto* tip = qobject_cast<QLabel*>(widget);
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->text().contains(QStringLiteral("Generator"))) << tip->text().toStdString();
        EXPECT_TRUE(screen.contains(widget->geometry())) << "on the screen";
        EXPECT_GT(widget->geometry().center().x(), screen.center().x()) << "at the corner";
        EXPECT_GT(widget->geometry().center().y(), screen.center().y()) << "at the corner";
    }
    EXPECT_EQ(shown, 1) << "one tip shows";
}

}  // namespace
