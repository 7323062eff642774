#include "app/App.h"
#include "app/ProcessGuards.h"

int main(int argc, char** argv)
{
    // Before any secret is in memory.
    ProcessGuards::DisableCoreDumps();
    App app(argc, argv, App::DefaultDataFolder());
    if (!app.Event_Open()) return 1;
    return app.exec();
}
