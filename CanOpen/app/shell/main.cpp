/*
 * Checks for a display before QApplication exists, exits with 1 without one, and otherwise runs
 * the application.
 */
#include <QApplication>

#include "CanOpen4App.h"

int main(int argc, char* argv[])
{
    if (!CCanOpen4App::CheckDisplay(argc, argv)) return 1;
    QApplication qt(argc, argv);
    CCanOpen4App app;
    return app.Run();
}
