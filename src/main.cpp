#include "app/App.h"

int main(int argc, char** argv)
{
    App app(argc, argv, App::DefaultDataFolder());
    if (!app.Event_Open()) return 1;
    return app.exec();
}
