// A helper for the quit tests: starts the program over a data folder, leaves a change pending in
// the entries store, opens a real modal message box that nobody answers, and writes 'y' to the
// given pipe once the box is open (the program's signal handlers are in place by then).
// Usage: quit_driver FOLDER READY_FD
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "app/App.h"
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int ready = std::atoi(argv[2]);
    int appArgc = 1;
    App app(appArgc, argv, folder);
    if (!app.Event_Open()) return 3;
    if (!app.DataDB->SQLExecute(
            QStringLiteral("insert into ListTable(NuL, Name) values(2, 'pending')"))) {
        return 4;
    }
    QTimer::singleShot(0, &app, [ready] {
        // Runs inside the box's own event loop.
        QTimer::singleShot(0, [ready] {
            const char open = QApplication::activeModalWidget() != nullptr ? 'y' : 'n';
            [[maybe_unused]] const ssize_t n = ::write(ready, &open, 1);
        });
        platform::dialogs().MsgBox(QStringLiteral("A message that nobody answers."));
    });
    return app.exec();
}
