#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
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

}  // namespace
